#pragma once

// "/roster": "Who is selling?" — the business and register this device belongs to, why the last person was
// signed out, and a tile per staff member who may sign in here. A tile opens that person's PIN page.
//
// The page keeps no state of its own: it watches the sign-in cell (business, register, notice) and the roster
// cell, and renders from them. The roster is fetched again each time the page shows again, so a lock that
// started on the PIN page is on its tile when the person comes back.

#include "core/auth/auth_controller.h"
#include "core/models/staff.h"
#include "core/state/cells/async_value.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace ovra {

class AppLocalizations;
class AppText;
class ScreenWatcher;
class StatusPill;
template <typename T>
class AsyncSection;
template <typename Key>
class KeyedSection;

// The text that explains a forced sign-out.
[[nodiscard]] QString rosterNoticeText(AuthNotice notice, const AppLocalizations &l10n);

class RosterPage final : public QWidget {
    Q_OBJECT
public:
    explicit RosterPage(ScreenContext context, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render_();
    void renderTiles_(const Roster &roster);
    // What the tiles show, so that they are built again only when that changes.
    struct Shown {
        Roster roster{};
        bool wide = false;
        QString language{};
        int width = 0;
        bool operator==(const Shown &) const = default;
    };
    [[nodiscard]] QWidget *buildTiles_(const Shown &shown);
    [[nodiscard]] QWidget *tile_(const RosterEntry &entry, const AppLocalizations &l10n);
    [[nodiscard]] bool wideWindow_() const;

    ScreenContext context_;
    ScreenWatcher *screen_;
    bool shownBefore_ = false;

    AppText *business_;
    AppText *title_;
    AppText *subtitle_;
    StatusPill *register_;
    QWidget *notice_;
    AppText *noticeText_;
    QWidget *closeNotice_;
    AsyncSection<Roster> *staff_;
    KeyedSection<Shown> *tiles_;
};

}  // namespace ovra
