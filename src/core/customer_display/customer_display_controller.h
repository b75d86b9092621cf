#pragma once

// The main window's side of the customer display: opens and closes the display window, builds the snapshot of
// the register's state and sends it, 100 ms after the last of a burst of changes and only when its text differs
// from the last one sent. Lives as long as the root view watches customerDisplayControllerProvider.
//
// Seams:
//   settings  watch customerDisplayControllerProvider (bool: display open) and displayAutoOpenProvider (bool: open
//             at start, in core/state/preferences.h); call openCustomerDisplay / closeCustomerDisplay below, or
//             DisplayAutoOpenNotifier::set.
//   checkout  drives displayFlowProvider (customer_display_flow.h).

#include "core/async/clock.h"
#include "core/customer_display/customer_display_flow.h"
#include "core/customer_display/customer_display_host.h"
#include "core/customer_display/customer_display_snapshot.h"
#include "core/state/cells/cells.h"
#include "core/state/preferences.h"

#include <QLocale>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace ovra {

// "en" for English (the chosen language, or the system's when none is chosen), "es" for every other language.
[[nodiscard]] QString displayLocaleCode(const std::optional<AppLocale> &locale,
                                        const QLocale &system = QLocale::system());

class CustomerDisplayController final : public Notifier<bool> {
public:
    static constexpr std::chrono::milliseconds kDebounce{100};
    // A ticket that keeps changing (a held key, a scanner burst) still reaches the customer this often.
    static constexpr std::chrono::milliseconds kMaxWait{300};

    CustomerDisplayController(std::shared_ptr<CustomerDisplayHost> host, Clock &clock);
    ~CustomerDisplayController() override;

    // Opens the window and sends the current snapshot once the display answers. Nothing when already open; when
    // the window cannot be made or shown the state goes back to false and the error rises.
    QCoro::Task<> open();
    // Closes (or hides) the window. Nothing when closed. Fails only when hiding fails; the state is false by then.
    QCoro::Task<> close();
    // A new snapshot exists: send it 100 ms after the last such call, and no later than 300 ms after the first
    // call not yet sent (only while open).
    void schedule();

    [[nodiscard]] const std::optional<QString> &lastText() const { return lastText_; }

private:
    void flush_();
    void flushNow_();
    void cancelPending_();
    static QCoro::Task<> openWindow_(std::shared_ptr<CustomerDisplayController> self, QCoro::Task<> opening);

    std::shared_ptr<CustomerDisplayHost> host_;
    Clock &clock_;
    std::unique_ptr<QObject> context_;  // owns the connections to the host
    TimerHandle debounce_;
    std::optional<qint64> pendingSinceMs_;  // monotonic time of the first change not yet sent
    std::optional<CustomerDisplaySnapshot> lastSnapshot_;
    std::optional<QString> lastText_;
};

// The platform's support for further windows; none unless the app entry gives it (opening then fails).
extern const Cell<std::shared_ptr<MultiWindowPlatform>> multiWindowPlatformProvider;
// The window link; disposed with its cell.
extern const Cell<std::shared_ptr<CustomerDisplayHost>> customerDisplayHostProvider;
// The snapshot of this moment (no highlight yet).
extern const Cell<CustomerDisplaySnapshot> customerDisplaySnapshotProvider;
// The controller; its state is true while the display is meant to be open.
extern const NotifierCell<CustomerDisplayController> customerDisplayControllerProvider;

// For settings: open or close the display (the errors rise, for the screen to show).
QCoro::Task<> openCustomerDisplay(Scope &scope);
QCoro::Task<> closeCustomerDisplay(Scope &scope);

}  // namespace ovra
