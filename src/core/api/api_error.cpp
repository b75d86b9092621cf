/*
 * Holds the staff API's exception and turns an exception into one sentence for the person at the
 * register, in English or Spanish. describeError asks for the type first: a DbError is mapped by
 * its kind to a row of the text table, an ApiException is looked up by its code, and what neither
 * path knows gets a general text. One code builds its sentence from counts in the exception's
 * details instead. The exception's own message goes into toString but not into these sentences, so
 * wording for the user belongs in the table.
 */
#include "core/api/api_error.h"
#include "core/api/api_texts.h"

#include "core/db/db_error.h"
#include "l10n/app_localizations.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <cstdint>

namespace ovra {

ApiException::ApiException(QString code, QString message, int status, Json details)
    : code_(std::move(code)), message_(std::move(message)), status_(status), details_(std::move(details)) {
    // Built last, because toString reads the members set above, and kept as a member so that the
    // text has an owner for as long as the exception lives. It is a snapshot: something set later,
    // such as a retry time, does not show in it.
    what_ = toString().toStdString();
}

// Reads one member of the error's details. Null stands for several cases that the caller cannot
// tell apart: details that are no object, a missing key, and a key stored as null.
Json ApiException::detail(const char *key) const {
    if (!details_.is_object()) return nullptr;
    const auto it = details_.find(key);
    // Both branches are Json values, so the caller gets a copy, which stays valid after the
    // exception is gone.
    return it == details_.end() ? Json(nullptr) : *it;
}

QString ApiException::toString() const {
    // The message goes in last, so a "%1" inside it is kept and not taken for a place to fill.
    // Code "PIN_INVALID", status 401 and message "Wrong PIN." give "ApiException(PIN_INVALID,
    // 401): Wrong PIN.".
    return QStringLiteral("ApiException(%1, %2): %3").arg(code_).arg(status_).arg(message_);
}

namespace {

// The pointers refer to string literals, which live as long as the program, so a row can be handed
// on by address without anyone owning it.
struct ErrorText {
    const char *code;
    const char *english;
    // Must carry the same place markers as the English text, because the language is picked first
    // and the marker is filled afterwards.
    const char *spanish;
};

// The user's sentence for each error code the register knows, English then Spanish.
constexpr ErrorText kErrorTexts[] = {
    {"OFFLINE", "No connection. Check the Wi-Fi.", "Sin conexión. Revisa el Wi-Fi."},
    {"SERVER_ERROR", "Ovra is not answering right now. Try again in a moment.",
     "Ovra no responde ahora mismo. Inténtalo en un momento."},
    {"PAIRING_CODE_INVALID", "That code is not valid or has expired. Generate a new one in Ovra.",
     "Este código venció, genera otro en Ovra."},
    {"DEVICE_NOT_PAIRED", "This device is no longer paired.", "Este dispositivo ya no está emparejado."},
    {"SESSION_EXPIRED", "Your shift ended. Enter your PIN again.", "Tu turno terminó. Entra otra vez con tu PIN."},
    {"EMPLOYEE_INACTIVE", "Your access is not active. Talk to the manager.",
     "Tu acceso no está activo. Habla con el encargado."},
    {"PIN_INVALID", "Wrong PIN.", "PIN incorrecto."},
    {"PIN_LOCKED", "Too many wrong PINs. Try again later.", "Demasiados PIN incorrectos. Inténtalo más tarde."},
    {"FORBIDDEN", "Your role cannot do this.", "Tu rol no puede hacer esto."},
    {"NOT_FOUND", "It no longer exists. The list was updated.", "Ya no existe. Se actualizó la lista."},
    {"RATE_LIMITED", "Too many attempts. Wait a minute.", "Demasiados intentos. Espera un minuto."},
    {"INVALID_REQUEST", "Something in the request is not valid. Check it and try again.",
     "Algo en la solicitud no es válido. Revísalo e inténtalo de nuevo."},
    {"ALREADY_EXISTS", "That was already recorded.", "Eso ya estaba registrado."},
    {"WRITE_OUTCOME_UNKNOWN", "The answer was lost: the change may already be recorded. Try again to make sure.",
     "Se perdió la respuesta: puede que el cambio ya esté registrado. Intenta de nuevo para confirmarlo."},
    {"POS_REGISTER_INVALID", "This register was deactivated. Pair the device again.",
     "Esta caja fue desactivada. Empareja el dispositivo de nuevo."},
    {"SHIFT_NOT_OPEN", "There is no open shift. Open the register first.",
     "No hay turno abierto. Abre la caja primero."},
    {"SHIFT_ALREADY_OPEN", "This register already has an open shift.", "Esta caja ya tiene un turno abierto."},
    {"SHIFT_NOT_FOUND", "That shift does not exist on the server yet. We'll retry in order.",
     "Ese turno aún no existe en el servidor. Se reintentará en orden."},
    {"SHIFT_HAS_PENDING_SALES", "There are sales waiting for payment. Finish or cancel them before closing.",
     "Hay ventas esperando pago. Termínalas o cancélalas antes de cerrar."},
    {"PRICE_CHANGED", "A price changed. The ticket was updated.", "Cambió un precio. Se actualizó el ticket."},
    {"TOTAL_MISMATCH", "The total does not match the server. The catalog was reloaded.",
     "El total no coincide con el servidor. Se recargó el catálogo."},
    {"PAYMENT_MISMATCH", "The payments do not add up to the total.", "Los pagos no suman el total."},
    {"APPROVAL_REQUIRED", "A supervisor must authorize this.", "Un supervisor debe autorizar esto."},
    {"APPROVAL_INVALID", "The authorization expired or was already used.", "La autorización venció o ya se usó."},
    {"DISCOUNT_INVALID", "That coupon is not valid.", "Ese cupón no es válido."},
    {"PRODUCT_NOT_FOUND", "A product is no longer in the catalog.", "Un producto ya no está en el catálogo."},
    {"OVRA_PAY_UNAVAILABLE", "Ovra Pay is not available for this business.",
     "Ovra Pay no está disponible en este negocio."},
    {"VOID_NOT_ALLOWED", "This sale can't be voided anymore. Use a return.",
     "Esta venta ya no se puede anular. Usa una devolución."},
    {"RETURN_EXCEEDS_SOLD", "You can't return more than was sold.", "No puedes devolver más de lo vendido."},
    {"CUSTOMER_EXISTS", "A customer with that phone or tax ID already exists.",
     "Ya existe un cliente con ese teléfono o RNC."},
    {"CUSTOMER_NOT_FOUND", "This customer no longer exists.", "Este cliente ya no existe."},
    {"NO_INCOME_ACCOUNT", "The business has no income account. Ask the owner to choose one in Ovra.",
     "El negocio no tiene cuenta de ingresos. Pídele al dueño que la elija en Ovra."},
    {"NCF_UNAVAILABLE", "There are no tax receipt numbers available for that type.",
     "No hay comprobantes fiscales disponibles de ese tipo."},
    {"CLOSE_NOTE_REQUIRED", "Explain the difference before closing.", "Explica la diferencia antes de cerrar."},
    {"PRODUCT_BARCODE_TAKEN", "That barcode already belongs to another product.",
     "Ese código de barras ya es de otro producto."},
    {"CATEGORY_NOT_FOUND", "That category no longer exists. Pick another one.",
     "Esa categoría ya no existe. Elige otra."},
    {"PHOTO_TOO_LARGE", "The photo is too large (5 MB max).", "La foto es demasiado grande (máximo 5 MB)."},
    {"ATTRIBUTE_NOT_FOUND", "The attribute no longer exists.", "El atributo ya no existe."},
    {"ATTRIBUTE_VALUE_IN_USE", "Some variants use that value. Remove them first.",
     "Hay variantes que usan ese valor. Quítalas primero."},
    {"INVALID_VARIANTS", "The variants are not valid: check there are no repeated combinations.",
     "Las variantes no son válidas: revisa que no haya combinaciones repetidas."},
    {"TEAM_MEMBER_NOT_FOUND", "That person is no longer on the team.", "Esa persona ya no está en el equipo."},
    {"TEAM_SELF_FORBIDDEN", "You cannot do that to yourself.", "No puedes hacerte eso a ti mismo."},
    {"TEAM_OWNER_PROTECTED", "The business owner cannot be changed from the register.",
     "El dueño del negocio no se cambia desde la caja."},
    {"TEAM_ROLE_INVALID", "Choose a role or at least one permission.", "Elige un rol o al menos un permiso."},
    {"PIN_TOO_EASY", "That PIN is too easy to guess. Choose another.", "Ese PIN es muy fácil de adivinar. Elige otro."},
    {"REGISTER_NOT_FOUND", "That register no longer exists.", "Esa caja ya no existe."},
    {"REGISTER_IS_CURRENT", "This is the register you are working on.", "Esta es la caja en la que estás trabajando."},
    {"REGISTER_SHIFT_OPEN", "The register has an open shift. Close it first.",
     "La caja tiene un turno abierto. Ciérralo primero."},
    {"SALE_NOT_FOUND", "That sale was not found.", "No se encontró esa venta."},
    {"SALE_ALREADY_PAID", "This sale was already paid.", "Esta venta ya estaba pagada."},
    {"CREDIT_NOT_ENABLED", "Credit is off for this business. Turn it on in Ovra settings.",
     "El fiado está apagado en este negocio. Actívalo en Ajustes de Ovra."},
    {"CREDIT_CUSTOMER_REQUIRED", "Choose a customer to sell on credit.", "Para fiar hay que elegir un cliente."},
    {"CREDIT_NO_ACCOUNT", "This customer has no credit account. Open one first.",
     "Este cliente no tiene cuenta de fiado. Ábrela primero."},
    {"CREDIT_BLOCKED", "This customer's account is blocked.", "La cuenta de este cliente está bloqueada."},
    {"CREDIT_OVERPAY", "The payment is more than they owe.", "El abono es mayor que lo que debe."},
    {"CREDIT_WHOLESALE_CLIENT", "This customer already has wholesale credit.",
     "Este cliente ya tiene crédito de mayoreo."},
    {"CREDIT_PAYMENT_NOT_FOUND", "That payment was not found.", "No se encontró ese abono."},
    {"INVOICE_OVERPAY", "The payment is more than the invoice has pending.",
     "El pago es mayor que lo pendiente de la factura."},
    {"POS_STAFF_REQUIRED", "One of the services needs the professional who did it. Pick them in the ticket.",
     "Falta decir quién hizo uno de los servicios. Elígelo en el ticket."},
    {"POS_STAFF_INVALID", "That professional is no longer active in the business.",
     "Ese profesional ya no está activo en el negocio."},
    {"POS_SERVICE_INVALID", "That service no longer exists or is turned off. Refresh and try again.",
     "Ese servicio ya no existe o está apagado. Actualiza y vuelve a intentar."},
    {"POS_SERVICE_PRICE_CHANGED", "A service price changed. Check the ticket and charge again.",
     "El precio de un servicio cambió. Revisa el ticket y cobra de nuevo."},
    {"POS_APPOINTMENT_INVALID", "That appointment can't be charged (it was cancelled or isn't today).",
     "Esa cita no se puede cobrar (se canceló o no es de hoy)."},
    {"POS_APPOINTMENT_PAID", "That appointment was already charged in another sale.",
     "Esa cita ya se cobró en otra venta."},
    {"POS_TIPS_DISABLED", "Tips are turned off for this business. The tip was removed.",
     "Las propinas están apagadas en este negocio. Se quitó la propina."},
    {"POS_STAFF_EMPLOYEE_TAKEN", "That employee is already linked to another professional.",
     "Ese empleado ya está ligado a otro profesional."},
    {"STAFF_NOT_PROFESSIONAL", "This employee isn't linked to any professional.",
     "Este empleado no está ligado a ningún profesional."},
    {"POS_STAFF_SELF_FORBIDDEN", "That's your own plan or your own sales: only the owner can change it.",
     "Eso es de tu propio plan o tus propias ventas: solo el dueño lo puede cambiar."},
    {"POS_APPROVAL_REQUIRED", "A supervisor must authorize this.", "Un supervisor debe autorizar esto."},
    {"POS_PAYOUT_NOTE_REQUIRED", "Write why you're paying more than what's pending.",
     "Escribe por qué le pagas más de lo pendiente."},
    {"POS_PAYOUT_OVERLAP", "There's already a payout for this professional that overlaps these dates.",
     "Ya hay un pago de este profesional que se pisa con estas fechas."},
    {"POS_PAYOUT_LIMIT", "More than double what's pending: only the owner can pay it.",
     "Más del doble de lo pendiente: solo el dueño puede pagarlo."},
    {"CREDIT_OFFLINE_LIMIT", "Offline you can't sell on credit above the limit.",
     "Sin conexión no se puede fiar por encima del límite."},
    {"OUTBOX_ITEM_UNREADABLE",
     "The saved data of this item is damaged, so it can't be sent. It was kept: ask for support.",
     "Los datos guardados de este envío están dañados y no se puede enviar. Se conservó: pide ayuda a soporte."},
    // The local database, told by the kind of its error.
    {"DATABASE_LOCKED", "Another program is using the register's data. Close it and try again.",
     "Otro programa está usando los datos de la caja. Ciérralo e inténtalo de nuevo."},
    {"DATABASE_READ_ONLY", "The register can't save its data: it is read-only.",
     "La caja no puede guardar sus datos: son de solo lectura."},
    {"DATABASE_READ_ONLY_FOLDER", "The register can't save its data: the folder %1 is read-only.",
     "La caja no puede guardar sus datos: la carpeta %1 es de solo lectura."},
    {"DATABASE_DAMAGED",
     "The register's data file is damaged. It was left as it was: ask for support before moving it.",
     "El archivo de datos de la caja está dañado. Se dejó tal cual: pide ayuda a soporte antes de moverlo."},
};

// Builds the index on the first call and reuses it from then on. C++ lets one thread initialise a
// local static while others wait for it, so no lock is needed here.
const QHash<QString, const ErrorText *> &errorTexts() {
    static const QHash<QString, const ErrorText *> table = [] {
        QHash<QString, const ErrorText *> out;
        // The hash keeps the address of each row, so the loop must take `row` by reference: a copy
        // would be gone after its step. Were a code listed twice, the later row would replace the
        // earlier one.
        for (const auto &row : kErrorTexts) out.insert(QString::fromLatin1(row.code), &row);
        return out;
    }();
    return table;
}

QString genericText(const AppLocalizations &l10n) {
    return l10n.tr(api_texts::generic);
}

// The row of a database error's kind; none for a kind the person can do nothing about.
const char *databaseCode(const DbError &error) {
    switch (error.kind()) {
        case DbError::Kind::locked:
            return "DATABASE_LOCKED";
        case DbError::Kind::readOnly:
            // This choice and the one in describeError test the same condition: the folder row
            // holds a "%1", and it is filled there only when the folder is known. Change both
            // together, or the person reads a bare "%1".
            return error.folder().isEmpty() ? "DATABASE_READ_ONLY" : "DATABASE_READ_ONLY_FOLDER";
        case DbError::Kind::damaged:
            return "DATABASE_DAMAGED";
        case DbError::Kind::other:
            break;
    }
    return nullptr;
}

QString textOf(const char *code, const AppLocalizations &l10n) {
    // A code without a row gives a null pointer, the hash's default value, and so leads to the
    // generic text.
    const ErrorText *row = errorTexts().value(QString::fromLatin1(code));
    // The texts are UTF-8: read as Latin-1, the "ó" of "conexión" would turn into two characters.
    return row ? l10n.pick(QString::fromUtf8(row->english), QString::fromUtf8(row->spanish)) : genericText(l10n);
}

std::int64_t countIn(const ApiException &error, const char *key) {
    const Json value = error.detail(key);
    // A count sent as a text or with a fraction part is read as 0, like a missing one: 3 gives 3,
    // while "3" and 3.0 give 0.
    return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

// How many writes of the shift wait: named as sales when all of them are sales.
QString unsentText(const ApiException &error, const AppLocalizations &l10n) {
    const std::int64_t sales = countIn(error, "unsent_sales");
    // Sales are writes too, so the total must not fall below them. With 3 sales and no
    // "unsent_writes", the total becomes max(0, 3) = 3 and the text names sales.
    const std::int64_t writes = std::max(countIn(error, "unsent_writes"), sales);
    const QString n = QString::number(writes);
    // Equal counts mean that nothing but sales waits. Sales 2 and writes 5 differ, so the text
    // speaks of 5 writes; sales 0 and writes 1 differ as well and name a write.
    if (writes == sales) {
        // Both forms are made before `plural` gets them; the singular is not given the number, so
        // its text has to do without a marker.
        return l10n.plural(writes, l10n.tr(api_texts::oneSaleUnsent), l10n.tr(api_texts::salesUnsent).arg(n));
    }
    return l10n.plural(writes, l10n.tr(api_texts::oneWriteUnsent), l10n.tr(api_texts::writesUnsent).arg(n));
}

}  // namespace

QString describeError(const std::exception &error, const AppLocalizations &l10n) {
    // The pointer form of dynamic_cast gives null for another type instead of throwing, so an
    // exception that is no DbError just moves on to the next check.
    if (const auto *db = dynamic_cast<const DbError *>(&error)) {
        const char *code = databaseCode(*db);
        if (!code) return genericText(l10n);
        const QString text = textOf(code, l10n);
        // QString::arg prints a warning when a text has no marker, so only the folder row is
        // filled. On Windows the folder "C:/data" is shown as "C:\data".
        return db->kind() == DbError::Kind::readOnly && !db->folder().isEmpty()
                   ? text.arg(QDir::toNativeSeparators(db->folder()))
                   : text;
    }
    const auto *api = dynamic_cast<const ApiException *>(&error);
    if (!api) return genericText(l10n);
    // Asked before the table, because this sentence needs the counts from the details, which a
    // fixed row cannot hold.
    if (api->code() == QLatin1String(kShiftHasUnsentSales)) return unsentText(*api, l10n);
    // A known code wins over the status, so a coded error with status 500 still gets its own
    // sentence.
    if (const auto *row = errorTexts().value(api->code())) {
        return l10n.pick(QString::fromUtf8(row->english), QString::fromUtf8(row->spanish));
    }
    // Reached only with a code that has no row. Status 422 gives the generic text and 503 the
    // serverDown text; 0, which ApiClient uses when no answer came, is below 500 and so generic as
    // well.
    if (api->status() < 500) return genericText(l10n);
    return l10n.tr(api_texts::serverDown);
}

QString describeError(const std::exception_ptr &error, const AppLocalizations &l10n) {
    // Rethrowing a null exception_ptr is undefined behaviour, so that case is answered first.
    if (!error) return genericText(l10n);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Caught by reference, the exception keeps its real type, which the casts in the other
        // overload rely on; a copy would be cut down to std::exception. The text is made inside
        // the handler, while `e` is sure to exist.
        return describeError(e, l10n);
    } catch (...) {
        // Takes what does not derive from std::exception, such as a thrown number.
        return genericText(l10n);
    }
}

}  // namespace ovra
