#pragma once

// The frame around the main sections of a signed-in staff member: a side rail on wide windows, a floating
// capsule bar on narrow ones, only the sections the person may use, the connection banner above the section,
// and the sales section badged with the writes waiting in the outbox.

#include "features/shell/shell_rules.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace ovra {

class CapsuleBottomNav;
class ConnectionBanner;
class RouterNav;
class SideRail;
class SyncStatusSource;

struct PosShellDeps {
    RouterNav &nav;
    SyncStatusSource &sync;
    // The signed-in person's permission check; false for every key when there is no session.
    std::function<bool(const QString &key)> can;
};

class PosShell final : public QWidget {
    Q_OBJECT
public:
    explicit PosShell(PosShellDeps deps, QWidget *parent = nullptr);

    // Shows `page` as the section for `location`; the shell takes the page and drops the previous one.
    void setSection(QWidget *page, const QString &location);
    [[nodiscard]] QWidget *section() const { return section_; }
    [[nodiscard]] const QString &location() const { return location_; }

    // Rebuilds the items (permissions or the outbox count changed).
    void refresh();

    [[nodiscard]] const std::vector<PosDestination> &sections() const { return sections_; }
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] bool usesRail() const { return wide_; }
    [[nodiscard]] SideRail *rail() const { return rail_; }
    [[nodiscard]] CapsuleBottomNav *capsule() const { return capsule_; }
    [[nodiscard]] ConnectionBanner *banner() const { return banner_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild_();
    void place_();
    void select_(int index);

    PosShellDeps deps_;
    QString location_;
    QPointer<QWidget> section_;
    std::vector<PosDestination> sections_;
    bool wide_ = true;
    std::int64_t pending_ = -1;
    SideRail *rail_ = nullptr;
    CapsuleBottomNav *capsule_ = nullptr;
    QWidget *body_ = nullptr;
    QVBoxLayout *bodyLayout_ = nullptr;
    ConnectionBanner *banner_ = nullptr;
};

}  // namespace ovra
