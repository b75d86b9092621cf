/*
 * Keeps each sentence as a constant pair of UTF-16 literals, English first and Spanish second,
 * which the screens hand to tr when they draw. A %1 is a place the caller fills with arg, so both
 * languages need it. Some constants are copied at compile time from common_texts and change with
 * the wording there. Because they are inline, each has one address in the whole program, which the
 * permission catalogue relies on when it points at them.
 */
#pragma once

// Every sentence of the team screens (the team page, the member form, the PIN setup screen and the permission
// catalogue), English and Spanish side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::team_texts {

// ---- Permission groups and labels ----
inline constexpr Text groupSelling{u"Selling", u"Vender"};
// The order of these constants has no effect on the screen. The catalogue decides it: there the
// register group lists cash before voids, though permVoid is defined before permCash.
inline constexpr Text groupRegister{u"Register and returns", u"Caja y devoluciones"};
inline constexpr Text groupProducts{u"Products and stock", u"Productos y existencias"};
inline constexpr Text groupCredit{u"Store credit", u"Fiado"};
inline constexpr Text groupCustomers{u"Customers and loyalty", u"Clientes y fidelidad"};
// Title of the last catalogue group, which also takes the offered keys the catalogue does not
// know. Its wording therefore has to suit more than the four permissions listed there.
inline constexpr Text groupBusiness{u"Business and team", u"Negocio y equipo"};

inline constexpr Text permSell{u"Sell and charge", u"Vender y cobrar"};
// This and the next text belong to two separate keys, pos.discount and pos.discount.unlimited. The
// limit has to stay in the wording, as it is all that tells the two apart on screen.
inline constexpr Text permDiscount{u"Give discounts up to the limit", u"Dar descuentos hasta el límite"};
inline constexpr Text permDiscountUnlimited{u"Give discounts with no limit", u"Dar descuentos sin límite"};
inline constexpr Text permPriceOverride{u"Change an item\u2019s price", u"Cambiar el precio de un artículo"};
inline constexpr Text permVoid{u"Void sales from the open shift", u"Anular ventas del turno abierto"};
inline constexpr Text permRefund{u"Take returns", u"Hacer devoluciones"};
inline constexpr Text permCash{u"Open and close the register and move cash",
                               u"Abrir y cerrar la caja y mover efectivo"};
inline constexpr Text permReports{u"See the summary and other people\u2019s sales",
                                  u"Ver el resumen y las ventas de otros"};
// A copy of the shared text under a name of its own, so the catalogue can point at it like at the
// others.
inline constexpr Text permStock = common_texts::adjustStock;
inline constexpr Text permProducts{u"Create and edit products and categories",
                                   u"Crear y editar productos y categorías"};
inline constexpr Text permSettings{u"Change the register settings", u"Cambiar los ajustes de la caja"};
inline constexpr Text permTeam{u"Manage the team", u"Gestionar el equipo"};
inline constexpr Text permStaff{u"Professionals, commissions and payouts", u"Profesionales, comisiones y pagos"};
inline constexpr Text permInvoice{u"Switch a sale to a tax-credit invoice (B01)",
                                  u"Pasar una venta a crédito fiscal (B01)"};
inline constexpr Text permCreditSell{u"Sell on credit", u"Vender fiado"};
inline constexpr Text permCreditCollect{u"Take credit payments", u"Cobrar abonos del fiado"};
inline constexpr Text permCreditManage{u"Open credit accounts and change their limit",
                                       u"Abrir cuentas de fiado y cambiar su límite"};
inline constexpr Text permCreditOverride = common_texts::creditOverLimit;
inline constexpr Text permCustomersView{u"See customers and their history", u"Ver clientes y su historial"};
inline constexpr Text permCustomersManage{u"Add and edit customers", u"Añadir y editar clientes"};
// The loyalty texts stand under the customers' title although their keys do not begin with
// pos.customers; the group follows from the place in the catalogue and not from the key's prefix.
inline constexpr Text permLoyaltyView{u"See loyalty points and rewards", u"Ver puntos y premios de fidelidad"};
inline constexpr Text permLoyaltyEarn{u"Give points for purchases", u"Dar puntos por compras"};
inline constexpr Text permLoyaltyRedeem{u"Redeem loyalty rewards", u"Canjear premios de fidelidad"};
inline constexpr Text permLoyaltyAdjust{u"Adjust points by hand", u"Ajustar puntos a mano"};
// Label of device.manage, listed with the business permissions. Without its catalogue entry the
// key would still be offered, in the same group, but with the bare key as its label.
inline constexpr Text permDevices{u"Manage registers and devices", u"Gestionar cajas y dispositivos"};

// ---- PIN setup ----
inline constexpr Text pinOf{u"%1\u2019s PIN", u"PIN de %1"};
// Heading of the first round. It also comes back after a mismatch, since the state is then reset
// and confirming is false.
inline constexpr Text pinTypeNew{u"Type the new PIN", u"Escribe el PIN nuevo"};
inline constexpr Text pinTypeAgain{u"Type the PIN again to confirm", u"Repite el PIN para confirmar"};
// The 4 and the 6 are typed out in both languages. They have to follow kPinMin and kPinMax, and
// the lengths isTrivialPin accepts, whenever those change.
inline constexpr Text pinHintFirst{u"4 to 6 digits that are not easy to guess.",
                                   u"De 4 a 6 dígitos que no sean fáciles de adivinar."};
inline constexpr Text pinHintSecond{u"It has to match the previous one.", u"Tiene que ser igual al anterior."};
// Both examples match real rules: 1234 is a run up and 0000 is one digit repeated. The label that
// shows this has a fixed height and two lines at most, which a longer wording must still fit.
inline constexpr Text pinEasy{u"That PIN is too easy to guess (1234, 0000…). Choose another.",
                              u"Ese PIN es muy fácil de adivinar (1234, 0000…). Elige otro."};
// Starting again is meant literally: the first entry is dropped along with the second, so both
// rounds are typed anew.
inline constexpr Text pinMismatch{u"They do not match. Start again.", u"No coinciden. Vuelve a empezar."};
// The main button reads this in the first round and pinUse in the second, where a press can end
// the screen with the PIN.
inline constexpr Text pinContinue = common_texts::continueAction;
inline constexpr Text pinUse{u"Use this PIN", u"Usar este PIN"};
// Short names such as close, access, role and name are easily hidden by locals or confused with
// system functions. The screens reach them through the alias texts and not through a using
// directive, which keeps them apart.
inline constexpr Text close = common_texts::close;

// ---- Team page ----
inline constexpr Text title = common_texts::team;
inline constexpr Text subtitle{u"Who can sign in to this register and what each person can do.",
                               u"Quién puede entrar a esta caja y qué puede hacer cada persona."};
// Given to setHeading on each render, together with the flag that tells whether the person may
// manage the team.
inline constexpr Text noPermission{u"Your role cannot manage the team. Ask the owner or a supervisor.",
                                   u"Tu rol no puede gestionar el equipo. Pídeselo al dueño o a un supervisor."};
// The first pair is for a count of one and the second for other counts: 1 gives "1 person" and 3
// gives "3 people". In the roles card a count of zero does not come here, as nobody is shown
// instead.
inline constexpr PluralText people{{u"1 person", u"1 persona"}, {u"%1 people", u"%1 personas"}};
inline constexpr Text nobody = common_texts::nobody;
// Serves both the header's action and the button of the empty list, so the two read the same.
inline constexpr Text addEmployee{u"Add employee", u"Añadir empleado"};
inline constexpr Text peopleSection{u"People", u"Personas"};
inline constexpr Text rolesSection{u"Roles", u"Roles"};
inline constexpr Text emptyTitle{u"Nobody is on the team yet", u"Aún no hay nadie en el equipo"};
inline constexpr Text emptyMessage{u"Add your first employee with a name, a role and a PIN to sign in.",
                                   u"Añade a tu primer empleado con su nombre, su rol y un PIN para entrar a la caja."};
inline constexpr Text you{u"You", u"Tú"};
inline constexpr Text owner{u"Owner", u"Dueño"};
// Comes before the other states: a member without access shows this even when they also have no
// PIN or a locked one.
inline constexpr Text statusNoAccess{u"No access to the register", u"Sin acceso a la caja"};
inline constexpr Text statusNoPin{u"No PIN: cannot sign in", u"Sin PIN: no puede entrar"};
inline constexpr Text statusLocked = common_texts::lockedAfterWrongPins;
// %1 is the number of digits, so a length of 4 gives "4-digit PIN". A member whose PIN has no
// known length gets statusHasPin.
inline constexpr Text statusPinLength{u"%1-digit PIN", u"PIN de %1 dígitos"};
inline constexpr Text statusHasPin{u"Has a PIN", u"Con PIN"};
// %1 is the role's name as it comes with the team data. It is put in unchanged, so it reads the
// same in both languages.
inline constexpr Text outdatedTitle{u"The %1 role is missing the new permissions",
                                    u"El rol %1 no tiene los permisos nuevos"};
inline constexpr Text outdatedBody{
    u"New permissions were added to the template, but a saved role does not get them on its own.",
    u"Se añadieron permisos a la plantilla, pero un rol ya guardado no los recibe solo."};
inline constexpr Text upgradeTo{u"Update to the current %1 permissions", u"Actualizar a los permisos actuales del %1"};
inline constexpr Text permissionsUpdated{u"Permissions updated", u"Permisos actualizados"};

// ---- Roles ----
inline constexpr Text roleCashier{u"Cashier", u"Cajero"};
// Plain prose, not put together from the permission keys. When what a role may do changes, this
// text and the supervisor's below have to be edited by hand.
inline constexpr Text roleCashierBody{
    u"Sells, charges, discounts up to the limit, opens and closes their register and sells on credit.",
    u"Vende, cobra, descuenta hasta el límite, abre y cierra su caja y vende fiado."};
inline constexpr Text roleSupervisor{u"Supervisor", u"Supervisor"};
inline constexpr Text roleSupervisorBody{
    u"Everything a cashier does, plus returns, reports, products, settings and the team.",
    u"Todo lo del cajero, más devoluciones, informes, productos, ajustes y el equipo."};
inline constexpr Text roleCustom{u"Custom", u"Personalizado"};
inline constexpr Text roleCustomBody{u"You choose, permission by permission, what they can do.",
                                     u"Tú eliges, permiso por permiso, lo que puede hacer."};

// ---- Member form ----
inline constexpr Text newEmployee{u"New employee", u"Nuevo empleado"};
inline constexpr Text newSubtitle{u"Their name, role and a PIN to sign in to the register.",
                                  u"Su nombre, su rol y un PIN para entrar a la caja."};
inline constexpr Text editSubtitle{u"Change their name, role, PIN or access.",
                                   u"Cambia su nombre, su rol, su PIN o su acceso."};
inline constexpr Text readyToAdd{u"Ready to add", u"Listo para añadir"};
inline constexpr Text missingDetails{u"Missing details", u"Faltan datos"};
inline constexpr Text unsaved = common_texts::unsavedChanges;
inline constexpr Text saved = common_texts::saved;
inline constexpr Text saveChanges = common_texts::saveChanges;
inline constexpr Text details = common_texts::details;
inline constexpr Text name = common_texts::name;
inline constexpr Text nameHint{u"E.g. Rosa Martínez", u"Ej. Rosa Martínez"};
inline constexpr Text role{u"Role", u"Rol"};
inline constexpr Text ownerRoleNote{u"The owner\u2019s role cannot be changed from the register.",
                                    u"El rol del dueño no se cambia desde la caja."};
inline constexpr Text selfRoleNote{u"Your role needs \u201cManage the team\u201d: you cannot remove it from yourself.",
                                   u"Tu rol necesita «Gestionar el equipo»: no puedes quitártelo a ti mismo."};
inline constexpr Text permissions{u"Permissions", u"Permisos"};
inline constexpr Text checkWhat{u"Check what this person can do.", u"Marca lo que esta persona puede hacer."};
inline constexpr Text cannotRemoveSelf{u"You cannot remove this from yourself", u"No puedes quitártelo a ti mismo"};
inline constexpr Text pin{u"PIN", u"PIN"};
// States the same 4 to 6 digits as pinHintFirst; the two have to be changed together.
inline constexpr Text pinText{u"4 to 6 digits. The app never shows it: you tell the person yourself.",
                              u"De 4 a 6 dígitos. La app nunca lo muestra: dícelo tú a la persona."};
inline constexpr Text ownerPinOnly{u"Only the owner can change the owner\u2019s PIN.",
                                   u"El PIN del dueño solo lo cambia él."};
inline constexpr Text choosePinToAdd{u"Choose a PIN to add them.", u"Elige un PIN para poder añadirlo."};
inline constexpr Text pinReady{u"PIN ready", u"PIN listo"};
inline constexpr Text choosePin{u"Choose PIN", u"Elegir PIN"};
inline constexpr Text changePin{u"Change PIN", u"Cambiar PIN"};
inline constexpr Text access{u"Access", u"Acceso"};
inline constexpr Text ownerAlways{u"The business owner always has access.",
                                  u"El dueño del negocio siempre tiene acceso."};
inline constexpr Text selfAccess{u"You cannot remove your own access.", u"No puedes quitarte el acceso a ti mismo."};
inline constexpr Text canSignIn{u"Can sign in to the register", u"Puede entrar a la caja"};
inline constexpr Text canSignInSub{u"If you turn it off they stop signing in, but their sales history stays intact.",
                                   u"Si lo apagas deja de entrar, pero su historial de ventas se queda intacto."};
inline constexpr Text previewLabel{u"How they show up at the register", u"Así sale en la caja"};
inline constexpr Text employeeName{u"Employee name", u"Nombre del empleado"};
inline constexpr Text discardTitle{u"Discard your changes?", u"¿Descartar los cambios?"};
inline constexpr Text discardBody{u"What you typed will not be saved.", u"Lo que escribiste no se guardará."};
inline constexpr Text discard{u"Discard changes", u"Descartar cambios"};
inline constexpr Text keepEditing = common_texts::keepEditing;
// The languages build this differently: English turns off the person's access, Spanish the person.
// Each keeps its own %1, because arg has nowhere to put the name in a text without one.
inline constexpr Text turnOffTitle{u"Turn off %1\u2019s access?", u"¿Desactivar a %1?"};
inline constexpr Text turnOffBody{u"They will not be able to sign in. Nothing is deleted.",
                                  u"No podrá entrar a la caja. No se borra nada."};
inline constexpr Text turnOffPointHistory{u"Their sales stay in the history", u"Sus ventas se quedan en el historial"};
inline constexpr Text turnOffPointShift{u"If they have a shift open, it ends now",
                                        u"Si tiene un turno abierto, se cierra ahora"};
inline constexpr Text turnOffPointRestore{u"You can turn it back on any time",
                                          u"Puedes volver a activarlo cuando quieras"};
inline constexpr Text turnOff{u"Turn off %1", u"Desactivar a %1"};
inline constexpr Text keepAccess{u"Keep access", u"Mantener acceso"};
inline constexpr Text canNowSignIn{u"%1 can now sign in to the register", u"%1 ya puede entrar a la caja"};
// Speaks to the person signed in, so it has no %1, while pinChanged names somebody else and needs
// the name filled in.
inline constexpr Text ownPinChanged{u"Your PIN changed. Sign in again with the new PIN.",
                                    u"Tu PIN cambió. Entra de nuevo con el PIN nuevo."};
inline constexpr Text pinChanged{u"%1\u2019s PIN changed", u"PIN de %1 cambiado"};
inline constexpr Text noLongerSignIn{u"%1 can no longer sign in", u"%1 ya no puede entrar"};
inline constexpr Text signInAgain{u"%1 can sign in again", u"%1 puede volver a entrar"};
inline constexpr Text changesSaved = common_texts::changesSaved;
// Quotes permTeam word for word, so the reader can find the permission under the same name in the
// list.
inline constexpr Text lastManager{
    u"Someone has to keep \u201cManage the team\u201d: give it to another person first.",
    u"Alguien tiene que quedarse con «Gestionar el equipo»: dáselo antes a otra persona."};

}  // namespace ovra::team_texts
