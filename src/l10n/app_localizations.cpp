/*
 * Reduces a language tag to a bare lower-case code and uses it to choose the English or Spanish
 * catalogue. The support check, the lookup and the resolver share that reduction, so they agree on
 * which tags count. What resolveLanguage returns can go straight to lookupAppLocalizations without
 * throwing.
 */
#include "l10n/app_localizations.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace ovra {
namespace {

QString currentLanguageCode(QString code) {
    code = code.trimmed().toLower();
    const auto cut = std::find_if(code.cbegin(), code.cend(), [](QChar c) { return c == u'-' || c == u'_'; });
    // With no separator find_if gives cend() and the code stays whole; "es-DO" is cut at index 2
    // to "es".
    code.truncate(cut - code.cbegin());
    // Deprecated ISO 639 codes and their current replacements.
    static const std::pair<const char *, const char *> kReplaced[] = {{"in", "id"}, {"iw", "he"}, {"ji", "yi"},
                                                                      {"jw", "jv"}, {"mo", "ro"}, {"tl", "fil"}};
    for (const auto &[old, current] : kReplaced)
        if (code == QLatin1String(old)) return QString::fromLatin1(current);
    return code;
}

}  // namespace

bool isSupportedLanguage(const QString &languageCode) {
    const QString code = currentLanguageCode(languageCode);
    return code == QLatin1String("en") || code == QLatin1String("es");
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString &languageCode) {
    const QString code = currentLanguageCode(languageCode);
    if (code == QLatin1String("en")) return std::make_shared<AppLocalizationsEn>();
    if (code == QLatin1String("es")) return std::make_shared<AppLocalizationsEs>();
    throw std::logic_error("No texts for the locale \"" + languageCode.toStdString() + "\"");
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &locale) {
    return lookupAppLocalizations(locale.name());
}

QString resolveLanguage(const QString &preference, const QStringList &systemLanguages) {
    // An unsupported preference counts as none: "fr" with system languages "de-DE" and "es-MX"
    // gives "es".
    if (!preference.isEmpty() && isSupportedLanguage(preference)) return currentLanguageCode(preference);
    for (const QString &language : systemLanguages)
        if (isSupportedLanguage(language)) return currentLanguageCode(language);
    return QStringLiteral("en");
}

}  // namespace ovra
