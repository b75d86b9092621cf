/*
 * Draws the supervisor sheet: what is asked and who may authorise it on one side, the status line,
 * PIN boxes and keypad on the other. The decisions are left to ApprovalSheetFlow: taps and keys go
 * into the flow, and render_ copies the flow's state back onto the widgets. A watcher calls
 * render_ when the roster or the flow changes, and render_ in turn hands a changed roster to the
 * flow. When the flow says it is finished, render_ closes the sheet with the approval. The flow
 * must be opened before the widgets are built, because the voucher reads its contexts, and it is
 * closed when the sheet is destroyed.
 */
#include "features/approval/supervisor_approval_sheet.h"

#include "core/api/api_error.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/approval_service.h"
#include "core/state/session_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/approval/approval_elements.h"
#include "features/approval/approval_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ovra {
namespace texts = approval_texts;

namespace {
// From this width on the voucher and the PIN section stand side by side; at 699 they are stacked.
constexpr int kTwoPaneWidth = 700;
// Caps the PIN section beside the voucher only; arrange_ lifts the cap when the panes are stacked.
constexpr int kRightPaneMax = 440;

}  // namespace

// `contexts` must not be empty: the voucher's heading comes from its first element. The flow is
// opened first, then the widgets are built, and the watcher starts last because render_ uses
// nearly all of them.
SupervisorApprovalScreen::SupervisorApprovalScreen(ScreenContext context, std::vector<ApprovalContext> contexts,
                                                   std::optional<Json> extra, QWidget *parent)
    : QWidget(parent), context_(context), opening_(context.openFlow(approvalSheetFlowProvider)) {
    setObjectName(u"approval-sheet"_s);
    // Lets the sheet itself hold the focus, which showEvent and renderStrip_ rely on to keep the
    // keyboard here.
    setFocusPolicy(Qt::StrongFocus);
    Scope *scope = &context_.scope();
    const RootNavigator *navigator = &context_.navigator();
    Q_UNUSED(navigator);
    flow_ = opening_.notifier();  // one flow per opening, kept for as long as the sheet is open
    // The hooks capture the scope or a copy of the context rather than `this`, so a request still
    // running when the sheet goes does not reach into a destroyed widget. The scope itself must
    // outlive them.
    flow_->open(
        std::move(contexts), std::move(extra),
        ApprovalSheetFlow::Hooks{.clock = &context_.clock(),
                                 .post = [scope](ApprovalPost post) { return postApproval(*scope, std::move(post)); },
                                 .lastApprover = [scope] { return lastApproverId(*scope); },
                                 .remember = [scope](const QString &id) { rememberApprover(*scope, id); },
                                 .texts = [ctx = context_]() -> const AppLocalizations & { return ctx.texts(); }});

    const AppLocalizations &l10n = context_.texts();
    // Read back from the flow because `contexts` was moved into it above.
    const std::vector<ApprovalContext> &all = flow_->contexts();

    // Top bar: shield badge, close button.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(Space::xxl, Space::l, Space::xxl, 0);
    top->addWidget(new IconBox(u"shield"_s, 44, &AppColors::accent));
    top->addStretch(1);
    auto *close = new CloseCircleButton([this] { dismissSheet(this); }, 44, l10n.tr(texts::close));
    close->setObjectName(u"approval-close"_s);
    close->setShortcutHint(u"Esc"_s);
    top->addWidget(close);

    // Left: title, voucher, strip.
    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(Space::xxl, Space::s, Space::xxl, Space::l);
    leftColumn->setSpacing(Space::l);
    auto *title = new AppText(l10n.tr(texts::title), PosType::title(TypeSize::total, 800), &AppColors::ink);
    title->setObjectName(u"approval-title"_s);
    title->setMaxLines(2);
    leftColumn->addWidget(title);
    // The first context gives the heading, the detail, the total and the currency; the others
    // become one line each. Three contexts make a heading and two lines.
    ApprovalVoucherData data;
    const ApprovalContext &first = all.front();
    data.kind = kindOf(first.action, l10n);
    data.detail = first.detail.value_or(labelOf(first.action, l10n));
    data.totalMinor = first.totalMinor;
    data.currencyCode = first.currencyCode;
    for (std::size_t i = 1; i < all.size(); ++i)
        data.lines.push_back({kindOf(all[i].action, l10n), all[i].detail.value_or(labelOf(all[i].action, l10n))});
    // Both names go into one arg call, so a "%2" inside the employee's name is not taken for the
    // second placeholder. Without a session the line is left unset.
    if (const auto session = context_.read(posContextProvider.notifier())->current())
        data.askedBy = l10n.tr(texts::askedBy).arg(session->employeeName, session->bootstrap.registerInfo.name);
    voucher_ = new ApprovalVoucher(data, l10n);
    leftColumn->addWidget(voucher_);
    leftColumn->addWidget(new SectionLabel(l10n.tr(texts::whoAuthorizes)));
    // Stays empty here; renderStrip_ fills it with the strip, the loading placeholders, the error
    // or the notice that nobody can authorise.
    stripHolder_ = new QVBoxLayout;
    stripHolder_->setContentsMargins(0, 0, 0, 0);
    leftColumn->addLayout(stripHolder_);
    leftColumn->addStretch(1);
    // Only this side scrolls, so a long voucher does not push the keypad out of reach.
    leftScroll_ = new QScrollArea;
    leftScroll_->setFrameShape(QFrame::NoFrame);
    leftScroll_->setWidgetResizable(true);
    leftScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftScroll_->viewport()->setAutoFillBackground(false);
    left->setAutoFillBackground(false);
    leftScroll_->setWidget(left);
    left->setAutoFillBackground(false);  // setWidget turned it on; the sheet's surface shows through
    applyKitScrollBars(leftScroll_);

    // Right: status, boxes, keypad.
    right_ = new QWidget;
    right_->setMaximumWidth(kRightPaneMax);
    rightColumn_ = new QVBoxLayout(right_);
    rightColumn_->setContentsMargins(Space::xxl, Space::l, Space::xxl, Space::xxl);
    rightColumn_->setSpacing(Space::l);
    // arrange_ finds this stretch by its index, 0, and the closing one as the last item. Nothing
    // may be added before the first or after the last without changing it there.
    rightColumn_->addStretch(1);
    status_ = new AppText(QString(), PosType::text(TypeSize::body, 500), &AppColors::muted);
    status_->setObjectName(u"approval-status"_s);
    status_->setAlignment(Qt::AlignHCenter);
    status_->setMaxLines(2);
    rightColumn_->addWidget(status_);
    boxes_ = new PinBoxes;
    rightColumn_->addWidget(boxes_);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(top);
    // arrange_ turns this layout from a row into a column on a narrow sheet, and changes the 5 to
    // 4 split with it.
    body_ = new QBoxLayout(QBoxLayout::LeftToRight);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    body_->addWidget(leftScroll_, 5);
    body_->addWidget(right_, 4, Qt::AlignHCenter);
    root->addLayout(body_, 1);
    // Needs boxes_ in the column already, since the pad is inserted right after it, and has to run
    // before the watcher starts because render_ uses the pad.
    makeKeypad_(64);
    rightColumn_->addStretch(1);  // centres the PIN section beside the voucher; none when docked at the bottom

    // Both the roster and the flow's cell lead to the same render_, which reads everything afresh,
    // so it does not matter which of them changed.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(rosterProvider);
    screen_->watch(opening_.cell());
    screen_->start();
}

// An answer or a timer may still be due at this point; closing the flow makes it change nothing.
SupervisorApprovalScreen::~SupervisorApprovalScreen() {
    flow_->close();
}

// Replaces the pad when the key height changes, as the height is given to its constructor. With
// the same height it returns at once, so dragging the window's edge does not rebuild the pad at
// every step.
void SupervisorApprovalScreen::makeKeypad_(double keyHeight) {
    if (keypad_ && keyHeight == keyHeight_) return;
    keyHeight_ = keyHeight;
    // Deleted later because the old pad may still be handling an event further up the call stack.
    if (keypad_) keypad_->deleteLater();
    keypad_ =
        new AmountKeypad(AmountKeypadOptions{.allowDecimal = false, .digitsOnly = true, .backOnLeft = true}, keyHeight);
    keypad_->setObjectName(u"approval-keypad"_s);
    keypad_->setFocusPolicy(Qt::NoFocus);
    // The focus policy is not inherited by child widgets, so each key is set as well; otherwise a
    // click on a key could take the focus from the sheet.
    for (QWidget *key : keypad_->findChildren<QWidget *>()) key->setFocusPolicy(Qt::NoFocus);
    // A tap or key shows in the same turn: the next one, queued behind it, finds the keypad as the flow now is.
    connect(keypad_, &AmountKeypad::keyPressed, this, [this](const QString &key) {
        flow_->key(key);
        screen_->renderNow();
    });
    // The keyboard's digits, Backspace and Delete press the pad's keys wherever the focus is on this sheet.
    keypad_->takeKeyboard();
    // The place is counted from the boxes, so a replacement pad also lands right under them and
    // ahead of the closing stretch.
    rightColumn_->insertWidget(rightColumn_->indexOf(boxes_) + 1, keypad_);
    // A new pad starts enabled and undimmed, so it has to be given the flow's state at once. In
    // the constructor the sheet is not visible yet and this is skipped.
    if (isVisible()) render_();
}

// Runs at every resize and show. The panes are rearranged only when the width crosses the limit,
// while the key height is checked each time because it also depends on the sheet's height.
void SupervisorApprovalScreen::arrange_() {
    const bool wide = width() >= kTwoPaneWidth;
    if (wide != twoPanes_) {
        twoPanes_ = wide;
        body_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // When stacked, the voucher takes all the spare height and the PIN section keeps to the
        // height it needs.
        body_->setStretchFactor(leftScroll_, wide ? 5 : 1);
        body_->setStretchFactor(right_, wide ? 4 : 0);
        right_->setMaximumWidth(wide ? kRightPaneMax : QWIDGETSIZE_MAX);
        rightColumn_->setContentsMargins(Space::xxl, wide ? Space::l : Space::s, Space::xxl, Space::l);
        // The first and last items are the stretches that centre the section; at 0 they give up
        // their share and the section sits at the bottom.
        rightColumn_->setStretch(0, wide ? 1 : 0);
        rightColumn_->setStretch(rightColumn_->count() - 1, wide ? 1 : 0);
    }
    // Beside the voucher the keys are 64 high. Stacked, they are 54 on a sheet at least 800 high
    // and 48 below that, so a sheet of 600 by 750 gets 48.
    makeKeypad_(wide ? 64 : height() >= 800 ? 54 : 48);
}

void SupervisorApprovalScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange_();
}

// Takes the focus on showing, so a PIN can be typed without tapping the sheet first.
void SupervisorApprovalScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    arrange_();
    setFocus(Qt::OtherFocusReason);
}

void SupervisorApprovalScreen::keyPressEvent(QKeyEvent *event) {
    // A key sent to the sheet itself rather than to the focused widget reaches the pad the same way.
    if (keypad_ && keypad_->takeKey(event)) return;
    // QWidget ignores keys it has no use for, which lets them travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

// Describes what should be shown as a string and rebuilds only when that string differs from the
// last one. Typed digits and countdown ticks are not part of it, so they leave the strip's widgets
// alone.
void SupervisorApprovalScreen::renderStrip_() {
    const AppLocalizations &l10n = context_.texts();
    const AsyncValue<Roster> roster = context_.read(rosterProvider);
    QString key;
    // The error is shown only when there is no earlier roster value either.
    if (roster.hasError() && !roster.hasValue()) {
        key = u"error"_s;
    } else if (!flow_->candidates()) {
        key = u"loading"_s;
    } else if (flow_->candidates()->empty()) {
        key = u"none"_s;
    } else {
        const auto who = flow_->chosen();
        // With candidates a and b, b chosen, the strip enabled and Spanish texts, the key becomes
        // "strip:b:on,a,b:es".
        key = u"strip:"_s + (who ? who->id : QString()) + (flow_->stripEnabled() ? u":on"_s : u":off"_s);
        for (const RosterEntry &e : *flow_->candidates()) key += u","_s + e.id;
    }
    // The language is part of the key so that switching it rebuilds the texts. It goes at the end
    // because the branches below test how the key starts.
    key += l10n.isSpanish() ? u":es"_s : u":en"_s;
    if (key == stripShown_) return;
    stripShown_ = key;
    clearLayout(stripHolder_);
    if (key.startsWith(u"error"_s)) {
        // Retrying invalidates the roster, which this sheet watches, so the outcome of the new
        // load comes back through render_.
        auto *error = new ErrorState([this] { context_.scope().invalidate(rosterProvider); },
                                     describeError(roster.error(), l10n));
        error->setObjectName(u"approval-roster-error"_s);
        error->setMinimumHeight(260);
        stripHolder_->addWidget(error);
    } else if (key.startsWith(u"loading"_s)) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 3; ++i) h->addWidget(new Skeleton(80, 86, 14));
        h->addStretch(1);
        stripHolder_->addWidget(row);
    } else if (key.startsWith(u"none"_s)) {
        auto *none = new AppText(l10n.tr(texts::noSupervisor), PosType::text(TypeSize::label, 500), &AppColors::muted);
        none->setObjectName(u"approval-no-supervisor"_s);
        none->setMaxLines(0);
        stripHolder_->addWidget(none);
    } else {
        const auto who = flow_->chosen();
        auto *strip = new SupervisorStrip(*flow_->candidates(), who ? std::optional(who->id) : std::nullopt,
                                          flow_->stripEnabled(), l10n, [this](const RosterEntry &entry) {
                                              flow_->pick(entry);
                                              screen_->renderNow();  // the keypad takes the PIN from the next tap on
                                          });
        stripHolder_->addWidget(strip);
    }
    // The strip that went held the focus when it was tapped; hiding it moved the focus on along the window's
    // chain, possibly to a field under this sheet. The keyboard stays here.
    if (isVisible() && !isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
}

// Brings the widgets in line with the flow. The roster goes in first, so that the state read
// afterwards already reflects it.
void SupervisorApprovalScreen::render_() {
    const AppLocalizations &l10n = context_.texts();
    const AsyncValue<Roster> roster = context_.read(rosterProvider);
    std::optional<std::vector<RosterEntry>> staff;
    if (roster.hasValue() && !roster.hasError()) staff = roster.value()->staff;
    // Compares the filtered candidates, not the whole roster: a change to someone who cannot
    // authorise these actions does not reach the flow. Calling setRoster at every render could
    // change the watched state and bring on yet another render.
    const bool rosterChanged = [&] {
        if (!staff) return flow_->candidates().has_value();
        if (!flow_->candidates()) return true;
        return approvalCandidates(*staff, flow_->actions()) != *flow_->candidates();
    }();
    if (rosterChanged) flow_->setRoster(staff);
    const ApprovalSheetState state = flow_->state();
    // Returns straight after closing, so nothing below touches a sheet that is on its way out. The
    // flow sets finished only once approved, so the approval is there to read.
    if (state.finished) {
        closeSheet(this, *state.approval);
        return;
    }
    // A count rather than a flag, so repeated renders of one refusal shake once: going from 1 to 2
    // shakes, and the next render compares 2 with 2 and does not. Two refusals between renders
    // give one shake.
    if (state.shakes > shakesShown_) boxes_->shake();  // a refusal since the last render
    shakesShown_ = state.shakes;

    renderStrip_();
    const ApprovalSheetFlow::Status status = flow_->status(l10n);
    status_->setText(status.text);
    switch (status.tone) {
        case ApprovalSheetFlow::Status::Tone::ink:
            status_->setStyle(PosType::title(TypeSize::section, 700), &AppColors::ink);
            break;
        case ApprovalSheetFlow::Status::Tone::error:
            status_->setStyle(PosType::text(TypeSize::body, 600), &AppColors::danger);
            break;
        case ApprovalSheetFlow::Status::Tone::success:
            status_->setStyle(PosType::text(TypeSize::item, 700), &AppColors::success);
            break;
        case ApprovalSheetFlow::Status::Tone::muted:
            status_->setStyle(PosType::text(TypeSize::body, 500), &AppColors::muted);
            break;
    }
    // The boxes receive only the number of digits, so the PIN itself does not get into the widgets
    // that draw it.
    const int digits = int(flow_->pin().size());
    boxes_->setState(digits, flow_->knownPinLength(), flow_->message().has_value() && !flow_->approved(),
                     flow_->approved(), l10n.tr(texts::digitsTyped, digits));
    voucher_->setApproved(flow_->approved());
    const bool enabled = flow_->keypadEnabled();
    keypad_->setEnabled(enabled);
    // The effect on the pad itself tells whether it is dimmed, so no separate flag can get out of
    // step when makeKeypad_ swaps the pad: a new one has no effect and is dimmed here if it is
    // disabled.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(keypad_->graphicsEffect());
    if (!enabled && !fade) {
        fade = new QGraphicsOpacityEffect(keypad_);
        fade->setOpacity(0.45);
        keypad_->setGraphicsEffect(fade);
    } else if (enabled && fade) {
        // Qt deletes the installed effect when it is replaced by null, so `fade` must not be used
        // after this.
        keypad_->setGraphicsEffect(nullptr);
    }
}

}  // namespace ovra
