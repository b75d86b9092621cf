#include "core/router/router_nav.h"
#include "widgets/navigation/localizations.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/widget_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ovra {
namespace {

using Navigator = test::WidgetFixture;

TEST_F(Navigator, TextsComeFromTheNavigatorAboveAndFailLoudlyElsewhere) {
    auto *deep = new QWidget(new QWidget(page));
    EXPECT_EQ(localizationsOf(deep).localeName(), QStringLiteral("en"));
    useSpanish();
    EXPECT_EQ(localizationsOf(deep).localeName(), QStringLiteral("es"));
    QWidget orphan;
    EXPECT_THROW((void)localizationsOf(&orphan), std::logic_error);
    EXPECT_THROW((void)localizationsOf(nullptr), std::logic_error);
}

TEST_F(Navigator, BoundTextsFollowTheLanguageFromWhenTheWidgetArrives) {
    auto *label = new QWidget;  // not yet under the navigator
    QStringList seen;
    bindTexts(label, [&](const AppLocalizations &l10n) {
        seen << l10n.pick(QStringLiteral("Close"), QStringLiteral("Cerrar"));
    });
    EXPECT_TRUE(seen.isEmpty());
    label->setParent(page);
    label->show();
    useSpanish();
    navigator->setLocalizations(lookupAppLocalizations(QStringLiteral("en")));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Close"), QStringLiteral("Cerrar"), QStringLiteral("Close")}));
}

TEST_F(Navigator, PagesStackAndTheRootPageStays) {
    auto *second = new QWidget;
    navigator->push(second);
    EXPECT_EQ(navigator->currentPage(), second);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(second->geometry(), navigator->rect());
    EXPECT_TRUE(navigator->pop());
    EXPECT_EQ(navigator->currentPage(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(navigator->pop());
    QPointer<QWidget> old = page;
    auto *fresh = new QWidget;
    navigator->replaceAll(fresh);
    flush();
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(navigator->currentPage(), fresh);
    EXPECT_TRUE(old.isNull());
}

// Records the keys that reach it.
struct KeyTaker : QWidget {
    using QWidget::QWidget;
    void keyPressEvent(QKeyEvent *event) override { keys << event->text(); }
    QStringList keys;
};

// The page or route on top owns the keyboard from the moment it shows, whatever had the focus beneath; the page
// beneath gets its field back when it is on top again.
TEST_F(Navigator, WhatIsOnTopOwnsTheKeyboardAndTheFieldBeneathGetsItBack) {
    auto *field = new QLineEdit(page);
    field->show();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    auto *top = new KeyTaker;
    navigator->push(top);
    EXPECT_EQ(navigator->keyboardOwner(), top);
    EXPECT_TRUE(top->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("500"));
    EXPECT_EQ(top->keys, (QStringList{QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_TRUE(field->text().isEmpty());

    // The focus handed back beneath while the page is above (a field refocused by its own page) comes back up.
    field->setFocus();
    flush();
    EXPECT_TRUE(top->hasFocus());

    // A route above the page has it next, and the page again once the route is gone.
    auto *route = new OverlayEntry(OverlayEntry::Kind::route);
    navigator->insertEntry(route);
    EXPECT_EQ(navigator->keyboardOwner(), route);
    EXPECT_TRUE(route->hasFocus());
    route->markLeaving();
    EXPECT_TRUE(top->hasFocus());
    route->removeNow();

    navigator->pop();
    EXPECT_TRUE(field->hasFocus());
}

// Notes where it stood each time it painted.
struct Counted : QWidget {
    using QWidget::QWidget;
    void paintEvent(QPaintEvent *) override { paints.push_back(geometry()); }
    std::vector<QRect> paints;
};

// A page pushed by an event handler while the window already waits to be painted (the usual case: a tap changed
// something, then opened the next page) is drawn once, at the geometry its layouts give it: no first frame of its
// widgets at their unsettled places, no second full paint on the next turn of the loop.
TEST_F(Navigator, APushedPageIsPaintedOnceWhereItsLayoutPutsIt) {
    flush();
    // A page as pages are built: a scrolling column over a bar, filled while hidden.
    auto *next = new QWidget;
    auto *outer = new QVBoxLayout(next);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *top = new Counted;
    auto *late = new Counted;  // shown by the page's own first render, after it was built hidden
    top->setMinimumHeight(80);
    late->setMinimumHeight(120);
    late->hide();
    column->addWidget(top);
    column->addWidget(late);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    auto *bar = new QWidget;
    auto *barColumn = new QVBoxLayout(bar);
    auto *note = new Counted;  // hidden by the first render
    note->setMinimumHeight(40);
    auto *button = new Counted;
    button->setFixedHeight(60);
    barColumn->addWidget(note);
    barColumn->addWidget(button);
    outer->addWidget(bar);
    next->resize(navigator->size());
    QCoreApplication::sendPostedEvents();  // built, then rendered on a later turn
    late->show();
    note->hide();
    page->update();  // the window waits to be painted
    QMetaObject::invokeMethod(
        navigator.get(), [&] { navigator->push(next); }, Qt::QueuedConnection);
    flush();
    ASSERT_EQ(navigator->currentPage(), next);
    ASSERT_EQ(late->paints.size(), 1U);
    EXPECT_EQ(top->paints.size(), 1U);
    EXPECT_EQ(button->paints.size(), 1U);
    EXPECT_EQ(button->paints.front(), button->geometry());
    EXPECT_EQ(scroll->geometry().bottom() + 1 + outer->spacing(), bar->geometry().top());
    EXPECT_EQ(late->paints.front(), late->geometry());
    EXPECT_EQ(late->geometry().top(), top->geometry().bottom() + 1 + column->spacing());
    EXPECT_EQ(content->width(), scroll->viewport()->width());
}

// The same for a sheet or a toast put above the pages.
TEST_F(Navigator, AnEntryInsertedFromAHandlerIsPaintedOnce) {
    flush();
    auto *entry = new OverlayEntry(OverlayEntry::Kind::route);
    auto *column = new QVBoxLayout(entry);
    auto *inside = new Counted;
    inside->setMinimumHeight(80);
    column->addWidget(inside);
    page->update();
    QMetaObject::invokeMethod(
        navigator.get(), [&] { navigator->insertEntry(entry); }, Qt::QueuedConnection);
    flush();
    EXPECT_EQ(inside->paints.size(), 1U);
}

TEST_F(Navigator, ToastsStayAboveRoutesInsertedAfterThem) {
    auto *toast = new OverlayEntry(OverlayEntry::Kind::toast);
    auto *route = new OverlayEntry(OverlayEntry::Kind::route);
    navigator->insertEntry(toast);
    navigator->insertEntry(route);
    const QObjectList order = navigator->children();
    EXPECT_GT(order.indexOf(toast), order.indexOf(route));
    EXPECT_EQ(navigator->topRoute(), route);
    route->markLeaving();
    EXPECT_EQ(navigator->topRoute(), nullptr);
    route->removeNow();
    EXPECT_EQ(navigator->entries(), QList<OverlayEntry *>{toast});
}

// ---- One flow per opening ----

struct Note {
    int edits = 0;
    bool operator==(const Note &) const = default;
};
class NoteFlow final : public Notifier<Note> {
public:
    void edit() { setState({state().edits + 1}); }
};
int noteFlowsBuilt = 0;
const Family<QString, NotifierCell<NoteFlow>> noteFlowProvider{QStringLiteral("noteFlowProvider"),
                                                               [](Ref &, const QString &) {
                                                                   ++noteFlowsBuilt;
                                                                   return std::make_shared<NoteFlow>();
                                                               },
                                                               Life::AutoDispose};

class StillNav final : public RouterNav {
public:
    void go(const QString &, std::any) override {}
    void push(const QString &, std::any) override {}
    [[nodiscard]] bool canPop() const override { return false; }
    void pop() override {}
    [[nodiscard]] QString location() const override { return {}; }
};

TEST_F(Navigator, EachOpeningOwnsItsFlowUntilItGoes) {
    Scope scope;
    StillNav nav;
    const ScreenContext context(scope, nav, *navigator);
    noteFlowsBuilt = 0;
    auto first = std::make_unique<PageFlow<NoteFlow>>(context.openFlow(noteFlowProvider));
    const PageFlow<NoteFlow> second = context.openFlow(noteFlowProvider);
    EXPECT_EQ(noteFlowsBuilt, 2);
    EXPECT_NE(&first->cell(), &second.cell());
    (*first)->edit();
    (*first)->edit();
    second->edit();
    EXPECT_EQ(first->state().edits, 2);  // two openings of one sheet never share a state
    EXPECT_EQ(second.state().edits, 1);

    const std::weak_ptr<NoteFlow> gone = first->notifier();
    first.reset();  // the page went: its flow goes with it, on the next turn
    QCoreApplication::processEvents();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(second.state().edits, 1);
}

}  // namespace
}  // namespace ovra
