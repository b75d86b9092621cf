#pragma once

// The small pieces that show a credit account wherever one is shown: the label and icon of a payment method, the
// colour of a usage tone, the flat card of the pay page's head, the overdue and blocked pills. They
// hold no state; the account rows they read are given.
//
// The usage bar and the initials disc are drawn by the charge page's credit panel (features/checkout/credit_entry.h),
// which every credit screen shares.

#include "core/models/credit.h"
#include "core/state/customers/credit.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <vector>

namespace ovra {

class AppLocalizations;

// "Cash", "Card", "Transfer", "Ovra Pay", "Return".
[[nodiscard]] QString creditMethodLabel(const AppLocalizations &l10n, CreditPayMethod method);
// Banknotes, card, bank, QR code, undo arrow.
[[nodiscard]] QString creditMethodIcon(CreditPayMethod method);

// One status pill as the credit views show it.
struct CreditPillSpec {
    QString key;  // "overdue", "blocked", "near-limit"
    QString label;
    QString icon;
    bool operator==(const CreditPillSpec &) const = default;
};
// The overdue pill (when something is overdue), then the blocked one (when blocked).
[[nodiscard]] std::vector<CreditPillSpec> creditStatePills(const CreditAccountRow &row, const AppLocalizations &l10n);
// The overdue pill, whatever the amounts.
[[nodiscard]] CreditPillSpec creditOverduePill(const CreditAccountRow &row, const AppLocalizations &l10n);

// A child on a flat card: raised surface, line border, 14 corners, 18 inside.
class ReceiptPaperLite final : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptPaperLite(QWidget *child, QWidget *parent = nullptr);
};

// A wrapping row of pills; `setPills` builds it again only when they changed.
class CreditPills final : public QWidget {
    Q_OBJECT
public:
    explicit CreditPills(QWidget *parent = nullptr);
    void setPills(const std::vector<CreditPillSpec> &pills);
    [[nodiscard]] const std::vector<CreditPillSpec> &pills() const { return shown_; }

private:
    std::vector<CreditPillSpec> shown_;
    bool built_ = false;
};

}  // namespace ovra
