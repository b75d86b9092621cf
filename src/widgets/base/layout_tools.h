#pragma once

class QLayout;
class QWidget;

namespace ovra {

// Empties a layout that a page rebuilds: its widgets are hidden at once and deleted later (one of them may be
// handling the event that asked for the rebuild), nested layouts are emptied the same way.
void clearLayout(QLayout *layout);

// `child` in the middle of a row that grows with the page, never wider than `maxWidth`.
QWidget *centredColumn(QWidget *child, int maxWidth);

}  // namespace ovra
