#pragma once

// What the product form and the stock screen share: the photo picker (a picked file shrunk to JPEG on a worker
// thread), the delete flow (confirm, delete, say so) and the sheet that creates a category on the spot.

#include "core/models/catalog.h"
#include "core/state/cells/cells.h"
#include "widgets/navigation/file_choice.h"
#include "widgets/navigation/screen_context.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace ovra {

// Completes with the shrunk JPEG, or none when the user cancelled; a file that cannot be read or decoded, or one
// too large, reaches the caller as PhotoError.
using ProductPhotoPicker = std::function<QCoro::Task<std::optional<QByteArray>>(QWidget *over, PhotoSource source)>;
extern const Cell<ProductPhotoPicker> productPhotoPickerProvider;

// Shrinks picked bytes on a short-lived worker thread; throws PhotoError as resizePhotoToJpeg does.
QCoro::Task<QByteArray> shrinkPhotoOffThread(QByteArray bytes);

// Asks, deletes the product and says so; true when it is gone. A refusal is an error toast and false.
QCoro::Task<bool> deleteProductFlow(QWidget *screen, ScreenContext context, CatalogProduct product);

// The new category sheet: completes with the created category, or none when it was dismissed.
QCoro::Task<std::optional<CatalogCategory>> showNewCategorySheet(QWidget *over, ScreenContext context);

}  // namespace ovra
