#pragma once

// "/credit/<client id>/paid": a payment on a credit account is recorded. A small receipt of it with its
// "Payment" stamp, the change to give and the customer's new balance, the offline note when the payment waits in
// the outbox, and the way on: "Done" (back to where the payment started), printing again and a thank-you by
// WhatsApp. The receipt prints and the drawer opens (cash only) by the business's settings.

#include "core/hardware/printer/printer_service.h"
#include "core/hardware/printer/receipt_data.h"
#include "core/state/customers/credit.h"
#include "features/sale_actions/receipt_printing.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

class QVariantAnimation;

#include <functional>
#include <optional>

namespace ovra {

class AppButton;
class AppLocalizations;
class EntranceEffect;

// The receipt's method: cash, card, transfer and QR as themselves, a return as "other".
[[nodiscard]] PayMethod receiptMethodOf(CreditPayMethod method);
// What the printer is handed.
[[nodiscard]] CreditPaymentReceipt creditPaymentReceipt(const CreditPaymentOutcome &outcome);
// The thank-you: the amounts in `currency`, an unknown balance as 0, the statement link at the end when there is one.
[[nodiscard]] QString creditThanksMessage(const CreditPaymentOutcome &outcome, const QString &currency,
                                          const AppLocalizations &l10n);

class CreditPaidPage final : public QWidget {
    Q_OBJECT
public:
    CreditPaidPage(ScreenContext context, CreditPaymentOutcome outcome, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<PrintOutcome> printOutcome() const { return receiptPrint_.outcome(); }
    [[nodiscard]] bool printing() const { return receiptPrint_.printing(); }
    // How far the entrance is (0 to 1): the receipt sliding out of the slot, then the stamp landing.
    [[nodiscard]] double entranceProgress() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void whatsapp_();
    void render_();

    ScreenContext context_;
    CreditPaymentOutcome outcome_;
    ReceiptPrinting receiptPrint_;
    AppButton *done_;
    AppButton *print_;
    AppButton *share_;
    QWidget *printFailed_;
    AppButton *retry_;
    QWidget *receipt_ = nullptr;
    QWidget *stamp_ = nullptr;  // over the receipt's top right corner
    EntranceEffect *receiptEffect_ = nullptr;
    EntranceEffect *stampEffect_ = nullptr;
    QVariantAnimation *enter_ = nullptr;
    bool entered_ = false;
};

}  // namespace ovra
