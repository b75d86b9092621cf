#pragma once

// The tables of the register's local database "ovra_pos.sqlite" and the steps that bring a file to the current
// schema version.
//
// A cached record is kept whole as JSON text; the fields the store must read without decoding it (keys and codes for
// lookups, folded names for search and order, positions, flags, times) are repeated as typed columns beside it.
// Date-times are INTEGER whole seconds since the Unix epoch, booleans 1 or 0.

#include "core/db/sql_connection.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ovra {

// One bit per table, in creation order.
namespace PosTables {
inline constexpr DbTables catalogProducts = 1u << 0;
inline constexpr DbTables catalogVariants = 1u << 1;
inline constexpr DbTables catalogCategories = 1u << 2;
inline constexpr DbTables kvEntries = 1u << 3;
inline constexpr DbTables outbox = 1u << 4;
inline constexpr DbTables salesLocal = 1u << 5;
inline constexpr DbTables shiftLocal = 1u << 6;
inline constexpr DbTables parkedSales = 1u << 7;
inline constexpr DbTables catalogServices = 1u << 8;
inline constexpr DbTables catalogStaff = 1u << 9;
// Every table whose change is a change of the catalog, stock or services data.
inline constexpr DbTables catalog =
    catalogProducts | catalogVariants | catalogCategories | catalogServices | catalogStaff;
}  // namespace PosTables

struct PosSchema {
    static constexpr int schemaVersion = 2;
    // The SQL names of the ten tables, in creation order (the order in which the whole store is emptied, too).
    static const std::vector<std::string> &tableNames();
    // The statement that creates table `index` of tableNames().
    static const std::string &createTableSql(std::size_t index);

    // Brings an open connection to the current version, in one transaction: a new file (user_version 0) gets every
    // table; a version-1 file gets the two services tables; a file of a newer version is left as it is. The version
    // is then recorded. The lookup indexes are made when missing.
    static void migrate(SqlConnection &connection);
};

// Date-times are stored as whole seconds since the epoch; reading gives the local time of that second.
[[nodiscard]] std::int64_t toDbSeconds(const QDateTime &time);
[[nodiscard]] QDateTime fromDbSeconds(std::int64_t seconds);

}  // namespace ovra
