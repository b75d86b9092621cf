#include "features/pair_account/pair_with_account_page.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/data/pos_repository.h"
#include "core/owner_auth/owner_auth.h"
#include "core/router/router_nav.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/ui_rules/phone_keys.h"
#include "features/pair_account/pair_account_rules.h"
#include "features/pairing/pair_flow.h"
#include "features/pairing/pair_pieces.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

constexpr int kWideWindow = 900;
constexpr int kNarrowWidth = 520;
constexpr int kWideWidth = 1040;

// A text that wraps to its width, in muted or ink.
AppText *mutedText(const QString &text, double size, int weight = 400) {
    auto *t = new AppText(text, PosType::text(size, weight), &AppColors::muted);
    t->setMaxLines(0);
    return t;
}

AppText *inkText(const QString &text, double size, int weight = 400) {
    auto *t = new AppText(text, PosType::text(size, weight), &AppColors::ink);
    t->setMaxLines(0);
    return t;
}

// "Step <n> of 2" over two short bars; a bar is accent up to the step, else line, and a change of colour
// eases in over 210 ms.
class StepIndicator final : public QWidget {
public:
    StepIndicator(int step, int fromStep, const AppLocalizations &l10n) : step_(step), from_(fromStep) {
        setObjectName(u"pair-account-step"_s);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        auto *caption =
            new AppText(l10n.pick(u"Step %1 of 2"_s, u"Paso %1 de 2"_s).arg(step).toUpper(), TextRole::caps);
        caption->setObjectName(u"pair-account-step-caption"_s);
        caption->setLayoutOptions(TextLayoutOptions{.alignment = Qt::AlignRight | Qt::AlignVCenter});
        v->addWidget(caption, 0, Qt::AlignRight);
        auto *bars = new QWidget;
        bars->setFixedSize(2 * kBar + kGap, 4);
        v->addWidget(bars, 0, Qt::AlignRight);
        bars_ = bars;
        bars->installEventFilter(this);
        anim_.setStartValue(0.0);
        anim_.setEndValue(1.0);
        anim_.setEasingCurve(curves::easeOutQuintCurve());
        anim_.setDuration(std::max(1, motionDuration(210)));
        connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            t_ = v.toDouble();
            bars_->update();
        });
        if (motionDuration(210) > 0 && from_ != step_)
            anim_.start();
        else
            t_ = 1;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != bars_ || event->type() != QEvent::Paint) return false;
        QPainter p(bars_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int k = 1; k <= 2; ++k) {
            const QColor from = k <= from_ ? AppColors::accent() : AppColors::line();
            const QColor to = k <= step_ ? AppColors::accent() : AppColors::line();
            const QColor c = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t_,
                                              from.greenF() + (to.greenF() - from.greenF()) * t_,
                                              from.blueF() + (to.blueF() - from.blueF()) * t_);
            p.setBrush(c);
            p.drawRoundedRect(QRectF((k - 1) * (kBar + kGap), 0, kBar, 4), 2, 2);
        }
        return true;
    }

private:
    static constexpr int kBar = 28;
    static constexpr int kGap = 6;
    int step_;
    int from_;
    double t_ = 0;
    QWidget *bars_;
    QVariantAnimation anim_{this};
};

// A text in muted whose one part is bold (the e-mail the code went to). The colour is looked up at paint time.
class MutedRichText final : public QLabel {
public:
    explicit MutedRichText(const QString &html) : QLabel(html) {
        setTextFormat(Qt::RichText);
        setWordWrap(true);
        setFont(PosType::text(16).font());
        setTextInteractionFlags(Qt::NoTextInteraction);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        const QColor muted = AppColors::muted();
        if (palette().color(QPalette::WindowText) != muted) {
            QPalette p = palette();
            p.setColor(QPalette::WindowText, muted);
            p.setColor(QPalette::Text, muted);
            setPalette(p);
        }
        QLabel::paintEvent(event);
    }
};

// A row of the register list: radio dot, optional icon, title over subtitle, a lock at the end when the
// register is taken. Without a tap action it is drawn at 60 % and does nothing.
class RegisterRow final : public QWidget {
public:
    RegisterRow(const QString &title, const QString &subtitle, bool selected, bool free, const QString &icon,
                std::function<void()> onTap)
        : onTap_(std::move(onTap)) {
        setAccessibleName(title + u". "_s + subtitle);
        setEnabled(true);
        setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(16, 12, 16, 12);
        h->setSpacing(12);
        auto *dot = new PosRadioDot;
        dot->setSelected(selected);
        h->addWidget(dot, 0, Qt::AlignVCenter);
        if (!icon.isEmpty()) h->addWidget(new AppIcon(icon, 22, [] { return AppColors::ink(); }), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *t = inkText(title, 16, selected ? 700 : 500);
        t->setLayoutOptions(TextLayoutOptions{.maxLines = 1});
        texts->addWidget(t);
        const bool freeLook = free && icon.isEmpty();
        auto *s =
            freeLook ? new AppText(subtitle, PosType::text(14, 500), &AppColors::success) : mutedText(subtitle, 14);
        s->setLayoutOptions(TextLayoutOptions{.maxLines = 1});
        texts->addWidget(s);
        h->addLayout(texts, 1);
        if (!free) h->addWidget(new AppIcon(u"lock"_s, 20, [] { return AppColors::muted(); }), 0, Qt::AlignVCenter);
        if (!onTap_) {
            auto *fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.6);
            setGraphicsEffect(fade);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
    }

private:
    std::function<void()> onTap_;
};

}  // namespace

PairWithAccountPage::PairWithAccountPage(PairWithAccountDeps deps, QWidget *parent)
    : QWidget(parent), deps_(std::move(deps)) {
    setObjectName(u"page-PairWithAccountPage"_s);
    auth_ = deps_.scope.read(ownerAuthProvider);
    repository_ = deps_.scope.read(repositoryProvider);
    config_ = deps_.scope.read(appConfigProvider);
    if (!deps_.openUrl) deps_.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scaffold_ = new PairScaffold(PairScaffoldOptions{.content = new QWidget, .onClose = [this] { closePage(); }});
    layout->addWidget(scaffold_);

    // Start-up: every new sign-in the service reports is adopted; a session still alive skips the sign-in.
    connect(auth_.get(), &OwnerAuth::tokens, this, [this](const QString &token) {
        // A code checked on this page adopts its own token and reports its own failures.
        if (busy_) return;
        detach(adoptFromService_(token), u"Owner sign-in"_s);
    });
    connect(auth_.get(), &OwnerAuth::availableChanged, this, [this] { render_(); });
    if (const auto token = auth_->currentToken()) {
        loading_ = true;
        QTimer::singleShot(0, this, [this, t = *token] { detach(adoptFromService_(t), u"Owner sign-in"_s); });
    }

    bindTexts(this, [this](const AppLocalizations &l10n) {
        makeFields_(l10n);
        render_(/*rebuild=*/true);
    });
}

PairWithAccountPage::~PairWithAccountPage() {
    countdownTimer_.cancel();
}

void PairWithAccountPage::makeFields_(const AppLocalizations &l10n) {
    // The fields carry their labels in the language in force: a new language makes them anew, text kept.
    const QString email = emailField_ ? emailField_->text() : QString();
    const QString name = registerNameField_ ? registerNameField_->text() : QString();
    parkFields_();
    for (PosTextField *old : {emailField_, registerNameField_})
        if (old) old->deleteLater();
    emailField_ = new PosTextField(PosTextFieldOptions{.label = l10n.pick(u"Owner's email"_s, u"Correo del dueño"_s),
                                                       .onChanged =
                                                           [this](const QString &) {
                                                               if (!error_ && !offerSite_) return;
                                                               error_.reset();
                                                               offerSite_ = false;
                                                               sync_();
                                                           },
                                                       .onSubmitted = [this](const QString &) { sendCode(); },
                                                       .autocorrect = false});
    emailField_->setObjectName(u"pair-account-email"_s);
    emailField_->setParent(this);
    emailField_->hide();
    emailField_->setText(email);
    registerNameField_ = new PosTextField(PosTextFieldOptions{
        .label = l10n.pick(u"Register name"_s, u"Nombre de la caja"_s), .onChanged = [this](const QString &) {
            if (settingName_) return;
            nameEdited_ = true;
            sync_();
        }});
    registerNameField_->setObjectName(u"pair-account-register-name"_s);
    registerNameField_->setParent(this);
    registerNameField_->hide();
    settingName_ = true;
    registerNameField_->setText(name);
    settingName_ = false;
}

// ---- reading the state ----

const AppLocalizations &PairWithAccountPage::l10n_() const {
    if (const RootNavigator *navigator = RootNavigator::of(this)) return navigator->localizations();
    static const auto english = lookupAppLocalizations(u"en"_s);
    return *english;
}

bool PairWithAccountPage::wide_() const {
    const QWidget *w = window();
    return (w ? w->width() : width()) >= kWideWindow;
}

QString PairWithAccountPage::webAddress_() const {
    return config_.webUrl;
}

PairChoice PairWithAccountPage::resolve_(bool withTypedName) const {
    if (!businesses_) return {};
    const AppLocalizations &l10n = l10n_();
    return resolvePairChoice(
        *businesses_, businessId_, newRegister_, registerId_, [&l10n](int n) { return l10n.registerDefaultName(n); },
        withTypedName && nameEdited_ ? std::optional<QString>(registerNameField_->text()) : std::nullopt);
}

PairChoice PairWithAccountPage::choice() const {
    return resolve_(true);
}

PairWithAccountPage::View PairWithAccountPage::wanted_() const {
    if (!auth_->available()) return View::unavailable;
    if (loading_ && !businesses_) return View::skeleton;
    if (!businesses_) return codeSent_ ? View::code : View::email;
    if (businesses_->empty()) return View::noBusinesses;
    return View::picker;
}

QString PairWithAccountPage::authError_(std::exception_ptr error) const {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return describeError(e, l10n_());
    } catch (...) {
    }
    return l10n_().pick(u"We couldn't sign you in. Check the code and try again."_s,
                        u"No pudimos entrar. Revisa el código e inténtalo de nuevo."_s);
}

// ---- actions ----

void PairWithAccountPage::sendCode() {
    if (busy_ || !emailField_) return;
    detach(sendCode_(), u"Sending the owner's code"_s);
}

void PairWithAccountPage::verify() {
    if (busy_ || !emailField_ || codeDigits_.size() != kOwnerCodeLength) return;
    detach(verify_(), u"Checking the owner's code"_s);
}

void PairWithAccountPage::changeEmail() {
    if (busy_) return;
    countdownTimer_.cancel();
    codeSent_ = false;
    codeDigits_.clear();
    error_.reset();
    offerSite_ = false;
    secondsLeft_ = 0;
    render_();
}

void PairWithAccountPage::pressKey(const QString &key) {
    if (busy_) return;
    codeDigits_ = applyPhoneKey(codeDigits_, key, kOwnerCodeLength);
    error_.reset();
    sync_();
}

void PairWithAccountPage::chooseBusiness(const QString &businessId) {
    businessId_ = businessId;
    registerId_.reset();
    newRegister_ = false;
    syncName_();
    render_();
}

void PairWithAccountPage::chooseRegister(const QString &registerId) {
    registerId_ = registerId;
    newRegister_ = false;
    render_();
}

void PairWithAccountPage::chooseNewRegister() {
    newRegister_ = true;
    registerId_.reset();
    syncName_();
    render_();
}

void PairWithAccountPage::pair() {
    const PairChoice c = choice();
    if (busy_ || !choiceComplete(c) || !ownerToken_) return;
    detach(pair_(c), u"Pairing with the owner's account"_s);
}

void PairWithAccountPage::closePage() {
    if (deps_.nav.canPop())
        deps_.nav.pop();
    else
        deps_.nav.go(u"/pair"_s);
}

void PairWithAccountPage::openOvra() {
    // Only a web address is opened, whatever the setting holds.
    const QUrl url = QUrl::fromUserInput(webAddress_());
    const bool web = url.isValid() && (url.scheme() == u"https"_s || url.scheme() == u"http"_s);
    if (web && deps_.openUrl(url)) return;
    error_ = l10n_().pick(u"We couldn't sign you in. Check the code and try again."_s,
                          u"No pudimos entrar. Revisa el código e inténtalo de nuevo."_s);
    offerSite_ = false;
    sync_();
}

void PairWithAccountPage::startCountdown_() {
    countdownTimer_.cancel();
    secondsLeft_ = kResendSeconds;
    countdownTimer_ = deps_.clock.repeating(std::chrono::seconds(1), this, [this] {
        secondsLeft_ = std::clamp(secondsLeft_ - 1, 0, kResendSeconds);
        if (secondsLeft_ == 0) countdownTimer_.cancel();
        sync_();
    });
}

void PairWithAccountPage::syncName_() {
    if (!businesses_ || nameEdited_) return;
    const PairChoice c = resolve_(false);
    settingName_ = true;
    registerNameField_->setText(c.business ? c.typedName : QString());
    settingName_ = false;
}

QCoro::Task<> PairWithAccountPage::sendCode_() {
    QPointer<PairWithAccountPage> self = this;
    const QString email = emailField_->text().trimmed();
    if (!isOwnerEmail(email)) {
        error_ = l10n_().pick(u"Type a valid email."_s, u"Escribe un correo válido."_s);
        offerSite_ = false;
        sync_();
        co_return;
    }
    busy_ = true;
    error_.reset();
    offerSite_ = false;
    render_();
    const std::shared_ptr<OwnerAuth> auth = auth_;
    std::exception_ptr failure;
    try {
        QCoro::Task<> sending = auth->sendCode(email);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (!failure) {
        codeSent_ = true;
        codeDigits_.clear();
        startCountdown_();
    } else {
        try {
            std::rethrow_exception(failure);
        } catch (const NoOvraAccountException &) {
            const AppLocalizations &l10n = l10n_();
            error_ = l10n.pick(u"There is no Ovra account with that email. Create it at "_s,
                               u"No hay una cuenta de Ovra con ese correo. Créala en "_s) +
                     webAddress_() + l10n.pick(u" and come back"_s, u" y vuelve"_s);
            offerSite_ = true;
        } catch (...) {
            error_ = authError_(failure);
        }
    }
    busy_ = false;
    render_();
}

QCoro::Task<> PairWithAccountPage::verify_() {
    QPointer<PairWithAccountPage> self = this;
    busy_ = true;
    error_.reset();
    sync_();
    const std::shared_ptr<OwnerAuth> auth = auth_;
    const QString email = emailField_->text().trimmed();
    const QString code = codeDigits_;
    std::exception_ptr failure;
    try {
        QCoro::Task<QString> verifying = auth->verifyCode(email, code);
        const QString token = co_await std::move(verifying);
        if (!self) co_return;
        loading_ = true;
        render_();
        QCoro::Task<> adopting = adoptToken_(token);
        co_await std::move(adopting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) error_ = authError_(failure);
    busy_ = false;
    render_();
}

QCoro::Task<> PairWithAccountPage::adoptToken_(QString token) {
    if (ownerToken_ == token) co_return;
    ownerToken_ = token;
    QCoro::Task<> loading = loadBusinesses_();
    co_await std::move(loading);
}

QCoro::Task<> PairWithAccountPage::adoptFromService_(QString token) {
    QPointer<PairWithAccountPage> self = this;
    try {
        QCoro::Task<> adopting = adoptToken_(token);
        co_await std::move(adopting);
    } catch (...) {
        // A token the service reported by itself: a malformed list just returns to the step shown, quietly.
    }
    if (!self) co_return;
    loading_ = false;
    render_();
}

QCoro::Task<> PairWithAccountPage::loadBusinesses_() {
    QPointer<PairWithAccountPage> self = this;
    loading_ = true;
    error_.reset();
    render_();
    const std::shared_ptr<PosRepository> repository = repository_;
    const QString token = ownerToken_.value_or(QString());
    std::exception_ptr failure;
    std::vector<PairBusiness> list;
    try {
        QCoro::Task<std::vector<PairBusiness>> fetching = repository->pairBusinesses(token);
        list = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    loading_ = false;
    if (!failure) {
        businesses_ = std::move(list);
        syncName_();
        render_();
        co_return;
    }
    // A failed list drops the token, so the same token reported again is loaded again.
    ownerToken_.reset();
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        error_ = e.code() == u"FORBIDDEN"_s
                     ? l10n_().pick(u"Only the owner can pair a device with their account."_s,
                                    u"Solo el dueño puede emparejar un dispositivo con su cuenta."_s)
                     : describeError(e, l10n_());
        render_();
        co_return;
    } catch (...) {
    }
    render_();
    std::rethrow_exception(failure);
}

QCoro::Task<> PairWithAccountPage::pair_(PairChoice choice) {
    QPointer<PairWithAccountPage> self = this;
    busy_ = true;
    error_.reset();
    sync_();
    const std::shared_ptr<PosRepository> repository = repository_;
    const std::shared_ptr<OwnerAuth> auth = auth_;
    Scope &scope = deps_.scope;
    const PairView view{this, &deps_.nav};
    const QString token = *ownerToken_;
    std::exception_ptr failure;
    try {
        QCoro::Task<PairResult> pairing =
            repository->pairWithAccount(token, choice.business->id, pairedDeviceName(choice), std::nullopt,
                                        choice.reg ? std::optional<QString>(choice.reg->id) : std::nullopt,
                                        choice.createNew ? std::optional<QString>(choice.typedName) : std::nullopt);
        PairResult result = co_await std::move(pairing);
        // The server has issued this device's secret and will not issue it again: the reply is kept even when
        // the page was closed meanwhile (the pairing flow then skips the success page).
        QCoro::Task<> completing = completePairing(view, scope, std::move(result));
        co_await std::move(completing);
        // The owner's session was only for this: it ends on this device now.
        detach(auth->signOutLocal(), u"Owner sign-out"_s);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure) co_return;
    busy_ = false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        error_ = e.code() == u"FORBIDDEN"_s
                     ? l10n_().pick(u"Only the owner can pair a device with their account."_s,
                                    u"Solo el dueño puede emparejar un dispositivo con su cuenta."_s)
                     : describeError(e, l10n_());
    } catch (...) {
        error_ = describeError(failure, l10n_());
    }
    sync_();
}

// ---- views ----

void PairWithAccountPage::parkFields_() {
    for (PosTextField *field : {emailField_, registerNameField_}) {
        if (!field || field->parentWidget() == this) continue;
        field->hide();
        field->setParent(this);
    }
}

void PairWithAccountPage::render_(bool rebuild) {
    if (!RootNavigator::of(this)) return;  // texts are not known yet: the first binding builds
    const View want = wanted_();
    const bool wideNow = wide_();
    QString key;
    if (want == View::picker) {
        const PairChoice c = resolve_(false);
        key = u"%1|%2|%3|%4|%5"_s.arg(c.business ? c.business->id : QString(), c.reg ? c.reg->id : QString())
                  .arg(c.createNew)
                  .arg(c.several)
                  .arg(businesses_->size());
    }
    if (rebuild || want != shown_ || (want == View::email && wideNow != shownWide_) ||
        (want == View::picker && key != pickerKey_)) {
        pickerKey_ = key;
        shownWide_ = wideNow;
        build_(want);
    }
    sync_();
}

void PairWithAccountPage::build_(View view) {
    const AppLocalizations &l10n = l10n_();
    const bool hadFocus = emailField_ && emailField_->lineEdit() && emailField_->lineEdit()->hasFocus();
    parkFields_();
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
    int step = 0;
    int maxWidth = kNarrowWidth;
    bool center = true;
    switch (view) {
        case View::none:
        case View::unavailable:
            content = buildUnavailable_(u"cloud_off"_s,
                                        l10n.pick(u"Sign-in with a Ovra account is not set up in this build. Use a "
                                                  u"pairing code."_s,
                                                  u"Entrar con cuenta de Ovra no está configurado en esta versión. "
                                                  u"Usa un código."_s),
                                        true);
            break;
        case View::skeleton:
            content = buildSkeleton_();
            center = false;
            break;
        case View::email:
            content = buildEmailStep_();
            step = 1;
            if (shownWide_) maxWidth = kWideWidth;
            break;
        case View::code:
            content = buildCodeStep_();
            footer = buildCodeFooter_();
            step = 2;
            break;
        case View::noBusinesses:
            content = buildUnavailable_(u"storefront"_s,
                                        l10n.pick(u"This account owns no businesses yet. Create one in Ovra first."_s,
                                                  u"Esta cuenta aún no tiene negocios. Crea uno en Ovra primero."_s),
                                        false);
            break;
        case View::picker:
            content = buildPicker_();
            footer = buildPickerFooter_();
            center = false;
            break;
    }
    shown_ = view == View::none ? View::unavailable : view;
    scaffold_->setMaxWidth(maxWidth);
    scaffold_->setCenterBody(center);
    scaffold_->setContent(content);
    scaffold_->setFooter(footer);
    scaffold_->setStepIndicator(step ? stepIndicator_(step) : nullptr);
    lastStep_ = step;
    if (hadFocus && view == View::email) emailField_->lineEdit()->setFocus();
}

QWidget *PairWithAccountPage::stepIndicator_(int step) {
    return new StepIndicator(step, lastStep_ ? lastStep_ : step, l10n_());
}

QWidget *PairWithAccountPage::buildUnavailable_(const QString &icon, const QString &text, bool withButton) {
    auto *box = new QWidget;
    box->setObjectName(withButton ? u"pair-account-unavailable"_s : u"pair-account-no-businesses"_s);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(20);
    auto *circle = new IconBox(icon, 72);
    v->addWidget(circle, 0, Qt::AlignHCenter);
    auto *message = mutedText(text, 17);
    message->setObjectName(u"pair-account-unavailable-text"_s);
    message->setLayoutOptions(TextLayoutOptions{.maxLines = 0, .alignment = Qt::AlignHCenter | Qt::AlignTop});
    v->addWidget(message);
    if (withButton) {
        auto *button = new AppButton(l10n_().pick(u"Type the code"_s, u"Escribir el código"_s), kFilledButton);
        button->setObjectName(u"pair-account-type-code"_s);
        connect(button, &QAbstractButton::clicked, this, [this] {
            // In place of this page.
            if (deps_.nav.canPop()) deps_.nav.pop();
            deps_.nav.push(u"/pair/code"_s);
        });
        v->addWidget(button);
    }
    return box;
}

QWidget *PairWithAccountPage::buildSkeleton_() {
    auto *box = new QWidget;
    box->setObjectName(u"pair-account-skeleton"_s);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(12);
    v->addWidget(new Skeleton(320, 34, 8));
    v->addWidget(new Skeleton(std::nullopt, 16, 6));
    v->addWidget(new Skeleton(260, 16, 6));
    v->addSpacing(12);
    v->addWidget(new Skeleton(140, 12, 4));
    v->addWidget(new Skeleton(std::nullopt, 72, 14));
    v->addWidget(new Skeleton(std::nullopt, 72, 14));
    v->addSpacing(12);
    v->addWidget(new Skeleton(140, 12, 4));
    v->addWidget(new Skeleton(std::nullopt, 120, 14));
    v->addStretch(1);
    return box;
}

QWidget *PairWithAccountPage::buildEmailStep_() {
    const AppLocalizations &l10n = l10n_();
    auto *intro = new QWidget;
    auto *left = new QVBoxLayout(intro);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(20);
    left->addWidget(new OvraMark(64, true), 0, Qt::AlignLeft);
    left->addWidget(new PairHeading(l10n.pick(u"Sign in with your Ovra account"_s, u"Entra con tu cuenta de Ovra"_s),
                                    l10n.pick(u"For the business owner"_s, u"Para el dueño del negocio"_s)));

    auto *inner = new QWidget;
    auto *card = new QVBoxLayout(inner);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(14);
    emailField_->setParent(nullptr);
    card->addWidget(emailField_);
    emailField_->show();
    auto *notice = new PairNotice(QString());
    notice->setObjectName(u"pair-account-notice"_s);
    card->addWidget(notice);
    notice_ = notice;
    auto *site = new AppButton(u"open_in_new"_s, l10n.pick(u"Open "_s, u"Abrir "_s) + webAddress_(), pairGhostStyle());
    site->setObjectName(u"pair-account-open-site"_s);
    connect(site, &QAbstractButton::clicked, this, [this] { openOvra(); });
    card->addWidget(site, 0, Qt::AlignLeft);
    siteButton_ = site;
    auto *send = new AppButton(l10n.pick(u"Email me the code"_s, u"Enviarme el código"_s), kFilledButton);
    send->setObjectName(u"pair-account-send"_s);
    connect(send, &QAbstractButton::clicked, this, [this] { sendCode(); });
    card->addWidget(send);
    primary_ = send;
    auto *lockRow = new QHBoxLayout;
    lockRow->setSpacing(8);
    lockRow->addWidget(new AppIcon(u"lock"_s, 18, [] { return AppColors::muted(); }), 0, Qt::AlignTop);
    auto *lockText = mutedText(l10n.pick(u"You can only sign in with an account that already exists. Accounts are "
                                         u"not created here."_s,
                                         u"Solo entras con una cuenta que ya existe. Aquí no se crean cuentas."_s),
                               14);
    lockRow->addWidget(lockText, 1);
    card->addLayout(lockRow);
    left->addWidget(new AppCard(inner, QMargins(20, 20, 20, 20)));

    auto *steps =
        new PairStepsReceipt(l10n.pick(u"What happens next"_s, u"Qué pasa después"_s),
                             {l10n.pick(u"A code arrives in your email"_s, u"Te llega un código a tu correo"_s),
                              l10n.pick(u"You pick your business and register"_s, u"Eliges tu negocio y la caja"_s),
                              l10n.pick(u"Your team signs in with their PIN"_s, u"Tu equipo entra con su PIN"_s)});

    auto *box = new QWidget;
    box->setObjectName(u"pair-account-email-step"_s);
    if (shownWide_) {
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(40);
        h->addWidget(intro, 6);
        h->addWidget(steps, 5, Qt::AlignVCenter);
    } else {
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(24);
        v->addWidget(intro);
        v->addWidget(steps);
    }
    return box;
}

QWidget *PairWithAccountPage::buildCodeStep_() {
    const AppLocalizations &l10n = l10n_();
    auto *box = new QWidget;
    box->setObjectName(u"pair-account-code-step"_s);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    const QString email = emailField_->text().trimmed();
    auto *sentTo = new MutedRichText(
        l10n.pick(u"We sent an 8-digit code to"_s, u"Te enviamos un código de 8 dígitos a"_s).toHtmlEscaped() +
        u" <b>"_s + email.toHtmlEscaped() + u"</b>. "_s +
        l10n.pick(u"If you don't see it, check your spam folder."_s, u"Si no lo ves, mira en el spam."_s)
            .toHtmlEscaped());
    sentTo->setObjectName(u"pair-account-sent-to"_s);
    v->addWidget(new PairHeading(l10n.pick(u"Check your email"_s, u"Revisa tu correo"_s), std::nullopt, sentTo));
    auto *change = new AppButton(l10n.pick(u"Change email"_s, u"Cambiar correo"_s), pairGhostStyle());
    change->setObjectName(u"pair-account-change-email"_s);
    connect(change, &QAbstractButton::clicked, this, [this] { changeEmail(); });
    v->addWidget(change, 0, Qt::AlignLeft);
    changeEmail_ = change;
    auto *boxes = new CodeBoxes(CodeBoxes::Options{.value = codeDigits_,
                                                   .length = kOwnerCodeLength,
                                                   .focused = true,
                                                   .error = false,
                                                   .label = l10n.pick(u"Access code"_s, u"Código de acceso"_s)});
    boxes->setObjectName(u"pair-account-code-boxes"_s);
    v->addWidget(boxes);
    boxes_ = boxes;
    auto *notice = new PairNotice(QString());
    notice->setObjectName(u"pair-account-notice"_s);
    v->addWidget(notice);
    notice_ = notice;
    TextStyle countdownStyle = PosType::text(15, 500);
    countdownStyle.tabularFigures = true;
    auto *countdown = new AppText(QString(), countdownStyle, &AppColors::muted);
    countdown->setMaxLines(0);
    countdown->setObjectName(u"pair-account-countdown"_s);
    v->addWidget(countdown);
    countdown_ = countdown;
    auto *resend = new AppButton(l10n.pick(u"Resend code"_s, u"Reenviar código"_s), pairGhostStyle());
    resend->setObjectName(u"pair-account-resend"_s);
    connect(resend, &QAbstractButton::clicked, this, [this] { sendCode(); });
    v->addWidget(resend, 0, Qt::AlignLeft);
    resend_ = resend;
    return box;
}

QWidget *PairWithAccountPage::buildCodeFooter_() {
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(12);
    auto *keypad = new AmountKeypad(AmountKeypadOptions{.allowDecimal = false, .digitsOnly = true}, 52);
    keypad->setObjectName(u"pair-account-keypad"_s);
    connect(keypad, &AmountKeypad::keyPressed, this, [this](const QString &key) { pressKey(key); });
    v->addWidget(keypad);
    keypad_ = keypad;
    auto *signIn = new AppButton(l10n_().pick(u"Sign in"_s, u"Entrar"_s), kFilledButton);
    signIn->setObjectName(u"pair-account-sign-in"_s);
    connect(signIn, &QAbstractButton::clicked, this, [this] { verify(); });
    v->addWidget(signIn);
    primary_ = signIn;
    return box;
}

QWidget *PairWithAccountPage::buildPicker_() {
    const AppLocalizations &l10n = l10n_();
    const PairChoice c = resolve_(false);
    auto *box = new QWidget;
    box->setObjectName(u"pair-account-picker"_s);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(new PairHeading(l10n.pick(u"Choose business and register"_s, u"Elige negocio y caja"_s),
                                 l10n.pick(u"This device will be tied to the register you choose."_s,
                                           u"Este dispositivo quedará ligado a la caja que elijas."_s)));
    v->addSpacing(8);

    auto businessCard = [this, &c](const PairBusiness &business, bool tappable) {
        const bool selected = c.business && c.business->id == business.id;
        auto *inner = new QWidget;
        auto *h = new QHBoxLayout(inner);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(14);
        h->addWidget(new PersonAvatar(business.name, 44, std::nullopt, business.logoUrl.value_or(QString())), 0,
                     Qt::AlignVCenter);
        auto *name = inkText(business.name, 17, 600);
        name->setLayoutOptions(TextLayoutOptions{.maxLines = 2});
        h->addWidget(name, 1, Qt::AlignVCenter);
        if (selected) h->addWidget(new AppIcon(u"check_circle"_s, 24, [] { return AppColors::accent(); }));
        AppCardOptions options;
        if (tappable) options.onTap = [this, id = business.id] { chooseBusiness(id); };
        if (selected) options.borderColor = [] { return AppColors::accentBorder(); };
        auto *card = new AppCard(inner, QMargins(16, 14, 16, 14), options);
        card->setObjectName(u"pair-account-business-"_s + business.id);
        card->setAccessibleName(business.name);
        card->setEnabled(true);
        return card;
    };
    if (c.several) {
        v->addWidget(new SectionLabel(l10n.pick(u"Choose the business"_s, u"Elige el negocio"_s)));
        for (const PairBusiness &b : *businesses_) v->addWidget(businessCard(b, true));
    } else if (c.business) {
        v->addWidget(businessCard(*c.business, false));
    }

    if (c.business) {
        v->addSpacing(8);
        v->addWidget(new SectionLabel(l10n.pick(u"Choose the register"_s, u"Elige la caja"_s)));
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        bool anyInUse = false;
        for (const PairRegister &reg : c.business->registers) {
            const bool free = !reg.deviceId;
            anyInUse = anyInUse || !free;
            auto *row = new RegisterRow(
                reg.name, registerRowSubtitle(reg, l10n), c.reg && c.reg->id == reg.id, free, QString(),
                free ? std::function<void()>([this, id = reg.id] { chooseRegister(id); }) : std::function<void()>());
            row->setObjectName(u"pair-account-register-"_s + reg.id);
            rows->addWidget(row);
            rows->addWidget(new Hairline);
        }
        auto *fresh = new RegisterRow(l10n.pick(u"New register"_s, u"Nueva caja"_s),
                                      l10n.pick(u"Created when you pair"_s, u"Se crea al emparejar"_s), c.createNew,
                                      true, u"add"_s, [this] { chooseNewRegister(); });
        fresh->setObjectName(u"pair-account-register-new"_s);
        rows->addWidget(fresh);
        if (c.createNew) {
            auto *nameBox = new QWidget;
            auto *nameLayout = new QVBoxLayout(nameBox);
            nameLayout->setContentsMargins(16, 4, 16, 16);
            registerNameField_->setParent(nullptr);
            nameLayout->addWidget(registerNameField_);
            registerNameField_->show();
            rows->addWidget(nameBox);
        }
        v->addWidget(new AppCard(list, QMargins(0, 4, 0, 4)));
        if (anyInUse) {
            auto *hint = mutedText(l10n.pick(u"To use a register that is in use, unpair its device in Ovra first."_s,
                                             u"Para usar una caja en uso, desempareja primero su dispositivo en "
                                             u"Ovra."_s),
                                   14);
            hint->setObjectName(u"pair-account-in-use-hint"_s);
            v->addWidget(hint);
        }
    }
    v->addSpacing(8);
    auto *owner = mutedText(l10n.pick(u"Signed in as owner"_s, u"Dueño con sesión abierta"_s), 14);
    owner->setLayoutOptions(TextLayoutOptions{.maxLines = 0, .alignment = Qt::AlignHCenter | Qt::AlignTop});
    v->addWidget(owner);
    v->addStretch(1);
    return box;
}

QWidget *PairWithAccountPage::buildPickerFooter_() {
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 8, 0, 0);
    v->setSpacing(12);
    auto *notice = new PairNotice(QString());
    notice->setObjectName(u"pair-account-notice"_s);
    v->addWidget(notice);
    notice_ = notice;
    auto *pairButton = new AppButton(QString(), kFilledButton);
    pairButton->setObjectName(u"pair-account-pair"_s);
    connect(pairButton, &QAbstractButton::clicked, this, [this] { pair(); });
    v->addWidget(pairButton);
    primary_ = pairButton;
    return box;
}

void PairWithAccountPage::sync_() {
    if (shown_ == View::none || !RootNavigator::of(this)) return;
    if (wanted_() != shown_) {
        render_();
        return;
    }
    const AppLocalizations &l10n = l10n_();
    if (notice_) {
        notice_->setVisible(error_.has_value());
        if (error_) notice_->setMessage(*error_);
    }
    if (siteButton_) siteButton_->setVisible(error_.has_value() && offerSite_ && !webAddress_().isEmpty());
    emailField_->setEnabled(!busy_);
    QString label;
    bool enabled = !busy_;
    switch (shown_) {
        case View::email:
            label = l10n.pick(u"Email me the code"_s, u"Enviarme el código"_s);
            break;
        case View::code:
            label = l10n.pick(u"Sign in"_s, u"Entrar"_s);
            enabled = !busy_ && codeDigits_.size() == kOwnerCodeLength;
            break;
        case View::picker: {
            const PairChoice c = choice();
            label = pairButtonLabel(c, l10n);
            enabled = !busy_ && choiceComplete(c);
            break;
        }
        default:
            break;
    }
    if (primary_) {
        primary_->setText(busy_ ? QString() : label);
        primary_->setAccessibleName(label);
        primary_->setEnabled(enabled);
        primary_->setBusy(busy_);
    }
    if (boxes_) {
        boxes_->setValue(codeDigits_);
        boxes_->setFocused(!busy_);
        boxes_->setError(error_.has_value());
    }
    if (keypad_) keypad_->setEnabled(!busy_);
    if (changeEmail_) changeEmail_->setEnabled(!busy_);
    if (countdown_) {
        countdown_->setVisible(secondsLeft_ >= 1);
        countdown_->setText(l10n.pick(u"Resend code in "_s, u"Reenviar código en "_s) +
                            resendCountdownText(secondsLeft_));
    }
    if (resend_) {
        resend_->setVisible(secondsLeft_ < 1);
        resend_->setEnabled(!busy_);
    }
}

void PairWithAccountPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void PairWithAccountPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (shown_ == View::email && wide_() != shownWide_) render_();
}

void PairWithAccountPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (shown_ == View::email && wide_() != shownWide_) render_();
}

}  // namespace ovra
