#include "features/customers_sheet/customer_sheet_flow.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/ticket/ticket_controller.h"
#include "core/ui_rules/phone_keys.h"
#include "features/customers_sheet/customer_sheet_texts.h"
#include "l10n/app_localizations.h"

#include <chrono>

using namespace Qt::StringLiterals;

namespace ovra {
namespace texts = customer_sheet_texts;

namespace {
QString digitsOf(const QString &text) {
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') out.append(c);
    return out;
}
}  // namespace

CustomerSearchFlow::CustomerSearchFlow(Hooks hooks) : hooks_(std::move(hooks)) {}

QString CustomerSearchFlow::text() const {
    return state_.mode == CustomerSearchMode::name ? state_.nameText.trimmed() : state_.numberText;
}

bool CustomerSearchFlow::offersNumberSearch() const {
    const QString name = state_.nameText.trimmed();
    return state_.mode == CustomerSearchMode::name && !name.isEmpty() && name.front() >= u'0' && name.front() <= u'9';
}

void CustomerSearchFlow::set_(CustomerSearchState next) {
    if (next == state_) return;
    state_ = std::move(next);
    if (!closed_ && onChanged) onChanged();
}

void CustomerSearchFlow::edited_() {
    timer_.cancel();
    if (text().size() >= 2) {
        if (hooks_.clock)
            timer_ = hooks_.clock->singleShot(std::chrono::milliseconds(kDebounceMs), nullptr, [this] {
                if (!closed_) detach(search(), u"Customer search"_s);
            });
    } else {
        state_.results.clear();
        state_.error.reset();
        state_.loading = false;
    }
    if (!closed_ && onChanged) onChanged();
}

void CustomerSearchFlow::setNameText(const QString &text) {
    if (closed_ || text == state_.nameText) return;
    state_.nameText = text;
    edited_();
}

void CustomerSearchFlow::setNumberText(const QString &digits) {
    if (closed_ || digits == state_.numberText) return;
    state_.numberText = digits;
    edited_();
}

void CustomerSearchFlow::setMode(CustomerSearchMode mode, const QString &carry) {
    if (closed_ || mode == state_.mode) return;
    timer_.cancel();
    CustomerSearchState next = state_;
    next.mode = mode;
    next.results.clear();
    next.error.reset();
    if (mode == CustomerSearchMode::number)
        next.numberText = carry;
    else
        next.nameText.clear();
    state_ = std::move(next);
    edited_();
}

void CustomerSearchFlow::switchToNumber() {
    setMode(CustomerSearchMode::number, digitsOf(state_.nameText));
}

void CustomerSearchFlow::setCreating(bool creating) {
    CustomerSearchState next = state_;
    next.creating = creating;
    set_(std::move(next));
}

QCoro::Task<> CustomerSearchFlow::search() {
    auto self = shared_from_this();
    const QString text = this->text();
    if (closed_ || text.size() < 2) co_return;
    CustomerSearchState next = state_;
    next.loading = true;
    next.error.reset();
    set_(std::move(next));
    std::vector<PosCustomer> found;
    std::exception_ptr failure;
    try {
        found = co_await hooks_.search(text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (closed_) co_return;
    // An answer, or a refusal, for a text no longer typed is dropped: what is shown always belongs to the text.
    const bool current = this->text() == text;
    next = state_;
    if (current) {
        next.loading = false;
        if (!failure) {
            next.results = std::move(found);
        } else {
            try {
                std::rethrow_exception(failure);
            } catch (const ApiException &e) {
                next.error = describeError(e, hooks_.texts());
            } catch (...) {
                set_(std::move(next));
                throw;
            }
        }
    }
    set_(std::move(next));
}

void CustomerSearchFlow::close() {
    closed_ = true;
    timer_.cancel();
}

// ---- New customer ----

NewCustomerFlow::NewCustomerFlow(const QString &prefill, Hooks hooks) : hooks_(std::move(hooks)), id_(newClientId()) {
    const QString name = prefill.trimmed();
    if (!name.isEmpty() && !(name.front() >= u'0' && name.front() <= u'9')) state_.name = name;
}

void NewCustomerFlow::set_(NewCustomerState next) {
    if (next == state_) return;
    state_ = std::move(next);
    if (!closed_ && onChanged) onChanged();
}

void NewCustomerFlow::setName(const QString &name) {
    NewCustomerState next = state_;
    next.name = name;
    set_(std::move(next));
}

void NewCustomerFlow::setDigits(const QString &digits) {
    NewCustomerState next = state_;
    (next.taxIdMode ? next.taxIdDigits : next.phoneDigits) = digitsOf(digits);
    set_(std::move(next));
}

void NewCustomerFlow::setTaxIdMode(bool taxId) {
    NewCustomerState next = state_;
    next.taxIdMode = taxId;
    set_(std::move(next));
}

QCoro::Task<std::optional<PosCustomer>> NewCustomerFlow::save() {
    auto self = shared_from_this();
    if (state_.saving) co_return std::nullopt;
    const AppLocalizations &l10n = hooks_.texts();
    const QString name = state_.name.trimmed();
    NewCustomerState next = state_;
    if (name.isEmpty()) {
        next.error = l10n.tr(texts::nameMissing);
        set_(std::move(next));
        co_return std::nullopt;
    }
    if (!state_.phoneDigits.isEmpty() && state_.phoneDigits.size() != 10) {
        next.error = l10n.tr(texts::phoneIncomplete);
        set_(std::move(next));
        co_return std::nullopt;
    }
    next.saving = true;
    next.error.reset();
    next.existing.reset();
    set_(std::move(next));
    NewCustomer body{.id = id_, .name = name};
    if (!state_.phoneDigits.isEmpty()) body.phone = formatPhone(state_.phoneDigits);
    if (!state_.taxIdDigits.isEmpty()) body.taxId = state_.taxIdDigits;
    std::optional<PosCustomer> made;
    std::exception_ptr failure;
    try {
        made = co_await hooks_.create(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (closed_) co_return made;
    next = state_;
    next.saving = false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException &e) {
            if (e.code() == u"CUSTOMER_EXISTS"_s && e.detail("customer").is_object())
                next.existing = PosCustomer::fromJson(e.detail("customer"));
            next.error = describeError(e, l10n);
        } catch (...) {
            set_(std::move(next));
            throw;
        }
    }
    set_(std::move(next));
    co_return made;
}

}  // namespace ovra
