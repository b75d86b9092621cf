/*
 * Draws the account pairing page from the state of accountPairingProvider and turns clicks, keys
 * and typing into calls on its flow. A change of that state, or a resize, leads back through the
 * ScreenWatcher to render_, which sums up the layout it needs as a Shape. build_ replaces the
 * widgets when that Shape differs from the one on screen, and sync_ then writes text, visibility
 * and enabled state into the live parts on each render. The two text fields outlive the views:
 * parkFields_ must take them back before an old view goes. Server work runs through startAction
 * with the callbacks from options_.
 */
#include "features/pair_account/pair_with_account_page.h"

#include "core/router/router_nav.h"
#include "core/state/auth_cells.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/pair_account/pair_account_texts.h"
#include "features/pair_account/pair_account_views.h"
#include "widgets/pairing_kit/pair_pieces.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/avatars.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = pair_account_texts;

namespace {

// Both limits are compared with the window size in logical pixels. A window 900 wide already
// counts as wide and 899 does not; a window 760 high is not yet short and 759 is.
constexpr int kWideWindow = 900;
constexpr int kShortWindow = 760;
// Upper limits for the scaffold's content width. The wider one is used just for the two-column
// e-mail step.
constexpr int kNarrowWidth = 520;
constexpr int kWideWidth = 1040;

// A text that wraps to its width, in muted or ink.
AppText *mutedText(const QString &text, double size, int weight = 400) {
    auto *t = new AppText(text, PosType::text(size, weight), &AppColors::muted);
    t->setMaxLines(0);
    return t;
}

// Has no line limit, as mutedText has none; a caller that needs one sets it afterwards, as the
// business card does with two lines.
AppText *inkText(const QString &text, double size, int weight = 400) {
    auto *t = new AppText(text, PosType::text(size, weight), &AppColors::ink);
    t->setMaxLines(0);
    return t;
}

// Returns 0 for the states outside the two numbered steps. build_ reads 0 as "no step indicator"
// and, when it comes from lastStep_, as "no earlier step to ease from".
int stepNumber(AccountStep step) {
    switch (step) {
        case AccountStep::email:
            return 1;
        case AccountStep::code:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

PairWithAccountPage::PairWithAccountPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"page-PairWithAccountPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The scaffold has to exist before the watcher below can call render_, because build_ writes
    // into scaffold_ without a check. The empty widget is just a placeholder until the first
    // build_ sets real content.
    scaffold_ = new PairScaffold(PairScaffoldOptions{.content = new QWidget, .onClose = [this] { close(); }});
    layout->addWidget(scaffold_);

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(accountPairingProvider);
    screen_->start();
}

PairWithAccountPage::~PairWithAccountPage() = default;

// Hands out shared ownership. Closures that may run later capture this pointer by value, so the
// flow object stays alive as long as they do.
std::shared_ptr<AccountPairing> PairWithAccountPage::flow() const {
    return context_.read(accountPairingProvider.notifier());
}

QString PairWithAccountPage::webAddress_() const {
    return context_.read(appConfigProvider).webUrl;
}

// Measures the window rather than the page, so the choice of layout does not depend on what else
// shares the window with the page.
bool PairWithAccountPage::wideWindow_() const {
    const QWidget *w = window();
    return (w ? w->width() : width()) >= kWideWindow;
}

bool PairWithAccountPage::shortWindow_() const {
    const QWidget *w = window();
    return (w ? w->height() : height()) < kShortWindow;
}

// Resolves the stored picks into the business, register and name now in force, naming a new
// register in the current language. Building, syncing and pairing all go through here, so the
// button, the rows and the request follow the same rules.
PairChoice PairWithAccountPage::choice_(const AccountPairingState &state) const {
    const AppLocalizations &l10n = context_.texts();
    return state.choice([&l10n](int n) { return l10n.registerDefaultName(n); });
}

// ---- actions ----

ActionOptions PairWithAccountPage::options_(AccountFailure::During during) {
    // Builds the callbacks shared by the three server actions. Busy and failure are written into
    // the flow's state and not into widgets, so they show up through the next render and survive a
    // rebuild of the view.
    auto flow = this->flow();
    return ActionOptions{.busy = [flow](bool on) { flow->setBusy(on); },
                         .onFailure =
                             [this, flow, during](const ActionFailure &failure) {
                                 flow->failed(AccountFailure{during, failure.error});
                                 // Asks render_ to give the keyboard back once the page is no
                                 // longer busy. Focus cannot be set here, since the field may
                                 // still be disabled.
                                 refocus_ = true;
                             }};
}

void PairWithAccountPage::sendCode() {
    auto flow = this->flow();
    // The e-mail button, Enter in the e-mail field and the resend button all end here, so the
    // check sits here and not in each caller; a second press during a request does nothing.
    if (flow->state().busy) return;
    startAction(
        this, [flow] { return flow->sendCode(); }, options_(AccountFailure::During::sendCode));
}

void PairWithAccountPage::verify() {
    auto flow = this->flow();
    // Enter on the keyboard reaches this method without passing the sign-in button, so the
    // disabled button alone would not stop an incomplete code. With one digit missing the call
    // returns and nothing is sent.
    if (flow->state().busy || flow->state().codeDigits.size() != kOwnerCodeLength) return;
    startAction(
        this, [flow] { return flow->verify(); }, options_(AccountFailure::During::verify));
}

void PairWithAccountPage::pair() {
    auto flow = this->flow();
    // The choice is resolved once, at the press, and captured by value below. What is sent is
    // therefore what was on screen, even if the state changes while the request runs.
    const PairChoice choice = choice_(flow->state());
    if (flow->state().busy || !choiceComplete(choice)) return;
    ActionOptions options = options_(AccountFailure::During::pair);
    options.onSuccess = [this] { context_.nav().go(u"/pair/done"_s); };
    startAction(
        this, [flow, choice] { return flow->pair(choice); }, std::move(options));
}

void PairWithAccountPage::openSite() {
    // Only a web address is opened, whatever the setting holds.
    const QUrl url = QUrl::fromUserInput(webAddress_());
    // fromUserInput also accepts loose input: a bare host name gets the http scheme, while a local
    // path becomes a file URL, which this test turns away.
    const bool web = url.isValid() && (url.scheme() == u"https"_s || url.scheme() == u"http"_s);
    if (web && context_.read(openUrlProvider)(url)) return;
    // Reached both when the address is not a web address and when the opener returns false. No
    // exception exists in either case, so the failure carries a null error and the During value
    // alone tells what went wrong.
    flow()->failed(AccountFailure{AccountFailure::During::openSite, nullptr});
}

void PairWithAccountPage::close() {
    context_.back(u"/pair"_s);
}

void PairWithAccountPage::keyPressEvent(QKeyEvent *event) {
    // The code step takes the code from the keyboard as from its keypad: digits, Backspace, Enter and paste.
    if (!shown_ || shown_->step != AccountStep::code) {
        // In the other steps, and before anything is built, keys take the default route, so typing
        // in the text fields is left alone.
        QWidget::keyPressEvent(event);
        return;
    }
    auto flow = this->flow();
    const QString text = event->text();
    if (event->matches(QKeySequence::Paste)) {
        flow->pasteCode(QGuiApplication::clipboard()->text());
    } else if (text.size() == 1 && text.at(0).unicode() < 128 && text.at(0).isDigit()) {
        // isDigit alone is also true for digits of other scripts, such as Arabic-Indic ones; the
        // bound of 128 above narrows it to 0 to 9. The one-character test keeps longer input from
        // being passed on as a single key.
        flow->pressKey(text);
    } else if (event->key() == Qt::Key_Backspace) {
        flow->pressKey(u"back"_s);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Runs the same checks as the sign-in button, so Enter on a half-typed code is accepted as
        // a key but starts nothing.
        verify();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// ---- rendering ----

void PairWithAccountPage::makeFields_() {
    // The fields carry their labels in the language in force: a new language makes them anew, text kept.
    const AppLocalizations &l10n = context_.texts();
    fieldsLanguage_ = l10n.localeName();
    // Both texts must be read before the pointers are replaced further down. On the first call
    // there are no fields yet and both start empty.
    const QString email = emailField_ ? emailField_->text() : QString();
    const QString name = registerNameField_ ? registerNameField_->text() : QString();
    // Moves the old fields out of the view on screen, so that the deferred deletion below does not
    // depend on what happens to that view in the meantime.
    parkFields_();
    for (PosTextField *old : {emailField_, registerNameField_})
        if (old) old->deleteLater();
    emailField_ =
        new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::emailLabel),
                                             .onChanged = [this](const QString &text) { flow()->setEmail(text); },
                                             .onSubmitted = [this](const QString &) { sendCode(); },
                                             .autocorrect = false});
    emailField_->setObjectName(u"pair-account-email"_s);
    emailField_->setParent(this);
    emailField_->hide();
    emailField_->setText(email);
    registerNameField_ = new PosTextField(
        PosTextFieldOptions{.label = l10n.tr(texts::registerName), .onChanged = [this](const QString &text) {
                                // Text the page writes itself must not count as typed by the
                                // owner, or sync_ would take it for a chosen name and stop
                                // proposing the default one.
                                if (!settingName_) flow()->setTypedName(text);
                            }});
    registerNameField_->setObjectName(u"pair-account-register-name"_s);
    registerNameField_->setParent(this);
    registerNameField_->hide();
    settingName_ = true;
    registerNameField_->setText(name);
    settingName_ = false;
}

// Makes the page the parent of both fields again and hides them. A Qt parent deletes its children,
// so a field left inside a replaced view would go with it, together with its text. Fields already
// parked are skipped, which makes repeated calls harmless.
void PairWithAccountPage::parkFields_() {
    for (PosTextField *field : {emailField_, registerNameField_}) {
        if (!field || field->parentWidget() == this) continue;
        field->hide();
        field->setParent(this);
    }
}

// Reads the state once and passes that copy to build_ and sync_, so both work from the same
// snapshot. Fields are made first, because build_ places them and sync_ uses them without a null
// check.
void PairWithAccountPage::render_() {
    const AccountPairingState state = context_.read(accountPairingProvider);
    const AppLocalizations &l10n = context_.texts();
    if (fieldsLanguage_ != l10n.localeName()) makeFields_();
    // Holds just what calls for other widgets. Width counts in the e-mail step and height in the
    // code step, so a resize elsewhere rebuilds nothing. Language is part of it because labels are
    // set at build time; it also gets freshly made fields placed into a new view.
    Shape shape{.step = state.step(),
                .wide = state.step() == AccountStep::email && wideWindow_(),
                .compact = state.step() == AccountStep::code && shortWindow_(),
                .language = l10n.localeName()};
    if (shape.step == AccountStep::picker) {
        const PairChoice c = choice_(state);
        // Sums up the picks in one string: business b1, register r2, no new register, several
        // businesses, 3 in the list gives "b1|r2|0|1|3". The typed name is left out on purpose of
        // layout: it needs no other widgets, so typing does not rebuild the picker around the
        // field being edited.
        shape.picker = u"%1|%2|%3|%4|%5"_s.arg(c.business ? c.business->id : QString(), c.reg ? c.reg->id : QString())
                           .arg(c.createNew)
                           .arg(c.several)
                           .arg(state.businesses->size());
        // Read without a check, so the picker step must mean that a list is held. The list itself
        // is kept beside the key, since the key records its size but not the names or which
        // registers are taken.
        shape.businesses = *state.businesses;
    }
    // shown_ is empty before the first build, and an empty optional differs from any shape, so the
    // first render always builds.
    if (shown_ != shape) {
        build_(shape, state);
        shown_ = shape;
    }
    sync_(state);
    // Must come after sync_: a disabled widget does not take the focus, and sync_ is what enables
    // the e-mail field again. While the page is busy the request stays pending for a later render.
    if (refocus_ && !state.busy) {
        refocus_ = false;
        if (shape.step == AccountStep::email) emailField_->lineEdit()->setFocus(Qt::OtherFocusReason);
        if (shape.step == AccountStep::code && boxes_) boxes_->setFocus(Qt::OtherFocusReason);
    }
}

// Replaces the whole view: parks the fields, forgets the old parts, builds the content and footer
// of the step, then hands them to the scaffold. The new parts may still lack text and visibility,
// so sync_ has to follow in the same render.
void PairWithAccountPage::build_(const Shape &shape, const AccountPairingState &state) {
    const AppLocalizations &l10n = context_.texts();
    const bool stepChanged = !shown_ || shown_->step != shape.step;
    parkFields_();
    // sync_ tests these pointers to learn which parts the current view has. Each builder sets just
    // its own, so one left over from the previous step would be updated by mistake.
    notice_ = nullptr;
    siteButton_ = nullptr;
    primary_ = nullptr;
    changeEmail_ = nullptr;
    resend_ = nullptr;
    countdown_ = nullptr;
    boxes_ = nullptr;
    keypad_ = nullptr;

    QWidget *content = nullptr;
    QWidget *footer = nullptr;
    int maxWidth = kNarrowWidth;
    bool center = true;
    switch (shape.step) {
        case AccountStep::unavailable:
            content = buildMessage_(u"cloud_off"_s, l10n.tr(texts::unavailable), true);
            break;
        case AccountStep::skeleton:
            content = buildSkeleton_();
            center = false;
            break;
        case AccountStep::email:
            content = buildEmailStep_(shape.wide);
            if (shape.wide) maxWidth = kWideWidth;
            break;
        case AccountStep::code:
            content = buildCodeStep_(state);
            footer = buildCodeFooter_(shape.compact);
            break;
        case AccountStep::noBusinesses:
            content = buildMessage_(u"storefront"_s, l10n.tr(texts::noBusinesses), false);
            break;
        case AccountStep::picker:
            content = buildPicker_(state);
            footer = buildPickerFooter_();
            center = false;
            break;
    }
    const int step = stepNumber(shape.step);
    scaffold_->setMaxWidth(maxWidth);
    scaffold_->setCenterBody(center);
    scaffold_->setContent(content);
    scaffold_->setFooter(footer);
    // Going from step 1 to step 2 passes 2 and 1, so the bars ease. A rebuild of the same step
    // passes 1 and 1, and arriving from an unnumbered state such as the skeleton passes the step
    // twice; neither has a change to animate.
    scaffold_->setStepIndicator(step ? new AccountStepIndicator(step, lastStep_ ? lastStep_ : step, l10n) : nullptr);
    scaffold_->closeButton()->setAccessibleName(l10n.tr(texts::close));
    scaffold_->closeButton()->setToolTip(l10n.tr(texts::close));
    lastStep_ = step;
    // A step that opens puts the keyboard on its field.
    if (stepChanged || shape.step == AccountStep::email) {
        // The e-mail step takes the focus on every rebuild, not just when it opens: crossing the
        // wide limit or changing the language reparents or replaces the field, and it loses the
        // focus on the way.
        if (shape.step == AccountStep::email) emailField_->lineEdit()->setFocus(Qt::OtherFocusReason);
        if (shape.step == AccountStep::code && boxes_) boxes_->setFocus(Qt::OtherFocusReason);
    }
}

// Brings the live parts in line with the state without creating or removing widgets. It runs on
// each render, also right after build_, so it has to give the same result when called twice with
// the same state.
void PairWithAccountPage::sync_(const AccountPairingState &state) {
    const AppLocalizations &l10n = context_.texts();
    const bool busy = state.busy;
    if (notice_) {
        notice_->setVisible(state.failure.has_value());
        if (state.failure) notice_->setMessage(accountFailureText(*state.failure, l10n, webAddress_()));
    }
    // Without a configured address there is nothing to open, so the button stays hidden even when
    // the state offers the site.
    if (siteButton_) siteButton_->setVisible(state.offerSite() && !webAddress_().isEmpty());
    // Needs no null check, unlike the parts around it: the field exists in every step, parked on
    // the page when the view does not show it.
    emailField_->setEnabled(!busy);
    QString label;
    bool enabled = !busy;
    switch (state.step()) {
        case AccountStep::email:
            label = l10n.tr(texts::sendCode);
            break;
        case AccountStep::code:
            label = l10n.tr(texts::signIn);
            enabled = !busy && state.codeDigits.size() == kOwnerCodeLength;
            break;
        case AccountStep::picker: {
            const PairChoice c = choice_(state);
            label = pairButtonLabel(c, l10n);
            enabled = !busy && choiceComplete(c);
            // Until the owner types a name, the field proposes the default one.
            if (!state.typedName && registerNameField_->text() != c.typedName) {
                // The flag spans just the write, so that a change reported by the field during it
                // is not stored as the owner's own text. The comparison above skips the write when
                // the proposal is already there.
                settingName_ = true;
                registerNameField_->setText(c.typedName);
                settingName_ = false;
            }
            break;
        }
        default:
            break;
    }
    if (primary_) {
        // While busy the kit's spinner stands in for the label; the button names itself all the same.
        primary_->setText(busy ? QString() : label);
        primary_->setAccessibleName(label);
        primary_->setBusy(busy);
        primary_->setEnabled(enabled);
    }
    if (boxes_) {
        // The digits live in the state alone. Keyboard, keypad and paste change them there, and
        // the boxes merely mirror the result.
        boxes_->setValue(state.codeDigits);
        boxes_->setFocused(!busy);
        boxes_->setError(state.failure.has_value());
    }
    if (keypad_) keypad_->setEnabled(!busy);
    if (changeEmail_) changeEmail_->setEnabled(!busy);
    if (countdown_) {
        // Countdown and resend button exclude each other: at 1 second left the countdown still
        // shows, at 0 the button takes its place.
        countdown_->setVisible(state.secondsLeft >= 1);
        countdown_->setText(l10n.tr(texts::resendIn).arg(resendCountdownText(state.secondsLeft)));
    }
    if (resend_) {
        resend_->setVisible(state.secondsLeft < 1);
        resend_->setEnabled(!busy);
    }
}

// Serves both dead ends of the page. The flag selects the object name and whether the button to
// the code page is added; without it the text stands alone.
QWidget *PairWithAccountPage::buildMessage_(const QString &icon, const QString &text, bool typeTheCode) {
    auto *box = new QWidget;
    box->setObjectName(typeTheCode ? u"pair-account-unavailable"_s : u"pair-account-no-businesses"_s);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::xl);
    v->addWidget(new IconBox(icon, 72), 0, Qt::AlignHCenter);
    auto *message = mutedText(text, 17);
    message->setObjectName(u"pair-account-unavailable-text"_s);
    message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    v->addWidget(message);
    if (typeTheCode) {
        auto *button = new AppButton(context_.texts().tr(texts::typeTheCode), kFilledButton);
        button->setObjectName(u"pair-account-type-code"_s);
        connect(button, &QAbstractButton::clicked, this, [this] {
            // In place of this page.
            if (context_.nav().canPop()) context_.nav().pop();
            context_.nav().push(u"/pair/code"_s);
        });
        v->addWidget(button);
    }
    return box;
}

// Sets none of the live parts, so sync_ has no button or notice to update while the list loads.
QWidget *PairWithAccountPage::buildSkeleton_() {
    auto *box = new QWidget;
    box->setObjectName(u"pair-account-skeleton"_s);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, Space::s, 0, 0);
    v->setSpacing(Space::m);
    v->addWidget(new Skeleton(320, 34, 8));
    v->addWidget(new Skeleton(std::nullopt, 16, 6));
    v->addWidget(new Skeleton(260, 16, 6));
    v->addSpacing(Space::m);
    v->addWidget(new Skeleton(140, 12, 4));
    v->addWidget(new Skeleton(std::nullopt, 72, 14));
    v->addWidget(new Skeleton(std::nullopt, 72, 14));
    v->addSpacing(Space::m);
    v->addWidget(new Skeleton(140, 12, 4));
    v->addWidget(new Skeleton(std::nullopt, 120, 14));
    v->addStretch(1);
    return box;
}

QWidget *PairWithAccountPage::buildEmailStep_(bool wide) {
    const AppLocalizations &l10n = context_.texts();
    auto *intro = new QWidget;
    auto *left = new QVBoxLayout(intro);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(Space::xl);
    left->addWidget(new OvraMark(64, true), 0, Qt::AlignLeft);
    left->addWidget(new PairHeading(l10n.tr(texts::emailTitle), l10n.tr(texts::emailSubtitle)));

    auto *inner = new QWidget;
    auto *card = new QVBoxLayout(inner);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(Space::m);
    emailField_->setParent(nullptr);
    card->addWidget(emailField_);
    // parkFields_ hid the field explicitly, and a child hidden that way stays hidden when its
    // parent is shown. The call comes after addWidget because a widget without a parent would open
    // as a window of its own.
    emailField_->show();
    // Starts without text; sync_ fills it and decides whether it is visible before the render
    // ends.
    auto *notice = new PairNotice(QString());
    notice->setObjectName(u"pair-account-notice"_s);
    card->addWidget(notice);
    notice_ = notice;
    auto *site = new AppButton(u"open_in_new"_s, l10n.tr(texts::openSite).arg(webAddress_()), pairGhostStyle());
    site->setObjectName(u"pair-account-open-site"_s);
    connect(site, &QAbstractButton::clicked, this, [this] { openSite(); });
    card->addWidget(site, 0, Qt::AlignLeft);
    siteButton_ = site;
    auto *send = new AppButton(l10n.tr(texts::sendCode), kFilledButton);
    send->setObjectName(u"pair-account-send"_s);
    connect(send, &QAbstractButton::clicked, this, [this] { sendCode(); });
    card->addWidget(send);
    primary_ = send;
    auto *lockRow = new QHBoxLayout;
    lockRow->setSpacing(Space::s);
    lockRow->addWidget(new AppIcon(u"lock"_s, 18, [] { return AppColors::muted(); }), 0, Qt::AlignTop);
    lockRow->addWidget(mutedText(l10n.tr(texts::existingOnly), 14), 1);
    card->addLayout(lockRow);
    left->addWidget(new AppCard(inner, QMargins(Space::xl, Space::xl, Space::xl, Space::xl)));

    auto *steps = new PairStepsReceipt(l10n.tr(texts::nextTitle),
                                       {l10n.tr(texts::next1), l10n.tr(texts::next2), l10n.tr(texts::next3)});

    auto *box = new QWidget;
    box->setObjectName(u"pair-account-email-step"_s);
    if (wide) {
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Space::x3);
        // The columns share the free width 6 to 5: of 990 pixels the introduction gets 540 and the
        // steps 450, as long as their size limits allow it.
        h->addWidget(intro, 6);
        h->addWidget(steps, 5, Qt::AlignVCenter);
    } else {
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(Space::xxl);
        v->addWidget(intro);
        v->addWidget(steps);
    }
    return box;
}

QWidget *PairWithAccountPage::buildCodeStep_(const AccountPairingState &state) {
    const AppLocalizations &l10n = context_.texts();
    auto *box = new QWidget;
    box->setObjectName(u"pair-account-code-step"_s);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::l);
    // The label renders HTML, so the address and the translations are escaped before the bold tags
    // are put around them. An address typed as "a<b" becomes "a&lt;b" and shows as typed instead
    // of being read as markup.
    auto *sentTo =
        new MutedRichText(l10n.tr(texts::sentTo).toHtmlEscaped() + u" <b>"_s + state.email.trimmed().toHtmlEscaped() +
                          u"</b>. "_s + l10n.tr(texts::checkSpam).toHtmlEscaped());
    sentTo->setObjectName(u"pair-account-sent-to"_s);
    v->addWidget(new PairHeading(l10n.tr(texts::codeTitle), std::nullopt, sentTo));
    auto *change = new AppButton(l10n.tr(texts::changeEmail), pairGhostStyle());
    change->setObjectName(u"pair-account-change-email"_s);
    connect(change, &QAbstractButton::clicked, this, [this] { flow()->changeEmail(); });
    v->addWidget(change, 0, Qt::AlignLeft);
    changeEmail_ = change;
    auto *boxes = new CodeBoxes(CodeBoxes::Options{.value = state.codeDigits,
                                                   .length = kOwnerCodeLength,
                                                   .focused = true,
                                                   .error = false,
                                                   .label = l10n.tr(texts::codeLabel)});
    boxes->setObjectName(u"pair-account-code-boxes"_s);
    // The boxes hold the keyboard focus for the page, which reads the keys (see keyPressEvent).
    boxes->setFocusPolicy(Qt::StrongFocus);
    boxes->setOnTap([boxes] { boxes->setFocus(Qt::MouseFocusReason); });
    v->addWidget(boxes);
    boxes_ = boxes;
    auto *notice = new PairNotice(QString());
    notice->setObjectName(u"pair-account-notice"_s);
    v->addWidget(notice);
    notice_ = notice;
    TextStyle countdownStyle = PosType::text(TypeSize::label, 500);
    // Gives all digits the same width, so the text does not shift sideways as the seconds change.
    countdownStyle.tabularFigures = true;
    auto *countdown = new AppText(QString(), countdownStyle, &AppColors::muted);
    countdown->setObjectName(u"pair-account-countdown"_s);
    v->addWidget(countdown);
    countdown_ = countdown;
    auto *resend = new AppButton(l10n.tr(texts::resend), pairGhostStyle());
    resend->setObjectName(u"pair-account-resend"_s);
    // Goes through the same method as the first send, so the busy check and the failure text are
    // shared with it.
    connect(resend, &QAbstractButton::clicked, this, [this] { sendCode(); });
    v->addWidget(resend, 0, Qt::AlignLeft);
    resend_ = resend;
    return box;
}

QWidget *PairWithAccountPage::buildCodeFooter_(bool compact) {
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, Space::s, 0, 0);
    v->setSpacing(Space::m);
    // A short window gets shorter keys, so that the code, its notice and the countdown stay in sight.
    auto *keypad = new AmountKeypad(AmountKeypadOptions{.allowDecimal = false, .digitsOnly = true}, compact ? 42 : 52);
    keypad->setObjectName(u"pair-account-keypad"_s);
    // The keypad sends its keys to the same flow method as keyPressEvent, so both inputs follow
    // one set of rules.
    connect(keypad, &AmountKeypad::keyPressed, this, [this](const QString &key) { flow()->pressKey(key); });
    v->addWidget(keypad);
    keypad_ = keypad;
    auto *signIn = new AppButton(context_.texts().tr(texts::signIn), kFilledButton);
    signIn->setObjectName(u"pair-account-sign-in"_s);
    connect(signIn, &QAbstractButton::clicked, this, [this] { verify(); });
    v->addWidget(signIn);
    primary_ = signIn;
    return box;
}

// Lays out the businesses, then the registers of the chosen one. A tap changes just the flow's
// state; the new picker key then makes render_ build this view again with the new selection.
QWidget *PairWithAccountPage::buildPicker_(const AccountPairingState &state) {
    const AppLocalizations &l10n = context_.texts();
    const PairChoice c = choice_(state);
    auto flow = this->flow();
    auto *box = new QWidget;
    box->setObjectName(u"pair-account-picker"_s);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::m);
    v->addWidget(new PairHeading(l10n.tr(texts::pickerTitle), l10n.tr(texts::pickerSubtitle)));
    v->addSpacing(Space::s);

    // Holds c by reference, which is fine because the lambda is called just inside this method.
    // Handlers that outlive it, such as onTap below, copy the flow pointer and the id instead.
    auto businessCard = [&c, flow](const PairBusiness &business, bool tappable) {
        const bool selected = c.business && c.business->id == business.id;
        auto *inner = new QWidget;
        auto *h = new QHBoxLayout(inner);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Space::m);
        h->addWidget(new PersonAvatar(business.name, 44, std::nullopt, business.logoUrl.value_or(QString())), 0,
                     Qt::AlignVCenter);
        auto *name = inkText(business.name, 17, 600);
        name->setMaxLines(2);
        h->addWidget(name, 1, Qt::AlignVCenter);
        if (selected) h->addWidget(new AppIcon(u"check_circle"_s, 24, [] { return AppColors::accent(); }));
        AppCardOptions options;
        if (tappable) options.onTap = [flow, id = business.id] { flow->chooseBusiness(id); };
        if (selected) options.borderColor = [] { return AppColors::accentBorder(); };
        auto *card = new AppCard(inner, QMargins(Space::l, Space::m, Space::l, Space::m), options);
        card->setObjectName(u"pair-account-business-"_s + business.id);
        card->setAccessibleName(business.name);
        return card;
    };
    // With several businesses each card can be tapped. A single one is shown as plain information,
    // since there is nothing to choose.
    if (c.several) {
        v->addWidget(new SectionLabel(l10n.tr(texts::chooseTheBusiness)));
        for (const PairBusiness &b : *state.businesses) v->addWidget(businessCard(b, true));
    } else if (c.business) {
        v->addWidget(businessCard(*c.business, false));
    }

    // With several businesses and none picked yet there is no register list; it appears in the
    // rebuild after a tap on a card.
    if (c.business) {
        v->addSpacing(Space::s);
        v->addWidget(new SectionLabel(l10n.tr(texts::chooseTheRegister)));
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        bool anyInUse = false;
        for (const PairRegister &reg : c.business->registers) {
            // A register tied to a device is taken. Its row gets an empty action, which
            // RegisterRow treats as not tappable, and one such row is enough to add the hint under
            // the list.
            const bool free = !reg.deviceId;
            anyInUse = anyInUse || !free;
            auto *row =
                new RegisterRow(reg.name, registerRowSubtitle(reg, l10n), c.reg && c.reg->id == reg.id, free, QString(),
                                free ? std::function<void()>([flow, id = reg.id] { flow->chooseRegister(id); })
                                     : std::function<void()>());
            row->setObjectName(u"pair-account-register-"_s + reg.id);
            rows->addWidget(row);
            rows->addWidget(new Hairline);
        }
        auto *fresh = new RegisterRow(l10n.tr(texts::newRegister), l10n.tr(texts::createdWhenPaired), c.createNew, true,
                                      u"add"_s, [flow] { flow->chooseNewRegister(); });
        fresh->setObjectName(u"pair-account-register-new"_s);
        rows->addWidget(fresh);
        if (c.createNew) {
            auto *nameBox = new QWidget;
            auto *nameLayout = new QVBoxLayout(nameBox);
            nameLayout->setContentsMargins(Space::l, Space::xs, Space::l, Space::l);
            // The name field is borrowed for this row and otherwise stays parked on the page, so
            // its text survives a switch to an existing register and back. sync_ puts the default
            // name in after the build.
            registerNameField_->setParent(nullptr);
            nameLayout->addWidget(registerNameField_);
            registerNameField_->show();
            rows->addWidget(nameBox);
        }
        v->addWidget(new AppCard(list, QMargins(0, Space::xs, 0, Space::xs)));
        if (anyInUse) {
            auto *hint = mutedText(l10n.tr(texts::inUseHint), 14);
            hint->setObjectName(u"pair-account-in-use-hint"_s);
            v->addWidget(hint);
        }
    }
    v->addSpacing(Space::s);
    auto *owner = mutedText(l10n.tr(texts::signedInAsOwner), 14);
    owner->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    v->addWidget(owner);
    v->addStretch(1);
    return box;
}

QWidget *PairWithAccountPage::buildPickerFooter_() {
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, Space::s, 0, 0);
    v->setSpacing(Space::m);
    auto *notice = new PairNotice(QString());
    notice->setObjectName(u"pair-account-notice"_s);
    v->addWidget(notice);
    notice_ = notice;
    // Created without a label, because the wording depends on the current choice; sync_ sets it in
    // the same render.
    auto *pairButton = new AppButton(QString(), kFilledButton);
    pairButton->setObjectName(u"pair-account-pair"_s);
    connect(pairButton, &QAbstractButton::clicked, this, [this] { pair(); });
    v->addWidget(pairButton);
    primary_ = pairButton;
    return box;
}

void PairWithAccountPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void PairWithAccountPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Asks for a render on each size change, but the shape stays equal until a limit is crossed.
    // Going from 1000 to 950 wide rebuilds nothing, while going from 950 to 880 in the e-mail step
    // switches to one column.
    screen_->schedule();
}

}  // namespace ovra
