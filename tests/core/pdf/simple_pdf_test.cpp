/*
 * Checks a small PDF writer at three levels: the exact bytes of a built document, the content
 * stream of a single page, and acceptance by outside command-line tools. A test registers JPEGs to
 * get their names, adds pages, draws on them and calls build(). The built file holds the catalog,
 * the page tree and two fonts as objects 1 to 4, then the images, then a content object and a page
 * object for each page. Drawing calls measure y from the top of an A4 page, while the output
 * counts from the bottom, so expected values are subtracted from 841.89.
 */
#include "core/pdf/simple_pdf.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace ovra {
namespace {

// Encodes a plain grey picture in memory. The pixel format decides the JPEG's component count:
// Format_Grayscale8 gives one component and Format_RGB32 gives three, which is what the colour
// space checks below rely on.
QByteArray jpeg(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Runs one of the outside PDF tools on the file; its exit code and what it printed.
struct ToolRun {
    // Stays -1 when the tool could not be started or did not finish, so a check for 0 fails in
    // those cases too.
    int exitCode = -1;
    QString output;
};
ToolRun run(const QString &program, QStringList arguments) {
    QProcess process;
    // Errors and normal output are read as one text, so a failing test can print whatever the tool
    // said.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Returns false both when the program cannot start and when it runs longer than 30 seconds.
    // Either way the caller gets the default ToolRun instead of a test that hangs.
    if (!process.waitForFinished(30000)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// Gives a test a temporary folder for the files it hands to outside tools. The folder and its
// files are removed when the fixture is destroyed, so a path from write() is valid only within the
// test.
class PdfFile : public ::testing::Test {
protected:
    QString write(const QByteArray &bytes) {
        // The counter goes up before use, so the first file is doc1.pdf, and a second write in the
        // same test does not overwrite it.
        const QString path = dir_.filePath(QStringLiteral("doc%1.pdf").arg(++count_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope at the return, which flushes the bytes
        // before a tool opens the path.
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
    int count_ = 0;
};

TEST(SimplePdf, OnePageWithoutImagesIsSixObjects) {
    SimplePdf pdf;
    pdf.addPage().text(QStringLiteral("Hola"), 40, 100, 12);
    // The y of 100 becomes 841.89 - 100 = 741.89. With its final newline this text is 48 bytes,
    // the number that /Length must carry in object 5; changing the text means changing both.
    const QByteArray content = "BT /F1 12 Tf 0 0 0 rg 40 741.89 Td (Hola) Tj ET\n";
    const QByteArray expected =
        "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
        "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
        "2 0 obj\n<< /Type /Pages /Kids [6 0 R] /Count 1 >>\nendobj\n"
        "3 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\nendobj\n"
        "4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>\nendobj\n"
        "5 0 obj\n<< /Length 48 >>\nstream\n" +
        content +
        "\nendstream\nendobj\n"
        "6 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] /Resources << /Font << /F1 3 0 R "
        "/F2 4 0 R >> /XObject << >> >> /Contents 5 0 R >>\nendobj\n";
    ASSERT_EQ(content.size(), 48);
    const QByteArray built = pdf.build();
    // An assertion, because the tail is cut at the length of the expected text and would mean
    // nothing if the start differed.
    ASSERT_TRUE(built.startsWith(expected)) << built.toStdString();
    // The cross-reference table points at each object's number.
    const QByteArray tail = built.mid(expected.size());
    // Seven entries: the six objects plus object 0, which heads the list of free entries.
    EXPECT_TRUE(tail.startsWith("xref\n0 7\n0000000000 65535 f \n"));
    for (int object = 1; object <= 6; ++object) {
        const qsizetype offset = built.indexOf(QByteArray::number(object) + " 0 obj\n");
        // An entry holds the byte offset padded to ten digits. Object 1 follows a 9-byte version
        // line and a 6-byte binary comment, so its entry starts with 0000000015. The space before
        // the newline keeps entries at the 20 bytes the format demands.
        EXPECT_TRUE(tail.contains(QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n")) << object;
    }
    // The table follows the last object directly, so its offset equals the size of the expected
    // text. /Size is the highest object number plus one.
    EXPECT_TRUE(built.endsWith("trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(expected.size()) +
                               "\n%%EOF\n"));
}

TEST(SimplePdf, ImagesComeBeforeThePagesAndEveryPageListsThemAll) {
    SimplePdf pdf;
    // Names are handed out in the order of registration, starting at Im1; pages refer to an image
    // by that name.
    EXPECT_EQ(pdf.addJpeg(jpeg(8, 4, QImage::Format_RGB32), 8, 4), QStringLiteral("Im1"));
    EXPECT_EQ(pdf.addJpeg(jpeg(4, 4, QImage::Format_Grayscale8), 4, 4), QStringLiteral("Im2"));
    pdf.addPage().image(QStringLiteral("Im1"), 100, 200);
    pdf.addPage().image(QStringLiteral("Im2"), 100, 54);
    const QByteArray built = pdf.build();
    // The images take objects 5 and 6, so the first page has its content in 7 and itself in 8, and
    // the second uses 9 and 10. The highest number, 10, gives the /Size 11 checked below.
    EXPECT_TRUE(built.contains("2 0 obj\n<< /Type /Pages /Kids [8 0 R 10 0 R] /Count 2 >>"));
    EXPECT_TRUE(built.contains("5 0 obj\n<< /Type /XObject /Subtype /Image /Width 8 /Height 4 /ColorSpace /DeviceRGB"));
    // The colour space comes from the JPEG's own header: one component is grey.
    EXPECT_TRUE(
        built.contains("6 0 obj\n<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray"));
    EXPECT_TRUE(built.contains("7 0 obj\n<< /Length "));
    EXPECT_TRUE(built.contains("9 0 obj\n<< /Length "));
    // Each page draws only one image, yet both resource dictionaries name the two of them.
    EXPECT_EQ(built.count("/XObject << /Im1 5 0 R /Im2 6 0 R >> >>"), 2);
    EXPECT_TRUE(built.contains("/Contents 7 0 R >>"));
    EXPECT_TRUE(built.contains("/Contents 9 0 R >>"));
    EXPECT_TRUE(built.contains("trailer\n<< /Size 11 /Root 1 0 R >>"));
}

TEST(SimplePdf, CmykJpegsAreDeclaredCmyk) {
    // Only the header matters here: start, an Adobe marker, and a frame header with four components.
    const QByteArray adobe = QByteArray::fromHex(
        "ffd8"
        "ffee000e41646f626500640000000002"
        "ffc0000b080004000404");
    const QByteArray plain = QByteArray::fromHex(
        "ffd8"
        "ffc0000b080004000404");
    SimplePdf pdf;
    pdf.addJpeg(adobe, 4, 4);
    pdf.addJpeg(plain, 4, 4);
    pdf.addJpeg(QByteArray("not a jpeg"), 4, 4);
    pdf.addPage();
    const QByteArray built = pdf.build();
    // With the Adobe marker the /Decode array turns each of the four components around, mapping 1
    // to 0 and 0 to 1. The same frame header without the marker is declared CMYK with no /Decode.
    EXPECT_TRUE(built.contains("/ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0] /BitsPerComponent"));
    EXPECT_TRUE(built.contains("/ColorSpace /DeviceCMYK /BitsPerComponent"));
    // Bytes that are not a JPEG fall back to RGB, so exactly one of the three images is declared
    // that way.
    EXPECT_EQ(built.count("/ColorSpace /DeviceRGB"), 1);
}

TEST(PdfPage, DrawingOperationsWriteTheirContent) {
    PdfPage page;
    // With align set to 1 the x is the right edge of the text, so the output starts at 555.28
    // minus the measured width. Bold picks /F2, and 0x33, 0x66 and 0x99 divided by 255 give 0.20,
    // 0.40 and 0.60.
    page.text(QStringLiteral("Total (neto) a\\b"), 555.28, 60, 12.5,
              {.bold = true, .color = PdfColor::hex(0x336699), .align = 1});
    page.rect(PdfColor::hex(0xFF0000), 100, 515.28);
    page.line(PdfColor{}, 150, 150.5);
    page.circle(PdfColor::hex(0x00FF00), 100, 200);
    page.image(QStringLiteral("Im1"), 300, 120);
    const double width = SimplePdf::textWidth(QStringLiteral("Total (neto) a\\b"), true, 12.5);
    const QList<QByteArray> lines = page.content().split('\n');
    // Five operations each end in a newline, so splitting leaves an empty sixth piece.
    ASSERT_EQ(lines.size(), 6);
    // Parentheses and backslashes get a backslash in front, since unescaped ones could end the PDF
    // string or change its meaning. The width is measured on the unescaped text.
    EXPECT_EQ(lines[0], "BT /F2 12.50 Tf 0.20 0.40 0.60 rg " + QByteArray::number(555.28 - width, 'f', 2) +
                            " 781.89 Td (Total \\(neto\\) a\\\\b) Tj ET");
    // The rectangle runs from 100 to 144 below the top edge. PDF places it by its lower left
    // corner, hence 841.89 - 144 = 697.89 with a height of 44.
    EXPECT_EQ(lines[1], "1 0 0 rg 40 697.89 515.28 44 re f");
    EXPECT_EQ(lines[2], "0 0 0 RG 0.60 w 40 691.89 m 555.28 691.39 l S");
    // Four Bézier curves around the centre (100, 641.89) with radius 27. The control points lie
    // 14.91 from the axis points, about 0.5523 times the radius, the usual factor for a quarter
    // circle: 641.89 + 14.91 = 656.80.
    EXPECT_EQ(lines[3],
              "0 1 0 rg 127 641.89 m 127 656.80 114.91 668.89 100 668.89 c 85.09 668.89 73 656.80 73 641.89 c "
              "73 626.98 85.09 614.89 100 614.89 c 114.91 614.89 127 626.98 127 641.89 c f");
    // The picture is 120 wide and 54 high with its top at 300, so its lower edge is at 841.89 -
    // 300 - 54 = 487.89. The q and Q pair keeps the scaling from affecting later operations.
    EXPECT_EQ(lines[4], "q 120 0 0 54 40 487.89 cm /Im1 Do Q");
    EXPECT_EQ(lines[5], "");
}

TEST(PdfPage, TextIsWrittenInWinAnsi) {
    PdfPage page;
    page.text(QStringLiteral("Peña é € … “x” 中 \u00A0 ("), 40, 40, 10);
    // Characters outside ASCII are written as octal escapes of their WinAnsi codes, and one the
    // encoding lacks becomes a question mark. The no-break space turns into a plain space, which
    // is why three spaces stand before the parenthesis.
    EXPECT_TRUE(page.content().contains("(Pe\\361a \\351 \\200 \\205 \\223x\\224 ?   \\() Tj"))
        << page.content().toStdString();
}

TEST(SimplePdf, MeasuresWithHelveticaWidths) {
    // Widths are in thousandths of the font size: 722 + 556 + 222 + 222 + 556 = 2278, which at
    // size 10 is 22.78.
    EXPECT_NEAR(SimplePdf::textWidth(QStringLiteral("Hello"), false, 10), 22.78, 1e-9);
    EXPECT_NEAR(SimplePdf::textWidth(QStringLiteral("Hello"), true, 10), 24.45, 1e-9);
    // Accented letters measure the same as their base letters.
    EXPECT_EQ(SimplePdf::textWidth(QStringLiteral("Peña"), false, 11),
              SimplePdf::textWidth(QStringLiteral("Pena"), false, 11));
    EXPECT_EQ(SimplePdf::textWidth(QStringLiteral("ÁÉÍÓÚÜÑ"), true, 9),
              SimplePdf::textWidth(QStringLiteral("AEIOUUN"), true, 9));
    EXPECT_EQ(SimplePdf::textWidth(QStringLiteral("…"), false, 10),
              SimplePdf::textWidth(QStringLiteral("."), false, 10));
    EXPECT_NEAR(SimplePdf::textWidth(QStringLiteral("'`@i"), false, 1), (191 + 333 + 1015 + 222) / 1000.0, 1e-9);
    EXPECT_NEAR(SimplePdf::textWidth(QStringLiteral("'`@i"), true, 1), (238 + 333 + 975 + 278) / 1000.0, 1e-9);
    EXPECT_NEAR(SimplePdf::textWidth(QStringLiteral("中ß"), false, 1), 2 * 0.556, 1e-9);
}

TEST(SimplePdf, FitShortensWithAnEllipsis) {
    EXPECT_EQ(SimplePdf::fit(QStringLiteral("Ana"), 10, 100), QStringLiteral("Ana"));
    const QString name = QStringLiteral("María Fernanda de los Santos Almonte");
    const QString fitted = SimplePdf::fit(name, 10, 80, true);
    EXPECT_TRUE(fitted.endsWith(QChar(0x2026)));
    EXPECT_LE(SimplePdf::textWidth(fitted, true, 10), 80);
    // Without its last character, the ellipsis, the result must be an unchanged beginning of the
    // name.
    EXPECT_TRUE(name.startsWith(fitted.chopped(1)));
    // No character fits: the ellipsis alone. White space before the ellipsis goes.
    EXPECT_EQ(SimplePdf::fit(name, 10, 1), QString(QChar(0x2026)));
    // The limit has room for exactly "Ana …", so the cut falls after the space; the space is then
    // dropped and the result is narrower than allowed.
    EXPECT_EQ(SimplePdf::fit(QStringLiteral("Ana Mar"), 10, SimplePdf::textWidth(QStringLiteral("Ana …"), false, 10)),
              QStringLiteral("Ana…"));
}

TEST_F(PdfFile, OutsideReadersAcceptTheFileAndReadItsText) {
    SimplePdf pdf;
    const QString photo = pdf.addJpeg(jpeg(60, 30, QImage::Format_RGB32), 60, 30);
    const QString grey = pdf.addJpeg(jpeg(30, 30, QImage::Format_Grayscale8), 30, 30);
    PdfPage &first = pdf.addPage();
    first.rect(PdfColor::hex(0x1F3A5F), 40, 515.28);
    first.text(QStringLiteral("Reporte de personal"), 56, 68, 18, {.bold = true, .color = PdfColor::hex(0xFFFFFF)});
    first.text(QStringLiteral("Peña & Núñez (€ 1,250.00)"), 555.28, 120, 11, {.align = 1});
    first.line(PdfColor::hex(0xCCCCCC), 130, 130);
    first.circle(PdfColor::hex(0xE5B80B), 80, 200);
    first.image(photo, 240, 120);
    PdfPage &second = pdf.addPage();
    // At size 12 the text up to the space after "semana", plus the ellipsis, takes about 144.7
    // points, and one more letter would pass 150. The space is dropped, giving the text looked for
    // in the pdftotext output.
    second.text(SimplePdf::fit(QStringLiteral("Comisiones de la semana del 1 al 7 de mayo"), 12, 150), 40, 60, 12);
    second.image(grey, 80, 54);
    const QString path = write(pdf.build());

    const ToolRun check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    // qpdf exits with a code other than 0 for warnings as well as errors, so this demands a file
    // without either.
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_TRUE(check.output.contains(QLatin1String("No syntax or stream encoding errors")))
        << check.output.toStdString();

    const ToolRun info = run(QStringLiteral("pdfinfo"), {path});
    EXPECT_EQ(info.exitCode, 0) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QLatin1String("595.28 x 841.89 pts (A4)"))) << info.output.toStdString();
    EXPECT_TRUE(info.output.contains(QRegularExpression(QStringLiteral("PDF version:\\s+1.4"))));

    // The final dash sends the text to standard output, where run() collects it.
    const ToolRun text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    EXPECT_EQ(text.exitCode, 0) << text.output.toStdString();
    EXPECT_TRUE(text.output.contains(QStringLiteral("Reporte de personal"))) << text.output.toStdString();
    EXPECT_TRUE(text.output.contains(QStringLiteral("Peña & Núñez (€ 1,250.00)"))) << text.output.toStdString();
    EXPECT_TRUE(text.output.contains(QStringLiteral("Comisiones de la semana…"))) << text.output.toStdString();

    const ToolRun images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_EQ(images.exitCode, 0) << images.output.toStdString();
    // The listing gives width, height, colour and component count, so it confirms that the
    // declared colour space agrees with the image.
    EXPECT_TRUE(images.output.contains(QRegularExpression(QStringLiteral("image\\s+60\\s+30\\s+rgb\\s+3"))))
        << images.output.toStdString();
    EXPECT_TRUE(images.output.contains(QRegularExpression(QStringLiteral("image\\s+30\\s+30\\s+gray\\s+1"))))
        << images.output.toStdString();
}

TEST_F(PdfFile, AnEmptyDocumentIsStillAValidFile) {
    SimplePdf pdf;
    pdf.addPage();
    const ToolRun check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), write(pdf.build())});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
}

}  // namespace
}  // namespace ovra
