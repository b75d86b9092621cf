#pragma once

// "/sales/:id/return": the return of some or all units of a past sale. Per line a stepper up to what is left to
// return; whether the units go back into stock; how the money goes back (cash, card, transfer, and on credit for
// a credit sale); why. The footer shows the refund as the register computes it, with the tax the sale itself was
// sold with. One request under a refund id made when the page opens, one supervisor approval and retry when the
// server asks for it, then the refund receipt.

#include "core/models/sale.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <optional>

namespace ovra {

class AppButton;
class AppText;
class AsyncSectionView;
class PosSwitch;
class ReasonPicker;
class ScreenWatcher;
class ReturnFlow;
template <typename T>
class PosSegmented;
template <typename Key>
class KeyedSection;

class ReturnPage final : public QWidget {
    Q_OBJECT
public:
    ReturnPage(ScreenContext context, QString saleId, std::optional<QString> approvalToken, QWidget *parent = nullptr);

    struct Shown {
        Sale sale;
        std::vector<std::int64_t> quantities;
        QString language;
        bool operator==(const Shown &) const = default;
    };

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render_();
    [[nodiscard]] QWidget *buildLines_(const Shown &shown);
    [[nodiscard]] bool addTax_(const Sale &sale) const;
    void submit_();

    ScreenContext context_;
    QString saleId_;
    PageFlow<ReturnFlow> flow_;
    AppText *title_;
    AsyncSectionView *section_;
    KeyedSection<Shown> *lines_;
    AppText *restockTitle_;
    AppText *restockHint_;
    PosSwitch *restock_;
    AppText *methodLabel_;
    PosSegmented<PayMethod> *method_;
    AppText *creditNote_;
    AppText *reasonLabel_;
    ReasonPicker *reasons_;
    AppText *unknown_;  // the answer was lost: the return may be recorded
    AppText *summary_;
    AppText *amount_;
    AppButton *submitButton_;
    QWidget *footer_;
    ScreenWatcher *screen_;
    bool watchingCredit_ = false;
};

}  // namespace ovra
