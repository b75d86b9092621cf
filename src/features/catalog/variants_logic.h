#pragma once

// The variants of one product form: the combination keys, the cartesian product of the chosen values, the body
// that replaces every variant of a product, and the editor that holds the switch, the chosen attributes and
// values and one row per combination (at most 100). Plain C++: the form and the variants card drive it and
// redraw when it tells them of a change. Whether its variants are a change is the form's to say: it keeps the
// editor's snapshot as loaded and as it is now in its value.

#include "core/models/attributes.h"
#include "core/models/catalog.h"
#include "core/models/json_fwd.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ovra {

inline constexpr int kMaxChosenAttributes = 3;
inline constexpr std::size_t kMaxVariantRows = 100;
inline constexpr std::int64_t kMaxVariantStock = 1000000;

using Combination = std::vector<VariantSelection>;

// "attr:value" pieces joined by "|" in list order; the empty text for no selection.
[[nodiscard]] QString variantComboKey(const Combination &selections);
// One combination per choice of one value of each list, the first list varying slowest, at most `limit` of them:
// the ones past the limit are never built (three lists of 1,000 values would be a thousand million). Empty when
// there is no list or any list is empty.
[[nodiscard]] std::vector<Combination> variantCombinations(const std::vector<std::vector<VariantSelection>> &lists,
                                                           std::size_t limit = kMaxVariantRows);

struct VariantRow {
    std::optional<QString> id{};  // the server's variant, none for a new combination
    Combination selections{};
    QString label{};
    std::optional<QString> sku{};  // sent back as loaded, never edited
    QString priceText{};           // empty: the product's price
    QString stockText{};           // empty: 0
    QString storedStockText{};     // the stock text as loaded: sent back as it is, even below 0 (sold past it)
    QString barcodeText{};
    bool active = true;
    std::optional<QString> takenBy{};  // the product that owns the barcode ("" when the server did not say)

    [[nodiscard]] QString key() const { return variantComboKey(selections); }
    // The price sent: none for an empty text (the product's price); `ok` false for a text that is no clean amount.
    struct Price {
        bool ok = true;
        std::optional<std::int64_t> minor{};
    };
    [[nodiscard]] Price price() const;
    // The units sent: an empty text is 0, the stock as loaded is itself, a clean whole number is that number; none
    // for anything else (a sign, a decimal, a comma), which is refused, never read as 0.
    [[nodiscard]] std::optional<std::int64_t> stock() const;
    // The units the removed notice counts: the stock when it reads and is above 0, else 0.
    [[nodiscard]] std::int64_t stockUnits() const;
    [[nodiscard]] QString snapshot() const;
    bool operator==(const VariantRow &) const = default;
};

// PUT "/pos/products/{id}/variants". Every row is written, a row without a selection for one of the attributes
// with the selections it has: the editor refuses such rows before a save (VariantIssue), and a row is never left
// out, which would delete its stored variant.
[[nodiscard]] Json buildVariantsBody(const std::vector<QString> &attributeIds, const std::vector<VariantRow> &rows);

// What the last rebuild dropped: the rows that were stored variants or held stock (a second row with the same
// values included), and their units.
struct RemovedVariants {
    int count = 0;
    std::int64_t units = 0;
    bool operator==(const RemovedVariants &) const = default;
};

enum class VariantIssue {
    barcodeTooLong,
    stockTooBig,
    barcodeRepeated,
    priceNotAmount,    // the price text is no clean amount of at most 1,000,000,000.00
    stockNotAmount,    // the stock text is no clean whole number (and is not the stock as loaded)
    selectionMissing,  // no value of one of the chosen attributes (a stored variant made with other attributes)
};
using VariantIssues = std::map<int, std::set<VariantIssue>>;

class VariantsEditor final {
public:
    using PriceOf = std::function<std::optional<std::int64_t>()>;
    explicit VariantsEditor(PriceOf productPriceMinor = {});

    // Told after every change; the id removes it again.
    int listen(std::function<void()> listener);
    void unlisten(int id);

    void loadFrom(const CatalogProduct &product);
    // The business's attributes, once. A chosen attribute the list does not hold is dropped.
    void setAttributes(std::vector<VariantAttribute> attributes);
    void setEnabled(bool on);
    void toggleAttribute(const QString &attributeId);
    void toggleValue(const QString &attributeId, const QString &valueId);
    void adoptAttribute(const VariantAttribute &attribute);
    void applyPriceToAll(const QString &text);
    void applyStockToAll(const QString &text);
    void setRowActive(int index, bool on);
    void setRowPrice(int index, const QString &text);
    void setRowStock(int index, const QString &text);
    void setRowBarcode(int index, const QString &text);  // also clears the taken-by mark
    void markBarcodeTaken(int index, const QString &productName);
    void dismissNotice();
    void dispose();

    [[nodiscard]] std::optional<std::int64_t> productPriceMinor() const;
    [[nodiscard]] bool enabled() const { return enabled_; }
    [[nodiscard]] bool hadVariants() const { return hadVariants_; }
    [[nodiscard]] bool attributesLoaded() const { return attributesLoaded_; }
    [[nodiscard]] const std::vector<VariantAttribute> &attributes() const { return attributes_; }
    [[nodiscard]] const std::vector<QString> &chosenAttributeIds() const { return chosenAttributeIds_; }
    [[nodiscard]] bool valueChosen(const QString &attributeId, const QString &valueId) const;
    [[nodiscard]] const std::vector<VariantRow> &rows() const { return rows_; }
    [[nodiscard]] const std::optional<RemovedVariants> &removed() const { return removed_; }
    [[nodiscard]] std::vector<VariantAttribute> chosenAttributes() const;
    [[nodiscard]] std::optional<VariantAttribute> attributeById(const QString &id) const;
    [[nodiscard]] VariantIssues issues() const;
    // What the variants are, in one text ("off" while the switch is off): two snapshots that differ are a change.
    [[nodiscard]] QString snapshot() const;
    // How many times setAttributes dropped a chosen attribute the business no longer has: a change of the
    // editor's own, which is none of the user's.
    [[nodiscard]] int attributeDrops() const { return attributeDrops_; }
    [[nodiscard]] bool incomplete() const { return enabled_ && rows_.empty(); }
    [[nodiscard]] Json body() const;

private:
    void rebuild_();
    void notify_();
    [[nodiscard]] QString labelOf_(const Combination &selections, const QString &fallback) const;

    PriceOf productPriceMinor_;
    bool enabled_ = false;
    std::vector<VariantAttribute> attributes_;
    std::vector<QString> chosenAttributeIds_;
    std::map<QString, std::set<QString>> chosenValueIds_;
    std::vector<VariantRow> rows_;
    std::optional<RemovedVariants> removed_;
    int attributeDrops_ = 0;
    bool hadVariants_ = false;
    bool attributesLoaded_ = false;
    bool disposed_ = false;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 0;
};

}  // namespace ovra
