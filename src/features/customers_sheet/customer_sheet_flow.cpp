/*
 * Holds the state behind the customer search and the new-customer form, and turns edits into
 * requests made through the hooks the sheet hands in. A text edit goes through edited_, which
 * waits out a pause and then runs search; the answer comes back as a new state. The form collects
 * its fields the same way, and save checks them, sends them and records the refusal if there is
 * one. Both flows copy the state, change the copy and pass it to their own setState, which drops
 * it once close was called. Hooks must be in place before a request starts.
 */
#include "features/customers_sheet/customer_sheet_flow.h"

#include "core/api/api_error.h"
#include "core/async/failure_as.h"
#include "core/async/detach.h"
#include "core/state/checkout/keyed_write.h"
#include "core/ticket/ticket_controller.h"
#include "core/ui_rules/phone_keys.h"
#include "features/customers_sheet/customer_sheet_texts.h"
#include "l10n/app_localizations.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace ovra {
namespace texts = customer_sheet_texts;

namespace {
// Keeps only the ASCII digits, so "809-555-0101" becomes "8095550101", and digits of other scripts
// are dropped too.
QString digitsOf(const QString &text) {
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') out.append(c);
    return out;
}
}  // namespace

CustomerSearchFlow::CustomerSearchFlow(Hooks hooks) : hooks_(std::move(hooks)) {}

void CustomerSearchFlow::setState(CustomerSearchState next) {
    if (closed_) return;
    Notifier::setState(std::move(next));
}

QString CustomerSearchFlow::text() const {
    return state().mode == CustomerSearchMode::name ? state().nameText.trimmed() : state().numberText;
}

bool CustomerSearchFlow::offersNumberSearch() const {
    const QString name = state().nameText.trimmed();
    return state().mode == CustomerSearchMode::name && !name.isEmpty() && name.front() >= u'0' && name.front() <= u'9';
}

// Each edit cancels the pending pause, so a burst of typing ends in one search. The new text is
// stored first because text() reads it back from the state. From two characters on, the old
// results stay up until the answer comes; below two, results, error and loading are cleared at
// once, since no search will follow to replace them. A name of "a " trims to one character and
// counts as too short.
void CustomerSearchFlow::edited_(CustomerSearchState next) {
    timer_.cancel();
    setState(std::move(next));
    if (text().size() >= 2) {
        if (hooks_.clock)
            timer_ = hooks_.clock->singleShot(std::chrono::milliseconds(kDebounceMs), nullptr, [this] {
                if (!closed_) ::ovra::detach(search(), u"Customer search"_s);
            });
    } else {
        CustomerSearchState cleared = state();
        cleared.results.clear();
        cleared.error.reset();
        cleared.loading = false;
        setState(std::move(cleared));
    }
}

void CustomerSearchFlow::setNameText(const QString &text) {
    if (closed_ || text == state().nameText) return;
    CustomerSearchState next = state();
    next.nameText = text;
    edited_(std::move(next));
}

void CustomerSearchFlow::setNumberText(const QString &digits) {
    if (closed_ || digits == state().numberText) return;
    CustomerSearchState next = state();
    next.numberText = digits;
    edited_(std::move(next));
}

// The results of the other mode are dropped at once instead of after the pause. Going to number
// search takes over the carried digits, which may trigger a search by themselves; going back to
// names starts empty.
void CustomerSearchFlow::setMode(CustomerSearchMode mode, const QString &carry) {
    if (closed_ || mode == state().mode) return;
    timer_.cancel();
    CustomerSearchState next = state();
    next.mode = mode;
    next.results.clear();
    next.error.reset();
    if (mode == CustomerSearchMode::number)
        next.numberText = carry;
    else
        next.nameText.clear();
    edited_(std::move(next));
}

void CustomerSearchFlow::switchToNumber() {
    setMode(CustomerSearchMode::number, digitsOf(state().nameText));
}

void CustomerSearchFlow::setCreating(bool creating) {
    CustomerSearchState next = state();
    next.creating = creating;
    setState(std::move(next));
}

QCoro::Task<> CustomerSearchFlow::search() {
    // Keeps the flow alive while the request is awaited, even if the sheet lets go of it.
    auto self = shared_from_this();
    const QString text = this->text();
    if (closed_ || text.size() < 2) co_return;
    CustomerSearchState next = state();
    next.loading = true;
    next.error.reset();
    setState(std::move(next));
    std::vector<PosCustomer> found;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::vector<PosCustomer>> request = hooks_.search(text);
        found = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (closed_) co_return;
    // An answer, or a refusal, for a text no longer typed is dropped: what is shown always belongs to the text.
    const bool current = this->text() == text;
    // The state is read again, since edits may have landed during the wait and the copy made
    // before it would undo them. For an outdated text it goes back unchanged, so loading stays as
    // the newer edit left it.
    next = state();
    if (current) {
        next.loading = false;
        if (!failure) {
            next.results = std::move(found);
        } else if (const auto *api = failureAs<ApiException>(failure)) {
            next.error = describeError(*api, hooks_.texts());
        } else {
            // Loading is cleared before the failure moves on, or the sheet would keep showing a
            // search that has ended.
            setState(std::move(next));
            std::rethrow_exception(failure);
        }
    }
    setState(std::move(next));
}

void CustomerSearchFlow::close() {
    closed_ = true;
    timer_.cancel();
}

// ---- New customer ----

NewCustomerFlow::NewCustomerFlow() : id_(newClientId()) {}

NewCustomerFlow::NewCustomerFlow(const QString &prefill, Hooks hooks) : NewCustomerFlow() {
    open(prefill, std::move(hooks));
}

void NewCustomerFlow::open(const QString &prefill, Hooks hooks) {
    hooks_ = std::move(hooks);
    const QString name = prefill.trimmed();
    NewCustomerState next = state();
    // A search for "809555" leaves the name empty, while " Ana " starts the form with "Ana".
    if (!name.isEmpty() && !(name.front() >= u'0' && name.front() <= u'9')) next.name = name;
    setState(std::move(next));
}

void NewCustomerFlow::setState(NewCustomerState next) {
    if (closed_) return;
    Notifier::setState(std::move(next));
}

void NewCustomerFlow::setName(const QString &name) {
    if (state().unknown) return;
    NewCustomerState next = state();
    next.name = name;
    setState(std::move(next));
}

// Writes to the phone or the tax id, whichever mode is on. The other keeps its digits, and save
// sends both when both are filled. While the last create's outcome is unknown the edit is ignored.
void NewCustomerFlow::setDigits(const QString &digits) {
    if (state().unknown) return;
    NewCustomerState next = state();
    (next.taxIdMode ? next.taxIdDigits : next.phoneDigits) = digitsOf(digits);
    setState(std::move(next));
}

void NewCustomerFlow::setTaxIdMode(bool taxId) {
    NewCustomerState next = state();
    next.taxIdMode = taxId;
    setState(std::move(next));
}

// A second call during a running save returns none, so one press makes one request. The phone may
// be left out, but nine digits are refused here without asking the server. The body carries the id
// made with the form, which stays the same through refusals and retries.
QCoro::Task<std::optional<PosCustomer>> NewCustomerFlow::save() {
    auto self = shared_from_this();
    if (state().saving) co_return std::nullopt;
    const AppLocalizations &l10n = hooks_.texts();
    const QString name = state().name.trimmed();
    NewCustomerState next = state();
    if (name.isEmpty()) {
        next.error = l10n.tr(texts::nameMissing);
        setState(std::move(next));
        co_return std::nullopt;
    }
    if (!state().phoneDigits.isEmpty() && state().phoneDigits.size() != 10) {
        next.error = l10n.tr(texts::phoneIncomplete);
        setState(std::move(next));
        co_return std::nullopt;
    }
    next.saving = true;
    next.error.reset();
    next.existing.reset();
    setState(std::move(next));
    NewCustomer body{.id = id_, .name = name};
    if (!state().phoneDigits.isEmpty()) body.phone = formatPhone(state().phoneDigits);
    if (!state().taxIdDigits.isEmpty()) body.taxId = state().taxIdDigits;
    std::optional<PosCustomer> made;
    std::exception_ptr failure;
    try {
        QCoro::Task<PosCustomer> request = hooks_.create(std::move(body));
        made = co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // The form was closed during the wait: the state is left alone, but a customer that was made
    // still reaches the caller.
    if (closed_) co_return made;
    next = state();
    next.saving = false;
    if (failure) {
        const auto *api = failureAs<ApiException>(failure);
        if (!api) {
            setState(std::move(next));
            std::rethrow_exception(failure);
        }
        if (api->code() == u"CUSTOMER_EXISTS"_s && api->detail("customer").is_object())
            next.existing = PosCustomer::fromJson(api->detail("customer"));
        // While this is set, setName and setDigits do nothing, so a retry repeats the same name
        // and digits under the same id. A success or a different refusal from the server opens the
        // fields again.
        next.unknown = api->code() == QLatin1String(kWriteOutcomeUnknown);
        next.error = describeError(*api, l10n);
    } else {
        next.unknown = false;
    }
    setState(std::move(next));
    co_return made;
}

const Family<QString, NotifierCell<CustomerSearchFlow>> customerSearchFlowProvider{
    u"customerSearchFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<CustomerSearchFlow>(); },
    Life::AutoDispose};

const Family<QString, NotifierCell<NewCustomerFlow>> newCustomerFlowProvider{
    u"newCustomerFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<NewCustomerFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
