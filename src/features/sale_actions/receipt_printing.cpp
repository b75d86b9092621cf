#include "features/sale_actions/receipt_printing.h"

#include "core/async/detach.h"
#include "core/state/session_context.h"
#include "features/sale_actions/reprint.h"
#include "widgets/overlay/run_action.h"

namespace ovra {

ReceiptPrinting::ReceiptPrinting(QWidget *page, ScreenContext context, Print print, std::function<void()> changed)
    : page_(page), context_(context), print_(std::move(print)), changed_(std::move(changed)) {}

void ReceiptPrinting::arrived(bool tookCash, const QString &drawerLabel) {
    const auto session = context_.read(posContextProvider.notifier())->current();
    auto printer = context_.read(printerServiceProvider);
    if (!session || !printer->configured()) return;
    std::function<void()> drawer;
    if (session->bootstrap.settings.openDrawerOnCash && tookCash)
        drawer = [printer, drawerLabel] { detach(printer->openDrawer(), drawerLabel); };
    if (!session->bootstrap.settings.autoPrint) {
        if (drawer) drawer();
        return;
    }
    print(std::move(drawer));
}

void ReceiptPrinting::print(std::function<void()> then) {
    if (printing_) {
        if (then) then();
        return;
    }
    // The outcome comes back only while the page is still there.
    startAction(page_, print_,
                {.busy =
                     [this](bool on) {
                         printing_ = on;
                         changed_();
                     },
                 .onFailure =
                     [this, then](const ActionFailure &failure) {
                         detail::showActionFailure(page_, failure.message);
                         if (then) then();
                     }},
                [this, then](PrintOutcome printed) {
                    outcome_ = printed;
                    changed_();
                    if (then) then();
                });
}

void ReceiptPrinting::printPressed() {
    if (printing_) return;
    if (receiptPrinterReady(context_)) {
        print();
    } else {
        openPrinterSetup(context_);
    }
}

}  // namespace ovra
