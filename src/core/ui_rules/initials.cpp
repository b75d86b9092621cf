/*
 * Derives initials, a leading emoji and role colours from text. Both initials functions split the
 * name with wordsOf and cut words at grapheme boundaries. withoutLeadingEmoji asks leadingEmoji
 * whether there is something to cut, then firstGrapheme where the rest begins.
 */
#include "core/ui_rules/initials.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace ovra {

namespace {

QStringList wordsOf(const QString &name) {
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    return name.trimmed().split(kSpaces, Qt::SkipEmptyParts);
}

// The first `count` grapheme clusters of a word.
QString leadingGraphemes(const QString &word, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // toNextBoundary gives -1 past the end, so a one-letter word asked for two graphemes is
        // returned whole.
        if (next < 0) break;
        end = next;
    }
    return word.left(end);
}

// The first grapheme of the start-trimmed name, and where the rest begins.
std::optional<std::pair<QString, qsizetype>> firstGrapheme(const QString &name) {
    qsizetype start = 0;
    while (start < name.size() && name.at(start).isSpace()) ++start;
    if (start >= name.size()) return std::nullopt;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    finder.setPosition(start);
    qsizetype end = finder.toNextBoundary();
    if (end < 0) end = name.size();
    // The end is an index into the untrimmed name, so callers can cut that same string with it.
    return std::make_pair(name.mid(start, end - start), end);
}

}  // namespace

QString initialsOf(const QString &name) {
    const QStringList words = wordsOf(name);
    if (words.isEmpty()) return QStringLiteral("?");
    if (words.size() == 1) return leadingGraphemes(words.first(), 1).toUpper();
    return (leadingGraphemes(words.first(), 1) + leadingGraphemes(words.last(), 1)).toUpper();
}

QString businessInitials(const QString &name) {
    const QStringList words = wordsOf(name);
    if (words.isEmpty()) return QStringLiteral("?");
    if (words.size() == 1) return leadingGraphemes(words.first(), 2).toUpper();
    return initialsOf(name);
}

QColor roleColor(const QString &hex, const QColor &fallback) {
    if (hex.isEmpty()) return fallback;
    QString digits = hex;
    const qsizetype hash = digits.indexOf(u'#');
    if (hash >= 0) digits.remove(hash, 1);
    if (digits.size() != 6) return fallback;
    // toUInt alone would accept a sign or a "0x" prefix; six hexadecimal digits and nothing else are wanted.
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const bool hexDigit = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hexDigit) return fallback;
    }
    const uint rgb = digits.toUInt(nullptr, 16);
    // The six digits hold red, green and blue from the top byte down: "1A2B3C" gives 0x1A, 0x2B
    // and 0x3C.
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::optional<QString> leadingEmoji(const QString &name) {
    const auto first = firstGrapheme(name);
    if (!first) return std::nullopt;
    const QString &grapheme = first->first;
    // Whole code points are tested, since an emoji may take two UTF-16 units. Each one counts, so
    // a keycap emoji built on the digit 1 is refused.
    for (const char32_t cp : grapheme.toUcs4()) {
        if (QChar::isLetter(cp) || QChar::isNumber(cp)) return std::nullopt;
    }
    const char32_t lead = grapheme.toUcs4().value(0);
    // This limit keeps out punctuation and signs such as "…" (8230) and "€" (8364), while "★"
    // (9733) passes.
    if (lead <= 8591) return std::nullopt;
    return grapheme;
}

QString withoutLeadingEmoji(const QString &name) {
    if (!leadingEmoji(name)) return name;
    const auto first = firstGrapheme(name);
    // "★ Color" becomes "Color"; a name without an emoji was returned above with its spaces
    // untouched.
    return name.mid(first->second).trimmed();
}

}  // namespace ovra
