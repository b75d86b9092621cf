#include "core/state/paging/paged_list.h"

#include "core/state/cells/cells.h"
#include "support/clock/fake_clock.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace ovra {
namespace {

struct Item {
    QString id;
    QString name;
    bool operator==(const Item &) const = default;
};

// A server of letters, three a page; each answer takes 100 ms of the fake clock. The cursor is the offset.
struct LetterServer {
    QStringList letters{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s};
    int failNext = 0;     // the next answers that fail
    int repeatFirst = 0;  // a further page starts again this many rows back (rows inserted meanwhile)
    QStringList asked;    // every cursor asked for, "first" for the first page
    test::FakeClock *clock = nullptr;

    QCoro::Task<Page<Item>> page(int from) {
        QCoro::Task<> answer = clock->sleep(100ms);
        co_await std::move(answer);
        if (failNext > 0) {
            --failNext;
            throw std::runtime_error("server down");
        }
        Page<Item> out;
        for (int i = from; i < from + 3 && i < letters.size(); ++i) out.items.push_back({letters[i], letters[i]});
        if (from + 3 < letters.size()) out.nextCursor = QString::number(from + 3);
        co_return out;
    }
};

class LetterList final : public PagedController<Item> {
public:
    LetterList(LetterServer *server, bool dedupe) : server_(server), dedupe_(dedupe) {}

protected:
    QCoro::Task<Paged> fetchFirst_() override {
        server_->asked << u"first"_s;
        QCoro::Task<Page<Item>> fetch = server_->page(0);
        Page<Item> first = co_await std::move(fetch);
        co_return Paged{.items = std::move(first.items), .nextCursor = std::move(first.nextCursor)};
    }
    QCoro::Task<Page<Item>> fetchNext_(QString cursor) override {
        server_->asked << cursor;
        QCoro::Task<Page<Item>> fetch = server_->page(cursor.toInt() - server_->repeatFirst);
        co_return co_await std::move(fetch);
    }
    [[nodiscard]] std::optional<QString> keyOf_(const Item &item) const override {
        if (!dedupe_) return std::nullopt;
        return item.id;
    }

private:
    LetterServer *server_;
    bool dedupe_;
};

LetterServer *gServer = nullptr;
bool gDedupe = true;

const NotifierCell<LetterList> lettersProvider{u"lettersProvider"_s,
                                               [](Ref &) {
                                                   auto list = std::make_shared<LetterList>(gServer, gDedupe);
                                                   list->start();
                                                   return list;
                                               },
                                               Life::AutoDispose};

class PagedLists : public ::testing::Test {
protected:
    void SetUp() override {
        server.clock = &clock;
        gServer = &server;
        gDedupe = true;
    }
    void TearDown() override { gServer = nullptr; }

    // Keeps the cell alive as a page would, and records what its watchers saw.
    void watch() {
        sub = scope.listen(lettersProvider,
                           [this](const auto &, const AsyncValue<PagedState<Item>> &v) { log << describe(v); });
    }
    std::shared_ptr<LetterList> list() { return scope.read(lettersProvider.notifier()); }
    AsyncValue<PagedState<Item>> value() { return scope.read(lettersProvider); }
    // Lets the server answer.
    void answer() {
        clock.advance(100ms);
        QCoreApplication::processEvents();
    }
    static QString describe(const AsyncValue<PagedState<Item>> &v) {
        QString rows;
        if (v.value())
            for (const Item &item : v.value()->items) rows += item.id;
        if (v.hasError()) return u"error["_s + rows + u"]"_s;
        if (v.isLoading()) return u"loading["_s + rows + u"]"_s;
        const PagedState<Item> &s = *v.value();
        return rows + (s.nextCursor ? u">"_s + *s.nextCursor : QString()) + (s.loadingMore ? u"+"_s : QString()) +
               (s.moreFailed ? u"!"_s : QString());
    }
    // Asks for the next page and lets it arrive.
    void loadMore() {
        QCoro::Task<> more = list()->loadMore();
        QCoreApplication::processEvents();  // the watchers see the spinner before the page arrives
        answer();
        test::waitFor(std::move(more));
    }

    test::FakeClock clock;
    LetterServer server;
    Scope scope;
    Subscription sub;
    QStringList log;
};

TEST_F(PagedLists, TheFirstPageThenFurtherPagesUntilTheLast) {
    watch();
    EXPECT_EQ(describe(value()), u"loading[]"_s);
    answer();
    EXPECT_EQ(describe(value()), u"abc>3"_s);
    loadMore();
    loadMore();
    EXPECT_EQ(describe(value()), u"abcdefg"_s);
    EXPECT_FALSE(value().value()->canLoadMore());
    loadMore();  // past the last page: nothing is asked
    EXPECT_EQ(server.asked, (QStringList{u"first"_s, u"3"_s, u"6"_s}));
    // Every step was seen: the spinner of each further page, then its rows.
    EXPECT_EQ(log, (QStringList{u"abc>3"_s, u"abc>3+"_s, u"abcdef>6"_s, u"abcdef>6+"_s, u"abcdefg"_s}));
}

TEST_F(PagedLists, AFailedFirstPageIsTheListsError) {
    server.failNext = 1;
    watch();
    answer();
    EXPECT_TRUE(value().hasError());
    EXPECT_FALSE(value().hasValue());
    loadMore();  // no rows, no further page
    EXPECT_EQ(server.asked, QStringList{u"first"_s});
}

TEST_F(PagedLists, AFailedFurtherPageKeepsTheRowsAndTheNextCallTriesTheSameCursor) {
    watch();
    answer();
    server.failNext = 1;
    loadMore();
    EXPECT_EQ(describe(value()), u"abc>3!"_s);
    loadMore();
    EXPECT_EQ(describe(value()), u"abcdef>6"_s);  // the retry clears the failure
    EXPECT_EQ(server.asked, (QStringList{u"first"_s, u"3"_s, u"3"_s}));
}

TEST_F(PagedLists, RowsAFurtherPageRepeatsAreDroppedWhenRowsHaveAKeyAndKeptOtherwise) {
    for (const bool dedupe : {true, false}) {
        SCOPED_TRACE(dedupe);
        gDedupe = dedupe;
        server.repeatFirst = 1;  // "c" comes again at the top of the second page
        watch();
        answer();
        loadMore();
        EXPECT_EQ(describe(value()), dedupe ? u"abcde>5"_s : u"abccde>5"_s);
        sub.cancel();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        log.clear();
    }
}

// A further page shares the rows before it: the state before the page still holds its own three rows, the new
// one holds the same rows (not copies) and the page. After a refresh, repeats are matched on the new rows only.
TEST_F(PagedLists, AFurtherPageSharesTheRowsBeforeItAndARefreshMatchesRepeatsOnTheNewRows) {
    watch();
    answer();
    const AsyncValue<PagedState<Item>> before = value();
    loadMore();
    const AsyncValue<PagedState<Item>> after = value();
    EXPECT_EQ(describe(before), u"abc>3"_s);
    EXPECT_EQ(describe(after), u"abcdef>6"_s);
    EXPECT_EQ(&before.value()->items[0], &after.value()->items[0]);
    EXPECT_NE(before, after);

    server.letters.prepend(u"z"_s);  // z a b c d e f g
    list()->refresh();
    answer();
    EXPECT_EQ(describe(value()), u"zab>3"_s);
    server.repeatFirst = 1;  // the next page starts at "b"; "c" and "d" were shown before the refresh, not since
    loadMore();
    EXPECT_EQ(describe(value()), u"zabcd>5"_s);
}

// Two states that share a store: each sees its own rows, whichever appends; equal rows compare equal in any store.
TEST(SharedRowsStore, EachHolderSeesItsOwnRowsAndEqualRowsCompareEqual) {
    const SharedRows<QString> ab{u"a"_s, u"b"_s};
    const SharedRows<QString> abc = ab.appended({u"c"_s});
    const SharedRows<QString> abx = ab.appended({u"x"_s, u"y"_s});  // ab no longer ends the store: a store of its own
    const SharedRows<QString> abcd = abc.appended({u"d"_s});
    EXPECT_EQ(ab.toVector(), (std::vector<QString>{u"a"_s, u"b"_s}));
    EXPECT_EQ(abc.toVector(), (std::vector<QString>{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(abx.toVector(), (std::vector<QString>{u"a"_s, u"b"_s, u"x"_s, u"y"_s}));
    EXPECT_EQ(abcd.toVector(), (std::vector<QString>{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_TRUE(abc.sameStore(SharedRows<QString>(abc)));
    EXPECT_FALSE(abc.sameStore(abcd));
    EXPECT_EQ(abc, (SharedRows<QString>{u"a"_s, u"b"_s, u"c"_s}));  // another store, the same rows
    EXPECT_NE(abc, abcd);
    EXPECT_NE(abx, (SharedRows<QString>{u"a"_s, u"b"_s, u"x"_s, u"z"_s}));
    EXPECT_EQ(SharedRows<QString>(), SharedRows<QString>(std::vector<QString>{}));
    EXPECT_EQ(std::accumulate(abcd.begin(), abcd.end(), QString()), u"abcd"_s);
}

TEST_F(PagedLists, ARefreshStartsAgainFromTheFirstPageKeepingTheRowsOnScreenMeanwhile) {
    watch();
    answer();
    server.failNext = 1;
    loadMore();
    EXPECT_EQ(describe(value()), u"abc>3!"_s);
    server.letters.prepend(u"z"_s);
    list()->refresh();
    EXPECT_EQ(describe(value()), u"loading[abc]"_s);
    answer();
    EXPECT_EQ(describe(value()), u"zab>3"_s);  // the failure flag went with the old rows
}

TEST_F(PagedLists, APageOnItsWayWhenTheListRefreshesIsDropped) {
    watch();
    answer();
    QCoro::Task<> more = list()->loadMore();
    EXPECT_EQ(describe(value()), u"abc>3+"_s);  // on its way
    list()->refresh();
    answer();  // both answers arrive: the old further page and the new first page
    test::waitFor(std::move(more));
    EXPECT_EQ(describe(value()), u"abc>3"_s);
    loadMore();
    EXPECT_EQ(describe(value()), u"abcdef>6"_s);
}

TEST_F(PagedLists, AFailedRefreshKeepsTheRowsBesideTheError) {
    watch();
    answer();
    server.failNext = 1;
    list()->refresh();
    answer();
    EXPECT_TRUE(value().hasError());
    EXPECT_EQ(describe(value()), u"error[abc]"_s);
}

}  // namespace
}  // namespace ovra
