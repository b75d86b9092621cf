#pragma once

// The app coming back to the foreground, as the background sync hears of it.

#include <QMetaObject>
#include <QObject>

#include <functional>

namespace ovra {

// Calls `onResumed` each time the application becomes active again, while `context` lives. Without a GUI
// application (tests, tools) nothing is ever reported.
QMetaObject::Connection onAppResumed(QObject *context, std::function<void()> onResumed);

}  // namespace ovra
