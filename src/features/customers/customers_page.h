#pragma once

// "/customers": the customer book. The header with "New customer", the receivable card, the credit filters, the
// search (a name typed, or a number from the number sheet), and the list: painted rows, paged as the end comes
// into view, the saved first page when offline.

#include "core/models/customer.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

namespace ovra {

class AppButton;
class AppCard;
class AppIcon;
class AppText;
class CloseCircleButton;
class PosTextField;
class ScreenWatcher;
template <typename T>
class PosSegmented;
template <typename Row>
class ListSection;

class CustomersPage final : public QWidget {
    Q_OBJECT
public:
    explicit CustomersPage(ScreenContext context, QWidget *parent = nullptr);

    [[nodiscard]] ListSection<CustomerRow> *list() const { return list_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render_();
    void create_();
    void pickNumber_();
    void loadMore_();

    ScreenContext context_;
    ScreenWatcher *screen_;
    AppText *title_;
    AppText *subtitle_;
    AppButton *new_;
    AppCard *receivable_;
    AppText *toCollect_;
    AppIcon *overdueIcon_;
    AppText *overdue_;
    PosSegmented<CustomerFilter> *filters_;
    PosTextField *name_;
    AppButton *numberButton_;
    AppButton *chip_;
    CloseCircleButton *clearNumber_;
    QWidget *offline_;
    AppText *offlineText_;
    ListSection<CustomerRow> *list_;
    bool watchingTotals_ = false;
};

}  // namespace ovra
