#pragma once

// The frame around the main sections of a signed-in staff member: a side rail on wide windows, a floating
// capsule bar on narrow ones, only the sections the person may use, the connection banner above the section,
// and the sales section badged with the writes waiting in the outbox.

#include "features/shell/shell_rules.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/navigation/screen_registry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace ovra {

class CapsuleBottomNav;
class ConnectionBanner;
class HidScannerListener;
class ScreenWatcher;
class SideRail;

// The sections a person may see follow the signed-in session's permissions (the sign-in cell); the sales badge
// follows the outbox's pending count; while the shell shows, the ticket follows the staff defaults and every
// section hears the keyboard-wedge scanner.
class PosShell final : public QWidget, public SectionHost {
    Q_OBJECT
public:
    explicit PosShell(ScreenContext context, QWidget *parent = nullptr);

    // Shows `page` as the section for `location`; the shell takes the page and drops the previous one.
    void setSection(QWidget *page, const QString &location) override;
    [[nodiscard]] QWidget *section() const { return section_; }
    [[nodiscard]] const QString &location() const { return location_; }

    [[nodiscard]] const std::vector<PosDestination> &sections() const { return sections_; }
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] bool usesRail() const { return wide_; }
    [[nodiscard]] SideRail *rail() const { return rail_; }
    [[nodiscard]] CapsuleBottomNav *capsule() const { return capsule_; }
    [[nodiscard]] ConnectionBanner *banner() const { return banner_; }
    [[nodiscard]] HidScannerListener *scanner() const { return scanner_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render_();
    void place_();
    void select_(int index);
    [[nodiscard]] bool can_(const QString &key) const;

    ScreenContext context_;
    ScreenWatcher *screen_ = nullptr;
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
    HidScannerListener *scanner_ = nullptr;
};

}  // namespace ovra
