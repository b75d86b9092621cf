/*
 * Runs ApiClient against a fake server and checks what the caller sees and what the server
 * receives. A test usually builds a Fixture, sets credentials or queues a fault, runs a request
 * through test::waitFor or failureOf, then looks at the exception, the hook record or the fake's
 * last request. Anything to be answered in a special way must be queued before the request is
 * started. Failures, headers and the fake's own guards are tables, one row per case. Where the
 * point is that nothing may be sent, CountingTransport takes the place of the network.
 */
#include "core/api/api_client.h"

#include "core/api/http_transport.h"

#include "fake_api/fake_api.h"
#include "support/wait.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace ovra {
namespace {

using namespace std::chrono_literals;
using test::FakeApi;
using test::FakeFault;

// Short limits, so a silent server ends a test quickly; the limits themselves are what is tested.
constexpr TransportTimeouts kQuickTimeouts{.connect = 5000ms, .receive = 300ms};

// The order of the members matters: client reads api.baseAddress() while it is built, so api must
// be declared first. Members are destroyed in reverse, so the client is also gone before the
// server it talks to.
struct Fixture {
    FakeApi api;
    ApiClient client{api.baseAddress(), kQuickTimeouts};
    int hookCalls = 0;
    // Empty until the hook runs; a later call overwrites it, so it holds the latest failure while
    // hookCalls holds the count.
    std::optional<ApiException> hooked;

    // The hook captures this, so a Fixture has to stay where it was built; a moved or copied one
    // would still write to the old object.
    Fixture() {
        client.onAuthFailure = [this](const ApiException &e) {
            ++hookCalls;
            hooked = e;
        };
    }
};

// Runs the task to its end and turns the outcome into a value: the ApiException if one was thrown,
// nullopt if the request succeeded. The successful result is dropped. An exception of another type
// is not caught here, so it fails the test instead of passing for an API failure.
template <typename T>
std::optional<ApiException> failureOf(QCoro::Task<T> task) {
    try {
        // A QCoro task can be moved but not copied, so it is handed on with std::move.
        test::waitFor(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    return std::nullopt;
}

// ---- Every way an answer can fail ----

struct FailureCase {
    const char *name;
    FakeFault fault;
    // The code the client must report: the server's own when the reply carries one, otherwise one
    // the client chooses.
    const char *code;
    const char *message;  // nullptr: not checked (the transport's own words)
    // 0 means that no answer arrived, as in the timeout and lost-reply rows.
    int status;
    bool transient;
    // How often onAuthFailure must run for the one request: 1 for the rows about session, pairing
    // and employee, 0 for the others.
    int hookCalls;
};

class ApiFailure : public ::testing::TestWithParam<FailureCase> {};

// Sends one request into the queued fault and compares each fact of the exception with the row.
TEST_P(ApiFailure, BecomesOneApiException) {
    const auto &c = GetParam();
    Fixture f;
    f.api.failNext(c.fault);
    const auto error = failureOf(f.client.request("GET", "/config"));
    // ASSERT leaves the test here when nothing failed; the lines below dereference the optional.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), QString::fromLatin1(c.code));
    if (c.message) {
        EXPECT_EQ(error->message(), QString::fromLatin1(c.message));
    }
    EXPECT_EQ(error->status(), c.status);
    EXPECT_EQ(error->isTransient(), c.transient);
    EXPECT_EQ(f.hookCalls, c.hookCalls);
    // The hook must receive the same failure that the caller catches, not a reduced or rewritten
    // one.
    if (c.hookCalls) {
        EXPECT_EQ(*f.hooked, *error);
    }
}

// An error reply whose details nest 3,000 lists deep (6 KB).
FakeFault deeplyNestedError() {
    // The brackets balance, so the body is valid JSON and only its depth can be the reason for
    // refusing it. The row expects INVALID_RESPONSE with the status 422 kept, not the code X that
    // the body names.
    const QByteArray details = QByteArray(3000, '[') + QByteArray(3000, ']');
    return FakeFault::raw(422, R"({"error":{"code":"X","details":)" + details + "}}", "application/json");
}

// The target is the address of the very resource the test asks for. A client that followed it
// would report the outcome of a second request instead of status 302.
FakeFault redirect() {
    FakeFault f = FakeFault::raw(302, "", "");
    f.headers = {{"Location", "/api/staff/v1/config"}};
    return f;
}

// The rows show how code and status work together. A code sent by the server is kept whatever the
// status: PIN_INVALID with 503 stays PIN_INVALID, but the 503 makes it transient. Without a usable
// code the status decides: 500 with "{}" becomes SERVER_ERROR, while 404 with an object that has
// no error becomes UNKNOWN. A body that is no JSON object gives INVALID_RESPONSE below 500, even
// with status 200. Transient rows are those with 429, 5xx or no answer at all.
INSTANTIATE_TEST_SUITE_P(
    Client, ApiFailure,
    ::testing::Values(
        FailureCase{"error_object_with_200", FakeFault::error("PRICE_CHANGED", 200), "PRICE_CHANGED",
                    "Refused by the test server.", 200, false, 0},
        FailureCase{"session_expired_calls_hook", FakeFault::error("SESSION_EXPIRED", 401), "SESSION_EXPIRED", nullptr,
                    401, false, 1},
        FailureCase{"device_not_paired_calls_hook", FakeFault::error("DEVICE_NOT_PAIRED", 401), "DEVICE_NOT_PAIRED",
                    nullptr, 401, false, 1},
        FailureCase{"employee_inactive_calls_hook", FakeFault::error("EMPLOYEE_INACTIVE", 403), "EMPLOYEE_INACTIVE",
                    nullptr, 403, false, 1},
        FailureCase{"server_code_in_5xx_is_transient", FakeFault::error("PIN_INVALID", 503), "PIN_INVALID", nullptr,
                    503, true, 0},
        FailureCase{"rate_limited_is_transient", FakeFault::error("RATE_LIMITED", 429), "RATE_LIMITED", nullptr, 429,
                    true, 0},
        FailureCase{"error_without_code_or_message",
                    FakeFault::raw(409, R"({"error":{"code":null},"request_id":"r1"})", "application/json"), "UNKNOWN",
                    "Something went wrong.", 409, false, 0},
        FailureCase{"object_without_error_4xx", FakeFault::raw(404, R"({"message":"gone"})", "application/json"),
                    "UNKNOWN", "Request failed.", 404, false, 0},
        FailureCase{"object_without_error_5xx", FakeFault::raw(500, "{}", "application/json"), "SERVER_ERROR",
                    "Request failed.", 500, true, 0},
        FailureCase{"empty_body_204", FakeFault::raw(204, "", ""), "INVALID_RESPONSE",
                    "The server returned something unexpected.", 204, false, 0},
        FailureCase{"html_page_502", FakeFault::raw(502, "<html><body>Bad gateway</body></html>"), "SERVER_ERROR",
                    "The server returned something unexpected.", 502, true, 0},
        FailureCase{"bare_list_200", FakeFault::raw(200, "[1,2]", "application/json"), "INVALID_RESPONSE",
                    "The server returned something unexpected.", 200, false, 0},
        FailureCase{"text_that_is_not_json", FakeFault::raw(200, "ok", "text/plain"), "INVALID_RESPONSE",
                    "The server returned something unexpected.", 200, false, 0},
        FailureCase{"deeply_nested_error_reply", deeplyNestedError(), "INVALID_RESPONSE",
                    "The server returned something unexpected.", 422, false, 0},
        FailureCase{"redirect_is_an_answer_not_followed", redirect(), "INVALID_RESPONSE",
                    "The server returned something unexpected.", 302, false, 0},
        FailureCase{"silent_server_times_out", FakeFault::hang(), "OFFLINE", nullptr, 0, true, 0},
        FailureCase{"reply_lost_after_commit", FakeFault::dropAfterCommit(), "OFFLINE", nullptr, 0, true, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A busy or stopped server may say when to come back; its Retry-After travels with the failure of a 429 or 503
// (and of nothing else), in either of its forms.
TEST(ApiClient, A429Or503CarriesItsRetryAfter) {
    struct RetryCase {
        const char *name;
        int status;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // nullopt means that the failure must carry no waiting time.
        std::optional<std::chrono::seconds> expected;
    };
    // The same body goes out in each row, the 500 included, so only status and headers can explain
    // a different result.
    const QByteArray envelope = R"({"error": {"code": "RATE_LIMITED", "message": "Slow down"}})";
    // In the date row the wait is the gap between the two headers: 07:28:00 minus 07:26:30 is 90
    // seconds. The local clock plays no part, so the row gives the same result on any day.
    for (const RetryCase &c :
         {RetryCase{"seconds_on_429", 429, {{"Retry-After", "30"}}, 30s},
          RetryCase{"seconds_on_503", 503, {{"Retry-After", "7"}}, 7s},
          RetryCase{"date_against_the_answers_date",
                    503,
                    {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}, {"Date", "Wed, 21 Oct 2026 07:26:30 GMT"}},
                    90s},
          RetryCase{"unreadable", 429, {{"Retry-After", "soon"}}, std::nullopt},
          RetryCase{"none_said", 429, {}, std::nullopt},
          RetryCase{"not_for_other_statuses", 500, {{"Retry-After", "30"}}, std::nullopt}}) {
        // Puts the row's name into a failure message, since the rows share the same checks.
        SCOPED_TRACE(c.name);
        // A new server and client for each row, so no queued fault or held state leaks into the
        // next one.
        Fixture f;
        FakeFault fault = FakeFault::raw(c.status, envelope, "application/json");
        fault.headers = c.headers;
        f.api.failNext(fault);
        const auto error = failureOf(f.client.request("GET", "/config"));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->status(), c.status);
        // Compares two optionals, so a missing wait and a wait of 0 seconds count as different.
        EXPECT_EQ(error->retryAfter(), c.expected);
    }
}

// Calls the parser directly, with the Retry-After value first and the answer's Date second; an
// empty Date stands for an answer that had none.
TEST(RetryAfter, ReadsSecondsOrADateFromTheAnswersOwnClock) {
    // Spaces around the number are ignored.
    EXPECT_EQ(retryAfterOf(" 120 ", {}), 120s);
    // Zero is a real answer, "come back now", and must not be confused with nullopt, "nothing
    // said".
    EXPECT_EQ(retryAfterOf("0", {}), 0s);
    EXPECT_EQ(retryAfterOf("-5", {}), std::nullopt);
    EXPECT_EQ(retryAfterOf("99999999999", {}), std::nullopt);                    // more digits than any wait
    EXPECT_EQ(retryAfterOf("Wed, 21 Oct 2026 07:28:00 GMT", {}), std::nullopt);  // a date needs the answer's Date
    // The difference would be minus 120 seconds; a moment already past gives 0, not a negative
    // wait and not nullopt.
    EXPECT_EQ(retryAfterOf("Wed, 21 Oct 2026 07:28:00 GMT", "Wed, 21 Oct 2026 07:30:00 GMT"), 0s);  // already past
    EXPECT_EQ(retryAfterOf("", {}), std::nullopt);
}

// Builds its own client, because a Fixture would bring a running server along.
TEST(ApiClient, NoServerIsOfflineWithTheTransportsWords) {
    // Declared outside the block, so the number outlives the probe that found it.
    quint16 port = 0;
    {
        QTcpServer probe;  // take a free port, then let it go so nobody listens there
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    // Plain http is accepted here because the address is this machine; see
    // AddressMustBeHttpsExceptForThisMachine.
    ApiClient client(QStringLiteral("http://127.0.0.1:%1").arg(port), kQuickTimeouts);
    int hookCalls = 0;
    client.onAuthFailure = [&](const ApiException &) { ++hookCalls; };
    const auto error = failureOf(client.request("GET", "/config"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), "OFFLINE");
    EXPECT_EQ(error->status(), 0);
    // Only checked for being there: the words come from the transport, so an exact text would tie
    // the test to them.
    EXPECT_FALSE(error->message().isEmpty());
    EXPECT_TRUE(error->isOffline());
    // A missing connection says nothing about the credentials, so the hook must stay silent.
    EXPECT_EQ(hookCalls, 0);
}

// Sends the same request twice. The first answer is lost, so the caller sees OFFLINE and can't
// know whether the work was done; the second answer, ALREADY_EXISTS, tells it that it was.
TEST(ApiClient, ReplyLostAfterCommitIsRecognisedWhenSentAgain) {
    Fixture f;
    f.api.seedDemo();
    f.client.setDeviceSecret(f.api.addDevice("reg_1"));
    f.client.setRegisterId(QStringLiteral("reg_1"));
    f.client.setStaffToken(f.api.addSession("emp_cashier"));
    // One options object serves both sends, so body and key are identical. A new key for the
    // second send would make it look like a new receipt.
    const RequestOptions options{.body = Json{{"mimetype", "image/jpeg"}}, .idempotencyKey = QStringLiteral("k-1")};

    f.api.failNext(FakeFault::dropAfterCommit());
    // value() throws if the request unexpectedly succeeded, which fails the test.
    EXPECT_EQ(failureOf(f.client.request("POST", "/pos/receipts", options)).value().code(), "OFFLINE");
    // The server did the work before the answer was lost, so the same key is now refused as done.
    const auto again = failureOf(f.client.request("POST", "/pos/receipts", options));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->code(), "ALREADY_EXISTS");
    EXPECT_EQ(again->status(), 409);
}

// ---- Reading successful answers ----

TEST(ApiClient, ReadsDataByShape) {
    // A prepared answer stays in place until the next respondWith for the same route, so one setup
    // serves several reads below.
    Fixture f;
    // With null data, request hands the null on, while getMap and getList replace it with an empty
    // object or list, so their callers needn't test for null.
    f.api.respondWith("GET", "/config", 200, {{"data", nullptr}});
    EXPECT_TRUE(test::waitFor(f.client.request("GET", "/config")).is_null());
    EXPECT_EQ(test::waitFor(f.client.getMap("/config")), Json::object());
    EXPECT_EQ(test::waitFor(f.client.getList("/config")), Json::array());

    f.api.respondWith("GET", "/config", 200, {{"request_id", "r"}});  // no "data" at all reads as null
    EXPECT_TRUE(test::waitFor(f.client.request("GET", "/config")).is_null());

    f.api.respondWith("GET", "/config", 200, {{"data", Json::array({1, 2})}});
    EXPECT_EQ(test::waitFor(f.client.getList("/config")), Json::array({1, 2}));
    // The HTTP exchange succeeded, but a list is not a map. The failure therefore has code
    // INVALID_RESPONSE and still shows status 200.
    const auto error = failureOf(f.client.getMap("/config"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), "INVALID_RESPONSE");
    EXPECT_EQ(error->status(), 200);

    // A page wraps its list in an object; getList returns only the items, and the cursor is not
    // part of its result.
    f.api.respondWith("GET", "/config", 200, {{"data", {{"items", {1, 2, 3}}, {"next_cursor", "c"}}}});
    EXPECT_EQ(test::waitFor(f.client.getList("/config")), Json::array({1, 2, 3}));
    // Items of the wrong type read as an empty list, not as a failure, unlike the list given to
    // getMap above.
    f.api.respondWith("GET", "/config", 200, {{"data", {{"items", "no"}, {"next_cursor", "c"}}}});
    EXPECT_EQ(test::waitFor(f.client.getList("/config")), Json::array());

    // 201 counts as success just like 200.
    f.api.respondWith("GET", "/config", 201, {{"data", {{"a", 1}}}});
    EXPECT_EQ(test::waitFor(f.client.getMap("/config")), Json({{"a", 1}}));
}

// ---- Headers ----

struct HeaderCase {
    const char *name;
    // Which credentials the client holds before the request; what it may send also depends on the
    // options below.
    bool deviceHeld, registerHeld, staffHeld;
    RequestOptions options;
    const char *authorization;  // nullptr: absent
    // Whether the device and register headers must arrive.
    bool device, pos;
    const char *key;  // nullptr: absent
};

class ApiHeaders : public ::testing::TestWithParam<HeaderCase> {};

// Sets only the credentials the row holds, sends one request and reads the headers back as the
// server received them.
TEST_P(ApiHeaders, FollowTheRules) {
    const auto &c = GetParam();
    Fixture f;
    if (c.deviceHeld) f.client.setDeviceSecret(QStringLiteral("secret-1"));
    if (c.registerHeld) f.client.setRegisterId(QStringLiteral("reg-1"));
    if (c.staffHeld) f.client.setStaffToken(QStringLiteral("tok-1"));
    test::waitFor(f.client.request("GET", "/config", c.options));
    const auto &r = f.api.lastRequest();
    // Sent with a GET that has no body too, whatever the credentials.
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // Presence is checked apart from the value, so a header sent empty can't pass for an absent
    // one.
    EXPECT_EQ(r.hasHeader("Authorization"), c.authorization != nullptr);
    if (c.authorization) {
        EXPECT_EQ(r.header("Authorization"), QByteArray(c.authorization));
    }
    EXPECT_EQ(r.hasHeader("X-Staff-Device"), c.device);
    if (c.device) {
        EXPECT_EQ(r.header("X-Staff-Device"), "secret-1");
    }
    EXPECT_EQ(r.hasHeader("X-Pos-Register"), c.pos);
    if (c.pos) {
        EXPECT_EQ(r.header("X-Pos-Register"), "reg-1");
    }
    EXPECT_EQ(r.hasHeader("Idempotency-Key"), c.key != nullptr);
    if (c.key) {
        EXPECT_EQ(r.header("Idempotency-Key"), QByteArray(c.key));
    }
}

// A bearer takes the place of the staff token for its request, and the two flags hold back a
// header even though the credential is held. For example, register_flag_off holds all three
// credentials with pos = false: "Staff tok-1" and the device secret arrive, the register does not.
INSTANTIATE_TEST_SUITE_P(
    Client, ApiHeaders,
    ::testing::Values(
        HeaderCase{"before_pairing_nothing", false, false, false, {}, nullptr, false, false, nullptr},
        HeaderCase{"paired_device_and_register", true, true, false, {}, nullptr, true, true, nullptr},
        HeaderCase{"staff_token_as_staff_auth", true, true, true, {}, "Staff tok-1", true, true, nullptr},
        HeaderCase{"bearer_replaces_staff",
                   true,
                   true,
                   true,
                   {.bearer = QStringLiteral("own-9")},
                   "Bearer own-9",
                   true,
                   true,
                   nullptr},
        HeaderCase{"device_flag_off", true, true, false, {.device = false}, nullptr, false, true, nullptr},
        HeaderCase{"register_flag_off", true, true, true, {.pos = false}, "Staff tok-1", true, false, nullptr},
        HeaderCase{"both_flags_off_with_bearer",
                   true,
                   true,
                   false,
                   {.bearer = QStringLiteral("own-9"), .device = false, .pos = false},
                   "Bearer own-9",
                   false,
                   false,
                   nullptr},
        HeaderCase{"idempotency_key",
                   false,
                   false,
                   false,
                   {.idempotencyKey = QStringLiteral("k-1")},
                   nullptr,
                   false,
                   false,
                   "k-1"}),
    [](const auto &info) { return std::string(info.param.name); });

// An empty credential is no credential: it sends no header at all (not "Staff " with nothing after it).
TEST(ApiClient, EmptyCredentialsSendNoHeader) {
    struct Case {
        const char *name;
        // Handed to the setters even when empty; ApiHeaders covers credentials that were never
        // set.
        QString device, registerId, staff;
        RequestOptions options;
        const char *authorization;  // nullptr: absent
        bool deviceHeader, registerHeader;
    };
    // In the last row the bearer is present in the options but empty. It must not displace the
    // staff token, so "Staff tok-1" still goes out.
    const Case cases[] = {
        {"all_empty", "", "", "", {}, nullptr, false, false},
        {"empty_staff_token", "secret-1", "reg-1", "", {}, nullptr, true, true},
        {"empty_device_secret", "", "reg-1", "tok-1", {}, "Staff tok-1", false, true},
        {"empty_bearer_leaves_the_staff_token",
         "secret-1",
         "reg-1",
         "tok-1",
         {.bearer = QString()},
         "Staff tok-1",
         true,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.client.setDeviceSecret(c.device);
        f.client.setRegisterId(c.registerId);
        f.client.setStaffToken(c.staff);
        test::waitFor(f.client.request("GET", "/config", c.options));
        const auto &r = f.api.lastRequest();
        EXPECT_EQ(r.hasHeader("Authorization"), c.authorization != nullptr);
        if (c.authorization) {
            EXPECT_EQ(r.header("Authorization"), QByteArray(c.authorization));
        }
        EXPECT_EQ(r.hasHeader("X-Staff-Device"), c.deviceHeader);
        EXPECT_EQ(r.hasHeader("X-Pos-Register"), c.registerHeader);
    }
}

// A carriage return and line feed inside a header value would end that header and make the rest,
// here "X-Evil: 1", a header of its own.
TEST(ApiClient, CredentialWithLineBreakIsNeverSent) {
    Fixture f;
    f.client.setStaffToken(QStringLiteral("tok\r\nX-Evil: 1"));
    const auto error = failureOf(f.client.request("GET", "/config"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), "INVALID_REQUEST");
    // The refusal must come before sending, so the server has seen no request at all.
    EXPECT_TRUE(f.api.requests().empty());
}

// ---- Addresses ----

TEST(ApiClient, PathIdsStayOneSegmentAndQueryValuesArriveIntact) {
    // An id containing slashes must travel escaped and be unescaped only after the server has
    // split the path.
    Fixture f;
    f.api.respondWith("GET", "/pos/sales/" + pathId("a/../b") + "/x", 200, {{"data", nullptr}});
    const QString id = QStringLiteral("a/../b");
    EXPECT_THROW(test::waitFor(f.client.request("GET", "/pos/sales/" + pathId(id) + "/x")), ApiException);
    const auto &r = f.api.lastRequest();
    // Four segments, with the id whole in the third. Unescaped, the same path would split into
    // six: pos, sales, a, .., b, x.
    EXPECT_EQ(r.segments, QStringList({"pos", "sales", "a/../b", "x"}));

    // Holds characters that have a meaning in a query, among them + & = ? and #. The "%20" is
    // meant literally and must arrive as three characters, not as a space.
    const QString tricky = QStringLiteral("a+b&c=d é%20?#");
    test::waitFor(f.client.request("GET", "/config", {.query = QueryParams{{"q", tricky}, {"n", "5"}}}));
    EXPECT_EQ(f.api.lastRequest().queryValue("q"), tricky);
    EXPECT_EQ(f.api.lastRequest().queryValue("n"), QStringLiteral("5"));
    // The ? and # inside the value must not shift the border between path and query.
    EXPECT_EQ(f.api.lastRequest().path, "/config");
}

// Escaping can't help these ids: an empty one leaves no segment, and "." and ".." are steps within
// a path, so pathId throws before any request exists.
TEST(ApiClient, IdsThatCannotBeOneSegmentAreRefused) {
    for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        try {
            (void)pathId(id);
            // Reached only if pathId returned without throwing.
            ADD_FAILURE() << "accepted " << id.toStdString();
        } catch (const ApiException &e) {
            EXPECT_EQ(e.code(), "INVALID_REQUEST");
            // Trying again with the same id can't succeed, so the failure must not invite a retry.
            EXPECT_FALSE(e.isTransient());
        }
    }
    // An ordinary id passes through unchanged.
    EXPECT_EQ(pathId(QStringLiteral("sale_12")), "sale_12");
}

// The device secret and staff tokens go only over TLS, or to this machine.
TEST(ApiClient, AddressMustBeHttpsExceptForThisMachine) {
    const std::pair<const char *, bool> table[] = {
        {"https://api.example.test", true},
        {"https://api.example.test:8443/", true},
        {"http://127.0.0.1:8080", true},
        {"http://localhost:8080", true},
        {"http://[::1]:8080", true},
        {"http://api.example.test", false},
        {"http://192.168.1.20:8080", false},
        {"ftp://api.example.test", false},
        {"api.example.test", false},
        {"https://", false},
        {"", false},
    };
    for (const auto &[address, allowed] : table) {
        // Adds the address to the message, because the loop runs the same check for each row.
        EXPECT_EQ(isSecureApiAddress(QString::fromLatin1(address)), allowed) << address;
    }
}

// A transport that counts what it is asked to send and answers every request.
class CountingTransport final : public HttpTransport {
public:
    // The count lives in the test, since the client takes ownership of the transport. It must
    // outlive the client.
    explicit CountingTransport(int &sent) : sent_(sent) {}
    QCoro::Task<HttpResult> send(HttpRequest) override {
        ++sent_;
        // A complete successful answer, so a request that gets this far ends without an exception.
        co_return HttpResult{.answered = true, .status = 200, .body = R"({"data":{}})", .failure = {}};
    }

private:
    int &sent_;
};

// Holds credentials on purpose: with an http address to another machine they must stay here. The
// client reports itself unavailable, and a request ends as OFFLINE without reaching the transport.
TEST(ApiClient, PlainHttpAddressIsUnavailableAndSendsNothing) {
    int sent = 0;
    ApiClient client(QStringLiteral("http://api.example.test"), std::make_unique<CountingTransport>(sent));
    client.setDeviceSecret(QStringLiteral("secret-1"));
    client.setStaffToken(QStringLiteral("tok-1"));
    EXPECT_TRUE(client.unavailable());
    const auto error = failureOf(client.request("GET", "/config"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), "OFFLINE");
    EXPECT_EQ(sent, 0);

    // Shares the counter with the first client, so a final count of 1 stands for this client's
    // request alone.
    ApiClient secure(QStringLiteral("https://api.example.test"), std::make_unique<CountingTransport>(sent));
    EXPECT_FALSE(secure.unavailable());
    test::waitFor(secure.request("GET", "/config"));
    EXPECT_EQ(sent, 1);
}

// With or without a trailing slash the result is the same, with no double slash before the prefix.
TEST(ApiClient, BaseAddressGetsThePrefixOnce) {
    EXPECT_EQ(ApiClient(QStringLiteral("https://api.example.test/")).baseUrl(),
              "https://api.example.test/api/staff/v1");
    EXPECT_EQ(ApiClient(QStringLiteral("https://api.example.test")).baseUrl(), "https://api.example.test/api/staff/v1");
}

// ---- The fake refuses what a real server refuses ----

struct GuardCase {
    const char *name;
    // Which of the three credentials the client gets; one that is false is never set.
    bool device, staff, reg;
    const char *code;  // nullptr: accepted
    // Not compared in the accepted row, because the test returns before that check.
    int status;
};

class FakeGuards : public ::testing::TestWithParam<GuardCase> {};

// Uses a secret and token issued by the fake itself, so a refusal can only come from the
// credential the row leaves out.
TEST_P(FakeGuards, RefuseMissingCredentials) {
    const auto &c = GetParam();
    Fixture f;
    f.api.seedDemo();
    if (c.device) f.client.setDeviceSecret(f.api.addDevice("reg_1"));
    if (c.staff) f.client.setStaffToken(f.api.addSession("emp_cashier"));
    if (c.reg) f.client.setRegisterId(QStringLiteral("reg_1"));
    const auto error = failureOf(f.client.getMap("/pos/bootstrap"));
    if (!c.code) {
        // The text after << is evaluated only when the check fails, so the empty optional is not
        // read on success.
        EXPECT_FALSE(error.has_value()) << error->toString().toStdString();
        return;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), QString::fromLatin1(c.code));
    EXPECT_EQ(error->status(), c.status);
}

// Each refused row lacks exactly one credential, which ties its code to that one; the last row
// shows that the three together are enough.
INSTANTIATE_TEST_SUITE_P(Fake, FakeGuards,
                         ::testing::Values(GuardCase{"no_device", false, true, true, "DEVICE_NOT_PAIRED", 401},
                                           GuardCase{"no_staff", true, false, true, "SESSION_EXPIRED", 401},
                                           GuardCase{"no_register", true, true, false, "POS_REGISTER_INVALID", 403},
                                           GuardCase{"all_present", true, true, true, nullptr, 200}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovra
