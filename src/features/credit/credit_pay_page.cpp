/*
 * Takes a client's payment towards their credit: the constructor builds all the lasting widgets,
 * and render_ fills them from the flow's state, the account, the online state and the session.
 * Taps and keys write to the flow and ask for a redraw, so the amounts on screen come from one
 * creditPayView. A press goes through press_, which tests that same view, to submit_, which runs
 * the payment and leads to the paid page, to the QR page or back here. The layout is separate:
 * arrange_ puts the parts in one column or two, fitColumns_ sizes the keypad's column, and both
 * rely on members that remember what was last applied.
 */
#include "features/credit/credit_pay_page.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/money/denominations.h"
#include "core/money/money.h"
#include "core/money/pos_totals.h"
#include "core/platform/online_state.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/customers/credit.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/credit/account/credit_display.h"
#include "features/credit/credit_qr_flow.h"
#include "features/credit/credit_qr_page.h"
#include "features/credit/account/credit_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/page_frame.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/banknotes.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = credit_texts;

namespace {
constexpr int kPayColumn = 720;       // the page's column
constexpr int kPayWideColumn = 1120;  // the page's column with the keypad beside the amounts
constexpr int kPayWideFrom = 900;     // from this page width the keypad stands beside the amounts
// With 900 pixels to share, the amounts get 500 and the keypad 400. The first number is also the
// left column's stretch in the layout, the second serves the sum in fitColumns_.
constexpr int kPayWideLeft = 5;       // the two columns' shares of the width: amounts 5, keypad 4
constexpr int kPayWideRight = 4;
constexpr int kPayClose = 48;          // the round close button
constexpr int kPayMethodsHeight = 64;  // the method selector
constexpr double kPayKey = 56;         // the keypad's keys
constexpr int kPayTenderStrip = 68;    // the row of cash tiles
constexpr int kPayErrorIcon = 20;      // before the "more than they owe" line
constexpr int kPayNoteIcon = 22;       // the QR note's icon
constexpr int kPayReferenceMax = 40;
constexpr int kPaySkeletonBlock = 72;    // one placeholder block while the account loads
constexpr int kPayChangeMinWidth = 360;  // the change panel's notes in two rows
constexpr double kPayBoxRadius = 14;

constexpr ButtonStyle kPayChip = kSecondaryButton.withHeight(ButtonHeight::regular).withExpand(false);
// Differs from the plain chip in its fill colours alone, so a chip keeps its height and its fit
// when render_ swaps the two styles.
constexpr ButtonStyle kPayChipSelected = kPayChip.withFill(&AppColors::accentSoft, &AppColors::accent);

// Without a session the amounts are still drawn, with the peso code as the fallback.
QString payCurrencyOf(const std::optional<PosContext> &session) {
    return session ? session->bootstrap.business.currencyCode : u"DOP"_s;
}
}  // namespace

// One amount box: its caption over the amount; a tap makes it the box the keypad types into, and the active box
// has the thicker accent edge.
class CreditAmountBox final : public QWidget {
public:
    // The box holds no amount of its own: set gives it finished text, and a tap is handed to the
    // callback, which changes the flow.
    explicit CreditAmountBox(std::function<void()> onTap) : onTap_(std::move(onTap)) {
        caption_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
        value_ = new AppText(QString(), PosType::money(TypeSize::pageTitle, 800), &AppColors::ink);
        value_->setFit(TextFit::shrink);
        value_->setMaxLines(1);
        setLayout(col(Space::xs, {caption_, value_}, {.margins = Space::hv(Space::l, Space::m)}));
        setCursor(Qt::PointingHandCursor);
    }
    // Called on each render. The value's object name is derived here and not in the constructor,
    // because the owner names the box after making it: "pay-amount" gives "pay-amount-value". The
    // box repaints itself just when the active mark changes, as the edge is all that paintEvent
    // draws from it.
    void set(const QString &caption, const QString &value, bool active) {
        caption_->setText(caption);
        value_->setText(value);
        value_->setObjectName(objectName() + u"-value"_s);
        if (active != active_) {
            active_ = active;
            update();
        }
    }
    [[nodiscard]] bool active() const { return active_; }

protected:
    // A stroke is centred on its path, so the rectangle is drawn in by half the pen: 1 pixel for
    // the active edge of 2, half a pixel for the edge of 1. Without this the outer half of the
    // edge would be cut off at the widget's border.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double pen = active_ ? 2 : 1;
        p.setPen(QPen(active_ ? AppColors::accent() : AppColors::line(), pen));
        p.setBrush(AppColors::surfaceRaised());
        p.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), kPayBoxRadius, kPayBoxRadius);
    }
    // The tap counts on release and inside the box, so a press that is dragged off before letting
    // go changes nothing.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
    AppText *caption_;
    AppText *value_;
    bool active_ = false;
};

// The order matters here: the parts are made first, then arranged, and the watcher comes near the
// end because render_ uses those parts without null checks.
CreditPayPage::CreditPayPage(ScreenContext context, QString clientId, QWidget *parent)
    : QWidget(parent), context_(context), clientId_(std::move(clientId)) {
    setObjectName(u"credit-pay-page"_s);
    // The listener ignores what it hears. It is there for the subscription, held in keep_;
    // redrawing is the watcher's work, set up at the end of the constructor.
    keep_ = context_.scope().listen(creditPayFlowProvider(clientId_), [](const auto &, const auto &) {});

    auto *frame = new PageFrame({.maxWidth = kPayColumn, .onBack = [this] { context_.nav().pop(); }});
    auto *close = new CloseCircleButton([this] { context_.nav().pop(); }, kPayClose);
    close->setObjectName(u"credit-pay-close"_s);
    close->setShortcutHint(u"Esc"_s);
    title_ = new AppText(QString(), PosType::title(TypeSize::total, 800));
    title_->setObjectName(u"credit-pay-title"_s);
    frame->column()->addWidget(rowWidget(Space::m, {close, grow(title_)}));

    // Four pages share this place: loading, error, no account and the content. render_ picks one
    // each time, and hides the pay button's row for the first three.
    stack_ = new QStackedWidget;
    frame->column()->addWidget(stack_, 1);

    loading_ = colWidget(Space::m, {new Skeleton(std::nullopt, kPaySkeletonBlock, kPayBoxRadius),
                                    new Skeleton(std::nullopt, kPaySkeletonBlock, kPayBoxRadius),
                                    new Skeleton(std::nullopt, kPaySkeletonBlock, kPayBoxRadius), stretch()});
    loading_->setObjectName(u"credit-pay-loading"_s);
    stack_->addWidget(loading_);
    // Stays empty until a fetch fails; render_ then puts an ErrorState in it.
    errorHolder_ = colWidget(Space::none, {});
    stack_->addWidget(errorHolder_);
    empty_ = new EmptyState(u"menu_book"_s, QString(), QString());
    empty_->setObjectName(u"credit-pay-empty"_s);
    stack_->addWidget(empty_);

    // The head card.
    owes_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
    owes_->setMaxLines(1);
    balance_ = new AppText(QString(), PosType::money(TypeSize::display, 800), &AppColors::money);
    balance_->setObjectName(u"pay-balance"_s);
    balance_->setFit(TextFit::shrink);
    balance_->setMaxLines(1);
    overdue_ = new CreditPills;
    auto *head = new ReceiptPaperLite(
        colWidget(Space::xs, {owes_, rowWidget(Space::m, {grow(balance_), aligned(overdue_, Qt::AlignVCenter)})}));

    // The shortcuts.
    chipAll_ = new AppButton(QString(), kPayChip);
    chipAll_->setObjectName(u"pay-chip-all"_s);
    chipOverdue_ = new AppButton(QString(), kPayChip);
    chipOverdue_->setObjectName(u"pay-chip-overdue"_s);
    chipHalf_ = new AppButton(QString(), kPayChip);
    chipHalf_->setObjectName(u"pay-chip-half"_s);
    // The chip captures its number and not a sum: the shortcuts are worked out from the account as
    // it is at the tap, so a balance fetched again after the chip was drawn is the one used.
    // Without an account the tap does nothing.
    auto chipTap = [this](AppButton *chip, int which) {
        connect(chip, &QAbstractButton::clicked, this, [this, which] {
            const auto account = context_.read(creditAccountProvider(clientId_)).value();
            if (!account || !*account) return;
            const CreditShortcuts s = creditShortcuts((*account)->row);
            // The overdue chip is hidden when there is no overdue sum, so the 0 is a fallback for
            // a sum that is gone by the time of the tap.
            const std::int64_t value = which == 0 ? s.fullMinor : which == 1 ? s.overdueMinor.value_or(0) : s.halfMinor;
            flow_()->useAmount(value);
            screen_->renderNow();
        });
    };
    chipTap(chipAll_, 0);
    chipTap(chipOverdue_, 1);
    chipTap(chipHalf_, 2);
    auto *chips = rowWidget(Space::s, {chipAll_, chipOverdue_, chipHalf_, stretch()});

    // The amount boxes.
    amountBox_ = new CreditAmountBox([this] {
        flow_()->setActive(CreditPayBox::amount);
        screen_->renderNow();
    });
    amountBox_->setObjectName(u"pay-amount"_s);
    receivedBox_ = new CreditAmountBox([this] {
        flow_()->setActive(CreditPayBox::received);
        screen_->renderNow();
    });
    receivedBox_->setObjectName(u"pay-received"_s);
    auto *boxes = rowWidget(Space::m, {grow(amountBox_), grow(receivedBox_)});

    overText_ = new AppText(QString(), PosType::text(TypeSize::caption, 600), &AppColors::danger);
    overText_->setObjectName(u"pay-over"_s);
    overText_->setMaxLines(0);
    overLine_ = rowWidget(Space::s, {new AppIcon(u"error"_s, kPayErrorIcon, &AppColors::danger), grow(overText_)});

    methods_ = new PosSegmented<CreditPayMethod>;
    methods_->setObjectName(u"pay-methods"_s);
    methods_->setControlHeight(kPayMethodsHeight);
    methods_->onChanged = [this](const CreditPayMethod &method) {
        flow_()->setMethod(method);
        screen_->renderNow();
    };

    reference_ = new PosTextField(PosTextFieldOptions{.onChanged =
                                                          [this](const QString &text) {
                                                              // The flow keeps the reference in capitals, while
                                                              // this handler leaves the text in the field as it
                                                              // was typed. The redraw is scheduled here, where the
                                                              // buttons and the keypad ask for it at once.
                                                              flow_()->setReference(text.toUpper());
                                                              screen_->schedule();
                                                          },
                                                      .onSubmitted = [this](const QString &) { press_(); },
                                                      .autocorrect = false,
                                                      .maxLength = kPayReferenceMax});
    reference_->setObjectName(u"pay-reference"_s);

    qrNoteText_ = new AppText(QString(), PosType::text(TypeSize::label, 500), &AppColors::ink);
    qrNoteText_->setMaxLines(3);
    qrNote_ = new AppCard(
        rowWidget(Space::m, {new AppIcon(u"qr_code_2"_s, kPayNoteIcon, &AppColors::accent), grow(qrNoteText_)}),
        Space::hv(Space::l, Space::m));
    qrNote_->setObjectName(u"pay-qr-note"_s);

    // An empty row; render_ makes the tiles once there is a cash amount to pay.
    tenders_ = rowWidget(Space::s, {});
    auto *tenderScroll = new QScrollArea;
    tenderScroll->setFrameShape(QFrame::NoFrame);
    tenderScroll->setWidgetResizable(true);
    tenderScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tenderScroll->viewport()->setAutoFillBackground(false);
    tenderScroll->setAutoFillBackground(false);
    applyKitScrollBars(tenderScroll);
    tenderScroll->setWidget(tenders_);
    tenderScroll->setFixedHeight(kPayTenderStrip);
    // The scroll area is the part that is arranged, shown and hidden; tenders_ is the row inside
    // it, whose tiles are replaced.
    tenderStrip_ = tenderScroll;
    changeHolder_ = colWidget(Space::none, {});
    changeHolder_->setObjectName(u"pay-change"_s);

    pad_ = new AmountKeypad(AmountKeypadOptions{}, kPayKey);
    pad_->setObjectName(u"pay-pad"_s);
    connect(pad_, &AmountKeypad::keyPressed, this, [this](const QString &key) {
        flow_()->key(key);
        screen_->renderNow();
    });

    // Kept as members so that arrange_ can move them between the columns later.
    head_ = head;
    chips_ = chips;
    boxes_ = boxes;
    // The parts stay children of content_ whichever column holds them (a part moved to another parent would be
    // hidden until it is shown again); arrange_ puts them in one column or two.
    content_ = new QWidget;
    left_ = col(Space::l, {});
    right_ = col(Space::l, {});
    auto *columns = new QHBoxLayout(content_);
    columns->setContentsMargins(0, 0, 0, 0);
    // fitColumns_ takes this same gap off the width before sharing it out, so the two must change
    // together.
    columns->setSpacing(Space::xxl);
    columns->addLayout(left_, kPayWideLeft);
    // A stretch of 0 leaves the spare width to the amounts; the right column is as wide as the
    // fixed width fitColumns_ gives its parts, and takes no share when it is empty.
    columns->addLayout(right_, 0);
    stack_->addWidget(content_);
    content_->installEventFilter(this);  // the keypad's column follows its width and the amounts' needs
    frameColumn_ = frame->columnWidget();

    pay_ = new AppButton(QString(), kFilledButton.withHeight(ButtonHeight::primary));
    pay_->setObjectName(u"pay-submit"_s);
    connect(pay_, &QAbstractButton::clicked, this, [this] { press_(); });
    // The payment's answer was lost: said above the button, which then asks the same payment again.
    unknown_ = new AppText(QString(), PosType::text(TypeSize::caption, 600), &AppColors::danger);
    unknown_->setObjectName(u"pay-unknown"_s);
    unknown_->setMaxLines(0);
    unknown_->setVisible(false);
    // This row lies beside the frame in the page's layout and not inside it, so the button stays
    // in view while the frame's content scrolls.
    payColumn_ =
        colWidget(Space::s, {unknown_, pay_}, {.margins = QMargins(Space::xxl, Space::s, Space::xxl, Space::l)});
    bottom_ = centredColumn(payColumn_, kPayColumn);
    // Starts narrow, before the page has a size; resizeEvent and render_ move to two columns once
    // the width is known. The watcher does not exist yet at this point, which is why fitColumns_
    // tests screen_ before using it.
    arrange_(false);

    setLayout(col(Space::none, {grow(frame), bottom_}));

    // The watcher calls render_ when one of the four sources below changes, so code that writes to
    // the flow from elsewhere, such as submit_ setting busy, needs no redraw of its own.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(creditPayFlowProvider(clientId_));
    screen_->watch(creditAccountProvider(clientId_));
    screen_->watch(onlineProvider);
    screen_->watch(posContextProvider);
    screen_->start();
    // Keyboard entry ends in the same press_ as the button and the reference field, so its tests
    // cover all three ways to pay.
    pad_->takeKeyboard([this] { press_(); });
}

// Narrow: one column, the keypad last, under the amounts (the page scrolls). Wide: the keypad stands at the top of
// a column of its own beside the amounts, with the change under it, so the whole keypad shows above the button on
// a laptop's window; the cash tiles stay with the amounts, whose column is the wider.
//   ┌──────────── amounts ────────────┐  ┌────── keypad ──────┐
//   │ owes · chips · boxes · method   │  │ 1 2 3 …            │
//   │ reference · QR note · tiles     │  │ change             │
//   └─────────────────────────────────┘  └────────────────────┘
void CreditPayPage::arrange_(bool wide) {
    // wide_ alone cannot tell a first call from a repeated one, since the constructor asks for the
    // narrow layout; arranged_ lets that first call through. Later calls with the same answer cost
    // nothing, so render_ may call this each time.
    if (arranged_ && wide == wide_) return;
    arranged_ = true;
    wide_ = wide;
    // The order here is the order in the narrow column, from top to bottom.
    const std::vector<QWidget *> parts{head_,      chips_,  boxes_,       overLine_,     methods_,
                                       reference_, qrNote_, tenderStrip_, changeHolder_, pad_};
    // Each part is taken out of both layouts, as removing a widget from a layout that does not
    // hold it does nothing. What the loops below then delete are the stretches left from the last
    // arrangement, which would otherwise pile up at every switch.
    for (QWidget *part : parts) {
        left_->removeWidget(part);
        right_->removeWidget(part);
    }
    while (QLayoutItem *item = left_->takeAt(0)) delete item;
    while (QLayoutItem *item = right_->takeAt(0)) delete item;
    if (wide) {
        // The casts are there because a braced list in a range loop needs one common element type.
        for (QWidget *part : {head_, chips_, boxes_, overLine_, static_cast<QWidget *>(methods_),
                              static_cast<QWidget *>(reference_), qrNote_, tenderStrip_})
            left_->addWidget(part);
        right_->addWidget(pad_);
        right_->addWidget(changeHolder_);
        // Takes up the spare height, so the keypad stays at the top whether or not the change
        // panel shows under it.
        right_->addStretch(1);
    } else {
        for (QWidget *part : parts) left_->addWidget(part);
    }
    left_->addStretch(1);
    // The frame's column and the pay row get the same limit, so the button stays in line with the
    // content above it.
    frameColumn_->setMaximumWidth(wide ? kPayWideColumn : kPayColumn);
    payColumn_->setMaximumWidth(wide ? kPayWideColumn : kPayColumn);
    // No width worked out in fitColumns_ is negative, so -1 makes the next fit apply its widths
    // instead of returning early. In a wide layout without a size yet, it stays -1 until the first
    // resize of content_.
    keypadColumn_ = -1;
    fitColumns_();
}

// The keypad's column has its share of the width whatever the amounts' parts would like (the method and the reference
// come and go), so the keypad keeps its size; only what the amounts' column cannot do without (the shortcuts in the
// language and the amounts of this account) is taken from it on a narrower window.
void CreditPayPage::fitColumns_() {
    if (wide_ && content_->width() <= Space::xxl) return;  // not laid out yet: its first size fits it
    const int room = content_->width() - Space::xxl;
    const int share = room * kPayWideRight / (kPayWideLeft + kPayWideRight);
    // The share gives way to what the amounts need at least. With a room of 900 the share is 400:
    // if the left column needs 540, the keypad gets 360; if it needs 400, the keypad keeps its
    // 400. The outer bound keeps the width from going negative when the amounts need more than
    // there is. In the narrow layout 0 stands for no fixed width.
    const int width = wide_ ? std::max(0, std::min(share, room - left_->minimumSize().width())) : 0;
    // This also ends a circle: setting the widths below can raise another layout request on
    // content_, which comes back here through eventFilter and stops once the width is the same.
    if (width == keypadColumn_) return;
    keypadColumn_ = width;
    for (QWidget *part : {static_cast<QWidget *>(pad_), changeHolder_}) {
        if (wide_) {
            part->setFixedWidth(width);
        } else {
            // A fixed width sets both the minimum and the maximum, so both have to be released for
            // the keypad to fill the single column again.
            part->setMinimumWidth(0);
            part->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    shownChange_ = -1;  // the change panel's height follows its column's width
    // render_ is what makes the change panel anew, so forgetting the shown change has no effect
    // until it runs.
    if (screen_) screen_->schedule();
}

bool CreditPayPage::eventFilter(QObject *watched, QEvent *event) {
    // A new width, or a part whose size changed (the shortcuts' words, the method's reference).
    if (watched == content_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fitColumns_();
    // The filter watches without consuming, so content_ still handles its own resize and layout
    // requests.
    return QWidget::eventFilter(watched, event);
}

// The parts are arranged again just when the width crosses the limit: from 899 to 900 they go to
// two columns, from 900 to 950 nothing moves here and fitColumns_ follows the new width. A width
// of 0 is passed over, as it would count as narrow.
void CreditPayPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (width() > 0 && (width() >= kPayWideFrom) != wide_) {
        arrange_(width() >= kPayWideFrom);
        if (screen_) screen_->schedule();
    }
}

// Looked up at each use; the shared pointer lets a caller such as submit_ hold the flow across a
// wait.
std::shared_ptr<CreditPayFlow> CreditPayPage::flow_() const {
    return context_.read(creditPayFlowProvider(clientId_).notifier());
}

// Reads the account, the session, the online state and the flow afresh and builds the view from
// them, so the decision rests on the state at the press and not on what was last drawn.
void CreditPayPage::press_() {
    const auto account = context_.read(creditAccountProvider(clientId_)).value();
    if (!account || !*account) return;
    const CreditAccountRow row = (*account)->row;
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const CreditPayView view = creditPayView(flow_()->state(), row, context_.read(onlineProvider),
                                             session && session->bootstrap.ovraPayAvailable);
    // The disabled button stops clicks alone; the keypad's callback and the reference field's
    // submit also arrive here, and this test is what stops them.
    if (!view.canPay) return;
    // The method comes from the view, so what is paid with is the method the page shows. The press
    // returns without waiting for the payment.
    detach(submit_(row, view.method), u"Credit payment"_s);
}

// The row and the method are taken by value, because the coroutine goes on after press_ has
// returned and its locals are gone. It ends in one of four ways: no outcome, a QR payment without
// a charge to show, the QR page, or the paid page.
QCoro::Task<> CreditPayPage::submit_(CreditAccountRow row, CreditPayMethod method) {
    // The lambdas below capture this pointer and not the page, so the flow is still there to be
    // set free from busy if the page closes during the payment.
    auto flow = flow_();
    QCoro::Task<std::optional<CreditPaymentOutcome>> paying = runAction(
        this, [flow, row, method] { return flow->pay(row, method); },
        ActionOptions{
            .busy = [flow](bool on) { flow->setBusy(on); },
            .describe = [](const std::exception_ptr &error, const AppLocalizations &words) -> std::optional<QString> {
                // Only a server's refusal has a sentence of its own; anything else may be retried safely.
                if (failureAs<ApiException>(error)) return std::nullopt;
                // Connection trouble and the like get the page's own sentence; for an ApiException
                // the empty answer above leaves the wording to runAction.
                return words.tr(texts::paymentFailed);
            },
            .onFailure =
                [this](const ActionFailure &f) {
                    // A failure that is no ApiException gives null here and is shown, as are the
                    // service's other refusals; the unknown outcome alone is passed over.
                    const auto *api = f.as<ApiException>();
                    // An unknown outcome is said on the page itself, above the button.
                    if (!api || api->code() != QLatin1String(kWriteOutcomeUnknown))
                        detail::showActionFailure(this, f.message);
                }});
    const std::optional<CreditPaymentOutcome> outcome = co_await std::move(paying);
    if (!outcome) co_return;  // refused, or the page went away meanwhile
    // A payment that is already captured needs no QR, so it passes this test and goes on to the
    // paid page even without a charge.
    if (method == CreditPayMethod::ovraPay && !outcome->ovraPay &&
        creditQrStatusOf(outcome->payment) != CreditQrStatus::captured) {
        // The server took this QR payment before but its answer was lost, and it names no charge to show: the
        // payment is left to expire there, and the next press is a new payment with a new QR.
        flow->renewKey();
        AppToast::of(this).error(context_.texts().tr(texts::qrLost));
        co_return;
    }
    // A charge to be paid by QR. When the QR page answers, the key is renewed before the answer is
    // looked at, so the next press is a new payment whatever was answered. "retry" goes straight
    // into submit_ again with the same row and method, without passing through press_.
    if (outcome->ovraPay) {
        const CreditQrArgs args{.outcome = *outcome, .payPageBelow = true};
        context_.nav().push(Routes::creditPayQrFor(clientId_), args);
        // The QR page's answer reaches this page only while it is still there.
        afterSheet(this, answerOf(args.result),
                   [this, flow, row, method](const std::optional<QString> &answer) -> QCoro::Task<> {
                       flow->renewKey();
                       if (!answer || *answer != u"retry"_s) co_return;
                       QCoro::Task<> again = submit_(row, method);
                       co_await std::move(again);
                   });
        co_return;
    }
    // This page gives its place to the paid page.
    flow->setBusy(true);
    // This page is popped before the paid page is pushed, so going back from there leads to what
    // lay under this page and not to a payment already made.
    RouterNav &nav = context_.nav();
    nav.pop();
    nav.push(Routes::creditPaidFor(clientId_), *outcome);
}

// Runs on every change, so it must give the same picture however often it is called. Texts and
// visibility are simply set again; the error, the tiles and the change panel, which are built from
// new widgets, are compared with what was last shown first.
void CreditPayPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const auto value = context_.read(creditAccountProvider(clientId_));
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const QString currency = payCurrencyOf(session);
    title_->setText(l10n.tr(texts::collectTitle));

    // Two questions in one: whether the fetch has given an answer, and whether that answer holds
    // an account. It is asked before the error is looked at, so an account at hand stays on the
    // page even if the value carries an error as well.
    const bool hasAccount = value.value() && *value.value();
    if (!hasAccount) {
        bottom_->setVisible(false);
        if (value.hasError()) {
            const QString message = describeError(value.error(), l10n);
            // The same message keeps its widget across renders; a different one, for instance
            // after a change of language, replaces it.
            if (!error_ || message != shownError_) {
                shownError_ = message;
                clearLayout(errorHolder_->layout());
                error_ =
                    new ErrorState([this] { context_.scope().invalidate(creditAccountProvider(clientId_)); }, message);
                error_->setObjectName(u"credit-pay-error"_s);
                errorHolder_->layout()->addWidget(error_);
            }
            stack_->setCurrentWidget(errorHolder_);
        } else if (value.isLoading() || !value.value()) {
            stack_->setCurrentWidget(loading_);
        } else {
            empty_->titleText()->setText(l10n.tr(texts::noAccountTitle));
            empty_->messageText()->setText(l10n.tr(texts::openOne));
            stack_->setCurrentWidget(empty_);
        }
        return;
    }
    stack_->setCurrentWidget(content_);
    bottom_->setVisible(true);
    // Covers a render that comes before a resize has set the arrangement.
    if (width() > 0) arrange_(width() >= kPayWideFrom);
    const CreditAccountRow &row = (*value.value())->row;
    const CreditPayState state = flow_()->state();
    const bool online = context_.read(onlineProvider);
    // The same function and the same sources as in press_, so the button's look and the press
    // agree.
    const CreditPayView view = creditPayView(state, row, online, session && session->bootstrap.ovraPayAvailable);

    // The capitals are applied after the name is filled in, so the client's name is in capitals
    // too.
    owes_->setText(l10n.tr(texts::owesName).arg(row.client.name).toUpper());
    balance_->setText(formatMoney(row.balanceMinor, currency));
    overdue_->setPills(row.overdueMinor > 0 ? std::vector<CreditPillSpec>{creditOverduePill(row, l10n)}
                                            : std::vector<CreditPillSpec>{});

    chipAll_->setText(l10n.tr(texts::allChip).arg(formatMoney(view.shortcuts.fullMinor, currency)));
    // A chip is lit by its sum and not by having been tapped: typing the full balance on the
    // keypad lights it as well, and when the whole balance is overdue, both the first and the
    // second chip are lit.
    chipAll_->setButtonStyle(view.amountMinor == view.shortcuts.fullMinor ? kPayChipSelected : kPayChip);
    chipOverdue_->setVisible(view.shortcuts.overdueMinor.has_value());
    if (view.shortcuts.overdueMinor) {
        chipOverdue_->setText(l10n.tr(texts::overdueChip).arg(formatMoney(*view.shortcuts.overdueMinor, currency)));
        chipOverdue_->setButtonStyle(view.amountMinor == *view.shortcuts.overdueMinor ? kPayChipSelected : kPayChip);
    }
    chipHalf_->setText(l10n.tr(texts::halfChip));
    chipHalf_->setButtonStyle(view.amountMinor == view.shortcuts.halfMinor ? kPayChipSelected : kPayChip);

    const bool cash = view.method == CreditPayMethod::cash;
    // Without cash there is a single box, which is marked active whatever box the state names.
    amountBox_->set(l10n.tr(texts::paymentAmount).toUpper(), formatMoney(view.amountMinor, currency),
                    state.active == CreditPayBox::amount || !cash);
    receivedBox_->setVisible(cash);
    receivedBox_->set(l10n.tr(texts::received).toUpper(), formatMoney(view.receivedMinor, currency),
                      cash && state.active == CreditPayBox::received);

    overLine_->setVisible(view.over);
    overText_->setText(l10n.tr(texts::overBalance).arg(formatMoney(row.balanceMinor, currency)));

    std::vector<PosSegment<CreditPayMethod>> segments{
        {.value = CreditPayMethod::cash, .label = l10n.tr(texts::cash)},
        {.value = CreditPayMethod::card, .label = l10n.tr(texts::card)},
        {.value = CreditPayMethod::transfer, .label = l10n.tr(texts::transferShort)}};
    // The list is made again at each render, so the QR segment comes and goes with the connection
    // and the business's offer.
    if (view.ovraPayOffered) segments.push_back({.value = CreditPayMethod::ovraPay, .label = l10n.tr(texts::ovraPay)});
    methods_->setSegments(std::move(segments));
    methods_->setValue(view.method);

    const bool withReference = view.method == CreditPayMethod::card || view.method == CreditPayMethod::transfer;
    reference_->setVisible(withReference);
    if (withReference) {
        const QString label =
            l10n.tr(view.method == CreditPayMethod::card ? texts::cardReference : texts::transferReference);
        reference_->lineEdit()->setPlaceholderText(label);
        reference_->setAccessibleName(label);
    }
    qrNote_->setVisible(view.method == CreditPayMethod::ovraPay);
    qrNoteText_->setText(l10n.tr(texts::qrNote));

    if (shownLanguage_ != l10n.localeName()) {
        // The tiles' and the change panel's words are made with them: a new language makes them again.
        shownLanguage_ = l10n.localeName();
        // The tiles are made for amounts above 0 and the change panel for change above 0, so -1
        // matches neither and forces both to be made again.
        shownTenders_ = {-1, -1};
        shownChange_ = -1;
    }
    const bool tenders = cash && view.amountMinor > 0;
    tenderStrip_->setVisible(tenders);
    // The cash received belongs to the comparison too, as it decides which tile is selected: going
    // from 50000 to 100000 received for the same amount moves the mark.
    if (tenders && shownTenders_ != std::pair{view.amountMinor, view.receivedMinor}) {
        shownTenders_ = {view.amountMinor, view.receivedMinor};
        clearLayout(tenders_->layout());
        for (std::int64_t amount : quickTenders(view.amountMinor)) {
            auto *bill = new TenderBill(formatMoney(amount, currency), amount,
                                        amount == view.amountMinor ? l10n.tr(texts::exact) : QString());
            bill->setObjectName(u"pay-tender-%1"_s.arg(amount));
            bill->setSelected(amount == view.receivedMinor);
            connect(bill, &QAbstractButton::clicked, this, [this, amount] {
                flow_()->useTender(amount);
                screen_->renderNow();
            });
            tenders_->layout()->addWidget(bill);
        }
        // Keeps the tiles together at the left when they do not fill the strip.
        static_cast<QHBoxLayout *>(tenders_->layout())->addStretch(1);
    }
    const bool showChange = cash && view.changeMinor > 0;
    changeHolder_->setVisible(showChange);
    // fitColumns_ and a new language reset shownChange_, so the panel is also made again when the
    // change is the same but its width or its words are not.
    if (showChange && shownChange_ != view.changeMinor) {
        shownChange_ = view.changeMinor;
        clearLayout(changeHolder_->layout());
        auto *panel =
            new ChangePanel(l10n, view.changeMinor,
                            session ? session->bootstrap.settings.denominations : defaultDenominations(), currency);
        panel->setObjectName(u"change-panel"_s);
        // The column it stands in: the keypad's when wide.
        const int columnWidth = wide_ ? keypadColumn_ : content_->width();
        // The height is worked out for at least 360 pixels: a keypad column of 300 still gives the
        // height for 360, one of 444 the height for 444. The lower bound also covers the -1 of a
        // column that has not been fitted yet.
        panel->setMinimumHeight(panel->heightForWidth(std::max(kPayChangeMinWidth, columnWidth)));
        changeHolder_->layout()->addWidget(panel);
        // A widget added to a parent that is already visible starts hidden, and the layout would
        // show it just with a later event; this shows it at once.
        panel->show();
    }

    unknown_->setVisible(state.unknown);
    unknown_->setText(l10n.tr(texts::paymentMayBeRecorded));
    methods_->setEnabled(!state.unknown);
    reference_->setEnabled(!state.unknown);
    // The order decides the words. The unknown outcome comes first, since the press then repeats a
    // payment whatever the boxes hold; the unclean test stands before the zero test, so a typed
    // amount that cannot be read is not answered with a request to enter one.
    if (state.unknown) {
        pay_->setText(l10n.tr(texts::tryAgain));
    } else if (view.unclean) {
        pay_->setText(l10n.tr(texts::amountUnclean));
    } else if (view.amountMinor == 0) {
        pay_->setText(l10n.tr(texts::enterAmount));
    } else if (view.method == CreditPayMethod::ovraPay) {
        pay_->setText(l10n.tr(texts::showQr));
    } else {
        pay_->setText(l10n.tr(texts::collectAmount).arg(formatMoney(view.amountMinor, currency)));
    }
    pay_->setBusy(state.busy);
    pay_->setEnabled(view.canPay);
}

// Fills the whole page, so the strip around the pay button has the same ground as the rest.
void CreditPayPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
