#pragma once

// The full-screen step that chooses a team member's new PIN: typed on the pad, then typed again. It shows only
// dots, sends nothing and stores nothing; it completes with the PIN, or none when closed.

#include "widgets/navigation/screen_context.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ovra {

class AppButton;
class AppText;
class PinDots;
class PinPad;
class PinSetupFlow;
class ScreenWatcher;

QCoro::Task<std::optional<QString>> showPinSetup(QWidget *over, ScreenContext context, QString personName);

class PinSetupScreen final : public QWidget {
    Q_OBJECT
public:
    PinSetupScreen(ScreenContext context, QString personName, QWidget *parent = nullptr);
    [[nodiscard]] std::shared_ptr<PinSetupFlow> flow() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render_();
    void submit_();

    ScreenContext context_;
    PageFlow<PinSetupFlow> opening_;
    QString name_;
    ScreenWatcher *screen_;
    AppText *small_;
    AppText *heading_;
    AppText *hint_;
    PinDots *dots_;
    AppText *problem_;
    PinPad *pad_;
    AppButton *main_;
};

}  // namespace ovra
