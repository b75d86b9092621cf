/*
 * Fetches staff earnings for the selected report period, and records or voids payouts as keyed
 * writes. Both cells watch the shared period, while the two write functions invalidate them so
 * that watching screens load the server's figures again. Recording hands its outcome back for the
 * form to act on; voiding turns anything but success into an exception.
 */
#include "core/state/settings/staff_pay.h"

#include "core/state/checkout/keyed_write.h"
#include "core/state/providers.h"
#include "core/state/reports/report_cells.h"

namespace ovra {

const AsyncCell<StaffReport> staffReportProvider{QStringLiteral("staffReportProvider"),
                                                 [](Ref &ref) -> QCoro::Task<StaffReport> {
                                                     // The watch is what ties the cell to the period: a
                                                     // new range runs this fetch again, whereas the API
                                                     // object is just read.
                                                     const ReportRange range = ref.watch(reportRangeProvider);
                                                     const auto api = ref.read(posApiProvider);
                                                     co_return co_await api->staffReport(isoDay(range.from),
                                                                                         isoDay(range.to));
                                                 },
                                                 Life::AutoDispose};

const Family<QString, AsyncCell<StaffReportDetail>> staffDetailProvider{
    QStringLiteral("staffDetailProvider"),
    [](Ref &ref, const QString &staffId) -> QCoro::Task<StaffReportDetail> {
        const ReportRange range = ref.watch(reportRangeProvider);
        const auto api = ref.read(posApiProvider);
        co_return co_await api->staffReportDetail(staffId, isoDay(range.from), isoDay(range.to), std::nullopt);
    },
    Life::AutoDispose};

Json payoutBody(std::int64_t amountMinor, const QString &id, PayoutMethod method, const QString &note,
                const ReportRange &range) {
    Json body = Json::object();
    body["id"] = id.toStdString();
    body["period_from"] = isoDay(range.from).toStdString();
    body["period_to"] = isoDay(range.to).toStdString();
    body["amount_minor"] = amountMinor;
    body["method"] = wire(method).toStdString();
    // A note of spaces alone trims to nothing, so the body then has no "note" key at all.
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty()) body["note"] = trimmed.toStdString();
    return body;
}

QCoro::Task<WriteOutcome<StaffPayout>> recordPayout(Scope &scope, KeyedWrite<StaffPayout> &write,
                                                    std::int64_t amountMinor, PayoutMethod method, QString note,
                                                    ReportRange range, QString staffId) {
    const auto api = scope.read(posApiProvider);
    // The id is left out of the inputs because the key is not known yet: `run` hands it to the
    // lambda below, which builds the full body with that key as "id". The inputs thus hold just
    // what the person entered and the period.
    Json inputs = payoutBody(amountMinor, QString(), method, note, range);
    inputs.erase("id");
    // Everything is captured by value, so a repeated send builds the same body from the same
    // amount, note and period.
    KeyedWrite<StaffPayout>::Write recording = [api, amountMinor, method, note, range, staffId](QString key) {
        return api->createPayout(staffId, payoutBody(amountMinor, key, method, note, range));
    };
    QCoro::Task<std::optional<WriteOutcome<StaffPayout>>> sending = write.run(std::move(inputs), std::move(recording));
    std::optional<WriteOutcome<StaffPayout>> outcome = co_await std::move(sending);
    // Without a question of its own to ask, `run` always ends with an outcome.
    if (std::holds_alternative<WriteDone<StaffPayout>>(*outcome) || std::holds_alternative<WriteUnknown>(*outcome)) {
        // The pending pay as the server has it now, also for the form's next opening.
        scope.invalidate(staffReportProvider);
        // Only this professional's detail is dropped. A refusal or an approval request skips both
        // invalidations, as no payout was recorded.
        scope.invalidate(staffDetailProvider(staffId));
    }
    co_return std::move(*outcome);
}

QCoro::Task<std::vector<QString>> cancelPayout(Scope &scope, QString payoutId, QString staffId) {
    const auto api = scope.read(posApiProvider);
    // A payout is voided once: its void's key follows from the payout, so any press of any opening is the same void.
    KeyedWrite<VoidedPayout> write({}, QStringLiteral("void-") + payoutId);
    // The key is passed on as given: payout "p7" is voided under "void-p7", on the first press and
    // on later ones.
    KeyedWrite<VoidedPayout>::Write voiding = [api, payoutId](QString key) {
        return api->voidPayout(payoutId, std::move(key));
    };
    QCoro::Task<WriteOutcome<VoidedPayout>> sending = write.send(Json{{"payout_id", payoutId.toStdString()}}, voiding);
    const WriteOutcome<VoidedPayout> outcome = co_await std::move(sending);
    // Whatever came of it, the report and the detail show the server's payouts.
    scope.invalidate(staffReportProvider);
    // Both invalidations must stay ahead of the branches below, since those return or throw and
    // would otherwise leave old figures on screen.
    scope.invalidate(staffDetailProvider(staffId));
    // A void can be done without a record to show for it; that counts as success with no warnings.
    if (const auto *done = std::get_if<WriteDone<VoidedPayout>>(&outcome))
        co_return done->record ? done->record->warnings : std::vector<QString>{};
    if (const auto *unknown = std::get_if<WriteUnknown>(&outcome)) throw unknownOutcomeError(*unknown);
    if (const auto *asked = std::get_if<WriteNeedsApproval>(&outcome)) throw asked->error;
    // With done, unknown and approval handled above, a refusal is what remains, so std::get finds
    // its alternative and the stored exception reaches the caller unchanged.
    std::rethrow_exception(std::get<WriteRefused>(outcome).error);
}

}  // namespace ovra
