#pragma once

// Running the event loop from a plain test body until something has happened. The bounds only keep a broken
// test from hanging; they are no timing.

#include "core/state/cells/cells.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace ovra::test {

// Until `done` holds, also deleting what was handed to deleteLater on the way.
inline bool spinUntil(const std::function<bool()> &done, int boundMs = 20000) {
    QElapsedTimer bound;
    bound.start();
    while (!done()) {
        if (bound.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Lets queued work (cell passes, detached coroutines, network replies) run for `rounds` turns.
inline void settleScope(Scope &scope, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        scope.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Runs the scope's passes and the event loop until `done` holds (the fake server and the store's worker answer
// on their own time).
inline bool settleScopeUntil(Scope &scope, const std::function<bool()> &done, int boundMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < boundMs) {
        scope.flush();
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

}  // namespace ovra::test
