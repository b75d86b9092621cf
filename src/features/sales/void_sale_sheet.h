#pragma once

// The void of a completed sale, confirmed in a full-screen sheet: what it does (the stock back, the money given
// back the way the sale was paid, the fiscal receipt voided), a reason from presets or typed, and one request
// under a refund id made when the sheet opens, so a repeat after a failure never refunds twice.

#include "core/models/sale.h"
#include "widgets/base/app_button.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

class AppButton;
class AppText;
class ReasonPicker;
class ScreenWatcher;
class VoidFlow;

// The consequence lines of a void, in order: icon name and text.
struct VoidConsequence {
    QString icon;
    QString text;
    bool operator==(const VoidConsequence &) const = default;
};
[[nodiscard]] std::vector<VoidConsequence> voidConsequences(const AppLocalizations &l10n, const Sale &sale);

class VoidSaleBody final : public QWidget {
    Q_OBJECT
public:
    VoidSaleBody(ScreenContext context, Sale sale, std::optional<QString> approvalToken, QWidget *parent = nullptr);
    [[nodiscard]] QList<QWidget *> actions() const { return {voidButton_, keepButton_}; }

private:
    void render_();
    void submit_();

    ScreenContext context_;
    Sale sale_;
    std::optional<QString> token_;
    PageFlow<VoidFlow> flow_;
    ReasonPicker *reasons_;
    AppText *unknown_;  // the answer was lost: the void may be recorded
    AppButton *voidButton_;
    AppButton *keepButton_;
    ScreenWatcher *screen_;
};

// True once the sale was voided; false for "Keep the sale" or any other way out.
QCoro::Task<bool> showVoidSaleSheet(QWidget *over, ScreenContext context, Sale sale,
                                    std::optional<QString> approvalToken);

}  // namespace ovra
