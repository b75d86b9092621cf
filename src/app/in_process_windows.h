#pragma once

#include "app/customer_display_host.h"
#include "core/customer_display/customer_display_host.h"
#include "core/state/cells/cells.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>

namespace ovra {

// The platform's further windows, in this process: each display window runs its own engine object graph, and
// the register reaches it only by serialised messages (a method name and a text or nothing) delivered through
// the event loop.
class InProcessWindows final : public MultiWindowPlatform {
    Q_OBJECT
public:
    explicit InProcessWindows(Clock *displayClock = nullptr) : displayClock_(displayClock) {}
    ~InProcessWindows() override;

    QCoro::Task<AppWindowHandle> createWindow(QString arguments, bool hidden) override;
    QCoro::Task<> show(std::int64_t id) override;
    QCoro::Task<> hide(std::int64_t id) override;
    QCoro::Task<std::vector<AppWindowHandle>> windows() override;
    QCoro::Task<QVariant> invoke(std::int64_t id, QString method, QVariant argument) override;

    // The window of an id, while it is open (tests look at it).
    [[nodiscard]] QWidget *window(std::int64_t id) const;

private:
    struct Entry {
        QString arguments;
        QPointer<QWidget> window;
        DisplayMessageHandler handler;
    };
    Clock *displayClock_;
    std::int64_t nextId_ = 1;
    std::map<std::int64_t, Entry> entries_;
};

}  // namespace ovra
