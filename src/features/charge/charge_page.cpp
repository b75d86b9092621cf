/*
 * Builds and runs the charge page: the constructor makes the fixed parts, and render_ fills them
 * from the view that deriveCharge computes. Control goes round in a loop: a tap or key calls the
 * ChargeFlow, its state changes, and the screen watcher renders what came of it. A running charge
 * speaks to the page through numbered steps, which followStep_ acts on once each before anything
 * is drawn. Blocks of the payment methods are built when first needed and then shown or hidden.
 * The cash keypad's height is fitted after the renders of a turn, ahead of layout and paint.
 */
#include "features/charge/charge_page.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/money/denominations.h"
#include "core/money/pos_totals.h"
#include "core/platform/online_state.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "core/ui_rules/pay_method_rules.h"
#include "features/approval/approval.h"
#include "features/charge/charge_seams.h"
#include "features/charge/charge_texts.h"
#include "features/checkout/credit_entry.h"
#include "widgets/kit/customer_flash.h"
#include "features/customers_sheet/customer_sheet.h"
#include "core/state/customers/credit.h"
#include "core/state/cells/cell_watcher.h"
#include "features/charge/ovra_pay_qr_page.h"
#include "features/charge/proof_attach.h"
#include "features/checkout/tip_section.h"
#include "widgets/kit/wrap_row.h"
#include "widgets/base/typing_target.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/kit/amount_keypad.h"
#include "features/checkout/bank_choice_card.h"
#include "widgets/kit/bank_views.h"
#include "widgets/kit/banknotes.h"
#include "widgets/kit/key_chips.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QApplication>
#include <QVariantAnimation>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>
#include <array>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = charge_texts;

namespace {

// Page width from which render_ puts the receipt column and the method column side by side; at 759
// the parts are stacked in one column.
constexpr int kWideFrom = 760;
// Below this page height the cash entry takes its compact sizes.
constexpr int kCompactBelow = 760;

// Sizes of controls, not spacing: each fits a finger or the figure it holds.
constexpr int kCloseSide = 44;          // the header's close circle
constexpr int kRowCloseSide = 32;       // the remove circle on a customer or payment row
constexpr int kRowIcon = 22;            // a row's leading or trailing icon
constexpr int kPaymentIcon = 20;        // the method icon on a payment row
constexpr int kCustomerRowHeight = 56;  // one line of name and tax id
constexpr double kCardRadius = 14;      // the kit card's corner, which the flash follows
constexpr int kQrHintIcon = 48;
constexpr int kProgressBarHeight = 4;      // the paid-of bar's thickness
constexpr int kChangePanelMinWidth = 360;  // the change panel's notes in two rows
// The method buttons, keypad keys and the bill strip, full and on a short window (1024 x 680).
constexpr int kMethodsHeight = 64;
constexpr int kMethodsCompact = 56;
constexpr int kNcfHeight = 52;
constexpr int kCashKey = 60;
constexpr int kSplitKey = 52;
constexpr int kCompactKey = 44;
// fitChargeKeypad and fitCashPad_ both calculate with this number, so it must match the rows of
// keys the pad really has.
constexpr int kKeypadRows = 4;     // the amount keypads' rows of keys
constexpr int kTenderStrip = 104;  // a bill tile and the strip's scroll bar under it
constexpr int kTenderStripCompact = 92;

// Posted to the page by a render: fit the cash keypad to what the renders of the turn left.
const QEvent::Type kFitCashPadEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

AppText *text(const TextStyle &style, ColorRole role, const QString &key = {}) {
    auto *t = new AppText;
    t->setStyle(style, role);
    if (!key.isEmpty()) t->setObjectName(key);
    return t;
}

// A thin rounded bar filled to a fraction.
class ProgressBar final : public QWidget {
public:
    ProgressBar() { setFixedHeight(kProgressBarHeight); }
    void setFraction(double f) {
        fraction_ = std::clamp(f, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::sunken());
        p.drawRoundedRect(rect(), 2, 2);
        p.setBrush(AppColors::accent());
        p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), 2, 2);
    }

private:
    double fraction_ = 0;
};

// Lets render_ leave a selector alone when nothing in its segments has changed. A field added to
// PosSegment has to be compared here too, or a change in that field alone would not reach the
// screen.
template <typename T>
bool sameSegments(const std::vector<PosSegment<T>> &a, const std::vector<PosSegment<T>> &b) {
    // Given both ends, std::equal answers false for lists of different lengths instead of reading
    // past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PosSegment<T> &x, const PosSegment<T> &y) {
        return x.value == y.value && x.label == y.label && x.icon == y.icon && x.enabled == y.enabled &&
               x.keyHint == y.keyHint;
    });
}

}  // namespace

// screen_->start() comes last, since render_ writes to the parts made here without checking that
// they exist. The blocks of the method entry and the paused and empty states are the exception:
// they are built by the renders.
ChargePage::ChargePage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"charge-page"_s);
    markTakesTyping(this);                  // the amounts are typed on the page itself
    setAttribute(Qt::WA_OpaquePaintEvent);  // paper over the whole page: nothing under it is drawn again
    // The provider is AutoDispose; this pointer holds the flow for the page's life, and the
    // destructor calls pageGone through it.
    keep_ = flow();
    // A ticket that already has a sale id is charged under that id; otherwise the flow keeps the
    // fresh one it was made with.
    keep_->adoptTicketSaleId(context_.read(ticketProvider).saleId);

    // Header: close, title, Esc.
    auto *closeButton = new CloseCircleButton([this] { close_(); }, kCloseSide);
    closeButton->setObjectName(u"charge-close"_s);
    closeButton->setShortcutHint(u"Esc"_s);
    title_ = text(PosType::title(TypeSize::total, 800), &AppColors::ink, u"charge-title"_s);
    auto *header = rowWidget(Space::m, {closeButton, grow(title_), new KeyChip(u"Esc"_s)},
                             {.margins = QMargins(Space::xl, Space::l, Space::xl, Space::m)});

    stack_ = new QStackedWidget;
    setLayout(col(Space::none, {header, grow(stack_)}));

    scroll_ = kitScrollArea();
    left_ = col(Space::l, {});
    right_ = col(Space::l, {});
    columns_ = rowWidget(Space::xxl, {grow(left_, 4), grow(right_, 6)},
                         {.margins = QMargins(Space::xl, Space::xs, Space::xl, Space::xl)});
    scroll_->setWidget(columns_);
    columns_->setAutoFillBackground(false);  // the scroll area fills what it holds; the page's paper is under it
    // The scrolled body draws nothing of its own (the page's paper is under it) and its parts hang from its top: when
    // the bottom bar grows or shrinks (the "Missing" line comes with the first key of the cash and goes when it is
    // enough) or the body grows for the change, only the strip that changed is painted, not the whole body again.
    for (QWidget *w : {static_cast<QWidget *>(scroll_), scroll_->viewport(), columns_})
        w->setAttribute(Qt::WA_StaticContents);

    // Receipt card.
    receiptCaption_ = text(PosType::caps(), &AppColors::muted);
    receiptTotal_ = text(PosType::money(TypeSize::display, 800), &AppColors::ink, u"charge-total"_s);
    receiptTotal_->setFit(TextFit::shrink);
    receiptItems_ = text(PosType::text(TypeSize::caption, 500), &AppColors::muted, u"charge-items"_s);
    receiptExtras_ = text(PosType::text(TypeSize::caption, 500), &AppColors::muted, u"charge-extras"_s);
    receiptExtras_->setMaxLines(6);
    auto *bar = new ProgressBar;
    progressText_ = text(PosType::text(TypeSize::small, 500), &AppColors::muted, u"charge-paid-of"_s);
    // renderReceipt_ finds the bar as the first item of this layout and casts it without a check,
    // so the bar has to stay first.
    progress_ = colWidget(Space::xs, {bar, progressText_});
    progress_->setObjectName(u"charge-progress"_s);
    receiptCard_ = new ReceiptPaper(
        colWidget(Space::s, {receiptCaption_, receiptTotal_, receiptItems_, receiptExtras_, progress_}));

    // Customer row.
    customerText_ = text(PosType::text(TypeSize::label, 600), &AppColors::ink, u"charge-customer-text"_s);
    customerText_->setMaxLines(1);
    customerTaxId_ = text(PosType::text(TypeSize::small, 500), &AppColors::muted);
    auto *remove = new CloseCircleButton(
        [this] {
            // The customer is part of the sale being sent, so the tap is refused while a charge
            // runs or its outcome is unknown.
            if (!flow()->state().locked()) assignCustomer(context_, std::nullopt);
        },
        kRowCloseSide);
    remove->setObjectName(u"charge-customer-remove"_s);
    customerRemove_ = remove;
    customerIcon_ = new AppIcon(u"person_add"_s, kRowIcon, &AppColors::accent);
    auto *customerInner =
        rowWidget(Space::m, {customerIcon_, grow(colWidget(Space::xxs, {customerText_, customerTaxId_})), remove});
    auto *customerCard = new AppCard(customerInner, QMargins(Space::m, Space::s, Space::s, Space::s),
                                     AppCardOptions{.onTap = [this] { pickCustomer_(); }});
    customerCard->setMinimumHeight(kCustomerRowHeight);
    customerCard->setCursor(Qt::PointingHandCursor);
    customerCard->setObjectName(u"charge-customer"_s);
    // A newly assigned customer briefly lights the row.
    customerFlash_ = new CustomerFlash(customerCard,
                                       context_.read(ticketProvider).customer
                                           ? std::optional<QString>(context_.read(ticketProvider).customer->id)
                                           : std::nullopt,
                                       kCardRadius);
    // The flash wraps the card, so it is the flash that arrange_ moves between the columns and
    // that render_ disables.
    customerRow_ = customerFlash_;

    tips_ = new TipSection(context_);
    // renderNow draws the new tip in the turn of the tap. setTip also drops the split plan, so the
    // payments and the amounts on the page change with it.
    tips_->onChoice = [this](TipChoice c) {
        flow()->setTip(c);
        screen_->renderNow();
    };
    tips_->onRecipient = [this](std::optional<QString> id) {
        flow()->setTipTo(std::move(id));
        screen_->renderNow();
    };

    payments_ = new QWidget;
    payments_->setObjectName(u"charge-payments"_s);
    payments_->setLayout(col(Space::none, {}));

    methods_ = new PosSegmented<PayMethod>;
    methods_->setObjectName(u"charge-methods"_s);
    methods_->setControlHeight(kMethodsHeight);
    methods_->onChanged = [this](const PayMethod &m) { selectMethod_(m); };

    // The method entry: its blocks are built when a render first shows them (buildQrHint_ ... buildCredit_).
    entry_ = colWidget(Space::l, {stretch()});

    ncfLabel_ = text(PosType::caps(), &AppColors::muted);
    ncfSelector_ = new PosSegmented<NcfType>;
    ncfSelector_->setObjectName(u"charge-ncf"_s);
    ncfSelector_->setControlHeight(kNcfHeight);
    ncfSelector_->onChanged = [this](const NcfType &t) { pickNcf_(t); };
    ncfNote_ = text(PosType::text(TypeSize::small, 600), &AppColors::warning);
    ncfNote_->setMaxLines(2);
    ncf_ = colWidget(Space::s, {ncfLabel_, ncfSelector_, ncfNote_});

    splitToggle_ = new AppButton(u"call_split"_s, QString(), kTextButton);
    splitToggle_->setObjectName(u"charge-split-toggle"_s);
    connect(splitToggle_, &QAbstractButton::clicked, this, [this] {
        flow()->toggleSplit();
        screen_->renderNow();
    });

    // Bottom bar.
    missing_ = text(PosType::text(TypeSize::label, 700), &AppColors::danger, u"charge-missing"_s);
    missing_->setAlignment(Qt::AlignCenter);
    slowNote_ = text(PosType::text(TypeSize::small, 600), &AppColors::warning, u"charge-slow-server"_s);
    slowNote_->setAlignment(Qt::AlignCenter);
    slowNote_->setMaxLines(2);
    primary_ = new AppButton(QString(), kFilledButton);
    primary_->setObjectName(u"charge-primary"_s);
    connect(primary_, &QAbstractButton::clicked, this, [this] { runPrimary_(); });
    enterChip_ = new KeyChip(QString());
    enterChip_->setObjectName(u"charge-enter-key"_s);
    bottom_ = colWidget(Space::s, {missing_, slowNote_, rowWidget(Space::s, {grow(primary_), enterChip_})},
                        {.margins = QMargins(Space::xl, Space::m, Space::xl, Space::l)});
    bottom_->setObjectName(u"charge-bottom"_s);

    body_ = colWidget(Space::none, {grow(scroll_), bottom_});
    stack_->addWidget(body_);

    // The filter sits on the application so that keys are seen wherever the focus is; the layout
    // events of columns_ and scroll_ come through it too. The destructor takes it off again.
    qApp->installEventFilter(this);

    // Kept apart from the screen's fixed watches: which credit account is watched depends on the
    // customer and the method, and followCredit_ changes it.
    creditWatch_ = new CellWatcher(this);
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // The cells that view_ derives the page from. A change in one of them brings a render, so a
    // handler calls renderNow itself just where the result must be drawn in the same turn.
    screen_->watch(chargeFlowProvider);
    screen_->watch(posContextProvider);
    screen_->watch(ticketProvider);
    screen_->watch(ticketTotalsProvider);
    screen_->watch(onlineProvider);
    // The page fills the navigator: taking its size before the first render arranges the columns for it, so the
    // first frame already has them where they stay.
    resize(context_.navigator().size());
    screen_->start();
}

// The filter goes first, so that no event is handled by a page whose parts are going. pageGone
// then tells a charge that is still waiting on the page to stop.
ChargePage::~ChargePage() {
    qApp->removeEventFilter(this);
    keep_->pageGone();
    // The customer stops seeing the account once the page is gone.
    if (transferShown_) context_.read(chargeDisplayProvider).clearTransfer();
}

// Built at the first paused render and kept. It takes index 0 of the stack, before the empty state
// and the body, and keepTabOrder_ gives its button the matching place in the Tab order.
EmptyState *ChargePage::pausedState_() {
    if (paused_) return paused_;
    auto *back = new AppButton(QString(), kSecondaryButton);
    back->setObjectName(u"charge-back"_s);
    connect(back, &QAbstractButton::clicked, this, [this] { close_(); });
    paused_ = new EmptyState(u"wifi_off"_s, QString(), QString(), back);
    paused_->setObjectName(u"charge-paused"_s);
    stack_->insertWidget(0, paused_);
    keepTabOrder_(paused_, stack_, {});
    return paused_;
}

EmptyState *ChargePage::emptyState_() {
    if (empty_) return empty_;
    empty_ = new EmptyState(u"receipt_long"_s, QString(), QString());
    empty_->setObjectName(u"charge-empty"_s);
    // Index 1 when the paused state exists, else 0: in both cases after the paused state and
    // before the body.
    stack_->insertWidget(paused_ ? 1 : 0, empty_);
    keepTabOrder_(empty_, stack_, {paused_});
    return empty_;
}

// The blocks of the method entry, in their order down the column.
enum ChargeEntryPlace { kQrHintPlace, kSplitCardPlace, kCashBlockPlace, kCardBlockPlace, kCreditPlace };

// Puts a block at its fixed place however late it is built. With the cash and the credit block
// there, adding the card block (place 3) counts one built block above it, so it goes in at index
// 1: after cash, before credit and the closing stretch.
void ChargePage::addEntryBlock_(QWidget *block, int place) {
    // In the order of ChargeEntryPlace, whose values index it. The new block's own member is
    // already set by now, but the loop stops before its place and so does not count it.
    const std::array<QWidget *, 5> blocks{qrHint_, splitCard_, cashBlock_, cardBlock_, credit_};
    int index = 0;
    QWidget *last = nullptr;  // the nearest block above, already built
    for (int i = 0; i < place; ++i)
        if (QWidget *built = blocks[static_cast<std::size_t>(i)]) {
            ++index;
            last = built;
        }
    static_cast<QBoxLayout *>(entry_->layout())->insertWidget(index, block);
    keepTabOrder_(block, entry_, {last});
}

// Like the other build methods, this returns at once when the block exists, so a render may call
// it freely.
void ChargePage::buildQrHint_() {
    if (qrHint_) return;
    qrHintText_ = text(PosType::text(TypeSize::label, 500), &AppColors::ink);
    qrHintText_->setMaxLines(3);
    qrHint_ = new AppCard(rowWidget(Space::m, {new IconBox(u"qr_code_2"_s, kQrHintIcon), grow(qrHintText_)}),
                          Space::hv(Space::l, Space::m));
    qrHint_->setObjectName(u"charge-qr-hint"_s);
    addEntryBlock_(qrHint_, kQrHintPlace);
}

void ChargePage::buildSplitCard_() {
    if (splitCard_) return;
    splitCaption_ = text(PosType::caps(), &AppColors::muted);
    splitAmount_ = text(PosType::money(TypeSize::pageTitle, 800), &AppColors::ink, u"charge-split-amount"_s);
    splitLeft_ = text(PosType::text(TypeSize::caption, 500), &AppColors::muted, u"charge-left"_s);
    splitPad_ = new AmountKeypad(AmountKeypadOptions{}, kSplitKey);
    splitPad_->setObjectName(u"charge-split-pad"_s);
    connect(splitPad_, &AmountKeypad::keyPressed, this, [this](const QString &k) {
        flow()->splitKey(k);
        screen_->renderNow();
    });
    splitCard_ = new AppCard(colWidget(Space::s, {splitCaption_, splitAmount_, splitLeft_, splitPad_}),
                             Space::hv(Space::l, Space::m));
    splitCard_->setObjectName(u"charge-split-card"_s);
    // Sized before it joins the column, so that a short window does not first lay it out with
    // full-size keys.
    fitBlock_(splitCard_);
    addEntryBlock_(splitCard_, kSplitCardPlace);
}

void ChargePage::buildCashBlock_() {
    if (cashBlock_) return;
    // Left empty here: renderEntry_ fills it with bills for the amount, and refills it when the
    // amount, the currency or the language changes.
    tenders_ = rowWidget(Space::s, {});
    tenders_->setObjectName(u"charge-tenders"_s);
    auto *tenderScroll = new QScrollArea;
    tenderScroll->setFrameShape(QFrame::NoFrame);
    tenderScroll->setWidgetResizable(true);
    // The strip scrolls sideways alone. Its fixed height has room for the scroll bar, so the parts
    // below do not move when the bar comes or goes.
    tenderScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tenderScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tenderScroll->viewport()->setAutoFillBackground(false);
    tenderScroll->setAutoFillBackground(false);
    applyKitScrollBars(tenderScroll);
    tenderScroll->setWidget(tenders_);
    tenders_->setAutoFillBackground(false);
    tenderScroll->setFixedHeight(kTenderStrip);
    tenderScroll->setObjectName(u"charge-tender-strip"_s);
    tenderStrip_ = tenderScroll;
    receivedCaption_ = text(PosType::caps(), &AppColors::muted);
    received_ = text(PosType::money(TypeSize::pageTitle, 800), &AppColors::ink, u"charge-received"_s);
    auto *receivedBox = new AppCard(colWidget(Space::xs, {receivedCaption_, received_}), Space::hv(Space::l, Space::m),
                                    AppCardOptions{.color = &AppColors::sunken});
    changeHolder_ = colWidget(Space::none, {});
    changeHolder_->setObjectName(u"charge-change"_s);
    cashHint_ = text(PosType::text(TypeSize::label, 500), &AppColors::muted, u"charge-cash-hint"_s);
    cashHint_->setAlignment(Qt::AlignCenter);
    cashPad_ = new AmountKeypad(AmountKeypadOptions{}, kCashKey);
    cashPad_->setObjectName(u"charge-cash-pad"_s);
    connect(cashPad_, &AmountKeypad::keyPressed, this, [this](const QString &k) {
        flow()->cashKey(k);
        screen_->renderNow();
    });
    cashBlock_ = colWidget(Space::m, {tenderScroll, receivedBox, changeHolder_, cashHint_, cashPad_});
    // Like the scrolled body, the block and the entry around it draw nothing of their own and hang their parts from
    // their top: when the change comes in and the block grows, the parts that stay where they were (the bills, the
    // received box) are not painted again for it.
    for (QWidget *w : {cashBlock_, entry_}) w->setAttribute(Qt::WA_StaticContents);
    // fitBlock_ tells the blocks apart by their pointer and reaches into cashPad_ and
    // tenderStrip_, so these members have to be set before this call.
    fitBlock_(cashBlock_);
    addEntryBlock_(cashBlock_, kCashBlockPlace);
}

void ChargePage::buildCardBlock_() {
    if (cardBlock_) return;
    banksCaption_ = text(PosType::caps(), &AppColors::muted);
    bankCards_ = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
    bankCards_->setObjectName(u"charge-banks"_s);
    banks_ = colWidget(Space::s, {banksCaption_, bankCards_});
    // Typing schedules a render instead of drawing at once. setReference turns the text to
    // capitals and cuts it at 40 characters, and renderEntry_ writes the result back into the
    // field.
    reference_ = new PosTextField(PosTextFieldOptions{.onChanged =
                                                          [this](const QString &t) {
                                                              flow()->setReference(t);
                                                              screen_->schedule();
                                                          },
                                                      .maxLength = 40});
    reference_->setObjectName(u"charge-reference"_s);
    addBanks_ = new AppButton(u"account_balance"_s, QString(), kTextButton);
    addBanks_->setObjectName(u"charge-add-banks"_s);
    connect(addBanks_, &QAbstractButton::clicked, this, [this] { context_.nav().push(u"/settings/bank-accounts"_s); });
    proof_ = new ProofAttachField(context_);
    cardBlock_ = colWidget(Space::m, {banks_, reference_, addBanks_, proof_});
    addEntryBlock_(cardBlock_, kCardBlockPlace);
}

void ChargePage::buildCredit_() {
    if (credit_) return;
    credit_ = new CreditEntry;
    // Asks for the account again; the watch set by followCredit_ then renders the answer, so
    // nothing is drawn here. The customer is read at the tap, since the ticket may have another
    // one than when the block was built.
    credit_->onRetry = [this] {
        if (const auto customer = context_.read(ticketProvider).customer)
            context_.scope().invalidate(creditAccountProvider(customer->id));
    };
    addEntryBlock_(credit_, kCreditPlace);
}

// Moves the Tab stops of a late-built part to its place on the page: behind the last stop that
// comes before the container or lies in one of the `before` widgets. Without this, Tab would reach
// the part after everything else in the window.
void ChargePage::keepTabOrder_(QWidget *part, QWidget *container, std::initializer_list<QWidget *> before) {
    // A widget joined to a built page goes to the end of its window's Tab chain.
    const auto takesTab = [](QWidget *w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); };
    QWidget *anchor = nullptr;
    std::vector<QWidget *> moved;
    bool pastContainer = false;
    // One full turn of the focus chain, which is a ring, starting at the page. The part's own
    // stops are collected in their order; of the others, the last one that qualifies is left as
    // the anchor.
    QWidget *w = this;
    do {
        // From the container on, coming earlier in the chain no longer qualifies a stop: it has to
        // lie in a widget named as coming before, or the anchor would slip past the part's place.
        if (w == container) pastContainer = true;
        if (takesTab(w) && isAncestorOf(w)) {
            if (part->isAncestorOf(w) || w == part) {
                moved.push_back(w);
            } else if (!pastContainer ||
                       std::any_of(before.begin(), before.end(), [w](QWidget *b) { return b && b->isAncestorOf(w); })) {
                anchor = w;
            }
        }
        w = w->nextInFocusChain();
    } while (w && w != this);
    // With no stop ahead of the part there is nothing to hang it behind, and the chain stays as it
    // is.
    if (!anchor) return;
    // A moved stop becomes the anchor of the next one: with the anchor A and the stops x and y,
    // the chain ends as A, x, y.
    for (QWidget *m : moved) {
        QWidget::setTabOrder(anchor, m);
        anchor = m;
    }
}

std::shared_ptr<ChargeFlow> ChargePage::flow() const {
    return context_.read(chargeFlowProvider.notifier());
}

// Derives twice when credit is in effect. The first pass, without an account, settles whether the
// method really is credit; then the account's cell is read for the second. With another method
// that cell is left alone.
ChargeView ChargePage::view_() const {
    const auto session = context_.read(posContextProvider.notifier())->current();
    const TicketState ticket = context_.read(ticketProvider);
    const PosTotals totals = context_.read(ticketTotalsProvider).totals;
    const bool online = context_.read(onlineProvider);
    ChargeView view = deriveCharge(session, ticket, totals, online, flow()->state(), context_.texts());
    if (view.method == PayMethod::credit)
        view = deriveCharge(session, ticket, totals, online, flow()->state(), context_.texts(),
                            creditState_(ticket.customer));
    return view;
}

// Hangs the parts in one column or in two. A resize that stays on the same side of the limit
// returns at once, so the layouts are not taken apart at each step of dragging the window.
void ChargePage::arrange_(bool wide) {
    if (arranged_ && wide == wide_) return;
    arranged_ = true;
    wide_ = wide;
    // Either layout may hold a part, and removeWidget does nothing for a widget it does not have,
    // so both are asked. What then remains are the stretches; takeAt hands them over to the
    // caller, who has to delete them.
    for (QWidget *w : {receiptCard_, customerRow_, static_cast<QWidget *>(tips_), payments_,
                       static_cast<QWidget *>(methods_), entry_, ncf_, static_cast<QWidget *>(splitToggle_)}) {
        left_->removeWidget(w);
        right_->removeWidget(w);
    }
    while (left_->count()) delete left_->takeAt(0);
    while (right_->count()) delete right_->takeAt(0);
    if (wide) {
        for (QWidget *w : {receiptCard_, customerRow_, static_cast<QWidget *>(tips_), payments_, ncf_})
            left_->addWidget(w);
        left_->addWidget(splitToggle_, 0, Qt::AlignLeft);
        left_->addStretch(1);
        right_->addWidget(methods_);
        right_->addWidget(entry_);
        right_->addStretch(1);
    } else {
        for (QWidget *w : {receiptCard_, customerRow_, static_cast<QWidget *>(tips_), payments_,
                           static_cast<QWidget *>(methods_), entry_, ncf_})
            left_->addWidget(w);
        left_->addWidget(splitToggle_, 0, Qt::AlignLeft);
        left_->addStretch(1);
    }
    // Two columns share the width 4 to 6. In one column the empty right layout gets no stretch, so
    // the left one has the width to itself.
    static_cast<QHBoxLayout *>(columns_->layout())->setStretch(1, wide ? 6 : 0);
}

// Writes the current view to the widgets. It runs often, so the selectors, bills, bank cards,
// payment rows and the change panel are set anew only when a remembered copy of what they show
// differs.
void ChargePage::render_() {
    // True means that the step sends the page away, so there is nothing left to draw.
    if (followStep_()) return;
    const AppLocalizations &l10n = context_.texts();
    // The ticket's totals need the business's tax; until the session wiring sets it, the charge page does.
    if (const auto session = context_.read(posContextProvider.notifier())->current()) {
        const TicketTax tax{.itbisRate = session->bootstrap.business.itbisRate,
                            .pricesIncludeTax = session->bootstrap.settings.pricesIncludeTax};
        // Compared first: a set is followed by another render, and setting the same tax at each
        // render would go round without end. The scheduled render then shows the totals with the
        // tax in them.
        if (context_.read(ticketTaxProvider) != std::optional<TicketTax>(tax)) {
            context_.scope().set(ticketTaxProvider, std::optional<TicketTax>(tax));
            screen_->schedule();
        }
    }
    const ChargeView view = view_();
    // Kept for handlers that run between renders, such as the keys and the payment rows: they act
    // on the view the cashier has in front of them.
    last_ = view;
    // Stands before the early returns of the switch, so that the credit watch is also dropped when
    // the page turns paused or empty.
    followCredit_(view);
    const ChargeEntry &entry = flow()->state();
    title_->setText(l10n.tr(texts::title));
    // The keyboard's own name of the key, as the shortcuts sheet says it.
    if (const QString enter = l10n.tr(texts::enterKey); enterChip_->label() != enter) enterChip_->setLabel(enter);

    switch (view.screen) {
        // Without a session the empty state stands in with no words, since nothing is known yet
        // about the ticket's charge.
        case ChargeScreen::blank:
            stack_->setCurrentWidget(emptyState_());
            empty_->titleText()->setText(QString());
            empty_->messageText()->setText(QString());
            return;
        case ChargeScreen::paused:
            stack_->setCurrentWidget(pausedState_());
            paused_->titleText()->setText(l10n.tr(texts::pausedTitle));
            paused_->messageText()->setText(l10n.tr(texts::pausedMessage));
            findChild<AppButton *>(u"charge-back"_s)->setText(l10n.tr(texts::backToTicket));
            // The customer's screen must not go on showing an account for a charge that is paused.
            syncDisplay_(std::nullopt);
            return;
        case ChargeScreen::empty:
            stack_->setCurrentWidget(emptyState_());
            empty_->titleText()->setText(l10n.tr(texts::emptyTitle));
            empty_->messageText()->setText(l10n.tr(texts::emptyMessage));
            syncDisplay_(std::nullopt);
            return;
        case ChargeScreen::charge:
            stack_->setCurrentWidget(body_);
            break;
    }
    arrange_(width() >= kWideFrom);

    renderReceipt_(view);
    renderCustomer_();

    const auto context = context_.read(posContextProvider.notifier())->current();
    tips_->setVisible(view.tipsOn);
    if (view.tipsOn) {
        const TicketState ticket = context_.read(ticketProvider);
        tips_->setValues(l10n, TipSectionValues{.choice = entry.tip,
                                                .presetsBp = context->bootstrap.settings.tipPresetsBp,
                                                .baseMinor = context_.read(ticketTotalsProvider).totals.totalMinor,
                                                .currency = view.currency,
                                                .staff = tipStaffOf(ticket, context_.read(staffDefaultsProvider)),
                                                .recipientId = entry.tipTo,
                                                .enabled = !entry.locked()});
    }

    renderPayments_(view);

    // The hint is the method's place counted from 1, and onKey_ picks from last_.offered by the
    // same place, so both must follow the order of view.offered.
    std::vector<PosSegment<PayMethod>> segments;
    const QString mod = modifierKeyLabel();
    for (std::size_t i = 0; i < view.offered.size(); ++i)
        segments.push_back({view.offered[i], payMethodLabel(view.offered[i], l10n, true),
                            payMethodIcon(view.offered[i]), !entry.locked(), mod + u" "_s + QString::number(i + 1)});
    // The selectors repaint when set: set them when what they show changed.
    if (!sameSegments(segments, shownMethods_) || shownMethod_ != view.method) {
        shownMethods_ = segments;
        shownMethod_ = view.method;
        methods_->setSegments(std::move(segments));
        methods_->setValue(view.method);
    }

    renderEntry_(view);

    // NCF selector.
    ncfLabel_->setText(l10n.tr(texts::receipt).toUpper());
    // The choice of none comes first and does not depend on the business's types. B01 stays in the
    // list while offline, disabled, and the note below says what it needs.
    std::vector<PosSegment<NcfType>> ncfs{{NcfType::none, l10n.tr(texts::ncfNone)}};
    for (NcfType t : view.ncfTypes)
        ncfs.push_back(
            {t, t == NcfType::b01 ? u"B01"_s : u"B02"_s, {}, t != NcfType::b01 || context_.read(onlineProvider)});
    if (!sameSegments(ncfs, shownNcfs_) || shownNcf_ != view.ncf) {
        shownNcfs_ = ncfs;
        shownNcf_ = view.ncf;
        ncfSelector_->setSegments(std::move(ncfs));
        ncfSelector_->setValue(view.ncf);
    }
    const bool b01Offline = !context_.read(onlineProvider) &&
                            std::find(view.ncfTypes.begin(), view.ncfTypes.end(), NcfType::b01) != view.ncfTypes.end();
    ncfNote_->setVisible(b01Offline);
    ncfNote_->setText(l10n.tr(texts::needConnectionForB01));

    splitToggle_->setText(l10n.tr(entry.split ? texts::payWithOne : texts::splitPayment));
    splitToggle_->setEnabled(!entry.locked());
    // While the outcome is unknown nothing that goes into the sale may change: the same sale goes again.
    entry_->setEnabled(!entry.unknown);
    ncf_->setEnabled(!entry.unknown);
    customerRow_->setEnabled(!entry.unknown);

    // Bottom bar.
    barLines_ = {view.shortfallMinor > 0, entry.slow != SlowServer::none || entry.unknown};
    // Shown on a page already on the screen, a line lays the bar and the columns out at once: the lines come with the
    // fit at the end of the turn, where several keys typed in it (the "Missing" line comes with the first and goes
    // with the last) lay the bar out once, as the last left it.
    if (!isVisible()) showBarLines_();
    missing_->setText(l10n.tr(texts::missing).arg(formatMoney(view.shortfallMinor, view.currency)));
    primary_->setText(view.primaryLabel);
    // The button stays enabled during a charge; runPrimary_ turns the press away because it asks
    // entry.busy.
    primary_->setEnabled(view.primaryEnabled || entry.busy);
    primary_->setBusy(entry.busy);
    slowNote_->setText(entry.unknown                            ? l10n.tr(texts::saleMayBeRecorded)
                       : entry.slow == SlowServer::qrWaits      ? l10n.tr(texts::serverSlowQr)
                       : entry.slow == SlowServer::saleKeptHere ? l10n.tr(texts::serverSlowKeptHere)
                                                                : QString());
    scheduleFit_();

    // The customer sees the account while a transfer to one they may see is in effect.
    std::optional<DisplayTransferInfo> transfer;
    if (view.method == PayMethod::transfer && view.bank && view.bank->showToCustomer)
        transfer =
            DisplayTransferInfo{.bankName = view.bank->bankName,
                                .kind = view.bank->kind == BankAccountKind::checking ? u"checking"_s : u"savings"_s,
                                .accountNumber = view.bank->accountNumber,
                                .holderName = view.bank->holderName,
                                .holderTaxId = view.bank->holderTaxId,
                                .amountMinor = view.amountMinor};
    syncDisplay_(transfer);
}

void ChargePage::renderReceipt_(const ChargeView &view) {
    const AppLocalizations &l10n = context_.texts();
    const TicketState ticket = context_.read(ticketProvider);
    const PosTotals totals = context_.read(ticketTotalsProvider).totals;
    const auto context = context_.read(posContextProvider.notifier())->current();
    receiptCaption_->setText(l10n.tr(texts::totalToCharge).toUpper());
    receiptTotal_->setText(formatMoney(view.dueMinor, view.currency));
    QString items = l10n.tr(texts::items, static_cast<int>(view.itemCount));
    if (context && context->bootstrap.business.itbisRate > 0)
        items += l10n.tr(texts::itbis) + formatMoney(totals.taxMinor, view.currency);
    receiptItems_->setText(items);
    QStringList extras;
    for (const auto &d : ticket.activeDeposits())
        extras
            << l10n.tr(texts::depositLine).arg(d.number.value_or(QString()), formatMoney(d.amountMinor, view.currency));
    if (view.tipMinor > 0) extras << l10n.tr(texts::includesTip).arg(formatMoney(view.tipMinor, view.currency));
    receiptExtras_->setText(extras.join(u"\n"_s));
    receiptExtras_->setVisible(!extras.isEmpty());
    const ChargeEntry &entry = flow()->state();
    progress_->setVisible(entry.split);
    if (entry.split) {
        // Paid 30000 of 120000 fills a quarter. A due of 0 or less, as when deposits cover the
        // sale, leaves the bar empty instead of dividing by it.
        const double fraction =
            view.plan.dueMinor > 0 ? static_cast<double>(view.plan.paidMinor()) / view.plan.dueMinor : 0.0;
        static_cast<ProgressBar *>(progress_->layout()->itemAt(0)->widget())->setFraction(fraction);
        progressText_->setText(l10n.tr(texts::paidOf)
                                   .arg(formatMoney(view.plan.paidMinor(), view.currency),
                                        formatMoney(view.plan.dueMinor, view.currency)));
    }
}

void ChargePage::renderCustomer_() {
    const AppLocalizations &l10n = context_.texts();
    const TicketState ticket = context_.read(ticketProvider);
    if (const QString name = ticket.customer ? u"how_to_reg"_s : u"person_add"_s; customerIcon_->name() != name)
        customerIcon_->setName(name);
    if (ticket.customer) {
        customerText_->setText(l10n.tr(texts::customerIs).arg(ticket.customer->name));
        customerTaxId_->setVisible(ticket.customer->taxId.has_value() && !ticket.customer->taxId->isEmpty());
        customerTaxId_->setText(l10n.tr(texts::taxId).arg(ticket.customer->taxId.value_or(QString())));
    } else {
        customerText_->setText(l10n.tr(texts::finalConsumer));
        customerTaxId_->setVisible(false);
    }
    customerFlash_->setCustomerId(ticket.customer ? std::optional<QString>(ticket.customer->id) : std::nullopt);
    customerRemove_->setVisible(ticket.customer.has_value());
    customerRemove_->setToolTip(l10n.tr(texts::removeCustomer));
    customerRemove_->setAccessibleName(l10n.tr(texts::removeCustomer));
}

// The rows are rebuilt when the plan differs from the one shown and not at each render, so a
// remove button keeps its focus while other parts of the page change.
void ChargePage::renderPayments_(const ChargeView &view) {
    const AppLocalizations &l10n = context_.texts();
    const bool show = flow()->state().split && !view.plan.payments.empty();
    payments_->setVisible(show);
    if (!show || shownPlan_ == view.plan) return;
    shownPlan_ = view.plan;
    clearLayout(payments_->layout());
    auto *box = colWidget(Space::none, {});
    auto *v = static_cast<QVBoxLayout *>(box->layout());
    for (std::size_t i = 0; i < view.plan.payments.size(); ++i) {
        const PaymentDraft &p = view.plan.payments[i];
        if (i > 0) v->addWidget(new Hairline);
        // The index can be captured because a change of the plan rebuilds the rows: as long as a
        // row is shown, its index is its place in last_.plan.
        auto *remove = new CloseCircleButton(
            [this, i] {
                flow()->removePayment(last_, i);
                screen_->renderNow();
            },
            kRowCloseSide, l10n.tr(texts::deletePayment));
        remove->setObjectName(u"charge-payment-remove-%1"_s.arg(i));
        v->addWidget(rowWidget(
            Space::s,
            {new AppIcon(payMethodIcon(p.method), kPaymentIcon, &AppColors::muted),
             grow(new AppText(payMethodLabel(p.method, l10n), PosType::text(TypeSize::label, 600))),
             new AppText(formatMoney(p.amountMinor, view.currency), PosType::money(TypeSize::body, 700)), remove},
            {.margins = QMargins(Space::m, Space::s, Space::s, Space::s)}));
    }
    payments_->layout()->addWidget(new AppCard(box, Space::hv(Space::none, Space::xs)));
}

// Shows the block of the method in effect. A block is built when its method first comes up and
// later only shown or hidden, so a sale paid in cash alone does not build the other methods'
// blocks.
void ChargePage::renderEntry_(const ChargeView &view) {
    const AppLocalizations &l10n = context_.texts();
    const ChargeEntry &entry = flow()->state();
    const PayMethod m = view.method;
    const auto context = context_.read(posContextProvider.notifier())->current();

    if (m == PayMethod::ovraPay) buildQrHint_();
    if (qrHint_) {
        qrHint_->setVisible(m == PayMethod::ovraPay);
        qrHintText_->setText(l10n.tr(texts::qrHint));
    }

    // QR and credit get no pad for a part amount. selectMethod clears the split text, so a change
    // to one of them does not carry over what was typed for another method.
    const bool splitCard = entry.split && m != PayMethod::ovraPay && m != PayMethod::credit;
    if (splitCard) buildSplitCard_();
    if (splitCard_) splitCard_->setVisible(splitCard);
    if (splitCard) {
        splitCaption_->setText(l10n.tr(texts::amountOfThisPayment).toUpper());
        splitAmount_->setText(formatMoney(view.amountMinor, view.currency));
        splitLeft_->setText(l10n.tr(texts::leftToPay).arg(formatMoney(view.remainingMinor, view.currency)));
    }

    if (m == PayMethod::cash) buildCashBlock_();
    if (cashBlock_) cashBlock_->setVisible(m == PayMethod::cash);
    if (m == PayMethod::cash) {
        // The bills follow the amount; a tap or a key only moves the selection (the tapped bill keeps the focus).
        const std::tuple<std::int64_t, QString, QString> tenders{view.amountMinor, view.currency, l10n.localeName()};
        if (shownTenders_ != tenders) {
            shownTenders_ = tenders;
            clearLayout(tenders_->layout());
            for (std::int64_t amount : quickTenders(view.amountMinor)) {
                // The bill that equals the amount says so in words; the others show their value
                // alone.
                auto *bill = new TenderBill(formatMoney(amount, view.currency), amount,
                                            amount == view.amountMinor ? l10n.tr(texts::exact) : QString());
                bill->setObjectName(u"charge-tender-%1"_s.arg(amount));
                connect(bill, &QAbstractButton::clicked, this, [this, amount] {
                    flow()->tenderTap(amount);
                    screen_->renderNow();
                });
                tenders_->layout()->addWidget(bill);
            }
            static_cast<QHBoxLayout *>(tenders_->layout())->addStretch(1);
        }
        for (TenderBill *bill : tenders_->findChildren<TenderBill *>(QString(), Qt::FindDirectChildrenOnly))
            if (!bill->isHidden()) bill->setSelected(bill->value() == view.cashReceivedMinor);
        receivedCaption_->setText(l10n.tr(texts::received).toUpper());
        received_->setText(formatMoney(view.cashReceivedMinor, view.currency));
        // Both tests are needed: with an amount of 0 and nothing received, the first alone would
        // show a change panel for 0.
        const bool showChange = view.cashReceivedMinor >= view.amountMinor && view.cashReceivedMinor > 0;
        // The change and the hint take turns; the one that comes fades in.
        if (changeHolder_->isVisibleTo(cashBlock_) != showChange) fadeIn_(showChange ? changeHolder_ : cashHint_);
        // Set after the comparison above, which needs the visibility the last render left to
        // notice that the change and the hint swap places.
        changeHolder_->setVisible(showChange);
        cashHint_->setVisible(!showChange);
        cashHint_->setText(l10n.tr(texts::tapABill));
        // A new change amount makes a new panel. For an amount of 85050, cash going from 100000 to
        // 200000 moves the change from 14950 to 114950 and replaces it; a render that leaves the
        // change alone keeps the panel.
        if (showChange && shownChange_ != view.changeMinor) {
            shownChange_ = view.changeMinor;
            clearLayout(changeHolder_->layout());
            auto *panel = new ChangePanel(l10n, view.changeMinor,
                                          context ? context->bootstrap.settings.denominations : defaultDenominations(),
                                          view.currency);
            panel->setObjectName(u"charge-change-panel"_s);
            // A panel made during a fade takes the opacity the fade has reached, 0 when fadeIn_
            // has just begun. At full opacity it would flash for a moment.
            panel->setOpacity(changeOpacity_);
            panel->setFadeBackdrop(&AppColors::paper);  // the page's own ground (paintEvent)
            // Nested in the scrolled columns the panel's height-for-width is not asked: give it its height.
            panel->setMinimumHeight(panel->heightForWidth(std::max(kChangePanelMinWidth, entry_->width())));
            changeHolder_->layout()->addWidget(panel);
            panel->show();
        }
    }

    const bool cardOrTransfer = m == PayMethod::card || m == PayMethod::transfer;
    if (cardOrTransfer) buildCardBlock_();
    if (cardBlock_) cardBlock_->setVisible(cardOrTransfer);
    if (cardOrTransfer) {
        const std::vector<BankAccount> accounts =
            context ? context->bootstrap.bankAccounts : std::vector<BankAccount>{};
        banks_->setVisible(m == PayMethod::transfer && !accounts.empty());
        banksCaption_->setText(l10n.tr(texts::transferTo).toUpper());
        const std::optional<QString> selected = view.bank ? std::optional<QString>(view.bank->id) : std::nullopt;
        // The accounts are part of what is shown: a change saved in the transfer accounts settings shows at once.
        const BanksShown banksKey{l10n.localeName(), selected, accounts};
        // The remembered key is left alone while the method is card, so going to card and back to
        // transfer does not rebuild the cards.
        if (m == PayMethod::transfer && shownBanks_ != banksKey) {
            shownBanks_ = banksKey;
            bankCards_->clear();
            for (const BankAccount &a : accounts) {
                const QString id = a.id;
                bankCards_->add(makeBankChoiceCard(l10n, a, selected == a.id, [this, id] {
                    flow()->setBank(id);
                    screen_->renderNow();
                }));
            }
        }
        const QString label = l10n.tr(m == PayMethod::card ? texts::cardReference : texts::transferReference);
        reference_->lineEdit()->setPlaceholderText(label);
        reference_->setAccessibleName(label);
        // Written back just when it differs, as after setReference has made "AB1" of a typed
        // "ab1". Setting an equal text would needlessly disturb the cursor while the cashier
        // types.
        if (reference_->text() != entry.reference) reference_->setText(entry.reference);
        const bool mayChange = context && context->can(u"pos.settings"_s);
        addBanks_->setVisible(m == PayMethod::transfer && accounts.empty() && mayChange);
        addBanks_->setText(l10n.tr(texts::addBankAccounts));
        proof_->setVisible(m == PayMethod::transfer);
    }

    if (m == PayMethod::credit) buildCredit_();
    if (credit_) credit_->setVisible(m == PayMethod::credit);
    if (m == PayMethod::credit) {
        // Cleared first, so that a callback from an earlier render is not left behind when there
        // is no sheet to open.
        credit_->onOpenAccount = nullptr;
        if (context_.read(creditAccountSheetProvider))
            credit_->onOpenAccount = [this] {
                // The customer is read at the tap and not captured, so the sheet opens for whoever
                // is on the ticket then.
                if (const auto customer = context_.read(ticketProvider).customer) openAccount_(*customer);
            };
        credit_->setValues(l10n, CreditEntryData{.customer = context_.read(ticketProvider).customer,
                                                 .accountState = view.creditAccount,
                                                 .assessment = view.credit,
                                                 .currencyCode = view.currency,
                                                 .partial = view.plan.paidNowMinor() > 0});
    }
}

// This reads the account's cell without watching it; followCredit_ adds the watch that brings a
// render when the answer comes.
CreditAccountState ChargePage::creditState_(const std::optional<PosCustomer> &customer) const {
    if (!customer) return {};
    return creditAccountStateOf(context_.read(creditAccountProvider(customer->id)), customer->credit);
}

// Keeps at most one credit account watched: that of the ticket's customer while credit is in
// effect on the charge screen.
void ChargePage::followCredit_(const ChargeView &view) {
    const auto customer = context_.read(ticketProvider).customer;
    std::optional<QString> wanted;
    if (view.screen == ChargeScreen::charge && view.method == PayMethod::credit && customer) wanted = customer->id;
    // Without this test a render brought by the watch would clear it and set it up again.
    if (wanted == creditWatched_) return;
    creditWatched_ = wanted;
    creditWatch_->clear();
    if (wanted)
        creditWatch_->watch(context_.scope(), creditAccountProvider(*wanted), [this](const auto &) {
            if (screen_) screen_->schedule();
        });
}

// Called once credit is chosen for a customer, and waits for the account to load. An account that
// is found changes nothing; with none the sheet opens to make one, and dismissing that sheet puts
// the method back to cash.
void ChargePage::ensureAccount_(const PosCustomer &customer) {
    Scope *scope = &context_.scope();
    // Copied, because the load ends after this call has returned and the caller's customer may be
    // gone by then.
    const QString id = customer.id;
    // A failure shows in the credit panel, with a way to try again: nothing more to say here.
    startAction(
        this, [scope, id] { return scope->future(creditAccountProvider(id)); },
        {.onFailure = [](const ActionFailure &) {}},
        [this, customer](const std::optional<CreditAccount> &account) {
            if (account || !context_.read(creditAccountSheetProvider)) return;
            openAccount_(customer, true);
        });
}

// With revertOnCancel, which ensureAccount_ sets, a dismissed sheet returns the method to cash. A
// saved account invalidates the account's cell, so the panel asks for the new account instead of
// going on showing that there is none.
void ChargePage::openAccount_(const PosCustomer &customer, bool revertOnCancel) {
    const CreditAccountSheet sheet = context_.read(creditAccountSheetProvider);
    if (!sheet) return;
    afterSheet(this, sheet(this, context_, CreditClient{customer.id, customer.name, customer.phone, customer.taxId}),
               [this, id = customer.id, revertOnCancel](bool saved) {
                   if (saved) {
                       context_.scope().invalidate(creditAccountProvider(id));
                   } else if (revertOnCancel) {
                       flow()->selectMethod(PayMethod::cash);
                   }
               });
}

void ChargePage::openShortcuts_() {
    detach(context_.read(chargeShortcutsSheetProvider)(this, context_), u"Shortcuts"_s);
}

// Starts nothing when the duration comes out as 0 or the page is not on the screen yet; the widget
// then keeps the opacity it has, so the first render appears without movement.
void ChargePage::fadeIn_(QWidget *widget) {
    const int duration = motionDuration(210);
    if (duration <= 0 || !isVisible()) return;
    // The widgets paint themselves at the opacity: an opacity effect would render the panel into a picture of its own
    // on every frame of the fade.
    fadeOpacity_(widget, 0);
    auto *fade = new QVariantAnimation(widget);
    fade->setObjectName(u"charge-fade"_s);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(duration);
    fade->setEasingCurve(curves::easeOutCurve());
    // The fade is the widget's child and speaks through it: it never outlives the widget it fades.
    connect(fade, &QVariantAnimation::valueChanged, widget,
            [this, widget](const QVariant &v) { fadeOpacity_(widget, v.toDouble()); });
    connect(fade, &QVariantAnimation::finished, widget, [this, widget] { fadeOpacity_(widget, 1); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChargePage::fadeOpacity_(QWidget *widget, double opacity) {
    if (!widget) return;
    if (widget == cashHint_) {
        cashHint_->setOpacity(opacity);
    } else if (widget == changeHolder_) {
        // Remembered as well as applied: renderEntry_ may replace the panel while the fade runs,
        // and the new panel starts from this value.
        changeOpacity_ = opacity;
        for (auto *panel : changeHolder_->findChildren<ChangePanel *>()) panel->setOpacity(opacity);
    }
}

// shownTransfer_ is what was last asked for; transferShown_ says whether the queued call has put a
// transfer on the display. The destructor goes by the second, so a request that was still queued
// when the page went leaves nothing to clear.
void ChargePage::syncDisplay_(const std::optional<DisplayTransferInfo> &transfer) {
    if (shownTransfer_ == transfer) return;
    shownTransfer_ = transfer;
    // Queued on the page: a page gone before the next turn drops the call with it.
    QMetaObject::invokeMethod(
        this,
        [this, transfer] {
            const ChargeDisplay display = context_.read(chargeDisplayProvider);
            if (transfer) {
                display.showTransfer(*transfer);
                transferShown_ = true;
            } else {
                display.clearTransfer();
                transferShown_ = false;
            }
        },
        Qt::QueuedConnection);
}

void ChargePage::close_() {
    if (flow()->state().unknown) {
        // The server may hold the sale: leaving would lose its ids, and a later charge of the ticket would be a
        // second sale. The cashier tries again until the server says what it holds.
        AppToast::of(this).error(context_.texts().tr(texts::saleMayBeRecorded));
        return;
    }
    context_.back(u"/sell"_s);
}

// Credit needs a customer, so without one the picker opens first and the method changes after a
// choice. On both ways ensureAccount_ then sees to the customer's account.
void ChargePage::selectMethod_(PayMethod method) {
    if (flow()->state().locked()) return;
    if (method == PayMethod::credit && !context_.read(ticketProvider).customer) {
        const CustomerPicker pick = context_.read(customerPickerProvider);
        afterSheet(this, pick(this, context_), [this](const std::optional<std::optional<PosCustomer>> &choice) {
            if (!choice || !*choice) return;  // dismissed, or the sale without a customer: method unchanged
            // The customer is assigned before the method is selected, because deriveCharge turns
            // credit into cash on a ticket without a customer.
            assignCustomer(context_, *choice);
            flow()->selectMethod(PayMethod::credit);
            screen_->renderNow();
            ensureAccount_(**choice);
        });
        return;
    }
    flow()->selectMethod(method);
    screen_->renderNow();
    if (method == PayMethod::credit)
        if (const auto customer = context_.read(ticketProvider).customer) ensureAccount_(*customer);
}

// B01 is taken at once when the ticket's customer has an RNC, and the other types need no
// customer. Otherwise the picker opens, and B01 is set if the customer chosen there has an RNC.
void ChargePage::pickNcf_(NcfType type) {
    if (flow()->state().locked()) return;
    const auto customer = context_.read(ticketProvider).customer;
    if (type != NcfType::b01 || (customer && customer->hasRnc())) {
        flow()->setNcf(type);
        screen_->renderNow();
        return;
    }
    const CustomerPicker pick = context_.read(customerPickerProvider);
    // The tap has already moved the selector to B01. It is put back while the picker is open, and
    // shownNcf_ with it, so that render_ goes on comparing with what the selector really shows.
    ncfSelector_->setValue(last_.ncf);
    shownNcf_ = last_.ncf;
    afterSheet(this, pick(this, context_), [this](const std::optional<std::optional<PosCustomer>> &choice) {
        if (!choice) return;
        // The choice of customer holds even without an RNC, and also when it is no customer; the
        // toast then tells why the receipt type did not change.
        assignCustomer(context_, *choice);
        if (*choice && (*choice)->hasRnc()) {
            flow()->setNcf(NcfType::b01);
            return;
        }
        AppToast::of(this).info(context_.texts().tr(texts::taxCreditNeedsRnc));
    });
}

void ChargePage::pickCustomer_() {
    if (flow()->state().locked()) return;
    const CustomerPicker pick = context_.read(customerPickerProvider);
    afterSheet(this, pick(this, context_), [this](const std::optional<std::optional<PosCustomer>> &choice) {
        // A missing outer value is a dismissed sheet, and the ticket keeps its customer. A present
        // one that holds nothing takes the customer off the ticket.
        if (choice) assignCustomer(context_, *choice);
    });
}

void ChargePage::runPrimary_() {
    // A step the page has not rendered yet goes first (a press can come before the render): it may leave the page.
    if (followStep_()) return;
    // Derived afresh and not taken from last_: a key and this press can come in one turn, before a
    // render.
    const ChargeView view = view_();
    const ChargeEntry &entry = flow()->state();
    // The tests are repeated here because the keyboard reaches this method without passing through
    // the button's enabled state.
    if (view.screen != ChargeScreen::charge || entry.busy || !view.primaryEnabled) return;
    // Goes before the other cases: tryAgain sends the plan and choices of the lost charge,
    // whatever the page derives now.
    if (entry.unknown) {
        detach(flow()->tryAgain(context_.scope(), context_.texts()), u"Charge"_s);
        screen_->renderNow();
        return;
    }
    if (view.primary == PrimaryAction::addPayment) {
        flow()->addPayment(view);
        screen_->renderNow();
        return;
    }
    // The payment being entered becomes the last of the plan. In a sale of 100000 with 40000
    // already added, the plan sent holds 40000 and 60000.
    if (view.primary == PrimaryAction::charge) charge_(view.plan.add(draftOf(view, entry)));
}

void ChargePage::charge_(ChargePlan plan) {
    const ChargeEntry &entry = flow()->state();
    // The receipt type comes from the view, where the default is already filled in, and the tip
    // and its recipient from the entry. They are copied, because the flow's state goes on changing
    // during the charge.
    const ChargeChoices choices{.ncf = last_.ncf, .tip = entry.tip, .tipTo = entry.tipTo};
    detach(flow()->charge(context_.scope(), context_.texts(), std::move(plan), choices), u"Charge"_s);
    screen_->renderNow();  // busy at once, in the turn of the press
}

// Acts once on the flow's newest step and tells whether the page is being left. Approval and QR
// open a sheet or a page, whose answer goes back through approve, cancel or qrAnswered. Done,
// changed prices and closed leave the page; a plain message keeps it open.
bool ChargePage::followStep_() {
    // A copy, because the calls below can change the flow's state while the step is still being
    // read.
    const ChargeEntry entry = flow()->state();
    if (entry.stepNumber == stepFollowed_) return false;
    // Marked before acting, because a toast, a sheet or navigation can bring another render, which
    // would act on the same step again.
    stepFollowed_ = entry.stepNumber;
    const AppLocalizations &l10n = context_.texts();
    if (const auto *asked = std::get_if<ChargeNeedsApproval>(&entry.step)) {
        afterSheet(this, requestSupervisorApproval(this, context_, approvalRequestFor(*asked)),
                   [this](const std::optional<Approval> &approval) {
                       if (approval) {
                           flow()->approve(*approval);
                       } else {
                           // A dismissed sheet has to be answered too, or the charge would go on
                           // waiting for an approval and the page would stay busy.
                           flow()->cancel();
                       }
                   });
    } else if (const auto *qr = std::get_if<ChargeNeedsQr>(&entry.step)) {
        const QrPageArgs args{.outcome = qr->outcome};
        context_.nav().push(Routes::ovraPayFor(qr->outcome.sale.id), args);
        // The pushed page got the same args, and it is through their result that its answer comes
        // back here.
        afterSheet(this, answerOf(args.result),
                   [this](const std::optional<QString> &answer) { flow()->qrAnswered(answer); });
    } else if (const auto *done = std::get_if<ChargeDone>(&entry.step)) {
        // Cleared directly and not through syncDisplay_, whose queued call would be dropped with
        // the page once go() has replaced it.
        shownTransfer_.reset();
        context_.read(chargeDisplayProvider).clearTransfer();
        context_.nav().go(Routes::doneFor(done->outcome.sale.id), done->outcome);
        return true;
    } else if (const auto *changed = std::get_if<ChargePricesChanged>(&entry.step)) {
        AppToast::of(this).info(l10n.tr(texts::priceChanged, changed->count));
        close_();
        return true;
    } else if (const auto *closed = std::get_if<ChargeClosed>(&entry.step)) {
        AppToast::of(this).error(closed->message);
        close_();
        return true;
    } else if (const auto *says = std::get_if<ChargeSays>(&entry.step)) {
        AppToast::of(this).error(says->message);
    }
    return false;
}

// Decides on a key before the focused widget gets it; true means that it was used and goes no
// further. F1, F9, Ctrl+Enter and Esc are tested ahead of the text-field check and work inside a
// field as well; the plain keys come after it, so a digit typed into the reference stays there.
bool ChargePage::onKey_(QKeyEvent *event) {
    // Repeats of a held key are not answered here, so an Enter kept down runs the primary action
    // once.
    if (event->type() != QEvent::KeyPress || event->isAutoRepeat()) return false;
    RootNavigator *nav = RootNavigator::of(this);
    // The page answers keys while it is the current page with no route above it. During a charge
    // it answers none, so neither Esc nor a digit can interfere with it.
    if (!isVisible() || !nav || nav->currentPage() != this || nav->topRoute() || flow()->state().busy) return false;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    QWidget *focus = QApplication::focusWidget();
    const bool inText = focus && (qobject_cast<QLineEdit *>(focus) || focus->inherits("QPlainTextEdit"));
    if (key == Qt::Key_F1) {
        openShortcuts_();
        return true;
    }
    if (key == Qt::Key_F9 || (ctrl && (key == Qt::Key_Return || key == Qt::Key_Enter))) {
        runPrimary_();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // The first Esc leaves the text field; the next one closes the page.
        if (inText) {
            focus->clearFocus();
        } else {
            close_();
        }
        return true;
    }
    if (inText) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        runPrimary_();
        return true;
    }
    if (ctrl && key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Ctrl+2 is index 1 of the methods on the screen. A number past the end of the list is
        // used up without effect.
        const std::size_t index = static_cast<std::size_t>(key - Qt::Key_1);
        if (index < last_.offered.size()) selectMethod_(last_.offered[index]);
        return true;
    }
    if (ctrl || (mods & Qt::AltModifier)) return false;
    // In a cash split Tab switches between the two typed amounts, the part to pay and the cash
    // received. In other cases it keeps its usual step to the next widget.
    if (key == Qt::Key_Tab && flow()->state().split && last_.method == PayMethod::cash) {
        flow()->flipTypingCash();
        screen_->renderNow();
        return true;
    }
    if (mods & Qt::ShiftModifier) return false;
    QString token;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) token = QString::number(key - Qt::Key_0);
    // Comma and period both give the decimal point, so it does not matter which of the two the
    // keyboard's number block sends.
    if (key == Qt::Key_Period || key == Qt::Key_Comma) token = u"."_s;
    if (key == Qt::Key_Backspace) token = u"back"_s;
    if (key == Qt::Key_Delete) token = u"clear"_s;
    if (token.isEmpty()) return false;
    // Refused when the method in effect has no amount to type, as for a card payment without a
    // split; the key then goes on to the focused widget.
    if (!flow()->amountKey(last_, token)) return false;
    screen_->renderNow();
    return true;
}

void ChargePage::showBarLines_() {
    missing_->setVisible(barLines_.missing);
    slowNote_->setVisible(barLines_.slow);
}

void ChargePage::scheduleFit_() {
    // Several renders in one turn post one event: the flag stays set until event() takes it.
    if (fitPosted_) return;
    fitPosted_ = true;
    // Ahead of the layout requests of the turn (normal priority) and of its paint (low): the keys' height is chosen
    // once, for the bar and the column as the last render left them, before anything is laid out or painted with them.
    QCoreApplication::postEvent(this, new QEvent(kFitCashPadEvent), Qt::HighEventPriority);
}

bool ChargePage::event(QEvent *event) {
    if (event->type() == kFitCashPadEvent) {
        // Cleared first, so that a render brought by the work below can post the next fit. The
        // bar's lines are shown before the keypad is fitted, because their height takes away from
        // its room.
        fitPosted_ = false;
        showBarLines_();
        fitCashPad_();
        return true;
    }
    return QWidget::event(event);
}

// Has two jobs: it refits the cash keypad when the columns or the scroll area are laid out or
// resized, and it offers key presses to onKey_. A true answer from onKey_ stops the event before
// the widget sees it.
bool ChargePage::eventFilter(QObject *watched, QEvent *event) {
    if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) &&
        (watched == columns_ || watched == scroll_))
        fitCashPad_();
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // A key event is offered to the focused widget first (the window when nothing has focus), then to its
        // parents: answer it once, at the first of them.
        QWidget *first = QApplication::focusWidget();
        if (!first) first = window();
        // The window test leaves alone the keys that belong to another window of the application.
        if (watched == first && first->window() == window()) return onKey_(static_cast<QKeyEvent *>(event));
    }
    return QWidget::eventFilter(watched, event);
}

// QWidget's own focus handlers repaint the widget. Nothing that this page paints depends on the
// focus, so the two empty overrides spare it a repaint of its whole surface.
void ChargePage::focusInEvent(QFocusEvent *) {}

void ChargePage::focusOutEvent(QFocusEvent *) {}

// WA_OpaquePaintEvent promises Qt that the whole page is covered here, so the paper is filled in
// first. The bottom bar's ground and its one-pixel upper line are also painted by the page.
void ChargePage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
    if (bottom_->isVisible()) {
        const QRect r(bottom_->mapTo(this, QPoint(0, 0)), bottom_->size());
        p.fillRect(r, AppColors::surfaceRaised());
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), AppColors::line());
    }
}

// The heights are fitted at once, while the choice between one and two columns waits for the
// scheduled render. screen_ is tested because it is made late in the constructor.
void ChargePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitHeight_();
    if (screen_) screen_->schedule();
}

namespace {

// Gives the keys, the grid's rows and the pad itself the same measure; if one of them kept its old
// height, the keys would no longer fill the pad evenly.
void fitChargeKeypad(AmountKeypad *pad, int keyHeight) {
    for (auto *key : pad->findChildren<AmountKeypadKey *>(QString(), Qt::FindDirectChildrenOnly))
        key->setFixedHeight(keyHeight);
    auto *grid = static_cast<QGridLayout *>(pad->layout());
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->rowMinimumHeight(row) > 0) grid->setRowMinimumHeight(row, keyHeight);
    // Four rows have three gaps: with keys of 44 the pad is 176 plus three times the grid's
    // spacing.
    pad->setFixedHeight(kKeypadRows * keyHeight + (kKeypadRows - 1) * grid->verticalSpacing());
}

}  // namespace

void ChargePage::fitHeight_() {
    // A short window (1024 x 680) keeps the whole cash keypad above the charge bar: smaller keys, method buttons
    // and gaps. Taller windows keep the full sizes.
    const bool compact = height() > 0 && height() < kCompactBelow;
    // heightFitted_ lets the first call through even when compact_ already has the right value;
    // after that, work is done just when the height crosses the limit.
    if (heightFitted_ && compact == compact_) return;
    heightFitted_ = true;
    compact_ = compact;
    // A block that is not built yet is skipped here and calls fitBlock_ itself when it is built.
    if (cashBlock_) fitBlock_(cashBlock_);
    if (splitCard_) fitBlock_(splitCard_);
    methods_->setControlHeight(compact ? kMethodsCompact : kMethodsHeight);
    columns_->layout()->setContentsMargins(Space::xl, Space::xs, Space::xl, compact ? Space::s : Space::xl);
    bottom_->layout()->setContentsMargins(Space::xl, compact ? Space::s : Space::m, Space::xl,
                                          compact ? Space::s : Space::l);
}

void ChargePage::fitBlock_(QWidget *block) {
    if (!heightFitted_) return;  // built at the full sizes; the first fit sizes it
    if (block == cashBlock_) {
        // Starts again from the window's full key before fitCashPad_ takes height off. cashKey_
        // must say what the pad really has, because the overflow is computed from it.
        cashKey_ = compact_ ? kCompactKey : kCashKey;
        fitChargeKeypad(cashPad_, cashKey_);
        fitCashPad_();
        tenderStrip_->setFixedHeight(compact_ ? kTenderStripCompact : kTenderStrip);
        static_cast<QBoxLayout *>(cashBlock_->layout())->setSpacing(compact_ ? Space::s : Space::m);
    } else if (block == splitCard_) {
        fitChargeKeypad(splitPad_, compact_ ? kCompactKey : kSplitKey);
    }
}

// The change panel can make the cash column taller than the room above the charge bar (at 1366 x 860 the last row
// of keys went under it, behind a scroll bar that narrowed the whole page). The keys then give up height, down to
// a short window's keys, before the page has to scroll.
void ChargePage::fitCashPad_() {
    // There is nothing to fit before the cash block exists and the page's height is known.
    if (!cashPad_ || !heightFitted_ || fittingPad_) return;
    // Activating the layouts below can send resize and layout events through eventFilter, which
    // calls this method again. The flag turns such a call away and is lifted on return.
    const QScopedValueRollback fitting(fittingPad_, true);
    // The page's parts settle their sizes first (what this render showed or hid waits for its layout pass): the
    // key height is chosen once for the room the bar leaves, and the scrolled area never sees the column at the
    // old keys' height (it would bring its scroll bar in and out, and paint the whole page for it).
    const auto settle = [this] {
        bottom_->layout()->activate();
        // Goes from the pad outwards, because a parent's size builds on the sizes its children
        // have settled.
        for (QWidget *w = cashPad_; w && w != this; w = w->parentWidget())
            if (w->layout()) w->layout()->activate();
    };
    settle();
    const int full = compact_ ? kCompactKey : kCashKey;
    int key = full;
    // In one column the entry is part of a longer page that scrolls anyway, so the keys keep their
    // full height.
    if (wide_ && cashBlock_->isVisibleTo(this)) {
        const QMargins margins = columns_->layout()->contentsMargins();
        const int width = right_->geometry().width();
        // Wrapped texts make the height depend on the width, so the height is asked for the real
        // width where the layout supports it; before the column has a width, the size hint serves.
        const int column =
            right_->hasHeightForWidth() && width > 0 ? right_->heightForWidth(width) : right_->sizeHint().height();
        // What the column would overflow by with full keys. It is measured with the present ones,
        // so the height they gave up is added back; otherwise keys shrunk to 52 would seem to fit,
        // grow to 60 and have to shrink again.
        const int over = column + margins.top() + margins.bottom() + kKeypadRows * (full - cashKey_) -
                         scroll_->maximumViewportSize().height();
        // Rounded up so that four rows give enough: an overflow of 30 takes 33 / 4 = 8 off a key,
        // 60 becomes 52, and 32 is gained. At 44 the shrinking stops, and what is still over is
        // left to the scroll area.
        if (over > 0) key = std::max(kCompactKey, full - (over + kKeypadRows - 1) / kKeypadRows);
    }
    // An unchanged height touches nothing, so the fit causes no new layout event and comes to
    // rest.
    if (key == cashKey_) return;
    cashKey_ = key;
    fitChargeKeypad(cashPad_, key);
    settle();
}

}  // namespace ovra
