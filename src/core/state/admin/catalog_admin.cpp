/*
 * Carries out catalog edits: the server is asked first, its answer is written to the local
 * database, and then the catalog revision is bumped and a background refresh started. Creates pass
 * through a keyed write that tells a known result from an unknown one. Each service holds a scope
 * handle whose flag drops when its state scope is disposed, so work that resumes later can tell
 * whether the scope is still there. Stock, photo and attribute calls take only part of this path.
 */
#include "core/state/admin/catalog_admin.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/models/json.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/providers.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_controller.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"

#include <QDebug>

#include <exception>
#include <utility>

namespace ovra {

namespace {

// Runs the sync controller's catalog refresh, read at the moment of the call.
QCoro::Task<> runCatalogRefresh(Ref *ref, std::shared_ptr<bool> live) {
    // The scope may have been disposed since the caller obtained this function, and ref would then
    // dangle, so the flag is tested before ref is used.
    if (!*live) co_return;
    const auto sync = ref->read(syncControllerProvider.notifier());
    co_await sync->refreshCatalog(false);
}

}  // namespace

const Cell<CatalogRefresh> catalogRefreshProvider{
    QStringLiteral("catalogRefreshProvider"), [](Ref &ref) {
        // The flag is shared by the dispose hook, the returned function and each coroutine it
        // starts, so it outlives the cell that made it.
        auto live = std::make_shared<bool>(true);
        ref.onDispose([live] { *live = false; });
        Ref *handle = &ref;
        return CatalogRefresh([handle, live] { return runCatalogRefresh(handle, live); });
    }};

// ---- Scope handle ----

namespace detail {

ScopeHandle::ScopeHandle(Ref &ref) : ref_(&ref), live_(std::make_shared<bool>(true)) {
    // The hook captures the flag, not the handle, so it stays valid if the handle is destroyed
    // first.
    ref.onDispose([live = live_] { *live = false; });
}

// Throws where changed() and refresh() quietly return. After a wait, test live() before calling
// this, or an edit the server has already accepted would end as an error.
Ref &ScopeHandle::ref() const {
    if (!live()) throw StateError("The state scope of this service is gone");
    return *ref_;
}

void ScopeHandle::changed() const {
    if (!live()) return;
    // Bumped before the refresh starts, so the local change is announced without waiting for the
    // network.
    bumpCatalogRevision(*ref_);
    refresh();
}

void ScopeHandle::refresh() const {
    if (!live()) return;
    // The refresh's outcome, even a failure to start it, never reaches the caller: the change is already local.
    try {
        const CatalogRefresh start = ref_->read(catalogRefreshProvider);
        // An empty function means there is nothing to start. The task is detached, so the edit
        // that led here finishes without waiting for it; the catch below covers a failure to read
        // the cell or start the call.
        if (start) detach(start(), QStringLiteral("Catalog refresh after a catalog change"));
    } catch (const std::exception &e) {
        qWarning().noquote()
            << QStringLiteral("Catalog refresh after a catalog change failed: %1").arg(QString::fromUtf8(e.what()));
    }
}

}  // namespace detail

// ---- Creates ----

namespace {

// Sends a create through its form's keyed write. An unknown outcome refreshes the catalog (the record may be on
// the server) and fails "WRITE_OUTCOME_UNKNOWN"; a create the server had already made without naming it is
// refreshed too and said as "ALREADY_EXISTS".
template <typename T>
QCoro::Task<T> sendCreate(const detail::ScopeHandle &scope, FormCreate<T> write, Json inputs,
                          typename KeyedWrite<T>::Write creating) {
    QCoro::Task<WriteOutcome<T>> sending = write->send(std::move(inputs), std::move(creating));
    const WriteOutcome<T> outcome = co_await std::move(sending);
    const auto *done = std::get_if<WriteDone<T>>(&outcome);
    // This has to come before recordOrThrow(), which leaves by exception on an unknown outcome. A
    // create that returned its record is not refreshed here, because the services do what follows
    // themselves.
    if (std::holds_alternative<WriteUnknown>(outcome) || (done && !done->record)) scope.refresh();
    std::optional<T> record = recordOrThrow(outcome);
    // Reached when the write is done but carries no record: there is nothing to hand back or save
    // locally, so the caller gets a 409 instead.
    if (!record) throw ApiException(QStringLiteral("ALREADY_EXISTS"), QStringLiteral("Made earlier, not named."), 409);
    co_return std::move(*record);
}

}  // namespace

// ---- Products ----

QCoro::Task<CatalogProduct> ProductService::create(NewProduct body, FormCreate<SavedProduct> write) {
    // Keeps the service alive across the waits even if its last outside owner lets go.
    // sendCreate() takes scope_ by reference, so it relies on this as well.
    auto self = shared_from_this();
    // The API and the database are both taken before the first wait. The scope may be gone
    // afterwards and ref() would throw, yet what the server has accepted must still reach the
    // local database.
    const auto api = scope_.ref().read(posApiProvider);
    const auto db = scope_.ref().read(databaseProvider);
    // A caller that passes no write gets one for this call alone; a later attempt through here
    // would start with another.
    if (!write) write = newFormCreate<SavedProduct>();
    // The request holds its own copies of the API pointer and the body, so it does not depend on
    // this frame's locals; the key is supplied by the keyed write when it sends.
    KeyedWrite<SavedProduct>::Write creating = [api, body](QString key) {
        return api->createProduct(body, std::move(key));
    };
    QCoro::Task<SavedProduct> sending = sendCreate(scope_, write, body.toJson(), std::move(creating));
    SavedProduct saved = co_await std::move(sending);
    // Saved before changed(), so whoever reloads on the new revision finds the product already
    // there.
    co_await db->saveProduct(saved.product);
    scope_.changed();
    co_return std::move(saved.product);
}

QCoro::Task<CatalogProduct> ProductService::update(QString productId, ProductChanges body) {
    auto self = shared_from_this();
    const auto api = scope_.ref().read(posApiProvider);
    const auto db = scope_.ref().read(databaseProvider);
    SavedProduct saved = co_await api->updateProduct(std::move(productId), std::move(body));
    // What is stored is the product the server answered with, not the requested changes. If the
    // request fails, the exception leaves before this line and the local row stays as it was.
    co_await db->saveProduct(saved.product);
    scope_.changed();
    co_return std::move(saved.product);
}

QCoro::Task<> ProductService::deleteProduct(QString productId) {
    auto self = shared_from_this();
    const auto api = scope_.ref().read(posApiProvider);
    const auto db = scope_.ref().read(databaseProvider);
    try {
        // The id is copied, not moved, because the database and the ticket need it afterwards.
        co_await api->deleteProduct(productId);
    } catch (const ApiException &e) {
        // Another register deleted it first: what is left to do is local.
        if (e.code() != QLatin1String("PRODUCT_NOT_FOUND")) throw;
    }
    co_await db->deleteProduct(productId);
    // The delete is complete on the server and in the database by now; with the scope gone there
    // is no ticket or revision to update, so it ends normally instead of letting ref() throw.
    if (!scope_.live()) co_return;
    // Taken off the open ticket as well, so no line keeps pointing at a product that no longer
    // exists.
    scope_.ref().read(ticketProvider.notifier())->removeProduct(productId);
    scope_.changed();
}

// Only uploads and passes on the API's answer. No product, local row or revision changes here.
QCoro::Task<QString> ProductService::uploadPhoto(QByteArray jpegBytes) {
    auto self = shared_from_this();
    const auto api = scope_.ref().read(posApiProvider);
    co_return co_await api->uploadProductPhoto(std::move(jpegBytes));
}

// Follows the same path as create(), with the name as the only input handed to the keyed write.
QCoro::Task<CatalogCategory> ProductService::createCategory(QString name, FormCreate<SavedCategory> write) {
    auto self = shared_from_this();
    const auto api = scope_.ref().read(posApiProvider);
    const auto db = scope_.ref().read(databaseProvider);
    if (!write) write = newFormCreate<SavedCategory>();
    KeyedWrite<SavedCategory>::Write creating = [api, name](QString key) {
        return api->createCategory(name, std::move(key));
    };
    QCoro::Task<SavedCategory> sending =
        sendCreate(scope_, write, Json{{"name", name.toStdString()}}, std::move(creating));
    SavedCategory saved = co_await std::move(sending);
    co_await db->saveCategory(saved.category);
    scope_.changed();
    co_return std::move(saved.category);
}

QCoro::Task<> ProductService::adjustStock(QString productId, std::optional<QString> variantId, std::int64_t stock) {
    auto self = shared_from_this();
    const auto api = scope_.ref().read(posApiProvider);
    const auto db = scope_.ref().read(databaseProvider);
    co_await api->patchStock(productId, stock, variantId);
    // The given number is stored as it is, not added to the old stock: 12 here means the row holds
    // 12. An empty variantId means the stock is recorded for the product itself.
    std::vector<StockItem> items{StockItem{.productId = productId, .variantId = variantId, .stock = stock}};
    co_await db->applyStock(std::move(items));
    if (!scope_.live()) co_return;
    // Bumps the revision without changed(), so a stock adjustment starts no catalog refresh.
    bumpCatalogRevision(scope_.ref());
}

// ---- Variants ----

Json VariantService::valuesBody(const VariantAttribute &attribute, const std::vector<QString> &newValues) {
    // The body lists every value, old and new. With "Red" under id "a" and a new "Blue", it holds
    // an entry with id "a", "Red" and its color, then one with only the value "Blue"; the missing
    // id is what marks an entry as new.
    Json values = Json::array();
    for (const VariantValue &v : attribute.values) {
        values.push_back({{"id", toJson(v.id)}, {"value", toJson(v.value)}, {"color", toJson(v.color)}});
    }
    for (const QString &text : newValues) values.push_back({{"value", toJson(text)}});
    return Json{{"values", std::move(values)}};
}

QCoro::Task<VariantAttribute> VariantService::createAttribute(QString name, std::vector<QString> values,
                                                              FormCreate<SavedAttribute> write) {
    auto self = shared_from_this();
    const auto api = scope_.ref().read(posApiProvider);
    if (!write) write = newFormCreate<SavedAttribute>();
    // These are the inputs given to the keyed write, in the caller's order: "Size" with "S" and
    // "M" gives {"name": "Size", "values": ["S", "M"]}.
    Json inputs = Json{{"name", name.toStdString()}, {"values", Json::array()}};
    for (const QString &v : values) inputs["values"].push_back(v.toStdString());
    KeyedWrite<SavedAttribute>::Write creating = [api, name, values](QString key) {
        return api->createAttribute(name, values, std::move(key));
    };
    QCoro::Task<SavedAttribute> sending = sendCreate(scope_, write, std::move(inputs), std::move(creating));
    SavedAttribute saved = co_await std::move(sending);
    // Attributes are not stored locally, so there is no save and no changed() here; a screen
    // showing the list has to invalidate variantAttributesProvider.
    co_return std::move(saved.attribute);
}

QCoro::Task<VariantAttribute> VariantService::addValues(VariantAttribute attribute, std::vector<QString> newValues) {
    auto self = shared_from_this();
    const auto api = scope_.ref().read(posApiProvider);
    // The existing values come from the attribute passed in, not from a new load, so the list sent
    // is only as current as the caller's copy.
    SavedAttribute saved = co_await api->updateAttribute(attribute.id, valuesBody(attribute, newValues));
    co_return std::move(saved.attribute);
}

QCoro::Task<CatalogProduct> VariantService::save(QString productId, Json body) {
    auto self = shared_from_this();
    const auto api = scope_.ref().read(posApiProvider);
    const auto db = scope_.ref().read(databaseProvider);
    SavedProduct saved = co_await api->putVariants(std::move(productId), std::move(body));
    // The answer is the whole product, so its local record is replaced in one step along with the
    // new variants.
    co_await db->saveProduct(saved.product);
    scope_.changed();
    co_return std::move(saved.product);
}

// ---- Categories ----

Json CategoryService::updateBody(const std::optional<QString> &color, const std::optional<QString> &name,
                                 bool colorChanged) {
    // A key that is missing means "leave it alone". The color goes out only when colorChanged is
    // set, and then even if it is empty, which is how clearing differs from not touching. A new
    // name alone gives {"name": "Drinks"}; no change at all gives {}.
    Json body = Json::object();
    if (name) body["name"] = toJson(*name);
    if (colorChanged) body["color"] = toJson(color);
    return body;
}

// Reduces the server's entry to the four fields the local catalog keeps.
CatalogCategory CategoryService::mirror(const CategoryEntry &entry) {
    return CatalogCategory{.id = entry.id, .name = entry.name, .position = entry.position, .color = entry.color};
}

QCoro::Task<CategoriesData> CategoryService::reorder(std::vector<QString> ids) {
    auto self = shared_from_this();
    const auto team = scope_.ref().read(teamApiProvider);
    const auto db = scope_.ref().read(databaseProvider);
    CategoriesData data = co_await team->reorderCategories(std::move(ids));
    std::vector<CatalogCategory> local;
    local.reserve(data.categories.size());
    for (const CategoryEntry &entry : data.categories) local.push_back(mirror(entry));
    // The whole local list is replaced with the server's answer, so the stored positions are the
    // server's and not worked out from ids.
    co_await db->replaceCategories(std::move(local));
    scope_.changed();
    co_return data;
}

// Color stands before name and both have the same type, so swapped arguments would still compile.
QCoro::Task<CategoryEntry> CategoryService::update(QString categoryId, std::optional<QString> color,
                                                   std::optional<QString> name, bool colorChanged) {
    auto self = shared_from_this();
    const auto team = scope_.ref().read(teamApiProvider);
    const auto db = scope_.ref().read(databaseProvider);
    CategoryEntry entry = co_await team->updateCategory(std::move(categoryId), updateBody(color, name, colorChanged));
    co_await db->saveCategory(mirror(entry));
    scope_.changed();
    co_return entry;
}

QCoro::Task<CategoryDeleted> CategoryService::deleteCategory(QString categoryId) {
    auto self = shared_from_this();
    const auto team = scope_.ref().read(teamApiProvider);
    const auto db = scope_.ref().read(databaseProvider);
    // Unlike deleteProduct(), every error is passed on, and the local category then stays. The id
    // is copied because the local removal needs it next.
    CategoryDeleted deleted = co_await team->deleteCategory(categoryId);
    co_await db->removeCategory(categoryId);
    scope_.changed();
    co_return deleted;
}

// ---- Cells ----

const Cell<std::shared_ptr<ProductService>> productServiceProvider{
    QStringLiteral("productServiceProvider"), [](Ref &ref) { return std::make_shared<ProductService>(ref); }};
// The services call shared_from_this(), which works only on an object already owned by a
// shared_ptr, hence make_shared.
const Cell<std::shared_ptr<VariantService>> variantServiceProvider{
    QStringLiteral("variantServiceProvider"), [](Ref &ref) { return std::make_shared<VariantService>(ref); }};
const Cell<std::shared_ptr<CategoryService>> categoryServiceProvider{
    QStringLiteral("categoryServiceProvider"), [](Ref &ref) { return std::make_shared<CategoryService>(ref); }};

}  // namespace ovra
