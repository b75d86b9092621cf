#pragma once

// The register's local store: one SQLite file, "ovra_pos.sqlite", served by one background worker.
//
// It keeps what the register needs without a connection: key-value cache entries, local copies of sales and of the
// open shift, parked tickets, the queue of writes waiting for the server (the outbox) and the catalog cache. Every
// operation is one statement or one transaction on the worker and completes on the thread that made the store.
// Watchers learn about changes on that thread after each commit that touched their tables.

#include "core/db/pos_schema.h"
#include "core/db/sql_worker.h"
#include "core/models/catalog.h"
#include "core/models/json.h"
#include "core/models/product_list.h"
#include "core/models/services_catalog.h"
#include "core/models/shift.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace ovra {

// ---- Records the store hands out ----

// One parked ticket: the ticket's JSON as the sell screen wrote it.
struct ParkedEntry {
    QDateTime createdAt;
    QString id;
    Json json;
    std::optional<QString> label;
    bool operator==(const ParkedEntry &) const = default;
};

// The local copy of one sale.
struct LocalSaleCopy {
    QString id;
    Json json;
    std::optional<QString> shiftId;
    QDateTime soldAt;
    bool operator==(const LocalSaleCopy &) const = default;
};

// The kinds of queued write, with their wire texts.
enum class OutboxKind {
    shiftOpen,
    cashMovement,
    saleCreate,
    refundCreate,
    shiftClose,
    creditPaymentCreate,
    proofAttach
};
[[nodiscard]] QString toWire(OutboxKind kind);
// The kind whose wire text is `text`; an unknown text throws std::invalid_argument.
[[nodiscard]] OutboxKind outboxKindFromWire(const QString &text);

namespace OutboxStatus {
inline const QString pending = QStringLiteral("pending");
inline const QString done = QStringLiteral("done");
inline const QString failed = QStringLiteral("failed");
}  // namespace OutboxStatus

// One queued write as callers see it.
struct OutboxItem {
    QString id;
    QString kind;  // the wire text of an OutboxKind
    Json payload;  // the request body, a JSON object
    QDateTime createdAt;
    std::int64_t attempts = 0;
    QString status;
    std::optional<QString> lastErrorCode;

    [[nodiscard]] bool failed() const { return status == OutboxStatus::failed; }
    bool operator==(const OutboxItem &) const = default;
};

// A write to queue: its own id (so queuing it twice keeps one item), its kind's wire text and its body.
struct OutboxEntry {
    QString id;
    QString kind;
    Json payload;
};

// A product found by one of its codes, with the variant the code belongs to (none for the product's own code).
struct ProductMatch {
    CatalogProduct product;
    std::optional<CatalogVariant> variant;
    bool operator==(const ProductMatch &) const = default;
};

namespace detail {
class ProductMemo;
}

// A watch on the store: dies with its context object, or when deleted.
class DbWatch : public QObject {
public:
    explicit DbWatch(QObject *context) : QObject(context) {}
};

class PosDatabase : public QObject {
    Q_OBJECT

public:
    static constexpr int schemaVersion = PosSchema::schemaVersion;
    // The file name in the app's documents directory.
    static QString fileName() { return QStringLiteral("ovra_pos.sqlite"); }

    struct Options {
        QString path;                    // the database file; created when missing
        QString tempDirectory;           // SQLite's temporary files (set once per process, before the first connection)
        std::function<QDateTime()> now;  // the current local time; the system clock when empty
        int busyTimeoutMs = 5000;        // how long a statement waits while another program holds the file
    };

    explicit PosDatabase(Options options, QObject *parent = nullptr);
    ~PosDatabase() override;
    PosDatabase(const PosDatabase &) = delete;
    PosDatabase &operator=(const PosDatabase &) = delete;

    // ---- Key-value entries ----
    QCoro::Task<std::optional<QString>> getKv(const QString &key);
    QCoro::Task<> setKv(const QString &key, const QString &value);
    // The value as a JSON object; nothing when the key is absent or the value is not an object.
    QCoro::Task<std::optional<Json>> getJson(const QString &key);
    QCoro::Task<> setJson(const QString &key, const Json &object);

    // ---- Local sales ----
    QCoro::Task<> saveLocalSale(const QString &id, const Json &json, const std::optional<QString> &shiftId,
                                const QDateTime &soldAt);
    // The stored sale objects of one shift (or of all when none is given), newest first.
    QCoro::Task<std::vector<Json>> localSales(const std::optional<QString> &shiftId = std::nullopt);
    QCoro::Task<std::optional<Json>> localSale(const QString &id);
    // Stores the local copy of a sale and queues its write in one transaction: after a crash both are there or
    // neither is. The queue entry keeps its first payload when its id is already queued.
    QCoro::Task<> saveLocalSaleAndEnqueue(const LocalSaleCopy &sale, const OutboxEntry &entry);
    // A refused sale given up: its outbox item is marked done and, in the same transaction, its local copy (when
    // there is one) stops waiting ("pending_sync" false) and says why it was given up ("discarded" true,
    // "discard_reason", "discarded_at"), so that no list, detail or summary takes it for a sale.
    QCoro::Task<> discardLocalSale(const QString &id, const QString &reason);
    // The copy of a sale the server has (its id `saleId`, the server's) after a change recorded there, such as a
    // return or a void: `edit` is applied to it in one transaction. A copy still waiting to be sent, or given up,
    // is left as it is; so is a store without a copy of that sale.
    QCoro::Task<> editSentSale(const QString &saleId, std::function<void(Json &)> edit);

    // ---- Local shift ----
    // Stores the shift under its id, open when its status is open.
    QCoro::Task<> saveShift(const Shift &shift);
    // The first stored open shift; nothing when none is open (or its JSON no longer reads).
    QCoro::Task<std::optional<Shift>> openShift();
    QCoro::Task<> saveShiftJson(const QString &id, bool open, const Json &json);
    // The JSON of the first open shift row; nothing when none is open.
    QCoro::Task<std::optional<Json>> openShiftJson();
    QCoro::Task<> clearShifts();

    // ---- Parked tickets ----
    QCoro::Task<> parkSale(const QString &id, const Json &json, const std::optional<QString> &label);
    QCoro::Task<std::vector<ParkedEntry>> parked();  // oldest first
    QCoro::Task<> deleteParked(const QString &id);
    // Takes the parked ticket `id` out of the store and, in the same transaction, parks `parkFirst` (its id, JSON
    // and label; stamped now) when given, so that resuming one ticket over another is all or nothing. None, with
    // nothing written, when no ticket `id` is parked any more (another resume or a delete took it).
    QCoro::Task<std::optional<ParkedEntry>> takeParked(const QString &id,
                                                       std::optional<ParkedEntry> parkFirst = std::nullopt);
    QCoro::Task<std::int64_t> parkedCount();
    // Calls `onCount` with the number of parked tickets now and after every change to them.
    DbWatch *watchParkedCount(QObject *context, std::function<void(std::int64_t)> onCount);

    // ---- Outbox ----
    QCoro::Task<> enqueue(const QString &id, const QString &kind, const Json &payload);
    // The pending items to send. An item whose stored payload no longer reads as a JSON object is never among them;
    // failUnreadable gives it its place with the failed ones.
    QCoro::Task<std::vector<OutboxItem>> pending();
    QCoro::Task<std::int64_t> pendingCount();
    DbWatch *watchPendingCount(QObject *context, std::function<void(std::int64_t)> onCount);
    // These two also list items whose payload no longer reads, with an empty payload.
    QCoro::Task<std::vector<OutboxItem>> failed();
    QCoro::Task<std::vector<OutboxItem>> unfinished();
    // Marks every pending item whose payload no longer reads as a JSON object failed, with the code
    // "OUTBOX_ITEM_UNREADABLE" and a reason; the rows stay. Gives how many it marked.
    QCoro::Task<std::int64_t> failUnreadable();
    QCoro::Task<> markDone(const QString &id);
    QCoro::Task<> bumpAttempt(const QString &id, const std::optional<QString> &error);
    QCoro::Task<> markFailed(const QString &id, const QString &code, const QString &error);
    QCoro::Task<> moveToBack(const QString &id);
    QCoro::Task<> retryFailed(const QString &id);

    // ---- Catalog cache ----
    // A catalog refresh: a full one replaces products, variants and categories; then the version is stored.
    QCoro::Task<> applyCatalog(CatalogDelta delta);
    // Stock levels written into the stored products (a product's own stock, or one variant's); gives how many
    // products now hold another level than before. Compared and written in slices, each its own job (the writes each
    // a transaction of some hundred products), so that other work waits for one slice at most.
    QCoro::Task<std::int64_t> applyStock(std::vector<StockItem> items);
    // Replaces the services, professionals and the services version and categories.
    QCoro::Task<> applyServices(ServicesCatalog catalog);
    QCoro::Task<> replaceCategories(std::vector<CatalogCategory> categories);
    QCoro::Task<> saveProduct(CatalogProduct product);
    QCoro::Task<> deleteProduct(const QString &productId);
    QCoro::Task<> saveCategory(const CatalogCategory &category);
    // Drops the category and leaves its products without one.
    QCoro::Task<> removeCategory(const QString &categoryId);
    QCoro::Task<> saveService(const PosService &service);
    QCoro::Task<> saveProfessional(const Professional &professional);

    QCoro::Task<std::optional<std::int64_t>> catalogVersion();
    QCoro::Task<std::optional<QString>> servicesVersion();
    // A catalog version is stored and at least one product exists.
    QCoro::Task<bool> hasCatalog();
    // The active products by folded name (equal names by barcode, SKU and id).
    QCoro::Task<std::vector<CatalogProduct>> allProducts();
    // The same products packed and shared with the store's decoded catalog: for the sell screen's cells, which hold
    // the whole list. The first read of a store decodes every product once; writes keep that up to date.
    QCoro::Task<ProductList> productList();
    QCoro::Task<std::vector<CatalogCategory>> categories();
    // Active products whose folded name, code or one of whose variants' codes holds the folded query, by folded
    // name; every active product for a blank query. Packed and shared with the decoded catalog: the sell grid
    // re-runs it on every keystroke and may get most of a large catalog back for a short query.
    QCoro::Task<ProductList> searchProductList(const QString &query);
    // The product (and variant) whose barcode, or else SKU, is exactly the trimmed code; inactive products included.
    QCoro::Task<std::optional<ProductMatch>> productByCode(const QString &code);
    QCoro::Task<ServicesCatalog> servicesCatalog();

    // ---- Whole store ----
    // Empties every table in one transaction; the tables stay.
    QCoro::Task<> wipe();

    // ---- Direct access for work that must be atomic ----
    // Runs `job(connection)` on the worker; with `transaction` every statement of the job commits together.
    template <typename F>
    auto run(F job) {
        return worker_->run(std::move(job));
    }
    template <typename F>
    auto transaction(F job) {
        return worker_->transaction(std::move(job));
    }

    // Runs `query` now and again after every commit that touched `tables`, handing each result to `onValue` on this
    // object's thread while `context` lives. A failing query is reported on the console and skipped.
    template <typename T>
    DbWatch *watch(DbTables tables, QObject *context, std::function<QCoro::Task<T>()> query,
                   std::function<void(const T &)> onValue);

    // Grows by 1 after every commit that changed catalog, stock or services data.
    [[nodiscard]] std::int64_t catalogRevision() const { return catalogRevision_; }

    [[nodiscard]] QDateTime now() const;

Q_SIGNALS:
    void tablesChanged(ovra::DbTables tables);
    void catalogRevisionChanged(std::int64_t revision);

private:
    template <typename T>
    static QCoro::Task<> deliver_(QPointer<DbWatch> watch, std::function<QCoro::Task<T>()> query,
                                  std::function<void(const T &)> onValue);

    // Answers `read` from the decoded catalog (held while it runs) on the reader thread, beside the worker and never
    // behind its queue; through the worker, which reads the table first, while the memo does not hold every product.
    QCoro::Task<ProductList> readProducts_(std::function<ProductList(detail::ProductMemo &)> read);

    Options options_;
    // Decoded products, kept by the worker and read by it and the reader thread.
    std::shared_ptr<detail::ProductMemo> memo_;
    std::unique_ptr<SqlWorker> worker_;
    std::unique_ptr<QThreadPool> readers_;
    std::int64_t catalogRevision_ = 0;
};

// ---- Template definitions ----

template <typename T>
DbWatch *PosDatabase::watch(DbTables tables, QObject *context, std::function<QCoro::Task<T>()> query,
                            std::function<void(const T &)> onValue) {
    auto *watch = new DbWatch(context);
    auto refresh = [watch, query, onValue] { deliver_<T>(QPointer<DbWatch>(watch), query, onValue); };
    connect(this, &PosDatabase::tablesChanged, watch, [tables, refresh](DbTables changed) {
        if (changed & tables) refresh();
    });
    refresh();
    return watch;
}

template <typename T>
QCoro::Task<> PosDatabase::deliver_(QPointer<DbWatch> watch, std::function<QCoro::Task<T>()> query,
                                    std::function<void(const T &)> onValue) {
    try {
        const T value = co_await query();
        if (!watch) co_return;  // the watcher left meanwhile
        onValue(value);
    } catch (const std::exception &error) {
        qWarning("Database watch failed: %s", error.what());
    }
}

}  // namespace ovra
