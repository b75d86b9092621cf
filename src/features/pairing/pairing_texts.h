/*
 * Compile-time constants, each holding the English sentence first and the Spanish one second;
 * swapping the two would show the wrong language without a compile error. Sentences shared with
 * other pages are copied from common_texts, so a change of wording there also changes the pairing
 * pages. The literals are UTF-16 with accents and arrows, which needs the source to be read as
 * UTF-8.
 */
#pragma once

// Every text of the pairing pages (pairing page, code entry, QR scan, success page), each sentence once with both
// languages side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::pairing_texts {

// The pairing page.
inline constexpr Text pairTitle{u"Pair this register", u"Empareja esta caja"};
inline constexpr Text pairSubtitle{u"Connect this device to your business's register in Ovra.",
                                   u"Conecta este dispositivo a la caja de tu negocio en Ovra."};
inline constexpr Text scanTitle{u"Scan the code from the dashboard", u"Escanear el código del panel"};
inline constexpr Text scanSubtitle{u"With the camera, from your computer", u"Con la cámara, desde tu computadora"};
// Same source as typeInstead of the QR scan, so both read alike. To word only one of them
// differently, give it its own literal here rather than edit the shared text.
inline constexpr Text typeTitle = common_texts::typeTheCode;
// The length 8 is written out here, in codeSubtitle and in incompleteCode, in both languages. No
// constant ties them together, so a different code length means editing all three.
inline constexpr Text typeSubtitle{u"The 8 characters next to the QR", u"Los 8 caracteres junto al QR"};
inline constexpr Text accountTitle{u"Sign in with my Ovra account", u"Entrar con mi cuenta de Ovra"};
inline constexpr Text accountSubtitle = common_texts::forTheOwner;
inline constexpr Text howTitle{u"How to get the code", u"Cómo conseguir el código"};
// The three steps are separate constants with no list behind them: only the names carry the order,
// so a step put in between means renumbering those after it.
inline constexpr Text howStep1{u"Open Ovra on your computer", u"Abre Ovra en tu computadora"};
inline constexpr Text howStep2{u"Business → Point of sale → Registers", u"Negocio → Punto de venta → Cajas"};
inline constexpr Text howStep3{u"Tap Pair and scan the QR", u"Toca Emparejar y escanea el QR"};
inline constexpr Text brandOffline{u"Sell without internet", u"Vende sin internet"};
inline constexpr Text brandPay{u"Get paid with Ovra Pay", u"Cobra con Ovra Pay"};
inline constexpr Text brandTill{u"Balance the till in a minute", u"Cuadra la caja en un minuto"};

// The code entry.
inline constexpr Text codeTitle{u"Type the code", u"Escribe el código"};
inline constexpr Text codeSubtitle{u"8 letters and numbers, next to the QR in the dashboard.",
                                   u"Son 8 letras y números. Los ves junto al QR del panel."};
inline constexpr Text codeLabel{u"Pairing code", u"Código de emparejamiento"};
inline constexpr Text paste{u"Paste code", u"Pegar código"};
inline constexpr Text pair{u"Pair", u"Emparejar"};
inline constexpr Text close = common_texts::close;
inline constexpr Text incompleteCode{u"Type the 8 characters of the code.", u"Escribe los 8 caracteres del código."};

// The QR scan.
inline constexpr Text scanPageTitle{u"Scan the pairing QR", u"Escanea el QR de emparejar"};
inline constexpr Text scanHint{u"Point the camera at the QR from Ovra → Business → POS.",
                               u"Apunta la cámara al QR de Ovra → Negocio → POS."};
inline constexpr Text flashlight = common_texts::flashlight;
inline constexpr Text notAPairingQr{u"That QR is not a Ovra POS pairing code.",
                                    u"Ese QR no es un código de emparejar de Ovra POS."};
inline constexpr Text cameraDenied = common_texts::cameraDenied;
inline constexpr Text cameraUnavailable = common_texts::cameraUnavailable;
inline constexpr Text typeInstead = common_texts::typeTheCode;

// The success page.
inline constexpr Text connected{u"Connected to your business in Ovra", u"Conectada a tu negocio en Ovra"};
inline constexpr Text readyOffline{u"Ready to sell, even offline", u"Lista para vender, también sin internet"};
// The Spanish forms on this page (Conectada, Lista, LISTA, emparejada) are feminine to agree with
// "caja". Speaking of a "dispositivo" instead would mean changing all of them together.
inline constexpr Text readyStamp{u"READY", u"LISTA"};
inline constexpr Text paired{u"Register paired", u"Caja emparejada"};
inline constexpr Text chooseWhoSells{u"Now choose who sells.", u"Ahora elige quién vende."};
inline constexpr Text continueOn = common_texts::continueAction;

}  // namespace ovra::pairing_texts
