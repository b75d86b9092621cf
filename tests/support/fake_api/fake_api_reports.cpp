// The fake server's report routes: the sales summary of a period and the staff pay reports, worked out from the
// report sales (`FakeData::reportSales`), the sales recorded in the run and the payouts, the way the real server
// works them out.

#include "fake_api/fake_api_internal.h"

#include <QTimeZone>

#include <algorithm>
#include <map>

namespace ovra::test {

using namespace fake;

namespace {

// Lines in one answer of the staff detail route. The cursor handed to the client is worked out
// from this same number, so both the loop bound and next_cursor follow a change here.
constexpr int kStaffLinesPage = 40;

// Both ends are local calendar days and both belong to the period, so a single day is a period
// whose from and to are equal.
struct ReportPeriod {
    QDate from;
    QDate to;
};

// Reads the period from the query and fills in what is missing or does not parse. With neither
// date the period is today; with only from=2024-05-03 it is that one day, since to falls back to
// from and not to today. A to before from is kept as given, and then no sale can match it in
// reportSaleIn.
ReportPeriod reportPeriodOf(const FakeRequest &request) {
    const QDate today = QDate::currentDate();
    QDate from = QDate::fromString(request.queryValue(QStringLiteral("from")).value_or(QString()), Qt::ISODate);
    QDate to = QDate::fromString(request.queryValue(QStringLiteral("to")).value_or(QString()), Qt::ISODate);
    if (!from.isValid()) from = today;
    // This has to come after from has its own fallback, or a request without dates would copy an
    // invalid date into to.
    if (!to.isValid()) to = from;
    return {from, to};
}

// Sale times are texts in UTC or with their offset, while periods, days and hours are the shop's
// local ones, so the time is converted before anything is read from it. At four hours behind UTC,
// a sale at 01:30 UTC on the 5th belongs to 21:30 on the 4th.
QDateTime reportSaleTime(const Json &sale) {
    return QDateTime::fromString(str(member(sale, "at")), Qt::ISODateWithMs).toLocalTime();
}

bool reportSaleIn(const Json &sale, const ReportPeriod &period) {
    const QDate day = reportSaleTime(sale).date();
    return day >= period.from && day <= period.to;
}

// The pointer goes into data.professionals, so it holds only while that list is not changed. An
// unknown id gives nullptr, which the detail route turns into a 404.
const Json *professionalOf(FakeData &data, const QString &id) {
    for (const auto &p : data.professionals)
        if (str(member(p, "id")) == id) return &p;
    return nullptr;
}

// What the reports read: the seeded report sales, and every sale this server recorded in the run, as it holds it
// now (net of what was returned; a voided, cancelled or unpaid sale does not count).
std::vector<Json> reportSalesOf(const FakeData &data) {
    // Starts from a copy, so the recorded sales are appended to this answer and not to the seeded
    // list. The whole list is built again on each call, which is how a return made between two
    // requests shows in the next report.
    std::vector<Json> out = data.reportSales;
    for (const auto &sale : data.sales) {
        const QString status = str(member(sale, "status"));
        // A sale returned in full has the status "refunded", so it is left out here too, together
        // with its tips.
        if (status != QLatin1String("completed") && status != QLatin1String("partially_refunded")) continue;
        const Json &totals = member(sale, "totals");
        const std::int64_t total = num(member(totals, "total_minor"));
        const std::int64_t refunded = num(member(totals, "refunded_minor"));
        Json items = Json::array();
        for (const auto &line : member(sale, "lines")) {
            // Splits the line between what was kept and what came back. For 3 units at 10000 with
            // 1 returned, gross is 10000 * 2 / 3 = 6666 and refunded is 10000 * 1 / 3 = 3333.
            // Multiplying before dividing keeps the precision; each part rounds down, so the two
            // may add up to slightly less than the line.
            const std::int64_t qty = num(member(line, "quantity"), 1);
            const std::int64_t returned = num(member(line, "refunded_quantity"));
            const std::int64_t lineTotal = num(member(line, "line_total_minor"));
            // A line counts as a product unless it has a service_id. The quantity checks keep a
            // line with quantity 0 from dividing by zero.
            items.push_back({{"name", member(line, "name")},
                             {"kind", member(line, "service_id").is_null() ? "product" : "service"},
                             {"qty", qty - returned},
                             {"gross_minor", qty > 0 ? lineTotal * (qty - returned) / qty : 0},
                             {"staff_id", member(line, "staff_id")},
                             {"refunded_minor", qty > 0 ? lineTotal * returned / qty : 0}});
        }
        // The sale's own total does not contain the tips, so they are summed here and added to the
        // report total below, as the seeded sales also carry their tip inside total_minor.
        std::int64_t tips = 0;
        for (const auto &tip : member(sale, "tips")) tips += num(member(tip, "amount_minor"));
        // Each method with what it took, the tips in it and the change given back out of it.
        Json methods = Json::array();
        // A refund is taken off the payments in proportion to what each one paid of total plus
        // tips. With a total of 100000, tips of 10000, two payments of 55000 and 22000 refunded,
        // each payment loses 22000 * 55000 / 110000 = 11000. The remaining 88000 equals the report
        // total, 100000 - 22000 + 10000.
        for (const auto &p : member(sale, "payments"))
            methods.push_back(
                {{"method", member(p, "method")},
                 {"amount_minor", num(member(p, "amount_minor")) -
                                      (total > 0 ? refunded * num(member(p, "amount_minor")) / (total + tips) : 0)}});
        // Puts the recorded sale in the shape of a seeded one, so the routes can walk both in one
        // loop. Tax shrinks with the part refunded: 18000 of tax on 118000 with 59000 returned
        // leaves 9000. The method field is just the first payment's; the summary route prefers the
        // payments list, which seeded sales do not have.
        out.push_back({{"at", member(sale, "sold_at")},
                       {"order_number", member(sale, "code")},
                       {"customer_name", member(member(sale, "customer"), "name")},
                       {"items", items},
                       {"total_minor", total - refunded + tips},
                       {"tax_minor", total > 0 ? num(member(totals, "tax_minor")) * (total - refunded) / total : 0},
                       {"method", methods.empty() ? Json("other") : methods[0]["method"]},
                       {"payments", methods},
                       {"cashier", member(member(sale, "employee"), "name")},
                       {"tips", member(sale, "tips").is_array() ? member(sale, "tips") : Json::array()}});
    }
    return out;
}

// The tips of a report sale: its list, or its one tip and who it went to.
Json tipsOf(const Json &sale) {
    // A list wins even when it is empty, so a recorded sale never falls through to the single-tip
    // fields that only seeded sales use.
    if (member(sale, "tips").is_array()) return member(sale, "tips");
    // Without a tip the answer is an empty array and not null, so callers can loop over it with no
    // check of their own.
    if (num(member(sale, "tip_minor")) <= 0) return Json::array();
    return Json::array({{{"staff_id", member(sale, "tip_staff_id")}, {"amount_minor", member(sale, "tip_minor")}}});
}

// What one professional earned, was paid and still gets in a period.
struct StaffFigures {
    // The lists start as explicit empty arrays because a default Json is null, and a professional
    // with no sales would then be answered with null where a list is expected.
    Json row = Json::object();
    Json lines = Json::array();
    Json tips = Json::array();
    Json byService = Json::array();
    Json payouts = Json::array();
    Json overlapping = Json::array();
};

// Both staff routes go through here, so the list and the detail page show the same figures for the
// same period. It makes one pass over the sales for lines, services and tips, then adds the fixed
// amount, and last sets the payouts against what is owed.
StaffFigures staffFiguresOf(FakeData &data, const Json &pro, const ReportPeriod &period) {
    const QString id = str(member(pro, "id"));
    const Json &plan = member(pro, "plan");
    // A professional whose plan names no pay model is treated as working on commission, which also
    // means no fixed amount further down.
    const QString payModel =
        member(plan, "pay_model").is_string() ? str(member(plan, "pay_model")) : QStringLiteral("commission");
    // Shares are in basis points, where 10000 is the whole price: 5000 on a service of 50000 gives
    // 25000.
    const std::int64_t serviceBp = num(member(plan, "service_share_bp"));
    const std::int64_t productBp = num(member(plan, "product_share_bp"));
    StaffFigures f;
    std::int64_t servicesCount = 0, servicesGross = 0, productsCount = 0, productsGross = 0, share = 0, tips = 0;
    // Maps a service's name to its position in f.byService. Positions are kept instead of
    // references because push_back may move the array's elements, and the array itself keeps the
    // order in which the services were first met.
    std::map<QString, std::int64_t> serviceIndex;
    for (const auto &sale : reportSalesOf(data)) {
        if (!reportSaleIn(sale, period)) continue;
        const QString soldAt = str(member(sale, "at"));
        for (const auto &item : member(sale, "items")) {
            if (str(member(item, "staff_id")) != id) continue;
            const bool product = str(member(item, "kind")) == QLatin1String("product");
            const std::int64_t qty = num(member(item, "qty"), 1);
            const std::int64_t gross = num(member(item, "gross_minor"));
            const std::int64_t bp = product ? productBp : serviceBp;
            // Each line is rounded down on its own: 3333 at 4500 basis points gives 1499. The
            // summary adds up these rounded shares, so the lines of the detail page always sum to
            // its share. Rounding once over the total would break that. The gross of a recorded
            // sale is already net of returns, so the share falls with them.
            const std::int64_t lineShare = gross * bp / 10000;
            (product ? productsCount : servicesCount) += qty;
            (product ? productsGross : servicesGross) += gross;
            share += lineShare;
            f.lines.push_back({{"sold_at", js(soldAt)},
                               {"order_number", member(sale, "order_number")},
                               {"customer_name", member(sale, "customer_name")},
                               {"name", member(item, "name")},
                               {"kind", product ? "product" : "service"},
                               {"quantity", qty},
                               {"gross_minor", gross},
                               {"share_bp", bp},
                               {"share_minor", lineShare},
                               {"refunded_minor", num(member(item, "refunded_minor"))},
                               {"attribution",
                                member(item, "attribution").is_string() ? member(item, "attribution") : Json("auto")}});
            // Products count in the totals and in the lines, but the breakdown below is for
            // services only.
            if (product) continue;
            const QString name = str(member(item, "name"));
            auto at = serviceIndex.find(name);
            if (at == serviceIndex.end()) {
                // The size is read before the push_back on the next line, so it is the position
                // the new entry is about to take. Swapping the two would point one past the end.
                at = serviceIndex.emplace(name, static_cast<std::int64_t>(f.byService.size())).first;
                f.byService.push_back({{"name", js(name)}, {"count", 0}, {"gross_minor", 0}, {"share_minor", 0}});
            }
            // The reference is taken only after a possible push_back, which could have moved the
            // elements it refers to.
            Json &total = f.byService[static_cast<std::size_t>(at->second)];
            total["count"] = num(total["count"]) + qty;
            total["gross_minor"] = num(total["gross_minor"]) + gross;
            total["share_minor"] = num(total["share_minor"]) + lineShare;
        }
        for (const auto &tip : tipsOf(sale)) {
            // A sale can hold tips for several professionals, so each one is matched by its own
            // staff_id and not by who did the lines. The tip goes to the professional whole, with
            // no share taken.
            if (str(member(tip, "staff_id")) != id || num(member(tip, "amount_minor")) <= 0) continue;
            tips += num(member(tip, "amount_minor"));
            f.tips.push_back({{"sold_at", js(soldAt)},
                              {"order_number", member(sale, "order_number")},
                              {"amount_minor", num(member(tip, "amount_minor"))}});
        }
    }
    // A fixed amount counts by the days of the period.
    std::int64_t fixed = 0;
    if (payModel != QLatin1String("commission")) {
        const QString fixedPeriod = str(member(plan, "fixed_period"));
        // Anything other than weekly or biweekly, a missing value included, counts as a period of
        // 30 days.
        const std::int64_t periodDays = fixedPeriod == QLatin1String("weekly")     ? 7
                                        : fixedPeriod == QLatin1String("biweekly") ? 14
                                                                                   : 30;
        // Both ends of the period count, so the 1st to the 15th is 14 + 1 = 15 days, and a fixed
        // amount of 600000 over 30 days gives 300000. The product is formed before the division,
        // or 15 / 30 would round to zero.
        fixed = num(member(plan, "fixed_amount_minor")) * (period.from.daysTo(period.to) + 1) / periodDays;
    }
    // Under chairRent the fixed amount is what the professional pays the shop, so it is
    // subtracted, and owed can go below zero: a share of 100000 and tips of 5000 against a rent of
    // 150000 give -45000. In the other models it is added, and on commission it is zero.
    const std::int64_t owed = share + tips + (payModel == QLatin1String("chairRent") ? -fixed : fixed);
    std::int64_t paid = 0;
    for (const auto &payout : data.payouts) {
        if (str(member(payout, "staff_id")) != id) continue;
        const QDate from = QDate::fromString(str(member(payout, "period_from")), Qt::ISODate);
        const QDate to = QDate::fromString(str(member(payout, "period_to")), Qt::ISODate);
        const bool voided = !member(payout, "voided_at").is_null();
        // Only a payout whose own period lies wholly inside the requested one is set against what
        // is owed. For the 1st to the 15th, a payout for the 1st to the 12th counts, while one for
        // the 10th to the 20th is only reported as overlapping, since its amount cannot be
        // assigned to these days. A voided payout is still listed when inside, without its amount,
        // and dropped when it merely overlaps.
        if (from >= period.from && to <= period.to) {
            f.payouts.push_back(payout);
            if (!voided) paid += num(member(payout, "amount_minor"));
        } else if (!voided && from <= period.to && to >= period.from) {
            f.overlapping.push_back(payout);
        }
    }
    // The list route adds up its totals from this row, so a renamed key has to be changed there as
    // well. Pending is what is owed less what was paid and goes negative after an overpayment:
    // 200000 owed with 250000 paid gives -50000.
    f.row = {{"staff_id", js(id)},
             {"name", member(pro, "name")},
             {"photo_url", member(pro, "photo_url")},
             {"pay_model", js(payModel)},
             {"services_count", servicesCount},
             {"services_gross_minor", servicesGross},
             {"products_count", productsCount},
             {"products_gross_minor", productsGross},
             {"share_minor", share},
             {"tips_minor", tips},
             {"fixed_minor", fixed},
             {"refunds_share_minor", 0},
             {"payout_minor", owed},
             {"paid_minor", paid},
             {"pending_minor", owed - paid}};
    return f;
}

// A demo sale of the report month: when, what, who sold it and who did the work.
Json reportDemoSale(int number, const QDateTime &at, Json items, const char *method, const QString &cashier,
                    std::int64_t tipMinor, const QString &tipStaff, const QString &customer) {
    std::int64_t total = 0;
    // The sum has to be taken before items is moved into the answer below. It leaves out the tip,
    // because tax is worked out on the goods and services alone.
    for (const auto &item : items) total += num(member(item, "gross_minor"));
    // The prices contain the 18 percent tax, so the tax is 18 parts of 118: 50000 * 18 / 118 =
    // 7627, rounded down. The tip is added to total_minor only. There is no payments list, which
    // tells the summary route to book the whole total under the one method.
    return {{"at", js(at.toUTC().toString(Qt::ISODateWithMs))},
            {"order_number", js(QStringLiteral("V-%1").arg(number, 4, 10, QLatin1Char('0')))},
            {"customer_name", customer.isEmpty() ? Json(nullptr) : js(customer)},
            {"items", std::move(items)},
            {"total_minor", total + tipMinor},
            {"tax_minor", total * 18 / 118},
            {"method", method},
            {"cashier", js(cashier)},
            {"tip_minor", tipMinor},
            {"tip_staff_id", tipStaff.isEmpty() ? Json(nullptr) : js(tipStaff)}};
}

}  // namespace

namespace fake {

// Replaces the report sales, the payouts and the change history. The staff ids written here must
// also exist in FakeData::professionals for the staff routes to show their figures, because those
// routes walk that list. Without services the result is a shop that sells products only.
void seedReportsDemo(FakeData &d, bool withServices) {
    // A month and a few days of sales, busier at midday and on Saturdays, the same on every run of a day.
    std::uint32_t seed = 20240917;
    // A linear congruential generator: the unsigned arithmetic wraps at 32 bits by definition, and
    // the low 8 bits are dropped because they repeat with short periods. The result runs from 0 to
    // below - 1, so below must not be 0. Each call moves the shared seed, so an added or removed
    // draw changes all the sales after it.
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % below);
    };
    struct Product {
        const char *name;
        std::int64_t price;
    };
    // The order matters: a plain product sale draws from the first six entries, and the last one,
    // at index 6, is sold only alongside a service. A new product needs both of those indexes
    // looked at.
    const Product products[] = {{"Café Santo Domingo 1 lb", 32500},
                                {"Agua Planeta Azul", 3500},
                                {"Malta Morena", 5500},
                                {"Pan de agua", 1000},
                                {"Salami Induveca", 18500},
                                {"Presidente 12 oz", 12500},
                                {"Cera para el pelo", 45000}};
    struct Service {
        const char *name;
        std::int64_t price;
    };
    const Service services[] = {{"Corte de pelo", 50000}, {"Arreglo de barba", 30000}, {"Corte y barba", 70000},
                                {"Cejas", 15000},         {"Lavado", 20000},           {"Tinte", 150000}};
    const QString pros[] = {QStringLiteral("pro_pedro"), QStringLiteral("pro_carla")};
    const QString cashiers[] = {QStringLiteral("María Gómez"), QStringLiteral("Luis Peña"),
                                QStringLiteral("Ana Rodríguez")};
    const QString customers[] = {QStringLiteral("José Martínez"), QStringLiteral("Carmen Díaz"), QString(),
                                 QStringLiteral("Miguel Castillo"), QString()};
    // Repeated entries weight the draw: cash fills four of the eight places, so about half of the
    // sales are in cash. The hours below work the same way, with 12 standing three times among
    // eighteen.
    const char *methods[] = {"cash", "cash", "cash", "card", "card", "transfer", "credit", "cash"};
    const int hours[] = {8, 9, 10, 10, 11, 11, 12, 12, 12, 13, 13, 14, 15, 16, 17, 17, 18, 19};
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    d.reportSales.clear();
    int number = 1000;
    // Covers 41 days, from 40 days ago up to today, oldest first.
    for (int back = 40; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        // A weekday gets 7 to 12 sales, a Saturday 13 to 18 and a Sunday 2 to 7. Qt counts the
        // days from Monday as 1, so 6 is Saturday and 7 is Sunday.
        const int count = 7 + next(6) + (day.dayOfWeek() == 6 ? 6 : 0) - (day.dayOfWeek() == 7 ? 5 : 0);
        for (int i = 0; i < count; ++i) {
            const QDateTime at(day, QTime(hours[next(std::size(hours))], next(60)));
            // Keeps today's sales from lying in the future. Only today can be cut this way, and it
            // is the last day of the loop, so the draws skipped here do not shift the sales of
            // earlier days.
            if (at > now) continue;
            Json items = Json::array();
            QString tipStaff;
            std::int64_t tip = 0;
            const int kind = next(10);
            // Of ten draws, 0 to 5 give a service with a professional, 6 to 8 a product, and 9 a
            // service without one. Without services, every draw ends in the product branch.
            if (kind < 6 && withServices) {
                // One draw in three picks the second professional, so the first gets about twice
                // as many services and the two have clearly different figures.
                const QString &pro = pros[next(3) == 0 ? 1 : 0];
                const Service &s = services[next(std::size(services))];
                Json item = {
                    {"name", s.name}, {"kind", "service"}, {"qty", 1}, {"gross_minor", s.price}, {"staff_id", js(pro)}};
                // About one service in 25 is marked as corrected or entered by hand. The others
                // carry no attribution, and staffFiguresOf reports those as "auto".
                if (next(25) == 0) item["attribution"] = next(2) == 0 ? "corrected" : "manual";
                items.push_back(item);
                if (next(3) == 0) {
                    // Tips run from 5000 to 15000 in steps of 2500 and go to the professional of
                    // the service.
                    tip = 5000 + 2500 * next(5);
                    tipStaff = pro;
                }
                // A product sold along with the service is credited to the same professional,
                // which gives the product share of the plan something to work on.
                if (next(5) == 0) {
                    const Product &p = products[6];
                    items.push_back({{"name", p.name},
                                     {"kind", "product"},
                                     {"qty", 1},
                                     {"gross_minor", p.price},
                                     {"staff_id", js(pro)}});
                }
            } else if (kind < 9 || !withServices) {
                // These lines have no staff_id, so they count for the shop without being credited
                // to a professional. gross_minor is the whole line, price times quantity, and not
                // the unit price.
                const Product &p = products[next(6)];
                const int qty = 1 + next(3);
                items.push_back({{"name", p.name}, {"kind", "product"}, {"qty", qty}, {"gross_minor", p.price * qty}});
            } else {
                // A service nobody was credited with.
                items.push_back({{"name", "Lavado"}, {"kind", "service"}, {"qty", 1}, {"gross_minor", 20000}});
            }
            // The number goes up only for sales that are kept, so the first is V-1001 and a sale
            // skipped above leaves no gap.
            d.reportSales.push_back(reportDemoSale(++number, at, std::move(items), methods[next(std::size(methods))],
                                                   cashiers[next(3)], tip, tipStaff,
                                                   customers[next(std::size(customers))]));
        }
    }
    // Hours are drawn at random within a day, so the sales have to be put in order. Comparing the
    // texts is enough because reportDemoSale writes them all in UTC with the same width, which
    // makes text order the same as time order.
    std::sort(d.reportSales.begin(), d.reportSales.end(),
              [](const Json &a, const Json &b) { return str(member(a, "at")) < str(member(b, "at")); });

    // Payouts and change history concern professionals, so a shop without services starts with
    // both empty, whatever they held before.
    if (!withServices) {
        d.payouts.clear();
        d.audit.clear();
        return;
    }
    // One payout to Pedro for the first days of this month, and what the change history says of it.
    const QDate monthStart(today.year(), today.month(), 1);
    // Ends the payout three days ago but never before the month began. On the 20th it covers the
    // 1st to the 17th; on the 2nd, three days back is still last month, so it covers just the 1st.
    // A report from the 1st to today therefore holds the payout wholly and counts it as paid.
    const QDate paidTo = std::max(monthStart, today.addDays(-3));
    const QString paidAt = QDateTime(paidTo, QTime(18, 30)).toUTC().toString(Qt::ISODateWithMs);
    d.payouts = {{{"id", "payout_demo_1"},
                  {"staff_id", "pro_pedro"},
                  {"staff_name", "Pedro Almonte"},
                  {"period_from", js(monthStart.toString(Qt::ISODate))},
                  {"period_to", js(paidTo.toString(Qt::ISODate))},
                  {"amount_minor", 250000},
                  {"method", "transfer"},
                  {"note", "Adelanto"},
                  {"created_at", js(paidAt)},
                  {"created_by_name", "Ana Rodríguez"},
                  {"voided_at", nullptr},
                  {"status", "paid"}}};
    // The first entry describes the payout above and shares its time and amount, so the two must
    // be changed together. The before and after objects hold only the fields the action touched.
    d.audit = {{{"id", "aud_1"},
                {"action", "payout_created"},
                {"created_at", js(paidAt)},
                {"staff_id", "pro_pedro"},
                {"staff_name", "Pedro Almonte"},
                {"actor_name", "Ana Rodríguez"},
                {"reason", nullptr},
                {"before", nullptr},
                {"after", {{"amount_minor", 250000}}},
                {"order_number", nullptr}},
               {{"id", "aud_2"},
                {"action", "attribution_corrected"},
                {"created_at", js(QDateTime(today.addDays(-6), QTime(12, 5)).toUTC().toString(Qt::ISODateWithMs))},
                {"staff_id", "pro_carla"},
                {"staff_name", "Carla Méndez"},
                {"actor_name", "Luis Peña"},
                {"approved_by_name", "Ana Rodríguez"},
                {"reason", "La atendió Carla"},
                {"before", {{"staff_name", "Pedro Almonte"}}},
                {"after", {{"staff_name", "Carla Méndez"}, {"amount_minor", 50000}}},
                {"order_number", "V-1042"}},
               {{"id", "aud_3"},
                {"action", "plan_changed"},
                {"created_at", js(QDateTime(today.addDays(-20), QTime(9, 40)).toUTC().toString(Qt::ISODateWithMs))},
                {"staff_id", "pro_pedro"},
                {"staff_name", "Pedro Almonte"},
                {"actor_name", "Ana Rodríguez"},
                {"reason", nullptr},
                {"before", {{"service_share_bp", 4500}}},
                {"after", {{"service_share_bp", 5000}}},
                {"order_number", nullptr}}};
}

}  // namespace fake

void FakeApi::installReportRoutes() {
    addRoute("GET", "/pos/reports", Guard::Pos, [this](Call &c) {
        const ReportPeriod period = reportPeriodOf(c.request);
        std::int64_t sales = 0, orders = 0, tax = 0, creditSold = 0;
        // A map keeps the hours in order for the answer, and lets a day be looked up when the
        // by_day list is filled. The pairs hold the total first and the number of orders second.
        std::map<QDate, std::pair<std::int64_t, std::int64_t>> days;
        std::map<int, std::int64_t> hours;
        // These are lists and not maps so that the entries stay in the order they were first met,
        // which also settles ties in the ranking of products.
        std::vector<std::pair<QString, std::pair<std::int64_t, std::int64_t>>> products;  // name, (qty, total)
        std::vector<std::pair<QString, std::int64_t>> methods;
        std::vector<std::pair<QString, std::pair<std::int64_t, std::int64_t>>> cashiers;  // name, (orders, total)
        // Finds the entry of a key or appends one that starts at zero, and returns its figures to
        // be added to. The reference holds only until the next append to the same list, so it is
        // used at once and not kept across sales.
        auto add = [](auto &list, const QString &key) -> auto & {
            for (auto &entry : list)
                if (entry.first == key) return entry.second;
            list.push_back({key, {}});
            return list.back().second;
        };
        for (const auto &sale : reportSalesOf(data_)) {
            if (!reportSaleIn(sale, period)) continue;
            const QDateTime at = reportSaleTime(sale);
            const std::int64_t total = num(member(sale, "total_minor"));
            sales += total;
            ++orders;
            tax += num(member(sale, "tax_minor"));
            auto &day = days[at.date()];
            day.first += total;
            day.second += 1;
            hours[at.time().hour()] += total;
            // A recorded sale may be split over several methods, and each gets its own amount. A
            // seeded sale has one method, which takes the whole total, tip included.
            if (member(sale, "payments").is_array()) {
                for (const auto &p : member(sale, "payments")) {
                    const QString method = str(member(p, "method"));
                    add(methods, method) += num(member(p, "amount_minor"));
                    if (method == QLatin1String("credit")) creditSold += num(member(p, "amount_minor"));
                }
            } else {
                const QString method = str(member(sale, "method"));
                add(methods, method) += total;
                if (method == QLatin1String("credit")) creditSold += total;
            }
            auto &cashier = add(cashiers, str(member(sale, "cashier")));
            cashier.first += 1;
            cashier.second += total;
            // Items are grouped by name and services are not left out, so a service can also
            // appear among the top products.
            for (const auto &item : member(sale, "items")) {
                auto &product = add(products, str(member(item, "name")));
                product.first += num(member(item, "qty"), 1);
                product.second += num(member(item, "gross_minor"));
            }
        }
        // What customers paid on their accounts in the period.
        std::int64_t collected = 0;
        // Only captured payments count. One without a time of its own is taken as made now, so it
        // falls into a period that includes today.
        for (const auto &payment : data_.creditPayments) {
            if (str(member(payment, "status")) != QLatin1String("captured")) continue;
            const QString at =
                member(payment, "created_at").is_string() ? str(member(payment, "created_at")) : nowText();
            const QDate day = QDateTime::fromString(at, Qt::ISODateWithMs).toLocalTime().date();
            if (day >= period.from && day <= period.to) collected += num(member(payment, "amount_minor"));
        }
        Json byDay = Json::array();
        // A single day gets no daily list, and neither does a period over 400 days. In between,
        // each day is written out, with zeros where nothing was sold, so the client gets an
        // unbroken series.
        if (period.from.daysTo(period.to) >= 1 && period.from.daysTo(period.to) < 400) {
            for (QDate d = period.from; d <= period.to; d = d.addDays(1)) {
                const auto it = days.find(d);
                byDay.push_back({{"date", js(d.toString(Qt::ISODate))},
                                 {"total_minor", it == days.end() ? 0 : it->second.first},
                                 {"orders", it == days.end() ? 0 : it->second.second}});
            }
        }
        Json byHour = Json::array();
        for (const auto &[hour, total] : hours) byHour.push_back({{"hour", hour}, {"total_minor", total}});
        // Sorts by money and not by quantity, highest first. The stable sort keeps products with
        // equal totals in the order they were first sold, so the five taken below do not vary.
        std::stable_sort(products.begin(), products.end(),
                         [](const auto &a, const auto &b) { return a.second.second > b.second.second; });
        Json top = Json::array();
        for (std::size_t i = 0; i < products.size() && i < 5; ++i)
            top.push_back({{"name", js(products[i].first)},
                           {"photo_url", nullptr},
                           {"quantity", products[i].second.first},
                           {"total_minor", products[i].second.second}});
        Json methodList = Json::array();
        for (const auto &[method, total] : methods)
            methodList.push_back({{"method", js(method)}, {"total_minor", total}});
        Json cashierList = Json::array();
        for (const auto &[name, figures] : cashiers)
            cashierList.push_back({{"name", js(name)}, {"orders", figures.first}, {"total_minor", figures.second}});
        // The average is rounded down, so 100000 over 3 orders gives 33333, and a period without
        // orders gives 0. Tips are part of it, since they are part of each sale's total.
        return ok({{"from", js(period.from.toString(Qt::ISODate))},
                   {"to", js(period.to.toString(Qt::ISODate))},
                   {"totals",
                    {{"sales", sales},
                     {"orders", orders},
                     {"average_minor", orders > 0 ? sales / orders : 0},
                     {"tax_minor", tax}}},
                   {"by_day", byDay},
                   {"by_hour", byHour},
                   {"top_products", top},
                   {"methods", methodList},
                   {"cashiers", cashierList},
                   {"credit", {{"sold_minor", creditSold}, {"collected_minor", collected}}}});
    });
    addRoute("GET", "/pos/reports/staff", Guard::Pos, [this](Call &c) {
        const ReportPeriod period = reportPeriodOf(c.request);
        Json rows = Json::array();
        Json overlapping = Json::array();
        std::int64_t gross = 0, share = 0, tips = 0, owed = 0, pending = 0;
        // The totals are added up from the rows just answered, so they match what the client would
        // get by summing the list.
        for (const auto &p : data_.professionals) {
            const StaffFigures f = staffFiguresOf(data_, p, period);
            rows.push_back(f.row);
            for (const auto &payout : f.overlapping) overlapping.push_back(payout);
            gross += num(f.row["services_gross_minor"]) + num(f.row["products_gross_minor"]);
            share += num(f.row["share_minor"]);
            tips += num(f.row["tips_minor"]);
            owed += num(f.row["payout_minor"]);
            pending += num(f.row["pending_minor"]);
        }
        std::int64_t unassignedCount = 0, unassignedGross = 0;
        for (const auto &sale : reportSalesOf(data_)) {
            if (!reportSaleIn(sale, period)) continue;
            for (const auto &item : member(sale, "items")) {
                // Unassigned work means services without a professional. A product without one is
                // an ordinary counter sale and is not reported here.
                if (str(member(item, "kind")) == QLatin1String("product") || !member(item, "staff_id").is_null())
                    continue;
                unassignedCount += num(member(item, "qty"), 1);
                unassignedGross += num(member(item, "gross_minor"));
            }
        }
        return ok({{"from", js(period.from.toString(Qt::ISODate))},
                   {"to", js(period.to.toString(Qt::ISODate))},
                   {"staff", rows},
                   {"unassigned", {{"services_count", unassignedCount}, {"services_gross_minor", unassignedGross}}},
                   {"totals",
                    {{"gross_minor", gross},
                     {"share_minor", share},
                     {"tips_minor", tips},
                     {"payout_minor", owed},
                     {"pending_minor", pending}}},
                   {"overlapping_payouts", overlapping}});
    });
    addRoute("GET", "/pos/reports/staff/:id", Guard::Pos, [this](Call &c) {
        const Json *pro = professionalOf(data_, c.param("id"));
        if (!pro) return fail(404, "NOT_FOUND");
        const StaffFigures f = staffFiguresOf(data_, *pro, reportPeriodOf(c.request));
        bool okCursor = false;
        // The cursor is the position of the first line wanted, written as text. One that is not a
        // number starts from the beginning, and a negative one is raised to 0 so it cannot index
        // before the array.
        const int start = c.request.queryValue(QStringLiteral("cursor")).value_or(QStringLiteral("0")).toInt(&okCursor);
        const int from = okCursor ? std::max(0, start) : 0;
        Json lines = Json::array();
        const int total = static_cast<int>(f.lines.size());
        for (int i = from; i < total && i < from + kStaffLinesPage; ++i)
            lines.push_back(f.lines[static_cast<std::size_t>(i)]);
        // With 95 lines the pages start at 0, 40 and 80, and the last answers a null cursor as 80
        // + 40 is not below 95. Only the lines are paged: the summary, tips and payouts come whole
        // with each page.
        const bool more = from + kStaffLinesPage < total;
        return ok({{"summary", f.row},
                   {"plan", member(*pro, "plan")},
                   {"by_service", f.byService},
                   {"lines", lines},
                   {"tips", f.tips},
                   {"payouts", f.payouts},
                   {"overlapping_payouts", f.overlapping},
                   {"next_cursor", more ? js(QString::number(from + kStaffLinesPage)) : Json(nullptr)}});
    });
}

}  // namespace ovra::test
