#pragma once

// "/charge/pay/<sale id>": the sale waits for the customer to pay it through the QR payment service. The page
// shows the amount and the charge's QR inside a ring that counts down to its expiry, asks the server for the
// sale's status every 3 seconds (also after expiry: a late payment still counts), and gives the charge page its
// answer: "retry" (a new QR for a new sale), "cancelled", or nothing when the sale was paid and the page went on
// to the sale done page.
//
// The wait itself (countdown, status requests, cancellation) is the QR flow's (ovra_pay_qr_flow.h); the page
// renders it. Closing an expired charge cancels it on the server first, like "Change method": a charge left open
// could still be paid while the ticket is charged again.

#include "core/async/clock.h"
#include "features/charge/ovra_pay_qr_flow.h"
#include "features/checkout/qr_wait.h"
#include "core/state/sales/sale_service.h"
#include "widgets/navigation/overlay_result.h"
#include "widgets/navigation/screen_context.h"

#include <QImage>
#include <QWidget>

#include <chrono>
#include <optional>

namespace ovra {

class ScreenWatcher;

// What the charge page hands the QR page: the sale and where its answer goes.
struct QrPageArgs {
    SaleOutcome outcome;
    OverlayResult<QString> result{};
};

class OvraPayQrPage final : public QWidget {
    Q_OBJECT
public:
    OvraPayQrPage(ScreenContext context, QrPageArgs args, std::chrono::milliseconds pollEvery = std::chrono::seconds(3),
                  QWidget *parent = nullptr);
    ~OvraPayQrPage() override;

    [[nodiscard]] bool expired() const { return flow_()->state().expired; }
    [[nodiscard]] int pollsStarted() const { return flow_()->state().pollsStarted; }
    [[nodiscard]] bool polling() const { return flow_()->state().polling; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] std::shared_ptr<QrPayFlow> flow_() const;
    // Cancels the charge on the server (after the cashier's yes unless it expired), then answers `answer`.
    void cancelCharge_(const QString &answer, bool ask);
    void finish_(const QString &answer);
    void render_();

    ScreenContext context_;
    QrPageArgs args_;
    bool leaving_ = false;
    ScreenWatcher *screen_ = nullptr;

    QrWaitFrame frame_;
};

}  // namespace ovra
