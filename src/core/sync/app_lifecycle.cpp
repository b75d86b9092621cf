/*
 * Relays Qt's application state signal to a plain callback, passing on just the changes into the
 * active state; connecting through `context` ends the relay when that object is destroyed.
 */
#include "core/sync/app_lifecycle.h"

#include <QGuiApplication>

#include <utility>

namespace ovra {

QMetaObject::Connection onAppResumed(QObject *context, std::function<void()> onResumed) {
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app) return {};
    return QObject::connect(app, &QGuiApplication::applicationStateChanged, context,
                            [fn = std::move(onResumed)](Qt::ApplicationState state) {
                                if (state == Qt::ApplicationActive) fn();
                            });
}

}  // namespace ovra
