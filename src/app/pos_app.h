#pragma once

// The root view of the main window: the router over one root navigator, wrapped outermost first in the brand
// intro, the keyboard aids, the update gate, the start-up preloader (6 seconds at most) and the idle lock.
// It follows the root scope's appearance (the process-wide theme mode) and language (the texts of every page).
// Pages come from the screen registry every feature fills (widgets/navigation/screen_registry.h): every route has
// its page there.

#include "widgets/navigation/screen_context.h"
#include "widgets/navigation/screen_registry.h"

#include <QWidget>

#include <any>
#include <optional>

namespace ovra {

class AppGate;
class AppRouter;
class BrandIntro;
class CellWatcher;
class FrameServices;
class IdleActivityFilter;
class RootNavigator;
class StartupPreloader;
struct RouteMatch;

struct PosAppOptions {
    bool intro = true;  // play the brand intro (once per process, never under reduced motion)
    // A pairing location from the link that opened the program: shown once, when the device turns out unpaired.
    std::optional<QString> link{};
};

// True exactly when the session context is loaded (not loading, not failed), its settings require an open shift
// and no shift is open.
[[nodiscard]] bool needsOpenShift(Scope &scope);

class PosApp final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreloaderMaxWaitMs = 6000;

    explicit PosApp(FrameServices &services, PosAppOptions options = {}, QWidget *parent = nullptr);
    ~PosApp() override;

    // Starts the intro and routing (the first location is "/").
    void start();

    [[nodiscard]] RootNavigator *navigator() const { return navigator_; }
    [[nodiscard]] AppRouter *router() const { return router_; }
    [[nodiscard]] BrandIntro *intro() const { return intro_; }
    [[nodiscard]] AppGate *gate() const { return gate_; }
    [[nodiscard]] StartupPreloader *preloader() const { return preloader_; }
    [[nodiscard]] const ScreenContext &context() const { return *context_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] QWidget *pageFor_(const RouteMatch &match, const std::any &extra);

    FrameServices &services_;
    Scope &scope_;
    RootNavigator *navigator_;
    AppRouter *router_;
    ScreenRegistry screens_;
    std::optional<ScreenContext> context_;
    StartupPreloader *preloader_;
    AppGate *gate_;
    BrandIntro *intro_;
    IdleActivityFilter *idle_ = nullptr;
    CellWatcher *watcher_ = nullptr;
    QString language_;  // the language code of the texts shown
    bool introEnabled_ = true;
    std::optional<QString> link_;
};

}  // namespace ovra
