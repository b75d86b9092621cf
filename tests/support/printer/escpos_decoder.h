#pragma once

// Reads an ESC/POS byte stream back into the commands the register's encoder uses, so tests can compare what a
// receipt asks of the printer, pull the logo raster out as a picture and the QR code's data out as text.
// Anything it does not know becomes an "unknown" command instead of stopping the decoding.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace ovra::test {

struct EscPosCommand {
    enum class Kind {
        initialise,    // ESC @
        position,      // ESC $ nL nH
        align,         // ESC a n (value 0 left, 1 centre, 2 right)
        emphasis,      // ESC E n
        size,          // GS ! n
        cancelKanji,   // FS .
        text,          // printable bytes up to the next command
        lineFeed,      // LF
        feed,          // ESC d n
        qrModule,      // GS ( k ... 1 C n
        qrErrorLevel,  // GS ( k ... 1 E n
        qrStore,       // GS ( k pL pH 1 P 0 data
        qrPrint,       // GS ( k ... 1 Q 0
        raster,        // GS v 0 m xL xH yL yH data
        cut,           // GS V 0
        drawer,        // ESC p m t1 t2
        unknown,
    };
    Kind kind = Kind::unknown;
    int value = 0;     // the command's number (align, emphasis, size, feed lines, module size, ...)
    QByteArray bytes;  // text, QR data, or the unknown byte
    QImage image;      // a raster, black on white
    int rasterWidthBytes = 0;
};

struct DecodedReceipt {
    std::vector<EscPosCommand> commands;

    // One readable line per command: "ESC @", "ALIGN 1", "TEXT \"Sale C1-0042\"", "RASTER 25x60", ...
    [[nodiscard]] QStringList listing() const;
    // The text of each printed line (the text of a line feed's line, empty lines included), in order.
    [[nodiscard]] QStringList lines() const;
    [[nodiscard]] std::vector<QImage> rasters() const;
    [[nodiscard]] QStringList qrData() const;
    [[nodiscard]] bool hasUnknown() const;
};

[[nodiscard]] DecodedReceipt decodeEscPos(const QByteArray &bytes);

}  // namespace ovra::test
