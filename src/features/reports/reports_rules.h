#pragma once

// The plain rules of the reports and staff-pay screens, without widgets: which chart bars get labels and how
// tall they are drawn, which figure cards show, the share bars, the order and texts of the professionals' rows,
// the change history's lines, the payout form's checks and the staff PDF's file name.

#include "core/models/pos_models.h"
#include "core/models/staff_report.h"
#include "core/state/reports/report_range.h"
#include "l10n/text.h"
#include "widgets/cards/cards.h"

#include <QDate>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ovra {

class AppLocalizations;

// ---- The sales chart

// Heights of the chart's two canvases and the room under the base line for the axis labels.
inline constexpr int kHourChartHeight = 170;
inline constexpr int kDayChartHeight = 150;
inline constexpr double kChartLabelRoom = 22;
inline constexpr double kChartTopRoom = 8;

// The axis labels of the day or week bars, by bar index.
[[nodiscard]] std::map<int, QString> chartLabels(const std::vector<RangeBar> &bars, const AppLocalizations &l10n);
// The first bar with the largest total; none without bars.
[[nodiscard]] std::optional<int> bestBarIndex(const std::vector<RangeBar> &bars);
// The bar under a tap at `x` on a bars area `width` wide holding `count` bars, clamped to the bars.
[[nodiscard]] int barIndexAt(double x, double width, int count);
// The selection after a tap on `index`: that bar, or none when it was already selected.
[[nodiscard]] std::optional<int> tapBar(std::optional<int> selected, int index);
// The drawn height of a bar: 0 for zero, else value / max of the room, at least 3 and at most the room.
[[nodiscard]] double barHeight(std::int64_t value, std::int64_t max, double canvasHeight);
// The value of each hour 0..23 (a later entry for an hour replaces an earlier one; other hours are left out).
[[nodiscard]] std::array<std::int64_t, 24> hourValues(const std::vector<HourBar> &hours);
// Where the hour bars and the day bars stand on a canvas of `width` x `height`.
[[nodiscard]] std::vector<QRectF> hourBarRects(const std::array<std::int64_t, 24> &values, double width, double height);
[[nodiscard]] std::vector<QRectF> dayBarRects(const std::vector<std::int64_t> &totals, double width, double height);
// The corner radius of a day bar of the given width.
[[nodiscard]] double dayBarRadius(double barWidth);
// The title of a bar in the readout: "EEE d MMM" for one day, else both short days joined by " – ".
[[nodiscard]] QString barTitle(const RangeBar &bar, const AppLocalizations &l10n);

// ---- The sales body

struct FigureCard {
    Text label;
    QString icon;
    QString value;
    QString key;
};
[[nodiscard]] bool showCreditCards(const TodayReport &report, bool creditEnabled);
[[nodiscard]] std::vector<FigureCard> figureCards(const TodayReport &report, bool showCredit, const QString &currency);
// Each product's bar: its total over the largest total (at least 1), clamped to 0..1.
[[nodiscard]] std::vector<double> productFractions(const std::vector<TopProduct> &products);
// Each method's bar: its total over the sum of totals; all 0 when the sum is 0.
[[nodiscard]] std::vector<double> methodFractions(const std::vector<MethodTotal> &methods);
// Cards per row of a stat grid `width` wide, and each card's width.
[[nodiscard]] int statColumns(int width);
[[nodiscard]] int statCardWidth(int width, int columns);

// ---- The professionals

[[nodiscard]] std::vector<StaffReportRow> sortedStaffRows(const std::vector<StaffReportRow> &rows);
[[nodiscard]] QString payModelLabel(const AppLocalizations &l10n, PayModel model);
[[nodiscard]] QString payoutMethodLabel(const AppLocalizations &l10n, PayoutMethod method);
// The meta line of a professional's row: pay model, services and products counts.
[[nodiscard]] QString staffMetaLine(const AppLocalizations &l10n, const StaffReportRow &row);

struct PendingLook {
    StatusTone tone;
    QString icon;
    QString label;
    bool operator==(const PendingLook &) const = default;
};
[[nodiscard]] PendingLook pendingLook(const AppLocalizations &l10n, std::int64_t pendingMinor, const QString &currency);
// formatMoney without the minus sign: how much a professional owes, where the label already says so.
[[nodiscard]] QString moneyWithoutSign(std::int64_t amountMinor, const QString &currency);
// One line of the overlap notice: staff name, period and amount.
[[nodiscard]] QString overlapLine(const StaffPayout &payout, const QString &currency);
[[nodiscard]] QString unassignedText(const AppLocalizations &l10n, std::int64_t count, std::int64_t grossMinor,
                                     const QString &currency);

// The summary rows of a professional's pay, shared by the pay detail and the staff PDF.
enum class SummaryRowKind { services, products, commission, returns, tips, rent, salary, total, paid };
struct SummaryRow {
    SummaryRowKind kind;
    QString label;
    std::int64_t amountMinor;
    bool operator==(const SummaryRow &) const = default;
};
[[nodiscard]] std::vector<SummaryRow> summaryRows(const AppLocalizations &l10n, const StaffReportDetail &detail);
[[nodiscard]] bool showsProrationNote(const StaffPlan &plan);
// A line's title: the name, or "<quantity> × <name>" from 2 up.
[[nodiscard]] QString staffLineTitle(const StaffLine &line);
// "d MMM · h:mm a" and "d MMM y" in the catalogue's language.
[[nodiscard]] QString dayAndTime(const AppLocalizations &l10n, const QDateTime &time);
[[nodiscard]] QString dayMonthYearOf(const AppLocalizations &l10n, const QDateTime &time);

// ---- The change history

[[nodiscard]] QString auditTitle(const AppLocalizations &l10n, const StaffAuditEntry &entry);
[[nodiscard]] QString auditIcon(const StaffAuditEntry &entry);
[[nodiscard]] QString auditDetail(const AppLocalizations &l10n, const StaffAuditEntry &entry, bool wholeBusiness,
                                  const QString &currency);
[[nodiscard]] QString auditMeta(const AppLocalizations &l10n, const StaffAuditEntry &entry);

// ---- The payout form

// The amount the form starts with: the pending amount without thousands commas, or empty below 1.
[[nodiscard]] QString payoutStartText(std::int64_t pendingMinor);
// The method the form uses: the one chosen, else from the register with an open shift and the permission, else cash.
[[nodiscard]] PayoutMethod payoutMethodOf(std::optional<PayoutMethod> chosen, bool shiftOpen, bool mayUseRegister);

struct PayoutCheck {
    std::int64_t amountMinor = 0;  // 0 when the text does not read as an amount
    bool unreadable = false;       // something is typed that is no amount
    bool overPending = false;
    bool reasonMissing = false;
    bool registerWithoutShift = false;
    [[nodiscard]] bool canSave() const {
        return amountMinor >= 1 && !unreadable && !reasonMissing && !registerWithoutShift;
    }
    bool operator==(const PayoutCheck &) const = default;
};
[[nodiscard]] PayoutCheck checkPayout(const QString &amountText, const QString &note, std::int64_t pendingMinor,
                                      PayoutMethod method, bool shiftOpen);

// ---- The staff PDF's file

// prefix-slug-from-to.pdf, the slug being the name folded to a to z and 0 to 9 with hyphens.
[[nodiscard]] QString staffPdfFileName(const QString &prefix, const QString &name, QDate from, QDate to);

}  // namespace ovra
