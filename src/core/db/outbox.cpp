// The outbox: the queue of writes waiting for the server, in the order they were queued (seq). Rows are never
// removed by the queue itself: a "done" row stays so that its id can never be queued again.

#include "core/db/pos_database.h"
#include "core/db/store_ops.h"

#include <QDebug>

#include <array>
#include <stdexcept>

namespace ovra {

namespace {

struct KindWire {
    OutboxKind kind;
    const char *wire;
};

constexpr std::array<KindWire, 7> kKinds{{
    {OutboxKind::shiftOpen, "shift.open"},
    {OutboxKind::cashMovement, "cash_movement"},
    {OutboxKind::saleCreate, "sale.create"},
    {OutboxKind::refundCreate, "refund.create"},
    {OutboxKind::shiftClose, "shift.close"},
    {OutboxKind::creditPaymentCreate, "credit_payment.create"},
    {OutboxKind::proofAttach, "proof.attach"},
}};

constexpr const char *kUnreadableCode = "OUTBOX_ITEM_UNREADABLE";

constexpr const char *kItemColumns =
    R"("id", "kind", "payload", "created_at", "attempts", "status", "last_error_code")";

// The stored payload as a JSON object, or nothing when it no longer reads as one.
std::optional<Json> payloadOf(std::string_view text) {
    Json value = parseJson(text);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

// The items of the statement's rows. A row whose payload no longer reads is left out of what is to be sent
// (`sendable`); in the lists a person sees it stays, with an empty payload, so it is never lost from view.
std::vector<OutboxItem> readItems(SqlStatement &st, bool sendable) {
    std::vector<OutboxItem> out;
    while (st.step()) {
        const QString id = st.text(0);
        auto payload = payloadOf(st.bytes(2));
        if (!payload && sendable) continue;
        out.push_back(OutboxItem{
            .id = id,
            .kind = st.text(1),
            .payload = payload ? std::move(*payload) : Json::object(),
            .createdAt = fromDbSeconds(st.integer(3)),
            .attempts = st.integer(4),
            .status = st.text(5),
            .lastErrorCode = st.optionalText(6),
        });
    }
    return out;
}

std::vector<OutboxItem> itemsWhere(SqlConnection &c, const char *statusFilter, bool sendable) {
    const std::string sql =
        std::string("SELECT ") + kItemColumns + R"( FROM "outbox" WHERE )" + statusFilter + R"( ORDER BY "seq")";
    auto st = c.query(sql);
    return readItems(st, sendable);
}

}  // namespace

void store::markDone(SqlConnection &c, const QString &id) {
    c.exec(R"(UPDATE "outbox" SET "status" = 'done' WHERE "id" = ?1)", id);
}

QString toWire(OutboxKind kind) {
    for (const auto &entry : kKinds) {
        if (entry.kind == kind) return QString::fromLatin1(entry.wire);
    }
    return {};
}

OutboxKind outboxKindFromWire(const QString &text) {
    for (const auto &entry : kKinds) {
        if (text == QLatin1String(entry.wire)) return entry.kind;
    }
    throw std::invalid_argument("No outbox kind has the wire text \"" + text.toStdString() + "\"");
}

QCoro::Task<> PosDatabase::enqueue(const QString &id, const QString &kind, const Json &payload) {
    return worker_->run([id, kind, text = payload.dump(), createdAt = now()](SqlConnection &c) {
        store::enqueue(c, id, kind, text, createdAt);
    });
}

QCoro::Task<std::vector<OutboxItem>> PosDatabase::pending() {
    return worker_->run([](SqlConnection &c) { return itemsWhere(c, R"("status" = 'pending')", true); });
}

QCoro::Task<std::int64_t> PosDatabase::pendingCount() {
    return worker_->run([](SqlConnection &c) -> std::int64_t {
        auto st = c.query(R"(SELECT count("id") FROM "outbox" WHERE "status" = 'pending')");
        return st.step() ? st.integer(0) : 0;
    });
}

DbWatch *PosDatabase::watchPendingCount(QObject *context, std::function<void(std::int64_t)> onCount) {
    return watch<std::int64_t>(
        PosTables::outbox, context, [this] { return pendingCount(); }, std::move(onCount));
}

QCoro::Task<std::vector<OutboxItem>> PosDatabase::failed() {
    return worker_->run([](SqlConnection &c) { return itemsWhere(c, R"("status" = 'failed')", false); });
}

QCoro::Task<std::vector<OutboxItem>> PosDatabase::unfinished() {
    return worker_->run([](SqlConnection &c) { return itemsWhere(c, R"("status" IN ('pending', 'failed'))", false); });
}

QCoro::Task<std::int64_t> PosDatabase::failUnreadable() {
    return worker_->run([](SqlConnection &c) -> std::int64_t {
        std::vector<QString> unreadable;
        {
            auto st = c.query(R"(SELECT "id", "payload" FROM "outbox" WHERE "status" = 'pending' ORDER BY "seq")");
            while (st.step()) {
                if (!payloadOf(st.bytes(1))) unreadable.push_back(st.text(0));
            }
        }
        if (unreadable.empty()) return 0;  // the usual case writes nothing
        c.transaction([&] {
            for (const QString &id : unreadable) {
                c.exec(R"(UPDATE "outbox" SET "status" = 'failed', "last_error_code" = ?2, "last_error" = ?3 )"
                       R"(WHERE "id" = ?1 AND "status" = 'pending')",
                       id, kUnreadableCode,
                       "The stored request no longer reads as a JSON object; it was kept, but it cannot be sent.");
            }
        });
        for (const QString &id : unreadable)
            qWarning().noquote() << "Outbox item" << id << "was marked failed: its stored request no longer reads";
        return static_cast<std::int64_t>(unreadable.size());
    });
}

QCoro::Task<> PosDatabase::markDone(const QString &id) {
    return worker_->run([id](SqlConnection &c) { store::markDone(c, id); });
}

QCoro::Task<> PosDatabase::bumpAttempt(const QString &id, const std::optional<QString> &error) {
    return worker_->run([id, error](SqlConnection &c) {
        c.exec(R"(UPDATE "outbox" SET "attempts" = "attempts" + 1, "last_error" = ?2 WHERE "id" = ?1)", id, error);
    });
}

QCoro::Task<> PosDatabase::markFailed(const QString &id, const QString &code, const QString &error) {
    return worker_->run([id, code, error](SqlConnection &c) {
        c.exec(R"(UPDATE "outbox" SET "status" = 'failed', "last_error_code" = ?2, "last_error" = ?3 WHERE "id" = ?1)",
               id, code, error);
    });
}

QCoro::Task<> PosDatabase::moveToBack(const QString &id) {
    return worker_->transaction([id](SqlConnection &c) {
        std::optional<QString> kind;
        std::string payload;
        std::int64_t createdAt = 0;
        std::int64_t attempts = 0;
        {
            auto st =
                c.query(R"(SELECT "kind", "payload", "created_at", "attempts" FROM "outbox" WHERE "id" = ?1)", id);
            if (!st.step()) return;
            kind = st.text(0);
            payload = std::string(st.bytes(1));
            createdAt = st.integer(2);
            attempts = st.integer(3);
        }
        // Deleted and inserted again, the item takes a new seq higher than any ever handed out.
        c.exec(R"(DELETE FROM "outbox" WHERE "id" = ?1)", id);
        c.exec(
            R"(INSERT INTO "outbox" ("id", "kind", "payload", "created_at", "attempts") VALUES (?1, ?2, ?3, ?4, ?5))",
            id, *kind, payload, createdAt, attempts + 1);
    });
}

QCoro::Task<> PosDatabase::retryFailed(const QString &id) {
    // Only a failed item goes back to the queue: a "done" one must never be sent again.
    return worker_->run([id](SqlConnection &c) {
        c.exec(R"(UPDATE "outbox" SET "status" = 'pending', "last_error" = NULL, "last_error_code" = NULL )"
               R"(WHERE "id" = ?1 AND "status" = 'failed')",
               id);
    });
}

}  // namespace ovra
