/*
 * Pairs each sentence as constants, the English literal first and the Spanish second, so that code
 * names a sentence and the language is picked when it is looked up. Sentences shared with other
 * areas are copied from common_texts under a local name, so their wording is changed there and not
 * here. The markers %1 and %2 are filled by the code that shows the sentence; both languages of a
 * pair must carry the same ones, since QString::arg puts nothing into a text that has no marker.
 * PluralText holds a pair for one and a pair for the other counts.
 */
#pragma once

// Every sentence of the customer screens (the list, one customer's page, the customer form and the number
// search sheet), English and Spanish side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::customers_texts {

// ---- Customers page ----
inline constexpr Text title = common_texts::customers;
inline constexpr Text subtitle{u"Your book: who buys from you, how much and when.",
                               u"Tu libreta: quién te compra, cuánto y cuándo."};
inline constexpr Text newCustomer = common_texts::newCustomer;
inline constexpr Text filterAll{u"All", u"Todos"};
inline constexpr Text filterOwing{u"Owing", u"Deben"};
inline constexpr Text filterOverdue{u"Overdue", u"Vencidos"};
// The marker takes the amount as finished text, so the currency sign and separators are not part
// of either language here.
inline constexpr Text toCollect{u"To collect %1", u"Por cobrar %1"};
inline constexpr Text overdueAmount{u"%1 overdue", u"%1 vencido"};
inline constexpr Text nothingOverdue{u"Nothing overdue", u"Nada vencido"};
inline constexpr Text searchByName{u"Search by name", u"Buscar por nombre"};
inline constexpr Text searchByNumber{u"Search by phone or tax ID", u"Buscar por teléfono o RNC"};
inline constexpr Text clearSearch{u"Clear the search", u"Quitar la búsqueda"};
inline constexpr Text offlineList{u"Offline: this is the last saved list.",
                                  u"Sin conexión: esta es la última lista guardada."};
inline constexpr Text moreFailed{u"Could not load more. Tap to retry.",
                                 u"No se pudieron cargar más. Toca para reintentar."};
// Three empty lists are told apart: a search that found nothing, a filter that matches no account,
// and a book with no customers at all. Only the last one tells how customers come about, so the
// texts should not be swapped for one another.
inline constexpr Text emptySearchedTitle = common_texts::noCustomersFound;
inline constexpr Text emptySearchedBody{u"Try another name or the phone number.",
                                        u"Prueba con otro nombre o con el teléfono."};
inline constexpr Text emptyFilteredTitle{u"Nothing here", u"Nada por aquí"};
inline constexpr Text emptyFilteredBody{u"No account matches this filter.",
                                        u"Ninguna cuenta coincide con este filtro."};
inline constexpr Text emptyTitle{u"You have no customers yet", u"Aún no tienes clientes"};
// The name of the button is written out inside both sentences, so a new wording of newCustomer
// does not reach them and has to be repeated here.
inline constexpr Text emptyBody{u"They are created when you sell or with \u201cNew customer\u201d.",
                                u"Se crean al vender o con «Cliente nuevo»."};
// The singular has its number written in and no marker: 1 reads "1 order" and 3 reads "3 orders".
// The Spanish says "compras" here and "pedidos" in onlineOrderCount, so the two cannot be merged
// although their English is the same.
inline constexpr PluralText orders{{u"1 order", u"1 compra"}, {u"%1 orders", u"%1 compras"}};
// Without a full stop, as it stands in a row where other rows have a fragment such as "3 orders";
// noPurchases is the full sentence with its stop.
inline constexpr Text noPurchasesShort{u"No purchases yet", u"Sin compras todavía"};
inline constexpr Text overduePill = common_texts::overdueDays;
inline constexpr Text blockedPill = common_texts::blocked;
inline constexpr Text spentCaption{u"spent", u"gastado"};
inline constexpr Text numberTitle = common_texts::phoneOrTaxId;
inline constexpr Text searchNumber{u"Search %1", u"Buscar %1"};

// ---- Customer page ----
inline constexpr Text taxIdLine = common_texts::taxIdNumber;
inline constexpr Text ovraAccount{u"Ovra account", u"Cuenta de Ovra"};
inline constexpr Text spent{u"Spent", u"Gastado"};
// Spanish uses "Compras" both for this figure and for the heading purchasesSection, while English
// has two words. Each needs its own constant for that reason.
inline constexpr Text ordersLabel{u"Orders", u"Compras"};
inline constexpr Text averageTicket = common_texts::averageTicket;
inline constexpr Text notBoughtYet{u"Has not bought yet", u"Aún no ha comprado"};
inline constexpr Text customerSince{u"Customer since %1", u"Cliente desde %1"};
// Appended straight after customerSince, so the leading space and dot belong to the text:
// "Customer since Mar 2025" and "today" give "Customer since Mar 2025 · last visit today".
// Trimming it would run the two parts together.
inline constexpr Text lastVisit{u" · last visit %1", u" · última visita %1"};
inline constexpr Text offlineCustomer{u"Offline: saved data, no history.",
                                      u"Sin conexión: datos guardados, sin historial."};
inline constexpr Text creditSection{u"Credit", u"Fiado"};
inline constexpr Text purchasesSection{u"Purchases", u"Compras"};
inline constexpr Text noteSection{u"Business note", u"Nota del negocio"};
inline constexpr Text points{u"%1 points", u"%1 puntos"};
inline constexpr Text noPurchases{u"No purchases yet.", u"Todavía no hay compras."};
// The marker fits the whole phrase from onlineOrderCount, not a bare number: 3 becomes "3 orders"
// first and then "Includes 3 orders from the online store."
inline constexpr Text onlineOrders{u"Includes %1 from the online store.", u"Incluye %1 de la tienda en línea."};
inline constexpr PluralText onlineOrderCount{{u"1 order", u"1 pedido"}, {u"%1 orders", u"%1 pedidos"}};
inline constexpr Text showMore{u"Show more purchases", u"Ver más compras"};
inline constexpr Text tryAgain = common_texts::tryAgain;
inline constexpr Text collect{u"Collect", u"Abonar"};
inline constexpr Text sellTo{u"Sell to %1", u"Vender a %1"};
inline constexpr Text whatsapp{u"WhatsApp", u"WhatsApp"};
inline constexpr Text moreActions = common_texts::moreActions;
inline constexpr Text editCustomer{u"Edit customer", u"Editar cliente"};
inline constexpr Text call{u"Call", u"Llamar"};
inline constexpr Text noPhone{u"No phone", u"Sin teléfono"};
inline constexpr Text openCredit{u"Open credit account", u"Abrir cuenta de fiado"};
inline constexpr Text editLimit{u"Edit limit and terms", u"Editar límite y plazo"};
inline constexpr Text copyStatement{u"Copy statement link", u"Copiar enlace del estado de cuenta"};
inline constexpr Text block = common_texts::blockAccount;
inline constexpr Text unblock{u"Unblock account", u"Desbloquear cuenta"};
inline constexpr Text customerUpdated{u"Customer updated", u"Cliente actualizado"};
inline constexpr Text phoneFailed{u"Could not open the phone.", u"No se pudo abrir el teléfono."};
inline constexpr Text whatsappFailed = common_texts::couldNotOpenWhatsApp;
// %1 is the person greeted and %2 the one who writes. Passing both values in a single arg call
// keeps a name that itself contains a marker from being filled by the second value.
inline constexpr Text greeting{u"Hi %1, this is %2.", u"Hola %1, te escribimos de %2."};
inline constexpr Text morePurchasesFailed{u"Could not load more purchases. Try again.",
                                          u"No se pudieron cargar más compras. Vuelve a intentarlo."};

inline constexpr Text statusAwaiting = common_texts::awaitingPayment;
inline constexpr Text statusVoided = common_texts::saleVoided;
inline constexpr Text statusPartlyReturned = common_texts::salePartlyReturned;
inline constexpr Text statusReturned = common_texts::saleReturned;
inline constexpr Text statusCancelled = common_texts::saleCancelled;
inline constexpr Text back = common_texts::back;

// ---- Customer form ----
inline constexpr Text formNewTitle = common_texts::newCustomer;
inline constexpr Text formEditTitle{u"Edit customer", u"Editar cliente"};
inline constexpr Text formNewSubtitle{u"Only the name is required; you can fill in the rest later.",
                                      u"Solo el nombre es obligatorio; lo demás se puede completar después."};
inline constexpr Text formEditSubtitle{u"Changes also show in your business CRM.",
                                       u"Los cambios se ven también en el CRM de tu negocio."};
inline constexpr Text linkedNote{u"Only this business record changes; their Ovra account is untouched.",
                                 u"Solo cambia la ficha de este negocio; su cuenta de Ovra no se toca."};
inline constexpr Text name = common_texts::name;
inline constexpr Text email{u"Email", u"Correo"};
inline constexpr Text note = common_texts::note;
inline constexpr Text phone = common_texts::phone;
inline constexpr Text taxIdOption = common_texts::rncOrIdNumber;
inline constexpr Text formOffline{u"You need a connection to save changes.",
                                  u"Para guardar cambios necesitas conexión."};
inline constexpr Text saveCustomer = common_texts::saveCustomer;
inline constexpr Text saveChanges = common_texts::saveChanges;
inline constexpr Text nameRequired = common_texts::customerNameMissing;
inline constexpr Text phoneDigits = common_texts::phoneDigits;
// The lengths 9 and 11 are written into both sentences, so a change of the digit rule has to be
// made here as well.
inline constexpr Text taxIdDigits{u"A business ID has 9 digits and a personal ID has 11.",
                                  u"El RNC tiene 9 dígitos y la cédula 11."};
inline constexpr Text badEmail{u"Enter a valid email.", u"Escribe un correo válido."};
// The limit is a marker and not a written number, so a change of kCustomerNameMax leaves both
// sentences as they are.
inline constexpr Text nameTooLong{u"Keep the name under %1 characters.", u"Que el nombre no pase de %1 caracteres."};
inline constexpr Text existsTitle{u"That customer already exists", u"Ese cliente ya existe"};
inline constexpr Text existsBody{u"%1 already has that phone or tax ID.", u"%1 ya usa ese teléfono o RNC."};
inline constexpr Text openNamed{u"Open %1", u"Abrir a %1"};
inline constexpr Text keepEditing = common_texts::keepEditing;
// A new customer is saved in two steps: the create request carries name, phone and tax ID, and the
// email and note follow in an edit. This is for a first step that worked and a second that failed,
// so it has to say that the customer exists. The reason goes in brackets in mid-sentence, where a
// long one reads badly.
inline constexpr Text followUpFailed{
    u"The customer was created, but the email and note were not saved (%1). Press Save to send them again.",
    u"El cliente se creó, pero el correo y la nota no se guardaron (%1). Pulsa Guardar para enviarlos de nuevo."};

}  // namespace ovra::customers_texts
