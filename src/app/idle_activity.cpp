/*
 * Watches application-wide events and turns those that show someone at work into calls on the idle
 * lock. Events are narrowed first by target window, then by type, while a separate connection
 * reports each return to the active state.
 */
#include "app/idle_activity.h"

#include "core/auth/idle_lock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace ovra {

IdleActivityFilter::IdleActivityFilter(IdleLockController &lock, QWidget *window, QObject *parent)
    : QObject(parent), lock_(&lock), window_(window) {
    // Without a GUI application object the cast gives null, and neither the filter nor the
    // connection is set up.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        app->installEventFilter(this);
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && lock_) lock_->appResumed();
        });
    }
}

bool IdleActivityFilter::eventFilter(QObject *watched, QEvent *event) {
    if (!lock_) return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    // Only events of the main window count (a customer-facing window is not the cashier at work).
    if (!widget || !window_ || widget->window() != window_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::KeyPress:
            lock_->noteActivity();
            break;
        case QEvent::MouseMove:
            // Hovering does not count: a move is activity only while a button is held, as in a
            // drag.
            if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton) lock_->noteActivity();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace ovra
