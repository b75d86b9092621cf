#pragma once

#include <QObject>
#include <QPointer>

namespace ovra {

class IdleLockController;

// Tells the idle lock about every use of the main window: a press, a drag, a touch, and a key press (the sell
// keyboard and keyboard-wedge scanners type there), and checks at once when the app returns to the
// foreground. Installed on the application; it never consumes an event.
class IdleActivityFilter final : public QObject {
    Q_OBJECT
public:
    IdleActivityFilter(IdleLockController &lock, QWidget *window, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<IdleLockController> lock_;
    QPointer<QWidget> window_;
};

}  // namespace ovra
