#pragma once

// "/shift/open": the staff member types the starting cash on the keypad and opens the register with it. The float
// starts from what was counted at the last close here. Without the right to manage cash the page says a
// supervisor opens the register and offers to change the cashier. Once the shift is open the route table leaves
// this page for the sell screen.

#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <memory>

namespace ovra {

class AmountKeypad;
class AppButton;
class AppText;
class CloseCircleButton;
class EmptyState;
class OpenShiftFlow;
class ScreenWatcher;

class OpenShiftPage final : public QWidget {
    Q_OBJECT
public:
    explicit OpenShiftPage(ScreenContext context, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render_();
    void open_();
    void changeCashier_();
    [[nodiscard]] std::shared_ptr<OpenShiftFlow> flow_() const;

    ScreenContext context_;
    ScreenWatcher *screen_;
    CloseCircleButton *back_;
    AppText *title_;
    AppText *subtitle_;
    QWidget *form_;
    AppText *caption_;
    AppText *amount_;
    AppText *hint_;
    AmountKeypad *keypad_;
    AppButton *openButton_;
    EmptyState *locked_;
    AppButton *changeCashierButton_;
};

}  // namespace ovra
