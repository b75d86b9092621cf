// receipt_preview: writes a sample receipt's ESC/POS bytes, a readable list of its commands and a picture of it as
// the printer would print it, so a receipt can be looked at without a printer.
//
//   receipt_preview [--paper 58|80] [--lang es|en] [--kind sale|refund|credit|x|z] [--out DIR]
//   receipt_preview --bytes FILE [--paper 58|80] [--out DIR]     (pictures bytes captured elsewhere)

#include "core/hardware/printer/escpos_receipt.h"
#include "core/hardware/printer/receipt_logo.h"
#include "printer/escpos_decoder.h"
#include "printer/receipt_picture.h"
#include "printer/sample_receipt.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace ovra;

// Picks the receipt builder for the kind. A kind it does not know falls through to the sale, so a
// mistyped name still produces a receipt.
QByteArray sampleBytes(const QString &kind, PaperSize paper, const ReceiptLabels &labels) {
    const int paperMm = paperMmOf(paper);
    const BusinessInfo business = test::sampleBusiness();
    if (kind == QLatin1String("refund")) return buildRefundReceipt(test::sampleReceiptData(labels), 37500, paper);
    if (kind == QLatin1String("credit")) {
        // Takes the current time, while the shift sample below carries a fixed one.
        return buildCreditPaymentReceipt(150000, QDateTime::currentDateTime(), 350000, business, 200000, 50000,
                                         QStringLiteral("José Peña"), labels, labels.cash, paper);
    }
    if (kind == QLatin1String("x") || kind == QLatin1String("z")) {
        // The difference is counted less expected cash: 1250000 - 1255000 = -5000. Change it
        // together with the summary below.
        const Shift shift = Shift::fromJson(Json::parse(
            R"({"id": "sh1", "number": 42, "opened_at": "2024-05-01T08:00:00", "counted_cash_minor": 1250000,
                "difference_minor": -5000})"));
        // The figures agree with each other: expected cash is 200000 + 1100000 + 50000 - 95000 - 0
        // = 1255000, and the three methods add up to the sales total of 2450000.
        const ShiftSummary summary = ShiftSummary::fromJson(Json::parse(
            R"({"opening_float_minor": 200000, "cash_sales_minor": 1100000, "cash_in_minor": 50000,
                "cash_out_minor": 95000, "cash_refunds_minor": 0, "expected_cash_minor": 1255000,
                "sales": {"total_minor": 2450000, "tax_minor": 373729, "discounts_minor": 12000},
                "by_method": [{"method": "cash", "total_minor": 1100000}, {"method": "card", "total_minor": 950000},
                              {"method": "transfer", "total_minor": 400000}]})"));
        // Both reports use the same figures; only the last argument tells z from x.
        return buildShiftReport(business, QStringLiteral("Ana Rodríguez"), labels, shift, paper, summary,
                                kind == QLatin1String("z"));
    }
    // The logo is prepared for the chosen paper width, and of these samples only the sale is given
    // one.
    const auto logo = prepareReceiptLogo(test::sampleLogoPng(), paperMm);
    return buildReceipt(test::sampleReceiptData(labels, logo), paper);
}

}  // namespace

int main(int argc, char **argv) {
    // Has to be set before the application object exists, because Qt picks its platform plugin
    // while constructing it. Offscreen lets the tool draw text without a display, and a value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a sample receipt's ESC/POS bytes and a picture of it."));
    parser.addHelpOption();
    const QCommandLineOption paperOption(QStringLiteral("paper"), QStringLiteral("Paper width: 58 or 80."),
                                         QStringLiteral("mm"), QStringLiteral("80"));
    const QCommandLineOption langOption(QStringLiteral("lang"), QStringLiteral("Receipt language: es or en."),
                                        QStringLiteral("language"), QStringLiteral("es"));
    const QCommandLineOption kindOption(QStringLiteral("kind"), QStringLiteral("sale, refund, credit, x or z."),
                                        QStringLiteral("kind"), QStringLiteral("sale"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the files."),
                                       QStringLiteral("dir"), QStringLiteral("."));
    const QCommandLineOption bytesOption(QStringLiteral("bytes"), QStringLiteral("Picture these bytes instead."),
                                         QStringLiteral("file"));
    parser.addOptions({paperOption, langOption, kindOption, outOption, bytesOption});
    // Ends the program by itself for --help or an option it does not know.
    parser.process(app);

    // Text that is not a number reaches paperSizeOf as 0. From here on the width is taken from the
    // resulting size, so the file name, the receipt and the picture agree.
    const PaperSize paper = paperSizeOf(parser.value(paperOption).toInt());
    // Every value other than "en" gives Spanish labels, although the file name keeps the language
    // as typed.
    const ReceiptLabels labels =
        parser.value(langOption) == QLatin1String("en") ? ReceiptLabels::english() : ReceiptLabels::spanish();
    QString stem;
    QByteArray bytes;
    // Captured bytes replace the sample altogether, so the kind and language have no effect; the
    // paper width still sets the picture's size.
    if (parser.isSet(bytesOption)) {
        QFile in(parser.value(bytesOption));
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "Cannot read %s\n", qPrintable(in.fileName()));
            return 1;
        }
        bytes = in.readAll();
        // Drops only the last suffix: "till.2.bin" gives "till.2".
        stem = QFileInfo(in.fileName()).completeBaseName();
    } else {
        const QString kind = parser.value(kindOption);
        bytes = sampleBytes(kind, paper, labels);
        // With no options this gives "receipt-sale-es-80".
        stem = QStringLiteral("receipt-%1-%2-%3").arg(kind, parser.value(langOption)).arg(paperMmOf(paper));
    }

    const QDir out(parser.value(outOption));
    // Creates missing parent folders too, and succeeds when the folder is already there.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "Cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    const auto decoded = test::decodeEscPos(bytes);
    QFile bin(out.filePath(stem + QStringLiteral(".bin")));
    QFile listing(out.filePath(stem + QStringLiteral(".txt")));
    const QString png = out.filePath(stem + QStringLiteral(".png"));
    // Captured bytes already have a file of their own. Writing them again could overwrite it when
    // the output folder is the one it came from.
    if (!parser.isSet(bytesOption)) {
        // A write that takes fewer bytes than given counts as a failure too.
        if (!bin.open(QIODevice::WriteOnly) || bin.write(bytes) != bytes.size()) return 1;
    }
    if (!listing.open(QIODevice::WriteOnly | QIODevice::Text)) return 1;
    // The temporary stream flushes into the file when this statement ends.
    QTextStream(&listing) << decoded.listing().join(QLatin1Char('\n')) << '\n';
    // The image format follows from the .png suffix.
    if (!test::receiptPicture(decoded, paperMmOf(paper)).save(png)) return 1;
    std::printf("%s\n%s\n%s\n", qPrintable(bin.fileName()), qPrintable(listing.fileName()), qPrintable(png));
    return 0;
}
