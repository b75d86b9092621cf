#include "features/pin/pin_page.h"

#include "core/async/detach.h"
#include "core/auth/auth_controller.h"
#include "core/router/router_nav.h"
#include "core/ui_rules/initials.h"
#include "features/pin/pin_pad.h"
#include "features/roster/roster_source.h"
#include "widgets/base/app_icon.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {
constexpr int kShakeMs = 420;
}

PinPage::PinPage(PinPageDeps deps, QString employeeId, std::optional<RosterEntry> entry, QWidget *parent)
    : QWidget(parent), deps_(deps), employeeId_(std::move(employeeId)), routeEntry_(std::move(entry)) {
    setObjectName(QStringLiteral("pin-page"));
    setFocusPolicy(Qt::StrongFocus);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 24);
    outer->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *backButton = new CloseCircleButton([this] { back(); }, 48);
    backButton->setObjectName(QStringLiteral("pin-back"));
    backButton->setFocusPolicy(Qt::NoFocus);
    top->addWidget(backButton);
    top->addStretch(1);
    outer->addLayout(top);
    bindTexts(backButton, [backButton](const AppLocalizations &l10n) {
        backButton->setToolTip(l10n.pick(u"Back"_s, u"Atrás"_s));
        backButton->setAccessibleName(l10n.pick(u"Back"_s, u"Atrás"_s));
    });

    halves_ = new QBoxLayout(QBoxLayout::TopToBottom);
    halves_->setSpacing(16);
    outer->addLayout(halves_, 1);

    auto *left = new QWidget;
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addStretch(1);
    identity_ = new QWidget;
    new QVBoxLayout(identity_);
    identity_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(identity_, 0, Qt::AlignHCenter);

    dotsHolder_ = new QWidget;
    dots_ = new PinDots(dotsHolder_);
    dotsHolder_->setFixedHeight(24);
    dotsHolder_->setMinimumWidth(6 * 34 + 40);
    column->addWidget(dotsHolder_, 0, Qt::AlignHCenter);

    auto *statusRow = new QWidget;
    auto *statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(6);
    statusIcon_ = new AppIcon(QStringLiteral("lock_clock"), 18, [] { return AppColors::danger(); });
    statusLayout->addWidget(statusIcon_);
    status_ = new AppText;
    status_->setObjectName(QStringLiteral("pin-status"));
    status_->setAlignment(Qt::AlignCenter);
    statusLayout->addWidget(status_);
    column->addWidget(statusRow, 0, Qt::AlignHCenter);
    column->addStretch(1);
    halves_->addWidget(left, 2);

    pad_ = new PinPad(PinPad::Config{.onDigit = [this](const QString &d) { typeDigit(d); },
                                     .onErase = [this] { erase(); },
                                     .onSubmit = [this] { submit(); }});
    pad_->setFocusPolicy(Qt::NoFocus);
    auto *padBox = new QWidget;
    auto *padLayout = new QVBoxLayout(padBox);
    padLayout->setContentsMargins(24, 24, 24, 24);
    padLayout->addWidget(pad_);
    halves_->addWidget(padBox, 3);

    shake_ = new QVariantAnimation(this);
    shake_->setDuration(kShakeMs);
    shake_->setStartValue(0.0);
    shake_->setEndValue(1.0);
    connect(shake_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        placeDots_(std::sin(6 * std::numbers::pi * t) * 10 * (1 - t));
    });

    connect(&deps_.roster, &RosterSource::changed, this, [this] { rebuildIdentity_(); });
    bindTexts(this, [this](const AppLocalizations &) {
        identityBuilt_ = false;
        rebuildIdentity_();
        refresh_();
    });

    if (routeEntry_ && routeEntry_->lockedUntil && *routeEntry_->lockedUntil > deps_.clock.now())
        lockUntil_(*routeEntry_->lockedUntil);
    refresh_();
}

std::optional<RosterEntry> PinPage::shownEntry_() const {
    if (auto fromRoster = deps_.roster.entry(employeeId_)) return fromRoster;
    return routeEntry_;
}

void PinPage::typeDigit(const QString &digit) {
    if (busy_ || pinInputBlocked(problem_)) return;
    if (pin_.size() >= pinLengthFor(shownEntry_())) return;
    pin_ += digit;
    if (problem_ && !std::holds_alternative<PinLocked>(*problem_)) problem_.reset();
    refresh_();
    if (pin_.size() == 6) submit();
}

void PinPage::erase() {
    if (busy_ || pin_.isEmpty()) return;
    pin_.chop(1);
    refresh_();
}

void PinPage::submit() {
    if (busy_ || pinInputBlocked(problem_) || pin_.size() < 4) return;
    busy_ = true;
    refresh_();
    detach(signIn_(pin_), QStringLiteral("PIN sign-in"));
}

QCoro::Task<> PinPage::signIn_(QString pin) {
    QPointer<PinPage> self = this;
    QPointer<AuthController> auth = &deps_.auth;
    std::exception_ptr failure;
    try {
        QCoro::Task<> call = auth->openSession(employeeId_, pin);
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;     // the page closed meanwhile: nothing to tell
    if (!failure) co_return;  // busy stays: the router takes the page away
    const RootNavigator *navigator = RootNavigator::of(this);
    const auto fallback = lookupAppLocalizations(QStringLiteral("en"));
    const AppLocalizations &l10n = navigator ? navigator->localizations() : *fallback;
    const PinProblem problem = pinProblemFor(failure, l10n, deps_.clock.now());
    busy_ = false;
    pin_.clear();
    if (const auto *locked = std::get_if<PinLocked>(&problem)) {
        lockUntil_(locked->until);
    } else {
        problem_ = problem;
    }
    refresh_();
    shake_->stop();
    shake_->start();
    if (std::holds_alternative<PinWrong>(problem) && pinLengthFor(shownEntry_()) < 6) deps_.roster.invalidate();
}

void PinPage::lockUntil_(const QDateTime &until) {
    problem_ = PinLocked{until};
    lockTimer_.cancel();
    const qint64 ms = std::max<qint64>(0, deps_.clock.now().msecsTo(until));
    lockTimer_ = deps_.clock.singleShot(std::chrono::milliseconds(ms), this, [this] {
        problem_.reset();
        refresh_();
    });
    refresh_();
}

void PinPage::back() {
    if (deps_.nav.canPop())
        deps_.nav.pop();
    else
        deps_.nav.go(QStringLiteral("/roster"));
}

void PinPage::refresh_() {
    const auto entry = shownEntry_();
    const bool wrong = problem_ && std::holds_alternative<PinWrong>(*problem_);
    const std::optional<int> length =
        entry && entry->pinLength ? std::optional<int>(pinLengthFor(entry)) : std::nullopt;
    dots_->setState(int(pin_.size()), wrong, length);
    placeDots_(0);
    const bool blocked = pinInputBlocked(problem_);
    pad_->setState(!busy_ && !blocked, pin_.size() >= 4, !pin_.isEmpty());
    statusIcon_->setVisible(problem_ && std::holds_alternative<PinLocked>(*problem_));
    if (const RootNavigator *navigator = RootNavigator::of(this)) {
        status_->setText(pinStatusText(problem_, busy_, navigator->localizations()));
    }
    if (problem_)
        status_->setStyle(PosType::text(16, 600), &AppColors::danger);
    else
        status_->setStyle(PosType::text(16, 400), &AppColors::muted);
}

void PinPage::placeDots_(double offset) {
    const int x = (dotsHolder_->width() - dots_->width()) / 2 + int(std::lround(offset));
    dots_->move(x, (dotsHolder_->height() - dots_->height()) / 2);
}

void PinPage::rebuildIdentity_() {
    const RootNavigator *navigator = RootNavigator::of(this);
    if (!navigator) return;
    const auto entry = shownEntry_();
    if (identityBuilt_ && entry == identityShown_) return;
    identityBuilt_ = true;
    identityShown_ = entry;
    const AppLocalizations &l10n = navigator->localizations();
    auto *layout = static_cast<QVBoxLayout *>(identity_->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    layout->setSpacing(10);
    if (!entry) {
        auto *headline = new AppText;
        headline->setObjectName(QStringLiteral("pin-greeting"));
        headline->setText(l10n.pick(u"Enter your PIN"_s, u"Escribe tu PIN"_s));
        headline->setStyle(AppTextTheme::headlineMedium(), &AppColors::ink);
        headline->setAlignment(Qt::AlignCenter);
        layout->addWidget(headline, 0, Qt::AlignHCenter);
        return;
    }
    const QColor colour = roleColor(entry->role.color.value_or(QString()), AppColors::accent());
    layout->addWidget(new PersonAvatar(entry->name, 72, colour, entry->photoUrl.value_or(QString())), 0,
                      Qt::AlignHCenter);
    auto *hello = new AppText;
    hello->setObjectName(QStringLiteral("pin-greeting"));
    hello->setText(l10n.pick(u"Hi, "_s, u"Hola, "_s) + entry->name);
    hello->setStyle(AppTextTheme::headlineMedium(), &AppColors::ink);
    hello->setAlignment(Qt::AlignCenter);
    layout->addWidget(hello, 0, Qt::AlignHCenter);
    if (!entry->role.name.isEmpty())
        layout->addWidget(new StatusPill(entry->role.name, StatusTone::accent), 0, Qt::AlignHCenter);
}

void PinPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void PinPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    placeDots_(0);
}

void PinPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool wide = width() > height() && width() >= 700;
    halves_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    halves_->setStretch(0, wide ? 1 : 2);
    halves_->setStretch(1, wide ? 1 : 3);
    placeDots_(0);
}

void PinPage::keyPressEvent(QKeyEvent *event) {
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() < 128 && text.at(0).isDigit()) {
        typeDigit(text);
    } else if (event->key() == Qt::Key_Backspace) {
        erase();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        submit();
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace ovra
