#include "features/shell/shell_rules.h"

#include <algorithm>
#include <map>

namespace ovra {
using namespace Qt::StringLiterals;

const std::vector<PosDestination> &allDestinations() {
    static const std::vector<PosDestination> all = {
        PosDestination::sell,  PosDestination::sales,   PosDestination::customers, PosDestination::shift,
        PosDestination::stock, PosDestination::reports, PosDestination::settings};
    return all;
}

const DestinationInfo &destinationInfo(PosDestination destination) {
    // Only stock and reports carry a permission: every signed-in person sells, sees the day's sales and the
    // customers, counts the register and opens the settings hub (which hides what they may not change).
    static const std::map<PosDestination, DestinationInfo> info = {
        {PosDestination::sell, {u"/sell"_s, u"point_of_sale"_s, u"point_of_sale"_s, std::nullopt}},
        {PosDestination::sales, {u"/sales"_s, u"receipt_long"_s, u"receipt_long"_s, std::nullopt}},
        {PosDestination::customers, {u"/customers"_s, u"people_outline"_s, u"people"_s, std::nullopt}},
        {PosDestination::shift, {u"/shift"_s, u"account_balance_wallet"_s, u"account_balance_wallet"_s, std::nullopt}},
        {PosDestination::stock, {u"/stock"_s, u"inventory_2"_s, u"inventory_2"_s, u"pos.stock"_s}},
        {PosDestination::reports, {u"/reports"_s, u"insights"_s, u"insights"_s, u"pos.reports"_s}},
        {PosDestination::settings, {u"/settings"_s, u"settings"_s, u"settings"_s, std::nullopt}},
    };
    return info.at(destination);
}

QString destinationLabel(PosDestination destination, const AppLocalizations &l10n) {
    switch (destination) {
        case PosDestination::sell:
            return l10n.pick(u"Sell"_s, u"Vender"_s);
        case PosDestination::sales:
            return l10n.pick(u"Sales"_s, u"Ventas"_s);
        case PosDestination::customers:
            return l10n.pick(u"Customers"_s, u"Clientes"_s);
        case PosDestination::shift:
            return l10n.pick(u"Register"_s, u"Caja"_s);
        case PosDestination::stock:
            return l10n.pick(u"Stock"_s, u"Stock"_s);
        case PosDestination::reports:
            return l10n.pick(u"Summary"_s, u"Resumen"_s);
        case PosDestination::settings:
            return l10n.pick(u"Settings"_s, u"Ajustes"_s);
    }
    return {};
}

bool isWideLayout(QSize size) {
    return size.width() >= 900 && size.width() > size.height();
}

bool isTablet(QSize size) {
    return std::min(size.width(), size.height()) >= 600;
}

std::vector<PosDestination> visibleDestinations(const std::function<bool(const QString &)> &can, bool tablet,
                                                bool wide) {
    std::vector<PosDestination> out;
    for (PosDestination d : allDestinations()) {
        const auto &info = destinationInfo(d);
        if (info.permission && !can(*info.permission)) continue;
        if ((d == PosDestination::stock || d == PosDestination::reports) && !wide && !tablet) continue;
        out.push_back(d);
    }
    return out;
}

int selectedDestination(const std::vector<PosDestination> &sections, const QString &location) {
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const QString &path = destinationInfo(sections[i]).path;
        if (location == path || location.startsWith(path + u'/')) return int(i);
    }
    return 0;
}

BannerKind bannerKind(bool online, std::int64_t pending, std::int64_t failed) {
    if (!online) return BannerKind::offline;
    if (pending > 0) return BannerKind::pending;
    if (failed > 0) return BannerKind::failed;
    return BannerKind::none;
}

QString bannerText(BannerKind kind, std::int64_t pending, std::int64_t failed, const AppLocalizations &l10n) {
    const QString p = QString::number(pending);
    const QString f = QString::number(failed);
    switch (kind) {
        case BannerKind::none:
            return {};
        case BannerKind::offline:
            if (pending == 0) return l10n.pick(u"Offline"_s, u"Sin conexión"_s);
            return l10n.plural(pending,
                               l10n.pick(u"Offline · 1 sale to send"_s, u"Sin conexión · 1 venta por enviar"_s),
                               l10n.pick(u"Offline · "_s + p + u" sales to send"_s,
                                         u"Sin conexión · "_s + p + u" ventas por enviar"_s));
        case BannerKind::pending:
            return l10n.plural(pending, l10n.pick(u"1 sale waiting to send"_s, u"1 venta por enviar"_s),
                               l10n.pick(p + u" sales waiting to send"_s, p + u" ventas por enviar"_s));
        case BannerKind::failed:
            return l10n.plural(
                failed,
                l10n.pick(u"1 sale could not be registered · Review"_s, u"1 venta no se pudo registrar · Revisar"_s),
                l10n.pick(f + u" sales could not be registered · Review"_s,
                          f + u" ventas no se pudieron registrar · Revisar"_s));
    }
    return {};
}

QString queueEntryLabel(const QString &kind, const QString &localCode, const AppLocalizations &l10n) {
    if (kind == u"shift.open"_s) return l10n.pick(u"Register opening"_s, u"Apertura de caja"_s);
    if (kind == u"cash_movement"_s) return l10n.pick(u"Cash movement"_s, u"Movimiento de efectivo"_s);
    if (kind == u"sale.create"_s) {
        const QString code = localCode.isEmpty() ? u"—"_s : localCode;
        return l10n.pick(u"Sale "_s, u"Venta "_s) + code;
    }
    if (kind == u"refund.create"_s) return l10n.pick(u"Return or void"_s, u"Devolución o anulación"_s);
    if (kind == u"shift.close"_s) return l10n.pick(u"Register closing"_s, u"Cierre de caja"_s);
    if (kind == u"credit_payment.create"_s) return l10n.pick(u"Credit payment"_s, u"Abono de fiado"_s);
    if (kind == u"proof.attach"_s) return l10n.pick(u"Transfer proof"_s, u"Comprobante de transferencia"_s);
    return kind;
}

}  // namespace ovra
