#pragma once

// "/credit/<client id>/pay/qr": a payment on a credit account waits for the customer to pay it through the QR
// payment service. The page shows the amount and the charge's QR inside a ring that counts down to its expiry,
// asks the server for the payment's status every 3 seconds, and gives the pay page its answer: "retry" (a new QR
// for a new payment), "cancelled", or nothing when the payment was captured and the page went on to the paid page.
// Nothing is shown on the customer display.

#include "core/state/customers/credit.h"
#include "features/checkout/qr_wait.h"
#include "features/credit/credit_qr_flow.h"
#include "widgets/navigation/overlay_result.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <chrono>
#include <memory>

namespace ovra {

class ScreenWatcher;

// What the pay page hands the QR page: the recorded payment with its charge, and where the answer goes.
struct CreditQrArgs {
    CreditPaymentOutcome outcome;
    OverlayResult<QString> result{};
    bool payPageBelow = false;  // the pay page that opened this one closes with it once the payment is made
};

class CreditOvraPayPage final : public QWidget {
    Q_OBJECT
public:
    CreditOvraPayPage(ScreenContext context, CreditQrArgs args,
                      std::chrono::milliseconds pollEvery = std::chrono::seconds(3), QWidget *parent = nullptr);
    ~CreditOvraPayPage() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] std::shared_ptr<CreditQrFlow> flow_() const;
    void cancelCharge_(const QString &answer, bool ask);
    void render_();

    ScreenContext context_;
    CreditQrArgs args_;
    bool leaving_ = false;
    ScreenWatcher *screen_ = nullptr;
    QrWaitFrame frame_;
};

}  // namespace ovra
