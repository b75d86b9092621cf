#pragma once

#include "core/ui_rules/calendar_rules.h"
#include "l10n/app_localizations.h"
#include "widgets/kit/kit_paint.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace ovra {

struct RangeCalendarOptions {
    QDate lastDay;             // latest tappable day and latest month shown, unless allowFuture
    QDate initialMonth;        // the month of this day is shown first
    bool singleDay = false;    // a tap chooses that day alone
    bool allowFuture = false;  // no day is disabled and the month can always move forward
};

// One month of days on which the user taps a range (or one day). It does not keep the selection: it proposes
// the next one with selectionProposed and shows whatever setSelection gives it. Weeks start on Monday.
//   ‹   March 2025   ›        "range-prev", "range-month", "range-next"
//   L  M  X  J  V  S  D
//         (3)━━━━━━(9)       endpoints "range-end-<day>", the soft band between them
//   ⓘ The maximum is 366 days per query.   "range-too-long"
class RangeCalendar final : public QWidget {
    Q_OBJECT
public:
    RangeCalendar(const AppLocalizations &l10n, const RangeCalendarOptions &options, QWidget *parent = nullptr);

    void setSelection(const RangeSelection &selection);
    [[nodiscard]] const RangeSelection &selection() const { return selection_; }
    [[nodiscard]] QDate shownMonth() const { return month_; }
    void showMonth(QDate month);
    // The cell of a day of the shown month, or null.
    [[nodiscard]] QAbstractButton *dayButton(int day) const;

signals:
    void selectionProposed(const ovra::RangeSelection &selection);

private:
    class DayCell;
    void rebuild_();
    void refreshCells_();

    const AppLocalizations &l10n_;
    RangeCalendarOptions options_;
    RangeSelection selection_;
    QDate month_;
    KitIconButton *prev_;
    KitIconButton *next_;
    AppText *title_;
    QWidget *grid_;
    std::vector<DayCell *> cells_;
    QWidget *warning_;
};

// The range sheet's body: the calendar over its confirm button "range-apply". It owns the selection.
class RangeCalendarSheetBody final : public QWidget {
    Q_OBJECT
public:
    RangeCalendarSheetBody(const AppLocalizations &l10n, QDate from, QDate to, QDate today, QWidget *parent = nullptr);
    [[nodiscard]] RangeCalendar *calendar() const { return calendar_; }
    [[nodiscard]] QAbstractButton *applyButton() const { return apply_; }

signals:
    // The user confirmed (first, last).
    void applied(QDate first, QDate last);

private:
    void refresh_();
    const AppLocalizations &l10n_;
    RangeSelection selection_;
    RangeCalendar *calendar_;
    QAbstractButton *apply_;
};

// The day sheet's body: a calendar for one day in any month, over its confirm button "day-apply".
class DayCalendarSheetBody final : public QWidget {
    Q_OBJECT
public:
    DayCalendarSheetBody(const AppLocalizations &l10n, std::function<QString(QDate)> applyLabel,
                         const QString &emptyLabel, std::optional<QDate> initial, QDate today,
                         QWidget *parent = nullptr);
    [[nodiscard]] RangeCalendar *calendar() const { return calendar_; }
    [[nodiscard]] QAbstractButton *applyButton() const { return apply_; }

signals:
    void applied(QDate day);

private:
    void refresh_();
    std::function<QString(QDate)> applyLabel_;
    QString emptyLabel_;
    RangeSelection selection_;
    RangeCalendar *calendar_;
    QAbstractButton *apply_;
};

}  // namespace ovra
