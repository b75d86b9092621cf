/*
 * Decides who may approve a restricted action and asks for that approval. One table ties each
 * action to its wire name, permission and texts, and the lookups read from it. authorize first
 * checks the session's own permission and only then calls requestSupervisorApproval, which turns
 * the request into contexts and shows the full-screen sheet. The roster helpers narrow the list to
 * people who can approve every requested action and may preselect one, and pinProblemMessage words
 * a refused PIN.
 */
#include "features/approval/approval.h"

#include "core/api/api_error.h"
#include "core/state/session_context.h"
#include "core/ui_rules/pin_rules.h"
#include "features/approval/approval_texts.h"
#include "features/approval/supervisor_approval_sheet.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/overlay/app_sheet.h"

#include <QWidget>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace ovra {
namespace {

namespace texts = approval_texts;

struct ActionRow {
    ApprovalAction action;
    QString wire;
    QString permission;
    Text label;
    Text kind;
};

const std::array<ActionRow, 8> &rows() {
    // rowOf uses the enumerator's numeric value as the index, so each row must stand at the
    // position of its action. Reordering the rows alone, or adding an enumerator in the middle
    // without its row, would pair actions with the wrong permission.
    static const std::array<ActionRow, 8> table{{
        {ApprovalAction::discount, u"discount"_s, u"pos.discount.unlimited"_s, texts::labelDiscount,
         texts::kindDiscount},
        {ApprovalAction::priceOverride, u"price_override"_s, u"pos.price.override"_s, texts::labelPriceOverride,
         texts::kindPriceOverride},
        {ApprovalAction::voidSale, u"void"_s, u"pos.void"_s, texts::labelVoid, texts::kindVoid},
        {ApprovalAction::refund, u"refund"_s, u"pos.refund"_s, texts::labelRefund, texts::kindRefund},
        {ApprovalAction::invoice, u"invoice"_s, u"pos.invoice"_s, texts::labelInvoice, texts::kindInvoice},
        {ApprovalAction::creditOverLimit, u"credit_over_limit"_s, u"pos.credit.override"_s, texts::labelCreditOverLimit,
         texts::kindCreditOverLimit},
        {ApprovalAction::creditManage, u"credit_manage"_s, u"pos.credit.manage"_s, texts::labelCreditManage,
         texts::kindCreditManage},
        {ApprovalAction::staffSelfAssign, u"pos.staff.self_assign"_s, u"pos.staff"_s, texts::labelStaffSelfAssign,
         texts::kindStaffSelfAssign},
    }};
    return table;
}

const ActionRow &rowOf(ApprovalAction action) {
    // operator[] checks no bounds, so the action's value must be below the table's eight rows.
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

QString labelOf(ApprovalAction action, const AppLocalizations &l10n) {
    return l10n.tr(rowOf(action).label);
}
QString kindOf(ApprovalAction action, const AppLocalizations &l10n) {
    return l10n.tr(rowOf(action).kind);
}

std::vector<ApprovalContext> contextsOf(const ApprovalRequest &request) {
    // The fullest form wins: a non-empty infos hides info and action, and info hides action. An
    // empty result means nothing was named, which requestSupervisorApproval answers with no
    // approval.
    if (!request.infos.empty()) return request.infos;
    if (request.info) return {*request.info};
    if (request.action) return {ApprovalContext{.action = *request.action}};
    return {};
}

std::vector<ApprovalAction> actionsOf(const std::vector<ApprovalContext> &contexts) {
    std::vector<ApprovalAction> out;
    // Repeats are dropped and first-seen order is kept: discount, refund, discount gives discount,
    // refund.
    for (const ApprovalContext &c : contexts)
        if (std::find(out.begin(), out.end(), c.action) == out.end()) out.push_back(c.action);
    return out;
}

std::vector<QString> wiresOf(const std::vector<ApprovalAction> &actions) {
    std::vector<QString> out;
    for (ApprovalAction a : actions) out.push_back(wireOf(a));
    return out;
}

bool canAuthorize(const RosterEntry &entry, ApprovalAction action) {
    // An entry without a permission set passes for every action, while one with an empty set
    // passes for none.
    return !entry.permissions || entry.permissions->count(permissionOf(action)) > 0;
}

// One person has to cover all the actions. With an empty action list all_of is true, so the whole
// roster comes back.
std::vector<RosterEntry> approvalCandidates(const std::vector<RosterEntry> &roster,
                                            const std::vector<ApprovalAction> &actions) {
    std::vector<RosterEntry> out;
    for (const RosterEntry &entry : roster)
        if (std::all_of(actions.begin(), actions.end(), [&](ApprovalAction a) { return canAuthorize(entry, a); }))
            out.push_back(entry);
    return out;
}

std::optional<RosterEntry> preselectedSupervisor(const std::vector<RosterEntry> &candidates,
                                                 const std::optional<QString> &lastApproverId) {
    // A sole candidate is chosen even if lastApproverId names someone else; with several, the last
    // approver is chosen only if still among them.
    if (candidates.size() == 1) return candidates.front();
    if (!lastApproverId) return std::nullopt;
    for (const RosterEntry &entry : candidates)
        if (entry.id == *lastApproverId) return entry;
    return std::nullopt;
}

QString pinProblemMessage(const std::exception_ptr &error, const AppLocalizations &l10n) {
    // The sign-in's reading of a PIN failure, in the approval sheet's words. A lock's end plays no part here.
    const PinProblem problem = pinProblemFor(error, l10n, QDateTime());
    if (const auto *wrong = std::get_if<PinWrong>(&problem)) {
        if (wrong->attemptsLeft) return l10n.tr(texts::wrongPinLeft, *wrong->attemptsLeft);
        return l10n.tr(texts::wrongPin);
    }
    if (std::holds_alternative<PinLocked>(problem)) return describeError(error, l10n);
    if (const auto *other = std::get_if<PinOther>(&problem); other && other->blocking) return l10n.tr(texts::inactive);
    // Only PinOther is left at this point, so std::get can't throw.
    return std::get<PinOther>(problem).message;
}

QCoro::Task<Authorization> authorize(QWidget *screen, const ScreenContext &context, ApprovalAction action,
                                     ApprovalContext info, QString permission, std::optional<Json> extra) {
    const std::optional<PosContext> session = context.read(posContextProvider.notifier())->current();
    // With no session or an empty permission this grant is skipped and a supervisor is asked.
    if (session && !permission.isEmpty() && session->can(permission)) co_return Authorization::grantedAlone();
    // contextsOf picks info over action, so info.action is what the sheet receives; the caller
    // must keep the two equal.
    ApprovalRequest request{.action = action, .info = std::move(info), .extra = std::move(extra)};
    QCoro::Task<std::optional<Approval>> asking = requestSupervisorApproval(screen, context, std::move(request));
    const std::optional<Approval> approval = co_await std::move(asking);
    if (!approval) co_return Authorization::refused();
    co_return Authorization{true, *approval};
}

QCoro::Task<std::optional<Approval>> requestSupervisorApproval(QWidget *screen, const ScreenContext &context,
                                                               ApprovalRequest request) {
    std::vector<ApprovalContext> contexts = contextsOf(request);
    if (contexts.empty() || !screen) co_return std::nullopt;  // nothing named to authorise
    // The coroutine holds context only by reference, so the builder takes its own copy and doesn't
    // depend on the caller's object once the coroutine is suspended.
    std::function<QWidget *()> builder = [ctx = context, contexts = std::move(contexts),
                                          extra = std::move(request.extra)]() -> QWidget * {
        return new SupervisorApprovalScreen(ctx, contexts, extra);
    };
    QCoro::Task<std::optional<Approval>> sheet = showAppFullScreen<Approval>(screen, std::move(builder));
    // An empty result passes through unchanged and becomes Authorization::refused() in authorize.
    std::optional<Approval> approval = co_await std::move(sheet);
    co_return approval;
}

}  // namespace ovra
