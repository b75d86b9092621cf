#pragma once

// Supervisor approval: the protected actions of the register and the two calls every feature uses to get a
// supervisor's consent on this device. `authorize` lets the signed-in person act alone when they hold the
// right; otherwise both open the approval sheet above `screen` and give what the server granted.
//
//   const Authorization auth = co_await authorize(this, context_, ApprovalAction::priceOverride,
//                                                 ApprovalDetails::priceChange(...), u"pos.price.override"_s);
//   if (!auth.granted) co_return;
//   ticket->addApproval(auth.approval);   // none when the person held the right

#include "core/models/json_fwd.h"
#include "core/models/sale.h"
#include "core/models/staff.h"

#include <QString>
#include <qcorotask.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

class QWidget;

namespace ovra {

class AppLocalizations;
class ScreenContext;
struct Discount;

// In this order; `wire` is the action's name on the wire and the key the ticket keeps its approval under,
// `permission` the right a supervisor needs to authorise it.
enum class ApprovalAction {
    discount,
    priceOverride,
    voidSale,
    refund,
    invoice,
    creditOverLimit,
    creditManage,
    staffSelfAssign,
};

[[nodiscard]] const std::vector<ApprovalAction> &allApprovalActions();
[[nodiscard]] QString wireOf(ApprovalAction action);
[[nodiscard]] QString permissionOf(ApprovalAction action);
// The first action whose wire name equals `wire`; none for a name the register does not know.
[[nodiscard]] std::optional<ApprovalAction> approvalActionFromWire(const QString &wire);

// The sentence shown when a request carries no detail ("A discount above your limit"), and the short caption
// above it ("Discount").
[[nodiscard]] QString labelOf(ApprovalAction action, const AppLocalizations &l10n);
[[nodiscard]] QString kindOf(ApprovalAction action, const AppLocalizations &l10n);

// What one request is about.
struct ApprovalContext {
    ApprovalAction action = ApprovalAction::discount;
    std::optional<QString> detail{};  // the concrete case; the action's label when absent
    std::optional<std::int64_t> totalMinor{};
    QString currencyCode = QStringLiteral("DOP");
    bool operator==(const ApprovalContext &) const = default;
};

// How each concrete case reads on the supervisor sheet: one function per case, so the same case always gives the
// same action, sentence and amount wherever it is asked for.
//
//   const auto info = ApprovalDetails::price(l10n, u"DOP"_s, line.unitPriceMinor, line.name, typedMinor);
//   co_await requestSupervisorApproval(this, context_, {.info = info});
namespace ApprovalDetails {

// Void, return or tax-credit invoice of a sale; `code` is its local code when it has one, else the server's.
[[nodiscard]] ApprovalContext sale(const AppLocalizations &l10n, ApprovalAction action, const QString &currencyCode,
                                   const QString &code, std::optional<std::int64_t> totalMinor = std::nullopt);
// A changed unit price; the current-price sentence when there is no new price or it equals the current one.
[[nodiscard]] ApprovalContext price(const AppLocalizations &l10n, const QString &currencyCode,
                                    std::int64_t currentMinor, const QString &itemName,
                                    std::optional<std::int64_t> newMinor = std::nullopt);
// A discount on `baseMinor`; the percent is the typed one. A discount its base cannot take gives no detail.
[[nodiscard]] ApprovalContext discount(const AppLocalizations &l10n, std::int64_t baseMinor,
                                       const QString &currencyCode, const Discount &discount,
                                       const std::optional<QString> &subject = std::nullopt);
// Every discount of a ticket together, against its gross.
[[nodiscard]] ApprovalContext discountTotal(const AppLocalizations &l10n, const QString &currencyCode,
                                            std::int64_t discountMinor, std::int64_t grossMinor);
[[nodiscard]] ApprovalContext creditOverLimit(const AppLocalizations &l10n, std::int64_t availableMinor,
                                              std::int64_t creditMinor, const QString &currencyCode, bool overdue);
[[nodiscard]] ApprovalContext creditAccount(const AppLocalizations &l10n, const QString &customerName,
                                            const QString &currencyCode, std::int64_t limitMinor);
[[nodiscard]] ApprovalContext creditBlock(const AppLocalizations &l10n, bool block, const QString &customerName);

// A percentage rounded half away from zero to one decimal: "10", "12.5" (a point in both languages).
[[nodiscard]] QString percentText(double value);

}  // namespace ApprovalDetails

struct Authorization {
    bool granted = false;
    std::optional<Approval> approval{};  // none when the person held the right (or on refusal)

    static Authorization grantedAlone() { return {true, std::nullopt}; }
    static Authorization refused() { return {false, std::nullopt}; }
    bool operator==(const Authorization &) const = default;
};

struct ApprovalRequest {
    std::optional<ApprovalAction> action{};
    std::optional<ApprovalContext> info{};
    std::vector<ApprovalContext> infos{};  // several actions at once; `action` and `info` are ignored then
    std::optional<Json> extra{};           // sent to the server as the approval's context
};

// The contexts of a request: `infos` when given, else `info`, else a bare context of `action`.
[[nodiscard]] std::vector<ApprovalContext> contextsOf(const ApprovalRequest &request);
// The actions of the contexts, each once, in the order they first occur.
[[nodiscard]] std::vector<ApprovalAction> actionsOf(const std::vector<ApprovalContext> &contexts);
[[nodiscard]] std::vector<QString> wiresOf(const std::vector<ApprovalAction> &actions);

// Whether the roster entry may authorise the action: anyone the roster sent without a permission list, else
// whoever holds the action's permission.
[[nodiscard]] bool canAuthorize(const RosterEntry &entry, ApprovalAction action);
// The entries, in roster order, that may authorise every one of the actions.
[[nodiscard]] std::vector<RosterEntry> approvalCandidates(const std::vector<RosterEntry> &roster,
                                                          const std::vector<ApprovalAction> &actions);
// Who is chosen before anyone taps: the only candidate; else the one who approved last, when still a candidate.
[[nodiscard]] std::optional<RosterEntry> preselectedSupervisor(const std::vector<RosterEntry> &candidates,
                                                               const std::optional<QString> &lastApproverId);
// The refusal text of a failed approval (the sheet shows none for a lock, and its own text for FORBIDDEN).
[[nodiscard]] QString pinProblemMessage(const std::exception_ptr &error, const AppLocalizations &l10n);

// Granted at once when the signed-in person holds `permission` (an empty permission never does); otherwise
// the sheet decides.
QCoro::Task<Authorization> authorize(QWidget *screen, const ScreenContext &context, ApprovalAction action,
                                     ApprovalContext info, QString permission, std::optional<Json> extra = {});

// Opens the approval sheet; none when it was closed without an approval.
QCoro::Task<std::optional<Approval>> requestSupervisorApproval(QWidget *screen, const ScreenContext &context,
                                                               ApprovalRequest request);

}  // namespace ovra
