#pragma once

// What the PIN sign-in page decides without drawing anything: how many digits a person's PIN has, and what a
// refused sign-in means for the page.

#include "core/models/staff.h"
#include "l10n/app_localizations.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace ovra {

// The PIN was wrong; input stays allowed.
struct PinWrong {
    std::optional<int> attemptsLeft;
    bool operator==(const PinWrong &) const = default;
};
// Too many wrong PINs: input is blocked until `until` (local time).
struct PinLocked {
    QDateTime until;
    bool operator==(const PinLocked &) const = default;
};
// Any other failure, with the text to show; input is blocked while `blocking`.
struct PinOther {
    QString message;
    bool blocking = false;
    bool operator==(const PinOther &) const = default;
};
using PinProblem = std::variant<PinWrong, PinLocked, PinOther>;

// The entry's "pin_length" clamped to 4..6; 6 without an entry or a length.
[[nodiscard]] int pinLengthFor(const std::optional<RosterEntry> &entry);

// The page's reading of a failed sign-in. `now` dates a lock whose end the server did not give.
[[nodiscard]] PinProblem pinProblemFor(const std::exception_ptr &error, const AppLocalizations &l10n,
                                       const QDateTime &now);

// Whether the problem stops typing and submitting.
[[nodiscard]] bool pinInputBlocked(const std::optional<PinProblem> &problem);

// The status line for the page's state.
[[nodiscard]] QString pinStatusText(const std::optional<PinProblem> &problem, bool busy, const AppLocalizations &l10n);

}  // namespace ovra
