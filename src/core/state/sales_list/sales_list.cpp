/*
 * Builds the sales rows from stored copies and server summaries, and writes later changes of a
 * sale back into its copy. The provider gathers its inputs and hands them to buildList_, which
 * reads the copies and refused outbox items, asks the server when it can, then merges, sorts and
 * filters. Both sources become SaleRow first, so merging needs only the sale id. followSale is the
 * separate write path that edits stored JSON in place.
 */
#include "core/state/sales_list/sales_list.h"

#include "core/data/pos_repository.h"
#include "core/db/pos_database.h"
#include "core/models/json.h"
#include "core/platform/online_state.h"
#include "core/state/providers.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"

#include <QDebug>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace ovra {

namespace {

// Lower ranks come first in the list. The error is tested before the pending mark, so a row
// carrying both would rank as refused.
int rank_(const SaleRow &row) {
    if (row.syncError) return 0;
    if (row.pendingSync) return 1;
    return 2;
}

struct ListInputs {
    std::shared_ptr<PosDatabase> db;
    std::shared_ptr<PosApi> api;
    std::optional<QString> shiftId;
    QString query;  // trimmed
    bool online = false;
};

// Any standard exception from the request leaves the summaries empty, so the caller gets no rows
// instead of an error and still lists the local copies.
QCoro::Task<std::vector<SaleRow>> serverRows_(std::shared_ptr<PosApi> api, QString query, QString shiftId) {
    std::vector<SaleSummary> summaries;
    try {
        summaries = co_await api->listSales(query, shiftId);
    } catch (const std::exception &) {
        // Not reported: the list shows what the register has.
    }
    std::vector<SaleRow> rows;
    rows.reserve(summaries.size());
    for (const auto &summary : summaries) rows.push_back(rowFromSummary(summary));
    co_return rows;
}

QCoro::Task<std::vector<SaleRow>> buildList_(ListInputs in) {
    const std::vector<Json> copies = co_await in.db->localSales(in.shiftId);
    std::vector<SaleRow> local;
    local.reserve(copies.size());
    for (const auto &copy : copies) local.push_back(rowFromLocal(copy));

    const std::vector<OutboxItem> refused = co_await in.db->failed();
    // Only refused sale creations enter the map, since mergeSales looks its keys up among sale
    // ids. An item without an error code gets "UNKNOWN", so its row still carries an error and
    // ranks among the refused.
    std::map<QString, QString> failed;
    const QString saleKind = toWire(OutboxKind::saleCreate);
    for (const auto &item : refused)
        if (item.kind == saleKind) failed[item.id] = item.lastErrorCode.value_or(QStringLiteral("UNKNOWN"));

    std::vector<SaleRow> server;
    // The server is asked per shift, so without an open shift the list consists of local copies
    // alone.
    if (in.online && in.shiftId) server = co_await serverRows_(in.api, in.query, *in.shiftId);

    std::vector<SaleRow> rows = mergeSales(failed, local, server);
    // The local copies were read without the search text, so the filter runs on the merged rows. A
    // row stays only when its code contains the text, ignoring case: "a-12" keeps "A-123". The
    // order from mergeSales is preserved.
    if (in.query.isEmpty()) co_return rows;
    const QString needle = in.query.toLower();
    std::vector<SaleRow> matching;
    for (auto &row : rows)
        if (row.code.toLower().contains(needle)) matching.push_back(std::move(row));
    co_return matching;
}

}  // namespace

bool isDiscardedCopy(const Json &json) {
    if (!json.is_object()) return false;
    const auto it = json.find("discarded");
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

SaleRow rowFromLocal(const Json &json) {
    const Sale sale = Sale::fromJson(json);
    SaleRow row;
    row.hasProof = sale.hasProof();
    row.tipsReview = std::find(sale.reviewFlags.begin(), sale.reviewFlags.end(), QStringLiteral("tips_review")) !=
                     sale.reviewFlags.end();
    row.id = sale.id;
    // The local code takes precedence even after the server has assigned its own, so the row keeps
    // the code the sale was given on this register.
    row.code = sale.localCode.value_or(sale.code);
    row.soldAt = sale.soldAt.toLocalTime();
    row.totalMinor = sale.totalMinor;
    row.status = sale.status;
    row.employeeName = sale.employeeName;
    for (const auto &payment : sale.payments) row.methods.push_back(payment.method);
    const auto pending = json.is_object() ? json.find("pending_sync") : json.end();
    row.discarded = isDiscardedCopy(json);
    // A discarded copy waits for nothing, whatever an older copy still says.
    row.pendingSync =
        !row.discarded && json.is_object() && pending != json.end() && pending->is_boolean() && pending->get<bool>();
    return row;
}

SaleRow rowFromSummary(const SaleSummary &summary) {
    return SaleRow{.hasProof = summary.hasProof,
                   .tipsReview = summary.tipsReview,
                   .id = summary.id,
                   .code = summary.code,
                   .soldAt = summary.soldAt.toLocalTime(),
                   .totalMinor = summary.totalMinor,
                   .status = summary.status,
                   .employeeName = summary.employeeName,
                   .methods = summary.methods,
                   .pendingSync = false,
                   .syncError = std::nullopt};
}

void followSale(Json &copy, const Sale &sale) {
    if (!copy.is_object()) return;
    copy["status"] = wire(sale.status).toStdString();
    // Indexing creates a missing "totals" as null, and the next check turns that, or any other
    // non-object, into an empty object before the amount is written.
    Json &totals = copy["totals"];
    if (!totals.is_object()) totals = Json::object();
    totals["refunded_minor"] = sale.refundedMinor;
    auto lines = copy.find("lines");
    if (lines == copy.end() || !lines->is_array()) return;
    // Lines are matched by id, not by position. A copied line without a text id, or without a
    // counterpart in the sale, stays as it was, and sale lines absent from the copy are not added.
    for (Json &line : *lines) {
        if (!line.is_object() || !line.contains("id") || !line["id"].is_string()) continue;
        const QString id = toQString(line["id"]);
        for (const SaleLine &now : sale.lines)
            if (now.id == id) line["refunded_quantity"] = now.refundedQuantity;
    }
}

// A null database ends the call quietly. The edit closure holds its own copy of the sale, apart
// from the coroutine's parameter, which the log message still needs.
QCoro::Task<> followSaleOnCopy(std::shared_ptr<PosDatabase> db, Sale sale) {
    if (!db) co_return;
    try {
        QCoro::Task<> editing = db->editSentSale(sale.id, [sale](Json &copy) { followSale(copy, sale); });
        co_await std::move(editing);
    } catch (const std::exception &error) {
        qWarning().noquote() << "Could not bring the local copy of sale" << sale.id << "up to date:" << error.what();
    }
}

std::vector<SaleRow> mergeSales(const std::map<QString, QString> &failed, const std::vector<SaleRow> &local,
                                const std::vector<SaleRow> &server) {
    // Keyed by sale id in first-insertion order: a server row takes the place of the local copy it replaces.
    std::vector<SaleRow> rows;
    std::unordered_map<QString, std::size_t> at;
    rows.reserve(local.size() + server.size());
    for (const auto *source : {&local, &server}) {
        for (const auto &row : *source) {
            // The size of rows before the push is the index the new row will get. With local A, B
            // and server B, C, A takes 0 and B takes 1; the server's B then overwrites index 1 and
            // C is appended at 2.
            const auto [it, inserted] = at.try_emplace(row.id, rows.size());
            if (inserted) {
                rows.push_back(row);
            } else {
                rows[it->second] = row;
            }
        }
    }
    // Errors are applied after the merge, because a server row would otherwise overwrite them.
    // Clearing the pending mark keeps a refused sale from also showing as waiting.
    for (auto &row : rows) {
        const auto refused = failed.find(row.id);
        if (refused == failed.end()) continue;
        row.pendingSync = false;
        row.syncError = refused->second;
    }
    // Rank decides before time: a refused sale of 10:00 stands above a pending one of 12:00. Rows
    // equal in both keep their merge order because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const SaleRow &a, const SaleRow &b) {
        const int ra = rank_(a);
        const int rb = rank_(b);
        if (ra != rb) return ra < rb;
        return a.soldAt > b.soldAt;
    });
    return rows;
}

const StateCell<QString> salesSearchProvider{QStringLiteral("salesSearchProvider"), QString(), Life::AutoDispose};

const AsyncCell<std::vector<SaleRow>> salesListProvider{
    QStringLiteral("salesListProvider"),
    [](Ref &ref) -> QCoro::Task<std::vector<SaleRow>> {
        // All cells are read here, before the coroutine can suspend, so buildList_ works on one
        // fixed set of inputs and never touches ref. The pending and failed counts are watched
        // only to rebuild the list when the outbox changes.
        ListInputs in;
        const std::optional<Shift> shift = ref.watch(shiftProvider);
        if (shift) in.shiftId = shift->id;
        (void)ref.watch(syncControllerProvider, [](const SyncState &s) { return std::make_pair(s.pending, s.failed); });
        in.query = ref.watch(salesSearchProvider).trimmed();
        in.db = ref.watch(databaseProvider);
        in.online = ref.watch(onlineProvider);
        in.api = ref.read(posApiProvider);
        return buildList_(std::move(in));
    },
    Life::AutoDispose};

}  // namespace ovra
