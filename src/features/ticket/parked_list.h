#pragma once

// The tickets on hold, as the "Sales on hold" sheet lists them: a card per ticket (its label, the count of items and
// the time it was put on hold, its total) that resumes it, and a button that deletes it.

class QWidget;

namespace ovra {

class ScreenContext;

// The list over the tickets on hold; resuming one closes the sheet the list lies in.
[[nodiscard]] QWidget *makeParkedList(const ScreenContext &context);

}  // namespace ovra
