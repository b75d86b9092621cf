/*
 * Decides what the shell shows, as functions that depend only on their arguments and fixed tables,
 * with no widgets or cells involved. visibleDestinations() filters the fixed section list by
 * permission and window size, and selectedDestination() searches that filtered result, so its
 * index is a position among the visible sections and not an enum value. For the banner,
 * bannerKind() picks the state and bannerText() words it; both should be given the same counts, or
 * the text may not fit the state.
 */
#include "features/shell/shell_rules.h"

#include "features/shell/shell_texts.h"
#include <algorithm>
#include <map>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = shell_texts;

// This order is the order of the bar. A new section needs an entry here, one in the table of
// destinationInfo() and a case in destinationLabel().
const std::vector<PosDestination> &allDestinations() {
    static const std::vector<PosDestination> all = {
        PosDestination::sell,  PosDestination::sales,   PosDestination::customers, PosDestination::shift,
        PosDestination::stock, PosDestination::reports, PosDestination::settings};
    return all;
}

const DestinationInfo &destinationInfo(PosDestination destination) {
    // Only stock and reports carry a permission: every signed-in person sells, sees the day's sales and the
    // customers, counts the register and opens the settings hub (which hides what they may not change).
    // Each icon is unlike the others and unlike the brand's ticket above the rail: the register itself for the
    // register, a basket for selling, the clock of past sales.
    static const std::map<PosDestination, DestinationInfo> info = {
        {PosDestination::sell, {u"/sell"_s, u"shopping_basket"_s, u"shopping_basket"_s, std::nullopt}},
        {PosDestination::sales, {u"/sales"_s, u"history"_s, u"history"_s, std::nullopt}},
        {PosDestination::customers, {u"/customers"_s, u"people_outline"_s, u"people"_s, std::nullopt}},
        {PosDestination::shift, {u"/shift"_s, u"point_of_sale"_s, u"point_of_sale"_s, std::nullopt}},
        {PosDestination::stock, {u"/stock"_s, u"inventory_2"_s, u"inventory_2"_s, u"pos.stock"_s}},
        {PosDestination::reports, {u"/reports"_s, u"insights"_s, u"insights"_s, u"pos.reports"_s}},
        {PosDestination::settings, {u"/settings"_s, u"settings"_s, u"settings"_s, std::nullopt}},
    };
    // The table is static, so the returned reference stays valid between calls. at() throws
    // std::out_of_range for a section without an entry.
    return info.at(destination);
}

QString destinationLabel(PosDestination destination, const AppLocalizations &l10n) {
    switch (destination) {
        case PosDestination::sell:
            return l10n.tr(texts::sell);
        case PosDestination::sales:
            return l10n.tr(texts::sales);
        case PosDestination::customers:
            return l10n.tr(texts::customers);
        case PosDestination::shift:
            return l10n.tr(texts::shift);
        case PosDestination::stock:
            return l10n.tr(texts::stock);
        case PosDestination::reports:
            return l10n.tr(texts::reports);
        case PosDestination::settings:
            return l10n.tr(texts::settings);
    }
    // Reached only by a value outside the enum. Leaving out a default case lets compilers warn
    // when a new section has no label.
    return {};
}

std::vector<PosDestination> visibleDestinations(const std::function<bool(const QString &)> &can, bool tablet,
                                                bool wide) {
    std::vector<PosDestination> out;
    for (PosDestination d : allDestinations()) {
        const auto &info = destinationInfo(d);
        // can() is asked only about sections that carry a key, so the others show even when it
        // refuses everything.
        if (info.permission && !can(*info.permission)) continue;
        // Applies on top of the permission: a narrow window that is not a tablet shows five
        // sections even to a person holding both keys.
        if ((d == PosDestination::stock || d == PosDestination::reports) && !wide && !tablet) continue;
        out.push_back(d);
    }
    return out;
}

int selectedDestination(const std::vector<PosDestination> &sections, const QString &location) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const QString &path = destinationInfo(sections[i]).path;
        // The added slash keeps the match on whole path segments: "/sales/12" selects sales, while
        // "/salesroom" does not.
        if (location == path || location.startsWith(path + u'/')) return int(i);
    }
    // Also the answer for an empty list, and for a section that is hidden: at "/stock" on a
    // phone-sized window the first section is highlighted.
    return 0;
}

// The order is the priority. Offline wins over any counts, and waiting writes hide failed ones:
// online with 2 pending and 1 failed gives pending, and failed appears once pending is down to 0.
BannerKind bannerKind(bool online, std::int64_t pending, std::int64_t failed) {
    if (!online) return BannerKind::offline;
    if (pending > 0) return BannerKind::pending;
    if (failed > 0) return BannerKind::failed;
    return BannerKind::none;
}

QString bannerText(BannerKind kind, std::int64_t pending, std::int64_t failed, const AppLocalizations &l10n) {
    switch (kind) {
        case BannerKind::none:
            return {};
        case BannerKind::offline:
            // Offline, the failed count is not mentioned. Pending 0 gives the plain text, and 3
            // gives "Offline · 3 sales to send".
            return pending == 0 ? l10n.tr(texts::offline) : l10n.tr(texts::offlineToSend, pending);
        case BannerKind::pending:
            return l10n.tr(texts::waiting, pending);
        case BannerKind::failed:
            return l10n.tr(texts::notRegistered, failed);
    }
    return {};
}

// Kinds are matched exactly, including case. An unknown kind is returned as it came, so its row
// still has a label.
QString queueEntryLabel(const QString &kind, const QString &localCode, const AppLocalizations &l10n) {
    if (kind == u"shift.open"_s) return l10n.tr(texts::queuedOpening);
    if (kind == u"cash_movement"_s) return l10n.tr(texts::queuedCash);
    if (kind == u"sale.create"_s) return l10n.tr(texts::queuedSale).arg(localCode.isEmpty() ? u"—"_s : localCode);
    if (kind == u"refund.create"_s) return l10n.tr(texts::queuedRefund);
    if (kind == u"shift.close"_s) return l10n.tr(texts::queuedClosing);
    if (kind == u"credit_payment.create"_s) return l10n.tr(texts::queuedCreditPayment);
    if (kind == u"proof.attach"_s) return l10n.tr(texts::queuedProof);
    return kind;
}

}  // namespace ovra
