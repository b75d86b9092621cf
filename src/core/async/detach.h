#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

namespace ovra {

namespace detail {
// Writes one console line naming the work and the failure.
void reportDetachedFailure(const QString &label, std::exception_ptr failure);

template <typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, QString label) {
    try {
        co_await task;
    } catch (...) {
        reportDetachedFailure(label, std::current_exception());
    }
}
}  // namespace detail

// Lets `task` run to its end without anyone awaiting it. A failure is not dropped: it is logged with
// qWarning as "<label> failed: <reason>". Use for work started "without waiting"; user actions are awaited.
template <typename T>
void detach(QCoro::Task<T> task, QString label) {
    detail::runDetached(std::move(task), std::move(label));
}

}  // namespace ovra
