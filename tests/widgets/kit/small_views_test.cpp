/*
 * Covers a set of small display and choice widgets, each test building its own with literal data.
 * The widgets that take taps are checked through signals or a callback; the rest are checked
 * through what they would show, such as initials, accessible names, tooltips, fill width and
 * scale. Many cases feed in blank, missing, unmatched or out-of-range values to pin down the
 * fallback.
 */
#include "widgets/kit/avatars.h"
#include "widgets/kit/bank_views.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/kit/key_chips.h"
#include "widgets/kit/navigation_bars.h"
#include "widgets/kit/pill_row.h"
#include "support/languages.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace ovra {
namespace {

using test::kEn;

TEST(ReasonPicker, AnotherReasonWinsOverAPresetAndUnknownTextsSelectNothing) {
    ReasonPicker picker(kEn, {QStringLiteral("Damaged"), QStringLiteral("Wrong size")});
    // The flag marks another reason as chosen and outranks the text, even though the text equals
    // preset 0.
    picker.setChoice(QStringLiteral("Damaged"), true);
    EXPECT_FALSE(picker.rowSelected(0));
    // The row for another reason comes after the presets, so with two presets its index is 2.
    EXPECT_TRUE(picker.rowSelected(2));
    // Without the flag, a text that is no preset is not taken for another reason: all three rows
    // stay unselected.
    picker.setChoice(QStringLiteral("Lost"), false);
    EXPECT_FALSE(picker.rowSelected(0));
    EXPECT_FALSE(picker.rowSelected(1));
    EXPECT_FALSE(picker.rowSelected(2));

    QSignalSpy presets(&picker, &ReasonPicker::presetTapped);
    QSignalSpy other(&picker, &ReasonPicker::otherTapped);
    QTest::mouseClick(picker.row(1), Qt::LeftButton);
    QTest::mouseClick(picker.row(2), Qt::LeftButton);
    ASSERT_EQ(presets.count(), 1);
    EXPECT_EQ(presets.at(0).at(0).toString(), QStringLiteral("Wrong size"));
    EXPECT_EQ(other.count(), 1);

    // With no presets the other row moves up to index 0, and an index past the last row gives null
    // instead of failing.
    ReasonPicker empty(kEn, {});
    EXPECT_EQ(empty.row(0)->accessibleName(), QStringLiteral("Another reason"));
    EXPECT_EQ(empty.row(1), nullptr);
}

TEST(ShareBar, FillsTheClampedFraction) {
    // The fraction is limited to 0 through 1 before it scales the width: 1.5 fills all 200 px,
    // -0.2 fills none and 0.5 fills 100.
    ShareBar bar(1.5);
    bar.resize(200, 8);
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 200);
    bar.setFraction(-0.2);
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 0);
    bar.setFraction(0.5);
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 100);
}

TEST(PillRow, ReportsOtherPillsOnly) {
    PosPillRow<QString> row;
    row.setPills({{QStringLiteral("today"), QStringLiteral("Today")},
                  {QStringLiteral("yesterday"), QStringLiteral("Yesterday")}});
    std::vector<QString> reported;
    row.onChanged = [&](const QString &v) { reported.push_back(v); };
    // A value that matches no pill is accepted and leaves nothing selected, giving index -1.
    row.setValue(QStringLiteral("nothing"));
    EXPECT_EQ(row.selectedIndex(), -1);
    row.setValue(QStringLiteral("today"));
    row.resize(400, 48);
    row.show();
    // Pill 0 is the chosen one, so this click reports nothing and the list ends up with yesterday
    // alone.
    QTest::mouseClick(row.pill(0), Qt::LeftButton);
    QTest::mouseClick(row.pill(1), Qt::LeftButton);
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("yesterday")});
}

TEST(Navigation, BadgesAreReadOnTheCapsuleOnly) {
    const std::vector<CapsuleDestination> items{{"point_of_sale", "point_of_sale", "Sell", 0},
                                                {"receipt_long", "receipt_long", "Sales", 12}};
    CapsuleBottomNav capsule(items);
    SideRail rail(items, new TicketMark(40));
    // A badge of 0 counts as no badge, so the name is the bare label without "(0)".
    EXPECT_EQ(capsule.item(0)->accessibleName(), QStringLiteral("Sell"));
    EXPECT_EQ(capsule.item(1)->accessibleName(), QStringLiteral("Sales (12)"));
    EXPECT_EQ(rail.item(1)->accessibleName(), QStringLiteral("Sales"));
    QSignalSpy tapped(&rail, &SideRail::destinationTapped);
    QTest::mouseClick(rail.item(1), Qt::LeftButton);
    ASSERT_EQ(tapped.count(), 1);
    EXPECT_EQ(tapped.at(0).at(0).toInt(), 1);
}

TEST(Navigation, IconOnlyItemsNameTheirSectionAndShortcutInATooltip) {
    const std::vector<CapsuleDestination> items{
        {.icon = "point_of_sale", .selectedIcon = "point_of_sale", .label = "Register", .keys = "F1"},
        {.icon = "receipt_long", .selectedIcon = "receipt_long", .label = "Sales", .badge = 3}};
    SideRail rail(items, new TicketMark(40));
    CapsuleBottomNav capsule(items);
    // The shortcut is added in brackets where keys is set. The second item has none, and its badge
    // of 3 stays out of the rail's tooltip.
    EXPECT_EQ(rail.item(0)->toolTip(), QStringLiteral("Register (F1)"));
    EXPECT_EQ(rail.item(1)->toolTip(), QStringLiteral("Sales"));
    EXPECT_EQ(capsule.item(0)->toolTip(), QStringLiteral("Register (F1)"));
}

TEST(KeyChips, TheModifierIsCtrlOffApple) {
#ifdef Q_OS_MACOS
    // U+2318 is the Command key sign; each platform's build compiles just its own expectation.
    EXPECT_EQ(modifierKeyLabel(), QStringLiteral("\u2318"));
#else
    EXPECT_EQ(modifierKeyLabel(), QStringLiteral("Ctrl"));
#endif
}

TEST(Avatars, FallBackToInitials) {
    // Extra spaces are ignored and the first and last words supply the letters: ana and lópez give
    // AL, skipping maría.
    PersonAvatar avatar(QStringLiteral(" ana  maría lópez "), 48, std::nullopt,
                        QStringLiteral("file:///nonexistent/p.jpg"));
    EXPECT_EQ(avatar.initials(), QStringLiteral("AL"));
    EXPECT_FALSE(avatar.showsPhoto());
    // A URL of spaces counts as no URL, so the logo falls back to initials instead of trying to
    // load a picture.
    EXPECT_EQ(BusinessLogo({.url = QStringLiteral("   "), .name = QStringLiteral("Panadería")}).content(),
              BusinessLogo::Content::initials);
    // A single word has no last name to draw on, so its first two letters are used.
    EXPECT_EQ(BusinessLogo::initials(QStringLiteral("panadería")), QStringLiteral("PA"));
}

TEST(BankTransferCard, NarrowsBelow420AndLeavesOutEmptyParts) {
    // The amount is not set and the tax id is only spaces; both count as empty, so no label is
    // created for either.
    BankTransferCard card(kEn, {.bankName = QStringLiteral("Otro"),
                                .kind = QStringLiteral("checking"),
                                .accountNumber = QStringLiteral("9601234821"),
                                .holderName = QStringLiteral("Colmado Ovra SRL"),
                                .holderTaxId = QStringLiteral("   ")});
    card.resize(400, 600);
    card.show();
    // 400 px is under the 420 px limit, so the card shrinks to 0.72; the later resize to 500 px
    // brings the same card back to full scale.
    EXPECT_DOUBLE_EQ(card.effectiveScale(), 0.72);
    // The stored bank name "Otro" is translated for display, so an English card reads "Other".
    EXPECT_EQ(card.findChild<AppText *>(QStringLiteral("transfer-bank"))->text(), QStringLiteral("Other"));
    EXPECT_EQ(card.findChild<AppText *>(QStringLiteral("transfer-tax-id")), nullptr);
    EXPECT_EQ(card.findChild<AppText *>(QStringLiteral("transfer-amount")), nullptr);
    card.resize(500, 600);
    EXPECT_DOUBLE_EQ(card.effectiveScale(), 1.0);
    // The tone is looked up by the stored name, not the translated one; a missing name takes the
    // first palette colour.
    EXPECT_EQ(BankLogo::toneOf(QStringLiteral("Otro")), AppColors::categoryPalette[2]);
    EXPECT_EQ(BankLogo::toneOf(std::nullopt), AppColors::categoryPalette[0]);
}

}  // namespace
}  // namespace ovra
