/*
 * Runs the repository against a fake server and checks both directions: the requests it builds and
 * the values it reads from answers. A table of cases sends one call each and compares the last
 * recorded request by method, path, headers and body. The single tests after it seed data, queue a
 * fault or fix an answer in the fake before calling. Every test makes its own fixture, so no
 * recorded requests or queued faults carry over. The calls are coroutines, which waitFor runs to
 * their end and whose exceptions it rethrows.
 */
#include "core/data/pos_repository.h"

#include "fake_api/fake_api.h"
#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace ovra {
namespace {

using test::FakeApi;
using test::FakeRequest;

// A paired device with a cashier signed in, talking to the demo business.
struct Fixture {
    // Order matters: the client needs the fake's address and the repository needs the client, and
    // they are torn down the other way round.
    FakeApi api;
    ApiClient client{api.baseAddress()};
    PosRepository repo{client};

    Fixture() {
        api.seedDemo();
        // The request table expects device, register and staff headers on most routes. With all
        // three set here, a case that expects one to be absent shows that the repository left it
        // out, not that there was nothing to send.
        client.setDeviceSecret(api.addDevice("reg_1"));
        client.setRegisterId(QStringLiteral("reg_1"));
        client.setStaffToken(api.addSession("emp_owner"));
    }
};

// ---- One request per family: method, path, headers, body ----

struct RequestCase {
    const char *name;
    // Starts the call and catches ApiException itself where the fake may refuse. The request is
    // recorded either way, and a case without a catch also proves that the fake accepted it.
    std::function<QCoro::Task<>(PosRepository &)> call;
    const char *method;
    const char *path;
    // Whether the device header, the register header and a Staff authorization must be present.
    // False is checked as strictly as true.
    bool device, reg, staff;
    const char *key;  // nullptr: no Idempotency-Key
    Json body;        // null: no body expected
};

class RepositoryRequest : public ::testing::TestWithParam<RequestCase> {};

// Looks only at the last request, so a call in the table must end with the request it is about.
TEST_P(RepositoryRequest, IsBuiltAsTheServerExpects) {
    const auto &c = GetParam();
    Fixture f;
    test::waitFor(c.call(f.repo));
    const FakeRequest &r = f.api.lastRequest();
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.hasHeader("X-Staff-Device"), c.device);
    EXPECT_EQ(r.hasHeader("X-Pos-Register"), c.reg);
    EXPECT_EQ(r.header("Authorization").startsWith("Staff "), c.staff);
    // Compares presence with expectation in both directions, so a key sent where none belongs
    // fails as well.
    EXPECT_EQ(r.hasHeader("Idempotency-Key"), c.key != nullptr);
    if (c.key) {
        EXPECT_EQ(r.header("Idempotency-Key"), QByteArray(c.key));
    }
    // Compared as JSON values, so key order does not matter but an extra or missing field does.
    // That is how the cases notice local fields that slip into a body.
    EXPECT_EQ(r.body, c.body);
}

// Most cases pin down where the idempotency key comes from: the refund id, the record's own id,
// the shift's id or the client's sale id. Expected bodies are written out in full, defaults
// included.
INSTANTIATE_TEST_SUITE_P(
    Families, RepositoryRequest,
    ::testing::Values(
        RequestCase{
            "sales_return",
            [](PosRepository &r) -> QCoro::Task<> {
                // Sets only the id and the reason; the "cash" method, the restock flag and the
                // empty line list in the expected body are the request's defaults. As a local of
                // the coroutine, the request stays alive until the awaited call ends.
                const SaleReturnRequest request{.refundId = "rf-1", .reason = "Roto"};
                try {
                    co_await r.returnSale("sale_x", request);
                } catch (const ApiException &) {
                }
            },
            "POST", "/pos/sales/sale_x/returns", true, true, true, "rf-1",
            Json::parse(R"({"refund_id":"rf-1","lines":[],"refund_method":"cash","restock":true,"reason":"Roto"})")},
        RequestCase{"sales_void_keyed_by_refund_id",
                    [](PosRepository &r) -> QCoro::Task<> {
                        // The refund id serves twice, as the key and as a field of the body. A
                        // void sends neither lines nor a restock flag.
                        const SaleVoidRequest request{.refundId = "rf-2", .reason = "Duplicada"};
                        try {
                            co_await r.voidSale("sale_x", request);
                        } catch (const ApiException &) {
                        }
                    },
                    "POST", "/pos/sales/sale_x/void", true, true, true, "rf-2",
                    Json::parse(R"({"refund_id":"rf-2","reason":"Duplicada","refund_method":"cash"})")},
        RequestCase{"customer_create_keyed_by_id",
                    [](PosRepository &r) -> QCoro::Task<> {
                        // Fields left unset are absent from the body instead of being sent as
                        // null.
                        const NewCustomer customer{.id = "c-7", .name = "Rosa"};
                        co_await r.createCustomer(customer);
                    },
                    "POST", "/pos/customers", true, true, true, "c-7", Json::parse(R"({"id":"c-7","name":"Rosa"})")},
        RequestCase{"session_open_has_no_register",
                    [](PosRepository &r) -> QCoro::Task<> { co_await r.openSession("emp_cashier", "4826"); }, "POST",
                    "/sessions", true, false, true, nullptr,
                    Json::parse(R"({"employee_id":"emp_cashier","pin":"4826"})")},
        RequestCase{"pair_sends_no_device_headers",
                    [](PosRepository &r) -> QCoro::Task<> {
                        // The fixture has set a device secret and a register, yet neither header
                        // may go out while pairing; the staff authorization still does. The absent
                        // second argument leaves no trace in the body.
                        try {
                            co_await r.pair("NOSUCH01", std::nullopt);
                        } catch (const ApiException &) {
                        }
                    },
                    "POST", "/devices/pair", false, false, true, nullptr, Json::parse(R"({"code":"NOSUCH01"})")},
        RequestCase{"shift_close_keyed_by_shift",
                    [](PosRepository &r) -> QCoro::Task<> {
                        // The space in the id is escaped in the path ("sh%201") but not in the
                        // key, which stays "sh 1".
                        try {
                            co_await r.closeShift("sh 1", Json::parse(R"({"counted_cash_minor":0})"));
                        } catch (const ApiException &) {
                        }
                    },
                    "POST", "/pos/shifts/sh%201/close", true, true, true, "sh 1",
                    Json::parse(R"({"counted_cash_minor":0})")},
        RequestCase{"catalog_stock_patch",
                    [](PosRepository &r) -> QCoro::Task<> { co_await r.patchStock("p_agua", 7, std::nullopt); },
                    "PATCH", "/pos/products/p_agua/stock", true, true, true, nullptr, Json::parse(R"({"stock":7})")},
        RequestCase{"credit_payment_keyed_by_id",
                    [](PosRepository &r) -> QCoro::Task<> {
                        // The key is taken from the body's "id", which also stays in the body.
                        co_await r.createCreditPayment(
                            Json::parse(R"({"id":"cp-1","customer_id":"cust_1","amount_minor":1000})"));
                    },
                    "POST", "/pos/credit/payments", true, true, true, "cp-1",
                    Json::parse(R"({"id":"cp-1","customer_id":"cust_1","amount_minor":1000})")},
        RequestCase{"setup_cash_denominations",
                    [](PosRepository &r) -> QCoro::Task<> {
                        std::vector<std::int64_t> list{100, 500};
                        co_await r.updateCashDenominations(list);
                    },
                    "PATCH", "/pos/settings/cash", true, true, true, nullptr,
                    Json::parse(R"({"denominations":[100,500]})")},
        RequestCase{"staff_payout_keyed_by_id",
                    [](PosRepository &r) -> QCoro::Task<> {
                        // The professional appears only in the path, and the payout's own id
                        // becomes the key.
                        co_await r.createPayout("pro_pedro", Json::parse(R"({"id":"po-1","amount_minor":500})"));
                    },
                    "POST", "/pos/staff/pro_pedro/payouts", true, true, true, "po-1",
                    Json::parse(R"({"id":"po-1","amount_minor":500})")},
        RequestCase{"outbox_sale_drops_local_keys",
                    [](PosRepository &r) -> QCoro::Task<> {
                        // The "_proof" entry is local to the register and is dropped before
                        // sending, while client_sale_id becomes the key and stays in the body.
                        co_await r.submit(OutboxKind::saleCreate,
                                          Json::parse(R"({"client_sale_id":"cs-1","_proof":{"f":1},"lines":[]})"));
                    },
                    "POST", "/pos/sales", true, true, true, "cs-1",
                    Json::parse(R"({"client_sale_id":"cs-1","lines":[]})")},
        RequestCase{"outbox_void_route",
                    [](PosRepository &r) -> QCoro::Task<> {
                        // The kind "void" picks the route. Both it and the sale id are then
                        // removed from the body, leaving only the refund id, and the slash in the
                        // sale id is escaped so that it stays one path segment.
                        try {
                            co_await r.submit(OutboxKind::refundCreate,
                                              Json::parse(R"({"sale_id":"s/1","kind":"void","refund_id":"rf-9"})"));
                        } catch (const ApiException &) {
                        }
                    },
                    "POST", "/pos/sales/s%2F1/void", true, true, true, "rf-9", Json::parse(R"({"refund_id":"rf-9"})")},
        RequestCase{"outbox_cash_movement_route",
                    [](PosRepository &r) -> QCoro::Task<> {
                        // Here too the field that forms the path, shift_id, is taken out of the
                        // body, while the id is kept and doubles as the key.
                        try {
                            co_await r.submit(OutboxKind::cashMovement,
                                              Json::parse(R"({"id":"cm-1","shift_id":"sh_9","amount_minor":5})"));
                        } catch (const ApiException &) {
                        }
                    },
                    "POST", "/pos/shifts/sh_9/cash-movements", true, true, true, "cm-1",
                    Json::parse(R"({"id":"cm-1","amount_minor":5})")}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Answers and queries ----

// A return names the sale's lines by the keys the server reads: the named line is refunded, the other is not.
TEST(PosRepository, AReturnRefundsTheLinesItNames) {
    // Goes through the fake's own handling of returns, so wrong field names in the request's lines
    // would show as nothing refunded.
    Fixture f;
    f.api.data().sales.push_back(Json::parse(R"({"id": "sale_r", "code": "V-00009", "status": "completed",
        "lines": [{"id": "line_1", "name": "Agua", "quantity": 3, "unit_price_minor": 2500, "line_total_minor": 7500,
                   "refunded_quantity": 0},
                  {"id": "line_2", "name": "Pan", "quantity": 1, "unit_price_minor": 1000, "line_total_minor": 1000,
                   "refunded_quantity": 0}],
        "payments": [], "totals": {"total_minor": 8500, "refunded_minor": 0}})"));
    const SaleReturnRequest request{.refundId = "rf-9", .lines = {{"line_1", 2}}, .reason = "Vencido"};
    const Sale sale = test::waitFor(f.repo.returnSale(QStringLiteral("sale_r"), request));
    EXPECT_EQ(f.api.lastRequest().header("Idempotency-Key"), "rf-9");
    EXPECT_EQ(sale.status, SaleStatus::partiallyRefunded);
    ASSERT_EQ(sale.lines.size(), 2u);
    EXPECT_EQ(sale.lines[0].refundedQuantity, 2);
    EXPECT_EQ(sale.lines[1].refundedQuantity, 0);
    // Two of the three units at 2500 make 5000. With 8500 in total something is left to refund,
    // hence the partial status above.
    EXPECT_EQ(sale.refundedMinor, 5000);
}

// An id with slashes has to arrive as one segment, which the fake shows decoded. The id ".." needs
// a different defence: dots are not changed by percent-encoding, so it would still mean the parent
// path, and the call must fail before anything is sent.
TEST(PosRepository, PathIdsCannotEscapeTheirSegment) {
    Fixture f;
    EXPECT_THROW(test::waitFor(f.repo.getSale("../../devices/current/unpair")), ApiException);
    EXPECT_EQ(f.api.lastRequest().segments, QStringList({"pos", "sales", "../../devices/current/unpair"}));
    EXPECT_THROW(test::waitFor(f.repo.getSale("..")), ApiException);
    EXPECT_EQ(f.api.requests().size(), 1u);  // ".." never left the device
}

TEST(PosRepository, QueriesCarryOnlyWhatIsGiven) {
    Fixture f;
    // An empty first argument is left out altogether, not sent as an empty parameter.
    test::waitFor(f.repo.listSales("", "sh_1"));
    EXPECT_EQ(f.api.lastRequest().query.toString(), "shift_id=sh_1");
    test::waitFor(f.repo.catalog(std::nullopt));
    EXPECT_TRUE(f.api.lastRequest().query.isEmpty());
    // Zero is a real version and must be sent; only nullopt means that no version is given.
    // Testing the number for truth instead of presence would lose this case.
    test::waitFor(f.repo.catalog(0));
    EXPECT_EQ(f.api.lastRequest().queryValue("since_version"), QStringLiteral("0"));
    test::waitFor(f.repo.staffAudit(std::nullopt, std::nullopt));
    EXPECT_TRUE(f.api.lastRequest().query.isEmpty());
}

// Fixes the fake's answer for one route at a time to see how unusual but tolerated shapes are
// read. Each answer has to be set before the call that reads it.
TEST(PosRepository, ReadsAnswerShapes) {
    Fixture f;
    // Null data means that no shift is open, which is an empty optional and not an error.
    f.api.respondWith("GET", "/pos/shifts/current", 200, {{"data", nullptr}});
    EXPECT_FALSE(test::waitFor(f.repo.currentShift()).has_value());

    // The list is expected directly under "data": wrapped in "items" it reads as empty, and in the
    // bare list the number 3 is skipped, leaving one business.
    f.api.respondWith("GET", "/devices/pair-with-account/businesses", 200,
                      Json::parse(R"({"data":{"items":[{"id":"b"}]}})"));
    EXPECT_TRUE(test::waitFor(f.repo.pairBusinesses(f.api.data().ownerToken)).empty());
    f.api.respondWith("GET", "/devices/pair-with-account/businesses", 200, Json::parse(R"({"data":[{"id":"b"},3]})"));
    EXPECT_EQ(test::waitFor(f.repo.pairBusinesses(f.api.data().ownerToken)).size(), 1u);

    // A version written as 42.0 still reads as the integer 42.
    f.api.respondWith("DELETE", "/pos/products/p_agua", 200, Json::parse(R"({"data":{"catalog_version":42.0}})"));
    EXPECT_EQ(test::waitFor(f.repo.deleteProduct("p_agua")), 42);

    // A number in quotes counts (50000), and a fraction is cut off, not rounded: 2500.7 gives
    // 2500. The checks look for single values, so they say nothing about order or about the rest
    // of the list.
    f.api.respondWith("GET", "/pos/settings/cash", 200,
                      Json::parse(R"({"data":{"denominations":[100000,"50000","x",2500.7]}})"));
    const auto denominations = test::waitFor(f.repo.cashDenominations());
    EXPECT_NE(std::find(denominations.begin(), denominations.end(), 50000), denominations.end());
    EXPECT_NE(std::find(denominations.begin(), denominations.end(), 2500), denominations.end());

    // Warnings that are not text are dropped, so only "a" is left.
    f.api.respondWith("POST", "/pos/staff/payouts/po_1/void", 200,
                      Json::parse(R"({"data":{"payout":{"id":"po_1"},"warnings":["a",3]}})"));
    EXPECT_EQ(test::waitFor(f.repo.voidPayout("po_1")).warnings, std::vector<QString>{"a"});

    // An answer without a summary still gives the closed shift.
    f.api.respondWith("POST", "/pos/shifts/sh_1/close", 200, Json::parse(R"({"data":{"shift":{"id":"sh_1"}}})"));
    EXPECT_EQ(test::waitFor(f.repo.closeShift("sh_1", Json::object())).shift.id, "sh_1");
}

// Two refusals mean that the customer has no account: the 404 and the code CREDIT_NO_ACCOUNT, here
// with status 409. A 403 must rise, or a lack of permission would look like a missing account.
// Each queued fault is used up by one request, so the last call reaches the real account.
TEST(PosRepository, MissingCreditAccountIsNothingOtherFailuresRise) {
    Fixture f;
    EXPECT_FALSE(test::waitFor(f.repo.creditAccount("cust_2")).has_value());  // the fake's 404
    f.api.failNext(test::FakeFault::error("CREDIT_NO_ACCOUNT", 409));
    EXPECT_FALSE(test::waitFor(f.repo.creditAccount("cust_1")).has_value());
    f.api.failNext(test::FakeFault::error("FORBIDDEN", 403));
    EXPECT_THROW(test::waitFor(f.repo.creditAccount("cust_1")), ApiException);
    EXPECT_TRUE(test::waitFor(f.repo.creditAccount("cust_1")).has_value());
}

// Follows a payment proof from the local file to the server. The sale is sent first because
// attaching needs the sale and payment ids that the server gives.
TEST(PosRepository, ProofRouteUploadsAttachesAndDeletesTheFile) {
    Fixture f;
    const Json sale = Json::parse(R"({"client_sale_id":"cs-7","lines":[],"payments":[{"method":"transfer",
                                      "amount_minor":100}]})");
    const Json created = test::waitFor(f.repo.submit(OutboxKind::saleCreate, sale));
    const QString saleId = QString::fromStdString(created["id"].get<std::string>());
    const QString paymentId = QString::fromStdString(created["payments"][0]["id"].get<std::string>());

    QTemporaryDir dir;
    const QString file = dir.filePath("proof.jpg");
    {
        // The inner block closes the file at its end, so its bytes are on disk before the upload
        // reads them.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("jpeg-bytes");
    }
    // The type given here disagrees with the .jpg name on purpose; the upload must carry
    // "image/png", so it is not derived from the file name.
    const Json payload{{"id", "pa-1"},
                       {"sale_id", saleId.toStdString()},
                       {"payment_id", paymentId.toStdString()},
                       {"file", file.toStdString()},
                       {"mime", "image/png"}};
    EXPECT_EQ(test::waitFor(f.repo.submit(OutboxKind::proofAttach, payload)), Json({{"id", saleId.toStdString()}}));
    EXPECT_FALSE(QFile::exists(file));
    // Submitting makes two requests, the upload and then the attachment, so the upload is the
    // second from the end.
    const auto &upload = f.api.requests()[f.api.requests().size() - 2];
    EXPECT_EQ(upload.path, "/pos/receipts");
    EXPECT_EQ(upload.body["mimetype"], "image/png");
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(upload.body["data_base64"].get<std::string>())),
              "jpeg-bytes");

    // The first run deleted the file, so running the same job again finds nothing to send. It ends
    // as skipped without a request, which lets a repeated job finish instead of failing forever.
    const auto before = f.api.requests().size();
    EXPECT_EQ(test::waitFor(f.repo.submit(OutboxKind::proofAttach, payload)), Json({{"skipped", true}}));
    EXPECT_EQ(f.api.requests().size(), before);
}

TEST(PosRepository, CustomerListQueryAndAttributeValues) {
    Fixture f;
    // A search of blanks only is trimmed to nothing and left out. The limit of 30 is the
    // repository's default, as the call does not give one.
    test::waitFor(f.repo.customers("owing", "  "));
    EXPECT_FALSE(f.api.lastRequest().query.hasQueryItem("q"));
    EXPECT_EQ(f.api.lastRequest().queryValue("filter"), QStringLiteral("owing"));
    EXPECT_EQ(f.api.lastRequest().queryValue("limit"), QStringLiteral("30"));
    // The text is trimmed before sending. The cursor's "30" is passed on as given and has nothing
    // to do with the limit.
    test::waitFor(f.repo.customers("all", " Rosa ", QStringLiteral("30")));
    EXPECT_EQ(f.api.lastRequest().queryValue("q"), QStringLiteral("Rosa"));
    EXPECT_EQ(f.api.lastRequest().queryValue("cursor"), QStringLiteral("30"));

    // Plain strings go in, and each is wrapped in an object with a "value" field for the server.
    std::vector<QString> values{"S", "M"};
    test::waitFor(f.repo.createAttribute("Talla", values));
    EXPECT_EQ(f.api.lastRequest().body, Json::parse(R"({"name":"Talla","values":[{"value":"S"},{"value":"M"}]})"));
}

// The date alone cannot say whether to leave the stored expiry or clear it, so a separate flag
// decides. With the flag off the field is missing even if a date is given; with it on, an empty
// date is sent as null.
TEST(PosRepository, NcfSequenceSendsExpiryOnlyWhenChanged) {
    struct Case {
        const char *name;
        std::optional<QDate> date;
        bool changed;
        Json expected;
    };
    // In all three, the absent maximum is sent as an explicit null, unlike the expiry date, which
    // may be missing altogether.
    const Case cases[] = {
        {"unchanged", QDate(2027, 3, 5), false, Json::parse(R"({"next":7,"max":null,"active":true})")},
        {"cleared", std::nullopt, true, Json::parse(R"({"next":7,"max":null,"active":true,"expires_on":null})")},
        {"set", QDate(2027, 3, 5), true,
         Json::parse(R"({"next":7,"max":null,"active":true,"expires_on":"2027-03-05"})")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the last request from being one that an earlier case
        // made.
        Fixture f;
        test::waitFor(f.repo.saveNcfSequence(NcfType::b01, true, c.date, std::nullopt, 7, c.changed));
        EXPECT_EQ(f.api.lastRequest().method, "PUT");
        EXPECT_EQ(f.api.lastRequest().path, "/pos/ncf/B01");
        EXPECT_EQ(f.api.lastRequest().body, c.expected);
    }
}

}  // namespace
}  // namespace ovra
