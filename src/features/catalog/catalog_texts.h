/*
 * Holds the catalog's wording as compile-time constants, so a screen refers to a name and not to a
 * literal. A Text pairs the English sentence with the Spanish one, and a PluralText holds two such
 * pairs, for one and for several. Screens pass a constant to AppLocalizations::tr and fill markers
 * such as %1 with QString::arg on the result. Both languages of an entry must therefore carry the
 * same markers with the same meaning. Some entries copy a constant from common_texts, and changing
 * the wording there changes it here too.
 */
#pragma once

// The sentences of catalog management: the product form, its variants and attributes, the categories and the
// stock screen.

#include "l10n/common_texts.h"
#include "l10n/text.h"

namespace ovra::catalog_texts {

// ---- Product form ----
inline constexpr Text newProduct{u"New product", u"Nuevo producto"};
// Names the Sell and Stock screens in running text. Nothing ties these words to the screens' own
// titles, so a renamed screen means editing the sentences by hand.
inline constexpr Text createSubtitle{
    u"Fill in the basics and it is on sale right away: it shows up in Sell and in Stock.",
    u"Llena lo básico y queda a la venta al instante: aparece en Vender y en Inventario."};
inline constexpr Text editSubtitle{u"Change what you need. The change reaches every register.",
                                   u"Cambia lo que necesites. El cambio llega a todas las cajas."};
// Creating and editing have separate offline sentences, as they do separate subtitles, so the
// message names the task that is blocked.
inline constexpr Text offlineCreate{u"Connect to create products", u"Conéctate para crear productos"};
inline constexpr Text offlineEdit{u"Connect to edit products", u"Conéctate para editar productos"};
inline constexpr Text createProduct{u"Create product", u"Crear producto"};
// Copied from the shared texts under a local name, so catalog code needs just this namespace.
// Wording meant for the catalog alone needs its own Text here instead of an edit to the shared
// one.
inline constexpr Text saveChanges = common_texts::saveChanges;
inline constexpr Text discard{u"Discard", u"Descartar"};
inline constexpr Text deleteProduct{u"Delete product", u"Eliminar producto"};
inline constexpr Text photo{u"Photo", u"Foto"};
inline constexpr Text photoHint{u"A square photo looks best in Sell. It is shrunk automatically before uploading.",
                                u"Una foto cuadrada se ve mejor en Vender. Se reduce sola antes de subirla."};
inline constexpr Text changePhoto{u"Change photo", u"Cambiar foto"};
inline constexpr Text choosePhoto{u"Choose photo", u"Elegir foto"};
inline constexpr Text details = common_texts::details;
inline constexpr Text name = common_texts::name;
inline constexpr Text nameHint{u"e.g. Presidente beer 355 ml", u"Ej. Cerveza Presidente 355 ml"};
inline constexpr Text nameError{u"Enter the product name", u"Escribe el nombre del producto"};
inline constexpr Text salePrice{u"Sale price", u"Precio de venta"};
inline constexpr Text noPrice{u"No price", u"Sin precio"};
inline constexpr Text priceError{u"Enter the sale price", u"Pon el precio de venta"};
// The limit comes in through %1, so this sentence follows the check that uses it. The same holds
// for the cost below.
inline constexpr Text priceTooLarge{u"The price can't be above %1", u"El precio no puede pasar de %1"};
inline constexpr Text costTooLarge{u"The cost can't be above %1", u"El costo no puede pasar de %1"};
// Describes the accepted form: 150 and 150.50 fit, while 1,500 has a comma and 1.500.0 has two
// points. It has to change together with the parsing it explains.
inline constexpr Text notAnAmount{u"Use digits and at most one point, such as 150 or 150.50",
                                  u"Usa dígitos y a lo sumo un punto, como 150 o 150.50"};
inline constexpr Text cost{u"Cost (optional)", u"Costo (opcional)"};
inline constexpr Text noCost{u"No cost", u"Sin costo"};
// Differs from noCost: this one says that a value stays as it was, the other that there is none.
inline constexpr Text unchanged{u"Unchanged", u"Sin cambios"};
inline constexpr Text costError{u"Enter the cost as an amount, such as 60 or 60.50",
                                u"Pon el costo como un monto, como 60 o 60.50"};
// %1 is the amount and %2 the percentage. The last percent sign has no digit after it, so
// QString::arg leaves it as text: 25.00 and 20 give "You earn 25.00 per unit · 20 %".
inline constexpr Text earn{u"You earn %1 per unit · %2 %", u"Ganas %1 por unidad · %2 %"};
// The sentence already says "lose", so %1 takes the loss as a positive amount. A price of 50
// against a cost of 60 is shown with 10, not -10.
inline constexpr Text belowCost{u"You sell below cost: you lose %1 per unit",
                                u"Vendes por debajo del costo: pierdes %1 por unidad"};
inline constexpr Text code = common_texts::code;
inline constexpr Text barcode{u"Barcode", u"Código de barras"};
inline constexpr Text barcodeHint{u"Scan it or type it", u"Pasa el lector o escríbelo"};
inline constexpr Text scanWithCamera = common_texts::scanWithCamera;
// The limit is written into both sentences and has no marker, so raising it means changing the
// number here as well as in the check.
inline constexpr Text atMost64{u"At most 64 characters", u"Máximo 64 caracteres"};
// Codes such as EAN-13 end in a digit computed from the ones before it, so a mismatch shows that
// some digit is wrong but not which one. That is why the advice is to check or rescan the whole
// code.
inline constexpr Text wrongCheckDigit{u"The last digit does not match the code: check it or scan it again.",
                                      u"El último dígito no cuadra con el código: revísalo o escanéalo otra vez."};
inline constexpr Text generateCode{u"Generate internal code", u"Generar código interno"};
inline constexpr Text generateHint{u"For products without a code: print your own label.",
                                   u"Para productos sin código: imprime tu propia etiqueta."};
inline constexpr Text sku{u"SKU (optional)", u"SKU (opcional)"};
inline constexpr Text category{u"Category", u"Categoría"};
inline constexpr Text noCategory{u"No category", u"Sin categoría"};
inline constexpr Text newCategory{u"New category", u"Nueva categoría"};
inline constexpr Text sale = common_texts::sale;
inline constexpr Text soldBy{u"Sold by", u"Se vende por"};
// ITBIS is the Dominican value-added tax; the acronym is the same in both languages.
inline constexpr Text taxExempt{u"ITBIS exempt", u"Exento de ITBIS"};
inline constexpr Text taxExemptHint{u"No tax is charged on this product.", u"No se le cobra impuesto a este producto."};
inline constexpr Text stock{u"Stock", u"Existencias"};
inline constexpr Text startingStock{u"Starting stock", u"Stock inicial"};
// Explains that 0 is an accepted starting stock and what follows from it, so it reads as a hint
// and not as an error.
inline constexpr Text startingStockHint{u"If you leave it at 0 it shows as sold out until you restock.",
                                        u"Si lo dejas en 0 sale como agotado hasta que lo repongas."};
// The range includes both ends. variantStockProblem states the same limits for variants, so the
// two sentences need to change together.
inline constexpr Text stockError{u"Enter a whole number from 0 to 1,000,000", u"Pon un número entero de 0 a 1,000,000"};
inline constexpr Text status{u"Status", u"Estado"};
// Masculine in Spanish, to agree with "producto". The variants have their own feminine wording in
// activeVariant and columnActive, so this one can't be reused for them.
inline constexpr Text active{u"Active", u"Activo"};
inline constexpr Text activeHint{u"If you turn it off, it stops showing in Sell.",
                                 u"Si lo apagas, deja de salir en Vender."};
inline constexpr Text preview{u"How it will look in Sell", u"Así se verá en Vender"};
inline constexpr Text productName{u"Product name", u"Nombre del producto"};
// Two titles, one for abandoning a product and one for abandoning edits. discardBody mentions
// neither, so it fits under both.
inline constexpr Text discardProduct{u"Discard the product?", u"¿Descartar el producto?"};
inline constexpr Text discardChanges{u"Discard the changes?", u"¿Descartar los cambios?"};
inline constexpr Text discardBody{u"What you typed will not be saved.", u"Lo que escribiste no se guarda."};
inline constexpr Text keepEditing = common_texts::keepEditing;
inline constexpr Text photoUnreadable{u"That photo could not be read. Try another one.",
                                      u"No se pudo leer esa foto. Prueba con otra."};
// Either limit can be the one exceeded: a file well under 25 MB may still decode to more than 60
// megapixels. Both numbers are fixed text in the two languages.
inline constexpr Text photoTooLarge{
    u"That photo is too large. Try one under 25 MB and 60 megapixels.",
    u"Esa foto es demasiado grande. Prueba con una de menos de 25 MB y 60 megapíxeles."};
inline constexpr Text checkFields{u"Check the highlighted fields", u"Revisa los campos marcados"};
inline constexpr Text pickValues{u"Pick at least one value of each attribute for the variants.",
                                 u"Elige al menos un valor de cada atributo para las variantes."};
// Points at the barcodes in particular, while checkVariants is the general form. The latter
// promises that a faulty variant carries its own message, such as variantPriceProblem or
// variantStockProblem.
inline constexpr Text checkVariantBarcodes{u"Check the barcodes of the variants.",
                                           u"Revisa el código de barras de las variantes."};
inline constexpr Text checkVariants{u"Check the variants: each one says what to fix.",
                                    u"Revisa las variantes: cada una dice qué corregir."};
// %1 is the name of whatever holds the code. Names inserted in a sentence are quoted here in the
// style of the language, curly quotes in English and angle quotes in Spanish.
inline constexpr Text usedBy{u"Already used by “%1”", u"Ya lo usa «%1»"};
// Has no marker, so it can be shown when the other product's name is not known.
inline constexpr Text barcodeTaken{u"That barcode already belongs to another product.",
                                   u"Ese código de barras ya es de otro producto."};
// Covers a save that succeeded halfway. The product exists by then, so the way forward is to save
// changes, not to create it again. The button's name is typed into the sentence and must follow
// saveChanges if that wording moves.
inline constexpr Text variantsNotSaved{
    u"The product was created, but its variants were not saved. Fix it and tap “Save changes”.",
    u"El producto se creó, pero sus variantes no se guardaron. Corrige y pulsa «Guardar cambios»."};
inline constexpr Text productCreated{u"Product created", u"Producto creado"};
inline constexpr Text changesSaved = common_texts::changesSaved;
// Sends the user to the switch for taking a product off sale. "Status" and "Estado" repeat the
// `status` text above and have to stay equal to it for the advice to make sense.
inline constexpr Text productHasSales{u"“%1” has sales, so it cannot be deleted. Turn it off in Status instead.",
                                      u"«%1» tiene ventas y no se puede eliminar. Apágalo en Estado."};

// ---- Units ----
inline constexpr Text unitUnit{u"Unit", u"Unidad"};
// These are plain Text entries with no plural form, so they name a unit and do not suit a count: 3
// followed by "Box" would not agree.
inline constexpr Text unitPound{u"Pound", u"Libra"};
inline constexpr Text unitKilo{u"Kilo", u"Kilo"};
inline constexpr Text unitLiter{u"Liter", u"Litro"};
inline constexpr Text unitGallon{u"Gallon", u"Galón"};
inline constexpr Text unitDozen{u"Dozen", u"Docena"};
inline constexpr Text unitBox{u"Box", u"Caja"};
inline constexpr Text unitBag{u"Bag", u"Bolsa"};
inline constexpr Text unitCarton{u"Carton", u"Cartón"};
inline constexpr Text unitTray{u"Tray", u"Bandeja"};

// ---- Delete ----
inline constexpr Text deleteTitle{u"Delete “%1”?", u"¿Eliminar «%1»?"};
// Names the result of declining, so the choice is clear without rereading the question.
// keepCategory does the same for categories.
inline constexpr Text keepProduct{u"Keep product", u"Mantener producto"};
inline constexpr Text deletePointSell{u"It disappears from Sell and Inventory on every register",
                                      u"Desaparece de Vender y de Inventario en todas las cajas"};
// Tells the user that deleting affects what can be sold from now on and not the sales already
// made.
inline constexpr Text deletePointHistory{u"Past sales that include it stay in the history",
                                         u"Las ventas que ya tiene se quedan en el historial"};
// True just for a product that is on the open ticket, unlike its neighbours, which hold for a
// deletion in general.
inline constexpr Text deletePointTicket{u"It will be removed from the open ticket", u"Se quitará del ticket abierto"};
inline constexpr Text deletePointFinal{u"This can't be undone", u"No se puede deshacer"};
inline constexpr Text productDeleted{u"Product deleted", u"Producto eliminado"};

// ---- New category ----
inline constexpr Text newCategorySubtitle{u"Group products so you can find them fast in Sell.",
                                          u"Agrupa los productos para encontrarlos rápido en Vender."};
inline constexpr Text categoryName{u"Category name", u"Nombre de la categoría"};
inline constexpr Text categoryNameHint{u"e.g. Drinks", u"Ej. Bebidas"};
inline constexpr Text createCategory{u"Create category", u"Crear categoría"};
inline constexpr Text categoryCreated{u"Category created", u"Categoría creada"};

// ---- Variants ----
inline constexpr Text variants{u"Variants", u"Variantes"};
inline constexpr Text hasVariants{u"This product has variants (size, color…)",
                                  u"Este producto tiene variantes (talla, color…)"};
inline constexpr Text hasVariantsHint{u"Each variant has its own price, stock and barcode.",
                                      u"Cada variante lleva su propio precio, existencias y código de barras."};
inline constexpr Text attributesFailed{u"Attributes could not be loaded. Check the connection.",
                                       u"No se pudieron cargar los atributos. Revisa la conexión."};
inline constexpr Text tryAgain = common_texts::tryAgain;
inline constexpr Text noAttributes{u"There are no attributes yet", u"Aún no hay atributos"};
// The example has the shape the attribute sheet asks for: one name, Size, and several values, S, M
// and L.
inline constexpr Text noAttributesHint{u"Create the first one, for example Size with S, M and L.",
                                       u"Crea el primero, por ejemplo Talla con S, M y L."};
inline constexpr Text newAttribute{u"New attribute", u"Nuevo atributo"};
inline constexpr Text variesBy{u"What it varies by", u"En qué varía"};
// The 3 is fixed text in both languages, so it has to match the limit applied where attributes are
// chosen.
inline constexpr Text upToThree{u"Choose up to 3 attributes for the product.",
                                u"Elige hasta 3 atributos del producto."};
inline constexpr Text valuesOf{u"%1 values", u"Valores de %1"};
inline constexpr Text newValue{u"New value", u"Nuevo valor"};
// %1 counts the variants and %2 the stock units they held. The singular spells out its 1 and keeps
// just %2, so whoever fills it must not assume that %1 is present: QString::arg replaces the
// lowest-numbered marker it finds. Two variants with 7 units read "2 variants were removed (7
// units in stock). Saving deletes them."
inline constexpr PluralText removedNotice{
    {u"1 variant was removed (%2 units in stock). Saving deletes it.",
     u"Se quitó 1 variante (%2 unidades en existencia). Al guardar se elimina."},
    {u"%1 variants were removed (%2 units in stock). Saving deletes them.",
     u"Se quitaron %1 variantes (%2 unidades en existencia). Al guardar se eliminan."}};
inline constexpr Text gotIt{u"Got it", u"Entendido"};
inline constexpr Text pickTheValues{u"Pick the values", u"Elige los valores"};
inline constexpr Text pickTheValuesHint{u"Mark at least one value of each attribute to build the variants.",
                                        u"Marca al menos un valor de cada atributo para armar las variantes."};
// The singular contains the digit 1 and no marker, while the plural takes the number in %1: 4
// gives "4 variants" or "4 variantes".
inline constexpr PluralText variantCount{{u"1 variant", u"1 variante"}, {u"%1 variants", u"%1 variantes"}};
inline constexpr Text samePrice{u"Same price for all", u"Mismo precio para todas"};
// An empty price is meaningful here: it stands for the product's own price, not for zero or for a
// missing value.
inline constexpr Text samePriceHint{u"Empty = the product price", u"Vacío = el del producto"};
inline constexpr Text applyPrice{u"Apply price", u"Aplicar precio"};
inline constexpr Text sameStock{u"Same stock for all", u"Mismo stock para todas"};
inline constexpr Text applyStock{u"Apply stock", u"Aplicar stock"};
// Column headings are stored in capitals, accents included, so they need no case conversion when
// shown.
inline constexpr Text columnVariant{u"VARIANT", u"VARIANTE"};
inline constexpr Text columnPrice{u"PRICE", u"PRECIO"};
inline constexpr Text columnStock{u"STOCK", u"STOCK"};
inline constexpr Text columnBarcode{u"BARCODE", u"CÓDIGO DE BARRAS"};
inline constexpr Text columnActive{u"ACTIVE", u"ACTIVA"};
inline constexpr Text likeTheProduct{u"Like the product", u"Como el producto"};
inline constexpr Text scanOrType{u"Scan or type", u"Escanea o escribe"};
// Feminine in Spanish because it refers to "variante"; %1 tells which variant is meant.
inline constexpr Text activeVariant{u"Active: %1", u"Activa: %1"};
// Concerns a clash inside the same product, between two of its variants. barcodeTaken covers a
// clash with another product.
inline constexpr Text barcodeRepeated{u"This code is repeated in another variant.",
                                      u"Este código está repetido en otra variante."};
inline constexpr Text priceOf{u"Price of %1", u"Precio de %1"};
inline constexpr Text stockOf{u"Stock of %1", u"Stock de %1"};
inline constexpr Text variantPriceProblem{u"The price is not an amount: tap it and type it again.",
                                          u"El precio no es un monto: tócalo y escríbelo otra vez."};
inline constexpr Text variantStockProblem{u"The stock must be a whole number from 0 to 1,000,000.",
                                          u"El stock debe ser un número entero de 0 a 1,000,000."};
// Such a variant is not repaired in place: the sentence directs the user to change the chosen
// values, which replaces it.
inline constexpr Text variantMissesValue{
    u"This variant has no value for one of the chosen attributes: change the values to replace it.",
    u"A esta variante le falta el valor de uno de los atributos: cambia los valores para reemplazarla."};

// ---- Attribute sheet ----
inline constexpr Text newValueOf{u"New %1 value", u"Nuevo valor de %1"};
inline constexpr Text attributeSubtitle{u"An attribute is what the product varies by: size, color, flavor…",
                                        u"Un atributo es en qué varía el producto: talla, color, sabor…"};
inline constexpr Text attributeName{u"Attribute name", u"Nombre del atributo"};
inline constexpr Text attributeNameHint{u"e.g. Size", u"Ej. Talla"};
inline constexpr Text value{u"Value", u"Valor"};
inline constexpr Text valueHint{u"e.g. M", u"Ej. M"};
inline constexpr Text addValue{u"Add value", u"Añadir valor"};
// The accessible name of a pending value's chip. The chip's visible text is the value alone, so a
// screen reader needs this to say what pressing it does.
inline constexpr Text removeValue{u"Remove %1", u"Quitar %1"};
// The Save label when the sheet creates an attribute; addTo is its counterpart for an existing
// one, so Size gives "Add to Size".
inline constexpr Text createAttribute{u"Create attribute", u"Crear atributo"};
inline constexpr Text addTo{u"Add to %1", u"Añadir a %1"};
// Shown when commitAttributeValue reports a repeat. The comparison ignores case, so this can
// appear for "m" when the list shows "M".
inline constexpr Text valueRepeated{u"That value is already there.", u"Ese valor ya está."};

// ---- Categories ----
inline constexpr Text categories = common_texts::categories;
inline constexpr Text categoriesSubtitle{u"Sort and color the categories you see in Sell and Inventory.",
                                         u"Ordena y colorea las categorías que ves en Vender e Inventario."};
// Names the roles that can help, so it has to change if the right to edit categories moves to
// other roles.
inline constexpr Text categoriesLocked{u"Your role cannot change categories. Ask the owner or a supervisor.",
                                       u"Tu rol no puede cambiar las categorías. Pídeselo al dueño o a un supervisor."};
inline constexpr PluralText categoryCount{{u"1 category", u"1 categoría"}, {u"%1 categories", u"%1 categorías"}};
inline constexpr Text restaurantNotice{u"In a restaurant the categories are the menu ones and have no color.",
                                       u"En un restaurante las categorías son las del menú y no llevan color."};
inline constexpr Text dragHint{u"Drag a category to change its order.",
                               u"Arrastra una categoría para cambiar su orden."};
inline constexpr Text noCategories{u"No categories yet", u"Aún no hay categorías"};
inline constexpr Text noCategoriesHint{u"Create the first one to group your products and find them fast in Sell.",
                                       u"Crea la primera para agrupar tus productos y encontrarlos rápido en Vender."};
inline constexpr Text dragName{u"Drag %1", u"Arrastrar %1"};
// A short label for an empty count. categoryNoProducts is the full sentence and noProductsYet
// speaks of the whole catalog, so the three are not interchangeable.
inline constexpr Text noProducts{u"No products", u"Sin productos"};
inline constexpr PluralText productCount{{u"1 product", u"1 producto"}, {u"%1 products", u"%1 productos"}};
inline constexpr Text howTheyLook{u"How they look in Sell", u"Así se ven en Vender"};
inline constexpr Text editCategory{u"Edit category", u"Editar categoría"};
inline constexpr Text editCategorySubtitle{u"Change the name or the color.", u"Cambia el nombre o el color."};
// Spelled the same in both languages, yet given twice because a Text takes one string for each.
inline constexpr Text color{u"Color", u"Color"};
inline constexpr Text automatic{u"Automatic", u"Automático"};
inline constexpr Text deleteCategory{u"Delete category", u"Eliminar categoría"};
inline constexpr Text saveCategory{u"Save category", u"Guardar categoría"};
inline constexpr Text categorySaved{u"Category saved", u"Categoría guardada"};
inline constexpr Text categoryDeleted{u"Category deleted", u"Categoría eliminada"};
// Has no question mark, unlike deleteTitle, so it reads as an action and not as a question.
inline constexpr Text deleteCategoryConfirm{u"Delete “%1”", u"Eliminar «%1»"};
inline constexpr Text keepCategory{u"Keep category", u"Mantener categoría"};
inline constexpr Text categoryNoProducts{u"It has no products.", u"No tiene productos."};
// Reassures that deleting a category does not delete what is in it. The singular and plural differ
// in more than the number ("it becomes", "they become"), which is why whole sentences are stored
// for both.
inline constexpr PluralText categoryHasProducts{{u"It has 1 product: it is not deleted, it becomes uncategorized.",
                                                 u"Tiene 1 producto: no se borra, queda sin categoría."},
                                                {u"It has %1 products: none are deleted, they become uncategorized.",
                                                 u"Tiene %1 productos: no se borran, quedan sin categoría."}};
inline constexpr Text categoryPointStay{u"The products stay in Sell and Inventory",
                                        u"Los productos se quedan en Vender e Inventario"};
// Quotes the label in noCategory, in both languages. If that label changes, this sentence must
// change with it.
inline constexpr Text categoryPointNone{u"They will show as “No category”", u"Aparecerán como «Sin categoría»"};
inline constexpr Text categoryPointFinal{u"This cannot be undone", u"No se puede deshacer"};
// The eight tone entries give colors a readable name in words. `automatic` stands apart from them,
// as it names no color of its own.
inline constexpr Text toneClay{u"Clay", u"Arcilla"};
inline constexpr Text toneOlive{u"Olive", u"Oliva"};
inline constexpr Text toneTeal{u"Teal", u"Verde azulado"};
inline constexpr Text toneOchre{u"Ochre", u"Ocre"};
inline constexpr Text tonePlum{u"Plum", u"Ciruela"};
inline constexpr Text toneSlate{u"Slate", u"Pizarra"};
inline constexpr Text toneRust{u"Rust", u"Óxido"};
inline constexpr Text toneSage{u"Sage", u"Salvia"};

// ---- Stock ----
inline constexpr Text stockTitle = common_texts::stock;
// Promises an order, low and sold-out products first, and a tap to adjust. The sentence is true
// only while the screen sorts and reacts that way.
inline constexpr Text stockSubtitle{u"Low and sold-out products first. Tap one to adjust it.",
                                    u"Los bajos y agotados primero. Toca uno para ajustarlo."};
inline constexpr Text searchOrScan = common_texts::searchOrScan;
inline constexpr Text onlyLow{u"Only low", u"Solo bajos"};
// For a catalog with nothing in it, where creating a product is the way on. nothingToReview is for
// a filter or search that matches nothing, so its hint suggests another filter instead.
inline constexpr Text noProductsYet{u"You have no products yet", u"Aún no tienes productos"};
inline constexpr Text noProductsYetHint{u"Create the first one and it goes on sale right away.",
                                        u"Crea el primero y queda a la venta al instante."};
inline constexpr Text createFirst{u"Create the first one", u"Crear el primero"};
inline constexpr Text nothingToReview{u"Nothing to review", u"Nada que revisar"};
inline constexpr Text nothingToReviewHint{u"No products match. Try another filter.",
                                          u"Ningún producto coincide. Prueba otro filtro."};
inline constexpr Text soldOut = common_texts::soldOut;
inline constexpr Text left = common_texts::leftCount;
inline constexpr Text edit = common_texts::edit;
inline constexpr Text moreActions{u"More product actions", u"Más acciones del producto"};
inline constexpr Text editProduct = common_texts::editProduct;
inline constexpr Text adjustStock = common_texts::adjustStock;
inline constexpr Text stockNeedsConnection{u"Changing stock needs a connection.",
                                           u"Cambiar el stock necesita conexión."};
// %1 is the quantity about to be saved, which lets the user check it on the button itself: 12
// gives "Save stock: 12".
inline constexpr Text saveStock{u"Save stock: %1", u"Guardar stock: %1"};
inline constexpr Text stockSaved{u"Stock saved", u"Stock guardado"};

}  // namespace ovra::catalog_texts
