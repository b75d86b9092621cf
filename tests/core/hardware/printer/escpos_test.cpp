/*
 * Checks the exact ESC/POS bytes that receipts turn into, first item by item and then for whole
 * sales. The small tests pass items to receiptBytes and compare the result with bytes written in
 * hex, while buildReceipt covers the path from receipt data. A decoder reads some results back to
 * check text, QR data and rasters. The last two tests compare full receipts with stored golden
 * files, so a deliberate layout change needs those files updated as well.
 */
#include "core/hardware/printer/escpos_receipt.h"
#include "core/hardware/printer/receipt_logo.h"

#include "printer/escpos_decoder.h"
#include "printer/sample_receipt.h"
#include "receipt_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace ovra {
namespace {

using test::decodeEscPos;

QByteArray hex(const char *text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Five line feeds, then the cut command. Once decoded, the feeds appear as five empty lines.
const QByteArray kEnd = hex("0a 0a 0a 0a 0a 1d 56 30");

TEST(EscPos, AnEmptyReceiptIsInitialiseFeedAndCut) {
    EXPECT_EQ(receiptBytes({}, PaperSize::mm80), hex("1b 40") + kEnd);
}

TEST(EscPos, ASaleReceiptStartsWithItsBigBoldCentredName) {
    const auto data = test::receiptOf(test::saleFrom(R"({"id": "s1", "code": "V-1"})"));
    const QByteArray bytes = buildReceipt(data, PaperSize::mm58);
    // Initialise comes first, then line start, centre, bold, double width and height, and 1c 2e
    // right before the text.
    EXPECT_TRUE(bytes.startsWith(hex("1b 40 1b 24 00 00 1b 61 31 1b 45 01 1d 21 11 1c 2e") + "Colmado Rosa" + '\n'))
        << bytes.left(40).toHex(' ').toStdString();
    // The receipt's own last item is a feed of three lines, ahead of the common ending.
    EXPECT_TRUE(bytes.endsWith(hex("1b 64 03") + kEnd));
}

TEST(EscPos, StyleCommandsOnlyForChangesAndFsBeforeEveryText) {
    const std::vector<ReceiptItem> items = {
        RText{.text = QStringLiteral("A"), .bold = true, .align = ReceiptAlign::center},
        RText{.text = QStringLiteral("B"), .bold = true, .align = ReceiptAlign::center},
        RText{.text = QStringLiteral("C"), .bold = true, .align = ReceiptAlign::center, .big = true},
        RHr{},
        RText{.text = QStringLiteral("D"), .align = ReceiptAlign::right},
        RFeed{3},
        RFeed{300},
        RFeed{-1},
    };
    // A sets centre and bold. B has the same style, so it gets only the line start and 1c 2e. C
    // adds the big size, the rule resets all three, and D changes the alignment alone. The feed of
    // 3 becomes 1b 64 03, while 300 and -1 do not fit the command's one count byte and add
    // nothing.
    const QByteArray expected = hex("1b 40") + hex("1b 24 00 00 1b 61 31 1b 45 01 1c 2e") + "A\n" +
                                hex("1b 24 00 00 1c 2e") + "B\n" + hex("1b 24 00 00 1d 21 11 1c 2e") + "C\n" +
                                hex("1b 24 00 00 1b 61 30 1b 45 00 1d 21 00 1c 2e") + QByteArray(32, '-') + '\n' +
                                hex("1b 24 00 00 1b 61 32 1c 2e") + "D\n" + hex("1b 64 03") + kEnd;
    EXPECT_EQ(receiptBytes(items, PaperSize::mm58), expected);
    // The rule is as wide as the paper.
    EXPECT_TRUE(receiptBytes({RHr{}}, PaperSize::mm80).contains(QByteArray(48, '-') + '\n'));
}

TEST(EscPos, DrawerPulseIsTheSameOnBothPapers) {
    EXPECT_EQ(drawerBytes(PaperSize::mm58), hex("1b 70 30 33 30"));
    EXPECT_EQ(drawerBytes(PaperSize::mm80), hex("1b 70 30 33 30"));
}

TEST(EscPos, QrCodeCommandsCarryTheDataLengthInTwoBytes) {
    const QString shortLink = QStringLiteral("https://ovra.do/r/") + QString(42, QLatin1Char('x'));  // 60 bytes
    const QByteArray shortBytes = receiptBytes({RQr{shortLink}}, PaperSize::mm80);
    // The data is 60 bytes, and 60 + 3 = 63 is sent as 3f 00. Size and error correction are set
    // first, then the data is stored, and the last command prints what was stored.
    EXPECT_EQ(shortBytes, hex("1b 40 1b 61 31 1c 2e") + hex("1d 28 6b 03 00 31 43 06") +
                              hex("1d 28 6b 03 00 31 45 30") + hex("1d 28 6b 3f 00 31 50 30") + shortLink.toLatin1() +
                              hex("1d 28 6b 03 00 31 51 30") + kEnd);

    // A link longer than 252 bytes still prints whole: pL and pH are the low and high bytes of its length + 3.
    const QString longLink = QStringLiteral("https://ovra.do/r/") + QString(282, QLatin1Char('y'));  // 300 bytes
    const QByteArray longBytes = receiptBytes({RQr{longLink}}, PaperSize::mm80);
    // 300 + 3 = 303 is 0x012f, sent low byte first as 2f 01.
    EXPECT_TRUE(longBytes.contains(hex("1d 28 6b 2f 01 31 50 30") + longLink.toLatin1()));
    EXPECT_EQ(decodeEscPos(longBytes).qrData(), QStringList{longLink});
}

TEST(EscPos, LogoRasterRowsArePaddedWithWhiteBits) {
    QImage logo(140, 3, QImage::Format_RGB32);
    logo.fill(Qt::black);
    logo.setPixel(0, 1, qRgb(255, 255, 255));  // one white pixel at the start of the second row
    const QByteArray bytes = receiptBytes({RLogo{logo}}, PaperSize::mm58);
    QByteArray row(17, char(0xFF));
    row.append(char(0xF0));  // 140 = 17 x 8 + 4: the last four bits of each row are white
    QByteArray second = row;
    // A set bit is black and the leftmost pixel is the highest bit, so one white pixel turns ff
    // into 7f.
    second[0] = char(0x7F);
    // The raster header gives 0x12 = 18 bytes across and 3 rows, each low byte first.
    EXPECT_EQ(bytes, hex("1b 40 1b 61 31 1c 2e 1d 76 30 00 12 00 03 00") + row + second + row + kEnd);

    const auto rasters = decodeEscPos(bytes).rasters();
    ASSERT_EQ(rasters.size(), 1u);
    // The decoded raster is 144 pixels wide, so the four padding columns are cropped before the
    // comparison.
    EXPECT_EQ(rasters[0].copy(0, 0, 140, 3), logo.convertToFormat(QImage::Format_RGB32));
}

TEST(EscPos, EveryTextIsSentAsPlainAscii) {
    // One odd character (an en dash in the phone, an emoji in a note) never stops a receipt, and no byte needs a
    // code page.
    const std::vector<ReceiptItem> items = {
        RText{.text = QStringLiteral("809–555–0123")},
        RText{.text = QStringLiteral("Nota: sin cebolla 😀")},
        RText{.text = QStringLiteral("Doña Peña’s «ok» • 5´")},
    };
    const auto decoded = decodeEscPos(receiptBytes(items, PaperSize::mm80));
    EXPECT_FALSE(decoded.hasUnknown());
    // The emoji takes two UTF-16 units but gives a single question mark. The five empty lines come
    // from the ending feeds.
    EXPECT_EQ(decoded.lines(), (QStringList{QStringLiteral("809-555-0123"), QStringLiteral("Nota: sin cebolla ?"),
                                            QStringLiteral("Dona Pena's \"ok\" . 5'"), QString(), QString(), QString(),
                                            QString(), QString()}));
    for (const auto &command : decoded.commands) {
        // Without the cast, a platform with signed char would see high bytes as negative and let
        // them pass.
        for (const char byte : command.bytes) EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
    }
}

// A sale receipt's bytes, compared with the bytes kept in golden/<name>.hex (64 hex digits a line). When they
// differ the readable command lists of both are shown, and the new bytes are left in the build folder.
void expectGolden(const QString &name, const QByteArray &bytes) {
    const QString source = qEnvironmentVariable("OVRA_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    QFile file(source + QStringLiteral("/tests/core/hardware/printer/golden/") + name + QStringLiteral(".hex"));
    QByteArray golden;
    // A missing file leaves golden empty, so the comparison fails and the new bytes are still
    // written out below.
    if (file.open(QIODevice::ReadOnly)) golden = QByteArray::fromHex(file.readAll().replace('\n', ""));
    if (golden == bytes) return;

    QByteArray lines;
    const QByteArray digits = bytes.toHex();
    // 64 digits are 32 bytes, and mid() shortens the last line: 100 bytes give three full lines
    // and one of 8 digits.
    for (qsizetype at = 0; at < digits.size(); at += 64) lines += digits.mid(at, 64) + '\n';
    const QString outDir = qEnvironmentVariable("OVRA_BUILD_DIR") + QStringLiteral("/golden");
    QDir().mkpath(outDir);
    QFile out(outDir + QLatin1Char('/') + name + QStringLiteral(".hex"));
    if (out.open(QIODevice::WriteOnly)) out.write(lines);
    ADD_FAILURE() << name.toStdString() << " differs from its golden bytes; new bytes in "
                  << out.fileName().toStdString() << "\n--- golden\n"
                  << decodeEscPos(golden).listing().join(QLatin1Char('\n')).toStdString() << "\n--- now\n"
                  << decodeEscPos(bytes).listing().join(QLatin1Char('\n')).toStdString();
}

TEST(EscPosGolden, SaleReceiptOn58mmInSpanish) {
    expectGolden(QStringLiteral("sale-es-58"),
                 buildReceipt(test::sampleReceiptData(ReceiptLabels::spanish()), PaperSize::mm58));
}

TEST(EscPosGolden, SaleReceiptWithLogoOn80mmInEnglish) {
    // The width given here has to agree with the paper size used below, since the logo is scaled
    // before the receipt is built.
    const auto logo = prepareReceiptLogo(test::sampleLogoPng(), 80);
    ASSERT_TRUE(logo.has_value());
    expectGolden(QStringLiteral("sale-en-80"),
                 buildReceipt(test::sampleReceiptData(ReceiptLabels::english(), logo), PaperSize::mm80));
}

}  // namespace
}  // namespace ovra
