/*
 * Shows one past sale as a receipt with its proofs and staff section, and offers Print, Send and a
 * menu of further actions. render_ turns the watched sale into an error, a loading state or the
 * full page, while the button handlers read the sale anew through detail_. The menu path runs from
 * openMenu_ to choose_, which refuses what cannot be done now, and on to authorizeAndGo_, which
 * first gets an authorization. A return or an invoice then continues on its own page with the
 * approval token; a void is finished here and makes the sale and the list reload.
 */
#include "features/sales/sale_detail_page.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/hardware/printer/printer_service.h"
#include "core/platform/online_state.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/auth_cells.h"
#include "core/state/sales/after_sale_rules.h"
#include "core/state/sales_list/sales_list.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "features/approval/approval.h"
#include "features/sale_actions/reprint.h"
#include "features/sale_actions/whatsapp.h"
#include "features/sales/proof_section.h"
#include "features/sales/sale_receipt.h"
#include "features/sales/sales_rules.h"
#include "features/sales/sales_texts.h"
#include "features/sales/staff_correction.h"
#include "features/sales/void_sale_sheet.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/async_section.h"
#include "widgets/cards/cards.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/pos_menu.h"
#include "widgets/overlay/run_action.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

namespace {

constexpr int kReceiptColumn = 560;  // the receipt and the sections under it
constexpr int kBarColumn = 600;      // Print, Send and More actions

// The name in the loaded session comes first. Before that the name kept with the login is used,
// and an empty text when there is none.
QString businessNameOf(const ScreenContext &context) {
    const PosContextValue session = context.read(posContextProvider);
    if (session.value() && *session.value()) return (*session.value())->bootstrap.business.name;
    return context.read(authProvider).businessName.value_or(QString());
}

}  // namespace

// The order here is the order of the menu. A completed sale that is not a B01 gives return,
// invoice and void; a partly refunded B01 gives only return; a sale in any status other than these
// two gives nothing, which hides the menu button.
std::vector<SaleAction> saleActionsFor(const Sale &sale) {
    std::vector<SaleAction> out;
    const bool open = sale.status == SaleStatus::completed || sale.status == SaleStatus::partiallyRefunded;
    if (open) out.push_back(SaleAction::returnSale);
    if (open && sale.ncfType != NcfType::b01) out.push_back(SaleAction::invoice);
    // Stricter than the other two actions: once a part has been refunded, the sale can no longer
    // be voided as a whole.
    if (sale.status == SaleStatus::completed) out.push_back(SaleAction::voidSale);
    return out;
}

// Tells whether an action can be carried out now, while saleActionsFor tells which ones make sense
// for the sale. The menu lists by the second and choose_ checks the first.
bool saleActionable(const SaleDetail &detail, bool online) {
    if (!online || detail.pendingSync || detail.discarded()) return false;
    // A sale with an empty code still passes when it carries at least one review flag.
    return !detail.sale.code.isEmpty() || !detail.sale.reviewFlags.empty();
}

SaleDetailPage::SaleDetailPage(ScreenContext context, QString saleId, QWidget *parent)
    : QWidget(parent), context_(context), saleId_(std::move(saleId)) {
    setObjectName(u"sale-detail-page"_s);
    auto *close = new CloseCircleButton([this] { context_.back(u"/sales"_s); });
    close->setObjectName(u"sale-close"_s);
    // The key named here is answered by keyPressEvent, so the two have to change together.
    close->setShortcutHint(u"Esc"_s);
    title_ = new AppText(QString(), TextRole::heading);
    title_->setObjectName(u"sale-title"_s);
    pill_ = new StatusPill(QString(), StatusTone::neutral);
    pill_->setObjectName(u"sale-status"_s);
    auto *heading = colWidget(Space::xs, {title_, aligned(pill_, Qt::AlignLeft)});
    auto *header = rowWidget(Space::m, {close, grow(heading)}, {.margins = Space::all(Space::l)});

    // Shown has to hold everything that changes the look of the body: the detail, the language and
    // the business name. buildBody_ takes the name from it and not from the session.
    body_ = new KeyedSection<Shown>([this](const Shown &shown) { return buildBody_(shown); });
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    applyKitScrollBars(scroll);
    auto *inner = new QWidget;
    inner->setLayout(row(Space::none, {stretch(), grow(body_, 1000), stretch()}, {.margins = Space::all(Space::l)}));
    body_->setMaximumWidth(kReceiptColumn);
    scroll->setWidget(inner);
    section_ = new AsyncSectionView(scroll, AsyncSectionOptions{.skeletonRows = 3, .skeletonRowHeight = 140});
    section_->setObjectName(u"sale-body"_s);
    connect(section_, &AsyncSectionView::retryRequested, this,
            [this] { context_.scope().invalidate(saleDetailProvider(saleId_)); });

    printButton_ = new AppButton(u"print"_s, QString(), kFilledButton);
    printButton_->setObjectName(u"sale-print"_s);
    connect(printButton_, &QAbstractButton::clicked, this, [this] { printPressed_(); });
    sendButton_ = new AppButton(u"send"_s, QString(), kSecondaryButton);
    sendButton_->setObjectName(u"sale-send"_s);
    connect(sendButton_, &QAbstractButton::clicked, this, [this] { sendPressed_(); });
    moreButton_ = new AppButton(u"more_horiz"_s, QString(), kSecondaryButton.withSquare(ButtonHeight::primary));
    moreButton_->setObjectName(u"sale-more"_s);
    connect(moreButton_, &QAbstractButton::clicked, this, [this] { openMenu_(); });
    sendNote_ = new AppText(QString(), TextRole::caption);
    sendNote_->setObjectName(u"sale-send-note"_s);
    sendNote_->setMaxLines(0);
    // Print and Send share the free width 5 to 4, and the square menu button takes no share of it.
    // With 450 pixels to share, that is 250 and 200.
    auto *buttons = rowWidget(Space::s, {grow(printButton_, 5), grow(sendButton_, 4), moreButton_});
    bar_ = colWidget(Space::xs, {buttons, sendNote_});
    bar_->setMaximumWidth(kBarColumn);
    auto *barRow = rowWidget(Space::none, {stretch(), grow(bar_, 1000), stretch()}, {.margins = Space::all(Space::l)});

    setLayout(col(Space::none, {header, grow(section_), barRow}));

    // The watcher starts last because render_ writes to the widgets above without checking their
    // pointers.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(saleDetailProvider(saleId_));
    screen_->watch(onlineProvider);
    screen_->watch(posContextProvider);
    screen_->start();
}

void SaleDetailPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The page takes the keyboard when it comes (and when a page over it closes) unless something in it has it, so
    // Esc closes it as its close button says.
    const QWidget *focused = QApplication::focusWidget();
    // isAncestorOf is false for the page itself, so a page that already has the focus asks for it
    // again, which changes nothing.
    if (!focused || !isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
}

void SaleDetailPage::keyPressEvent(QKeyEvent *event) {
    // A key held down sends repeats. Leaving them out means that one long press does not count as
    // several, for example when its first press closed something over this page.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        context_.back(u"/sales"_s);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SaleDetailPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

// Returns a copy, so a caller can go on using the sale after the provider has been reloaded. It is
// empty as long as no sale has been read.
std::optional<SaleDetail> SaleDetailPage::detail_() const {
    const AsyncValue<SaleDetail> value = context_.read(saleDetailProvider(saleId_));
    if (!value.value()) return std::nullopt;
    return *value.value();
}

void SaleDetailPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const AsyncValue<SaleDetail> value = context_.read(saleDetailProvider(saleId_));
    printButton_->setText(l10n.tr(texts::print));
    sendButton_->setText(l10n.tr(texts::send));
    moreButton_->setActionName(l10n.tr(texts::moreActions));
    // An error takes over the page only when there is no sale to show. If a later reading fails,
    // the sale already read stays on screen with its buttons.
    if (value.hasError() && !value.value()) {
        title_->setText(l10n.tr(texts::sale));
        pill_->setVisible(false);
        bar_->setVisible(false);
        section_->showError(value.error());
        return;
    }
    if (!value.value()) {
        title_->setText(l10n.tr(texts::sale));
        pill_->setVisible(false);
        bar_->setVisible(false);
        section_->showLoading();
        return;
    }
    const SaleDetail &detail = *value.value();
    title_->setText(l10n.tr(texts::saleNumber).arg(saleNumberOf(detail.sale)));
    const SaleStatusStyle status = saleStatusPill(l10n, detail.sale.status);
    pill_->setLabel(status.label);
    pill_->setTone(status.tone);
    pill_->setVisible(true);
    body_->show(Shown{detail, l10n.localeName(), businessNameOf(context_)});
    section_->showData();
    bar_->setVisible(true);
    // The receipt link exists once the server has the sale: until then Send has nothing to share.
    const bool canSend = detail.sale.receiptUrl && !detail.sale.receiptUrl->trimmed().isEmpty();
    sendButton_->setEnabled(canSend);
    sendNote_->setText(l10n.tr(texts::sendWaits));
    sendNote_->setVisible(!canSend);
    // Being offline or waiting for upload does not hide the menu button. The actions stay visible,
    // and choose_ explains why one cannot be done.
    moreButton_->setVisible(!saleActionsFor(detail.sale).empty() && !detail.discarded());
}

QWidget *SaleDetailPage::buildBody_(const Shown &shown) {
    const AppLocalizations &l10n = context_.texts();
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::l);
    if (shown.detail.discarded() || shown.detail.pendingSync) {
        // A sale that is both discarded and waiting is described as discarded, in text and in
        // colour.
        const QString note = shown.detail.discarded()
                                 ? l10n.tr(texts::discardedNote).arg(shown.detail.discardReason.value_or(QString()))
                                 : l10n.tr(texts::waitingNote);
        auto *text =
            new AppText(note, textRoleStyle(TextRole::label),
                        shown.detail.discarded() ? ColorRole(&AppColors::danger) : ColorRole(&AppColors::warning));
        text->setMaxLines(0);
        text->setObjectName(u"sale-local-note"_s);
        v->addWidget(text);
    }
    v->addWidget(new SaleReceipt(l10n, shown.detail.sale, {.businessName = shown.business}));
    // Added for every sale; the section hides itself when no transfer payment has a proof.
    v->addWidget(new SaleProofSection(context_, shown.detail.sale));
    v->addWidget(new SaleStaffSection(context_, shown.detail.sale));
    v->addStretch(1);
    return body;
}

void SaleDetailPage::printPressed_() {
    const std::optional<SaleDetail> detail = detail_();
    if (!detail) return;
    // Without a ready printer the click leads to the printer setup and ends there. The receipt is
    // not printed afterwards by itself, so Print has to be pressed again.
    if (!receiptPrinterReady(context_)) {
        openPrinterSetup(context_);
        return;
    }
    // The action works on copies of the sale and the context and not on the page, so a change of
    // the sale during printing does not reach it.
    const Sale sale = detail->sale;
    const ScreenContext context = context_;
    startAction(
        this, [context, sale] { return reprintReceipt(context, sale); }, {.busyButton = printButton_},
        [this](PrintOutcome outcome) {
            const AppLocalizations &l10n = context_.texts();
            // A failed print can also come back as an ordinary result instead of an exception, so
            // it has to be told apart here.
            if (outcome == PrintOutcome::failed)
                AppToast::of(this).error(l10n.tr(texts::couldNotPrint));
            else
                AppToast::of(this).success(l10n.tr(texts::printed));
        });
}

void SaleDetailPage::sendPressed_() {
    const std::optional<SaleDetail> detail = detail_();
    if (!detail || !detail->sale.receiptUrl || detail->sale.receiptUrl->trimmed().isEmpty()) return;
    // The click handler does not wait for the sending; the coroutine runs on its own under the
    // name given here.
    detach(sendReceiptByWhatsApp(this, context_, detail->sale), u"Receipt by WhatsApp"_s);
}

void SaleDetailPage::openMenu_() {
    const std::optional<SaleDetail> detail = detail_();
    if (!detail) return;
    const AppLocalizations &l10n = context_.texts();
    std::vector<PosMenuItem<SaleAction>> items;
    for (const SaleAction action : saleActionsFor(detail->sale)) {
        switch (action) {
            case SaleAction::returnSale:
                items.push_back({.value = action, .label = l10n.tr(texts::returnAction), .icon = u"undo"_s});
                break;
            case SaleAction::invoice:
                items.push_back({.value = action, .label = l10n.tr(texts::invoiceAction), .icon = u"receipt"_s});
                break;
            case SaleAction::voidSale:
                items.push_back(
                    {.value = action, .label = l10n.tr(texts::voidAction), .icon = u"block"_s, .destructive = true});
                break;
        }
    }
    QCoro::Task<std::optional<SaleAction>> menu = showPosMenu<SaleAction>(moreButton_, std::move(items));
    // Closing the menu without a choice gives an empty value and nothing happens.
    afterSheet(this, std::move(menu), [this](const std::optional<SaleAction> &chosen) {
        if (chosen) choose_(*chosen);
    });
}

void SaleDetailPage::choose_(SaleAction action) {
    // The sale is read again because it may have changed while the menu was open.
    const std::optional<SaleDetail> detail = detail_();
    if (!detail) return;
    const AppLocalizations &l10n = context_.texts();
    // Checked at the moment of the choice, so a connection lost while the menu was open is
    // noticed. The invoice has a sentence of its own; the other two put the name of the action
    // into a shared one.
    if (!saleActionable(*detail, context_.read(onlineProvider))) {
        QString text;
        switch (action) {
            case SaleAction::returnSale:
                text = l10n.tr(texts::needsConnection).arg(l10n.tr(texts::returnAction));
                break;
            case SaleAction::invoice:
                text = l10n.tr(texts::invoiceNeedsConnection);
                break;
            case SaleAction::voidSale:
                text = l10n.tr(texts::needsConnection).arg(l10n.tr(texts::voidAction));
                break;
        }
        AppToast::of(this).info(text);
        return;
    }
    authorizeAndGo_(action, detail->sale);
}

// The sale is taken by value because the code after the authorization runs later, when the
// caller's copy is gone.
void SaleDetailPage::authorizeAndGo_(SaleAction action, Sale sale) {
    const AppLocalizations &l10n = context_.texts();
    const QString number = saleNumberOf(sale);
    const Json extra = {{"sale_id", sale.id.toStdString()}};
    ApprovalAction approval = ApprovalAction::refund;
    ApprovalContext info;
    QString permission;
    switch (action) {
        case SaleAction::returnSale:
            approval = ApprovalAction::refund;
            // No amount is given, since the units to return are chosen only on the next page.
            // Invoice and void concern the whole sale and pass its total.
            info = ApprovalDetails::sale(l10n, approval, sale.currencyCode, number);
            permission = u"pos.refund"_s;
            break;
        case SaleAction::invoice:
            approval = ApprovalAction::invoice;
            info = ApprovalDetails::sale(l10n, approval, sale.currencyCode, number, sale.totalMinor);
            permission = u"pos.invoice"_s;
            break;
        case SaleAction::voidSale:
            approval = ApprovalAction::voidSale;
            info = ApprovalDetails::sale(l10n, approval, sale.currencyCode, number, sale.totalMinor);
            permission = u"pos.void"_s;
            break;
    }
    QCoro::Task<Authorization> asking = authorize(this, context_, approval, info, permission, extra);
    afterSheet(this, std::move(asking), [this, action, sale](const Authorization &auth) -> QCoro::Task<> {
        // A refusal or a dismissed request ends here, before any page or sheet is opened.
        if (!auth.granted) co_return;
        // Copied into the coroutine before the void sheet is awaited: the page, and context_ with
        // it, may be gone when the coroutine goes on.
        const ScreenContext context = context_;
        const std::optional<QString> token =
            auth.approval ? std::optional<QString>(auth.approval->approvalToken) : std::nullopt;
        // When the authorization came without an approval there is no token, and the route gets an
        // empty std::any rather than one that holds an empty optional.
        const std::any routeExtra = token ? std::any(*token) : std::any();
        switch (action) {
            case SaleAction::returnSale:
                context.nav().push(Routes::returnFor(sale.id), routeExtra);
                co_return;
            case SaleAction::invoice:
                context.nav().push(Routes::invoiceFor(sale.id), routeExtra);
                co_return;
            case SaleAction::voidSale:
                // Only the void goes on below the switch; the other two have handed over to their
                // page and returned.
                break;
        }
        // A void that went through reloads the sale and the list, even when this page was left meanwhile.
        QCoro::Task<bool> voiding = showVoidSaleSheet(this, context, sale, token);
        const bool voided = co_await std::move(voiding);
        // A sheet closed without a void changed nothing, so nothing is read again.
        if (!voided) co_return;
        // Both have to be dropped: the sale for its new status and the actions that follow from
        // it, the list because it is a provider of its own.
        context.scope().invalidate(saleDetailProvider(sale.id));
        context.scope().invalidate(salesListProvider);
    });
}

}  // namespace ovra
