/*
 * Holds the checkout wording as compile-time constants, with the English sentence first and the
 * Spanish second. Some entries are aliases of the common texts, so a change there shows here too.
 * Sentences with %1, %2 or %3 are templates: both languages must keep the same placeholders, since
 * one call fills either of them.
 */
#pragma once

// Every sentence of the checkout pieces: the gate before charging, the tip section, the bank choice card and the
// credit entry.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::checkout_texts {

// ---- Gate before charging ----
inline constexpr Text whoDid = common_texts::whoDid;
inline constexpr Text whoDidMessage{u"To charge, every service says who did it, so they get their share.",
                                    u"Para cobrar, cada servicio dice quién lo hizo: así le toca lo suyo."};
// Ends with a space in both languages, so that what follows can be joined on directly.
inline constexpr Text forTheCashier{u"For the cashier: ", u"Para quien cobra: "};
inline constexpr Text overstockTitle{u"You're selling more than you have", u"Vas a vender más de lo que hay"};
inline constexpr Text overstockBody{
    u"Stock will drop to 0 and the sale will be flagged for review. Count those products again.",
    u"El inventario quedará en 0 y la venta se marcará para revisar. Cuenta otra vez esos productos."};
// Filled with the product, the quantity in the ticket and the quantity in the system, in that
// order, as in "Soap: 5 in the ticket, 3 in the system".
inline constexpr Text overstockLine{u"%1: %2 in the ticket, %3 in the system",
                                    u"%1: %2 en el ticket, %3 en el sistema"};
inline constexpr Text sellAnyway{u"Sell anyway", u"Vender igual"};
inline constexpr Text fixQuantities{u"Fix quantities", u"Corregir cantidades"};

// ---- Tip section ----
inline constexpr Text tip = common_texts::tip;
inline constexpr Text noTip{u"No tip", u"Sin propina"};
inline constexpr Text otherAmount{u"Other amount", u"Otro monto"};
inline constexpr Text forWhom{u"For whom?", u"¿Para quién?"};
inline constexpr Text splitAmongAll{u"Split among all", u"Repartir entre todos"};
inline constexpr Text goesInFull{u"Goes in full to %1.", u"Va completa para %1."};

// ---- Bank choice card ----
inline constexpr Text otherBank = common_texts::other;

// ---- Credit entry ----
inline constexpr Text creditWillOpenOffline{
    u"Offline: the account will open by itself with the default limit and terms.",
    u"Sin conexión: la cuenta se abrirá sola con el límite y el plazo por defecto."};
inline constexpr Text creditNoAccount{u"%1 has no credit account", u"%1 no tiene cuenta de fiado"};
inline constexpr Text creditOpenOne = common_texts::openAccountHint;
inline constexpr Text creditOpenAccount = common_texts::openAccount;
// The credit entry passes amounts already formatted as money: what is available first, the balance
// owed second.
inline constexpr Text creditAvailableLine{u"Available %1 · Owes %2", u"Disponible %1 · Debe %2"};
inline constexpr Text creditRestOnAccount{u"The rest goes on their account.", u"El resto se anota a su cuenta."};
// %1 is only the part above the limit, not the sale's total or the limit itself.
inline constexpr Text creditExceeds{u"Over the limit by %1 · needs authorization",
                                    u"Excede el límite por %1 · necesita autorización"};
inline constexpr Text creditOverdue{u"Has long-overdue debts: selling on credit needs authorization.",
                                    u"Tiene deudas con mucho atraso: fiar necesita autorización."};
inline constexpr Text creditBlocked = common_texts::creditBlocked;
// Shown over a known account whose limit would be passed.
inline constexpr Text creditOfflineOverLimit{u"Offline you can't sell on credit above the limit",
                                             u"Sin conexión no se puede fiar por encima del límite"};
// Shown when the account could not be loaded for lack of connection and no row of it is known
// either.
inline constexpr Text creditOfflineNoAccount{u"Offline you can't open a credit account.",
                                             u"Sin conexión no se puede abrir una cuenta de fiado."};

// ---- Shared ----
inline constexpr Text tryAgain = common_texts::tryAgain;
inline constexpr Text amountUnclean = common_texts::amountUnclean;

}  // namespace ovra::checkout_texts
