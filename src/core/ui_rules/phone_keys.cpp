/*
 * Reduces phone text to bare digits and puts the dashes back for display. formatPhone goes through
 * phoneDigitsOf, which goes through digitsOnly, so text that already has dashes can be passed in
 * again.
 */
#include "core/ui_rules/phone_keys.h"

#include "core/ui_rules/amount_keys.h"

namespace ovra {

QString digitsOnly(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') out.append(c);
    }
    return out;
}

QString phoneDigitsOf(const QString &text) {
    QString d = digitsOnly(text);
    // Must come before the cut to ten: 18095550123 becomes 8095550123, whereas cutting first would
    // keep the 1 and lose the final 3.
    if (d.size() == 11 && d.at(0) == u'1') d.remove(0, 1);
    if (d.size() > kPhoneDigitsMax) d.truncate(kPhoneDigitsMax);
    return d;
}

QString formatPhone(const QString &text) {
    const QString d = phoneDigitsOf(text);
    if (d.size() < 4) return d;
    if (d.size() <= 6) return d.left(3) + u'-' + d.mid(3);
    return d.left(3) + u'-' + d.mid(3, 3) + u'-' + d.mid(6);
}

QString applyPhoneKey(const QString &digits, const QString &key, int max) {
    if (key == kKeyClear) return QString();
    if (key == kKeyBack) return digits.isEmpty() ? QString() : digits.left(digits.size() - 1);
    // The size test turns away "00", so one key adds at most one digit.
    if (key.size() == 1 && isDigitKey(key)) return digits.size() < max ? digits + key : digits;
    return digits;
}

bool hasDrPrefix(const QString &digits) {
    if (digits.size() < 3) return true;
    const QString prefix = digits.left(3);
    return prefix == u"809" || prefix == u"829" || prefix == u"849";
}

}  // namespace ovra
