// Shots of the kit's elements, rendered in light and dark, Spanish and English under <build>/screenshots/.
#include "core/money/denominations.h"
#include "core/money/money.h"
#include "core/theme/spacing.h"
#include "support/screenshots/screenshots.h"
#include "widgets/base/app_button.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/banknotes.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/kit/key_chips.h"
#include "widgets/kit/navigation_bars.h"
#include "widgets/kit/phone_pad_field.h"
#include "widgets/kit/pill_row.h"
#include "widgets/kit/range_calendar.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/lists/virtual_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace ovra {
namespace {

// Lays the items side by side from the left. The stretch at the end takes up the spare width, so
// the items are not pulled apart in a wide shot. The layout makes each item a child of the
// returned widget, which has no parent itself until the caller adds it to a column.
QWidget *row(std::initializer_list<QWidget *> items, int spacing = 16) {
    auto *w = new QWidget;
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *item : items) layout->addWidget(item);
    layout->addStretch(1);
    return w;
}

// Hands back the widget it was given, so a call can sit inside a list of row items; the width is
// fixed on the widget itself, without a wrapper.
QWidget *fixedWidth(QWidget *w, int width) {
    w->setFixedWidth(width);
    return w;
}

// Sample values for the segmented controls, which are templates over the type of their value.
enum class Method { cash, card, transfer };

OVRA_SCREENSHOT(kit_selection, "kit-selection") {
    const AppLocalizations &l = scene.l10n;
    auto *plain = new PosSegmented<Method>;
    // Only the transfer segment spells out the fields after the label: an empty icon name and
    // false for the flag that the stacked control below sets to true for all its segments.
    plain->setSegments(
        {{Method::cash, l.pick(QStringLiteral("Cash"), QStringLiteral("Efectivo"))},
         {Method::card, l.pick(QStringLiteral("Card"), QStringLiteral("Tarjeta"))},
         {Method::transfer, l.pick(QStringLiteral("Transfer"), QStringLiteral("Transferencia")), {}, false}});
    plain->setValue(Method::card);
    plain->setControlHeight(48);
    auto *stacked = new PosSegmented<Method>;
    stacked->setSegments({{Method::cash, l.pick(QStringLiteral("Cash"), QStringLiteral("Efectivo")),
                           QStringLiteral("payments"), true, modifierKeyLabel() + QStringLiteral(" 1")},
                          {Method::card, l.pick(QStringLiteral("Card"), QStringLiteral("Tarjeta")),
                           QStringLiteral("credit_card"), true, modifierKeyLabel() + QStringLiteral(" 2")},
                          {Method::transfer, l.pick(QStringLiteral("Transfer"), QStringLiteral("Transferencia")),
                           QStringLiteral("account_balance"), true, modifierKeyLabel() + QStringLiteral(" 3")}});
    stacked->setStacked(true);
    stacked->setControlHeight(64);
    stacked->setValue(Method::cash);
    scene.column.addWidget(fixedWidth(plain, 420));
    scene.column.addWidget(fixedWidth(stacked, 420));
    auto *on = new PosSwitch;
    on->setValue(true);
    auto *dotOn = new PosRadioDot;
    dotOn->setSelected(true);
    auto *stepper = new Stepper2;
    // The value equals the minimum, so the stepper is drawn at the lower end of its range.
    stepper->setMin(1);
    stepper->setValue(1);
    // The switch and the radio dot each appear twice, once turned on and once as constructed, to
    // show both states next to each other.
    scene.column.addWidget(row({on, new PosSwitch, dotOn, new PosRadioDot, stepper}));
    auto *pills = new PosPillRow<int>;
    pills->setPills({{0, l.pick(QStringLiteral("Today"), QStringLiteral("Hoy"))},
                     {1, l.pick(QStringLiteral("Yesterday"), QStringLiteral("Ayer"))},
                     {2, l.pick(QStringLiteral("Split among all"), QStringLiteral("Repartir entre todos")),
                      QStringLiteral("groups")}});
    pills->setValue(1);
    scene.column.addWidget(fixedWidth(pills, 520));
    scene.column.addWidget(row({new KeyChip(QStringLiteral("F9")), new KeyChip(QStringLiteral("Esc")),
                                new KeyChip(modifierKeyLabel() + QStringLiteral(" K"))}));
    auto *reasons = new ReasonPicker(l, {l.pick(QStringLiteral("Damaged product"), QStringLiteral("Producto dañado")),
                                         l.pick(QStringLiteral("Wrong size"), QStringLiteral("Talla equivocada"))});
    // nullopt means that neither of the two reasons is chosen.
    reasons->setChoice(std::nullopt, true);
    scene.column.addWidget(fixedWidth(reasons, 420));
    auto *bar = new ShareBar(0.62);
    scene.column.addWidget(fixedWidth(bar, 420));
}

OVRA_SCREENSHOT(kit_keypads, "kit-keypads") {
    auto *field = new AmountPadField;
    field->setLabel(scene.l10n.pick(QStringLiteral("Price"), QStringLiteral("Precio")));
    field->setText(QStringLiteral("1250.50"));
    // Left without a text on purpose: the field above shows a typed amount, this one its
    // placeholder. The keypad tests expect a placeholder to stand without the suffix.
    auto *empty = new AmountPadField;
    empty->setLabel(scene.l10n.pick(QStringLiteral("Credit days"), QStringLiteral("Días de crédito")));
    empty->setPlaceholder(QStringLiteral("30"));
    empty->setSuffix(scene.l10n.pick(QStringLiteral("days"), QStringLiteral("días")));
    auto *left = new QWidget;
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(field);
    leftColumn->addWidget(empty);
    auto *sheet = new AmountPadSheetBody(QStringLiteral("12.5"), 2, QString());
    leftColumn->addWidget(sheet);
    // Seven digits make an unfinished number, and it begins with 800, the area code that brings up
    // the warning in the keypad tests, so one shot holds both states.
    auto *phone = new PhonePadField(scene.l10n, {.mode = PhonePadMode::phone, .initial = QStringLiteral("8005550")});
    scene.column.addWidget(row({fixedWidth(left, 420), fixedWidth(phone, 420)}, 32));
}

OVRA_SCREENSHOT(kit_calendar, "kit-calendar") {
    // The dates are written out and not taken from the clock, so the shot does not change with the
    // day it is made. The chosen range runs from 3 to 9 March, with 20 March passed as the last
    // argument.
    auto *range = new RangeCalendarSheetBody(scene.l10n, QDate(2025, 3, 3), QDate(2025, 3, 9), QDate(2025, 3, 20));
    auto *tooLong = new RangeCalendar(scene.l10n, {.lastDay = QDate(2025, 3, 20), .initialMonth = QDate(2025, 3, 1)});
    // Sets the refused state directly: a start, no end and the flag for a range that is too long.
    // No days need to be clicked to get there.
    tooLong->setSelection({.start = QDate(2025, 3, 12), .end = std::nullopt, .tooLong = true});
    scene.column.addWidget(row({fixedWidth(range, 420), fixedWidth(tooLong, 420)}, 32));
}

OVRA_SCREENSHOT(kit_cash, "kit-cash") {
    auto *content = new QWidget;
    auto *lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    auto *total = new AppText;
    total->setStyle(PosType::money(28, 800), &AppColors::ink);
    total->setText(formatMoney(123456));
    lines->addWidget(total);
    lines->addWidget(new DashedDivider);
    lines->addWidget(new PaidStamp({.label = scene.l10n.pick(QStringLiteral("Paid"), QStringLiteral("Pagado"))}), 0,
                     Qt::AlignRight);
    auto *paper = new ReceiptPaper(content);
    // The amount is in cents: 123456 reads RD$1,234.56. The notes and coins for it are one each of
    // 1000, 200, 25 and 5 and four of 1, which add up to 1,234; the 56 cents get no chip.
    auto *change = new ChangePanel(scene.l10n, 123456, defaultDenominations());
    scene.column.addWidget(row({fixedWidth(paper, 300), fixedWidth(change, 420)}, 32));
    auto *exact =
        new TenderBill(formatMoney(123456), 123456, scene.l10n.pick(QStringLiteral("Exact"), QStringLiteral("Exacto")));
    auto *chosen = new TenderBill(formatMoney(200000), 200000);
    chosen->setSelected(true);
    // The chips cover the three cases of a count: 2, an explicit 0, which is written as ×0, and
    // none given, which leaves the count out.
    scene.column.addWidget(row({exact, chosen, new TenderBill(formatMoney(150000), 100000), new BillChip(200000, 2),
                                new BillChip(2500, 0), new BillChip(50)}));
    auto *note = new BillNote(200000, QStringLiteral("+"), QStringLiteral("-"));
    note->setCount(3);
    // The caption is plain text set by the owner and has to be kept in step with the count by
    // hand: three notes of 200000 cents make 600000. The coin below keeps its starting count, with
    // a caption of zero.
    note->setCaption(formatMoney(600000));
    auto *coin = new BillNote(2500, QStringLiteral("+"), QStringLiteral("-"));
    coin->setCaption(formatMoney(0));
    scene.column.addWidget(row({fixedWidth(note, 200), fixedWidth(coin, 200)}));
}

OVRA_SCREENSHOT(kit_people_navigation, "kit-people-navigation") {
    scene.column.addWidget(
        row({new PersonAvatar(QStringLiteral("Ana María López"), 56),
             new PersonAvatar(QStringLiteral("Pedro"), 56, QColor(0x8C, 0x6A, 0x8E)),
             new BusinessLogo({.name = QStringLiteral("Panadería Ovra"), .size = 64}),
             new BusinessLogo({.name = QStringLiteral("Colmado"), .size = 64, .shape = BusinessLogoShape::circle}),
             new TicketMark(64)}));
    const std::vector<CapsuleDestination> items{
        {QStringLiteral("point_of_sale"), QStringLiteral("point_of_sale"),
         scene.l10n.pick(QStringLiteral("Sell"), QStringLiteral("Vender")), 0},
        {QStringLiteral("receipt_long"), QStringLiteral("receipt_long"),
         scene.l10n.pick(QStringLiteral("Sales"), QStringLiteral("Ventas")), 12},
        {QStringLiteral("people_outline"), QStringLiteral("people"),
         scene.l10n.pick(QStringLiteral("Customers"), QStringLiteral("Clientes")), 0},
        {QStringLiteral("settings"), QStringLiteral("settings"),
         scene.l10n.pick(QStringLiteral("Settings"), QStringLiteral("Ajustes")), 0}};
    // The rail and the capsule get the same destinations but select different ones, so the entry
    // carrying the number 12 is seen unselected in the rail and selected in the capsule.
    auto *rail = new SideRail(items, new TicketMark(40, &AppColors::dockIcon));
    rail->setSelectedIndex(0);
    rail->setFixedHeight(420);
    auto *capsule = new CapsuleBottomNav(items);
    capsule->setSelectedIndex(1);
    capsule->setFixedSize(420, 72);
    scene.column.addWidget(row({rail, capsule}, 32));
}

// A control with a caption naming the state it shows.
QWidget *captioned(const QString &caption, QWidget *control) {
    auto *w = new QWidget;
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto *label = new AppText(caption.toUpper(), TextRole::caps);
    column->addWidget(label);
    // Without the alignment the layout would stretch the control to the width of the column, and a
    // short button under a long caption would come out too wide.
    column->addWidget(control, 0, Qt::AlignLeft);
    // The height may not grow beyond the size hint, so in a row with taller neighbours the caption
    // stays close to its control.
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return w;
}

// Sends an enter event straight to the widget, without moving the real pointer. That way several
// widgets can look hovered at once, and the shot does not depend on where the mouse happens to be.
void hover(QWidget *w) {
    QEnterEvent event(QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &event);
}

// The label comes first here and the icon is optional, while the button's own constructor takes
// the icon first; keep that in mind when replacing one call with the other.
AppButton *button(const QString &label, const ButtonStyle &style, const QString &icon = {}) {
    auto *b = new AppButton(icon, label, style);
    b->setExpand(false);
    return b;
}

OVRA_SCREENSHOT(kit_controls, "kit-controls") {
    const AppLocalizations &l = scene.l10n;
    QApplication::setActiveWindow(&scene.navigator);  // so the keyboard focus shows
    const QString charge = l.pick(QStringLiteral("Charge"), QStringLiteral("Cobrar"));
    auto *hovered = button(charge, kFilledButton);
    auto *pressed = button(charge, kFilledButton);
    // Puts the button in its pressed state without a mouse event, so no click follows.
    pressed->setDown(true);
    auto *focused = button(charge, kFilledButton);
    auto *busy = button(charge, kFilledButton);
    busy->setBusy(true);
    auto *disabled = button(charge, kFilledButton);
    disabled->setEnabled(false);
    scene.column.addWidget(
        row({captioned(l.pick(QStringLiteral("Rest"), QStringLiteral("Reposo")), button(charge, kFilledButton)),
             captioned(l.pick(QStringLiteral("Hover"), QStringLiteral("Puntero encima")), hovered),
             captioned(l.pick(QStringLiteral("Pressed"), QStringLiteral("Pulsado")), pressed),
             captioned(l.pick(QStringLiteral("Keyboard focus"), QStringLiteral("Foco de teclado")), focused),
             captioned(l.pick(QStringLiteral("Busy"), QStringLiteral("Ocupado")), busy),
             captioned(l.pick(QStringLiteral("Disabled"), QStringLiteral("Desactivado")), disabled)}));
    const QString cancel = l.pick(QStringLiteral("Cancel"), QStringLiteral("Cancelar"));
    auto *secondaryHover = button(cancel, kSecondaryButton);
    auto *textHover = button(l.pick(QStringLiteral("Resend code"), QStringLiteral("Reenviar código")), kTextButton);
    auto *paste = button(QString(), kSecondaryButton, QStringLiteral("content_paste"));
    // This button has no label, so the action name is the only text that tells what it does.
    paste->setActionName(l.pick(QStringLiteral("Paste"), QStringLiteral("Pegar")), modifierKeyLabel() + " V");
    auto *secondaryBusy = button(cancel, kSecondaryButton);
    secondaryBusy->setBusy(true);
    auto *close = new CloseCircleButton({}, 48);
    auto *nextMonth = new KitIconButton(QStringLiteral("chevron_right"), 28,
                                        l.pick(QStringLiteral("Next month"), QStringLiteral("Mes siguiente")));
    scene.column.addWidget(row(
        {captioned(l.pick(QStringLiteral("Secondary"), QStringLiteral("Secundario")), button(cancel, kSecondaryButton)),
         captioned(l.pick(QStringLiteral("Hover"), QStringLiteral("Puntero encima")), secondaryHover),
         captioned(l.pick(QStringLiteral("Busy"), QStringLiteral("Ocupado")), secondaryBusy),
         captioned(l.pick(QStringLiteral("Text"), QStringLiteral("Texto")), textHover),
         captioned(l.pick(QStringLiteral("Icon only"), QStringLiteral("Solo icono")), paste),
         captioned(l.pick(QStringLiteral("Close"), QStringLiteral("Cerrar")), close),
         captioned(l.pick(QStringLiteral("Hover"), QStringLiteral("Puntero encima")), nextMonth)},
        24));
    auto *segmented = new PosSegmented<int>;
    segmented->setSegments({{0, l.pick(QStringLiteral("Cash"), QStringLiteral("Efectivo"))},
                            {1, l.pick(QStringLiteral("Card"), QStringLiteral("Tarjeta"))},
                            {2, l.pick(QStringLiteral("Transfer"), QStringLiteral("Transferencia"))}});
    segmented->setValue(0);
    segmented->setControlHeight(48);
    auto *toggle = new PosSwitch;
    toggle->setValue(true);
    auto *pills = new PosPillRow<int>;
    pills->setPills({{0, l.pick(QStringLiteral("Today"), QStringLiteral("Hoy"))},
                     {1, l.pick(QStringLiteral("Yesterday"), QStringLiteral("Ayer"))},
                     {2, l.pick(QStringLiteral("This week"), QStringLiteral("Esta semana"))}});
    pills->setValue(0);
    scene.column.addWidget(
        row({captioned(l.pick(QStringLiteral("Segmented"), QStringLiteral("Segmentado")), fixedWidth(segmented, 380)),
             captioned(l.pick(QStringLiteral("Hover"), QStringLiteral("Puntero encima")), toggle),
             captioned(l.pick(QStringLiteral("Hover"), QStringLiteral("Puntero encima")), fixedWidth(pills, 380))},
            32));
    auto *card = new AppCard(
        new AppText(l.pick(QStringLiteral("Ana Rodríguez · Owner"), QStringLiteral("Ana Rodríguez · Dueña")),
                    TextRole::itemTitle),
        QMargins(Space::xl, Space::l, Space::xl, Space::l), {.onTap = [] {}});
    auto *field =
        new PosTextField({.label = l.pick(QStringLiteral("Customer name"), QStringLiteral("Nombre del cliente")),
                          .prefixIcon = QStringLiteral("search")});
    scene.column.addWidget(
        row({captioned(l.pick(QStringLiteral("Card, hover"), QStringLiteral("Tarjeta, puntero encima")),
                       fixedWidth(card, 320)),
             captioned(l.pick(QStringLiteral("Field, hover"), QStringLiteral("Campo, puntero encima")),
                       fixedWidth(field, 360))},
            32));
    // Pending layout and show events are handled before the pointer and focus states are set.
    // Hovering maps positions to the screen, which needs the widgets in their final places.
    QCoreApplication::processEvents();
    // The hovered pill is the second one while the first is selected, so the two states do not
    // cover each other.
    for (QWidget *w : std::initializer_list<QWidget *>{hovered, secondaryHover, textHover, nextMonth, toggle, card,
                                                       field, pills->pill(1)})
        hover(w);
    focused->setFocus(Qt::TabFocusReason);  // one focus per window: the filled button shows the ring
}

// A painted product grid of 100,000 tiles and a painted list of sales scrolled to its end, where the next
// page loads.
OVRA_SCREENSHOT(kit_lists, "kit-list-and-grid") {
    const AppLocalizations &l = scene.l10n;
    QApplication::setActiveWindow(&scene.navigator);
    // Static, so the painter below can use the names without capturing them and still find them
    // when it runs after this function has returned.
    static const QStringList kNames{QStringLiteral("Arroz Selecto 5 lb"),
                                    QStringLiteral("Aceite de soya Crisol 1 L"),
                                    QStringLiteral("Salami Induveca super especial"),
                                    QStringLiteral("Café Santo Domingo"),
                                    QStringLiteral("Habichuelas rojas La Famosa en lata"),
                                    QStringLiteral("Refresco")};
    auto *grid = new VirtualGridView({.minTileWidth = 150,
                                      .tileHeight = 132,
                                      .spacing = Space::m,
                                      .padding = QMargins(Space::xs, Space::xs, Space::m, Space::xs)});
    // Tiles are not widgets: the painter gets an index and a box and must draw the whole tile from
    // them, keeping nothing from one call to the next.
    grid->setItemPainter([](QPainter &p, int index, const QRectF &box, const ItemState &state) {
        const double radius = 14;
        // The remainder keeps the index between 0 and 7, so the palette must hold at least eight
        // colours.
        const QColor tint = AppColors::categoryTint(AppColors::categoryPalette[index % 8]);
        p.setPen(QPen(state.selected ? AppColors::accentBorder() : AppColors::line(), 1));
        p.setBrush(state.selected ? AppColors::accentSoft() : AppColors::surfaceRaised());
        // A pen one unit wide is centred on its path, so moving the path in by half a unit keeps
        // the whole border inside the box and sharp.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        const QRectF swatch(box.left() + Space::m, box.top() + Space::m, 36, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(swatch, 10, 10);
        const QRectF name(box.left() + Space::m, swatch.bottom() + Space::s, box.width() - 2 * Space::m, 40);
        // Names repeat every six tiles and the number keeps them apart: index 6 starts over with
        // the first name and reads #7.
        paintText(p, name, kNames[index % kNames.size()] + QStringLiteral(" #%1").arg(index + 1),
                  textRoleStyle(TextRole::label), AppColors::ink(), {.maxLines = 2, .alignment = Qt::AlignTop});
        // Anchored to the bottom of the box, so prices line up across a row whether a name takes
        // one line or two. Index 2 costs 2500 + 274 = 2774 cents, RD$27.74.
        paintText(p, QRectF(box.left() + Space::m, box.bottom() - Space::m - 22, box.width() - 2 * Space::m, 22),
                  formatMoney(2500 + 137 * index), textRoleStyle(TextRole::moneySmall), AppColors::money(),
                  {.fit = TextFit::shrink, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
        // Comes last so that the feedback for the item's state lies over the finished tile, with
        // the same radius as its corners.
        paintItemFeedback(p, box, radius, state);
    });
    grid->setCount(100000);
    grid->setSelectedIndex(2);
    grid->setFixedSize(820, 640);

    auto *list = new VirtualListView({.rowHeight = 64, .spacing = Space::s, .padding = QMargins(0, 0, Space::m, 0)});
    const QString sale = l.pick(QStringLiteral("Sale"), QStringLiteral("Venta"));
    // The word is captured by value because the list keeps the painter and calls it after this
    // function and its locals are gone.
    list->setItemPainter([sale](QPainter &p, int index, const QRectF &box, const ItemState &state) {
        p.setPen(QPen(AppColors::line(), 1));
        p.setBrush(state.selected ? AppColors::accentSoft() : AppColors::surfaceRaised());
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QRectF text = box.adjusted(Space::l, Space::s, -Space::l, -Space::s);
        // The number is padded with zeros to six digits, so index 37 reads B01-000038. The text
        // stops at 60% of the width, leaving the right side to the amount.
        paintText(p, QRectF(text.left(), text.top(), text.width() * 0.6, text.height() / 2),
                  sale + QStringLiteral(" B01-%1").arg(index + 1, 6, 10, QLatin1Char('0')),
                  textRoleStyle(TextRole::itemTitle), AppColors::ink());
        paintText(p, QRectF(text.left(), text.center().y(), text.width() * 0.6, text.height() / 2),
                  QStringLiteral("10:%1 · Ana").arg(index % 60, 2, 10, QLatin1Char('0')),
                  textRoleStyle(TextRole::secondary), AppColors::muted());
        // Amounts cycle through nine values, from 9950 to 89550 cents, so the right-aligned column
        // shows different widths.
        paintText(p, QRectF(text.left(), text.top(), text.width(), text.height()), formatMoney(9950 * (index % 9 + 1)),
                  textRoleStyle(TextRole::moneySmall), AppColors::ink(), {.alignment = Qt::AlignRight});
        paintItemFeedback(p, box, 12, state);
    });
    list->setCount(40);
    list->setHasMore(true);
    // The loading state is set by hand and no loader is connected, so it is still there when the
    // shot is taken.
    list->setLoadingMore(true);
    // Third from the end of 40 rows, so the selected row is in view once the list is scrolled to
    // its end.
    list->setSelectedIndex(37);
    list->setFixedSize(420, 640);
    scene.column.addWidget(row(
        {captioned(l.pick(QStringLiteral("Grid · 100,000 products"), QStringLiteral("Cuadrícula · 100.000 productos")),
                   grid),
         captioned(l.pick(QStringLiteral("List · loading the next page"),
                          QStringLiteral("Lista · cargando la página siguiente")),
                   list)},
        Space::xxl));
    // The scroll range depends on the laid-out size; read before these events are handled, the
    // maximum could still be zero and the list would stay at the top.
    QCoreApplication::processEvents();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    grid->setFocus(Qt::TabFocusReason);  // the first tile becomes current and shows the ring
    QTest::keyClick(grid, Qt::Key_Right);
    // In a scroll area the viewport receives the mouse events, so both the enter and the move go
    // there and not to the grid. The enter event only says that the pointer is inside; the move
    // then places it on the tile at index 5.
    hover(grid->viewport());
    QMouseEvent move(QEvent::MouseMove, grid->itemRectInViewport(5).center(),
                     grid->viewport()->mapToGlobal(grid->itemRectInViewport(5).center()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
}

TEST(KitScreenshots, RenderInBothThemesAndLanguages) {
    const auto files = test::renderRegisteredScreenshots();
    // Seven scenes, each in two themes and two languages, give 28 files. A scene added to or taken
    // from this program changes the seven.
    EXPECT_EQ(files.size(), 7u * 4u);
    // A missing file has size 0 and fails here as well. Only the size is checked; the pictures are
    // not compared with anything.
    for (const QString &file : files) EXPECT_GT(QFileInfo(file).size(), 1000) << file.toStdString();
}

}  // namespace
}  // namespace ovra
