#include "features/approval/approval.h"

#include "core/state/session_context.h"
#include "widgets/navigation/screen_context.h"

#include <QPointer>
#include <QWidget>

#include <array>

using namespace Qt::StringLiterals;

namespace ovra {
namespace {

struct ActionRow {
    ApprovalAction action;
    QString wire;
    QString permission;
};

const std::array<ActionRow, 8> &rows() {
    static const std::array<ActionRow, 8> table{{
        {ApprovalAction::discount, u"discount"_s, u"pos.discount.unlimited"_s},
        {ApprovalAction::priceOverride, u"price_override"_s, u"pos.price.override"_s},
        {ApprovalAction::voidSale, u"void"_s, u"pos.void"_s},
        {ApprovalAction::refund, u"refund"_s, u"pos.refund"_s},
        {ApprovalAction::invoice, u"invoice"_s, u"pos.invoice"_s},
        {ApprovalAction::creditOverLimit, u"credit_over_limit"_s, u"pos.credit.override"_s},
        {ApprovalAction::creditManage, u"credit_manage"_s, u"pos.credit.manage"_s},
        {ApprovalAction::staffSelfAssign, u"pos.staff.self_assign"_s, u"pos.staff"_s},
    }};
    return table;
}

const ActionRow &rowOf(ApprovalAction action) {
    return rows()[static_cast<std::size_t>(action)];
}

}  // namespace

const std::vector<ApprovalAction> &allApprovalActions() {
    static const std::vector<ApprovalAction> all = [] {
        std::vector<ApprovalAction> out;
        for (const ActionRow &row : rows()) out.push_back(row.action);
        return out;
    }();
    return all;
}

QString wireOf(ApprovalAction action) {
    return rowOf(action).wire;
}
QString permissionOf(ApprovalAction action) {
    return rowOf(action).permission;
}

std::optional<ApprovalAction> approvalActionFromWire(const QString &wire) {
    for (const ActionRow &row : rows())
        if (row.wire == wire) return row.action;
    return std::nullopt;
}

QCoro::Task<Authorization> authorize(QWidget *screen, const ScreenContext &context, ApprovalAction action,
                                     ApprovalContext info, QString permission, std::optional<Json> extra) {
    const std::optional<PosContext> session = context.read(posContextProvider.notifier())->current();
    if (session && !permission.isEmpty() && session->can(permission)) co_return Authorization::grantedAlone();
    const std::optional<Approval> approval = co_await requestSupervisorApproval(
        screen, context, ApprovalRequest{.action = action, .info = std::move(info), .extra = std::move(extra)});
    if (!approval) co_return Authorization::refused();
    co_return Authorization{true, *approval};
}

// Until the approval sheet is in, nobody can give an approval on this device: every request is refused.
QCoro::Task<std::optional<Approval>> requestSupervisorApproval(QWidget *screen, const ScreenContext &context,
                                                               ApprovalRequest request) {
    Q_UNUSED(screen);
    Q_UNUSED(context);
    Q_UNUSED(request);
    co_return std::nullopt;
}

}  // namespace ovra
