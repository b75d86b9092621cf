#pragma once

// "/customers/:id": one customer. The receipt-look card (who they are, what they spent, since when), the credit
// account, the loyalty points, the purchases (paged by "Show more purchases"), the business's note, and the
// action bar: collect or sell, WhatsApp, and the menu of the rest. Offline it shows the saved row only.

#include "core/state/customers/customers.h"
#include "features/customers/customers_rules.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

namespace ovra {

class AppButton;
class AppText;
class PageFrame;
class ScreenWatcher;
template <typename Key>
class KeyedSection;

class CustomerPage final : public QWidget {
    Q_OBJECT
public:
    CustomerPage(ScreenContext context, QString customerId, QWidget *parent = nullptr);

    struct BodyKey {
        AsyncValue<CustomerDetail> detail;
        QString language;
        bool operator==(const BodyKey &) const = default;
    };
    struct PurchasesKey {
        bool live = false;
        std::int64_t orders = 0;
        AsyncValue<CustomerSalesState> sales;
        QString language;
        bool operator==(const PurchasesKey &) const = default;
    };
    struct BarKey {
        CustomerActionInputs inputs;
        QString name;
        QString language;
        bool operator==(const BarKey &) const = default;
    };

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render_();
    [[nodiscard]] QWidget *buildBody_(const BodyKey &key);
    [[nodiscard]] QWidget *buildPurchases_(const PurchasesKey &key);
    [[nodiscard]] QWidget *buildBar_(const BarKey &key);
    [[nodiscard]] std::optional<CustomerDetail> detail_() const;
    [[nodiscard]] CustomerActionInputs actionInputs_() const;

    void collect_();
    void sell_();
    void whatsapp_();
    void edit_();
    void call_();
    void openCredit_();
    void editCredit_();
    void block_();
    void copy_();
    void morePurchases_();
    void menuChosen_(CustomerMenuAction action);

    ScreenContext context_;
    QString id_;
    ScreenWatcher *screen_;
    AppText *title_;
    PageFrame *frame_;
    KeyedSection<BodyKey> *body_;
    KeyedSection<PurchasesKey> *purchases_;
    QWidget *noteBlock_;
    AppText *noteLabel_;
    AppText *noteText_;
    KeyedSection<BarKey> *bar_;
    bool watchingSales_ = false;
};

}  // namespace ovra
