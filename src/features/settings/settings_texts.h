/*
 * Holds the wording of the settings hub, its form frames, and the unpair, printer and scanner
 * pages as compile-time constants. A Text pairs the English wording with the Spanish one, in that
 * order; a PluralText holds two such pairs, singular first. Entries set from common_texts take
 * their wording from there, so an edit there changes them here too, while giving one its own
 * literals changes it for this area alone. Where a text written here has %1, both languages carry
 * it and the caller supplies the value. The Spanish speaks to the person as tú.
 */
#pragma once

// Every sentence of the settings area, English and Spanish side by side.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::settings_texts {

// ---- Page frames ----
inline constexpr Text close = common_texts::close;
inline constexpr Text tryAgain{u"Try again", u"Reintentar"};
inline constexpr Text noPermission = common_texts::noSettingsPermission;
inline constexpr Text noConnection{u"No connection: you can look at the settings, but not change them.",
                                   u"Sin conexión: puedes ver los ajustes, pero no cambiarlos."};
// The badge wordings unsavedChanges, readOnly and saved match the values of SettingsFormStatus one
// to one; a new status there needs a wording here as well.
inline constexpr Text unsavedChanges = common_texts::unsavedChanges;
inline constexpr Text readOnly{u"Read only", u"Solo lectura"};
inline constexpr Text saved = common_texts::saved;
inline constexpr Text leaveTitle = common_texts::leaveTitle;
inline constexpr Text leaveBody = common_texts::leaveBody;
inline constexpr Text leaveConfirm = common_texts::leaveConfirm;
inline constexpr Text keepEditing = common_texts::keepEditing;

// ---- Hub ----
inline constexpr Text title = common_texts::settings;
inline constexpr Text activeCashier{u"Active cashier", u"Cajero activo"};
inline constexpr Text changeCashier = common_texts::changeCashier;

inline constexpr Text groupHardware{u"Hardware", u"Equipos"};
inline constexpr Text printer{u"Printer", u"Impresora"};
// Lista is feminine to agree with impresora. Beside a masculine noun such as lector it would have
// to be Listo, so this text does not fit every row.
inline constexpr Text ready{u"Ready", u"Lista"};
inline constexpr Text notSetUp = common_texts::notSetUp;
inline constexpr Text barcodeScanner{u"Barcode scanner", u"Lector de códigos"};

inline constexpr Text groupBusiness{u"Business", u"Negocio"};
inline constexpr Text myBusiness = common_texts::myBusiness;
inline constexpr Text noLogo{u"No logo", u"Sin logo"};
inline constexpr Text taxes = common_texts::taxes;
// Only %1 is a placeholder: the last % has no digit after it and stays as the percent sign. With
// 18.5 the text reads "ITBIS 18.5 %".
inline constexpr Text vatRate{u"ITBIS %1 %", u"ITBIS %1 %"};
inline constexpr Text noVat{u"No ITBIS", u"Sin ITBIS"};
inline constexpr Text receipt = common_texts::receipt;
// The shared name ends in an underscore because register is a reserved word in C++ and cannot name
// a constant.
inline constexpr Text registerRow = common_texts::register_;
inline constexpr Text taxReceipts = common_texts::taxReceipts;
inline constexpr Text needsALook{u"Needs a look", u"Por revisar"};
inline constexpr Text billsAndCoins = common_texts::billsAndCoins;
// A count of 1 reads "1 piece" and 3 reads "3 pieces". The singular keeps %1 too, so both forms
// take the same argument.
inline constexpr PluralText pieces{{u"%1 piece", u"%1 pieza"}, {u"%1 pieces", u"%1 piezas"}};
inline constexpr Text transferAccounts = common_texts::transferAccounts;
// Ninguna agrees with cuenta, the noun of the accounts text; a masculine noun would need Ninguno.
inline constexpr Text noneYet{u"None yet", u"Ninguna aún"};
inline constexpr PluralText accounts{{u"%1 account", u"%1 cuenta"}, {u"%1 accounts", u"%1 cuentas"}};
inline constexpr Text creditSettings = common_texts::creditSettings;
// Activo has its opposite in the shared off text, so a change of that wording has to be checked
// against this one.
inline constexpr Text creditOn{u"On", u"Activo"};
inline constexpr Text creditOff = common_texts::off;
inline constexpr Text team = common_texts::team;
inline constexpr Text registers = common_texts::registers;
inline constexpr Text categories = common_texts::categories;

inline constexpr Text groupServices{u"Services and professionals", u"Servicios y profesionales"};
inline constexpr Text professionals = common_texts::professionalsAndCommissions;
inline constexpr Text services = common_texts::services;
inline constexpr Text tips = common_texts::tips;
inline constexpr Text tipsOn = common_texts::tipsOn;
inline constexpr Text tipsOff = common_texts::tipsOff;

inline constexpr Text groupExperience{u"Experience", u"Experiencia"};
inline constexpr Text sounds{u"Sounds", u"Sonidos"};
inline constexpr Text theme{u"Theme", u"Tema"};
inline constexpr Text themeDay{u"Day", u"Día"};
inline constexpr Text themeNight{u"Night", u"Noche"};
inline constexpr Text themeSystem{u"System", u"Sistema"};
inline constexpr Text language{u"Language", u"Idioma"};
// Same words as themeSystem but a separate entry, so rewording one choice leaves the other as it
// is.
inline constexpr Text languageSystem{u"System", u"Sistema"};
// Language names follow the language of the interface, not their own: a person reading Spanish
// sees Inglés, not English.
inline constexpr Text languageSpanish{u"Spanish", u"Español"};
inline constexpr Text languageEnglish{u"English", u"Inglés"};

inline constexpr Text groupDisplay{u"Customer display", u"Pantalla del cliente"};
inline constexpr Text openDisplay{u"Open customer display", u"Abrir pantalla del cliente"};
inline constexpr Text closeDisplay{u"Close customer display", u"Cerrar pantalla del cliente"};
// These two say how the display stands now, while openDisplay and closeDisplay are worded as
// commands. Cerrada and Abierta agree with pantalla.
inline constexpr Text displayClosed{u"Closed", u"Cerrada"};
inline constexpr Text displayOpen{u"Open", u"Abierta"};
inline constexpr Text openAtStartup{u"Open at startup", u"Abrir al iniciar"};
// The order of the two steps matters: a window goes full screen on the monitor it is on, so
// pressing first would cover the cashier's own.
inline constexpr Text displayHint{u"Drag it to the monitor facing the customer and press full screen.",
                                  u"Arrástrala al monitor que mira al cliente y pulsa pantalla completa."};
inline constexpr Text displayFailed{u"The customer display could not be opened",
                                    u"No se pudo abrir la pantalla del cliente"};

inline constexpr Text groupCash{u"Cash", u"Caja"};
inline constexpr Text shiftNumber = common_texts::shiftNumber;
inline constexpr Text noShift{u"No shift", u"Sin turno"};
inline constexpr Text stock = common_texts::stock;
inline constexpr Text summary = common_texts::summary;

inline constexpr Text groupDevice{u"Device", u"Dispositivo"};
inline constexpr Text unpairThisDevice{u"Unpair this device", u"Desemparejar este dispositivo"};

// ---- Unpair ----
inline constexpr Text unpairTitle{u"Unpair", u"Desemparejar"};
// The noun sits in the middle of the sentence, so each form repeats the whole of it: 1 gives "1
// sale waiting" and 4 gives "4 sales waiting".
inline constexpr PluralText salesWaiting{{u"You have %1 sale waiting to be sent", u"Tienes %1 venta sin enviar"},
                                         {u"You have %1 sales waiting to be sent", u"Tienes %1 ventas sin enviar"}};
inline constexpr Text unpairSubtitle{u"This device stops being a register of this business.",
                                     u"Este dispositivo deja de ser una caja de este negocio."};
// Unpairing erases the local data, as unpairErases says, so unsent sales must be sent or discarded
// first. "Them" means the sales counted in salesWaiting; without that sentence this one has no
// subject.
inline constexpr Text unpairWarning{
    u"Connect and let them send (or discard them in Sales) before unpairing, or they would be lost.",
    u"Conéctate y deja que se envíen (o descártalas en Ventas) antes de desemparejar, o se perderían."};
inline constexpr Text unpairErases{u"The catalog and local data of this device are erased",
                                   u"Se borran el catálogo y los datos locales de este dispositivo"};
inline constexpr Text unpairPairAgain{u"To sell again you pair it again",
                                      u"Para volver a vender hay que emparejarlo de nuevo"};
// Names no length, so it stays true if UnpairFlow's limits, now 4 to 6 digits, change.
inline constexpr Text enterPin{u"Enter your PIN to confirm", u"Escribe tu PIN para confirmar"};
inline constexpr Text unpairDevice{u"Unpair device", u"Desemparejar dispositivo"};
inline constexpr Text keepPaired{u"Keep it paired", u"Mantenerlo emparejado"};
inline constexpr Text deviceUnpaired{u"Device unpaired", u"Dispositivo desemparejado"};

// ---- Printer setup ----
inline constexpr Text printerSubtitle{u"Connect a thermal ESC/POS printer by Bluetooth or over the network.",
                                      u"Conecta una impresora térmica ESC/POS por Bluetooth o por la red."};
inline constexpr Text connection{u"Connection", u"Conexión"};
inline constexpr Text bluetooth{u"Bluetooth", u"Bluetooth"};
inline constexpr Text network{u"Network", u"Red"};
inline constexpr Text hostLabel{u"IP address and port", u"Dirección IP y puerto"};
// The brackets keep the colons of an IPv6 address apart from the one before the port:
// [fd00::1]:9100 is address fd00::1 and port 9100. The Spanish wording is two adjacent literals
// that the compiler joins; a comma between them would make a third argument.
inline constexpr Text hostInvalid{
    u"Type an IP address (192.168.1.50), a printer name, or an IPv6 address in brackets, like [fd00::1]:9100.",
    u"Escribe una dirección IP (192.168.1.50), un nombre de impresora o una dirección IPv6 entre corchetes, como "
    u"[fd00::1]:9100."};
// A TCP port is a 16-bit number, hence the top of 65535, and 0 is not a port one can connect to.
inline constexpr Text portInvalid{u"The port is a number from 1 to 65535, like 192.168.1.50:9100.",
                                  u"El puerto es un número del 1 al 65535, como 192.168.1.50:9100."};
inline constexpr Text searchPrinters{u"Search printers", u"Buscar impresoras"};
inline constexpr Text noPrintersFound{u"No printers found. Pair it in the system settings first.",
                                      u"No se encontraron impresoras. Empárejala primero en los ajustes del sistema."};
inline constexpr Text paperWidth{u"Paper width", u"Ancho del papel"};
inline constexpr Text paperMm{u"%1 mm", u"%1 mm"};
inline constexpr Text drawerConnected{u"A cash drawer is connected", u"Hay una gaveta de dinero conectada"};
inline constexpr Text printTest{u"Print a test", u"Imprimir prueba"};
inline constexpr Text openDrawer{u"Open the drawer", u"Abrir la gaveta de prueba"};
inline constexpr Text forgetPrinter{u"Forget this printer", u"Olvidar esta impresora"};
inline constexpr Text noPrinter = common_texts::noPrinter;
inline constexpr Text printerReady{u"Printer ready", u"Impresora lista"};
inline constexpr Text couldNotPrint = common_texts::couldNotPrint;
inline constexpr Text drawerDidNotOpen = common_texts::drawerDidNotOpen;
inline constexpr Text printerTest{u"Printer test", u"Prueba de impresora"};

// ---- Scanner test ----
inline constexpr Text scannerTitle{u"Scanner test", u"Prueba del lector"};
inline constexpr Text scannerHint{u"Scan any code with your reader. What it reads shows up below.",
                                  u"Escanea cualquier código con tu lector. Lo que lea aparece abajo."};
// The … is a single character, not three dots. Like the accented letters, it comes out right only
// if the source is read as UTF-8.
inline constexpr Text waitingForScan{u"Waiting for a scan…", u"Esperando un escaneo…"};
inline constexpr Text read{u"Read: %1", u"Leído: %1"};
inline constexpr Text inCatalog{u"It is in your catalog: %1", u"Está en tu catálogo: %1"};
// Has no %1, unlike inCatalog, since there is no catalog entry to name.
inline constexpr Text notInCatalog{u"It is not in your catalog.", u"No está en tu catálogo."};

}  // namespace ovra::settings_texts
