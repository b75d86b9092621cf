#pragma once

// Drives a coroutine to its end from a plain test body, like QCoro::waitFor, but lets its exception reach the
// test: QCoro's own waitFor never returns when the awaited task throws.

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace ovra::test {

namespace detail {

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <>
struct Outcome<void> {
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<bool> capture(QCoro::Task<T> task, Outcome<T> &out) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            out.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return true;
}

}  // namespace detail

template <typename T>
T waitFor(QCoro::Task<T> task) {
    detail::Outcome<T> out;
    QCoro::waitFor(detail::capture(std::move(task), out));
    if (out.error) std::rethrow_exception(out.error);
    if constexpr (!std::is_void_v<T>) return std::move(*out.value);
}

}  // namespace ovra::test
