#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace ovra {

// The state of an asynchronous cell: loading (keeping the data it had before, if any), data, or an error
// (also keeping the earlier data). Compares equal when kind, data and the very same error match.
template <typename T>
class AsyncValue final {
public:
    // Loading with no earlier data.
    AsyncValue() = default;

    [[nodiscard]] static AsyncValue loading(std::optional<T> previous = std::nullopt) {
        AsyncValue v;
        v.value_ = std::move(previous);
        return v;
    }
    [[nodiscard]] static AsyncValue data(T value) {
        AsyncValue v;
        v.kind_ = Kind::Data;
        v.value_.emplace(std::move(value));
        return v;
    }
    [[nodiscard]] static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt) {
        AsyncValue v;
        v.kind_ = Kind::Error;
        v.error_ = std::move(error);
        v.value_ = std::move(previous);
        return v;
    }

    [[nodiscard]] bool isLoading() const { return kind_ == Kind::Loading; }
    [[nodiscard]] bool hasError() const { return kind_ == Kind::Error; }
    // True when some data is at hand: the data itself, or what was kept while loading or after an error.
    [[nodiscard]] bool hasValue() const { return value_.has_value(); }
    [[nodiscard]] const std::optional<T> &value() const { return value_; }
    [[nodiscard]] std::exception_ptr error() const { return error_; }

    // The data; rethrows the error, or throws std::logic_error while loading without data.
    [[nodiscard]] const T &requireValue() const {
        if (kind_ == Kind::Error && error_) std::rethrow_exception(error_);
        if (!value_) throw std::logic_error("requireValue() on a loading value without data");
        return *value_;
    }

    friend bool operator==(const AsyncValue &, const AsyncValue &) = default;

private:
    enum class Kind { Loading, Data, Error };
    Kind kind_ = Kind::Loading;
    std::optional<T> value_;
    std::exception_ptr error_;
};

}  // namespace ovra
