#pragma once

// "/charge/pay/<sale id>": the sale waits for the customer to pay it through the QR payment service. The page
// shows the amount and the charge's QR inside a ring that counts down to its expiry, asks the server for the
// sale's status every 3 seconds (also after expiry: a late payment still counts), and gives the charge page its
// answer: "retry" (a new QR for a new sale), "cancelled", or nothing when the sale was paid and the page went on
// to the sale done page.
//
// Only the explicit status "completed" completes the sale; a missing or unknown status keeps waiting. A poll is
// skipped while the previous one is still on its way. Closing an expired charge cancels it on the server first,
// like "Change method": a charge left open could still be paid while the ticket is charged again.

#include "core/async/clock.h"
#include "core/state/sales/sale_service.h"
#include "widgets/navigation/overlay_result.h"
#include "widgets/navigation/screen_context.h"

#include <QImage>
#include <QWidget>

#include <chrono>
#include <optional>

namespace ovra {

class AppButton;
class AppText;
class ScreenWatcher;
class StatusPill;
class QrRing;

// What the charge page hands the QR page: the sale and where its answer goes.
struct QrPageArgs {
    SaleOutcome outcome;
    OverlayResult<QString> result{};
};

// m:ss of what is left; 0:00 once it is over.
[[nodiscard]] QString qrCountdownText(qint64 secondsLeft);
// The ring's share of a fixed 10-minute scale, 0 .. 1.
[[nodiscard]] double qrRingFraction(qint64 secondsLeft);
// The code of `text` at error-correction level H, `side` pixels square, black on white, with the brand mark in
// the middle. A null image when the text cannot be encoded.
[[nodiscard]] QImage renderQrImage(const QString &text, int side);

class OvraPayQrPage final : public QWidget {
    Q_OBJECT
public:
    OvraPayQrPage(ScreenContext context, QrPageArgs args, std::chrono::milliseconds pollEvery = std::chrono::seconds(3),
                  QWidget *parent = nullptr);
    ~OvraPayQrPage() override;

    [[nodiscard]] bool expired() const { return expired_; }
    [[nodiscard]] int pollsStarted() const { return pollsStarted_; }
    [[nodiscard]] bool polling() const { return inFlight_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void tick_();
    void poll_();
    QCoro::Task<> check_();
    QCoro::Task<bool> cancelPayment_();
    void onCancel_();
    void onExpiredAction_(const QString &answer);
    void finish_(const QString &answer);
    void render_();

    ScreenContext context_;
    QrPageArgs args_;
    QDateTime now_;
    QDateTime expiresAt_;
    bool expired_ = false;
    bool done_ = false;
    bool inFlight_ = false;
    bool cancelling_ = false;
    int pollsStarted_ = 0;
    TimerHandle pollTimer_;
    TimerHandle tickTimer_;

    AppText *title_;
    AppText *amount_;
    QrRing *ring_;
    QWidget *live_;
    AppText *waiting_;
    AppText *countdown_;
    AppButton *cancel_;
    QWidget *expiredBox_;
    StatusPill *expiredPill_;
    AppButton *another_;
    AppButton *changeMethod_;
    AppText *noCharge_;
};

}  // namespace ovra
