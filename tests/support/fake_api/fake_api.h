#pragma once

// An in-process stand-in for the maker's staff API: a real HTTP server on 127.0.0.1 with in-memory data and
// the real envelope. It checks the credentials a real server checks, keeps idempotency keys, records every
// request it gets, and can be told to fail in each way the register must survive.
//
//   ovra::test::FakeApi api;                 // listens on a random port
//   api.seedDemo();                          // or fill api.data() by hand
//   ovra::ApiClient client(api.baseAddress());
//   api.failNext(FakeFault::error("PIN_INVALID", 401));
//   ... QCoro::waitFor(repository.openSession(...)) ...
//   EXPECT_EQ(api.lastRequest().path, "/sessions");

#include "core/models/json.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QTcpSocket;

namespace ovra::test {

// One request as the server saw it. `path` is the part after "/api/staff/v1", still percent-encoded;
// `segments` are its pieces, decoded.
struct FakeRequest {
    QString method;
    QString path;
    QStringList segments;
    QUrlQuery query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray rawBody;
    Json body;  // null when the body is empty or not JSON

    [[nodiscard]] bool hasHeader(const QByteArray &name) const;
    [[nodiscard]] QByteArray header(const QByteArray &name) const;  // empty when absent
    [[nodiscard]] std::optional<QString> queryValue(const QString &key) const;
};

// A way for the next matching request to fail.
struct FakeFault {
    enum class Kind {
        ErrorEnvelope,     // {"error": {...}, "request_id"} with the given status
        Raw,               // the given status, content type and body bytes (HTML, empty, a bare list...)
        Hang,              // never answer: the client's time-out must end it
        DropBeforeAnswer,  // close the connection without doing anything
        DropAfterCommit,   // do the work (and keep the idempotency key), then cut the answer short
        CloseAfterCommit,  // do the work (and keep the idempotency key), then close before any byte of the answer
    };
    Kind kind = Kind::ErrorEnvelope;
    int status = 500;
    QString code;
    QString message;
    Json details;
    QByteArray body;
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;  // extra headers of a Raw answer (a redirect's Location)
    QString method;                                    // only requests with this method (empty: any)
    QString pathPrefix;                                // only requests whose path starts so (empty: any)

    static FakeFault error(QString code, int status, Json details = nullptr, QString message = {});
    static FakeFault raw(int status, QByteArray body, QByteArray contentType = "text/html");
    static FakeFault hang();
    static FakeFault dropBeforeAnswer();
    static FakeFault dropAfterCommit();
    static FakeFault closeAfterCommit();
    FakeFault on(QString method, QString pathPrefix) const;
};

struct FakeEmployee {
    QString id;
    QString name;
    QString pin;
    QString roleName = QStringLiteral("Cajero");
    QString roleColor = QStringLiteral("#4F7CAC");
    QStringList permissions;
    bool active = true;
    bool owner = false;
    int failedPins = 0;                      // wrong PINs in a row
    std::optional<QDateTime> lockedUntil{};  // set by the fifth wrong PIN in a row, for 300 s

    // "pos_cashier", "pos_supervisor" or the business's own role.
    QString roleKey = QStringLiteral("custom");
};

// Everything the fake server knows. Tests may read and change it between requests.
struct FakeData {
    Json business = Json::object();           // BusinessInfo wire form
    Json settings = Json::object();           // PosSettings wire form
    std::vector<Json> registers;              // {"id", "name", "code", "active"}
    std::map<QString, QString> pairingCodes;  // code -> register id ("" for none)
    std::map<QString, QString> devices;       // device secret -> register id ("" for none)
    std::vector<FakeEmployee> employees;
    std::map<QString, QString> sessions;  // staff token -> employee id
    QString ownerToken = QStringLiteral("owner-token");

    std::vector<Json> categories;
    std::vector<Json> products;
    std::vector<Json> services;
    std::vector<Json> professionals;
    std::vector<Json> customers;
    std::vector<Json> sales;
    std::vector<Json> shifts;
    std::vector<Json> creditAccounts;
    std::vector<Json> creditPayments;
    std::vector<Json> bankAccounts;
    std::vector<Json> attributes;
    std::vector<Json> appointments;
    std::vector<Json> payouts;
    std::vector<Json> audit;
    std::int64_t catalogVersion = 1;
    QString servicesVersion = QStringLiteral("s1");
    std::set<QString> idempotencyKeys;       // keys a test marks as already processed on every route
    std::set<QString> routeIdempotencyKeys;  // "METHOD path key" of every request the server carried out
    // The body each of those requests carried: a repeat under the same key with another body is refused
    // "IDEMPOTENCY_MISMATCH" (422), as a strict server refuses it.
    std::map<QString, Json> routeIdempotencyBodies;
    // The answer's data each of those requests got: a repeat refused "ALREADY_EXISTS" names it in its details (a
    // created product under "product", a member under "member", ...), as a conflict carries what it conflicts with.
    std::map<QString, Json> routeIdempotencyAnswers;
    int sequence = 0;

    // The QR payment road. A QR sale is paid after `qrPollsToPay` status requests, unless its total is below
    // `qrNeverPaidBelowMinor`: such a charge is never paid and expires after `qrShortExpirySeconds`.
    bool ovraPayAvailable = false;
    int qrPollsToPay = 3;
    std::int64_t qrNeverPaidBelowMinor = 0;
    int qrExpirySeconds = 600;
    int qrShortExpirySeconds = 45;
    std::map<QString, int> qrPollsLeft;  // sale id -> status requests until paid (-1: never)

    // The next fiscal receipt number of each type ("B01", "B02") that the server issues to an online sale asking
    // for one; a type without an entry gets no number (the sale keeps only its type).
    std::map<QString, std::int64_t> ncfNext;
    // Accounts of the business's books that a new transfer account can be made on.
    std::vector<Json> adoptableBankAccounts;

    // The sales the reports are worked out from: {"at", "order_number", "customer_name", "items" [{"name", "kind",
    // "qty", "gross_minor", "staff_id", "attribution"}], "total_minor", "tax_minor", "method", "cashier",
    // "tip_minor", "tip_staff_id"}.
    std::vector<Json> reportSales;
    // The demo's refused sale: a sale holding this product is first answered 503 (so the register keeps it in
    // its outbox) and refused "PRODUCT_NOT_FOUND" once the outbox sends it. Empty: no such product.
    QString refusedProductId;
    // Template roles whose saved copy was brought up to the template (the team page's upgrade).
    std::set<QString> upgradedRoles;

    // The stored fiscal receipt sequences ({"type", "prefix", "next", "max", "active", "expires_on"}).
    std::vector<Json> ncfSequences = {
        {{"type", "B02"}, {"prefix", "B02"}, {"next", 1}, {"max", 1000}, {"active", true}},
        {{"type", "B01"}, {"prefix", "B01"}, {"next", 1}, {"max", 500}, {"active", true}}};
    // The kind of each uploaded receipt file ("image/jpeg", "application/pdf") by the path the upload answered.
    std::map<QString, QString> uploadedMimes;
    // The uploaded logos by file name, served back at "<base>/files/logos/<name>".
    std::map<QString, QByteArray> logoFiles;

    // Where uploaded product photos are served ("<base address>/files/products/", the demo server sets it): each is
    // kept for the run by file name and its address is that base and the file. Unset: a made-up https address.
    std::optional<QString> productPhotoBase;
    std::map<QString, QByteArray> productPhotos;

    QString nextId(const QString &prefix);
    FakeEmployee *employee(const QString &id);
    Json *find(std::vector<Json> &list, const QString &id);
};

class FakeApi final : public QAbstractHttpServer {
    Q_OBJECT
public:
    // Listens on 127.0.0.1; port 0 picks a free one.
    explicit FakeApi(quint16 port = 0, QObject *parent = nullptr);
    ~FakeApi() override;

    [[nodiscard]] quint16 port() const { return port_; }
    [[nodiscard]] QString baseAddress() const;  // "http://127.0.0.1:<port>", without the API prefix

    FakeData &data() { return data_; }

    // A small business: two registers, staff with PINs, a catalog of a few dozen products and services,
    // customers. Returns a fresh pairing code for the first register.
    QString seedDemo();
    // The book accounts a new transfer account can be made on (the demo program's; tests add them when they want).
    void seedSettingsStaffDemo();

    // Shortcuts for tests that start past pairing or sign-in.
    QString addPairingCode(const QString &registerId);
    QString addDevice(const QString &registerId);   // gives the device secret
    QString addSession(const QString &employeeId);  // gives a staff token

    // The next `times` matching requests fail as `fault`; faults are used in the order given.
    void failNext(FakeFault fault, int times = 1);
    void clearFaults() { faults_.clear(); }
    // Closes every connection a hang fault is holding, without an answer: what a stopped server does at last.
    void dropHungConnections();

    // A fixed answer for every request to `method` + `path` (encoded path after the prefix), checked after
    // the credential checks and in place of the built-in handler.
    void respondWith(const QString &method, const QString &path, int status, Json envelope);

    [[nodiscard]] const std::vector<FakeRequest> &requests() const { return requests_; }
    [[nodiscard]] const FakeRequest &lastRequest() const;
    void clearRequests() { requests_.clear(); }

private:
    struct Answer {
        Answer(int s = 200, QByteArray b = {}, QByteArray type = "application/json",
               QList<std::pair<QByteArray, QByteArray>> extra = {})
            : status(s), body(std::move(b)), contentType(std::move(type)), headers(std::move(extra)) {}
        int status;
        QByteArray body;
        QByteArray contentType;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };
    struct Call;
    using Handler = std::function<Answer(Call &)>;
    enum class Guard { Open, Bearer, Device, Staff, Pos };
    struct Route {
        QString method;
        QStringList pattern;
        Guard guard;
        Handler handler;
    };

    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

    void addRoute(const QString &method, const QString &pattern, Guard guard, Handler handler);
    void installRoutes();

    // The routes, one group per resource (fake_api_<resource>.cpp).
    void installPairingRoutes();   // configuration, device pairing and unpairing
    void installSessionRoutes();   // roster, staff sign-in and approvals
    void installSetupRoutes();     // start-up data, settings, business, bank accounts, fiscal sequences
    void installShiftRoutes();     // the open shift, opening, cash movements, closing
    void installReportRoutes();    // the sales summary and staff pay reports
    void installSaleRoutes();      // sales, returns, voids, invoices, proofs, receipts
    void installCatalogRoutes();   // catalog, stock, products, attributes, categories
    void installServiceRoutes();   // services and appointments
    void installCustomerRoutes();  // customers and credit
    void installStaffRoutes();     // professionals, their payouts and audit
    void installTeamRoutes();      // team members and registers

    // The transfer accounts as the staff and money settings change them; installed first, so they answer first.
    void installSettingsStaffRoutes();
    // The fiscal receipt sequences (fake_api_settings_business.cpp), their demo data and their overview.
    void installSettingsBusinessRoutes();
    void seedSettingsBusinessDemo();
    Json ncfOverviewJson();

    // What several groups share.
    static Answer ok(const Json &data, int status = 200);
    Answer fail(int status, const char *code, Json details = nullptr);
    Json registerJson(const QString &id);
    Json *openShiftOf(const QString &registerId);
    // Checks an employee id and PIN in a request body; an answer when refused.
    std::optional<Answer> employeeAuth(const Json &body, FakeEmployee *&who);
    Json settingsSnapshot();
    // The "fiscal" object of a new sale: its type, and its number when the server issues one.
    Json fiscalFor(const Json &body);

    std::optional<Answer> checkGuard(Guard guard, Call &call);
    std::optional<FakeFault> takeFault(const FakeRequest &request);
    static void writeAnswer(QTcpSocket *socket, const Answer &answer);

    quint16 port_ = 0;
    FakeData data_;
    std::vector<Route> routes_;
    std::deque<FakeFault> faults_;
    std::map<QString, Answer> canned_;
    std::vector<FakeRequest> requests_;
    std::vector<QPointer<QTcpSocket>> hung_;
    int requestIds_ = 0;
};

// Appends `count` further customers (with purchase figures) to the book: the demo program's long list.
void addDemoCustomers(FakeData &d, int count);

// The demo as a colmado that sells products only (the demo program's default): no services, professionals,
// appointments or barber; tips off, as they go to the professionals of a sale's services; and a month of reports
// of products only, with nobody's payout.
void keepDemoToProducts(FakeData &d);

}  // namespace ovra::test
