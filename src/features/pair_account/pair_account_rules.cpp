/*
 * Turns typed text and the picker's choice into yes-or-no answers and ready strings, without
 * keeping state; where a name is needed, the picked register's comes first and the typed one
 * second.
 */
#include "features/pair_account/pair_account_rules.h"

#include "core/platform_caps/platform_caps.h"
#include "features/pair_account/pair_account_texts.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = pair_account_texts;

bool isOwnerEmail(const QString &email) {
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return pattern.match(email).hasMatch();
}

QString resendCountdownText(int secondsLeft) {
    // 75 gives "1:15" and 5 gives "0:05"; a negative count reads "0:00".
    const int seconds = std::max(0, secondsLeft);
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString registerRowSubtitle(const PairRegister &reg, const AppLocalizations &l10n) {
    if (!reg.deviceId) return l10n.tr(texts::free);
    // A blank device name would leave "In use by" unfinished, so it falls through to the general
    // text.
    if (reg.deviceName && !reg.deviceName->trimmed().isEmpty()) return l10n.tr(texts::inUseBy).arg(*reg.deviceName);
    return l10n.tr(texts::inUseElsewhere);
}

bool choiceComplete(const PairChoice &choice) {
    return choice.business && (choice.reg || choice.createNew);
}

QString pairButtonLabel(const PairChoice &choice, const AppLocalizations &l10n) {
    if (!choice.business) return l10n.tr(texts::chooseABusiness);
    if (choice.reg || choice.createNew)
        return l10n.tr(texts::pairWith).arg(choice.reg ? choice.reg->name : choice.typedName);
    return l10n.tr(texts::chooseARegister);
}

QString pairedDeviceName(const PairChoice &choice) {
    const QString name = choice.reg ? choice.reg->name : choice.typedName;
    return name + u" · "_s + PlatformCaps::label();
}

}  // namespace ovra
