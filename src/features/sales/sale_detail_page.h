#pragma once

// "/sales/:id": one recorded sale as a paper receipt, the transfer proofs of its payments and the professionals
// of its lines; Print and Send under it; and, for a sale the server has, the after-sale actions behind "More
// actions" (return, tax-credit invoice, void), each passing the right-or-supervisor check first. A sale kept on
// this register (waiting to be sent, or given up) shows from its copy and offers no after-sale action.

#include "core/state/sales_list/sale_detail.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

namespace ovra {

class AppButton;
class AppText;
class AsyncSectionView;
class ScreenWatcher;
class StatusPill;
template <typename Key>
class KeyedSection;

// The "More actions" entries, in their order.
enum class SaleAction { returnSale, invoice, voidSale };
// The entries a sale offers by its status and fiscal type.
[[nodiscard]] std::vector<SaleAction> saleActionsFor(const Sale &sale);
// Whether the after-sale actions can go to the server: online, a sale the server knows (a code or review flags),
// not a copy kept on this register.
[[nodiscard]] bool saleActionable(const SaleDetail &detail, bool online);

class SaleDetailPage final : public QWidget {
    Q_OBJECT
public:
    SaleDetailPage(ScreenContext context, QString saleId, QWidget *parent = nullptr);

    struct Shown {
        SaleDetail detail;
        QString language;
        QString business;
        bool operator==(const Shown &) const = default;
    };

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render_();
    [[nodiscard]] QWidget *buildBody_(const Shown &shown);
    [[nodiscard]] std::optional<SaleDetail> detail_() const;
    void printPressed_();
    void sendPressed_();
    void openMenu_();
    void choose_(SaleAction action);
    void authorizeAndGo_(SaleAction action, Sale sale);

    ScreenContext context_;
    QString saleId_;
    AppText *title_;
    StatusPill *pill_;
    AsyncSectionView *section_;
    KeyedSection<Shown> *body_;
    QWidget *bar_;
    AppButton *printButton_;
    AppButton *sendButton_;
    AppButton *moreButton_;
    AppText *sendNote_;
    ScreenWatcher *screen_;
};

}  // namespace ovra
