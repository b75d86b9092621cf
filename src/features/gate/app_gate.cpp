#include "features/gate/app_gate.h"

#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVariantAnimation>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

// A circle badge with the icon: the outer ring in soft accent, the inner disc with a faint accent edge.
class Badge final : public QWidget {
public:
    explicit Badge(QString icon) : icon_(std::move(icon)) { setFixedSize(112, 112); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(AppColors::accentSoft(), 0.5));
        p.drawEllipse(rect());
        const QRectF inner = QRectF(rect()).adjusted(12, 12, -12, -12);
        p.setBrush(AppColors::accentSoft());
        p.setPen(QPen(withOpacity(AppColors::accent(), 0.25), 1));
        p.drawEllipse(inner);
        paintIcon(p, inner, icon_, AppColors::accent(), 42);
    }

private:
    QString icon_;
};

// The indeterminate bar of the cover: a short accent segment sliding over the line-coloured track.
class LoadingBar final : public QWidget {
public:
    LoadingBar() {
        setFixedSize(160, 4);
        motion_.setDuration(1200);
        motion_.setStartValue(0.0);
        motion_.setEndValue(1.0);
        motion_.setLoopCount(-1);
        connect(&motion_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    void showEvent(QShowEvent *) override {
        if (motionDuration(1200) > 0) motion_.start();
    }
    void hideEvent(QHideEvent *) override { motion_.stop(); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::line());
        p.drawRoundedRect(rect(), 2, 2);
        const double t = motion_.currentValue().toDouble();
        const double w = width() * 0.35;
        const double x = -w + (width() + w) * t;
        p.setClipRect(rect());
        p.setBrush(AppColors::accent());
        p.drawRoundedRect(QRectF(x, 0, w, height()), 2, 2);
    }

private:
    QVariantAnimation motion_{this};
};

class Cover final : public QWidget {
public:
    Cover() {
        setObjectName(u"startup-cover"_s);
        auto *v = new QVBoxLayout(this);
        v->setAlignment(Qt::AlignCenter);
        v->setSpacing(0);
        v->addStretch(1);
        v->addWidget(new TicketMark(96, &AppColors::accent), 0, Qt::AlignHCenter);
        v->addSpacing(18);
        auto *name = new AppText;
        name->setText(u"Ovra POS"_s);
        name->setStyle(AppTextTheme::headlineMedium(), &AppColors::ink);
        name->setAlignment(Qt::AlignCenter);
        v->addWidget(name, 0, Qt::AlignHCenter);
        v->addSpacing(18);
        v->addWidget(new LoadingBar, 0, Qt::AlignHCenter);
        v->addSpacing(14);
        auto *line = new AppText;
        line->setStyle(AppTextTheme::bodySmall(), &AppColors::muted);
        line->setAlignment(Qt::AlignCenter);
        v->addWidget(line, 0, Qt::AlignHCenter);
        v->addStretch(1);
        bindTexts(this, [line](const AppLocalizations &l10n) {
            line->setText(l10n.pick(u"Getting your register ready…"_s, u"Preparando tu caja…"_s));
        });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::paper());
    }
};

}  // namespace

bool startupReady(AuthPhase phase, ContextProgress context, bool catalogReady) {
    switch (phase) {
        case AuthPhase::loading:
            return false;
        case AuthPhase::unpaired:
        case AuthPhase::roster:
            return true;
        case AuthPhase::shift:
            if (context == ContextProgress::loading) return false;
            return catalogReady || context == ContextProgress::failed;
    }
    return false;
}

UpdateRequiredScreen::UpdateRequiredScreen(UpdateCheck &check, QWidget *parent) : QWidget(parent) {
    setObjectName(u"gate-update"_s);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 32, 24, 24);
    auto *column = new QWidget;
    column->setMaximumWidth(480);
    column->setMinimumWidth(std::min(480, 320));
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addStretch(1);
    v->addWidget(new Badge(u"system_update"_s), 0, Qt::AlignHCenter);
    v->addSpacing(28);
    auto *title = new AppText;
    title->setObjectName(u"gate-title"_s);
    title->setStyle(AppTextTheme::displaySmall(), &AppColors::ink);
    title->setAlignment(Qt::AlignCenter);
    title->setMaxLines(2);
    v->addWidget(title);
    v->addSpacing(12);
    auto *message = new AppText;
    message->setStyle(AppTextTheme::bodyLarge().withHeight(1.45), &AppColors::muted);
    message->setAlignment(Qt::AlignCenter);
    message->setMaxLines(4);
    v->addWidget(message);
    v->addSpacing(24);
    auto *button = new AppButton(QString(), kFilledButton);
    button->setObjectName(u"gate-update-button"_s);
    QPointer<UpdateCheck> guard = &check;
    connect(button, &QAbstractButton::clicked, this, [guard] {
        if (guard) guard->recheck();
    });
    v->addWidget(button);
    v->addStretch(1);
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);
    scroll->setWidget(content);

    bindTexts(this, [title, message, button](const AppLocalizations &l10n) {
        title->setText(l10n.pick(u"Update Ovra POS"_s, u"Actualiza Ovra POS"_s));
        message->setText(
            l10n.pick(u"This version is too old to keep selling. Install the latest one from the store."_s,
                      u"Esta versión es muy vieja para seguir vendiendo. Instala la última desde la tienda."_s));
        button->setText(l10n.pick(u"Update"_s, u"Actualizar"_s));
    });
}

void UpdateRequiredScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

AppGate::AppGate(UpdateCheck &check, QWidget *child, QWidget *parent) : QWidget(parent), check_(&check), child_(child) {
    setObjectName(u"app-gate"_s);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(child_);
    connect(&check, &UpdateCheck::changed, this, [this] { apply_(); });
    apply_();
}

void AppGate::apply_() {
    const bool required = check_ && check_->required().value_or(false);
    if (required) {
        if (update_) return;
        update_ = new UpdateRequiredScreen(*check_);
        stack_->addWidget(update_);
        stack_->setCurrentWidget(update_);
    } else {
        if (!update_) return;
        update_->deleteLater();
        update_ = nullptr;
        if (child_) stack_->setCurrentWidget(child_);
        emit appShown();
    }
}

StartupPreloader::StartupPreloader(StartupReadiness &readiness, Clock &clock, std::chrono::milliseconds maxWait,
                                   QWidget *child, QWidget *parent)
    : QWidget(parent), readiness_(&readiness), child_(child), cover_(new Cover), clock_(clock), maxWait_(maxWait) {
    setObjectName(u"startup-preloader"_s);
    child_->setParent(this);
    cover_->setParent(this);
    cover_->raise();
    auto *effect = new QGraphicsOpacityEffect(cover_);
    effect->setOpacity(1);
    cover_->setGraphicsEffect(effect);
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(1.0);
    fade_->setEndValue(0.0);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [effect](const QVariant &v) { effect->setOpacity(v.toDouble()); });
    connect(fade_, &QVariantAnimation::finished, this, [this] { cover_->hide(); });
    connect(&readiness, &StartupReadiness::changed, this, [this] { update_(); });
    restart();
}

void StartupPreloader::restart() {
    fade_->stop();
    timedOut_ = false;
    coverLifted_ = false;
    cover_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    static_cast<QGraphicsOpacityEffect *>(cover_->graphicsEffect())->setOpacity(1);
    timer_ = clock_.singleShot(maxWait_, this, [this] {
        timedOut_ = true;
        update_();
    });
    if (readiness_ && readiness_->ready()) {  // ready from the start: the cover never shows
        coverLifted_ = true;
        cover_->hide();
    } else {
        cover_->show();
        cover_->raise();
    }
}

void StartupPreloader::update_() {
    if (coverLifted_) return;
    const bool ready = timedOut_ || (readiness_ && readiness_->ready());
    if (!ready) return;
    coverLifted_ = true;
    cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int ms = motionDuration(320);
    if (ms == 0) {
        cover_->hide();
        return;
    }
    fade_->setDuration(ms);
    fade_->start();
}

void StartupPreloader::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    child_->setGeometry(rect());
    cover_->setGeometry(rect());
}

}  // namespace ovra
