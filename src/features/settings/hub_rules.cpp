/*
 * Turns the session, permissions and device state into plain data for the settings hub, with no
 * widgets and no state kept between calls. hubIdentity joins the auth state with the point-of-sale
 * context, which may be absent, and falls back from one to the other. hubGroups builds its rows
 * from one HubInputs snapshot: values that need the context stay unset without it, and rows whose
 * permission is not held are left out. A row describes its tap as an enum and a location, so
 * acting on it is left to the caller.
 */
#include "features/settings/hub_rules.h"

#include "core/ui_rules/tax_logic.h"
#include "features/settings/settings_texts.h"

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_texts;

// The business name and logo come from the context when there is one. Without it the name falls
// back to the one in the auth state, or to an empty string, and the logo stays unset.
HubIdentity hubIdentity(const AuthState &auth, const std::optional<PosContext> &context) {
    HubIdentity out;
    if (context)
        out.name = context->bootstrap.business.name;
    else
        out.name = auth.businessName.value_or(QString());
    if (context) out.logoUrl = context->bootstrap.business.logoUrl;
    // The order of sources is the reverse of the business name's: the auth state's register name
    // wins, and the context's is used only when that one is missing or empty.
    QString registerName = auth.registerName.value_or(QString());
    if (registerName.isEmpty() && context) registerName = context->bootstrap.registerInfo.name;
    const QString deviceName = auth.session ? auth.session->me.device.name : QString();
    // With register "Front" and device "Till 2" this gives "Front · Till 2"; without a device name
    // it is just "Front", with no separator left hanging.
    out.subtitle = deviceName.isEmpty() ? registerName : registerName + u" · "_s + deviceName;
    if (auth.session) out.cashierName = auth.session->me.name;
    return out;
}

std::vector<HubGroup> hubGroups(const HubInputs &in, const AppLocalizations &l10n) {
    // Without a context this answers false for every permission, so gated rows stay hidden until
    // the context is there. A true answer therefore also proves that `context` below is not null.
    const auto can = [&](const char *permission) {
        return in.context && in.context->can(QString::fromLatin1(permission));
    };
    const PosContext *context = in.context ? &*in.context : nullptr;
    std::vector<HubGroup> groups;

    // Builds a row that opens a page. The short key is prefixed here, so "printer" becomes
    // "settings-row-printer"; value, tone and trailing keep their defaults until the caller sets
    // them.
    auto push = [](QString key, QString icon, QString title, QString location) {
        return HubRow{.key = u"settings-row-"_s + key,
                      .icon = std::move(icon),
                      .title = std::move(title),
                      .tap = HubTap::push,
                      .location = std::move(location)};
    };

    // Hardware
    {
        HubGroup g{.key = u"settings-group-hardware"_s, .title = l10n.tr(texts::groupHardware)};
        HubRow printer = push(u"printer"_s, u"print"_s, l10n.tr(texts::printer), u"/settings/printer"_s);
        printer.value = l10n.tr(in.printerConfigured ? texts::ready : texts::notSetUp);
        g.rows.push_back(printer);
        g.rows.push_back(
            push(u"scanner"_s, u"qr_code_scanner"_s, l10n.tr(texts::barcodeScanner), u"/settings/scanner"_s));
        groups.push_back(std::move(g));
    }

    // Business
    {
        HubGroup g{.key = u"settings-group-business"_s, .title = l10n.tr(texts::groupBusiness)};
        HubRow business = push(u"business"_s, u"storefront"_s, l10n.tr(texts::myBusiness), u"/settings/business"_s);
        if (context) {
            // A logo address made only of spaces counts as no logo. With a logo the row shows the
            // business name, otherwise the "no logo" text.
            const auto &logo = context->bootstrap.business.logoUrl;
            business.value =
                logo && !logo->trimmed().isEmpty() ? context->bootstrap.business.name : l10n.tr(texts::noLogo);
        }
        g.rows.push_back(business);
        HubRow taxes = push(u"taxes"_s, u"percent"_s, l10n.tr(texts::taxes), u"/settings/taxes"_s);
        if (context) {
            // Zero and negative rates both read as "no VAT"; only a positive rate is formatted
            // into the text.
            const double rate = context->bootstrap.business.itbisRate;
            taxes.value = rate > 0 ? l10n.tr(texts::vatRate).arg(formatTaxRate(rate)) : l10n.tr(texts::noVat);
        }
        g.rows.push_back(taxes);
        g.rows.push_back(push(u"receipt"_s, u"receipt_long"_s, l10n.tr(texts::receipt), u"/settings/receipt"_s));
        g.rows.push_back(push(u"register"_s, u"tune"_s, l10n.tr(texts::registerRow), u"/settings/register"_s));
        HubRow ncf = push(u"ncf"_s, u"confirmation_number"_s, l10n.tr(texts::taxReceipts), u"/settings/ncf"_s);
        // The warning needs a loaded overview with something in its attention list. While the
        // overview is absent the row stays plain, so loading or a failure does not look like a
        // problem with the receipts.
        if (in.ncf && !in.ncf->attention().empty()) {
            ncf.value = l10n.tr(texts::needsALook);
            ncf.tone = HubTone::warning;
        }
        g.rows.push_back(ncf);
        HubRow cash = push(u"cash"_s, u"payments"_s, l10n.tr(texts::billsAndCoins), u"/settings/cash"_s);
        // Counts the configured denominations, not the money in the drawer. The cast matches the
        // count argument that picks the wording.
        if (context)
            cash.value =
                l10n.tr(texts::pieces, static_cast<long long>(context->bootstrap.settings.denominations.size()));
        g.rows.push_back(cash);
        HubRow banks = push(u"bank-accounts"_s, u"account_balance"_s, l10n.tr(texts::transferAccounts),
                            u"/settings/bank-accounts"_s);
        if (context) {
            // Zero has its own text instead of going through the counted one.
            const auto n = static_cast<long long>(context->bootstrap.bankAccounts.size());
            banks.value = n == 0 ? l10n.tr(texts::noneYet) : l10n.tr(texts::accounts, n);
        }
        g.rows.push_back(banks);
        HubRow credit = push(u"credit"_s, u"handshake"_s, l10n.tr(texts::creditSettings), u"/settings/credit"_s);
        if (context)
            credit.value = l10n.tr(context->bootstrap.settings.creditEnabled ? texts::creditOn : texts::creditOff);
        g.rows.push_back(credit);
        // These last three rows are each tied to their own permission, so a person may see one
        // without the others.
        if (can("pos.team")) g.rows.push_back(push(u"team"_s, u"groups"_s, l10n.tr(texts::team), u"/settings/team"_s));
        if (can("device.manage"))
            g.rows.push_back(
                push(u"registers"_s, u"storefront"_s, l10n.tr(texts::registers), u"/settings/registers"_s));
        if (can("pos.products"))
            g.rows.push_back(
                push(u"categories"_s, u"category"_s, l10n.tr(texts::categories), u"/settings/categories"_s));
        groups.push_back(std::move(g));
    }

    // Services and professionals
    {
        HubGroup g{.key = u"settings-group-services"_s, .title = l10n.tr(texts::groupServices)};
        if (can("pos.staff"))
            g.rows.push_back(push(u"staff"_s, u"content_cut"_s, l10n.tr(texts::professionals), u"/settings/staff"_s));
        if (can("pos.products"))
            g.rows.push_back(
                push(u"services"_s, u"design_services"_s, l10n.tr(texts::services), u"/settings/services"_s));
        if (can("pos.settings")) {
            HubRow tips = push(u"tips"_s, u"volunteer_activism"_s, l10n.tr(texts::tips), u"/settings/tips"_s);
            // The context is read without a null check because can() has just returned true, which
            // it does only when there is a context.
            tips.value = l10n.tr(context->bootstrap.settings.tipsEnabled ? texts::tipsOn : texts::tipsOff);
            g.rows.push_back(tips);
        }
        // Every row here depends on a permission, so the group can end up empty; it is then
        // dropped rather than shown as a bare title.
        if (!g.rows.empty()) groups.push_back(std::move(g));
    }

    // Experience: the sounds row; the theme and language blocks follow it on the page.
    {
        HubGroup g{.key = u"settings-group-experience"_s, .title = l10n.tr(texts::groupExperience)};
        // The row itself does nothing when tapped; the switch at its right is the control.
        g.rows.push_back(HubRow{.key = u"settings-row-sounds"_s,
                                .icon = u"volume_up"_s,
                                .title = l10n.tr(texts::sounds),
                                .tap = HubTap::none,
                                .trailing = HubTrailing::soundsSwitch});
        groups.push_back(std::move(g));
    }

    // Customer display
    {
        HubGroup g{.key = u"settings-group-display"_s, .title = l10n.tr(texts::groupDisplay)};
        // The title names what a tap will do and the value names the present state, so they read
        // as opposites: while the display is open the title offers to close it and the value says
        // it is open.
        g.rows.push_back(HubRow{.key = u"settings-row-display"_s,
                                .icon = u"desktop_windows"_s,
                                .title = l10n.tr(in.displayOpen ? texts::closeDisplay : texts::openDisplay),
                                .value = l10n.tr(in.displayOpen ? texts::displayOpen : texts::displayClosed),
                                .tap = HubTap::toggleDisplay});
        g.rows.push_back(HubRow{.key = u"settings-row-auto-open"_s,
                                .icon = u"power_settings_new"_s,
                                .title = l10n.tr(texts::openAtStartup),
                                .tap = HubTap::none,
                                .trailing = HubTrailing::autoOpenSwitch});
        groups.push_back(std::move(g));
    }

    // Cash
    {
        HubGroup g{.key = u"settings-group-cash"_s, .title = l10n.tr(texts::groupCash)};
        // The same row leads to the running shift or, when there is none, to the page that opens
        // one. Its value follows the same test, so the text and the destination agree.
        HubRow shift{.key = u"settings-row-shift"_s,
                     .icon = u"point_of_sale"_s,
                     .title = l10n.tr(texts::registerRow),
                     .tap = HubTap::go,
                     .location = in.shift ? u"/shift"_s : u"/shift/open"_s};
        shift.value = in.shift ? l10n.tr(texts::shiftNumber).arg(in.shift->number) : l10n.tr(texts::noShift);
        g.rows.push_back(shift);
        // Stock and summary get rows here only on windows that are neither wide nor tablet-sized,
        // and still only with their permissions.
        if (!in.wideOrTablet) {
            if (can("pos.stock"))
                g.rows.push_back(push(u"stock"_s, u"inventory_2"_s, l10n.tr(texts::stock), u"/stock"_s));
            if (can("pos.reports"))
                g.rows.push_back(push(u"summary"_s, u"insights"_s, l10n.tr(texts::summary), u"/reports"_s));
        }
        groups.push_back(std::move(g));
    }

    // Device
    if (can("device.manage")) {
        // Unpairing is the group's only row, so the permission is checked around the whole group
        // and no empty title can appear.
        HubGroup g{.key = u"settings-group-device"_s, .title = l10n.tr(texts::groupDevice)};
        g.rows.push_back(HubRow{.key = u"settings-row-unpair"_s,
                                .icon = u"link_off"_s,
                                .title = l10n.tr(texts::unpairThisDevice),
                                .tone = HubTone::danger,
                                .tap = HubTap::unpair});
        groups.push_back(std::move(g));
    }
    return groups;
}

}  // namespace ovra
