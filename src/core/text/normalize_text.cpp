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

}  // namespace ovra
