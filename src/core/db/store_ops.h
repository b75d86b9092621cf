#pragma once

// The store's statements as functions of the worker's connection, for work that must run several of them in one
// transaction (PosDatabase::transaction). Call them only from a job running on the database worker.

#include "core/db/pos_database.h"

#include <string_view>

namespace ovra::store {

// The stored text decoded as a JSON object; nothing, with a console line naming the table and row, when it no
// longer reads as one.
[[nodiscard]] std::optional<Json> readObject(std::string_view text, const char *table, const QString &rowId);

[[nodiscard]] std::optional<QString> getKv(SqlConnection &c, const QString &key);
void setKv(SqlConnection &c, const QString &key, const QString &value);
void saveLocalSale(SqlConnection &c, const QString &id, const std::string &json, const std::optional<QString> &shiftId,
                   const QDateTime &soldAt);
// Inserts a pending item unless one with the same id exists (in any status).
void enqueue(SqlConnection &c, const QString &id, const QString &kind, const std::string &payload,
             const QDateTime &createdAt);
// Marks the outbox item sent.
void markDone(SqlConnection &c, const QString &id);
// Stores the shift's JSON under its id, open or not.
void saveShift(SqlConnection &c, const QString &id, bool open, const std::string &json);

}  // namespace ovra::store
