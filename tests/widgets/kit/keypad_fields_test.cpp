/*
 * Drives the on-screen number pads and the fields built on them through mouse clicks, direct key
 * calls and simulated hardware keys, then checks the text, the signals and which widget received
 * each key. The first half concerns the keypad itself, with a small fixture that puts it in a
 * navigator beside a text field, because who gets a key depends on focus and on the sheet lying on
 * top. The second half covers the amount sheet, the field that opens it, and the phone and tax ID
 * field, with their limits on decimals and digits.
 */
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/phone_pad_field.h"
#include "support/languages.h"
#include "widgets/navigation/overlay_entry.h"
#include "widgets/navigation/root_navigator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace ovra {
namespace {

using test::kEn;

// A missing key ends only this helper, since a fatal assertion returns from the function it stands
// in; the calling test is marked failed but goes on with its next line.
void tap(AmountKeypad *pad, const QString &key) {
    QAbstractButton *button = pad->keyButton(key);
    ASSERT_NE(button, nullptr) << key.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Ten digits and the back key make the 11 keys expected here; the point and the double zero are
// not built at all, so looking them up gives null.
TEST(AmountKeypad, BlankCellHasNoKeyAndBackspaceSitsLeft) {
    AmountKeypad pad({.digitsOnly = true, .backOnLeft = true}, 48);
    EXPECT_NE(pad.keyButton(QStringLiteral("back")), nullptr);
    EXPECT_EQ(pad.keyButton(QStringLiteral(".")), nullptr);
    EXPECT_EQ(pad.keyButton(QStringLiteral("00")), nullptr);
    EXPECT_EQ(pad.findChildren<AmountKeypadKey *>().size(), 11);
}

// ---- the hardware keyboard on a keypad ----

// A window with a navigator whose page holds a keypad (digits and the point, or digits only) and a text field.
struct KeyboardPad {
    // The two callbacks capture this, so the fixture must stay where it was built. Focus goes to
    // the navigator last, so that the text field does not hold it when a test starts typing.
    explicit KeyboardPad(AmountKeypadOptions options = {}) {
        page = new QWidget;
        auto *column = new QVBoxLayout(page);
        pad = new AmountKeypad(options, 48);
        field = new QLineEdit;
        column->addWidget(pad);
        column->addWidget(field);
        navigator.push(page);
        navigator.resize(400, 500);
        navigator.show();
        QApplication::setActiveWindow(&navigator);
        pad->takeKeyboard([this] { ++enters; });
        QObject::connect(pad, &AmountKeypad::keyPressed, pad, [this](const QString &key) { keys << key; });
        navigator.setFocus();
    }
    // One key press as the keyboard sends it: to the focused widget.
    bool send(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // sendEvent delivers before it returns, so the event can live on the stack and its
        // accepted flag can be read right after. With no focused widget the key goes to the
        // navigator.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : &navigator;
        QApplication::sendEvent(to, &press);
        return press.isAccepted();
    }
    RootNavigator navigator{nullptr};
    // Plain pointers into the widget tree: the layout makes the pad and the field children of the
    // page, so nothing here deletes them separately.
    QWidget *page = nullptr;
    AmountKeypad *pad = nullptr;
    QLineEdit *field = nullptr;
    QStringList keys;
    int enters = 0;
};

TEST(AmountKeypadKeyboard, PressesTheKeysThePadHas) {
    KeyboardPad k;
    k.send(Qt::Key_7, QStringLiteral("7"));
    k.send(Qt::Key_5, QStringLiteral("5"), Qt::KeypadModifier);
    k.send(Qt::Key_Comma, QStringLiteral(","));
    k.send(Qt::Key_Period, QStringLiteral("."));
    k.send(Qt::Key_Period, QStringLiteral("."), Qt::KeypadModifier);
    k.send(Qt::Key_1, QStringLiteral("!"));  // a shifted symbol on a digit key is no digit
    k.send(Qt::Key_A, QStringLiteral("a"));
    k.send(Qt::Key_Backspace);
    k.send(Qt::Key_Delete);
    k.send(Qt::Key_Enter);
    k.send(Qt::Key_Return);
    // Eleven keys go in and seven names come out: the comma and both periods all give the point,
    // "!" and "a" give nothing, and Enter and Return go to the callback instead of the key list.
    EXPECT_EQ(k.keys, (QStringList{QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("."), QStringLiteral("."),
                                   QStringLiteral("."), QStringLiteral("back"), QStringLiteral("clear")}));
    EXPECT_EQ(k.enters, 2);

    KeyboardPad pin({.allowDecimal = false, .digitsOnly = true, .backOnLeft = true});
    pin.send(Qt::Key_Period, QStringLiteral("."));  // no point on a PIN pad
    pin.send(Qt::Key_4, QStringLiteral("4"));
    EXPECT_EQ(pin.keys, QStringList{QStringLiteral("4")});
}

TEST(AmountKeypadKeyboard, LeavesKeysAloneWhereTheyAreNotTheKeypads) {
    KeyboardPad k;
    // Shortcuts are not typing.
    k.send(Qt::Key_1, QStringLiteral("1"), Qt::ControlModifier);
    k.send(Qt::Key_1, QStringLiteral("1"), Qt::AltModifier);
    // A text field of the keypad's own layer types for itself.
    k.field->setFocus();
    k.send(Qt::Key_2, QStringLiteral("2"));
    k.send(Qt::Key_Return);
    EXPECT_EQ(k.field->text(), QStringLiteral("2"));
    // Focus must leave the text field again, or the next cases would stay silent because of the
    // field and prove nothing about a disabled or hidden pad.
    k.navigator.setFocus();
    // A disabled or hidden keypad takes nothing.
    k.pad->setEnabled(false);
    k.send(Qt::Key_3, QStringLiteral("3"));
    k.pad->setEnabled(true);
    k.pad->hide();
    k.send(Qt::Key_3, QStringLiteral("3"));
    k.pad->show();
    // One check covers all the cases above, as a key taken in any of them would still be in the
    // list.
    EXPECT_TRUE(k.keys.isEmpty());
    EXPECT_EQ(k.enters, 0);

    // A sheet over the page has the keyboard; the field under it gets nothing, and neither does the pad.
    auto *sheet = new OverlayEntry(OverlayEntry::Kind::route);
    k.navigator.insertEntry(sheet);
    k.send(Qt::Key_4, QStringLiteral("4"));
    EXPECT_TRUE(k.keys.isEmpty());
    sheet->removeNow();
    // The same pad takes a key once the sheet is gone, which shows that the 4 was held back by the
    // sheet and not by a broken setup.
    k.send(Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(k.keys, QStringList{QStringLiteral("5")});
}

TEST(AmountKeypadKeyboard, APadInTheTopSheetTakesKeysThatSlippedToAFieldUnderIt) {
    RootNavigator navigator(nullptr);
    auto *page = new QWidget;
    auto *below = new QLineEdit(page);
    navigator.push(page);
    auto *sheet = new OverlayEntry(OverlayEntry::Kind::route);
    auto *pad = new AmountKeypad({}, 48, sheet);
    pad->resize(300, 240);
    navigator.resize(400, 500);
    navigator.insertEntry(sheet);
    navigator.show();
    QApplication::setActiveWindow(&navigator);
    pad->takeKeyboard();
    QStringList keys;
    QObject::connect(pad, &AmountKeypad::keyPressed, pad, [&](const QString &key) { keys << key; });
    // Focus is forced onto the field under the sheet, and the 8 is sent straight to that field;
    // the pad must still receive it and the field must stay empty.
    below->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), below);
    QTest::keyClick(below, Qt::Key_8);
    EXPECT_EQ(keys, QStringList{QStringLiteral("8")});
    EXPECT_EQ(below->text(), QString());
}

TEST(AmountPadSheet, KeysEditTheTypedTextWithinItsDecimals) {
    AmountPadSheetBody body(QString(), 2, QString());
    body.show();
    auto *display = body.findChild<AppText *>(QStringLiteral("amount-pad-sheet-value"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->text(), QStringLiteral("0"));  // muted zero while empty
    QSignalSpy spy(&body, &AmountPadSheetBody::typedChanged);
    // The text grows to 12.34, the 5 finds no room in two decimals, and back leaves 12.3; had the
    // 5 been added, back would leave 12.34. The expected signal count equals the seven taps, the 5
    // included.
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
    // With zero decimals, 3 followed by the double zero reads 300, and the suffix follows after a
    // space.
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

    // nullopt stands for a dismissed sheet and changes nothing, while an empty string is a real
    // result; so the count goes from 0 to 1 with 12.5 and to 2 with the empty text.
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
    // 800 brings up the warning as soon as its third digit is in; taking back one digit and typing
    // 9 makes 809, which clears it.
    for (const char *key : {"8", "0", "0"}) tap(field.keypad(), QString::fromUtf8(key));
    EXPECT_TRUE(field.warningShown());
    tap(field.keypad(), QStringLiteral("back"));
    tap(field.keypad(), QStringLiteral("9"));
    EXPECT_FALSE(field.warningShown());
    for (const char *key : {"5", "5", "5", "0", "1", "2", "3"}) tap(field.keypad(), QString::fromUtf8(key));
    EXPECT_EQ(field.shownText(), QStringLiteral("809-555-0123"));
    // The count so far is kept as a baseline, so the test need not assume how many signals the
    // earlier taps and the correction gave.
    const int reports = spy.count();
    tap(field.keypad(), QStringLiteral("4"));
    EXPECT_EQ(spy.count(), reports);  // refused: nothing reported
    EXPECT_EQ(field.digits(), QStringLiteral("8095550123"));
    // Goes past the buttons to the key handler itself, so the ten-digit limit has to hold there
    // too.
    field.pressKey(QStringLiteral("00"));
    EXPECT_EQ(spy.count(), reports);
}

TEST(PhonePadField, TaxIdKeepsTheStartingDigitsAndTakesEleven) {
    // The dashes are dropped from the starting value, leaving nine digits; 7 and 8 fill it to
    // eleven and the 9 is refused.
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
