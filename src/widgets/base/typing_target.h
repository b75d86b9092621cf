#pragma once

class QWidget;

namespace ovra {

// A widget that takes typed characters of its own without being a text field: a screen that reads a PIN or an
// amount from the keyboard. Handlers that only act on keys no field wants (the keyboard-wedge scanner) leave
// alone the keys that reach such a widget, or anything inside it, while it has the focus.
void markTakesTyping(QWidget *widget);

// The focused widget is an editable text field, a spin box, a widget marked with markTakesTyping, or lies inside
// one of them (within its window).
[[nodiscard]] bool focusTakesTyping(const QWidget *focus);

}  // namespace ovra
