/*
 * Reads a failed PIN sign-in into one of three cases, and derives from that case whether input
 * stops and which line is shown. pinProblemFor makes the PinProblem; pinInputBlocked and
 * pinStatusText then work from it, and an empty optional means there is no failure to show.
 */
#include "core/ui_rules/pin_rules.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/ui_rules/ui_rules_texts.h"

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = ui_rules_texts;

int pinLengthFor(const std::optional<RosterEntry> &entry) {
    if (!entry || !entry->pinLength) return 6;
    // Clamped while still 64 bits wide, so the cast to int can't overflow; a stored 9 gives 6 and
    // a 2 gives 4.
    return int(std::clamp<std::int64_t>(*entry->pinLength, 4, 6));
}

PinProblem pinProblemFor(const std::exception_ptr &error, const AppLocalizations &l10n, const QDateTime &now) {
    if (const auto *api = failureAs<ApiException>(error)) {
        const ApiException &e = *api;
        if (e.code() == QLatin1String("PIN_INVALID")) {
            const Json left = e.detail("attempts_left");
            // Without an integer count attemptsLeft stays empty, and pinStatusText picks the
            // wording without a number.
            if (left.is_number_integer()) return PinWrong{int(left.get<std::int64_t>())};
            return PinWrong{};
        }
        if (e.code() == QLatin1String("PIN_LOCKED")) {
            const Json until = e.detail("until");
            if (until.is_string()) {
                const QDateTime parsed =
                    QDateTime::fromString(QString::fromStdString(until.get<std::string>()), Qt::ISODateWithMs);
                if (parsed.isValid()) return PinLocked{parsed.toLocalTime()};
            }
            // Reached when the end is missing, isn't text or doesn't parse: the lock then ends
            // five minutes after `now`.
            return PinLocked{now.addSecs(300)};
        }
        if (e.code() == QLatin1String("EMPLOYEE_INACTIVE")) {
            return PinOther{l10n.tr(texts::inactive), true};
        }
        return PinOther{describeError(e, l10n), false};
    }
    return PinOther{describeError(error, l10n), false};
}

bool pinInputBlocked(const std::optional<PinProblem> &problem) {
    if (!problem) return false;
    // The lock's end isn't compared with the clock here, so input stays blocked until the caller
    // replaces or clears the problem.
    if (std::holds_alternative<PinLocked>(*problem)) return true;
    if (const auto *other = std::get_if<PinOther>(&*problem)) return other->blocking;
    return false;
}

QString pinStatusText(const std::optional<PinProblem> &problem, bool busy, const AppLocalizations &l10n) {
    if (!problem) return l10n.tr(busy ? texts::pinChecking : texts::typeYourPin);
    if (const auto *wrong = std::get_if<PinWrong>(&*problem)) {
        if (!wrong->attemptsLeft) return l10n.tr(texts::wrongPin);
        return l10n.tr(texts::wrongPinLeft, *wrong->attemptsLeft);
    }
    if (const auto *locked = std::get_if<PinLocked>(&*problem)) {
        const QString time = l10n.isSpanish() ? QLocale(u"es"_s).toString(locked->until.time(), u"H:mm"_s)
                                              : QLocale(u"en"_s).toString(locked->until.time(), u"h:mm AP"_s);
        return l10n.tr(texts::lockedUntil).arg(time);
    }
    return std::get<PinOther>(*problem).message;
}

}  // namespace ovra
