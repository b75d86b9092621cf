#include "core/state/shift_controller.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/sync_controller.h"
#include "core/state/sync_links.h"

#include <QDebug>
#include <QUuid>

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

}  // namespace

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
                ovra::detach(self->adopt_((*context)->bootstrap.openShift), QStringLiteral("Adopting the open shift"));
        },
        true);
}

QCoro::Task<> ShiftController::adopt_(std::optional<Shift> openShift) {
    auto self = shared_from_this();
    const auto db = ref_->read(databaseProvider);
    if (openShift) {
        co_await db->clearShifts();
        co_await db->saveShift(*openShift);
        co_await db->setKv(kNumberHint, QString::number(openShift->number));
        setState(openShift);
        co_return;
    }
    const std::optional<Shift> local = co_await db->openShift();
    if (local) setState(local);
}

QCoro::Task<> ShiftController::store_(Shift shift) {
    const auto db = ref_->read(databaseProvider);
    co_await db->clearShifts();
    co_await db->saveShift(shift);
    co_await db->setKv(kNumberHint, QString::number(shift.number));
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

    std::optional<Shift> shift;
    std::optional<ApiException> refused;
    std::optional<QString> hint;
    try {
        const Json reply = co_await api->submit(OutboxKind::shiftOpen, body);
        if (reply.is_object() && reply.contains("id") && reply["id"].is_string()) {
            shift = Shift::fromJson(reply);
        } else {
            Json local = body;
            local["number"] = 0;
            shift = Shift::fromJson(local);
        }
    } catch (const ApiException &e) {
        refused = e;
    }
    if (refused) {
        const Json already = refused->detail("shift");
        if (refused->code() == QLatin1String("SHIFT_ALREADY_OPEN") && already.is_object()) {
            shift = Shift::fromJson(already);
        } else if (refused->isTransient()) {
            hint = co_await db->getKv(kNumberHint);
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
        } else {
            throw *refused;
        }
    }
    co_await store_(*shift);
    co_return *shift;
}

QCoro::Task<ClosedShift> ShiftController::close(std::int64_t countedMinor, Json denominations,
                                                std::optional<QString> note) {
    if (!state()) throw StateError(kNoShift);
    auto self = shared_from_this();
    const QString shiftId = state()->id;
    const auto api = ref_->read(posApiProvider);
    const auto db = ref_->read(databaseProvider);
    const auto sync = ref_->read(syncControllerProvider.notifier());
    co_await flushOnce(sync);

    Json body{{"counted_cash_minor", countedMinor}, {"counted_denominations", std::move(denominations)}};
    if (note) body["close_note"] = toJson(*note);
    const ClosedShift closed = co_await api->closeShift(shiftId, body);
    co_await db->clearShifts();
    co_await db->setKv(kLastCounted, QString::number(countedMinor));
    setState(std::nullopt);
    co_return closed;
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
