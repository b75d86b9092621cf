#pragma once

// A small writer of PDF 1.4 files: A4 pages, the standard fonts Helvetica and Helvetica-Bold (no font files),
// text placed by its measured width, filled bands, rules, filled circles and JPEG images.
//
// Callers measure from the page's top-left corner in points, y growing downwards; the writer turns that into
// PDF's bottom-up coordinates.
//
//   SimplePdf pdf;
//   const QString logo = pdf.addJpeg(jpegBytes, 300, 120);
//   PdfPage &page = pdf.addPage();
//   page.text(QStringLiteral("Report"), 40, 60, 18, {.bold = true});
//   page.image(logo, 80, 135);
//   const QByteArray file = pdf.build();

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace ovra {

struct PdfColor {
    double red = 0;  // 0 to 1
    double green = 0;
    double blue = 0;

    // From 0xRRGGBB.
    [[nodiscard]] static PdfColor hex(std::uint32_t value);
    bool operator==(const PdfColor &) const = default;
};

struct PdfTextOptions {
    bool bold = false;
    PdfColor color{};
    // 0 puts the text's left end at x, 0.5 centres it on x, 1 puts its right end at x.
    double align = 0;
};

// One A4 page: its content stream, which the drawing operations append to.
class PdfPage final {
public:
    static constexpr double kWidth = 595.28;
    static constexpr double kHeight = 841.89;

    // `y` is the baseline.
    void text(const QString &text, double x, double y, double size, const PdfTextOptions &options = {});
    // A band 44 points high from the left margin (x 40), its top at `y`.
    void rect(const PdfColor &color, double y, double width);
    // A rule 0.6 points wide from (40, y1) to the right margin at (555.28, y2).
    void line(const PdfColor &color, double y1, double y2);
    // A filled circle of radius 27 around (cx, cy).
    void circle(const PdfColor &color, double cx, double cy);
    // A registered image stretched to width x 54 points, its top-left corner at (40, y).
    void image(const QString &name, double y, double width);

    [[nodiscard]] const QByteArray &content() const { return content_; }

private:
    QByteArray content_;
};

class SimplePdf final {
public:
    SimplePdf() = default;
    SimplePdf(const SimplePdf &) = delete;
    SimplePdf &operator=(const SimplePdf &) = delete;

    // A new empty page at the end; the reference stays valid for the document's life.
    PdfPage &addPage();
    // Registers a JPEG image (its size in pixels) and gives its name, "Im1", "Im2", ... Every page may draw it.
    QString addJpeg(QByteArray jpeg, int width, int height);
    // The whole file.
    [[nodiscard]] QByteArray build() const;

    // The width in points of the text in Helvetica (or Helvetica-Bold) at `size`.
    [[nodiscard]] static double textWidth(const QString &text, bool bold, double size);
    // The text, or, when it is wider than maxWidth, its start with "…" that fits.
    [[nodiscard]] static QString fit(const QString &text, double size, double maxWidth, bool bold = false);

private:
    struct Image {
        QString name;
        QByteArray jpeg;
        int width = 0;
        int height = 0;
    };
    std::vector<std::unique_ptr<PdfPage>> pages_;
    std::vector<Image> images_;
};

}  // namespace ovra
