// The product tiles' pictures and motion: photos asked for by the tiles on screen only and shown when they arrive,
// the photo at the top of the product sheet, the press and the quantity bubble on their short animations, and
// nothing moving under reduced motion or once the grid is hidden.

#include "sell_fixture.h"

#include "core/theme/theme_state.h"
#include "core/ticket/ticket_controller.h"
#include "widgets/kit/image_cache.h"
#include "widgets/kit/pos_photo.h"
#include "widgets/lists/virtual_view.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPaintEvent>
#include <QTest>
#include <QUrl>
#include <QVariantAnimation>

namespace ovra::test {
namespace {
using namespace Qt::StringLiterals;

// A red picture in `dir` under `name`, as a "file://" address.
QString redPicture(const QTemporaryDir &dir, const QString &name) {
    // Every pixel is the same red and PNG loses nothing, so a tile that scales or crops the
    // picture still shows exactly Qt::red, which the tests compare for equality.
    QImage image(QSize(40, 40), QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return QUrl::fromLocalFile(path).toString();
}

// Gives the place among the products, not the view's item number: add firstProductItem() for that.
// An unknown id gives -1, which callers use unchecked, so ask only for products the grid holds.
int productIndex(const ProductGrid *grid, const QString &id) {
    const ProductList &shown = grid->data().products;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i].id() == id) return static_cast<int>(i);
    return -1;
}

// Neither the index nor the photo is checked: the index must be in range and the product must have
// a photo address.
QString photoOf(const ProductGrid *grid, int index) {
    return grid->data().products[static_cast<std::size_t>(index)].photoUrl()->toString();
}

// The colour a tile shows a little below its top edge, in the middle: above the shade, the name and the badges.
QColor tileTop(ProductGrid *grid, int index) {
    // grab() paints the viewport afresh into a picture, so the colour is what the tile paints now,
    // not what was last on the screen.
    const QImage shot = grid->view()->viewport()->grab().toImage();
    const QRectF box = grid->productRect(index);
    const QPointF at(box.center().x(), box.top() + box.height() * 0.15);
    // productRect is in logical pixels and the picture in device pixels: at a ratio of 2, the
    // point (50, 20) is read at pixel (100, 40).
    return shot.pixelColor((at * shot.devicePixelRatio()).toPoint());
}

// Finds animations by their place in the object tree, so it sees only those parented to the grid
// or to something under it. With several running, it returns the first one found.
QVariantAnimation *runningAnimation(ProductGrid *grid) {
    for (auto *a : grid->findChildren<QVariantAnimation *>())
        if (a->state() == QAbstractAnimation::Running) return a;
    return nullptr;
}

// Paint requests the grid's viewport receives.
class PaintLog final : public QObject {
public:
    explicit PaintLog(QWidget *viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override {
        // rect() is the box around the whole painted region, in viewport coordinates. Two distant
        // tiles repainted in one event are therefore logged as one rectangle that also covers what
        // lies between them.
        if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent *>(event)->rect());
        // False passes the event on, so the viewport still paints while it is watched.
        return false;
    }
    [[nodiscard]] bool touched(const QRectF &box) const {
        return std::any_of(rects.begin(), rects.end(), [&](const QRect &r) { return r.intersects(box.toRect()); });
    }
    std::vector<QRect> rects;
};

// The image cache and the theme state are shared by the whole process, so whatever a test leaves
// in them would reach the next one.
class ProductTiles : public ::testing::Test {
protected:
    void SetUp() override { ImageCache::instance().clear(); }
    void TearDown() override {
        ThemeState::instance().reset();
        ImageCache::instance().clear();
        // Puts back the wait that the retry test sets to 0. TearDown also runs when a failed
        // ASSERT leaves that test early, before its own last line.
        ImageCache::instance().setRetryAfterMs(30'000);
    }
};

TEST_F(ProductTiles, OnlyTilesOnScreenAskForTheirPhotosAndRepaintWhenOneArrives) {
    QTemporaryDir pictures;
    const QString red = redPicture(pictures, u"red.png"_s);
    CatalogDelta catalog = sellCatalog();
    // Only the products go; the categories stay, so "cat_drinks" still exists for the new ones.
    catalog.products.clear();
    for (int i = 0; i < 300; ++i) {
        CatalogProduct p = sellProduct("", u"", 1000 + i, "cat_drinks");
        // Padding to three digits makes text order the same as number order: 7 becomes "p007",
        // which sorts before "p010".
        p.id = u"p%1"_s.arg(i, 3, 10, QChar(u'0'));
        p.name = u"Producto %1"_s.arg(i, 3, 10, QChar(u'0'));
        // Each product gets a file, and so an address, of its own. With a shared address, one tile
        // asking would change the status of all of them and the count below would mean nothing.
        const QString file = u"p%1.png"_s.arg(i);
        if (i != 1) QFile::copy(QUrl(red).toLocalFile(), pictures.filePath(file));  // p001's picture is missing
        p.photoUrl = QUrl::fromLocalFile(pictures.filePath(file)).toString();
        catalog.products.push_back(p);
    }
    SellFixture f({}, catalog);
    f.showPage();
    ProductGrid *grid = f.page->grid();
    // The view numbers the fixed tiles and the products together, so product i is item fixed + i.
    // With fixed at 5, item 12 would be product 7.
    const int fixed = grid->firstProductItem();
    const IndexRange shown = grid->view()->visibleItems();
    ASSERT_GT(shown.size(), 6);
    // `last` is one past the end, so this guarantees that product 299, used below as the tile off
    // screen, is not among the visible ones.
    ASSERT_LT(shown.last - fixed, 300);

    ImageCache &cache = ImageCache::instance();
    ASSERT_TRUE(f.rig->waitUntil([&] {
        // Starting at the larger of the two skips the fixed tiles, which have no product behind
        // them. Both loaded and failed end the wait, since p001 can only fail.
        for (int i = std::max(shown.first, fixed); i < shown.last; ++i) {
            const auto status = cache.status(photoOf(grid, i - fixed));
            if (status == ImageCache::Status::loading || status == ImageCache::Status::absent) return false;
        }
        return true;
    }));
    int asked = 0;
    // Each comparison adds 0 or 1, over all 300 products, so a photo asked for beyond the visible
    // range makes the total too high.
    for (int i = 0; i < 300; ++i) asked += cache.status(photoOf(grid, i)) != ImageCache::Status::absent;
    EXPECT_EQ(asked, shown.last - std::max(shown.first, fixed));  // the tiles on screen, no more
    EXPECT_EQ(cache.status(photoOf(grid, 299)), ImageCache::Status::absent);

    // The photo covers its tile; a picture that cannot be read leaves the tile as it is without one.
    const int first = productIndex(grid, u"p000"_s), missing = productIndex(grid, u"p001"_s);
    EXPECT_EQ(cache.status(photoOf(grid, missing)), ImageCache::Status::failed);
    EXPECT_EQ(tileTop(grid, first), QColor(Qt::red));
    EXPECT_NE(tileTop(grid, missing), QColor(Qt::red));

    // A picture that arrives repaints the tiles that show it, and nothing for a tile off screen.
    PaintLog paints(grid->view()->viewport());
    // The signal is sent by hand for a photo already in the cache: only the grid's answer to it is
    // tested, with no loading involved.
    emit cache.finished(photoOf(grid, first));
    f.rig->settle();
    EXPECT_TRUE(paints.touched(grid->productRect(first)));
    EXPECT_FALSE(paints.touched(grid->productRect(productIndex(grid, u"p010"_s))));
    // Forgets the paints for p000, so that the empty check below speaks only of product 299.
    paints.rects.clear();
    emit cache.finished(photoOf(grid, 299));
    f.rig->settle();
    EXPECT_TRUE(paints.rects.empty());
}

TEST_F(ProductTiles, AFailedPhotoShowsTheLetterAndIsTriedAgainUntilItArrives) {
    QTemporaryDir pictures;
    const QString red = redPicture(pictures, u"red.png"_s);
    CatalogDelta catalog = sellCatalog();
    catalog.products.clear();
    CatalogProduct late = sellProduct("late", u"Malta", 5000, "cat_drinks");
    late.photoUrl = QUrl::fromLocalFile(pictures.filePath(u"late.png"_s)).toString();  // not there yet
    catalog.products.push_back(late);
    ImageCache &cache = ImageCache::instance();
    // Set before the page is shown, so the first failure can already be followed by a new try
    // without the usual 30 seconds.
    cache.setRetryAfterMs(0);
    SellFixture f({}, catalog);
    f.showPage();
    ProductGrid *grid = f.page->grid();
    const int tile = productIndex(grid, u"late"_s);
    ASSERT_TRUE(f.rig->waitUntil([&] { return cache.status(*late.photoUrl) == ImageCache::Status::failed; }));
    EXPECT_NE(tileTop(grid, tile), QColor(Qt::red));  // the letter tile

    // The picture server is back: the tile on screen asks again and shows it.
    QFile::copy(QUrl(red).toLocalFile(), pictures.filePath(u"late.png"_s));
    // The test itself asks for nothing here: the new request has to come from the page that is
    // showing the tile.
    ASSERT_TRUE(f.rig->waitUntil([&] { return cache.status(*late.photoUrl) == ImageCache::Status::loaded; }));
    // The cache having the photo and the tile showing it are separate steps, hence a second wait.
    // Each try grabs the viewport again.
    ASSERT_TRUE(f.rig->waitUntil([&] { return tileTop(grid, tile) == QColor(Qt::red); }));
    cache.setRetryAfterMs(30'000);
}

TEST_F(ProductTiles, TheProductSheetShowsThePhotoAtSixteenByNineOrAPlainBox) {
    QTemporaryDir pictures;
    CatalogDelta catalog = sellCatalog();
    // The positions follow the order in sellCatalog(): 0 is coke, 2 is water. Cheese, at 3, keeps
    // no photo. Reordering that list breaks the cases below.
    catalog.products[0].photoUrl = redPicture(pictures, u"coke.png"_s);                               // coke
    catalog.products[2].photoUrl = QUrl::fromLocalFile(pictures.filePath(u"gone.png"_s)).toString();  // water
    SellFixture f({}, catalog);
    f.showPage();
    ProductGrid *grid = f.page->grid();

    struct Case {
        QString product;
        bool photo;
        // Empty when the sheet should have no photo part at all, in which case the state is not
        // compared.
        std::optional<PosPhoto::State> state;
    };
    for (const Case &c : {Case{u"coke"_s, true, PosPhoto::State::loaded},
                          Case{u"water"_s, true, PosPhoto::State::failed}, Case{u"cheese"_s, false, std::nullopt}}) {
        SCOPED_TRACE(c.product.toStdString());
        const QPoint at = grid->productRect(productIndex(grid, c.product)).center().toPoint();
        QTest::mouseClick(grid->view()->viewport(), Qt::RightButton, {}, at);
        ASSERT_TRUE(f.rig->waitUntil([&] { return f.rig->find(u"product-sheet"_s) != nullptr; }));
        // The sheet must have reached its final place and size before its photo is measured.
        f.rig->finishAnimations();
        QWidget *photo = f.rig->find(u"product-sheet-photo"_s);
        EXPECT_EQ(photo != nullptr, c.photo);
        if (photo) {
            // The division is between whole numbers: a width of 330 gives 185 where the exact
            // height is 185.625. The tolerance of 1 accepts rounding either way.
            EXPECT_NEAR(photo->height(), photo->width() * 9 / 16, 1);
            EXPECT_GT(photo->width(), 300);
            auto *picture = photo->findChild<PosPhoto *>();
            ASSERT_TRUE(f.rig->waitUntil([&] { return picture->state() != PosPhoto::State::loading; }));
            EXPECT_EQ(picture->state(), c.state);
            // A photo that cannot be read leaves a plain box in its place.
            EXPECT_EQ(f.rig->find(u"product-sheet-photo-box"_s) != nullptr, c.state == PosPhoto::State::failed);
        }
        f.rig->press(Qt::Key_Escape);
        f.rig->finishAnimations();
        // The sheet must be gone before the next case, or that case's wait for a sheet would be
        // met at once by this one.
        ASSERT_TRUE(f.rig->waitUntil([&] { return f.rig->find(u"product-sheet"_s) == nullptr; }));
    }
}

TEST_F(ProductTiles, ATileAtRestIsCopiedFromItsKeptPictureUntilWhatItShowsChanges) {
    SellFixture f;
    f.showPage();
    ProductGrid *grid = f.page->grid();
    // A copy, so that it can be handed back to the grid after each case whatever the case set.
    const ProductGridData shown = grid->data();
    const int coke = productIndex(grid, u"coke"_s);
    const QRect around = grid->productRect(coke).toAlignedRect().adjusted(-8, -8, 8, 8);  // the bubble included
    const auto tile = [&] { return grid->view()->viewport()->grab().toImage().copy(around); };
    const QImage before = tile();
    // This also gives the later comparisons their meaning: if two paintings of an unchanged tile
    // differed, every "not equal" below would pass by itself.
    EXPECT_EQ(tile(), before);  // painted again from the kept picture: the same pixels

    // Rebuilds the list in the same order with only coke changed, so coke's index and the
    // rectangle compared stay valid. `shown` itself is not touched.
    const auto withCoke = [&](const std::function<void(CatalogProduct &)> &change) {
        std::vector<CatalogProduct> products;
        for (const ProductRecord &record : shown.products) {
            products.push_back(record.toProduct());
            if (products.back().id == u"coke"_s) change(products.back());
        }
        ProductGridData data = shown;
        data.products = ProductList::of(products);
        return data;
    };
    struct Case {
        const char *what;
        std::function<ProductGridData()> data;
        Brightness brightness = Brightness::light;
    };
    const std::vector<Case> cases = {
        {"price", [&] { return withCoke([](CatalogProduct &p) { p.priceMinor = 13000; }); }},
        {"name", [&] { return withCoke([](CatalogProduct &p) { p.name = u"Coca-Cola 3 L"_s; }); }},
        {"few left",
         [&] {
             return withCoke([](CatalogProduct &p) {
                 p.trackStock = true;
                 p.stock = 2;
             });
         }},
        {"sold out", [&] { return withCoke([](CatalogProduct &p) { p.is86 = true; }); }},
        {"highlighted",
         [&] {
             ProductGridData data = shown;
             // The highlight names the product by its index in the list, while the quantities
             // below are keyed by product id.
             data.highlight = coke;
             return data;
         }},
        {"in the ticket",
         [&] {
             ProductGridData data = shown;
             data.quantities[u"coke"_s] = 2;
             return data;
         }},
        {"dark", [&] { return shown; }, Brightness::dark},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppColors::setBrightness(c.brightness);
        // The data is built here, when the case runs, and not when the table is written.
        grid->setData(c.data());
        f.rig->finishAnimations();
        EXPECT_NE(tile(), before);
        // Colours and data both go back, so each case starts from the same tile. The check that
        // follows also catches a kept picture from the changed state being shown again.
        AppColors::setBrightness(Brightness::light);
        grid->setData(shown);
        f.rig->finishAnimations();
        EXPECT_EQ(tile(), before);
    }
}

TEST_F(ProductTiles, APressAndTheQuantityBubbleMoveOnShortEaseOutAnimations) {
    SellFixture f;
    f.showPage();
    ProductGrid *grid = f.page->grid();
    QWidget *viewport = grid->view()->viewport();
    const int coke = productIndex(grid, u"coke"_s);
    // tileScale takes the view's item number, bubbleLook the product's index, so both are kept.
    const int item = grid->firstProductItem() + coke;
    const QPoint at = grid->productRect(coke).center().toPoint();

    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QVariantAnimation *press = runningAnimation(grid);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->duration(), 120);
    // Moving the animation to its middle by hand makes the values below independent of how fast
    // the machine runs.
    press->setCurrentTime(60);
    // Half the time, most of the way: the curve eases out.
    EXPECT_LT(grid->tileScale(item), 0.98);
    EXPECT_GT(grid->tileScale(item), 0.96);
    f.rig->finishAnimations();
    // The button is still down, so the tile rests at its pressed size rather than returning to
    // 1.0.
    EXPECT_DOUBLE_EQ(grid->tileScale(item), 0.96);
    EXPECT_FALSE(grid->animating());

    // Letting go grows it back, and adds the product: its bubble fades and grows in.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    EXPECT_TRUE(grid->animating());
    f.rig->settle();
    ASSERT_EQ(f.rig->scope->read(ticketProvider).lines.size(), 1u);
    QVariantAnimation *bubble = nullptr;
    // The tile growing back may still be running beside the bubble, so the first running animation
    // could be the wrong one. The duration of 180 tells them apart.
    for (auto *a : grid->findChildren<QVariantAnimation *>())
        if (a->state() == QAbstractAnimation::Running && a->duration() == 180) bubble = a;
    ASSERT_NE(bubble, nullptr);
    bubble->setCurrentTime(90);
    const ProductGrid::BubbleLook half = grid->bubbleLook(coke);
    EXPECT_GT(half.opacity, 0.5);
    EXPECT_LT(half.opacity, 1.0);
    // Opacity and scale follow one progress value: at an opacity of 0.8 the scale is 0.85 + 0.12 =
    // 0.97, and both reach 1 together.
    EXPECT_NEAR(half.scale, 0.85 + 0.15 * half.opacity, 1e-9);
    EXPECT_EQ(half.count, 1);
    f.rig->finishAnimations();
    EXPECT_DOUBLE_EQ(grid->tileScale(item), 1.0);
    EXPECT_EQ(grid->bubbleLook(coke), (ProductGrid::BubbleLook{1, 1, 1}));
    EXPECT_FALSE(grid->animating());

    // Emptying the ticket fades the bubble out still showing its last count.
    f.rig->scope->read(ticketProvider.notifier())->clear();
    f.rig->settle();
    ASSERT_TRUE(grid->animating());
    // The ticket no longer holds the product, so this 1 has to be remembered by the grid for as
    // long as the fade lasts.
    EXPECT_EQ(grid->bubbleLook(coke).count, 1);
    EXPECT_GT(grid->bubbleLook(coke).opacity, 0.0);
    f.rig->finishAnimations();
    // A default BubbleLook is the state without a bubble, so the remembered count must be dropped
    // once the fade ends.
    EXPECT_EQ(grid->bubbleLook(coke), ProductGrid::BubbleLook{});
    EXPECT_FALSE(grid->animating());
}

TEST_F(ProductTiles, ReducedMotionAndAHiddenGridLeaveNothingMoving) {
    SellFixture f;
    f.showPage();
    ProductGrid *grid = f.page->grid();
    QWidget *viewport = grid->view()->viewport();
    const int coke = productIndex(grid, u"coke"_s);
    const int item = grid->firstProductItem() + coke;
    const QPoint at = grid->productRect(coke).center().toPoint();

    ThemeState::instance().setReducedMotion(true);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // Read straight after the press with no finishAnimations(), so the final size must be set at
    // once.
    EXPECT_DOUBLE_EQ(grid->tileScale(item), 0.96);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    f.rig->settle();
    EXPECT_DOUBLE_EQ(grid->tileScale(item), 1.0);
    EXPECT_EQ(grid->bubbleLook(coke), (ProductGrid::BubbleLook{1, 1, 1}));
    EXPECT_FALSE(grid->animating());
    // animating() is the grid's own account; this looks at the animation objects themselves, so
    // the two must agree.
    EXPECT_EQ(runningAnimation(grid), nullptr);

    // With motion, hiding the grid mid-press stops everything and leaves the tile at rest.
    ThemeState::instance().setReducedMotion(false);
    // Pressed and not released, so no second coke is added: the ticket still holds the one from
    // the first half.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    ASSERT_TRUE(grid->animating());
    f.page->hide();
    // Checked without settling first: the stop has to happen during hide() itself.
    EXPECT_FALSE(grid->animating());
    EXPECT_EQ(runningAnimation(grid), nullptr);
    EXPECT_DOUBLE_EQ(grid->tileScale(item), 1.0);
    // Going from one coke to none would fade the bubble out on a visible grid. While hidden, the
    // change must start no animation.
    f.rig->scope->read(ticketProvider.notifier())->clear();
    f.rig->settle();
    EXPECT_EQ(runningAnimation(grid), nullptr);
}

}  // namespace
}  // namespace ovra::test
