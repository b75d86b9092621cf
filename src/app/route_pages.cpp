/*
 * Supplies the content of routes in two independent ways. One maps a route id to a title and one
 * descriptive line, each in English and Spanish, in the form a PlaceholderPage takes. The other
 * builds the real pages of the pairing flow: it switches on the matched route's id, takes a
 * pairing code from the location's query or scan parameters from the navigation's extra value, and
 * hands the page the scope, navigator and clock. The text table is kept between calls and does not
 * change once it is built.
 */
#include "app/route_pages.h"

#include "app/frame_services.h"
#include "core/hardware/qr_scanner/frame_source.h"
#include "features/pair_account/pair_with_account_page.h"
#include "features/pairing/pair_code_page.h"
#include "features/pairing/pair_done_page.h"
#include "features/pairing/pair_page.h"
#include "features/pairing/pair_scan_page.h"
#include "features/pairing/pairing_code.h"

#include <QUrl>

#include <map>

namespace ovra {
using namespace Qt::StringLiterals;

// Accepts any id, since one without an entry gets a general text instead of an error. The result
// is a copy, so a caller may move it into a PlaceholderPage, whose constructor takes Texts by
// value, without touching the table.
PlaceholderPage::Texts placeholderTexts(RouteId id) {
    using R = RouteId;
    // Built once, on the first call, and shared by later ones; the language makes that first
    // initialisation thread-safe. The four strings of an entry fill the nested structs in order:
    // the title in English and Spanish, then the descriptive line in English and Spanish, so
    // R::shift is titled "Register" or "Caja". Swapped strings would still compile, so this order
    // has to be kept by hand. The order of the entries is free because the map sorts by id, but a
    // second entry for the same id would be dropped silently.
    static const std::map<R, PlaceholderPage::Texts> texts = {
        {R::sell,
         {u"Sell"_s, u"Vender"_s, u"The catalog, the ticket and the sell keyboard will be here."_s,
          u"Aquí estarán el catálogo, el ticket y el teclado de venta."_s}},
        {R::shift,
         {u"Register"_s, u"Caja"_s, u"The open shift, cash movements and the cash count will be here."_s,
          u"Aquí estarán el turno abierto, los movimientos de efectivo y el arqueo."_s}},
        {R::sales,
         {u"Sales"_s, u"Ventas"_s, u"Today's sales, their details and returns will be here."_s,
          u"Aquí estarán las ventas del día, su detalle y las devoluciones."_s}},
        {R::customers,
         {u"Customers"_s, u"Clientes"_s, u"The customer book and credit accounts will be here."_s,
          u"Aquí estarán la libreta de clientes y las cuentas de fiado."_s}},
        {R::reports,
         {u"Summary"_s, u"Resumen"_s, u"Period reports, charts and staff pay will be here."_s,
          u"Aquí estarán los reportes por período, los gráficos y el pago del personal."_s}},
        {R::stock,
         {u"Stock"_s, u"Stock"_s, u"Stock levels and their changes will be here."_s,
          u"Aquí estarán las existencias y sus cambios."_s}},
        {R::settings,
         {u"Settings"_s, u"Ajustes"_s, u"The settings hub of the business and this register will be here."_s,
          u"Aquí estarán los ajustes del negocio y de esta caja."_s}},
        {R::charge,
         {u"Charge"_s, u"Cobrar"_s, u"Payment methods, change, tips and split payments will be here."_s,
          u"Aquí estarán los métodos de pago, la devuelta, las propinas y los pagos divididos."_s}},
        {R::chargePay,
         {u"QR payment"_s, u"Pago con QR"_s, u"The QR code the customer pays with will be here."_s,
          u"Aquí estará el código QR con el que paga el cliente."_s}},
        {R::saleDetail,
         {u"Sale"_s, u"Venta"_s, u"One sale with its lines, payments and receipt will be here."_s,
          u"Aquí estará una venta con sus líneas, pagos y recibo."_s}},
        {R::saleReturn,
         {u"Return"_s, u"Devolución"_s, u"Returning or voiding a sale will be here."_s,
          u"Aquí se devolverá o anulará una venta."_s}},
        {R::customer,
         {u"Customer"_s, u"Cliente"_s, u"One customer's contact, credit and purchases will be here."_s,
          u"Aquí estarán el contacto, el fiado y las compras de un cliente."_s}},
        {R::creditPay,
         {u"Credit payment"_s, u"Abono de fiado"_s, u"Taking a payment on a credit account will be here."_s,
          u"Aquí se cobrará un abono a una cuenta de fiado."_s}},
        {R::creditPayQr,
         {u"QR credit payment"_s, u"Abono con QR"_s, u"The QR code for a credit payment will be here."_s,
          u"Aquí estará el código QR de un abono."_s}},
        {R::creditPaid,
         {u"Payment received"_s, u"Abono recibido"_s, u"The receipt of a credit payment will be here."_s,
          u"Aquí estará el recibo de un abono."_s}},
        {R::saleInvoice,
         {u"Tax-credit invoice"_s, u"Factura de crédito fiscal"_s, u"Turning a sale into a B01 invoice will be here."_s,
          u"Aquí se convertirá una venta en factura B01."_s}},
        {R::scan,
         {u"Scan a product"_s, u"Escanear producto"_s, u"The camera scanner for products will be here."_s,
          u"Aquí estará el escáner con cámara para productos."_s}},
        {R::scanCard,
         {u"Scan a card"_s, u"Escanear tarjeta"_s, u"The camera scanner for loyalty cards will be here."_s,
          u"Aquí estará el escáner con cámara para tarjetas."_s}},
        {R::settingsPrinter,
         {u"Printer"_s, u"Impresora"_s, u"Choosing and testing the receipt printer will be here."_s,
          u"Aquí se elegirá y probará la impresora de recibos."_s}},
        {R::settingsScanner,
         {u"Scanner test"_s, u"Prueba de escáner"_s, u"Trying a barcode scanner will be here."_s,
          u"Aquí se probará un escáner de códigos."_s}},
        {R::settingsTaxes,
         {u"Taxes"_s, u"Impuestos"_s, u"The ITBIS rate and whether prices include it will be here."_s,
          u"Aquí estarán la tasa de ITBIS y si los precios la incluyen."_s}},
        {R::settingsReceipt,
         {u"Receipt"_s, u"Recibo"_s, u"The receipt's header, footer and logo will be here."_s,
          u"Aquí estarán el encabezado, el pie y el logo del recibo."_s}},
        {R::settingsRegister,
         {u"Register rules"_s, u"Reglas de caja"_s, u"Discount limits and the open-shift rules will be here."_s,
          u"Aquí estarán los límites de descuento y las reglas del turno."_s}},
        {R::settingsBusiness,
         {u"Business"_s, u"Negocio"_s, u"The business's name, address, RNC and logo will be here."_s,
          u"Aquí estarán el nombre, la dirección, el RNC y el logo del negocio."_s}},
        {R::settingsNcf,
         {u"Fiscal receipts"_s, u"Comprobantes fiscales"_s, u"The B01 and B02 sequences will be here."_s,
          u"Aquí estarán las secuencias B01 y B02."_s}},
        {R::settingsCash,
         {u"Bills and coins"_s, u"Billetes y monedas"_s, u"The cash pieces used in counts will be here."_s,
          u"Aquí estarán las piezas de efectivo de los arqueos."_s}},
        {R::settingsBankAccounts,
         {u"Transfer accounts"_s, u"Cuentas para transferencias"_s, u"The business's transfer accounts will be here."_s,
          u"Aquí estarán las cuentas para transferencias del negocio."_s}},
        {R::settingsCredit,
         {u"Store credit"_s, u"Fiado"_s, u"Credit limits and terms will be here."_s,
          u"Aquí estarán los límites y plazos del fiado."_s}},
        {R::settingsTeam,
         {u"Team"_s, u"Equipo"_s, u"Team members, roles and PINs will be here."_s,
          u"Aquí estarán los miembros del equipo, sus roles y PIN."_s}},
        {R::settingsRegisters,
         {u"Registers"_s, u"Cajas"_s, u"The business's registers and pairing codes will be here."_s,
          u"Aquí estarán las cajas del negocio y sus códigos de emparejamiento."_s}},
        {R::settingsCategories,
         {u"Categories"_s, u"Categorías"_s, u"The catalog's categories will be here."_s,
          u"Aquí estarán las categorías del catálogo."_s}},
        {R::settingsStaff,
         {u"Professionals"_s, u"Profesionales"_s, u"Professionals and their pay plans will be here."_s,
          u"Aquí estarán los profesionales y sus planes de pago."_s}},
        {R::settingsTips,
         {u"Tips"_s, u"Propinas"_s, u"Tips and their preset percentages will be here."_s,
          u"Aquí estarán las propinas y sus porcentajes."_s}},
        {R::settingsServices,
         {u"Services"_s, u"Servicios"_s, u"The business's services will be here."_s,
          u"Aquí estarán los servicios del negocio."_s}},
        {R::staffDetail,
         {u"Staff report"_s, u"Reporte del profesional"_s, u"One professional's earnings and payouts will be here."_s,
          u"Aquí estarán las ganancias y pagos de un profesional."_s}},
        {R::shiftOpen,
         {u"Open the register"_s, u"Abrir caja"_s, u"Opening a shift with its cash float will be here."_s,
          u"Aquí se abrirá el turno con su fondo de caja."_s}},
        {R::shiftCount,
         {u"Cash count"_s, u"Arqueo"_s, u"Counting the cash and closing the shift will be here."_s,
          u"Aquí se contará el efectivo y se cerrará el turno."_s}},
        {R::done,
         {u"Sale done"_s, u"Venta lista"_s, u"The finished sale with its receipt will be here."_s,
          u"Aquí estará la venta terminada con su recibo."_s}},
        {R::pair,
         {u"Pair this register"_s, u"Empareja esta caja"_s,
          u"Pairing with a code, a QR or the owner's account will be here."_s,
          u"Aquí se emparejará con un código, un QR o la cuenta del dueño."_s}},
        {R::pairScan,
         {u"Scan the pairing QR"_s, u"Escanea el QR"_s, u"The camera for the pairing QR will be here."_s,
          u"Aquí estará la cámara para el QR de emparejamiento."_s}},
        {R::pairCode,
         {u"Pairing code"_s, u"Código de emparejamiento"_s, u"Typing the 8-character code will be here."_s,
          u"Aquí se escribirá el código de 8 caracteres."_s}},
        {R::pairDone,
         {u"Paired"_s, u"Emparejada"_s, u"The pairing confirmation will be here."_s,
          u"Aquí estará la confirmación del emparejamiento."_s}},
    };
    // A missing id is an expected case: RouteId::pairAccount, for one, has no entry and ends at
    // the general text below.
    const auto it = texts.find(id);
    if (it != texts.end()) return it->second;
    // The title is the same in both languages, and the descriptive line stays blank in both.
    return {u"Ovra POS"_s, u"Ovra POS"_s, QString(), QString()};
}

namespace {
// Looks for a pairing code in the matched location, for the two pages that take one. The result is
// optional, so those pages also have to accept that no code came.
std::optional<QString> linkCode(const RouteMatch &match) {
    QUrl link;
    // The parser takes a URL, so the query is placed in an otherwise empty one. Scheme, host and
    // path stay blank, which means that only the query can supply the code here.
    link.setQuery(match.query);
    return pairingCodeFromUri(link);
}
}  // namespace

// Returns a newly allocated page that has no parent set here, so the caller has to take ownership
// of it. Null means that the route is not one of the pairing routes, not that building a page
// failed. The match must have its route set, because the id is read from it directly.
QWidget *pairingRoutePage(const RouteMatch &match, const std::any &extra, FrameServices &services, RouterNav &nav) {
    const PairDeps deps{.scope = services.scope(), .nav = nav, .clock = services.clock()};
    switch (match.route->id) {
        case RouteId::pair:
            // This page and the code page below read the code the same way, so the same query
            // works on either route.
            return new PairPage(deps, linkCode(match));
        case RouteId::pairCode:
            return new PairCodePage(deps, linkCode(match));
        case RouteId::pairScan: {
            PairScanReturn result;
            // The pointer form of any_cast gives null instead of throwing when extra is empty or
            // holds another type, and the scan page then gets a default PairScanReturn. The type
            // must match exactly, so a caller has to store a PairScanReturn itself, not a pointer
            // to one. Since extra is const, the value is copied here and the local copy is then
            // moved into the page.
            if (const auto *given = std::any_cast<PairScanReturn>(&extra)) result = *given;
            // The provider yields a factory, and the trailing parentheses call it, so the factory
            // runs anew for each scan page that is built.
            return new PairScanPage(deps, services.scope().read(frameSourceFactoryProvider)(), std::move(result));
        }
        case RouteId::pairDone:
            return new PairDonePage(deps, PairDonePage::kDefaultHold);
        case RouteId::pairAccount:
            // This page has its own dependency struct, filled with the same three values as deps.
            // A field added to PairDeps therefore does not reach it and has to be added here as
            // well.
            return new PairWithAccountPage(
                PairWithAccountDeps{.scope = services.scope(), .nav = nav, .clock = services.clock()});
        default:
            // Covers every id not listed above, such as RouteId::sell. A new pairing route needs
            // its own case, or it ends here and gets no page.
            return nullptr;
    }
}

}  // namespace ovra
