#pragma once

// The state every editing form shares: the value last read from or accepted by the server (`saved`), the value
// as the user has it now (`draft`), the errors under its fields, and whether a save is running (`busy`, the one
// name for it). A form differs from its baseline (`dirty`) while the draft and the saved value differ.
//
//   same:     two values are the same when `==` says so, or, for a value written more than one way ("5000.00" and
//             "5000", a trailing space), when the type's own `bool sameValue(const T &) const` says so (sameFormValue)
//   beside:   what the form's flow keeps beside the value (a pad's mode, an upload) is `extra` (FormNotifier<T, X>):
//             it is neither saved nor compared, and a save leaves it as it is
//
//   access:   without the permission the form is read only: it shows the saved value, takes no edit, saves nothing
//   reply:    the server's answer to a save is the new baseline and draft (a create's answer is the created record)
//   leave:    leaving a dirty form asks first (`confirmLeave`)
//   unknown:  a keyed save (a create under its opening's key) whose answer stayed lost after the automatic retry:
//             the server may hold the change. The draft is locked as it was sent (no edit), the page greys its
//             inputs and says so (widgets/overlay/form_lock.h), and the save button sends the same draft again under
//             the same key. A success or a refusal clears it.
//
//   struct NoteForm { QString text; bool operator==(const NoteForm &) const = default; };
//   class NoteFormFlow final : public FormNotifier<NoteForm> {
//       QCoro::Task<> save();                  // FormNotifier::save with the form's request, in the state layer
//   };
//
//   flow->edit([&](NoteForm &f) { f.text = typed; });                  // the page's intent
//   startAction(this, [flow] { return flow->save(); });                // the page's save: failures to a toast
//   QCoro::Task<bool> leaving = flow->confirmLeave(ask);               // leaving asks while dirty
//
// Plain C++: the page runs the save at its action boundary; the helper only decides and keeps the values.

#include "core/api/api_error.h"
#include "core/state/cells/notifier.h"
#include "core/state/checkout/keyed_write.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace ovra {

// Whether two values of a form say the same thing: the type's own rule (`a.sameValue(b)`) when it has one, else
// `a == b`. The rule holds equal values the same (a value is the same as itself).
template <typename T>
[[nodiscard]] bool sameFormValue(const T &a, const T &b) {
    if constexpr (requires {
                      { a.sameValue(b) } -> std::convertible_to<bool>;
                  })
        return a == b || a.sameValue(b);
    else
        return a == b;
}

// Whether a failed save left its outcome unknown: a keyed write whose answer stayed lost
// ("WRITE_OUTCOME_UNKNOWN", see keyed_write.h).
[[nodiscard]] inline bool isUnknownOutcome(const std::exception_ptr &failure) {
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.code() == QLatin1String(kWriteOutcomeUnknown);
    } catch (...) {
        return false;
    }
}

template <typename T, typename Extra = std::monostate>
struct FormState {
    T saved{};
    T draft{};
    Extra extra{};                        // what the flow keeps beside the value (see "beside")
    std::map<QString, QString> errors{};  // the message under each field that has one, by the field's key
    bool busy = false;
    bool readOnly = false;  // the user lacks the permission to change it
    bool unknown = false;   // the last save's answer was lost: it may be recorded; the draft stays as it was sent

    [[nodiscard]] bool dirty() const { return !sameFormValue(draft, saved); }
    [[nodiscard]] bool valid() const { return errors.empty(); }
    // The inputs take changes: the user may edit and no sent draft waits for its outcome.
    [[nodiscard]] bool editable() const { return !readOnly && !unknown; }
    // A save would send something: not running one, allowed, valid, and a change made (or the unknown one to
    // send again).
    [[nodiscard]] bool canSave() const { return !busy && !readOnly && valid() && (dirty() || unknown); }
    [[nodiscard]] QString error(const QString &field) const {
        const auto found = errors.find(field);
        return found == errors.end() ? QString() : found->second;
    }
    bool operator==(const FormState &) const = default;
};

template <typename T, typename Extra = std::monostate>
class FormNotifier : public Notifier<FormState<T, Extra>> {
public:
    using Form = FormState<T, Extra>;
    using Send = std::function<QCoro::Task<T>(T draft)>;
    using Ask = std::function<QCoro::Task<bool>()>;

    explicit FormNotifier(T saved = T{}) : Notifier<Form>(Form{.saved = saved, .draft = saved}) {}

    [[nodiscard]] const T &draft() const { return this->state().draft; }
    [[nodiscard]] const T &saved() const { return this->state().saved; }
    [[nodiscard]] bool dirty() const { return this->state().dirty(); }
    [[nodiscard]] bool busy() const { return this->state().busy; }
    [[nodiscard]] bool unknown() const { return this->state().unknown; }
    [[nodiscard]] bool readOnly() const { return this->state().readOnly; }
    [[nodiscard]] const Extra &extra() const { return this->state().extra; }

    // A new baseline (the server's value): the draft follows it unless the user has changed it.
    void load(T saved) {
        Form next = this->state();
        if (!next.dirty()) next.draft = saved;
        next.saved = std::move(saved);
        this->setState(std::move(next));
    }
    // The user's change; ignored while a save runs (what is sent is what the user sees and the reply replaces no
    // edit), while the form is read only, and while an unknown outcome holds the draft as it was sent.
    void edit(const std::function<void(T &)> &change) {
        if (busy() || !this->state().editable()) return;
        Form next = this->state();
        change(next.draft);
        this->setState(std::move(next));
    }
    void setDraft(T draft) {
        edit([&draft](T &d) { d = std::move(draft); });
    }
    // Puts the draft back to the saved value and clears the field errors (not while a sent draft waits for its
    // outcome).
    void revert() {
        if (busy() || unknown()) return;
        Form next = this->state();
        next.draft = next.saved;
        next.errors.clear();
        this->setState(std::move(next));
    }
    // Changes what the flow keeps beside the value (at any time: it is no edit of the value).
    void editExtra(const std::function<void(Extra &)> &change) {
        Form next = this->state();
        change(next.extra);
        this->setState(std::move(next));
    }
    // An empty message clears the field's error.
    void setFieldError(const QString &field, const QString &message) {
        Form next = this->state();
        if (message.isEmpty())
            next.errors.erase(field);
        else
            next.errors[field] = message;
        this->setState(std::move(next));
    }
    void setBusy(bool busy) {
        Form next = this->state();
        next.busy = busy;
        this->setState(std::move(next));
    }
    // The access rule: without the permission the form is read only (its draft goes back to the saved value).
    void setReadOnly(bool readOnly) {
        Form next = this->state();
        next.readOnly = readOnly;
        if (readOnly && !next.unknown) next.draft = next.saved;
        this->setState(std::move(next));
    }
    // For a flow that sends on its own: how its last keyed save ended (true: the answer stayed lost).
    void setUnknown(bool unknown) {
        Form next = this->state();
        next.unknown = unknown;
        this->setState(std::move(next));
    }

    // A save would send something: see FormState::canSave.
    [[nodiscard]] bool canSave() const { return this->state().canSave(); }

    // Sends the draft when canSave(), else does nothing; busy for the length of the request. On success the
    // server's reply becomes the baseline and the draft (the form is no longer dirty); a failure leaves the draft
    // as it was and reaches the caller (runAction), so a second press sends the same edits again. A failure that
    // leaves the outcome unknown (isUnknownOutcome) sets `unknown`; a success or any other failure clears it.
    QCoro::Task<> save(Send send) {
        if (!canSave()) co_return;
        auto self = this->shared_from_this();  // alive across the await
        const T sent = draft();
        setBusy(true);
        std::exception_ptr failure;
        std::optional<T> reply;
        try {
            QCoro::Task<T> request = send(sent);
            reply = co_await std::move(request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!this->mounted()) {
            if (failure) std::rethrow_exception(failure);
            co_return;
        }
        Form next = this->state();
        next.busy = false;
        next.unknown = isUnknownOutcome(failure);
        if (reply) {
            next.saved = *reply;
            next.draft = std::move(*reply);
            next.errors.clear();
        }
        this->setState(std::move(next));
        if (failure) std::rethrow_exception(failure);
    }

    // Whether the user may leave the form: at once while it holds no unsaved change, else what `ask` answers
    // (the page's "leave without saving?" question). A yes drops the draft. A read-only form never asks.
    QCoro::Task<bool> confirmLeave(Ask ask) {
        if (readOnly() || (!dirty() && !unknown())) co_return true;
        auto self = this->shared_from_this();
        QCoro::Task<bool> question = ask();
        const bool leave = co_await std::move(question);
        if (leave && this->mounted()) {
            setUnknown(false);
            revert();
        }
        co_return leave;
    }
};

}  // namespace ovra
