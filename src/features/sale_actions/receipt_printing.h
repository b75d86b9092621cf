#pragma once

// The receipt of a page that has just taken money (the sale-done page, the credit payment page): printed by itself on
// arrival when the register says so, the drawer opened after it for money taken in cash, printed again by the Print
// button or offered the printer setup when there is no printer.

#include "core/hardware/printer/printer_service.h"
#include "widgets/navigation/screen_context.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace ovra {

class ReceiptPrinting {
public:
    using Print = std::function<QCoro::Task<PrintOutcome>()>;

    // `print` prints the page's receipt; `changed` redraws the page after the busy state or the outcome moved. Both
    // run only while `page` (which owns this) is still there.
    ReceiptPrinting(QWidget *page, ScreenContext context, Print print, std::function<void()> changed);

    [[nodiscard]] bool printing() const { return printing_; }
    [[nodiscard]] std::optional<PrintOutcome> outcome() const { return outcome_; }

    // On arrival, with a printer set up: the receipt prints by itself when the register says so; the drawer opens
    // for money taken in cash after the print, while the page is still there.
    void arrived(bool tookCash, const QString &drawerLabel);
    // Prints the receipt; `then` follows the print, printed or not, while the page is still there.
    void print(std::function<void()> then = {});
    // The Print button: prints when a receipt printer is set up, else opens the printer setup.
    void printPressed();

private:
    QWidget *page_;
    ScreenContext context_;
    Print print_;
    std::function<void()> changed_;
    bool printing_ = false;
    std::optional<PrintOutcome> outcome_;
};

}  // namespace ovra
