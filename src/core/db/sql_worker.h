#pragma once

// The one background worker that owns the database connection.
//
// An operation is a function of the connection; `run` sends it to the worker and gives a task that completes on the
// thread that made the worker once the worker has carried it out. The worker runs one operation at a time in the order
// received. The connection opens at the first operation (not before), brings the schema up to date, and from then on
// lives as long as the worker. When opening fails, that operation and every later one fail with the same error; the
// file is not opened a second time. The one exception is a file that another program held locked: that passes, so
// the next operation tries to open it again.

#include "core/db/sql_connection.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <variant>

// How many jobs of all workers of the process have been posted and not yet carried out and answered (or dropped
// with their worker). Lets a program that ends wait for what its last moments still asked the store; a plain C name,
// so that it can be looked up where the store's library may not be loaded.
extern "C" int ovra_store_jobs_unanswered();

namespace ovra {

class SqlWorker;

namespace detail {

struct Unit {};

template <typename T>
using DbValue = std::conditional_t<std::is_void_v<T>, Unit, T>;

template <typename T>
struct DbCallState {
    std::variant<std::monostate, DbValue<T>, std::exception_ptr> result;
    std::coroutine_handle<> waiter;
};

// Posts `job` to the worker and resumes the awaiting coroutine on the worker owner's thread with its result.
template <typename T>
class DbCall {
public:
    DbCall(SqlWorker *worker, std::function<T(SqlConnection &)> job)
        : worker_(worker), job_(std::move(job)), state_(std::make_shared<DbCallState<T>>()) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter);
    T await_resume() {
        if (auto *error = std::get_if<std::exception_ptr>(&state_->result)) std::rethrow_exception(*error);
        if constexpr (!std::is_void_v<T>) return std::move(std::get<T>(state_->result));
    }

private:
    SqlWorker *worker_;
    std::function<T(SqlConnection &)> job_;
    std::shared_ptr<DbCallState<T>> state_;
};

}  // namespace detail

class SqlWorker : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString path;                            // the database file
        QString tempDirectory;                   // SQLite's temporary files go here; empty keeps SQLite's choice
        std::vector<std::string> trackedTables;  // bit i of DbTables is trackedTables[i]
        std::function<void(SqlConnection &)> prepareSchema;  // runs once, right after the file opens
        int busyTimeoutMs = 5000;  // how long a statement waits for another program's lock on the file
        // Runs on the worker after each job that had the connection, before its answer goes out (e.g. a cache of rows
        // kept beside the connection looks whether the job wrote behind its back).
        std::function<void(SqlConnection &)> afterEachJob;
    };

    explicit SqlWorker(Options options, QObject *parent = nullptr);
    ~SqlWorker() override;

    // Runs `job(connection)` on the worker; the task completes on this object's thread.
    template <typename F, typename R = std::invoke_result_t<F &, SqlConnection &>>
    QCoro::Task<R> run(F job) {
        return await_<R>(std::function<R(SqlConnection &)>(std::move(job)));
    }

    // Runs `job(connection)` on the worker inside one transaction: all its statements commit together, or none
    // does when it throws.
    template <typename F, typename R = std::invoke_result_t<F &, SqlConnection &>>
    QCoro::Task<R> transaction(F job) {
        return await_<R>(std::function<R(SqlConnection &)>([job = std::move(job)](SqlConnection &c) mutable -> R {
            return c.transaction([&]() -> R { return job(c); });
        }));
    }

    // A job for the worker thread: it receives the open connection, or null with the opening error set, and gives back
    // what to run on this object's thread once its changes have been announced (may be empty).
    using Job = std::function<std::function<void()>(SqlConnection *, std::exception_ptr)>;
    void post(Job job);

Q_SIGNALS:
    // On this object's thread, after work that committed changes to these tables.
    void committed(ovra::DbTables tables);

private:
    template <typename R>
    static QCoro::Task<R> awaitCall_(detail::DbCall<R> call) {
        co_return co_await call;
    }
    template <typename R>
    QCoro::Task<R> await_(std::function<R(SqlConnection &)> job) {
        return awaitCall_<R>(detail::DbCall<R>(this, std::move(job)));
    }

    void loop_();
    SqlConnection *connection_(std::exception_ptr &error);

    Options options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    // Worker-thread state.
    std::unique_ptr<SqlConnection> conn_;
    std::exception_ptr openError_;
    std::thread thread_;
};

namespace detail {

template <typename T>
void DbCall<T>::await_suspend(std::coroutine_handle<> waiter) {
    state_->waiter = waiter;
    worker_->post([job = std::move(job_), state = state_](SqlConnection *connection,
                                                          std::exception_ptr openError) -> std::function<void()> {
        try {
            if (openError) std::rethrow_exception(openError);
            if constexpr (std::is_void_v<T>) {
                job(*connection);
                state->result.template emplace<1>(Unit{});
            } else {
                state->result.template emplace<1>(job(*connection));
            }
        } catch (...) {
            state->result.template emplace<2>(std::current_exception());
        }
        return [state] { state->waiter.resume(); };
    });
}

}  // namespace detail

}  // namespace ovra
