#pragma once

#include "l10n/app_localizations.h"

#include <QString>

#include <optional>

namespace ovra {

// Position in the eight-colour category palette of a bank's monogram tile: a Java-style string hash of the
// name's UTF-16 code units, stable across devices. The hash is 64 bits and wraps on overflow.
[[nodiscard]] int bankToneIndex(const QString &bankName);

// The bank's name as shown: the stored "Otro" (a bank not in the list) reads "Other" / "Otro".
[[nodiscard]] QString bankDisplayName(const AppLocalizations &l10n, const QString &bankName);

// "checking" reads "Checking" / "Corriente"; every other kind "Savings" / "Ahorro".
[[nodiscard]] QString bankKindLabel(const AppLocalizations &l10n, const QString &kind);

// The bank account named on a payment: its stored bank name and the account number's last four digits.
struct PaymentBankRef {
    QString bankName;
    QString last4;
};

// How a payment is named in lists: Transfer · Banreservas ···4821, Transfer ···TRX-99, or the method alone.
[[nodiscard]] QString paymentLabelFor(const AppLocalizations &l10n, const QString &methodLabel,
                                      const std::optional<PaymentBankRef> &ref,
                                      const std::optional<QString> &reference);

// A photo address of a file on the device ("file://…"); everything else is fetched from the network.
[[nodiscard]] bool isLocalPhotoUrl(const QString &url);
// The file path of a local photo address.
[[nodiscard]] QString localPhotoPath(const QString &url);

}  // namespace ovra
