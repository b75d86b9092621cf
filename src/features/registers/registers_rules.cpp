/*
 * Pure helpers for the register screens, with no stored state: the result depends only on the
 * arguments.
 */
#include "features/registers/registers_rules.h"

#include "features/registers/registers_texts.h"
#include "l10n/app_localizations.h"

#include <set>

namespace ovra {

QString nextRegisterName(const std::vector<RegisterEntry> &registers, const AppLocalizations &l10n) {
    std::set<QString> taken;
    for (const RegisterEntry &r : registers) taken.insert(r.name);
    // With two registers named "Register 1" and "Register 3", n starts at 3, finds it taken and
    // settles on 4.
    long long n = static_cast<long long>(registers.size()) + 1;
    while (taken.count(l10n.tr(registers_texts::defaultName).arg(n))) ++n;
    return l10n.tr(registers_texts::defaultName).arg(n);
}

bool isRename(const QString &typed, const QString &current) {
    const QString trimmed = typed.trimmed();
    return !trimmed.isEmpty() && trimmed != current;
}

QString groupedCode(const QString &code) {
    if (code.size() != 8) return code;
    return code.left(4) + QLatin1Char(' ') + code.right(4);
}

QString countdownText(std::chrono::milliseconds remaining) {
    // Part seconds are dropped: 65900 ms gives 65, which reads 1:05.
    const long long seconds = remaining.count() < 0 ? 0 : remaining.count() / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace ovra
