#pragma once

// "/done/<sale id>": the sale is recorded. A receipt of what was charged with its stamp ("Paid", "On credit"),
// the change to give with its bills and coins, the offline note when the sale waits in the outbox, and the way
// on: a new sale (by itself after 10 seconds nobody uses the page; a touch, the pointer or the keyboard starts
// the count again, and it waits while anything stands above the page), printing again and the receipt by
// WhatsApp. The receipt prints and the drawer opens by the business's settings.

#include "core/async/clock.h"
#include "core/hardware/printer/printer_service.h"
#include "core/state/sales/sale_service.h"
#include "features/sale_actions/receipt_printing.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QGraphicsEffect;
class QVariantAnimation;

namespace ovra {

class AppButton;
class AppText;
class CountdownButtonRing;
class EntranceEffect;

// What the change is: the outcome's, else the sale's own.
[[nodiscard]] std::int64_t changeToShow(const SaleOutcome &outcome);
// What of the sale went on the customer's account: its credit part, else what its payments put on credit.
[[nodiscard]] std::int64_t creditPartOf(const Sale &sale);

class SaleDonePage final : public QWidget {
    Q_OBJECT
public:
    SaleDonePage(ScreenContext context, SaleOutcome outcome,
                 std::chrono::milliseconds newSaleAfter = std::chrono::seconds(10), QWidget *parent = nullptr);
    ~SaleDonePage() override;

    // Where the entrance is: 0 before it started, 1 once the receipt and its stamp are in place.
    [[nodiscard]] double entranceProgress() const;
    // Whether the count back to a new sale is going on: not once it ended, not while a page or a sheet stands
    // above this one, not while a button is held on it.
    [[nodiscard]] bool countdownRunning() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The page draws nothing that shows it has the keyboard: taking or giving it up (a tap on one of its buttons) does
    // not paint the whole page again.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    [[nodiscard]] bool covered_() const;
    void restartCountdown_();
    void wakeEvery_(std::chrono::milliseconds period);
    void tick_();
    void goNewSale_();
    void render_();
    void showEntrance_(double t);

    ScreenContext context_;
    SaleOutcome outcome_;
    std::chrono::milliseconds newSaleAfter_;
    qint64 countdownStartMs_ = 0;
    bool countdownOver_ = false;
    bool pointerDown_ = false;
    TimerHandle ringTick_;                     // the countdown's look at the time and at what stands above the page
    std::chrono::milliseconds tickPeriod_{0};  // ... when it repeats
    ReceiptPrinting receiptPrint_;

    AppButton *newSaleButton_;
    CountdownButtonRing *ring_;
    AppButton *printButton_;
    AppButton *whatsapp_;
    QWidget *printFailed_;
    AppButton *retry_;
    QWidget *sharePair_ = nullptr;
    QWidget *receipt_ = nullptr;
    QWidget *stamps_ = nullptr;  // the stamp over the receipt's corner
    EntranceEffect *receiptEffect_ = nullptr;
    EntranceEffect *stampEffect_ = nullptr;
    QVariantAnimation *enter_ = nullptr;  // the receipt's slide and the stamp, one second
    bool entered_ = false;
};

}  // namespace ovra
