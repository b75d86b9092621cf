#pragma once

// The checkout's stage as the customer display shows it: awaiting a QR payment, paid, thanks, and the bank account
// the customer is asked to transfer to. The checkout screens drive it (the seam below); the display controller
// turns it, with the ticket, into the snapshot it sends. It works the same with or without an open display.
//
// The seam for the checkout:
//   charge page      showTransfer(transfer) / clearTransfer()  while a bank transfer to a shown account is chosen;
//                    clearTransfer() after a recorded sale and when the page goes
//   QR payment page  awaitPayment(displayPaymentFromSale(sale)) after its first frame; endAwaitPayment() when it goes
//   sale-done page   paid(displayPaidFromOutcome(outcome)) after its first frame
// Paid shows for 8 seconds, then thanks for 5, then the display rests; a new ticket line ends both at once.

#include "core/async/clock.h"
#include "core/customer_display/customer_display_snapshot.h"
#include "core/state/cells/cells.h"

#include <chrono>

namespace ovra {

class DisplayFlowNotifier final : public Notifier<DisplayFlow> {
public:
    static constexpr std::chrono::milliseconds kPaidDuration{8000};
    static constexpr std::chrono::milliseconds kThanksDuration{5000};

    // Stage awaitingPayment with that payment; a running paid/thanks sequence stops.
    void awaitPayment(DisplayPayment payment);
    // Back to rest, only while awaiting a payment.
    void endAwaitPayment();
    // Stage paid with the summary; thanks after 8 s, rest 5 s later.
    void paid(DisplayPaid summary);
    // Shown only while no payment stage is active; an equal transfer changes nothing.
    void showTransfer(DisplayTransfer transfer);
    // Drops the transfer, if one is held.
    void clearTransfer();
    // Ends the paid and thanks screens at once (a new sale started). Called by the display controller.
    void resetAfterSale();

private:
    void startTimer_(std::chrono::milliseconds delay, std::function<void()> fn);

    TimerHandle timer_;
};

// One flow for the life of the state scope, at rest at first. Its timers run on clockProvider.
extern const NotifierCell<DisplayFlowNotifier> displayFlowProvider;

}  // namespace ovra
