#pragma once

// The answer of a catalog refresh read straight from its body, away from the UI thread. A large shop's answer holds
// tens of thousands of products: decoding the whole answer into JSON values first and only then into products would
// hold the text, the JSON values and the products at once, several hundred bytes of JSON values per product. Here each
// product is decoded as soon as its JSON has been read, and its JSON dropped; the rest of the answer (settings,
// categories, version) is read as before.

#include "core/models/catalog.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace ovra {

// The catalog that a success answer (status below 400, an object without an "error" object) holds in its "data"
// object, read exactly as CatalogDelta::fromJson reads it and throwing what it throws. Nothing when the body is
// anything else: the caller then reads it as every other answer (ApiClient::read), which raises what it stands for.
// The body is released once it has been read, unless nothing is given. Safe on any thread.
[[nodiscard]] std::optional<CatalogDelta> readCatalogAnswer(int status, QByteArray &body);

// The stock levels of a success answer to a stock refresh ("data"."items"), read the same way, item by item, and
// exactly as reading the unwrapped answer's "items" list reads them (throwing what StockItem::fromJson throws).
// Nothing when the body is anything else; the body is released once it has been read. Safe on any thread.
[[nodiscard]] std::optional<std::vector<StockItem>> readStockAnswer(int status, QByteArray &body);

}  // namespace ovra
