/*
 * Carries out the register's requests to the server and turns the answers into model objects. A
 * typical method builds a route and a body, awaits `client_` and passes the JSON to a fromJson;
 * failures arrive as ApiException. Creates and other writes that may be repeated carry an
 * idempotency key, and many of them treat a refusal saying the key was already used as the success
 * of an earlier send. `submit` sends stored outbox payloads through the same routes, and the
 * catalog and stock answers are parsed on a worker thread. The methods share no state but
 * `client_`.
 */
#include "core/data/pos_repository.h"

#include "core/data/catalog_answer.h"
#include "core/money/denominations.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <exception>
#include <memory>

namespace ovra {
namespace {

// Joins the parts exactly as given and escapes nothing, so a caller must pass each id through
// pathId first. Otherwise a slash or question mark in an id would change the route.
QString path(const QString &a, const QString &b, const QString &c = {}, const QString &d = {}, const QString &e = {}) {
    return a + b + c + d + e;
}

// The object under `key` when it is one, else the whole data.
Json inner(const Json &data, const char *key) {
    // Lets one reader accept both forms of an answer: {"sale": {...}} and the bare sale give the
    // same object. The result is a copy, so it stays valid when `data` was a temporary, as in
    // updateStaff.
    const Json &v = rules::field(data, key);
    return v.is_object() ? v : data;
}

// The object under `key` when it is one, else an empty object.
// A payload member used as an idempotency key: its text, or nothing when it holds none.
std::optional<QString> keyOf(const Json &payload, const char *key) {
    const Json &v = rules::field(payload, key);
    // An empty key is no key: the write is sent without one.
    if (v.is_string()) return v.get_ref<const std::string &>().empty() ? std::nullopt : std::optional(toQString(v));
    // Numeric ids are keyed by their text form. A null, boolean, list or object gives no key, and
    // such a write is sent without protection against being carried out twice.
    if (v.is_number()) return jsonTextForm(v);
    return std::nullopt;
}

// A record's own id as the idempotency key; an empty id is no key.
std::optional<QString> keyText(const QString &id) {
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// The bytes travel as base64 text inside the JSON, which makes them a third larger: 300,000 bytes
// become 400,000 characters.
Json uploadBody(const QByteArray &bytes, const QString &mime) {
    return Json{{"data_base64", bytes.toBase64().toStdString()}, {"mimetype", mime.toStdString()}};
}

std::vector<QString> warningsOf(const Json &data) {
    return readStrings(rules::field(data, "warnings"));
}

// Reads the list leniently, so that one odd element does not fail the whole answer. An absent or
// non-list member leaves the list empty, and denominationsOrDefault then decides what the caller
// gets.
std::vector<std::int64_t> denominationsOf(const Json &data) {
    std::vector<std::int64_t> list;
    const Json &raw = rules::field(data, "denominations");
    if (raw.is_array()) {
        for (const auto &item : raw) {
            if (item.is_number_integer()) {
                list.push_back(item.get<std::int64_t>());
            } else if (item.is_number()) {
                // Reals are cut toward zero, so 200.9 counts as 200.
                list.push_back(static_cast<std::int64_t>(std::trunc(item.get<double>())));
            } else {
                bool ok = false;
                const auto n = jsonTextForm(item).toLongLong(&ok);
                // An element whose text is not a whole number is kept as 0 and not dropped here;
                // the list handed on may therefore hold zeros.
                list.push_back(ok ? n : 0);
            }
        }
    }
    return denominationsOrDefault(list);
}

// One or two query values.
GetOptions queryOf(const QString &k1, const QString &v1, const QString &k2 = {}, const QString &v2 = {}) {
    // The second pair is left out by its name, not by its value, so a named parameter with an
    // empty value is still sent.
    QueryParams query;
    query.emplace_back(k1, v1);
    if (!k2.isEmpty()) query.emplace_back(k2, v2);
    GetOptions options;
    options.query = std::move(query);
    return options;
}

ClosedShift readClosedShift(const Json &data) {
    const Json &shift = rules::field(data, "shift");
    // A close without a shift object cannot be shown to the cashier, so it is raised as an
    // ApiException. Its status is 200 because the request itself may well have succeeded. A
    // missing summary is tolerated and read from an empty object.
    if (!shift.is_object()) {
        throw ApiException(QStringLiteral("INVALID_RESPONSE"),
                           QStringLiteral("The server returned something unexpected."), 200);
    }
    return ClosedShift{Shift::fromJson(shift), ShiftSummary::fromJson(rules::objectOrEmpty(data, "summary"))};
}

// A keyed write refused because the server already carried it out: an earlier send under the same key whose
// answer never arrived. It stands for the write's success.
bool alreadyRecorded(const ApiException &error, const std::optional<QString> &key) {
    // The key is part of the test: without one, ALREADY_EXISTS is a genuine conflict with some
    // other record and must stay an error.
    return key && error.code() == QLatin1String("ALREADY_EXISTS");
}

// The object a refusal names under `name` (as a conflict carries what it conflicts with), when it names one.
std::optional<Json> namedIn(const ApiException &error, const char *name) {
    const Json value = error.detail(name);
    if (!value.is_object()) return std::nullopt;
    return value;
}

// A create already carried out under its key gives the answer the refusal names: its details, when they hold the
// created record under `name`. Any other failure is passed on.
Json recordedAnswer(const ApiException &error, const std::optional<QString> &key, const char *name) {
    // Both conditions are needed, since a conflict that names no record leaves nothing to build
    // the answer from. The complete details are given back, not just the record, so that callers
    // can also read what stands beside it, such as the warnings in voidPayout.
    if (!alreadyRecorded(error, key) || !namedIn(error, name)) throw error;
    return error.details();
}

// The payout with this id among those a staff detail lists.
std::optional<StaffPayout> payoutIn(const StaffReportDetail &detail, const QString &id) {
    // The payouts of the period come first, then the overlapping ones. The match is returned as a
    // copy and does not depend on `detail` afterwards.
    for (const auto &p : detail.payouts)
        if (p.id == id) return p;
    for (const auto &p : detail.overlappingPayouts)
        if (p.id == id) return p;
    return std::nullopt;
}

// Converts to UTC before formatting, so the register's time zone does not shift the moment: 14:30
// at four hours behind UTC is written as 18:30:00.000Z.
QString utcText(const QDateTime &time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

}  // namespace

// Gives code outside this file's unnamed namespace the same rule for unwrapping a sale that the
// methods here use.
Json PosRepository::readSaleOf(const Json &data) {
    return inner(data, "sale");
}

// ---------------------------------------------------------------------------------------------------------
// Sales, returns, proofs, approvals, outbox routes

QCoro::Task<std::vector<SaleSummary>> PosRepository::listSales(QString search, QString shiftId) {
    // The shift is always part of the query, while the search is added only when it has text. Like
    // the other coroutines here, this one takes its arguments by value: it may resume after the
    // caller's own strings are gone.
    QueryParams query{{QStringLiteral("shift_id"), shiftId}};
    if (!search.isEmpty()) query.emplace_back(QStringLiteral("q"), search);
    const Json list = co_await client_.getList(QStringLiteral("/pos/sales"), query);
    co_return readList(list, [](const Json &j) { return SaleSummary::fromJson(j); });
}

// Reads the answer as the sale itself, without unwrapping. keyedSaleWrite also relies on it to
// fetch the current sale when a refusal does not name one.
QCoro::Task<Sale> PosRepository::getSale(QString saleId) {
    co_return Sale::fromJson(co_await client_.getMap(path(QStringLiteral("/pos/sales/"), pathId(saleId))));
}

// A keyed write on one sale (`action` after the sale's path) that answers with the sale. "Already recorded" under
// the same key is success: the sale the refusal names, or the sale as the server has it now.
QCoro::Task<Sale> PosRepository::keyedSaleWrite(QString saleId, QString action, std::optional<Json> body,
                                                std::optional<QString> key) {
    RequestOptions options;
    options.body = std::move(body);
    // Copied, not moved, because the handler below still needs the key to tell a repeat from a
    // conflict.
    options.idempotencyKey = key;
    std::optional<Json> data;
    // The refusal is kept for after the handler, because co_await is not allowed inside a catch
    // block and the last resort below has to await getSale.
    std::optional<ApiException> done;
    try {
        data =
            co_await client_.postMap(path(QStringLiteral("/pos/sales/"), pathId(saleId), action), std::move(options));
    } catch (const ApiException &e) {
        if (!alreadyRecorded(e, key)) throw;
        done = e;
    }
    // From here exactly one of `data` and `done` is set, as any other failure has already been
    // thrown on. That is what makes the dereference of `done` valid.
    if (data) co_return Sale::fromJson(readSaleOf(*data));
    if (const auto named = namedIn(*done, "sale")) co_return Sale::fromJson(*named);
    // Reached when the earlier send succeeded but the refusal carries no sale. This is one more
    // request, and its own failure reaches the caller.
    co_return co_await getSale(saleId);
}

// Uses the refund's own id as the key, so sending the same request again cannot refund twice under
// a new key. This is not a coroutine: it returns the task of keyedSaleWrite, which owns its
// arguments.
QCoro::Task<Sale> PosRepository::returnSale(QString saleId, SaleReturnRequest request) {
    return keyedSaleWrite(std::move(saleId), QStringLiteral("/returns"), request.toJson(), keyText(request.refundId));
}

// Keyed by the refund id like returnSale, and differs from it only in the action and the request
// type.
QCoro::Task<Sale> PosRepository::voidSale(QString saleId, SaleVoidRequest request) {
    return keyedSaleWrite(std::move(saleId), QStringLiteral("/void"), request.toJson(), keyText(request.refundId));
}

QCoro::Task<Sale> PosRepository::invoiceSale(QString saleId, SaleInvoiceRequest request,
                                             std::optional<QString> idempotencyKey) {
    return keyedSaleWrite(std::move(saleId), QStringLiteral("/invoice"), request.toJson(), std::move(idempotencyKey));
}

// Sends no body. Without a key from the caller, an "already exists" refusal is passed on as an
// error and not taken as done.
QCoro::Task<Sale> PosRepository::cancelPayment(QString saleId, std::optional<QString> idempotencyKey) {
    return keyedSaleWrite(std::move(saleId), QStringLiteral("/cancel-payment"), std::nullopt,
                          std::move(idempotencyKey));
}

QCoro::Task<CorrectedSale> PosRepository::correctLineStaff(QString saleId, QString lineId, QString reason,
                                                           std::optional<QString> staffId) {
    // Without a staff member, "staff_id" is sent as null and not left out, so the request always
    // states whom the line belongs to.
    const Json body{{"staff_id", toJson(staffId)}, {"reason", toJson(reason)}};
    const Json data =
        co_await client_.patchMap(path(QStringLiteral("/pos/sales/"), pathId(saleId), QStringLiteral("/lines/"),
                                       pathId(lineId), QStringLiteral("/staff")),
                                  body);
    CorrectedSale out{Sale::fromJson(readSaleOf(data)), {}};
    // Merges the warnings of the answer and of the sale, keeping the first of each: A, B from the
    // answer and B, C from the sale give A, B, C. The search is linear, which suits short lists.
    auto add = [&out](const QString &w) {
        if (std::find(out.warnings.begin(), out.warnings.end(), w) == out.warnings.end()) out.warnings.push_back(w);
    };
    for (const auto &w : warningsOf(data)) add(w);
    for (const auto &w : out.sale.warnings) add(w);
    co_return out;
}

QCoro::Task<ProofLink> PosRepository::proofLink(QString saleId, QString paymentId) {
    co_return ProofLink::fromJson(
        co_await client_.getMap(path(QStringLiteral("/pos/sales/"), pathId(saleId), QStringLiteral("/payments/"),
                                     pathId(paymentId), QStringLiteral("/proof"))));
}

QCoro::Task<UploadedReceipt> PosRepository::uploadReceipt(QByteArray bytes, QString mime) {
    RequestOptions options2;
    options2.body = uploadBody(bytes, mime);
    const Json data = co_await client_.postMap(QStringLiteral("/pos/receipts"), std::move(options2));
    // When the answer does not repeat the type, the one that was sent is used. A missing path
    // becomes an empty text and does not raise an error here.
    co_return UploadedReceipt{readString(rules::field(data, "mime")).value_or(mime),
                              readString(rules::field(data, "path")).value_or(QString())};
}

QCoro::Task<Sale> PosRepository::attachProof(QString saleId, QString paymentId, QString proofPath) {
    const QString route = path(QStringLiteral("/pos/sales/"), pathId(saleId), QStringLiteral("/payments/"),
                               pathId(paymentId), QStringLiteral("/proof"));
    // The proof is attached by the path that uploadReceipt returned, so the upload has to be
    // finished first.
    Json body = Json::object();
    body["proof_path"] = toJson(proofPath);
    const Json data = co_await client_.putMap(route, std::move(body));
    co_return Sale::fromJson(readSaleOf(data));
}

QCoro::Task<Approval> PosRepository::createApproval(QString action, std::vector<QString> actions,
                                                    std::optional<Json> context, QString employeeId, QString pin) {
    Json body{{"employee_id", toJson(employeeId)}, {"pin", toJson(pin)}, {"action", toJson(action)}};
    // The list is sent only when it holds more than one action, because "action" is always there:
    // a list with one entry leaves the body with "action" alone.
    if (actions.size() > 1) body["actions"] = toJson(actions);
    if (context) body["context"] = *context;
    RequestOptions options3;
    options3.body = std::move(body);
    co_return Approval::fromJson(co_await client_.postMap(QStringLiteral("/pos/approvals"), std::move(options3)));
}

// Turns a stored outbox entry into its request. Ids that belong in the route are taken out of the
// body, and the idempotency key comes from the payload, so each new attempt at the same entry goes
// out under the same key.
QCoro::Task<Json> PosRepository::submit(OutboxKind kind, Json payload) {
    // Everything is worked out before the request is sent, so the stored payload itself stays unchanged.
    QString route;
    // Works on a copy: the cases below erase members from `body` while route and key are still
    // read from `payload`. A payload that is not an object is sent as an empty one.
    Json body = payload.is_object() ? payload : Json::object();
    std::optional<QString> key;
    switch (kind) {
        case OutboxKind::shiftOpen:
            route = QStringLiteral("/pos/shifts");
            // The shift's own id is the key and also stays in the body, unlike the route ids that
            // other cases remove.
            key = keyOf(payload, "id");
            break;
        case OutboxKind::cashMovement:
            route = path(QStringLiteral("/pos/shifts/"), pathId(jsonTextForm(rules::field(payload, "shift_id"))),
                         QStringLiteral("/cash-movements"));
            body.erase("shift_id");
            key = keyOf(payload, "id");
            break;
        case OutboxKind::saleCreate:
            route = QStringLiteral("/pos/sales");
            // Members whose name starts with an underscore are not sent. erase returns the next
            // position, so the iterator moves on by itself only when nothing was erased; doing
            // both would skip a member.
            for (auto it = body.begin(); it != body.end();) {
                if (it.key().starts_with('_')) {
                    it = body.erase(it);
                } else {
                    ++it;
                }
            }
            key = keyOf(payload, "client_sale_id");
            break;
        case OutboxKind::refundCreate:
            // Only the exact text "void" selects the void route; any other kind, or none, is sent
            // as a return. Both "kind" and "sale_id" are erased below, since the route already
            // says what they hold.
            route = path(
                QStringLiteral("/pos/sales/"), pathId(jsonTextForm(rules::field(payload, "sale_id"))),
                rules::field(payload, "kind") == Json("void") ? QStringLiteral("/void") : QStringLiteral("/returns"));
            body.erase("sale_id");
            body.erase("kind");
            key = keyOf(payload, "refund_id");
            break;
        case OutboxKind::shiftClose: {
            const QString shiftId = jsonTextForm(rules::field(payload, "shift_id"));
            route = path(QStringLiteral("/pos/shifts/"), pathId(shiftId), QStringLiteral("/close"));
            body.erase("shift_id");
            // A shift is closed once, so its id serves as the key. closeShift uses the same one,
            // and a close sent directly and one sent from the outbox are therefore seen as the
            // same write.
            key = shiftId;
            break;
        }
        case OutboxKind::creditPaymentCreate:
            route = QStringLiteral("/pos/credit/payments");
            key = keyOf(payload, "id");
            break;
        case OutboxKind::proofAttach:
            // A proof needs an upload and an attachment, not one request, so it leaves here with
            // its own sequence. Moving the payload is fine because nothing after this line uses
            // it.
            co_return co_await submitProof(std::move(payload));
    }
    RequestOptions options;
    options.body = std::move(body);
    options.idempotencyKey = key;
    // Refusals are not translated here, unlike in the keyed methods: an ALREADY_EXISTS answer
    // reaches the caller as an ApiException.
    co_return co_await client_.postMap(route, std::move(options));
}

// Reads the local file, uploads it, attaches the uploaded path to the payment and only then
// deletes the file. The order matters, because the file is the only source for another attempt.
QCoro::Task<Json> PosRepository::submitProof(Json payload) {
    const QString file = jsonTextForm(rules::field(payload, "file"));
    QFile local(file);
    // A missing file is not an error, since a finished run deletes it. The answer then is
    // {"skipped": true}, which lets the caller tell it from a proof that was attached now.
    if (!local.exists()) {
        Json skipped = Json::object();
        skipped["skipped"] = true;
        co_return skipped;
    }
    // A file that exists but cannot be read raises a runtime_error and not an ApiException, so
    // handlers for server refusals do not catch it.
    if (!local.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Could not read the proof file " + file.toStdString() + ": " +
                                 local.errorString().toStdString());
    }
    const QByteArray bytes = local.readAll();
    // Closed before the requests, so the file is not held open while they wait and can be deleted
    // at the end.
    local.close();
    const QString mime = readString(rules::field(payload, "mime")).value_or(QStringLiteral("image/jpeg"));
    const UploadedReceipt uploaded = co_await uploadReceipt(bytes, mime);
    const Sale sale = co_await attachProof(jsonTextForm(rules::field(payload, "sale_id")),
                                           jsonTextForm(rules::field(payload, "payment_id")), uploaded.path);
    // Reached only when both requests succeeded. If either throws, the file stays, and the next
    // attempt uploads it again from the start.
    QFile::remove(file);
    Json done = Json::object();
    // The answer holds just the sale's id, not the whole sale that attachProof returned.
    done["id"] = toJson(sale.id);
    co_return done;
}

// ---------------------------------------------------------------------------------------------------------
// Start-up, pairing, sessions, shifts, roster

QCoro::Task<Bootstrap> PosRepository::bootstrap() {
    co_return Bootstrap::fromJson(co_await client_.getMap(QStringLiteral("/pos/bootstrap")));
}

QCoro::Task<StaffSession> PosRepository::openSession(QString employeeId, QString pin) {
    const Json body{{"employee_id", toJson(employeeId)}, {"pin", toJson(pin)}};
    RequestOptions options4;
    options4.body = body;
    options4.pos = false;
    co_return StaffSession::fromJson(co_await client_.postMap(QStringLiteral("/sessions"), std::move(options4)));
}

QCoro::Task<> PosRepository::closeSession() {
    co_await client_.del(QStringLiteral("/sessions/current"), false);
}

QCoro::Task<PairResult> PosRepository::pair(QString code, std::optional<QString> platform) {
    Json body{{"code", toJson(code)}};
    // An unknown platform is left out of the body and not sent as null.
    if (platform) body["platform"] = toJson(*platform);
    RequestOptions options103;
    options103.body = body;
    options103.device = false;
    options103.pos = false;
    co_return PairResult::fromJson(co_await client_.postMap(QStringLiteral("/devices/pair"), std::move(options103)));
}

QCoro::Task<std::vector<PairBusiness>> PosRepository::pairBusinesses(QString ownerToken) {
    RequestOptions options104;
    options104.bearer = ownerToken;
    options104.device = false;
    options104.pos = false;
    const Json data = co_await client_.request(
        QStringLiteral("GET"), QStringLiteral("/devices/pair-with-account/businesses"), std::move(options104));
    // Accepts a bare list as well as one under "businesses". That is why the plain request is used
    // here and not a call that expects one certain shape.
    const Json &list = data.is_array() ? data : rules::field(data, "businesses");
    co_return readList(list, [](const Json &j) { return PairBusiness::fromJson(j); });
}

QCoro::Task<PairResult> PosRepository::pairWithAccount(QString ownerToken, QString businessId, QString deviceName,
                                                       std::optional<QString> platform,
                                                       std::optional<QString> registerId,
                                                       std::optional<QString> registerName) {
    Json body{{"business_id", toJson(businessId)}, {"device_name", toJson(deviceName)}};
    if (platform) body["platform"] = toJson(*platform);
    // Always written, as null when no register was chosen, whereas the platform and the register's
    // name are left out when absent. The server can thus see that no existing register was picked.
    body["register_id"] = toJson(registerId);
    if (registerName) body["register_name"] = toJson(*registerName);
    RequestOptions options105;
    options105.bearer = ownerToken;
    options105.body = std::move(body);
    options105.device = false;
    options105.pos = false;
    co_return PairResult::fromJson(
        co_await client_.postMap(QStringLiteral("/devices/pair-with-account"), std::move(options105)));
}

QCoro::Task<> PosRepository::unpairDevice(QString employeeId, QString pin) {
    const Json body{{"employee_id", toJson(employeeId)}, {"pin", toJson(pin)}};
    RequestOptions options106;
    options106.body = body;
    options106.pos = false;
    co_await client_.request(QStringLiteral("POST"), QStringLiteral("/devices/current/unpair"), std::move(options106));
}

QCoro::Task<Roster> PosRepository::roster() {
    GetOptions options5;
    options5.pos = false;
    co_return Roster::fromJson(co_await client_.getMap(QStringLiteral("/roster"), std::move(options5)));
}

QCoro::Task<std::optional<Shift>> PosRepository::currentShift() {
    const Json data = co_await client_.request(QStringLiteral("GET"), QStringLiteral("/pos/shifts/current"));
    // Any answer that is not an object, such as null, means there is no current shift. It is a
    // normal result and not a failure, so callers must handle none.
    if (!data.is_object()) co_return std::nullopt;
    co_return Shift::fromJson(data);
}

QCoro::Task<ClosedShift> PosRepository::closeShift(QString shiftId, Json body) {
    const QString route = path(QStringLiteral("/pos/shifts/"), pathId(shiftId), QStringLiteral("/close"));
    RequestOptions options;
    options.body = std::move(body);
    // The shift's id is the key, as in the outbox's shiftClose, so repeating a close after a lost
    // answer is recognised as the same one.
    options.idempotencyKey = shiftId;
    std::optional<Json> data;
    try {
        data = co_await client_.postMap(route, std::move(options));
    } catch (const ApiException &e) {
        // Already closed under this key: the closed shift the refusal names, if it names one (no request gives a
        // closed shift back; without one the refusal reaches the caller).
        if (!alreadyRecorded(e, shiftId) || !namedIn(e, "shift")) throw;
        // The details are read like a normal answer. namedIn has already found the shift in them,
        // so readClosedShift will not refuse them; a summary they lack reads as an empty one.
        data = e.details();
    }
    co_return readClosedShift(*data);
}

QCoro::Task<TodayReport> PosRepository::reportRange(QString from, QString to) {
    const GetOptions options = queryOf(QStringLiteral("from"), from, QStringLiteral("to"), to);
    co_return TodayReport::fromJson(co_await client_.getMap(QStringLiteral("/pos/reports"), options));
}

// ---------------------------------------------------------------------------------------------------------
// Catalog, stock, services, appointments

namespace {

// Reads a large answer on a thread of its own with `reader` (readCatalogAnswer, readStockAnswer): reading it on the UI
// thread would hold it for up to seconds. The body is moved there and back, never copied. Nothing when `reader` gives
// nothing; the body is then handed back in `answer`.
template <typename Reader>
auto readAway(HttpResult &answer, Reader reader) -> QCoro::Task<std::invoke_result_t<Reader &, int, QByteArray &>> {
    using Read = std::invoke_result_t<Reader &, int, QByteArray &>;
    // Everything the worker touches lives here and is shared with it. If the waiting coroutine is
    // destroyed early, the worker's own pointer keeps the data alive until it has finished.
    struct Reading {
        int status = 0;
        QByteArray body;
        Read read;
        std::exception_ptr error;
    };
    auto reading = std::make_shared<Reading>();
    // `answer` is a reference, so it must live until this task is done; both callers await the
    // task at once on a local variable.
    reading->status = answer.status;
    // From here until the hand-back below, the body in `answer` is empty and must not be read.
    reading->body = std::move(answer.body);
    QFuture<void> done = QtConcurrent::run([reading, reader] {
        // Exceptions are caught on the worker and carried over by hand. Left to QtConcurrent, one
        // not derived from QException would arrive as QUnhandledException, and callers could no
        // longer catch it by its own type.
        try {
            reading->read = reader(reading->status, reading->body);
        } catch (...) {
            reading->error = std::current_exception();
        }
    });
    // The coroutine touches `reading` again only after the worker is done, so the two never use it
    // at the same time and no lock is needed.
    co_await done;
    // When the reader threw, the error is passed on before the body is handed back; `answer` then
    // holds no body to read a second time.
    if (reading->error) std::rethrow_exception(reading->error);
    answer.body = std::move(reading->body);
    co_return std::move(reading->read);
}

}  // namespace

QCoro::Task<CatalogDelta> PosRepository::catalog(std::optional<std::int64_t> sinceVersion) {
    GetOptions options;
    // Without a known version the parameter is left out entirely, so the request does not name any
    // version to start from.
    if (sinceVersion) options.query = QueryParams{{QStringLiteral("since_version"), QString::number(*sinceVersion)}};
    // getAnswer gives the status and the unread body, which leaves the parsing to the worker. A
    // call that decodes the answer itself would do that work before readAway could move it off
    // this thread.
    HttpResult answer = co_await client_.getAnswer(QStringLiteral("/pos/catalog"), options);
    std::optional<CatalogDelta> delta = co_await readAway(answer, readCatalogAnswer);
    // An empty result means "not a plain success", not an empty catalog: a success without changes
    // still gives a delta.
    if (delta) co_return std::move(*delta);
    // Not a plain success: read as every other answer, which raises what it stands for.
    co_return CatalogDelta::fromJson(asMap(client_.read(answer)));
}

QCoro::Task<std::vector<StockItem>> PosRepository::stock(std::optional<QDateTime> since) {
    GetOptions options;
    if (since) options.query = QueryParams{{QStringLiteral("since"), utcText(*since)}};
    // A first refresh, or one after a bulk change, holds every tracked product: read as the catalog is.
    HttpResult answer = co_await client_.getAnswer(QStringLiteral("/pos/stock"), options);
    std::optional<std::vector<StockItem>> items = co_await readAway(answer, readStockAnswer);
    // As in catalog, an empty list is a valid result and is returned here. Only a missing one goes
    // on to the general reading below.
    if (items) co_return std::move(*items);
    const Json data = asMap(client_.read(answer));
    co_return readList(rules::field(data, "items"), [](const Json &j) { return StockItem::fromJson(j); });
}

QCoro::Task<ServicesCatalog> PosRepository::services() {
    co_return ServicesCatalog::fromJson(co_await client_.getMap(QStringLiteral("/pos/services")));
}

QCoro::Task<PosService> PosRepository::createService(Json body) {
    // The key is read before the body is moved into the options; afterwards `body` must not be
    // relied on.
    const auto key = keyOf(body, "id");
    RequestOptions options6;
    options6.body = std::move(body);
    options6.idempotencyKey = key;
    Json data;
    try {
        data = co_await client_.postMap(QStringLiteral("/pos/services"), std::move(options6));
    } catch (const ApiException &e) {
        // A repeat continues with the refusal's details as if they were the answer. No request is
        // needed for that, so it can be done inside the handler.
        data = recordedAnswer(e, key, "service");
    }
    co_return PosService::fromJson(inner(data, "service"));
}

QCoro::Task<PosService> PosRepository::updateService(QString serviceId, Json changes) {
    const Json data =
        co_await client_.patchMap(path(QStringLiteral("/pos/services/"), pathId(serviceId)), std::move(changes));
    co_return PosService::fromJson(inner(data, "service"));
}

QCoro::Task<std::int64_t> PosRepository::deleteProduct(QString productId) {
    const Json data = co_await client_.deleteMap(path(QStringLiteral("/pos/products/"), pathId(productId)));
    const Json &version = rules::field(data, "catalog_version");
    // Gives the catalog version after the deletion. A whole number is taken as it is, a real one
    // is cut (12.0 gives 12), and 0 stands for an answer without a usable version.
    if (version.is_number_integer()) co_return version.get<std::int64_t>();
    if (version.is_number()) co_return static_cast<std::int64_t>(std::trunc(version.get<double>()));
    co_return 0;
}

QCoro::Task<QString> PosRepository::uploadProductPhoto(QByteArray jpeg) {
    RequestOptions options107;
    options107.body = uploadBody(jpeg, QStringLiteral("image/jpeg"));
    const Json data = co_await client_.postMap(QStringLiteral("/pos/products/photo"), std::move(options107));
    co_return rules::requiredText(data, "url");
}

QCoro::Task<> PosRepository::patchStock(QString productId, std::int64_t stock, std::optional<QString> variantId) {
    Json body = Json::object();
    // The variant is named only when there is one; otherwise the body holds the stock alone and
    // the change concerns the product in the route.
    if (variantId) body["variant_id"] = toJson(*variantId);
    body["stock"] = stock;
    co_await client_.patchMap(path(QStringLiteral("/pos/products/"), pathId(productId), QStringLiteral("/stock")),
                              std::move(body));
}

QCoro::Task<std::vector<TodayAppointment>> PosRepository::appointments(QString date) {
    RequestOptions options;
    options.query = queryOf(QStringLiteral("date"), date).query;
    const Json data = co_await client_.request(QStringLiteral("GET"), QStringLiteral("/pos/appointments"), options);
    // Stays empty when the answer is neither a list nor an object, so an unexpected shape shows no
    // appointments and does not fail.
    Json list = Json::array();
    if (data.is_array()) {
        list = data;
    } else if (data.is_object()) {
        // In an object, a list under "appointments" wins; "items" is looked at only when that is
        // missing or not a list. The bare list was handled above.
        list = rules::field(data, "appointments").is_array() ? rules::field(data, "appointments")
                                                             : rules::field(data, "items");
    }
    co_return readList(list, [](const Json &j) { return TodayAppointment::fromJson(j); });
}

// ---------------------------------------------------------------------------------------------------------
// Customers and credit accounts

QCoro::Task<CreditAccountsPage> PosRepository::creditAccounts(QString filter) {
    const GetOptions options = queryOf(QStringLiteral("filter"), filter);
    co_return CreditAccountsPage::fromJson(co_await client_.getMap(QStringLiteral("/pos/credit/accounts"), options));
}

QCoro::Task<std::optional<CreditAccount>> PosRepository::creditAccount(QString customerId) {
    const QString route = path(QStringLiteral("/pos/credit/accounts/"), pathId(customerId));
    std::optional<Json> data;
    try {
        data = co_await client_.getMap(route);
    } catch (const ApiException &e) {
        // A customer without a credit account is an ordinary case, so these three signs of "not
        // found" become none. Everything else, such as a refused permission or a lost connection,
        // is still thrown, so the caller never mistakes it for a missing account.
        if (e.status() == 404 || e.code() == QLatin1String("NOT_FOUND") ||
            e.code() == QLatin1String("CREDIT_NO_ACCOUNT")) {
            data.reset();
        } else {
            throw;
        }
    }
    if (!data) co_return std::nullopt;
    co_return CreditAccount::fromJson(*data);
}

QCoro::Task<CreditAccount> PosRepository::saveCreditAccount(QString customerId, Json body) {
    co_return CreditAccount::fromJson(
        co_await client_.putMap(path(QStringLiteral("/pos/credit/accounts/"), pathId(customerId)), std::move(body)));
}

QCoro::Task<CreditPaymentResult> PosRepository::createCreditPayment(Json body) {
    const auto key = keyOf(body, "id");
    // Kept before the body is moved away, because the account may have to be fetched by this
    // customer at the end.
    const QString holder = jsonTextForm(rules::field(body, "client_id"));
    RequestOptions options7;
    options7.body = std::move(body);
    options7.idempotencyKey = key;
    std::optional<Json> data;
    // Holds the refusal past the handler, since the steps for a repeated payment await further
    // requests, which a catch block does not allow.
    std::optional<ApiException> done;
    try {
        data = co_await client_.postMap(QStringLiteral("/pos/credit/payments"), std::move(options7));
    } catch (const ApiException &e) {
        if (!alreadyRecorded(e, key)) throw;
        done = e;
    }
    if (data) co_return CreditPaymentResult::fromJson(*data);

    // Already recorded: the payment and the account after it, as the refusal names them or as the server gives
    // them now.
    CreditPaymentResult result;
    // Each part is looked up by itself, so a refusal that names only one of them saves the request
    // for that one and only the other is fetched.
    const std::optional<Json> payment = namedIn(*done, "payment");
    const std::optional<Json> account = namedIn(*done, "account");
    if (payment) {
        result.payment = CreditPayment::fromJson(*payment);
    } else {
        // The key was taken from the body's "id", so it is also the payment's id. It is certainly
        // set here, as alreadyRecorded is false without one.
        result.payment = co_await creditPayment(*key);
    }
    // A QR payment's charge, when the refusal names it: the customer still has it to pay.
    if (const std::optional<Json> charge = namedIn(*done, "ovra_pay"))
        result.ovraPay = CreditOvraPay::fromJson(*charge);
    if (account) {
        result.account = CreditAccount::fromJson(*account);
        co_return result;
    }
    // The customer comes from the request when it named one, else from the recorded payment.
    const QString accountOf = holder.isEmpty() ? result.payment.clientId : holder;
    std::optional<CreditAccount> fetched;
    if (!accountOf.isEmpty()) fetched = co_await creditAccount(accountOf);
    // Without the account the result would be incomplete, so the original refusal is raised again.
    // The caller sees the conflict, although the payment itself is recorded.
    if (!fetched) throw *done;
    result.account = *fetched;
    co_return result;
}

QCoro::Task<CreditPayment> PosRepository::creditPayment(QString paymentId) {
    co_return CreditPayment::fromJson(
        co_await client_.getMap(path(QStringLiteral("/pos/credit/payments/"), pathId(paymentId))));
}

QCoro::Task<CreditPayment> PosRepository::cancelCreditPayment(QString paymentId) {
    co_return CreditPayment::fromJson(co_await client_.postMap(
        path(QStringLiteral("/pos/credit/payments/"), pathId(paymentId), QStringLiteral("/cancel"))));
}

QCoro::Task<std::vector<PosCustomer>> PosRepository::searchCustomers(QString search) {
    const auto query = queryOf(QStringLiteral("q"), search).query;
    const Json list = co_await client_.getList(QStringLiteral("/pos/customers"), query);
    co_return readList(list, [](const Json &j) { return PosCustomer::fromJson(j); });
}

QCoro::Task<PosCustomer> PosRepository::createCustomer(NewCustomer customer) {
    const Json body = customer.toJson();
    // The record's own id is the key. A repeat is not translated here, so its refusal goes to the
    // caller as an ApiException.
    const auto key = keyText(customer.id);
    RequestOptions options8;
    options8.body = body;
    options8.idempotencyKey = key;
    co_return PosCustomer::fromJson(co_await client_.postMap(QStringLiteral("/pos/customers"), std::move(options8)));
}

// ---------------------------------------------------------------------------------------------------------
// Business set-up, staff, staff reports

QCoro::Task<PosSettingsSnapshot> PosRepository::settings() {
    co_return PosSettingsSnapshot::fromJson(co_await client_.getMap(QStringLiteral("/pos/settings")));
}

QCoro::Task<PosSettingsSnapshot> PosRepository::updateSettings(PosSettingsChanges changes) {
    const Json body = changes.toJson();
    co_return PosSettingsSnapshot::fromJson(co_await client_.patchMap(QStringLiteral("/pos/settings"), body));
}

QCoro::Task<BusinessInfo> PosRepository::business() {
    // The business is read only from its wrapper. If that is missing, the fields are read from an
    // empty object and not from the surrounding answer, which differs from what inner does.
    co_return BusinessInfo::fromJson(
        rules::objectOrEmpty(co_await client_.getMap(QStringLiteral("/pos/business")), "business"));
}

QCoro::Task<BusinessInfo> PosRepository::updateBusiness(BusinessChanges changes) {
    const Json body = changes.toJson();
    co_return BusinessInfo::fromJson(
        rules::objectOrEmpty(co_await client_.patchMap(QStringLiteral("/pos/business"), body), "business"));
}

QCoro::Task<QString> PosRepository::uploadBusinessLogo(QByteArray jpeg) {
    RequestOptions options108;
    options108.body = uploadBody(jpeg, QStringLiteral("image/jpeg"));
    const Json data = co_await client_.postMap(QStringLiteral("/pos/business/logo"), std::move(options108));
    co_return rules::requiredText(data, "url");
}

QCoro::Task<std::vector<BankAccount>> PosRepository::bankAccounts() {
    const Json data = co_await client_.getMap(QStringLiteral("/pos/bank-accounts"));
    co_return rules::recordList<BankAccount>(data, "accounts");
}

QCoro::Task<BankAccount> PosRepository::createBankAccount(Json body, std::optional<QString> idempotencyKey) {
    // Copied before the parameter is moved into the options, because the handler would otherwise
    // test a moved-from key.
    const std::optional<QString> key = idempotencyKey;
    RequestOptions options9;
    options9.body = std::move(body);
    options9.idempotencyKey = std::move(idempotencyKey);
    std::optional<Json> data;
    try {
        data = co_await client_.postMap(QStringLiteral("/pos/bank-accounts"), std::move(options9));
    } catch (const ApiException &e) {
        // Already created under this key: the account the refusal names. Without one the refusal reaches the
        // caller, which reloads the list (nothing else tells which account this key made).
        if (!alreadyRecorded(e, key) || !namedIn(e, "account")) throw;
        data = e.details();
    }
    // On the path of a repeat, namedIn has already made sure that "account" is an object; on the
    // normal path a missing one is read as an empty object.
    co_return BankAccount::fromJson(rules::objectOrEmpty(*data, "account"));
}

QCoro::Task<BankAccount> PosRepository::updateBankAccount(QString accountId, Json changes) {
    co_return BankAccount::fromJson(rules::objectOrEmpty(
        co_await client_.patchMap(path(QStringLiteral("/pos/bank-accounts/"), pathId(accountId)), std::move(changes)),
        "account"));
}

QCoro::Task<std::vector<AdoptableAccount>> PosRepository::adoptableBankAccounts() {
    const Json data = co_await client_.getMap(QStringLiteral("/pos/bank-accounts/adoptable"));
    co_return rules::recordList<AdoptableAccount>(data, "accounts");
}

QCoro::Task<std::vector<BankAccount>> PosRepository::reorderBankAccounts(std::vector<QString> ids) {
    Json body = Json::object();
    // The ids are sent in the order of the vector, so their positions are the new order. The
    // result is the server's list and may differ from what was asked for.
    body["ids"] = toJson(ids);
    const Json data = co_await client_.putMap(QStringLiteral("/pos/bank-accounts/order"), std::move(body));
    co_return rules::recordList<BankAccount>(data, "accounts");
}

QCoro::Task<std::vector<std::int64_t>> PosRepository::cashDenominations() {
    co_return denominationsOf(co_await client_.getMap(QStringLiteral("/pos/settings/cash")));
}

QCoro::Task<std::vector<std::int64_t>> PosRepository::updateCashDenominations(std::vector<std::int64_t> list) {
    Json body = Json::object();
    body["denominations"] = list;
    // Gives back the list from the answer, read with the same rules as cashDenominations, and not
    // the one that was sent.
    co_return denominationsOf(co_await client_.patchMap(QStringLiteral("/pos/settings/cash"), std::move(body)));
}

QCoro::Task<CreditSettings> PosRepository::creditSettings() {
    co_return CreditSettings::fromJson(co_await client_.getMap(QStringLiteral("/pos/settings/credit")));
}

QCoro::Task<CreditSettings> PosRepository::updateCreditSettings(CreditSettingsChanges changes) {
    const Json body = changes.toJson();
    co_return CreditSettings::fromJson(co_await client_.patchMap(QStringLiteral("/pos/settings/credit"), body));
}

QCoro::Task<StaffDirectory> PosRepository::staffDirectory() {
    co_return StaffDirectory::fromJson(co_await client_.getMap(QStringLiteral("/pos/staff")));
}

QCoro::Task<StaffMember> PosRepository::createStaff(StaffMemberRequest member, std::optional<QString> idempotencyKey) {
    RequestOptions options10;
    options10.body = member.toJson();
    // Needed after the move on the next line: recordedAnswer takes a repeat as success only if the
    // original key is still there.
    const std::optional<QString> key = idempotencyKey;
    options10.idempotencyKey = std::move(idempotencyKey);
    Json data;
    try {
        data = co_await client_.postMap(QStringLiteral("/pos/staff"), std::move(options10));
    } catch (const ApiException &e) {
        data = recordedAnswer(e, key, "member");
    }
    // Handles both the normal answer and the refusal's details, each of which may hold the record
    // under "member".
    co_return StaffMember::fromJson(inner(data, "member"));
}

QCoro::Task<StaffMember> PosRepository::updateStaff(QString staffId, StaffMemberRequest member) {
    const Json body = member.toJson();
    co_return StaffMember::fromJson(
        inner(co_await client_.patchMap(path(QStringLiteral("/pos/staff/"), pathId(staffId)), body), "member"));
}

QCoro::Task<StaffReport> PosRepository::staffReport(QString from, QString to) {
    const GetOptions options = queryOf(QStringLiteral("from"), from, QStringLiteral("to"), to);
    co_return StaffReport::fromJson(co_await client_.getMap(QStringLiteral("/pos/reports/staff"), options));
}

QCoro::Task<StaffReportDetail> PosRepository::staffReportDetail(QString staffId, QString from, QString to,
                                                                std::optional<QString> cursor) {
    QueryParams query{{QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
    // The first page is asked for without a cursor. Later ones pass on the cursor of the page
    // before with the same period, since the period is sent every time.
    if (cursor) query.emplace_back(QStringLiteral("cursor"), *cursor);
    GetOptions options11;
    options11.query = query;
    co_return StaffReportDetail::fromJson(
        co_await client_.getMap(path(QStringLiteral("/pos/reports/staff/"), pathId(staffId)), std::move(options11)));
}

QCoro::Task<StaffAuditPage> PosRepository::staffAudit(std::optional<QString> cursor, std::optional<QString> staffId) {
    QueryParams query;
    // Both filters are independent: without a staff member the request names none, and without a
    // cursor it starts at the first page.
    if (staffId) query.emplace_back(QStringLiteral("staff_id"), *staffId);
    if (cursor) query.emplace_back(QStringLiteral("cursor"), *cursor);
    RequestOptions options12;
    options12.query = query;
    co_return StaffAuditPage::fromJson(
        co_await client_.request(QStringLiteral("GET"), QStringLiteral("/pos/staff/audit"), std::move(options12)));
}

QCoro::Task<StaffPayout> PosRepository::createPayout(QString staffId, Json body) {
    const auto key = keyOf(body, "id");
    // A copy for the very last fallback, made before the body is moved away. It also supplies the
    // period for looking the payout up.
    const Json sent = body;
    RequestOptions options109;
    options109.body = std::move(body);
    options109.idempotencyKey = key;
    std::optional<Json> data;
    std::optional<ApiException> done;
    try {
        data = co_await client_.postMap(
            path(QStringLiteral("/pos/staff/"), pathId(staffId), QStringLiteral("/payouts")), std::move(options109));
    } catch (const ApiException &e) {
        if (!alreadyRecorded(e, key)) throw;
        done = e;
    }
    if (data) co_return StaffPayout::fromJson(inner(*data, "payout"));
    if (const auto named = namedIn(*done, "payout")) co_return StaffPayout::fromJson(*named);

    // Already recorded: the staff member's detail for the paid period lists it. Should that fail or not list it,
    // the payout is what was sent, which the server holds.
    std::optional<StaffReportDetail> detail;
    // This lookup is only an attempt to get the server's own record, so a refused request is
    // swallowed. Other exceptions still pass through. Only the first page is searched, as no
    // cursor is given.
    try {
        detail = co_await staffReportDetail(staffId, jsonTextForm(rules::field(sent, "period_from")),
                                            jsonTextForm(rules::field(sent, "period_to")), std::nullopt);
    } catch (const ApiException &) {
        detail.reset();
    }
    // The payout's id is the key, since the key came from the body's "id"; `done` is set only when
    // a key exists, so the dereference is valid.
    const std::optional<StaffPayout> listed = detail ? payoutIn(*detail, *key) : std::nullopt;
    // When the payout is not listed, it is built from the body that was sent. Such a result has
    // only the fields the register knew, without what the server may have added.
    co_return listed ? *listed : StaffPayout::fromJson(sent);
}

QCoro::Task<VoidedPayout> PosRepository::voidPayout(QString payoutId, std::optional<QString> idempotencyKey) {
    const std::optional<QString> key = idempotencyKey;
    RequestOptions options;
    options.idempotencyKey = std::move(idempotencyKey);
    Json data;
    try {
        data = co_await client_.postMap(
            path(QStringLiteral("/pos/staff/payouts/"), pathId(payoutId), QStringLiteral("/void")), std::move(options));
    } catch (const ApiException &e) {
        // Voided by an earlier send under this key: the answer the refusal names, warnings included.
        data = recordedAnswer(e, key, "payout");
    }
    // The warnings are read from beside the payout, so `data` must still be the whole answer here
    // and not only the record.
    co_return VoidedPayout{StaffPayout::fromJson(inner(data, "payout")), warningsOf(data)};
}

}  // namespace ovra

namespace ovra {

// ---------------------------------------------------------------------------------------------------------
// Products, attributes, categories

QCoro::Task<std::vector<VariantAttribute>> PosRepository::attributes() {
    const Json data = co_await client_.getMap(QStringLiteral("/pos/attributes"));
    co_return rules::recordList<VariantAttribute>(data, "attributes");
}

QCoro::Task<SavedAttribute> PosRepository::createAttribute(QString name, std::vector<QString> values,
                                                           std::optional<QString> idempotencyKey) {
    // Each value is wrapped in an object of its own, so "S" and "M" are sent as [{"value": "S"},
    // {"value": "M"}], in the order given.
    Json list = Json::array();
    for (const auto &v : values) {
        Json item = Json::object();
        item["value"] = toJson(v);
        list.push_back(std::move(item));
    }
    Json body = Json::object();
    body["name"] = toJson(name);
    body["values"] = std::move(list);
    RequestOptions options;
    options.body = std::move(body);
    const std::optional<QString> key = idempotencyKey;
    options.idempotencyKey = std::move(idempotencyKey);
    Json data;
    try {
        data = co_await client_.postMap(QStringLiteral("/pos/attributes"), std::move(options));
    } catch (const ApiException &e) {
        data = recordedAnswer(e, key, "attribute");
    }
    // The complete answer is passed on without unwrapping, unlike in createStaff: SavedAttribute
    // gets whatever stands beside the attribute as well.
    co_return SavedAttribute::fromJson(data);
}

QCoro::Task<SavedAttribute> PosRepository::updateAttribute(QString attributeId, Json changes) {
    const QString route = QStringLiteral("/pos/attributes/") + pathId(attributeId);
    co_return SavedAttribute::fromJson(co_await client_.patchMap(route, std::move(changes)));
}

QCoro::Task<SavedCategory> PosRepository::createCategory(QString name, std::optional<QString> idempotencyKey) {
    Json body = Json::object();
    body["name"] = toJson(name);
    RequestOptions options;
    options.body = std::move(body);
    // The copy outlives the move below and lets the handler tell a repeat of this create from a
    // category that is really in the way.
    const std::optional<QString> key = idempotencyKey;
    options.idempotencyKey = std::move(idempotencyKey);
    Json data;
    try {
        data = co_await client_.postMap(QStringLiteral("/pos/categories"), std::move(options));
    } catch (const ApiException &e) {
        data = recordedAnswer(e, key, "category");
    }
    co_return SavedCategory::fromJson(data);
}

QCoro::Task<SavedProduct> PosRepository::createProduct(NewProduct product, std::optional<QString> idempotencyKey) {
    RequestOptions options;
    options.body = product.toJson();
    const std::optional<QString> key = idempotencyKey;
    options.idempotencyKey = std::move(idempotencyKey);
    Json data;
    try {
        data = co_await client_.postMap(QStringLiteral("/pos/products"), std::move(options));
    } catch (const ApiException &e) {
        data = recordedAnswer(e, key, "product");
    }
    // On a repeat, `data` holds the refusal's details, so both paths go through the same reader
    // and must have the same shape.
    co_return SavedProduct::fromJson(data);
}

QCoro::Task<SavedProduct> PosRepository::updateProduct(QString productId, ProductChanges changes) {
    const QString route = QStringLiteral("/pos/products/") + pathId(productId);
    const Json body = changes.toJson();
    co_return SavedProduct::fromJson(co_await client_.patchMap(route, body));
}

// Sends the body as the caller built it and returns the product as saved, so the caller can
// replace its own copy.
QCoro::Task<SavedProduct> PosRepository::putVariants(QString productId, Json body) {
    const QString route = QStringLiteral("/pos/products/") + pathId(productId) + QStringLiteral("/variants");
    co_return SavedProduct::fromJson(co_await client_.putMap(route, std::move(body)));
}

// ---------------------------------------------------------------------------------------------------------
// Customers

QCoro::Task<CustomersResult> PosRepository::customers(QString filter, QString search, std::optional<QString> cursor) {
    RequestOptions options;
    QueryParams query;
    // Tested and sent without surrounding blanks: "  ana " is sent as "ana", and a search of only
    // blanks is left out, which lists by the filter alone.
    if (!search.trimmed().isEmpty()) query.emplace_back(QStringLiteral("q"), search.trimmed());
    query.emplace_back(QStringLiteral("filter"), filter);
    if (cursor) query.emplace_back(QStringLiteral("cursor"), *cursor);
    // Each page asks for at most 30 customers; further ones are reached through the cursor.
    query.emplace_back(QStringLiteral("limit"), QStringLiteral("30"));
    options.query = std::move(query);
    co_return CustomersResult::fromJson(
        co_await client_.request(QStringLiteral("GET"), QStringLiteral("/pos/customers"), std::move(options)));
}

QCoro::Task<Customer> PosRepository::customer(QString customerId) {
    const QString route = QStringLiteral("/pos/customers/") + pathId(customerId);
    co_return Customer::fromJson(co_await client_.getMap(route));
}

QCoro::Task<CustomerSalesPage> PosRepository::customerSales(QString customerId, std::optional<QString> cursor) {
    const QString route = QStringLiteral("/pos/customers/") + pathId(customerId) + QStringLiteral("/sales");
    GetOptions options;
    // No cursor means the first page of the customer's sales.
    if (cursor) options.query = QueryParams{{QStringLiteral("cursor"), *cursor}};
    co_return CustomerSalesPage::fromJson(co_await client_.getMap(route, std::move(options)));
}

QCoro::Task<Customer> PosRepository::updateCustomer(QString customerId, CustomerChanges changes) {
    const QString route = QStringLiteral("/pos/customers/") + pathId(customerId);
    const Json body = changes.toJson();
    co_return Customer::fromJson(co_await client_.patchMap(route, body));
}

// ---------------------------------------------------------------------------------------------------------
// Fiscal receipt sequences

QCoro::Task<NcfOverview> PosRepository::ncfSequences() {
    co_return NcfOverview::fromJson(co_await client_.getMap(QStringLiteral("/pos/ncf")));
}

QCoro::Task<NcfOverview> PosRepository::saveNcfSequence(NcfType type, bool active, std::optional<QDate> expiresOn,
                                                        std::optional<std::int64_t> max, std::int64_t next,
                                                        bool expiryChanged, std::optional<QString> prefix) {
    const QString route =
        QStringLiteral("/pos/ncf/") + (type == NcfType::b01 ? QStringLiteral("B01") : QStringLiteral("B02"));
    Json body = Json::object();
    body["next"] = next;
    // No maximum is sent as an explicit null, so the request always states the limit, even when
    // there is none.
    body["max"] = max ? Json(*max) : Json(nullptr);
    body["active"] = active;
    // Gives the expiry three forms: left out when it was not changed, null when it was removed,
    // and a date when it was set. Sending null in every case without a date would make an
    // untouched expiry look like a removed one.
    if (expiryChanged) {
        // The parts are padded with zeros to four, two and two digits, so month 3 and day 7 become
        // "03" and "07". The text does not depend on the register's language settings.
        body["expires_on"] = expiresOn ? Json(QStringLiteral("%1-%2-%3")
                                                  .arg(expiresOn->year(), 4, 10, QLatin1Char('0'))
                                                  .arg(expiresOn->month(), 2, 10, QLatin1Char('0'))
                                                  .arg(expiresOn->day(), 2, 10, QLatin1Char('0'))
                                                  .toStdString())
                                       : Json(nullptr);
    }
    // Left out when none is given, so the request says nothing about the prefix, in contrast to
    // the maximum above.
    if (prefix) body["prefix"] = prefix->toStdString();
    co_return NcfOverview::fromJson(co_await client_.putMap(route, std::move(body)));
}

}  // namespace ovra
