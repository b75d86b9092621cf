#include "features/settings_business/business_flow.h"

#include "core/state/settings/business_setup.h"
#include "core/text/normalize_text.h"
#include "core/ui_rules/phone_keys.h"
#include "features/settings_business/business_form_kit.h"

namespace ovra {

std::optional<QString> BusinessFormState::shownLogoUrl() const {
    if (logoRemoved) return std::nullopt;
    return baseline.logoUrl;
}

bool BusinessFormState::hasLogo() const {
    return pickedLogo.has_value() || !shownLogoUrl().value_or(QString()).isEmpty();
}

bool BusinessFormState::rncLengthOdd() const {
    return !rnc.isEmpty() && rnc.size() != 9 && rnc.size() != 11;
}

BusinessChanges BusinessFormState::changes() const {
    BusinessChanges out;
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && trimmed != baseline.name) out.name = trimmed;
    const std::optional<QString> cleanAddress = cleanText(address);
    if (cleanAddress != baseline.address) out.address = cleanAddress;
    if (phone != phoneDigitsOf(baseline.phone.value_or(QString())))
        out.phone = phone.isEmpty() ? std::optional<QString>() : std::optional<QString>(formatPhone(phone));
    if (rnc != digitsOnly(baseline.rnc.value_or(QString())))
        out.rnc = rnc.isEmpty() ? std::optional<QString>() : std::optional<QString>(rnc);
    if (logoRemoved && !pickedLogo && baseline.logoUrl) out.logoUrl = std::optional<QString>();
    return out;
}

BusinessFormState openBusinessForm(const BusinessInfo &baseline, bool fromCache) {
    return BusinessFormState{.baseline = baseline,
                             .fromCache = fromCache,
                             .name = baseline.name,
                             .address = baseline.address.value_or(QString()),
                             .phone = phoneDigitsOf(baseline.phone.value_or(QString())),
                             .rnc = digitsOnly(baseline.rnc.value_or(QString()))};
}

void BusinessFlow::open(const BusinessInfo &baseline, bool fromCache) {
    setState(openBusinessForm(baseline, fromCache));
}

bool BusinessFormState::nameOk() const {
    return isOneLineName(name, kBusinessNameMax);
}

void BusinessFlow::setName(const QString &name) {
    BusinessFormState next = state();
    next.name = name.left(kBusinessNameMax);
    setState(std::move(next));
}

void BusinessFlow::setAddress(const QString &address) {
    BusinessFormState next = state();
    next.address = address.left(kBusinessAddressMax);
    setState(std::move(next));
}

void BusinessFlow::setRncMode(bool rnc) {
    BusinessFormState next = state();
    next.rncMode = rnc;
    setState(std::move(next));
}

void BusinessFlow::setDigits(const QString &digits) {
    BusinessFormState next = state();
    if (next.rncMode)
        next.rnc = digitsOnly(digits).left(kTaxIdDigitsMax);
    else
        next.phone = digitsOnly(digits).left(kPhoneDigitsMax);
    setState(std::move(next));
}

void BusinessFlow::pickLogo(QByteArray jpeg) {
    BusinessFormState next = state();
    next.pickedLogo = std::move(jpeg);
    ++next.pickSerial;
    next.logoRemoved = false;
    setState(std::move(next));
}

void BusinessFlow::removeLogo() {
    BusinessFormState next = state();
    next.pickedLogo.reset();
    ++next.pickSerial;
    next.logoRemoved = true;
    setState(std::move(next));
}

QCoro::Task<> BusinessFlow::save(Scope &scope) {
    if (!state().canSave()) co_return;
    auto self = shared_from_this();
    const BusinessChanges changes = state().changes();
    const std::optional<QByteArray> logo = state().pickedLogo;
    const int sentPick = state().pickSerial;
    BusinessFormState busy = state();
    busy.saving = true;
    setState(std::move(busy));
    std::exception_ptr failure;
    std::optional<BusinessInfo> reply;
    try {
        QCoro::Task<BusinessInfo> sending = saveBusiness(scope, changes, logo);
        reply = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (mounted()) {
        BusinessFormState next = state();
        next.saving = false;
        if (reply) {
            next.baseline = *reply;
            next.name = reply->name;
            // A logo picked or removed while this save ran is newer than what was sent: it stays to be saved.
            if (next.pickSerial == sentPick) {
                next.pickedLogo.reset();
                next.logoRemoved = false;
            }
        }
        setState(std::move(next));
    }
    if (failure) std::rethrow_exception(failure);
}

const Family<int, NotifierCell<BusinessFlow>> businessFlowProvider{
    QStringLiteral("businessFlowProvider"), [](Ref &, const int &) { return std::make_shared<BusinessFlow>(); },
    Life::AutoDispose};

}  // namespace ovra
