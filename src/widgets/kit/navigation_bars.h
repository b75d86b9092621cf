#pragma once

#include "core/ui_rules/capsule_rules.h"
#include "widgets/kit/kit_paint.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace ovra {

// One section of the main shell's navigation.
struct CapsuleDestination {
    QString icon = {};          // outline icon, when not selected
    QString selectedIcon = {};  // filled icon, when selected
    QString label = {};         // tooltip and accessible name
    int badge = 0;              // count shown on the item; none below 1
    QString keys = {};          // the shortcut that opens the section, shown in the tooltip ("Ctrl 1")
};

// The selection green of the navigation items: the same in light and dark.
[[nodiscard]] QColor navSelectionColor();

// A narrow dark column down the left edge of wide windows: the brand mark, then the items. Reports the tapped
// position with destinationTapped; the shell navigates and sets the selection.
class SideRail final : public QWidget {
    Q_OBJECT
public:
    SideRail(std::vector<CapsuleDestination> destinations, QWidget *brandMark, QWidget *parent = nullptr);
    void setSelectedIndex(int index);
    void setDestinations(std::vector<CapsuleDestination> destinations);
    [[nodiscard]] QAbstractButton *item(int index) const;

signals:
    void destinationTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild_();
    std::vector<CapsuleDestination> destinations_;
    int selected_ = -1;
    QWidget *items_;
    std::vector<QAbstractButton *> buttons_;
};

// The dark floating capsule at the bottom of narrow windows; it shrinks while the content scrolls down.
class CapsuleBottomNav final : public QWidget {
    Q_OBJECT
public:
    explicit CapsuleBottomNav(std::vector<CapsuleDestination> destinations, QWidget *parent = nullptr);
    void setSelectedIndex(int index);
    void setExpanded(bool expanded);
    [[nodiscard]] bool isExpanded() const { return expanded_; }
    [[nodiscard]] QAbstractButton *item(int index) const;
    // The capsule's current rectangle inside this widget.
    [[nodiscard]] QRectF capsuleRect() const;

    [[nodiscard]] static double expandedWidth(const QWidget *window);
    [[nodiscard]] static double scrollBottomInset(double bottomSafeArea) {
        return capsuleScrollBottomInset(bottomSafeArea);
    }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void destinationTapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeItems_();
    std::vector<CapsuleDestination> destinations_;
    std::vector<QAbstractButton *> buttons_;
    bool expanded_ = true;
    kit::Tween *size_;  // 1 expanded, 0 collapsed
};

}  // namespace ovra
