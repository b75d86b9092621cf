/*
 * Turns a stored business profile into an editable form, finds the fields that differ from it and
 * sends those with an optional new logo. open() has to run before save(), which returns at once
 * without a scope. The setters clean and cut their input before it reaches the draft.
 * businessChanges() is the shared test of what differs, used both for the request and for
 * sameValue(). A logo change made during a save waits in lateLogo_ and is applied once that save
 * has ended.
 */
#include "features/settings_business/business_flow.h"

#include "core/state/settings/business_setup.h"
#include "core/text/normalize_text.h"
#include "core/ui_rules/phone_keys.h"
#include "features/settings_business/business_form_kit.h"

#include <exception>

namespace ovra {

bool BusinessForm::nameOk() const {
    return isOneLineName(name, kBusinessNameMax);
}

bool BusinessForm::hasLogo() const {
    return pickedLogo.has_value() || !logoUrl.value_or(QString()).isEmpty();
}

// An empty RNC passes, since it means none was given; 10 digits is odd, 9 or 11 is not.
bool BusinessForm::rncLengthOdd() const {
    return !rnc.isEmpty() && rnc.size() != 9 && rnc.size() != 11;
}

// Phone and RNC are reduced to digits, so a number stored with punctuation compares equal to the
// same digits typed on the pad.
BusinessForm businessFormOf(const BusinessInfo &saved) {
    return BusinessForm{.name = saved.name,
                        .address = saved.address.value_or(QString()),
                        .phone = phoneDigitsOf(saved.phone.value_or(QString())),
                        .rnc = digitsOnly(saved.rnc.value_or(QString())),
                        .logoUrl = saved.logoUrl};
}

BusinessChanges businessChanges(const BusinessForm &draft, const BusinessForm &saved) {
    BusinessChanges out;
    const QString trimmed = draft.name.trimmed();
    // A space added after the name is no change, because both sides are compared trimmed.
    if (!trimmed.isEmpty() && trimmed != saved.name.trimmed()) out.name = trimmed;
    const std::optional<QString> cleanAddress = cleanText(draft.address);
    if (cleanAddress != cleanText(saved.address)) out.address = cleanAddress;
    // Compared as bare digits but sent formatted. A cleared phone is assigned as an empty
    // optional, which differs from leaving the key unassigned.
    if (draft.phone != saved.phone)
        out.phone = draft.phone.isEmpty() ? std::optional<QString>() : std::optional<QString>(formatPhone(draft.phone));
    if (draft.rnc != saved.rnc)
        out.rnc = draft.rnc.isEmpty() ? std::optional<QString>() : std::optional<QString>(draft.rnc);
    // Covers removal alone: a picked replacement reaches saveBusiness() as bytes, not through
    // these changes.
    if (!draft.logoUrl && !draft.pickedLogo && saved.logoUrl) out.logoUrl = std::optional<QString>();
    return out;
}

void BusinessFlow::open(Scope &scope, const BusinessInfo &saved, bool fromCache) {
    scope_ = &scope;
    fromCache_ = fromCache;
    load(businessFormOf(saved));
}

bool BusinessForm::sameValue(const BusinessForm &other) const {
    // A cleared name is sent as nothing, yet the page holds it unsaved: it is a change all the same.
    return !pickedLogo && !other.pickedLogo && name.trimmed() == other.name.trimmed() && logoUrl == other.logoUrl &&
           businessChanges(*this, other).empty() && businessChanges(other, *this).empty();
}

void BusinessFlow::setName(const QString &name) {
    edit([&name](BusinessForm &f) { f.name = name.left(kBusinessNameMax); });
}

void BusinessFlow::setAddress(const QString &address) {
    edit([&address](BusinessForm &f) { f.address = address.left(kBusinessAddressMax); });
}

void BusinessFlow::setPhone(const QString &digits) {
    // Digits are filtered before the cut, so dashes and spaces do not use up the limit.
    edit([&digits](BusinessForm &f) { f.phone = digitsOnly(digits).left(kPhoneDigitsMax); });
}

void BusinessFlow::setRnc(const QString &digits) {
    edit([&digits](BusinessForm &f) { f.rnc = digitsOnly(digits).left(kTaxIdDigitsMax); });
}

void BusinessFlow::pickLogo(QByteArray jpeg) {
    applyLogo_(std::move(jpeg));
}

void BusinessFlow::removeLogo() {
    applyLogo_(std::nullopt);
}

void BusinessFlow::applyLogo_(std::optional<QByteArray> jpeg) {
    if (busy()) {
        // Overwrites an earlier waiting choice, so the last one made during the save wins. An
        // empty jpeg is kept as a removal.
        lateLogo_ = std::move(jpeg);
        return;
    }
    edit([&jpeg](BusinessForm &f) {
        // A new pick leaves the stored address in place; a removal clears both the address and any
        // earlier pick.
        if (!jpeg) f.logoUrl.reset();
        f.pickedLogo = std::move(jpeg);
    });
}

QCoro::Task<> BusinessFlow::save() {
    if (!scope_ || !draft().nameOk()) co_return;
    // Keeps the flow alive while the coroutine is suspended, even if the page lets go of it.
    auto self = shared_from_this();
    Scope *scope = scope_;
    const BusinessForm saved = this->saved();
    lateLogo_.reset();
    Send send = [scope, saved](BusinessForm draft) -> QCoro::Task<BusinessForm> {
        const BusinessChanges changes = businessChanges(draft, saved);
        if (changes.empty() && !draft.pickedLogo) co_return saved;  // nothing to send
        QCoro::Task<BusinessInfo> sending = saveBusiness(*scope, changes, draft.pickedLogo);
        co_return businessFormOf(co_await std::move(sending));
    };
    std::exception_ptr failure;
    // The failure is held back so that a waiting logo is applied after a failed save too.
    try {
        QCoro::Task<> saving = FormNotifier::save(std::move(send));
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (mounted() && lateLogo_) {
        std::optional<QByteArray> late = std::move(*lateLogo_);
        // Emptied before the call, because applyLogo_() may fill it again if the flow is busy.
        lateLogo_.reset();
        applyLogo_(std::move(late));
    }
    if (failure) std::rethrow_exception(failure);
}

const Family<int, NotifierCell<BusinessFlow>> businessFlowProvider{
    QStringLiteral("businessFlowProvider"), [](Ref &, const int &) { return std::make_shared<BusinessFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
