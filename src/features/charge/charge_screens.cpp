// The charge road's pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's CMakeLists.txt).

#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "features/charge/charge_page.h"
#include "features/charge/charge_texts.h"
#include "features/charge/ovra_pay_qr_page.h"
#include "features/charge/sale_done_page.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

namespace {

// A page reached without its sale (a location typed by hand): it says so and leads back to selling.
QWidget *noSalePage(const ScreenContext &context) {
    auto *back = new AppButton(context.texts().tr(charge_texts::newSale), kSecondaryButton);
    QObject::connect(back, &QAbstractButton::clicked, back, [context] { context.nav().go(QStringLiteral("/sell")); });
    return new EmptyState(QStringLiteral("receipt_long"), context.texts().tr(charge_texts::noSale), QString(), back);
}

}  // namespace

void registerChargeScreens(ScreenRegistry &screens) {
    screens.add(RouteId::charge, [](const PageRequest &request) { return new ChargePage(request.context); });
    screens.add(RouteId::chargePay, [](const PageRequest &request) -> QWidget * {
        if (const auto *args = request.extraAs<QrPageArgs>()) return new OvraPayQrPage(request.context, *args);
        if (const auto *outcome = request.extraAs<SaleOutcome>())
            return new OvraPayQrPage(request.context, QrPageArgs{.outcome = *outcome});
        return noSalePage(request.context);
    });
    screens.add(RouteId::done, [](const PageRequest &request) -> QWidget * {
        if (const auto *outcome = request.extraAs<SaleOutcome>()) return new SaleDonePage(request.context, *outcome);
        return noSalePage(request.context);
    });
}

}  // namespace ovra
