/*
 * Builds a PDF in memory. Each drawing call appends operators to its page's content stream at
 * once, with y flipped to PDF's bottom-up axis, and width tables let text be aligned or shortened
 * without a font file. build() then writes the catalog, page tree, two fonts, images and finally a
 * stream and a page object per page, noting byte offsets for the cross-reference table. References
 * between objects are computed from that fixed order, so the order and the number arithmetic must
 * change together.
 */
#include "core/pdf/simple_pdf.h"

#include <QList>
#include <QString>

#include <array>
#include <string>

namespace ovra {

namespace {

constexpr double kPageHeight = PdfPage::kHeight;
constexpr char32_t kEllipsis = 0x2026;

// Advance widths of WinAnsiEncoding characters 32 to 126, in thousandths of the font size.
constexpr std::array<std::uint16_t, 95> kHelvetica = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space to /
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0 to ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @ to O
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P to _
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // ` to o
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,       // p to ~
};
// Indexed like the regular table by character code minus 32: "A" (65) is entry 33, 722 here
// against 667 in regular.
constexpr std::array<std::uint16_t, 95> kHelveticaBold = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,  // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,  // 0 to ?
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,  // @ to O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,  // P to _
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,  // ` to o
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584,       // p to ~
};

// The letter whose width an accented letter takes, for measuring.
char32_t measuredAs(char32_t c) {
    // Only the listed letters are mapped; another accented letter comes back unchanged and gets
    // the default width in textWidth().
    switch (c) {
        case 0xE1:
            return U'a';
        case 0xE9:
            return U'e';
        case 0xED:
            return U'i';
        case 0xF3:
            return U'o';
        case 0xFA:
        case 0xFC:
            return U'u';
        case 0xF1:
            return U'n';
        case 0xC1:
            return U'A';
        case 0xC9:
            return U'E';
        case 0xCD:
            return U'I';
        case 0xD3:
            return U'O';
        case 0xDA:
        case 0xDC:
            return U'U';
        case 0xD1:
            return U'N';
        case kEllipsis:
            return U'.';
        default:
            return c;
    }
}

// A number with two decimals, without a trailing ".00": 40, 12.50, 0.60, 741.89.
QByteArray number(double value) {
    // Format 'f' never yields an exponent, which PDF number syntax does not accept.
    QByteArray text = QByteArray::number(value, 'f', 2);
    if (text.endsWith(".00")) text.chop(3);
    // A tiny negative such as -0.001 is rounded to "-0.00" and chopped to "-0".
    if (text == "-0") text = "0";
    return text;
}

// Gives only the three operands; the caller adds "rg" for filling or "RG" for stroking.
QByteArray rgb(const PdfColor &color) {
    return number(color.red) + ' ' + number(color.green) + ' ' + number(color.blue);
}

// A WinAnsiEncoding byte for each code point.
unsigned char winAnsiByte(char32_t c) {
    // These marks lie outside Latin-1 but have bytes in WinAnsiEncoding. Other code points up to
    // 255 keep their value.
    switch (c) {
        case 0x20AC:
            return 128;
        case 0x2026:
            return 133;
        case 0x2018:
            return 145;
        case 0x2019:
            return 146;
        case 0x201C:
            return 147;
        case 0x201D:
            return 148;
        case 0x2022:
            return 149;
        case 0x2013:
            return 150;
        case 0x2014:
            return 151;
        case 0xA0:
            // A no-break space is written as an ordinary space.
            return 32;
        default:
            break;
    }
    // Without this test the cast would keep the low eight bits and print an unrelated character.
    return c > 255 ? '?' : static_cast<unsigned char>(c);
}

// The inside of a PDF literal string: printable ASCII as is (with "(", ")" and "\" escaped), anything else as
// an octal escape.
QByteArray winAnsiString(const QString &text) {
    QByteArray out;
    // Going by code points makes a surrogate pair one "?" and not two.
    for (const char32_t c : text.toUcs4()) {
        const unsigned char byte = winAnsiByte(c);
        // A bare parenthesis or backslash could end the string early or change the bytes after it.
        if (byte == '(' || byte == ')' || byte == '\\') {
            out.append('\\').append(char(byte));
        } else if (byte >= 32 && byte <= 126) {
            out.append(char(byte));
        } else {
            out.append('\\');
            // Three digits are written even for small values, so a digit that follows in the text
            // is not read as part of the escape. For é, byte 233, the groups are 3, 5 and 1,
            // giving \351.
            out.append(char('0' + ((byte >> 6) & 7)))
                .append(char('0' + ((byte >> 3) & 7)))
                .append(char('0' + (byte & 7)));
        }
    }
    return out;
}

// A top distance of 40 becomes 801.89. The PdfPage methods call it as ovra::y because their own
// parameter y hides the name.
QByteArray y(double top) {
    return number(kPageHeight - top);
}

// The colour space a JPEG's own header asks for, by its component count; DeviceRGB when it cannot be read.
// Adobe's CMYK JPEGs store their components inverted, which a Decode array undoes.
QByteArray jpegColorSpace(const QByteArray &jpeg) {
    // Plain char may be signed, and a negative value would never equal 0xFF.
    const auto byteAt = [&jpeg](qsizetype i) { return static_cast<unsigned char>(jpeg.at(i)); };
    bool adobe = false;
    qsizetype i = 2;
    if (jpeg.size() < 4 || byteAt(0) != 0xFF || byteAt(1) != 0xD8) return "/DeviceRGB";
    // Starts after the two-byte start marker; the bound keeps the marker and its length bytes
    // readable.
    while (i + 3 < jpeg.size()) {
        if (byteAt(i) != 0xFF) return "/DeviceRGB";
        const unsigned char marker = byteAt(i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
            i += 2;
            continue;
        }
        // The length is big-endian and counts its own two bytes but not the marker. A segment at 2
        // with length 16 therefore puts the next marker at 20.
        const int length = (byteAt(i + 2) << 8) | byteAt(i + 3);
        if (length < 2) return "/DeviceRGB";
        // The flag counts only if this segment comes before the frame header, since the scan
        // returns there.
        if (marker == 0xEE && i + 9 < jpeg.size() && jpeg.mid(i + 4, 5) == "Adobe") adobe = true;
        // C4, C8 and CC share the range but are not frame headers: they stand for Huffman tables,
        // a reserved code and arithmetic conditioning.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (i + 9 >= jpeg.size()) return "/DeviceRGB";
            // The component count follows the marker (2 bytes), length (2), precision (1), height
            // (2) and width (2), hence offset 9.
            switch (byteAt(i + 9)) {
                case 1:
                    return "/DeviceGray";
                case 4:
                    return adobe ? "/DeviceCMYK /Decode [1 0 1 0 1 0 1 0]" : "/DeviceCMYK";
                default:
                    return "/DeviceRGB";
            }
        }
        if (marker == 0xD9 || marker == 0xDA) return "/DeviceRGB";  // image data before any frame header
        i += 2 + length;
    }
    return "/DeviceRGB";
}

}  // namespace

PdfColor PdfColor::hex(std::uint32_t value) {
    // Bits above the low 24 are ignored. 0xFF8000 gives red 1, green 128/255 (about 0.502) and
    // blue 0.
    return PdfColor{
        .red = ((value >> 16) & 0xFF) / 255.0, .green = ((value >> 8) & 0xFF) / 255.0, .blue = (value & 0xFF) / 255.0};
}

void PdfPage::text(const QString &text, double x, double y, double size, const PdfTextOptions &options) {
    const double width = SimplePdf::textWidth(text, options.bold, size);
    // The measured width shifts the start to the left: for x 300 and width 80, align 0.5 starts at
    // 260 and align 1 at 220. The names F1 and F2 must match the font resources that build() gives
    // each page.
    content_ += "BT " + QByteArray(options.bold ? "/F2" : "/F1") + ' ' + number(size) + " Tf " + rgb(options.color) +
                " rg " + number(x - width * options.align) + ' ' + ovra::y(y) + " Td (" + winAnsiString(text) +
                ") Tj ET\n";
}

void PdfPage::rect(const PdfColor &color, double y, double width) {
    // PDF places a rectangle by its lower edge, so a band with its top at 100 starts at 841.89 -
    // 144 = 697.89. The fill colour stays set afterwards, which is harmless as each drawing call
    // that uses a colour sets its own.
    content_ += rgb(color) + " rg 40 " + ovra::y(y + 44) + ' ' + number(width) + " 44 re f\n";
}

void PdfPage::line(const PdfColor &color, double y1, double y2) {
    // 555.28 is the page width of 595.28 less a margin of 40.
    content_ += rgb(color) + " RG 0.60 w 40 " + ovra::y(y1) + " m 555.28 " + ovra::y(y2) + " l S\n";
}

// Four Bézier quarters run from the rightmost point over the top, left and bottom back to the
// start. The centre is flipped once, so the offsets below are in PDF's upward direction. The
// radius and k belong together and must change together.
void PdfPage::circle(const PdfColor &color, double cx, double cy) {
    const double X = cx;
    const double Y = kPageHeight - cy;
    const double r = 27;
    const double k = 14.9121;  // 27 x 0.5523: control points of a quarter circle
    const auto point = [](double px, double py) { return number(px) + ' ' + number(py); };
    const auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        return point(x1, y1) + ' ' + point(x2, y2) + ' ' + point(x3, y3) + " c ";
    };
    content_ += rgb(color) + " rg " + point(X + r, Y) + " m " + curve(X + r, Y + k, X + k, Y + r, X, Y + r) +
                curve(X - k, Y + r, X - r, Y + k, X - r, Y) + curve(X - r, Y - k, X - k, Y - r, X, Y - r) +
                curve(X + k, Y - r, X + r, Y - k, X + r, Y) + "f\n";
}

void PdfPage::image(const QString &name, double y, double width) {
    // An image fills a unit square, which the matrix scales to width x 54 and moves to its
    // lower-left corner. q and Q confine that matrix to this image; otherwise later drawing would
    // be scaled too. The name must come from addJpeg() to be found in the page's resources.
    content_ += "q " + number(width) + " 0 0 54 40 " + ovra::y(y + 54) + " cm /" + name.toLatin1() + " Do Q\n";
}

PdfPage &SimplePdf::addPage() {
    // Pages are held by pointer, so growing the vector does not move them and earlier references
    // stay valid.
    pages_.push_back(std::make_unique<PdfPage>());
    return *pages_.back();
}

QString SimplePdf::addJpeg(QByteArray jpeg, int width, int height) {
    // Images are never removed, so the count gives a fresh name each time.
    const QString name = QStringLiteral("Im%1").arg(images_.size() + 1);
    images_.push_back(Image{.name = name, .jpeg = std::move(jpeg), .width = width, .height = height});
    return name;
}

double SimplePdf::textWidth(const QString &text, bool bold, double size) {
    const auto &widths = bold ? kHelveticaBold : kHelvetica;
    double total = 0;
    for (const char32_t raw : text.toUcs4()) {
        const char32_t c = measuredAs(raw);
        // Characters outside the table count as 556, the width of a digit.
        total += (c >= 32 && c <= 126) ? widths[c - 32] : 556;
    }
    return total * size / 1000.0;
}

QString SimplePdf::fit(const QString &text, double size, double maxWidth, bool bold) {
    if (textWidth(text, bold, size) <= maxWidth) return text;
    const QString ellipsis = QString(QChar(char16_t(kEllipsis)));
    std::u32string points;
    // Cutting happens on code points, so a surrogate pair is never split.
    for (const char32_t c : text.toUcs4()) points.push_back(c);
    const auto joined = [&points] { return QString::fromUcs4(points.data(), qsizetype(points.size())); };
    while (!points.empty() && textWidth(joined() + ellipsis, bold, size) > maxWidth) points.pop_back();
    // Spaces before the ellipsis are dropped too. If not even one character fits, the result is
    // the ellipsis alone, even when that is wider than maxWidth.
    QString kept = joined();
    while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
    return kept + ellipsis;
}

QByteArray SimplePdf::build() const {
    const int imageCount = int(images_.size());
    const int pageCount = int(pages_.size());
    // Four fixed objects, one per image and two per page: one image and two pages make 9.
    const int objectCount = 4 + imageCount + 2 * pageCount;

    // The bytes above 127 in the comment line tell transfer tools that the file is binary.
    QByteArray out("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    std::vector<qsizetype> offsets;
    offsets.reserve(objectCount);
    // An object's number is its place in the call order, and its offset is taken before its first
    // byte is written.
    const auto object = [&](const QByteArray &body) {
        offsets.push_back(out.size());
        out += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    const auto stream = [](const QByteArray &dictionary, const QByteArray &bytes) {
        return dictionary + "\nstream\n" + bytes + "\nendstream";
    };
    // Page p's stream comes just before its page object. With one image, page 0 has stream 6 and
    // page 7, and page 1 has 8 and 9.
    const auto pageObject = [imageCount](int page) { return 6 + imageCount + 2 * page; };

    object("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int p = 0; p < pageCount; ++p) {
        if (p > 0) kids += ' ';
        kids += QByteArray::number(pageObject(p)) + " 0 R";
    }
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>");
    // The fonts must be objects 3 and 4, as the page resources name them so. Their encoding is the
    // one winAnsiByte() produces.
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");

    QByteArray xobjects;
    for (int i = 0; i < imageCount; ++i) {
        const Image &image = images_[std::size_t(i)];
        // The JPEG bytes go in unchanged, since DCTDecode is JPEG itself; the size is the one
        // given to addJpeg().
        object(stream("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width) + " /Height " +
                          QByteArray::number(image.height) + " /ColorSpace " + jpegColorSpace(image.jpeg) +
                          " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(image.jpeg.size()) +
                          " >>",
                      image.jpeg));
        // Images follow the four fixed objects, so image i is object 5 + i. The finished list goes
        // into every page.
        xobjects += '/' + image.name.toLatin1() + ' ' + QByteArray::number(5 + i) + " 0 R ";
    }
    for (int p = 0; p < pageCount; ++p) {
        const QByteArray &content = pages_[std::size_t(p)]->content();
        object(stream("<< /Length " + QByteArray::number(content.size()) + " >>", content));
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(PdfPage::kWidth) + ' ' +
               number(PdfPage::kHeight) + "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> /XObject << " + xobjects +
               ">> >> /Contents " + QByteArray::number(pageObject(p) - 1) + " 0 R >>");
    }

    const qsizetype xref = out.size();
    // The extra entry is object 0, the head of the free list, which the format requires.
    out += "xref\n0 " + QByteArray::number(objectCount + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, as readers jump to entries by position; the space
    // before the line break is part of that.
    for (const qsizetype offset : offsets) out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objectCount + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace ovra
