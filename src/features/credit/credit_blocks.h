#pragma once

// The pieces with which the customer screen shows and manages a credit account: the blocked banner, the balance
// card, the pending sales and payments, blocking or unblocking (with the cashier's yes and a supervisor's approval
// when needed) and copying the statement link. They keep nothing: they show the account they are given, and the
// customer screen gives a newer one after the credit of the client was fetched again.

#include "core/models/credit.h"
#include "core/state/customers/credit.h"
#include "core/models/json_fwd.h"
#include "features/credit/account/credit_display.h"
#include "widgets/base/app_button.h"
#include "widgets/navigation/screen_context.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace ovra {

class AppIcon;
class AppLocalizations;
class AppText;
class CreditPills;
class CreditUsageBar;

// The customer screen's secondary credit buttons: sunken fill, ink label.
inline constexpr ButtonStyle creditTonalStyle = kFilledButton.withFill(&AppColors::sunken, &AppColors::ink);

// ---- What the pieces say, without widgets ----

// Blocking by hand for any account not blocked by hand (one blocked for lateness gets a block by hand); else
// unblocking.
[[nodiscard]] bool creditBlockBlocks(const CreditAccountRow &row);
// The request of a block or unblock: the account as it is with the block changed.
[[nodiscard]] Json creditBlockBody(const CreditAccount &account, bool block, const std::optional<QString> &approval);
struct CreditAgingChip {
    QString label;
    std::int64_t amountMinor = 0;
    bool operator==(const CreditAgingChip &) const = default;
};
// The buckets above 0, in bucket order.
[[nodiscard]] std::vector<CreditAgingChip> creditAgingChips(const CreditAging &aging, const AppLocalizations &l10n);
// "overdue 1 day", "overdue 3 days".
[[nodiscard]] QString creditOverdueText(std::int64_t days, const AppLocalizations &l10n);
// "Mar 14" / "14 mar".
[[nodiscard]] QString creditShortDate(const QDateTime &time, const AppLocalizations &l10n);
// The balance card's pills: overdue and blocked, then "Near the limit" when nothing is overdue and the balance is
// within the limit.
[[nodiscard]] std::vector<CreditPillSpec> creditStubPills(const CreditAccount &account, const AppLocalizations &l10n);

// ---- The pieces ----

// Nothing unless the row is blocked: lateness in warning tones, by hand in danger tones.
class CreditBlockedBanner final : public QWidget {
    Q_OBJECT
public:
    explicit CreditBlockedBanner(QWidget *parent = nullptr);
    void setRow(const CreditAccountRow &row, const AppLocalizations &l10n);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon *icon_;
    AppText *text_;
    bool lateness_ = false;
};

// The balance on a receipt card: available of the limit, the usage bar, the pills and the ageing chips.
class CreditBalanceStub final : public QWidget {
    Q_OBJECT
public:
    explicit CreditBalanceStub(QWidget *parent = nullptr);
    void setAccount(const CreditAccount &account, const QString &currency, const AppLocalizations &l10n);

private:
    AppText *caption_;
    AppText *balance_;
    AppText *available_;
    CreditUsageBar *bar_;
    CreditPills *pills_;
    QWidget *agingBox_;
    AppText *agingCaption_;
    QWidget *agingChips_;
};

// The pending sales and the payments of the account. A pending sale opens its detail.
class CreditSections final : public QWidget {
    Q_OBJECT
public:
    explicit CreditSections(QWidget *parent = nullptr);
    void setAccount(const CreditAccount &account, const QString &currency, const AppLocalizations &l10n);
    std::function<void(const QString &orderId)> onOpenSale;

private:
    QWidget *list_;
};

// Blocks the account (after the cashier's yes), or unblocks one blocked by hand; a supervisor approves when the
// person may not manage credit. The toast says how the account ended; a refusal says why. Raises nothing.
QCoro::Task<> toggleCreditBlock(QWidget *screen, ScreenContext context, CreditAccount account);
// Puts the statement link on the clipboard, or says there is none yet.
void copyCreditStatement(QWidget *screen, const CreditAccount &account, const AppLocalizations &l10n);

}  // namespace ovra
