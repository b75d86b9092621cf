#include "core/db/sql_worker.h"

#include <QDir>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace ovra {
namespace {
std::atomic<int> unansweredJobs{0};
}  // namespace
}  // namespace ovra

extern "C" int ovra_store_jobs_unanswered() {
    return ovra::unansweredJobs.load();
}

namespace ovra {

namespace {

// SQLite's temporary directory is process-wide and may only be set before the first connection; the first worker of
// the process sets it.
void setTemporaryDirectoryOnce(const QString &directory) {
    static std::once_flag once;
    std::call_once(once, [&] {
        if (directory.isEmpty()) return;
        QDir().mkpath(directory);
        const QByteArray path = QDir::toNativeSeparators(directory).toUtf8();
        sqlite3_temp_directory = sqlite3_mprintf("%s", path.constData());
    });
}

// Held by a job from its posting until its answer has run on the owner's thread, or until the job or its answer is
// dropped with the worker.
struct JobTicket {
    JobTicket() { ++unansweredJobs; }
    ~JobTicket() { --unansweredJobs; }
    JobTicket(const JobTicket &) = delete;
    JobTicket &operator=(const JobTicket &) = delete;
};

}  // namespace

SqlWorker::SqlWorker(Options options, QObject *parent) : QObject(parent), options_(std::move(options)) {
    thread_ = std::thread([this] { loop_(); });
}

SqlWorker::~SqlWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void SqlWorker::post(Job job) {
    auto ticket = std::make_shared<JobTicket>();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back([job = std::move(job), ticket = std::move(ticket)](
                             SqlConnection *connection, std::exception_ptr error) -> std::function<void()> {
            std::function<void()> deliver = job(connection, std::move(error));
            if (!deliver) return {};
            return [deliver = std::move(deliver), ticket] { deliver(); };
        });
    }
    wake_.notify_one();
}

SqlConnection *SqlWorker::connection_(std::exception_ptr &error) {
    if (openError_) {
        error = openError_;
        return nullptr;
    }
    if (!conn_) {
        try {
            setTemporaryDirectoryOnce(options_.tempDirectory);
            auto connection =
                std::make_unique<SqlConnection>(SqlConnection::Options{.path = options_.path,
                                                                       .trackedTables = options_.trackedTables,
                                                                       .busyTimeoutMs = options_.busyTimeoutMs});
            connection->open();
            if (options_.prepareSchema) options_.prepareSchema(*connection);
            connection->takeCommittedChanges();  // creating tables is no change anyone watches
            conn_ = std::move(connection);
        } catch (const DbError &failure) {
            error = std::current_exception();
            if (failure.kind() != DbError::Kind::locked) openError_ = error;
            return nullptr;
        } catch (...) {
            openError_ = std::current_exception();
            error = openError_;
            return nullptr;
        }
    }
    return conn_.get();
}

void SqlWorker::loop_() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping, and everything queued has run
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        std::exception_ptr error;
        SqlConnection *connection = connection_(error);
        std::function<void()> deliver = job(connection, error);
        if (connection && options_.afterEachJob) options_.afterEachJob(*connection);
        const DbTables changed = connection ? connection->takeCommittedChanges() : 0;
        if (changed == 0 && !deliver) continue;
        // One event: watchers hear of the commit before the caller resumes, so nobody sees the new rows without the
        // signal having gone out.
        QMetaObject::invokeMethod(
            this,
            [this, changed, deliver = std::move(deliver)] {
                if (changed) Q_EMIT committed(changed);
                if (deliver) deliver();
            },
            Qt::QueuedConnection);
    }
    conn_.reset();
}

}  // namespace ovra
