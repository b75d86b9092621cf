/*
 * Checks how a section turns an asynchronous value into one of four faces: skeleton, error, empty
 * or data. The fixture builds the section with callbacks that record rendered rows and count
 * retries, and the tests compare those records with the face on screen. Most tests push values in
 * directly with setValue. The last one watches a cell in a scope instead, so a failure, a press on
 * retry and the second load run through the whole path.
 */
#include "widgets/cards/async_section.h"

#include "core/api/api_error.h"
#include "core/state/cells/async_cell.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/states.h"
#include "widgets/widget_fixture.h"

#include <vector>

namespace ovra {
namespace {

using namespace Qt::StringLiterals;
using Rows = std::vector<int>;
using Phase = AsyncSectionView::Phase;

// Each call makes a new exception with the same content, so a test can give one to the section and
// describe another, and still expect equal texts.
std::exception_ptr offline() {
    return std::make_exception_ptr(ApiException(u"OFFLINE"_s, u"no route"_s, 0));
}

class AsyncSections : public test::WidgetFixture {
protected:
    // The bare QWidget is the data face. The callbacks write to the fixture's members, and isEmpty
    // is what separates the empty face from the data face.
    AsyncSection<Rows> *makeSection(AsyncSectionOptions options = {}) {
        auto *section = new AsyncSection<Rows>(new QWidget,
                                               {.render = [this](const Rows &rows) { rendered.push_back(rows); },
                                                .isEmpty = [](const Rows &rows) { return rows.empty(); },
                                                .onRetry = [this] { ++retries; }},
                                               std::move(options), page);
        section->resize(600, 400);
        // A child counts as visible only when its ancestors are shown too, so the checks on faces
        // need the section itself on screen.
        section->show();
        return section;
    }
    // Holds one entry per render call, in order, so its length also reveals a render that ran
    // twice or should not have run.
    std::vector<Rows> rendered;
    int retries = 0;
};

struct FaceCase {
    const char *name;
    AsyncValue<Rows> value;
    Phase phase;
    bool renders;
};

class AsyncSectionFaces : public AsyncSections, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(AsyncSectionFaces, PicksTheFaceOfTheValue) {
    const FaceCase &c = GetParam();
    auto *section = makeSection();
    section->setValue(c.value);
    EXPECT_EQ(section->phase(), c.phase);
    // Exactly one render is allowed for a data face and none for the others: the render callback
    // is not called with an empty list.
    EXPECT_EQ(rendered.size(), c.renders ? 1u : 0u);
    // The casts give the branches a common pointer type, which the conditional operator needs.
    const QWidget *shown = c.phase == Phase::loading ? section->skeletonView()
                           : c.phase == Phase::error ? static_cast<QWidget *>(section->errorView())
                           : c.phase == Phase::empty ? static_cast<QWidget *>(section->emptyView())
                                                     : section->dataView();
    EXPECT_TRUE(shown->isVisible());
}

// Old rows are treated differently by the two reload cases. While loading they stay on the data
// face and are rendered, so no skeleton replaces them; after a failure the error face wins and
// they are not rendered.
INSTANTIATE_TEST_SUITE_P(
    Cards, AsyncSectionFaces,
    ::testing::Values(FaceCase{"first_load", AsyncValue<Rows>::loading(), Phase::loading, false},
                      FaceCase{"reload_keeps_the_data", AsyncValue<Rows>::loading(Rows{1, 2}), Phase::data, true},
                      FaceCase{"data", AsyncValue<Rows>::data({1, 2, 3}), Phase::data, true},
                      FaceCase{"no_rows", AsyncValue<Rows>::data({}), Phase::empty, false},
                      FaceCase{"failed_first_load", AsyncValue<Rows>::error(offline()), Phase::error, false},
                      FaceCase{"failed_reload", AsyncValue<Rows>::error(offline(), Rows{1}), Phase::error, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AsyncSections, TheErrorFaceSaysWhatFailedInThePageLanguageAndRetries) {
    auto *section = makeSection();
    section->setValue(AsyncValue<Rows>::error(offline()));
    // The error is already showing when the language changes, so its texts must be rebuilt without
    // a new setValue.
    const auto spanish = lookupAppLocalizations(u"es"_s);
    useSpanish();
    EXPECT_EQ(section->errorView()->messageText()->text(), describeError(offline(), *spanish));
    EXPECT_EQ(section->errorView()->titleText()->text(), u"Algo salió mal"_s);
    // The custom text replaces the default description at once, for the error already on screen.
    // It receives the current localizations and here ignores the exception.
    section->setErrorText([](std::exception_ptr, const AppLocalizations &l) {
        return l.pick(u"The sales could not load."_s, u"No se pudieron cargar las ventas."_s);
    });
    EXPECT_EQ(section->errorView()->messageText()->text(), u"No se pudieron cargar las ventas."_s);
    QTest::mouseClick(section->errorView()->retryButton(), Qt::LeftButton);
    EXPECT_EQ(retries, 1);
}

TEST_F(AsyncSections, TheEmptyFaceTakesTheScreensTextsInItsLanguage) {
    // The texts come from a function rather than fixed strings, so they can be asked for again
    // after a language change. The value below is set just once.
    auto *section = makeSection({.emptyIcon = u"receipt_long"_s, .emptyTexts = [](const AppLocalizations &l) {
                                     return EmptyTexts{l.pick(u"No sales yet"_s, u"Aún no hay ventas"_s),
                                                       l.pick(u"Sales show here."_s, u"Las ventas salen aquí."_s)};
                                 }});
    section->setValue(AsyncValue<Rows>::data({}));
    EXPECT_EQ(section->emptyView()->titleText()->text(), u"No sales yet"_s);
    useSpanish();
    EXPECT_EQ(section->emptyView()->titleText()->text(), u"Aún no hay ventas"_s);
    EXPECT_EQ(section->emptyView()->messageText()->text(), u"Las ventas salen aquí."_s);
}

// A cell that fails its first load and answers after.
int loads = 0;
// The lambda is a coroutine, so the exception is kept in its task and surfaces when that is
// awaited. It captures nothing; the counter outside it tells the first load from later ones.
const AsyncCell<Rows> rowsProvider{u"rowsProvider"_s, [](Ref &) -> QCoro::Task<Rows> {
                                       if (++loads == 1) throw ApiException(u"OFFLINE"_s, u"no route"_s, 0);
                                       co_return Rows{7, 8};
                                   }};

TEST_F(AsyncSections, FollowsACellAndRetryLoadsItAgain) {
    // The counter outlives a single test, so it is reset here; otherwise a repeated run in the
    // same process would skip the failing first load.
    loads = 0;
    Scope scope;
    // No onRetry is given, so the retry button has to reload the watched cell by itself.
    auto *section =
        new AsyncSection<Rows>(new QWidget, {.render = [this](const Rows &r) { rendered.push_back(r); }}, {}, page);
    section->show();
    section->watch(scope, rowsProvider);
    // Loading is asynchronous. The loop stops as soon as the error face appears, and its limit of
    // five rounds lets a broken load fail at the assertion instead of hanging.
    for (int i = 0; i < 5 && section->phase() != Phase::error; ++i) flush();
    ASSERT_EQ(section->phase(), Phase::error);
    QTest::mouseClick(section->errorView()->retryButton(), Qt::LeftButton);
    for (int i = 0; i < 5 && section->phase() != Phase::data; ++i) {
        scope.flush();
        flush();
    }
    EXPECT_EQ(section->phase(), Phase::data);
    // One failed load and one retry make two; a higher count would mean that a single press loaded
    // more than once.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(rendered, (std::vector<Rows>{Rows{7, 8}}));
}

}  // namespace
}  // namespace ovra
