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

#include <QString>
#include <qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace ovra {

class ScreenContext;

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

// What one request is about.
struct ApprovalContext {
    ApprovalAction action = ApprovalAction::discount;
    std::optional<QString> detail{};  // the concrete case; the action's label when absent
    std::optional<std::int64_t> totalMinor{};
    QString currencyCode = QStringLiteral("DOP");
    bool operator==(const ApprovalContext &) const = default;
};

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

// Granted at once when the signed-in person holds `permission` (an empty permission never does); otherwise
// the sheet decides.
QCoro::Task<Authorization> authorize(QWidget *screen, const ScreenContext &context, ApprovalAction action,
                                     ApprovalContext info, QString permission, std::optional<Json> extra = {});

// Opens the approval sheet; none when it was closed without an approval.
QCoro::Task<std::optional<Approval>> requestSupervisorApproval(QWidget *screen, const ScreenContext &context,
                                                               ApprovalRequest request);

}  // namespace ovra
