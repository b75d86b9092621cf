#include "core/hardware/printer/printer_transport.h"

#include "printer/capture_server.h"
#include "printer/fake_bluetooth_printer_link.h"
#include "support/spin.h"
#include "support/wait.h"

#include <QBluetoothLocalDevice>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace ovra {
namespace {

using namespace std::chrono_literals;
using test::CaptureServer;
using test::FakeBluetoothPrinterLink;

// Runs the tasks side by side and waits for all of them; each one's failure text, or empty on success.
std::vector<QString> runTogether(std::vector<QCoro::Task<>> tasks) {
    std::vector<QString> outcomes(tasks.size());
    std::size_t finished = 0;
    auto watch = [&](QCoro::Task<> task, std::size_t index) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (const PrinterException &e) {
            outcomes[index] = e.message();
        }
        ++finished;
    };
    std::vector<QCoro::Task<>> running;
    for (std::size_t i = 0; i < tasks.size(); ++i) running.push_back(watch(std::move(tasks[i]), i));
    EXPECT_TRUE(test::spinUntil([&] { return finished == running.size(); }));
    return outcomes;
}

QString failureOf(QCoro::Task<> task) {
    try {
        test::waitFor(std::move(task));
    } catch (const PrinterException &e) {
        EXPECT_EQ(e.toString(), QStringLiteral("PrinterException: ") + e.message());
        return e.message();
    }
    return {};
}

TEST(NetPrinter, SendsEveryByteOnItsOwnConnectionAndCloses) {
    CaptureServer server;
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i) bytes.append(char(i % 251));
    NetPrinter printer(QStringLiteral("127.0.0.1"), server.port(), 4s);
    test::waitFor(printer.printBytes(bytes));
    ASSERT_TRUE(server.waitForReceived(1));
    EXPECT_EQ(server.received()[0], bytes);
    EXPECT_EQ(server.events(), (QStringList{QStringLiteral("open 1"), QStringLiteral("close 1")}));
}

TEST(NetPrinter, TwoPrintsToOnePrinterNeverInterleave) {
    CaptureServer server;
    NetPrinter first(QStringLiteral("127.0.0.1"), server.port(), 4s);
    NetPrinter second(QStringLiteral("127.0.0.1"), server.port(), 4s);
    const auto noted = [&server](QCoro::Task<> print, QString done) -> QCoro::Task<> {
        co_await print;
        server.note(done);
    };
    std::vector<QCoro::Task<>> tasks;
    tasks.push_back(noted(first.printBytes(QByteArray(300000, 'a')), QStringLiteral("done 1")));
    tasks.push_back(noted(second.printBytes(QByteArray(300000, 'b')), QStringLiteral("done 2")));
    EXPECT_EQ(runTogether(std::move(tasks)), (std::vector<QString>{QString(), QString()}));
    ASSERT_TRUE(server.waitForReceived(2));
    // The second print opens its connection only after the first one has ended.
    const QStringList events = server.events();
    EXPECT_LT(events.indexOf(QStringLiteral("done 1")), events.indexOf(QStringLiteral("open 2")))
        << events.join(", ").toStdString();
    EXPECT_LT(events.indexOf(QStringLiteral("open 1")), events.indexOf(QStringLiteral("done 1")));
    EXPECT_EQ(server.received()[0], QByteArray(300000, 'a'));
    EXPECT_EQ(server.received()[1], QByteArray(300000, 'b'));
}

TEST(NetPrinter, ARefusedConnectionFailsAndTheNextPrintStillRuns) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    NetPrinter refused(QStringLiteral("127.0.0.1"), closedPort, 4s);
    EXPECT_FALSE(failureOf(refused.printBytes("x")).isEmpty());
    EXPECT_FALSE(failureOf(NetPrinter(QStringLiteral("127.0.0.1"), 0, 4s).printBytes("x")).isEmpty());
    EXPECT_FALSE(failureOf(NetPrinter(QStringLiteral("no-such-printer.invalid"), 9100, 4s).printBytes("x")).isEmpty());

    CaptureServer server;
    NetPrinter ok(QStringLiteral("127.0.0.1"), server.port(), 4s);
    test::waitFor(ok.printBytes("after"));
    ASSERT_TRUE(server.waitForReceived(1));
    EXPECT_EQ(server.received()[0], QByteArray("after"));
}

// A network printer that talks back, on a thread of its own with blocking sockets: it sends 4 status bytes when
// the connection opens, has a 4 KiB receive buffer, reads 1 KiB at a time and answers every read with one more
// status byte, as thermal printers do while they print. With `closeAfter` set it hangs up once it has read that
// many bytes, with the rest of the job still unread. Every wait of its own is bounded, so a broken test ends.
class TalkativePrinter {
public:
    explicit TalkativePrinter(std::size_t closeAfter = 0) : closeAfter_(closeAfter) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int receiveBuffer = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TalkativePrinter() {
        finish();
        ::close(listener_);
    }
    [[nodiscard]] quint16 port() const { return port_; }
    // Waits for the printer's connection to end; then what it read, and whether it saw the job's end (a clean
    // close by the register after the last byte).
    const QByteArray &received() {
        finish();
        return received_;
    }
    bool sawTheEnd() {
        finish();
        return sawTheEnd_;
    }

private:
    static bool readable(int fd) {
        pollfd wanted{fd, POLLIN, 0};
        return ::poll(&wanted, 1, 10000) == 1;
    }
    void serve() {
        if (!readable(listener_)) return;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        ::send(connection, "\x14\x00\x00\x0f", 4, MSG_NOSIGNAL);
        char chunk[1024];
        while (readable(connection)) {
            const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
            if (got <= 0) {
                sawTheEnd_ = got == 0;
                break;
            }
            received_.append(chunk, got);
            if (closeAfter_ > 0 && std::size_t(received_.size()) >= closeAfter_) break;
            ::send(connection, "\x12", 1, MSG_NOSIGNAL);
        }
        ::close(connection);
    }
    void finish() {
        if (thread_.joinable()) thread_.join();
    }

    std::size_t closeAfter_ = 0;
    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
    QByteArray received_;
    bool sawTheEnd_ = false;
};

QByteArray printerJob(int size) {
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i) bytes.append(char(i % 253));
    return bytes;
}

// A job that comes back cut would lose the last lines, the feeds and the cut: it arrives whole, or the print fails.
TEST(NetPrinter, APrinterThatTalksBackAndReadsSlowlyGetsTheWholeJob) {
    for (const int size : {64 * 1024, 8 * 1024 * 1024}) {
        SCOPED_TRACE(size);
        TalkativePrinter talkative;
        const QByteArray job = printerJob(size);
        // A generous bound: what is tested is that nothing is lost, not how fast a loaded machine moves 8 MiB.
        NetPrinter printer(QStringLiteral("127.0.0.1"), talkative.port(), 20s);
        EXPECT_EQ(failureOf(printer.printBytes(job)), QString());
        EXPECT_TRUE(talkative.sawTheEnd());
        EXPECT_EQ(talkative.received().size(), job.size());
        EXPECT_TRUE(talkative.received() == job);
    }
}

TEST(NetPrinter, APrinterThatHangsUpBeforeTheEndFailsThePrint) {
    TalkativePrinter hangsUp(8 * 1024);
    NetPrinter printer(QStringLiteral("127.0.0.1"), hangsUp.port(), 20s);
    EXPECT_FALSE(failureOf(printer.printBytes(printerJob(256 * 1024))).isEmpty());
    EXPECT_LT(hangsUp.received().size(), 256 * 1024);
}

// A listening socket whose queue of waiting connections is kept full, so a further connection is never answered.
class SilentPrinter {
public:
    SilentPrinter() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(fd_, 0);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
            fillers_.push_back(filler);
        }
    }
    ~SilentPrinter() {
        for (const int filler : fillers_) ::close(filler);
        ::close(fd_);
    }
    [[nodiscard]] quint16 port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::vector<int> fillers_;
};

TEST(NetPrinter, APrinterThatDoesNotAnswerFailsAfterTheTimeOut) {
    const SilentPrinter silent;
    NetPrinter printer(QStringLiteral("127.0.0.1"), silent.port(), 300ms);
    EXPECT_FALSE(failureOf(printer.printBytes(QByteArray(10, 'z'))).isEmpty());
}

TEST(BtPrinter, ConnectsOnceAndKeepsTheConnectionForTheNextPrint) {
    auto link = std::make_shared<FakeBluetoothPrinterLink>();
    link->reachable = {QStringLiteral("AA:BB:CC:00:11:22")};
    BtPrinter printer(QStringLiteral("AA:BB:CC:00:11:22"), link);
    test::waitFor(printer.printBytes("one"));
    test::waitFor(printer.printBytes("two"));
    EXPECT_EQ(link->log,
              (QStringList{QStringLiteral("connect AA:BB:CC:00:11:22"), QStringLiteral("write begin"),
                           QStringLiteral("write end"), QStringLiteral("write begin"), QStringLiteral("write end")}));
    ASSERT_EQ(link->writes.size(), 2u);
    EXPECT_EQ(link->writes[1].second, QByteArray("two"));

    // Another printer's address: the link moves to it instead of writing to the one still connected.
    link->reachable << QStringLiteral("AA:BB:CC:99:99:99");
    BtPrinter other(QStringLiteral("AA:BB:CC:99:99:99"), link);
    test::waitFor(other.printBytes("three"));
    EXPECT_EQ(link->writes.back(), std::make_pair(QStringLiteral("AA:BB:CC:99:99:99"), QByteArray("three")));
}

TEST(BtPrinter, FailsWithTheLinksTexts) {
    auto link = std::make_shared<FakeBluetoothPrinterLink>();
    BtPrinter printer(QStringLiteral("AA:BB:CC:00:11:22"), link);
    EXPECT_EQ(failureOf(printer.printBytes("x")), QStringLiteral("No se pudo conectar a AA:BB:CC:00:11:22"));
    link->reachable = {QStringLiteral("AA:BB:CC:00:11:22")};
    link->acceptsData = false;
    EXPECT_EQ(failureOf(printer.printBytes("x")), QStringLiteral("La impresora no aceptó los datos"));
    EXPECT_EQ(failureOf(BtPrinter(QStringLiteral("AA:BB:CC:00:11:22"), nullptr).printBytes("x")),
              QStringLiteral("No se pudo conectar a AA:BB:CC:00:11:22"));
}

TEST(BtPrinter, PrintsTakeTurnsOnTheOneLink) {
    auto link = std::make_shared<FakeBluetoothPrinterLink>();
    link->reachable = {QStringLiteral("AA:BB:CC:00:11:22")};
    link->writeTakes = 30ms;
    BtPrinter first(QStringLiteral("AA:BB:CC:00:11:22"), link);
    BtPrinter second(QStringLiteral("AA:BB:CC:00:11:22"), link);
    std::vector<QCoro::Task<>> tasks;
    tasks.push_back(first.printBytes("first"));
    tasks.push_back(second.printBytes("second"));
    EXPECT_EQ(runTogether(std::move(tasks)), (std::vector<QString>{QString(), QString()}));
    EXPECT_EQ(link->log,
              (QStringList{QStringLiteral("connect AA:BB:CC:00:11:22"), QStringLiteral("write begin"),
                           QStringLiteral("write end"), QStringLiteral("write begin"), QStringLiteral("write end")}));
    ASSERT_EQ(link->writes.size(), 2u);
    EXPECT_EQ(link->writes[0].second, QByteArray("first"));
}

TEST(BtPrinter, DiscoverListsPairedDevicesOrNothing) {
    auto link = std::make_shared<FakeBluetoothPrinterLink>();
    link->paired = {{QStringLiteral("AA:BB:CC:00:11:22"), QStringLiteral("PT-210")},
                    {QStringLiteral("AA:BB:CC:33:44:55"), QStringLiteral("MTP-II")}};
    EXPECT_EQ(test::waitFor(BtPrinter::discover(link)), link->paired);
    link->permission = false;
    EXPECT_TRUE(test::waitFor(BtPrinter::discover(link)).empty());
    link->permission = true;
    link->listFails = true;
    EXPECT_TRUE(test::waitFor(BtPrinter::discover(link)).empty());
    EXPECT_TRUE(test::waitFor(BtPrinter::discover(nullptr)).empty());
}

TEST(SystemBluetoothLink, APrinterThatIsNotThereNeverConnects) {
    const auto link = makeSystemBluetoothPrinterLink();
    // Not an address at all, and an address no device answers (without an adapter nothing is tried).
    EXPECT_EQ(failureOf(BtPrinter(QStringLiteral("00:00:00:00:00:00"), link).printBytes("x")),
              QStringLiteral("No se pudo conectar a 00:00:00:00:00:00"));
    EXPECT_EQ(failureOf(BtPrinter(QStringLiteral("02:4F:56:52:41:00"), link).printBytes("x")),
              QStringLiteral("No se pudo conectar a 02:4F:56:52:41:00"));
    // Listing never fails; a machine without an adapter has nothing paired.
    const auto devices = test::waitFor(BtPrinter::discover(link));
    if (QBluetoothLocalDevice::allDevices().isEmpty()) {
        EXPECT_TRUE(devices.empty());
    }
}

}  // namespace
}  // namespace ovra
