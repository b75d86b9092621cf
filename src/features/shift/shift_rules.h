#pragma once

// The shift screens' rules as plain functions: the opening float, the cash count (what is counted, exact / over /
// short, when a note is asked for, what the close sends), the cash movement's readiness, the rows of the X report
// and the labels of payment methods and transfer accounts. Tested without any widget.

#include "core/models/json_fwd.h"
#include "core/models/shift.h"
#include "core/ui_rules/pay_method_rules.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace ovra {

class AppLocalizations;

// The float the open-shift page opens with: the typed text once anything was typed (0 when it reads as no
// amount), else the suggestion, else 0.
[[nodiscard]] std::int64_t openingFloatOf(const std::optional<QString> &typed, std::optional<std::int64_t> suggested);

enum class DifferenceKind { exact, over, short_ };
[[nodiscard]] DifferenceKind differenceKindOf(std::int64_t differenceMinor);

// The counts of a cash count, in the order the denominations first got a count. A denomination counted back to
// 0 keeps its place.
class CashCount {
public:
    [[nodiscard]] std::int64_t count(std::int64_t valueMinor) const;
    // Below 0 reads as 0. A count whose total would leave the range of amounts is refused: false, and the
    // count stays as it was.
    bool set(std::int64_t valueMinor, std::int64_t count);
    bool add(std::int64_t valueMinor) { return set(valueMinor, count(valueMinor) + 1); }
    bool remove(std::int64_t valueMinor) { return set(valueMinor, count(valueMinor) - 1); }
    // Always within the range of amounts (set refuses anything else).
    [[nodiscard]] std::int64_t totalMinor() const;
    // {"value_minor", "count"} for each count above 0, in the order of first counts.
    [[nodiscard]] Json denominationsJson() const;
    [[nodiscard]] const std::vector<std::pair<std::int64_t, std::int64_t>> &entries() const { return entries_; }
    bool operator==(const CashCount &) const = default;

private:
    std::vector<std::pair<std::int64_t, std::int64_t>> entries_;
};

// What the count page shows and allows, from the counted total, the expected cash (none while the summary is
// not there) and the note as typed.
struct CloseCheck {
    std::optional<std::int64_t> expectedMinor;
    std::int64_t differenceMinor = 0;  // 0 without an expected amount
    DifferenceKind kind = DifferenceKind::exact;
    bool noteShown = false;     // an expected amount and a difference
    bool noteRequired = false;  // more than 100.00 either way
    bool canClose = false;      // an expected amount and an acceptable note
    bool outOfRange = false;    // counted - expected leaves the range of amounts: no difference, no close
    bool operator==(const CloseCheck &) const = default;
};
[[nodiscard]] CloseCheck closeCheckOf(std::int64_t countedMinor, std::optional<std::int64_t> expectedMinor,
                                      const QString &note);

// The note as sent with the close: trimmed, none when blank.
[[nodiscard]] std::optional<QString> closeNoteOf(const QString &note);

// The count typed on the count sheet: a whole number, 0 when it does not read as one, at most 99999.
[[nodiscard]] std::int64_t typedCountOf(const QString &text);

// A cash movement can be saved with an amount above 0 and a reason that is not blank.
[[nodiscard]] bool movementReady(std::int64_t amountMinor, const QString &reason);

// The reason chips of a cash movement ("in" or "out"), in the current language.
[[nodiscard]] std::vector<QString> movementReasons(const QString &kind, const AppLocalizations &l10n);

// An account's transfer total as named on the shift screen and the X report: "No account chosen", or the bank's
// display name with " ···" and the last four characters when known.
[[nodiscard]] QString transferAccountLabel(const AppLocalizations &l10n, const TransferAccountTotal &account);

// One line of the X report.
struct ReportRow {
    enum class Kind { money, count, divider, heading };
    Kind kind = Kind::money;
    QString label;
    std::int64_t amount = 0;  // minor units for money, a plain number for count; already negated where shown so
    bool strong = false;
    bool operator==(const ReportRow &) const = default;
};
[[nodiscard]] std::vector<ReportRow> shiftReportRows(const ShiftSummary &summary, const AppLocalizations &l10n);

}  // namespace ovra
