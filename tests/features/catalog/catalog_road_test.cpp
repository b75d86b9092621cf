// The sell screen's two ways into the product form, through the app's own wiring: "Edit product" on a tile's
// sheet, and "Create product with this code" for a scanned code nobody sells. A product made there is on sale in
// the sell grid at once.

#include "../../app/frame_fixture.h"

#include "features/pin/pin_page.h"
#include "widgets/overlay/app_toast.h"
#include "core/state/session_context.h"
#include "features/scan/scan_handling.h"
#include "widgets/kit/product_grid.h"
#include "features/sell/sell_page.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/lists/virtual_view.h"

#include <QLineEdit>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

void signInAsOwner(FrameRig &rig) {
    rig.startServices();
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"roster-tile-emp_owner"_s) != nullptr; }));
    rig.click(rig.find(u"roster-tile-emp_owner"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find<PinPage>(u"pin-page"_s) != nullptr; }));
    auto *pin = rig.find<PinPage>(u"pin-page"_s);
    QTest::keyClicks(pin, u"2580"_s);
    QTest::keyClick(pin, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return rig.location() == u"/sell"_s; }));
    // The offers to create and edit products wait for the session's rights and the connection.
    ASSERT_TRUE(spinUntil([&] {
        return rig.scope->read(onlineProvider) && canDo(rig.scope->read(posContextProvider), u"pos.products"_s);
    }));
}

SellPage *sellPage(FrameRig &rig) {
    for (SellPage *page : rig.app->findChildren<SellPage *>())
        if (page->isVisible()) return page;
    return nullptr;
}

int indexOf(const ProductList &products, const QString &name) {
    for (std::size_t i = 0; i < products.size(); ++i)
        if (products[i].toProduct().name == name) return static_cast<int>(i);
    return -1;
}

TEST(CatalogRoad, EditProductOnATileOpensTheProductFormOnThatProduct) {
    FrameRig rig;
    signInAsOwner(rig);
    // The tile is found among what the grid shows, which follows the product cells a pass later (a refresh landing
    // meanwhile would otherwise put another product under the click).
    SellPage *page = nullptr;
    ProductGrid *grid = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        return (page = sellPage(rig)) && (grid = page->grid()) &&
               indexOf(grid->data().products, u"Queso de freír"_s) >= 0;
    }));
    settleAll(rig.app.get());
    grid->view()->scrollToItem(grid->firstProductItem() + indexOf(grid->data().products, u"Queso de freír"_s));
    settleAll(rig.app.get());
    const int index = indexOf(grid->data().products, u"Queso de freír"_s);
    ASSERT_GE(index, 0);
    QTest::mouseClick(grid->view()->viewport(), Qt::RightButton, {}, grid->productRect(index).center().toPoint());
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"product-sheet-edit"_s) != nullptr; }));
    settleAll(rig.app.get());
    rig.click(rig.find(u"product-sheet-edit"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"product-form"_s) != nullptr; }));
    settleAll(rig.app.get());
    EXPECT_EQ(rig.find<AppText>(u"product-form-title"_s)->text(), u"Queso de freír"_s);
    EXPECT_EQ(rig.find<AmountPadField>(u"product-price"_s)->text(), u"220"_s);
}

TEST(CatalogRoad, AnUnknownCodeBecomesAProductThatSellsFromTheGrid) {
    FrameRig rig;
    signInAsOwner(rig);
    SellPage *page = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (page = sellPage(rig)) && !page->gridProducts().empty(); }));
    const ScreenContext context(*rig.scope, *rig.app->router(), *rig.app->navigator());
    detach(handleScannedCode(page, context, u"COL-777"_s), u"scan"_s);
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"unknown-code-create"_s) != nullptr; }));
    settleAll(rig.app.get());
    rig.click(rig.find(u"unknown-code-create"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"product-form"_s) != nullptr; }));
    settleAll(rig.app.get());
    EXPECT_EQ(rig.find<PosTextField>(u"product-barcode"_s)->text(), u"COL-777"_s);
    rig.find<PosTextField>(u"product-name"_s)->lineEdit()->setText(u"Colonia Agua de Rosas"_s);
    rig.find<AmountPadField>(u"product-price"_s)->applySheetResult(u"150"_s);  // as the keypad sheet answers
    rig.find<AmountPadField>(u"product-stock"_s)->applySheetResult(u"6"_s);
    rig.click(rig.find(u"product-save"_s));
    ASSERT_TRUE(spinUntil([&] { return rig.find(u"product-form"_s) == nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return indexOf(page->gridProducts(), u"Colonia Agua de Rosas"_s) >= 0; }));
    const CatalogProduct made =
        page->gridProducts()[indexOf(page->gridProducts(), u"Colonia Agua de Rosas"_s)].toProduct();
    EXPECT_EQ(made.barcode, u"COL-777"_s);
    EXPECT_EQ(made.stock, 6);
    EXPECT_EQ(made.priceMinor, 15000);
}

}  // namespace
}  // namespace ovra::test
