/*
 * Computes what the shift screens show, allow and send, from plain values and without keeping
 * anything between calls, apart from CashCount, which holds the counted denominations. A count is
 * checked on a copy before it is taken over, its total goes into closeCheckOf, and that decides
 * whether the close may go ahead. Amounts are whole minor units throughout, and bad input ends in
 * a fallback, a refusal or an empty optional rather than an exception.
 */
#include "features/shift/shift_rules.h"

#include "core/models/json.h"
#include "core/money/money.h"
#include "core/state/shift_summary.h"
#include "core/ui_rules/bank_rules.h"
#include "core/ui_rules/cash_rules.h"
#include "features/shift/shift_texts.h"
#include "l10n/app_localizations.h"

#include <algorithm>

namespace ovra {

namespace texts = shift_texts;

// Typed text wins even if it cannot be read: with a suggestion of 50000, no typing gives 50000,
// but rejected text gives 0. A caller therefore cannot tell a real 0 from unclean text by this
// result alone.
std::int64_t openingFloatOf(const std::optional<QString> &typed, std::optional<std::int64_t> suggested) {
    if (!typed) return suggested.value_or(0);
    return parseMinor(*typed).value_or(0);
}

// The sign is counted minus expected: 9500 counted against 10000 expected is -500, so short_.
DifferenceKind differenceKindOf(std::int64_t differenceMinor) {
    if (differenceMinor == 0) return DifferenceKind::exact;
    return differenceMinor < 0 ? DifferenceKind::short_ : DifferenceKind::over;
}

std::int64_t CashCount::count(std::int64_t valueMinor) const {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [valueMinor](const auto &e) { return e.first == valueMinor; });
    return it == entries_.end() ? 0 : it->second;
}

// Changes a copy and takes it over only if the new total can be computed, so a refusal leaves
// entries_ untouched. A new denomination is appended even with a count of 0, and since equality
// compares the entries, such a count differs from an empty one.
bool CashCount::set(std::int64_t valueMinor, std::int64_t count) {
    // Makes remove at 0 harmless: it asks for -1 and stores 0.
    count = std::max<std::int64_t>(0, count);
    std::vector<std::pair<std::int64_t, std::int64_t>> next = entries_;
    const auto it =
        std::find_if(next.begin(), next.end(), [valueMinor](const auto &e) { return e.first == valueMinor; });
    if (it == next.end()) {
        next.emplace_back(valueMinor, count);
    } else {
        it->second = count;
    }
    if (!cashTotalMinor(next)) return false;
    entries_ = std::move(next);
    return true;
}

std::int64_t CashCount::totalMinor() const {
    // entries_ is changed only by set, which has already computed this same total, so the fallback
    // is not expected to be used.
    return cashTotalMinor(entries_).value_or(0);
}

Json CashCount::denominationsJson() const {
    // Starts as an array so that a count with nothing above 0 still gives an empty list.
    Json list = Json::array();
    for (const auto &[value, count] : entries_)
        if (count > 0) list.push_back(Json{{"value_minor", value}, {"count", count}});
    return list;
}

// The early returns leave canClose false, so a close needs both an expected amount and a
// difference within range. For 9500 counted and 10000 expected, the difference is -500, the kind
// short_ and the note field shown; whether the note is required is up to closeNoteRequired. A note
// of spaces does not count as one.
CloseCheck closeCheckOf(std::int64_t countedMinor, std::optional<std::int64_t> expectedMinor, const QString &note) {
    CloseCheck check;
    check.expectedMinor = expectedMinor;
    if (!expectedMinor) return check;
    const std::optional<std::int64_t> difference = cashDifferenceMinor(countedMinor, *expectedMinor);
    if (!difference) {
        check.outOfRange = true;
        return check;
    }
    check.differenceMinor = *difference;
    check.kind = differenceKindOf(check.differenceMinor);
    check.noteShown = check.kind != DifferenceKind::exact;
    check.noteRequired = closeNoteRequired(check.differenceMinor);
    check.canClose = !check.noteRequired || !note.trimmed().isEmpty();
    return check;
}

std::optional<QString> closeNoteOf(const QString &note) {
    const QString trimmed = note.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

std::int64_t typedCountOf(const QString &text) {
    bool ok = false;
    // Text such as "12.5", or a number too large for qlonglong, fails to convert and gives 0, not
    // the upper limit; "120000" converts and is cut to 99999, "-3" to 0.
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok) return 0;
    return std::clamp<std::int64_t>(n, 0, 99999);
}

bool movementReady(std::int64_t amountMinor, const QString &reason) {
    return amountMinor > 0 && !reason.trimmed().isEmpty();
}

std::vector<QString> movementReasons(const QString &kind, const AppLocalizations &l10n) {
    // Any kind other than "in" gets the reasons for cash taken out.
    if (kind == QLatin1String("in")) return {l10n.tr(texts::reasonChange), l10n.tr(texts::reasonOwnerDeposit)};
    return {l10n.tr(texts::reasonChange), l10n.tr(texts::reasonSupplier), l10n.tr(texts::reasonOwnerWithdrawal)};
}

QString transferAccountLabel(const AppLocalizations &l10n, const TransferAccountTotal &account) {
    if (!account.bankName) return l10n.tr(texts::noAccount);
    QString label = bankDisplayName(l10n, *account.bankName);
    // Takes the last four characters itself, so a longer value is not shown in full: "123456" ends
    // as "3456".
    if (account.last4) label += QStringLiteral(" \u00B7\u00B7\u00B7") + account.last4->right(4);
    return label;
}

// Builds the rows in display order: the drawer's cash, the expected amount, the sales, then
// transfers if there are any. Tips, tax and deposits appear only above 0, while the other fixed
// rows stay even at 0.
std::vector<ReportRow> shiftReportRows(const ShiftSummary &s, const AppLocalizations &l10n) {
    using K = ReportRow::Kind;
    std::vector<ReportRow> rows;
    auto money = [&rows](QString label, std::int64_t amount, bool strong = false) {
        rows.push_back({.kind = K::money, .label = std::move(label), .amount = amount, .strong = strong});
    };
    auto divider = [&rows] { rows.push_back({.kind = K::divider}); };
    money(l10n.tr(texts::openingFloat), s.openingFloatMinor);
    money(l10n.tr(texts::cashSales), s.cashSalesMinor);
    if (s.tipsCashMinor > 0) money(l10n.tr(texts::cashTips), s.tipsCashMinor);
    money(l10n.tr(texts::cashIn), s.cashInMinor);
    // Money that leaves the drawer is negated here, so a cashOutMinor of 2500 gives a row of
    // -2500; views should not negate it again. The expected cash below comes from the summary and
    // is not added up from these rows.
    money(l10n.tr(texts::cashOut), -s.cashOutMinor);
    money(l10n.tr(texts::cashRefunds), -s.cashRefundsMinor);
    divider();
    money(l10n.tr(texts::expectedCash), s.expectedCashMinor, true);
    divider();
    money(l10n.tr(texts::sales), s.salesTotalMinor, true);
    for (const MethodTotal &m : s.byMethod) money(payMethodLabel(m.method, l10n), m.totalMinor);
    if (s.salesTaxMinor > 0) money(l10n.tr(texts::itbis), s.salesTaxMinor);
    if (s.tipsMinor > 0) money(l10n.tr(texts::tips), s.tipsMinor);
    if (s.depositsAppliedMinor > 0) money(l10n.tr(texts::depositsApplied), s.depositsAppliedMinor);
    money(l10n.tr(texts::discounts), -s.salesDiscountsMinor);
    if (!s.transfers.byAccount.empty()) {
        divider();
        rows.push_back({.kind = K::heading, .label = l10n.tr(texts::transfers).toUpper()});
        for (const TransferAccountTotal &a : s.transfers.byAccount) money(transferAccountLabel(l10n, a), a.totalMinor);
        // The proof figures are numbers of transfers, so they use Kind::count and must not be
        // formatted as money.
        rows.push_back({.kind = K::count, .label = l10n.tr(texts::withProof), .amount = s.transfers.withProof});
        rows.push_back({.kind = K::count, .label = l10n.tr(texts::withoutProof), .amount = s.transfers.withoutProof});
    }
    return rows;
}

}  // namespace ovra
