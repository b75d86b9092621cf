/*
 * Checks the sentence that describeError shows a person, in English and Spanish, and the facts
 * that ApiException derives from its fields. Two tables pair an error with its exact texts, one
 * for API codes and one for database errors. Errors go in both as objects and as exception
 * pointers, since describeError takes either form. The last test builds exceptions by hand and
 * needs no server.
 */
#include "core/api/api_error.h"

#include "core/db/db_error.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ovra {
namespace {

struct DescribeCase {
    const char *name;
    // Also picks the branch of the test: with nullptr the row's status is not used.
    const char *code;  // nullptr: not an ApiException
    int status;
    // Whole texts are compared, so a changed translation has to be changed here as well.
    const char *english;
    const char *spanish;
};

class DescribeError : public ::testing::TestWithParam<DescribeCase> {};

// Tries each API error in both languages and once more through an exception pointer, which must
// lead to the same text.
TEST_P(DescribeError, GivesTheTextOfTheLanguage) {
    const auto &c = GetParam();
    const AppLocalizationsEn en;
    const AppLocalizationsEs es;
    if (c.code) {
        // The server's message is filled with words that would stand out, so the comparison fails
        // if describeError ever passes them on.
        const ApiException error(QString::fromLatin1(c.code), QStringLiteral("server words never shown"), c.status);
        EXPECT_EQ(describeError(error, en), QString::fromUtf8(c.english));
        EXPECT_EQ(describeError(error, es), QString::fromUtf8(c.spanish));
        // make_exception_ptr stores the error with its type, so describeError has to find the
        // ApiException inside again.
        EXPECT_EQ(describeError(std::make_exception_ptr(error), es), QString::fromUtf8(c.spanish));
    } else {
        const std::runtime_error error("printer on fire");
        EXPECT_EQ(describeError(error, en), QString::fromUtf8(c.english));
        // A thrown int doesn't derive from std::exception; it must still give the general text and
        // not escape.
        EXPECT_EQ(describeError(std::make_exception_ptr(42), es), QString::fromUtf8(c.spanish));
    }
}

// The code is looked up first and the status matters only for an unknown one. NOT_FOUND with 503
// keeps its own text; SOMETHING_NEW gives the general text with 409, but "Ovra is not answering
// right now" with 503. Two codes may share one text, as the two approval rows do.
INSTANTIATE_TEST_SUITE_P(
    Texts, DescribeError,
    ::testing::Values(
        DescribeCase{"offline", "OFFLINE", 0, "No connection. Check the Wi-Fi.", "Sin conexión. Revisa el Wi-Fi."},
        DescribeCase{"pin_invalid", "PIN_INVALID", 401, "Wrong PIN.", "PIN incorrecto."},
        DescribeCase{"approval_required", "APPROVAL_REQUIRED", 409, "A supervisor must authorize this.",
                     "Un supervisor debe autorizar esto."},
        DescribeCase{"pos_approval_required_shares_text", "POS_APPROVAL_REQUIRED", 409,
                     "A supervisor must authorize this.", "Un supervisor debe autorizar esto."},
        DescribeCase{"unreadable_outbox_item", "OUTBOX_ITEM_UNREADABLE", 0,
                     "The saved data of this item is damaged, so it can't be sent. It was kept: ask for support.",
                     "Los datos guardados de este envío están dañados y no se puede enviar. Se conservó: pide ayuda a "
                     "soporte."},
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

// A database error is told by its kind: what the person can do differs (wait for the other program, make the folder
// writable, get help with the file); the developer's words never reach the screen.
struct DatabaseCase {
    const char *name;
    // Kind and path are optional when it is built; the rows leave them out where the result code
    // alone must lead to the text.
    DbError error;
    const char *english;
    const char *spanish;
};

class DescribeDatabaseError : public ::testing::TestWithParam<DatabaseCase> {};

// Each language takes a different way in: English gets the error itself, Spanish an exception
// pointer.
TEST_P(DescribeDatabaseError, TellsTheKindInTheLanguage) {
    const auto &c = GetParam();
    EXPECT_EQ(describeError(c.error, AppLocalizationsEn()), QString::fromUtf8(c.english));
    EXPECT_EQ(describeError(std::make_exception_ptr(c.error), AppLocalizationsEs()), QString::fromUtf8(c.spanish));
}

// Rows without a kind show what the result code alone leads to: 5 gives the same text as the
// locked kind, 8 the read-only text, and 13 the general one. The read-only text names the folder
// only if the error carries a path; otherwise a shorter sentence is used.
INSTANTIATE_TEST_SUITE_P(
    Texts, DescribeDatabaseError,
    ::testing::Values(
        DatabaseCase{"locked_at_open", DbError(5, "Another program holds ...", DbError::Kind::locked),
                     "Another program is using the register's data. Close it and try again.",
                     "Otro programa está usando los datos de la caja. Ciérralo e inténtalo de nuevo."},
        DatabaseCase{"busy_while_writing", DbError(5, "database is locked [INSERT ...]"),
                     "Another program is using the register's data. Close it and try again.",
                     "Otro programa está usando los datos de la caja. Ciérralo e inténtalo de nuevo."},
        DatabaseCase{"read_only_folder",
                     DbError(1544, "The data folder ...", DbError::Kind::readOnly, QStringLiteral("/srv/ovra/data")),
                     "The register can't save its data: the folder /srv/ovra/data is read-only.",
                     "La caja no puede guardar sus datos: la carpeta /srv/ovra/data es de solo lectura."},
        DatabaseCase{"read_only_file_while_writing", DbError(8, "attempt to write a readonly database"),
                     "The register can't save its data: it is read-only.",
                     "La caja no puede guardar sus datos: son de solo lectura."},
        DatabaseCase{"damaged", DbError(26, "file is not a database", DbError::Kind::damaged),
                     "The register's data file is damaged. It was left as it was: ask for support before moving it.",
                     "El archivo de datos de la caja está dañado. Se dejó tal cual: pide ayuda a soporte antes de "
                     "moverlo."},
        DatabaseCase{"anything_else", DbError(13, "database or disk is full"), "Something went wrong. Try again.",
                     "Algo salió mal. Inténtalo de nuevo."}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers the text form, reading of details, the named checks and the limits of isTransient.
TEST(ApiException, DerivedFacts) {
    const ApiException e(QStringLiteral("PIN_INVALID"), QStringLiteral("Wrong"), 401, Json{{"attempts_left", 2}});
    EXPECT_EQ(e.toString(), "ApiException(PIN_INVALID, 401): Wrong");
    // what() returns a C string, so STREQ compares the characters and not the pointers.
    EXPECT_STREQ(e.what(), "ApiException(PIN_INVALID, 401): Wrong");
    EXPECT_EQ(e.detail("attempts_left"), Json(2));
    // A key that isn't in the details reads as null, so callers can ask without checking first.
    EXPECT_TRUE(e.detail("until").is_null());
    // Details may be a list, which has no keys; asking for one gives null here too and doesn't
    // throw.
    EXPECT_TRUE(ApiException("X", "m", 0, Json::array({1})).detail("a").is_null());
    EXPECT_TRUE(ApiException("POS_REGISTER_INVALID", "", 403).isRegisterInvalid());
    EXPECT_TRUE(ApiException("DEVICE_NOT_PAIRED", "", 401).isDeviceNotPaired());
    EXPECT_TRUE(ApiException("SESSION_EXPIRED", "", 401).isSessionExpired());
    // 428 and 430 enclose 429 to show that it stands alone among its neighbours; 500 is the lowest
    // of the server errors.
    EXPECT_FALSE(ApiException("X", "", 428).isTransient());
    EXPECT_TRUE(ApiException("X", "", 429).isTransient());
    EXPECT_FALSE(ApiException("X", "", 430).isTransient());
    EXPECT_TRUE(ApiException("X", "", 500).isTransient());
}

}  // namespace
}  // namespace ovra
