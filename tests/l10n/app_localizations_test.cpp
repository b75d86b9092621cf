/*
 * Checks which language is chosen from a preference and the system's list, and how the catalogue
 * for that language reads. Choosing falls back to English, while asking for the catalogue of an
 * unsupported language throws, so callers resolve first and look up second.
 */
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace ovra;

TEST(Languages, PreferenceWinsThenFirstSupportedSystemLanguageThenEnglish) {
    EXPECT_EQ(resolveLanguage("es", {"en-US"}), "es");
    EXPECT_EQ(resolveLanguage("", {"fr-FR"}), "en");
    // Portuguese is skipped as unsupported, then es-DO matches by its language part before en-US
    // is reached.
    EXPECT_EQ(resolveLanguage("", {"pt-BR", "es-DO", "en-US"}), "es");
    EXPECT_EQ(resolveLanguage("", {}), "en");
}

TEST(Languages, CataloguePicksItsOwnLanguage) {
    const auto en = lookupAppLocalizations(QLocale("en_US"));
    const auto es = lookupAppLocalizations(QLocale("es_DO"));
    EXPECT_EQ(en->localeName(), "en");
    EXPECT_EQ(es->localeName(), "es");
    EXPECT_EQ(en->pick("Charge", "Cobrar"), "Charge");
    EXPECT_EQ(es->pick("Charge", "Cobrar"), "Cobrar");
    EXPECT_EQ(en->registerDefaultName(3), "Register 3");
    EXPECT_EQ(es->registerDefaultName(3), "Caja 3");
}

TEST(Languages, UnsupportedLanguageIsAProgrammingError) {
    EXPECT_FALSE(isSupportedLanguage("fr"));
    // A region after an underscore is accepted as well as the hyphen used in the system lists
    // above.
    EXPECT_TRUE(isSupportedLanguage("es_419"));
    EXPECT_THROW((void)lookupAppLocalizations(QStringLiteral("fr")), std::logic_error);
}

TEST(Languages, TableTextsReadInTheCataloguesLanguage) {
    constexpr Text wrong{u"Wrong PIN. Try again.", u"PIN incorrecto. Inténtalo de nuevo."};
    constexpr PluralText left{{u"%1 attempt left.", u"Te queda %1 intento."},
                              {u"%1 attempts left.", u"Te quedan %1 intentos."}};
    const auto en = lookupAppLocalizations(QStringLiteral("en"));
    const auto es = lookupAppLocalizations(QStringLiteral("es"));
    EXPECT_EQ(en->tr(wrong), "Wrong PIN. Try again.");
    EXPECT_EQ(es->tr(wrong), QString::fromUtf8("PIN incorrecto. Inténtalo de nuevo."));
    EXPECT_EQ(en->tr(left, 1), "1 attempt left.");
    // Zero takes the plural form; only 1 takes the singular.
    EXPECT_EQ(es->tr(left, 0), "Te quedan 0 intentos.");
    EXPECT_EQ(es->tr(left, 3), "Te quedan 3 intentos.");
    // A singular that spells its count out reads as written, with no "%1" to fill.
    constexpr PluralText sales{{u"1 sale", u"1 venta"}, {u"%1 sales", u"%1 ventas"}};
    EXPECT_EQ(es->tr(sales, 1), "1 venta");
    EXPECT_EQ(es->tr(sales, 2), "2 ventas");
}
