/*
 * Turns a captured exception into a single console warning, so a failure that nobody awaits still
 * leaves a trace.
 */
#include "core/async/detach.h"

#include <QDebug>

#include <exception>

namespace ovra::detail {

void reportDetachedFailure(const QString &label, std::exception_ptr failure) {
    QString reason = QStringLiteral("unknown error");
    try {
        // Rethrowing a null pointer is undefined, so a null failure skips it and keeps the default
        // reason.
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // One line per failure, whatever the exception text holds.
    reason.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    qWarning().noquote() << QStringLiteral("%1 failed: %2").arg(label, reason);
}

}  // namespace ovra::detail
