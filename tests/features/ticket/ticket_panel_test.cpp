// The ticket panel on the screen rig: lines with their stepper, removal and undo, the line editor with a
// discount, the ticket discount and its approval rule, the coupon, the menu, and putting a ticket on hold and
// taking it up again from the "Sales on hold" sheet.

#include "features/ticket/ticket_panel.h"

#include "features/staff_pick/staff_picker.h"
#include "features/customers_sheet/customer_tile.h"
#include "features/ticket/ticket_sheets.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"
#include "ticket_fixture.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/pill_row.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/pos_menu.h"
#include "widgets/overlay/run_action.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// What a tap on a tile does.
QCoro::Task<> editAndApply(QWidget *panel, ScreenContext context, TicketLine line) {
    // The line arrives by value, so its key lives in the coroutine's frame and is still valid
    // after the wait, even if the ticket's own lines have changed while the editor was open.
    auto editor = showLineEditor(panel, context, line);
    const auto edit = co_await std::move(editor);
    // An empty result means the editor closed with nothing to apply, and the ticket stays as it
    // is. The line is found again by its key, not its position, because lines may have moved in
    // the meantime.
    if (edit) applyLineEdit(*context.read(ticketProvider.notifier()), line.key, *edit);
}

// Joins the store and session cells with a screen rig, so a test can change the ticket through its
// notifier and look at the widgets that follow. State reads show a change at once, while widget
// reads often need waitUntil, because the panel rebuilds later.
struct PanelRig {
    explicit PanelRig(const QString &language = u"en"_s, bool servicesOn = false, StaffDefaults staff = {})
        : rig({.language = language, .overrides = cells.overrides(servicesOn, std::move(staff))}) {}

    // Returns the panel even when the catalog never loads. A gtest ASSERT needs a function that
    // returns void, so the wait here is an EXPECT that records the failure and lets the test go
    // on.
    TicketPanel *show() {
        auto *panel = rig.show(new TicketPanel(rig.context()));
        rig.finishAnimations();
        // The catalog the stock notices read has loaded (no load is left running when the test ends).
        EXPECT_TRUE(rig.waitUntil([&] { return rig.scope->read(catalogProvider).hasValue(); }));
        return panel;
    }
    std::shared_ptr<TicketNotifier> ticket() { return rig.scope->read(ticketProvider.notifier()); }
    // Gives a reference into the ticket's present lines, and at() throws when the index is out of
    // range. After a removal the same index means another line, so tests copy the key first and
    // find the tile by that.
    const TicketLine &line(int i) { return ticket()->state().lines.at(static_cast<std::size_t>(i)); }
    // Looks the tile up anew on each call, because a changed line gets a new widget. The result is
    // null when the line has no tile.
    QWidget *tile(const QString &key) { return rig.find(u"ticket-line-"_s + key); }
    // A missing label reads as an empty string, so waitUntil can poll for a text before its widget
    // exists, without a null access.
    QString text(const QString &name) {
        auto *t = rig.find<AppText>(name);
        return t ? t->text() : QString();
    }
    // Runs a sheet opener as the panel would, without waiting for it.
    template <typename Open>
    void open(QWidget *panel, Open opener) {
        // The opener is a plain lambda that hands back a coroutine's task. Its captures are read
        // when it is called, and arguments taken by value, such as the line in editAndApply, are
        // then kept by the coroutine itself.
        startAction(panel, [opener] { return opener(); });
        rig.settle();
        rig.finishAnimations();
    }
    // Looks at the top route alone: with a menu on top, or no route at all, the cast gives null
    // and the answer is false.
    bool sheetOpen() { return qobject_cast<SheetRoute *>(rig.navigator->topRoute()) != nullptr; }
    // Replaces the whole session context, so the set given is the full set of rights and not an
    // addition: passing {} also takes away pos.discount. The employee and the 10 % limit stay the
    // same.
    void setPermissions(std::set<QString> permissions) {
        cells.session->setState(PosContextValue::data(cashierContext(std::move(permissions))));
        rig.settle();
    }

    // Must stay declared before rig: members are built in this order, and rig's initializer calls
    // cells.overrides(). Destruction runs the other way, so the rig goes while the database and
    // its temporary folder still exist.
    TicketCells cells;
    ScreenRig rig;
};

TEST(TicketPanel, EmptyTicketShowsTheStartStateAndOnlyTheCouponInTheMenu) {
    PanelRig p;
    p.show();
    EXPECT_EQ(p.text(u"ticket-total"_s), u"RD$0.00"_s);
    EXPECT_FALSE(p.rig.find<AppButton>(u"ticket-charge"_s)->isEnabled());
    EXPECT_EQ(p.text(u"ticket-customer-name"_s), u"Final consumer"_s);
    p.rig.click(u"ticket-menu"_s);
    auto *menu = qobject_cast<ovra::detail::PosMenuRoute *>(p.rig.navigator->topRoute());
    ASSERT_NE(menu, nullptr);
    // The four flags follow the menu's own order: hold, ticket discount, coupon, then a fourth
    // entry. Later tests click entries 0 and 1 by position, so a reordered menu breaks them as
    // well as this check.
    std::vector<bool> enabled;
    for (const auto &e : menu->all()) enabled.push_back(e.enabled);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, false}));
    // The menu has to leave the top of the navigator before the test goes on to the customer row.
    QTest::keyClick(menu, Qt::Key_Escape);
    p.rig.settle();

    PosCustomer customer{.id = u"c1"_s, .name = u"María Fernández"_s, .taxId = u"001-1234567-8"_s};
    // A balance of 125000 minor units reads as RD$1,250.00. The overdue part is a single minor
    // unit, and the pill is still expected in the warning tone.
    customer.credit = CreditAccountRow{.balanceMinor = 125000, .overdueMinor = 1};
    p.ticket()->setCustomer(customer);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.text(u"ticket-customer-name"_s) == u"María Fernández"_s; }));
    QStringList pills;
    // Pills that exist but are hidden are left out, so the list holds what a cashier would see.
    // isVisibleTo asks about visibility relative to the navigator and does not depend on the
    // navigator itself being on screen.
    for (auto *pill : p.rig.find(u"ticket-customer"_s)->findChildren<StatusPill *>())
        if (pill->isVisibleTo(p.rig.navigator.get()))
            pills << pill->shownText() + u"/"_s + QString::number(int(pill->tone()));
    EXPECT_EQ(pills, QStringList{u"OWES RD$1,250.00/"_s + QString::number(int(StatusTone::warning))});
}

TEST(TicketPanel, StepperRemoveAndUndoChangeTheLinesAndTotals) {
    PanelRig p(u"es"_s);
    fillTicket(*p.rig.scope);
    p.show();
    EXPECT_EQ(p.text(u"ticket-total"_s), u"RD$280.00"_s);
    auto *charge = p.rig.find<AppButton>(u"ticket-charge"_s);
    EXPECT_TRUE(charge->isEnabled());
    EXPECT_EQ(charge->text(), u"Cobrar RD$280.00"_s);

    // Copied before the stepper is used, because the key must outlast the change to the lines.
    const QString rice = p.line(0).key;
    auto *stepper = p.tile(rice)->findChild<Stepper2 *>();
    ASSERT_NE(stepper, nullptr);
    p.rig.click(stepper->plusButton());
    EXPECT_EQ(p.line(0).quantity, 3);
    // Rice goes from 2 to 3 at 50.00 each, so 280.00 becomes 330.00. The quantity above was read
    // straight from the state, but the label has to be waited for.
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.text(u"ticket-total"_s) == u"RD$330.00"_s; }));

    const QString oil = p.line(1).key;
    p.rig.click(p.tile(oil)->findChild<AppButton *>(u"ticket-line-remove"_s));
    // The line leaves the ticket at once and undo puts it back; removal does not wait for the bar
    // to close.
    EXPECT_EQ(p.ticket()->state().lines.size(), 2u);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.rig.find(u"ticket-undo"_s) != nullptr; }));
    EXPECT_EQ(p.rig.find(u"ticket-undo"_s)->findChild<AppText *>()->text(), u"Quitado · Aceite de soya"_s);
    p.rig.click(u"ticket-undo-button"_s);
    ASSERT_EQ(p.ticket()->state().lines.size(), 3u);
    EXPECT_EQ(p.line(1).key, oil);  // back in its place
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.rig.find(u"ticket-undo"_s) == nullptr; }));

    // "−" at 1 removes the line too, and the bar goes by itself after four seconds.
    const QString coffee = p.line(2).key;
    p.rig.click(p.tile(coffee)->findChild<Stepper2 *>()->minusButton());
    EXPECT_EQ(p.ticket()->state().lines.size(), 2u);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.rig.find(u"ticket-undo"_s) != nullptr; }));
    // The rig's clock is moved just past the four seconds, so the bar's timeout is reached without
    // really waiting. The remembered line must go together with the bar, or an undo would still be
    // possible with no button for it.
    p.rig.clock.advance(std::chrono::milliseconds(4100));
    p.rig.settle();
    EXPECT_FALSE(p.ticket()->state().removed.has_value());
    EXPECT_EQ(p.rig.find(u"ticket-undo"_s), nullptr);
}

TEST(TicketPanel, ALineAddedKeepsTheTilesAboveItAndAChangedLineIsMadeAgainInItsPlace) {
    PanelRig p;
    fillTicket(*p.rig.scope);
    p.show();
    const QString rice = p.line(0).key;
    const QString oil = p.line(1).key;
    const QString coffee = p.line(2).key;
    // A QPointer turns null when its widget is destroyed. With a raw pointer, a new tile placed at
    // the old one's address would look like the same tile, and the checks below could not tell
    // kept from remade.
    const QPointer<QWidget> riceTile = p.tile(rice);
    const QPointer<QWidget> oilTile = p.tile(oil);
    const QPointer<QWidget> coffeeTile = p.tile(coffee);
    // All three must exist at the start, otherwise the comparisons below could pass by matching
    // null with null.
    ASSERT_TRUE(riceTile && oilTile && coffeeTile);

    p.ticket()->addFree(u"Pan sobao"_s, 4500, true);
    const QString bread = p.line(3).key;
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.tile(bread) != nullptr; }));
    EXPECT_EQ(p.tile(rice), riceTile.data());
    EXPECT_EQ(p.tile(oil), oilTile.data());
    EXPECT_EQ(p.tile(coffee), coffeeTile.data());

    // A new quantity on the second line: that tile and the ones under it are made again, the first stays.
    p.ticket()->setQuantity(oil, 5);
    // Waits for a tile that is both present and new: during the rebuild there may be none, and
    // before it the old one is still found.
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.tile(oil) != nullptr && p.tile(oil) != oilTile.data(); }));
    EXPECT_EQ(p.tile(rice), riceTile.data());
    EXPECT_EQ(p.tile(oil)->findChild<Stepper2 *>()->value(), 5);
    p.rig.settle();
    // Every line once, in the ticket's order.
    int above = -1;
    // The running position starts at -1 so that a first tile at y = 0 passes. y() is measured from
    // the parent, so the order check counts on the tiles sharing one parent.
    for (const QString &key : {rice, oil, coffee, bread}) {
        EXPECT_EQ(p.rig.findAll(u"ticket-line-"_s + key).size(), 1) << key.toStdString();
        QWidget *tile = p.tile(key);
        EXPECT_TRUE(tile->isVisible());
        EXPECT_GT(tile->y(), above);
        above = tile->y();
    }

    // Emptied, the ticket shows its start state; the next line is a tile of its own again.
    p.ticket()->clear();
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.tile(rice) == nullptr; }));
    p.ticket()->addFree(u"Pan sobao"_s, 4500, true);
    // The key is read again from the new line, since the keys saved above belong to lines that
    // have been cleared.
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.tile(p.line(0).key) != nullptr; }));
    EXPECT_TRUE(p.tile(p.line(0).key)->isVisible());
}

// Sends a whole left-button drag straight to the widget, in its own coordinates. sendEvent returns
// after the widget has handled the event, so the state can be checked right after the call. It
// also skips hit testing, so w must be the widget that handles the swipe.
void drag(QWidget *w, QPoint from, QPoint to) {
    const auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // A halfway move comes before the last one, so the widget sees a path and not one jump: from
    // width - 60 to width - 90 it passes width - 75.
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // On release the set of buttons still held is empty, as Qt reports it for a real mouse.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(TicketPanel, SwipingATileTowardsTheStartRemovesItAndAShortOrRightwardDragDoesNot) {
    PanelRig p;
    fillTicket(*p.rig.scope);
    p.show();
    const QString oil = p.line(1).key;
    QWidget *tile = p.tile(oil);
    const int y = tile->height() / 2;
    drag(tile, QPoint(tile->width() - 60, y), QPoint(tile->width() - 90, y));  // too short
    drag(tile, QPoint(60, y), QPoint(tile->width() - 20, y));                  // the wrong way
    // Gives a wrongly opened editor time to appear; without this the sheetOpen check could pass
    // too early.
    p.rig.settle();
    EXPECT_EQ(p.ticket()->state().lines.size(), 3u);
    EXPECT_FALSE(p.sheetOpen()) << "a drag is no tap";
    // Travels width - 40 pixels towards the start, well beyond the 30 pixels of the short drag
    // above.
    drag(tile, QPoint(tile->width() - 20, y), QPoint(20, y));
    ASSERT_EQ(p.ticket()->state().lines.size(), 2u);
    // The removed line is kept in the state for undo, so its key shows that the swiped tile's line
    // went and not a neighbour's.
    EXPECT_EQ(p.ticket()->state().removed->line.key, oil);
}

TEST(TicketPanel, LineEditorAppliesADiscountWithinTheLimitAndHoldsOneAboveIt) {
    PanelRig p;
    fillTicket(*p.rig.scope);
    auto *panel = p.show();
    const QString rice = p.line(0).key;
    p.rig.click(p.tile(rice));
    p.rig.finishAnimations();
    ASSERT_TRUE(p.sheetOpen());
    p.rig.click(p.rig.find<PosPillRowView>(u"discount-chips"_s)->pill(1));  // 10 %: 10.00 of 280.00
    auto *apply = p.rig.find<AppButton>(u"line-editor-apply"_s);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(p.rig.find(u"discount-warning"_s), nullptr);
    p.rig.click(apply);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.line(0).lineDiscount.has_value(); }));
    EXPECT_EQ(p.line(0).lineDiscount, (Discount{.type = DiscountType::percent, .value = 10}));
    // Rice is 2 x 50.00 = 100.00, and 10 % of that is 10.00, so the ticket falls from 280.00 to
    // 270.00.
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.text(u"ticket-total"_s) == u"RD$270.00"_s; }));

    // Without the discount right any discount waits for a supervisor; a refused request changes nothing.
    p.setPermissions({});
    const QString coffee = p.line(2).key;
    // The editor is opened through editAndApply, which stays suspended until the sheet closes. The
    // permission changes below therefore happen while this same editor is open.
    p.open(panel, [&] { return editAndApply(panel, p.rig.context(), p.line(2)); });
    // The smallest chip, 5 %, is well within the 10 % limit, so the warning that follows comes
    // from the missing right and not from the size of the discount.
    p.rig.click(p.rig.find<PosPillRowView>(u"discount-chips"_s)->pill(0));
    ASSERT_NE(p.rig.find(u"discount-warning"_s), nullptr);
    EXPECT_FALSE(p.rig.find<AppButton>(u"line-editor-apply"_s)->isEnabled());
    p.rig.click(u"discount-ask"_s);
    EXPECT_NE(p.rig.find(u"discount-warning"_s), nullptr);
    EXPECT_FALSE(p.rig.find<AppButton>(u"line-editor-apply"_s)->isEnabled());
    // With the unlimited right the same discount passes at once.
    p.setPermissions({u"pos.discount.unlimited"_s});
    // No chip is pressed again: the open sheet has to follow the session and drop its warning by
    // itself.
    EXPECT_EQ(p.rig.find(u"discount-warning"_s), nullptr);
    p.rig.click(u"line-editor-apply"_s);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.line(2).lineDiscount.has_value(); }));

    // "Remove line" takes the line out, with undo.
    p.rig.click(p.tile(coffee));
    p.rig.finishAnimations();
    p.rig.click(u"line-editor-remove"_s);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.ticket()->state().lines.size() == 2u; }));
    EXPECT_TRUE(p.ticket()->state().removed.has_value());
}

TEST(TicketPanel, ADiscountAboveAHundredPercentIsRefusedWithASentenceOnTheLineAndOnTheTicket) {
    PanelRig p;
    fillTicket(*p.rig.scope);
    auto *panel = p.show();
    p.setPermissions({u"pos.discount.unlimited"_s});  // nothing but the value itself stands in the way
    const QString rice = p.line(0).key;
    p.rig.click(p.tile(rice));
    p.rig.finishAnimations();
    ASSERT_TRUE(p.sheetOpen());
    auto *field = p.rig.find<AmountPadField>(u"discount-field"_s);
    ASSERT_NE(field, nullptr);
    // Feeds the text in as the amount pad's result, so the test reaches the editor's own check
    // without opening the pad and pressing its keys.
    field->applySheetResult(u"150"_s);  // what the amount pad hands back
    p.rig.settle();
    ASSERT_NE(p.rig.find(u"discount-too-large"_s), nullptr);
    EXPECT_EQ(p.text(u"discount-too-large"_s), u"A discount can't be more than 100 %."_s);
    EXPECT_EQ(p.rig.find(u"discount-warning"_s), nullptr);  // no supervisor can pass it either
    auto *apply = p.rig.find<AppButton>(u"line-editor-apply"_s);
    EXPECT_FALSE(apply->isEnabled());
    apply->click();  // even a click that gets through applies nothing
    p.rig.settle();
    EXPECT_TRUE(p.sheetOpen());
    EXPECT_FALSE(p.line(0).lineDiscount.has_value());
    EXPECT_EQ(p.text(u"ticket-total"_s), u"RD$280.00"_s);
    // The bound is inclusive: 100 passes where 150 was refused, and the sentence must go away as
    // soon as the value fits.
    field->applySheetResult(u"100"_s);  // the whole line is a discount the owner may give
    p.rig.settle();
    EXPECT_EQ(p.rig.find(u"discount-too-large"_s), nullptr);
    ASSERT_TRUE(apply->isEnabled());
    p.rig.click(apply);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.line(0).lineDiscount.has_value(); }));
    EXPECT_EQ(p.line(0).lineDiscount, (Discount{.type = DiscountType::percent, .value = 100}));

    // The ticket discount says the same.
    p.open(panel, [&] { return showTicketDiscountSheet(panel, p.rig.context()); });
    ASSERT_TRUE(p.sheetOpen());
    // Half a percent over the bound, to show that the value is compared with its fraction; cut
    // down to a whole number it would be 100 and pass.
    p.rig.find<AmountPadField>(u"discount-field"_s)->applySheetResult(u"100.5"_s);
    p.rig.settle();
    ASSERT_NE(p.rig.find(u"discount-too-large"_s), nullptr);
    EXPECT_FALSE(p.rig.find<AppButton>(u"ticket-discount-apply"_s)->isEnabled());
    p.rig.find<AppButton>(u"ticket-discount-apply"_s)->click();
    p.rig.settle();
    EXPECT_FALSE(p.ticket()->state().ticketDiscount.has_value());
}

// A line price that is not one clean amount is refused on the Apply button, never stored as the usual price.
TEST(TicketPanel, LineEditorRefusesAnUncleanPriceWithASentence) {
    PanelRig p;
    fillTicket(*p.rig.scope);
    p.show();
    // A copy and not a reference, so that the price compared at the end is the one from before the
    // editor opened.
    const TicketLine before = p.line(0);
    p.rig.click(p.tile(before.key));
    p.rig.finishAnimations();
    ASSERT_TRUE(p.sheetOpen());
    auto *price = p.rig.find<AmountPadField>(u"line-editor-price"_s);
    auto *apply = p.rig.find<AppButton>(u"line-editor-apply"_s);
    ASSERT_NE(price, nullptr);
    // Each text fails in its own way: "12,50" has a comma that does not group thousands, "1.005"
    // has three decimals, and "-5" is negative. None may be quietly read as some nearby amount.
    for (const QString &unclean : {u"12,50"_s, u"1.005"_s, u"-5"_s}) {
        price->applySheetResult(unclean);
        p.rig.settle();
        // The reason for the refusal takes the place of the button's label, so the text and the
        // disabled state are checked together.
        EXPECT_EQ(apply->text(), u"Write each amount as one number, such as 150.00"_s) << unclean.toStdString();
        EXPECT_FALSE(apply->isEnabled()) << unclean.toStdString();
    }
    price->applySheetResult(u"1,250"_s);  // grouped thousands: one clean amount
    p.rig.settle();
    EXPECT_EQ(apply->text(), u"Apply"_s);
    EXPECT_TRUE(apply->isEnabled());
    // Apply was never pressed, so even the accepted 1,250 must not have reached the ticket: the
    // field's value is a draft until then.
    EXPECT_EQ(p.line(0).priceOverrideMinor, before.priceOverrideMinor);  // nothing stored while refused
}

TEST(TicketPanel, TicketDiscountFromTheMenuCouponAndPills) {
    PanelRig p;
    fillTicket(*p.rig.scope);
    auto *panel = p.show();
    p.rig.click(u"ticket-menu"_s);
    auto *menu = qobject_cast<ovra::detail::PosMenuRoute *>(p.rig.navigator->topRoute());
    ASSERT_NE(menu, nullptr);
    // The entry is clicked through the rectangle the menu reports for it. Index 1 is the ticket
    // discount, which is enabled here because the ticket has lines.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(1).center().toPoint());
    p.rig.settle();
    p.rig.finishAnimations();
    ASSERT_TRUE(p.sheetOpen());
    EXPECT_EQ(p.rig.find(u"ticket-discount-remove"_s), nullptr);            // the ticket has none yet
    p.rig.click(p.rig.find<PosPillRowView>(u"discount-chips"_s)->pill(3));  // 20 % of the whole ticket
    ASSERT_NE(p.rig.find(u"discount-warning"_s), nullptr);
    EXPECT_FALSE(p.rig.find<AppButton>(u"ticket-discount-apply"_s)->isEnabled());
    // The notice that greys Apply out is on screen, whole and above the footer: the sheet grew to it.
    {
        auto *route = qobject_cast<SheetRoute *>(p.rig.navigator->topRoute());
        QWidget *warning = p.rig.find(u"discount-warning"_s);
        QWidget *footer = route->findChild<QWidget *>(u"app-sheet-footer"_s);
        // The rectangles are measured again on each try, since the sheet may still be growing.
        // mapTo brings the notice and the footer into the route's coordinates. QRect::bottom() is
        // the last row inside: a notice at y 300 and 40 high ends at 339, so a footer at 340
        // passes.
        EXPECT_TRUE(p.rig.waitUntil([&] {
            const QRect at(warning->mapTo(route, QPoint(0, 0)), warning->size());
            return route->bodyRect().contains(at) && at.bottom() < footer->mapTo(route, QPoint(0, 0)).y();
        }));
    }
    p.rig.click(p.rig.find<PosPillRowView>(u"discount-chips"_s)->pill(0));  // 5 % passes
    EXPECT_EQ(p.rig.find(u"discount-warning"_s), nullptr);
    p.rig.click(u"ticket-discount-apply"_s);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.ticket()->state().ticketDiscount.has_value(); }));
    // 5 % of 280.00 is 14.00, which leaves 266.00.
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.text(u"ticket-total"_s) == u"RD$266.00"_s; }));

    p.open(panel, [&] { return showCouponSheet(panel, p.rig.context()); });
    // Focus is checked first because type() is given no target: the text goes to whatever has the
    // keyboard.
    EXPECT_EQ(p.rig.focused(), p.rig.find<PosTextField>(u"coupon-field"_s)->lineEdit());
    // The spaces around the code and the small letters are deliberate: the stored code must come
    // out trimmed and in capitals.
    p.rig.type(u"  verano10 "_s);
    p.rig.click(u"coupon-apply"_s);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.ticket()->state().couponCode.has_value(); }));
    EXPECT_EQ(*p.ticket()->state().couponCode, u"VERANO10"_s);

    // Discount and price pills on the tile.
    p.ticket()->setLineDiscount(p.line(1).key, Discount{.type = DiscountType::percent, .value = 12.5});
    p.ticket()->setPriceOverride(p.line(1).key, 9000);
    // The fraction of 12.5 must survive in the pill. The price pill appears because 90.00 differs
    // from the product's 100.00. The list is compared whole, so the order counts and an extra pill
    // fails.
    ASSERT_TRUE(p.rig.waitUntil([&] {
        QStringList pills;
        for (auto *pill : p.tile(p.line(1).key)->findChildren<StatusPill *>()) pills << pill->shownText();
        return pills == QStringList{u"−12.5 %"_s, u"PRICE CHANGED"_s};
    }));
}

// The line discount is what makes this case telling: without it the gross and the remainder would
// both be 280.00, and either way of reckoning would give 56.00.
TEST(TicketPanel, ASupervisorReadsTheTicketDiscountOnWhatRemainsAfterTheLineDiscounts) {
    PanelRig p;
    fillTicket(*p.rig.scope);  // 280.00 in all
    auto *panel = p.show();
    p.ticket()->setLineDiscount(p.line(1).key, Discount{.type = DiscountType::percent, .value = 10});  // 10.00 off
    p.rig.settle();
    p.open(panel, [&] { return showTicketDiscountSheet(panel, p.rig.context()); });
    p.rig.click(p.rig.find<PosPillRowView>(u"discount-chips"_s)->pill(3));  // 20 %, above the limit
    ASSERT_NE(p.rig.find(u"discount-warning"_s), nullptr);
    p.rig.click(u"discount-ask"_s);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.rig.find<AppText>(u"approval-detail"_s) != nullptr; }));
    // 20 % of 270.00, the amount the ticket will take off; not 56.00, 20 % of the gross.
    EXPECT_EQ(p.text(u"approval-detail"_s), u"20 % · RD$54.00 off"_s);
}

TEST(TicketPanel, ParkWithALabelAndResumeFromTheSheet) {
    PanelRig p;
    fillTicket(*p.rig.scope);
    auto *panel = p.show();
    // Copied before parking empties the ticket, to be compared in full with what resuming brings
    // back.
    const auto lines = p.ticket()->state().lines;
    p.rig.click(u"ticket-menu"_s);
    auto *menu = qobject_cast<ovra::detail::PosMenuRoute *>(p.rig.navigator->topRoute());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(0).center().toPoint());
    p.rig.settle();
    p.rig.finishAnimations();
    ASSERT_TRUE(p.rig.waitUntil([&] {  // the label field has the keyboard
        auto *field = p.rig.find<PosTextField>(u"park-label"_s);
        return field && p.rig.focused() == field->lineEdit();
    }));
    p.rig.type(u"Mesa 4"_s);
    p.rig.click(u"park-confirm"_s);
    // The store is read after the ticket has emptied, which is the sign that parking has gone
    // through.
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.ticket()->state().isEmpty(); }));
    ASSERT_EQ(ovra::test::waitFor(p.cells.db->parked()).size(), 1u);
    EXPECT_EQ(ovra::test::waitFor(p.cells.db->parked())[0].label, std::optional<QString>(u"Mesa 4"_s));

    // Resuming must meet a ticket that is not empty, so that the lines in hand have to be put on
    // hold instead of being lost.
    p.ticket()->addProduct(catalogProduct("bread", "Pan sobao", 2500));
    p.open(panel, [&] { return showParkedSalesSheet(panel, p.rig.context()); });
    // The row's name is built from the id given at parking, so the test has to ask the store for
    // it. The list still holds the one ticket, as bread is not parked yet.
    const ParkedEntry row = ovra::test::waitFor(p.cells.db->parked()).at(0);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.rig.find(u"parked-"_s + row.id) != nullptr; }));
    EXPECT_EQ(p.text(u"parked-total"_s), u"RD$280.00"_s);
    p.rig.click(u"parked-"_s + row.id);
    // The two tickets trade places: the rice ticket comes back and bread goes on hold, so the
    // store holds one ticket before and after.
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.ticket()->state().lines == lines; }));
    const auto parked = ovra::test::waitFor(p.cells.db->parked());
    ASSERT_EQ(parked.size(), 1u);  // the bread ticket took its place, without a label
    EXPECT_EQ(parked[0].label, std::nullopt);
    ASSERT_TRUE(p.rig.waitUntil([&] { return !p.sheetOpen(); }));

    // Delete from the list without asking.
    p.open(panel, [&] { return showParkedSalesSheet(panel, p.rig.context()); });
    // The list follows the store even when resuming left the number of tickets on hold as it was.
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.rig.find(u"parked-delete-"_s + parked[0].id) != nullptr; }));
    p.rig.click(u"parked-delete-"_s + parked[0].id);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.rig.find(u"parked-empty"_s) != nullptr; }));
    // Deleting a ticket on hold must leave the one being sold alone.
    EXPECT_EQ(p.ticket()->state().lines, lines);
}

TEST(TicketPanel, StaffPillsPickTheSellerAndTheProfessional) {
    const Professional ana{.id = u"p_ana"_s, .name = u"Ana Pérez"_s};
    const Professional luis{.id = u"p_luis"_s, .name = u"Luis Gómez"_s, .takesAppointments = false};
    // Services are switched on here, as the staff pieces depend on that flag and not on the staff
    // list alone.
    PanelRig p(u"en"_s, true, StaffDefaults{.staff = {ana, luis}});
    fillTicket(*p.rig.scope);
    p.show();
    const QString rice = p.line(0).key;
    auto *pill = p.rig.find<StaffLinePill>(u"line-seller-"_s + rice);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->label(), u"No seller"_s);
    EXPECT_NE(p.rig.find(u"ticket-staff"_s), nullptr);
    p.rig.click(pill);
    p.rig.finishAnimations();
    ASSERT_NE(p.rig.find(u"staff-option-none"_s), nullptr);
    EXPECT_TRUE(p.rig.find<StaffOptionRow>(u"staff-option-none"_s)->isSelected());
    p.rig.click(u"staff-option-p_luis"_s);
    ASSERT_TRUE(p.rig.waitUntil([&] { return p.line(0).staffId == std::optional<QString>(u"p_luis"_s); }));
    // The seller is part of the line, so its tile may be made again. The pill is therefore found
    // anew on each try, and the earlier pointer is not used after the choice.
    ASSERT_TRUE(p.rig.waitUntil([&] {
        auto *again = p.rig.find<StaffLinePill>(u"line-seller-"_s + rice);
        return again && again->label() == u"Sold by Luis Gómez"_s;
    }));
}

TEST(TicketPanel, WithServicesOffThereAreNoStaffPieces) {
    // A professional is supplied on purpose, so that the missing pieces can be put down to the
    // flag and not to an empty staff list.
    PanelRig p(u"en"_s, false, StaffDefaults{.staff = {Professional{.id = u"p1"_s, .name = u"Ana"_s}}});
    fillTicket(*p.rig.scope);
    p.show();
    EXPECT_EQ(p.rig.find(u"ticket-staff"_s), nullptr);
    EXPECT_EQ(p.rig.find(u"line-seller-"_s + p.line(0).key), nullptr);
}

// Tells three endings apart: an empty outer optional means the picker has not finished, an empty
// inner one means it was dismissed, and a pick without a professional means "Nobody". The caller's
// variable behind out must live until the picker closes.
QCoro::Task<> pickInto(QWidget *screen, ScreenContext context, std::vector<Professional> staff,
                       StaffPickerOptions options, std::optional<std::optional<StaffPick>> *out) {
    auto picker = showStaffPicker(screen, context, std::move(staff), std::move(options));
    *out = co_await std::move(picker);
}

TEST(StaffPicker, RowsNobodyAndDismissal) {
    ScreenRig rig({.language = u"es"_s});
    auto *page = rig.show(new QWidget);
    const Professional ana{.id = u"p_ana"_s, .name = u"Ana Pérez"_s};
    const Professional luis{.id = u"p_luis"_s, .name = u"Luis Gómez"_s, .takesAppointments = false};
    std::optional<std::optional<StaffPick>> result;
    startAction(page, [&] {
        return pickInto(page, rig.context(), {ana, luis}, {.title = u"¿Quién?"_s, .allowNone = true}, &result);
    });
    rig.finishAnimations();
    EXPECT_TRUE(rig.find<StaffOptionRow>(u"staff-option-none"_s)->isSelected());  // nobody chosen yet
    EXPECT_FALSE(rig.find<StaffOptionRow>(u"staff-option-p_ana"_s)->isSelected());
    QStringList texts;
    for (auto *t : rig.find(u"staff-option-p_luis"_s)->findChildren<AppText *>()) texts << t->text();
    // Luis does not take appointments, and his row says so in a second text, "Solo vende".
    EXPECT_EQ(texts, (QStringList{u"Luis Gómez"_s, u"Solo vende"_s}));
    rig.click(u"staff-option-none"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->professional, std::nullopt);  // "Nobody"

    // Cleared so that the next wait is for the second picker; the first answer would otherwise
    // satisfy it at once.
    result.reset();
    // The selected id matches nobody in the list, so no row may be marked, and without allowNone
    // there is no "Nobody" row to fall back on.
    startAction(page, [&] { return pickInto(page, rig.context(), {ana}, {.selectedId = u"p_x"_s}, &result); });
    rig.finishAnimations();
    EXPECT_EQ(rig.find(u"staff-option-none"_s), nullptr);
    EXPECT_FALSE(rig.find<StaffOptionRow>(u"staff-option-p_ana"_s)->isSelected());
    rig.press(Qt::Key_Escape);
    ASSERT_TRUE(rig.waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());  // dismissed: no change at all

    auto *strip = new StaffAvatarStrip(page);
    // Qt does not show a child added to a parent that is already visible, so the strip has to be
    // shown by hand. The page owns it as its parent.
    strip->show();
    std::vector<QString> picked;
    // The callback sets the selection itself, so the last check covers setSelectedId together with
    // the click. It does not show that the strip would select anyone without it.
    strip->onSelect = [&](const Professional &p) {
        picked.push_back(p.id);
        strip->setSelectedId(p.id);
    };
    strip->setStaff({ana, luis});
    rig.settle();
    rig.click(u"staff-strip-p_luis"_s);
    EXPECT_EQ(picked, std::vector<QString>{u"p_luis"_s});
    EXPECT_EQ(strip->selectedId(), std::optional<QString>(u"p_luis"_s));
}

TEST(CustomerTile, ContactAndCreditLines) {
    PosCustomer c{.id = u"c1"_s, .name = u"María"_s};
    // With neither phone nor tax id the line is empty, and the separator must not appear until
    // both are there; the phone then comes first.
    EXPECT_EQ(customerContactLine(c), QString());
    c.taxId = u"001-1234567-8"_s;
    EXPECT_EQ(customerContactLine(c), u"001-1234567-8"_s);
    c.phone = u"809-555-0101"_s;
    EXPECT_EQ(customerContactLine(c), u"809-555-0101 · 001-1234567-8"_s);
    const auto en = lookupAppLocalizations(u"en"_s);
    EXPECT_EQ(customerCreditLine(c, *en, u"DOP"_s), u"No credit account"_s);
    // Amounts are in minor units: 15000 reads as RD$150.00 and 35000 as RD$350.00. An account that
    // is present switches the line from "No credit account" to the two amounts.
    c.credit = CreditAccountRow{.balanceMinor = 15000, .availableMinor = 35000};
    EXPECT_EQ(customerCreditLine(c, *en, u"DOP"_s), u"Owes RD$150.00 · available RD$350.00"_s);
}

}  // namespace
}  // namespace ovra::test
