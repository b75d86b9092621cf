#pragma once

// "/sales/:id/invoice": a past sale turned into a tax-credit (B01) invoice in the name of a customer with an RNC;
// the server voids a B02 the sale had. The cashier picks the customer and confirms; a tax id whose check digit
// fails is said at once and cannot be sent.

#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace ovra {

class AppButton;
class AppCard;
class AppText;
class ScreenWatcher;
class InvoiceFlow;

class InvoiceB01Page final : public QWidget {
    Q_OBJECT
public:
    InvoiceB01Page(ScreenContext context, QString saleId, std::optional<QString> approvalToken,
                   QWidget *parent = nullptr);
    // This opening's flow.
    [[nodiscard]] std::shared_ptr<InvoiceFlow> flow() const { return flow_.notifier(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render_();
    void pick_();
    void submit_();

    ScreenContext context_;
    QString saleId_;
    std::optional<QString> token_;
    PageFlow<InvoiceFlow> flow_;
    AppText *title_;
    AppText *heading_;
    AppText *text_;
    AppText *customer_;
    AppText *customerLine_;
    AppText *unknown_;  // the answer was lost and the sale holds no B01 yet
    AppButton *issueButton_;
    ScreenWatcher *screen_;
};

}  // namespace ovra
