#include "core/state/sales/sale_service.h"

#include "core/api/api_error.h"
#include "core/config/app_config.h"
#include "core/data/pos_repository.h"
#include "core/db/pos_database.h"
#include "core/platform/online_state.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/customers/credit.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/state/sync_links.h"
#include "core/sync/sync_engine.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <utility>

namespace ovra {

namespace {

constexpr std::size_t kMaxApprovalTokens = 5;
const char *kNoContext = "Sin contexto del POS";
const QString kTransfer = QStringLiteral("transfer");

// Where the transfer proof of a sale sits among the plan's payments and in the body's "payments".
struct ProofSpot {
    std::optional<PaymentDraft> payment;  // the first transfer that carries a proof
    int nth = -1;                         // transfers before it in the plan
    int index = -1;                       // its position in the body's "payments" (deposits first)
};

ProofSpot proofSpotOf(const ChargePlan &plan, const TicketState &ticket) {
    ProofSpot spot;
    int transfers = 0;
    for (const auto &p : plan.payments) {
        if (p.method != PayMethod::transfer) continue;
        if (p.proof) {
            spot.payment = p;
            spot.nth = transfers;
            break;
        }
        ++transfers;
    }
    if (!spot.payment) return spot;
    Json payments = Json::array();
    for (std::size_t i = 0; i < ticket.activeDeposits().size(); ++i)
        payments.push_back(Json{{"method", "appointment_deposit"}});
    for (const auto &p : plan.payments) payments.push_back(p.toJson());
    spot.index = indexOfNthMethod(payments, kTransfer, spot.nth);
    return spot;
}

std::optional<QString> ncfText(NcfType type) {
    switch (type) {
        case NcfType::b01:
            return QStringLiteral("B01");
        case NcfType::b02:
            return QStringLiteral("B02");
        default:
            return std::nullopt;
    }
}

const PosLineTotals *lineTotalsOf(const PosTotals &totals, const QString &key) {
    const auto it =
        std::find_if(totals.lines.begin(), totals.lines.end(), [&key](const PosLineTotals &l) { return l.key == key; });
    return it == totals.lines.end() ? nullptr : &*it;
}

// The local copy's line objects, priced by the totals engine where it has the line.
Json localLines(const TicketState &ticket, const PosTotals &totals) {
    Json lines = Json::array();
    for (const auto &line : ticket.lines) {
        const PosLineTotals *t = lineTotalsOf(totals, line.key);
        Json out = Json::object();
        out["id"] = toJson(line.key);
        out["product_id"] = toJson(line.productId);
        out["name"] = toJson(line.name);
        out["variant_label"] = toJson(line.variantLabel);
        out["quantity"] = line.quantity;
        out["unit_price_minor"] = t ? t->netUnitPriceMinor : line.unitPriceMinor;
        out["line_total_minor"] = t ? t->lineTotalMinor : line.quantity * line.unitPriceMinor;
        out["tax_minor"] = t ? t->taxMinor : 0;
        out["tax_exempt"] = line.taxExempt;
        out["measure"] = line.measure ? line.measure->toJson() : Json();
        out["refunded_quantity"] = 0;
        out["service_id"] = toJson(line.serviceId);
        out["staff_id"] = toJson(line.staffId);
        out["staff_name"] = toJson(line.staffName);
        lines.push_back(out);
    }
    return lines;
}

// What the local copy of a queued sale is built from besides the body.
struct LocalCopyInput {
    const PosContext &context;
    const SaleSubmission &submission;
    const std::optional<CreditAccountRow> &creditRow;
    const ProofSpot &spot;
    const std::optional<QString> &proofPath;
    QString receiptBaseUrl;
};

Json localCopyJson(const Json &body, const LocalCopyInput &in) {
    const SaleSubmission &s = in.submission;
    LocalSaleFacts facts;
    facts.changeMinor = s.plan.changeMinor();
    if (s.plan.hasCredit()) {
        const std::int64_t amount = s.plan.creditMinor();
        Json credit = Json::object();
        credit["amount_minor"] = amount;
        credit["balance_after_minor"] = in.creditRow ? Json(in.creditRow->balanceMinor + amount) : Json();
        facts.credit = credit;
    }
    facts.currencyCode = in.context.bootstrap.business.currencyCode;
    if (s.ticket.customer) {
        facts.customerId = s.ticket.customer->id;
        facts.customerName = s.ticket.customer->name;
        facts.customerTaxId = s.ticket.customer->taxId;
        facts.customerPhone = s.ticket.customer->phone;
    }
    facts.sellerName = in.context.employeeName;
    facts.grossMinor = s.totals.grossMinor;
    facts.lineDiscountsMinor = s.totals.lineDiscountsMinor;
    facts.ticketDiscountMinor = s.totals.ticketDiscountMinor;
    facts.subtotalMinor = s.totals.subtotalMinor;
    facts.taxMinor = s.totals.taxMinor;
    facts.totalMinor = s.totals.totalMinor;
    facts.lines = localLines(s.ticket, s.totals);
    facts.ncfType = ncfText(s.ncfType);
    // Only a link a phone can open: without the receipt pages' address there is none (no QR on the paper).
    QString base = in.receiptBaseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    const QString link = base + QStringLiteral("/ticket/") + s.receiptToken;
    if (isOpenableReceiptLink(link)) facts.receiptUrl = link;

    Json out = localSaleJson(body, facts);
    const std::vector<TipEntry> &tips = s.splitTips.empty() ? s.tips : s.splitTips;
    if (!tips.empty()) {
        Json list = Json::array();
        for (const auto &tip : tips)
            list.push_back(Json{{"staff_id", toJson(tip.staffId)},
                                {"staff_name", toJson(tip.staffName)},
                                {"amount_minor", tip.amountMinor}});
        out["tips"] = list;
    }
    if (out["payments"].is_array()) {
        const auto deposits = static_cast<std::int64_t>(s.ticket.activeDeposits().size());
        auto &payments = out["payments"];
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(payments.size()); ++i) {
            Json &p = payments[static_cast<std::size_t>(i)];
            if (!p.is_object()) continue;
            const std::int64_t planIndex = i - deposits;
            if (planIndex >= 0 && planIndex < static_cast<std::int64_t>(s.plan.payments.size())) {
                if (const auto &account = s.plan.payments[static_cast<std::size_t>(planIndex)].bankAccount)
                    p["bank_account"] = Json{{"id", toJson(account->id)},
                                             {"bank_name", toJson(account->bankName)},
                                             {"last4", toJson(account->last4())}};
            }
            if (in.proofPath && i == in.spot.index) {
                p["proof_local"] = toJson(*in.proofPath);
                p["proof_pending"] = true;
            }
        }
    }
    return out;
}

QString whatOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::optional<QString> textAt(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return toQString(*it);
}

}  // namespace

std::vector<QString> SaleService::approvalTokensFor(const TicketState &ticket) const {
    const QDateTime now = ref_->read(clockProvider)->now();
    std::vector<QString> tokens;
    for (const auto &[key, approval] : ticket.approvals) {
        if (!(approval.expiresAt > now)) continue;
        if (std::find(tokens.begin(), tokens.end(), approval.approvalToken) == tokens.end())
            tokens.push_back(approval.approvalToken);
    }
    if (tokens.size() > kMaxApprovalTokens)
        tokens.erase(tokens.begin(), tokens.end() - static_cast<std::ptrdiff_t>(kMaxApprovalTokens));
    return tokens;
}

// Everything both roads read, gathered before either starts.
struct SaleService::Charge {
    SaleSubmission s;
    PosContext context;
    std::optional<Shift> shift;
    std::optional<QString> shiftId;
    bool online = false;
    std::shared_ptr<PosDatabase> db;
    std::shared_ptr<PosApi> api;
    std::shared_ptr<OnlineController> onlineState;
    std::shared_ptr<ShiftController> shifts;
    QString receiptBaseUrl;
    QDateTime soldAt;
    std::int64_t catalogVersion = 0;
    ProofSpot spot;
    std::optional<QString> proofPath;   // the proof as kept on the device
    std::optional<QString> serverPath;  // the proof as uploaded, when that worked
    QString proofMime;
    std::optional<QString> creditCustomer;
    std::optional<CreditAccountRow> creditRow;
    std::optional<QString> phone;
    bool qr = false;

    // The request body: online without a local code, offline with one.
    [[nodiscard]] Json bodyFor(bool offline, std::optional<QString> localCode) const {
        Json body = buildSaleBody(SaleBodyInput{.approvalTokens = s.approvalTokens,
                                                .catalogVersion = catalogVersion,
                                                .clientSaleId = s.clientSaleId,
                                                .localCode = std::move(localCode),
                                                .ncfType = s.ncfType,
                                                .offline = offline,
                                                .plan = s.plan,
                                                .receiptToken = s.receiptToken,
                                                .shiftId = shift ? shift->id : QString(),
                                                .soldAt = soldAt,
                                                .ticket = s.ticket,
                                                .tips = s.tips,
                                                .totals = s.totals});
        if (serverPath && spot.index >= 0 && body["payments"].is_array() &&
            spot.index < static_cast<int>(body["payments"].size()) &&
            body["payments"][static_cast<std::size_t>(spot.index)].is_object()) {
            body["payments"][static_cast<std::size_t>(spot.index)]["proof_path"] = toJson(*serverPath);
        }
        return body;
    }
};

QCoro::Task<SaleOutcome> SaleService::submit(SaleSubmission submission) {
    Charge c;
    c.s = std::move(submission);
    const SaleSubmission &s = c.s;
    Ref *ref = ref_;

    // ---- Preparation ----
    const std::optional<PosContext> context = ref->read(posContextProvider.notifier())->current();
    if (!context) throw StateError(kNoContext);
    c.context = *context;
    c.shift = ref->read(shiftProvider);
    c.online = ref->read(onlineProvider);
    c.db = ref->read(databaseProvider);
    c.api = ref->read(posApiProvider);
    const std::shared_ptr<ProofStore> proofs = ref->read(proofStoreProvider);
    c.onlineState = ref->read(onlineProvider.notifier());
    c.shifts = ref->read(shiftProvider.notifier());
    c.receiptBaseUrl = ref->read(appConfigProvider).receiptBaseUrl;
    c.soldAt = s.soldAt ? *s.soldAt : ref->read(clockProvider)->now();
    c.shiftId = c.shift ? std::optional<QString>(c.shift->id) : std::nullopt;

    const std::optional<std::int64_t> storedVersion = co_await c.db->catalogVersion();
    c.catalogVersion = storedVersion.value_or(context->bootstrap.catalogVersion);

    c.spot = proofSpotOf(s.plan, s.ticket);
    if (c.spot.payment) {
        const ProofFile proof = *c.spot.payment->proof;
        c.proofMime = proof.mime;
        const QString proofId = s.clientSaleId;
        c.proofPath = co_await proofs->save(proofId, proof);
        if (c.online) {
            const QByteArray bytes = proof.bytes;
            const QString mime = proof.mime;
            try {
                const UploadedReceipt uploaded = co_await c.api->uploadReceipt(bytes, mime);
                // An answer without a stored path names no file: the proof is attached later instead.
                if (!uploaded.path.isEmpty()) c.serverPath = uploaded.path;
            } catch (const ApiException &) {
                // The sale goes on; the proof is attached once the sale is on the server.
            }
        }
    }

    if (s.plan.hasCredit() && s.ticket.customer) {
        c.creditCustomer = s.ticket.customer->id;
        const QString customerId = *c.creditCustomer;
        c.creditRow = co_await loadCreditRow(*c.db, customerId);
        if (!c.creditRow) c.creditRow = s.ticket.customer->credit;
    }
    if (c.creditCustomer && !c.online) {
        const CreditAssessment assessment =
            assessCredit(c.creditRow, context->can(QStringLiteral("pos.credit.manage")), s.plan.creditMinor(),
                         context->bootstrap.settings.creditDefaultLimitMinor, false);
        if (assessment.check != CreditCheck::ok && assessment.check != CreditCheck::offlineOpensAccount &&
            assessment.check != CreditCheck::overdueNeedsApproval && assessment.check != CreditCheck::exceeds) {
            throw ApiException(QStringLiteral("CREDIT_OFFLINE_LIMIT"), QString(), 409);
        }
    }

    c.phone = s.ticket.customer ? s.ticket.customer->phone : std::nullopt;
    c.qr = s.plan.hasOvraPay();
    if (c.qr && !c.online) throw ApiException(QStringLiteral("OVRA_PAY_UNAVAILABLE"), QString(), 409);

    if (c.online) {
        const std::optional<SaleOutcome> sent = co_await submitOnline_(c);
        if (sent) co_return *sent;
    }
    co_return co_await submitOffline_(c);
}

// ---- The online road ----
QCoro::Task<std::optional<SaleOutcome>> SaleService::submitOnline_(const Charge &c) {
    const SaleSubmission &s = c.s;
    const auto &db = c.db;
    const auto &api = c.api;
    const auto &onlineState = c.onlineState;
    const bool qr = c.qr;
    const std::optional<QString> &phone = c.phone;

    Json reply;
    Json saleJson;
    Json copy;
    Json onlineBody;
    std::optional<ApiException> refused;
    bool sent = false;
    const OutboxKind saleKind = OutboxKind::saleCreate;
    onlineBody = c.bodyFor(false, std::nullopt);
    // A keyed write under the client sale id (the outbox's send of a sale takes it as its idempotency key). A QR
    // sale is never queued, and a lost answer does not mean the server made no charge: it may hold a live one the
    // customer could pay. The lost-answer rule of every keyed write asks once more under the same key with the
    // same body before anyone is told; the server then names the sale it kept, or makes it now. Any other sale
    // whose answer is lost is kept here and sent under the same key by the outbox. A refusal that asks for a
    // supervisor goes back to the submit session, which asks and charges again.
    auto alreadyRefusal = std::make_shared<std::optional<ApiException>>();
    WriteRules<Json> rules{.lostAnswerRounds = qr ? kLostAnswerRounds : 0,
                           .asksApproval = [](const ApiException &) { return false; },
                           .recorded = [alreadyRefusal](const ApiException &e) -> QCoro::Task<Json> {
                               // The server had this sale already (an earlier attempt whose answer never arrived):
                               // it names the sale it kept, and this attempt records that one.
                               *alreadyRefusal = e;
                               const Json named = e.detail("sale");
                               if (!textAt(named, "id")) throw e;
                               co_return named;
                           }};
    KeyedWrite<Json> write(std::move(rules), s.clientSaleId);
    KeyedWrite<Json>::Write selling = [api, onlineBody](QString) {
        return api->submit(OutboxKind::saleCreate, onlineBody);
    };
    QCoro::Task<WriteOutcome<Json>> sending = write.send(onlineBody, std::move(selling));
    const WriteOutcome<Json> outcome = co_await std::move(sending);
    if (const auto *done = std::get_if<WriteDone<Json>>(&outcome)) {
        if (done->record) {
            reply = *done->record;
            sent = true;
        } else {
            refused = alreadyRefusal->value_or(ApiException(QStringLiteral("ALREADY_EXISTS"), QString(), 409));
        }
    } else if (const auto *unknown = std::get_if<WriteUnknown>(&outcome)) {
        refused = unknown->error;
    } else if (const auto *failed = std::get_if<WriteRefused>(&outcome)) {
        if (!failed->refusal) std::rethrow_exception(failed->error);
        refused = failed->refusal;
    }
    if (refused && (qr || !refused->isTransient())) throw *refused;
    if (sent) {
        saleJson = PosRepository::readSaleOf(reply);
        // The QR road reads the sale before it keeps anything: a sale it cannot show is not recorded here.
        const std::optional<Sale> qrSale = qr ? std::optional<Sale>(Sale::fromJson(saleJson)) : std::nullopt;
        copy = serverSaleCopy(saleJson);
        const QString copyId = s.clientSaleId;
        if (!qr) onlineState->reportReachable();

        // The server has the sale: from here on the road has succeeded whatever happens on the device. A local
        // step that fails (disk full, store locked by another process) is logged and left to the sync engine,
        // which does it again at its next flush; the cashier is never told the sale failed.
        std::exception_ptr bookkeeping;
        try {
            co_await db->saveLocalSale(copyId, copy, c.shiftId, c.soldAt);

            // A proof that could not be uploaded is attached once the sale is on the server.
            if (c.proofPath && !c.serverPath) {
                const Json pending = pendingProofJson(*c.proofPath, c.proofMime, c.spot.index, c.spot.nth);
                const std::optional<Json> payload = proofAttachPayload(s.clientSaleId, pending, saleJson);
                if (payload) {
                    const QString itemId = proofAttachItemId(s.clientSaleId);
                    const QString kind = toWire(OutboxKind::proofAttach);
                    co_await db->enqueue(itemId, kind, *payload);
                }
            }
        } catch (...) {
            bookkeeping = std::current_exception();
        }
        if (bookkeeping) {
            qWarning().noquote() << QStringLiteral("Sale %1 is on the server; keeping it on this device failed: %2")
                                        .arg(copyId, whatOf(bookkeeping));
            Json owedPayload = onlineBody;
            if (c.proofPath && !c.serverPath)
                owedPayload["_proof"] = pendingProofJson(*c.proofPath, c.proofMime, c.spot.index, c.spot.nth);
            OutboxItem owed;
            owed.id = copyId;
            owed.kind = toWire(saleKind);
            owed.payload = owedPayload;
            ref_->read(syncEngineProvider)->owe(owed, saleJson);
        }

        if (qrSale) co_return SaleOutcome{.sale = *qrSale, .queued = false, .changeMinor = 0, .customerPhone = phone};
        const Sale sale = Sale::fromJson(saleJson);

        // The cached credit row only mirrors the server's account, which the next online read replaces.
        try {
            if (c.creditCustomer) {
                const QString customerId = *c.creditCustomer;
                const std::optional<std::int64_t> balanceAfter =
                    sale.credit ? sale.credit->balanceAfterMinor : std::optional<std::int64_t>();
                if (balanceAfter && c.creditRow) {
                    const CreditAccountRow updated =
                        c.creditRow->copyWith(c.creditRow->limitMinor - *balanceAfter, *balanceAfter);
                    co_await saveCreditRow(*db, updated);
                } else {
                    const std::int64_t amount = s.plan.creditMinor();
                    (void)co_await applyCreditToCache(*db, customerId, amount);
                }
            }
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Sale %1 is on the server; updating the cached credit failed: %2")
                                        .arg(copyId, whatOf(std::current_exception()));
        }
        // The customer's page, the list's banner and its overdue tab read the account again: one source for each
        // figure, right after the sale.
        if (c.creditCustomer) invalidateCredit(*ref_, *c.creditCustomer);
        co_return SaleOutcome{
            .sale = sale, .queued = false, .changeMinor = s.plan.changeMinor(), .customerPhone = phone};
    }
    if (refused) onlineState->reportUnreachable();
    co_return std::nullopt;
}

// ---- The offline road ----
QCoro::Task<SaleOutcome> SaleService::submitOffline_(const Charge &c) {
    const SaleSubmission &s = c.s;
    const auto &db = c.db;
    const std::optional<QString> &phone = c.phone;
    const OutboxKind saleKind = OutboxKind::saleCreate;

    const std::int64_t seq = co_await c.shifts->nextSaleSeq();
    const QString localCode = localSaleCode(c.context.bootstrap.registerInfo.code, seq, c.shift ? c.shift->number : 0);
    Json body = c.bodyFor(true, localCode);
    if (c.proofPath && !c.serverPath)
        body["_proof"] = pendingProofJson(*c.proofPath, c.proofMime, c.spot.index, c.spot.nth);
    const Json local = localCopyJson(body, LocalCopyInput{.context = c.context,
                                                          .submission = s,
                                                          .creditRow = c.creditRow,
                                                          .spot = c.spot,
                                                          .proofPath = c.proofPath,
                                                          .receiptBaseUrl = c.receiptBaseUrl});
    // The queue entry and the pending copy commit together: after a crash both are there or neither is.
    const LocalSaleCopy localCopy{.id = s.clientSaleId, .json = local, .shiftId = c.shiftId, .soldAt = c.soldAt};
    const OutboxEntry entry{.id = s.clientSaleId, .kind = toWire(saleKind), .payload = body};
    co_await db->saveLocalSaleAndEnqueue(localCopy, entry);

    if (c.creditCustomer) {
        const QString customerId = *c.creditCustomer;
        const std::int64_t amount = s.plan.creditMinor();
        (void)co_await applyCreditToCache(*db, customerId, amount);
        invalidateCredit(*ref_, customerId);
    }
    co_return SaleOutcome{.sale = Sale::fromLocalCopy(local),
                          .queued = true,
                          .changeMinor = s.plan.changeMinor(),
                          .customerPhone = phone};
}

const Cell<std::shared_ptr<SaleService>> saleServiceProvider{
    QStringLiteral("saleServiceProvider"), [](Ref &ref) { return std::make_shared<SaleService>(ref); }};

}  // namespace ovra
