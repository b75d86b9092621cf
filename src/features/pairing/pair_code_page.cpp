/*
 * Builds the code entry page around one shared flow state that holds the code, the busy flag and
 * the error. Typing and pasting write to the flow, the screen watcher calls render_, and render_
 * copies the state back into the field, boxes, notice and buttons. Submitting runs the flow's
 * redeem as an action, which reports busy and failure to the flow and moves to the success page
 * when it succeeds. The widgets must exist before the watcher starts, since render_ uses them
 * without null checks.
 */
#include "features/pairing/pair_code_page.h"

#include "core/router/router_nav.h"
#include "core/theme/spacing.h"
#include "features/pairing/pairing_code.h"
#include "features/pairing/pairing_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/run_action.h"
#include "widgets/pairing_kit/pair_pieces.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = pairing_texts;

namespace {
constexpr int kPairCodeColumn = 520;  // the code boxes at their full size
}  // namespace

PairCodePage::PairCodePage(ScreenContext context, std::optional<QString> initialCode, QWidget *parent)
    : QWidget(parent), context_(context) {
    setObjectName(u"pair-code-page"_s);
    auto flow = this->flow();
    // Seeds the flow before the field and boxes are built, because both take their first text from
    // its state. Without an initial code this empties whatever the flow held.
    flow->setCode(initialCode.value_or(QString()));

    auto *content = new QWidget;
    QVBoxLayout *v = col(Space::xl, {}, {.margins = Space::hv(Space::none, Space::s)});
    content->setLayout(v);
    heading_ = new PairHeading(QString(), QString());
    v->addWidget(heading_);

    // The field lies under the boxes, 1 x 1 px: the boxes are what a person sees and taps.
    auto *boxesHolder = new QWidget;
    field_ = new PosTextField(PosTextFieldOptions{.onChanged = {},
                                                  .onSubmitted = [this](const QString &) { submit(); },
                                                  .autofocus = true,
                                                  .autocorrect = false},
                              boxesHolder);
    field_->setObjectName(u"pair-code-field"_s);
    field_->lineEdit()->setValidator(new PairingCodeFormatter(field_->lineEdit()));
    field_->setGeometry(20, 20, 1, 1);  // inside the first box, under its fill
    field_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nobody sees the field: its caret's blink must not repaint the page behind the boxes twice a second.
    field_->setUpdatesEnabled(false);
    field_->lineEdit()->installEventFilter(this);
    // Set before textChanged is connected below, so filling in the first text does not come back
    // as an edit.
    field_->setText(flow->state().code);
    boxes_ = new CodeBoxes(CodeBoxes::Options{.value = flow->state().code,
                                              .length = kPairingCodeLength,
                                              .focused = false,
                                              .error = false,
                                              .onTap = [this] { field_->lineEdit()->setFocus(Qt::MouseFocusReason); },
                                              .label = {}});
    boxesHolder->setLayout(col(Space::none, {boxes_}));
    boxes_->raise();
    v->addWidget(boxesHolder);
    // Every edit goes to the flow, which removes the last failure's notice.
    connect(field_, &PosTextField::textChanged, this, [this](const QString &text) { this->flow()->setCode(text); });

    notice_ = new PairNotice(QString());
    notice_->hide();
    v->addWidget(notice_);

    paste_ = new AppButton(u"content_paste"_s, QString(), pairGhostStyle());
    paste_->setObjectName(u"pair-code-paste"_s);
    // Taking no focus leaves the keyboard with the hidden field, so typing and Enter go on working
    // after a click here.
    paste_->setFocusPolicy(Qt::NoFocus);
    connect(paste_, &QAbstractButton::clicked, this, [this] { paste(); });
    v->addWidget(paste_, 0, Qt::AlignLeft);

    pair_ = new AppButton(QString(), kFilledButton);
    pair_->setObjectName(u"pair-code-submit"_s);
    pair_->setFocusPolicy(Qt::NoFocus);
    connect(pair_, &QAbstractButton::clicked, this, [this] { submit(); });
    auto *footer = colWidget(Space::none, {pair_}, {.margins = QMargins(0, Space::s, 0, 0)});

    scaffold_ = new PairScaffold(PairScaffoldOptions{.content = content,
                                                     .onClose = [this] { context_.back(u"/pair"_s); },
                                                     .footer = footer,
                                                     .maxWidth = kPairCodeColumn});
    setLayout(col(Space::none, {scaffold_}));

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(codePairingProvider(u"code"_s));
    screen_->start();
}

PairCodePage::~PairCodePage() = default;

std::shared_ptr<CodePairing> PairCodePage::flow() const {
    // The flow is looked up on each call instead of being kept in a member, so the page and
    // render_ read the same provider entry, the one under the key "code".
    return context_.read(codePairingProvider(u"code"_s).notifier());
}

QString PairCodePage::code() const {
    return flow()->state().code;
}

bool PairCodePage::complete() const {
    return flow()->complete();
}

bool PairCodePage::busy() const {
    return flow()->state().busy;
}

std::optional<QString> PairCodePage::error() const {
    return flow()->state().error;
}

void PairCodePage::submit() {
    auto flow = this->flow();
    // Enter in the field comes here without passing the button, so the button's disabled state is
    // not enough to stop an incomplete code or a second request.
    if (!flow->complete() || flow->state().busy) return;
    // The callbacks hold the flow by shared pointer, so it stays alive for as long as they do,
    // even if the page goes first.
    startAction(this, [flow] { return flow->redeem(); },
                {.busy = [flow](bool on) { flow->setBusy(on); },
                 .describe = pairingFailureText,
                 .onFailure =
                     [this, flow](const ActionFailure &failure) {
                         flow->setError(failure.message);
                         // The field is disabled while busy and so has lost the keyboard focus.
                         // The flag leaves it to render_ to give the focus back, in a pass where
                         // busy is off again.
                         refocus_ = true;
                     },
                 .onSuccess = [this] { context_.nav().go(u"/pair/done"_s); }});
    screen_->renderNow();  // busy shows at once, not a turn later
}

void PairCodePage::paste() {
    auto flow = this->flow();
    if (flow->state().busy) return;
    // The clipboard text is sanitized before it reaches the field, so unusable text leaves the
    // present code and any error as they are.
    const QString code = sanitizePairingInput(QGuiApplication::clipboard()->text());
    if (code.isEmpty()) return;  // nothing usable on the clipboard
    field_->setText(code);
    field_->lineEdit()->setCursorPosition(int(code.size()));
    // Repeating a code the flow already has does no harm: setCode drops the error only when the
    // sanitized code differs from the old one.
    flow->setCode(code);
    field_->lineEdit()->setFocus(Qt::OtherFocusReason);
}

bool PairCodePage::eventFilter(QObject *watched, QEvent *event) {
    // Qt has already moved the focus when it sends either event, so hasFocus() in render_ gives
    // the new answer and the boxes' highlight follows at once. The event is still passed on,
    // because the line edit needs it for its own focus handling.
    if (watched == field_->lineEdit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        screen_->renderNow();
    return QWidget::eventFilter(watched, event);
}

void PairCodePage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const CodePairingState state = context_.read(codePairingProvider(u"code"_s));
    heading_->setTitle(l10n.tr(texts::codeTitle));
    heading_->setSubtitle(l10n.tr(texts::codeSubtitle));
    boxes_->setLabel(l10n.tr(texts::codeLabel));
    paste_->setText(l10n.tr(texts::paste));
    scaffold_->closeButton()->setAccessibleName(l10n.tr(texts::close));
    scaffold_->closeButton()->setToolTip(l10n.tr(texts::close));

    // The comparison stops an edit from going round in circles between field and flow, and it
    // spares the caret, which setText would move to the end. When sanitizing changed the typed
    // text, the field is given the cleaned form here.
    if (field_->text() != state.code) field_->setText(state.code);
    boxes_->setValue(state.code);
    boxes_->setFocused(field_->lineEdit()->hasFocus());
    // A text longer than a code is refused as it stands, never cut into another code.
    const std::optional<QString> notice = state.error ? state.error
                                          : isOverlongPairingInput(state.code)
                                              ? std::optional<QString>(l10n.tr(texts::incompleteCode))
                                              : std::nullopt;
    boxes_->setError(notice.has_value());
    notice_->setVisible(notice.has_value());
    if (notice) notice_->setMessage(*notice);
    // Locking the field keeps the code on screen equal to the one being redeemed.
    field_->setEnabled(!state.busy);
    paste_->setEnabled(!state.busy);
    const bool complete = isPairingCode(state.code);
    // While busy the kit's spinner stands in for the label; the button names itself all the same.
    pair_->setEnabled(complete && !state.busy);
    pair_->setBusy(state.busy);
    pair_->setText(state.busy ? QString() : l10n.tr(texts::pair));
    pair_->setAccessibleName(l10n.tr(texts::pair));
    if (refocus_ && !state.busy) {
        // Cleared before the focus call, because gaining focus goes through eventFilter and
        // renders again. With the flag still set, that inner pass would ask for the focus once
        // more.
        refocus_ = false;
        field_->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace ovra
