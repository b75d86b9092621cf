#include "features/pair_account/pair_account_rules.h"

#include "core/platform_caps/platform_caps.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

namespace ovra {
using namespace Qt::StringLiterals;

bool isOwnerEmail(const QString &email) {
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return pattern.match(email).hasMatch();
}

QString resendCountdownText(int secondsLeft) {
    const int seconds = std::max(0, secondsLeft);
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString registerRowSubtitle(const PairRegister &reg, const AppLocalizations &l10n) {
    if (!reg.deviceId) return l10n.pick(u"Free"_s, u"Libre"_s);
    if (reg.deviceName && !reg.deviceName->trimmed().isEmpty())
        return l10n.pick(u"In use by "_s, u"En uso por "_s) + *reg.deviceName;
    return l10n.pick(u"In use by another device"_s, u"En uso en otro dispositivo"_s);
}

bool choiceComplete(const PairChoice &choice) {
    return choice.business && (choice.reg || choice.createNew);
}

QString pairButtonLabel(const PairChoice &choice, const AppLocalizations &l10n) {
    if (!choice.business) return l10n.pick(u"Choose a business"_s, u"Elige un negocio"_s);
    if (choice.reg || choice.createNew)
        return l10n.pick(u"Pair with "_s, u"Emparejar con "_s) + (choice.reg ? choice.reg->name : choice.typedName);
    return l10n.pick(u"Choose a register"_s, u"Elige una caja"_s);
}

QString pairedDeviceName(const PairChoice &choice) {
    const QString name = choice.reg ? choice.reg->name : choice.typedName;
    return name + u" · "_s + PlatformCaps::label();
}

}  // namespace ovra
