#pragma once

// The one error type of the API layer, and the sentence a user sees for any failure.

#include "core/models/json.h"

#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace ovra {

class AppLocalizations;

// A refused or failed API call. `code` is the server's error code or one made on the device ("OFFLINE",
// "UNKNOWN", "SERVER_ERROR", "INVALID_RESPONSE", ...); `message` is for the console, never for the user;
// `status` is the HTTP status of the answer, 0 when no answer arrived; `details` is the server's "details".
class ApiException : public std::exception {
public:
    ApiException(QString code, QString message, int status, Json details = nullptr);

    [[nodiscard]] const QString &code() const noexcept { return code_; }
    [[nodiscard]] const QString &message() const noexcept { return message_; }
    [[nodiscard]] int status() const noexcept { return status_; }
    [[nodiscard]] const Json &details() const noexcept { return details_; }
    // The wait a 429 or 503 answer asked for (its Retry-After), when it said; not part of equality.
    [[nodiscard]] std::optional<std::chrono::seconds> retryAfter() const noexcept { return retryAfter_; }
    void setRetryAfter(std::optional<std::chrono::seconds> wait) noexcept { retryAfter_ = wait; }

    [[nodiscard]] bool isOffline() const { return code_ == QLatin1String("OFFLINE"); }
    // No connection, HTTP 429 or HTTP 500 and above: work that can wait goes to the outbox instead.
    [[nodiscard]] bool isTransient() const { return isOffline() || status_ == 429 || status_ >= 500; }
    [[nodiscard]] bool isSessionExpired() const { return code_ == QLatin1String("SESSION_EXPIRED"); }
    [[nodiscard]] bool isDeviceNotPaired() const { return code_ == QLatin1String("DEVICE_NOT_PAIRED"); }
    [[nodiscard]] bool isRegisterInvalid() const { return code_ == QLatin1String("POS_REGISTER_INVALID"); }

    // The value under `key` when `details` is an object, else null.
    [[nodiscard]] Json detail(const char *key) const;

    // "ApiException(CODE, 409): message".
    [[nodiscard]] QString toString() const;
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }

    bool operator==(const ApiException &other) const {
        return code_ == other.code_ && message_ == other.message_ && status_ == other.status_ &&
               details_ == other.details_;
    }

private:
    QString code_;
    QString message_;
    int status_ = 0;
    Json details_;
    std::string what_;
    std::optional<std::chrono::seconds> retryAfter_;
};

// Made on the device: closing a shift while writes of that shift still wait to be sent. Its details hold
// "unsent_sales" (the shift's queued sales) and "unsent_writes" (all its queued writes, sales included).
inline constexpr const char *kShiftHasUnsentSales = "SHIFT_HAS_UNSENT_SALES";

// The user's sentence for a failure, in the language of `l10n`. An ApiException is told by its code (the
// server's message never reaches the user; "SHIFT_HAS_UNSENT_SALES" says how many wait), a database error by its
// kind (another program holds the file, it cannot be written, it is damaged); any other error gives a generic
// sentence.
[[nodiscard]] QString describeError(const std::exception &error, const AppLocalizations &l10n);
[[nodiscard]] QString describeError(const std::exception_ptr &error, const AppLocalizations &l10n);

}  // namespace ovra
