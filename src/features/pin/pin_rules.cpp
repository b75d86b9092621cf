/*
 * Translates between the server's answers and what the PIN page may do and say. pinProblemFor
 * sorts an exception into a wrong PIN, a lock or another failure; pinInputBlocked and
 * pinStatusText then read that value to decide whether keys count and which sentence shows. The
 * functions keep no state, and the current time is passed in.
 */
#include "features/pin/pin_rules.h"

#include "core/api/api_error.h"

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;

int pinLengthFor(const std::optional<RosterEntry> &entry) {
    if (!entry || !entry->pinLength) return 6;
    // Clamped as 64 bits before narrowing, so a huge value cannot wrap: 3 becomes 4, 9 becomes 6.
    return int(std::clamp<std::int64_t>(*entry->pinLength, 4, 6));
}

PinProblem pinProblemFor(const std::exception_ptr &error, const AppLocalizations &l10n, const QDateTime &now) {
    try {
        // Rethrowing is the way to reach the exception's type. The pointer must not be null, as
        // rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        if (e.code() == QLatin1String("PIN_INVALID")) {
            const Json left = e.detail("attempts_left");
            if (left.is_number_integer()) return PinWrong{int(left.get<std::int64_t>())};
            return PinWrong{};
        }
        if (e.code() == QLatin1String("PIN_LOCKED")) {
            const Json until = e.detail("until");
            if (until.is_string()) {
                const QDateTime parsed =
                    QDateTime::fromString(QString::fromStdString(until.get<std::string>()), Qt::ISODateWithMs);
                // Local time, because pinStatusText prints the hour as it stands: 18:30 UTC reads
                // 1:30 PM five hours behind.
                if (parsed.isValid()) return PinLocked{parsed.toLocalTime()};
            }
            // Without a readable time the lock still holds, for five minutes from now: refused at
            // 14:00, open at 14:05.
            return PinLocked{now.addSecs(300)};
        }
        if (e.code() == QLatin1String("EMPLOYEE_INACTIVE")) {
            return PinOther{l10n.pick(u"Your access is not active. Talk to the manager."_s,
                                      u"Tu acceso no está activo. Habla con el encargado."_s),
                            true};
        }
        return PinOther{describeError(e, l10n), false};
    } catch (...) {
        return PinOther{describeError(std::current_exception(), l10n), false};
    }
}

bool pinInputBlocked(const std::optional<PinProblem> &problem) {
    if (!problem) return false;
    if (std::holds_alternative<PinLocked>(*problem)) return true;
    if (const auto *other = std::get_if<PinOther>(&*problem)) return other->blocking;
    return false;
}

QString pinStatusText(const std::optional<PinProblem> &problem, bool busy, const AppLocalizations &l10n) {
    if (!problem)
        return busy ? l10n.pick(u"Checking…"_s, u"Comprobando…"_s) : l10n.pick(u"Type your PIN"_s, u"Escribe tu PIN"_s);
    if (const auto *wrong = std::get_if<PinWrong>(&*problem)) {
        // Tests for a missing count, not for zero: 0 attempts left goes on to the counted
        // sentence.
        if (!wrong->attemptsLeft)
            return l10n.pick(u"Wrong PIN. Try again."_s, u"PIN incorrecto. Inténtalo de nuevo."_s);
        const int n = *wrong->attemptsLeft;
        const QString count = QString::number(n);
        return l10n.plural(n, l10n.pick(u"Wrong PIN. 1 attempt left."_s, u"PIN incorrecto. Te queda 1 intento."_s),
                           l10n.pick(u"Wrong PIN. "_s + count + u" attempts left."_s,
                                     u"PIN incorrecto. Te quedan "_s + count + u" intentos."_s));
    }
    if (const auto *locked = std::get_if<PinLocked>(&*problem)) {
        // Fixed locales keep the format apart from the system's: 14:05 reads "14:05" in Spanish
        // and "2:05 PM" in English.
        const QString time = l10n.isSpanish() ? QLocale(u"es"_s).toString(locked->until.time(), u"H:mm"_s)
                                              : QLocale(u"en"_s).toString(locked->until.time(), u"h:mm AP"_s);
        return l10n.pick(u"Too many wrong PINs. Try again at "_s + time + u"."_s,
                         u"Demasiados PIN incorrectos. Inténtalo de nuevo a las "_s + time + u"."_s);
    }
    // Relies on PinOther being the only kind left; a new kind without its own branch above would
    // throw here.
    return std::get<PinOther>(*problem).message;
}

}  // namespace ovra
