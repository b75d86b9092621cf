#include "widgets/navigation/localizations.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/widget_fixture.h"

#include <QPointer>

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

}  // namespace
}  // namespace ovra
