// Pictures of the product form (new, and editing with a variants matrix wide and narrow), the stock screen and its
// adjust sheet, and the categories screen in light and dark, Spanish and English, at both window sizes, under
// <build>/screenshots/.

#include "core/async/detach.h"
#include "core/data/pos_repository.h"
#include "core/db/catalog_revision.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/providers.h"
#include "core/ticket/catalog_cells.h"
#include "features/catalog/categories_page.h"
#include "features/catalog/product_form.h"
#include "features/catalog/stock_flow.h"
#include "features/catalog/stock_page.h"
#include "features/catalog/variants_card.h"
#include "support/clock/fake_clock.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/screenshots/screenshots.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QFileInfo>
#include <QScrollArea>
#include <QScrollBar>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// The demo business signed in as its owner, with the server's catalog in the local store.
ShotSession *ownerSession(FakeClock &clock) {
    auto *bits = new ShotSession(
        nullptr, clock, {},
        {overrideWith(catalogStoreProvider, [](Ref &ref) { return catalogStoreFor(ref.watch(databaseProvider)); }),
         overrideWith(catalogChangesProvider, [](Ref &ref) { return ref.watch(catalogRevisionProvider); })},
        {.id = u"emp_owner"_s, .pin = u"2580"_s});
    PosRepository repository(*bits->scope->read(apiClientProvider));
    ovra::test::waitFor(bits->database->applyCatalog(ovra::test::waitFor(repository.catalog(std::nullopt))));
    return bits;
}

QWidget *hostPage(ScreenshotScene &scene, ShotSession *bits) {
    auto *page = new QWidget;
    bits->setParent(page);
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    return page;
}

std::optional<CatalogProduct> demoShirt(ShotSession *bits) {
    const auto products = ovra::test::waitFor(bits->database->allProducts());
    for (const auto &p : products)
        if (p.id == u"p_camiseta"_s) return p;
    return std::nullopt;
}

OVRA_PAGE_SCREENSHOT(product_form_new, "product-form-new") {
    auto *bits = ownerSession(scene.clock);
    QWidget *page = hostPage(scene, bits);
    ovra::detach(showProductForm(page, bits->context(scene.navigator), {.barcode = u"7501031311309"_s}), u"shot"_s);
    bits->idle();
}

// The demo shirt with its sizes and a colour added: six rows, the table at 1366 and panels at 1024.
OVRA_PAGE_SCREENSHOT(product_form_variants, "product-form-variants") {
    auto *bits = ownerSession(scene.clock);
    QWidget *page = hostPage(scene, bits);
    ovra::detach(showProductForm(page, bits->context(scene.navigator), {.product = demoShirt(bits)}), u"shot"_s);
    bits->settle([&] { return scene.navigator.findChild<QWidget *>(u"variants-attribute-attr_color"_s) != nullptr; },
                 3000);
    if (auto *color = scene.navigator.findChild<QAbstractButton *>(u"variants-attribute-attr_color"_s)) color->click();
    bits->idle();
    if (auto *scroll = scene.navigator.findChild<QWidget *>(u"variants-apply-price"_s)) {
        // Bring the matrix into view.
        QWidget *area = scroll;
        while (area && !area->inherits("QScrollArea")) area = area->parentWidget();
        if (auto *view = qobject_cast<QScrollArea *>(area))
            view->verticalScrollBar()->setValue(scroll->mapTo(view->widget(), QPoint(0, 0)).y() - 120);
    }
    bits->idle();
}

// The matrix below 760 px: one panel per row.
OVRA_SCREENSHOT(variants_narrow, "variants-card-narrow") {
    auto *bits = ownerSession(scene.clock);
    auto editor = std::make_shared<VariantsEditor>([] { return std::optional<std::int64_t>(45000); });
    if (const auto shirt = demoShirt(bits)) editor->loadFrom(*shirt);
    std::vector<VariantAttribute> attributes;
    for (const auto &a : bits->api.data().attributes) attributes.push_back(VariantAttribute::fromJson(a));
    editor->setAttributes(attributes);
    editor->setRowBarcode(1, u"7460001000165"_s);
    editor->markBarcodeTaken(1, u"Queso de freír"_s);
    editor->setRowActive(0, false);
    auto *card = new VariantsCard(bits->context(scene.navigator), editor);
    bits->setParent(card);
    editor->listen([card] { card->render(); });
    // In a scroll area as in the form, scrolled to the rows.
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setFixedWidth(620);
    area->setWidget(card);
    scene.column.addWidget(area, 1);
    bits->idle();
    card->render();
    bits->idle();
    if (auto *bulk = card->findChild<QWidget *>(u"variants-apply-price"_s))
        area->verticalScrollBar()->setValue(bulk->mapTo(card, QPoint(0, 0)).y() - 60);
}

OVRA_PAGE_SCREENSHOT(stock, "stock") {
    auto *bits = ownerSession(scene.clock);
    auto *page = new StockPage(bits->context(scene.navigator));
    bits->setParent(page);
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->settle([page] { return !page->shownRows().empty(); }, 3000);
    bits->idle();
    scene.expectVisible(u"stock-list"_s);
    scene.expectVisible(u"stock-search"_s);
}

// The adjust sheet over the list, with the keyboard in it and a number typed.
OVRA_PAGE_SCREENSHOT(stock_sheet, "stock-sheet") {
    auto *bits = ownerSession(scene.clock);
    auto *page = new StockPage(bits->context(scene.navigator));
    bits->setParent(page);
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->settle([page] { return !page->shownRows().empty(); }, 3000);
    page->adjust(*page->shownRows().front());
    bits->settle([&scene] { return scene.navigator.findChild<QWidget *>(u"stock-save"_s) != nullptr; }, 3000);
    bits->idle();
    // The sheet's body reads the typed number: the keys go to it as to the widget with the keyboard.
    QWidget *body = scene.navigator.findChild<QWidget *>(u"stock-value-box"_s);
    while (body && body->focusPolicy() != Qt::StrongFocus) body = body->parentWidget();
    if (body) {
        body->setFocus(Qt::TabFocusReason);
        QKeyEvent four(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, u"4"_s);
        QKeyEvent eight(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier, u"8"_s);
        QCoreApplication::sendEvent(body, &four);
        QCoreApplication::sendEvent(body, &eight);
    }
    bits->idle();
}

OVRA_PAGE_SCREENSHOT(categories, "categories") {
    auto *bits = ownerSession(scene.clock);
    auto *page = new CategoriesPage(bits->context(scene.navigator));
    bits->setParent(page);
    scene.navigator.replaceAll(page);
    page->resize(scene.navigator.size());
    bits->settle([&] { return bits->scope->read(categoriesAdminProvider).hasValue(); }, 3000);
    bits->idle();
}

TEST(CatalogScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = renderRegisteredScreenshots();
    EXPECT_EQ(files.size(), 44u);
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 0) << file.toStdString();
}

}  // namespace
}  // namespace ovra::test
