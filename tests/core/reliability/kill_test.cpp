// The register is killed (SIGKILL) at random moments while it charges sales and sends its outbox, then opened
// again on the same database file and flushed. Every sale whose submission had returned must be on the server
// exactly once, none twice, and the database must stay sound.
//
// The register runs in a child process: this same test binary started again with OVRA_RELIABILITY_CHILD set, which
// runs only ReliabilityChild.ChargesAndSendsUntilKilled. The fake server runs in the parent, which does the killing.
// The child writes each client sale id to a journal, flushed to disk, only after its submission returned.

#include "core/platform/connectivity.h"
#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/sales/sale_service.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/sync/sync_engine.h"

#include "fake_api/fake_api.h"
#include "fake_api/memory_secret_store.h"
#include "platform/fake_connectivity_monitor.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <random>
#include <set>

namespace ovra {
namespace {

constexpr const char *kChildVar = "OVRA_RELIABILITY_CHILD";
constexpr const char *kSeedVar = "OVRA_KILL_SEED";

QString env(const char *name) {
    return qEnvironmentVariable(name);
}

// Runs the event loop until `done` holds or `limitMs` passed (the fake server answers on this loop).
template <typename F>
bool runUntil(F done, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs) {
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// ---------------------------------------------------------------------------------------------------------
// The child: a signed-in register that charges sales and sends them until it is killed.

// Appends one line and forces it to disk before returning.
void journal(const QString &path, const QString &line) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray bytes = line.toUtf8() + '\n';
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
}

constexpr const char *kShiftChildVar = "OVRA_SHIFT_KILL_CHILD";

// The register a child process runs: paired through the environment the parent test sets, on the files it names.
struct ChildRegister {
    std::shared_ptr<test::MemorySecretStore> secrets = childSecrets();
    std::shared_ptr<test::FakeConnectivityMonitor> monitor = std::make_shared<test::FakeConnectivityMonitor>();
    std::shared_ptr<PosDatabase> db = std::make_shared<PosDatabase>(PosDatabase::Options{
        .path = env("OVRA_RELIABILITY_DB"), .tempDirectory = env("OVRA_RELIABILITY_TMP"), .now = {}});
    Scope scope{{overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(env("OVRA_RELIABILITY_API"))),
                 overrideWithValue(secretStoreProvider, std::shared_ptr<SecretStore>(secrets)),
                 overrideWithValue(databaseProvider, db),
                 overrideWithValue(connectivityProvider, std::shared_ptr<ConnectivityWatcher>(
                                                             std::make_shared<PlatformConnectivity>(monitor)))}};

    static std::shared_ptr<test::MemorySecretStore> childSecrets() {
        auto secrets = std::make_shared<test::MemorySecretStore>();
        secrets->values = {{QStringLiteral("pos_device_secret"), env("OVRA_RELIABILITY_DEVICE")},
                           {QStringLiteral("pos_register_id"), QStringLiteral("reg_1")}};
        return secrets;
    }

    // Starts the cells a register runs and signs the cashier in.
    void signIn() {
        (void)scope.read(authProvider);
        (void)scope.read(posContextProvider);
        (void)scope.read(shiftProvider);
        (void)scope.read(onlineProvider);
        ASSERT_TRUE(runUntil([&] { return scope.read(authProvider).phase == AuthPhase::roster; }, 20000));
        test::waitFor(scope.read(authProvider.notifier())->controller().openSession("emp_cashier", "4826"));
    }
};

TEST(ReliabilityChild, ChargesAndSendsUntilKilled) {
    if (qEnvironmentVariableIsEmpty(kChildVar)) GTEST_SKIP() << "runs only as the child of the kill test";

    ChildRegister child;
    child.signIn();
    if (HasFatalFailure()) return;
    Scope &scope = child.scope;
    ASSERT_TRUE(runUntil(
        [&] {
            scope.flush();
            return scope.read(posContextProvider.notifier())->current().has_value() &&
                   scope.read(shiftProvider).has_value();
        },
        20000));

    std::printf("ready\n");
    std::fflush(stdout);

    const auto sales = scope.read(saleServiceProvider);
    const auto engine = scope.read(syncEngineProvider);
    const auto online = scope.read(onlineProvider.notifier());
    std::mt19937 random(static_cast<std::mt19937::result_type>(env("OVRA_RELIABILITY_SEED").toUInt()));
    const QString journalPath = env("OVRA_RELIABILITY_JOURNAL");
    for (int i = 0; i < 400; ++i) {
        // Half the sales find the server unreachable and go to the outbox; a quarter carry a transfer proof.
        if (random() % 2 == 0) {
            online->reportUnreachable();
        } else {
            online->reportReachable();
        }
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        SaleSubmission s;
        s.clientSaleId = id;
        s.receiptToken = QStringLiteral("tok") + QString::number(i);
        s.ticket = TicketState::empty().copyWith(
            {.lines = std::vector<TicketLine>{
                 TicketLine{.key = "l1", .name = "Agua", .unitPriceMinor = 5000 + i, .quantity = 1}}});
        s.totals = PosTotals{.totalMinor = 5000 + i};
        PaymentDraft payment{.method = PayMethod::cash, .amountMinor = 5000 + i};
        if (random() % 4 == 0) {
            payment.method = PayMethod::transfer;
            payment.proof = ProofFile{.bytes = QByteArray(2048, 'p'), .mime = "image/jpeg", .name = "p.jpg"};
        }
        s.plan = ChargePlan{.dueMinor = 5000 + i, .payments = {payment}};
        (void)test::waitFor(sales->submit(s));
        journal(journalPath, id);
        if (random() % 3 == 0) (void)test::waitFor(engine->flush());
    }
    std::printf("done\n");
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------------------
// The parent: the fake server, the killing, the recovery and the checks.

QStringList journalIds(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList ids;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The last piece is empty after a whole last line, or the part of a line the kill cut short.
    for (int i = 0; i + 1 < lines.size(); ++i) ids << QString::fromUtf8(lines[i]);
    return ids;
}

// One register process: its own database file and journal, run again after every kill.
struct Lane {
    QString dbPath;
    QString journalPath;
    std::unique_ptr<QProcess> child;
    QByteArray out;
    bool early = false;  // killed while it starts, before it charges anything
    int delayMs = 0;     // from being ready (or from its start when early) to the kill
    bool ready = false;
    bool over = false;
    QElapsedTimer since;
    qsizetype journaled = 0;
};

// Opens the lane's database again, checks it, sends what is left and checks every journaled sale.
void recover(Lane &lane, const QString &tmp, PosRepository &repository, test::FakeApi &api) {
    PosDatabase db(PosDatabase::Options{.path = lane.dbPath, .tempDirectory = tmp, .now = {}});
    const std::optional<QString> integrity =
        test::waitFor(db.run([](SqlConnection &c) { return c.scalarText("PRAGMA integrity_check"); }));
    EXPECT_EQ(integrity.value_or(QString()), "ok");
    SyncEngine engine(repository, db, storeSentHook(db, [] { return QDateTime::currentDateTime(); }));
    for (int i = 0; i < 4; ++i) {
        const FlushResult result = test::waitFor(engine.flush());
        EXPECT_EQ(result.failed, 0);
        EXPECT_EQ(result.stop, FlushStop::none);
        if (result.sent == 0) break;
    }
    EXPECT_TRUE(test::waitFor(db.unfinished()).empty());

    // No sale twice on the server; every journaled sale on it once, with its local copy no longer pending.
    std::map<QString, int> onServer;
    for (const auto &sale : api.data().sales) ++onServer[toQString(sale.at("client_sale_id"))];
    for (const auto &[id, count] : onServer) EXPECT_EQ(count, 1) << id.toStdString();
    const QStringList ids = journalIds(lane.journalPath);
    for (const QString &id : ids) {
        EXPECT_EQ(onServer[id], 1) << id.toStdString();
        const auto copy = test::waitFor(db.localSale(id));
        ASSERT_TRUE(copy.has_value()) << id.toStdString();
        EXPECT_EQ(copy->at("pending_sync"), false) << id.toStdString();
    }
    lane.journaled = ids.size();
}

TEST(ReliabilityKill, KilledRegisterLosesNoSaleAndSendsNoneTwice) {
    if (!qEnvironmentVariableIsEmpty(kChildVar) || !qEnvironmentVariableIsEmpty(kShiftChildVar))
        GTEST_SKIP() << "the child does not kill";
    // Two registers run side by side against one server, each killed 26 times.
    constexpr int kRounds = 26;
    constexpr int kLanes = 2;
    constexpr int kMaxDelayMs = 400;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::FakeApi api;
    api.seedDemo();
    const QString device = api.addDevice(QStringLiteral("reg_1"));
    api.data().shifts.push_back(Json{{"id", "shift_k"},
                                     {"number", 7},
                                     {"status", "open"},
                                     {"register_id", "reg_1"},
                                     {"opened_at", "2026-01-05T12:00:00.000Z"},
                                     {"opening_float_minor", 50000}});
    const QString tmp = dir.filePath(QStringLiteral("tmp"));

    ApiClient client(api.baseAddress());
    client.setDeviceSecret(device);
    client.setRegisterId(QStringLiteral("reg_1"));
    client.setStaffToken(api.addSession(QStringLiteral("emp_cashier")));
    PosRepository repository(client);

    std::vector<Lane> lanes(kLanes);
    for (int l = 0; l < kLanes; ++l) {
        QDir(dir.path()).mkpath(QString::number(l));
        lanes[l].dbPath = dir.filePath(QStringLiteral("%1/%2").arg(l).arg(PosDatabase::fileName()));
        lanes[l].journalPath = dir.filePath(QStringLiteral("%1/journal.txt").arg(l));
    }

    // The kill delays (and each register's mix of sales) follow one seed: the fixed one by default, so every run
    // draws the same; OVRA_KILL_SEED picks another, so that longer runs reach other kill points.
    constexpr std::uint32_t kDefaultSeed = 20260105;
    std::uint32_t seed = kDefaultSeed;
    if (const QString given = env(kSeedVar).trimmed(); !given.isEmpty()) {
        bool ok = false;
        seed = given.toUInt(&ok);
        ASSERT_TRUE(ok) << kSeedVar << " must be a whole number from 0 to 4294967295, not " << given.toStdString();
    }
    std::cout << "Kill test seed: " << seed << " (" << kSeedVar << " chooses another)" << std::endl;
    std::mt19937 random(seed);
    int killedStarting = 0;
    int killedCharging = 0;
    int endedAlone = 0;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        for (int l = 0; l < kLanes; ++l) {
            Lane &lane = lanes[l];
            lane.child = std::make_unique<QProcess>();
            lane.out.clear();
            lane.ready = lane.over = false;
            lane.early = random() % 12 == 0;
            lane.delayMs = static_cast<int>(random() % kMaxDelayMs);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(kChildVar, "1");
            environment.insert("OVRA_RELIABILITY_API", api.baseAddress());
            environment.insert("OVRA_RELIABILITY_DEVICE", device);
            environment.insert("OVRA_RELIABILITY_DB", lane.dbPath);
            environment.insert("OVRA_RELIABILITY_TMP", tmp);
            environment.insert("OVRA_RELIABILITY_JOURNAL", lane.journalPath);
            // Counted from the default seed, so a default run gives each child the seed it always had.
            const std::uint32_t childSeed = seed - kDefaultSeed + static_cast<std::uint32_t>(round * kLanes + l);
            environment.insert("OVRA_RELIABILITY_SEED", QString::number(childSeed));
            environment.insert("OVRA_DATA_DIR", dir.filePath(QString::number(l)));
            lane.child->setProcessEnvironment(environment);
            QObject::connect(lane.child.get(), &QProcess::readyReadStandardOutput, lane.child.get(),
                             [&lane] { lane.out += lane.child->readAllStandardOutput(); });
            lane.child->start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--gtest_filter=ReliabilityChild.*")});
            ASSERT_TRUE(lane.child->waitForStarted(10000));
            lane.since.start();
        }

        // Each register is killed its delay after it is ready (or after it started, for an early kill).
        const bool allOver = runUntil(
            [&] {
                bool over = true;
                for (Lane &lane : lanes) {
                    if (lane.over) continue;
                    if (lane.child->state() == QProcess::NotRunning) {
                        lane.over = true;
                        ++endedAlone;
                        EXPECT_TRUE(lane.out.contains("done")) << lane.child->readAllStandardError().toStdString();
                        continue;
                    }
                    if (!lane.early && !lane.ready && lane.out.contains("ready")) {
                        lane.ready = true;
                        lane.since.start();
                    }
                    if ((lane.early || lane.ready) && lane.since.elapsed() >= lane.delayMs) {
                        lane.child->kill();  // SIGKILL
                        lane.over = true;
                        ++(lane.out.contains("ready") ? killedCharging : killedStarting);
                        continue;
                    }
                    over = false;
                }
                return over;
            },
            60000);
        ASSERT_TRUE(allOver) << "a register never became ready";
        for (Lane &lane : lanes) {
            if (lane.child->state() != QProcess::NotRunning) {
                ASSERT_TRUE(lane.child->waitForFinished(10000));
            }
        }
        for (Lane &lane : lanes) recover(lane, tmp, repository, api);
    }
    qsizetype journaled = 0;
    for (const Lane &lane : lanes) journaled += lane.journaled;
    std::cout << "Kill points: " << (killedStarting + killedCharging) << " (" << killedStarting << " while starting, "
              << killedCharging << " while charging or sending); " << endedAlone << " runs ended on their own; "
              << journaled << " charged sales, " << api.data().sales.size() << " on the server" << std::endl;
    EXPECT_GE(killedStarting + killedCharging, 50);
}

// ---------------------------------------------------------------------------------------------------------
// A register killed right after a sale, with the shift it opened: started again on the same files, it still has
// that shift open and the sale in it, and sends the sale once.

TEST(ReliabilityShiftChild, OpensTheShiftSellsAndWaits) {
    if (qEnvironmentVariableIsEmpty(kShiftChildVar)) GTEST_SKIP() << "runs only as the child of the shift kill test";

    ChildRegister child;
    child.signIn();
    if (HasFatalFailure()) return;
    Scope &scope = child.scope;
    ASSERT_TRUE(runUntil(
        [&] {
            scope.flush();
            return scope.read(posContextProvider.notifier())->current().has_value();
        },
        20000));
    QCoro::Task<Shift> opening = scope.read(shiftProvider.notifier())->open(50000);
    const Shift shift = test::waitFor(std::move(opening));
    ASSERT_TRUE(runUntil(
        [&] {
            scope.flush();
            return scope.read(shiftProvider).has_value();
        },
        20000));

    // The sale finds the server unreachable: it lives in this register's files only.
    scope.read(onlineProvider.notifier())->reportUnreachable();
    SaleSubmission s;
    s.clientSaleId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.receiptToken = QStringLiteral("tok-shift");
    s.ticket = TicketState::empty().copyWith(
        {.lines = std::vector<TicketLine>{
             TicketLine{.key = "l1", .name = "Coca-Cola 2 L", .unitPriceMinor = 12500, .quantity = 1}}});
    s.totals = PosTotals{.totalMinor = 12500};
    s.plan = ChargePlan{.dueMinor = 12500, .payments = {PaymentDraft{.method = PayMethod::cash, .amountMinor = 20000}}};
    (void)test::waitFor(scope.read(saleServiceProvider)->submit(s));
    std::printf("sold %s %s\n", qPrintable(shift.id), qPrintable(s.clientSaleId));
    std::fflush(stdout);
    // Nothing ends this process but the kill.
    runUntil([] { return false; }, 60000);
}

TEST(ReliabilityKill, KilledRightAfterASaleKeepsTheOpenShiftAndTheSale) {
    if (!qEnvironmentVariableIsEmpty(kShiftChildVar) || !qEnvironmentVariableIsEmpty(kChildVar))
        GTEST_SKIP() << "the child does not kill";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::FakeApi api;
    api.seedDemo();
    api.data().settings["require_open_shift"] = true;
    const QString device = api.addDevice(QStringLiteral("reg_1"));
    const QString dbPath = dir.filePath(PosDatabase::fileName());
    const QString tmp = dir.filePath(QStringLiteral("tmp"));

    QProcess child;
    QByteArray out;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kShiftChildVar, "1");
    environment.insert("OVRA_RELIABILITY_API", api.baseAddress());
    environment.insert("OVRA_RELIABILITY_DEVICE", device);
    environment.insert("OVRA_RELIABILITY_DB", dbPath);
    environment.insert("OVRA_RELIABILITY_TMP", tmp);
    environment.insert("OVRA_DATA_DIR", dir.path());
    child.setProcessEnvironment(environment);
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &child, [&] { out += child.readAllStandardOutput(); });
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ReliabilityShiftChild.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // The child's own line, among the test runner's: "sold <shift id> <sale id>".
    const auto soldLine = [&out]() -> QStringList {
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("sold ")) return QString::fromUtf8(line).trimmed().split(u' ');
        return {};
    };
    const bool sold = runUntil([&] { return soldLine().size() == 3 || child.state() == QProcess::NotRunning; }, 60000);
    child.kill();  // SIGKILL: no clean exit, nothing written on the way out
    ASSERT_TRUE(child.waitForFinished(10000));
    const QStringList words = soldLine();
    ASSERT_TRUE(sold && words.size() == 3) << out.toStdString() << child.readAllStandardError().toStdString();
    const QString shiftId = words[1];
    const QString saleId = words[2];

    // Started again on the same files: the shift is still the open one, with the sale in it, waiting to be sent.
    PosDatabase db(PosDatabase::Options{.path = dbPath, .tempDirectory = tmp, .now = {}});
    const std::optional<Shift> open = test::waitFor(db.openShift());
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->id, shiftId);
    const std::vector<Json> sales = test::waitFor(db.localSales(shiftId));
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_TRUE(test::waitFor(db.localSale(saleId)).has_value());
    EXPECT_EQ(test::waitFor(db.unfinished()).size(), 1u);

    ApiClient client(api.baseAddress());
    client.setDeviceSecret(device);
    client.setRegisterId(QStringLiteral("reg_1"));
    client.setStaffToken(api.addSession(QStringLiteral("emp_cashier")));
    PosRepository repository(client);
    SyncEngine engine(repository, db, storeSentHook(db, [] { return QDateTime::currentDateTime(); }));
    const FlushResult result = test::waitFor(engine.flush());
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.failed, 0);
    ASSERT_EQ(api.data().sales.size(), 1u);
    EXPECT_EQ(toQString(api.data().sales.front().at("client_sale_id")), saleId);
    EXPECT_EQ(toQString(api.data().sales.front().at("shift_id")), shiftId);
}

}  // namespace
}  // namespace ovra
