#pragma once

// The staff pay report as an A4 PDF: the business's mark, the professional and the period, the plan, the summary,
// the lists by service, of sale lines, of tips and of payouts, with a footer on every page. Also the logo it
// embeds (any image turned into a JPEG on white, at most 240 px high).
//
//   const QByteArray file = buildStaffReportPdf(u"Colmado"_s, u"DOP"_s, detail, l10n, logo, rangeText, now);

#include "core/models/staff_report.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace ovra {

class AppLocalizations;

struct PdfLogo {
    QByteArray jpeg;
    int width = 0;
    int height = 0;
    bool operator==(const PdfLogo &) const = default;
};

// The image in `bytes` as the PDF's logo, or none when the bytes are no image.
[[nodiscard]] std::optional<PdfLogo> logoToJpeg(const QByteArray &bytes);

// The PDF's bytes. `now` is the time the footers name.
[[nodiscard]] QByteArray buildStaffReportPdf(const QString &businessName, const QString &currency,
                                             const StaffReportDetail &detail, const AppLocalizations &l10n,
                                             const std::optional<PdfLogo> &logo, const QString &rangeText,
                                             const QDateTime &now);

// Up to two letters of a name: the first of each of its first two words, upper-cased.
[[nodiscard]] QString pdfInitials(const QString &name);

}  // namespace ovra
