/*
 * Encodes laid-out receipts as ESC/POS bytes. Each build function has the layout code make a list
 * of items for the paper's width, and receiptBytes walks that list once, appending to a single
 * buffer before it feeds and cuts. Text, rules, QR codes and logos share one StyledWriter, whose
 * record of the printer's style must match what has been sent, so initialise comes before any
 * other output.
 */
#include "core/hardware/printer/escpos_receipt.h"

#include "core/hardware/printer/receipt_layout.h"

#include <QColor>

namespace ovra {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kFs = 0x1C;
constexpr char kLf = 0x0A;

// The printer's current text style, so that a command is sent only for a change.
class StyledWriter {
public:
    // Holds a reference, so the buffer must outlive the writer. Feeds, QR codes and images are
    // appended to the same buffer directly.
    explicit StyledWriter(QByteArray &out) : out_(out) {}

    // ESC @ resets the printer's modes, and the record is reset with it. Without this, a style
    // left by an earlier job would go unnoticed and its correction would never be sent.
    void initialise() {
        out_.append(kEsc).append('@');
        align_ = ReceiptAlign::left;
        bold_ = false;
        big_ = false;
    }

    // The style commands that are needed, then FS . (cancel Kanji mode), which goes before every text.
    void style(ReceiptAlign align, bool bold, bool big) {
        if (align != align_) {
            const char n = align == ReceiptAlign::left ? '0' : align == ReceiptAlign::center ? '1' : '2';
            out_.append(kEsc).append('a').append(n);
            align_ = align;
        }
        // For two bold lines in a row, ESC E is sent before the first only; the next plain line
        // sends it again with 0.
        if (bold != bold_) {
            out_.append(kEsc).append('E').append(char(bold ? 0x01 : 0x00));
            bold_ = bold;
        }
        if (big != big_) {
            out_.append(kGs).append('!').append(char(big ? 0x11 : 0x00));
            big_ = big;
        }
        out_.append(kFs).append('.');
    }

    void text(const QString &text, ReceiptAlign align, bool bold, bool big) {
        // Starts the line at horizontal position 0. The zeros are appended as single characters,
        // so they are real bytes and not string ends.
        out_.append(kEsc).append('$').append('\0').append('\0');
        style(align, bold, big);
        out_.append(escposText(text));
        // The line feed prints the line and leaves the printer at the start of the next, where a
        // change of alignment takes effect.
        out_.append(kLf);
    }

private:
    QByteArray &out_;
    ReceiptAlign align_ = ReceiptAlign::left;
    bool bold_ = false;
    bool big_ = false;
};

void appendLittleEndian16(QByteArray &out, int value) {
    // Low byte first: 300 is 0x012C and goes out as 2C 01. Two bytes hold 0 to 65535.
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

// GS ( k with cn = 49 (QR): pL pH is the length of what follows it.
void appendQrFunction(QByteArray &out, char fn, const QByteArray &parameters) {
    out.append(kGs).append('(').append('k');
    // The 2 counts the cn and fn bytes, so a one-byte parameter gives the length 3, sent as 03 00.
    appendLittleEndian16(out, int(parameters.size()) + 2);
    out.append('1').append(fn).append(parameters);
}

void appendQr(QByteArray &out, const QString &data) {
    // A link is sent as UTF-8, so it reads back as written (ASCII links give the same bytes as Latin-1).
    const QByteArray bytes = data.toUtf8();
    // The store step sends the data plus one parameter byte plus cn and fn, hence the 3: 65532
    // bytes just fit the length field. A longer link is left out and the rest of the receipt still
    // prints.
    if (bytes.size() + 3 > 0xFFFF) return;                   // more than a QR symbol can ever hold
    appendQrFunction(out, 'C', QByteArray(1, char(0x06)));   // module size 6 dots
    appendQrFunction(out, 'E', QByteArray(1, '0'));          // error correction L
    appendQrFunction(out, 'P', QByteArray(1, '0') + bytes);  // store the data
    appendQrFunction(out, 'Q', QByteArray(1, '0'));          // print it
}

void appendRaster(QByteArray &out, const QImage &image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return;
    // With this format each pixel is one QRgb, which the cast of the scan line below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Rounded up to whole bytes: 381 dots need 48. The command takes its width in bytes but its
    // height in dots.
    const int widthBytes = (rgb.width() + 7) / 8;
    out.append(kGs).append('v').append('0').append('\0');
    appendLittleEndian16(out, widthBytes);
    appendLittleEndian16(out, rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int byte = 0; byte < widthBytes; ++byte) {
            unsigned char bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                // The leftmost dot is the highest bit: x = 10 is byte 1, bit 2, mask 0x20. Dots
                // darker than mid-grey print black. The width test keeps the read inside the row
                // and leaves the padding bits of the last byte white.
                if (x < rgb.width() && qGray(row[x]) < 128) bits |= static_cast<unsigned char>(0x80 >> bit);
            }
            out.append(char(bits));
        }
    }
}

int layoutMm(PaperSize paper) {
    return paper == PaperSize::mm58 ? 58 : 80;
}

}  // namespace

PaperSize paperSizeOf(int paperMm) {
    // Only exactly 58 selects the narrow paper; any other number, 0 included, falls to 80 mm.
    return paperMm == 58 ? PaperSize::mm58 : PaperSize::mm80;
}

int paperMmOf(PaperSize paper) {
    return layoutMm(paper);
}

QByteArray escposText(const QString &text) {
    QString plain = text;
    plain.replace(QChar(0x2019), QLatin1Char('\''));
    plain.replace(QChar(0x00B4), QLatin1Char('\''));
    plain.replace(QChar(0x00BB), QLatin1Char('"'));
    plain.replace(QChar(0x2022), QLatin1Char('.'));
    return asciiSafe(plain).toLatin1();
}

QByteArray receiptBytes(const std::vector<ReceiptItem> &items, PaperSize paper) {
    QByteArray out;
    StyledWriter writer(out);
    writer.initialise();
    // Taken from the same width as the layout, so the items must have been laid out for this paper
    // or the rules won't match the text.
    const int columns = receiptColumns(layoutMm(paper));
    for (const ReceiptItem &item : items) {
        if (const auto *t = std::get_if<RText>(&item)) {
            writer.text(t->text, t->align, t->bold, t->big);
        } else if (std::holds_alternative<RHr>(item)) {
            writer.text(QString(columns, QLatin1Char('-')), ReceiptAlign::left, false, false);
        } else if (const auto *feed = std::get_if<RFeed>(&item)) {
            // The count is a single byte. A feed outside 0 to 255 is skipped, since 256 would wrap
            // to 0.
            if (feed->lines >= 0 && feed->lines <= 255) out.append(kEsc).append('d').append(char(feed->lines));
        } else if (const auto *qr = std::get_if<RQr>(&item)) {
            // Going through the writer records the centring, so the next left-aligned text sends
            // its own alignment command.
            writer.style(ReceiptAlign::center, false, false);
            appendQr(out, qr->data);
        } else if (const auto *logo = std::get_if<RLogo>(&item)) {
            writer.style(ReceiptAlign::center, false, false);
            appendRaster(out, logo->image);
        }
    }
    // Blank lines move the last printed line past the cutter before the cut is sent.
    out.append(QByteArray(5, kLf));
    out.append(kGs).append('V').append('0');
    return out;
}

// The same five bytes serve either paper, without the reset, feed and cut that receiptBytes adds.
QByteArray drawerBytes(PaperSize) {
    return QByteArray::fromHex("1b70303330");
}

QByteArray buildReceipt(const ReceiptData &data, PaperSize paper) {
    // The layout and the encoding both get their width from this one paper value, as in the build
    // functions below.
    return receiptBytes(saleReceiptItems(data, layoutMm(paper)), paper);
}

QByteArray buildRefundReceipt(const ReceiptData &data, std::int64_t refundedMinor, PaperSize paper) {
    return receiptBytes(refundReceiptItems(data, refundedMinor, layoutMm(paper)), paper);
}

QByteArray buildCreditPaymentReceipt(std::int64_t amountMinor, const QDateTime &paidAt,
                                     std::optional<std::int64_t> newBalanceMinor, const BusinessInfo &business,
                                     std::optional<std::int64_t> receivedMinor, std::int64_t changeMinor,
                                     const QString &customerName, const ReceiptLabels &labels,
                                     const QString &methodText, PaperSize paper) {
    return receiptBytes(creditPaymentItems(amountMinor, paidAt, newBalanceMinor, business, receivedMinor, changeMinor,
                                           customerName, labels, methodText, layoutMm(paper)),
                        paper);
}

QByteArray buildShiftReport(const BusinessInfo &business, const QString &staffName, const ReceiptLabels &labels,
                            const Shift &shift, PaperSize paper, const ShiftSummary &summary, bool closing) {
    return receiptBytes(shiftReportItems(business, staffName, labels, layoutMm(paper), shift, summary, closing), paper);
}

}  // namespace ovra
