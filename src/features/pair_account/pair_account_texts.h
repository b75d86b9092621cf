/*
 * Pairs each English sentence with its Spanish one as compile-time constants, English first, and
 * the code that shows them picks the language through AppLocalizations::tr(). A "%1" is filled
 * afterwards with arg(), so it has to stand in both languages. Wording shared with other pages is
 * aliased from common_texts and has to be changed there, which changes it for those pages too.
 */
#pragma once

// Every text of the account pairing page, each sentence once with both languages side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::pair_account_texts {

// The step indicator turns the finished caption into capitals, so it is written here in normal
// case.
inline constexpr Text stepOf{u"Step %1 of 2", u"Paso %1 de 2"};
inline constexpr Text close = common_texts::close;

// Not set up in this build.
inline constexpr Text unavailable{u"Sign-in with a Ovra account is not set up in this build. Use a pairing code.",
                                  u"Entrar con cuenta de Ovra no está configurado en esta versión. Usa un código."};
inline constexpr Text typeTheCode = common_texts::typeTheCode;

// Step 1: the e-mail.
inline constexpr Text emailTitle{u"Sign in with your Ovra account", u"Entra con tu cuenta de Ovra"};
inline constexpr Text emailSubtitle = common_texts::forTheOwner;
inline constexpr Text emailLabel{u"Owner's email", u"Correo del dueño"};
inline constexpr Text sendCode{u"Email me the code", u"Enviarme el código"};
inline constexpr Text openSite{u"Open %1", u"Abrir %1"};
// Adjacent literals join into one string, and only the comma separates the languages. The space
// before the first closing quote keeps "not" and "created" apart.
inline constexpr Text existingOnly{
    u"You can only sign in with an account that already exists. Accounts are not "
    u"created here.",
    u"Solo entras con una cuenta que ya existe. Aquí no se crean cuentas."};
inline constexpr Text nextTitle{u"What happens next", u"Qué pasa después"};
inline constexpr Text next1{u"A code arrives in your email", u"Te llega un código a tu correo"};
inline constexpr Text next2{u"You pick your business and register", u"Eliges tu negocio y la caja"};
inline constexpr Text next3{u"Your team signs in with their PIN", u"Tu equipo entra con su PIN"};

// Step 2: the code.
inline constexpr Text codeTitle{u"Check your email", u"Revisa tu correo"};
// The number of digits is written out in both languages; it has to change together with
// kOwnerCodeLength.
inline constexpr Text sentTo{u"We sent an 8-digit code to", u"Te enviamos un código de 8 dígitos a"};
inline constexpr Text checkSpam{u"If you don't see it, check your spam folder.", u"Si no lo ves, mira en el spam."};
inline constexpr Text changeEmail{u"Change email", u"Cambiar correo"};
inline constexpr Text codeLabel{u"Access code", u"Código de acceso"};
inline constexpr Text resendIn{u"Resend code in %1", u"Reenviar código en %1"};
inline constexpr Text resend{u"Resend code", u"Reenviar código"};
inline constexpr Text signIn{u"Sign in", u"Entrar"};

// The picker.
inline constexpr Text pickerTitle{u"Choose business and register", u"Elige negocio y caja"};
inline constexpr Text pickerSubtitle{u"This device will be tied to the register you choose.",
                                     u"Este dispositivo quedará ligado a la caja que elijas."};
inline constexpr Text chooseTheBusiness{u"Choose the business", u"Elige el negocio"};
inline constexpr Text chooseTheRegister{u"Choose the register", u"Elige la caja"};
inline constexpr Text newRegister = common_texts::newRegister;
// Choosing a new register sends nothing by itself: its name goes to the server with the pairing
// request.
inline constexpr Text createdWhenPaired{u"Created when you pair", u"Se crea al emparejar"};
inline constexpr Text registerName = common_texts::registerName;
inline constexpr Text inUseHint{u"To use a register that is in use, unpair its device in Ovra first.",
                                u"Para usar una caja en uso, desempareja primero su dispositivo en Ovra."};
inline constexpr Text signedInAsOwner{u"Signed in as owner", u"Dueño con sesión abierta"};
// Belongs to a list that loaded and came back empty, not to one that failed to load.
inline constexpr Text noBusinesses{u"This account owns no businesses yet. Create one in Ovra first.",
                                   u"Esta cuenta aún no tiene negocios. Crea uno en Ovra primero."};
inline constexpr Text free{u"Free", u"Libre"};
// Used only when the device has a name that is not blank; otherwise inUseElsewhere stands in.
inline constexpr Text inUseBy{u"In use by %1", u"En uso por %1"};
inline constexpr Text inUseElsewhere{u"In use by another device", u"En uso en otro dispositivo"};
// The pairing button names what is missing, the business before the register; with both chosen it
// reads pairWith.
inline constexpr Text chooseABusiness{u"Choose a business", u"Elige un negocio"};
inline constexpr Text chooseARegister{u"Choose a register", u"Elige una caja"};
inline constexpr Text pairWith{u"Pair with %1", u"Emparejar con %1"};

// Failures.
inline constexpr Text invalidEmail{u"Type a valid email.", u"Escribe un correo válido."};
// Used alone when no web address is known, so it has to be complete without the invitation to
// create an account.
inline constexpr Text noAccount{u"There is no Ovra account with that email.",
                                u"No hay una cuenta de Ovra con ese correo."};
// Begins with the same sentence as noAccount; a change to one belongs in the other.
inline constexpr Text noAccountCreateAt{u"There is no Ovra account with that email. Create it at %1 and come back",
                                        u"No hay una cuenta de Ovra con ese correo. Créala en %1 y vuelve"};
// Also the fallback for failures with no sentence of their own, including a web site that could
// not be opened.
inline constexpr Text signInFailed{u"We couldn't sign you in. Check the code and try again.",
                                   u"No pudimos entrar. Revisa el código e inténtalo de nuevo."};
// Shown when the server answers FORBIDDEN to the business list or to the pairing, but not to the
// sending of the code.
inline constexpr Text ownerOnly{u"Only the owner can pair a device with their account.",
                                u"Solo el dueño puede emparejar un dispositivo con su cuenta."};

}  // namespace ovra::pair_account_texts
