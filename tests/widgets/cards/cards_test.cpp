/*
 * Covers the card family and its companions: pills, icon boxes, the close button, error and
 * loading states, labels and the text field. Value tests build a widget without a parent and read
 * the colours, sizes or texts it worked out. Interaction tests place it on the fixture's page,
 * send clicks or keys and count callbacks. Several tests switch theme, motion or language while
 * the widget exists, since it must follow the change without being rebuilt.
 */
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/widget_fixture.h"

namespace ovra {
namespace {

using Cards = test::WidgetFixture;

// The expected colours are functions, not values, because the cases are created before the tests
// run. Calling them inside the test reads the theme in force at that moment.
struct EdgeCase {
    const char *name;
    AppCardOptions options;
    QColor (*fill)();
    QColor (*edge)();
};
class CardEdge : public Cards, public ::testing::WithParamInterface<EdgeCase> {};
TEST_P(CardEdge, TakesTheBorderThenTheFillThenLine) {
    AppCard card(nullptr, QMargins(), GetParam().options);
    EXPECT_EQ(card.fillColor(), GetParam().fill());
    EXPECT_EQ(card.edgeColor(), GetParam().edge());
}
// Each case stops at a different step of the edge's choice. With no options it falls through to
// line, with a fill alone it takes accentSoft from the fill, and with a border colour it takes
// accent while the fill stays accentSoft.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardEdge,
    ::testing::Values(EdgeCase{"plain", {}, &AppColors::surfaceRaised, &AppColors::line},
                      EdgeCase{
                          "tinted", {.color = &AppColors::accentSoft}, &AppColors::accentSoft, &AppColors::accentSoft},
                      EdgeCase{"tinted_with_border",
                               {.color = &AppColors::accentSoft, .borderColor = &AppColors::accent},
                               &AppColors::accentSoft,
                               &AppColors::accent}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Cards, ATappableCardCallsOnTapOnce) {
    int taps = 0;
    auto *card = new AppCard(nullptr, QMargins(10, 10, 10, 10), {.onTap = [&] { ++taps; }}, page);
    card->setGeometry(0, 0, 200, 80);
    card->show();
    // A click is a press and a release; together they must count as one tap.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_EQ(taps, 1);
    // Tab reaches it, and Space or Enter taps it like a button.
    EXPECT_EQ(card->focusPolicy(), Qt::TabFocus);
    // The keys go straight to the card, so they test its key handling, while the focus policy
    // above covers how Tab gets there. The total is one tap from the mouse plus one for each key.
    QTest::keyClick(card, Qt::Key_Space);
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(taps, 3);
}

TEST_F(Cards, StatusPillIsOneUpperCaseLineTintedByBrightness) {
    StatusPill pill(QStringLiteral("a very long status label that goes on and on"), StatusTone::warning);
    EXPECT_EQ(pill.shownText(), QStringLiteral("A VERY LONG STATUS LABEL THAT GOES ON AND ON"));
    // The text part is 12 * 1.35 = 16.2, rounded up to 17, so the pill is 29 high. A label this
    // long would be taller if it wrapped.
    EXPECT_EQ(pill.sizeHint().height(), 12 + static_cast<int>(std::ceil(12 * 1.35)));
    EXPECT_EQ(pill.fillColor(), blendOver(AppColors::warning(), 0.12, AppColors::surfaceRaised()));
    ThemeState::instance().setMode(AppThemeMode::dark);
    // Both the share of the tint and the colours change with the theme: the expected value reads
    // warning and surfaceRaised again after the switch.
    EXPECT_EQ(pill.fillColor(), blendOver(AppColors::warning(), 0.16, AppColors::surfaceRaised()));
    EXPECT_EQ(StatusToneColors::color(StatusTone::neutral), AppColors::muted());
}

struct BoxCase {
    const char *name;
    int size;
    double radius;
    double icon;
};
class IconBoxSizes : public Cards, public ::testing::WithParamInterface<BoxCase> {};
// The radius has two steps and 40 still belongs to the lower one: 36 and 40 give 10, 44 and 52
// give 12. The icon is half the box, so 44 gives 22.
TEST_P(IconBoxSizes, RoundsMoreAboveForty) {
    IconBox box(QStringLiteral("receipt"), GetParam().size);
    EXPECT_DOUBLE_EQ(box.radius(), GetParam().radius);
    EXPECT_DOUBLE_EQ(box.iconSize(), GetParam().icon);
    EXPECT_EQ(box.size(), QSize(GetParam().size, GetParam().size));
}
INSTANTIATE_TEST_SUITE_P(Cards, IconBoxSizes,
                         ::testing::Values(BoxCase{"s36", 36, 10, 18}, BoxCase{"s40", 40, 10, 20},
                                           BoxCase{"s44", 44, 12, 22}, BoxCase{"s52", 52, 12, 26}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Cards, ASmallCloseButtonKeepsAFullTapTargetAndAClosingLabel) {
    int presses = 0;
    auto *small = new CloseCircleButton([&] { ++presses; }, 32, {}, {}, page);
    small->show();
    // The requested 32 sets the circle, not the widget, which stays at 48 to be easy to hit. The
    // icon follows the circle: 32 * 0.46 = 14.72.
    EXPECT_EQ(small->size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(small->iconSize(), 14.72);
    EXPECT_EQ(small->toolTip(), QStringLiteral("Close"));
    useSpanish();
    EXPECT_EQ(small->toolTip(), QStringLiteral("Cerrar"));
    // The key hint is added to the tooltip in brackets, while the accessible name remains the
    // plain action.
    small->setShortcutHint(QStringLiteral("Esc"));
    EXPECT_EQ(small->toolTip(), QStringLiteral("Cerrar (Esc)"));
    EXPECT_EQ(small->accessibleName(), QStringLiteral("Cerrar"));
    QTest::mouseClick(small, Qt::LeftButton, {}, QPoint(2, 2));  // a corner of the target, outside the circle
    EXPECT_EQ(presses, 1);
}

TEST_F(Cards, ErrorStateSpeaksTheLanguageAndRetriesOncePerPress) {
    // Spanish is set before the widget is built, so the first checks cover its initial texts and
    // the switch to English below covers an update in place.
    useSpanish();
    int retries = 0;
    auto *error = new ErrorState([&] { ++retries; }, QStringLiteral("No se pudo cargar."), page);
    error->setGeometry(page->rect());
    error->show();
    EXPECT_EQ(error->titleText()->text(), QStringLiteral("Algo salió mal"));
    EXPECT_EQ(error->retryButton()->text(), QStringLiteral("Volver a intentar"));
    // These are lower bounds, because a longer label or larger font may make the button bigger.
    EXPECT_GE(error->retryButton()->width(), 220);
    EXPECT_GE(error->retryButton()->height(), 56);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
    navigator->setLocalizations(lookupAppLocalizations(QStringLiteral("en")));
    EXPECT_EQ(error->titleText()->text(), QStringLiteral("Something went wrong"));
    EXPECT_EQ(error->retryButton()->text(), QStringLiteral("Try again"));
}

TEST_F(Cards, SkeletonPulsesUnlessMotionIsReduced) {
    auto *pulsing = new Skeleton(std::nullopt, 64, 14, page);
    pulsing->show();
    EXPECT_TRUE(pulsing->pulsing());
    EXPECT_EQ(pulsing->fillColor(), AppColors::sunken());
    // Reduced motion has to stop a skeleton that is already pulsing and also keep one created
    // afterwards from starting, hence the second widget.
    ThemeState::instance().setReducedMotion(true);
    EXPECT_FALSE(pulsing->pulsing());
    auto *still = new Skeleton(120, 64, 14, page);
    still->show();
    EXPECT_FALSE(still->pulsing());
    EXPECT_EQ(still->fillColor(), AppColors::sunken());
}

TEST_F(Cards, TextFieldPicksItsEditorAndKeepsItsLimits) {
    // More than one line selects the multi-line editor; without maxLines the field is single-line.
    // Qt's QLineEdit has a length limit of its own but its multi-line editors have none, so both
    // kinds are checked. Here eight characters are cut to five.
    PosTextField multi({.maxLines = 3, .maxLength = 5});
    ASSERT_TRUE(multi.multiLine());
    multi.setText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(multi.text(), QStringLiteral("abcde"));
    PosTextField single({.maxLength = 6});
    ASSERT_FALSE(single.multiLine());
    single.setText(QStringLiteral("12345678"));
    EXPECT_EQ(single.text(), QStringLiteral("123456"));
    PosTextField off({.enabled = false});
    EXPECT_FALSE(off.isEnabled());
}

TEST_F(Cards, APressOutsideTheFieldTakesItsFocus) {
    auto *field = new PosTextField({.label = QStringLiteral("Name")}, page);
    field->setGeometry(20, 20, 300, 80);
    // A plain QWidget takes no focus when clicked, so Qt would leave the focus where it was. The
    // field itself has to react to a press outside it.
    auto *elsewhere = new QWidget(page);
    elsewhere->setGeometry(20, 300, 300, 80);
    field->show();
    elsewhere->show();
    field->editor()->setFocus();
    // Without this check the test would also pass for an editor that never had focus.
    ASSERT_TRUE(field->editor()->hasFocus());
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    flush();
    EXPECT_FALSE(field->editor()->hasFocus());
}

TEST_F(Cards, SectionLabelUpperCasesItsText) {
    SectionLabel label(QStringLiteral("Métodos de pago"));
    // The accented letter must be raised as well, and keep its accent.
    EXPECT_EQ(label.shownText(), QStringLiteral("MÉTODOS DE PAGO"));
}

}  // namespace
}  // namespace ovra
