/*
 * Merges a burst of changes into one queued render. Nothing renders before start; from then on
 * schedule waits for the event loop, while renderNow, also run on a language change, is immediate.
 */
#include "widgets/navigation/screen_watcher.h"

#include "widgets/navigation/root_navigator.h"

#include <QWidget>

namespace ovra {

ScreenWatcher::ScreenWatcher(QWidget *page, const ScreenContext &context, std::function<void()> render)
    : QObject(page), context_(context), render_(std::move(render)), cells_(new CellWatcher(this)) {
    connect(&context_.navigator(), &RootNavigator::localizationsChanged, this, [this] { renderNow(); });
}

void ScreenWatcher::start() {
    started_ = true;
    pending_ = false;
    render_();
}

void ScreenWatcher::changed_() {
    if (started_) schedule();
}

void ScreenWatcher::schedule() {
    if (!started_ || pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A start or renderNow since the queuing may have drawn these changes already.
            if (!pending_) return;
            // Cleared before rendering, so a change made during the render queues another.
            pending_ = false;
            render_();
        },
        Qt::QueuedConnection);
}

void ScreenWatcher::renderNow() {
    if (!started_) return;
    pending_ = false;
    render_();
}

}  // namespace ovra
