// The sell page on the screen rig: the keyboard road (type, quantity prefix, codes, arrows, Enter, Delete with
// undo, "+" and "-"), the sheets the road opens (sold out, weight, variants, free amount, shortcuts), and the
// tiles' taps.

#include "sell_fixture.h"

#include "core/state/scan_cells.h"
#include "core/state/scan_lookup.h"
#include "core/state/services_state.h"
#include "core/state/sync_controller.h"
#include "core/async/detach.h"
#include "l10n/app_localizations.h"
#include "core/ticket/ticket_controller.h"
#include "features/sell/sell_actions.h"
#include "features/sell/sell_cells.h"
#include "features/sell/sell_keyboard.h"
#include "features/shortcuts/shortcuts_sheet.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/lists/virtual_view.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

namespace ovra::test {
namespace {
using namespace Qt::StringLiterals;

TicketState ticketOf(ScreenRig &rig) {
    return rig.scope->read(ticketProvider);
}

QStringList linesOf(ScreenRig &rig) {
    QStringList out;
    for (const TicketLine &line : ticketOf(rig).lines) {
        QString text = u"%1 x%2"_s.arg(line.name).arg(line.quantity);
        if (line.variantLabel) text += u" ["_s + *line.variantLabel + u"]"_s;
        if (line.measure) text += u" weighed"_s;
        out << text;
    }
    return out;
}

void clickProduct(SellFixture &f, const QString &id) {
    const ProductList shown = f.page->gridProducts();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].id() == id) {
            const QRectF box = f.page->grid()->productRect(static_cast<int>(i));
            QTest::mouseClick(f.page->grid()->view()->viewport(), Qt::LeftButton, {}, box.center().toPoint());
            f.rig->settle();
            f.rig->finishAnimations();
            return;
        }
    }
    ADD_FAILURE() << "no tile for " << id.toStdString();
}

bool sheetOpen(ScreenRig &rig, const QString &name) {
    return rig.find(name) != nullptr;
}

TEST(SellPage, TypingAQuantityAndACodeAddsThatManyAndClearsTheSearch) {
    SellFixture f;
    f.showPage();
    QLineEdit *search = f.page->searchLine();
    f.rig->type(search, u"3*coca"_s);
    EXPECT_EQ(f.rig->scope->read(searchQueryProvider), u"coca"_s);
    auto *pill = f.rig->find<StatusPill>(u"sell-quantity-pill"_s);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->shownText(), u"×3"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return f.page->gridProducts().size() == 2; }));

    // Two results and no highlight: Enter waits, the text stays.
    f.rig->press(search, Qt::Key_Return);
    f.rig->settle();
    EXPECT_TRUE(ticketOf(*f.rig).isEmpty());
    EXPECT_EQ(search->text(), u"3*coca"_s);

    search->clear();
    f.rig->type(search, u"3*7501"_s);
    f.rig->press(search, Qt::Key_Return);
    ASSERT_TRUE(f.rig->waitUntil([&] { return !ticketOf(*f.rig).isEmpty(); }));
    EXPECT_EQ(linesOf(*f.rig), QStringList{u"Coca-Cola 2 L x3"_s});
    EXPECT_EQ(search->text(), QString());
    EXPECT_EQ(f.rig->scope->read(searchQueryProvider), QString());
}

TEST(SellPage, QuantityEdgesOfTheKeyboardRoad) {
    SellFixture f;
    f.showPage();
    QLineEdit *search = f.page->searchLine();
    auto submit = [&](const QString &text) {
        search->clear();
        f.rig->type(search, text);
        f.rig->press(search, Qt::Key_Return);
        f.rig->settle();
    };
    // A decimal for a unit product is refused and the text stays.
    submit(u"2.5*7501"_s);
    EXPECT_TRUE(ticketOf(*f.rig).isEmpty());
    EXPECT_EQ(search->text(), u"2.5*7501"_s);
    EXPECT_TRUE(f.rig->waitUntil([&] { return f.rig->toasts().join(u"|"_s).contains(u"whole number"_s); }));
    // A decimal for a weighed product is one weighed line, without the weight sheet.
    submit(u"1,5*2001"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return ticketOf(*f.rig).lines.size() == 1; }));
    EXPECT_FALSE(sheetOpen(*f.rig, u"weight-sheet"_s));
    // A variant's code adds that variant without the product sheet; the sold-out question is never asked here.
    submit(u"2*3001L"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return ticketOf(*f.rig).lines.size() == 2; }));
    submit(u"7504"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return ticketOf(*f.rig).lines.size() == 3; }));
    EXPECT_EQ(linesOf(*f.rig),
              (QStringList{u"Queso de freír x1 weighed"_s, u"Camiseta Ovra x2 [L]"_s, u"Ron Barceló x1"_s}));
    // Nothing matches: an error toast, the text stays.
    submit(u"zzzz"_s);
    EXPECT_TRUE(
        f.rig->waitUntil([&] { return f.rig->toasts().join(u"|"_s).contains(u"No product matches “zzzz”"_s); }));
    EXPECT_EQ(search->text(), u"zzzz"_s);
}

TEST(SellPage, AFailedCodeLookupIsSaidAndAddsNothing) {
    ScreenRigOptions options;
    options.overrides.push_back(overrideWithValue(
        productByCodeProvider, ProductCodeLookup([](QString) -> QCoro::Task<std::optional<ProductMatch>> {
            throw std::runtime_error("the catalog could not be read");
            co_return std::nullopt;
        })));
    SellFixture f(std::move(options));
    f.showPage();
    QLineEdit *search = f.page->searchLine();
    f.rig->type(search, u"7501"_s);
    f.rig->press(search, Qt::Key_Return);
    f.rig->settle();
    EXPECT_TRUE(f.rig->waitUntil([&] { return !f.rig->toasts().isEmpty(); })) << "the failure is said";
    EXPECT_TRUE(ticketOf(*f.rig).isEmpty());
    EXPECT_EQ(search->text(), u"7501"_s) << "the code stays to try again";
}

TEST(SellPage, EnterRightAfterAScannerReadOnlyClearsTheSearch) {
    SellFixture f;
    f.showPage();
    QLineEdit *search = f.page->searchLine();
    f.rig->type(search, u"7501"_s);
    f.rig->scope->read(scanMarkerProvider)->mark(u"7501"_s, f.rig->clock.now());
    f.rig->press(search, Qt::Key_Return);
    f.rig->settle();
    EXPECT_TRUE(ticketOf(*f.rig).isEmpty());
    EXPECT_EQ(search->text(), QString());
}

TEST(SellPage, ArrowsEnterDeleteUndoAndPlusMinusWorkTheLastLine) {
    SellFixture f;
    f.showPage();
    QWidget *view = f.page->grid()->view();
    view->setFocus();
    // Typing with the focus elsewhere goes to the search.
    f.rig->type(view, u"a"_s);
    EXPECT_EQ(f.page->searchLine()->text(), u"a"_s);
    EXPECT_TRUE(f.page->searchLine()->hasFocus());
    f.rig->press(Qt::Key_Escape);  // clears the search and leaves the field
    EXPECT_EQ(f.page->searchLine()->text(), QString());
    EXPECT_FALSE(f.page->searchLine()->hasFocus());

    view->setFocus();
    f.rig->press(view, Qt::Key_Down);
    EXPECT_EQ(f.rig->scope->read(gridHighlightProvider), 0);
    f.rig->press(view, Qt::Key_Right);
    f.rig->press(view, Qt::Key_Right);
    EXPECT_EQ(f.rig->scope->read(gridHighlightProvider), 2);
    const QString second = f.page->gridProducts()[2].name().toString();
    EXPECT_EQ(second, u"Coca-Cola 2 L"_s);
    f.rig->press(view, Qt::Key_Return);
    ASSERT_TRUE(f.rig->waitUntil([&] { return !ticketOf(*f.rig).isEmpty(); }));
    EXPECT_EQ(linesOf(*f.rig), QStringList{second + u" x1"_s});
    EXPECT_EQ(f.rig->scope->read(gridHighlightProvider), 2);  // the highlight stays

    f.rig->type(view, u"+"_s);
    EXPECT_EQ(ticketOf(*f.rig).lines.back().quantity, 2);
    f.rig->type(view, u"-"_s);
    EXPECT_EQ(ticketOf(*f.rig).lines.back().quantity, 1);

    f.rig->press(view, Qt::Key_Delete);
    EXPECT_TRUE(ticketOf(*f.rig).isEmpty());
    auto toasts = f.rig->findAll<ovra::detail::AppToastView>(u"app-toast"_s);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.front()->message(), u"Removed · "_s + second);
    ASSERT_NE(toasts.front()->actionButton(), nullptr);
    f.rig->click(toasts.front()->actionButton());
    EXPECT_EQ(linesOf(*f.rig), QStringList{second + u" x1"_s});

    // "-" on a line of 1 removes it, with undo.
    f.rig->type(view, u"-"_s);
    EXPECT_TRUE(ticketOf(*f.rig).isEmpty());
    ASSERT_TRUE(ticketOf(*f.rig).removed.has_value());
}

TEST(SellPage, ShortcutsSheetListsBothSectionsAndSilencesTheKeyboard) {
    SellFixture f;
    f.showPage();
    f.rig->press(f.page->grid()->view(), Qt::Key_F1);
    f.rig->finishAnimations();
    ASSERT_TRUE(sheetOpen(*f.rig, u"shortcuts-sheet"_s));
    EXPECT_EQ(f.rig->findAll(u"shortcut-row"_s).size(), 21);
    auto *title = f.rig->find<AppText>(u"shortcuts-title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"Keyboard shortcuts"_s);
    // While the sheet is open no sell key fires: typing does not reach the search.
    f.rig->type(f.rig->navigator.get(), u"x"_s);
    EXPECT_EQ(f.page->searchLine()->text(), QString());
    f.rig->click(u"shortcuts-back"_s);
    f.rig->finishAnimations();
    EXPECT_FALSE(sheetOpen(*f.rig, u"shortcuts-sheet"_s));
}

TEST(ShortcutsSheet, SectionOrderFollowsWhereItOpened) {
    const auto en = lookupAppLocalizations(u"en"_s);
    const auto es = lookupAppLocalizations(u"es"_s);
    const auto sell = shortcutSections(*en, ShortcutsContext::sell);
    ASSERT_EQ(sell.size(), 2u);
    EXPECT_EQ(QString::fromUtf16(sell[0].title.en), u"Sell"_s);
    EXPECT_EQ(sell[0].rows.size(), 14u);
    EXPECT_EQ(sell[1].rows.size(), 7u);
    // The keys read as the keyboard of the language prints them, and the modifier as Linux keyboards say it.
    EXPECT_EQ(sell[0].rows[6].keys, QStringList{u"Del"_s});
    EXPECT_EQ(sell[0].rows[2].keys, QStringList{u"Enter"_s});
    EXPECT_EQ(sell[0].rows[11].keys, (QStringList{u"F9"_s, u"Ctrl Enter"_s}));
    EXPECT_EQ(sell[0].rows[5].keys, (QStringList{u"+"_s, u"\u2212"_s}));
    EXPECT_EQ(sell[0].rows[1].keys[1], u"Ctrl K"_s);
    const auto spanish = shortcutSections(*es, ShortcutsContext::sell);
    EXPECT_EQ(spanish[0].rows[6].keys, QStringList{u"Supr"_s});
    EXPECT_EQ(spanish[0].rows[11].keys, (QStringList{u"F9"_s, u"Ctrl Intro"_s}));
    EXPECT_EQ(spanish[1].rows[2].keys, (QStringList{u"Intro"_s, u"F9"_s}));
    const auto charge = shortcutSections(*en, ShortcutsContext::charge);
    EXPECT_EQ(QString::fromUtf16(charge[0].title.en), u"Charge"_s);
    EXPECT_TRUE(charge[0].first);
}

TEST(SellPage, TilesAskForSoldOutWeightAndVariants) {
    SellFixture f;
    f.showPage();
    // Sold out: "Cancel" adds nothing.
    clickProduct(f, u"rum"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return f.rig->find(u"confirm-sheet-cancel"_s) != nullptr; }));
    f.rig->click(u"confirm-sheet-cancel"_s);
    f.rig->finishAnimations();
    EXPECT_TRUE(ticketOf(*f.rig).isEmpty());

    // Weighed: the weight sheet with three decimals at most.
    clickProduct(f, u"cheese"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return sheetOpen(*f.rig, u"weight-sheet"_s); }));
    for (const QString &key : {u"1"_s, u"."_s, u"2"_s, u"5"_s, u"0"_s, u"7"_s})
        f.rig->click(f.rig->findAll<AmountKeypad>().front()->keyButton(key));
    EXPECT_EQ(f.rig->find<AppText>(u"weight-sheet-amount"_s)->text(), u"1.250 lb"_s);
    EXPECT_EQ(f.rig->find<AppText>(u"weight-sheet-total"_s)->text(), u"RD$231.25"_s);
    f.rig->click(u"weight-sheet-add"_s);
    f.rig->finishAnimations();
    ASSERT_EQ(ticketOf(*f.rig).lines.size(), 1u);
    EXPECT_EQ(ticketOf(*f.rig).lines[0].unitPriceMinor, 23125);

    // The keyboard types the weight too, Enter adds it.
    clickProduct(f, u"cheese"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return sheetOpen(*f.rig, u"weight-sheet"_s); }));
    f.rig->type(f.rig->focused(), u"0,5"_s);
    EXPECT_EQ(f.rig->find<AppText>(u"weight-sheet-amount"_s)->text(), u"0.500 lb"_s);
    f.rig->press(Qt::Key_Return);
    f.rig->finishAnimations();
    ASSERT_EQ(ticketOf(*f.rig).lines.size(), 2u);
    EXPECT_EQ(ticketOf(*f.rig).lines[1].unitPriceMinor, 9250);
    f.rig->scope->read(ticketProvider.notifier())->remove(ticketOf(*f.rig).lines[1].key);

    // Variants: the sheet opens on the first variant with stock or unknown stock (M), quantity 3 and a note.
    clickProduct(f, u"shirt"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return sheetOpen(*f.rig, u"product-sheet"_s); }));
    auto *stepper = f.rig->find<Stepper2>(u"product-sheet-quantity"_s);
    ASSERT_NE(stepper, nullptr);
    f.rig->click(stepper->plusButton());
    f.rig->click(stepper->plusButton());
    f.rig->type(f.rig->find<PosTextField>(u"product-sheet-note"_s)->lineEdit(), u" sin etiqueta "_s);
    EXPECT_EQ(f.rig->find<AppButton>(u"product-sheet-add"_s)->text(), u"Add · RD$2,400.00"_s);
    EXPECT_NE(f.rig->find(u"product-sheet-authorize"_s), nullptr);  // no price right: locked
    f.rig->click(u"product-sheet-add"_s);
    f.rig->finishAnimations();
    EXPECT_EQ(linesOf(*f.rig), (QStringList{u"Queso de freír x1 weighed"_s, u"Camiseta Ovra x3 [M]"_s}));
    EXPECT_EQ(ticketOf(*f.rig).lines.back().note, u"sin etiqueta"_s);
}

// On a laptop's window every key of a keypad sheet (the weight, the free amount) shows whole with nothing scrolled:
// what is typed stands over the keypad where the window is tall enough, and beside it where it is not (the smallest
// window). Typed digits still work the sheet.
struct KeypadSheetWindow {
    QSize size;
    bool weightBeside;  // the weight stands beside its keypad
    bool amountBeside;  // the free amount's parts stand beside its keypad
};

class KeypadSheetFits : public ::testing::TestWithParam<KeypadSheetWindow> {
protected:
    void SetUp() override {
        f.rig->navigator->resize(GetParam().size);
        f.showPage();
    }
    // The sheet shows every key whole and where its `typed` part stands as the window's size asks.
    void expectWhole(const QString &sheetName, const QString &keypadName, const QString &typedName, bool beside) {
        ASSERT_TRUE(f.rig->waitUntil([&] { return sheetOpen(*f.rig, sheetName); }));
        f.rig->finishAnimations();
        f.rig->settle();
        auto *sheet = f.rig->find<AppSheet>(sheetName);
        ASSERT_NE(sheet, nullptr);
        auto *scroll = sheet->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing to scroll";
        QWidget *viewport = scroll->viewport();
        const QRect onWindow(sheet->mapTo(f.rig->navigator.get(), QPoint(0, 0)), sheet->size());
        EXPECT_TRUE(f.rig->navigator->rect().contains(onWindow));
        auto *pad = f.rig->find<AmountKeypad>(keypadName);
        ASSERT_NE(pad, nullptr);
        for (const QString &key : {u"1"_s, u"3"_s, u"."_s, u"back"_s}) {  // the first row and the last
            QAbstractButton *button = pad->keyButton(key);
            ASSERT_NE(button, nullptr) << key.toStdString();
            const QRect inViewport(button->mapTo(viewport, QPoint(0, 0)), button->size());
            EXPECT_TRUE(viewport->rect().contains(inViewport)) << key.toStdString();
            EXPECT_EQ(button->height(), pad->keyHeight()) << key.toStdString();
        }
        QWidget *typed = f.rig->find(typedName);
        const QRect typedBox(typed->mapTo(sheet, QPoint(0, 0)), typed->size());
        const QRect padBox(pad->mapTo(sheet, QPoint(0, 0)), pad->size());
        EXPECT_EQ(typedBox.right() < padBox.left(), beside);
        EXPECT_EQ(typedBox.bottom() < padBox.top(), !beside);
    }

    SellFixture f;
};

TEST_P(KeypadSheetFits, TheWeightSheet) {
    clickProduct(f, u"cheese"_s);
    expectWhole(u"weight-sheet"_s, u"weight-sheet-keypad"_s, u"weight-sheet-amount"_s, GetParam().weightBeside);
    f.rig->type(f.rig->focused(), u"1,2"_s);
    f.rig->click(f.rig->find<AmountKeypad>(u"weight-sheet-keypad"_s)->keyButton(u"5"_s));
    EXPECT_EQ(f.rig->find<AppText>(u"weight-sheet-amount"_s)->text(), u"1.250 lb"_s);
    f.rig->press(Qt::Key_Return);
    f.rig->finishAnimations();
    ASSERT_EQ(ticketOf(*f.rig).lines.size(), 1u);
    EXPECT_EQ(ticketOf(*f.rig).lines[0].unitPriceMinor, 23125);
}

TEST_P(KeypadSheetFits, TheFreeAmountSheet) {
    const QRectF first = f.page->grid()->fixedRect(0);
    QTest::mouseClick(f.page->grid()->view()->viewport(), Qt::LeftButton, {}, first.center().toPoint());
    expectWhole(u"free-amount-sheet"_s, u"free-amount-keypad"_s, u"free-amount-concept"_s, GetParam().amountBeside);
    QTest::keyClick(QApplication::focusWidget(), '4');
    f.rig->click(f.rig->find<AmountKeypad>(u"free-amount-keypad"_s)->keyButton(u"0"_s));
    EXPECT_EQ(f.rig->find<AppButton>(u"free-amount-add"_s)->text(), u"Add RD$40.00"_s);
    f.rig->press(Qt::Key_Return);
    f.rig->finishAnimations();
    ASSERT_EQ(ticketOf(*f.rig).lines.size(), 1u);
    EXPECT_EQ(ticketOf(*f.rig).lines[0].unitPriceMinor, 4000);
}

INSTANTIATE_TEST_SUITE_P(Windows, KeypadSheetFits,
                         ::testing::Values(KeypadSheetWindow{QSize(1366, 768), false, true},
                                           KeypadSheetWindow{QSize(1024, 680), true, true},
                                           KeypadSheetWindow{QSize(1920, 1080), false, false}),
                         [](const auto &info) {
                             return std::to_string(info.param.size.width()) + "x" +
                                    std::to_string(info.param.size.height());
                         });

TEST(SellPage, AskingToChangeAPriceNamesTheProductAndItsPriceForTheSupervisor) {
    SellFixture f;
    f.showPage();
    clickProduct(f, u"shirt"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return sheetOpen(*f.rig, u"product-sheet"_s); }));
    f.rig->click(u"product-sheet-authorize"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return f.rig->find<AppText>(u"approval-detail"_s) != nullptr; }));
    EXPECT_EQ(f.rig->find<AppText>(u"approval-detail"_s)->text(), u"Camiseta Ovra · current price RD$800.00"_s);
}

TEST(SellPage, FreeAmountTileAddsAFreeLine) {
    SellFixture f;
    f.showPage();
    const QRectF first = f.page->grid()->fixedRect(0);
    QTest::mouseClick(f.page->grid()->view()->viewport(), Qt::LeftButton, {}, first.center().toPoint());
    f.rig->finishAnimations();
    ASSERT_TRUE(f.rig->waitUntil([&] { return sheetOpen(*f.rig, u"free-amount-sheet"_s); }));
    auto *add = f.rig->find<AppButton>(u"free-amount-add"_s);
    EXPECT_FALSE(add->isEnabled());
    for (const QString &key : {u"1"_s, u"5"_s, u"0"_s, u"."_s, u"5"_s, u"0"_s, u"9"_s})
        f.rig->click(f.rig->findAll<AmountKeypad>().front()->keyButton(key));
    EXPECT_EQ(add->text(), u"Add RD$150.50"_s);
    f.rig->click(add);
    f.rig->finishAnimations();
    ASSERT_EQ(ticketOf(*f.rig).lines.size(), 1u);
    EXPECT_EQ(ticketOf(*f.rig).lines[0].name, u"Free sale"_s);
    EXPECT_EQ(ticketOf(*f.rig).lines[0].unitPriceMinor, 15050);
}

// On a desktop till the keyboard types the free amount: digits and the comma into the amount, letters and digits
// into the concept while it has the focus, Backspace, and Enter adds.
TEST(SellPage, TheKeyboardTypesTheFreeAmountAndEnterAddsIt) {
    SellFixture f;
    f.showPage();
    const QRectF first = f.page->grid()->fixedRect(0);
    QTest::mouseClick(f.page->grid()->view()->viewport(), Qt::LeftButton, {}, first.center().toPoint());
    f.rig->finishAnimations();
    ASSERT_TRUE(f.rig->waitUntil([&] { return sheetOpen(*f.rig, u"free-amount-sheet"_s); }));
    const auto typeKeys = [&](const QString &text) {
        for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        f.rig->settle();
    };
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    typeKeys(u"75,259"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    f.rig->settle();
    EXPECT_EQ(f.rig->find<AppButton>(u"free-amount-add"_s)->text(), u"Add RD$75.20"_s);
    auto *conceptField = f.rig->find<PosTextField>(u"free-amount-concept"_s);
    conceptField->lineEdit()->setFocus();
    typeKeys(u"Hielo 2"_s);
    EXPECT_EQ(conceptField->text(), u"Hielo 2"_s);
    SheetRoute::of(conceptField)->setFocus();  // out of the field
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    f.rig->finishAnimations();
    ASSERT_EQ(ticketOf(*f.rig).lines.size(), 1u);
    EXPECT_EQ(ticketOf(*f.rig).lines[0].name, u"Hielo 2"_s);
    EXPECT_EQ(ticketOf(*f.rig).lines[0].unitPriceMinor, 7520);
    EXPECT_EQ(f.page->searchLine()->text(), QString());  // nothing went to the search behind the sheet
}

// A ticket put on hold adds the "On hold (1)" tile among the fixed ones; the products stay where they were, at
// both window widths.
TEST(SellPage, TheOnHoldTileMovesNoProduct) {
    for (const QSize size : {QSize(1366, 860), QSize(1024, 680)}) {
        SellFixture f({.size = size});
        f.showPage();
        f.rig->settle();
        // The grid's page in its stack is laid out by a queued layout pass, which a busy machine may run late.
        ASSERT_TRUE(f.rig->waitUntil([&] { return f.page->grid()->columns() >= 3; })) << size.width();
        const int columns = f.page->grid()->columns();
        const QRectF before = f.page->grid()->productRect(0);
        const QRectF fixedFirst = f.page->grid()->fixedRect(0);
        EXPECT_GT(before.top(), fixedFirst.bottom());  // the products begin on the row after the fixed tiles
        ovra::test::waitFor(f.db->parkSale(u"parked-1"_s, Json::object(), std::nullopt));
        ASSERT_TRUE(f.rig->waitUntil([&] { return f.rig->scope->read(parkedCountProvider).value() == 1; }));
        f.rig->settle();
        EXPECT_EQ(f.page->grid()->view()->count(), columns + int(f.page->gridProducts().size()));
        EXPECT_EQ(f.page->grid()->productRect(0), before) << size.width();
        // A click on the product's place still adds that product.
        clickProduct(f, f.page->gridProducts().front().id().toString());
        EXPECT_EQ(ticketOf(*f.rig).lines.size(), 1u);
    }
}

// Services are on but none is active yet: the services view says so under the appointments tile.
TEST(SellPage, TheServicesViewWithoutAServiceSaysNoServicesYet) {
    SellFixture f({.language = u"es"_s,
                   .overrides = {overrideWithValue(servicesOnProvider, true),
                                 overrideWith(servicesCatalogProvider, [](Ref &) -> QCoro::Task<ServicesCatalog> {
                                     co_return ServicesCatalog{};
                                 })}});
    f.showPage();
    f.rig->click(u"chip-services"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return f.rig->find(u"sell-no-services"_s) != nullptr; }));
    auto *empty = f.rig->find<EmptyState>(u"sell-no-services"_s);
    EXPECT_EQ(empty->titleText()->text(), u"Todavía no hay servicios"_s);
    EXPECT_EQ(empty->messageText()->text(),
              u"Crea el corte, la barba y lo que ofreces para cobrarlos desde la caja."_s);
    // Back to the products: the grid, and no word about services.
    f.rig->click(u"chip-all"_s);
    EXPECT_EQ(f.rig->find(u"sell-no-services"_s), nullptr);
}

TEST(SellPage, FavouritesAndCategoriesResetTheHighlight) {
    SellFixture f;
    f.showPage();
    f.page->grid()->view()->setFocus();
    f.rig->press(f.page->grid()->view(), Qt::Key_Down);
    ASSERT_EQ(f.rig->scope->read(gridHighlightProvider), 0);
    f.rig->click(u"chip-cat_deli"_s);
    EXPECT_EQ(f.rig->scope->read(gridHighlightProvider), std::nullopt);
    ASSERT_TRUE(f.rig->waitUntil([&] { return f.page->gridProducts().size() == 1; }));
    f.rig->click(u"chip-all"_s);
    // Favourites with no sales: the fixed tiles and "Nothing found".
    const int favourites = static_cast<int>(f.page->grid()->data().fixed.size()) - 1;
    QTest::mouseClick(f.page->grid()->view()->viewport(), Qt::LeftButton, {},
                      f.page->grid()->fixedRect(favourites).center().toPoint());
    f.rig->settle();
    EXPECT_TRUE(f.page->favoritesShown());
    ASSERT_TRUE(f.rig->waitUntil([&] { return f.rig->find(u"sell-nothing-found"_s) != nullptr; }));
}

}  // namespace
}  // namespace ovra::test

namespace ovra::test {
namespace {

TEST(SellPage, AProductSheetAnswerAddsItsQuantityNoteOverrideAndApproval) {
    SellFixture f;
    f.showPage();
    const CatalogProduct shirt = sellCatalog().products[5];
    Approval approval;
    approval.approvalToken = u"tok-1"_s;
    approval.approvedById = u"emp_manager"_s;
    approval.actions = {u"price_override"_s};
    applyChoice(f.rig->context(), shirt,
                ProductChoice{.variant = shirt.variants[2],
                              .quantity = 3,
                              .note = u"regalo"_s,
                              .priceOverrideMinor = 70000,
                              .approval = approval});
    const TicketState ticket = ticketOf(*f.rig);
    ASSERT_EQ(ticket.lines.size(), 1u);
    EXPECT_EQ(ticket.lines[0].quantity, 3);
    EXPECT_EQ(ticket.lines[0].variantId, u"shirt_l"_s);
    EXPECT_EQ(ticket.lines[0].note, u"regalo"_s);
    EXPECT_EQ(ticket.lines[0].priceOverrideMinor, 70000);
    ASSERT_TRUE(ticket.approvals.contains(u"price_override"_s));
    EXPECT_EQ(ticket.approvals.at(u"price_override"_s).approvalToken, u"tok-1"_s);
}

TEST(SellPage, AScannerReadTypedIntoTheSearchIsClearedWhenItIsReported) {
    SellFixture f;
    f.showPage();
    f.rig->type(f.page->searchLine(), u"7460001"_s);
    f.rig->scope->read(scanMarkerProvider)->mark(u"7460001"_s, f.rig->clock.now());
    f.rig->scope->set(scanCountProvider, f.rig->scope->read(scanCountProvider) + 1);
    f.rig->settle();
    EXPECT_EQ(f.page->searchLine()->text(), QString());
}

TEST(SellPage, LeftAndRightMoveTheCaretInATypedSearch) {
    SellFixture f;
    f.showPage();
    QLineEdit *search = f.page->searchLine();
    f.rig->type(search, u"coca"_s);
    f.rig->press(search, Qt::Key_Left);
    EXPECT_EQ(search->cursorPosition(), 3);
    EXPECT_EQ(f.rig->scope->read(gridHighlightProvider), std::nullopt);
    f.rig->press(search, Qt::Key_Down);  // up and down always move the highlight
    EXPECT_EQ(f.rig->scope->read(gridHighlightProvider), 0);
}

TEST(SellPage, NarrowWindowsShowTheTicketBarWithTheItemCount) {
    SellFixture f({.size = QSize(760, 980)});
    f.showPage();
    auto *bar = f.rig->find<QAbstractButton>(u"sell-ticket-bar"_s);
    EXPECT_EQ(bar, nullptr);  // an empty ticket hides it
    auto ticket = f.rig->scope->read(ticketProvider.notifier());
    ticket->addProductWith(sellCatalog().products[0], std::nullopt, 2);
    f.rig->settle();
    bar = f.rig->find<QAbstractButton>(u"sell-ticket-bar"_s);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->text().startsWith(u"2 items · Charge "_s)) << bar->text().toStdString();
    ticket->clear();
    ticket->addWeighed(sellCatalog().products[3], 1.5);
    f.rig->settle();
    EXPECT_TRUE(bar->text().startsWith(u"1 item · Charge "_s)) << bar->text().toStdString();
    EXPECT_EQ(f.rig->find(u"sell-ticket-column"_s), nullptr);
}

TEST(SellPage, TheCameraButtonBesideTheSearchOpensTheScanner) {
    SellFixture f({.language = u"es"_s});
    f.showPage();
    QWidget *camera = f.rig->find(u"sell-camera"_s);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->toolTip(), u"Escanear con la cámara"_s);
    f.rig->click(camera);
    EXPECT_EQ(f.rig->nav.log(), QStringList{u"push /scan"_s});
}

// A catalog refresh held by the server: the page says the catalog is loading, over the products it already has (which
// stay on the grid), or in the empty state of a register that has none yet, and stops saying it once the refresh ends.
TEST(SellPage, SaysTheCatalogIsLoadingWhileARefreshRuns) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no catalog yet" : "a catalog on the device");
        // The server holds the catalog answers: that of the refresh the register makes by itself once paired and that
        // of the one asked for here when it made none yet (on a busy machine its own may still come after).
        ScreenRigOptions options{.paired = true};
        options.seed = [](FakeApi &api) { api.failNext(FakeFault::hang().on(u"GET"_s, u"/pos/catalog"_s), 2); };
        SellFixture f(std::move(options), empty ? CatalogDelta{} : sellCatalog());
        f.page = f.rig->show(new SellPage(f.rig->context()));
        ASSERT_TRUE(f.rig->waitUntil([&] { return f.rig->scope->read(authProvider).phase == AuthPhase::roster; }));
        f.rig->settle();
        auto sync = f.rig->scope->read(syncControllerProvider.notifier());
        if (!sync->state().catalogLoading) detach(sync->refreshCatalog(true), u"catalog refresh"_s);
        ASSERT_TRUE(f.rig->waitUntil([&] { return sync->state().catalogLoading; }));
        f.rig->settle();
        if (empty) {
            auto *state = f.rig->find<EmptyState>(u"sell-catalog-empty"_s);
            ASSERT_NE(state, nullptr);
            EXPECT_EQ(state->titleText()->text(), u"Downloading your catalog"_s);
            EXPECT_EQ(f.rig->find(u"sell-catalog-retry"_s), nullptr);
            EXPECT_EQ(f.rig->find(u"sell-catalog-loading"_s), nullptr);
        } else {
            auto *line = f.rig->find<AppText>(u"sell-catalog-loading"_s);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text(), u"Updating the catalog…"_s);
            EXPECT_FALSE(f.page->gridProducts().empty());  // still there to sell
        }

        // The held request has reached the server (the refresh says it is loading before it asks).
        ASSERT_TRUE(f.rig->waitUntil([&] {
            const auto &sent = f.rig->api.requests();
            return std::any_of(sent.begin(), sent.end(),
                               [](const FakeRequest &r) { return r.path == u"/pos/catalog"_s; });
        }));
        f.rig->api.clearFaults();  // a refresh asking from now on is answered
        f.rig->api.dropHungConnections();
        ASSERT_TRUE(f.rig->waitUntil([&] { return !sync->state().catalogLoading; }));
        f.rig->settle();
        EXPECT_EQ(f.rig->find(u"sell-catalog-loading"_s), nullptr);
        if (auto *state = f.rig->find<EmptyState>(u"sell-catalog-empty"_s)) {
            EXPECT_EQ(state->titleText()->text(), u"Connect to download your catalog"_s);
            EXPECT_NE(f.rig->find(u"sell-catalog-retry"_s), nullptr);
        }
    }
}

}  // namespace
}  // namespace ovra::test
