#pragma once

// "/credit/<client id>/pay": the cashier collects a payment on a customer's credit account. What the customer
// owes, shortcuts (all, the overdue part, half), the amount and the cash received on a keypad, the method (cash,
// card, transfer, and the QR service while it can be used), the change, a reference for card and transfer, and the
// button that records it. A QR payment goes on to the credit QR page; every other one ends on the paid page.
//
// The typed values, the method and the payment's idempotency key are the pay flow's (credit_pay_flow.h).

#include "core/models/credit.h"
#include "features/credit/credit_pay_flow.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class QStackedWidget;
class QVBoxLayout;

namespace ovra {

class AmountKeypad;
class AppButton;
class AppText;
class CreditAmountBox;
class CreditPills;
class ChangeHolder;
class EmptyState;
class ErrorState;
class PosTextField;
class ScreenWatcher;
class Skeleton;
template <typename T>
class PosSegmented;

class CreditPayPage final : public QWidget {
    Q_OBJECT
public:
    CreditPayPage(ScreenContext context, QString clientId, QWidget *parent = nullptr);

    [[nodiscard]] AppButton *payButton() const { return pay_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange_(bool wide);
    void fitColumns_();
    [[nodiscard]] std::shared_ptr<CreditPayFlow> flow_() const;
    void press_();
    QCoro::Task<> submit_(CreditAccountRow row, CreditPayMethod method);
    void render_();

    ScreenContext context_;
    QString clientId_;
    Subscription keep_;
    ScreenWatcher *screen_ = nullptr;
    AppText *title_;
    QStackedWidget *stack_;
    QWidget *loading_;
    ErrorState *error_ = nullptr;
    QWidget *errorHolder_;
    EmptyState *empty_;
    QWidget *content_;
    QWidget *frameColumn_;
    QVBoxLayout *left_;
    QVBoxLayout *right_;
    QWidget *head_;
    QWidget *chips_;
    QWidget *boxes_;
    AppText *owes_;
    AppText *balance_;
    CreditPills *overdue_;
    AppButton *chipAll_;
    AppButton *chipOverdue_;
    AppButton *chipHalf_;
    CreditAmountBox *amountBox_;
    CreditAmountBox *receivedBox_;
    QWidget *overLine_;
    AppText *overText_;
    PosSegmented<CreditPayMethod> *methods_;
    PosTextField *reference_;
    QWidget *qrNote_;
    AppText *qrNoteText_;
    QWidget *tenders_;
    QWidget *tenderStrip_;
    QWidget *changeHolder_;
    AmountKeypad *pad_;
    QWidget *bottom_;
    AppText *unknown_;
    QWidget *payColumn_;
    AppButton *pay_;
    bool arranged_ = false;
    bool wide_ = false;
    int keypadColumn_ = -1;  // the keypad column's width when wide; 0 in one column
    std::pair<std::int64_t, std::int64_t> shownTenders_{-1, -1};
    std::int64_t shownChange_ = -1;
    QString shownError_;
    QString shownLanguage_;
};

}  // namespace ovra
