// The transport on a connection that closes before any byte of the answer, and what the client tells about
// reachability.

#include "core/api/api_client.h"
#include "core/api/http_transport.h"

#include "fake_api/fake_api.h"
#include "support/wait.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <utility>
#include <ostream>
#include <vector>

namespace ovra {
namespace {

using namespace std::chrono_literals;
using test::FakeApi;
using test::FakeFault;

// Builds the request by hand, with no ApiClient in between, so these tests see the transport
// alone. The path prefix is added here, and callers pass just the part after it, such as
// "/config". The body stays optional so that a write with no body at all can be sent.
HttpRequest requestTo(const FakeApi &api, const char *method, const char *path, std::optional<QByteArray> body) {
    HttpRequest r;
    r.method = method;
    r.url = QUrl(api.baseAddress() + QLatin1String(ApiClient::kPathPrefix) + QLatin1String(path));
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    // The QByteArray makes this a comparison of text; two const char pointers would be compared by
    // address. Each write carries a key, reads carry none.
    if (QByteArray(method) != "GET") r.headers.append(std::pair<QByteArray, QByteArray>("Idempotency-Key", "key-1"));
    r.body = std::move(body);
    return r;
}

// One write whose connection closes early. The name ends up in the test's own name, so it must be
// unique and made of letters, digits and underscores.
struct ClosedCase {
    const char *name;
    const char *method;
    std::optional<QByteArray> body;
    FakeFault fault;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is shown by its name
// instead of as a dump of its bytes.
void PrintTo(const ClosedCase &c, std::ostream *os) {
    *os << c.name;
}

class ClosedConnection : public ::testing::TestWithParam<ClosedCase> {};

// Qt would send these a second time on its own, same bytes and same key, and return the second answer.
TEST_P(ClosedConnection, WriteIsSentOnceAndEndsUnanswered) {
    const auto &c = GetParam();
    FakeApi api;
    NetworkTransport transport;
    // Armed before the send, since the fault applies to the next request the fake receives.
    api.failNext(c.fault);
    const HttpResult result = test::waitFor(transport.send(requestTo(api, c.method, "/pos/receipts", c.body)));
    EXPECT_FALSE(result.answered);
    EXPECT_FALSE(result.failure.isEmpty());
    // One recorded request is the proof that nothing was resent. It has to be an ASSERT: the next
    // line reads element 0.
    ASSERT_EQ(api.requests().size(), 1u);
    EXPECT_EQ(api.requests()[0].rawBody, c.body.value_or(QByteArray()));
}

// The last argument turns a case into a test name, as in
// Transport/ClosedConnection.WriteIsSentOnceAndEndsUnanswered/post_after_commit.
INSTANTIATE_TEST_SUITE_P(
    Transport, ClosedConnection,
    ::testing::Values(ClosedCase{"post_after_commit", "POST", QByteArray(R"({"a":1})"), FakeFault::closeAfterCommit()},
                      ClosedCase{"post_without_body_after_commit", "POST", std::nullopt, FakeFault::closeAfterCommit()},
                      ClosedCase{"put_after_commit", "PUT", QByteArray(R"({"a":1})"), FakeFault::closeAfterCommit()},
                      ClosedCase{"patch_after_commit", "PATCH", QByteArray("{}"), FakeFault::closeAfterCommit()},
                      ClosedCase{"delete_after_commit", "DELETE", std::nullopt, FakeFault::closeAfterCommit()},
                      ClosedCase{"post_dropped_unread", "POST", QByteArray(R"({"a":1})"),
                                 FakeFault::dropBeforeAnswer()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Transport, ClosedConnectionBeforeTheAnswerSaysSo) {
    FakeApi api;
    NetworkTransport transport;
    api.failNext(FakeFault::closeAfterCommit());
    const HttpResult result = test::waitFor(transport.send(requestTo(api, "POST", "/pos/receipts", QByteArray("{}"))));
    EXPECT_EQ(result.failure, "The connection closed before the server answered.");
}

// Reads change nothing: Qt's own second send on a fresh connection stands, and its answer is returned.
TEST(Transport, ReadIsSentAgainByQtOnAClosedConnection) {
    FakeApi api;
    NetworkTransport transport;
    api.failNext(FakeFault::closeAfterCommit());
    const HttpResult result = test::waitFor(transport.send(requestTo(api, "GET", "/config", std::nullopt)));
    EXPECT_TRUE(result.answered);
    EXPECT_EQ(result.status, 200);
    // The first request used up the one armed fault; the second got the 200.
    EXPECT_EQ(api.requests().size(), 2u);
}

TEST(Transport, WriteBodiesArriveWholeAndEmptyOnesAsEmpty) {
    FakeApi api;
    NetworkTransport transport;
    QByteArray large(3 * 1024 * 1024, 'x');
    // Puts a letter at every 4096th byte: 'a' at 0, 'b' at 4096, and 'a' again at 106496 after 26
    // steps. Without these marks, two swapped pieces of the body would compare as equal.
    for (int i = 0; i < large.size(); i += 4096) large[i] = static_cast<char>('a' + (i / 4096) % 26);
    const HttpResult big = test::waitFor(transport.send(requestTo(api, "POST", "/pos/receipts", large)));
    EXPECT_TRUE(big.answered);
    const HttpResult empty = test::waitFor(transport.send(requestTo(api, "POST", "/pos/receipts", std::nullopt)));
    EXPECT_TRUE(empty.answered);
    ASSERT_EQ(api.requests().size(), 2u);
    EXPECT_EQ(api.requests()[0].rawBody, large);
    EXPECT_TRUE(api.requests()[1].rawBody.isEmpty());
    // A write without a body still has to state its length, as zero.
    EXPECT_EQ(api.requests()[1].header("Content-Length"), "0");
}

// An answer many times the piece the transport takes in at a time arrives whole and in order.
TEST(Transport, ALargeAnswerArrivesWhole) {
    FakeApi api;
    NetworkTransport transport;
    // The odd 17 bytes make the size 3145745, so the answer does not end on a round block boundary
    // and a lost tail would show.
    QByteArray large(3 * 1024 * 1024 + 17, 'x');
    for (int i = 0; i < large.size(); i += 1000) large[i] = static_cast<char>('a' + (i / 1000) % 26);
    api.failNext(FakeFault::raw(200, large, "application/json"));
    const HttpResult result = test::waitFor(transport.send(requestTo(api, "GET", "/pos/catalog", std::nullopt)));
    ASSERT_TRUE(result.answered);
    EXPECT_EQ(result.status, 200);
    EXPECT_TRUE(result.body == large);
}

// ---- Reachability as the client tells it ----

struct Reports {
    // One entry per report, in the order they came: true for an answer, false for none.
    std::vector<bool> told;
    // The callback keeps a plain pointer to this object, so no report may arrive after it is gone.
    // The tests settle their requests before they end.
    void attach(ApiClient &client) {
        client.onReachability = [this](bool answered) { told.push_back(answered); };
    }
};

// Runs a request to its end when only its effect on the reports matters. An ApiException is
// dropped; another exception type still fails the test.
template <typename T>
void settleTask(QCoro::Task<T> task) {
    try {
        (void)test::waitFor(std::move(task));
    } catch (const ApiException &) {
    }
}

TEST(Reachability, AnyAnswerCountsAndNoAnswerDoesNot) {
    FakeApi api;
    // The short receive limit is what ends the hanging request below, after 300 ms.
    ApiClient client(api.baseAddress(), TransportTimeouts{.connect = 5000ms, .receive = 300ms});
    Reports reports;
    reports.attach(client);
    api.failNext(FakeFault::error("INTERNAL", 500));
    settleTask(client.request("GET", "/config"));
    api.failNext(FakeFault::hang());
    settleTask(client.request("GET", "/config"));
    // The 500 counts as true, because a server that reports an error has been reached. Only the
    // request that ran into the time-out gives false.
    EXPECT_EQ(reports.told, (std::vector<bool>{true, false}));

    quint16 deadPort = 0;
    {
        QTcpServer probe;  // a free port, let go so nobody listens there
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        // Read while the probe still listens; the port is given up at the end of this scope.
        deadPort = probe.serverPort();
    }
    ApiClient nobody(QStringLiteral("http://127.0.0.1:%1").arg(deadPort));
    Reports none;
    none.attach(nobody);
    settleTask(nobody.request("GET", "/config"));
    EXPECT_EQ(none.told, std::vector<bool>{false});
}

TEST(Reachability, AnOlderRequestEndingLaterDoesNotOverruleANewerAnswer) {
    FakeApi api;
    ApiClient client(api.baseAddress(), TransportTimeouts{.connect = 5000ms, .receive = 300ms});
    Reports reports;
    reports.attach(client);
    // Tied to the roster path, so the fault cannot hit the /config request that is sent right
    // after it.
    api.failNext(FakeFault::hang().on("GET", "/roster"));
    auto older = client.request("GET", "/roster");  // waits for its time-out
    auto newer = client.request("GET", "/config");
    // Both requests are under way before anything waits for them, as a QCoro task runs from the
    // call up to its first suspension.
    EXPECT_EQ(client.inFlight(), 2u);
    settleTask(std::move(newer));
    settleTask(std::move(older));
    // The older request times out after the newer one was answered. Its failure adds no false,
    // since it says nothing newer than that answer.
    EXPECT_EQ(reports.told, std::vector<bool>{true});
    EXPECT_EQ(client.inFlight(), 0u);
}

}  // namespace
}  // namespace ovra
