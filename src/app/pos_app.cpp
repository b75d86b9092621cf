#include "app/pos_app.h"

#include "app/all_screens.h"
#include "app/app_router.h"
#include "app/controller_sync_status.h"
#include "app/scope_readiness.h"
#include "app/frame_services.h"
#include "app/idle_activity.h"
#include "app/placeholder_page.h"
#include "app/route_pages.h"
#include "core/async/detach.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/theme/theme_state.h"
#include "core/ticket/ticket_controller.h"
#include "features/gate/app_gate.h"
#include "features/intro/brand_intro.h"
#include "features/pin/pin_page.h"
#include "features/roster/roster_page.h"
#include "features/shell/pos_shell.h"
#include "l10n/app_localizations.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/key_chips.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QLocale>
#include <qcoro/qcorosignal.h>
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
        v->setContentsMargins(32, 32, 32, 32);
        v->addWidget(new PremiumHeader(u"Ovra POS"_s));
        v->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::paper());
    }
};

// Completes when the start-up readiness is true (at once when it already is).
QCoro::Task<> waitStartupReady(QPointer<StartupReadiness> readiness) {
    while (readiness && !readiness->ready()) co_await qCoro(readiness.data(), &StartupReadiness::changed);
}

// The language of the texts: the chosen one, else the system's first supported one.
QString languageFor(const std::optional<AppLocale> &locale) {
    return resolveLanguage(locale ? locale->languageCode : QString(), QLocale::system().uiLanguages());
}

}  // namespace

PosApp::PosApp(FrameServices &services, PosAppOptions options, QWidget *parent) : QWidget(parent), services_(services) {
    setObjectName(u"pos-app"_s);
    Scope &scope = services.scope();
    language_ = languageFor(scope.read(localeProvider));
    navigator_ = new RootNavigator(lookupAppLocalizations(language_));
    navigator_->setClock(services.clock());
    new DismissKeyboard(navigator_);
    new KeyboardDoneBar(navigator_);

    // The sync controller lives from start-up: the root view watches it, so the outbox is sent and the catalog
    // kept fresh in the background whatever page shows.
    sync_ = new ControllerSyncStatus(scope, scope.read(databaseProvider), this);
    router_ = new AppRouter(
        *navigator_,
        AppRouter::Inputs{.phase = [&services] { return services.auth().state().phase; },
                          .needsShift = [&scope] { return needsOpenShift(scope); },
                          .celebrationPending = [&services] { return services.celebrationPending(); }},
        [this](const RouteMatch &match, const std::any &extra) { return pageFor_(match, extra); },
        [this, &services] {
            auto *shell = new PosShell(PosShellDeps{
                .nav = *router_, .sync = *sync_, .can = [&services](const QString &key) { return services.can(key); }});
            // While the shell lives, the ticket follows the staff defaults: each value (the current one at once)
            // is applied after the current turn, and only while the shell is still there.
            auto *defaults = new CellWatcher(shell);
            Scope *scope = &services.scope();
            defaults->watch(*scope, staffDefaultsProvider,
                            [shell = QPointer<PosShell>(shell), scope](const StaffDefaults &value) {
                                QMetaObject::invokeMethod(
                                    shell.data(),
                                    [shell, scope, value] {
                                        if (shell) scope->read(ticketProvider.notifier())->setStaffDefaults(value);
                                    },
                                    Qt::QueuedConnection);
                            });
            return shell;
        },
        this);
    context_.emplace(scope, *router_, *navigator_);
    registerAllScreens(screens_);
    // Queued: a phase change made inside a page's own request lets that request finish before the page goes.
    connect(&services, &FrameServices::routingChanged, router_, &AppRouter::refresh, Qt::QueuedConnection);
    // The open-shift requirement follows the session context and the open shift.
    routeWatcher_ = new CellWatcher(this);
    const auto refreshRoutes = [router = QPointer<AppRouter>(router_)] {
        if (router) QMetaObject::invokeMethod(router, &AppRouter::refresh, Qt::QueuedConnection);
    };
    routeWatcher_->watch(scope, posContextProvider, [refreshRoutes](const PosContextValue &) { refreshRoutes(); });
    routeWatcher_->watch(scope, shiftProvider, [refreshRoutes](const std::optional<Shift> &) { refreshRoutes(); });
    // The shell follows the signed-in person's permissions.
    connect(&services.auth(), &AuthController::stateChanged, this, [this] {
        if (auto *shell = qobject_cast<PosShell *>(navigator_->currentPage())) shell->refresh();
    });

    readiness_ = new ScopeReadiness(scope, this);
    preloader_ =
        new StartupPreloader(*readiness_, services.clock(), std::chrono::milliseconds(kPreloaderMaxWaitMs), navigator_);
    gate_ = new AppGate(*new CellUpdateCheck(scope, this), preloader_);
    connect(gate_, &AppGate::appShown, preloader_, &StartupPreloader::restart);
    QPointer<StartupReadiness> readiness = readiness_;
    intro_ = new BrandIntro(
        gate_, [readiness]() -> QCoro::Task<> { return waitStartupReady(readiness); },
        navigator_->localizations().pick(u"Tap to sell, charge without thinking"_s,
                                         u"Vende con un toque, cobra sin pensar"_s),
        u"Ovra POS"_s, services.clock(), this);
    connect(intro_, &BrandIntro::finished, preloader_, &StartupPreloader::restart);
    introEnabled_ = options.intro;
    link_ = options.link;
    // A pairing link counts only on an unpaired device, once the stored pairing has been read.
    connect(&services.auth(), &AuthController::phaseChanged, this, [this](AuthPhase, AuthPhase next) {
        if (next == AuthPhase::loading || !link_) return;
        const QString location = *std::exchange(link_, std::nullopt);
        if (next != AuthPhase::unpaired) return;
        QMetaObject::invokeMethod(
            router_,
            [router = QPointer<AppRouter>(router_), location] {
                if (router) router->go(location);
            },
            Qt::QueuedConnection);
    });

    idle_ = new IdleActivityFilter(services.idleLock(), this, this);

    watcher_ = new CellWatcher(this);
    // Every colour token follows the process-wide mode: a change repaints, and pages read tokens as they paint.
    watcher_->watch(scope, appearanceProvider, [](const AppThemeMode &mode) { ThemeState::instance().setMode(mode); });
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
    if (link_ && services_.auth().state().phase == AuthPhase::unpaired)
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
    if (id == RouteId::pin) {
        std::optional<RosterEntry> entry;
        if (const auto *given = std::any_cast<RosterEntry>(&extra)) entry = *given;
        return new PinPage(
            PinPageDeps{
                .auth = services_.auth(), .roster = services_.roster(), .nav = *router_, .clock = services_.clock()},
            match.param(u"employeeId"_s), entry);
    }
    QPointer<AppRouter> router = router_;
    const bool section = match.route->kind == RouteKind::shellSection;
    std::function<void()> back;
    if (!section) {
        back = [router] {
            if (!router) return;
            if (router->canPop())
                router->pop();
            else
                router->go(u"/"_s);
        };
    }
    PlaceholderPage::Action action;
    if (id == RouteId::shiftOpen) {
        // Whoever cannot open the register hands it to someone else: back to the roster, with no notice.
        QPointer<AuthController> auth = &services_.auth();
        action = {u"Change cashier"_s, u"Cambiar cajero"_s, [auth] {
                      if (auth) detach(auth->endShift(), u"Change cashier"_s);
                  }};
    }
    auto *page = new PlaceholderPage(placeholderTexts(id), std::move(back), std::move(action));
    page->setObjectName(u"page-"_s + match.route->pageName);
    return page;
}

}  // namespace ovra
