#pragma once

// What every scanned code goes through, whoever read it: the marker of the last keyboard-wedge scan (so the
// sell keyboard can tell a scanner's trailing Enter from a cashier's), the count of those scans (the sell page
// listens to it), the intercept a screen sets to take codes over for itself, and the sell search field, the one
// text field whose keyboard focus does not stop the keyboard-wedge listener.

#include "core/state/cells/cells.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ovra {

// One mutable object for the whole process; marking it notifies nobody.
struct ScanMarker {
    std::optional<QDateTime> markedAt{};
    std::optional<QString> code{};

    void mark(const QString &scanned, const QDateTime &now) {
        markedAt = now;
        code = scanned;
    }
    // A scan arrived at most 700 ms before `now` (bound included).
    [[nodiscard]] bool recent(const QDateTime &now) const {
        if (!markedAt) return false;
        const qint64 sinceMs = markedAt->msecsTo(now);
        return sinceMs >= 0 && sinceMs <= 700;
    }
};

using ScanIntercept = std::function<void(const QString &code)>;

inline const Cell<std::shared_ptr<ScanMarker>> scanMarkerProvider{QStringLiteral("scanMarkerProvider"),
                                                                  [](Ref &) { return std::make_shared<ScanMarker>(); }};
inline const StateCell<std::int64_t> scanCountProvider{QStringLiteral("scanCountProvider"), std::int64_t{0}};
// A screen that takes scans over sets its callback and clears it when it goes.
inline const StateCell<std::shared_ptr<const ScanIntercept>> scanInterceptProvider{
    QStringLiteral("scanInterceptProvider"), std::shared_ptr<const ScanIntercept>()};

// The sell search field ("pos-search"): the sell page puts its field here when it makes it. Keys typed into it
// still count for the keyboard-wedge listener, keys typed into any other text field do not. One mutable holder
// for the whole process; setting it notifies nobody.
struct SearchFocus {
    QPointer<QObject> field;
};
inline const Cell<std::shared_ptr<SearchFocus>> searchFocusProvider{
    QStringLiteral("searchFocusProvider"), [](Ref &) { return std::make_shared<SearchFocus>(); }};

}  // namespace ovra
