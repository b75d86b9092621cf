#pragma once

// The sheet of a sale the server refused: why (the refusal's sentence), and for someone with "pos.void" the two
// ways out: send it again, or give it up with a reason. Nothing is deleted: a discarded sale's copy stays on the
// register marked as discarded.

#include "core/state/sales_list/sales_list.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace ovra {

class AppButton;
class AppText;
class PosTextField;
class ScreenWatcher;
class FailedSaleFlow;

class FailedSaleBody final : public QWidget {
    Q_OBJECT
public:
    FailedSaleBody(ScreenContext context, SaleRow row, QWidget *parent = nullptr);
    [[nodiscard]] QList<QWidget *> actions() const;

private:
    void render_();
    void retryPressed_();
    void discardPressed_();

    ScreenContext context_;
    SaleRow row_;
    PageFlow<FailedSaleFlow> flow_;
    AppText *note_;
    PosTextField *reason_;
    AppButton *retryButton_;
    AppButton *startDiscard_;
    AppButton *discardButton_;
    ScreenWatcher *screen_;
};

// Opens the sheet for a refused row; completes when it closes.
QCoro::Task<> showFailedSaleSheet(QWidget *over, ScreenContext context, SaleRow row);

}  // namespace ovra
