#include "features/charge/charge_submit.h"

#include "core/api/api_error.h"
#include "core/audio/pos_sounds.h"
#include "core/async/clock.h"
#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/state/customers/credit.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/state/sync_controller.h"
#include "core/state/sync_links.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/approval/approval_details.h"
#include "features/charge/charge_texts.h"
#include "features/charge/go_to_charge.h"
#include "l10n/app_localizations.h"

#include <algorithm>
#include <set>

namespace ovra {

namespace texts = charge_texts;

namespace {

QString jsonText(const Json &value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return {};
    return QString::fromStdString(value.dump());
}

std::int64_t jsonInt(const Json &value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return static_cast<std::int64_t>(value.get<double>());
    if (value.is_string()) return QString::fromStdString(value.get<std::string>()).trimmed().toLongLong();
    return 0;
}

Json member(const Json &object, const char *key) {
    return object.is_object() && object.contains(key) ? object[key] : Json(nullptr);
}

}  // namespace

ChargeIds ChargeIds::fresh() {
    return ChargeIds{.clientSaleId = newClientId(), .receiptToken = generateReceiptToken()};
}

std::vector<ApprovalAction> approvalActionsOf(const ApiException &error) {
    std::vector<Json> values;
    const Json list = error.detail("actions");
    if (list.is_array()) {
        for (const auto &v : list) values.push_back(v);
    } else {
        values.push_back(error.detail("action"));
    }
    std::vector<ApprovalAction> out;
    for (const Json &v : values) {
        if (v.is_null()) continue;
        const auto action = approvalActionFromWire(jsonText(v));
        if (action && std::find(out.begin(), out.end(), *action) == out.end()) out.push_back(*action);
    }
    if (out.empty()) out.push_back(ApprovalAction::discount);
    return out;
}

QString approvalKeyOf(const std::vector<ApprovalAction> &actions) {
    QStringList names;
    for (ApprovalAction a : actions) names << wireOf(a);
    names.sort();
    return names.join(QLatin1Char(','));
}

std::map<QString, std::int64_t> priceChangesOf(const ApiException &error) {
    std::map<QString, std::int64_t> out;
    const Json lines = error.detail("lines");
    if (!lines.is_array()) return out;
    for (const auto &line : lines) {
        if (!line.is_object()) continue;
        const Json key = member(line, "key");
        const Json price = member(line, "unit_price_minor");
        if (!key.is_string() || !price.is_number()) continue;
        out[QString::fromStdString(key.get<std::string>())] = jsonInt(price);
    }
    return out;
}

std::vector<Professional> tipStaffOf(const TicketState &ticket, const StaffDefaults &defaults) {
    std::vector<Professional> out;
    for (const StaffRef &ref : ticket.serviceStaff()) {
        if (auto known = defaults.byId(ref.id)) {
            out.push_back(*known);
        } else {
            out.push_back(Professional{.id = ref.id, .name = ref.name, .active = true, .position = 0});
        }
    }
    return out;
}

bool tipsOn(const PosSettings &settings, const TicketState &ticket) {
    return settings.tipsEnabled && !ticket.serviceStaff().empty();
}

std::vector<ApprovalContext> approvalInfosFor(ApprovalAction action, const ApiException &error,
                                              const TicketState &ticket, const PosTotals &totals,
                                              const QString &currency, const AppLocalizations &l10n) {
    const ApprovalContext plain{.action = action, .currencyCode = currency};
    switch (action) {
        case ApprovalAction::discount: {
            const std::int64_t discount = totals.lineDiscountsMinor + totals.ticketDiscountMinor;
            if (discount <= 0) return {plain};
            return {ApprovalDetails::discountTotal(l10n, currency, discount, totals.grossMinor)};
        }
        case ApprovalAction::priceOverride: {
            std::vector<ApprovalContext> out;
            const Json under = error.detail("appointments_under_total");
            if (under.is_array()) {
                for (const auto &item : under) {
                    if (!item.is_object()) continue;
                    const QString appointmentId = jsonText(member(item, "appointment_id"));
                    QString number;
                    for (const auto &line : ticket.lines) {
                        if (line.appointmentId && *line.appointmentId == appointmentId) {
                            number = line.appointmentNumber.value_or(QString());
                            break;
                        }
                    }
                    out.push_back(ApprovalContext{
                        .action = action,
                        .detail = l10n.tr(texts::appointmentUnder)
                                      .arg(number, formatMoney(jsonInt(member(item, "total_minor")), currency),
                                           formatMoney(jsonInt(member(item, "charged_minor")), currency)),
                        .currencyCode = currency});
                }
            }
            if (out.empty()) {
                for (const auto &line : ticket.lines) {
                    if (!line.priceOverrideMinor || *line.priceOverrideMinor == line.unitPriceMinor) continue;
                    out.push_back(ApprovalDetails::price(l10n, currency, line.unitPriceMinor, line.name,
                                                         line.priceOverrideMinor));
                }
            }
            if (out.empty()) out.push_back(plain);
            return out;
        }
        case ApprovalAction::creditOverLimit: {
            const Json credit = error.detail("credit_minor");
            if (!credit.is_number()) return {plain};
            const Json available = error.detail("available_minor");
            const bool overdue = jsonText(error.detail("reason")) == QLatin1String("overdue");
            return {ApprovalDetails::creditOverLimit(l10n, available.is_number() ? jsonInt(available) : 0,
                                                     jsonInt(credit), currency, overdue)};
        }
        case ApprovalAction::staffSelfAssign: {
            std::set<QString> keys;
            const Json list = error.detail("line_keys");
            if (list.is_array())
                for (const auto &k : list) keys.insert(jsonText(k));
            QStringList names;
            for (const auto &line : ticket.lines)
                if (keys.count(line.key)) names << line.name;
            if (names.isEmpty()) return {plain};
            return {ApprovalContext{.action = action,
                                    .detail = l10n.tr(texts::forTheCashier) + names.join(QStringLiteral(", ")),
                                    .currencyCode = currency}};
        }
        case ApprovalAction::voidSale:
        case ApprovalAction::refund:
        case ApprovalAction::invoice:
        case ApprovalAction::creditManage:
            break;
    }
    return {plain};
}

QCoro::Task<> runCharge(Scope &scope, const AppLocalizations &l10n, std::shared_ptr<ChargeIds> ids, ChargePlan plan,
                        ChargeChoices choices, ChargePorts ports) {
    const std::optional<PosContext> context = scope.read(posContextProvider.notifier())->current();
    if (!context) co_return;
    const QString currency = context->bootstrap.business.currencyCode;
    const TicketState startTicket = scope.read(ticketProvider);
    const PosTotals totals = scope.read(ticketTotalsProvider).totals;
    const std::vector<Professional> tipStaff = tipStaffOf(startTicket, scope.read(staffDefaultsProvider));
    auto ticketNotifier = scope.read(ticketProvider.notifier());
    auto stillShown = [&ports] { return !ports.alive || ports.alive(); };

    if (!ids->soldAt) ids->soldAt = scope.read(clockProvider)->now();

    ports.setBusy(true);
    int attempts = 0;
    int streak = 0;
    std::optional<QString> lastKey;
    std::optional<ApiException> lastRefusal;

    while (attempts < kMaxChargeAttempts) {
        const TicketState ticket = scope.read(ticketProvider);
        const auto sales = scope.read(saleServiceProvider);
        SaleSubmission submission;
        submission.approvalTokens = sales->approvalTokensFor(ticket);
        submission.clientSaleId = ids->clientSaleId;
        submission.ncfType = choices.ncf;
        submission.plan = plan;
        submission.receiptToken = ids->receiptToken;
        submission.ticket = ticket;
        if (tipsOn(context->bootstrap.settings, ticket)) {
            submission.tips = buildTips(totals.totalMinor, choices.tip, choices.tipTo, tipStaff);
            submission.splitTips = explainTips(submission.tips, tipStaff);
        }
        submission.totals = totals;
        submission.soldAt = ids->soldAt;

        std::optional<SaleOutcome> outcome;
        std::optional<ApiException> refusal;
        // A server that takes its time is said so after a few seconds, with what happens when no answer comes.
        const SlowServer slowKind = plan.hasOvraPay() ? SlowServer::qrWaits : SlowServer::saleKeptHere;
        TimerHandle slowNotice = scope.read(clockProvider)->singleShot(kSlowServerAfter, nullptr, [&ports, slowKind] {
            if (ports.serverSlow && (!ports.alive || ports.alive())) ports.serverSlow(slowKind);
        });
        QCoro::Task<SaleOutcome> submitting = sales->submit(std::move(submission));
        try {
            outcome = co_await submitting;
        } catch (const ApiException &e) {
            refusal = e;
        } catch (const std::exception &e) {
            slowNotice.cancel();
            // Not a refusal of the server (a proof that could not be stored, say): the screen must not stay busy.
            if (!stillShown()) co_return;
            if (ports.serverSlow) ports.serverSlow(SlowServer::none);
            ports.setBusy(false);
            ports.errorToast(describeError(e, l10n));
            co_return;
        }
        slowNotice.cancel();
        if (!stillShown()) co_return;
        if (ports.serverSlow) ports.serverSlow(SlowServer::none);

        if (outcome) {
            if (outcome->sale.status == SaleStatus::awaitingPayment) {
                ports.setBusy(false);
                const std::optional<QString> answer = co_await ports.openQr(*outcome);
                if (!stillShown()) co_return;
                *ids = ChargeIds::fresh();
                if (answer && *answer == QLatin1String("retry"))
                    co_await runCharge(scope, l10n, ids, plan, choices, ports);
                co_return;
            }
            if (plan.hasCredit() && startTicket.customer) invalidateCredit(scope, startTicket.customer->id);
            ticketNotifier->clear();
            if (ports.clearTransfer) ports.clearTransfer();
            detach(PosSounds::play(PosSound::charged), QStringLiteral("Charged sound"));
            ports.showDone(*outcome);
            co_return;
        }

        const ApiException &error = *refusal;
        lastRefusal = error;
        const QString code = error.code();
        if (code == QLatin1String("APPROVAL_REQUIRED") || code == QLatin1String("APPROVAL_INVALID") ||
            code == QLatin1String("POS_APPROVAL_REQUIRED")) {
            const std::vector<ApprovalAction> actions = approvalActionsOf(error);
            const QString key = approvalKeyOf(actions);
            streak = lastKey == key ? streak + 1 : 1;
            if (streak > kMaxSameApproval) {
                ports.errorToast(describeError(error, l10n));
                ports.setBusy(false);
                co_return;
            }
            std::vector<ApprovalContext> infos;
            const TicketState now = scope.read(ticketProvider);
            const PosTotals nowTotals = scope.read(ticketTotalsProvider).totals;
            for (ApprovalAction a : actions) {
                auto more = approvalInfosFor(a, error, now, nowTotals, currency, l10n);
                infos.insert(infos.end(), more.begin(), more.end());
            }
            std::optional<Json> extra;
            if (std::find(actions.begin(), actions.end(), ApprovalAction::staffSelfAssign) != actions.end())
                extra = Json{{"client_sale_id", ids->clientSaleId.toStdString()}};
            const std::optional<Approval> approval = co_await ports.askApproval(std::move(infos), std::move(extra));
            if (!stillShown()) co_return;
            if (!approval) {
                ports.setBusy(false);
                co_return;
            }
            std::vector<QString> keys = approval->actions;
            if (keys.empty())
                for (ApprovalAction a : actions) keys.push_back(wireOf(a));
            ticketNotifier->rememberApprovalFor(keys, *approval);
            lastKey = key;
            ++attempts;
            continue;
        }

        ports.setBusy(false);
        if (code == QLatin1String("PRICE_CHANGED") || code == QLatin1String("POS_SERVICE_PRICE_CHANGED")) {
            auto sync = scope.read(syncControllerProvider.notifier());
            if (code == QLatin1String("POS_SERVICE_PRICE_CHANGED"))
                detach(sync->refreshServices(true), QStringLiteral("Services refresh"));
            const auto changes = priceChangesOf(error);
            ticketNotifier->applyPriceChanges(changes);
            ports.infoToast(l10n.tr(texts::priceChanged, static_cast<int>(changes.size())));
            ports.close();
        } else if (code == QLatin1String("TOTAL_MISMATCH")) {
            ports.errorToast(describeError(error, l10n));
            detach(scope.read(syncControllerProvider.notifier())->refreshCatalog(true),
                   QStringLiteral("Catalog refresh"));
            ports.close();
        } else if (code == QLatin1String("POS_STAFF_REQUIRED")) {
            std::set<QString> keys;
            for (const auto &line : scope.read(ticketProvider).servicesWithoutStaff()) keys.insert(line.key);
            scope.set(missingStaffProvider, keys);
            ports.errorToast(describeError(error, l10n));
            ports.close();
        } else if (code == QLatin1String("POS_TIPS_DISABLED")) {
            if (ports.dropTip) ports.dropTip();
            ports.errorToast(describeError(error, l10n));
        } else if (code == QLatin1String("DISCOUNT_INVALID")) {
            ticketNotifier->setCoupon(std::nullopt);
            ports.errorToast(describeError(error, l10n));
            ports.close();
        } else {
            if (code.startsWith(QLatin1String("CREDIT_")) && startTicket.customer)
                invalidateCredit(scope, startTicket.customer->id);
            ports.errorToast(describeError(error, l10n));
        }
        co_return;
    }
    // Every round asked for another approval: the controls come back and the cashier is told why the charge
    // stopped, never a silent stop.
    if (!stillShown()) co_return;
    ports.setBusy(false);
    if (lastRefusal) ports.errorToast(describeError(*lastRefusal, l10n));
}

}  // namespace ovra
