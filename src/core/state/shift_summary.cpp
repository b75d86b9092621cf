#include "core/state/shift_summary.h"

#include "core/models/json.h"
#include "core/money/pos_totals.h"
#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/state/sync_links.h"

#include <cstdlib>
#include <stdexcept>

namespace ovra {

namespace {

// An amount of a local copy: a number's integer part, 0 when absent; any other kind, or a number beyond 64 bits (a
// kept server answer may hold one), is a broken copy.
std::int64_t amountAt(const Json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return 0;
    if (!it->is_number()) throw std::runtime_error(std::string("local sale amount is not a number: ") + key);
    const std::optional<std::int64_t> amount = readIntOrNull(*it);
    if (!amount) throw std::runtime_error(std::string("local sale amount is out of range: ") + key);
    return *amount;
}

// A refused sale that someone gave up: its copy stays on the register, marked so by the discard.
bool isDiscardedSaleCopy(const Json &sale) {
    const auto it = sale.find("discarded");
    return it != sale.end() && it->is_boolean() && it->get<bool>();
}

QCoro::Task<ShiftSummary> buildSummary(std::shared_ptr<PosApi> api, std::shared_ptr<PosDatabase> db,
                                       std::optional<Shift> shift, bool online) {
    if (!shift) co_return ShiftSummary{};
    if (online) {
        std::optional<Shift> current;
        try {
            current = co_await api->currentShift();
        } catch (...) {
            current.reset();  // falls back to the device's own count
        }
        if (current && current->summary) co_return *current->summary;
    }
    const std::vector<Json> sales = co_await db->localSales(shift->id);
    co_return localShiftSummary(*shift, sales);
}

}  // namespace

ShiftSummary localShiftSummary(const Shift &shift, const std::vector<Json> &sales) {
    ShiftSummary out;
    out.openingFloatMinor = shift.openingFloatMinor;
    for (const Json &sale : sales) {
        if (!sale.is_object()) continue;
        // A refused sale that was given up never happened for the drawer: no total, no cash, no void.
        if (isDiscardedSaleCopy(sale)) continue;
        const QString status = toQString(sale.value("status", Json("")).is_string() ? sale["status"] : Json(""));
        const Json totals = sale.contains("totals") ? sale["totals"] : Json::object();
        if (!totals.is_object()) throw std::runtime_error("local sale totals are not an object");
        const std::int64_t total = amountAt(totals, "total_minor");
        if (status == QLatin1String("voided") || status == QLatin1String("cancelled")) {
            ++out.voidsCount;
            out.voidsTotalMinor = checkedAdd(out.voidsTotalMinor, total);
            continue;
        }
        // Sums of kept amounts that leave 64 bits are refused (PosTotalsError), never wrapped into the drawer.
        ++out.salesOrders;
        out.salesTotalMinor = checkedAdd(out.salesTotalMinor, total);
        out.salesTaxMinor = checkedAdd(out.salesTaxMinor, amountAt(totals, "tax_minor"));
        out.salesDiscountsMinor =
            checkedAdd(out.salesDiscountsMinor,
                       checkedAdd(amountAt(totals, "line_discounts_minor"), amountAt(totals, "ticket_discount_minor")));
        const Json payments = sale.contains("payments") ? sale["payments"] : Json::array();
        if (payments.is_null()) continue;
        if (!payments.is_array()) throw std::runtime_error("local sale payments are not a list");
        for (const Json &p : payments) {
            if (!p.is_object()) continue;
            const PayMethod method = payMethodFromWire(readString(p.value("method", Json())));
            const std::int64_t amount = amountAt(p, "amount_minor");
            auto it = std::find_if(out.byMethod.begin(), out.byMethod.end(),
                                   [method](const MethodTotal &m) { return m.method == method; });
            if (it == out.byMethod.end()) {
                out.byMethod.push_back(MethodTotal{.method = method, .totalMinor = amount});
            } else {
                it->totalMinor = checkedAdd(it->totalMinor, amount);
            }
            if (method == PayMethod::cash) out.cashSalesMinor = checkedAdd(out.cashSalesMinor, amount);
        }
    }
    out.expectedCashMinor = checkedAdd(out.openingFloatMinor, out.cashSalesMinor);
    return out;
}

std::int64_t countedTotal(const std::map<std::int64_t, std::int64_t> &count) {
    std::int64_t total = 0;
    for (const auto &[denomination, n] : count) total += denomination * n;
    return total;
}

bool closeNoteRequired(std::int64_t differenceMinor) {
    return std::llabs(differenceMinor) > 10000;
}

const AsyncCell<ShiftSummary> shiftSummaryProvider{
    QStringLiteral("shiftSummaryProvider"),
    [](Ref &ref) {
        auto shift = ref.watch(shiftProvider);
        // A discard changes the failed count only, and a discarded sale leaves the local summary.
        (void)ref.watch(syncControllerProvider, [](const SyncState &s) { return std::make_pair(s.pending, s.failed); });
        auto db = ref.watch(databaseProvider);
        const bool online = ref.watch(onlineProvider);
        return buildSummary(ref.read(posApiProvider), std::move(db), std::move(shift), online);
    },
    Life::AutoDispose};

}  // namespace ovra
