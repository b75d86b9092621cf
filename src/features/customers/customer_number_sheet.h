#pragma once

// The number search of the customers page: a tax-ID pad (up to 11 digits) whose button searches from three
// digits, and "Search by name" to end the number search.

#include "widgets/navigation/screen_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace ovra {

// The digits chosen, the empty text for "Search by name", or none when the sheet was dismissed.
QCoro::Task<std::optional<QString>> showCustomerNumberSearch(QWidget *over, ScreenContext context, QString current);

}  // namespace ovra
