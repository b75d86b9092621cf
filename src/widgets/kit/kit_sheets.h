#pragma once

#include "l10n/app_localizations.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/navigation/screen_context.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace ovra {

// The amount-pad sheet: a large display over the keypad and "Done". Completes with the typed text (also an
// unchanged or empty one), or none when the sheet is dismissed.
QCoro::Task<std::optional<QString>> showAmountPadSheet(QWidget *over, ScreenContext context, AmountPadRequest request);

// Makes a tap on the field open the amount-pad sheet and write its answer back into the field.
void openAmountPadOnTap(AmountPadField *field, ScreenContext context);

struct RangeCalendarRequest {
    QDate from = {};
    QDate to = {};
    QDate today = {};
};

// The range sheet: the user taps a first and a last day, at most 366 days and not past today.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> showRangeCalendar(QWidget *over, ScreenContext context,
                                                                      RangeCalendarRequest request);

struct DayCalendarRequest {
    QString title = {};
    QString subtitle = {};
    std::function<QString(QDate)> applyLabel = {};
    QString emptyLabel = {};
    std::optional<QDate> initial = std::nullopt;
    QDate today = {};
};

// The day sheet: one day in any month, past or future.
QCoro::Task<std::optional<QDate>> showDayCalendar(QWidget *over, ScreenContext context, DayCalendarRequest request);

}  // namespace ovra
