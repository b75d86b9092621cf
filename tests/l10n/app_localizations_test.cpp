#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace ovra;

TEST(Languages, PreferenceWinsThenFirstSupportedSystemLanguageThenEnglish) {
    EXPECT_EQ(resolveLanguage("es", {"en-US"}), "es");
    EXPECT_EQ(resolveLanguage("", {"fr-FR"}), "en");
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
    EXPECT_TRUE(isSupportedLanguage("es_419"));
    EXPECT_THROW((void)lookupAppLocalizations(QStringLiteral("fr")), std::logic_error);
}
