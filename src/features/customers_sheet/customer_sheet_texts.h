/*
 * Supplies the wording of the customer sheet, its form, its cards and the assignment messages,
 * each as an English and Spanish pair. Wording shared with other screens is taken from
 * common_texts, so a change there shows here too.
 */
#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::customer_sheet_texts {

inline constexpr Text title = common_texts::customer;
inline constexpr Text finalConsumer = common_texts::finalConsumer;
inline constexpr Text recent{u"Recent", u"Recientes"};
inline constexpr Text owing{u"Owe on credit", u"Deben fiado"};
inline constexpr Text modeName = common_texts::name;
inline constexpr Text modeNumber{u"Phone / tax ID", u"Teléfono / RNC"};
inline constexpr Text searchHint{u"Customer name", u"Nombre del cliente"};
inline constexpr Text searchByNumber{u"Search by phone / tax ID", u"Buscar por teléfono / RNC"};
inline constexpr Text numberHint = common_texts::phoneOrTaxId;
inline constexpr Text scan{u"Scan", u"Escanear"};
inline constexpr Text newCustomer = common_texts::newCustomer;
inline constexpr Text offline{u"Offline: only Final consumer is available.",
                              u"Sin conexión: solo está Consumidor final."};
inline constexpr Text noResults = common_texts::noCustomersFound;
inline constexpr Text loyaltyAssigned = common_texts::loyaltyAssigned;
inline constexpr Text formName = common_texts::name;
inline constexpr Text formPhone = common_texts::phone;
inline constexpr Text formTaxId = common_texts::rncOrIdNumber;
inline constexpr Text nameMissing = common_texts::customerNameMissing;
inline constexpr Text phoneIncomplete = common_texts::phoneDigits;
inline constexpr Text save = common_texts::saveCustomer;
inline constexpr Text back = common_texts::back;
inline constexpr Text assignNone{u"Sale without a customer", u"Venta sin cliente"};
// %1 takes the inserted value; both languages need the same placeholders, because the code that
// fills them does not look at the language.
inline constexpr Text assignFirst{u"Customer for this sale: %1", u"Cliente de esta venta: %1"};
inline constexpr Text assignReplaced{u"Changed to %1", u"Cambiado a %1"};
inline constexpr Text remove = common_texts::remove;
// The customer card.
inline constexpr Text noCreditAccount = common_texts::noCreditAccount;
// %1 is the balance owed and %2 the credit still available. The order of the arguments in
// customerCreditLine depends on this, so a translation may move the placeholders but not swap
// their meaning.
inline constexpr Text owesAvailable{u"Owes %1 · available %2", u"Debe %1 · disponible %2"};
// Has no %2: a blocked account shows no available amount.
inline constexpr Text owesBlocked{u"Owes %1 · account blocked", u"Debe %1 · cuenta bloqueada"};
inline constexpr Text points{u"%1 pts", u"%1 pts"};

}  // namespace ovra::customer_sheet_texts
