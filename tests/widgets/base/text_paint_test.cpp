#include "widgets/base/app_text.h"
#include "widgets/base/text_paint.h"
#include "widgets/widget_fixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;

const QString kEllipsis = u"\u2026"_s;

TextStyle caps() {
    return textRoleStyle(TextRole::caps);
}

// What a clamped paragraph must keep: no line wider than its box, the last one cut with the ellipsis, and the
// lines read together (one space where a line broke) as the text's own beginning, ending where a word ends.
void expectWholeWordsClamp(const QString &text, const QStringList &lines, const TextStyle &style, double width) {
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines) EXPECT_LE(textWidth(line, style), width + 0.5) << line.toStdString();
    ASSERT_TRUE(lines.last().endsWith(kEllipsis)) << lines.last().toStdString();
    QString shown = lines.join(u' ');
    shown.chop(1);
    EXPECT_TRUE(text.startsWith(shown)) << shown.toStdString();
    ASSERT_LT(shown.size(), text.size());
    EXPECT_TRUE(text.at(shown.size()).isSpace()) << "cut inside a word: " << shown.toStdString();
}

struct ClampCase {
    const char *name;
    const char16_t *text;
    const char16_t *narrowestFitting;  // the box is just narrower than this, so it must break
    int maxLines;
};

class TwoLineClamp : public test::WidgetFixture, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(TwoLineClamp, KeepsSpacesAndCutsAfterAWholeWord) {
    const ClampCase &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    const double width = textWidth(QString::fromUtf16(c.narrowestFitting), caps()) - 1;
    const TextLayoutOptions options{.maxLines = c.maxLines};
    const QStringList lines = layoutTextLines(text, caps(), width, options);
    ASSERT_EQ(lines.size(), c.maxLines);
    expectWholeWordsClamp(text, lines, caps(), width);
    // The first lines break exactly where the unclamped text breaks.
    const QStringList free = layoutTextLines(text, caps(), width, {.maxLines = 0});
    ASSERT_GT(free.size(), c.maxLines);
    for (int i = 0; i + 1 < c.maxLines; ++i) EXPECT_EQ(lines[i], free[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Text, TwoLineClamp,
    ::testing::Values(
        // The register's place line on the pairing success page, in caps.
        ClampCase{"business_and_register", u"COLMADO LA ESQUINA · CAJA PRINCIPAL", u"CAJA PRINCIPAL", 2},
        ClampCase{"three_lines", u"FERRETERÍA EL MARTILLO DE ORO · CAJA DOS DEL FONDO", u"EL MARTILLO DE", 3}),
    [](const auto &info) { return std::string(info.param.name); });

using Text = test::WidgetFixture;

TEST_F(Text, AClampedTextThatFitsIsShownWholeWithoutEllipsis) {
    const QString text = u"CAJA PRINCIPAL"_s;
    const double width = textWidth(u"PRINCIPAL"_s, caps()) + 4;  // two lines, each word on its own
    const QStringList lines = layoutTextLines(text, caps(), width, {.maxLines = 2});
    EXPECT_EQ(lines, (QStringList{u"CAJA"_s, u"PRINCIPAL"_s}));
}

TEST_F(Text, AWordWiderThanTheLastLineIsCutInsideItself) {
    const QString text = u"CAJA SUPERCALIFRAGILISTICOESPIALIDOSO"_s;
    const double width = textWidth(u"CAJA SUPER"_s, caps());
    const QStringList lines = layoutTextLines(text, caps(), width, {.maxLines = 1});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"CAJA S"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(kEllipsis));
    EXPECT_LE(textWidth(lines[0], caps()), width + 0.5);
}

TEST_F(Text, OneLineJoinsLineBreaksWithASpace) {
    EXPECT_EQ(layoutTextLines(u"Caja\nPrincipal"_s, caps(), 0), QStringList{u"Caja Principal"_s});
}

TEST_F(Text, AppTextClampsToItsLinesAndReportsTheirHeight) {
    auto *text = new AppText(u"COLMADO LA ESQUINA · CAJA PRINCIPAL"_s, TextRole::caps, page);
    text->setMaxLines(2);
    const int width = static_cast<int>(textWidth(u"CAJA PRINCIPAL"_s, caps())) - 1;
    EXPECT_TRUE(text->hasHeightForWidth());
    EXPECT_EQ(text->heightForWidth(width), static_cast<int>(std::ceil(2 * lineHeight(caps()))));
    text->resize(width, text->heightForWidth(width));
    expectWholeWordsClamp(text->text(), text->shownLines(), caps(), width);
    text->setMaxLines(1);
    EXPECT_FALSE(text->hasHeightForWidth());
    EXPECT_EQ(text->shownLines().size(), 1);
}

TEST_F(Text, PaintsInTheColourRoleOfTheBrightnessAtPaintTime) {
    AppText text(u"Hola"_s, PosType::text(40, 800), &AppColors::accent);
    text.resize(200, 60);
    auto inked = [&text] {
        QImage image(text.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        text.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) return image.pixelColor(x, y);
        return QColor();
    };
    EXPECT_EQ(inked(), AppColors::accent());
    ThemeState::instance().setMode(AppThemeMode::dark);
    EXPECT_EQ(inked(), AppColors::of(AppColors::Token::accent, Brightness::dark));
}

// Texts measured and painted again come from what was laid out before: every part of what a text's lines depend
// on must tell two requests apart. Each case differs from another in one thing only (the font's spacing, weight
// or size, the line height, the box width, the line count, the fit), and each is checked against what the font
// itself says, then asked again and painted twice, where nothing may change.
struct NearKeyCase {
    const char *name;
    TextStyle style;
    double width;
    TextLayoutOptions options;
};

QImage paintedText(const QString &text, const NearKeyCase &c) {
    QImage image(360, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintText(p, QRectF(0, 0, c.width > 0 ? c.width : 360, 120), text, c.style, Qt::black, c.options);
    return image;
}

TEST_F(Text, MeasuresAndPaintsEachNearlyEqualRequestAsItsOwn) {
    // A text no other test lays out, so each case below is shaped the first time it is asked here.
    const QString text = u"Pica pollo con tostones y ensalada verde"_s;
    const TextStyle body = PosType::text(15);
    TextStyle spaced = body;
    spaced.letterSpacing = 1;
    TextStyle taller = body;
    taller.height = 1.9;
    const double narrow = textWidth(u"Pica pollo con"_s, body) + 2;
    const std::vector<NearKeyCase> cases{
        {"natural", body, 0, {}},
        {"letter_spaced", spaced, 0, {}},
        {"bold", body.withWeight(700), 0, {}},
        {"larger", body.withSize(16), 0, {}},
        {"taller_line", taller, 0, {}},
        {"elided", body, narrow, {}},
        {"elided_a_pixel_wider", body, narrow + 1, {}},
        {"clipped", body, narrow, {.fit = TextFit::clip}},
        {"shrunk", body, narrow, {.fit = TextFit::shrink}},
        {"wrapped", body, narrow, {.maxLines = 0}},
        {"wrapped_spaced", spaced, narrow, {.maxLines = 0}},
        {"clamped", body, narrow, {.maxLines = 2}},
        {"clamped_clipped", body, narrow, {.maxLines = 2, .fit = TextFit::clip}},
        {"paragraphs", body, narrow, {.maxLines = 0}},
    };
    std::vector<QSizeF> sizes;
    std::vector<QStringList> lines;
    std::vector<QImage> images;
    for (const NearKeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = std::string_view(c.name) == "paragraphs" ? u"Pica pollo\n\nverde"_s : text;
        const QFontMetricsF fm(c.style.font());
        const double lh = std::max(c.style.lineHeightPx(), fm.height());
        const QSizeF size = measureText(shown, c.style, c.width, c.options);
        const QStringList laid = layoutTextLines(shown, c.style, c.width, c.options);
        double widest = 0;
        for (const QString &line : laid) widest = std::max(widest, fm.horizontalAdvance(line));
        if (c.width > 0 && c.options.fit != TextFit::clip) widest = std::min(widest, c.width);
        EXPECT_EQ(size, QSizeF(std::ceil(widest), std::ceil(lh * laid.size())));
        if (c.width == 0) EXPECT_EQ(laid, QStringList{shown});
        if (c.width > 0 && c.options.maxLines == 1) {
            const bool elides = c.options.fit == TextFit::elide;
            EXPECT_EQ(laid, QStringList{elides ? fm.elidedText(shown, Qt::ElideRight, c.width) : shown});
        }
        if (c.options.maxLines == 0) {
            EXPECT_GT(laid.size(), 1);
            EXPECT_EQ(laid.join(u' ').simplified(), QString(shown).replace(u'\n', u' ').simplified());
            for (const QString &line : laid) EXPECT_LE(fm.horizontalAdvance(line), c.width + 0.5) << line.toStdString();
        }
        if (c.options.maxLines == 2) {
            EXPECT_EQ(laid.size(), 2);
            EXPECT_EQ(laid.last().endsWith(kEllipsis), c.options.fit == TextFit::elide);
        }
        sizes.push_back(size);
        lines.push_back(laid);
        images.push_back(paintedText(shown, c));
    }
    // No two cases shared an answer where the font says they differ.
    for (std::size_t i = 1; i < 5; ++i) EXPECT_NE(sizes[i], sizes[0]) << cases[i].name;
    EXPECT_NE(lines[5], lines[7]);
    EXPECT_NE(lines[9], lines[11]);
    EXPECT_NE(images[5], images[7]);
    EXPECT_NE(images[7], images[8]);
    EXPECT_NE(images[11], images[12]);
    // Asked again in the other order, from what was kept: the same sizes, lines and pixels.
    for (std::size_t i = cases.size(); i-- > 0;) {
        const NearKeyCase &c = cases[i];
        SCOPED_TRACE(c.name);
        const QString shown = std::string_view(c.name) == "paragraphs" ? u"Pica pollo\n\nverde"_s : text;
        EXPECT_EQ(measureText(shown, c.style, c.width, c.options), sizes[i]);
        EXPECT_EQ(layoutTextLines(shown, c.style, c.width, c.options), lines[i]);
        EXPECT_EQ(paintedText(shown, c), images[i]);
    }
}

TEST_F(Text, EmptyTextTakesOneLineAndPaintsNothing) {
    const TextStyle body = PosType::text(15);
    EXPECT_EQ(measureText(QString(), body, 0), QSizeF(0, std::ceil(lineHeight(body))));
    EXPECT_EQ(measureText(QString(), body, 120, {.maxLines = 0}), QSizeF(0, std::ceil(lineHeight(body))));
    EXPECT_EQ(paintedText(QString(), {"empty", body, 120, {}}), paintedText(u" "_s, {"blank", body, 120, {}}));
}

TEST_F(Text, AppTextSizesFollowItsTextStyleAndOptions) {
    auto *text = new AppText(u"Pica pollo con tostones"_s, PosType::text(15), &AppColors::ink, page);
    text->setMaxLines(0);
    const int narrow = static_cast<int>(textWidth(u"Pica pollo"_s, PosType::text(15))) + 2;
    const int oneLine = text->heightForWidth(1000);
    const int wrapped = text->heightForWidth(narrow);
    EXPECT_GT(wrapped, oneLine);
    EXPECT_EQ(text->heightForWidth(1000), oneLine);
    const QSize natural = text->sizeHint();
    text->setText(u"Pica pollo con tostones y ensalada"_s);
    EXPECT_GT(text->sizeHint().width(), natural.width());
    EXPECT_GT(text->heightForWidth(narrow), wrapped);
    text->setStyle(PosType::text(15).withHeight(2));
    EXPECT_GT(text->sizeHint().height(), natural.height());
    text->setMaxLines(2);
    EXPECT_EQ(text->heightForWidth(narrow), static_cast<int>(std::ceil(2 * lineHeight(text->style()))));
    text->setMaxLines(0);
    EXPECT_GT(text->heightForWidth(narrow), static_cast<int>(std::ceil(2 * lineHeight(text->style()))));
}

}  // namespace
}  // namespace ovra
