#pragma once

// The roster: "Who is selling?" — the business and register this device belongs to, why the last person was
// signed out, and a tile per staff member who may sign in here. A tile opens that person's PIN page.

#include "core/auth/auth_controller.h"

#include <QWidget>

class QScrollArea;

namespace ovra {

class Clock;
class RosterSource;
class RouterNav;

struct RosterPageDeps {
    AuthController &auth;
    RosterSource &roster;
    RouterNav &nav;
    Clock &clock;
};

// The text that explains a forced sign-out.
[[nodiscard]] QString rosterNoticeText(AuthNotice notice, const AppLocalizations &l10n);

class RosterPage final : public QWidget {
    Q_OBJECT
public:
    explicit RosterPage(RosterPageDeps deps, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild_();
    [[nodiscard]] QWidget *staffArea_(const AppLocalizations &l10n, bool wide);
    [[nodiscard]] QWidget *tile_(const RosterEntry &entry, const AppLocalizations &l10n, bool wide);

    RosterPageDeps deps_;
    QScrollArea *scroll_;
    bool wide_ = false;
};

}  // namespace ovra
