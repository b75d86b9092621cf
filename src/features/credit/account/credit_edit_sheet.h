#pragma once

// The credit account sheet: opens a customer's account, or changes its limit and days to pay. Changing an
// account needs "pos.credit.manage" or a supervisor's approval, asked on the spot; the answer is the saved
// account, or none when the sheet was closed without saving.

#include "core/models/credit.h"
#include "core/state/cells/cells.h"
#include "widgets/navigation/screen_context.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace ovra {

class AppButton;
class AppIcon;
class AppText;
class CreditEditFlow;
class ScreenWatcher;
template <typename T>
class PosSegmented;

QCoro::Task<std::optional<CreditAccount>> showCreditEditSheet(QWidget *over, ScreenContext context, CreditClient client,
                                                              std::optional<CreditAccount> existing = std::nullopt);

// The sheet's body.
class CreditEditBody final : public QWidget {
    Q_OBJECT
public:
    CreditEditBody(ScreenContext context, CreditClient client, std::optional<CreditAccount> existing,
                   QWidget *parent = nullptr);
    [[nodiscard]] AppButton *saveButton() const { return save_; }
    void save();

private:
    [[nodiscard]] std::shared_ptr<CreditEditFlow> flow_() const;
    void render_();
    // The save itself, with the approval given (none when the person may manage credit).
    void send_(const std::optional<QString> &approvalToken);

    ScreenContext context_;
    CreditClient client_;
    std::optional<CreditAccount> existing_;
    PageFlow<CreditEditFlow> opening_;
    ScreenWatcher *screen_ = nullptr;
    AppText *limitCaption_;
    AppText *limit_;
    AppText *termsCaption_;
    PosSegmented<std::int64_t> *terms_;
    QWidget *errorRow_;
    AppText *error_;
    AppButton *save_;
    std::int64_t shownTermsFor_ = -1;
};

}  // namespace ovra
