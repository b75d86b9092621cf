/*
 * Keeps the state behind the sales chart, the pay detail, the change history and the payout form,
 * and runs their server requests. Changes follow one pattern: copy the state, edit the copy, hand
 * it to setState. The requests hold the flow alive through self, set a busy flag, wait, and touch
 * the state afterwards only if the flow is still mounted. Failures are thrown on to the caller
 * once the flag is cleared. The providers at the end of each section create the flows and are
 * disposed automatically.
 */
#include "features/reports/reports_flow.h"

#include "core/api/api_error.h"
#include "core/state/parked_tickets.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/state/settings/staff_pay.h"
#include "core/state/shift_controller.h"
#include "core/state/sync_links.h"
#include "core/ui_rules/calendar_rules.h"
#include "features/reports/reports_rules.h"
#include "features/reports/reports_texts.h"
#include "features/reports/staff_pdf.h"
#include "core/state/reports/report_cells.h"
#include "l10n/app_localizations.h"

#include <QUuid>
#include <QtDebug>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;

std::optional<PosContext> reportsSession(const PosContextValue &value) {
    // Flattens two levels of optional: no value at all and a value without a session both come
    // back as nullopt.
    return value.value() ? *value.value() : std::nullopt;
}

QString reportsCurrency(const PosContextValue &value) {
    return currencyOf(reportsSession(value));
}

const StateCell<ReportsTab> reportsTabProvider{u"reportsTabProvider"_s, ReportsTab::sales};

// ---- The chart

void ChartFlow::follow(const ReportRange &range) {
    // A selected bar is an index into the bars of one range, so it is dropped when the range
    // changes. The same range again keeps it.
    if (state().range == range) return;
    setState(ChartState{.selected = std::nullopt, .range = range});
}

void ChartFlow::tap(int index) {
    ChartState next = state();
    next.selected = tapBar(next.selected, index);
    setState(next);
}

void ChartFlow::move(int step, int from, int count) {
    // Without bars the upper limit would be -1, below the lower one, and std::clamp has undefined
    // behavior for such limits.
    if (count <= 0) return;
    ChartState next = state();
    // With no bar selected the step counts from the given one. With 7 bars, 5 selected and a step
    // of 3, the sum 8 is held at 6, the last index.
    next.selected = std::clamp(next.selected.value_or(from) + step, 0, count - 1);
    setState(next);
}

const NotifierCell<ChartFlow> salesChartProvider{
    u"salesChartProvider"_s, [](Ref &) { return std::make_shared<ChartFlow>(); }, Life::AutoDispose};

// ---- The pay detail

QCoro::Task<> StaffDetailFlow::loadMore(StaffReportDetail shown) {
    // No cursor means no further page, and a page already on its way is not asked for twice.
    if (!shown.nextCursor || state().loadingMore) co_return;
    auto self = shared_from_this();
    StaffDetailState busy = state();
    busy.loadingMore = true;
    setState(busy);
    const ReportRange range = ref().read(reportRangeProvider);
    const auto api = ref().read(posApiProvider);
    std::optional<StaffReportDetail> next;
    try {
        QCoro::Task<StaffReportDetail> request =
            api->staffReportDetail(staffId_, isoDay(range.from), isoDay(range.to), shown.nextCursor);
        next = co_await std::move(request);
    } catch (...) {
        if (mounted()) {
            StaffDetailState failed = state();
            failed.loadingMore = false;
            setState(failed);
        }
        throw;
    }
    if (!mounted()) co_return;
    StaffDetailState done = state();
    // The new page is added to the detail passed in, not to the stored one. The caller has to pass
    // the detail with the pages loaded so far, or their lines would be lost here.
    done.extended = shown.withMoreLines(*next);
    done.loadingMore = false;
    setState(done);
}

void StaffDetailFlow::dropExtended() {
    StaffDetailState next = state();
    next.extended.reset();
    setState(next);
}

QCoro::Task<std::vector<QString>> StaffDetailFlow::voidPayout(Scope &scope, QString payoutId) {
    auto self = shared_from_this();
    QCoro::Task<std::vector<QString>> voiding = cancelPayout(scope, std::move(payoutId), staffId_);
    std::vector<QString> warnings = co_await std::move(voiding);
    // The extra lines were fetched before the void, so they are dropped once it succeeds. If it
    // throws, this line is not reached and they stay.
    if (mounted()) dropExtended();
    co_return warnings;
}

// Builds the PDF of the detail passed in and shares it. The session, range, clock and destination
// are read before the first wait, so a range changed meanwhile does not alter the document.
QCoro::Task<std::optional<QString>> StaffDetailFlow::share(QWidget *over, StaffReportDetail shown,
                                                           const AppLocalizations &l10n) {
    auto self = shared_from_this();
    const PosContextValue pos = ref().read(posContextProvider);
    const std::optional<PosContext> context = pos.value() ? *pos.value() : std::nullopt;
    const std::optional<BusinessInfo> business =
        context ? std::optional<BusinessInfo>(context->bootstrap.business) : std::nullopt;
    const ReportRange range = ref().read(reportRangeProvider);
    Clock *clock = ref().read(clockProvider);
    const StaffPdfDestination destination = ref().read(staffPdfDestinationProvider);
    const QString language = l10n.localeName();
    StaffDetailState busy = state();
    busy.sharing = true;
    setState(busy);
    // Success and failure both go through here, so the sharing flag does not stay set after the
    // flow's work ends.
    auto finish = [this] {
        if (!mounted()) return;
        StaffDetailState next = state();
        next.sharing = false;
        setState(next);
    };
    std::optional<QString> saved;
    try {
        QCoro::Task<std::optional<PdfLogo>> loading =
            loadPdfLogo(business ? business->logoUrl : std::optional<QString>());
        const std::optional<PdfLogo> logo = co_await std::move(loading);
        // Taken once, so the range text and the document refer to the same moment.
        const QDateTime now = clock->now();
        const QString rangeText =
            reportRangeText(l10n, range.from, range.to, range.preset == ReportPreset::yesterday, now.date());
        const QByteArray bytes = buildStaffReportPdf(business ? business->name : QString(), currencyOf(context), shown,
                                                     l10n, logo, rangeText, now);
        const QString fileName =
            staffPdfFileName(l10n.tr(reports_texts::pdfFilePrefix), shown.summary.name, range.from, range.to);
        QCoro::Task<std::optional<QString>> sharing = sharePdf(over, destination, bytes, fileName);
        saved = co_await std::move(sharing);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"Share PDF failed:"_s << e.what();
        finish();
        throw;
    }
    finish();
    co_return saved;
}

// One flow for each staff id, so the loaded pages and busy flags of two people do not mix.
const Family<QString, NotifierCell<StaffDetailFlow>> staffDetailFlowProvider{
    u"staffDetailFlowProvider"_s,
    [](Ref &, const QString &staffId) { return std::make_shared<StaffDetailFlow>(staffId); }, Life::AutoDispose};

// ---- The change history

QCoro::Task<> StaffAuditFlow::load(bool more) {
    auto self = shared_from_this();
    StaffAuditState start = state();
    start.loading = true;
    start.error = nullptr;
    setState(start);
    const auto api = ref().read(posApiProvider);
    const std::optional<QString> cursor = more ? state().cursor : std::nullopt;
    // An empty id sends the request without a staff member.
    const std::optional<QString> staffId = staffId_.isEmpty() ? std::nullopt : std::optional<QString>(staffId_);
    std::optional<StaffAuditPage> page;
    try {
        QCoro::Task<StaffAuditPage> request = api->staffAudit(cursor, staffId);
        page = co_await std::move(request);
    } catch (...) {
        if (mounted()) {
            StaffAuditState failed = state();
            // The error is kept in the state for the screen and also thrown on to the caller; the
            // next load clears it.
            failed.error = std::current_exception();
            failed.loading = false;
            setState(failed);
        }
        throw;
    }
    if (!mounted()) co_return;
    StaffAuditState done = state();
    // With 20 entries held and 20 arriving, more gives 40, while a fresh load gives 20.
    if (!more) done.entries.clear();
    done.entries.insert(done.entries.end(), page->items.begin(), page->items.end());
    // An empty cursor counts as none, so it is not sent back as a position.
    done.cursor = page->nextCursor && !page->nextCursor->isEmpty() ? page->nextCursor : std::nullopt;
    done.loading = false;
    setState(done);
}

const Family<QString, NotifierCell<StaffAuditFlow>> staffAuditProvider{
    u"staffAuditProvider"_s, [](Ref &, const QString &staffId) { return std::make_shared<StaffAuditFlow>(staffId); },
    Life::AutoDispose};

// ---- The payout form

PayoutFormFlow::PayoutFormFlow() : Notifier(PayoutFormState{}) {
    PayoutFormState first = state();
    first.payoutId = write_.key();
    setState(first);
}

void PayoutFormFlow::begin(std::int64_t pendingMinor) {
    PayoutFormState next = state();
    next.amountText = payoutStartText(pendingMinor);
    setState(next);
}

void PayoutFormFlow::setAmount(const QString &text) {
    // After an unknown outcome a retry reads the amount and note from the state, so they must
    // remain those of the payout already sent.
    if (state().unknown) return;
    PayoutFormState next = state();
    next.amountText = text;
    setState(next);
}

void PayoutFormFlow::setNote(const QString &text) {
    if (state().unknown) return;
    PayoutFormState next = state();
    next.note = text.left(200);
    setState(next);
}

void PayoutFormFlow::choose(PayoutMethod method) {
    if (state().saving || state().unknown) return;
    PayoutFormState next = state();
    next.chosen = method;
    setState(next);
}

// Sends the payout and returns its record, turning the other outcomes into exceptions. The form is
// checked again here because the shift may have changed since the button was enabled.
QCoro::Task<StaffPayout> PayoutFormFlow::save(Scope &scope, std::int64_t pendingMinor, PayoutMethod method,
                                              ReportRange range, QString staffId) {
    auto self = shared_from_this();
    const bool shiftOpen = ref().read(shiftProvider).has_value();
    const PayoutCheck check = checkPayout(state().amountText, state().note, pendingMinor, method, shiftOpen);
    if (state().saving || !check.canSave()) throw StateError("The payout form cannot be saved as it stands");
    const std::int64_t amountMinor = check.amountMinor;
    PayoutFormState busy = state();
    busy.saving = true;
    setState(busy);
    const QString note = state().note;
    QCoro::Task<WriteOutcome<StaffPayout>> sending =
        recordPayout(scope, write_, amountMinor, method, note, range, staffId);
    const WriteOutcome<StaffPayout> outcome = co_await std::move(sending);
    const auto *done = std::get_if<WriteDone<StaffPayout>>(&outcome);
    if (mounted()) {
        PayoutFormState next = state();
        next.saving = done != nullptr;  // saving stays set while the form closes
        // With saving cleared and unknown set, the inputs stay locked but save can run again.
        next.unknown = std::holds_alternative<WriteUnknown>(outcome);
        // Copied again after the send, so the state shows the key write_ holds now.
        next.payoutId = write_.key();
        setState(next);
    }
    if (done && done->record) co_return *done->record;
    // The form recognizes this error by its code and shows no separate failure message for it.
    if (const auto *unknown = std::get_if<WriteUnknown>(&outcome)) throw unknownOutcomeError(*unknown);
    if (const auto *asked = std::get_if<WriteNeedsApproval>(&outcome)) throw asked->error;
    if (const auto *refused = std::get_if<WriteRefused>(&outcome)) std::rethrow_exception(refused->error);
    throw ApiException(u"UNKNOWN"_s, u"The payout was recorded without a record."_s, 0);
}

const NotifierCell<PayoutFormFlow> payoutFormProvider{
    u"payoutFormProvider"_s, [](Ref &) { return std::make_shared<PayoutFormFlow>(); }, Life::AutoDispose};

}  // namespace ovra
