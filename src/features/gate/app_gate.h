#pragma once

// The two wrappers above every page of the main window: the update gate, which replaces the app with the
// update screen while the installed version is below the server's minimum, and the start-up preloader, which
// covers the app until the first screen has what it needs (or at most its time limit) and then fades away
// for good.

#include "core/async/clock.h"
#include "core/auth/auth_controller.h"
#include "core/state/cells/cells.h"
#include "widgets/navigation/screen_context.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QStackedLayout;
class QVariantAnimation;

namespace ovra {

// How far the session context has come, as the start-up readiness sees it.
enum class ContextProgress { loading, ready, failed };

// True once the first screen has what it needs: false while the sign-in restore runs; true in the unpaired
// and roster phases; in a shift, false while the session context loads without a value, then true when the
// catalog is ready or the context failed.
[[nodiscard]] bool startupReady(AuthPhase phase, ContextProgress context, bool catalogReady);

// Whether the first screen has what it needs now, over the sign-in phase, the session context and the sync
// controller's catalog flag (startupReady of the three).
extern const Cell<bool> startupReadyProvider;

// The update screen: badge, "Update Ovra POS", the message and the "Update" button, which checks again
// (updateRequiredProvider is fetched anew).
class UpdateRequiredScreen final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateRequiredScreen(ScreenContext context, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Shows the child, or the update screen in its place while the version check (updateRequiredProvider) says an
// update is required; until a first check ended, and while a new one runs, its last answer counts. The child is
// kept (hidden, taking no input) while the update screen stands; `appShown` tells when it is shown again.
class AppGate final : public QWidget {
    Q_OBJECT
public:
    AppGate(ScreenContext context, QWidget *child, QWidget *parent = nullptr);
    [[nodiscard]] bool showsUpdate() const { return update_ != nullptr; }
    [[nodiscard]] QWidget *child() const { return child_; }

signals:
    void appShown();

private:
    void apply_();
    ScreenContext context_;
    std::optional<bool> required_;
    QStackedLayout *stack_;
    QPointer<QWidget> child_;
    QPointer<QWidget> update_;
};

// Covers the child until the app is ready (startupReadyProvider) or `maxWait` passed on the context's clock,
// then fades the cover out (320 ms) and lets every touch through from then on.
class StartupPreloader final : public QWidget {
    Q_OBJECT
public:
    StartupPreloader(ScreenContext context, std::chrono::milliseconds maxWait, QWidget *child,
                     QWidget *parent = nullptr);
    [[nodiscard]] bool coverLifted() const { return coverLifted_; }
    // Starts over as if just made: covered until ready, with a fresh time limit (the layers above were built
    // anew).
    void restart();
    [[nodiscard]] QWidget *cover() const { return cover_; }
    [[nodiscard]] QWidget *child() const { return child_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void update_();
    [[nodiscard]] bool ready_() const;
    ScreenContext context_;
    QWidget *child_;
    QWidget *cover_;
    QVariantAnimation *fade_;
    bool timedOut_ = false;
    bool coverLifted_ = false;
    std::chrono::milliseconds maxWait_;
    TimerHandle timer_;
};

}  // namespace ovra
