/*
 * Draws the drawer count and starts the close of the shift, while the counts, the note and the
 * busy flag live in CountCashFlow. Taps, typed counts and the note change the flow, then render_
 * reads the state back into the widgets. It also runs when a watched cell changes and after a
 * resize. render_ and close_ both put the count through closeCheckOf, so the button and the close
 * follow one rule. The close runs as one action (close the shift, print, sign out), and a failure
 * goes to closeFailed_, which frees the page for another try.
 */
#include "features/shift/count_cash_page.h"

#include "core/money/money.h"
#include "core/theme/motion.h"
#include "core/platform/online_state.h"
#include "core/router/router_nav.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/state/shift_summary.h"
#include "core/theme/type_scale.h"
#include "core/ui_rules/cash_rules.h"
#include "features/shift/shift_flows.h"
#include "features/shift/shift_texts.h"
#include "features/shift/shift_views.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/kit/banknotes.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = shift_texts;

namespace {
// buildTiles_ also counts up to this number when it resets the column stretches, so it has to stay
// the larger of the two.
constexpr int kWideColumns = 4;
constexpr int kNarrowColumns = 2;
// Compared with the width of the whole page, margins included, not with the width of the counting
// column.
constexpr int kWideFrom = 700;
constexpr int kCountColumn = 1000;
constexpr int kCountedMotionMs = 260;
}  // namespace

// The widgets are made here mostly without text; render_ fills them in. The watcher starts last
// because render_ uses the widgets, the grid and the animation created above it.
CountCashPage::CountCashPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"count-cash-page"_s);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(Space::xxl, Space::l, Space::xxl, Space::l);
    auto *frame = new QWidget;
    auto *outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(Space::m);
    page->addWidget(centredColumn(frame, kCountColumn), 1);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(Space::m);
    auto *closeButton = new CloseCircleButton([this] { context_.back(u"/shift"_s); }, 44);
    closeButton->setObjectName(u"count-cash-close"_s);
    closeButton->setShortcutHint(u"Esc"_s);
    titleRow->addWidget(closeButton);
    title_ = shiftText(PosType::title(TypeSize::heading, 800), &AppColors::ink, u"count-cash-title"_s);
    titleRow->addWidget(title_, 1);
    outer->addLayout(titleRow);

    // This notice and online_ share the same space and render_ shows one of them at a time. The
    // counts are in the flow's state, so hiding the tiles loses nothing.
    offline_ = new EmptyState(u"wifi_off"_s, QString(), QString());
    offline_->setObjectName(u"count-cash-offline"_s);
    outer->addWidget(offline_, 1);

    online_ = new QWidget;
    auto *v = new QVBoxLayout(online_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::m);
    // The header: counted, expected, progress and the difference.
    auto *header = new QWidget;
    auto *hv = new QVBoxLayout(header);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(Space::s);
    auto *amounts = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->setSpacing(Space::xxs);
    countedCaption_ = shiftText(PosType::caps(), &AppColors::muted);
    left->addWidget(countedCaption_);
    counted_ = shiftText(PosType::money(TypeSize::pageTitle, 800), &AppColors::ink, u"count-cash-counted"_s);
    left->addWidget(counted_);
    amounts->addLayout(left, 1);
    expected_ = shiftText(PosType::text(TypeSize::body, 600), &AppColors::muted, u"count-cash-expected"_s);
    amounts->addWidget(expected_, 0, Qt::AlignBottom);
    hv->addLayout(amounts);
    progress_ = new ShareBar(0, 8);
    progress_->setObjectName(u"count-cash-progress"_s);
    hv->addWidget(progress_);
    differenceRow_ = new QWidget;
    differenceRow_->setObjectName(u"count-cash-difference-row"_s);
    auto *dh = new QHBoxLayout(differenceRow_);
    dh->setContentsMargins(0, 0, 0, 0);
    dh->setSpacing(Space::s);
    differenceIcon_ = new AppIcon(u"check"_s, 20, &AppColors::success);
    dh->addWidget(differenceIcon_);
    difference_ = shiftText(PosType::text(TypeSize::body, 700), &AppColors::success, u"count-cash-difference"_s);
    dh->addWidget(difference_, 1);
    hv->addWidget(differenceRow_);
    v->addWidget(new AppCard(header, Space::all(Space::l)));

    // The notes and coins.
    auto *scroll = kitScrollArea();
    tilesHolder_ = new QWidget;
    tilesHolder_->setObjectName(u"count-cash-grid"_s);
    auto *tv = new QVBoxLayout(tilesHolder_);
    tv->setContentsMargins(0, 0, 0, 0);
    grid_ = new QGridLayout;
    grid_->setSpacing(Space::m);
    tv->addLayout(grid_);
    tv->addStretch(1);
    scroll->setWidget(tilesHolder_);
    v->addWidget(scroll, 1);

    // The footer: the note, then the close button.
    noteHolder_ = new QWidget;
    // Holds no field until render_ makes one. The holder keeps the field's place above the close
    // button when the field is replaced.
    auto *nh = new QVBoxLayout(noteHolder_);
    nh->setContentsMargins(0, 0, 0, 0);
    v->addWidget(noteHolder_);
    closeButton_ = new AppButton(u"lock"_s, QString(), kFilledButton);
    closeButton_->setObjectName(u"count-cash-submit"_s);
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { close_(); });
    v->addWidget(closeButton_);
    outer->addWidget(online_, 1);

    countedMotion_ = new QVariantAnimation(this);
    countedMotion_->setEasingCurve(curves::easeOutCubicCurve());
    // countedShown_ follows the running number, so a count that changes halfway can start from
    // what is on screen. The animation works in doubles: a step of 1234.6 is rounded to 1235
    // before it is formatted.
    connect(countedMotion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        countedShown_ = std::llround(value.toDouble());  // whole minor units while it runs
        counted_->setText(formatMoney(countedShown_, currency_));
    });

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // These are the four cells render_ reads. A summary that arrives late, for instance, brings in
    // the expected cash and the difference without a touch from the cashier.
    screen_->watch(countCashFlowProvider);
    screen_->watch(posContextProvider);
    screen_->watch(shiftSummaryProvider);
    screen_->watch(onlineProvider);
    screen_->start();
}

// Looks the flow up at the moment of use. close_ keeps the returned pointer for its action,
// because that work can go on after the page has left.
std::shared_ptr<CountCashFlow> CountCashPage::flow_() const {
    return context_.read(countCashFlowProvider.notifier());
}

// Sets the page from the current state and may run as often as needed. Tiles and the note field
// are rebuilt, and the animation restarted, only when their inputs differ from what was last used;
// otherwise a render in the middle of typing would disturb the cashier.
void CountCashPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const CountCashState state = context_.read(countCashFlowProvider);
    const PosContextValue pos = context_.read(posContextProvider);
    const AsyncValue<ShiftSummary> summary = context_.read(shiftSummaryProvider);
    const bool online = context_.read(onlineProvider);
    const QString currency = currencyOf(pos);

    title_->setText(l10n.tr(texts::countTitle));
    offline_->setVisible(!online);
    online_->setVisible(online);
    offline_->titleText()->setText(l10n.tr(texts::countOfflineTitle));
    offline_->messageText()->setText(l10n.tr(texts::countOfflineMessage));

    std::vector<std::int64_t> denominations;
    // Both levels can be empty: the cell without a value, or a value without a context. In either
    // case the list stays empty and the grid has no tiles.
    if (pos.value() && *pos.value()) denominations = (*pos.value())->bootstrap.settings.denominations;
    const int columns = width() >= kWideFrom ? kWideColumns : kNarrowColumns;
    // A tile takes its value and its texts when it is made, so these changes need new tiles.
    // shownColumns_ starts at 0, which makes the first render build the grid.
    if (denominations != shownDenominations_ || columns != shownColumns_ || l10n.localeName() != shownLanguage_)
        buildTiles_(denominations, columns);
    // tiles_ and denominations match index for index: buildTiles_ adds one tile per entry in list
    // order, and a different list has just forced a rebuild.
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const std::int64_t value = denominations[i];
        const std::int64_t count = state.counts.count(value);
        tiles_[i]->setCount(int(count));
        // Without an amount from cashLineMinor the caption falls back to zero instead of keeping
        // the previous figure.
        tiles_[i]->setCaption(formatMoney(cashLineMinor(value, count).value_or(0), currency));
    }

    const std::int64_t counted = state.counts.totalMinor();
    // Empty means the summary has no value, which is not the same as an expected cash of 0: the
    // expected line and the difference row are then hidden and the bar stays at 0.
    const std::optional<std::int64_t> expected =
        summary.value() ? std::optional<std::int64_t>(summary.value()->expectedCashMinor) : std::nullopt;
    const CloseCheck check = closeCheckOf(counted, expected, state.note);
    countedCaption_->setText(l10n.tr(texts::counted).toUpper());
    // The counted total runs from what it showed to the new total (at once when motion is reduced).
    currency_ = currency;
    // Compared with the target, not with the number on screen, so a render during the run does not
    // restart it. If the total goes from 0 to 5000 and a tap makes it 10000 while 3100 shows, the
    // run stops and starts again from 3100 towards 10000.
    if (counted != countedTarget_) {
        countedTarget_ = counted;
        countedMotion_->stop();
        const int duration = motionDuration(kCountedMotionMs);
        if (duration <= 0) {
            countedShown_ = counted;
        } else {
            countedMotion_->setStartValue(double(countedShown_));
            countedMotion_->setEndValue(double(counted));
            countedMotion_->setDuration(duration);
            countedMotion_->start();
        }
    }
    // Needed besides the animation's own updates: with reduced motion, or when the currency alone
    // changes, nothing else would redraw the number.
    counted_->setText(formatMoney(countedShown_, currency));
    expected_->setVisible(expected.has_value());
    if (expected) expected_->setText(l10n.tr(texts::expected).arg(formatMoney(*expected, currency)));

    // The test for at least 1 keeps a zero or negative expected amount out of the division. 15000
    // counted of 20000 expected fills 0.75 of the bar; 25000 would give 1.25 and is held at 1.0.
    progress_->setFraction(expected && *expected >= 1 ? std::clamp(double(counted) / double(*expected), 0.0, 1.0)
                                                      : 0.0);

    differenceRow_->setVisible(expected.has_value());
    // Tested before the kind, so a count out of range shows this message and no difference.
    if (check.outOfRange) {
        differenceIcon_->setName(u"error"_s);
        differenceIcon_->setColor(&AppColors::danger);
        difference_->setColorRole(&AppColors::danger);
        difference_->setText(l10n.tr(texts::countOutOfRange));
    } else if (expected) {
        switch (check.kind) {
            case DifferenceKind::short_:
                differenceIcon_->setName(u"arrow_downward"_s);
                differenceIcon_->setColor(&AppColors::danger);
                difference_->setColorRole(&AppColors::danger);
                // The difference is negative when cash is missing: 9500 counted against 10000
                // expected gives -500, and the minus sign turns it into the 500 shown.
                difference_->setText(l10n.tr(texts::missing).arg(formatMoney(-check.differenceMinor, currency)));
                break;
            case DifferenceKind::over:
                differenceIcon_->setName(u"arrow_upward"_s);
                differenceIcon_->setColor(&AppColors::warning);
                difference_->setColorRole(&AppColors::warning);
                difference_->setText(l10n.tr(texts::over).arg(formatMoney(check.differenceMinor, currency)));
                break;
            case DifferenceKind::exact:
                differenceIcon_->setName(u"check_circle"_s);
                differenceIcon_->setColor(&AppColors::success);
                difference_->setColorRole(&AppColors::success);
                difference_->setText(l10n.tr(texts::exact));
                break;
        }
    }
    // The field's label follows the rule; the field keeps its text while hidden.
    const QString noteLabel = l10n.tr(check.noteRequired ? texts::noteRequired : texts::noteOptional);
    // The label is given when the field is built, so a new label means a new field. The typed text
    // comes back from state.note, and the focus is read before the old field is deleted, so that
    // the new one can take it over.
    if (!note_ || noteLabel != noteLabel_) {
        noteLabel_ = noteLabel;
        const bool hadFocus = note_ && note_->lineEdit() && note_->lineEdit()->hasFocus();
        delete note_;
        note_ = new PosTextField(PosTextFieldOptions{.label = noteLabel,
                                                     .onChanged =
                                                         [this](const QString &text) {
                                                             // The note takes part in closeCheckOf, so the page
                                                             // renders at once and the close button follows the
                                                             // text as it is typed.
                                                             flow_()->setNote(text);
                                                             screen_->renderNow();
                                                         },
                                                     .maxLength = 300});
        note_->setObjectName(u"count-cash-note"_s);
        note_->setText(state.note);
        noteHolder_->layout()->addWidget(note_);
        if (hadFocus) note_->lineEdit()->setFocus();
    }
    noteHolder_->setVisible(check.noteShown);
    closeButton_->setText(l10n.tr(texts::closeWith).arg(formatMoney(counted, currency)));
    closeButton_->setEnabled(!state.busy && check.canClose);
}

// Replaces the tiles and records what they were built from, for render_ to compare next time.
// Deleting a tile also takes it out of the grid, so the new ones find their cells free. columns
// must be at least 1, since the placing divides by it.
void CountCashPage::buildTiles_(const std::vector<std::int64_t> &denominations, int columns) {
    const AppLocalizations &l10n = context_.texts();
    for (BillNote *tile : tiles_) delete tile;
    tiles_.clear();
    shownDenominations_ = denominations;
    shownColumns_ = columns;
    shownLanguage_ = l10n.localeName();
    // Runs over the wide count even for a narrow grid: going from four columns to two, columns 2
    // and 3 must drop back to stretch 0 or they would keep their share of the width.
    for (int c = 0; c < kWideColumns; ++c) grid_->setColumnStretch(c, c < columns ? 1 : 0);
    int index = 0;
    for (const std::int64_t value : denominations) {
        const QString label = billLabel(value);
        auto *tile = new BillNote(value, l10n.tr(texts::addOne).arg(label), l10n.tr(texts::removeOne).arg(label));
        tile->setObjectName(u"count-cash-bill-%1"_s.arg(value));
        connect(tile, &BillNote::tapped, this, [this, value] {
            // A refused add leaves the state as it was, so the toast is what tells the cashier why
            // the tile did not change.
            if (!flow_()->addOne(value)) AppToast::of(this).error(context_.texts().tr(texts::countTooLarge));
            screen_->renderNow();
        });
        connect(tile, &BillNote::removeRequested, this, [this, value] {
            flow_()->removeOne(value);
            screen_->renderNow();
        });
        connect(tile, &BillNote::longPressed, this, [this, value] { askCount_(value); });
        // Fills row by row: the sixth tile has index 5 and lands in row 1, column 1 of a
        // four-column grid, or in row 2, column 1 of a two-column grid.
        grid_->addWidget(tile, index / columns, index % columns);
        tiles_.push_back(tile);
        ++index;
    }
}

// Asks for the number of pieces of one value. The answer replaces the count and is not added to
// it: with 3 counted, typing 12 leaves 12.
void CountCashPage::askCount_(std::int64_t valueMinor) {
    const AppLocalizations &l10n = context_.texts();
    const std::int64_t now = flow_()->state().counts.count(valueMinor);
    // A count of 0 opens the pad empty, so the cashier does not start typing behind a zero.
    AmountPadRequest request{.initialText = now > 0 ? QString::number(now) : QString(),
                             .title = l10n.tr(texts::howMany).arg(billLabel(valueMinor)),
                             .maxDecimals = 0};
    afterSheet(this, showAmountPadSheet(this, context_, std::move(request)),
               [this, valueMinor](const std::optional<QString> &typed) {
                   if (!typed) return;  // dismissed
                   if (!flow_()->setCount(valueMinor, typedCountOf(*typed)))
                       AppToast::of(this).error(context_.texts().tr(texts::countTooLarge));
                   screen_->renderNow();
               });
}

// Tests the state of this moment, not what the last render showed on the button, then hands the
// work to startAction.
void CountCashPage::close_() {
    auto flow = flow_();
    const CountCashState state = flow->state();
    const AsyncValue<ShiftSummary> summary = context_.read(shiftSummaryProvider);
    const std::optional<std::int64_t> expected =
        summary.value() ? std::optional<std::int64_t>(summary.value()->expectedCashMinor) : std::nullopt;
    if (state.busy || !closeCheckOf(state.counts.totalMinor(), expected, state.note).canClose) return;
    // Said on the window: the close goes on to the sign-out, which leaves this page.
    const AppToast window = AppToast::of(&context_.navigator());
    // The texts are looked up before the action starts, so the coroutine carries plain strings and
    // needs nothing from a page that may be gone when printing ends.
    const AppLocalizations &l10n = context_.texts();
    const QString printFailed = l10n.tr(texts::printFailed);
    const QString closed = l10n.tr(texts::registerClosed);
    // After a successful close the page stays busy until it is gone.
    startAction(this,
                [flow, window, printFailed, closed]() -> QCoro::Task<> {
                    // The order matters: a close that throws skips the printing, the messages and
                    // the sign-out, while a failed print is reported and the sign-out still
                    // follows.
                    const CloseOutcome outcome = co_await flow->close();
                    if (outcome.printed == PrintOutcome::failed) window.error(printFailed);
                    window.success(closed);
                    co_await flow->signOut();
                },
                {.busy =
                     [flow](bool on) {
                         // The call with false is dropped, so a success leaves the flag set. After
                         // a failure closeFailed_ clears it.
                         if (on) flow->setBusy(true);
                     },
                 .busyButton = closeButton_,
                 .onFailure = [this, flow](const ActionFailure &failure) { closeFailed_(flow, failure); },
                 // The sign-out normally leads to the roster by itself; a count page still shown is closed.
                 .onSuccess =
                     [this] {
                         // The sign-out may already have moved to another screen, and a pop
                         // without this test would then remove the wrong page.
                         RouterNav &nav = context_.nav();
                         if (nav.location() == u"/shift/count"_s && nav.canPop()) nav.pop();
                     }});
    screen_->renderNow();
}

void CountCashPage::closeFailed_(const std::shared_ptr<CountCashFlow> &flow, const ActionFailure &failure) {
    // Without this the flow would stay busy, the button disabled, and close_ would return at its
    // first test.
    flow->setBusy(false);
    // Writes of the shift still wait to be sent: the cashier can send them now and close again.
    if (!failure.as<UnsentShiftError>()) {
        detail::showActionFailure(this, failure.message);
        return;
    }
    // The toast may still be showing after the page has gone, so its action holds the sync
    // controller and not the page.
    const auto sync = context_.read(syncControllerProvider.notifier());
    showAppToast(this, failure.message,
                 {.tone = AppToastTone::error, .actionLabel = sendNowLabel(context_.texts()), .onAction = [sync] {
                      // The controller is passed as a parameter because a coroutine copies its
                      // parameters into its own frame. A capture would stay in the lambda object,
                      // a temporary that is gone while the sending still waits.
                      ovra::detach(
                          [](std::shared_ptr<SyncController> controller) -> QCoro::Task<> {
                              QCoro::Task<FlushResult> sending = controller->sendNow();
                              co_await std::move(sending);
                          }(sync),
                          u"Send now"_s);
                  }});
}

void CountCashPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        context_.back(u"/shift"_s);  // leaving discards the counts; nothing is closed
        return;
    }
    // The base class ignores the key, which lets a parent widget handle it.
    QWidget::keyPressEvent(event);
}

// The column count comes from the page's width, so a resize has to lead to a render: 690 gives two
// columns, 710 gives four.
void CountCashPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    screen_->schedule();
}

void CountCashPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
