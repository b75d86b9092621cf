/*
 * Keeps a product's variant rows in step with the attributes and values it varies by, and turns
 * them into the body to be saved. Free functions make the combinations and their keys; the editor
 * loads the stored variants, and a toggled attribute or value rebuilds the rows, matching old ones
 * to new combinations by key. Rows hold the raw text of their fields, parsed again whenever issues
 * or the body are asked for. Changes end in a call to the listeners. The attribute list has to be
 * in place before anything is toggled, as combinations are made from it.
 */
#include "features/catalog/variants_logic.h"

#include "core/models/json.h"
#include "core/money/money.h"
#include "features/catalog/product_rules.h"

#include <QStringList>

#include <algorithm>

namespace ovra {

// Two selections give "color:red|size:m". The order counts: "size:m|color:red" is another key, so
// rows and combinations have to list their attributes in the same order to match.
QString variantComboKey(const Combination &selections) {
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(selections.size()));
    for (const VariantSelection &s : selections) parts << s.attributeId + QLatin1Char(':') + s.valueId;
    return parts.join(QLatin1Char('|'));
}

std::vector<Combination> variantCombinations(const std::vector<std::vector<VariantSelection>> &lists,
                                             std::size_t limit) {
    // With no lists the loop below would have nothing to turn and would add empty combinations up
    // to the limit.
    if (lists.empty()) return {};
    // One empty list leaves nothing to combine, and lists[i][0] would read past its end.
    for (const auto &list : lists)
        if (list.empty()) return {};
    // An odometer over the lists, the last turning fastest, stopped at the limit.
    std::vector<std::size_t> at(lists.size(), 0);
    std::vector<Combination> out;
    while (out.size() < limit) {
        Combination combination;
        combination.reserve(lists.size());
        for (std::size_t i = 0; i < lists.size(); ++i) combination.push_back(lists[i][at[i]]);
        out.push_back(std::move(combination));
        // A place that runs past its list goes back to 0 and carries to the one before it. With
        // lists of 2 and 3 values, places 0,2 become 1,0; after 1,2 the carry leaves the first
        // place and the six combinations are complete.
        std::size_t turning = lists.size();
        while (turning > 0) {
            --turning;
            if (++at[turning] < lists[turning].size()) break;
            at[turning] = 0;
            if (turning == 0) return out;  // every combination is out
        }
    }
    return out;
}

// Unreadable text is marked by ok = false, which issues() reports. A missing amount is kept apart
// from that, because loadFrom leaves the text empty for a variant priced like the product.
VariantRow::Price VariantRow::price() const {
    const AmountReading reading = readAmount(priceText, 2, kMaxPriceMinor);
    if (reading.problem == AmountProblem::missing) return {};
    if (!reading.value) return {.ok = false};
    return {.minor = reading.value};
}

// Blank text counts as 0. Text equal to the stored one is converted directly instead of going
// through the parser for typed numbers, so a stored -3 reads back as -3 whatever that parser
// accepts.
std::optional<std::int64_t> VariantRow::stock() const {
    if (stockText.trimmed().isEmpty()) return 0;
    if (!storedStockText.isEmpty() && stockText.trimmed() == storedStockText) return storedStockText.toLongLong();
    return parseWholeNumber(stockText);
}

// Negative and unreadable stock count as 0, so one row can't lower the sum of dropped units in
// rebuild_: rows of 5 and -3 give 5.
std::int64_t VariantRow::stockUnits() const {
    return std::max<std::int64_t>(stock().value_or(0), 0);
}

// Compares texts, not amounts: "5" and "5.00" differ, while spaces around the barcode don't. The
// label, the SKU and the taken mark are left out, so a change in them doesn't alter the snapshot.
QString VariantRow::snapshot() const {
    return QStringList{key(),
                       id.value_or(QStringLiteral("null")),
                       priceText,
                       stockText,
                       barcodeText.trimmed(),
                       active ? QStringLiteral("true") : QStringLiteral("false")}
        .join(QLatin1Char('#'));
}

// Selections follow the order of attributeIds, not that of the row, and one the row lacks is
// skipped. Unreadable stock goes out as 0 here; only issues() tells it from a typed 0.
Json buildVariantsBody(const std::vector<QString> &attributeIds, const std::vector<VariantRow> &rows) {
    Json variants = Json::array();
    for (const VariantRow &row : rows) {
        Json selections = Json::array();
        for (const QString &attributeId : attributeIds) {
            const auto found = std::find_if(row.selections.begin(), row.selections.end(),
                                            [&](const VariantSelection &s) { return s.attributeId == attributeId; });
            if (found != row.selections.end())
                selections.push_back({{"attribute_id", toJson(attributeId)}, {"value_id", toJson(found->valueId)}});
        }
        Json variant = Json::object();
        // Only a row loaded from a stored variant has an id; a new combination goes out without
        // the key.
        if (row.id) variant["id"] = toJson(*row.id);
        variant["selections"] = std::move(selections);
        variant["price_minor"] = toJson(row.price().minor);
        variant["stock"] = row.stock().value_or(0);
        if (row.sku && !row.sku->isEmpty()) variant["sku"] = toJson(*row.sku);
        variant["barcode"] = toJson(blankToNull(row.barcodeText));
        variant["is_active"] = row.active;
        variants.push_back(std::move(variant));
    }
    return Json{{"attribute_ids", toJson(attributeIds)}, {"variants", std::move(variants)}};
}

// ---- The editor ----

VariantsEditor::VariantsEditor(PriceOf productPriceMinor) : productPriceMinor_(std::move(productPriceMinor)) {}

int VariantsEditor::listen(std::function<void()> listener) {
    const int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void VariantsEditor::unlisten(int id) {
    listeners_.erase(id);
}

// Because the round runs over a copy, a listener removed during it is still called once more, and
// one added waits for the next round.
void VariantsEditor::notify_() {
    if (disposed_) return;
    const auto listeners = listeners_;  // a listener may add or remove listeners
    for (const auto &[id, listener] : listeners) listener();
}

std::optional<std::int64_t> VariantsEditor::productPriceMinor() const {
    return productPriceMinor_ ? productPriceMinor_() : std::nullopt;
}

void VariantsEditor::loadFrom(const CatalogProduct &product) {
    hadVariants_ = !product.variants.empty();
    enabled_ = hadVariants_;
    rows_.clear();
    chosenAttributeIds_.clear();
    chosenValueIds_.clear();
    // The first pass collects the attribute ids in order of first appearance over all variants.
    // The sort in the second pass needs that order complete, so the two loops can't be merged.
    for (const CatalogVariant &variant : product.variants) {
        for (const VariantSelection &s : variant.selections) {
            if (std::find(chosenAttributeIds_.begin(), chosenAttributeIds_.end(), s.attributeId) ==
                chosenAttributeIds_.end())
                chosenAttributeIds_.push_back(s.attributeId);
            chosenValueIds_[s.attributeId].insert(s.valueId);
        }
    }
    for (const CatalogVariant &variant : product.variants) {
        // The selections in the chosen order: a variant that lists its attributes in another order than the
        // first one must still match its combination, or the first rebuild would replace it by a new row and
        // the save would delete the stored variant with its stock, barcode and SKU.
        Combination selections = variant.selections;
        std::stable_sort(selections.begin(), selections.end(), [this](const auto &a, const auto &b) {
            const auto at = [this](const QString &id) {
                return std::find(chosenAttributeIds_.begin(), chosenAttributeIds_.end(), id) -
                       chosenAttributeIds_.begin();
            };
            return at(a.attributeId) < at(b.attributeId);
        });
        // An empty price text stands for the product's own price. The stock text is stored twice
        // so that stock() can recognise a field nobody has changed; absent stock and 0 both give
        // empty texts.
        rows_.push_back(VariantRow{
            .id = variant.id,
            .selections = std::move(selections),
            .label = variant.label,
            .sku = variant.sku,
            .priceText = variant.priceMinor == product.priceMinor ? QString() : amountFieldText(variant.priceMinor),
            .stockText = variant.stock && *variant.stock != 0 ? QString::number(*variant.stock) : QString(),
            .storedStockText = variant.stock && *variant.stock != 0 ? QString::number(*variant.stock) : QString(),
            .barcodeText = variant.barcode.value_or(QString()),
            .active = variant.isActive,
        });
    }
    notify_();
}

QString VariantsEditor::labelOf_(const Combination &selections, const QString &fallback) const {
    return selectionText(selections, attributes_, fallback);
}

void VariantsEditor::setAttributes(std::vector<VariantAttribute> attributes) {
    attributes_ = std::move(attributes);
    attributesLoaded_ = true;
    // A chosen attribute the business no longer has offers no value and makes no combination: kept, it would
    // stay in the body's attribute ids while no row can carry a selection for it.
    const auto unknown = [this](const QString &id) { return !attributeById(id).has_value(); };
    const auto firstUnknown = std::remove_if(chosenAttributeIds_.begin(), chosenAttributeIds_.end(), unknown);
    if (firstUnknown != chosenAttributeIds_.end()) {
        for (auto it = firstUnknown; it != chosenAttributeIds_.end(); ++it) chosenValueIds_.erase(*it);
        chosenAttributeIds_.erase(firstUnknown, chosenAttributeIds_.end());
        // Rows are cut but not rebuilt: "color:red|size:m" becomes "color:red" once size is gone.
        // Two rows may then share a key; the next rebuild_ keeps the first and drops the other.
        for (VariantRow &row : rows_) {
            std::erase_if(row.selections, [&](const VariantSelection &s) { return unknown(s.attributeId); });
        }
        // What the server no longer has is no change of the user's: the form takes it as loaded while untouched.
        ++attributeDrops_;
    }
    for (VariantRow &row : rows_) row.label = labelOf_(row.selections, row.label);
    notify_();
}

// Rows and choices stay when the switch goes off, so turning it on again brings them back;
// snapshot() and body() check the flag instead.
void VariantsEditor::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    removed_.reset();
    notify_();
}

std::optional<VariantAttribute> VariantsEditor::attributeById(const QString &id) const {
    for (const VariantAttribute &a : attributes_)
        if (a.id == id) return a;
    return std::nullopt;
}

// Follows the order of choosing and skips ids missing from the attribute list. While that list is
// empty so is the result, and a rebuild_ would then leave no rows.
std::vector<VariantAttribute> VariantsEditor::chosenAttributes() const {
    std::vector<VariantAttribute> out;
    for (const QString &id : chosenAttributeIds_)
        if (auto attribute = attributeById(id)) out.push_back(std::move(*attribute));
    return out;
}

bool VariantsEditor::valueChosen(const QString &attributeId, const QString &valueId) const {
    const auto found = chosenValueIds_.find(attributeId);
    return found != chosenValueIds_.end() && found->second.contains(valueId);
}

// Adding or removing an attribute changes the keys: "color:red" doesn't match "color:red|size:m".
// A row with a selection for each chosen attribute is therefore replaced by new ones, not
// extended. An attribute chosen again starts with all its values.
void VariantsEditor::toggleAttribute(const QString &attributeId) {
    const auto attribute = attributeById(attributeId);
    if (!attribute) return;
    const auto chosen = std::find(chosenAttributeIds_.begin(), chosenAttributeIds_.end(), attributeId);
    if (chosen != chosenAttributeIds_.end()) {
        chosenAttributeIds_.erase(chosen);
        chosenValueIds_.erase(attributeId);
    } else {
        if (static_cast<int>(chosenAttributeIds_.size()) >= kMaxChosenAttributes) return;
        chosenAttributeIds_.push_back(attributeId);
        auto &values = chosenValueIds_[attributeId];
        for (const VariantValue &v : attribute->values) values.insert(v.id);
    }
    rebuild_();
}

// Taking away the last chosen value of an attribute leaves its list empty, so no combination
// remains and all rows go.
void VariantsEditor::toggleValue(const QString &attributeId, const QString &valueId) {
    if (std::find(chosenAttributeIds_.begin(), chosenAttributeIds_.end(), attributeId) == chosenAttributeIds_.end())
        return;
    auto &values = chosenValueIds_[attributeId];
    if (values.contains(valueId))
        values.erase(valueId);
    else
        values.insert(valueId);
    rebuild_();
}

void VariantsEditor::adoptAttribute(const VariantAttribute &attribute) {
    std::set<QString> known;
    const auto same = std::find_if(attributes_.begin(), attributes_.end(),
                                   [&](const VariantAttribute &a) { return a.id == attribute.id; });
    if (same != attributes_.end()) {
        // The old value ids have to be read before the entry is overwritten. Only values not among
        // them get chosen below: with red on and blue off, an adopted green is switched on and
        // blue stays off.
        for (const VariantValue &v : same->values) known.insert(v.id);
        *same = attribute;
    } else {
        attributes_.push_back(attribute);
    }
    const bool chosen =
        std::find(chosenAttributeIds_.begin(), chosenAttributeIds_.end(), attribute.id) != chosenAttributeIds_.end();
    if (chosen) {
        auto &values = chosenValueIds_[attribute.id];
        for (const VariantValue &v : attribute.values)
            if (!known.contains(v.id)) values.insert(v.id);
    } else if (static_cast<int>(chosenAttributeIds_.size()) < kMaxChosenAttributes) {
        chosenAttributeIds_.push_back(attribute.id);
        auto &values = chosenValueIds_[attribute.id];
        for (const VariantValue &v : attribute.values) values.insert(v.id);
    }
    rebuild_();
}

void VariantsEditor::rebuild_() {
    std::vector<std::vector<VariantSelection>> lists;
    for (const VariantAttribute &attribute : chosenAttributes()) {
        std::vector<VariantSelection> list;
        // Values come in the attribute's order, not in the order of choosing, and a chosen id the
        // attribute no longer has is passed over.
        for (const VariantValue &v : attribute.values)
            if (valueChosen(attribute.id, v.id)) list.push_back(VariantSelection{attribute.id, v.id});
        lists.push_back(std::move(list));
    }
    // Built only up to the row limit: what lies beyond gets no row anyway.
    const std::vector<Combination> combinations = variantCombinations(lists, kMaxVariantRows);
    std::map<QString, std::size_t> wanted;  // key -> place in the new list
    for (std::size_t i = 0; i < combinations.size(); ++i) wanted.emplace(variantComboKey(combinations[i]), i);
    std::vector<std::optional<VariantRow>> kept(combinations.size());
    // Every row that finds no place is dropped and told, a second row with the same values included: a stored
    // variant never goes without a word.
    RemovedVariants gone;
    for (VariantRow &row : rows_) {
        const auto found = wanted.find(row.key());
        // The first row with a key takes the place and keeps its id, texts and barcode.
        if (found != wanted.end() && !kept[found->second]) {
            kept[found->second] = std::move(row);
            continue;
        }
        // A row that was never stored and has no stock goes uncounted. Dropping a stored row with
        // 4 units and a new one with none gives a count of 1 and 4 units.
        if (row.id || row.stockUnits() > 0) {
            ++gone.count;
            gone.units += row.stockUnits();
        }
    }
    std::vector<VariantRow> next;
    next.reserve(combinations.size());
    for (std::size_t i = 0; i < combinations.size(); ++i) {
        if (kept[i])
            next.push_back(std::move(*kept[i]));
        else
            next.push_back(VariantRow{.selections = combinations[i], .label = labelOf_(combinations[i], QString())});
    }
    // Each rebuild replaces the notice of the one before, and clears it if nothing counted was
    // dropped.
    removed_ = gone.count > 0 ? std::optional<RemovedVariants>(gone) : std::nullopt;
    rows_ = std::move(next);
    notify_();
}

// The text goes to every row unparsed, inactive ones included, so an unreadable one shows up as an
// issue on each.
void VariantsEditor::applyPriceToAll(const QString &text) {
    for (VariantRow &row : rows_) row.priceText = text;
    notify_();
}

void VariantsEditor::applyStockToAll(const QString &text) {
    for (VariantRow &row : rows_) row.stockText = text;
    notify_();
}

// The index is a place in the current list, and a rebuild_ may move rows. One outside the list is
// ignored without a notification.
void VariantsEditor::setRowActive(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    rows_[static_cast<std::size_t>(index)].active = on;
    notify_();
}

void VariantsEditor::setRowPrice(int index, const QString &text) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    rows_[static_cast<std::size_t>(index)].priceText = text;
    notify_();
}

void VariantsEditor::setRowStock(int index, const QString &text) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    rows_[static_cast<std::size_t>(index)].stockText = text;
    notify_();
}

// The taken mark belonged to the former code, so new text clears it.
void VariantsEditor::setRowBarcode(int index, const QString &text) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    VariantRow &row = rows_[static_cast<std::size_t>(index)];
    row.barcodeText = text;
    row.takenBy.reset();
    notify_();
}

void VariantsEditor::markBarcodeTaken(int index, const QString &productName) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    rows_[static_cast<std::size_t>(index)].takenBy = productName;
    notify_();
}

void VariantsEditor::dismissNotice() {
    if (!removed_) return;
    removed_.reset();
    notify_();
}

// After this notify_ returns at once, so later calls reach no listener.
void VariantsEditor::dispose() {
    disposed_ = true;
    rows_.clear();
    listeners_.clear();
}

// Inactive rows are checked too. An entry is made only when a row has an issue, so an empty result
// means there is none.
VariantIssues VariantsEditor::issues() const {
    VariantIssues out;
    std::map<QString, int> firstOwner;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const VariantRow &row = rows_[static_cast<std::size_t>(i)];
        const QString barcode = row.barcodeText.trimmed();
        if (barcode.size() > kMaxCodeLength) out[i].insert(VariantIssue::barcodeTooLong);
        if (!row.price().ok) out[i].insert(VariantIssue::priceNotAmount);
        if (const auto stock = row.stock(); !stock)
            out[i].insert(VariantIssue::stockNotAmount);
        else if (*stock > kMaxVariantStock)
            out[i].insert(VariantIssue::stockTooBig);
        if (!barcode.isEmpty()) {
            // If the barcode is already there, emplace leaves the first owner in place. With the
            // same code in rows 0, 2 and 3, row 0 is marked along with each later one.
            const auto [owner, fresh] = firstOwner.emplace(barcode, i);
            if (!fresh) {
                out[owner->second].insert(VariantIssue::barcodeRepeated);
                out[i].insert(VariantIssue::barcodeRepeated);
            }
        }
        // Stored variants may differ in the attributes they list, while the chosen ids are
        // gathered from all of them; a row lacking one is marked once.
        for (const QString &attributeId : chosenAttributeIds_) {
            if (std::none_of(row.selections.begin(), row.selections.end(),
                             [&](const VariantSelection &s) { return s.attributeId == attributeId; })) {
                out[i].insert(VariantIssue::selectionMissing);
                break;
            }
        }
    }
    return out;
}

// Switched off, the rows don't matter: edits made before turning the switch off leave no trace
// here.
QString VariantsEditor::snapshot() const {
    if (!enabled_) return QStringLiteral("off");
    QStringList parts{QStringLiteral("true"),
                      QStringList(chosenAttributeIds_.begin(), chosenAttributeIds_.end()).join(QLatin1Char(','))};
    for (const VariantRow &row : rows_) parts << row.snapshot();
    return parts.join(QLatin1Char('|'));
}

// Without rows the chosen attribute ids are left out as well, so an attribute that yields no
// combination isn't sent.
Json VariantsEditor::body() const {
    if (!enabled_ || rows_.empty()) return Json{{"attribute_ids", Json::array()}, {"variants", Json::array()}};
    return buildVariantsBody(chosenAttributeIds_, rows_);
}

}  // namespace ovra
