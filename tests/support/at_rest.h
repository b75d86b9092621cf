#pragma once

// Waiting until a page has taken in everything it asked for, for pictures of pages at rest: no cell pass pending,
// no request to the server waiting for its answer, nothing queued on the local store's worker or running on the thread
// pool, no queued call or event left to deliver, no single-shot timer or finite animation under the page still running.
// Each round drains what was queued when it began; the wait ends after rounds in which nothing further happened. The
// bound only keeps a broken test from hanging; it is no timing.

#include "core/api/http_transport.h"
#include "core/async/detach.h"
#include "core/db/pos_database.h"
#include "core/state/cells/cells.h"
#include "core/state/providers.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ovra::test {

// A transport that counts the requests sent through it that have not come back yet.
class CountingTransport final : public HttpTransport {
public:
    explicit CountingTransport(std::shared_ptr<int> waiting, TransportTimeouts timeouts = {})
        : waiting_(std::move(waiting)), inner_(timeouts) {}

    QCoro::Task<HttpResult> send(HttpRequest request) override {
        struct Answered {
            std::shared_ptr<int> waiting;
            ~Answered() { --*waiting; }
        };
        ++*waiting_;
        const Answered answered{waiting_};
        QCoro::Task<HttpResult> sending = inner_.send(std::move(request));
        co_return co_await std::move(sending);
    }

private:
    std::shared_ptr<int> waiting_;
    NetworkTransport inner_;
};

// The scope's API client over a CountingTransport, at the configured address.
inline Override countingApiClient(std::shared_ptr<int> waiting) {
    return overrideWith(apiClientProvider, [waiting](Ref &ref) {
        return std::make_shared<ApiClient>(ref.watch(appConfigProvider).apiBaseUrl,
                                           std::make_unique<CountingTransport>(waiting));
    });
}

// What the wait looks at besides the scope; each part may be left out.
struct RestProbes {
    std::shared_ptr<int> requestsWaiting{};              // from a CountingTransport
    std::vector<std::shared_ptr<PosDatabase>> stores{};  // their workers are drained
    QPointer<QWidget> root{};                            // its single-shot timers and finite animations must have ended
};

namespace detail {

// Counts what the event loop delivers to anyone but the wait itself. Timer ticks are left out (a caret's blink or
// a spinner's turn never ends); what a timer starts shows up as work of its own.
class DeliveryCount final : public QObject {
public:
    DeliveryCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeliveryCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    DeliveryCount(const DeliveryCount &) = delete;
    DeliveryCount &operator=(const DeliveryCount &) = delete;

    int delivered = 0;
    int storeAnswers = 0;
    QObject *own = nullptr;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override {
        switch (event->type()) {
            case QEvent::Timer:
            case QEvent::UpdateRequest:
            case QEvent::Paint:
            case QEvent::UpdateLater:
                break;  // drawing and ticks change nothing a picture waits for
            default:
                if (receiver == own) break;
                // The answer of each round's own store job is one of these.
                if (event->type() == QEvent::MetaCall && receiver->inherits("ovra::SqlWorker"))
                    ++storeAnswers;
                else
                    ++delivered;
        }
        return false;
    }
};

// A single-shot timer still to fire or a finite animation still running below `root`.
inline bool motionPendingBelow(QWidget *root) {
    if (!root) return false;
    for (const QTimer *timer : root->findChildren<QTimer *>())
        if (timer->isActive() && timer->isSingleShot()) return true;
    for (const QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
        if (a->state() == QAbstractAnimation::Running && a->loopCount() > 0) return true;
    return false;
}

}  // namespace detail

// Runs the scope's passes and the event loop until everything is at rest (see above); false after `boundMs`.
inline bool settleUntilAtRest(Scope &scope, const RestProbes &probes = {}, int boundMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    detail::DeliveryCount count;
    QObject marker;
    count.own = &marker;
    int quietRounds = 0;
    while (quietRounds < 2) {
        if (waited.elapsed() > boundMs) return false;
        count.delivered = 0;
        count.storeAnswers = 0;
        scope.flush();
        // A call queued now runs after everything queued before it; a job given to a worker now runs after its
        // earlier jobs.
        bool reached = false;
        QMetaObject::invokeMethod(
            &marker, [&reached] { reached = true; }, Qt::QueuedConnection);
        auto storesLeft = std::make_shared<int>(0);
        for (const auto &store : probes.stores) {
            ++*storesLeft;
            auto drain = [](std::shared_ptr<PosDatabase> db, std::shared_ptr<int> left) -> QCoro::Task<> {
                QCoro::Task<int> job = db->run([](SqlConnection &) { return 0; });
                co_await std::move(job);
                --*left;
            };
            ovra::detach(drain(store, storesLeft), QStringLiteral("rest"));
        }
        while ((!reached || *storesLeft > 0) && waited.elapsed() <= boundMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        const bool waiting = (probes.requestsWaiting && *probes.requestsWaiting > 0) ||
                             QThreadPool::globalInstance()->activeThreadCount() > 0 ||
                             detail::motionPendingBelow(probes.root.data());
        const bool otherStoreWork = count.storeAnswers > static_cast<int>(probes.stores.size());
        if (count.delivered == 0 && !otherStoreWork && !waiting && reached && *storesLeft == 0) {
            ++quietRounds;
        } else {
            quietRounds = 0;
            if (waiting && count.delivered == 0) {
                // Nothing to do here until the answer or the timer comes: let the loop sleep a little.
                QEventLoop pause;
                QTimer::singleShot(2, &pause, &QEventLoop::quit);
                pause.exec();
            }
        }
    }
    return true;
}

}  // namespace ovra::test
