/*
 * Answers the team screens' questions with free functions: what a permission key is called, how
 * offered keys are grouped, which status a member has, and whether a PIN is refused. Both
 * permission functions walk one static catalogue, whose order is the display order. The language,
 * the time and the date come in as arguments.
 */
#include "features/team/team_logic.h"

#include "features/team/team_texts.h"
#include "l10n/app_localizations.h"

#include <algorithm>
#include <array>
#include <set>

namespace ovra {

namespace {

// The label points at a constant that lives as long as the program, and its language is picked
// only when tr reads it, so one catalogue serves both languages.
struct CataloguePermission {
    const char16_t *key;
    const Text *label;
};

struct CatalogueGroup {
    const Text *title;
    std::vector<CataloguePermission> permissions;
};

const std::vector<CatalogueGroup> &permissionCatalogue() {
    namespace t = team_texts;
    // Built on the first call and constant from then on. The last group also receives the keys
    // missing from this table, so a group added after it would take over that part.
    static const std::vector<CatalogueGroup> groups{
        {&t::groupSelling,
         {{u"pos.sell", &t::permSell},
          {u"pos.discount", &t::permDiscount},
          {u"pos.discount.unlimited", &t::permDiscountUnlimited},
          {u"pos.price.override", &t::permPriceOverride}}},
        {&t::groupRegister,
         {{u"pos.cash.manage", &t::permCash},
          {u"pos.void", &t::permVoid},
          {u"pos.refund", &t::permRefund},
          {u"pos.invoice", &t::permInvoice},
          {u"pos.reports", &t::permReports}}},
        {&t::groupProducts, {{u"pos.stock", &t::permStock}, {u"pos.products", &t::permProducts}}},
        {&t::groupCredit,
         {{u"pos.credit.sell", &t::permCreditSell},
          {u"pos.credit.collect", &t::permCreditCollect},
          {u"pos.credit.manage", &t::permCreditManage},
          {u"pos.credit.override", &t::permCreditOverride}}},
        {&t::groupCustomers,
         {{u"pos.customers.view", &t::permCustomersView},
          {u"pos.customers.manage", &t::permCustomersManage},
          {u"loyalty.view", &t::permLoyaltyView},
          {u"loyalty.earn", &t::permLoyaltyEarn},
          {u"loyalty.redeem", &t::permLoyaltyRedeem},
          {u"loyalty.adjust", &t::permLoyaltyAdjust}}},
        {&t::groupBusiness,
         {{u"pos.settings", &t::permSettings},
          {u"pos.team", &t::permTeam},
          {u"pos.staff", &t::permStaff},
          {u"device.manage", &t::permDevices}}},
    };
    return groups;
}

// Each digit after the first is the one before plus `step`, modulo 10.
bool isPinRun(const QString &pin, int step) {
    // A string of one character or none counts as a run, as the loop has nothing to compare;
    // isTrivialPin refuses those lengths before calling this.
    for (qsizetype i = 1; i < pin.size(); ++i) {
        const int before = pin[i - 1].digitValue();
        if (pin[i].digitValue() != (before + step) % 10) return false;
    }
    return true;
}

}  // namespace

QString permissionLabel(const AppLocalizations &l10n, const QString &key) {
    for (const auto &group : permissionCatalogue())
        for (const auto &permission : group.permissions)
            if (key == QString::fromUtf16(permission.key)) return l10n.tr(*permission.label);
    return key;
}

std::vector<PermissionGroup> permissionGroups(const AppLocalizations &l10n, const std::vector<QString> &available) {
    // The set also drops repeats, so a key the server lists twice shows once.
    const std::set<QString> offered(available.begin(), available.end());
    std::set<QString> known;
    for (const auto &group : permissionCatalogue())
        for (const auto &permission : group.permissions) known.insert(QString::fromUtf16(permission.key));
    std::vector<QString> unknown;  // a std::set iterates in ascending order already
    for (const QString &key : offered)
        if (!known.contains(key)) unknown.push_back(key);

    std::vector<PermissionGroup> out;
    const auto &catalogue = permissionCatalogue();
    for (std::size_t g = 0; g < catalogue.size(); ++g) {
        PermissionGroup group{.title = l10n.tr(*catalogue[g].title), .permissions = {}};
        for (const auto &permission : catalogue[g].permissions) {
            const QString key = QString::fromUtf16(permission.key);
            if (offered.contains(key)) group.permissions.push_back(key);
        }
        // This has to come before the test for an empty group. With pos.sell and x.new offered,
        // the last group appears with x.new alone, though none of its own keys were offered.
        if (g + 1 == catalogue.size())
            group.permissions.insert(group.permissions.end(), unknown.begin(), unknown.end());
        if (!group.permissions.empty()) out.push_back(std::move(group));
    }
    return out;
}

MemberStatus memberStatus(const TeamMember &member, const QDateTime &now) {
    if (!member.active) return MemberStatus::noAccess;
    if (!member.hasPin) return MemberStatus::noPin;
    // The lock must end strictly later than now; one that ends at this very moment no longer
    // counts.
    if (member.lockedUntil && *member.lockedUntil > now) return MemberStatus::locked;
    if (member.pinLength) return MemberStatus::pinLength;
    return MemberStatus::hasPin;
}

bool isTrivialPin(const QString &pin, const QDate &today) {
    // Malformed input counts as trivial too. The length goes first because pin.front() below needs
    // a string that is not empty.
    if (pin.size() < 4 || pin.size() > 6) return true;
    for (const QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return true;
    if (std::all_of(pin.begin(), pin.end(), [&pin](QChar c) { return c == pin.front(); })) return true;
    // Adding 9 modulo 10 is a step down: (3 + 9) % 10 is 2, and (0 + 9) % 10 is 9, so 2109 is a
    // run. Upward, 8901 is one as well.
    if (isPinRun(pin, 1) || isPinRun(pin, 9)) return true;
    return pin == QString::number(today.year());
}

}  // namespace ovra
