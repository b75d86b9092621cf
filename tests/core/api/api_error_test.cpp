#include "core/api/api_error.h"

#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ovra {
namespace {

struct DescribeCase {
    const char *name;
    const char *code;  // nullptr: not an ApiException
    int status;
    const char *english;
    const char *spanish;
};

class DescribeError : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DescribeError, GivesTheTextOfTheLanguage) {
    const auto &c = GetParam();
    const AppLocalizationsEn en;
    const AppLocalizationsEs es;
    if (c.code) {
        const ApiException error(QString::fromLatin1(c.code), QStringLiteral("server words never shown"), c.status);
        EXPECT_EQ(describeError(error, en), QString::fromUtf8(c.english));
        EXPECT_EQ(describeError(error, es), QString::fromUtf8(c.spanish));
        EXPECT_EQ(describeError(std::make_exception_ptr(error), es), QString::fromUtf8(c.spanish));
    } else {
        const std::runtime_error error("printer on fire");
        EXPECT_EQ(describeError(error, en), QString::fromUtf8(c.english));
        EXPECT_EQ(describeError(std::make_exception_ptr(42), es), QString::fromUtf8(c.spanish));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DescribeError,
    ::testing::Values(
        DescribeCase{"offline", "OFFLINE", 0, "No connection. Check the Wi-Fi.", "Sin conexión. Revisa el Wi-Fi."},
        DescribeCase{"pin_invalid", "PIN_INVALID", 401, "Wrong PIN.", "PIN incorrecto."},
        DescribeCase{"approval_required", "APPROVAL_REQUIRED", 409, "A supervisor must authorize this.",
                     "Un supervisor debe autorizar esto."},
        DescribeCase{"pos_approval_required_shares_text", "POS_APPROVAL_REQUIRED", 409,
                     "A supervisor must authorize this.", "Un supervisor debe autorizar esto."},
        DescribeCase{"last_row", "CREDIT_OFFLINE_LIMIT", 409, "Offline you can't sell on credit above the limit.",
                     "Sin conexión no se puede fiar por encima del límite."},
        DescribeCase{"known_code_wins_over_status", "NOT_FOUND", 503, "It no longer exists. The list was updated.",
                     "Ya no existe. Se actualizó la lista."},
        DescribeCase{"unknown_code_4xx_is_generic", "SOMETHING_NEW", 409, "Something went wrong. Try again.",
                     "Algo salió mal. Inténtalo de nuevo."},
        DescribeCase{"unknown_code_5xx_is_server_text", "SOMETHING_NEW", 503,
                     "Ovra is not answering right now. Try again in a moment.",
                     "Ovra no responde ahora mismo. Inténtalo en un momento."},
        DescribeCase{"not_an_api_error", nullptr, 0, "Something went wrong. Try again.",
                     "Algo salió mal. Inténtalo de nuevo."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ApiException, DerivedFacts) {
    const ApiException e(QStringLiteral("PIN_INVALID"), QStringLiteral("Wrong"), 401, Json{{"attempts_left", 2}});
    EXPECT_EQ(e.toString(), "ApiException(PIN_INVALID, 401): Wrong");
    EXPECT_STREQ(e.what(), "ApiException(PIN_INVALID, 401): Wrong");
    EXPECT_EQ(e.detail("attempts_left"), Json(2));
    EXPECT_TRUE(e.detail("until").is_null());
    EXPECT_TRUE(ApiException("X", "m", 0, Json::array({1})).detail("a").is_null());
    EXPECT_TRUE(ApiException("POS_REGISTER_INVALID", "", 403).isRegisterInvalid());
    EXPECT_TRUE(ApiException("DEVICE_NOT_PAIRED", "", 401).isDeviceNotPaired());
    EXPECT_TRUE(ApiException("SESSION_EXPIRED", "", 401).isSessionExpired());
    EXPECT_FALSE(ApiException("X", "", 428).isTransient());
    EXPECT_TRUE(ApiException("X", "", 429).isTransient());
    EXPECT_FALSE(ApiException("X", "", 430).isTransient());
    EXPECT_TRUE(ApiException("X", "", 500).isTransient());
}

}  // namespace
}  // namespace ovra
