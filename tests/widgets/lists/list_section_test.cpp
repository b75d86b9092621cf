/*
 * Tests a list section that turns an async value into one visible face: skeleton, error, empty or
 * rows. Rows come in two kinds, a widget built per row or rows painted by a list view, and the
 * fixture builds either kind with callbacks that count or record each call. A test sets a value,
 * lets pending events run where needed, then checks the visible face, the counters and the
 * controls for further pages. The last test covers a smaller section that rebuilds its content by
 * key.
 */
#include "widgets/lists/list_section.h"

#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/states.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/widget_fixture.h"

#include <QImage>
#include <QSignalSpy>

#include <stdexcept>
#include <vector>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;
using Phase = AsyncSectionView::Phase;
using Names = std::vector<QString>;
using Paged = PagedState<QString>;

// Wraps a real exception, since an error value carries an exception_ptr rather than a message.
std::exception_ptr broken() {
    return std::make_exception_ptr(std::runtime_error("broken"));
}

// The section's callbacks write to the counters and lists below. GoogleTest makes a new fixture
// for each test, so they start from zero every time.
class ListSections : public test::WidgetFixture {
protected:
    // A section with a widget per row, each an AppText named after the row.
    ListSection<QString> *widgetRows() {
        auto *section = new ListSection<QString>(
            {.row =
                 [this](const QString &name) {
                     ++built;
                     // The locale name is part of the text, so a row left over from the previous
                     // language would show up in the comparison.
                     auto *row = new AppText(name + u" "_s + navigator->localizations().localeName(), TextRole::body);
                     // rowTexts finds rows by this prefix; renaming it here alone would make that
                     // helper return an empty list.
                     row->setObjectName(u"row-"_s + name);
                     return row;
                 },
             .onLoadMore = [this] { ++moreAsked; },
             .onRetry = [this] { ++retries; }},
            ListSectionOptions{.faces = {.emptyTexts = [](const AppLocalizations &l10n) {
                                   // The empty texts are given as a function of the localizations,
                                   // so they can be worked out again when the language changes.
                                   return EmptyTexts{l10n.tr(Text{u"Nothing yet", u"Nada aún"}), QString()};
                               }}});
        return shown(section);
    }
    // A section of painted rows, 40 px each.
    ListSection<QString> *paintedRows() {
        auto *section = new ListSection<QString>(
            {.paint = [this](QPainter &, const QString &name, const QRectF &, const ItemState &) { painted << name; },
             .onActivated = [this](const QString &name) { activated << name; },
             .onLoadMore = [this] { ++moreAsked; },
             .onRetry = [this] { ++retries; }},
            ListSectionOptions{.metrics = {.rowHeight = 40}});
        return shown(section);
    }
    ListSection<QString> *shown(ListSection<QString> *section) {
        // setParent hides a widget, so show has to come after it. The page then owns the section,
        // which is why tests need not delete it.
        section->setParent(page);
        section->resize(500, 400);
        section->show();
        flush();
        return section;
    }
    // Collects the texts of the live row labels; the name filter keeps out other labels, such as
    // those of the empty or error face.
    QStringList rowTexts() {
        QStringList out;
        for (AppText *t : live<AppText>())
            if (t->objectName().startsWith(u"row-"_s)) out << t->text();
        return out;
    }
    void paint(ListSection<QString> *section) {
        // The paint callback appends, so the list is emptied first; otherwise a second pass would
        // add to the rows of the first.
        painted.clear();
        QImage image(section->listView()->viewport()->size(), QImage::Format_ARGB32);
        // Rendering into an image runs the row painter right away, without waiting for the window
        // system to ask for a repaint.
        section->listView()->viewport()->render(&image);
    }

    int built = 0;
    int moreAsked = 0;
    int retries = 0;
    QStringList painted;
    QStringList activated;
};

// A value and the face it should lead to; the name becomes the suffix of the test's name.
struct FaceCase {
    const char *name;
    AsyncValue<Names> value;
    Phase phase;
};

class ListSectionFaces : public ListSections, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(ListSectionFaces, ShowTheFaceOfTheValueWithEitherKindOfRows) {
    const FaceCase &c = GetParam();
    // This flag hides the fixture's list of the same name inside the loop.
    for (const bool painted : {false, true}) {
        SCOPED_TRACE(painted);
        auto *section = painted ? paintedRows() : widgetRows();
        section->setRows(c.value);
        EXPECT_EQ(section->phase(), c.phase);
        // Picks the widget that belongs to the expected phase; the cast gives the branches of the
        // conditional a common pointer type.
        const QWidget *face = c.phase == Phase::loading ? section->skeletonView()
                              : c.phase == Phase::error ? static_cast<QWidget *>(section->errorView())
                              : c.phase == Phase::empty ? section->emptyFace()
                                                        : section->dataView();
        EXPECT_TRUE(face->isVisible());
        EXPECT_FALSE(section->moreRow()->isVisible());  // a plain list has no end to ask for
        // Removes this section before the next pass puts the other kind of rows on the same page.
        delete section;
    }
}

// Two cases hold old rows and end differently: a failure shows the error face in spite of them,
// while a reload keeps showing them. Loading without rows gives the skeleton.
INSTANTIATE_TEST_SUITE_P(
    Values, ListSectionFaces,
    ::testing::Values(FaceCase{"loading", AsyncValue<Names>::loading(), Phase::loading},
                      FaceCase{"failed", AsyncValue<Names>::error(broken()), Phase::error},
                      FaceCase{"failed_after_rows", AsyncValue<Names>::error(broken(), Names{u"a"_s}), Phase::error},
                      FaceCase{"empty", AsyncValue<Names>::data({}), Phase::empty},
                      FaceCase{"rows", AsyncValue<Names>::data({u"a"_s, u"b"_s}), Phase::data},
                      FaceCase{"reloading_keeps_rows", AsyncValue<Names>::loading(Names{u"a"_s}), Phase::data}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListSections, WidgetRowsAreBuiltAgainOnlyWhenTheRowsOrTheLanguageChange) {
    auto *section = widgetRows();
    section->setRows(AsyncValue<Names>::data({u"a"_s, u"b"_s}));
    flush();
    EXPECT_EQ(rowTexts(), (QStringList{u"a en"_s, u"b en"_s}));
    EXPECT_EQ(built, 2);
    section->setRows(AsyncValue<Names>::data({u"a"_s, u"b"_s}));
    // Loading with the same rows counts as unchanged, so a refresh does not throw the row widgets
    // away.
    section->setRows(AsyncValue<Names>::loading(Names{u"a"_s, u"b"_s}));
    EXPECT_EQ(built, 2);
    section->setRows(AsyncValue<Names>::data({u"b"_s}));
    flush();
    EXPECT_EQ(rowTexts(), QStringList{u"b en"_s});
    navigator->setLocalizations(lookupAppLocalizations(u"es"_s));
    flush();
    EXPECT_EQ(rowTexts(), QStringList{u"b es"_s});
    // The empty face is not the one shown here, yet its text has followed the language as well.
    EXPECT_EQ(section->emptyView()->titleText()->text(), u"Nada aún"_s);
    section->rebuild();
    section->setRows(AsyncValue<Names>::data({u"b"_s}));
    // Two rows at first, then one each for the new list, the language change and the forced
    // rebuild make 5; setting the same row afterwards adds none.
    EXPECT_EQ(built, 5);
}

TEST_F(ListSections, TheErrorFacesTryAgainAsksForTheRowsAgain) {
    auto *section = widgetRows();
    section->setRows(AsyncValue<Names>::error(broken()));
    section->errorView()->retryButton()->click();
    EXPECT_EQ(retries, 1);
    // Replaces the message on the error face directly, with no new value set.
    section->showErrorMessage(u"The server said no."_s);
    EXPECT_EQ(section->errorView()->messageText()->text(), u"The server said no."_s);
}

TEST_F(ListSections, APagedListOffersMoreShowsTheSpinnerAndAFailedPageWithTryAgain) {
    auto *section = widgetRows();
    // The default cursor stands for a further page; passing nullopt makes the page the last one.
    const auto paged = [](bool loading, bool failed, std::optional<QString> cursor = u"2"_s) {
        return AsyncValue<Paged>::data(
            Paged{.items = {u"a"_s, u"b"_s}, .nextCursor = cursor, .loadingMore = loading, .moreFailed = failed});
    };
    section->setRows(paged(false, false));
    ASSERT_TRUE(section->moreButton()->isVisible());
    EXPECT_EQ(section->moreButton()->text(), u"Load more"_s);
    section->moreButton()->click();
    EXPECT_EQ(moreAsked, 1);

    section->setRows(paged(true, false));
    EXPECT_TRUE(section->moreRow()->isVisible());  // the spinner
    EXPECT_FALSE(section->moreButton()->isVisible());

    // A failed page keeps the same button but changes its text, and pressing it goes through
    // onLoadMore, not onRetry.
    section->setRows(paged(false, true));
    EXPECT_TRUE(section->findChild<AppText *>(u"list-section-more-failed"_s)->isVisible());
    EXPECT_EQ(section->moreButton()->text(), u"Try again"_s);
    section->moreButton()->click();
    EXPECT_EQ(moreAsked, 2);
    EXPECT_EQ(rowTexts(), (QStringList{u"a en"_s, u"b en"_s}));  // the rows stay through it all

    section->setRows(paged(false, false, std::nullopt));  // the last page
    EXPECT_FALSE(section->moreRow()->isVisible());
    // There is a cursor here, so it is fromCache alone that hides the row for further pages.
    Paged offline{.items = {u"a"_s}, .nextCursor = u"1"_s, .fromCache = true};
    section->setRows(AsyncValue<Paged>::data(offline));
    EXPECT_FALSE(section->moreRow()->isVisible());  // a cached list has no further pages
}

TEST_F(ListSections, PaintedRowsPaintActivateAndAskForMoreAtTheEnd) {
    auto *section = paintedRows();
    // Three rows of 40 px take 120 px of a section 400 px high, so the end is in view at once.
    Paged first{.items = {u"a"_s, u"b"_s, u"c"_s}, .nextCursor = u"3"_s};
    section->setRows(AsyncValue<Paged>::data(first));
    flush();
    paint(section);
    EXPECT_EQ(painted, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(moreAsked, 1);  // the end is in view: the view asks for the next page itself
    EXPECT_FALSE(section->moreRow()->isVisible());

    section->listView()->setFocus();
    // Return acts on the current row, and index 1 is the second one, "b".
    section->listView()->setCurrentIndex(1);
    QTest::keyClick(section->listView(), Qt::Key_Return);
    EXPECT_EQ(activated, QStringList{u"b"_s});

    // A failure hands the asking over to the button. If hasMore stayed true, the view, whose end
    // is still in sight, could keep repeating the failed request.
    Paged failed = first;
    failed.moreFailed = true;
    section->setRows(AsyncValue<Paged>::data(failed));
    ASSERT_TRUE(section->moreButton()->isVisible());
    EXPECT_FALSE(section->listView()->hasMore());  // no asking again by itself after a failure
    section->moreButton()->click();
    EXPECT_EQ(moreAsked, 2);

    // With no cursor this is the last page, and its four rows replace the earlier three instead of
    // being added to them.
    Paged more{.items = {u"a"_s, u"b"_s, u"c"_s, u"d"_s}};
    section->setRows(AsyncValue<Paged>::data(more));
    flush();
    paint(section);
    EXPECT_EQ(painted.size(), 4);
    EXPECT_EQ(section->listView()->count(), 4);
}

TEST_F(ListSections, OnlyTheShownFaceCountsForTheHeight) {
    auto *section = widgetRows();
    section->setRows(AsyncValue<Names>::data({}));
    // The height is read right after each setRows, with no flush between. One text row is lower
    // than the empty face, so a hidden face still being counted would break the comparison.
    const int emptyHeight = section->sizeHint().height();
    section->setRows(AsyncValue<Names>::data({u"a"_s}));
    EXPECT_LT(section->sizeHint().height(), emptyHeight);
}

TEST(KeyedSectionTest, BuildsAgainOnlyWhenTheKeyChanges) {
    int builds = 0;
    // The builder receives the key and returns a new widget; naming the widget after the key lets
    // the test tell which one is held.
    KeyedSection<QString> section([&](const QString &key) {
        ++builds;
        auto *part = new QWidget;
        part->setObjectName(key);
        return part;
    });
    // show returns true when it built a part and false when the key was the same and the old part
    // was kept.
    EXPECT_TRUE(section.show(u"one"_s));
    QWidget *first = section.part();
    EXPECT_FALSE(section.show(u"one"_s));
    EXPECT_EQ(section.part(), first);
    EXPECT_TRUE(section.show(u"two"_s));
    EXPECT_EQ(section.part()->objectName(), u"two"_s);
    EXPECT_TRUE(first->isHidden());  // going, at the next turn
    // reset forgets the key, so showing "two" again builds anew: one, two and two make three
    // builds.
    section.reset();
    EXPECT_TRUE(section.show(u"two"_s));
    EXPECT_EQ(builds, 3);
}

}  // namespace
}  // namespace ovra
