// The staff PDF read back by outside tools: qpdf checks its structure, pdfinfo its pages (A4, PDF 1.4) and
// pdftotext its figures and where the pages break. Also the logo, and the private file the PDF is saved through.

#include "features/reports/staff_pdf.h"
#include "features/reports/staff_pdf_share.h"

#include "l10n/app_localizations.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

const AppLocalizationsEn kPdfEn;
const AppLocalizationsEs kPdfEs;
// A fixed time, so that the date printed in the footer is known to the tests.
const QDateTime kPdfNow(QDate(2024, 5, 31), QTime(18, 45));

bool pdfToolMissing(const QString &tool) {
    return QStandardPaths::findExecutable(tool).isEmpty();
}

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave only the helper and the test would go on. The loop stops at the first missing tool.
#define OVRA_NEED_PDF_TOOLS()                                                                                   \
    do {                                                                                                        \
        for (const char *tool : {"qpdf", "pdfinfo", "pdftotext"})                                               \
            if (pdfToolMissing(QString::fromLatin1(tool)))                                                      \
                GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs qpdf and poppler-utils)"; \
    } while (false)

// Runs a tool on the PDF; gives its standard output, or fails the test.
QString runPdfTool(const QString &tool, QStringList arguments, const QByteArray &pdf, int *exitCode = nullptr) {
    // Each run writes the PDF into its own folder, which is deleted when the function returns, so
    // runs share nothing on disk.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"staff.pdf"_s);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing writes out what is still buffered; the tool could otherwise read a file that is cut
    // short.
    file.close();
    // Callers write %PDF% where the path belongs, since the path is known only here.
    arguments.replaceInStrings(u"%PDF%"_s, path);
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << tool.toStdString();
    if (exitCode) *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Checks the file with qpdf and pdfinfo and gives its text, pages separated by form feeds.
QString checkedPdfText(const QByteArray &pdf) {
    int code = -1;
    const QString check = runPdfTool(u"qpdf"_s, {u"--check"_s, u"%PDF%"_s}, pdf, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
    const QString info = runPdfTool(u"pdfinfo"_s, {u"%PDF%"_s}, pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(u"PDF version:\\s+1\\.4"_s))) << info.toStdString();
    // The second decimal is left open, because A4 in points is not a whole number and may be
    // rounded either way.
    EXPECT_TRUE(info.contains(QRegularExpression(u"Page size:\\s+595\\.2\\d? x 841\\.8\\d? pts \\(A4\\)"_s)))
        << info.toStdString();
    // With -layout the text keeps its columns, so a label and its figure stay on one line. The
    // final "-" sends the text to standard output.
    return runPdfTool(u"pdftotext"_s, {u"-layout"_s, u"%PDF%"_s, u"-"_s}, pdf);
}

StaffReportDetail pdfDetail(int lines) {
    StaffReportDetail d;
    d.summary.id = u"pro_pedro"_s;
    d.summary.name = u"Pedro Almonte"_s;
    d.summary.servicesCount = lines;
    d.summary.servicesGrossMinor = 50000LL * lines;
    d.summary.shareMinor = 25000LL * lines;
    d.summary.tipsMinor = 15000;
    // With no lines this gives 15000 earned against 250000 paid, so pending is -235000, the
    // RD$2,350.00 that the short report shows as owed to the business. With 90 lines the balance
    // is positive.
    d.summary.payoutMinor = d.summary.shareMinor + 15000;
    d.summary.paidMinor = 250000;
    d.summary.pendingMinor = d.summary.payoutMinor - 250000;
    d.plan = {PayModel::commission, 5000, 1000, 0, FixedPeriod::monthly};
    if (lines > 0) d.byService = {{u"Corte de pelo"_s, lines, 50000LL * lines, 25000LL * lines}};
    for (int i = 0; i < lines; ++i) {
        StaffLine line;
        // The remainder keeps the day between 1 and 28, a valid date in May for any number of
        // lines.
        line.soldAt = QDateTime(QDate(2024, 5, 1 + i % 28), QTime(10, 30));
        line.orderNumber = u"V-%1"_s.arg(1000 + i);
        line.name = u"Corte de pelo"_s;
        // The first line has a quantity of 2 and the second a refund, so a list of at least two
        // lines shows both special forms.
        line.quantity = i == 0 ? 2 : 1;
        line.grossMinor = 50000;
        line.shareBp = 5000;
        line.shareMinor = 25000;
        line.refundedMinor = i == 1 ? 25000 : 0;
        d.lines.push_back(line);
    }
    // Without lines the tips, payouts and services lists stay empty although the summary still has
    // amounts, which is the case where the PDF leaves the lists out.
    if (lines > 0) {
        d.tips = {{QDateTime(QDate(2024, 5, 4), QTime(12, 0)), u"V-1003"_s, 15000}};
        StaffPayout paid;
        paid.id = u"po1"_s;
        paid.amountMinor = 250000;
        paid.method = PayoutMethod::transfer;
        paid.createdAt = QDateTime(QDate(2024, 5, 10), QTime(18, 0));
        paid.note = u"Adelanto"_s;
        // The voided payout copies the valid one and differs in id, method and the time it was
        // voided. Only the valid one is part of the 250000 paid in the summary.
        StaffPayout voided = paid;
        voided.id = u"po2"_s;
        voided.method = PayoutMethod::cashRegister;
        voided.voidedAt = QDateTime(QDate(2024, 5, 11), QTime(9, 0));
        d.payouts = {paid, voided};
    }
    return d;
}

TEST(StaffPdf, AShortReportIsOneValidA4PageWithItsFigures) {
    OVRA_NEED_PDF_TOOLS();
    const QByteArray pdf =
        buildStaffReportPdf(u"Colmado"_s, u"DOP"_s, pdfDetail(0), kPdfEn, std::nullopt, u"1 – 31 May"_s, kPdfNow);
    const QString text = checkedPdfText(pdf);
    // pdftotext ends each page with a form feed, so the count of form feeds is the count of pages.
    EXPECT_EQ(text.count(u'\f'), 1) << text.toStdString();  // one page
    // These figures follow from pdfDetail(0): only the tips of 15000 are earned, hence RD$150.00
    // as the total. The business name is printed in capitals.
    for (const QString &part : {u"COLMADO"_s, u"Pedro Almonte's report"_s, u"Plan: Commission · 50% services"_s,
                                u"Their commission"_s, u"Total owed"_s, u"RD$150.00"_s, u"Owes the business"_s,
                                u"RD$2,350.00"_s, u"Page 1 of 1"_s, u"Generated with Ovra POS · 31 May 2024"_s})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(u"WHAT THEY DID"_s));  // no lists without lines
}

TEST(StaffPdf, ALongListBreaksPagesWithAContinuationHeadAndNumberedFooters) {
    OVRA_NEED_PDF_TOOLS();
    const QByteArray pdf = buildStaffReportPdf(u"Colmado La Esquina"_s, u"DOP"_s, pdfDetail(90), kPdfEs, std::nullopt,
                                               u"1 – 31 may"_s, kPdfNow);
    const QString text = checkedPdfText(pdf);
    // The last page also ends with a form feed; skipping empty parts keeps the piece after it from
    // counting as a fourth page.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << text.toStdString();
    EXPECT_TRUE(pages[0].contains(u"Reporte de Pedro Almonte"_s));
    EXPECT_TRUE(pages[0].contains(u"FECHA · VENTA"_s));
    EXPECT_TRUE(pages[0].contains(u"2 × Corte de pelo"_s));
    EXPECT_TRUE(pages[0].contains(u"(devuelto)"_s));
    // Later pages carry a short head with the business and the person in place of the full title.
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains(u"COLMADO LA ESQUINA · Pedro Almonte"_s)) << i;
        EXPECT_FALSE(pages[i].contains(u"FECHA · VENTA"_s)) << i;  // the column heads are not repeated
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(pages[i].contains(u"Página %1 de 3"_s.arg(i + 1))) << i;
    EXPECT_TRUE(pages[2].contains(u"PAGOS"_s));
    EXPECT_TRUE(pages[2].contains(u"Anulado"_s));
    // Every line made it, none twice.
    QSet<QString> listed;
    // Lines are numbered V-1000 to V-1089, which the pattern matches. A tip carries V-1003 too, so
    // the numbers go into a set and 90 different ones mean that each line is there.
    for (const auto &match : QRegularExpression(u"V-1\\d{3}"_s).globalMatch(text)) listed.insert(match.captured());
    EXPECT_EQ(listed.size(), 90);
}

TEST(StaffPdf, ALongNameIsCutAndALogoStaysValid) {
    OVRA_NEED_PDF_TOOLS();
    StaffReportDetail d = pdfDetail(3);
    // 200 wide letters cannot fit on a line of the page, so the name has to be cut and ended with
    // an ellipsis.
    d.summary.name = QString(200, u'M');
    QImage wide(300, 60, QImage::Format_ARGB32);
    wide.fill(Qt::transparent);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    const std::optional<PdfLogo> logo = logoToJpeg(png);
    ASSERT_TRUE(logo);
    // The business name is empty here, so the head is also built without one.
    const QByteArray pdf = buildStaffReportPdf(u""_s, u"DOP"_s, d, kPdfEn, logo, u"May"_s, kPdfNow);
    const QString text = checkedPdfText(pdf);
    EXPECT_TRUE(text.contains(u"…"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(QString(200, u'M')));
    int code = -1;
    // pdfimages is not among the tools the test requires, so its answer counts only when it ran
    // without error.
    const QString images = runPdfTool(u"pdfimages"_s, {u"-list"_s, u"%PDF%"_s}, pdf, &code);
    if (code == 0) EXPECT_TRUE(images.contains(u"jpeg"_s)) << images.toStdString();
}

TEST(StaffPdfLogo, ImagesBecomeJpegsOnWhiteAtMost240High) {
    EXPECT_FALSE(logoToJpeg(QByteArray("not an image")));
    EXPECT_FALSE(logoToJpeg({}));
    // The picture is both too large and fully transparent, so one image tests the scaling and the
    // white background.
    QImage big(2000, 1000, QImage::Format_ARGB32);
    big.fill(Qt::transparent);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "PNG");
    const std::optional<PdfLogo> logo = logoToJpeg(png);
    ASSERT_TRUE(logo);
    // The height falls from 1000 to 240, and the width follows in proportion from 2000 to 480.
    EXPECT_EQ(logo->width, 480);
    EXPECT_EQ(logo->height, 240);
    QImage back;
    ASSERT_TRUE(back.loadFromData(logo->jpeg, "JPEG"));
    // JPEG has no transparency, so the picture must be laid on white first. The compression loses
    // some detail, so the check allows values a little below 255.
    EXPECT_GT(qRed(back.pixel(10, 10)), 245);  // transparent became white
    // Extra spaces make no empty words, and only the first two words count: "colmado" and "la"
    // give CL, and "esquina" is not used.
    EXPECT_EQ(pdfInitials(u"  colmado   la esquina "_s), u"CL"_s);
    EXPECT_EQ(pdfInitials(QString()), QString());
}

TEST(StaffPdfLogo, AnUnreadableLogoGivesNone) {
    EXPECT_FALSE(test::waitFor(loadPdfLogo(std::nullopt)));
    EXPECT_FALSE(test::waitFor(loadPdfLogo(u"file:///nonexistent/logo.png"_s)));
    QTemporaryDir dir;
    // A file with a picture's name but plain text inside must give no logo.
    QFile text(dir.filePath(u"logo.png"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello");
    text.close();
    EXPECT_FALSE(test::waitFor(loadPdfLogo(QUrl::fromLocalFile(text.fileName()).toString())));
    // A real picture on the register is not taken either: the PDF is shared, and the address came from the server.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir.filePath(u"photo.png"_s), "PNG"));
    EXPECT_FALSE(test::waitFor(loadPdfLogo(QUrl::fromLocalFile(dir.filePath(u"photo.png"_s)).toString())));
}

// The file holds a person's pay: it is written where only this user can read it, and it is gone afterwards.
TEST(StaffPdfFile, TheSavedCopyIsPrivateAndRemovedAfterSaving) {
    // Test mode moves the standard folders to a separate place, so clearing the cache here does
    // not touch the user's own files. Leftovers of an earlier run are removed next, because later
    // checks expect an empty folder.
    QStandardPaths::setTestModeEnabled(true);
    removeStaleStaffPdfs();
    QTemporaryDir target;
    QString seenPath;
    QFileDevice::Permissions seenPermissions;
    QFileDevice::Permissions seenFolder;
    // Takes the place of the save dialog. It runs while the private copy exists, so it is the
    // moment to record the permissions of the file and its folder. The coroutine uses the lambda's
    // captures, so the lambda is kept in a variable that outlives the wait.
    StaffPdfDestination destination = [&](QWidget *, QString suggested) -> QCoro::Task<std::optional<QString>> {
        const QString privatePath = staffPdfCacheFolder() + u"/report-pedro.pdf"_s;
        seenPath = privatePath;
        seenPermissions = QFile::permissions(privatePath);
        seenFolder = QFile::permissions(staffPdfCacheFolder());
        EXPECT_TRUE(suggested.endsWith(u"/report-pedro.pdf"_s));
        // The path returned is where the user wants the file; sharePdf copies the PDF there and
        // gives the same path back.
        co_return target.filePath(u"mine.pdf"_s);
    };
    const std::optional<QString> saved =
        test::waitFor(sharePdf(nullptr, destination, QByteArray("%PDF-1.4 x"), u"report-pedro.pdf"_s));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(seenPath.startsWith(QDir::tempPath() + u"/report"_s));
    // The owner's bits are left out of the mask, so a permission for the group or for others, on
    // the file or its folder, fails the checks below.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_TRUE(seenPermissions & QFileDevice::ReadOwner);
    EXPECT_EQ(seenPermissions & others, QFileDevice::Permissions{});  // nothing for the group or others
    EXPECT_EQ(seenFolder & others, QFileDevice::Permissions{});
    EXPECT_FALSE(QFile::exists(seenPath));  // the private copy is gone
    QFile copy(*saved);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1.4 x"));

    // Cancelled: nothing saved and nothing left behind.
    StaffPdfDestination cancel = [](QWidget *, QString) -> QCoro::Task<std::optional<QString>> {
        // No path means that the dialog was cancelled. That is a normal outcome, and the private
        // copy must be removed on this way out too.
        co_return std::nullopt;
    };
    EXPECT_FALSE(test::waitFor(sharePdf(nullptr, cancel, QByteArray("%PDF"), u"report-pedro.pdf"_s)));
    EXPECT_TRUE(QDir(staffPdfCacheFolder()).entryList(QDir::Files).isEmpty());

    // A copy left by a crash goes at the next start.
    writePrivateStaffPdf(QByteArray("%PDF"), u"left.pdf"_s);
    // Checked first to prove that the file was really written; otherwise the empty folder after
    // the cleanup would show nothing.
    ASSERT_FALSE(QDir(staffPdfCacheFolder()).entryList(QDir::Files).isEmpty());
    removeStaleStaffPdfs();
    EXPECT_TRUE(QDir(staffPdfCacheFolder()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace ovra::test
