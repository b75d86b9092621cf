/*
 * Computes outlines, line positions and size classes as plain geometry, leaving the painting to
 * the caller. The receipt outline takes its number of teeth from toothCount, and the ticket mark
 * is laid out on a 100-unit square and scaled to the requested size.
 */
#include "core/ui_rules/kit_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ovra {

namespace {

constexpr double kDash = 4;
constexpr double kDashStep = 7;
constexpr double kSegmentInset = 4;

}  // namespace

int ReceiptEdge::toothCount(double width) {
    const double rounded = std::round(width / 10.0);
    // At least one tooth, so outline never divides by zero; clamping comes before the cast to keep
    // the value within int.
    return static_cast<int>(std::clamp(rounded, 1.0, 1000.0));
}

QPainterPath ReceiptEdge::outline(QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    const int n = toothCount(w);
    // The teeth stretch to fill the width exactly: 304 gives 30 teeth of about 10.13 each.
    const double t = w / n;
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(w, 0);
    path.lineTo(w, h - kToothDepth);
    // Runs right to left, down to a tip and back up to a notch; the last notch is at x = 0, so
    // closing the path draws the left side.
    for (int i = n; i >= 1; --i) {
        path.lineTo(i * t - t / 2, h);
        path.lineTo((i - 1) * t, h - kToothDepth);
    }
    path.closeSubpath();
    return path;
}

std::vector<std::pair<double, double>> dashSegments(double width) {
    std::vector<std::pair<double, double>> dashes;
    // The last dash is cut at the edge: a width of 9 gives 0 to 4 and 7 to 9.
    for (double x = 0; x < width; x += kDashStep) dashes.emplace_back(x, std::min(x + kDash, width));
    return dashes;
}

TicketMarkGeometry ticketMarkGeometry(double size) {
    const double u = size / 100.0;
    auto p = [u](double x, double y) { return QPointF(x * u, y * u); };
    TicketMarkGeometry g;
    g.strokeWidth = 4.4 * u;
    g.outline.moveTo(p(24, 16));
    g.outline.quadTo(p(24, 10), p(30, 10));
    g.outline.lineTo(p(70, 10));
    g.outline.quadTo(p(76, 10), p(76, 16));
    g.outline.lineTo(p(76, 90));
    // Six teeth of 26/3 span 52 units, from x = 76 exactly to the left edge at 24.
    constexpr double kTooth = 26.0 / 3.0;
    for (int k = 0; k <= 5; ++k) {
        g.outline.lineTo(p(76 - kTooth * k - 13.0 / 3.0, 83));
        g.outline.lineTo(p(76 - kTooth * (k + 1), 90));
    }
    g.outline.closeSubpath();
    g.lines = {QLineF(p(36, 28), p(62, 28)), QLineF(p(36, 40), p(62, 40)), QLineF(p(36, 52), p(54, 52))};
    g.dotCentre = p(50, 70);
    g.dotRadius = 7.5 * u;
    return g;
}

QPolygonF guillocheLine(int index, double width, double height) {
    QPolygonF line;
    // A width of 0 would otherwise divide zero by zero in the sine.
    if (width <= 0) return line;
    for (double x = 0; x <= width; x += 3) {
        // Two full waves across the width, 7 high either way; each index shifts the phase and
        // moves the line down a ninth of the height.
        const double y = std::sin(x / width * std::numbers::pi * 4 + index * 0.55) * 7 + (index + 0.5) * height / 9;
        line << QPointF(x, y);
    }
    return line;
}

std::pair<double, double> segmentSlot(double controlWidth, int count, int index) {
    if (count <= 0) return {kSegmentInset, 0};
    // A control 308 wide with 3 segments has slots of 100, the second starting at 104.
    const double slot = (controlWidth - 2 * kSegmentInset) / count;
    return {kSegmentInset + index * slot, slot};
}

double shareFillWidth(double fraction, double width) {
    // clamp would let NaN through, as its comparisons are all false.
    if (std::isnan(fraction)) return 0;
    return std::clamp(fraction, 0.0, 1.0) * width;
}

bool isWideLayout(QSize size) {
    return size.width() >= 900 && size.width() > size.height();
}

bool isTablet(QSize size) {
    // The shorter side decides, so rotating the device does not change the answer.
    return std::min(size.width(), size.height()) >= 600;
}

}  // namespace ovra
