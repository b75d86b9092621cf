// The demo business's customer book: purchase figures, e-mails, notes and a loyalty card on the named customers,
// one late credit account; and further customers, for a book long enough to page.

#include "fake_api/fake_api_internal.h"

namespace ovra::test {

using namespace fake;

// Fills in the named demo customers and generates as many further ones as asked for. The named
// customers must already be in the data, since purchase figures are given to them by position and
// the first account is found by its customer id. Rewriting that account's open sales is followed
// by settling its figures and then copying them to the customer, so that both show the same debt.
// The generated customers are built from their index alone, apart from dates counted back from
// today.
void seedCustomerBookDemo(FakeData &d) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The average is a whole-number division that drops the fraction: 433500 over 7 orders gives
    // 61928. With no orders the average is 0 and both dates are null, which also avoids dividing
    // by zero.
    auto stats = [&now](std::int64_t orders, std::int64_t spent, int firstDaysAgo, int lastDaysAgo) {
        return Json{
            {"orders", orders},
            {"spent_minor", spent},
            {"average_minor", orders > 0 ? spent / orders : 0},
            {"first_purchase_at", orders > 0 ? js(now.addDays(-firstDaysAgo).toString(Qt::ISODate)) : Json(nullptr)},
            {"last_purchase_at", orders > 0 ? js(now.addDays(-lastDaysAgo).toString(Qt::ISODate)) : Json(nullptr)}};
    };
    // Figures match customers by position, and the fifth entry is on purpose the one with no
    // purchases.
    const std::vector<Json> figures{stats(5, 845000, 410, 1), stats(12, 1930000, 300, 0), stats(31, 12750000, 700, 3),
                                    stats(2, 96000, 40, 9),   stats(0, 0, 0, 0),          stats(7, 433500, 200, 22)};
    // The loop stops at the shorter of the two lists, so a smaller set of customers is filled as
    // far as it goes.
    for (std::size_t i = 0; i < d.customers.size() && i < figures.size(); ++i) d.customers[i]["stats"] = figures[i];
    if (d.customers.size() >= 6) {
        d.customers[0]["email"] = "jose.martinez@correo.do";
        d.customers[0]["note"] = "Paga los viernes. Prefiere que le avisen por WhatsApp.";
        // José's balance is two sales on his account, one of them 12 days past due: the account says it, and the
        // customer's short figures follow the account.
        for (auto &account : d.creditAccounts) {
            if (str(member(account, "customer_id")) != QLatin1String("cust_1")) continue;
            // The second sale takes what the first leaves of the balance, so the two always add up
            // to it: 60000 would split into 25000 and 35000. The balance has to be above 25000 for
            // the second sale to be worth anything.
            account["open_sales"] = Json::array({{{"order_id", "sale_j1"},
                                                  {"code", "V-0388"},
                                                  {"sold_at", js(now.addDays(-27).toString(Qt::ISODateWithMs))},
                                                  {"pending_minor", 25000},
                                                  {"due_date", js(now.addDays(-12).toString(Qt::ISODateWithMs))},
                                                  {"days_overdue", 12}},
                                                 {{"order_id", "sale_j2"},
                                                  {"code", "V-0447"},
                                                  {"sold_at", js(now.addDays(-5).toString(Qt::ISODateWithMs))},
                                                  {"pending_minor", num(member(account, "balance_minor")) - 25000},
                                                  {"due_date", js(now.addDays(10).toString(Qt::ISODateWithMs))},
                                                  {"days_overdue", 0}}});
            // Settling turns the late sale into 25000 overdue with 12 days as the oldest; only
            // then can the customer's copy pick those figures up.
            fake::settleCreditAccount(account);
            fake::syncCustomerCredit(d, account);
        }
        d.customers[1]["loyalty"] = {{"card_token", "LOY-0122"}, {"balance", 340}, {"program_name", "Club La Esquina"}};
        d.customers[1]["linked_account"] = true;
        d.customers[2]["email"] = "compras@elclavo.do";
    }
}

void addDemoCustomers(FakeData &d, int count) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The accented names are UTF-8 bytes in the source, hence the fromUtf8 calls below.
    const char *first[] = {"Ana", "Luis", "Carmen", "Pedro", "Julia", "Ramón", "Elena", "Félix", "Rosa"};
    const char *last[] = {"Báez", "Peralta", "Santos", "Guzmán", "Núñez", "Polanco"};
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(first[i % 9]) + QLatin1Char(' ') + QString::fromUtf8(last[i % 6]) +
                             (i >= 54 ? QStringLiteral(" %1").arg(i / 54 + 1) : QString());
        // Orders cycle through 0, 1, 2 and 3, so one customer in four has never bought anything,
        // with an average of 0 and null dates.
        const std::int64_t orders = i % 4;
        // Ids start at cust_100, clear of the low numbers that the named customers use. Index 7
        // gets the phone 809-600-0007, and after 10000 customers the middle group moves on to 601.
        // The last purchase is at most 29 days ago, so it falls after the first one, fixed at 90.
        d.customers.push_back(
            {{"id", js(QStringLiteral("cust_%1").arg(100 + i))},
             {"name", js(name)},
             {"phone", js(QStringLiteral("809-%1-%2").arg(600 + i / 10000).arg(i % 10000, 4, 10, QLatin1Char('0')))},
             {"tax_id", nullptr},
             {"stats",
              {{"orders", orders},
               {"spent_minor", orders * 35000},
               {"average_minor", orders > 0 ? 35000 : 0},
               {"first_purchase_at", orders > 0 ? js(now.addDays(-90).toString(Qt::ISODate)) : Json(nullptr)},
               {"last_purchase_at", orders > 0 ? js(now.addDays(-(i % 30)).toString(Qt::ISODate)) : Json(nullptr)}}}});
    }
}

}  // namespace ovra::test
