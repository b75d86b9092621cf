#pragma once

// Catalog changes made from the register: products, variant attributes and matrices, and categories. Each
// change goes to the server first; only what the server accepted is mirrored into the local catalog, after which
// the catalog revision grows by 1 (every catalog view reloads from the local store at once) and a background
// catalog refresh starts without being waited for. A server failure reaches the caller before anything local
// changes; offline, every operation fails with the client's "OFFLINE" error.
//
//   const CatalogProduct saved = co_await scope.read(productServiceProvider)->update(id, body);
//
// The services read the cells they need (API, store, ticket) at the moment of each call.

#include "core/models/attributes.h"
#include "core/models/catalog.h"
#include "core/models/json_fwd.h"
#include "core/models/requests.h"
#include "core/models/team.h"
#include "core/state/cells/cells.h"
#include "core/state/checkout/keyed_write.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

// A catalog refresh on demand: runs the sync controller's catalog refresh (not forced) and ends with it.
using CatalogRefresh = std::function<QCoro::Task<>()>;
extern const Cell<CatalogRefresh> catalogRefreshProvider;

namespace detail {

// The state scope as a service sees it: the Ref of the cell that made the service, usable while that cell lives.
class ScopeHandle final {
public:
    explicit ScopeHandle(Ref &ref);
    [[nodiscard]] bool live() const { return *live_; }
    // The Ref; throws StateError once the cell that made the service is gone.
    [[nodiscard]] Ref &ref() const;
    // One more local catalog change: the revision grows by 1 and a catalog refresh starts in the background.
    // Nothing happens once the cell is gone.
    void changed() const;
    // Only the background catalog refresh: the server may hold a change this register does not know of (a create
    // whose answer was lost). Nothing happens once the cell is gone.
    void refresh() const;

private:
    Ref *ref_;
    std::shared_ptr<bool> live_;
};

}  // namespace detail

class ProductService final : public std::enable_shared_from_this<ProductService> {
public:
    explicit ProductService(Ref &ref) : scope_(ref) {}

    // POST "/pos/products" with the product form's product, as the form's create (`write`, one per opening; none:
    // one for this call): a lost answer is asked again under its key, "ALREADY_EXISTS" gives the product the
    // server made, an unknown outcome refreshes the catalog and fails "WRITE_OUTCOME_UNKNOWN". The saved product
    // is stored locally.
    QCoro::Task<CatalogProduct> create(NewProduct product, FormCreate<SavedProduct> write = nullptr);
    // PATCH "/pos/products/{id}"; the saved product replaces the local one with all its variants.
    QCoro::Task<CatalogProduct> update(QString productId, ProductChanges changes);
    // DELETE "/pos/products/{id}"; a product the server no longer knows ("PRODUCT_NOT_FOUND") counts as deleted.
    // The product leaves the local catalog and every line of it leaves the open ticket.
    QCoro::Task<> deleteProduct(QString productId);
    // Uploads a JPEG and gives its address for the product body; changes nothing locally.
    QCoro::Task<QString> uploadPhoto(QByteArray jpegBytes);
    // POST "/pos/categories" as the form's create (as `create`); the new category is stored locally.
    QCoro::Task<CatalogCategory> createCategory(QString name, FormCreate<SavedCategory> write = nullptr);
    // PATCH "/pos/products/{id}/stock" with the units on hand of the product, or of one of its variants; the
    // local stock follows and the catalog revision grows by 1 (no catalog refresh: nothing else changed).
    QCoro::Task<> adjustStock(QString productId, std::optional<QString> variantId, std::int64_t stock);

private:
    QCoro::Task<CatalogProduct> store_(CatalogProduct product);

    detail::ScopeHandle scope_;
};

class VariantService final : public std::enable_shared_from_this<VariantService> {
public:
    explicit VariantService(Ref &ref) : scope_(ref) {}

    // A new attribute with its value texts; changes nothing locally.
    QCoro::Task<VariantAttribute> createAttribute(QString name, std::vector<QString> values,
                                                  FormCreate<SavedAttribute> write = nullptr);
    // Sends the attribute's complete value list: every value it has ("id", "value", "color"), then one {"value"}
    // per new text, in the given order. Changes nothing locally.
    QCoro::Task<VariantAttribute> addValues(VariantAttribute attribute, std::vector<QString> newValues);
    // PUT "/pos/products/{id}/variants" with the variants editor's body, unchanged; the saved product is stored.
    QCoro::Task<CatalogProduct> save(QString productId, Json body);

    // The body addValues sends.
    [[nodiscard]] static Json valuesBody(const VariantAttribute &attribute, const std::vector<QString> &newValues);

private:
    detail::ScopeHandle scope_;
};

class CategoryService final : public std::enable_shared_from_this<CategoryService> {
public:
    explicit CategoryService(Ref &ref) : scope_(ref) {}

    // The categories in the order of `ids`; the local category table becomes exactly the reply's categories.
    QCoro::Task<CategoriesData> reorder(std::vector<QString> ids);
    // "name" is sent only when given; "color" only when colorChanged, as the text or null to remove the colour.
    QCoro::Task<CategoryEntry> update(QString categoryId, std::optional<QString> color, std::optional<QString> name,
                                      bool colorChanged);
    // The category leaves the local catalog and its products keep no category.
    QCoro::Task<CategoryDeleted> deleteCategory(QString categoryId);

    // The body update sends.
    [[nodiscard]] static Json updateBody(const std::optional<QString> &color, const std::optional<QString> &name,
                                         bool colorChanged);
    // A category of the category admin as the local catalog keeps it (the product count is not stored).
    [[nodiscard]] static CatalogCategory mirror(const CategoryEntry &entry);

private:
    detail::ScopeHandle scope_;
};

extern const Cell<std::shared_ptr<ProductService>> productServiceProvider;
extern const Cell<std::shared_ptr<VariantService>> variantServiceProvider;
extern const Cell<std::shared_ptr<CategoryService>> categoryServiceProvider;

}  // namespace ovra
