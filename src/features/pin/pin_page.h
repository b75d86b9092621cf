#pragma once

// The PIN sign-in page: who is signing in, the dots, a status line and the pad. A 4- to 6-digit PIN comes
// from the pad or the keyboard; the sign-in state machine opens the staff session, and the router leaves the
// page when the phase becomes shift. Failures stay on the page: a wrong PIN, a lock until a time the server
// gives, an inactive employee (blocking), or any other error.

#include "core/async/clock.h"
#include "core/models/staff.h"
#include "features/pin/pin_rules.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QVariantAnimation;

namespace ovra {

class AuthController;
class AppText;
class PinDots;
class PinPad;
class RosterSource;
class RouterNav;

struct PinPageDeps {
    AuthController &auth;
    RosterSource &roster;
    RouterNav &nav;
    Clock &clock;
};

class PinPage final : public QWidget {
    Q_OBJECT
public:
    PinPage(PinPageDeps deps, QString employeeId, std::optional<RosterEntry> entry, QWidget *parent = nullptr);

    // The same operations the pad and the keyboard use.
    void typeDigit(const QString &digit);
    void erase();
    void submit();
    void back();

    [[nodiscard]] const QString &pin() const { return pin_; }
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] const std::optional<PinProblem> &problem() const { return problem_; }
    [[nodiscard]] PinPad *pad() const { return pad_; }
    [[nodiscard]] PinDots *dots() const { return dots_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] std::optional<RosterEntry> shownEntry_() const;
    void lockUntil_(const QDateTime &until);
    void refresh_();
    void rebuildIdentity_();
    void placeDots_(double offset);
    QCoro::Task<> signIn_(QString pin);

    PinPageDeps deps_;
    QString employeeId_;
    std::optional<RosterEntry> routeEntry_;
    std::optional<RosterEntry> identityShown_;
    bool identityBuilt_ = false;

    QString pin_;
    bool busy_ = false;
    std::optional<PinProblem> problem_;
    TimerHandle lockTimer_;

    QBoxLayout *halves_ = nullptr;
    QWidget *identity_ = nullptr;
    QWidget *dotsHolder_ = nullptr;
    PinDots *dots_ = nullptr;
    QWidget *statusIcon_ = nullptr;
    AppText *status_ = nullptr;
    PinPad *pad_ = nullptr;
    QVariantAnimation *shake_ = nullptr;
};

}  // namespace ovra
