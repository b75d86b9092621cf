#include "core/state/shift_controller.h"
#include "core/state/state_texts.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/models/json.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/parked_tickets.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/shift_summary.h"
#include "core/state/sync_controller.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"
#include "l10n/app_localizations.h"

#include <QDebug>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <utility>

namespace ovra {

namespace {

const QString kNumberHint = QStringLiteral("shift_number_hint");
const QString kLastCounted = QStringLiteral("last_counted_cash");
const char *kNoShift = "No hay turno abierto";

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<std::int64_t> integerIn(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    bool ok = false;
    const qlonglong value = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

// Runs one flush through the sync controller; its outcome is not examined here.
QCoro::Task<> flushOnce(const std::shared_ptr<SyncController> &sync) {
    try {
        (void)co_await sync->flush();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Sending the outbox failed:" << e.what();
    }
}

// Sends the outbox as a user action does, asking the server first when it is believed unreachable.
QCoro::Task<> sendNowOnce(const std::shared_ptr<SyncController> &sync) {
    try {
        (void)co_await sync->sendNow();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Sending the outbox failed:" << e.what();
    }
}

std::optional<QString> textAt(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return toQString(*it);
}

bool opensShift(const OutboxItem &item, const QString &shiftId) {
    return item.kind == toWire(OutboxKind::shiftOpen) && (item.id == shiftId || textAt(item.payload, "id") == shiftId);
}

// A shift the server closed while its answer was lost, as far as the register knows it: its local sales make the
// summary, the counted cash is what was sent.
ClosedShift closedLocally(const Shift &open, std::int64_t countedMinor, const std::vector<Json> &sales,
                          const QDateTime &now) {
    ClosedShift out;
    out.summary = localShiftSummary(open, sales);
    out.shift = open;
    out.shift.isOpen = false;
    out.shift.closedAt = now;
    out.shift.countedCashMinor = countedMinor;
    out.shift.expectedCashMinor = out.summary.expectedCashMinor;
    out.shift.differenceMinor = countedMinor - out.summary.expectedCashMinor;
    out.shift.summary = out.summary;
    return out;
}

}  // namespace

UnsentShiftError::UnsentShiftError(std::int64_t sales, std::int64_t writes)
    : ApiException(QString::fromLatin1(kShiftHasUnsentSales),
                   QStringLiteral("Writes of this shift still wait to be sent."), 409,
                   Json{{"unsent_sales", sales}, {"unsent_writes", writes}}),
      sales_(sales),
      writes_(writes) {}

QString sendNowLabel(const AppLocalizations &l10n) {
    return l10n.tr(state_texts::sendNow);
}

UnsentWrites unsentWritesOf(const std::vector<OutboxItem> &pending, const QString &shiftId) {
    UnsentWrites out;
    for (const auto &item : pending) {
        if (item.failed()) continue;
        const OutboxKind kind = outboxKindFromWire(item.kind);
        const bool ofShift = textAt(item.payload, "shift_id") == shiftId;
        if (kind == OutboxKind::saleCreate && ofShift) {
            ++out.sales;
            ++out.writes;
        } else if ((kind == OutboxKind::cashMovement || kind == OutboxKind::creditPaymentCreate) && ofShift) {
            ++out.writes;
        } else if (opensShift(item, shiftId)) {
            ++out.writes;
        }
    }
    return out;
}

void ShiftController::start(Ref &ref) {
    ref_ = &ref;
    std::weak_ptr<NotifierBase> weak = weak_from_this();
    ref.listen(
        posContextProvider,
        [weak](const std::optional<PosContextValue> &, const PosContextValue &next) {
            auto self = std::static_pointer_cast<ShiftController>(weak.lock());
            if (!self || !self->mounted()) return;
            const auto &context = next.value();
            if (context && *context)
                ovra::detach(self->adopt_((*context)->bootstrap.openShift, !(*context)->fromCache),
                             QStringLiteral("Adopting the open shift"));
        },
        true);
}

QCoro::Task<> ShiftController::adopt_(std::optional<Shift> openShift, bool fresh) {
    auto self = shared_from_this();
    const auto db = ref_->read(databaseProvider);
    const auto api = ref_->read(posApiProvider);
    if (openShift) {
        // Start-up data read before this register closed that shift, or while it is closing it.
        if (closeOwns_(openShift->id)) co_return;
        co_await store_(*openShift);
        co_return;
    }
    const std::optional<Shift> local = co_await db->openShift();
    if (!local) co_return;
    if (!fresh) {
        if (!closeOwns_(local->id)) setState(local);
        co_return;
    }

    // The server, asked just now, has no open shift for this register, yet one is kept here. Unless its opening
    // still waits in the outbox, the server has closed it (a close whose answer was lost, or one made elsewhere):
    // holding on to it would have every sale refused. The server says which shift is open now.
    const std::vector<OutboxItem> unfinished = co_await db->unfinished();
    const bool openingWaits = std::any_of(unfinished.begin(), unfinished.end(),
                                          [&local](const OutboxItem &item) { return opensShift(item, local->id); });
    std::optional<Shift> current;
    bool answered = false;
    if (!openingWaits) {
        try {
            current = co_await api->currentShift();
            answered = true;
        } catch (const ApiException &e) {
            qWarning().noquote() << QStringLiteral("Could not ask the server for the open shift: %1").arg(e.code());
        }
    }
    if (!answered) {
        if (!closeOwns_(local->id)) setState(local);
        co_return;
    }
    // A close made here while the server was being asked wins over the server's older answer, and so does one still
    // under way (it ends with the shift closed here, or open for the cashier to try again).
    if (closeOwns_(local->id) || (current && closeOwns_(current->id))) co_return;
    if (current) {
        co_await store_(*current);
        co_return;
    }
    qWarning().noquote()
        << QStringLiteral("The server no longer has shift %1 open; the register lets it go.").arg(local->id);
    co_await db->clearShifts();
    if (!closeOwns_(local->id) && state() && state()->id == local->id) setState(std::nullopt);
}

QCoro::Task<> ShiftController::store_(Shift shift) {
    const auto db = ref_->read(databaseProvider);
    co_await db->clearShifts();
    co_await db->saveShift(shift);
    co_await db->setKv(kNumberHint, QString::number(shift.number));
    // A close made here while the shift was being stored wins: it is neither kept nor shown again (the copy goes only
    // while it is still that shift's, so one opened right after is kept).
    if (closeOwns_(shift.id)) {
        const std::optional<Shift> kept = co_await db->openShift();
        if (kept && kept->id == shift.id && closedHere_ == shift.id) co_await db->clearShifts();
        co_return;
    }
    setState(std::move(shift));
}

QCoro::Task<Shift> ShiftController::open(std::int64_t openingFloatMinor) {
    auto self = shared_from_this();
    const auto api = ref_->read(posApiProvider);
    const auto db = ref_->read(databaseProvider);
    const QString id = newId();
    const QDateTime openedAt = ref_->read(clockProvider)->now();
    const Json body{
        {"id", toJson(id)}, {"opened_at", toJson(formatTime(openedAt))}, {"opening_float_minor", openingFloatMinor}};

    // A keyed write under the shift's id (the body's "id", which the outbox's send of the opening takes as its
    // idempotency key). A lost answer is not asked again here: like a sale, the opening then waits in the outbox
    // under the same key and body, and the shift opens on this register at once. "ALREADY_EXISTS" (an earlier send
    // of this opening was carried out and only its answer was lost) is the shift the refusal names, else the
    // server's open shift.
    auto alreadyRefusal = std::make_shared<std::optional<ApiException>>();
    WriteRules<Json> rules{.lostAnswerRounds = 0,
                           .recorded = [alreadyRefusal](const ApiException &e) -> QCoro::Task<Json> {
                               *alreadyRefusal = e;
                               const Json named = e.detail("shift");
                               if (!named.is_object()) throw e;
                               co_return named;
                           }};
    KeyedWrite<Json> write(std::move(rules), id);
    KeyedWrite<Json>::Write opening = [api, body](QString) { return api->submit(OutboxKind::shiftOpen, body); };
    QCoro::Task<WriteOutcome<Json>> sending = write.send(body, std::move(opening));
    const WriteOutcome<Json> outcome = co_await std::move(sending);

    std::optional<Shift> shift;
    bool queue = std::holds_alternative<WriteUnknown>(outcome);
    if (const auto *done = std::get_if<WriteDone<Json>>(&outcome)) {
        const Json reply = done->record.value_or(Json());
        if (done->already && !reply.is_object()) {
            const std::optional<Shift> current = co_await api->currentShift();
            if (!current)
                throw alreadyRefusal->value_or(ApiException(QStringLiteral("ALREADY_EXISTS"), QString(), 409));
            shift = current;
        } else if (reply.is_object() && reply.contains("id") && reply["id"].is_string()) {
            shift = Shift::fromJson(reply);
        } else {
            Json local = body;
            local["number"] = 0;
            shift = Shift::fromJson(local);
        }
    } else if (const auto *asked = std::get_if<WriteNeedsApproval>(&outcome)) {
        throw asked->error;
    } else if (const auto *refused = std::get_if<WriteRefused>(&outcome)) {
        const std::optional<ApiException> &refusal = refused->refusal;
        if (!refusal) std::rethrow_exception(refused->error);
        const Json already = refusal->detail("shift");
        if (refusal->code() == QLatin1String("SHIFT_ALREADY_OPEN") && already.is_object())
            shift = Shift::fromJson(already);
        else if (refusal->isTransient())
            queue = true;
        else
            throw *refusal;
    }
    if (queue) {
        const std::optional<QString> hint = co_await db->getKv(kNumberHint);
        Shift local;
        local.id = id;
        local.number = integerIn(hint).value_or(0) + 1;
        local.isOpen = true;
        local.openedAt = openedAt;
        if (const auto context = ref_->read(posContextProvider.notifier())->current())
            local.openedByName = context->employeeName;
        local.openingFloatMinor = openingFloatMinor;
        shift = local;
        co_await db->enqueue(id, toWire(OutboxKind::shiftOpen), body);
    }
    co_await store_(*shift);
    co_return *shift;
}

QCoro::Task<ClosedShift> ShiftController::close(std::int64_t countedMinor, Json denominations,
                                                std::optional<QString> note) {
    if (!state()) throw StateError(kNoShift);
    auto self = shared_from_this();
    const Shift open = *state();
    const QString shiftId = open.id;
    // While the close works, the start-up data and the server's answers about this shift wait for its outcome.
    struct Closing {
        std::optional<QString> &slot;
        ~Closing() { slot.reset(); }
    } closing{closingHere_};
    closingHere_ = shiftId;
    const auto api = ref_->read(posApiProvider);
    const auto db = ref_->read(databaseProvider);
    const auto sync = ref_->read(syncControllerProvider.notifier());
    const QDateTime now = ref_->read(clockProvider)->now();

    // What the shift still has queued goes first; whatever could not be sent keeps the shift open, since the server
    // would count it in a closed shift.
    co_await sendNowOnce(sync);
    const std::vector<OutboxItem> pending = co_await db->pending();
    const UnsentWrites unsent = unsentWritesOf(pending, shiftId);
    if (unsent.writes > 0) throw UnsentShiftError(unsent.sales, unsent.writes);

    Json body{{"counted_cash_minor", countedMinor}, {"counted_denominations", std::move(denominations)}};
    if (note) body["close_note"] = toJson(*note);
    std::vector<Json> sales;
    // A keyed write under the shift's id: a lost answer may mean the server closed the shift, so the same close is
    // asked again at once before the cashier hears of a failure. A server that did close it says so
    // (ALREADY_EXISTS); one that never got it closes it now. Still no answer: the lost answer reaches the caller,
    // and the next press is the same close under the same key.
    KeyedWrite<ClosedShift> write({}, shiftId);
    KeyedWrite<ClosedShift>::Write sendClose = [api, shiftId, body](QString) { return api->closeShift(shiftId, body); };
    QCoro::Task<std::optional<WriteOutcome<ClosedShift>>> sending = write.run(body, std::move(sendClose));
    const WriteOutcome<ClosedShift> outcome = *co_await std::move(sending);
    if (const auto *unknown = std::get_if<WriteUnknown>(&outcome)) throw unknown->error;
    std::optional<ClosedShift> closed = recordOrThrow(outcome);
    if (!closed) {
        // Closed by an earlier send whose answer was lost, and the server named nothing: the register's own figures.
        qWarning().noquote() << QStringLiteral(
                                    "Shift %1 was already closed on the server; its report uses the "
                                    "register's own figures.")
                                    .arg(shiftId);
        sales = co_await db->localSales(shiftId);
        closed = closedLocally(open, countedMinor, sales, now);
    }
    closedHere_ = shiftId;
    co_await db->clearShifts();
    co_await db->setKv(kLastCounted, QString::number(countedMinor));
    // A ticket still open when its shift closes is not the next shift's first sale: its lines wait among the tickets
    // on hold, under the name of the shift's cashier, without the approvals given during the shift; a ticket
    // without lines (a customer, a discount) holds nothing to keep and is emptied. When it cannot be stored it
    // stays open, so nothing is lost.
    try {
        QCoro::Task<bool> parking = parkCurrentTicket(*ref_, open.openedByName);
        if (!co_await std::move(parking)) ref_->read(ticketProvider.notifier())->clear();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("The open ticket of shift %1 could not be put on hold: %2")
                                    .arg(shiftId, QString::fromUtf8(e.what()));
    }
    setState(std::nullopt);
    co_return *closed;
}

QCoro::Task<> ShiftController::addCashMovement(std::int64_t amountMinor, QString kind, QString reason) {
    // A movement without a shift would be lost: say so instead of doing nothing.
    if (!state()) throw StateError(kNoShift);
    auto self = shared_from_this();
    const auto db = ref_->read(databaseProvider);
    const QString id = newId();
    const Json payload{
        {"id", toJson(id)},         {"shift_id", toJson(state()->id)},
        {"kind", toJson(kind)},     {"amount_minor", amountMinor},
        {"reason", toJson(reason)}, {"created_at", toJson(formatTime(ref_->read(clockProvider)->nowUtc()))}};
    const auto sync = ref_->read(syncControllerProvider.notifier());
    co_await db->enqueue(id, toWire(OutboxKind::cashMovement), payload);
    co_await flushOnce(sync);
}

QCoro::Task<std::optional<std::int64_t>> ShiftController::suggestedFloat() {
    const auto db = ref_->read(databaseProvider);
    const std::optional<QString> stored = co_await db->getKv(kLastCounted);
    co_return integerIn(stored);
}

QCoro::Task<std::int64_t> ShiftController::nextSaleSeq() {
    const auto db = ref_->read(databaseProvider);
    const QString key = QStringLiteral("sale_seq_") + (state() ? state()->id : QStringLiteral("none"));
    const std::optional<QString> stored = co_await db->getKv(key);
    const std::int64_t next = integerIn(stored).value_or(0) + 1;
    co_await db->setKv(key, QString::number(next));
    co_return next;
}

QString localSaleCode(const QString &registerCode, std::int64_t seq, std::int64_t shiftNumber) {
    return QStringLiteral("%1-%2-%3").arg(registerCode).arg(shiftNumber).arg(seq, 3, 10, QLatin1Char('0'));
}

const NotifierCell<ShiftController> shiftProvider{QStringLiteral("shiftProvider"), [](Ref &ref) {
                                                      auto controller = std::make_shared<ShiftController>();
                                                      controller->start(ref);
                                                      return controller;
                                                  }};

}  // namespace ovra
