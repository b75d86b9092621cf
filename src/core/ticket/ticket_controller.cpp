/*
 * Turns selling actions into changes of one ticket state: catalog products, services and
 * appointments become lines, and later calls find those lines by their key. A method copies what
 * it needs from state(), changes the copy and hands it to publish, which passes through setState
 * to the staff assignment and then to the Notifier base. Plain additions end in appendLine, and
 * field changes on one line go through editLine. Appending drops the pending undo, while editing
 * leaves it. Since publishing replaces the state, a reference taken from state() must not be
 * relied on afterwards.
 */
#include "core/ticket/ticket_controller.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ovra {

namespace {

// Presence decides, not size: a priceMinor of 1000 with an offer of 800 gives 800, and an offer of
// 0 gives 0.
std::int64_t listPrice(const CatalogProduct &product) {
    return product.offerPriceMinor.value_or(product.priceMinor);
}

QString joinLabel(const QStringList &parts) {
    return parts.join(QStringLiteral(" · "));
}

// Turns the empty join into none, so that a line without variant or extras carries no label at
// all. A variant "Long" with the extra "Wax" gives "Long · + Wax".
std::optional<QString> labelOrNone(const QStringList &parts) {
    const QString label = joinLabel(parts);
    return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
}

void appendExtras(QStringList &parts, const std::vector<ServiceExtra> &extras) {
    for (const auto &extra : extras) parts.push_back(QStringLiteral("+ ") + extra.name);
}

}  // namespace

bool isPlausibleWeighedAmount(double amount) {
    return std::isfinite(amount) && amount > 0 && amount <= kMaxWeighedAmount;
}

// Rounds twice, first to whole thousandths and then to the minor unit. For 100 times 1.005 the
// double product lies just below 100.5 and would round to 100 directly; here it becomes 100500
// thousandths and then 101.
std::optional<std::int64_t> weighedPriceMinor(std::int64_t perUnitMinor, double amount) {
    const double thousandths = static_cast<double>(perUnitMinor) * amount * 1000.0;
    // Below 2^63 with room for the half added next; a double this large has no fraction left to lose.
    constexpr double kLimit = 9.2e18;
    // Has to come before the conversion, because llround gives no usable result for a value
    // outside the 64-bit range.
    if (!std::isfinite(thousandths) || std::fabs(thousandths) >= kLimit) return std::nullopt;
    const auto rounded = static_cast<std::int64_t>(std::llround(thousandths));
    // Integer division cuts off the remainder, so the 500 added first carries a half upwards:
    // 499500 gives 500, while 499499 gives 499.
    return (rounded + 500) / 1000;
}

QString newClientId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The parameter is this method's own copy, so the assignment can rewrite it in place before the
// base class receives it. Calling the base setState directly would skip that step.
void TicketNotifier::setState(TicketState next) {
    resolveStaffInPlace(next, staffDefaults_);
    Notifier<TicketState>::setState(std::move(next));
}

void TicketNotifier::setStaffDefaults(StaffDefaults defaults) {
    staffDefaults_ = std::move(defaults);
    // Publishing the current state again is enough, since setState resolves the staff with the
    // defaults just stored; the store therefore has to come first. While not mounted, the new
    // defaults wait for the next setState.
    if (mounted()) publish(state());
}

// Puts the line at the end without looking for one to join; merging is done in addProduct alone.
void TicketNotifier::appendLine(TicketLine line) {
    auto lines = state().lines;
    lines.push_back(std::move(line));
    publish(state().copyWith({.lines = std::move(lines), .clearRemoved = true}));
}

// Changes the first line with the key and stops there, as each line made here gets its own key
// from newClientId. Without a match the lines are published as they were, and the caller is not
// told.
void TicketNotifier::editLine(const QString &key, const TicketLineChanges &changes) {
    auto lines = state().lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].key == key) {
            lines.replace(i, lines[i].copyWith(changes));
            break;
        }
    }
    publish(state().copyWith({.lines = std::move(lines)}));
}

void TicketNotifier::addProduct(const CatalogProduct &product, const std::optional<CatalogVariant> &variant) {
    // Used only when a new line is made. A line that is joined gains one unit and keeps the unit
    // price it already has.
    const std::int64_t price = variant ? variant->priceMinor : listPrice(product);
    const std::optional<QString> variantId = variant ? std::optional<QString>(variant->id) : std::nullopt;
    auto lines = state().lines;
    auto match = std::find_if(lines.begin(), lines.end(),
                              [&](const TicketLine &line) { return line.mergesWith(product.id, variantId); });
    if (match != lines.end()) {
        lines.edit(static_cast<std::size_t>(match - lines.begin()),
                   [](TicketLine &line) { line.quantity = checkedAdd(line.quantity, 1, "INVALID_QUANTITY"); });
    } else {
        lines.push_back(TicketLine{.key = newClientId(),
                                   .productId = product.id,
                                   .variantId = variantId,
                                   .name = product.name,
                                   .variantLabel = variant ? std::optional<QString>(variant->label) : std::nullopt,
                                   .photoUrl = product.photoUrl,
                                   .unitPriceMinor = price,
                                   .quantity = 1,
                                   .taxExempt = product.taxExempt});
    }
    publish(state().copyWith({.lines = std::move(lines), .clearRemoved = true}));
}

void TicketNotifier::addProductWith(const CatalogProduct &product, const std::optional<QString> &note,
                                    std::int64_t count, const std::optional<CatalogVariant> &variant) {
    // Each pass is a complete addProduct with its own publish. A count of 3 on an empty ticket
    // appends one line and then, as long as mergesWith accepts it, raises that line to 3.
    for (std::int64_t i = 0; i < count; ++i) addProduct(product, variant);
    const QString trimmed = note.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return;
    // This refers into the current state, which setNote replaces. The loop must therefore return
    // right after that call and not advance its iterator.
    const auto &lines = state().lines;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->productId == product.id) {
            setNote(it->key, trimmed);
            return;
        }
    }
}

bool TicketNotifier::addWeighed(const CatalogProduct &product, double amount) {
    const std::int64_t perUnit = listPrice(product);
    // Both refusals come before any change, so a false result leaves the ticket and its undo
    // record untouched.
    if (!isPlausibleWeighedAmount(amount)) return false;
    const std::optional<std::int64_t> weighed = weighedPriceMinor(perUnit, amount);
    if (!weighed) return false;
    const std::int64_t price = *weighed;
    SaleMeasure measure{.unit = wire(product.saleUnit), .amount = amount, .unitPriceMinor = perUnit};
    appendLine(TicketLine{.key = newClientId(),
                          .productId = product.id,
                          .name = product.name,
                          .photoUrl = product.photoUrl,
                          .unitPriceMinor = price,
                          .quantity = 1,
                          .taxExempt = product.taxExempt,
                          .measure = std::move(measure)});
    return true;
}

// Builds the label, the extra ids and the price from the choice before the line takes over its
// appointment fields by move. The choice is a private copy, so those moves do not touch the
// caller's data.
void TicketNotifier::addService(const PosService &service, ServiceChoice choice) {
    QStringList parts;
    if (choice.variant) parts.push_back(choice.variant->name);
    appendExtras(parts, choice.extras);
    std::vector<QString> extraIds;
    for (const auto &extra : choice.extras) {
        // An extra without an id still shows in the label and is passed to the price calculation;
        // it is only left out of the id list.
        if (extra.id) extraIds.push_back(*extra.id);
    }
    // Tests whether a price was given, not its value, so a booked price of 0 stays 0 and does not
    // fall back to the catalog.
    const std::int64_t price = choice.priceMinor ? *choice.priceMinor : service.priceFor(choice.extras, choice.variant);
    // The line is tax exempt only when the service has a rate and that rate is 0; a missing rate
    // does not count as exempt. A given professional sets staffManual, which makes setTicketStaff
    // pass the line by.
    appendLine(TicketLine{
        .key = newClientId(),
        .name = service.name,
        .variantLabel = labelOrNone(parts),
        .unitPriceMinor = price,
        .quantity = 1,
        .taxExempt = service.taxRate.has_value() && *service.taxRate == 0,
        .serviceId = service.id,
        .serviceVariantId = choice.variant ? std::optional<QString>(choice.variant->id) : std::nullopt,
        .serviceExtraIds = std::move(extraIds),
        .staffId = choice.staff ? std::optional<QString>(choice.staff->id) : std::nullopt,
        .staffName = choice.staff ? std::optional<QString>(choice.staff->name) : std::nullopt,
        .staffManual = choice.staff.has_value(),
        .appointmentId = std::move(choice.appointmentId),
        .appointmentNumber = std::move(choice.appointmentNumber),
    });
}

// Appends a new line on each call, even when one with the same name and price exists, and leaves
// the quantity at the default of TicketLine.
void TicketNotifier::addFree(const QString &name, std::int64_t unitPriceMinor, bool taxExempt) {
    appendLine(
        TicketLine{.key = newClientId(), .name = name, .unitPriceMinor = unitPriceMinor, .taxExempt = taxExempt});
}

// Works in steps that each publish: first a line per item, then the deposit, the customer and the
// ticket's professional. Listeners can therefore see the ticket between the steps.
void TicketNotifier::addAppointment(const TodayAppointment &appointment, const ServicesCatalog &catalog,
                                    const std::optional<PosCustomer> &customer) {
    std::optional<Professional> professional;
    if (appointment.staffId) {
        professional = catalog.staffById(*appointment.staffId);
        // A professional the catalog does not know is rebuilt from the id and name on the
        // appointment, so the lines are still credited to that person.
        if (!professional) {
            professional = Professional{.id = *appointment.staffId,
                                        .name = appointment.staffName.value_or(QString()),
                                        .active = true,
                                        .position = 0,
                                        .takesAppointments = true};
        }
    }

    for (const auto &item : appointment.items) {
        const auto service = item.serviceId ? catalog.serviceById(*item.serviceId) : std::nullopt;
        if (service) {
            std::optional<ServiceVariant> variant;
            for (const auto &v : service->variants) {
                // When the booked variant is not found in the service, the line is added without a
                // variant; its price is still the booked one, because it comes from the item.
                if (item.serviceVariantId && v.id == *item.serviceVariantId) {
                    variant = v;
                    break;
                }
            }
            addService(*service, ServiceChoice{.variant = variant,
                                               .extras = item.extras,
                                               .staff = professional,
                                               .priceMinor = item.totalMinor(),
                                               .appointmentId = appointment.id,
                                               .appointmentNumber = appointment.number});
        } else {
            // An item without a service id, or with one the catalog does not know, is still
            // charged: it becomes a line with the item's own name and booked total, but without
            // service ids.
            QStringList parts;
            appendExtras(parts, item.extras);
            appendLine(TicketLine{
                .key = newClientId(),
                .name = item.name,
                .variantLabel = labelOrNone(parts),
                .unitPriceMinor = item.totalMinor(),
                .quantity = 1,
                .staffId = professional ? std::optional<QString>(professional->id) : std::nullopt,
                .staffName = professional ? std::optional<QString>(professional->name) : std::nullopt,
                .staffManual = professional.has_value(),
                .appointmentId = appointment.id,
                .appointmentNumber = appointment.number,
            });
        }
    }

    if (appointment.hasDeposit()) {
        const auto &deposits = state().deposits;
        const bool known = std::any_of(deposits.begin(), deposits.end(),
                                       [&](const AppointmentDeposit &d) { return d.appointmentId == appointment.id; });
        if (!known) {
            // Copied because deposits refers into the current state, which the publish below
            // replaces.
            auto next = deposits;
            next.push_back(AppointmentDeposit{appointment.id, appointment.number, appointment.paidMinor});
            publish(state().copyWith({.deposits = std::move(next)}));
        }
    }
    // Called only with a customer, because setCustomer with none would clear the customer and
    // loyalty token already on the ticket.
    if (customer) setCustomer(customer);
    // Also reaches service lines that were on the ticket before, unless their staff was set by
    // hand. The appointment's own lines are marked as manual whenever there is a professional, so
    // they are passed by.
    if (professional && !state().staffId) setTicketStaff(professional);
}

void TicketNotifier::setQuantity(const QString &key, std::int64_t quantity) {
    // Goes through remove and not a plain erase, so a line counted down to 0 can be brought back
    // with undoRemove.
    if (quantity <= 0) {
        remove(key);
        return;
    }
    editLine(key, {.quantity = quantity});
}

void TicketNotifier::remove(const QString &key) {
    const auto &current = state().lines;
    auto it = std::find_if(current.begin(), current.end(), [&](const TicketLine &l) { return l.key == key; });
    if (it == current.end()) return;
    const auto index = static_cast<std::int64_t>(it - current.begin());
    // Copies the line together with its index before the erase. There is one such record, so
    // removing B and then C leaves only C to be undone.
    RemovedLine removed{*it, index};
    auto lines = current;
    lines.erase(static_cast<std::size_t>(index));
    publish(state().copyWith({.lines = std::move(lines), .removed = std::move(removed)}));
}

void TicketNotifier::undoRemove() {
    if (!state().removed) return;
    const RemovedLine removed = *state().removed;
    auto lines = state().lines;
    // Keeps the position valid for the insert: an index of 2 with a single line left becomes 1,
    // which is the end. The line returns with the key, quantity, discount and note it had.
    const auto index = std::clamp<std::int64_t>(removed.index, 0, static_cast<std::int64_t>(lines.size()));
    lines.insert(static_cast<std::size_t>(index), removed.line);
    publish(state().copyWith({.lines = std::move(lines), .clearRemoved = true}));
}

void TicketNotifier::dismissUndo() {
    if (!state().removed) return;
    publish(state().copyWith({.clearRemoved = true}));
}

void TicketNotifier::removeProduct(const QString &productId) {
    const auto &current = state().lines;
    // With no matching line it returns before publishing, so listeners are not woken for nothing.
    if (std::none_of(current.begin(), current.end(), [&](const TicketLine &l) { return l.productId == productId; })) {
        return;
    }
    auto lines = current;
    lines.keepIf([&](const TicketLine &line) { return line.productId != productId; });
    publish(state().copyWith({.lines = std::move(lines), .clearRemoved = true}));
}

// The empty state passes through setState like any other, and the staff defaults survive because
// they are kept outside the ticket state.
void TicketNotifier::clear() {
    publish(TicketState::empty());
}

// An empty field in the changes means "leave as it is", as setQuantity relies on, so removing a
// value needs its own clear flag. The same pairing is used for the price override, note and staff.
void TicketNotifier::setLineDiscount(const QString &key, const std::optional<Discount> &discount) {
    editLine(key, {.lineDiscount = discount, .clearDiscount = !discount});
}

// Only a missing value clears the override; 0 is stored as a price.
void TicketNotifier::setPriceOverride(const QString &key, const std::optional<std::int64_t> &priceMinor) {
    editLine(key, {.priceOverrideMinor = priceMinor, .clearOverride = !priceMinor});
}

void TicketNotifier::setNote(const QString &key, const std::optional<QString> &note) {
    const bool clear = !note || note->isEmpty();
    editLine(key, {.note = clear ? std::nullopt : note, .clearNote = clear});
}

void TicketNotifier::setLineStaff(const QString &key, const std::optional<Professional> &professional) {
    if (professional) {
        editLine(key, {.staffId = professional->id, .staffName = professional->name, .staffManual = true});
    } else {
        // Choosing nobody is also a hand choice. Without staffManual the next setTicketStaff would
        // fill the line again.
        editLine(key, {.staffManual = true, .clearStaff = true});
    }
}

void TicketNotifier::setTicketStaff(const std::optional<Professional> &professional) {
    auto lines = state().lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Product lines and hand choices keep their staff, both when a professional is set and
        // when it is cleared.
        if (!lines[i].isService() || lines[i].staffManual) continue;
        lines.edit(i, [&](TicketLine &line) {
            if (professional) {
                line.staffId = professional->id;
                line.staffName = professional->name;
            } else {
                line.staffId.reset();
                line.staffName.reset();
            }
        });
    }
    if (professional) {
        // Lines and ticket staff go out in one publish, so no listener sees the new professional
        // on only one of them.
        publish(state().copyWith(
            {.lines = std::move(lines), .staffId = professional->id, .staffName = professional->name}));
    } else {
        publish(state().copyWith({.lines = std::move(lines), .clearStaff = true}));
    }
}

// The map is keyed by line key, not product id, and keys that match no line are ignored. Only
// unitPriceMinor changes; a price override on the line stays in place.
void TicketNotifier::applyPriceChanges(const std::map<QString, std::int64_t> &unitPrices) {
    auto lines = state().lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto it = unitPrices.find(lines[i].key); it != unitPrices.end()) {
            lines.edit(i, [&](TicketLine &line) { line.unitPriceMinor = it->second; });
        }
    }
    publish(state().copyWith({.lines = std::move(lines)}));
}

void TicketNotifier::setTicketDiscount(const std::optional<Discount> &discount, const std::optional<QString> &reason) {
    if (!discount) {
        publish(state().copyWith({.clearTicketDiscount = true}));
        return;
    }
    publish(state().copyWith({.ticketDiscount = discount, .ticketDiscountReason = reason}));
}

// Stores the code as given; couponFromText is what trims typed text and puts it in capitals.
void TicketNotifier::setCoupon(const std::optional<QString> &code) {
    if (!code || code->isEmpty()) {
        publish(state().copyWith({.clearCoupon = true}));
        return;
    }
    publish(state().copyWith({.couponCode = code}));
}

void TicketNotifier::setCustomer(const std::optional<PosCustomer> &customer) {
    if (!customer) {
        publish(state().copyWith({.clearCustomer = true, .clearLoyalty = true}));
        return;
    }
    std::optional<QString> token;
    if (customer->loyalty) token = customer->loyalty->cardToken;
    publish(state().copyWith({.customer = customer, .loyaltyCardToken = token}));
}

void TicketNotifier::setLoyaltyCard(const std::optional<QString> &token) {
    if (!token) return;
    publish(state().copyWith({.loyaltyCardToken = token}));
}

void TicketNotifier::rememberApproval(const QString &actionKey, const Approval &approval) {
    auto approvals = state().approvals;
    approvals[actionKey] = approval;
    publish(state().copyWith({.approvals = std::move(approvals)}));
}

// Stores one approval under several keys with a single publish, where calling rememberApproval in
// a loop would publish once per key. An approval already under a key is replaced.
void TicketNotifier::rememberApprovalFor(const std::vector<QString> &actionKeys, const Approval &approval) {
    auto approvals = state().approvals;
    for (const auto &key : actionKeys) approvals[key] = approval;
    publish(state().copyWith({.approvals = std::move(approvals)}));
}

// The id lives in the ticket state, so a whole state assigned through setState brings its own id
// or none. It is published before it is returned, so a second call finds it.
QString TicketNotifier::ensureSaleId() {
    if (state().saleId) return *state().saleId;
    const QString id = newClientId();
    publish(state().copyWith({.saleId = id}));
    return id;
}

}  // namespace ovra
