#include "core/text/normalize_text.h"

namespace ovra {

QString normalizeText(const QString &text) {
    // Every folded letter lies in the Basic Multilingual Plane, so a surrogate half never matches and the
    // walk by UTF-16 units leaves other code points untouched.
    static const QString from = QStringLiteral("áàäâãéèëêíìïîóòöôõúùüûñç");
    static const QString to = QStringLiteral("aaaaaeeeeiiiiooooouuuunc");
    QString out = text.toLower();
    for (QChar &c : out) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0) c = to.at(at);
    }
    return out.trimmed();
}

bool isOneLineName(const QString &text, qsizetype maxLength) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxLength) return false;
    for (const QChar c : trimmed) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return false;
    }
    return true;
}

}  // namespace ovra
