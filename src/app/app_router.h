#pragma once

// The app's one router over the main window's root navigator: the location stack, "go" and "push", the
// shell that stays in place while its section changes, and the sign-in redirect, run on every navigation and
// again on every refresh (a change of the sign-in phase, the open shift or the session context).

#include "core/auth/auth_controller.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"

#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <vector>

namespace ovra {

class RootNavigator;

class AppRouter final : public QObject, public RouterNav {
    Q_OBJECT
public:
    // What the redirect reads at the moment it runs.
    struct Inputs {
        std::function<AuthPhase()> phase;
        std::function<bool()> needsShift;
        std::function<bool()> shiftOpen;
        std::function<bool()> celebrationPending;
    };
    // Builds the page of a matched route (a section page for shell routes).
    using PageFactory = std::function<QWidget *(const RouteMatch &match, const std::any &extra)>;
    // Builds the frame of the shell sections: a widget that is a SectionHost (widgets/navigation/screen_registry.h).
    using ShellFactory = std::function<QWidget *()>;

    static constexpr int kMaxRedirects = 8;

    AppRouter(RootNavigator &navigator, Inputs inputs, PageFactory pages, ShellFactory shell,
              QObject *parent = nullptr);

    // Shows the platform's initial location "/".
    void start();
    // Runs the redirect again for the location on top.
    void refresh();

    void go(const QString &location, std::any extra = {}) override;
    void push(const QString &location, std::any extra = {}) override;
    [[nodiscard]] bool canPop() const override;
    void pop() override;
    [[nodiscard]] QString location() const override;

    // The location after redirects, or none when it names no route or the redirects go round in circles.
    [[nodiscard]] std::optional<QString> resolve(const QString &location) const;

signals:
    void locationChanged(const QString &location);

private:
    struct Entry {
        QString location;
        QPointer<QWidget> page;
    };
    void show_(const RouteMatch &match, const std::any &extra, bool asPush);

    QPointer<RootNavigator> navigator_;
    Inputs inputs_;
    PageFactory pages_;
    ShellFactory shell_;
    std::vector<Entry> stack_;
    QPointer<QWidget> shellPage_;
    QString shellSection_;  // the section the shell shows
};

}  // namespace ovra
