#pragma once

// A register that is paired and signed in against the fake staff API, with a store on a fresh temporary file.

#include "core/api/api_client.h"
#include "core/data/pos_repository.h"
#include "core/db/pos_database.h"

#include "fake_api/fake_api.h"
#include "support/wait.h"

#include <QDateTime>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os) {
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace ovra::test {

class SyncFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        api.seedDemo();
        client.setDeviceSecret(api.addDevice(QStringLiteral("reg_1")));
        client.setRegisterId(QStringLiteral("reg_1"));
        client.setStaffToken(api.addSession(QStringLiteral("emp_cashier")));
        db = std::make_unique<PosDatabase>(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                                .tempDirectory = dir.filePath(QStringLiteral("tmp")),
                                                                .now = [this] { return now; }});
    }

    // A sale body as the sale service queues it.
    static Json saleBody(const QString &id, const QString &shiftId = QStringLiteral("shift_x"),
                         Json payments = Json::array({{{"method", "cash"}, {"amount_minor", 10000}}})) {
        return Json{{"client_sale_id", id.toStdString()},
                    {"local_code", ("C1-1-" + id).toStdString()},
                    {"shift_id", shiftId.toStdString()},
                    {"sold_at", "2024-05-01T15:00:00.000Z"},
                    {"lines", Json::array({{{"name", "Agua"}, {"quantity", 1}, {"unit_price_minor", 10000}}})},
                    {"payments", std::move(payments)}};
    }
    void queueSale(const QString &id, const QString &shiftId = QStringLiteral("shift_x")) {
        test::waitFor(db->enqueue(id, QStringLiteral("sale.create"), saleBody(id, shiftId)));
    }
    void queueShiftOpen(const QString &id) {
        test::waitFor(db->enqueue(
            id, QStringLiteral("shift.open"),
            Json{{"id", id.toStdString()}, {"opened_at", "2024-05-01T14:00:00.000Z"}, {"opening_float_minor", 50000}}));
    }

    void queueMovement(const QString &id, const QString &shiftId) {
        test::waitFor(db->enqueue(id, QStringLiteral("cash_movement"),
                                  Json{{"id", id.toStdString()},
                                       {"shift_id", shiftId.toStdString()},
                                       {"kind", "in"},
                                       {"amount_minor", 5000},
                                       {"reason", ""},
                                       {"created_at", "2024-05-01T14:30:00.000Z"}}));
    }

    // The writes the server received: "POST /pos/sales S1" (the idempotency key last).
    [[nodiscard]] QStringList writes() const {
        QStringList out;
        for (const auto &r : api.requests()) {
            if (r.method == QLatin1String("GET")) continue;
            out << QStringLiteral("%1 %2 %3").arg(r.method, r.path, QString::fromUtf8(r.header("Idempotency-Key")));
        }
        return out;
    }
    // The unfinished queue in order: "S1 pending 1 OFFLINE" (attempts, then the last error code or "-").
    QStringList queue() {
        QStringList out;
        for (const auto &item : test::waitFor(db->unfinished()))
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(item.id, item.status, QString::number(item.attempts),
                            item.lastErrorCode.value_or(QStringLiteral("-")));
        return out;
    }
    // The server stops listening: every request fails for want of a connection.
    void goOffline() {
        for (auto *server : api.servers()) server->close();
    }
    // Runs raw SQL on the store (to make the store fail where a test needs it).
    void sql(const char *script) {
        if (*script) test::waitFor(db->run([script](SqlConnection &c) { c.execScript(script); }));
    }

    QTemporaryDir dir;
    FakeApi api;
    ApiClient client{api.baseAddress()};
    PosRepository repo{client};
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    std::shared_ptr<PosDatabase> db;  // shared: work still in flight at tear-down keeps it open
};

}  // namespace ovra::test
