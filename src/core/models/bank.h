#pragma once

// Bank transfers: the business's transfer accounts, the account and proof named on a payment, the transfers of a
// shift by account, stored and picked proofs, accounts that can be adopted, and the small helpers that name a bank.

#include "core/models/json_fwd.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

// The stored name of a bank that is not among the known banks.
inline constexpr const char *kOtherBankName = "Otro";

enum class BankAccountKind { savings, checking };
[[nodiscard]] QString wire(BankAccountKind kind);
[[nodiscard]] BankAccountKind bankAccountKindFromWire(const std::optional<QString> &text);  // else savings

// One of the business's accounts for transfers.
struct BankAccount {
    QString id{};
    QString bankName = QString::fromLatin1(kOtherBankName);
    BankAccountKind kind = BankAccountKind::savings;
    QString accountNumber{};
    QString holderName{};
    std::optional<QString> holderTaxId{};
    QString currencyCode = QStringLiteral("DOP");
    bool showToCustomer = true;  // the details may be shown to the customer at checkout
    bool isDefault = false;
    bool active = true;
    std::int64_t position = 0;

    static BankAccount fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString last4() const;
    bool operator==(const BankAccount &) const = default;
};

// The account named on a transfer payment of a sale.
struct BankAccountRef {
    QString id{};
    QString bankName = QString::fromLatin1(kOtherBankName);
    QString last4{};

    static BankAccountRef fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const BankAccountRef &) const = default;
};

// The proof attached to a payment of a sale.
struct PaymentProof {
    QString mime = QStringLiteral("image/jpeg");

    static PaymentProof fromJson(const Json &j);
    [[nodiscard]] Json toJson() const;
    bool operator==(const PaymentProof &) const = default;
};

// Where a stored proof can be opened.
struct ProofLink {
    QString url{};
    QString mime = QStringLiteral("image/jpeg");

    static ProofLink fromJson(const Json &j);
    [[nodiscard]] bool isPdf() const { return mime == u"application/pdf"; }
    bool operator==(const ProofLink &) const = default;
};

// A proof picked on this device before it is stored or uploaded. Never read from JSON.
struct ProofFile {
    QByteArray bytes{};
    QString mime{};  // "image/jpeg", "image/png", "image/webp" or "application/pdf"
    QString name{};

    bool operator==(const ProofFile &) const = default;
};

// The transfers of a shift into one account.
struct TransferAccountTotal {
    std::optional<QString> bankName{};
    std::optional<QString> last4{};
    std::int64_t count = 0;
    std::int64_t totalMinor = 0;

    static TransferAccountTotal fromJson(const Json &j);
    bool operator==(const TransferAccountTotal &) const = default;
};

// The transfers of a shift.
struct TransferTotals {
    std::int64_t withProof = 0;
    std::int64_t withoutProof = 0;
    std::vector<TransferAccountTotal> byAccount{};

    static TransferTotals fromJson(const Json &j);
    bool operator==(const TransferTotals &) const = default;
};

// An existing account that the server offers for adoption into the transfer accounts.
struct AdoptableAccount {
    QString id{};
    QString name{};
    std::optional<QString> bankName{};
    std::optional<BankAccountKind> kind{};

    static AdoptableAccount fromJson(const Json &j);
    bool operator==(const AdoptableAccount &) const = default;
};

// The MIME type of a proof file by its extension (case ignored), or nothing for a type that is not accepted.
[[nodiscard]] std::optional<QString> proofMimeForName(const QString &name);

// The account a transfer is shown with: the chosen one, else the default one, else the only one, else nothing.
[[nodiscard]] std::optional<BankAccount> resolveBankAccount(const std::vector<BankAccount> &accounts,
                                                            const std::optional<QString> &chosenId = std::nullopt);

// The last four letters and digits of an account number (all of them when there are four or fewer).
[[nodiscard]] QString last4Of(const QString &text);

// The short text on the badge of a bank without a logo: "AP" for "Asociación Popular (APAP)", "P" for
// "Banco Popular", "SC" for "Banco Santa Cruz", "·" when nothing is left to show.
[[nodiscard]] QString bankMonogram(const std::optional<QString> &name);

// The logo picture of a bank that has one, by exact name.
[[nodiscard]] std::optional<QString> bankLogoAsset(const std::optional<QString> &name);

}  // namespace ovra
