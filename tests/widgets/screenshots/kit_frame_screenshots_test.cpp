// Shots of the frame elements of the kit. Each OVRA_SCREENSHOT fills a page of a 1366 x 860 navigator;
// the test renders all of them in light and dark, Spanish and English, under <build>/screenshots/.
#include "core/api/api_error.h"
#include "core/theme/spacing.h"
#include "support/screenshots/screenshots.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/async_section.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/pos_menu.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>

namespace ovra {
namespace {

// Puts the widgets side by side, 12 px apart. The stretch at the end takes the spare width, so the
// items stay at the left instead of spreading over the page. The layout makes each item a child of
// the returned widget, which has no parent itself: the caller has to put it into a layout.
QWidget *row(std::initializer_list<QWidget *> items) {
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget *item : items) layout->addWidget(item);
    layout->addStretch(1);
    return w;
}

// The common content of four shots: the cards alone, and the backdrop for both toasts and the
// confirm sheet. A change here alters the pictures of all four. pick() returns the English or the
// Spanish text, whichever language the scene is in.
void fillCards(test::ScreenshotScene &scene) {
    const AppLocalizations &l = scene.l10n;
    scene.column.addWidget(new PremiumHeader(l.pick(QStringLiteral("Sales today"), QStringLiteral("Ventas de hoy")),
                                             {.subtitle = l.pick(QStringLiteral("Register 1 · open since 8:00"),
                                                                 QStringLiteral("Caja 1 · abierta desde las 8:00"))}));
    scene.column.addWidget(new SectionLabel(l.pick(QStringLiteral("Status"), QStringLiteral("Estado"))));
    // Six tones, of which only the first pill has an icon, so both layouts are seen. The last
    // three texts are the same in both languages.
    scene.column.addWidget(
        row({new StatusPill(l.pick(QStringLiteral("Paid"), QStringLiteral("Pagada")), StatusTone::success,
                            QStringLiteral("check")),
             new StatusPill(l.pick(QStringLiteral("Pending"), QStringLiteral("Pendiente")), StatusTone::warning),
             new StatusPill(l.pick(QStringLiteral("Voided"), QStringLiteral("Anulada")), StatusTone::danger),
             new StatusPill(QStringLiteral("B01"), StatusTone::info),
             new StatusPill(QStringLiteral("draft"), StatusTone::neutral),
             new StatusPill(QStringLiteral("Ovra"), StatusTone::accent)}));
    // The colour is given as a function rather than a value, and the tinted card below does the
    // same with a lambda, so it can be looked up for the theme in use.
    auto *cardBody =
        new AppText(l.pick(QStringLiteral("RD$ 1,284.50 in 12 sales"), QStringLiteral("RD$ 1,284.50 en 12 ventas")),
                    PosType::money(28, 700), &AppColors::money);
    scene.column.addWidget(row(
        {new AppCard(cardBody, QMargins(20, 16, 20, 16)),
         new AppCard(new AppText(QStringLiteral("Tinted"), PosType::text(16, 600)), QMargins(20, 16, 20, 16),
                     {.color = [] { return AppColors::categoryTint(AppColors::categoryPalette[2]); }}),
         new IconBox(QStringLiteral("receipt_long"), 36), new IconBox(QStringLiteral("person"), 44, &AppColors::accent),
         new CloseCircleButton({}, 32), new CloseCircleButton({}, 48)}));
    scene.column.addWidget(new Hairline);
    scene.column.addWidget(
        new PosTextField({.label = l.pick(QStringLiteral("Customer name"), QStringLiteral("Nombre del cliente")),
                          .prefixIcon = QStringLiteral("search")}));
    auto *filled = new PosTextField({.label = l.pick(QStringLiteral("Note"), QStringLiteral("Nota")), .maxLines = 3});
    filled->setText(l.pick(QStringLiteral("Deliver after 5 pm"), QStringLiteral("Entregar después de las 5 pm")));
    scene.column.addWidget(filled);
    scene.column.addWidget(
        row({new AppButton(l.pick(QStringLiteral("Charge"), QStringLiteral("Cobrar")), kFilledButton),
             new AppButton(QStringLiteral("print"), l.pick(QStringLiteral("Print"), QStringLiteral("Imprimir")),
                           kSecondaryButton),
             new AppButton(l.pick(QStringLiteral("Undo"), QStringLiteral("Deshacer")), kTextButton)}));
    scene.column.addWidget(new Skeleton(std::nullopt, 56, 14));
}

// The body only fills the scene; rendering happens when the last test asks for the registered
// shots.
OVRA_SCREENSHOT(cards, "kit-cards-and-states") {
    fillCards(scene);
}

OVRA_SCREENSHOT(error_state, "kit-error-state") {
    // The stretch factor of 1 lets the error state take the height the column has left. The
    // callback is empty, as nothing is pressed in a picture.
    scene.column.addWidget(new ErrorState([] {}, scene.l10n.pick(QStringLiteral("The catalog could not be loaded."),
                                                                 QStringLiteral("No se pudo cargar el catálogo."))),
                           1);
}

OVRA_SCREENSHOT(toast, "kit-toast") {
    // The page is filled first and the toast is raised over it. The label is what brings up the
    // action button: a callback without one would leave it out.
    fillCards(scene);
    AppToast::of(&scene.page)
        .success(
            scene.l10n.pick(QStringLiteral("Removed · Café con leche"), QStringLiteral("Quitado · Café con leche")),
            scene.l10n.pick(QStringLiteral("Undo"), QStringLiteral("Deshacer")), [] {});
}

OVRA_SCREENSHOT(toast_error, "kit-toast-error") {
    fillCards(scene);
    AppToast::of(&scene.page)
        .error(scene.l10n.pick(
            QStringLiteral("No connection. Check the network and try again; the sale stays on the ticket."),
            QStringLiteral("Sin conexión. Revisa la red e inténtalo de nuevo; la venta sigue en el ticket.")));
}

OVRA_SCREENSHOT(confirm, "kit-confirm-sheet") {
    fillCards(scene);
    // The answer is not used: the picture needs the sheet open, so the task is dropped and the
    // question is left unanswered. The options show the destructive style together with a body
    // text and two points with icons.
    const AppLocalizations &l = scene.l10n;
    (void)confirmSheet(
        &scene.page, l.pick(QStringLiteral("Void sale"), QStringLiteral("Anular venta")),
        l.pick(QStringLiteral("Keep it"), QStringLiteral("Conservarla")), QStringLiteral("delete_outline"),
        l.pick(QStringLiteral("Void this sale?"), QStringLiteral("¿Anular esta venta?")),
        {.body = l.pick(QStringLiteral("The payment is returned and stock goes back."),
                        QStringLiteral("Se devuelve el pago y el inventario regresa.")),
         .destructive = true,
         .points = {{QStringLiteral("inventory_2"), l.pick(QStringLiteral("3 items go back to stock"),
                                                           QStringLiteral("3 artículos vuelven al inventario"))},
                    {QStringLiteral("payments"), l.pick(QStringLiteral("RD$ 1,284.50 is refunded in cash"),
                                                        QStringLiteral("Se reembolsan RD$ 1,284.50 en efectivo"))}}});
}

OVRA_SCREENSHOT(full_screen, "kit-full-screen-sheet") {
    // The builder returns a new AppSheet with its button among the actions. It captures l by
    // reference, which reaches the scene's own texts and not a local copy, so the scene has to
    // outlive the builder.
    const AppLocalizations &l = scene.l10n;
    (void)showAppFullScreen<bool>(&scene.page, [&l] {
        auto *ok = new AppButton(l.pick(QStringLiteral("Approve"), QStringLiteral("Aprobar")), kFilledButton);
        return new AppSheet(
            {.icon = QStringLiteral("verified_user"),
             .title = l.pick(QStringLiteral("Supervisor approval"), QStringLiteral("Aprobación del supervisor")),
             .subtitle = l.pick(QStringLiteral("A discount above 10 % needs a supervisor."),
                                QStringLiteral("Un descuento mayor al 10 % necesita un supervisor.")),
             .actions = {ok}});
    });
}

// The order here does not set the order on screen. The shot passes remove second and marked
// destructive, and the menu moves it to the end behind a separator; print is passed as disabled,
// so such an entry is in the picture too.
enum class MenuAction { edit, stock, print, remove };

OVRA_SCREENSHOT(menu, "kit-menu") {
    const AppLocalizations &l = scene.l10n;
    auto *button = new AppButton(QStringLiteral("more_horiz"), QString(), kSecondaryButton);
    button->setExpand(false);
    scene.column.addWidget(
        row({new AppText(l.pick(QStringLiteral("Product actions"), QStringLiteral("Acciones del producto")),
                         PosType::title(26)),
             button}));
    QCoreApplication::processEvents();  // lay the button out before the menu reads its place
    (void)showPosMenu<MenuAction>(
        button, {{MenuAction::edit, l.pick(QStringLiteral("Edit product"), QStringLiteral("Editar producto")),
                  QStringLiteral("edit"), QStringLiteral("F2")},
                 {MenuAction::remove,
                  l.pick(QStringLiteral("Delete product"), QStringLiteral("Eliminar producto")),
                  QStringLiteral("delete_outline"),
                  {},
                  true},
                 {MenuAction::stock, l.pick(QStringLiteral("Adjust stock"), QStringLiteral("Ajustar inventario")),
                  QStringLiteral("inventory_2"), QStringLiteral("F6")},
                 {MenuAction::print,
                  l.pick(QStringLiteral("Print label"), QStringLiteral("Imprimir etiqueta")),
                  QStringLiteral("print"),
                  {},
                  false,
                  false}});
}

// The four faces of an async section side by side, each under a caption naming it.
OVRA_SCREENSHOT(async_section, "kit-async-section") {
    const AppLocalizations &l = scene.l10n;
    using Sales = std::vector<QString>;
    // Builds one captioned frame with a section of its own, then sets the value, which decides the
    // face. The reference captures are used only while this body runs; render is handed to the
    // section, so it captures rows by value.
    auto face = [&](const QString &caption, const AsyncValue<Sales> &value) {
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(Space::xl, Space::s, Space::xl, Space::xl);
        rows->setSpacing(Space::m);
        auto *section = new AsyncSection<Sales>(
            list,
            {.render =
                 [rows](const Sales &sales) {
                     // Adds to rows without clearing it first, which fits a section whose value is
                     // set once. The stretch after the loop keeps a short list at the top.
                     for (const QString &sale : sales) {
                         auto *text = new AppText(sale, TextRole::itemTitle);
                         rows->addWidget(new AppCard(text, QMargins(Space::l, Space::m, Space::l, Space::m)));
                     }
                     rows->addStretch(1);
                 },
             .isEmpty = [](const Sales &sales) { return sales.empty(); }},
            {.skeletonRows = 4,
             .skeletonRowHeight = 56,
             .emptyIcon = QStringLiteral("receipt_long"),
             .emptyTexts = [](const AppLocalizations &t) {
                 return EmptyTexts{t.pick(QStringLiteral("No sales yet"), QStringLiteral("Aún no hay ventas")),
                                   t.pick(QStringLiteral("Today's sales show here."),
                                          QStringLiteral("Las ventas de hoy salen aquí."))};
             }});
        section->setValue(value);
        auto *column = new QWidget;
        auto *v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(Space::s);
        v->addWidget(new AppText(caption.toUpper(), TextRole::caps));
        auto *frame = new AppCard(section, QMargins(0, 0, 0, 0));
        // The fixed size makes the four faces alike whatever they hold. Side by side they take 4 x
        // 300 + 3 x 12 = 1236 px, which fits the 1366 px window.
        frame->setFixedSize(300, 520);
        v->addWidget(frame);
        v->addStretch(1);
        return column;
    };
    const Sales sales{QStringLiteral("B01-0001 · RD$ 1,250.00"), QStringLiteral("B01-0002 · RD$ 480.00"),
                      QStringLiteral("B01-0003 · RD$ 96.50")};
    // Empty is not a separate kind of value: it is data for which isEmpty returns true. The error
    // is wrapped with make_exception_ptr, so nothing has to be thrown to get the error face.
    scene.column.addWidget(
        row({face(l.pick(QStringLiteral("Loading"), QStringLiteral("Cargando")), AsyncValue<Sales>::loading()),
             face(l.pick(QStringLiteral("Error"), QStringLiteral("Error")),
                  AsyncValue<Sales>::error(std::make_exception_ptr(ApiException(QStringLiteral("OFFLINE"), {}, 0)))),
             face(l.pick(QStringLiteral("Empty"), QStringLiteral("Vacío")), AsyncValue<Sales>::data({})),
             face(l.pick(QStringLiteral("Data"), QStringLiteral("Datos")), AsyncValue<Sales>::data(sales))}));
}

// What the pictures are checked for: a blank page, the wrong size, a named widget missing, hidden or flat.
TEST(ScreenshotChecks, TellABlankPictureAWrongSizeAndAMissingHiddenOrFlatWidget) {
    QWidget root;
    root.resize(400, 300);
    // With this attribute show() lays the widgets out and marks them visible without a window
    // appearing on screen.
    root.setAttribute(Qt::WA_DontShowOnScreen);
    auto *title = new AppText(QStringLiteral("Cierre de caja"), TextRole::pageTitle, &root);
    title->setObjectName(QStringLiteral("title"));
    title->setGeometry(20, 20, 300, 40);
    // An explicit hide() stays in force when the parent is shown, so this child remains hidden
    // after root.show().
    auto *hidden = new QWidget(&root);
    hidden->setObjectName(QStringLiteral("hidden"));
    hidden->hide();
    // Visible, but never drawn into the pictures below, so the paper fills its whole area there.
    auto *flat = new QWidget(&root);
    flat->setObjectName(QStringLiteral("flat"));
    flat->setGeometry(20, 200, 100, 40);
    root.show();
    const QColor paper = AppColors::paper();
    QImage blank(root.size(), QImage::Format_RGB32);
    blank.fill(paper);

    // Only the title is painted, at its own place in the window, so the picture is paper
    // everywhere else.
    QImage drawn = blank.copy();
    title->render(&drawn, title->pos());
    EXPECT_TRUE(test::screenshotFaults(drawn, root.size(), paper, root, {QStringLiteral("title")}).empty());

    // Joins the faults into one string, so a comparison covers their number, wording and order at
    // once.
    const auto faults = [&](const QImage &picture, QSize size, std::vector<QString> visible) {
        const std::vector<QString> found = test::screenshotFaults(picture, size, paper, root, visible);
        return QStringList(found.begin(), found.end()).join(QStringLiteral("; "));
    };
    EXPECT_EQ(faults(blank, root.size(), {}), QStringLiteral("is blank (only the paper)"));
    EXPECT_EQ(faults(drawn, QSize(1366, 860), {}), QStringLiteral("is 400 x 300, not 1366 x 860"));
    EXPECT_EQ(faults(drawn, root.size(), {QStringLiteral("gone"), QStringLiteral("hidden"), QStringLiteral("flat")}),
              QStringLiteral("has no widget \"gone\"; hides \"hidden\"; shows \"flat\" as one flat colour"));
}

TEST(Screenshots, RenderInBothThemesAndLanguages) {
    const auto files = test::renderRegisteredScreenshots();
    // Eight shots, each in 2 themes x 2 languages, make 32 files. A new OVRA_SCREENSHOT needs the
    // 8 raised.
    EXPECT_EQ(files.size(), 8u * 4u);
    // QFileInfo gives size 0 for a file that does not exist, so this also catches a picture that
    // was never written.
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 1000) << file.toStdString();
}

}  // namespace
}  // namespace ovra
