/*
 * Works out range selection, month layout and date texts from the values passed in, keeping no
 * state. A tap goes through applyRangeTap, and dayCellLook reads the resulting selection through
 * range() to decide how each day is drawn. The longer texts are built from shortDay and
 * dayMonthYear, with month names taken from the catalogue's locale.
 */
#include "core/ui_rules/calendar_rules.h"
#include "core/ui_rules/ui_rules_texts.h"

#include <algorithm>

namespace ovra {

namespace {

QString dateText(const AppLocalizations &l10n, QDate day, const QString &format) {
    return l10n.locale().toString(day, format);
}

QString shortMonth(const AppLocalizations &l10n, QDate day) {
    return dateText(l10n, day, QStringLiteral("MMM"));
}

}  // namespace

std::optional<std::pair<QDate, QDate>> RangeSelection::range() const {
    if (!start) return std::nullopt;
    return std::make_pair(*start, end ? *end : *start);
}

int inclusiveDays(QDate first, QDate last) {
    return static_cast<int>(first.daysTo(last)) + 1;
}

RangeSelection applyRangeTap(const RangeSelection &selection, QDate tapped) {
    // Starting over from a fresh value also clears tooLong.
    if (!selection.start || selection.end) return RangeSelection{.start = tapped};
    const QDate lo = std::min(tapped, *selection.start);
    const QDate hi = std::max(tapped, *selection.start);
    // With 1 January 2024 as the start, 31 December 2024 makes 366 days and is accepted, while 1
    // January 2025 is refused. The end stays empty, so the next tap is measured against the same
    // start.
    if (inclusiveDays(lo, hi) > kMaxRangeDays)
        return RangeSelection{.start = selection.start, .end = std::nullopt, .tooLong = true};
    return RangeSelection{.start = lo, .end = hi};
}

QDate firstOfMonth(QDate day) {
    return QDate(day.year(), day.month(), 1);
}

QDate shiftMonth(QDate month, int delta) {
    // Going to day 1 before adding keeps the result on day 1; addMonths alone would take 31
    // January to the last day of February.
    return firstOfMonth(month).addMonths(delta);
}

int MonthGrid::dayAt(int row, int column) const {
    // With a lead of 5, row 0 column 5 gives day 1 and the column before it gives 0, an empty
    // cell.
    const int day = row * 7 + column + 1 - lead;
    return day < 1 || day > daysInMonth ? 0 : day;
}

MonthGrid monthGrid(QDate anyDayOfMonth) {
    MonthGrid grid;
    grid.month = firstOfMonth(anyDayOfMonth);
    const int weekday = grid.month.dayOfWeek();  // Monday 1 … Sunday 7
    grid.lead = weekday - 1;
    grid.daysInMonth = grid.month.daysInMonth();
    // Lead plus days, divided by 7 and rounded up. March 2025 starts on a Saturday, so 5 + 31 = 36
    // cells need 6 rows; a 28-day February starting on Monday needs 4.
    grid.rows = (weekday + grid.daysInMonth - 1 + 6) / 7;
    return grid;
}

bool canShowNextMonth(QDate month, QDate lastDay, bool allowFuture) {
    // Whole months are compared, so the day within lastDay's month makes no difference.
    return allowFuture || firstOfMonth(month) < firstOfMonth(lastDay);
}

DayCellLook dayCellLook(QDate day, const RangeSelection &selection, QDate lastDay, bool allowFuture) {
    DayCellLook look;
    look.disabled = !allowFuture && day > lastDay;
    const auto range = selection.range();
    // disabled is already set, so it holds without a selection too.
    if (!range) return look;
    const auto [first, last] = *range;
    look.endpoint = day == first || day == last;
    look.inside = day > first && day < last;
    // A one-day range gets no band. Otherwise the first day fills its right half, the last its
    // left half and the days between both, which joins the band across cells.
    if (first != last) {
        look.bandLeft = look.inside || day == last;
        look.bandRight = look.inside || day == first;
    }
    return look;
}

QString shortDay(const AppLocalizations &l10n, QDate day) {
    return QString::number(day.day()) + u' ' + shortMonth(l10n, day);
}

QString dayMonthYear(const AppLocalizations &l10n, QDate day) {
    return shortDay(l10n, day) + u' ' + QString::number(day.year());
}

QString monthTitle(const AppLocalizations &l10n, QDate month) {
    // The quotes keep the letters of "de" from being read as date format codes.
    QString text =
        dateText(l10n, month, l10n.isSpanish() ? QStringLiteral("MMMM 'de' yyyy") : QStringLiteral("MMMM yyyy"));
    // An invalid date gives an empty text, which has no first character to change.
    if (!text.isEmpty()) text[0] = text.at(0).toUpper();
    return text;
}

QString fullDate(const AppLocalizations &l10n, QDate day) {
    return dateText(l10n, day,
                    l10n.isSpanish() ? QStringLiteral("d 'de' MMMM 'de' yyyy") : QStringLiteral("MMMM d, yyyy"));
}

QStringList narrowWeekdayHeaders(const AppLocalizations &l10n) {
    QStringList names;
    const QLocale locale = l10n.locale();
    for (int d = 1; d <= 7; ++d) names << locale.standaloneDayName(d, QLocale::NarrowFormat).toUpper();
    return names;
}

QString rangeActionLabel(const AppLocalizations &l10n, QDate first, QDate last) {
    if (first == last) return l10n.tr(ui_rules_texts::viewDayPrefix) + shortDay(l10n, first);
    // The year is compared too, or March 2024 to March 2025 would lose its first month name.
    const bool sameMonth = first.year() == last.year() && first.month() == last.month();
    const QString firstPart = sameMonth ? QString::number(first.day()) : shortDay(l10n, first);
    if (l10n.isSpanish()) return QStringLiteral("Ver del ") + firstPart + QStringLiteral(" al ") + shortDay(l10n, last);
    return QStringLiteral("View ") + firstPart + QStringLiteral(" to ") + shortDay(l10n, last);
}

QString reportRangeText(const AppLocalizations &l10n, QDate from, QDate to, bool yesterdayPreset, QDate today) {
    if (inclusiveDays(from, to) == 1) {
        // Tested before the preset, so a day equal to today reads as today even under the
        // "yesterday" preset.
        if (from == today) return l10n.tr(ui_rules_texts::todayPrefix) + shortDay(l10n, from);
        if (yesterdayPreset) return l10n.tr(ui_rules_texts::yesterdayPrefix) + shortDay(l10n, from);
        return dayMonthYear(l10n, from);
    }
    const QString year = QString::number(to.year());
    const QString enDash = QStringLiteral("\u2013");
    if (from.year() == to.year() && from.month() == to.month()) {
        // 3 to 9 March 2025 becomes "3–9 mar 2025" in Spanish and "Mar 3–9, 2025" in English.
        const QString days = QString::number(from.day()) + enDash + QString::number(to.day());
        if (l10n.isSpanish()) return days + u' ' + shortMonth(l10n, from) + u' ' + year;
        return shortMonth(l10n, from) + u' ' + days + QStringLiteral(", ") + year;
    }
    const QString spacedDash = u' ' + enDash + u' ';
    if (from.year() == to.year()) {
        return shortDay(l10n, from) + spacedDash + shortDay(l10n, to) +
               (l10n.isSpanish() ? QStringLiteral(" ") : QStringLiteral(", ")) + year;
    }
    return dayMonthYear(l10n, from) + spacedDash + dayMonthYear(l10n, to);
}

QString creditAgoText(const AppLocalizations &l10n, const QDateTime &from, const QDateTime &now) {
    // Dates are compared after conversion to local time, so 23:50 and 00:10 the next day are one
    // day apart although only twenty minutes passed.
    const qint64 days = std::max<qint64>(from.toLocalTime().date().daysTo(now.toLocalTime().date()), 0);
    if (days == 0) return l10n.tr(ui_rules_texts::agoToday);
    if (days == 1) return l10n.tr(ui_rules_texts::agoYesterday);
    return l10n.tr(ui_rules_texts::daysAgo).arg(days);
}

}  // namespace ovra
