/*
 * Turns report and staff-pay models into what the screens draw or print: bar heights and
 * rectangles, share fractions, ordered rows, translated lines, payout checks and a file name. The
 * functions keep no state between calls, so a result follows from the arguments and the catalogue
 * passed in. Chart data passes through hourValues or a list of totals into the rectangle builders,
 * which share barHeight. The payout form goes from a starting text and a method to checkPayout,
 * whose flags decide whether it can be saved. Amounts stay in 64-bit minor units until they are
 * formatted or scaled, with wider sums where adding could overflow.
 */
#include "features/reports/reports_rules.h"

#include "core/money/money.h"
#include "core/money/pos_totals.h"
#include "core/ticket/tips.h"
#include "core/ui_rules/calendar_rules.h"
#include "core/ui_rules/pay_plan_rules.h"
#include "features/reports/reports_texts.h"
#include "l10n/app_localizations.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = reports_texts;

namespace {

// Drops empty parts before joining, so a missing name or detail never leaves a doubled or dangling
// separator. Parts "Ana", "" and "x" give "Ana · x".
QString joinDot(const QStringList &parts) {
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(u" · "_s);
}

// A JSON member's text, when it holds a non-empty one.
std::optional<QString> reportsJsonText(const std::optional<Json> &object, const char *key) {
    // An absent value, a non-object, a missing key, a non-text member and an empty text all end as
    // nullopt, so callers need one fallback. The type check must come before get, which throws on
    // a mismatch.
    if (!object || !object->is_object()) return std::nullopt;
    const auto it = object->find(key);
    if (it == object->end() || !it->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>());
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Looser than reportsJsonText: a staff_name that is empty or not text still counts here.
// auditDetail then shows the change, with the word for nobody on the side that has no usable name.
bool reportsJsonHasName(const std::optional<Json> &object) {
    if (!object || !object->is_object()) return false;
    const auto it = object->find("staff_name");
    return it != object->end() && !it->is_null();
}

}  // namespace

// ---- The sales chart

std::map<int, QString> chartLabels(const std::vector<RangeBar> &bars, const AppLocalizations &l10n) {
    std::map<int, QString> labels;
    const int n = static_cast<int>(bars.size());
    if (n == 0) return labels;
    // Thins the labels as bars grow: 7 bars get 7 labels, 14 get every second (7), 31 get every
    // fifth (7), and 53 get every fourth (14).
    const int stride = n <= 8 ? 1 : n <= 16 ? 2 : n <= 31 ? 5 : 4;
    for (int i = 0; i < n; i += stride) {
        const QDate first = bars[static_cast<std::size_t>(i)].from;
        // Only bar 0 can be longFirst: when it spans several days, its label carries the month, so
        // the numbers after it have something to count from.
        const bool longFirst = i == 0 && daysBetween(first, bars[0].to) > 1;
        // The || binds before the ?:, so either condition picks the short day. A labelled bar
        // starting on the 1st shows the month change; the others show a bare day number.
        labels[i] = first.day() == 1 || longFirst ? shortDay(l10n, first) : QString::number(first.day());
    }
    return labels;
}

std::optional<int> bestBarIndex(const std::vector<RangeBar> &bars) {
    // Starting from no bar rather than from a zero total means a list of negative totals still has
    // a best bar.
    std::optional<int> best;
    for (int i = 0; i < static_cast<int>(bars.size()); ++i) {
        if (!best || bars[static_cast<std::size_t>(i)].totalMinor > bars[static_cast<std::size_t>(*best)].totalMinor)
            best = i;
    }
    return best;
}

int barIndexAt(double x, double width, int count) {
    // Protects the division and the clamp below, whose upper bound would be -1 without bars. The 0
    // returned for an empty chart is not a valid index, so check for bars before using it.
    if (count <= 0 || width <= 0) return 0;
    // With width 300 and 7 bars, x = 95 gives 2.2 and so bar 2. A tap exactly on the right edge
    // gives 7, which the clamp brings back to 6; a negative x becomes 0.
    const int index = static_cast<int>(std::floor(x / width * count));
    return std::clamp(index, 0, count - 1);
}

std::optional<int> tapBar(std::optional<int> selected, int index) {
    // An empty optional never equals an int, so the first tap selects, even on bar 0.
    if (selected == index) return std::nullopt;
    return index;
}

double barHeight(std::int64_t value, std::int64_t max, double canvasHeight) {
    // Zero leaves before the minimum height applies, so an empty hour or day draws nothing while a
    // tiny sale still shows. A negative total does not leave here and ends at the 3 minimum.
    if (value == 0) return 0;
    // On a canvas 150 high the room is 128, and the largest bar takes 120 of it because 8 stay
    // free on top. Half the largest total is then 60 high.
    const double room = canvasHeight - kChartLabelRoom;
    const double h =
        static_cast<double>(value) / static_cast<double>(std::max<std::int64_t>(max, 1)) * (room - kChartTopRoom);
    // std::clamp needs its bounds in order. On a canvas under 25 high the room drops below 3, so
    // the upper bound is raised to 3 as well.
    return std::clamp(h, 3.0, std::max(3.0, room));
}

std::array<std::int64_t, 24> hourValues(const std::vector<HourBar> &hours) {
    std::array<std::int64_t, 24> values{};
    // The range test guards the array index: an hour of 24 or -1 would write outside the 24 slots.
    for (const HourBar &h : hours)
        if (h.hour >= 0 && h.hour <= 23) values[static_cast<std::size_t>(h.hour)] = h.totalMinor;
    return values;
}

std::vector<QRectF> hourBarRects(const std::array<std::int64_t, 24> &values, double width, double height) {
    // Starting at 1 keeps the scale above zero on a day without sales.
    std::int64_t max = 1;
    for (const auto v : values) max = std::max(max, v);
    const double base = height - kChartLabelRoom;
    // At width 240 a slot is 10: the bar starts 1.8 in, is 6.4 wide and leaves 1.8 on the right,
    // so it sits centred.
    const double slot = width / 24;
    std::vector<QRectF> rects;
    for (int j = 0; j < 24; ++j) {
        const double h = barHeight(values[static_cast<std::size_t>(j)], max, height);
        const double left = j * slot + 0.18 * slot;
        // Y grows downwards, so the top is the base line minus the height. Hours without sales
        // still add a rectangle of no height, which keeps the position in the list equal to the
        // hour.
        rects.emplace_back(left, base - h, 0.64 * slot, h);
    }
    return rects;
}

std::vector<QRectF> dayBarRects(const std::vector<std::int64_t> &totals, double width, double height) {
    std::vector<QRectF> rects;
    // Without totals the slot width below would divide by zero.
    if (totals.empty()) return rects;
    std::int64_t max = 1;
    for (const auto v : totals) max = std::max(max, v);
    const double base = height - kChartLabelRoom;
    // 30 totals on a width of 300 give slots of 10, each with a bar 6.8 wide between margins of
    // 1.6. Each total gets a rectangle, zero ones included, so indexes match the input.
    const double slot = width / static_cast<double>(totals.size());
    for (std::size_t i = 0; i < totals.size(); ++i) {
        const double h = barHeight(totals[i], max, height);
        rects.emplace_back(static_cast<double>(i) * slot + 0.16 * slot, base - h, 0.68 * slot, h);
    }
    return rects;
}

double dayBarRadius(double barWidth) {
    // Half the width is the roundest a bar can be, so a bar 4 wide gets 2, while one 10 wide stops
    // at 3.
    return std::clamp(barWidth / 2, 1.0, 3.0);
}

QString barTitle(const RangeBar &bar, const AppLocalizations &l10n) {
    // The same limit as in chartLabels, so a bar labelled as spanning several days also reads as a
    // range here.
    if (daysBetween(bar.from, bar.to) < 2) return l10n.locale().toString(bar.from, u"ddd d MMM"_s);
    return shortDay(l10n, bar.from) + u" – "_s + shortDay(l10n, bar.to);
}

// ---- The sales body

bool showCreditCards(const TodayReport &report, bool creditEnabled) {
    // Credit movement shows even with credit switched off, so money sold or collected that way
    // does not vanish from the report.
    return creditEnabled || report.credit.soldMinor != 0 || report.credit.collectedMinor != 0;
}

std::vector<FigureCard> figureCards(const TodayReport &report, bool showCredit, const QString &currency) {
    // The first three cards are fixed and come first. Labels stay as Text in both languages, which
    // is why no catalogue is needed; the last member is an untranslated key.
    std::vector<FigureCard> cards{
        {texts::sold, u"payments"_s, compactMoney(report.salesMinor, currency), u"figure-sold"_s},
        {texts::salesCount, u"receipt_long"_s, QString::number(report.orders), u"figure-orders"_s},
        {texts::averageTicket, u"functions"_s, compactMoney(report.averageMinor, currency), u"figure-average"_s}};
    if (report.taxMinor > 0)
        cards.push_back({texts::itbis, u"account_balance"_s, compactMoney(report.taxMinor, currency), u"figure-tax"_s});
    if (showCredit) {
        cards.push_back({texts::creditToday, u"menu_book"_s, compactMoney(report.credit.soldMinor, currency),
                         u"figure-credit-sold"_s});
        cards.push_back({texts::collectedOnCredit, u"price_check"_s,
                         compactMoney(report.credit.collectedMinor, currency), u"figure-credit-collected"_s});
    }
    return cards;
}

std::vector<double> productFractions(const std::vector<TopProduct> &products) {
    // Totals of 300 and 1200 give 0.25 and 1. The floor of 1 avoids dividing by zero, and a
    // negative total is clamped to an empty bar.
    std::int64_t max = 1;
    for (const auto &p : products) max = std::max(max, p.totalMinor);
    std::vector<double> out;
    for (const auto &p : products)
        out.push_back(std::clamp(static_cast<double>(p.totalMinor) / static_cast<double>(max), 0.0, 1.0));
    return out;
}

std::vector<double> methodFractions(const std::vector<MethodTotal> &methods) {
    // Summed in 128 bits: no list of 64-bit amounts the server can send leaves that range.
    __int128 sum = 0;
    for (const auto &m : methods) sum += m.totalMinor;
    std::vector<double> out;
    // Totals of 750 and 250 give 0.75 and 0.25. With mixed signs a share can leave the range: -100
    // and 300 sum to 200, so the raw -0.5 and 1.5 are clamped to 0 and 1.
    for (const auto &m : methods)
        out.push_back(sum == 0 ? 0.0
                               : std::clamp(static_cast<double>(m.totalMinor) / static_cast<double>(sum), 0.0, 1.0));
    return out;
}

int statColumns(int width) {
    return width >= 640 ? 4 : 2;
}

int statCardWidth(int width, int columns) {
    // Takes out the 10-wide gaps first: 640 with 4 columns is (640 - 30) / 4 = 152. Rounding down
    // keeps the row within the width. Columns must not be 0.
    return (width - (columns - 1) * 10) / columns;
}

// ---- The professionals

std::vector<StaffReportRow> sortedStaffRows(const std::vector<StaffReportRow> &rows) {
    std::vector<StaffReportRow> sorted = rows;
    // The generated amounts compared in 128 bits, so two amounts near the 64-bit limits still sort by their sum.
    const auto generated = [](const StaffReportRow &r) {
        // The first operand is widened before the addition; widening the finished sum would come
        // after the overflow.
        return __int128{r.servicesGrossMinor} + r.productsGrossMinor;
    };
    // Largest first, and rows with equal amounts keep the order they arrived in, so the list does
    // not shuffle between loads.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const StaffReportRow &a, const StaffReportRow &b) { return generated(a) > generated(b); });
    return sorted;
}

QString payModelLabel(const AppLocalizations &l10n, PayModel model) {
    switch (model) {
        case PayModel::commission:
            return l10n.tr(texts::commission);
        case PayModel::chairRent:
            return l10n.tr(texts::chairRent);
        case PayModel::salaryCommission:
            return l10n.tr(texts::salaryCommission);
    }
    // Reached only by a value outside the listed models. With no default case, a compiler can warn
    // when a new model has no label.
    return {};
}

QString payoutMethodLabel(const AppLocalizations &l10n, PayoutMethod method) {
    switch (method) {
        case PayoutMethod::cashRegister:
            return l10n.tr(texts::fromRegister);
        case PayoutMethod::cash:
            return l10n.tr(texts::cashSeparate);
        case PayoutMethod::transfer:
            return l10n.tr(texts::transfer);
        case PayoutMethod::other:
            return l10n.tr(texts::other);
    }
    return {};
}

QString staffMetaLine(const AppLocalizations &l10n, const StaffReportRow &row) {
    QStringList parts{payModelLabel(l10n, row.payModel)};
    // Zero services are named only when there are no products either, so the line always has a
    // count: 0 and 3 shows the products alone, 0 and 0 shows the services.
    if (row.servicesCount > 0 || row.productsCount == 0) parts << l10n.tr(texts::services, row.servicesCount);
    if (row.productsCount > 0) parts << l10n.tr(texts::products, row.productsCount);
    return parts.join(u" · "_s);
}

QString moneyWithoutSign(std::int64_t amountMinor, const QString &currency) {
    // formatMoney writes the sign first and works on the magnitude, so this holds for the 64-bit minimum too.
    QString text = formatMoney(amountMinor, currency);
    if (amountMinor < 0) text.remove(0, 1);
    return text;
}

PendingLook pendingLook(const AppLocalizations &l10n, std::int64_t pendingMinor, const QString &currency) {
    if (pendingMinor < 0)
        return {StatusTone::danger, u"south_west"_s,
                l10n.tr(texts::owes).arg(moneyWithoutSign(pendingMinor, currency))};
    if (pendingMinor == 0) return {StatusTone::success, u"check"_s, l10n.tr(texts::upToDate)};
    return {StatusTone::warning, u"hourglass_empty"_s,
            l10n.tr(texts::pending).arg(formatMoney(pendingMinor, currency))};
}

QString overlapLine(const StaffPayout &payout, const QString &currency) {
    QStringList parts;
    if (payout.staffName && !payout.staffName->isEmpty()) parts << *payout.staffName;
    // A missing date becomes empty text while the dash stays, so an open side of the period
    // remains visible.
    parts << payout.periodFrom.value_or(QString()) + u" – "_s + payout.periodTo.value_or(QString());
    parts << formatMoney(payout.amountMinor, currency);
    return parts.join(u" · "_s);
}

QString unassignedText(const AppLocalizations &l10n, std::int64_t count, std::int64_t grossMinor,
                       const QString &currency) {
    return l10n.tr(texts::unassigned, count) + u" · "_s + formatMoney(grossMinor, currency);
}

std::vector<SummaryRow> summaryRows(const AppLocalizations &l10n, const StaffReportDetail &detail) {
    // The services, commission, tips, total and paid rows are always there, even at zero; the rest
    // depend on their figures. A returns share is shown negative whichever sign it arrives with.
    const StaffReportRow &s = detail.summary;
    std::vector<SummaryRow> rows;
    rows.push_back({SummaryRowKind::services, l10n.tr(texts::services, s.servicesCount), s.servicesGrossMinor});
    if (s.productsCount > 0 || s.productsGrossMinor > 0)
        rows.push_back({SummaryRowKind::products, l10n.tr(texts::productsSold, s.productsCount), s.productsGrossMinor});
    rows.push_back({SummaryRowKind::commission, l10n.tr(texts::theirCommission), s.shareMinor});
    // Rows that take money off are shown negative; negations are held at the 64-bit ends.
    if (s.refundsShareMinor != 0)
        rows.push_back({SummaryRowKind::returns, l10n.tr(texts::takenOffForReturns),
                        s.refundsShareMinor < 0 ? s.refundsShareMinor : -s.refundsShareMinor});
    rows.push_back({SummaryRowKind::tips, l10n.tr(texts::tips), s.tipsMinor});
    // One field holds either rent or salary, and the plan's model decides which: rent is taken
    // off, a salary is added.
    if (s.fixedMinor != 0) {
        if (detail.plan.payModel == PayModel::chairRent)
            rows.push_back({SummaryRowKind::rent, l10n.tr(texts::chairRentRow), saturatingNegate(s.fixedMinor)});
        else
            rows.push_back({SummaryRowKind::salary, l10n.tr(texts::salaryRow), s.fixedMinor});
    }
    // The total is the report's own figure, not a sum of the rows above, so a new row here does
    // not change it.
    rows.push_back({SummaryRowKind::total, l10n.tr(texts::totalOwed), s.payoutMinor});
    rows.push_back({SummaryRowKind::paid, l10n.tr(texts::alreadyPaid), saturatingNegate(s.paidMinor)});
    return rows;
}

bool showsProrationNote(const StaffPlan &plan) {
    // Commission alone has no fixed amount to spread over days. The test is by exclusion, so a new
    // model would show the note too.
    return plan.payModel != PayModel::commission;
}

QString staffLineTitle(const StaffLine &line) {
    if (line.quantity >= 2) return QString::number(line.quantity) + u" × "_s + line.name;
    return line.name;
}

QString dayAndTime(const AppLocalizations &l10n, const QDateTime &time) {
    // No zone conversion happens here: the clock time is the one the QDateTime already carries.
    // The same goes for the date in dayMonthYearOf, where a time near midnight could otherwise
    // fall on another day.
    return l10n.locale().toString(time, u"d MMM · h:mm AP"_s);
}

QString dayMonthYearOf(const AppLocalizations &l10n, const QDateTime &time) {
    return l10n.locale().toString(time.date(), u"d MMM yyyy"_s);
}

// ---- The change history

QString auditTitle(const AppLocalizations &l10n, const StaffAuditEntry &entry) {
    // Codes are compared exactly, and an unknown one is returned as it is so the entry still has a
    // title. A new action needs a line both here and in auditIcon.
    const QString &a = entry.action;
    if (a == u"plan_changed") return l10n.tr(texts::auditPlanChanged);
    if (a == u"share_override") return l10n.tr(texts::auditShareOverride);
    if (a == u"attribution_override") return l10n.tr(texts::auditAttributionOverride);
    if (a == u"attribution_corrected") return l10n.tr(texts::auditAttributionCorrected);
    if (a == u"payout_created") return l10n.tr(texts::auditPayoutCreated);
    if (a == u"payout_voided") return l10n.tr(texts::auditPayoutVoided);
    if (a == u"takes_appointments_changed") return l10n.tr(texts::auditTakesAppointments);
    if (a == u"employee_linked") return l10n.tr(texts::auditEmployeeLinked);
    // One code covers two events, told apart by the "kind" in the new state. A missing or non-text
    // kind takes the product title.
    if (a == u"self_attribution")
        return reportsJsonText(entry.after, "kind") == u"tip"_s ? l10n.tr(texts::auditSelfTip)
                                                                : l10n.tr(texts::auditSelfProduct);
    return a;
}

QString auditIcon(const StaffAuditEntry &entry) {
    const QString &a = entry.action;
    if (a == u"plan_changed") return u"payments"_s;
    if (a == u"share_override") return u"percent"_s;
    if (a == u"attribution_override") return u"swap_horiz"_s;
    if (a == u"attribution_corrected") return u"edit_note"_s;
    if (a == u"payout_created") return u"price_check"_s;
    if (a == u"payout_voided") return u"undo"_s;
    if (a == u"takes_appointments_changed") return u"event_available"_s;
    if (a == u"employee_linked") return u"link"_s;
    if (a == u"self_attribution") return u"person"_s;
    return u"history"_s;
}

QString auditDetail(const AppLocalizations &l10n, const StaffAuditEntry &entry, bool wholeBusiness,
                    const QString &currency) {
    QStringList parts;
    if (wholeBusiness && entry.staffName) parts << *entry.staffName;
    // The emptiness check has to be here: once the number is placed in its sentence, joinDot would
    // no longer see an empty part.
    if (entry.orderNumber && !entry.orderNumber->isEmpty()) parts << l10n.tr(texts::saleNumber).arg(*entry.orderNumber);
    if (reportsJsonHasName(entry.before) || reportsJsonHasName(entry.after)) {
        const QString nobody = l10n.tr(texts::nobody);
        // Both names go into one arg call, so a name that itself contains "%2" is not filled in a
        // second time.
        parts << l10n.tr(texts::fromTo)
                     .arg(reportsJsonText(entry.before, "staff_name").value_or(nobody),
                          reportsJsonText(entry.after, "staff_name").value_or(nobody));
    }
    // The pointer leads into the entry's own JSON, so it is valid only while the entry is.
    auto amountIn = [](const std::optional<Json> &object) -> const Json * {
        if (!object || !object->is_object()) return nullptr;
        const auto it = object->find("amount_minor");
        return it == object->end() || it->is_null() ? nullptr : &*it;
    };
    const Json *amount = amountIn(entry.after);
    // The earlier state is used only when the new one has no amount or a null one. An amount that
    // is there but unreadable does not fall back; the line then omits it.
    if (!amount) amount = amountIn(entry.before);
    // A number beyond the 64-bit range shows no amount rather than a cast one.
    if (const std::optional<std::int64_t> whole = amount ? readIntOrNull(*amount) : std::nullopt)
        parts << formatMoney(*whole, currency);
    return joinDot(parts);
}

QString auditMeta(const AppLocalizations &l10n, const StaffAuditEntry &entry) {
    QStringList parts{l10n.locale().toString(entry.createdAt, u"d MMM yyyy · h:mm AP"_s)};
    // As with the sale number above, an empty name is stopped before it enters its sentence.
    if (entry.actorName && !entry.actorName->isEmpty()) parts << l10n.tr(texts::byActor).arg(*entry.actorName);
    if (entry.approverName && !entry.approverName->isEmpty())
        parts << l10n.tr(texts::approvedBy).arg(*entry.approverName);
    return joinDot(parts);
}

// ---- The payout form

QString payoutStartText(std::int64_t pendingMinor) {
    // With nothing pending, or with a professional who owes, the field starts empty and the amount
    // has to be typed.
    if (pendingMinor < 1) return {};
    return formatAmount(pendingMinor).remove(u',');
}

PayoutMethod payoutMethodOf(std::optional<PayoutMethod> chosen, bool shiftOpen, bool mayUseRegister) {
    // An explicit choice wins even after the shift closes; checkPayout then flags it through
    // registerWithoutShift.
    if (chosen) return *chosen;
    return shiftOpen && mayUseRegister ? PayoutMethod::cashRegister : PayoutMethod::cash;
}

PayoutCheck checkPayout(const QString &amountText, const QString &note, std::int64_t pendingMinor, PayoutMethod method,
                        bool shiftOpen) {
    PayoutCheck check;
    const std::optional<std::int64_t> amount = parseMinor(amountText);
    check.amountMinor = amount.value_or(0);
    // A blank field is not called unreadable. It is held back by its amount of 0, which canSave
    // refuses.
    check.unreadable = !amount && !amountText.trimmed().isEmpty();
    check.overPending = check.amountMinor > pendingMinor;
    // Paying over the pending amount is allowed with a reason. For 1200 against 1000 pending, the
    // note "ok" is too short, since 3 characters are needed after trimming.
    check.reasonMissing = check.overPending && note.trimmed().size() < 3;
    check.registerWithoutShift = method == PayoutMethod::cashRegister && !shiftOpen;
    return check;
}

// ---- The staff PDF's file

QString staffPdfFileName(const QString &prefix, const QString &name, QDate from, QDate to) {
    // Lower case comes first because both the folds and the pattern below list only lower-case
    // letters.
    QString slug = name.toLower();
    static const std::pair<const char16_t *, QChar> folds[] = {{u"áà", u'a'}, {u"éè", u'e'},  {u"íì", u'i'},
                                                               {u"óò", u'o'}, {u"úùü", u'u'}, {u"ñ", u'n'}};
    // Accents must be folded before the pattern runs, or "josé" would become "jos-". Each string
    // is a set of letters that all turn into the one beside it.
    for (const auto &[from_, to_] : folds)
        for (const QChar c : QString::fromUtf16(from_)) slug.replace(c, to_);
    static const QRegularExpression others(u"[^a-z0-9]+"_s);
    // A whole run becomes one hyphen, so at most one is left at each end to trim: " José  Núñez "
    // becomes "-jose-nunez-" and then "jose-nunez".
    slug.replace(others, u"-"_s);
    if (slug.startsWith(u'-')) slug.remove(0, 1);
    if (slug.endsWith(u'-')) slug.chop(1);
    return prefix + u'-' + slug + u'-' + isoDay(from) + u'-' + isoDay(to) + u".pdf"_s;
}

}  // namespace ovra
