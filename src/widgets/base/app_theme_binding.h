#pragma once

class QWidget;

namespace ovra {

// Loads the bundled fonts, sets the application's default font ("Schibsted Grotesk") and its palette from the
// theme, and from then on keeps the palette in step with ThemeState: a brightness change sets the palette of
// the new brightness and repaints every window once. Call once after the QApplication exists.
void bindApplicationTheme();

// Repaints `root` and every widget below it (after a brightness change).
void repaintTree(QWidget *root);

}  // namespace ovra
