#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QSizeF>

#include <utility>
#include <vector>

namespace ovra {

// Receipt paper: straight top and sides, a bottom torn into downward teeth 5 px deep.
struct ReceiptEdge {
    static constexpr double kToothDepth = 5;
    // round(width / 10), kept between 1 and 1000.
    [[nodiscard]] static int toothCount(double width);
    // Closed outline from the top-left corner, clockwise, teeth from right to left.
    [[nodiscard]] static QPainterPath outline(QSizeF size);
};

// Dashes of a dashed rule: 4 px every 7 px from x = 0, the last one cut at the width.
[[nodiscard]] std::vector<std::pair<double, double>> dashSegments(double width);

// The app's brand mark on a 100 × 100 grid scaled to `size`.
struct TicketMarkGeometry {
    QPainterPath outline;       // rounded top, straight sides, six teeth at the bottom; closed
    std::vector<QLineF> lines;  // the three text lines
    QPointF dotCentre;
    double dotRadius = 0;
    double strokeWidth = 0;
};
[[nodiscard]] TicketMarkGeometry ticketMarkGeometry(double size);

// One of the nine wavy lines of a banknote's background pattern, for an area w × h.
[[nodiscard]] QPolygonF guillocheLine(int index, double width, double height);
inline constexpr int kGuillocheLines = 9;

// The place of option `index` among `count` equal options inside a segmented control of `controlWidth`
// with a 4-px inset: (left edge, width), in the control's coordinates.
[[nodiscard]] std::pair<double, double> segmentSlot(double controlWidth, int count, int index);

// The filled part of a share bar: the fraction clamped to 0..1, times the width.
[[nodiscard]] double shareFillWidth(double fraction, double width);

// The window's size classes, read by the shell's sections and the settings hub alike.
// At least 900 wide and wider than tall.
[[nodiscard]] bool isWideLayout(QSize size);
// The shorter side at least 600.
[[nodiscard]] bool isTablet(QSize size);

}  // namespace ovra
