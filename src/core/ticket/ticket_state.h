#pragma once

// The open ticket the cashier is building, and its lines. Both are immutable values: every change builds a new
// value (copyWith) and the ticket controller publishes it; the new value shares every line it did not change. A ticket
// parks as JSON in the local store and comes back from there equal to what was parked (its approvals and undo record
// aside).

#include "core/models/appointment.h"
#include "core/models/catalog.h"
#include "core/models/deref_iterator.h"
#include "core/models/json_fwd.h"
#include "core/models/sale.h"
#include "core/money/pos_totals.h"

#include <QString>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

// What TicketLine::copyWith changes: a given value replaces its field, a missing one keeps it, and a clear flag
// sets its field to none, winning over a value given with it. clearStaff clears staffId and staffName (a
// staffManual given with it still applies).
struct TicketLineChanges {
    std::optional<Discount> lineDiscount{};
    std::optional<QString> note{};
    std::optional<std::int64_t> priceOverrideMinor{};
    std::optional<std::int64_t> quantity{};
    std::optional<QString> staffId{};
    std::optional<QString> staffName{};
    std::optional<bool> staffManual{};
    bool clearDiscount = false;
    bool clearNote = false;
    bool clearOverride = false;
    bool clearStaff = false;
};

// One line of the ticket: a product line (productId set; weighed when measure is set too), a service line
// (serviceId set) or a free line (neither).
struct TicketLine {
    QString key{};  // random UUID made when the line is added; every edit addresses the line by it
    std::optional<QString> productId{};
    std::optional<QString> variantId{};
    QString name{};
    std::optional<QString> variantLabel{};
    std::optional<QString> photoUrl{};
    std::int64_t unitPriceMinor = 0;  // for a weighed line, the price of the weighed amount
    std::int64_t quantity = 1;
    bool taxExempt = false;
    std::optional<Discount> lineDiscount{};
    std::optional<std::int64_t> priceOverrideMinor{};
    std::optional<QString> note{};         // never an empty text
    std::optional<SaleMeasure> measure{};  // weighed lines
    std::optional<QString> serviceId{};
    std::optional<QString> serviceVariantId{};
    std::vector<QString> serviceExtraIds{};
    std::optional<QString> staffId{};
    std::optional<QString> staffName{};
    bool staffManual = false;  // a person chose the professional; automatic assignment leaves the line alone
    std::optional<QString> appointmentId{};
    std::optional<QString> appointmentNumber{};

    [[nodiscard]] bool isProduct() const { return productId.has_value(); }
    [[nodiscard]] bool isWeighed() const { return productId.has_value() && measure.has_value(); }
    [[nodiscard]] bool isService() const { return serviceId.has_value(); }
    [[nodiscard]] bool isFree() const { return !productId && !serviceId; }

    [[nodiscard]] TicketLine copyWith(TicketLineChanges changes) const;
    // True when another unit of that product and variant may join this line: same product, same variant (none
    // equals none), and no hand-picked professional, line discount, price override, note or measure.
    [[nodiscard]] bool mergesWith(const QString &productId, const std::optional<QString> &variantId) const;

    // All 21 keys in field order, optional values as null. Strict where a parked entry must be whole: throws
    // JsonTypeError for a "key" that is not a text, a missing or non-numeric "unit_price_minor", or an
    // optional text key holding another kind.
    [[nodiscard]] Json toJson() const;
    static TicketLine fromJson(const Json &j);

    bool operator==(const TicketLine &) const = default;
};

// The lines of a ticket, in order. A value like a list of TicketLine, but the lines themselves are shared: a ticket
// made from another shares every line it did not change, so a change costs one line and a list of pointers, and
// comparing two tickets compares only the lines that are not the same object. Reading gives const lines; changes
// go through push_back, insert, erase, replace and edit, and touch this list only.
class TicketLines {
    using Line = std::shared_ptr<const TicketLine>;
    using Rep = std::vector<Line>;

public:
    using const_iterator = DerefIterator<TicketLine, Rep::const_iterator>;
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    using value_type = TicketLine;
    using size_type = std::size_t;

    TicketLines() = default;
    TicketLines(std::initializer_list<TicketLine> lines);
    // From plain lines (a ticket read back, a test's lines).
    TicketLines(std::vector<TicketLine> lines);  // NOLINT: converts like a list

    [[nodiscard]] std::size_t size() const { return rep_ ? rep_->size() : 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }
    [[nodiscard]] const TicketLine &operator[](std::size_t i) const { return *(*rep_)[i]; }
    // Throws std::out_of_range past the end.
    [[nodiscard]] const TicketLine &at(std::size_t i) const;
    [[nodiscard]] const TicketLine &front() const { return *rep_->front(); }
    [[nodiscard]] const TicketLine &back() const { return *rep_->back(); }
    [[nodiscard]] const_iterator begin() const { return rep_ ? const_iterator(rep_->cbegin()) : const_iterator(); }
    [[nodiscard]] const_iterator end() const { return rep_ ? const_iterator(rep_->cend()) : const_iterator(); }
    [[nodiscard]] const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    [[nodiscard]] const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void push_back(TicketLine line);
    // At `index` (the end at most).
    void insert(std::size_t index, TicketLine line);
    void erase(std::size_t index);
    void replace(std::size_t index, TicketLine line);
    // Replaces the line at `index` with a copy that `change` modified; the other lines stay shared.
    template <typename Change>
    void edit(std::size_t index, Change &&change) {
        TicketLine next = (*this)[index];
        change(next);
        replace(index, std::move(next));
    }
    // Keeps the lines `keep` holds for, in order.
    template <typename Keep>
    void keepIf(Keep &&keep) {
        if (empty()) return;
        Rep &rep = own_();
        std::erase_if(rep, [&](const Line &line) { return !keep(*line); });
    }

    // Whether line `i` of both lists is the very same object (an unchanged line of a ticket made from the other).
    [[nodiscard]] bool sameLine(std::size_t i, const TicketLines &other) const;
    [[nodiscard]] std::vector<TicketLine> toVector() const;

    friend bool operator==(const TicketLines &a, const TicketLines &b);

private:
    // The list for changing: this value's own (copied first when another value shares it).
    Rep &own_();

    std::shared_ptr<Rep> rep_;
};

// The undo record of the last removed line.
struct RemovedLine {
    TicketLine line;
    std::int64_t index = 0;  // its position before removal

    bool operator==(const RemovedLine &) const = default;
};

// A professional credited on the ticket, as its lines name them.
struct StaffRef {
    QString id;
    QString name;

    bool operator==(const StaffRef &) const = default;
};

struct TicketState;

// What TicketState::copyWith changes; same rule as TicketLineChanges. lines, deposits, saleId and approvals have
// no clear flag. Giving a ticketDiscount without a reason keeps the reason already stored.
struct TicketStateChanges {
    std::optional<TicketLines> lines{};
    std::optional<Discount> ticketDiscount{};
    std::optional<QString> ticketDiscountReason{};
    std::optional<QString> couponCode{};
    std::optional<PosCustomer> customer{};
    std::optional<QString> loyaltyCardToken{};
    std::optional<QString> staffId{};
    std::optional<QString> staffName{};
    std::optional<std::vector<AppointmentDeposit>> deposits{};
    std::optional<QString> saleId{};
    std::optional<RemovedLine> removed{};
    std::optional<std::map<QString, Approval>> approvals{};
    bool clearStaff = false;           // staffId and staffName
    bool clearTicketDiscount = false;  // ticketDiscount and ticketDiscountReason
    bool clearCoupon = false;
    bool clearCustomer = false;
    bool clearLoyalty = false;
    bool clearRemoved = false;
};

// The open sale.
struct TicketState {
    TicketLines lines{};  // the order shown and sent
    std::optional<Discount> ticketDiscount{};
    std::optional<QString> ticketDiscountReason{};
    std::optional<QString> couponCode{};  // never an empty text
    std::optional<PosCustomer> customer{};
    std::optional<QString> loyaltyCardToken{};
    std::optional<QString> staffId{};  // the ticket's professional (seller or barber of the whole ticket)
    std::optional<QString> staffName{};
    std::vector<AppointmentDeposit> deposits{};  // paid ahead on appointments brought into the ticket
    std::optional<QString> saleId{};             // the client sale id, made once on demand
    // Not parked:
    std::optional<RemovedLine> removed{};
    std::map<QString, Approval> approvals{};  // by action key

    // The one empty ticket.
    [[nodiscard]] static const TicketState &empty();

    [[nodiscard]] TicketState copyWith(TicketStateChanges changes) const;

    // No lines (deposits, customer and discounts do not count).
    [[nodiscard]] bool isEmpty() const { return lines.empty(); }
    // Sum of quantities, a weighed line counting 1 whatever its quantity. A sum beyond 64 bits is refused with
    // PosTotalsError "INVALID_QUANTITY", as the totals engine refuses its own; fromJson refuses such a ticket whole.
    [[nodiscard]] std::int64_t itemCount() const;
    [[nodiscard]] bool hasServices() const;
    [[nodiscard]] std::vector<TicketLine> servicesWithoutStaff() const;
    // The distinct professionals of service lines, in order of first appearance, each with the name on that line.
    [[nodiscard]] std::vector<StaffRef> serviceStaff() const;
    // The deposits whose appointment still has a line in the ticket, in deposit order.
    [[nodiscard]] std::vector<AppointmentDeposit> activeDeposits() const;
    // Their amounts added up; beyond 64 bits refused with PosTotalsError "INVALID_AMOUNT".
    [[nodiscard]] std::int64_t depositMinor() const;

    // The parked form: the ten stored keys in order, optional values as null (approvals and undo are not stored).
    [[nodiscard]] Json toJson() const;
    // Throws JsonTypeError for a "lines" that is not a list, a line that is not an object, or a line or optional
    // text key of the wrong kind. The rebuilt ticket has no approvals and no undo record.
    static TicketState fromJson(const Json &j);

    bool operator==(const TicketState &) const = default;
};

}  // namespace ovra
