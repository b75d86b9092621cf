#pragma once

// The supervisor sheet: a full-screen page over whatever asked, with what is being authorised, the people who may
// authorise it, their PIN boxes and a keypad. It closes with the server's approval, or with none from its close
// button. The decisions live in ApprovalSheetFlow, in its cell; this page renders from its state.

#include "core/models/json.h"
#include "features/approval/approval.h"
#include "features/approval/approval_flow.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace ovra {

class AmountKeypad;
class AppText;
class ApprovalVoucher;
class PinBoxes;
class ScreenWatcher;

class SupervisorApprovalScreen final : public QWidget {
    Q_OBJECT
public:
    // `contexts` holds at least one context; `extra` goes to the server as the approval's context.
    SupervisorApprovalScreen(ScreenContext context, std::vector<ApprovalContext> contexts, std::optional<Json> extra,
                             QWidget *parent = nullptr);
    ~SupervisorApprovalScreen() override;

    [[nodiscard]] const std::shared_ptr<ApprovalSheetFlow> &flow() const { return flow_; }
    [[nodiscard]] bool twoPanes() const { return twoPanes_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render_();
    void renderStrip_();
    void arrange_();
    void makeKeypad_(double keyHeight);

    ScreenContext context_;
    PageFlow<ApprovalSheetFlow> opening_;
    std::shared_ptr<ApprovalSheetFlow> flow_;
    int shakesShown_ = 0;
    ScreenWatcher *screen_ = nullptr;
    QBoxLayout *body_ = nullptr;
    QScrollArea *leftScroll_ = nullptr;
    QWidget *right_ = nullptr;
    QVBoxLayout *rightColumn_ = nullptr;
    ApprovalVoucher *voucher_ = nullptr;
    QVBoxLayout *stripHolder_ = nullptr;
    QString stripShown_;
    AppText *status_ = nullptr;
    PinBoxes *boxes_ = nullptr;
    AmountKeypad *keypad_ = nullptr;
    double keyHeight_ = 0;
    bool twoPanes_ = true;
};

}  // namespace ovra
