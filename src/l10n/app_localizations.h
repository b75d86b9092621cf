#pragma once

#include "l10n/text.h"

#include <QLocale>
#include <QString>

#include <memory>

namespace ovra {

// The catalogue of the language in force. Every user text is a pair of strings, English and Spanish, kept in
// its feature's text table (l10n/text.h); the screen asks the catalogue for the one of its language:
// `l10n.tr(sell_texts::charge)`.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // "en" or "es": the locale for plural rules and for date and number formats in this language.
    [[nodiscard]] virtual QString localeName() const = 0;
    [[nodiscard]] bool isSpanish() const { return localeName() == QLatin1String("es"); }
    [[nodiscard]] QLocale locale() const { return QLocale(localeName()); }

    // The text of this language: the Spanish one in the Spanish catalogue, the English one otherwise.
    [[nodiscard]] QString pick(const QString &english, const QString &spanish) const {
        return isSpanish() ? spanish : english;
    }
    // Counted texts: the "one" form for exactly 1, the "other" form for every other count.
    [[nodiscard]] QString plural(long long count, const QString &one, const QString &other) const {
        return count == 1 ? one : other;
    }

    // A table text in this language.
    [[nodiscard]] QString tr(const Text &text) const { return QString::fromUtf16(isSpanish() ? text.es : text.en); }
    // A counted table text in this language with the count put in for "%1" (a singular may spell it out: "1 sale").
    [[nodiscard]] QString tr(const PluralText &text, long long count) const {
        const QString counted = tr(count == 1 ? text.one : text.other);
        return counted.contains(QLatin1String("%1")) ? counted.arg(count) : counted;
    }

    // The default name of a new register paired from the owner's account.
    [[nodiscard]] virtual QString registerDefaultName(int n) const = 0;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    [[nodiscard]] QString localeName() const override { return QStringLiteral("en"); }
    [[nodiscard]] QString registerDefaultName(int n) const override {
        return QStringLiteral("Register ") + QString::number(n);
    }
};

class AppLocalizationsEs final : public AppLocalizations {
public:
    [[nodiscard]] QString localeName() const override { return QStringLiteral("es"); }
    [[nodiscard]] QString registerDefaultName(int n) const override {
        return QStringLiteral("Caja ") + QString::number(n);
    }
};

// The two supported languages, English first.
[[nodiscard]] bool isSupportedLanguage(const QString &languageCode);

// The catalogue for a locale's language. Deprecated language codes are replaced by their current ones first.
// Any language other than English or Spanish is a programming error: callers check isSupportedLanguage first.
[[nodiscard]] std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QLocale &locale);
[[nodiscard]] std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const QString &languageCode);

// The language the app speaks: the stored preference when there is one, else the first of the system's
// preferred languages that is supported, else English.
[[nodiscard]] QString resolveLanguage(const QString &preference, const QStringList &systemLanguages);

}  // namespace ovra
