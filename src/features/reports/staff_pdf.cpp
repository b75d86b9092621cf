/*
 * Lays out a professional's pay report as a PDF at fixed coordinates, with y growing down the
 * page. buildStaffReportPdf() draws the header, the summary and the pending panel directly on the
 * first page, then the tables through StaffPdfLayout, whose cursor and ensure() decide when a new
 * page begins. Each row asks for room, draws on the current page and moves the cursor on, in that
 * order. The footers come last because they state the number of pages. logoToJpeg() makes the kind
 * of logo the builder takes, and pdfInitials() fills its place when there is none.
 */
#include "features/reports/staff_pdf.h"

#include "core/money/money.h"
#include "core/pdf/simple_pdf.h"
#include "core/ticket/tips.h"
#include "core/ui_rules/pay_plan_rules.h"
#include "features/reports/reports_rules.h"
#include "features/reports/reports_texts.h"
#include "l10n/app_localizations.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = reports_texts;

namespace {

// The three horizontal values belong together: 555.28 - 40 = 515.28. Change one and the others
// have to follow.
constexpr double kLeft = 40;
constexpr double kRight = 555.28;
constexpr double kContentWidth = 515.28;
// Rows end above this limit, the footer's rule lies 16 lower and its text 14 below that. Keeping
// this order is what stops rows from running into the footer.
constexpr double kBreakLimit = 785.89;
constexpr double kFooterRule = 801.89;
constexpr double kFooterText = 815.89;
constexpr int kLogoMaxHeight = 240;
constexpr int kLogoQuality = 88;

const PdfColor kInk = PdfColor::hex(0x1A1D18);
const PdfColor kMuted = PdfColor::hex(0x5E6157);
const PdfColor kLine = PdfColor::hex(0xDED7C8);
const PdfColor kSoft = PdfColor::hex(0xF4F1EA);
const PdfColor kAccent = PdfColor::hex(0x0F5C45);
const PdfColor kDanger = PdfColor::hex(0xB23A2E);
const PdfColor kWhite = PdfColor::hex(0xFFFFFF);

// The document being laid out: the current page and the cursor.
class StaffPdfLayout final {
public:
    StaffPdfLayout(const QString &businessName, const QString &staffName)
        : head_(businessName.toUpper() + u" · "_s + staffName) {}

    SimplePdf pdf;
    // Points into pdf and changes whenever a page is added, so table code reads it again after
    // ensure(). Pages already added must stay where they are, since the footers are drawn through
    // these pointers at the end.
    PdfPage *page = nullptr;
    double y = 0;

    // The first page gets no running head, as the builder draws its own header there and sets y
    // itself. Later pages carry the head at 50 and start their rows at 68.
    void newPage(bool first = false) {
        page = &pdf.addPage();
        pages_.push_back(page);
        y = 40;
        if (first) return;
        page->text(head_, kLeft, 50, 9, {.bold = true, .color = kMuted});
        y = 68;
    }
    // Call it before drawing a row, with the height the row needs: at y = 760 a row of 16 fits
    // (776), while one of 30 (790) opens a new page.
    void ensure(double h) {
        if (y + h > kBreakLimit) newPage();
    }
    void heading(const QString &title) {
        // Asks for 48 but uses 32 (10 + 8 + 14). The remaining 16 is the room a tip or payout row
        // asks for, so their headings are not left alone at the foot of a page.
        ensure(48);
        y += 10;
        page->text(title.toUpper(), kLeft, y, 9, {.bold = true, .color = kMuted});
        y += 8;
        page->line(kLine, y, y);
        y += 14;
    }
    [[nodiscard]] const std::vector<PdfPage *> &pages() const { return pages_; }

private:
    QString head_;
    std::vector<PdfPage *> pages_;
};

}  // namespace

// Takes the first letter of the first two words: "bella casa norte" gives "BC", one word gives one
// letter, and a blank name gives an empty string.
QString pdfInitials(const QString &name) {
    static const QRegularExpression spaces(u"\\s+"_s);
    const QStringList words = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    QString out;
    for (int i = 0; i < words.size() && i < 2; ++i) out += words[i].left(1).toUpper();
    return out;
}

// Returns nothing for empty bytes, for bytes Qt can't decode and when the JPEG can't be written;
// without a logo the builder draws the initials instead.
std::optional<PdfLogo> logoToJpeg(const QByteArray &bytes) {
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes) || image.isNull()) return std::nullopt;
    // Only ever scales down, keeping the proportions: 800 by 480 becomes 400 by 240, and a smaller
    // logo keeps its size.
    if (image.height() > kLogoMaxHeight) image = image.scaledToHeight(kLogoMaxHeight, Qt::SmoothTransformation);
    // JPEG has no transparency, so the logo is drawn over white first; otherwise its transparent
    // parts would not come out as the white of the page.
    QImage canvas(image.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is saved.
        QPainter painter(&canvas);
        painter.drawImage(0, 0, image);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "JPEG", kLogoQuality)) return std::nullopt;
    return PdfLogo{jpeg, canvas.width(), canvas.height()};
}

QByteArray buildStaffReportPdf(const QString &businessName, const QString &currency, const StaffReportDetail &detail,
                               const AppLocalizations &l10n, const std::optional<PdfLogo> &logo,
                               const QString &rangeText, const QDateTime &now) {
    const StaffReportRow &s = detail.summary;
    StaffPdfLayout doc(businessName, s.name);
    doc.newPage(true);
    // Header, summary and panel are drawn on this page without ensure(), so together they have to
    // fit on it. Nine summary rows of 17 starting at 156 end at 309, well above the limit.
    PdfPage *first = doc.page;

    // The mark: the logo, or the business's initials on a green circle.
    double column = 108;
    // The size check also guards the division by the height just below.
    if (logo && logo->width > 0 && logo->height > 0) {
        // Scaled to a height of 54 with the width held between 20 and 140: 480 by 240 gives 108,
        // so the text column starts at 40 + 108 + 14 = 162; 900 by 100 would give 486 and is held
        // to 140.
        const double w = std::clamp(logo->width * 54.0 / logo->height, 20.0, 140.0);
        const QString name = doc.pdf.addJpeg(logo->jpeg, logo->width, logo->height);
        first->image(name, 40, w);
        column = kLeft + w + 14;
    } else {
        first->circle(kAccent, 67, 67);
        first->text(pdfInitials(businessName), 67, 74, 18, {.bold = true, .color = kWhite, .align = 0.5});
    }
    first->text(businessName.toUpper(), column, 54, 10, {.bold = true, .color = kMuted});
    // Fitted to the space right of the mark: 447.28 beside the circle, where the column starts at
    // 108, and less beside a wide logo.
    const QString title = SimplePdf::fit(l10n.tr(texts::pdfTitle).arg(s.name), 22, kRight - column, true);
    first->text(title, column, 78, 22, {.bold = true, .color = kInk});
    first->text(rangeText, column, 94, 11, {.color = kMuted});
    doc.y = 116;
    first->line(kLine, doc.y, doc.y);
    doc.y = 138;
    first->text(l10n.tr(texts::pdfPlan).arg(planLabel(l10n, detail.plan)), kLeft, doc.y, 10, {.color = kMuted});
    doc.y = 156;

    // The summary, the same rows as the pay detail; tips, rent and salary are bold here.
    for (const SummaryRow &row : summaryRows(l10n, detail)) {
        const bool bold = row.kind == SummaryRowKind::commission || row.kind == SummaryRowKind::tips ||
                          row.kind == SummaryRowKind::rent || row.kind == SummaryRowKind::salary ||
                          row.kind == SummaryRowKind::total;
        first->text(row.label, kLeft, doc.y, 11, {.bold = bold, .color = kInk});
        first->text(formatMoney(row.amountMinor, currency), kRight, doc.y, 11,
                    {.bold = bold, .color = kInk, .align = 1});
        doc.y += 17;
    }
    doc.y += 6;
    // The panel's texts are set in by 14 on both sides: 54 from 40, and 541.28 from 555.28. The
    // cursor moves on by 60 afterwards to clear the panel.
    first->rect(kSoft, doc.y, kContentWidth);
    // As on the page, zero counts as pending. A debt turns label and amount red, and the amount is
    // written without its sign.
    const bool owes = s.pendingMinor < 0;
    const PdfColor panelLabel = owes ? kDanger : kInk;
    const PdfColor panelAmount = owes ? kDanger : kAccent;
    first->text(l10n.tr(owes ? texts::owesTheBusiness : texts::pendingToPay), 54, doc.y + 27, 13,
                {.bold = true, .color = panelLabel});
    first->text(moneyWithoutSign(s.pendingMinor, currency), 541.28, doc.y + 29, 20,
                {.bold = true, .color = panelAmount, .align = 1});
    doc.y += 60;
    if (showsProrationNote(detail.plan)) {
        first->text(l10n.tr(texts::prorationNote), kLeft, doc.y, 9, {.color = kMuted});
        doc.y += 18;
    }

    if (!detail.byService.empty()) {
        doc.heading(l10n.tr(texts::byService));
        for (const StaffServiceTotal &t : detail.byService) {
            doc.ensure(18);
            // Count and name are cut to 260 from the left edge, so they end by 300 and leave room
            // for the two amounts, right-aligned at 445.28 and 555.28.
            const QString label = SimplePdf::fit(QString::number(t.count) + u" × "_s + t.name, 10, 260);
            doc.page->text(label, kLeft, doc.y, 10, {.color = kInk});
            doc.page->text(formatMoney(t.grossMinor, currency), 445.28, doc.y, 10, {.align = 1});
            doc.page->text(formatMoney(t.shareMinor, currency), kRight, doc.y, 10, {.bold = true, .align = 1});
            doc.y += 16;
        }
    }
    if (!detail.lines.empty()) {
        doc.heading(l10n.tr(texts::whatTheyDid));
        doc.ensure(18);
        // The column titles are drawn once, under the heading; a table that runs on to another
        // page continues there under the running head alone.
        const PdfTextOptions head{.bold = true, .color = kMuted};
        doc.page->text(l10n.tr(texts::pdfDateSale), kLeft, doc.y, 8, head);
        doc.page->text(l10n.tr(texts::pdfItem), 150, doc.y, 8, head);
        doc.page->text(l10n.tr(texts::pdfAmount), 405.28, doc.y, 8, {.bold = true, .color = kMuted, .align = 1});
        doc.page->text(u"%"_s, 465.28, doc.y, 8, {.bold = true, .color = kMuted, .align = 1});
        doc.page->text(l10n.tr(texts::pdfTheirShare), kRight, doc.y, 8, {.bold = true, .color = kMuted, .align = 1});
        doc.y += 14;
        for (const StaffLine &line : detail.lines) {
            doc.ensure(16);
            doc.page->text(dayAndTime(l10n, line.soldAt) + u" · "_s + line.orderNumber, kLeft, doc.y, 8.5,
                           {.color = kMuted});
            QStringList item;
            // A quantity is written only from two up: "2 × Shampoo", but just "Shampoo" for one. A
            // refunded line gets the word and not the refunded sum, which the page does show.
            if (line.quantity >= 2) item << QString::number(line.quantity) + u" ×"_s;
            item << line.name;
            if (line.refundedMinor > 0) item << l10n.tr(texts::pdfRefunded);
            doc.page->text(SimplePdf::fit(item.join(u' '), 9.5, 245.28), 150, doc.y, 9.5, {.color = kInk});
            doc.page->text(formatMoney(line.grossMinor, currency), 405.28, doc.y, 9.5, {.align = 1});
            doc.page->text(formatBp(line.shareBp) + u"%"_s, 465.28, doc.y, 9.5, {.color = kMuted, .align = 1});
            doc.page->text(formatMoney(line.shareMinor, currency), kRight, doc.y, 9.5, {.bold = true, .align = 1});
            doc.y += 15;
        }
    }
    if (!detail.tips.empty()) {
        doc.heading(l10n.tr(texts::tips));
        for (const StaffTip &tip : detail.tips) {
            doc.ensure(16);
            doc.page->text(dayAndTime(l10n, tip.soldAt) + u" · "_s + tip.orderNumber, kLeft, doc.y, 9.5,
                           {.color = kMuted});
            doc.page->text(formatMoney(tip.amountMinor, currency), kRight, doc.y, 9.5, {.bold = true, .align = 1});
            doc.y += 15;
        }
    }
    if (!detail.payouts.empty()) {
        doc.heading(l10n.tr(texts::payments));
        for (const StaffPayout &payout : detail.payouts) {
            doc.ensure(16);
            // Voided payouts stay in the report, muted and not bold, with the word between the
            // method and the note. The note comes last, so it is the first part to go when the
            // text is cut to its width.
            const bool isVoided = payout.voidedAt.has_value();
            QStringList parts{dayMonthYearOf(l10n, payout.createdAt), payoutMethodLabel(l10n, payout.method)};
            if (isVoided) parts << l10n.tr(texts::voided);
            if (payout.note && !payout.note->isEmpty()) parts << *payout.note;
            doc.page->text(SimplePdf::fit(parts.join(u" · "_s), 9.5, 395.28), kLeft, doc.y, 9.5,
                           {.color = isVoided ? kMuted : kInk});
            doc.page->text(formatMoney(payout.amountMinor, currency), kRight, doc.y, 9.5,
                           {.bold = !isVoided, .color = isVoided ? kMuted : kInk, .align = 1});
            doc.y += 15;
        }
    }

    // The footers, now that the number of pages is known.
    const QString stamp = l10n.tr(texts::pdfGenerated).arg(l10n.locale().toString(now, u"d MMM yyyy · h:mm AP"_s));
    // Read after the last row, when no further page can be added, so "page 1 of 3" holds on each
    // page.
    const int count = static_cast<int>(doc.pages().size());
    for (int i = 0; i < count; ++i) {
        PdfPage *page = doc.pages()[static_cast<std::size_t>(i)];
        page->line(kLine, kFooterRule, kFooterRule);
        page->text(stamp, kLeft, kFooterText, 8, {.color = kMuted});
        page->text(l10n.tr(texts::pdfPage).arg(i + 1).arg(count), kRight, kFooterText, 8,
                   {.color = kMuted, .align = 1});
    }
    return doc.pdf.build();
}

}  // namespace ovra
