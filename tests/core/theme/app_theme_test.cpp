/*
 * Pins the application's look down to numbers and pixels: colours, text styles, shadows, motion,
 * palette and glyph drawing. Colours and shadows take the brightness from the one shared
 * ThemeState at the time of the call, so tests switch that state and the fixture resets it around
 * them. Values are mostly checked against tables. Drawing is checked by painting into images and
 * looking at their shades, or by comparing them with what QPainter draws itself; the tests that
 * need the bundled fonts skip when those cannot be loaded.
 */
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/box_shadow.h"
#include "core/theme/motion.h"
#include "core/theme/shaped_text.h"
#include "core/theme/theme_state.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

namespace ovra {
namespace {

class Theme : public ::testing::Test {
protected:
    // ThemeState lives as long as the process. Resetting before and after keeps a mode set
    // elsewhere out of the test, and the test's own changes out of the next one.
    void SetUp() override { ThemeState::instance().reset(); }
    void TearDown() override { ThemeState::instance().reset(); }
};

struct StoredCase {
    const char *name;
    // Tells a missing setting (nullopt) from an empty one; both read as system.
    std::optional<QString> stored;
    AppThemeMode::Value expected;
};
// Theme is already a testing::Test, so only the parameter interface is added to it.
class FromStorage : public Theme, public ::testing::WithParamInterface<StoredCase> {};
TEST_P(FromStorage, ReadsTheStoredName) {
    EXPECT_EQ(AppThemeMode::fromStorage(GetParam().stored), GetParam().expected);
}
// The name has to match exactly. Another case or a leading blank is treated like an unknown name
// and gives system, not an error.
INSTANTIATE_TEST_SUITE_P(AppThemeMode, FromStorage,
                         ::testing::Values(StoredCase{"light", QStringLiteral("light"), AppThemeMode::light},
                                           StoredCase{"dark", QStringLiteral("dark"), AppThemeMode::dark},
                                           StoredCase{"system", QStringLiteral("system"), AppThemeMode::system},
                                           StoredCase{"other_case", QStringLiteral("Dark"), AppThemeMode::system},
                                           StoredCase{"padded", QStringLiteral(" dark"), AppThemeMode::system},
                                           StoredCase{"empty", QString(), AppThemeMode::system},
                                           StoredCase{"none", std::nullopt, AppThemeMode::system}),
                         [](const auto &info) { return std::string(info.param.name); });

// What name() writes, fromStorage() has to read back. A name changed on one side only would turn a
// stored choice into system.
TEST_F(Theme, ModeNamesRoundTrip) {
    for (auto m : {AppThemeMode::light, AppThemeMode::dark, AppThemeMode::system})
        EXPECT_EQ(AppThemeMode::fromStorage(AppThemeMode(m).name()), m);
}

TEST_F(Theme, EveryTokenFollowsTheBrightnessAtEachCall) {
    EXPECT_EQ(AppColors::paper().rgba(), 0xFFF4F1EAu);
    EXPECT_EQ(AppColors::accent().rgba(), 0xFF0F5C45u);
    EXPECT_EQ(AppColors::info().rgba(), 0xFF2F5E8Cu);
    ThemeState::instance().setMode(AppThemeMode::dark);
    EXPECT_EQ(AppColors::brightness(), Brightness::dark);
    EXPECT_EQ(AppColors::paper().rgba(), 0xFF121310u);
    EXPECT_EQ(AppColors::accent().rgba(), 0xFF4FBF8Bu);
    EXPECT_EQ(AppColors::info().rgba(), 0xFF7FA8D6u);
    // Both values of every token are opaque and differ between the brightnesses except where the table says so.
    for (int t = 0; t <= static_cast<int>(AppColors::Token::info); ++t) {
        // The loop relies on the tokens being numbered from 0 without gaps and on info being the
        // last; a token added after it would not be checked.
        const auto token = static_cast<AppColors::Token>(t);
        EXPECT_EQ(AppColors::of(token, Brightness::light).alpha(), 255);
        EXPECT_EQ(AppColors::of(token, Brightness::dark).alpha(), 255);
        EXPECT_NE(AppColors::of(token, Brightness::light), AppColors::of(token, Brightness::dark)) << t;
    }
}

TEST_F(Theme, SystemModeFollowsThePlatformAndSignalsOnlyRealChanges) {
    auto &state = ThemeState::instance();
    QSignalSpy spy(&state, &ThemeState::brightnessChanged);
    state.setPlatformBrightness(Brightness::dark);
    EXPECT_EQ(AppColors::brightness(), Brightness::dark);
    state.setMode(AppThemeMode::light);
    EXPECT_EQ(AppColors::brightness(), Brightness::light);
    state.setMode(AppThemeMode::light);
    state.setPlatformBrightness(Brightness::light);
    // Two of the five calls change what is seen: the platform turning dark while the mode is
    // system, and the mode set to light. Setting light again changes nothing, and the platform's
    // change to light doesn't show because the fixed mode already gives light.
    EXPECT_EQ(spy.count(), 2);
}

struct SpacingCase {
    const char *name;
    TextStyle style;
    double letterSpacing;
};
class LetterSpacing : public Theme, public ::testing::WithParamInterface<SpacingCase> {};
TEST_P(LetterSpacing, FollowsTheSizeSteps) {
    EXPECT_DOUBLE_EQ(GetParam().style.letterSpacing, GetParam().letterSpacing);
}
// The steps include their lower edge: money tightens from 40 and not at 39.5, a title from 26 by
// 0.3 and at 40 by 0.5. Caps are spread out instead, by 1.4.
INSTANTIATE_TEST_SUITE_P(PosType, LetterSpacing,
                         ::testing::Values(SpacingCase{"money_40", PosType::money(40), -0.5},
                                           SpacingCase{"money_39_5", PosType::money(39.5), 0},
                                           SpacingCase{"title_26", PosType::title(26), -0.3},
                                           SpacingCase{"title_25_5", PosType::title(25.5), 0},
                                           SpacingCase{"title_40", PosType::title(40), -0.5},
                                           SpacingCase{"text_default", PosType::text(15), 0},
                                           SpacingCase{"caps", PosType::caps(), 1.4}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Theme, StylesCarryTheirFamiliesDefaultsAndWeights) {
    const TextStyle money = PosType::money(20);
    EXPECT_EQ(money.family, QStringLiteral("Archivo"));
    EXPECT_EQ(money.weight, 700);
    EXPECT_DOUBLE_EQ(money.height, 1.05);
    EXPECT_TRUE(money.tabularFigures);
    EXPECT_TRUE(money.wide);
    // Money leaves the colour open for whoever draws it, unlike caps, which brings its own.
    EXPECT_FALSE(money.color.has_value());

    // Below 20 px Archivo's "$" keeps its hairline bar only from bold up ("RD$" would read "RDs"): a small amount is
    // at least 700; from 20 px the weight is the one asked for.
    EXPECT_EQ(PosType::money(15, 500).weight, 700);
    // The lower limit for small amounts only raises a weight: 800 asked for at 19.5 px stays 800.
    EXPECT_EQ(PosType::money(19.5, 800).weight, 800);
    EXPECT_EQ(PosType::money(20, 500).weight, 500);

    const TextStyle title = PosType::title(28);
    EXPECT_EQ(title.family, QStringLiteral("Archivo"));
    EXPECT_DOUBLE_EQ(title.height, 1.1);
    EXPECT_FALSE(title.tabularFigures);

    const TextStyle text = PosType::text(15, 650);
    EXPECT_EQ(text.family, QStringLiteral("Schibsted Grotesk"));
    EXPECT_EQ(text.weight, 600) << "a weight between two hundreds takes the lower one";
    EXPECT_DOUBLE_EQ(text.height, 1.35);

    // The size is set in pixels, not points, so it does not change with the screen's resolution.
    // The weight 600 is Qt's DemiBold.
    const QFont f = PosType::text(15, 600).font();
    EXPECT_EQ(f.pixelSize(), 15);
    EXPECT_EQ(f.weight(), QFont::DemiBold);
}

TEST_F(Theme, CapsTakesMutedOfTheBrightnessWhenBuilt) {
    const TextStyle before = PosType::caps();
    ThemeState::instance().setMode(AppThemeMode::dark);
    const TextStyle after = PosType::caps();
    // Read after the switch to dark, the first style still has the light value: a style holds a
    // finished colour and does not follow the theme. One that was kept has to be built again after
    // a change of brightness.
    EXPECT_EQ(before.color->rgba(), 0xFF5E6157u);
    EXPECT_EQ(after.color->rgba(), 0xFFA9A596u);
    // A colour passed in takes the place of the muted default.
    EXPECT_EQ(PosType::caps(AppColors::accent()).color, AppColors::accent());
}

struct BillCase {
    const char *name;
    // The value in hundredths, so 5000 is a 50 bill.
    std::int64_t minor;
    QRgb colour;
};
class BillColor : public Theme, public ::testing::WithParamInterface<BillCase> {};
TEST_P(BillColor, PicksTheBandOfTheValue) {
    EXPECT_EQ(AppColors::billColor(GetParam().minor).rgba(), GetParam().colour);
    // The same colour is expected in dark: unlike the tokens, bill colours do not follow the
    // brightness.
    ThemeState::instance().setMode(AppThemeMode::dark);
    EXPECT_EQ(AppColors::billColor(GetParam().minor).rgba(), GetParam().colour);
}
// A band starts at its own value and runs to just below the next, so 9999 is still a 50 and 199999
// still a 1000. Below 5000, negative amounts included, the coin colour applies; above 200000 the
// last band goes on.
INSTANTIATE_TEST_SUITE_P(AppColors, BillColor,
                         ::testing::Values(BillCase{"coin_4999", 4999, 0xFF7D7C74},
                                           BillCase{"b50_low", 5000, 0xFF6E68A3},
                                           BillCase{"b50_high", 9999, 0xFF6E68A3}, BillCase{"b100", 10000, 0xFFB06E36},
                                           BillCase{"b200", 20000, 0xFFA75F80}, BillCase{"b500", 50000, 0xFF8C6444},
                                           BillCase{"b1000", 199999, 0xFFA9504F}, BillCase{"b2000", 200000, 0xFF7E62A0},
                                           BillCase{"above", 250000, 0xFF7E62A0},
                                           BillCase{"negative", -100, 0xFF7D7C74}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Theme, CategoryTintIsOpaqueAndDependsOnTheBrightness) {
    const QColor base = AppColors::categoryPalette[0];  // 0xFFC9876A
    const QColor light = AppColors::categoryTint(base);
    ThemeState::instance().setMode(AppThemeMode::dark);
    const QColor dark = AppColors::categoryTint(base);
    // The tint is already mixed with its background and not left translucent, so it looks the same
    // whatever it is painted on.
    EXPECT_EQ(light.alpha(), 255);
    EXPECT_EQ(dark.alpha(), 255);
    // 18 % of 0xC9 over 0xFF in light, 24 % of 0xC9 over 0x1B in dark.
    EXPECT_NEAR(light.red(), 0.18 * 0xC9 + 0.82 * 0xFF, 1);
    // The sums are 245.28 for red in light, and 68.76 for red and 43.68 for blue in dark. The
    // tolerance of 1 leaves room for rounding to whole channel values.
    EXPECT_NEAR(dark.red(), 0.24 * 0xC9 + 0.76 * 0x1B, 1);
    EXPECT_NEAR(dark.blue(), 0.24 * 0x6A + 0.76 * 0x18, 1);
}

TEST_F(Theme, ShadowsFollowTheTables) {
    const auto floating = AppShadows::floating();
    ASSERT_EQ(floating.size(), 1u);
    EXPECT_DOUBLE_EQ(floating[0].blur, 40);
    EXPECT_EQ(floating[0].offset, QPointF(0, 18));
    // A negative spread draws the shadow in by 12 on each side before it is blurred.
    EXPECT_DOUBLE_EQ(floating[0].spread, -12);
    EXPECT_EQ(floating[0].color.rgb(), QColor(0x1A, 0x1D, 0x18).rgb());
    // Leaves room for a colour channel's limited steps: 0.22 of 255 is 56.1, and 56 of 255 is
    // about 0.2196.
    EXPECT_NEAR(floating[0].color.alphaF(), 0.22, 0.005);
    const auto minimal = AppShadows::minimal();
    ASSERT_EQ(minimal.size(), 1u);
    EXPECT_NEAR(minimal[0].color.alphaF(), 0.10, 0.005);
    ThemeState::instance().setMode(AppThemeMode::dark);
    EXPECT_EQ(AppShadows::floating()[0].color, QColor(0, 0, 0, 128));
    // In dark the minimal shadow takes a light colour, while the floating one turns black.
    EXPECT_EQ(AppShadows::minimal()[0].color.rgb(), QColor(0xF2, 0xEE, 0xE4).rgb());
}

TEST_F(Theme, PaintedShadowFallsBelowTheShape) {
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished with the image before pixels are
        // read from it.
        QPainter p(&image);
        paintBoxShadows(p, QRectF(50, 40, 100, 60), 16, AppShadows::floating());
    }
    // The shape covers y 40 to 100. Moved down by 18 and drawn in by 12, its shadow covers y 70 to
    // 106 before the blur. The point at 112 is 6 px from that edge, the one at 30 is 40 px from
    // it. The corner checked last is out of reach and has to stay pure white.
    const int below = qGray(image.pixel(100, 112));  // under the shape, where the offset shadow shows
    const int above = qGray(image.pixel(100, 30));   // above it, where the negative spread hides it
    EXPECT_LT(below, 245);
    EXPECT_GT(above, below);
    EXPECT_EQ(qGray(image.pixel(2, 198)), 255);
}

TEST_F(Theme, MotionDurationDropsToZeroUnderReducedMotion) {
    EXPECT_EQ(motionDuration(210), 210);
    ThemeState::instance().setReducedMotion(true);
    // Reduced motion gives 0 whatever the length asked for; the duration is not merely shortened.
    EXPECT_EQ(motionDuration(210), 0);
    EXPECT_EQ(motionDuration(90), 0);
}

TEST_F(Theme, NamedCurvesHaveTheirShapes) {
    // 1 minus 0.5 to the fifth power, which is 0.96875.
    EXPECT_DOUBLE_EQ(curves::easeOutQuint(0.5), 1 - 0.03125);
    EXPECT_DOUBLE_EQ(curves::easeInCubic(0.5), 0.125);
    EXPECT_NEAR(curves::easeInOut(0.5), 0.5, 1e-6);
    EXPECT_GT(curves::easeOut(0.25), 0.25);
    EXPECT_GT(curves::easeOutBack(0.7), 1.0) << "overshoots before settling";
    // The ends have to be exact, also for the curve that overshoots on the way, so that an
    // animation starts and settles on its true values.
    for (auto fn : {curves::easeOutQuint, curves::easeInCubic, curves::easeInOut, curves::easeOutBack}) {
        EXPECT_DOUBLE_EQ(fn(0), 0);
        EXPECT_DOUBLE_EQ(fn(1), 1);
    }
    // The QEasingCurve form handed to Qt has to give the same values as the plain function.
    EXPECT_DOUBLE_EQ(curves::easeOutQuintCurve().valueForProgress(0.5), curves::easeOutQuint(0.5));
}

TEST_F(Theme, PaletteUsesTheGivenBrightnessNotTheCurrentOne) {
    // Built while the application is light. The check that follows makes sure the call did not
    // switch the shared brightness to get its dark colours.
    const QPalette dark = buildAppPalette(Brightness::dark);
    EXPECT_EQ(AppColors::brightness(), Brightness::light);
    EXPECT_EQ(dark.color(QPalette::Window).rgba(), 0xFF121310u);
    EXPECT_EQ(dark.color(QPalette::Highlight).rgba(), 0xFF4FBF8Bu);
    EXPECT_EQ(buildAppPalette(Brightness::light).color(QPalette::Text).rgba(), 0xFF1A1D18u);
}

TEST_F(Theme, BundledFontsRenderWhenPresent) {
    if (!loadAppFonts()) GTEST_SKIP() << "built without the bundled fonts";
    // QFontInfo names the font in actual use and not the one asked for, so a silent fallback would
    // show up here. Title and money styles both call their family Archivo, but font() leads them
    // to two different loaded families.
    EXPECT_EQ(QFontInfo(PosType::text(16).font()).family(), QStringLiteral("Schibsted Grotesk"));
    EXPECT_EQ(QFontInfo(PosType::title(28).font()).family(), QStringLiteral("Archivo 118"));
    EXPECT_EQ(QFontInfo(PosType::money(28).font()).family(), QStringLiteral("Archivo 118 Tabular"));
    // Tabular figures: every digit has one advance in the money style.
    const QFontMetricsF money(PosType::money(28).font());
    // Digits of equal width keep amounts aligned in a column and stop them from shifting as they
    // change.
    EXPECT_DOUBLE_EQ(money.horizontalAdvance(QStringLiteral("1")), money.horizontalAdvance(QStringLiteral("0")));
    // An icon name shapes into one square glyph.
    const QFontMetricsF icon(iconFont(24));
    // Shaped as a ligature, the five letters become one glyph as wide as the font size. Drawn as
    // separate letters they would not come to 24.
    EXPECT_NEAR(icon.horizontalAdvance(QStringLiteral("check")), 24, 0.5);
    // Weights 400 to 800 all exist in both families.
    for (int w = 400; w <= 800; w += 100) {
        EXPECT_EQ(QFontInfo(PosType::text(16, w).font()).weight(), w) << w;
        EXPECT_EQ(QFontInfo(PosType::title(16, w).font()).weight(), w) << w;
    }
}

// Lines and icons are drawn from glyphs shaped once and kept. What reaches the pixels must be what the painter's own
// text drawing gives: each family's font (letter spacing, tabular figures, weights), a glyph from a fallback font,
// accents, icons (ligatures) in boxes that fit them loosely, tightly or not at all, fractional origins, a 2× device,
// and a second draw from what was kept.
TEST_F(Theme, ShapedTextPaintsThePixelsOfThePaintersOwnText) {
    if (!loadAppFonts()) GTEST_SKIP() << "built without the bundled fonts";
    struct Line {
        TextStyle style;
        QString text;
    };
    // Each line brings its own difficulty: ordinary text, wide letter spacing, accents, tabular
    // figures at a heavy weight, and characters from another font.
    const std::vector<Line> lines{
        {PosType::text(15, 500), QStringLiteral("Total a cobrar · Consumidor final")},
        {PosType::text(12, {.weight = 600, .letterSpacing = 1.4}), QStringLiteral("ITBIS INCLUIDO 18%")},
        {PosType::title(26), QStringLiteral("Ñame, ají y plátano maduro…")},
        {PosType::money(28, 800), QStringLiteral("RD$ 1,234,567.90")},
        {PosType::text(14), QStringLiteral("Cliente → 日本")},  // glyphs the family lacks come from a fallback font
    };
    const QColor ink(20, 30, 40);
    // Makes a white picture of 420 by 70 logical pixels. The real size grows with the ratio, so
    // positions in the drawing code stay the same at 1 and 2.
    auto image = [](double dpr) {
        QImage picture(static_cast<int>(420 * dpr), static_cast<int>(70 * dpr), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::white);
        return picture;
    };
    for (const double dpr : {1.0, 2.0}) {
        // One origin on whole pixels and two between them, where a glyph rounded to the wrong
        // pixel or fraction would differ from the painter's.
        for (const QPointF &origin : {QPointF(0, 40), QPointF(12.3, 40.5), QPointF(7.75, 33.25)}) {
            for (const Line &line : lines) {
                const QFont font = line.style.font();
                QImage expected = image(dpr);
                {
                    QPainter p(&expected);
                    p.setFont(font);
                    p.setPen(ink);
                    p.drawText(origin, line.text);
                }
                // The first round may have to shape the line and the second can use what was kept.
                // The same line also comes back at other origins and ratios, where a kept glyph
                // must not be reused wrongly.
                for (int round = 0; round < 2; ++round) {
                    QImage drawn = image(dpr);
                    QPainter p(&drawn);
                    p.setPen(ink);
                    drawShapedLine(p, origin, shapedLine(font, line.text));
                    // Ends the painting before the image is compared. The comparison allows no
                    // difference in any pixel.
                    p.end();
                    EXPECT_EQ(drawn, expected) << line.text.toStdString() << " at " << origin.x() << "," << origin.y()
                                               << " ×" << dpr << " round " << round;
                }
            }
        }
    }
    // A line centred in a box as the painter centres a text in a rectangle (whole pixels of room beside it, as an
    // icon has); in a box as wide as its advance, clipped to it, which cuts what its first and last letters draw
    // outside it.
    for (const double dpr : {1.0, 2.0}) {
        // The first line begins and ends with letters that can reach outside their advance, which
        // the clipping has to cut just as the painter does.
        for (const Line &line : {Line{PosType::title(26), QStringLiteral("jefe fijó")},
                                 Line{PosType::text(15, 500), QStringLiteral("Consumidor final")}}) {
            const QFont font = line.style.font();
            const ShapedLine shaped = shapedLine(font, line.text);
            // The first two boxes are exactly as wide as the line. The third is 42 wider, which
            // leaves 21 whole pixels on each side. Heights and positions are fractional, so the
            // rounding of the baseline is tested too.
            for (const QRectF &box : {QRectF(4.5, 3.25, shaped.advance, shaped.height + 1.5),
                                      QRectF(10, 10.5, shaped.advance, shaped.height + 20.3),
                                      QRectF(0.3, 2, shaped.advance + 42, shaped.height + 3)}) {
                QImage expected = image(dpr);
                {
                    QPainter p(&expected);
                    p.setFont(font);
                    p.setPen(ink);
                    p.drawText(box, Qt::AlignCenter, line.text);
                }
                QImage drawn = image(dpr);
                QPainter p(&drawn);
                p.setPen(ink);
                // The call reports whether it drew the line. It has to say so for all these boxes,
                // and the pixels are compared as well.
                EXPECT_TRUE(drawShapedLineCentred(p, box, shaped));
                p.end();
                EXPECT_EQ(drawn, expected) << line.text.toStdString() << " in " << box.width() << "×" << box.height();
            }
        }
    }
    // Icons centred in their box as the painter centres a text in a rectangle, clipped to it.
    struct IconCase {
        // The icon's name is the very text that is drawn; the icon font shapes it into one glyph.
        QString name;
        double pixelSize;
        QRectF box;
    };
    // The boxes run from twice the icon's size down to less than its size, where the overhang is
    // clipped. The last one leaves half a pixel of room across, so centring has to round as the
    // painter does.
    const std::vector<IconCase> icons{
        {QStringLiteral("close"), 20, QRectF(3.5, 2.25, 40, 40)},        // loose
        {QStringLiteral("person_add"), 24, QRectF(10, 10, 24, 24)},      // the icon's own size
        {QStringLiteral("check_circle"), 32, QRectF(0.4, 0.6, 30, 26)},  // smaller than the icon
        {QStringLiteral("shopping_cart"), 18, QRectF(100.25, 5, 18.5, 60)},
    };
    for (const double dpr : {1.0, 2.0}) {
        for (const IconCase &icon : icons) {
            QImage expected = image(dpr);
            {
                QPainter p(&expected);
                p.setFont(iconFont(icon.pixelSize));
                p.setPen(ink);
                p.drawText(icon.box, Qt::AlignCenter, icon.name);
            }
            for (int round = 0; round < 2; ++round) {
                QImage drawn = image(dpr);
                QPainter p(&drawn);
                // Takes the colour as an argument, so no pen is set on this painter, unlike in the
                // line tests above.
                paintIcon(p, icon.box, icon.name, ink, icon.pixelSize);
                p.end();
                EXPECT_EQ(drawn, expected) << icon.name.toStdString() << " ×" << dpr << " round " << round;
            }
        }
    }
}

}  // namespace
}  // namespace ovra
