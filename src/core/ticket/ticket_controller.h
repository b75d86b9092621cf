#pragma once

// The only writer of the open ticket. Every operation builds a new TicketState, runs it through the automatic
// staff assignment with the current StaffDefaults and publishes it; assigning a whole state from outside (a
// resumed parked ticket) goes through the same step. Operations are synchronous and never throw for keys that
// match no line; screens validate amounts and texts before they call.

#include "core/models/appointment.h"
#include "core/models/catalog.h"
#include "core/models/sale.h"
#include "core/models/services_catalog.h"
#include "core/money/pos_totals.h"
#include "core/state/cells/cells.h"
#include "core/ticket/staff_assignment.h"
#include "core/ticket/ticket_state.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ovra {

// The largest amount one weighed line takes: what the weight keypad lets a cashier type (nine whole digits and
// three decimals). A "N*code" entry is held to it too.
inline constexpr double kMaxWeighedAmount = 999999999.999;
// True for a finite amount above 0 and at most kMaxWeighedAmount.
[[nodiscard]] bool isPlausibleWeighedAmount(double amount);
// Price per unit of measure times amount, rounded half up to a minor unit from thousandths (so that a real-number
// error just below a half does not lose the half); none when the result leaves the range of minor amounts.
[[nodiscard]] std::optional<std::int64_t> weighedPriceMinor(std::int64_t perUnitMinor, double amount);

// The choices that come with a service line.
struct ServiceChoice {
    std::optional<ServiceVariant> variant{};
    std::vector<ServiceExtra> extras{};
    std::optional<Professional> staff{};       // given: the line is credited by hand
    std::optional<std::int64_t> priceMinor{};  // replaces the catalog price (booked prices)
    std::optional<QString> appointmentId{};
    std::optional<QString> appointmentNumber{};
};

class TicketNotifier final : public Notifier<TicketState> {
public:
    TicketNotifier() : Notifier<TicketState>(TicketState::empty()) {}

    // Publishes resolveStaff(next) with the current defaults.
    void setState(TicketState next) override;

    [[nodiscard]] const StaffDefaults &staffDefaults() const { return staffDefaults_; }
    // Stores the defaults and, while the controller is live, re-assigns the current ticket with them.
    void setStaffDefaults(StaffDefaults defaults);

    // ---- Adding lines (each drops the undo record) ----
    // One unit: the variant's price, else the offer price, else the list price. Joins the first line that
    // mergesWith the product and variant, else appends a new line.
    void addProduct(const CatalogProduct &product, const std::optional<CatalogVariant> &variant = std::nullopt);
    // addProduct count times; a note (trimmed, not empty) then goes on the last line of the product.
    void addProductWith(const CatalogProduct &product, const std::optional<QString> &note, std::int64_t count,
                        const std::optional<CatalogVariant> &variant = std::nullopt);
    // A weighed line: weighedPriceMinor of the price and the amount. Never merges. An amount that is not
    // plausible, or a price that leaves the range of minor amounts, adds nothing: false.
    bool addWeighed(const CatalogProduct &product, double amount);
    void addService(const PosService &service, ServiceChoice choice = {});
    void addFree(const QString &name, std::int64_t unitPriceMinor, bool taxExempt);
    // The appointment's services (booked prices), its deposit (once per appointment), its customer and its
    // professional (as the ticket's when the ticket has none).
    void addAppointment(const TodayAppointment &appointment, const ServicesCatalog &catalog,
                        const std::optional<PosCustomer> &customer = std::nullopt);

    // ---- Lines ----
    // 0 or less removes the line.
    void setQuantity(const QString &key, std::int64_t quantity);
    void remove(const QString &key);
    // The last removed line goes back to its former place (or the end when the list became shorter).
    void undoRemove();
    void dismissUndo();
    // Every line of that product leaves (after the product was deleted).
    void removeProduct(const QString &productId);
    // The empty ticket: approvals and the client sale id go too.
    void clear();
    void setLineDiscount(const QString &key, const std::optional<Discount> &discount);
    void setPriceOverride(const QString &key, const std::optional<std::int64_t> &priceMinor);
    // None or the empty text clears the note.
    void setNote(const QString &key, const std::optional<QString> &note);
    // A hand choice (none included): the line is no longer assigned automatically.
    void setLineStaff(const QString &key, const std::optional<Professional> &professional);
    // Moves every service line not picked by hand to the professional (or clears them) and makes it the ticket's.
    void setTicketStaff(const std::optional<Professional> &professional);
    void applyPriceChanges(const std::map<QString, std::int64_t> &unitPrices);

    // ---- Ticket ----
    // None clears discount and reason; a reason replaces the stored one only when given.
    void setTicketDiscount(const std::optional<Discount> &discount,
                           const std::optional<QString> &reason = std::nullopt);
    // None or the empty text clears the coupon.
    void setCoupon(const std::optional<QString> &code);
    // None clears the customer and the loyalty token; a customer with a card brings its token.
    void setCustomer(const std::optional<PosCustomer> &customer);
    // A missing token leaves the stored one.
    void setLoyaltyCard(const std::optional<QString> &token);
    void rememberApproval(const QString &actionKey, const Approval &approval);
    void rememberApprovalFor(const std::vector<QString> &actionKeys, const Approval &approval);
    // The ticket's client sale id, made (and published) on first use; the same id until the ticket is cleared, so
    // every retry of one charge names the same sale.
    QString ensureSaleId();

private:
    void publish(TicketState next) { setState(std::move(next)); }
    void editLine(const QString &key, const TicketLineChanges &changes);
    void appendLine(TicketLine line);

    StaffDefaults staffDefaults_;
};

// The open ticket, kept for the life of the process.
inline const NotifierCell<TicketNotifier> ticketProvider{QStringLiteral("ticketProvider")};

// A fresh random client-made id (UUID version 4, no braces).
[[nodiscard]] QString newClientId();

}  // namespace ovra
