// The outbox flush, beside a raw loopback POST loop to the same server, measured in the same run:
//   - sales queued as the register queues them offline (local copy and outbox item), then flushed by the sync engine
//     with the app's sent hook (each sent sale's local copy becomes the server's sale, the item is marked done), on a
//     store in a folder under the working directory (on disk, not in memory);
//   - baseline: the same number of sale bodies POSTed one after the other with QNetworkAccessManager to the same
//     in-process fake server, with the same headers, each awaited in an event loop and freed, nothing stored;
//   - for reference, the same requests through the API client the engine sends with, nothing stored.
// The figure is the flush's rate against the raw loop's (1.0: as fast as the raw loop).
// Usage: bench_outbox_flush [sales per round]   (default 300; 3 rounds)

#include "core/api/api_client.h"
#include "core/data/pos_repository.h"
#include "core/db/pos_database.h"
#include "core/sync/sync_engine.h"

#include "fake_api/fake_api.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ovra;

namespace {

const QString kShiftId = QStringLiteral("shift_b");

double msSince(const QElapsedTimer &timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

Json saleBody(const QString &id, int n) {
    return Json{{"client_sale_id", toJson(id)},
                {"local_code", toJson(QStringLiteral("L-%1").arg(n))},
                {"sold_at", "2026-01-05T12:30:00.000Z"},
                {"shift_id", toJson(kShiftId)},
                {"receipt_token", toJson(QStringLiteral("tok%1").arg(n))},
                {"offline", true},
                {"lines", Json::array({{{"name", "Agua"}, {"unit_price_minor", 5000 + n}, {"quantity", 2}},
                                       {{"name", "Pan"}, {"unit_price_minor", 1500}, {"quantity", 1}}})},
                {"payments", Json::array({{{"method", "cash"}, {"amount_minor", 11500 + 2 * n}}})}};
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 300;

    test::FakeApi api;
    api.seedDemo();
    const QString device = api.addDevice(QStringLiteral("reg_1"));
    const QString token = api.addSession(QStringLiteral("emp_cashier"));
    api.data().shifts.push_back(Json{{"id", toJson(kShiftId)},
                                     {"number", 7},
                                     {"status", "open"},
                                     {"register_id", "reg_1"},
                                     {"opened_at", "2026-01-05T12:00:00.000Z"},
                                     {"opening_float_minor", 50000}});
    ApiClient client(api.baseAddress());
    client.setDeviceSecret(device);
    client.setRegisterId(QStringLiteral("reg_1"));
    client.setStaffToken(token);
    PosRepository repository(client);

    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench-outbox-XXXXXX")));
    PosDatabase db(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()), .tempDirectory = {}, .now = {}});
    SyncEngine engine(repository, db, storeSentHook(db, [] { return QDateTime::currentDateTime(); }));

    QNetworkAccessManager network;
    const QUrl salesUrl(api.baseAddress() + QLatin1String(ApiClient::kPathPrefix) + QStringLiteral("/pos/sales"));
    const auto rawPost = [&](const QString &id, const QByteArray &body) {
        QNetworkRequest request(salesUrl);
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Authorization", "Staff " + token.toUtf8());
        request.setRawHeader("X-Staff-Device", device.toUtf8());
        request.setRawHeader("X-Pos-Register", "reg_1");
        request.setRawHeader("Idempotency-Key", id.toUtf8());
        // Waited for in an event loop, as any Qt client waits, and freed at once: a reply left to deleteLater is
        // never freed while nothing returns to the main loop, and the loop would slow down as they pile up.
        std::unique_ptr<QNetworkReply> reply(network.post(request, body));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 201) std::fprintf(stderr, "raw POST answered %d\n", status);
    };

    // A few of each first, so that connections and statements are warm on both sides.
    for (int i = 0; i < 5; ++i) rawPost(newId(), QByteArray::fromStdString(saleBody(newId(), i).dump()));

    // The API client alone: the same requests through the repository the engine sends with, nothing stored.
    std::vector<Json> clientBodies;
    const auto clientLoop = [&]() -> QCoro::Task<> {
        for (std::size_t i = 0; i < clientBodies.size(); ++i) {
            (void)co_await repository.submit(OutboxKind::saleCreate, clientBodies[i]);
        }
    };

    std::vector<double> flushMs, rawMs, clientMs, ratios;
    std::int64_t sent = 0;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < count; ++i) {
            const QString id = newId();
            const Json body = saleBody(id, i);
            Json copy = body;
            copy["pending_sync"] = true;
            QCoro::waitFor(db.saveLocalSaleAndEnqueue(
                LocalSaleCopy{.id = id, .json = copy, .shiftId = kShiftId, .soldAt = QDateTime::currentDateTime()},
                OutboxEntry{.id = id, .kind = toWire(OutboxKind::saleCreate), .payload = body}));
        }
        QElapsedTimer timer;
        timer.start();
        const FlushResult result = QCoro::waitFor(engine.flush());
        const double flush = msSince(timer);
        sent += result.sent;
        if (result.sent != count || !result.allSent) std::fprintf(stderr, "flush sent %lld\n", (long long)result.sent);

        std::vector<std::pair<QString, QByteArray>> bodies;
        for (int i = 0; i < count; ++i) {
            const QString id = newId();
            bodies.emplace_back(id, QByteArray::fromStdString(saleBody(id, i).dump()));
        }
        timer.restart();
        for (const auto &[id, body] : bodies) rawPost(id, body);
        const double raw = msSince(timer);

        clientBodies.clear();
        for (int i = 0; i < count; ++i) clientBodies.push_back(saleBody(newId(), i));
        timer.restart();
        QCoro::waitFor(clientLoop());
        const double client = msSince(timer);
        if (round == 0) continue;  // the first round warms up
        flushMs.push_back(flush);
        rawMs.push_back(raw);
        clientMs.push_back(client);
        ratios.push_back(raw / flush);
    }

    std::printf("outbox flush of %d sales per round, %zu timed rounds (store on disk: %s)\n", count, flushMs.size(),
                qPrintable(dir.path()));
    std::printf("%-44s %12s %12s\n", "", "ms / round", "ms / sale");
    std::printf("%-44s %12.1f %12.2f\n", "baseline: raw loopback POST loop", median(rawMs), median(rawMs) / count);
    std::printf("%-44s %12.1f %12.2f\n", "the API client alone (send, nothing stored)", median(clientMs),
                median(clientMs) / count);
    std::printf("%-44s %12.1f %12.2f\n", "flush (send, local copy, done mark)", median(flushMs),
                median(flushMs) / count);
    std::printf(
        "flush rate against the raw loop: %.2fx (median of rounds; goal >= 0.8); against the API client "
        "alone: %.2fx\n",
        median(ratios), median(clientMs) / median(flushMs));
    return sent > 0 ? 0 : 1;
}
