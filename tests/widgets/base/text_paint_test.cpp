#include "widgets/base/app_text.h"
#include "widgets/base/text_paint.h"
#include "widgets/widget_fixture.h"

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

}  // namespace
}  // namespace ovra
