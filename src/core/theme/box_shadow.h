#pragma once

#include "core/theme/app_theme.h"

#include <QRectF>

#include <vector>

class QPainter;

namespace ovra {

// Paints the shadows of a rounded rectangle `shape` (corner radius `radius`), as a card with these shadows
// would cast them, under whatever the caller paints next. Blurred masks are cached by size, radius, shadow
// and colour, so a repaint with the same tokens costs one image draw; a brightness change gives new colours
// and so new masks.
void paintBoxShadows(QPainter &painter, const QRectF &shape, double radius, const std::vector<BoxShadow> &shadows);

// The extra room around a shape that its shadows need, per side (left, top, right, bottom).
[[nodiscard]] QMarginsF shadowExtent(const std::vector<BoxShadow> &shadows);

}  // namespace ovra
