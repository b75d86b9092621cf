/*
 * These tests drive notifier cells through a scope: a cell builds a controller, listeners and
 * dependent cells see the controller's state, and a scope flush or the event loop carries out the
 * pending work. A house discount feeds the cart cell, which in turn feeds an item count and a cell
 * that holds the controller itself. A change of the discount therefore replaces the controller,
 * while a change of the cart's state leaves it in place. The cart cell disposes itself once nobody
 * listens, so tests that need it to stay hold a subscription.
 */
#include "core/state/cells/cells.h"
#include "support/clock/fake_clock.h"
#include "support/test_text.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace ovra {
namespace {

using test::joined;

// Equality covers both fields, and the tests for unchanged state depend on it.
struct Cart {
    QStringList items;
    int discountBp = 0;
    bool operator==(const Cart &) const = default;
};

// Each mutator copies the current state, changes the copy and hands it whole to the virtual
// setState, so the clamp there applies to both.
class CartNotifier final : public Notifier<Cart> {
public:
    explicit CartNotifier(int startDiscount = 0) : Notifier(Cart{{}, startDiscount}) {}

    void add(const QString &item) {
        auto next = state();
        next.items << item;
        setState(next);
    }
    void setDiscount(int bp) {
        auto next = state();
        next.discountBp = bp;
        setState(next);
    }
    // A slow operation that must not write after the controller went away.
    QCoro::Task<> addLater(Clock &clock, QString item) {
        // The coroutine frame would otherwise hold only a raw this; the shared pointer keeps the
        // object valid across the sleep.
        auto self = shared_from_this();
        co_await clock.sleep(100ms);
        // Asked after the sleep, because the cell can be disposed while the coroutine is
        // suspended.
        if (!mounted()) co_return;
        add(item);
    }
    // Every state passes through here; a negative discount is never stored.
    void setState(Cart next) override {
        // Clamping comes before the base call, so -5 reaches it as 0 and counts as equal to a
        // stored 0.
        next.discountBp = std::max(0, next.discountBp);
        Notifier::setState(std::move(next));
    }
};

inline const StateCell<int> houseDiscountProvider{"houseDiscountProvider", 0};
// Watching the discount makes it a dependency: a new value runs this builder again and yields a
// fresh, empty cart.
inline const NotifierCell<CartNotifier> cartProvider{
    "cartProvider", [](Ref &ref) { return std::make_shared<CartNotifier>(ref.watch(houseDiscountProvider)); },
    Life::AutoDispose};
inline const Cell<int> itemCountProvider{"itemCountProvider",
                                         [](Ref &ref) { return int(ref.watch(cartProvider).items.size()); }};
// Without a builder the controller is default constructed, so its discount starts at 0.
inline const NotifierCell<CartNotifier> plainCartProvider{"plainCartProvider"};

TEST(NotifierCells, StateIsReplacedWholeAndEqualStatesNotifyNobody) {
    Scope scope;
    QStringList log;
    auto sub = scope.listen(cartProvider, [&](const auto &, const Cart &c) { log << c.items.join('+'); });
    auto cart = scope.read(cartProvider.notifier());
    cart->add(QStringLiteral("cafe"));
    cart->add(QStringLiteral("pan"));
    // Both adds come before this flush, so the listener logs one entry, "cafe+pan", and never
    // "cafe" alone.
    scope.flush();
    cart->setDiscount(0);   // same state
    cart->setDiscount(-5);  // adjusted to the same state by the override
    scope.flush();
    EXPECT_EQ(joined(log), "cafe+pan");
    EXPECT_EQ(scope.read(itemCountProvider), 2);
    EXPECT_EQ(scope.read(cartProvider).items, (QStringList{"cafe", "pan"}));
}

TEST(NotifierCells, ARebuildMakesANewControllerAndUnmountsTheOld) {
    Scope scope;
    auto sub = scope.listen(cartProvider, [](const auto &, const auto &) {});
    auto first = scope.read(cartProvider.notifier());
    first->add(QStringLiteral("cafe"));
    // The rebuild starts from Cart{{}, 500}, so the "cafe" added to the first controller is not
    // carried over.
    scope.set(houseDiscountProvider, 500);
    scope.flush();
    auto second = scope.read(cartProvider.notifier());
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->mounted());
    EXPECT_TRUE(second->mounted());
    EXPECT_EQ(scope.read(cartProvider), (Cart{{}, 500}));
    first->add(QStringLiteral("late"));  // ignored: that controller is gone
    scope.flush();
    EXPECT_TRUE(scope.read(cartProvider).items.isEmpty());
    EXPECT_THROW(first->ref().read(houseDiscountProvider), std::logic_error);
}

TEST(NotifierCells, MountedIsFalseAfterDisposalAndLateWorkIsDropped) {
    test::FakeClock clock;
    Scope scope;
    auto sub = scope.listen(cartProvider, [](const auto &, const auto &) {});
    auto cart = scope.read(cartProvider.notifier());
    // A weak pointer observes the controller's lifetime without prolonging it.
    std::weak_ptr<CartNotifier> watched = cart;
    auto pending = cart->addLater(clock, QStringLiteral("late"));
    cart.reset();  // the coroutine keeps its controller alive by itself
    EXPECT_TRUE(watched.lock()->mounted());

    // This was the only listener; the disposal shows once the event loop has run.
    sub.cancel();
    QCoreApplication::processEvents();
    EXPECT_FALSE(scope.contains(cartProvider));
    ASSERT_FALSE(watched.expired());
    EXPECT_FALSE(watched.lock()->mounted());

    // The resumed coroutine finds itself unmounted and returns, which destroys its self pointer,
    // the last owner.
    clock.advance(100ms);
    EXPECT_TRUE(pending.isReady());
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(scope.read(cartProvider).items.isEmpty());  // built afresh, nothing late landed in it
}

TEST(NotifierCells, ADefaultConstructedControllerAndAValueOverride) {
    Scope scope;
    scope.read(plainCartProvider.notifier())->add(QStringLiteral("agua"));
    EXPECT_EQ(scope.read(plainCartProvider).items, QStringList{"agua"});

    auto canned = std::make_shared<CartNotifier>(100);
    Scope overridden({overrideWithValue(plainCartProvider, canned)});
    EXPECT_EQ(overridden.read(plainCartProvider.notifier()), canned);
    // The override uses this very object, so a change made directly on it shows through the scope.
    canned->add(QStringLiteral("jugo"));
    EXPECT_EQ(overridden.read(plainCartProvider), (Cart{{"jugo"}, 100}));
}

inline int totalBuilds = 0;
// It watches the controller, not the cart, so it rebuilds only when the controller is replaced.
inline const Cell<std::shared_ptr<CartNotifier>> cartHandleProvider{"cartHandleProvider", [](Ref &ref) {
                                                                        ++totalBuilds;
                                                                        return ref.watch(cartProvider.notifier());
                                                                    }};

TEST(NotifierCells, WatchingTheControllerIgnoresItsStateChanges) {
    // The counter is global to the file, so it is reset before the scope builds anything.
    totalBuilds = 0;
    Scope scope;
    auto sub = scope.listen(cartHandleProvider, [](const auto &, const auto &) {});
    scope.read(cartProvider.notifier())->add(QStringLiteral("cafe"));
    scope.flush();
    EXPECT_EQ(totalBuilds, 1);
    scope.set(houseDiscountProvider, 100);
    scope.flush();
    EXPECT_EQ(totalBuilds, 2);
    EXPECT_EQ(scope.read(cartHandleProvider), scope.read(cartProvider.notifier()));
}

}  // namespace
}  // namespace ovra
