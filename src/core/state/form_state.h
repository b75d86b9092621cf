#pragma once

// The state every editing form shares: the value last read from or accepted by the server (`saved`), the value
// as the user has it now (`draft`), the errors under its fields, and whether a save is running. A form differs
// from its baseline (`dirty`) while the draft and the saved value differ.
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

#include "core/state/cells/notifier.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace ovra {

template <typename T>
struct FormState {
    T saved{};
    T draft{};
    std::map<QString, QString> errors{};  // the message under each field that has one, by the field's key
    bool busy = false;

    [[nodiscard]] bool dirty() const { return !(draft == saved); }
    [[nodiscard]] bool valid() const { return errors.empty(); }
    [[nodiscard]] QString error(const QString &field) const {
        const auto found = errors.find(field);
        return found == errors.end() ? QString() : found->second;
    }
    bool operator==(const FormState &) const = default;
};

template <typename T>
class FormNotifier : public Notifier<FormState<T>> {
public:
    using Form = FormState<T>;
    using Send = std::function<QCoro::Task<T>(T draft)>;
    using Ask = std::function<QCoro::Task<bool>()>;

    explicit FormNotifier(T saved = T{}) : Notifier<Form>(Form{.saved = saved, .draft = saved}) {}

    [[nodiscard]] const T &draft() const { return this->state().draft; }
    [[nodiscard]] const T &saved() const { return this->state().saved; }
    [[nodiscard]] bool dirty() const { return this->state().dirty(); }
    [[nodiscard]] bool busy() const { return this->state().busy; }

    // A new baseline (the server's value): the draft follows it unless the user has changed it.
    void load(T saved) {
        Form next = this->state();
        if (!next.dirty()) next.draft = saved;
        next.saved = std::move(saved);
        this->setState(std::move(next));
    }
    // The user's change; ignored while a save runs, so what is sent is what the user sees and the reply replaces
    // no edit.
    void edit(const std::function<void(T &)> &change) {
        if (busy()) return;
        Form next = this->state();
        change(next.draft);
        this->setState(std::move(next));
    }
    void setDraft(T draft) {
        edit([&draft](T &d) { d = std::move(draft); });
    }
    // Puts the draft back to the saved value and clears the field errors.
    void revert() {
        if (busy()) return;
        Form next = this->state();
        next.draft = next.saved;
        next.errors.clear();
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

    // A save would send something: not running one, a change made, no field in error.
    [[nodiscard]] bool canSave() const {
        const Form &form = this->state();
        return !form.busy && form.dirty() && form.valid();
    }

    // Sends the draft when canSave(), else does nothing; busy for the length of the request. On success the
    // server's reply becomes the baseline and the draft (the form is no longer dirty); a failure leaves the draft
    // as it was and reaches the caller (runAction), so a second press sends the same edits again.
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
        if (reply) {
            next.saved = *reply;
            next.draft = std::move(*reply);
            next.errors.clear();
        }
        this->setState(std::move(next));
        if (failure) std::rethrow_exception(failure);
    }

    // Whether the user may leave the form: at once while it holds no unsaved change, else what `ask` answers
    // (the page's "leave without saving?" question). A yes drops the draft.
    QCoro::Task<bool> confirmLeave(Ask ask) {
        if (!dirty()) co_return true;
        auto self = this->shared_from_this();
        QCoro::Task<bool> question = ask();
        const bool leave = co_await std::move(question);
        if (leave && this->mounted()) revert();
        co_return leave;
    }
};

}  // namespace ovra
