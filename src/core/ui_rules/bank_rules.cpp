#include "core/ui_rules/bank_rules.h"
#include "core/ui_rules/ui_rules_texts.h"

#include <QUrl>

#include <cstdint>

namespace ovra {

int bankToneIndex(const QString &bankName) {
    // h = h * 31 + c in wrapping signed 64-bit arithmetic, computed on the unsigned type so nothing overflows.
    std::uint64_t h = 0;
    for (const QChar c : bankName) h = h * 31u + c.unicode();
    // |h| mod 8: the magnitude of the two's-complement value, also for the most negative one.
    const bool negative = (h >> 63) != 0;
    const std::uint64_t magnitude = negative ? (~h + 1u) : h;
    return static_cast<int>(magnitude % 8u);
}

QString bankDisplayName(const AppLocalizations &l10n, const QString &bankName) {
    if (bankName == u"Otro") return l10n.tr(ui_rules_texts::other);
    return bankName;
}

QString bankKindLabel(const AppLocalizations &l10n, const QString &kind) {
    if (kind == u"checking") return l10n.tr(ui_rules_texts::checking);
    return l10n.tr(ui_rules_texts::savings);
}

QString paymentLabelFor(const AppLocalizations &l10n, const QString &methodLabel,
                        const std::optional<PaymentBankRef> &ref, const std::optional<QString> &reference) {
    const QString dots = QStringLiteral(" \u00B7\u00B7\u00B7");
    if (ref) return methodLabel + QStringLiteral(" \u00B7 ") + bankDisplayName(l10n, ref->bankName) + dots + ref->last4;
    if (reference) return methodLabel + dots + *reference;
    return methodLabel;
}

bool isLocalPhotoUrl(const QString &url) {
    return url.startsWith(QLatin1String("file://"));
}

QString localPhotoPath(const QString &url) {
    return QUrl(url).toLocalFile();
}

}  // namespace ovra
