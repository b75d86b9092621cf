#pragma once

// Getting the staff PDF out of the register. It holds a person's pay, so the file is first written into the app's
// own cache folder (a folder only this user may open, the file readable by this user alone), then copied to the
// place the person picks in a save dialog, and the cache copy is removed whatever happens. Copies left behind by
// a crash are removed at the next start (removeStaleStaffPdfs).
//
// Linux has no share sheet: saving where the person chooses is the honest equivalent, and it leaves the file
// where they can attach it to a message or print it.

#include "core/state/cells/cells.h"
#include "features/reports/staff_pdf.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace ovra {

// The folder the staff PDF is written to before it is saved elsewhere.
[[nodiscard]] QString staffPdfCacheFolder();
// Writes `bytes` as `fileName` into the cache folder (owner-only); gives the path. Throws std::runtime_error when
// the folder or the file cannot be written.
QString writePrivateStaffPdf(const QByteArray &bytes, const QString &fileName);
// Removes every file left in the cache folder.
void removeStaleStaffPdfs();

// Asks where to save a file, suggesting `suggestedPath`; none when the person cancels.
using StaffPdfDestination = std::function<QCoro::Task<std::optional<QString>>(QWidget *over, QString suggestedPath)>;
// The save dialog; tests put another answer in its place.
extern const Cell<StaffPdfDestination> staffPdfDestinationProvider;

// Writes the PDF privately, saves it where the person chooses and removes the private copy. Gives the saved path,
// or none when the person cancelled. A failed write or copy throws std::runtime_error.
QCoro::Task<std::optional<QString>> sharePdf(QWidget *over, StaffPdfDestination destination, QByteArray bytes,
                                             QString fileName);

// The business logo for the PDF: a "file" address is read from the device, any other is fetched (at most 8 s).
// Never fails: a logo that cannot be had gives none and the console line "PDF logo skipped: ...".
QCoro::Task<std::optional<PdfLogo>> loadPdfLogo(std::optional<QString> address);

}  // namespace ovra
