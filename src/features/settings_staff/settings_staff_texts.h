/*
 * Holds the wording as compile-time constants, English first and Spanish second. A PluralText is
 * two such pairs, the first for a count of one and the second for other counts. %1 and %2 are
 * places for values: a translation may move them but has to keep the same ones. Wording taken from
 * common_texts is copied at compile time, so an edit there changes it here too. Limits named in a
 * sentence are plain text that no code ties to the checks they describe, so both languages have to
 * be edited when a limit changes.
 */
#pragma once

// The sentences of the staff and money settings: professionals and their form, tips, transfer accounts and their
// sheet, credit and services.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::settings_staff_texts {

// ---- shared ----
inline constexpr Text saved{u"Done: %1 saved", u"Listo: %1 guardado"};
inline constexpr Text active = {u"Active", u"Activo"};
// English reads the same for one and for many, but Spanish does not (1 activo, 3 activos), so both
// pairs are needed.
inline constexpr PluralText activeCounted{{u"%1 active", u"%1 activo"}, {u"%1 active", u"%1 activos"}};
// For text that does not read as a number. The sample has a decimal point in both languages, to
// show that fractions are written that way.
inline constexpr Text percentNotNumber{u"Type a percentage, like 12.5.", u"Escribe un porcentaje, como 12.5."};
// By this wording 100 itself is accepted and 100.5 is not; percentNegative treats 0 the same way
// at the other end.
inline constexpr Text percentTooHigh{u"A percentage can't be above 100.", u"Un porcentaje no puede pasar de 100."};
inline constexpr Text percentNegative{u"A percentage can't be below 0.", u"Un porcentaje no puede ser menor que 0."};
inline constexpr Text howItWorksOut{u"How it works out", u"Así le queda"};
// The Spanish text names the tax where the English one just says tax. The promise about tips has
// to agree with askTipText, which says the same.
inline constexpr Text calcNote{u"Calculated without tax and after discounts. Tips go in full, separately.",
                               u"Se calcula sin ITBIS y después de descuentos. Las propinas van completas aparte."};
// The same in both languages, yet written twice because a Text takes both.
inline constexpr Text sampleName{u"Miguel", u"Miguel"};
inline constexpr Text example{u"E.g.: %1", u"Ej.: %1"};

// ---- professionals ----
inline constexpr Text staffTitle = common_texts::professionalsAndCommissions;
// Names the three ways of being paid that modelCommission, modelChair and modelSalary describe, so
// a new pay model needs a mention here.
inline constexpr Text staffSubtitle{
    u"Who does each service or sells for commission, and how they're paid: commission, chair rent or salary.",
    u"Quién hace cada servicio o vende y cobra comisión, y cómo se le paga: comisión, renta de silla o sueldo."};
inline constexpr Text didNotLoad{u"Didn't load", u"No cargó"};
inline constexpr Text noProfessionals{u"No professionals", u"Sin profesionales"};
inline constexpr Text professionals = common_texts::professionals;
inline constexpr Text changeHistory = common_texts::changeHistory;
inline constexpr Text changeHistoryText{u"Who changed plans, sales and payouts, and why.",
                                        u"Quién cambió planes, ventas y pagos, y por qué."};
inline constexpr Text addProfessional{u"Add professional", u"Añadir profesional"};
inline constexpr Text tryAgain = common_texts::tryAgain;
inline constexpr Text sellsOnly = common_texts::sellsOnly;
inline constexpr Text registerLink{u"Register: %1", u"Caja: %1"};
inline constexpr Text inactive{u"Inactive", u"Inactivo"};
inline constexpr Text noStaffTitle{u"No professionals yet", u"Todavía no hay profesionales"};
inline constexpr Text noStaffText{
    u"Add your barbers (and the cashier if she earns commission) to know what each one did and what they're owed.",
    u"Añade a tus barberos (y a la cajera si cobra comisión) para saber qué hizo cada uno y lo que le toca."};
// The place sits before the noun in English and after it in Spanish; each language puts the value
// where its grammar wants it.
inline constexpr Text withService{u"With a %1 service", u"Con un servicio de %1"};
inline constexpr Text waitingStaff{
    u"When there are professionals taking appointments, you'll see each one's share here.",
    u"Cuando haya profesionales que atienden citas, aquí ves lo que le toca a cada uno."};

// ---- professional form ----
inline constexpr Text newProfessional{u"New professional", u"Nuevo profesional"};
inline constexpr Text editProfessional{u"Edit professional", u"Editar profesional"};
inline constexpr Text formSubtitle{
    u"Who they are, whether they take appointments, which register employee they're linked to and how they're paid.",
    u"Quién es, si atiende citas, a qué empleado de la caja está ligado y cómo se le paga."};
// The sentence speaks to the signed-in user about their own record, and lists what is closed to
// them: the plan, the percentages and the access.
inline constexpr Text selfLocked{
    u"This is your own plan: only the owner can change your plan, your percentages or your access.",
    u"Este es tu propio plan: solo el dueño puede cambiar tu plan, tus porcentajes o tu acceso."};
inline constexpr Text whoTheyAre{u"Who they are", u"Quién es"};
inline constexpr Text name = common_texts::name;
// The minimum is part of the sentence: "J" is too short, "Jo" is enough.
inline constexpr Text nameTooShort{u"Write a name of at least 2 letters.", u"Escribe un nombre de al menos 2 letras."};
inline constexpr Text takesAppointments{u"Takes appointments", u"Atiende citas"};
// Goes with takesOff as the two states of one switch, so a change to what the switch does usually
// touches both.
inline constexpr Text takesOn{u"Shows in the schedule and bookings, and can be picked for services.",
                              u"Sale en la agenda y en las reservas, y se elige en los servicios."};
// Neighbouring literals are joined with nothing between them, so the space that ends the first one
// keeps "can" and "earn" apart. The same holds for the other split sentences here.
inline constexpr Text takesOff{
    u"Sells only (like the cashier): doesn't show in the schedule or bookings, but can "
    u"earn commission on sales.",
    u"Solo vende (como la cajera): no sale en la agenda ni en las reservas, pero puede "
    u"cobrar comisión por lo que vende."};
inline constexpr Text activeOn{u"Shows at the register to be picked.", u"Sale en la caja para elegirlo."};
// Tells the user that turning a professional off hides them without losing their history.
inline constexpr Text activeOff{u"Doesn't show at the register or in the schedule; their history stays.",
                                u"No sale en la caja ni en la agenda; su historial se queda."};
inline constexpr Text registerAccess{u"Register access", u"Acceso a la caja"};
inline constexpr Text registerAccessText{
    u"If they log in to the register with their PIN, link them: they'll be the default when they charge and see their "
    u"earnings in Ovra Staff.",
    u"Si entra a la caja con su PIN, lígalo: así sale como barbero por defecto cuando cobra y ve sus ganancias en "
    u"Ovra Staff."};
inline constexpr Text noRegisterAccess{u"No register access", u"Sin acceso a la caja"};
inline constexpr Text payPlan{u"Pay plan", u"Plan de pago"};
inline constexpr Text quickTemplates{u"Quick templates", u"Plantillas rápidas"};
// The 50 is fixed text, not a place for a value, so it has to follow the share the template fills
// in. English writes the sign against the number and Spanish puts a space before it, as elsewhere
// in these texts.
inline constexpr Text templateBarber{u"Barber: 50%", u"Barbero: 50 %"};
// The same common text as modelChair, so the template and the pay model it stands for read alike.
// templateSalary and modelSalary are paired in the same way.
inline constexpr Text templateChair = common_texts::chairRent;
inline constexpr Text templateSalary = common_texts::salaryAndCommission;
inline constexpr Text templateCashier{u"Cashier: % of products", u"Cajera: % de productos"};
inline constexpr Text modelCommission = common_texts::commission;
inline constexpr Text modelCommissionText{u"Gets a % of every service they do and every product they sell.",
                                          u"Se lleva un % de cada servicio que hace y de cada producto que vende."};
inline constexpr Text modelChair = common_texts::chairRent;
// The percent sign here is ordinary text. A place needs a digit after the sign, as in %1.
inline constexpr Text modelChairText{u"Services are 100% theirs and they pay the business a fixed rent.",
                                     u"Los servicios son 100 % suyos y paga una renta fija al negocio."};
inline constexpr Text modelSalary = common_texts::salaryAndCommission;
inline constexpr Text modelSalaryText{u"Gets a fixed salary plus a % of what they do.",
                                      u"Cobra un sueldo fijo y además un % de lo que hace."};
// Explains why a service percentage is missing under this plan, and has to agree with
// modelChairText, which gives the professional the whole service.
inline constexpr Text chairNoServiceShare{
    u"On chair rent, everything from their services is theirs: there's no service %.",
    u"En renta de silla, todo lo de sus servicios es suyo: no hay % de servicios."};
inline constexpr Text serviceShareLabel{u"% of every service they do", u"% de cada servicio que hace"};
inline constexpr Text productShareLabel{u"% of every product they sell", u"% de cada producto que vende"};
inline constexpr Text chairRentAmount = common_texts::chairRentAmount;
inline constexpr Text salaryAmount{u"Salary", u"Sueldo"};
// Here 0 is refused, unlike in priceNeeded, where a service may cost nothing.
inline constexpr Text amountNeeded{u"Type an amount above 0.", u"Escribe un monto mayor que 0."};
// For text that does not read as an amount, while amountNeeded is about the size of the amount.
// The sample is written without a thousands separator.
inline constexpr Text amountNotNumber{u"Type an amount, like 6000.", u"Escribe un monto, como 6000."};
// Takes two values in the same order in both languages: "Haircut" and "500" give "With a Haircut
// for 500".
inline constexpr Text withNamed{u"With a %1 for %2", u"Con un %1 de %2"};
// Has the kind of service written in, so it takes one value where withNamed takes two.
inline constexpr Text withHaircut{u"With a %1 haircut", u"Con un corte de %1"};
// Starts in lower case because it reads on from a phrase such as withHaircut: at 50%, "With a 500
// haircut" is followed by "they get 250".
inline constexpr Text theyGet{u"they get %1", u"le tocan %1"};
inline constexpr Text ifTheySell{u"If they sell a %1 product", u"Si vende un producto de %1"};
// Both languages keep the amount first and the bracketed value second, so one order of arguments
// serves both. getsSalary is built the same way.
inline constexpr Text paysRent{u"Pays %1 rent (%2).", u"Paga %1 de renta (%2)."};
inline constexpr Text getsSalary{u"Gets %1 salary (%2).", u"Cobra %1 de sueldo (%2)."};
inline constexpr Text saveChanges = common_texts::saveChanges;

// ---- tips ----
inline constexpr Text tipsTitle = common_texts::tips;
inline constexpr Text tipsSubtitle{
    u"Whether the register asks for a tip for the professional and which percentages "
    u"it offers.",
    u"Si la caja pide propina para el barbero y qué porcentajes ofrece."};
inline constexpr Text tipsOn = common_texts::tipsOn;
inline constexpr Text tipsOff = common_texts::tipsOff;
inline constexpr Text tipCard = common_texts::tip;
inline constexpr Text askTip{u"Ask for a tip when charging", u"Pedir propina al cobrar"};
// Has to agree with calcNote: a tip goes to the professional whole, outside the commission.
inline constexpr Text askTipText{
    u"Charge offers a tip with the percentages below. It goes in full to the professional, with no tax or commission.",
    u"Cobrar ofrece la propina con los porcentajes de abajo. Va completa al profesional, sin ITBIS ni comisión."};
inline constexpr Text percentages{u"Percentages", u"Porcentajes"};
// "Three" matches the size of TipsForm::presets, so a change to that array needs a change here.
// The two quoted choices should read exactly as their labels do at checkout.
inline constexpr Text percentagesText{u"Up to three percentages. «Other amount» and «No tip» are always there.",
                                      u"Hasta tres porcentajes. Siempre queda «Otro monto» y «Sin propina»."};
// TipsFlow::save returns without sending anything when its list is empty, so the user needs this
// sentence to know what is missing.
inline constexpr Text presetsRequired{u"Add at least one percentage to save.",
                                      u"Pon al menos un porcentaje para guardar."};
// The number shown here is the one presetRepeated refers to, so both have to count the options the
// same way.
inline constexpr Text option{u"Option %1", u"Opción %1"};
// An empty option is a valid choice and not an error: offeredPresets passes over it and keeps the
// others.
inline constexpr Text unused{u"Unused", u"Sin usar"};
// The number is that of the other option, the one that has the percentage already. With 10 in
// options 1 and 2, the message under option 2 names option 1.
inline constexpr Text presetRepeated{u"Option %1 already offers this percentage.",
                                     u"La opción %1 ya ofrece este porcentaje."};
inline constexpr Text requireStaff{u"Professional required on services", u"Profesional obligatorio en servicios"};
inline constexpr Text requireStaffText{
    u"When charging, every service must say who did it. If it's missing, the register asks before charging.",
    u"Al cobrar, cada servicio tiene que decir quién lo hizo. Si falta, la caja lo pide antes de cobrar."};
inline constexpr Text howItLooks{u"How it looks when charging", u"Así se ve al cobrar"};
// The value is a sample total, not a real sale. It stands inside the brackets in both languages,
// though on opposite sides of the word for example.
inline constexpr Text tipsOffPreview{u"With tips off, Charge goes straight to the total (%1 example).",
                                     u"Con las propinas apagadas, Cobrar va directo al total (%1 de ejemplo)."};
inline constexpr Text saveTips{u"Save tips", u"Guardar propinas"};
inline constexpr Text tipsSaved{u"Done: tips saved", u"Listo: propinas guardadas"};

// ---- transfer accounts ----
inline constexpr Text banksTitle = common_texts::transferAccounts;
// The last sentence tells the owner that adding an account here also affects the books, which is
// more than a display choice.
inline constexpr Text banksSubtitle{
    u"The accounts your customers can transfer to. The cashier picks one at checkout and the customer sees its details "
    u"on their screen. Each one is also an account in your books, so what comes in by transfer lands there.",
    u"Las cuentas a las que tus clientes pueden transferir. El cajero elige una al cobrar y el cliente ve sus datos en "
    u"su pantalla. Cada una es también una cuenta de tu contabilidad: lo que entra por transferencia queda en ella."};
// Matches noAccountsTitle in English but is shorter in Spanish, which is why the two are kept
// apart.
inline constexpr Text noAccountsPill{u"No accounts yet", u"Sin cuentas"};
// Spanish makes the noun and the adjective agree (1 cuenta activa, 2 cuentas activas).
// activeCounted is masculine, so it cannot be used for accounts.
inline constexpr PluralText activeAccounts{{u"%1 active account", u"%1 cuenta activa"},
                                           {u"%1 active accounts", u"%1 cuentas activas"}};
inline constexpr Text yourAccounts{u"Your accounts", u"Tus cuentas"};
inline constexpr Text noAccountsTitle{u"No accounts yet", u"Aún no tienes cuentas"};
inline constexpr Text noAccountsText{
    u"Add the accounts where you receive transfers. At checkout the cashier picks one and the customer sees it on "
    u"their screen.",
    u"Añade las cuentas donde recibes transferencias. Al cobrar, el cajero elige una y el cliente la ve en su "
    u"pantalla."};
inline constexpr Text defaultPill{u"Default", u"Predeterminada"};
inline constexpr Text notShown{u"Not shown to customer", u"No se muestra al cliente"};
// A state, where turnOff is the action that leads to it. The Spanish is feminine to agree with
// cuenta, so it is not taken from a shared text.
inline constexpr Text accountOff{u"Off", u"Desactivada"};
inline constexpr Text accountOptions{u"Account options", u"Opciones de la cuenta"};
inline constexpr Text edit = common_texts::edit;
inline constexpr Text makeDefault{u"Make default", u"Hacer predeterminada"};
inline constexpr Text moveUp{u"Move up", u"Subir"};
inline constexpr Text moveDown{u"Move down", u"Bajar"};
inline constexpr Text turnOff{u"Turn off", u"Desactivar"};
inline constexpr Text turnOn{u"Turn on", u"Activar"};
inline constexpr Text atCheckout{u"At checkout", u"En Cobrar"};
inline constexpr Text atCheckoutEmpty{u"Add an account and you will see it here, as the cashier will.",
                                      u"Añade una cuenta y la verás aquí, como la verá el cajero."};
inline constexpr Text onCustomerScreen = common_texts::onCustomerScreen;
// Quotes the label of showToCustomer word for word in both languages. If that label changes, the
// quotation has to change with it, or the user will look for a switch that is not there.
inline constexpr Text noneShown{u"No account is shown to the customer. Turn on «Show to the customer» in one of them.",
                                u"Ninguna cuenta se muestra al cliente. Activa «Mostrar al cliente» en alguna."};
inline constexpr Text addAccount{u"Add account", u"Añadir cuenta"};
inline constexpr Text accountSaved{u"Account saved", u"Cuenta guardada"};

// ---- transfer account sheet ----
inline constexpr Text addAnAccount{u"Add an account", u"Añadir una cuenta"};
inline constexpr Text editAccount{u"Edit account", u"Editar cuenta"};
inline constexpr Text whereTransfer{u"Where your customers transfer to.", u"A dónde transfieren tus clientes."};
// Heads the first of two ways to fill the sheet, taking over an existing account; orCreate heads
// the second.
inline constexpr Text adoptLabel{u"Use an account you already have", u"Usa una cuenta que ya tienes"};
inline constexpr Text useMyAccount{u"Use my account %1", u"Usar mi cuenta %1"};
// Reassures the user that taking over an account does not make a second one in the books.
inline constexpr Text adoptNote{u"It stays the same account in your books: what comes in by transfer lands in it.",
                                u"Sigue siendo la misma cuenta de tu contabilidad: lo que entre por transferencia "
                                u"queda en ella."};
inline constexpr Text orCreate{u"Or create a new one", u"O crea una nueva"};
inline constexpr Text changeChoice = common_texts::changeAction;
inline constexpr Text bank{u"Bank", u"Banco"};
inline constexpr Text chooseBank{u"Choose a bank", u"Elige un banco"};
inline constexpr Text accountType{u"Account type", u"Tipo de cuenta"};
inline constexpr Text savings = common_texts::savingsAccount;
inline constexpr Text checking = common_texts::checkingAccount;
inline constexpr Text accountNumber{u"Account number", u"Número de cuenta"};
// The minimum counts digits, not characters: by this wording "12-3" is too short, since it has
// three.
inline constexpr Text numberTooShort{u"An account number has at least 4 digits.",
                                     u"Un número de cuenta tiene al menos 4 dígitos."};
// About which characters are allowed, where numberTooShort is about how many digits there are.
inline constexpr Text numberOnlyDigits{u"Only digits, dashes and spaces.", u"Solo dígitos, guiones y espacios."};
inline constexpr Text holder{u"Account holder", u"Titular"};
inline constexpr Text holderNeeded{u"Write who the account belongs to.", u"Escribe a nombre de quién está la cuenta."};
inline constexpr Text holderTaxId{u"Holder's RNC or ID", u"RNC o cédula del titular"};
// Spaces are not in the list, unlike in numberOnlyDigits, so the two messages cannot be merged.
inline constexpr Text taxIdOnlyDigits{u"Only digits and dashes.", u"Solo dígitos y guiones."};
inline constexpr Text showToCustomer{u"Show to the customer", u"Mostrar al cliente"};
inline constexpr Text showToCustomerText{u"Its details appear on the customer screen when they pay by transfer.",
                                         u"Sus datos salen en la pantalla del cliente cuando paga por transferencia."};
inline constexpr Text defaultAccount{u"Default account", u"Cuenta predeterminada"};
inline constexpr Text defaultAccountText{u"It comes already chosen at checkout.", u"Sale ya elegida al cobrar."};
inline constexpr Text useThisAccount{u"Use this account", u"Usar esta cuenta"};
inline constexpr Text saveAccount{u"Save account", u"Guardar cuenta"};

// ---- credit ----
inline constexpr Text creditTitle = common_texts::creditSettings;
inline constexpr Text creditSubtitle{u"How your customers' credit accounts open and are looked after.",
                                     u"Cómo se abre y se cuida el fiado de tus clientes."};
inline constexpr Text sellOnCredit{u"Sell on credit", u"Vender a fiado"};
inline constexpr Text sellOnCreditText{u"Customers with an account take the purchase and pay later.",
                                       u"Los clientes con cuenta se llevan la compra y pagan después."};
inline constexpr Text newAccount{u"New account", u"Cuenta nueva"};
inline constexpr Text defaultLimit{u"Default limit", u"Límite por defecto"};
// The limit is described as a starting value for new accounts, which can then be changed one
// customer at a time.
inline constexpr Text limitHelp{
    u"What a new customer's account opens with. You can change it customer by customer afterwards.",
    u"Con cuánto se abre la cuenta de un cliente nuevo. Después se cambia cliente por cliente."};
// By this wording 100,000,000 itself is still accepted. The commas group the digits for reading
// and are the same in both languages.
inline constexpr Text limitTooHigh{u"The limit can't pass 100,000,000.", u"El límite no puede pasar de 100,000,000."};
inline constexpr Text timeToPay = common_texts::timeToPay;
// A bare unit in lower case, without a place for the number; daysToPay is the full sentence with
// the count in it.
inline constexpr Text days{u"days", u"días"};
// Both ends are included, so 0 and 366 are refused. As 1 is accepted, daysToPay needs its singular
// form.
inline constexpr Text daysRange{u"Between 1 and 365 days.", u"Entre 1 y 365 días."};
inline constexpr Text overdue{u"Overdue", u"Atrasos"};
inline constexpr Text blockWhenOverdue{u"Block when overdue", u"Bloquear por atraso"};
inline constexpr Text blockText{u"If a customer goes past the days, no more credit until they pay.",
                                u"Si un cliente se pasa de los días, no se le fía más hasta que pague."};
// Counts days overdue, which begin once timeToPay has run out, so the two numbers are separate
// settings.
inline constexpr Text blockDays{u"Overdue days before blocking", u"Días de atraso para bloquear"};
inline constexpr Text saveCredit{u"Save credit settings", u"Guardar fiado"};
inline constexpr Text creditSaved{u"Credit settings saved", u"Fiado guardado"};
inline constexpr Text howNewAccountOpens{u"How a new account opens", u"Así abre una cuenta nueva"};
// Takes the place of a description of a new account, since with credit off no account can be used
// to buy.
inline constexpr Text creditOff{u"Credit is off: nobody can take anything on credit.",
                                u"El fiado está apagado: nadie puede llevarse nada a crédito."};
inline constexpr Text canOwe{u"Can owe up to %1", u"Puede deber hasta %1"};
// The whole sentence is repeated for each form, so a translation can change more than the noun: 1
// gives "Has 1 day to pay", 30 gives "Has 30 days to pay".
inline constexpr PluralText daysToPay{{u"Has %1 day to pay", u"Tiene %1 día para pagar"},
                                      {u"Has %1 days to pay", u"Tiene %1 días para pagar"}};
// A separate sentence because there is no number of days to show when overdue accounts are not
// blocked.
inline constexpr Text neverBlocked{u"Never blocked for being overdue", u"No se bloquea por atraso"};
inline constexpr PluralText blockedAfter{{u"Blocked after %1 day overdue", u"Se bloquea con %1 día de atraso"},
                                         {u"Blocked after %1 days overdue", u"Se bloquea con %1 días de atraso"}};

// ---- services ----
inline constexpr Text servicesTitle = common_texts::services;
inline constexpr Text servicesSubtitle{
    u"What you charge in the Services section of Sell. They're the same as in the schedule.",
    u"Lo que se cobra en la sección Servicios de Vender. Son los mismos de la agenda."};
inline constexpr Text noServices{u"No services", u"Sin servicios"};
// Tells the user why the service form has no field for variants or add-ons, though variants are
// counted in the list. serviceFormSubtitle says the same and should stay in line with it.
inline constexpr Text variantsNote{
    u"Variants (short, long…) and add-ons are edited in the Ovra panel schedule; they already show up here to sell.",
    u"Las variantes (corto, largo…) y los extras se editan en la agenda del panel de Ovra; aquí ya salen para vender."};
inline constexpr Text addService{u"Add service", u"Añadir servicio"};
inline constexpr Text noServicesTitle = common_texts::noServicesYet;
inline constexpr Text noServicesText = common_texts::noServicesMessage;
inline constexpr Text minutes = common_texts::minutes;
inline constexpr PluralText variants{{u"%1 variant", u"%1 variante"}, {u"%1 variants", u"%1 variantes"}};
// The first sign belongs to the place and the second is printed: 40 gives "40% to the
// professional", and "40 % al profesional" in Spanish.
inline constexpr Text toProfessional{u"%1% to the professional", u"%1 % al profesional"};
inline constexpr Text serviceOff = common_texts::off;
inline constexpr Text newService{u"New service", u"Nuevo servicio"};
inline constexpr Text editService{u"Edit service", u"Editar servicio"};
inline constexpr Text serviceFormSubtitle{
    u"The basics to sell it: name, price and duration. Variants and add-ons are set in the schedule.",
    u"Lo básico para vender: nombre, precio y cuánto dura. Las variantes y extras se ponen en la agenda."};
inline constexpr Text serviceName{u"Service name", u"Nombre del servicio"};
inline constexpr Text serviceNameHint{u"E.g.: Haircut", u"Ej.: Corte de pelo"};
inline constexpr Text price = common_texts::price;
// An empty price and a price of 0 are different things: a free service has to be typed as 0.
inline constexpr Text priceNeeded{u"Type a price (0 is allowed).", u"Escribe un precio (se permite 0)."};
inline constexpr Text duration{u"Duration", u"Duración"};
inline constexpr Text durationHint{u"E.g.: 30", u"Ej.: 30"};
// Both ends are included. The upper one is a full day, 24 × 60 = 1,440 minutes, and the sample in
// durationHint lies inside the range.
inline constexpr Text durationError{u"Between 5 and 1,440 minutes.", u"Entre 5 y 1,440 minutos."};
// Explains a locked percentage to someone who performs the service themselves; the rest of the
// form is not mentioned as locked.
inline constexpr Text shareLocked{u"You do this service: only the owner can change its %.",
                                  u"Tú haces este servicio: solo el dueño puede cambiar su %."};
inline constexpr Text shareLabel{u"Professional's own % (optional)", u"% propio del profesional (opcional)"};
// Empty does not mean 0: it leaves the professional's plan to decide, while a typed percentage
// belongs to this service.
inline constexpr Text shareHint{u"Empty: their plan's % applies", u"Sin %: vale el de su plan"};
inline constexpr Text serviceOn{u"It's sold at the register.", u"Se vende en la caja."};
// The off state of the switch whose on state is serviceOn. It also mentions the schedule, because
// the services are shared with it.
inline constexpr Text serviceOffText{u"Doesn't show in Sell or in the schedule.",
                                     u"No sale en Vender ni en la agenda."};
// For a service that does not exist yet, as newService is; saveService and editService are the
// pair for one that does.
inline constexpr Text createService{u"Create service", u"Crear servicio"};
inline constexpr Text saveService{u"Save service", u"Guardar servicio"};

}  // namespace ovra::settings_staff_texts
