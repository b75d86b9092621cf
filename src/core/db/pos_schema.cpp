#include "core/db/pos_schema.h"

namespace ovra {

namespace {

const std::vector<std::string> kTableNames = {
    "catalog_products", "catalog_variants", "catalog_categories", "kv_entries",       "outbox",
    "sales_local",      "shift_local",      "parked_sales",       "catalog_services", "catalog_staff",
};

const std::vector<std::string> kCreateTable = {
    R"(CREATE TABLE IF NOT EXISTS "catalog_products" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, )"
    R"("name_norm" TEXT NOT NULL, "category_id" TEXT NULL, "barcode" TEXT NULL, "sku" TEXT NULL, )"
    R"("json" TEXT NOT NULL, PRIMARY KEY ("id"));)",
    R"(CREATE TABLE IF NOT EXISTS "catalog_variants" ("id" TEXT NOT NULL, "product_id" TEXT NOT NULL, )"
    R"("barcode" TEXT NULL, "sku" TEXT NULL, PRIMARY KEY ("id"));)",
    R"(CREATE TABLE IF NOT EXISTS "catalog_categories" ("id" TEXT NOT NULL, "position" INTEGER NOT NULL DEFAULT 0, )"
    R"("json" TEXT NOT NULL, PRIMARY KEY ("id"));)",
    R"(CREATE TABLE IF NOT EXISTS "kv_entries" ("key" TEXT NOT NULL, "value" TEXT NOT NULL, PRIMARY KEY ("key"));)",
    R"(CREATE TABLE IF NOT EXISTS "outbox" ("seq" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )"
    R"("id" TEXT NOT NULL UNIQUE, "kind" TEXT NOT NULL, "payload" TEXT NOT NULL, "created_at" INTEGER NOT NULL, )"
    R"("attempts" INTEGER NOT NULL DEFAULT 0, "last_error" TEXT NULL, "last_error_code" TEXT NULL, )"
    R"("status" TEXT NOT NULL DEFAULT 'pending');)",
    R"(CREATE TABLE IF NOT EXISTS "sales_local" ("id" TEXT NOT NULL, "shift_id" TEXT NULL, )"
    R"("sold_at" INTEGER NOT NULL, "json" TEXT NOT NULL, PRIMARY KEY ("id"));)",
    R"(CREATE TABLE IF NOT EXISTS "shift_local" ("id" TEXT NOT NULL, )"
    R"("open" INTEGER NOT NULL DEFAULT 1 CHECK ("open" IN (0, 1)), "json" TEXT NOT NULL, PRIMARY KEY ("id"));)",
    R"(CREATE TABLE IF NOT EXISTS "parked_sales" ("id" TEXT NOT NULL, "label" TEXT NULL, )"
    R"("created_at" INTEGER NOT NULL, "json" TEXT NOT NULL, PRIMARY KEY ("id"));)",
    R"(CREATE TABLE IF NOT EXISTS "catalog_services" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, )"
    R"("name_norm" TEXT NOT NULL, "category_id" TEXT NULL, "json" TEXT NOT NULL, PRIMARY KEY ("id"));)",
    R"(CREATE TABLE IF NOT EXISTS "catalog_staff" ("id" TEXT NOT NULL, "position" INTEGER NOT NULL DEFAULT 0, )"
    R"("json" TEXT NOT NULL, PRIMARY KEY ("id"));)",
};

// Lookups by code, the variant rows of a product, the name order of lists and search, and the outbox and sales
// filters would otherwise read whole tables; on a large catalog that is the difference between a scan that keeps up
// with typing and one that does not.
const char *const kIndexes =
    // Holds every column a product search compares, in name order: typing searches read this index alone.
    R"(CREATE INDEX IF NOT EXISTS "catalog_products_search" ON "catalog_products" ("name_norm", "barcode", "sku", "id");)"
    R"(CREATE INDEX IF NOT EXISTS "catalog_products_barcode" ON "catalog_products" ("barcode");)"
    R"(CREATE INDEX IF NOT EXISTS "catalog_products_sku" ON "catalog_products" ("sku");)"
    R"(CREATE INDEX IF NOT EXISTS "catalog_products_category_id" ON "catalog_products" ("category_id");)"
    R"(CREATE INDEX IF NOT EXISTS "catalog_variants_product_id" ON "catalog_variants" ("product_id");)"
    R"(CREATE INDEX IF NOT EXISTS "catalog_variants_barcode" ON "catalog_variants" ("barcode");)"
    R"(CREATE INDEX IF NOT EXISTS "catalog_variants_sku" ON "catalog_variants" ("sku");)"
    R"(CREATE INDEX IF NOT EXISTS "outbox_status" ON "outbox" ("status", "seq");)"
    R"(CREATE INDEX IF NOT EXISTS "sales_local_shift_sold" ON "sales_local" ("shift_id", "sold_at");)"
    R"(CREATE INDEX IF NOT EXISTS "sales_local_sold" ON "sales_local" ("sold_at");)";

}  // namespace

const std::vector<std::string> &PosSchema::tableNames() {
    return kTableNames;
}

const std::string &PosSchema::createTableSql(std::size_t index) {
    return kCreateTable.at(index);
}

void PosSchema::migrate(SqlConnection &connection) {
    connection.transaction([&] {
        const auto stored = connection.scalarText("PRAGMA user_version");
        const int from = stored ? stored->toInt() : 0;
        if (from == 0) {
            for (const auto &create : kCreateTable) connection.execScript(create.c_str());
        } else if (from < 2) {
            // A version-1 file has the first eight tables; the services tables came with version 2.
            connection.execScript(kCreateTable[8].c_str());
            connection.execScript(kCreateTable[9].c_str());
        }
        // A file of a newer version keeps its tables as they are; it is recorded as version 2 below.
        if (from <= schemaVersion) connection.execScript(kIndexes);
        if (from != schemaVersion) {
            connection.execScript(("PRAGMA user_version = " + std::to_string(schemaVersion)).c_str());
        }
    });
}

std::int64_t toDbSeconds(const QDateTime &time) {
    return time.toSecsSinceEpoch();
}

QDateTime fromDbSeconds(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds);
}

}  // namespace ovra
