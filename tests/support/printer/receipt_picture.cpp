/*
 * Turns decoded printer commands into one picture in two passes. The first walks the commands in
 * order, keeping the current alignment, style and QR settings as a printer would, and turns each
 * finished line, QR code or raster into a band. The second adds up the band heights, makes the
 * paper that tall and stacks the bands from the top.
 */
#include "printer/receipt_picture.h"

#include <QFont>
#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace ovra::test {

namespace {

using Kind = EscPosCommand::Kind;

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 24;
constexpr int kMargin = 16;

QImage qrImage(const QByteArray &data, int moduleDots) {
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_L),
        QRcode_free);
    // Data that cannot be encoded gives a null image, which receiptPicture leaves out.
    if (!code) return {};
    const int quiet = 4;
    // The blank border is 4 modules on each side: a code 21 modules wide at 6 dots makes (21 + 8)
    // * 6 = 174 dots.
    const int side = (code->width + 2 * quiet) * moduleDots;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of a libqrencode byte says whether the module is dark; the other bits
            // describe its role.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quiet) * moduleDots, (y + quiet) * moduleDots, moduleDots, moduleDots, Qt::black);
        }
    }
    return image;
}

// The printed pieces in order, each already drawn at its final width.
struct Band {
    QImage image;
    int align = 1;
};

}  // namespace

QImage receiptPicture(const DecodedReceipt &receipt, int paperMm) {
    const int dots = paperMm < 80 ? 384 : 576;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(20);

    std::vector<Band> bands;
    int align = 0;
    bool bold = false;
    bool big = false;
    int qrModule = 3;
    QByteArray qrStored;
    QString line;

    // Style is read when the line ends and covers the whole line. Ten big characters make a band
    // of 240 x 48; an empty line is 1 dot wide but keeps its full height.
    const auto endLine = [&] {
        const int scale = big ? 2 : 1;
        const int width = std::max(1, int(line.size()) * kCellWidth * scale);
        QImage image(width, kCellHeight * scale, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont f = font;
        f.setBold(bold);
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.scale(scale, scale);
        for (int i = 0; i < line.size(); ++i)
            painter.drawText(QRect(i * kCellWidth, 0, kCellWidth, kCellHeight), Qt::AlignCenter, line.mid(i, 1));
        // QImage makes a deep copy while a painter is active on it, so ending first lets the band
        // share the pixels.
        painter.end();
        bands.push_back(Band{image, align});
        line.clear();
    };

    for (const EscPosCommand &c : receipt.commands) {
        switch (c.kind) {
            case Kind::initialise:
                align = 0;
                bold = false;
                big = false;
                break;
            case Kind::align:
                align = c.value;
                break;
            case Kind::emphasis:
                bold = c.value != 0;
                break;
            case Kind::size:
                big = c.value != 0;
                break;
            case Kind::text:
                line += QString::fromLatin1(c.bytes);
                break;
            case Kind::lineFeed:
                endLine();
                break;
            case Kind::feed:
                // The first round prints the pending text and the others add blank lines: "Hi"
                // with a feed of 3 gives "Hi" and two empty lines.
                for (int i = 0; i < c.value; ++i) endLine();
                break;
            case Kind::qrModule:
                qrModule = std::max(1, c.value);
                break;
            case Kind::qrStore:
                qrStored = c.bytes;
                break;
            case Kind::qrPrint:
                if (const QImage qr = qrImage(qrStored, qrModule); !qr.isNull()) bands.push_back(Band{qr, align});
                break;
            case Kind::raster:
                bands.push_back(Band{c.image, align});
                break;
            default:
                break;
        }
    }
    // Text that no line feed followed is still drawn.
    if (!line.isEmpty()) endLine();

    int height = 2 * kMargin;
    for (const Band &band : bands) height += band.image.height();
    QImage paper(dots + 2 * kMargin, height, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    int y = kMargin;
    for (const Band &band : bands) {
        // A band wider than the paper gets no free space and starts at the left margin. With 384
        // dots and a band of 184, 200 are free: centred starts at 16 + 100 = 116, right at 216.
        const int free = std::max(0, dots - band.image.width());
        const int x = kMargin + (band.align == 1 ? free / 2 : band.align == 2 ? free : 0);
        painter.drawImage(x, y, band.image);
        y += band.image.height();
    }
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.drawLine(0, height - 1, paper.width(), height - 1);
    return paper;
}

}  // namespace ovra::test
