#pragma once

// The two wrappers above every page of the main window: the update gate, which replaces the app with the
// update screen while the installed version is below the server's minimum, and the start-up preloader, which
// covers the app until the first screen has what it needs (or at most its time limit) and then fades away
// for good.

#include "core/async/clock.h"
#include "core/auth/auth_controller.h"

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

// The answer of the version check: none until a check finished.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~UpdateCheck() override = default;
    [[nodiscard]] virtual std::optional<bool> required() const = 0;
    // Checks again; the last answer stays until the new one arrives.
    virtual void recheck() = 0;
signals:
    void changed();
};

// The start-up readiness as a value with a change signal.
class StartupReadiness : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~StartupReadiness() override = default;
    [[nodiscard]] virtual bool ready() const = 0;
signals:
    void changed();
};

// The update screen: badge, "Update Ovra POS", the message and the "Update" button, which checks again.
class UpdateRequiredScreen final : public QWidget {
    Q_OBJECT
public:
    explicit UpdateRequiredScreen(UpdateCheck &check, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Shows the child, or the update screen in its place while the check says an update is required. The child
// is kept (hidden, taking no input) while the update screen stands; `appShown` tells when it is shown again.
class AppGate final : public QWidget {
    Q_OBJECT
public:
    AppGate(UpdateCheck &check, QWidget *child, QWidget *parent = nullptr);
    [[nodiscard]] bool showsUpdate() const { return update_ != nullptr; }
    [[nodiscard]] QWidget *child() const { return child_; }

signals:
    void appShown();

private:
    void apply_();
    QPointer<UpdateCheck> check_;
    QStackedLayout *stack_;
    QPointer<QWidget> child_;
    QPointer<QWidget> update_;
};

// Covers the child until the app is ready or `maxWait` passed, then fades the cover out (320 ms) and lets
// every touch through from then on.
class StartupPreloader final : public QWidget {
    Q_OBJECT
public:
    StartupPreloader(StartupReadiness &readiness, Clock &clock, std::chrono::milliseconds maxWait, QWidget *child,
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
    QPointer<StartupReadiness> readiness_;
    QWidget *child_;
    QWidget *cover_;
    QVariantAnimation *fade_;
    bool timedOut_ = false;
    bool coverLifted_ = false;
    Clock &clock_;
    std::chrono::milliseconds maxWait_;
    TimerHandle timer_;
};

}  // namespace ovra
