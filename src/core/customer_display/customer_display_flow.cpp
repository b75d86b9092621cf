/*
 * Holds the payment stage shown to the customer and moves it on by time. The checkout calls
 * replace the whole DisplayFlow, so data of an earlier stage does not linger, and paid() runs on
 * to thanks and then rest by itself. A single timer serves both steps; whatever starts another
 * stage must cancel it first.
 */
#include "core/customer_display/customer_display_flow.h"

#include "core/state/sync_links.h"

namespace ovra {

void DisplayFlowNotifier::startTimer_(std::chrono::milliseconds delay, std::function<void()> fn) {
    timer_.cancel();
    timer_ = ref().read(clockProvider)->singleShot(delay, nullptr, std::move(fn));
}

void DisplayFlowNotifier::awaitPayment(DisplayPayment payment) {
    if (!mounted()) return;
    // A leftover step of an earlier sale would otherwise replace the payment screen with thanks or
    // rest.
    timer_.cancel();
    setState(DisplayFlow{.stage = DisplayStage::awaitingPayment, .payment = std::move(payment)});
}

void DisplayFlowNotifier::endAwaitPayment() {
    // The stage test keeps a late call from wiping a paid screen that has already begun.
    if (!mounted() || state().stage != DisplayStage::awaitingPayment) return;
    setState(DisplayFlow{});
}

void DisplayFlowNotifier::paid(DisplayPaid summary) {
    if (!mounted()) return;
    timer_.cancel();
    setState(DisplayFlow{.stage = DisplayStage::paid, .paid = summary});
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    // Paid at 0 ms, thanks at 8000, rest at 13000. The timer has no context object, so the
    // callbacks check the weak pointer before using this.
    startTimer_(kPaidDuration, [this, weak, summary] {
        if (weak.expired() || !mounted()) return;
        setState(DisplayFlow{.stage = DisplayStage::thanks, .paid = summary});
        startTimer_(kThanksDuration, [this, weak] {
            if (weak.expired() || !mounted()) return;
            setState(DisplayFlow{});
        });
    });
}

void DisplayFlowNotifier::showTransfer(DisplayTransfer transfer) {
    if (!mounted() || state().stage != DisplayStage::none) return;
    if (state().transfer == transfer) return;
    setState(DisplayFlow{.transfer = std::move(transfer)});
}

void DisplayFlowNotifier::clearTransfer() {
    if (!mounted() || !state().transfer) return;
    DisplayFlow next = state();
    next.transfer.reset();
    setState(next);
}

void DisplayFlowNotifier::resetAfterSale() {
    const DisplayStage stage = state().stage;
    if (stage != DisplayStage::paid && stage != DisplayStage::thanks) return;
    timer_.cancel();
    setState(DisplayFlow{});
}

const NotifierCell<DisplayFlowNotifier> displayFlowProvider{QStringLiteral("displayFlowProvider")};

}  // namespace ovra
