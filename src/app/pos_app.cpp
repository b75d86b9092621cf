#include "app/pos_app.h"

#include "app/all_screens.h"
#include "app/app_router.h"
#include "app/frame_services.h"
#include "app/idle_activity.h"
#include "core/audio/pos_sounds.h"
#include "core/state/preferences.h"
#include "core/state/auth_cells.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/state/sync_links.h"
#include "core/theme/spacing.h"
#include "core/theme/theme_state.h"
#include "core/customer_display/customer_display_controller.h"
#include "features/gate/app_gate.h"
#include "features/intro/brand_intro.h"
#include "features/intro/intro_texts.h"
#include "features/pairing/pair_flow.h"
#include "l10n/app_localizations.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/key_chips.h"
#include "widgets/navigation/overlay_result.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QLocale>
#include <QPainter>

#include <any>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

// The first page: the name on paper, until the sign-in phase is known and the redirect replaces it.
class SplashPage final : public QWidget {
public:
    SplashPage() {
        setObjectName(u"splash-page"_s);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(Space::all(Space::x3));
        v->addWidget(new PremiumHeader(u"Ovra POS"_s));
        v->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::paper());
    }
};

// Completes when the start-up readiness is true (at once when it already is). `owner` bounds the wait.
QCoro::Task<> waitStartupReady(Scope &scope, QObject *owner) {
    if (scope.read(startupReadyProvider)) co_return;
    const OverlayResult<bool> ready;
    auto *watcher = new CellWatcher(owner);
    watcher->watch(scope, startupReadyProvider, [ready](bool now) {
        if (now) ready.complete(true);
    });
    co_await ready;
    watcher->deleteLater();
}

// The language of the texts: the chosen one, else the system's first supported one.
QString languageFor(const std::optional<AppLocale> &locale) {
    return resolveLanguage(locale ? locale->languageCode : QString(), QLocale::system().uiLanguages());
}

}  // namespace

bool needsOpenShift(Scope &scope) {
    const PosContextValue &context = scope.read(posContextProvider);
    if (context.isLoading() || context.hasError() || !context.value() || !*context.value()) return false;
    if (!(*context.value())->bootstrap.settings.requireOpenShift) return false;
    return !scope.read(shiftProvider).has_value();
}

PosApp::PosApp(FrameServices &services, PosAppOptions options, QWidget *parent)
    : QWidget(parent), services_(services), scope_(services.scope()) {
    setObjectName(u"pos-app"_s);
    Scope &scope = scope_;
    language_ = languageFor(scope.read(localeProvider));
    navigator_ = new RootNavigator(lookupAppLocalizations(language_));
    navigator_->setClock(*scope.read(clockProvider));
    new DismissKeyboard(navigator_);
    new KeyboardDoneBar(navigator_);

    router_ = new AppRouter(
        *navigator_,
        AppRouter::Inputs{.phase = [&scope] { return scope.read(authProvider).phase; },
                          .needsShift = [&scope] { return needsOpenShift(scope); },
                          .shiftOpen = [&scope] { return scope.read(shiftProvider).has_value(); },
                          .celebrationPending = [&scope] { return scope.read(pairCelebrationProvider).has_value(); }},
        [this](const RouteMatch &match, const std::any &extra) { return pageFor_(match, extra); },
        [this] { return screens_.makeShell(*context_); }, this);
    context_.emplace(scope, *router_, *navigator_);
    registerAllScreens(screens_);

    watcher_ = new CellWatcher(this);
    // The sync controller lives from start-up: the root view watches it, so the outbox is sent and the catalog
    // kept fresh in the background whatever page shows.
    watcher_->watch(scope, syncControllerProvider, [](const SyncState &) {});
    // So does the customer display's controller: it follows the ticket and opens the display at start when asked.
    watcher_->watch(scope, customerDisplayControllerProvider, [](bool) {});
    // The redirect runs again when the sign-in phase, the pairing celebration, the session context or the open
    // shift changes; queued, so that a change made inside a page's own request lets that request finish first.
    const auto refreshRoutes = [router = QPointer<AppRouter>(router_)] {
        if (router) QMetaObject::invokeMethod(router, &AppRouter::refresh, Qt::QueuedConnection);
    };
    watcher_->watch(
        scope, authProvider, [](const AuthState &state) { return state.phase; },
        [this, refreshRoutes](AuthPhase phase) {
            refreshRoutes();
            // A pairing link counts only on an unpaired device, once the stored pairing has been read.
            if (phase == AuthPhase::loading || !link_) return;
            const QString location = *std::exchange(link_, std::nullopt);
            if (phase != AuthPhase::unpaired) return;
            QMetaObject::invokeMethod(
                router_,
                [router = QPointer<AppRouter>(router_), location] {
                    if (router) router->go(location);
                },
                Qt::QueuedConnection);
        });
    watcher_->watch(scope, pairCelebrationProvider,
                    [refreshRoutes](const std::optional<PairCelebration> &) { refreshRoutes(); });
    watcher_->watch(scope, posContextProvider, [refreshRoutes](const PosContextValue &) { refreshRoutes(); });
    watcher_->watch(scope, shiftProvider, [refreshRoutes](const std::optional<Shift> &) { refreshRoutes(); });

    preloader_ = new StartupPreloader(*context_, std::chrono::milliseconds(kPreloaderMaxWaitMs), navigator_);
    gate_ = new AppGate(*context_, preloader_);
    connect(gate_, &AppGate::appShown, preloader_, &StartupPreloader::restart);
    intro_ = new BrandIntro(
        gate_, [this]() -> QCoro::Task<> { return waitStartupReady(scope_, this); },
        navigator_->localizations().tr(intro_texts::tagline), u"Ovra POS"_s, context_->clock(), this);
    connect(intro_, &BrandIntro::finished, preloader_, &StartupPreloader::restart);
    introEnabled_ = options.intro;
    link_ = options.link;

    idle_ = new IdleActivityFilter(services.idleLock(), this, this);

    // Every colour token follows the process-wide mode: a change repaints, and pages read tokens as they paint.
    watcher_->watch(scope, appearanceProvider, [](const AppThemeMode &mode) { ThemeState::instance().setMode(mode); });
    // So does the sounds switch: the stored choice holds from the start, not only once Settings has been opened.
    watcher_->watch(scope, soundsProvider, [](bool on) { PosSounds::setEnabled(on); });
    watcher_->watch(scope, localeProvider, [this](const std::optional<AppLocale> &locale) {
        const QString language = languageFor(locale);
        if (language == language_) return;
        language_ = language;
        navigator_->setLocalizations(lookupAppLocalizations(language));
    });
}

PosApp::~PosApp() = default;

void PosApp::start() {
    if (introEnabled_) intro_->start();
    router_->start();
    if (link_ && scope_.read(authProvider).phase == AuthPhase::unpaired)
        router_->go(*std::exchange(link_, std::nullopt));
}

void PosApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    intro_->setGeometry(rect());
}

QWidget *PosApp::pageFor_(const RouteMatch &match, const std::any &extra) {
    const RouteId id = match.route->id;
    if (id == RouteId::splash) return new SplashPage;
    if (QWidget *page = screens_.make(PageRequest{.context = *context_, .match = match, .extra = extra})) return page;

    // Every route registers its page (tests/app checks the table); a route added without one shows an empty page
    // rather than taking the register down.
    qWarning("No page is registered for %s", qPrintable(match.route->pattern));
    auto *page = new QWidget;
    page->setObjectName(u"page-"_s + match.route->pageName);
    return page;
}

}  // namespace ovra
