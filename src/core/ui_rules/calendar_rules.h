#pragma once

#include "l10n/app_localizations.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ovra {

// The longest range, in days counted inclusively, that a date query may cover.
inline constexpr int kMaxRangeDays = 366;

// What the user has tapped on a range calendar so far. Days are calendar dates.
struct RangeSelection {
    std::optional<QDate> start = std::nullopt;  // first tapped day; none before the first tap
    std::optional<QDate> end = std::nullopt;    // last day; none until a second valid tap
    bool tooLong = false;                       // the last tap was refused: the span would exceed kMaxRangeDays

    // (first, last): none before the first tap; a half-finished selection already stands for one day.
    [[nodiscard]] std::optional<std::pair<QDate, QDate>> range() const;
    bool operator==(const RangeSelection &) const = default;
};

// The next selection after a tap: starts over after a complete range, orders the two days, and refuses a
// span of more than kMaxRangeDays (keeping the first day).
[[nodiscard]] RangeSelection applyRangeTap(const RangeSelection &selection, QDate tapped);

// Calendar days from first to last, both counted (the same day gives 1).
[[nodiscard]] int inclusiveDays(QDate first, QDate last);

[[nodiscard]] QDate firstOfMonth(QDate day);
// The first day of the month `delta` months away; December and January roll over into the next year.
[[nodiscard]] QDate shiftMonth(QDate month, int delta);

// The month grid, weeks starting on Monday.
struct MonthGrid {
    QDate month;   // first day of the month
    int lead = 0;  // empty cells before day 1
    int rows = 0;
    int daysInMonth = 0;
    // The day number shown at a cell, or 0 for an empty cell.
    [[nodiscard]] int dayAt(int row, int column) const;
};
[[nodiscard]] MonthGrid monthGrid(QDate anyDayOfMonth);

// Whether the forward arrow works while `month` is shown.
[[nodiscard]] bool canShowNextMonth(QDate month, QDate lastDay, bool allowFuture);

// How one day cell is drawn.
struct DayCellLook {
    bool disabled = false;   // after lastDay when the future is not allowed
    bool endpoint = false;   // first or last day of the selection's range
    bool inside = false;     // strictly between the first and the last day
    bool bandLeft = false;   // left half of the cell filled with the soft band
    bool bandRight = false;  // right half filled
    bool operator==(const DayCellLook &) const = default;
};
[[nodiscard]] DayCellLook dayCellLook(QDate day, const RangeSelection &selection, QDate lastDay, bool allowFuture);

// Date texts in the catalogue's language.
[[nodiscard]] QString shortDay(const AppLocalizations &l10n, QDate day);      // 3 Mar / 3 mar
[[nodiscard]] QString dayMonthYear(const AppLocalizations &l10n, QDate day);  // 3 Mar 2025 / 3 mar 2025
[[nodiscard]] QString monthTitle(const AppLocalizations &l10n, QDate month);  // March 2025 / Marzo de 2025
[[nodiscard]] QString fullDate(const AppLocalizations &l10n, QDate day);      // March 3, 2025 / 3 de marzo de 2025
// The seven narrow weekday names, Monday first, in upper case.
[[nodiscard]] QStringList narrowWeekdayHeaders(const AppLocalizations &l10n);

// The confirm button of the range sheet: View 3 Mar, View 3 to 9 Mar, Ver del 28 feb al 3 mar.
[[nodiscard]] QString rangeActionLabel(const AppLocalizations &l10n, QDate first, QDate last);

// The title of a report period. `yesterdayPreset` is true when the period was chosen as the "yesterday" preset;
// `today` is the current calendar day.
[[nodiscard]] QString reportRangeText(const AppLocalizations &l10n, QDate from, QDate to, bool yesterdayPreset,
                                      QDate today);

// How long ago a credit account last moved, by calendar days in local time: "today", "yesterday", "3 days ago"; a
// time after `now` is today. The credit account and the customers list say it alike.
[[nodiscard]] QString creditAgoText(const AppLocalizations &l10n, const QDateTime &from, const QDateTime &now);

}  // namespace ovra
