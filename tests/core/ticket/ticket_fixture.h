/*
 * Builds catalog records and ticket lines from a few arguments and stands in for the catalog
 * store, so ticket tests need no database. Names are derived from ids in the same way throughout,
 * which lets tests compare them as literals. The store answers from public fields that a test
 * fills beforehand, and its product loads can be held, released or made to fail to reach the
 * states in between.
 */
#pragma once

#include "support/wait.h"

// Small builders of catalog records and tickets, and a catalog store kept in memory, for the ticket tests.

#include "core/models/catalog.h"
#include "core/models/services_catalog.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_state.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <type_traits>
#include <vector>

// Found by googletest through argument-dependent lookup, so it has to sit in QString's own
// namespace, the global one, and not in ovra::test.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace ovra::test {

inline CatalogProduct product(const QString &id, std::int64_t priceMinor,
                              std::optional<std::int64_t> offerMinor = std::nullopt) {
    CatalogProduct p;
    p.id = id;
    p.name = QStringLiteral("Product ") + id;
    p.priceMinor = priceMinor;
    p.offerPriceMinor = offerMinor;
    return p;
}

inline CatalogVariant variant(const QString &id, std::int64_t priceMinor, std::optional<std::int64_t> stock = {}) {
    CatalogVariant v;
    v.id = id;
    v.label = QStringLiteral("Size ") + id;
    v.priceMinor = priceMinor;
    v.stock = stock;
    return v;
}

inline Professional pro(const QString &id, std::optional<QString> employeeId = std::nullopt,
                        bool takesAppointments = true) {
    return Professional{.id = id,
                        .name = QStringLiteral("Pro ") + id,
                        .active = true,
                        .employeeId = std::move(employeeId),
                        .takesAppointments = takesAppointments};
}

inline TicketLine productLine(const QString &key, const QString &productId, std::int64_t unitPriceMinor,
                              std::int64_t quantity = 1) {
    return TicketLine{.key = key,
                      .productId = productId,
                      .name = QStringLiteral("Product ") + productId,
                      .unitPriceMinor = unitPriceMinor,
                      .quantity = quantity};
}

// The staff name is set only together with the id, as "Pro " plus the id, the same name that pro()
// gives.
inline TicketLine serviceLine(const QString &key, const QString &serviceId, std::int64_t unitPriceMinor,
                              std::optional<QString> staffId = std::nullopt) {
    TicketLine line{.key = key, .name = QStringLiteral("Service ") + serviceId, .unitPriceMinor = unitPriceMinor};
    line.serviceId = serviceId;
    if (staffId) {
        line.staffId = staffId;
        line.staffName = QStringLiteral("Pro ") + *staffId;
    }
    return line;
}

inline TicketState ticketOf(std::vector<TicketLine> lines) {
    TicketState t;
    t.lines = std::move(lines);
    return t;
}

// Runs a task to its end from a test body and gives its value, or rethrows its failure here.
template <typename T>
T await(QCoro::Task<T> &&task) {
    return ovra::test::waitFor(std::move(task));
}

// A catalog store in memory. Counts its loads; can be told to fail.
class FakeCatalogStore final : public CatalogStore {
public:
    std::vector<CatalogProduct> products;
    std::vector<CatalogCategory> categories_;
    std::vector<Json> sales;
    // A fixed time, so nothing that asks now() depends on the day the tests run.
    QDateTime clock = QDateTime(QDate(2024, 5, 31), QTime(12, 0), Qt::UTC);
    bool failing = false;
    bool holding = false;  // loads wait until release()
    // Raised on entry, so loads that are held or that fail count too.
    int productLoads = 0;

    // Lets the loads held back go on.
    void release() {
        // Cleared before resuming, so a load started by a resumed coroutine does not wait again.
        // The handles move to a local list first, because resumed code may call the store and
        // change held_ during the loop.
        holding = false;
        auto held = std::move(held_);
        held_.clear();
        for (auto handle : held) handle.resume();
    }

    QCoro::Task<ProductList> allProducts() override {
        ++productLoads;
        if (holding) co_await Hold{this};
        // Checked after the hold, so a test can set failing while a load waits and make that same
        // load fail. The exception reaches whoever awaits the task.
        if (failing) throw std::runtime_error("disk gone");
        co_return ProductList::of(products);
    }
    QCoro::Task<std::vector<CatalogCategory>> categories() override {
        co_return std::vector<CatalogCategory>(categories_);
    }
    QCoro::Task<ProductList> searchProducts(const QString &query) override {
        std::vector<CatalogProduct> out;
        for (const auto &p : products) {
            // A blank query matches every product; otherwise the trimmed text may stand anywhere
            // in the name, in either case.
            if (query.trimmed().isEmpty() || p.name.contains(query.trimmed(), Qt::CaseInsensitive)) out.push_back(p);
        }
        co_return ProductList::of(out);
    }
    QCoro::Task<std::vector<Json>> localSales() override { co_return std::vector<Json>(sales); }
    [[nodiscard]] QDateTime now() const override { return clock; }
    // Keeps one watcher: a second call replaces the first. Nothing is reported until
    // parkedChanged().
    void watchParkedCount(QObject *context, std::function<void(std::int64_t)> onCount) override {
        watcher_ = context;
        onCount_ = std::move(onCount);
    }

    // Reports a new parked count to the watcher, as the store does after a commit.
    void parkedChanged(std::int64_t count) {
        // The QPointer turns null when the context is destroyed, so the callback is not run for an
        // object that is gone.
        if (watcher_ && onCount_) onCount_(count);
    }
    [[nodiscard]] bool watched() const { return !watcher_.isNull(); }

private:
    // Suspends the awaiting load in every case and leaves its handle in held_; only release()
    // resumes it.
    struct Hold {
        FakeCatalogStore *store;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { store->held_.push_back(handle); }
        void await_resume() const noexcept {}
    };

    std::vector<std::coroutine_handle<>> held_;
    QPointer<QObject> watcher_;
    std::function<void(std::int64_t)> onCount_;
};

}  // namespace ovra::test
