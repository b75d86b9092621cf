/*
 * Supplies customers from three sources: copies of local sales, the server's list of credit
 * accounts, and direct server calls for search and creation. The two list cells stop at the same
 * size and are disposed when unused, while the search and creation functions take their api from
 * the scope they are given. Creation runs as a keyed write whose key is the customer's id, so a
 * repeated send names the same customer.
 */
#include "core/state/customer_pick.h"

#include "core/data/pos_repository.h"
#include "core/db/pos_database.h"
#include "core/models/json.h"
#include "core/platform/online_state.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"

#include <set>

namespace ovra {
namespace {
constexpr std::size_t kListSize = 5;

// A missing field, a null and a value of another type all give none, so a partly filled customer
// never throws here.
std::optional<QString> textField(const Json &object, const char *key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return std::nullopt;
    return QString::fromStdString(object[key].get<std::string>());
}
}  // namespace

const AsyncCell<std::vector<PosCustomer>> recentCustomersProvider{
    QStringLiteral("recentCustomersProvider"),
    [](Ref &ref) -> QCoro::Task<std::vector<PosCustomer>> {
        const std::shared_ptr<PosDatabase> database = ref.read(databaseProvider);
        const std::vector<Json> sales = co_await database->localSales();
        std::vector<PosCustomer> out;
        std::set<QString> seen;
        for (const Json &sale : sales) {
            if (!sale.is_object() || !sale.contains("customer")) continue;
            const Json &customer = sale["customer"];
            const auto id = textField(customer, "id");
            const auto name = textField(customer, "name");
            // Sales of customers A, B, A, C give A, B, C, with A's details taken from its first
            // sale in the list. A sale without a name does not mark the id as seen, so a later one
            // can still supply that customer.
            if (!id || !name || seen.count(*id)) continue;
            seen.insert(*id);
            out.push_back(PosCustomer{.id = *id,
                                      .name = *name,
                                      .phone = textField(customer, "phone"),
                                      .taxId = textField(customer, "tax_id")});
            if (out.size() == kListSize) break;
        }
        co_return out;
    },
    Life::AutoDispose};

const AsyncCell<std::vector<PosCustomer>> owingCustomersProvider{
    QStringLiteral("owingCustomersProvider"),
    [](Ref &ref) -> QCoro::Task<std::vector<PosCustomer>> {
        // Both cells are watched before the first exit, so a run that ended empty is repeated when
        // the session or the connection changes.
        const PosContextValue context = ref.watch(posContextProvider);
        const bool online = ref.watch(onlineProvider);
        // A context that has no value yet and one without a session both become an empty optional.
        const auto current = context.value() ? *context.value() : std::optional<PosContext>();
        if (!current || !current->bootstrap.settings.creditEnabled || !online) co_return std::vector<PosCustomer>{};
        const std::shared_ptr<PosApi> api = ref.read(posApiProvider);
        std::vector<PosCustomer> out;
        try {
            const CreditAccountsPage page = co_await api->creditAccounts(QStringLiteral("owing"));
            for (const CreditAccountRow &row : page.items) {
                out.push_back(PosCustomer{.id = row.client.id,
                                          .name = row.client.name,
                                          .phone = row.client.phone,
                                          .taxId = row.client.taxId,
                                          .credit = row});
                if (out.size() == kListSize) break;
            }
        } catch (...) {
            co_return std::vector<PosCustomer>{};  // the section is simply left out
        }
        co_return out;
    },
    Life::AutoDispose};

QCoro::Task<std::vector<PosCustomer>> searchCustomers(Scope &scope, QString text) {
    const std::shared_ptr<PosApi> api = scope.read(posApiProvider);
    co_return co_await api->searchCustomers(std::move(text));
}

QCoro::Task<PosCustomer> createCustomer(Scope &scope, NewCustomer customer) {
    const std::shared_ptr<PosApi> api = scope.read(posApiProvider);
    Json inputs = customer.toJson();
    // The id travels as the key of the write, so the inputs hold just what was entered.
    inputs.erase("id");
    KeyedWrite<PosCustomer> write({}, customer.id);
    KeyedWrite<PosCustomer>::Write creating = [api, customer](QString key) {
        // Works on a copy, so the captured customer stays intact for another send, and the id in
        // the body is the key the write passes in.
        NewCustomer keyed = customer;
        keyed.id = std::move(key);
        return api->createCustomer(std::move(keyed));
    };
    QCoro::Task<WriteOutcome<PosCustomer>> sending = write.send(std::move(inputs), std::move(creating));
    const WriteOutcome<PosCustomer> outcome = co_await std::move(sending);
    if (const auto *done = std::get_if<WriteDone<PosCustomer>>(&outcome)) {
        // A finished write may come without its record; the customer is then read back by id, so
        // the caller gets one in both cases.
        if (done->record) co_return *done->record;
        // Made by an earlier send whose answer was lost: the customer under this id.
        QCoro::Task<Customer> reading = api->customer(customer.id);
        const Customer kept = co_await std::move(reading);
        co_return PosCustomer{
            .id = kept.row.id, .name = kept.row.name, .phone = kept.row.phone, .taxId = kept.row.taxId};
    }
    if (const auto *unknown = std::get_if<WriteUnknown>(&outcome)) throw unknownOutcomeError(*unknown);
    // No approval rounds are run here: such a request reaches the caller as the error itself.
    if (const auto *asked = std::get_if<WriteNeedsApproval>(&outcome)) throw asked->error;
    // Refused is the one alternative left; std::get would throw if another were ever added without
    // a branch above.
    std::rethrow_exception(std::get<WriteRefused>(outcome).error);
}

}  // namespace ovra
