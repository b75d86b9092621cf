#pragma once

// What every scanned code goes through, whoever read it: the marker of the last keyboard-wedge scan (so the
// sell keyboard can tell a scanner's trailing Enter from a cashier's), the count of those scans (the sell page
// listens to it) and the intercept a screen sets to take codes over for itself.

#include "core/state/cells/cells.h"

#include <QDateTime>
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
};

using ScanIntercept = std::function<void(const QString &code)>;

inline const Cell<std::shared_ptr<ScanMarker>> scanMarkerProvider{QStringLiteral("scanMarkerProvider"),
                                                                  [](Ref &) { return std::make_shared<ScanMarker>(); }};
inline const StateCell<std::int64_t> scanCountProvider{QStringLiteral("scanCountProvider"), std::int64_t{0}};
// A screen that takes scans over sets its callback and clears it when it goes.
inline const StateCell<std::shared_ptr<const ScanIntercept>> scanInterceptProvider{
    QStringLiteral("scanInterceptProvider"), std::shared_ptr<const ScanIntercept>()};

}  // namespace ovra
