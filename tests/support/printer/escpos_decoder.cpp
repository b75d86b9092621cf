/*
 * Turns a printer byte stream into a list of commands and renders that list in forms a test can
 * compare. decodeEscPos walks the bytes once with a Reader; the lead bytes ESC and GS hand over to
 * helpers that share the same cursor and consume their own arguments. Input it cannot decode,
 * including a command cut short, becomes an unknown command instead of an error, and decoding goes
 * on from wherever the cursor stands. The DecodedReceipt methods only read the finished commands,
 * so they can be called in any order.
 */
#include "printer/escpos_decoder.h"

#include <algorithm>
#include <utility>

namespace ovra::test {

namespace {

using Kind = EscPosCommand::Kind;

// Keeps a reference, so the bytes must outlive the Reader. next() checks no bounds, hence callers
// test left(), atEnd() or peek() first; peek() gives -1 past the end.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : bytes_(bytes) {}
    [[nodiscard]] bool atEnd() const { return at_ >= bytes_.size(); }
    [[nodiscard]] qsizetype left() const { return bytes_.size() - at_; }
    [[nodiscard]] int peek(qsizetype ahead = 0) const {
        return at_ + ahead < bytes_.size() ? static_cast<unsigned char>(bytes_.at(at_ + ahead)) : -1;
    }
    int next() { return static_cast<unsigned char>(bytes_.at(at_++)); }
    QByteArray take(qsizetype n) {
        QByteArray out = bytes_.mid(at_, n);
        at_ += n;
        return out;
    }

private:
    const QByteArray &bytes_;
    qsizetype at_ = 0;
};

EscPosCommand command(Kind kind, int value = 0, QByteArray bytes = {}) {
    EscPosCommand c;
    c.kind = kind;
    c.value = value;
    c.bytes = std::move(bytes);
    return c;
}

EscPosCommand unknownByte(int byte) {
    return command(Kind::unknown, byte, QByteArray(1, char(byte)));
}

// After ESC.
EscPosCommand escape(Reader &in) {
    if (in.atEnd()) return unknownByte(0x1B);
    const int code = in.next();
    switch (code) {
        case '@':
            return command(Kind::initialise);
        case '$':
            // With too few argument bytes the break leads to the unknown command below; bytes that
            // remain are not consumed and are decoded as fresh input.
            if (in.left() < 2) break;
            return command(Kind::position, in.next() | (in.next() << 8));
        case 'a': {
            if (in.left() < 1) break;
            const int n = in.next();
            // Accepts the digit character as well as the number: '1' is 49 and 49 - 48 gives 1,
            // the same as byte 1.
            return command(Kind::align, n >= '0' ? n - '0' : n);
        }
        case 'E':
            if (in.left() < 1) break;
            return command(Kind::emphasis, in.next());
        case 'd':
            if (in.left() < 1) break;
            return command(Kind::feed, in.next());
        case 'p': {
            if (in.left() < 3) break;
            const QByteArray args = in.take(3);
            return command(Kind::drawer, static_cast<unsigned char>(args.at(0)), args);
        }
        default:
            break;
    }
    return command(Kind::unknown, code, QByteArray(1, char(0x1B)) + char(code));
}

// After GS ( k. The length counts everything from cn on, so storing "ABC" has length 6: cn, fn,
// one parameter and three data bytes. The qrStore case splits off the parameter, leaving the text.
EscPosCommand qrFunction(Reader &in) {
    if (in.left() < 2) return command(Kind::unknown, 'k');
    const int length = in.next() | (in.next() << 8);
    // A length under 2 would leave body.at(1) out of range. The body is not consumed here, so its
    // bytes are decoded as ordinary input.
    if (in.left() < length || length < 2) return command(Kind::unknown, 'k');
    const QByteArray body = in.take(length);
    const int cn = static_cast<unsigned char>(body.at(0));
    const int fn = static_cast<unsigned char>(body.at(1));
    const QByteArray rest = body.mid(2);
    if (cn != '1') return command(Kind::unknown, fn, body);
    const int first = rest.isEmpty() ? -1 : static_cast<unsigned char>(rest.at(0));
    switch (fn) {
        case 'C':
            return command(Kind::qrModule, first);
        case 'E':
            return command(Kind::qrErrorLevel, first);
        case 'P':
            return command(Kind::qrStore, first, rest.mid(1));
        case 'Q':
            return command(Kind::qrPrint, first);
        default:
            return command(Kind::unknown, fn, body);
    }
}

EscPosCommand raster(Reader &in) {
    if (in.left() < 6) return command(Kind::unknown, 'v');
    const int mode = in.next();
    const int widthBytes = in.next() | (in.next() << 8);
    const int height = in.next() | (in.next() << 8);
    // Widening first matters: two 16-bit sizes can multiply to 65535 * 65535 = 4294836225, too
    // large for a 32-bit int. The check also guarantees that each take below returns a full row.
    if (mode != 0 || in.left() < qsizetype(widthBytes) * height) return command(Kind::unknown, 'v');
    EscPosCommand c = command(Kind::raster);
    c.rasterWidthBytes = widthBytes;
    c.image = QImage(widthBytes * 8, height, QImage::Format_RGB32);
    c.image.fill(Qt::white);
    for (int y = 0; y < height; ++y) {
        const QByteArray row = in.take(widthBytes);
        for (int x = 0; x < widthBytes * 8; ++x) {
            // The highest bit is the leftmost dot: x = 10 lies in byte 1, with mask 0x80 >> 2 =
            // 0x20. Set bits print black over the white fill.
            if (static_cast<unsigned char>(row.at(x / 8)) & (0x80 >> (x % 8))) c.image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return c;
}

// After GS.
EscPosCommand groupSeparator(Reader &in) {
    if (in.atEnd()) return unknownByte(0x1D);
    const int code = in.next();
    switch (code) {
        case '!':
            if (in.left() < 1) break;
            return command(Kind::size, in.next());
        case 'V':
            if (in.left() < 1) break;
            return command(Kind::cut, in.next());
        case 'v':
            // peek leaves a different byte in place, to be decoded as the next input; at the end
            // of the data its -1 never matches.
            if (in.peek() != '0') break;
            in.next();
            return raster(in);
        case '(':
            if (in.peek() != 'k') break;
            in.next();
            return qrFunction(in);
        default:
            break;
    }
    return command(Kind::unknown, code, QByteArray(1, char(0x1D)) + char(code));
}

// Escapes the quote and backslash too, so the quoted form is unambiguous: byte 0xe9 shows as \xe9
// and a quote as \x22.
QString quoted(const QByteArray &bytes) {
    QString out = QStringLiteral("\"");
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
            out += QChar(byte);
        } else {
            out += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        }
    }
    return out + QLatin1Char('"');
}

}  // namespace

DecodedReceipt decodeEscPos(const QByteArray &bytes) {
    DecodedReceipt out;
    Reader in(bytes);
    // Every branch consumes at least one byte, which is what ends the loop.
    while (!in.atEnd()) {
        const int byte = in.peek();
        if (byte == 0x1B) {
            in.next();
            out.commands.push_back(escape(in));
        } else if (byte == 0x1D) {
            in.next();
            out.commands.push_back(groupSeparator(in));
        } else if (byte == 0x1C) {
            in.next();
            if (in.peek() == '.') {
                in.next();
                out.commands.push_back(command(Kind::cancelKanji));
            } else {
                out.commands.push_back(unknownByte(0x1C));
            }
        } else if (byte == 0x0A) {
            in.next();
            out.commands.push_back(command(Kind::lineFeed));
        } else if (byte >= 0x20) {
            // A run stops at the first byte below 0x20, so adjacent text forms one command however
            // it was sent; bytes from 0x80 up count as text too.
            QByteArray text;
            while (!in.atEnd() && in.peek() >= 0x20) text.append(char(in.next()));
            out.commands.push_back(command(Kind::text, 0, text));
        } else {
            // Other control bytes, 0x0D for example, are kept as unknown so that hasUnknown
            // reports them.
            out.commands.push_back(unknownByte(in.next()));
        }
    }
    return out;
}

QStringList DecodedReceipt::listing() const {
    QStringList out;
    for (const EscPosCommand &c : commands) {
        switch (c.kind) {
            case Kind::initialise:
                out << QStringLiteral("INIT");
                break;
            case Kind::position:
                out << QStringLiteral("POS %1").arg(c.value);
                break;
            case Kind::align:
                out << QStringLiteral("ALIGN %1").arg(c.value);
                break;
            case Kind::emphasis:
                out << QStringLiteral("BOLD %1").arg(c.value);
                break;
            case Kind::size:
                out << QStringLiteral("SIZE 0x%1").arg(c.value, 2, 16, QLatin1Char('0'));
                break;
            case Kind::cancelKanji:
                out << QStringLiteral("FS .");
                break;
            case Kind::text:
                out << QStringLiteral("TEXT ") + quoted(c.bytes);
                break;
            case Kind::lineFeed:
                out << QStringLiteral("LF");
                break;
            case Kind::feed:
                out << QStringLiteral("FEED %1").arg(c.value);
                break;
            case Kind::qrModule:
                out << QStringLiteral("QR MODULE %1").arg(c.value);
                break;
            case Kind::qrErrorLevel:
                out << QStringLiteral("QR LEVEL %1").arg(c.value);
                break;
            case Kind::qrStore:
                out << QStringLiteral("QR STORE ") + quoted(c.bytes);
                break;
            case Kind::qrPrint:
                out << QStringLiteral("QR PRINT");
                break;
            case Kind::raster:
                // Width is in bytes and height in dots: RASTER 48x100 is 384 dots wide.
                out << QStringLiteral("RASTER %1x%2").arg(c.rasterWidthBytes).arg(c.image.height());
                break;
            case Kind::cut:
                out << QStringLiteral("CUT %1").arg(c.value);
                break;
            case Kind::drawer:
                out << QStringLiteral("DRAWER ") + QString::fromLatin1(c.bytes.toHex(' '));
                break;
            case Kind::unknown:
                out << QStringLiteral("UNKNOWN ") + QString::fromLatin1(c.bytes.toHex(' '));
                break;
        }
    }
    return out;
}

// Text pieces join until a line feed, even with style changes between them: "Total", bold, " 5",
// LF gives "Total 5". An LF with no text gives an empty line. Only LF ends a line; a feed command
// does not, and text after the last LF is not returned.
QStringList DecodedReceipt::lines() const {
    QStringList out;
    QString current;
    for (const EscPosCommand &c : commands) {
        if (c.kind == Kind::text) current += QString::fromLatin1(c.bytes);
        if (c.kind == Kind::lineFeed) out << std::exchange(current, QString());
    }
    return out;
}

std::vector<QImage> DecodedReceipt::rasters() const {
    std::vector<QImage> out;
    for (const EscPosCommand &c : commands)
        if (c.kind == Kind::raster) out.push_back(c.image);
    return out;
}

// Read as UTF-8, while lines() maps each byte to one Latin-1 character.
QStringList DecodedReceipt::qrData() const {
    QStringList out;
    for (const EscPosCommand &c : commands)
        if (c.kind == Kind::qrStore) out << QString::fromUtf8(c.bytes);
    return out;
}

bool DecodedReceipt::hasUnknown() const {
    return std::any_of(commands.begin(), commands.end(),
                       [](const EscPosCommand &c) { return c.kind == Kind::unknown; });
}

}  // namespace ovra::test
