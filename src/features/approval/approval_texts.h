/*
 * Holds the English and Spanish wording of the supervisor sheet as compile-time pairs, English
 * first. The sheet looks an entry up with the current language and then fills %1, %2 and so on, so
 * both halves of a pair need the same placeholders. Entries set from common_texts share their
 * wording with it: a change there changes this sheet too.
 */
#pragma once

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::approval_texts {

// The protected actions: the sentence shown when a request has no detail, and the caption above it.
inline constexpr Text labelDiscount{u"A discount above your limit", u"Un descuento sobre tu límite"};
inline constexpr Text labelPriceOverride{u"Changing a price", u"Cambiar un precio"};
inline constexpr Text labelVoid{u"Voiding a sale", u"Anular una venta"};
inline constexpr Text labelRefund{u"A return", u"Una devolución"};
inline constexpr Text labelInvoice{u"A tax-credit invoice", u"Una factura con crédito fiscal"};
// Shares its wording with common_texts, while kindCreditOverLimit below has a pair of its own, so
// rewording one leaves the other as it is.
inline constexpr Text labelCreditOverLimit = common_texts::creditOverLimit;
inline constexpr Text labelCreditManage{u"Open or change a credit account", u"Abrir o cambiar una cuenta de fiado"};
inline constexpr Text labelStaffSelfAssign{u"Take a sale for yourself", u"Quedarse con una venta"};

// The sheet shows a kind together with the request's detail, or with the label where there is no
// detail, so the two should read well side by side.
inline constexpr Text kindDiscount = common_texts::discount;
inline constexpr Text kindPriceOverride{u"Price change", u"Cambio de precio"};
inline constexpr Text kindVoid = common_texts::voidSale;
inline constexpr Text kindRefund = common_texts::saleReturn;
inline constexpr Text kindInvoice{u"Tax invoice B01", u"Crédito fiscal B01"};
inline constexpr Text kindCreditOverLimit{u"Credit over the limit", u"Fiar sobre el límite"};
inline constexpr Text kindCreditManage{u"Manage store credit", u"Gestionar fiado"};
inline constexpr Text kindStaffSelfAssign{u"Commission for the cashier", u"Comisión para quien cobra"};

// Details of one case.
inline constexpr Text saleReturn{u"Return from sale %1", u"Devolver de la venta %1"};
inline constexpr Text sale = common_texts::saleNumber;
inline constexpr Text priceCurrent{u"%1 · current price %2", u"%1 · precio actual %2"};
// The order is item, old price, new price: "Coffee", "100" and "80" give "Coffee · from 100 to
// 80".
inline constexpr Text priceFromTo{u"%1 · from %2 to %3", u"%1 · de %2 a %3"};
// Only a % followed by a number is a placeholder; the one after the space is printed. "10" and
// "50.00" give "10 % · 50.00 off".
inline constexpr Text percentOff{u"%1 % · %2 off", u"%1 % · %2 de descuento"};
inline constexpr Text amountOff{u"%1 off", u"%1 de descuento"};
inline constexpr Text overdue{u"Account has an overdue balance", u"Cuenta con saldo vencido"};
inline constexpr Text overBy{u"Over by %1", u"Excede en %1"};
inline constexpr Text accountLimit{u"%1 · limit %2", u"%1 · límite %2"};
// The Spanish already has the "a" that goes before a person, so %1 takes the bare name.
inline constexpr Text block{u"Block %1", u"Bloquear a %1"};
inline constexpr Text unblock{u"Unblock %1", u"Desbloquear a %1"};

// The sheet.
inline constexpr Text title{u"Supervisor authorization", u"Autorización de supervisor"};
inline constexpr Text close = common_texts::close;
inline constexpr Text whatIsAuthorized{u"What is being authorized", u"Qué se autoriza"};
inline constexpr Text askedBy{u"Asked by: %1 · %2", u"Lo pide: %1 · %2"};
inline constexpr Text approvedStamp{u"APPROVED", u"AUTORIZADO"};
inline constexpr Text whoAuthorizes{u"Who authorizes", u"Quién autoriza"};
// Takes the strip's place when the roster has loaded and leaves nobody to choose, not while it
// loads or after it failed.
inline constexpr Text noSupervisor{
    u"There is no supervisor who can authorize this. Ask the owner to add one in Ovra.",
    u"No hay un supervisor que pueda autorizar esto. Pídele al dueño que agregue uno en Ovra."};
inline constexpr Text authorizedBy = common_texts::authorizedBy;
inline constexpr Text lockedFor{u"Too many attempts. Try again in %1", u"Demasiados intentos. Prueba de nuevo en %1"};
inline constexpr Text tapWho{u"Tap the person who authorizes", u"Toca a la persona que autoriza"};
inline constexpr Text enterPin{u"%1, enter your PIN", u"%1, escribe tu PIN"};
inline constexpr Text chipSelected{u"%1. Selected", u"%1. Seleccionado"};
// Carries how many digits were typed, not which ones.
inline constexpr PluralText digitsTyped{{u"%1 digits typed", u"%1 dígitos escritos"},
                                        {u"%1 digits typed", u"%1 dígitos escritos"}};

// Refusals.
inline constexpr Text cannotAuthorize{u"%1 can't authorize this.", u"%1 no puede autorizar esto."};
// The singular writes out its 1 and has no %1, so it fits a count of exactly one; 3 takes the
// other form and gives "Wrong PIN. 3 attempts left."
inline constexpr PluralText wrongPinLeft{{u"Wrong PIN. 1 attempt left.", u"PIN incorrecto. Te queda 1 intento."},
                                         {u"Wrong PIN. %1 attempts left.", u"PIN incorrecto. Te quedan %1 intentos."}};
inline constexpr Text wrongPin = common_texts::wrongPin;
inline constexpr Text inactive = common_texts::accessInactive;

}  // namespace ovra::approval_texts
