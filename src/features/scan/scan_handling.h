#pragma once

// Every scanned code ends here, whoever read it (a keyboard-wedge scanner through the shell, the camera page):
// a screen that took the scans over gets the code; else the local catalog is asked (product barcode, variant
// barcode, SKU) and a hit goes on the ticket as one unit; else a card-shaped code becomes the ticket's loyalty
// card; else the code is unknown: staff who may manage products, while online, are offered to create it (one
// offer at a time), everyone else gets an error toast.

#include "widgets/navigation/screen_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace ovra {

enum class ScanResult {
    added,     // a product went on the ticket, or the code went to the screen that takes scans over
    loyalty,   // the code became the ticket's loyalty card
    notFound,  // nothing was added (whether or not the unknown-code sheet was shown)
};

// Trimmed: starts with "card_" or "ovra:card:", or is at least 16 characters of A-Z, a-z, 0-9, "_" and "-"
// with at least one letter. A long number is never a card.
[[nodiscard]] bool looksLikeLoyaltyCard(const QString &code);
// The trimmed code without a leading "ovra:card:"; a "card_" code is kept whole.
[[nodiscard]] QString loyaltyTokenOf(const QString &code);

// Handles one code. `screen` is the page that received it (the shell for keyboard-wedge scans, the camera page
// for camera scans): toasts and the unknown-code sheet show on its window, and nothing is offered once it is
// gone. Lets a failure of the catalog lookup, the sheet or the product form reach the caller.
QCoro::Task<ScanResult> handleScannedCode(QWidget *screen, ScreenContext context, QString code);

// The keyboard-wedge entry: stamps the scan marker with the code and the time, adds one to the scan count,
// then handles the code.
QCoro::Task<ScanResult> onHidScan(QWidget *screen, ScreenContext context, QString code);

// Opens the product form for a new product with `barcode` and completes when the form closes. The catalog
// screens put the form here; until they do, choosing to create a product opens nothing.
using ProductFormOpener = std::function<QCoro::Task<>(QWidget *screen, ScreenContext context, QString barcode)>;
extern const Cell<ProductFormOpener> productFormOpenerProvider;

}  // namespace ovra
