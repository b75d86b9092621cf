// The fake server's transfer accounts as the staff and money settings change them: the book accounts a new one can
// be made on, making one the default (the others stop being it), and the demo's book accounts.

#include "fake_api/fake_api_internal.h"

#include <algorithm>

namespace ovra::test {

using namespace fake;

namespace {
// Only one account is the default: the one just made so.
void keepOneDefault(std::vector<Json> &accounts, const QString &defaultId) {
    for (Json &a : accounts)
        if (str(member(a, "id")) != defaultId) a["is_default"] = false;
}
}  // namespace

void FakeApi::installSettingsStaffRoutes() {
    addRoute("GET", "/pos/bank-accounts/adoptable", Guard::Pos, [this](Call &) {
        return ok({{"accounts", listOf(data_.adoptableBankAccounts)}});
    });
    addRoute("POST", "/pos/bank-accounts", Guard::Pos, [this](Call &c) {
        Json account = c.body();
        const Json adopt = member(account, "adopt_account_id");
        account.erase("adopt_account_id");
        account["id"] = js(data_.nextId("bank"));
        account["active"] = true;
        account["position"] = static_cast<std::int64_t>(data_.bankAccounts.size());
        if (!account.contains("currency_code")) account["currency_code"] = "DOP";
        if (adopt.is_string()) {
            auto &book = data_.adoptableBankAccounts;
            book.erase(
                std::remove_if(book.begin(), book.end(), [&](const Json &b) { return member(b, "id") == adopt; }),
                book.end());
        }
        data_.bankAccounts.push_back(account);
        if (member(account, "is_default") == true) keepOneDefault(data_.bankAccounts, str(member(account, "id")));
        return ok({{"account", account}}, 201);
    });
    addRoute("PATCH", "/pos/bank-accounts/:id", Guard::Pos, [this](Call &c) {
        Json *account = data_.find(data_.bankAccounts, c.param("id"));
        if (!account) return fail(404, "NOT_FOUND");
        mergeInto(*account, c.body());
        const Json saved = *account;
        if (member(saved, "is_default") == true) keepOneDefault(data_.bankAccounts, c.param("id"));
        return ok({{"account", saved}});
    });
}

void FakeApi::seedSettingsStaffDemo() {
    FakeData &d = data_;
    // Two accounts of the books that a new transfer account can be made on: one at a bank of the list, one not.
    d.adoptableBankAccounts = {
        {{"id", "book_banreservas"},
         {"name", "Banreservas nómina"},
         {"bank_name", "Banreservas"},
         {"kind", "checking"}},
        {{"id", "book_caja_chica"}, {"name", "Caja chica"}, {"bank_name", nullptr}, {"kind", nullptr}}};
}

}  // namespace ovra::test
