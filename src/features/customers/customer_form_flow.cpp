/*
 * Holds the state of one customer form and carries out its save. open() fills the state, the
 * setters change the draft through one gate, and save() sends a copy of that draft as an edit or
 * as a keyed create followed by an edit for the e-mail and note. Each way out of save() either
 * returns an outcome or leaves an error or the unknown mark in the state. After a wait, mounted()
 * is checked before the state is touched again.
 */
#include "features/customers/customer_form_flow.h"

#include "core/api/api_error.h"
#include "core/data/pos_repository.h"
#include "core/state/providers.h"
#include "features/customers/customers_texts.h"
#include "l10n/app_localizations.h"

#include <QUuid>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = customers_texts;

// Must run before save(), which calls texts_. Saved and draft start equal, so the form opens with
// no changes, and the fresh state also drops any error, created id or unknown mark.
void CustomerFormFlow::open(std::optional<Customer> existing, std::function<const AppLocalizations &()> texts) {
    existing_ = std::move(existing);
    texts_ = std::move(texts);
    const CustomerFormDraft opened = customerFormDraftOf(existing_);
    setState(CustomerFormState{.saved = opened, .draft = opened});
}

// A new form can be sent even when untouched, so save() gets to answer with the validation line.
// Once the create has succeeded but its follow-up has not, the form counts as an edit and needs a
// difference from the saved value.
bool CustomerFormFlow::canSend() const {
    if (!existing_ && !extra().createdId) return true;
    return FormNotifier::dirty();
}

// The kit's edit refuses every change while the outcome is unknown or a save runs; this form frees the e-mail and
// note while the outcome is unknown and keeps what is typed during a save (the save never replaces the draft), so it
// writes the draft itself.
void CustomerFormFlow::edited_(const std::function<void(CustomerFormDraft &)> &change) {
    // The change is tried on a copy. An equal draft returns before setState, so setting a field to
    // the text it already has neither clears the error nor causes a redraw.
    CustomerFormState next = state();
    change(next.draft);
    if (next.draft == state().draft) return;
    // While the create's outcome is unknown, what it sent stays as sent (the e-mail and note go later, apart).
    if (state().unknown && (next.draft.name != state().draft.name || next.draft.phone != state().draft.phone ||
                            next.draft.taxId != state().draft.taxId))
        return;
    next.extra.error.reset();
    setState(std::move(next));
}

void CustomerFormFlow::setName(const QString &text) {
    edited_([&text](CustomerFormDraft &d) { d.name = text; });
}
void CustomerFormFlow::setEmail(const QString &text) {
    edited_([&text](CustomerFormDraft &d) { d.email = text; });
}
void CustomerFormFlow::setNote(const QString &text) {
    edited_([&text](CustomerFormDraft &d) { d.note = text; });
}
void CustomerFormFlow::setDigits(const QString &digits) {
    // The pad's mode picks the field. The other number keeps its digits, so switching modes loses
    // neither.
    const bool tax = extra().taxIdMode;
    edited_([&digits, tax](CustomerFormDraft &d) { (tax ? d.taxId : d.phone) = digits; });
}
void CustomerFormFlow::setTaxIdMode(bool taxIdMode) {
    editExtra([taxIdMode](CustomerFormExtra &x) { x.taxIdMode = taxIdMode; });
}

// Ends the busy state. Without an error it leaves the line as it is, which is empty after a save
// that cleared it at its start.
void CustomerFormFlow::finish_(std::optional<QString> error) {
    CustomerFormState next = state();
    next.busy = false;
    if (error) next.extra.error = std::move(error);
    setState(std::move(next));
}

QCoro::Task<CustomerSaveOutcome> CustomerFormFlow::save() {
    if (busy() || !canSend()) co_return CustomerSaveOutcome{};
    const AppLocalizations &l10n = texts_();
    // A copy, because typing goes on during the save: the requests and the later baseline use what
    // was on the form when Save was pressed.
    const CustomerFormDraft draft = state().draft;
    if (auto problem = validateCustomerForm(l10n, draft)) {
        finish_(std::move(problem));
        co_return CustomerSaveOutcome{};
    }
    // Keeps this object alive across the waits, since the provider may drop it when the form
    // closes while a request is still running.
    auto self = shared_from_this();
    const auto api = ref().read(posApiProvider);
    const std::optional<QString> created = extra().createdId;
    const CustomerFormDraft baseline = saved();
    {
        CustomerFormState next = state();
        next.busy = true;
        next.extra.error.reset();
        setState(std::move(next));
    }
    try {
        // Also taken on a retry after a failed follow-up. The request is then an update, but the
        // outcome still says created, because the customer is new to whoever opened the form.
        if (existing_ || created) {
            // An edit, or the keys a create could not send: only what differs from the server's record.
            const QString id = existing_ ? existing_->row.id : *created;
            const CustomerChanges changes = customerFormChanges(baseline, draft);
            QCoro::Task<Customer> updating = api->updateCustomer(id, changes);
            const Customer reply = co_await std::move(updating);
            if (!mounted()) co_return CustomerSaveOutcome{};
            finish_(std::nullopt);
            co_return CustomerFormResult{
                .customerId = created ? *created : reply.row.id,
                .outcome = created ? CustomerFormOutcome::created : CustomerFormOutcome::updated};
        }
        const NewCustomer request = newCustomerRequest(write_.key(), draft);
        // The id is left out of the inputs because it is the write's own key. The write hands that
        // key to the function below, which puts it into the request.
        Json inputs = request.toJson();
        inputs.erase("id");
        KeyedWrite<PosCustomer>::Write creating = [api, request](QString key) {
            NewCustomer keyed = request;
            keyed.id = std::move(key);
            return api->createCustomer(std::move(keyed));
        };
        QCoro::Task<WriteOutcome<PosCustomer>> sending = write_.send(std::move(inputs), std::move(creating));
        const WriteOutcome<PosCustomer> outcome = co_await std::move(sending);
        if (!mounted()) co_return CustomerSaveOutcome{};
        // The answer is lost, so the key is kept and createdId stays unset. canSend() therefore
        // remains true, and the next save goes through the create again.
        if (std::holds_alternative<WriteUnknown>(outcome)) {
            CustomerFormState next = state();
            next.unknown = true;  // the form's notice says the customer may already be recorded
            next.busy = false;
            setState(std::move(next));
            co_return CustomerSaveOutcome{};
        }
        // busy stays set here because the rethrown error lands in the handlers at the end, which
        // clear it.
        if (const auto *refused = std::get_if<WriteRefused>(&outcome)) {
            CustomerFormState next = state();
            next.unknown = false;  // nothing was made: the name, phone and tax id are free again
            setState(std::move(next));
            std::rethrow_exception(refused->error);
        }
        // This form has no approval step: the pending approval is dropped and its error goes to
        // the same handlers as a refusal.
        if (const auto *asked = std::get_if<WriteNeedsApproval>(&outcome)) {
            write_.cancelApproval();
            throw asked->error;
        }
        const auto &done = std::get<WriteDone<PosCustomer>>(outcome);
        PosCustomer customer;
        if (done.record) {
            customer = *done.record;
        } else {
            // Recorded by an earlier send whose answer was lost: the customer is the one under this id.
            QCoro::Task<Customer> reading = api->customer(write_.key());
            const Customer kept = co_await std::move(reading);
            if (!mounted()) co_return CustomerSaveOutcome{};
            customer =
                PosCustomer{.id = kept.row.id, .name = kept.row.name, .phone = kept.row.phone, .taxId = kept.row.taxId};
        }
        {
            // Cleared before the follow-up, so the name, phone and tax id can be edited while it
            // runs. Such edits differ from the sent draft and count as changes if the follow-up
            // fails.
            CustomerFormState next = state();
            next.unknown = false;
            setState(std::move(next));
        }
        // Blank texts count as absent: an empty e-mail with the note " VIP " sends just the note
        // "VIP", and two blank fields send no second request.
        CustomerChanges rest;
        if (!draft.email.trimmed().isEmpty()) rest.email = draft.email.trimmed();
        if (!draft.note.trimmed().isEmpty()) rest.note = draft.note.trimmed();
        if (!rest.empty()) {
            try {
                QCoro::Task<Customer> following = api->updateCustomer(customer.id, rest);
                co_await std::move(following);
            } catch (const ApiException &error) {
                if (!mounted()) co_return CustomerSaveOutcome{};
                // The customer exists from here on: the form becomes an edit of them whose only changes are the
                // keys that did not arrive, and says so.
                CustomerFormState next = state();
                // The baseline holds what the create recorded, without e-mail and note. The next
                // save compares the draft with it and so finds those keys as changes.
                next.saved =
                    CustomerFormDraft{.name = draft.name.trimmed(), .phone = draft.phone, .taxId = draft.taxId};
                next.extra.createdId = customer.id;
                next.busy = false;
                next.extra.error = texts_().tr(texts::followUpFailed).arg(describeError(error, texts_()));
                setState(std::move(next));
                co_return CustomerSaveOutcome{};
            }
        }
        if (!mounted()) co_return CustomerSaveOutcome{};
        finish_(std::nullopt);
        co_return CustomerFormResult{.customerId = customer.id, .outcome = CustomerFormOutcome::created};
    } catch (const ApiException &error) {
        if (!mounted()) co_return CustomerSaveOutcome{};
        const AppLocalizations &now = texts_();
        const Json existing = error.detail("customer");
        // Not shown as an error: the customer named in the server's answer becomes the outcome,
        // and the caller decides whether to open them.
        if (error.code() == u"CUSTOMER_EXISTS" && existing.is_object()) {
            finish_(std::nullopt);
            co_return PosCustomer::fromJson(existing);
        }
        const Json field = error.detail("field");
        // The pad switches to the refused number, so the message stands beside the digits it
        // speaks of.
        if (error.code() == u"INVALID_REQUEST" && field.is_string() &&
            (field.get<std::string>() == "phone" || field.get<std::string>() == "tax_id")) {
            const bool tax = field.get<std::string>() == "tax_id";
            CustomerFormState next = state();
            next.extra.taxIdMode = tax;
            next.busy = false;
            next.extra.error = now.tr(tax ? texts::taxIdDigits : texts::phoneDigits);
            setState(std::move(next));
            co_return CustomerSaveOutcome{};
        }
        finish_(describeError(error, now));
        co_return CustomerSaveOutcome{};
    } catch (...) {
        // Other exceptions are for the caller to report; here they just end the busy state so that
        // the form can be used again.
        if (mounted()) finish_(std::nullopt);
        throw;
    }
}

const Family<QString, NotifierCell<CustomerFormFlow>> customerFormFlowProvider{
    u"customerFormFlowProvider"_s, [](Ref &, const QString &) { return std::make_shared<CustomerFormFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
