#pragma once

// The device's roster (who may sign in here) as something screens follow: loading, the roster, or the
// failure, with the last roster kept while a new one loads. The roster page loads it when shown; the PIN
// page reads it and asks for a fresh one after a wrong PIN.

#include "core/models/staff.h"
#include "core/state/cells/async_value.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ovra {

class RosterSource final : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<Roster>()>;

    explicit RosterSource(Fetch fetch, QObject *parent = nullptr);

    [[nodiscard]] const AsyncValue<Roster> &value() const { return value_; }
    // The entry with this id in the roster at hand, if any.
    [[nodiscard]] std::optional<RosterEntry> entry(const QString &employeeId) const;

    // Starts a fetch unless one is under way or a roster is already at hand.
    void load();
    // Fetches again, keeping the roster at hand meanwhile; a fetch still under way is superseded.
    void invalidate();
    // Fetches again and completes when that fetch has ended (successfully or not).
    QCoro::Task<> refresh();
    // Forgets everything (the device left the roster phase).
    void clear();

signals:
    void changed();

private:
    QCoro::Task<> run_(std::uint64_t generation);
    void set_(AsyncValue<Roster> next);

    Fetch fetch_;
    AsyncValue<Roster> value_;
    bool started_ = false;
    std::uint64_t generation_ = 0;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ovra
