/*
 * Draws the parts of a credit account, namely the blocked banner, the balance card and the lists
 * of open sales and payments, and carries out blocking and copying the statement link. Small
 * functions first turn the account into words, chips and a request body, and the widgets lay those
 * out. The widgets are built empty and filled by setRow or setAccount, which can be called again
 * with newer data. toggleCreditBlock runs confirmation, approval and save in turn, then announces
 * the result; it does not refill the widgets itself.
 */
#include "features/credit/credit_blocks.h"

#include "core/async/detach.h"
#include "core/models/json.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/approval/approval.h"
#include "features/checkout/credit_entry.h"
#include "features/credit/account/credit_edit_flow.h"
#include "features/credit/account/credit_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = credit_texts;

namespace {
constexpr int kBlockIcon = 22;       // the banner's lock
constexpr double kBlockRadius = 14;  // the kit card's corner
constexpr int kBarHeight = 8;        // the usage bar
constexpr int kRowIcon = 20;         // before a pending sale or a payment
constexpr int kRowLineIcon = 14;     // the clock before "overdue"

// A one-pixel line in the line colour between two rows.
class CreditHairline final : public QWidget {
public:
    // Only the height is fixed; the width comes from the layout, and paintEvent fills whatever
    // rectangle results.
    CreditHairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::line());
    }
};

// Caps the text at two lines, which a caller may override as the balance does. The key becomes the
// object name, and an empty key leaves the name unset.
AppText *blockText(const QString &text, const TextStyle &style, ColorRole color, const QString &key = {}) {
    auto *t = new AppText(text, style, color);
    t->setMaxLines(2);
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}
}  // namespace

// ---- What the pieces say ----

bool creditBlockBlocks(const CreditAccountRow &row) {
    // Tells what the block button does next: true blocks, false unblocks. An open account gives
    // true. An account blocked for lateness also gives true, so the button puts a manual block on
    // it, and only a block with another reason gives false.
    const bool byHand = row.blocked && row.blockReason != CreditBlockReason::overdue;
    return !byHand;
}

Json creditBlockBody(const CreditAccount &account, bool block, const std::optional<QString> &approval) {
    // Repeats the account's current limit, days and note next to the new flag, so the request
    // changes nothing but the block. Those values come from the account passed in, so an outdated
    // one would send its old limit back.
    return creditAccountBody(account.row.limitMinor, account.termsDays, block, account.note, approval);
}

std::vector<CreditAgingChip> creditAgingChips(const CreditAging &aging, const AppLocalizations &l10n) {
    std::vector<CreditAgingChip> chips;
    // Kept in order of age, which is the order of the chips on the card.
    const std::pair<const Text *, std::int64_t> buckets[] = {{&texts::aging0, aging.d0_30},
                                                             {&texts::aging31, aging.d31_60},
                                                             {&texts::aging61, aging.d61_90},
                                                             {&texts::aging90, aging.d90Plus}};
    // Empty buckets get no chip: amounts of 500, 0, 120 and 0 give two chips, "0–30 d" and "61–90
    // d". With nothing owed the list is empty and the card hides its aging part.
    for (const auto &[label, amount] : buckets)
        if (amount > 0) chips.push_back({l10n.tr(*label), amount});
    return chips;
}

QString creditOverdueText(std::int64_t days, const AppLocalizations &l10n) {
    // 1 gives "overdue 1 day" and 3 gives "overdue 3 days".
    if (days == 1) return l10n.tr(texts::overdueOneDay);
    return l10n.tr(texts::overdueDays).arg(days);
}

QString creditShortDate(const QDateTime &time, const AppLocalizations &l10n) {
    const QString pattern = l10n.isSpanish() ? u"d MMM"_s : u"MMM d"_s;
    // Converted to local time before the date is taken, since the day can differ: 01:00 UTC on
    // March 6 is still March 5 on a register four hours behind. The language decides the order,
    // day first in Spanish and month first otherwise.
    return QLocale(l10n.localeName()).toString(time.toLocalTime().date(), pattern);
}

std::vector<CreditPillSpec> creditStubPills(const CreditAccount &account, const AppLocalizations &l10n) {
    const CreditAccountRow &row = account.row;
    std::vector<CreditPillSpec> pills = creditStatePills(row, l10n);
    // The near-limit pill gives way to worse news. With a limit of 1,000 and the flag set, a
    // balance of 950 or exactly 1,000 shows it; a balance of 1,001 or any overdue amount does not.
    if (account.nearLimit && row.overdueMinor <= 0 && row.balanceMinor <= row.limitMinor)
        pills.push_back({u"near-limit"_s, l10n.tr(texts::nearLimit), u"speed"_s});
    return pills;
}

// ---- The banner ----

CreditBlockedBanner::CreditBlockedBanner(QWidget *parent) : QWidget(parent) {
    setObjectName(u"credit-blocked-banner"_s);
    icon_ = new AppIcon(u"lock"_s, kBlockIcon, &AppColors::danger);
    text_ = blockText(QString(), PosType::text(TypeSize::label, 600), &AppColors::ink, u"credit-blocked-text"_s);
    setLayout(row(Space::m, {aligned(icon_, Qt::AlignTop), grow(text_)}, {.margins = Space::hv(Space::l, Space::m)}));
    // Stays hidden until setRow meets a blocked account.
    setVisible(false);
}

void CreditBlockedBanner::setRow(const CreditAccountRow &row, const AppLocalizations &l10n) {
    // In Qt, showing a widget that has no parent opens it as a window, so the banner has to be
    // placed in its screen before this is called with a blocked row.
    setVisible(row.blocked);
    // An unblocked row leaves the old wording and colour in place; they are hidden and get set
    // again at the next block.
    if (!row.blocked) return;
    lateness_ = row.blockReason == CreditBlockReason::overdue;
    icon_->setColor(lateness_ ? ColorRole(&AppColors::warning) : ColorRole(&AppColors::danger));
    text_->setText(l10n.tr(lateness_ ? texts::blockedLateness : texts::blockedManual));
    // The background is painted from lateness_, which Qt does not watch, so a change of reason
    // needs this repaint.
    update();
}

void CreditBlockedBanner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(lateness_ ? AppColors::warningSoft() : AppColors::dangerSoft());
    p.drawRoundedRect(QRectF(rect()), kBlockRadius, kBlockRadius);
}

// ---- The balance card ----

CreditBalanceStub::CreditBalanceStub(QWidget *parent) : QWidget(parent) {
    setObjectName(u"credit-balance-stub"_s);
    caption_ = blockText(QString(), PosType::caps(), &AppColors::muted);
    balance_ = blockText(QString(), PosType::money(TypeSize::moneyLarge, 800), &AppColors::money, u"credit-balance"_s);
    // Replaces blockText's two lines: a long balance shrinks to stay on one line instead of
    // wrapping.
    balance_->setMaxLines(1);
    balance_->setFit(TextFit::shrink);
    available_ = blockText(QString(), PosType::text(TypeSize::caption, 500), &AppColors::muted, u"credit-available"_s);
    bar_ = new CreditUsageBar(kBarHeight);
    pills_ = new CreditPills;
    agingCaption_ = blockText(QString(), PosType::caps(), &AppColors::muted);
    // Starts empty; setAccount fills it with one pill per aging bucket that holds money.
    agingChips_ = rowWidget(Space::s, {});
    agingBox_ = colWidget(Space::s, {agingCaption_, agingChips_});
    agingBox_->setObjectName(u"credit-aging"_s);
    auto *paper = colWidget(Space::s, {caption_, balance_, new DashedDivider, available_, bar_, pills_, agingBox_});
    setLayout(col(Space::none, {new ReceiptPaper(paper)}));
}

void CreditBalanceStub::setAccount(const CreditAccount &account, const QString &currency,
                                   const AppLocalizations &l10n) {
    const CreditAccountRow &row = account.row;
    caption_->setText(l10n.tr(texts::balance).toUpper());
    balance_->setText(formatMoney(row.balanceMinor, currency));
    available_->setText(l10n.tr(texts::availableOf)
                            .arg(formatMoney(row.availableMinor, currency), formatMoney(row.limitMinor, currency)));
    bar_->setRow(row);
    pills_->setPills(creditStubPills(account, l10n));
    const std::vector<CreditAgingChip> chips = creditAgingChips(account.aging, l10n);
    // Hides caption and chips together, so no lone heading stays behind when no bucket holds
    // money.
    agingBox_->setVisible(!chips.empty());
    agingCaption_->setText(l10n.tr(texts::aging).toUpper());
    // Takes out the chips of the previous account first; without it every refresh would add
    // another set after them.
    clearLayout(agingChips_->layout());
    // Valid only while rowWidget gives its widget a box layout, because static_cast does no check
    // of its own.
    auto *line = static_cast<QBoxLayout *>(agingChips_->layout());
    for (const CreditAgingChip &chip : chips) {
        auto *pill =
            new StatusPill(chip.label + u"  "_s + formatMoney(chip.amountMinor, currency), StatusTone::neutral);
        line->addWidget(pill);
    }
    // Added after the pills on each refill, so the spare width falls to their right and they stay
    // together on the left.
    line->addStretch(1);
}

// ---- The lists ----

CreditSections::CreditSections(QWidget *parent) : QWidget(parent) {
    setObjectName(u"credit-sections"_s);
    list_ = colWidget(Space::s, {});
    setLayout(col(Space::none, {list_}));
}

void CreditSections::setAccount(const CreditAccount &account, const QString &currency, const AppLocalizations &l10n) {
    // The lists are rebuilt from nothing on every call, so pointers to earlier rows must not be
    // kept across setAccount.
    clearLayout(list_->layout());
    auto *column = static_cast<QBoxLayout *>(list_->layout());
    auto hairline = [] { return new CreditHairline; };
    column->addWidget(blockText(l10n.tr(texts::pending).toUpper(), PosType::caps(), &AppColors::muted));
    if (account.openSales.empty()) {
        column->addWidget(blockText(l10n.tr(texts::owesNothing), PosType::text(TypeSize::label, 500), &AppColors::muted,
                                    u"credit-owes-nothing"_s));
    }
    bool first = true;
    for (const CreditOpenSale &sale : account.openSales) {
        // Lines go between rows, not around them: three sales get two lines and a single sale gets
        // none.
        if (!first) column->addWidget(hairline());
        first = false;
        QWidget *second = nullptr;
        // Lateness outranks the due date: a sale one or more days late shows how late it is,
        // otherwise the due date appears if there is one. With neither, `second` stays null.
        if (sale.daysOverdue >= 1) {
            second = rowWidget(Space::xs, {new AppIcon(u"schedule"_s, kRowLineIcon, &AppColors::danger),
                                           blockText(creditOverdueText(sale.daysOverdue, l10n),
                                                     PosType::text(TypeSize::small, 600), &AppColors::danger),
                                           stretch()});
        } else if (sale.dueDate) {
            second = blockText(l10n.tr(texts::dueOn).arg(creditShortDate(*sale.dueDate, l10n)),
                               PosType::text(TypeSize::small, 500), &AppColors::muted);
        }
        auto *rowBox = new AppCard(
            rowWidget(Space::m,
                      {new AppIcon(u"receipt_long"_s, kRowIcon, &AppColors::muted),
                       grow(colWidget(Space::xxs, {blockText(sale.code + u" · "_s + creditShortDate(sale.soldAt, l10n),
                                                             PosType::text(TypeSize::label, 600), &AppColors::ink),
                                                   second})),
                       blockText(formatMoney(sale.pendingMinor, currency), PosType::money(TypeSize::body, 700),
                                 &AppColors::money)}),
            Space::hv(Space::m, Space::s),
            AppCardOptions{.onTap =
                               [this, id = sale.orderId] {
                                   // Looks up onOpenSale at the moment of the tap, so it may be
                                   // set after the rows were built, and a tap does nothing while
                                   // it is unset. The id is copied because the sale belongs to the
                                   // caller's account.
                                   if (onOpenSale) onOpenSale(id);
                               },
                           .color = &AppColors::paper});
        // The order id keeps the names of the rows apart, so a single sale can be found by its
        // object name.
        rowBox->setObjectName(u"credit-pending-"_s + sale.orderId);
        rowBox->setCursor(Qt::PointingHandCursor);
        column->addWidget(rowBox);
    }
    column->addWidget(blockText(l10n.tr(texts::payments).toUpper(), PosType::caps(), &AppColors::muted));
    if (account.payments.empty()) {
        column->addWidget(blockText(l10n.tr(texts::noPayments), PosType::text(TypeSize::label, 500), &AppColors::muted,
                                    u"credit-no-payments"_s));
    }
    // Starts over for the second list; otherwise its first payment would get a line right under
    // the heading.
    first = true;
    for (const CreditPayment &payment : account.payments) {
        if (!first) column->addWidget(hairline());
        first = false;
        QString when = creditShortDate(payment.createdAt, l10n);
        // The name is optional and may be empty: with Ana the line reads "Mar 5 · Ana", without a
        // name just "Mar 5".
        if (payment.employeeName && !payment.employeeName->isEmpty()) when += u" · "_s + *payment.employeeName;
        auto *line = rowWidget(
            Space::m,
            {new AppIcon(creditMethodIcon(payment.method), kRowIcon, &AppColors::muted),
             grow(colWidget(Space::xxs, {blockText(creditMethodLabel(l10n, payment.method),
                                                   PosType::text(TypeSize::label, 600), &AppColors::ink),
                                         blockText(when, PosType::text(TypeSize::small, 500), &AppColors::muted)})),
             blockText(formatMoney(payment.amountMinor, currency), PosType::money(TypeSize::body, 700),
                       &AppColors::success)},
            {.margins = Space::hv(Space::m, Space::s)});
        line->setObjectName(u"credit-payment-"_s + payment.id);
        column->addWidget(line);
    }
}

// ---- The actions ----

QCoro::Task<> toggleCreditBlock(QWidget *screen, ScreenContext context, CreditAccount account) {
    const AppLocalizations &l10n = context.texts();
    // Decided once, before anything is asked, so the question, the approval and the request all
    // speak of the same change.
    const bool block = creditBlockBlocks(account.row);
    const QString name = account.row.client.name;
    std::optional<ConfirmFirst> confirm;
    // Only blocking fills in the question; when unblocking, `confirm` stays empty and the approval
    // is the first step.
    if (block)
        confirm = ConfirmFirst{.title = l10n.tr(texts::blockTitle).arg(name),
                               .confirmLabel = l10n.tr(texts::blockAccount),
                               .cancelLabel = l10n.tr(texts::leaveAsIs),
                               .icon = u"lock"_s,
                               .sheet = {.body = l10n.tr(texts::blockBody),
                                         .destructive = true,
                                         .points = {ConfirmPoint{u"menu_book"_s, l10n.tr(texts::debtNotErased)}}}};
    // Asked of the screen as `authorize` asks: a register with no session context asks a supervisor too. Each step
    // goes through runAction, whose outcome is none once the screen is gone: nothing is saved for a screen that
    // went away, and no toast speaks over it.
    auto approving = [screen, context, block, name] {
        return authorize(screen, context, ApprovalAction::creditManage,
                         ApprovalDetails::creditBlock(context.texts(), block, name), u"pos.credit.manage"_s);
    };
    QCoro::Task<std::optional<Authorization>> asking =
        runAction(screen, std::move(approving), ActionOptions{.confirm = std::move(confirm)});
    const std::optional<Authorization> auth = co_await std::move(asking);
    // Covers both ways of stopping: no outcome at all, as when the screen has gone, and an
    // approval that was not granted.
    if (!auth || !auth->granted) co_return;
    // Remains empty when the permission was granted without a supervisor's approval.
    std::optional<QString> token;
    if (auth->approval) token = auth->approval->approvalToken;
    Scope *scope = &context.scope();
    const CreditClient client = account.row.client;
    // Built only now, because the body needs the approval's token.
    const Json body = creditBlockBody(account, block, token);
    auto saving = [scope, client, body] { return saveCreditAccountOf(*scope, client, body); };
    QCoro::Task<std::optional<CreditAccount>> running = runAction(screen, saving, ActionOptions{});
    const std::optional<CreditAccount> saved = co_await std::move(running);
    if (!saved) co_return;
    // Words the toast by the saved account's own flag, so it reports the state that was stored
    // rather than the one asked for.
    AppToast::of(screen).success(l10n.tr(saved->row.blocked ? texts::accountBlocked : texts::accountUnblocked));
}

void copyCreditStatement(QWidget *screen, const CreditAccount &account, const AppLocalizations &l10n) {
    // Returns before touching the clipboard, so whatever was copied earlier survives when there is
    // no link.
    if (!account.statementUrl || account.statementUrl->isEmpty()) {
        AppToast::of(screen).info(l10n.tr(texts::noStatementLink));
        return;
    }
    QGuiApplication::clipboard()->setText(*account.statementUrl);
    AppToast::of(screen).success(l10n.tr(texts::linkCopied));
}

}  // namespace ovra
