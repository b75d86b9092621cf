// The credit collection pages, registered with the app (see ovra_add_area(... SCREENS) in this folder's
// CMakeLists.txt).

#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "features/credit/credit_paid_page.h"
#include "features/credit/credit_pay_page.h"
#include "features/credit/credit_qr_page.h"
#include "features/credit/account/credit_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/screen_registry.h"

namespace ovra {

namespace {

// A page reached without its payment (a location typed by hand): it says so and leads back.
QWidget *noCreditPaymentPage(const ScreenContext &context) {
    // The click handler keeps its own copy of the context, because the reference passed in need
    // not outlive this call. A typed location may have no page under it to pop to, so the button
    // then goes to the customer list.
    auto *back = new AppButton(context.texts().tr(credit_texts::close), kSecondaryButton);
    QObject::connect(back, &QAbstractButton::clicked, back, [context] {
        if (context.nav().canPop())
            context.nav().pop();
        else
            context.nav().go(QStringLiteral("/customers"));
    });
    return new EmptyState(QStringLiteral("receipt_long"), context.texts().tr(credit_texts::noPayment), QString(), back);
}

}  // namespace

void registerCreditScreens(ScreenRegistry &screens) {
    // The client id in the path is all this page needs, so unlike the two below it also opens from
    // a typed location.
    screens.add(RouteId::creditPay, [](const PageRequest &request) -> QWidget * {
        return new CreditPayPage(request.context, request.match.param(QStringLiteral("clientId")));
    });
    // Full arguments are tried first, as they carry the result the opener waits on. A bare outcome
    // gets a fresh result and `payPageBelow` false, so a captured payment closes only the QR page.
    screens.add(RouteId::creditPayQr, [](const PageRequest &request) -> QWidget * {
        if (const auto *args = request.extraAs<CreditQrArgs>()) return new CreditOvraPayPage(request.context, *args);
        if (const auto *outcome = request.extraAs<CreditPaymentOutcome>())
            return new CreditOvraPayPage(request.context, CreditQrArgs{.outcome = *outcome});
        return noCreditPaymentPage(request.context);
    });
    // The outcome comes only from the request; the client id in the path is not used to look a
    // payment up.
    screens.add(RouteId::creditPaid, [](const PageRequest &request) -> QWidget * {
        if (const auto *outcome = request.extraAs<CreditPaymentOutcome>())
            return new CreditPaidPage(request.context, *outcome);
        return noCreditPaymentPage(request.context);
    });
}

}  // namespace ovra
