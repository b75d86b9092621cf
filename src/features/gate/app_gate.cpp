/*
 * Decides what stands in front of the app: a cover while start-up data loads, and a notice that
 * takes the app's place when an update is required. StartupPreloader watches startupReadyProvider,
 * which combines the sign-in phase, the context and the catalog, and fades its cover out when that
 * turns true or the wait runs out. AppGate watches updateRequiredProvider and swaps its stack
 * between the app and UpdateRequiredScreen, whose button asks for a new check. Both keep the child
 * widget alive underneath, so the app does not lose its state.
 */
#include "features/gate/app_gate.h"

#include "core/state/auth_cells.h"
#include "core/state/session_context.h"
#include "core/state/settings/app_version.h"
#include "core/state/sync_controller.h"
#include "features/gate/gate_texts.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/run_action.h"
#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "widgets/base/app_button.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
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
namespace texts = gate_texts;

namespace {

constexpr int kGateMark = 96;     // the brand mark on the start-up cover
constexpr int kGateColumn = 480;  // the update notice's column
constexpr int kGateColumnMin = 320;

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
        // A 12 pixel inset on each side of the 112 pixel badge leaves an inner disc of 88.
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
        // With a motion duration of 0 the loop is not started and the bar stands still.
        if (motionDuration(1200) > 0) motion_.start();
    }
    // The loop has no end of its own, so it is stopped here; otherwise it would go on asking for
    // repaints behind a hidden cover.
    void hideEvent(QHideEvent *) override { motion_.stop(); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::line());
        p.drawRoundedRect(rect(), 2, 2);
        const double t = motion_.currentValue().toDouble();
        const double w = width() * 0.35;
        // The segment starts just outside the left edge and ends just outside the right one, so
        // the jump back at the loop's end is not seen. At a width of 160 it is 56 wide: x runs
        // from -56 through 52 halfway to 160.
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
        auto *name = new AppText;
        name->setText(u"Ovra POS"_s);
        name->setStyle(AppTextTheme::headlineMedium(), &AppColors::ink);
        name->setAlignment(Qt::AlignCenter);
        auto *line = new AppText;
        line->setStyle(AppTextTheme::bodySmall(), &AppColors::muted);
        line->setAlignment(Qt::AlignCenter);
        setLayout(
            col(Space::none,
                {stretch(), aligned(new TicketMark(kGateMark, &AppColors::accent), Qt::AlignHCenter), gap(Space::l),
                 aligned(name, Qt::AlignHCenter), gap(Space::l), aligned(new LoadingBar, Qt::AlignHCenter),
                 gap(Space::m), aligned(line, Qt::AlignHCenter), stretch()},
                {.align = Qt::AlignCenter}));
        bindTexts(this, [line](const AppLocalizations &l10n) { line->setText(l10n.tr(texts::gettingReady)); });
    }

protected:
    // The cover has to paint its whole area itself, or the app underneath would show through.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::paper());
    }
};

}  // namespace

// Without an open shift neither the context nor the catalog is waited for. In a shift, a loading
// context holds the cover even if the catalog is ready; a ready context still needs the catalog; a
// failed one lifts the cover regardless, so the app can appear instead of waiting for data that
// did not come.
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

namespace {
// The error is tested before loading, so a value that reports both counts as failed and does not
// hold the cover.
ContextProgress progressOf(const PosContextValue &value) {
    if (value.hasError()) return ContextProgress::failed;
    if (value.isLoading()) return ContextProgress::loading;
    return ContextProgress::ready;
}
}  // namespace

const Cell<bool> startupReadyProvider{
    u"startupReadyProvider"_s, [](Ref &ref) {
        // Each watch narrows its source to the one part the decision needs.
        const AuthPhase phase = ref.watch(authProvider, [](const AuthState &state) { return state.phase; });
        const ContextProgress context = ref.watch(posContextProvider, progressOf);
        const bool catalogReady = ref.watch(syncControllerProvider, [](const SyncState &s) { return s.catalogReady; });
        return startupReady(phase, context, catalogReady);
    }};

UpdateRequiredScreen::UpdateRequiredScreen(ScreenContext context, QWidget *parent) : QWidget(parent) {
    setObjectName(u"gate-update"_s);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    applyKitScrollBars(scroll);
    setLayout(col(Space::none, {scroll}));

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QWidget;
    column->setMaximumWidth(kGateColumn);
    column->setMinimumWidth(kGateColumnMin);
    auto *title = new AppText;
    title->setObjectName(u"gate-title"_s);
    title->setStyle(AppTextTheme::displaySmall(), &AppColors::ink);
    title->setAlignment(Qt::AlignCenter);
    title->setMaxLines(2);
    auto *message = new AppText;
    message->setStyle(AppTextTheme::bodyLarge().withHeight(1.45), &AppColors::muted);
    message->setAlignment(Qt::AlignCenter);
    message->setMaxLines(4);
    auto *button = new AppButton(QString(), kFilledButton);
    button->setObjectName(u"gate-update-button"_s);
    // Checks again; the last answer stands until the new one, and a check that cannot be made says why.
    connect(button, &QAbstractButton::clicked, this, [this, context, button] {
        startAction(this,
                    [context]() -> QCoro::Task<> {
                        // The held answer is invalidated before the future is asked for, so the
                        // wait is for the new check. The result reaches the screen through
                        // AppGate, which watches the same provider; nothing is applied here.
                        context.scope().invalidate(updateRequiredProvider);
                        co_await context.scope().future(updateRequiredProvider);
                    },
                    {.busyButton = button});
    });
    column->setLayout(
        col(Space::none, {stretch(), aligned(new Badge(u"system_update"_s), Qt::AlignHCenter), gap(Space::xxl), title,
                          gap(Space::m), message, gap(Space::xxl), button, stretch()}));
    // The column takes the width first, between 320 and 480 pixels, and the stretches on both
    // sides centre it in a wider window.
    content->setLayout(row(Space::none, {stretch(), grow(column, 100), stretch()},
                           {.margins = QMargins(Space::xxl, Space::x3, Space::xxl, Space::xxl)}));
    scroll->setWidget(content);

    bindTexts(this, [title, message, button](const AppLocalizations &l10n) {
        title->setText(l10n.tr(texts::updateTitle));
        message->setText(l10n.tr(texts::updateMessage));
        button->setText(l10n.tr(texts::update));
    });
}

void UpdateRequiredScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

AppGate::AppGate(ScreenContext context, QWidget *child, QWidget *parent)
    : QWidget(parent), context_(context), child_(child) {
    setObjectName(u"app-gate"_s);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(child_);
    auto *screen = new ScreenWatcher(this, context_, [this] { apply_(); });
    screen->watch(updateRequiredProvider);
    screen->start();
}

// Runs on changes of the watched answer and acts only when the notice has to appear or go, so the
// same answer twice does not rebuild the screen.
void AppGate::apply_() {
    // None until a first check ended; while a new one runs, or when it failed, the last answer stands.
    if (const std::optional<bool> answer = context_.read(updateRequiredProvider).value()) required_ = *answer;
    const bool required = required_.value_or(false);
    if (required) {
        if (update_) return;
        update_ = new UpdateRequiredScreen(context_);
        stack_->addWidget(update_);
        // Adding a widget to a stack that already has one does not bring it to the front, so the
        // switch is explicit.
        stack_->setCurrentWidget(update_);
    } else {
        if (!update_) return;
        // Deletion waits for the event loop, since the notice's own button may have started the
        // check that leads here. The pointer is cleared right away, so a later requirement builds
        // a new notice.
        update_->deleteLater();
        update_ = nullptr;
        if (child_) stack_->setCurrentWidget(child_);
        // Sent only when the app returns from behind the notice, not when it is first shown.
        emit appShown();
    }
}

// The child and the cover are placed by hand in resizeEvent, with the cover raised above the
// child. The opacity effect must be on the cover before restart, which fetches it from there, and
// restart comes before the watcher so that the flags and the timer are set when the first update
// arrives.
StartupPreloader::StartupPreloader(ScreenContext context, std::chrono::milliseconds maxWait, QWidget *child,
                                   QWidget *parent)
    : QWidget(parent), context_(context), child_(child), cover_(new Cover), maxWait_(maxWait) {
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
    restart();
    auto *screen = new ScreenWatcher(this, context_, [this] { update_(); });
    screen->watch(startupReadyProvider);
    screen->start();
}

// Puts the cover back to its first state and starts the wait anew. Stopping the fade does not emit
// finished, so a fade cut short cannot hide the cover afterwards. Mouse input is blocked again and
// the opacity reset, because an earlier lift may have changed both.
void StartupPreloader::restart() {
    fade_->stop();
    timedOut_ = false;
    coverLifted_ = false;
    cover_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    static_cast<QGraphicsOpacityEffect *>(cover_->graphicsEffect())->setOpacity(1);
    // The longest wait: after it the cover lifts even though the data is not ready. If the cover
    // is already gone, update_ returns at once and the timer has no effect.
    timer_ = context_.clock().singleShot(maxWait_, this, [this] {
        timedOut_ = true;
        update_();
    });
    if (ready_()) {  // ready from the start: the cover never shows
        coverLifted_ = true;
        cover_->hide();
    } else {
        cover_->show();
        cover_->raise();
    }
}

// The cover lifts once per restart. If readiness turns false again later, coverLifted_ keeps the
// cover from coming back over a screen in use.
void StartupPreloader::update_() {
    if (coverLifted_) return;
    const bool ready = timedOut_ || ready_();
    if (!ready) return;
    coverLifted_ = true;
    // Clicks go through to the app from the start of the fade, not only after it ends.
    cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int ms = motionDuration(320);
    // Without motion there is no fade to hide the cover at its end, so it is hidden directly.
    if (ms == 0) {
        cover_->hide();
        return;
    }
    fade_->setDuration(ms);
    fade_->start();
}

bool StartupPreloader::ready_() const {
    return context_.read(startupReadyProvider);
}

// No layout manages these two, so both get the full area here; the cover is resized even while
// hidden and fits when restart shows it again.
void StartupPreloader::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    child_->setGeometry(rect());
    cover_->setGeometry(rect());
}

}  // namespace ovra
