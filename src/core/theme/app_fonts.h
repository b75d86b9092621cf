#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QRectF;
class QColor;

namespace ovra {

// Registers the fonts built into the library (the two text families and the rounded icon font). Safe to call
// more than once; the first call does the work. When the library was built without them (set-up could not
// fetch them), it writes one warning line and the app uses the system font. Returns whether they are there.
bool loadAppFonts();

// Whether the bundled fonts were registered by loadAppFonts().
[[nodiscard]] bool appFontsLoaded();

// The Qt family to use for a style's family. "Archivo" maps to its width-118 instance, and to the instance
// with tabular figures baked in when `tabular` is set, once the bundled fonts are loaded; otherwise the
// family is returned as it is (the system falls back to its own font).
[[nodiscard]] QString resolvedFamily(const QString &family, bool tabular, bool wide);

// The rounded icon font: an icon is its name ("check", "priority_high", "cloud_off"), which the font turns
// into one glyph. Names are those of the rounded Material icon set.
inline constexpr const char *kIconFamily = "Material Icons Round";
[[nodiscard]] QFont iconFont(double pixelSize);

// Draws the icon `name` at `pixelSize`, centred in `box`, in `colour`. Draws nothing for an empty name or
// when the icon font is missing (never a stand-in shape).
void paintIcon(QPainter &painter, const QRectF &box, const QString &name, const QColor &colour, double pixelSize);

}  // namespace ovra
