#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/phone_pad_field.h"
#include "support/languages.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace ovra {
namespace {

using test::kEn;

void tap(AmountKeypad *pad, const QString &key) {
    QAbstractButton *button = pad->keyButton(key);
    ASSERT_NE(button, nullptr) << key.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(AmountKeypad, BlankCellHasNoKeyAndBackspaceSitsLeft) {
    AmountKeypad pad({.digitsOnly = true, .backOnLeft = true}, 48);
    EXPECT_NE(pad.keyButton(QStringLiteral("back")), nullptr);
    EXPECT_EQ(pad.keyButton(QStringLiteral(".")), nullptr);
    EXPECT_EQ(pad.keyButton(QStringLiteral("00")), nullptr);
    EXPECT_EQ(pad.findChildren<AmountKeypadKey *>().size(), 11);
}

TEST(AmountPadSheet, KeysEditTheTypedTextWithinItsDecimals) {
    AmountPadSheetBody body(QString(), 2, QString());
    body.show();
    auto *display = body.findChild<AppText *>(QStringLiteral("amount-pad-sheet-value"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->text(), QStringLiteral("0"));  // muted zero while empty
    QSignalSpy spy(&body, &AmountPadSheetBody::typedChanged);
    for (const char *key : {"1", "2", ".", "3", "4", "5", "back"}) tap(body.keypad(), QString::fromUtf8(key));
    EXPECT_EQ(body.typed(), QStringLiteral("12.3"));
    EXPECT_EQ(display->text(), QStringLiteral("12.3"));
    EXPECT_EQ(spy.count(), 7);
}

TEST(AmountPadSheet, WholeNumbersGetTheDoubleZeroKeyAndShowTheSuffix) {
    AmountPadSheetBody body(QString(), 0, QStringLiteral("días"));
    auto *display = body.findChild<AppText *>(QStringLiteral("amount-pad-sheet-value"));
    EXPECT_EQ(display->text(), QStringLiteral("0 días"));
    EXPECT_EQ(body.keypad()->keyButton(QStringLiteral(".")), nullptr);
    tap(body.keypad(), QStringLiteral("3"));
    tap(body.keypad(), QStringLiteral("00"));
    EXPECT_EQ(display->text(), QStringLiteral("300 días"));
}

TEST(AmountPadField, WritesTheSheetResultBackAndIgnoresADismissal) {
    AmountPadField field;
    field.setLabel(QStringLiteral("Price"));
    field.setPlaceholder(QStringLiteral("0.00"));
    field.setSuffix(QStringLiteral("%"));
    auto *value = field.findChild<AppText *>(QStringLiteral("amount-pad-value"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("0.00"));  // placeholder, no suffix

    QSignalSpy opened(&field, &AmountPadField::sheetRequested);
    QSignalSpy changed(&field, &AmountPadField::changed);
    QTest::mouseClick(&field, Qt::LeftButton);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<AmountPadRequest>().title, QStringLiteral("Price"));

    field.applySheetResult(std::nullopt);
    EXPECT_EQ(changed.count(), 0);
    field.applySheetResult(QStringLiteral("12.5"));
    EXPECT_EQ(field.text(), QStringLiteral("12.5"));
    EXPECT_EQ(value->text(), QStringLiteral("12.5 %"));
    field.applySheetResult(QString());  // "Done" on an empty sheet still reports
    EXPECT_EQ(changed.count(), 2);

    field.setEnabled(false);
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(opened.count(), 1);
}

TEST(PhonePadField, RefusesTheEleventhDigitAndWarnsOnAForeignAreaCode) {
    PhonePadField field(kEn, {.mode = PhonePadMode::phone});
    field.show();
    EXPECT_TRUE(field.showsHint());
    EXPECT_EQ(field.shownText(), QStringLiteral("809-000-0000"));
    EXPECT_FALSE(field.warningShown());

    QSignalSpy spy(&field, &PhonePadField::digitsChanged);
    for (const char *key : {"8", "0", "0"}) tap(field.keypad(), QString::fromUtf8(key));
    EXPECT_TRUE(field.warningShown());
    tap(field.keypad(), QStringLiteral("back"));
    tap(field.keypad(), QStringLiteral("9"));
    EXPECT_FALSE(field.warningShown());
    for (const char *key : {"5", "5", "5", "0", "1", "2", "3"}) tap(field.keypad(), QString::fromUtf8(key));
    EXPECT_EQ(field.shownText(), QStringLiteral("809-555-0123"));
    const int reports = spy.count();
    tap(field.keypad(), QStringLiteral("4"));
    EXPECT_EQ(spy.count(), reports);  // refused: nothing reported
    EXPECT_EQ(field.digits(), QStringLiteral("8095550123"));
    field.pressKey(QStringLiteral("00"));
    EXPECT_EQ(spy.count(), reports);
}

TEST(PhonePadField, TaxIdKeepsTheStartingDigitsAndTakesEleven) {
    PhonePadField field(kEn, {.mode = PhonePadMode::taxId, .initial = QStringLiteral("131-12345-6")});
    EXPECT_EQ(field.shownText(), QStringLiteral("131123456"));
    for (const char *key : {"7", "8", "9"}) field.pressKey(QString::fromUtf8(key));
    EXPECT_EQ(field.digits(), QStringLiteral("13112345678"));
    EXPECT_FALSE(field.warningShown());
    PhonePadField empty(kEn, {.mode = PhonePadMode::taxId});
    EXPECT_EQ(empty.shownText(), QStringLiteral("Tax ID or national ID"));
}

}  // namespace
}  // namespace ovra
