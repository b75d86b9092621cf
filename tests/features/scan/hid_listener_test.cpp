// The keyboard-wedge listener on real key events: a burst of keys and Enter is a scan wherever the keyboard is,
// except in a text field other than the sell search field; every key still reaches the focused widget.

#include "features/scan/hid_scanner_listener.h"
#include "features/shell/pos_shell.h"
#include "scan_fixture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QTest>

namespace ovra::test {
namespace {

class HidListener : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        auto *column = new QVBoxLayout(page);
        search = new QLineEdit;
        search->setObjectName(QStringLiteral("pos-search"));
        other = new QLineEdit;
        other->setObjectName(QStringLiteral("other-field"));
        plain = new QWidget;
        plain->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(search);
        column->addWidget(other);
        column->addWidget(plain);
        rig.settle();
        listener = std::make_unique<HidScannerListener>(
            HidScannerOptions{.onScan = [this](const QString &code) { scans << code; },
                              .allowedFocus = [this]() -> QObject * { return search; },
                              .clock = &rig.clock});
    }

    // Types `text` into the focused widget with `stepMs` between keys on the fake clock, then Enter.
    void typeThenEnter(QWidget *target, const QString &text, int stepMs) {
        target->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), target);
        for (QChar c : text) {
            QTest::keyClick(target, c.toLatin1());
            rig.clock.advance(std::chrono::milliseconds(stepMs));
        }
        QTest::keyClick(target, Qt::Key_Return);
    }

    QLineEdit *search = nullptr;
    QLineEdit *other = nullptr;
    QWidget *plain = nullptr;
    std::unique_ptr<HidScannerListener> listener;
    QStringList scans;
};

TEST_F(HidListener, ABurstIsAScanAndTheKeysStillReachTheSearchField) {
    typeThenEnter(search, QStringLiteral("7501055300075"), 8);
    EXPECT_EQ(scans, QStringList{QStringLiteral("7501055300075")});
    EXPECT_EQ(search->text(), QStringLiteral("7501055300075"));  // nothing swallowed
}

TEST_F(HidListener, AKeyGoingUpTheParentsCountsOnce) {
    // The plain widget ignores keys, so each one visits its parents too.
    typeThenEnter(plain, QStringLiteral("AB1234"), 5);
    EXPECT_EQ(scans, QStringList{QStringLiteral("AB1234")});
}

TEST_F(HidListener, PersonTypingOrAnotherFieldIsNoScan) {
    typeThenEnter(plain, QStringLiteral("123456"), 100);
    EXPECT_TRUE(scans.isEmpty());
    typeThenEnter(other, QStringLiteral("7501055300075"), 5);
    EXPECT_TRUE(scans.isEmpty());
    EXPECT_EQ(other->text(), QStringLiteral("7501055300075"));
    typeThenEnter(plain, QStringLiteral("12345"), 5);
    EXPECT_TRUE(scans.isEmpty());
}

TEST_F(HidListener, AKeyHeldDownRepeatsWithoutCounting) {
    plain->setFocus();
    for (int i = 0; i < 6; ++i) QTest::keyClick(plain, '1');
    for (int i = 0; i < 4; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"), true);
        QApplication::sendEvent(plain, &repeat);
    }
    QTest::keyClick(plain, Qt::Key_Enter);
    EXPECT_EQ(scans, QStringList{QStringLiteral("111111")});
}

// The shell hears the scanner in every section and puts the product on the ticket.
TEST_F(HidListener, TheShellHandsScansToTheScanRoad) {
    listener.reset();
    auto *shell = rig.show(new PosShell(rig.context()));
    auto *section = new QWidget;
    section->setFocusPolicy(Qt::StrongFocus);
    shell->setSection(section, QStringLiteral("/"));
    rig.settle();
    typeThenEnter(section, QStringLiteral("8002"), 5);  // too short: nothing
    typeThenEnter(section, QStringLiteral("7501055300075"), 5);
    ASSERT_TRUE(rig.waitUntil([&] { return !ticket().lines.empty(); }));
    EXPECT_EQ(ticket().lines.front().productId, QStringLiteral("p_cola"));
    EXPECT_EQ(rig.scope->read(scanCountProvider), 1);
    EXPECT_EQ(rig.scope->read(scanMarkerProvider)->code, QStringLiteral("7501055300075"));
}

// A busy register held the scanner's keys back in the middle of a code: the shell still reads one whole code
// (never the tail "055300075" that would be offered as a new product), and the scanner's DEL and ESC do not
// reach the code.
TEST_F(HidListener, AScanSplitInTwoBurstsIsOneCodeWithoutControlCharacters) {
    listener.reset();
    auto *shell = rig.show(new PosShell(rig.context()));
    auto *section = new QWidget;
    section->setFocusPolicy(Qt::StrongFocus);
    shell->setSection(section, QStringLiteral("/"));
    rig.settle();
    section->setFocus();
    const auto keyWithText = [&](int key, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &release);
        rig.clock.advance(std::chrono::milliseconds(4));
    };
    for (QChar c : QStringLiteral("7501")) keyWithText(Qt::Key_0 + (c.unicode() - u'0'), QString(c));
    keyWithText(Qt::Key_Delete, QString(QChar(0x7f)));
    rig.clock.advance(std::chrono::milliseconds(180));  // the stall
    for (QChar c : QStringLiteral("055300075")) keyWithText(Qt::Key_0 + (c.unicode() - u'0'), QString(c));
    keyWithText(Qt::Key_Escape, QStringLiteral("\x1b"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(rig.waitUntil([&] { return !ticket().lines.empty(); }));
    rig.settle();
    EXPECT_EQ(ticket().lines.front().productId, QStringLiteral("p_cola"));
    EXPECT_EQ(rig.scope->read(scanMarkerProvider)->code, QStringLiteral("7501055300075"));
    EXPECT_EQ(sheetsOpen(), 0);
}

}  // namespace
}  // namespace ovra::test
