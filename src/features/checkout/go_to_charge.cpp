/*
 * Holds back the move to the charge page until the ticket's open questions are answered. Each
 * check is a coroutine that answers true to go on; it reads the current ticket, asks through
 * runAction and writes the answer straight back, so a line already given its professional is not
 * asked about again. The order matters, because the professionals chosen in the first check are in
 * the ticket state that the second one reads. The stock question comes last and opens the page
 * from its own action once confirmed.
 */
#include "features/checkout/go_to_charge.h"

#include "features/staff_pick/staff_picker.h"

#include "core/async/clock.h"
#include "core/router/router_nav.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/ticket/stock_check.h"
#include "core/ticket/ticket_controller.h"
#include "features/approval/approval.h"
#include "features/checkout/checkout_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QDebug>
#include <QWidget>

#include <algorithm>

namespace ovra {

namespace texts = checkout_texts;

namespace {

// The lookup and rememberApproval must use the same key, or a supervisor would be asked again on
// every attempt.
constexpr auto kSelfAssignKey = "pos.staff.self_assign";

// The service's own professionals first, then the others.
std::vector<Professional> staffForService(const PosService &service, const std::vector<Professional> &staff) {
    // Two passes over the same list reorder it without dropping anyone, and the order inside each
    // group stays. With staff A, B, C and a service that lists only C, the result is C, A, B.
    std::vector<Professional> out;
    for (const auto &p : staff)
        if (std::find(service.staffIds.begin(), service.staffIds.end(), p.id) != service.staffIds.end())
            out.push_back(p);
    for (const auto &p : staff)
        if (std::find(service.staffIds.begin(), service.staffIds.end(), p.id) == service.staffIds.end())
            out.push_back(p);
    return out;
}

}  // namespace

const Cell<StaffPicker> staffPickerProvider{
    QStringLiteral("staffPickerProvider"), [](Ref &) -> StaffPicker {
        return [](QWidget *screen, ScreenContext context,
                  StaffPickRequest request) -> QCoro::Task<std::optional<Professional>> {
            const StaffPickerOptions options{.title = request.title, .subtitle = request.message};
            auto picking = showStaffPicker(screen, context, request.candidates, options);
            const std::optional<StaffPick> pick = co_await picking;
            if (!pick) co_return std::nullopt;
            co_return pick->professional;
        };
    }};

QCoro::Task<bool> ensureServiceStaff(QWidget *screen, ScreenContext context) {
    const auto session = context.read(posContextProvider.notifier())->current();
    const std::vector<Professional> professionals = context.read(staffDefaultsProvider).serviceStaff();
    // There is nothing to enforce without a session or with the setting off. An empty staff list
    // also lets the sale through, since a question without candidates could not be answered.
    if (!session || !session->bootstrap.settings.requireStaffOnServices || professionals.empty()) co_return true;

    auto ticket = context.read(ticketProvider.notifier());
    // A copy, because setLineStaff changes the ticket while the loop below runs over this list.
    const std::vector<TicketLine> missing = ticket->state().servicesWithoutStaff();
    if (missing.empty()) co_return true;
    // The marks shrink as the loop goes and are published after each change. When the second of
    // three questions is dismissed, the second and third lines stay marked and the first keeps its
    // professional.
    std::set<QString> marked;
    for (const auto &line : missing) marked.insert(line.key);
    context.scope().set(missingStaffProvider, marked);

    const AppLocalizations &l10n = context.texts();
    for (const TicketLine &wanted : missing) {
        // Looked up again by key on each turn, as the ticket may have changed while the previous
        // sheet was open. A line that is gone or has a professional by now only loses its mark.
        const auto &lines = ticket->state().lines;
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const auto &l) { return l.key == wanted.key; });
        if (it == lines.end() || it->staffId) {
            marked.erase(wanted.key);
            context.scope().set(missingStaffProvider, marked);
            continue;
        }
        // The full list is the fallback when the catalog has no value, the line has no service id
        // or the catalog does not know it; otherwise the same people are only reordered.
        std::vector<Professional> candidates = professionals;
        const AsyncValue<ServicesCatalog> catalog = context.read(servicesCatalogProvider);
        if (catalog.value() && it->serviceId)
            if (auto service = catalog.value()->serviceById(*it->serviceId))
                candidates = staffForService(*service, professionals);
        const StaffPicker pick = context.read(staffPickerProvider);
        StaffPickRequest request{.candidates = candidates,
                                 .title = l10n.tr(texts::whoDid).arg(it->name),
                                 .message = l10n.tr(texts::whoDidMessage)};
        // Each question through runAction: none once the screen is gone, so the next one is never asked over it.
        auto asking = [pick, screen, context, request] { return pick(screen, context, request); };
        QCoro::Task<std::optional<std::optional<Professional>>> picking = runAction(screen, std::move(asking));
        // There are two layers of none: the outer one means the screen went away, the inner one
        // that no professional was picked. Either stops the way.
        const std::optional<std::optional<Professional>> picked = co_await std::move(picking);
        if (!picked || !*picked) co_return false;
        ticket->setLineStaff(wanted.key, *picked);
        marked.erase(wanted.key);
        context.scope().set(missingStaffProvider, marked);
    }
    // Asked of the ticket once more, since a service line added while a sheet was open is not in
    // the copied list. Such a line gives false here and gets its question on the next attempt.
    co_return ticket->state().servicesWithoutStaff().empty();
}

QCoro::Task<bool> ensureSelfAssignApproval(QWidget *screen, ScreenContext context) {
    const auto session = context.read(posContextProvider.notifier())->current();
    if (!session || session->isOwner) co_return true;
    auto ticket = context.read(ticketProvider.notifier());
    const std::vector<TicketLine> lines = selfAssignedLines(ticket->state(), context.read(staffDefaultsProvider));
    if (lines.empty()) co_return true;
    const auto &approvals = ticket->state().approvals;
    const auto stored = approvals.find(QString::fromLatin1(kSelfAssignKey));
    // A stored approval counts only while its expiry lies in the future; one that expires exactly
    // now is asked for again.
    if (stored != approvals.end() && stored->second.expiresAt > context.clock().now()) co_return true;

    QStringList names;
    for (const auto &line : lines) names << line.name;
    const AppLocalizations &l10n = context.texts();
    const QString saleId = ticket->ensureSaleId();
    ApprovalRequest request;
    request.info = ApprovalContext{.action = ApprovalAction::staffSelfAssign,
                                   .detail = l10n.tr(texts::forTheCashier) + names.join(QStringLiteral(", ")),
                                   .currencyCode = session->bootstrap.business.currencyCode};
    request.action = ApprovalAction::staffSelfAssign;
    request.extra = Json{{"client_sale_id", saleId.toStdString()}};
    // The approval is kept for the ticket as soon as it is given; the answer is none when the screen went away.
    auto asking = [screen, context, request, ticket]() -> QCoro::Task<bool> {
        QCoro::Task<std::optional<Approval>> approving = requestSupervisorApproval(screen, context, request);
        const std::optional<Approval> approval = co_await std::move(approving);
        if (!approval) co_return false;
        ticket->rememberApproval(QString::fromLatin1(kSelfAssignKey), *approval);
        co_return true;
    };
    QCoro::Task<std::optional<bool>> running = runAction(screen, std::move(asking));
    const std::optional<bool> approved = co_await std::move(running);
    co_return approved.value_or(false);
}

// Each step answers true only while the screen is still there (its questions go through runAction), so the next
// step may ask over it.
QCoro::Task<> goToCharge(QWidget *screen, ScreenContext context) {
    QCoro::Task<bool> staffing = ensureServiceStaff(screen, context);
    if (!co_await staffing) co_return;
    QCoro::Task<bool> approving = ensureSelfAssignApproval(screen, context);
    if (!co_await approving) co_return;
    // Declared outside the try so that a failed check leaves it empty and takes the same path as a
    // sale within stock.
    std::vector<Overstock> overstock;
    try {
        overstock = context.read(overstockProvider);
    } catch (const std::exception &e) {
        // No catalog to compare with: nothing to warn about, the sale goes on.
        qWarning().noquote() << "Stock check skipped:" << e.what();
    }
    if (overstock.empty()) {
        context.nav().push(QStringLiteral("/charge"));
        co_return;
    }
    const AppLocalizations &l10n = context.texts();
    ConfirmSheetOptions options{.body = l10n.tr(texts::overstockBody)};
    for (const auto &o : overstock)
        options.points.append(
            ConfirmPoint{.icon = QStringLiteral("warning"),
                         .text = l10n.tr(texts::overstockLine).arg(o.name).arg(o.quantity).arg(o.stock)});
    // Sold anyway: the charge opens, unless the screen went away while the question was open.
    auto going = [context]() -> QCoro::Task<> {
        context.nav().push(QStringLiteral("/charge"));
        co_return;
    };
    // The answer is not used: the navigation happens inside the action, and nothing follows it
    // here.
    QCoro::Task<bool> asking = runAction(screen, std::move(going),
                                         {.confirm = ConfirmFirst{.title = l10n.tr(texts::overstockTitle),
                                                                  .confirmLabel = l10n.tr(texts::sellAnyway),
                                                                  .cancelLabel = l10n.tr(texts::fixQuantities),
                                                                  .icon = QStringLiteral("inventory_2"),
                                                                  .sheet = std::move(options)}});
    co_await std::move(asking);
}

}  // namespace ovra
