/*
 * Holds the rules behind the settings forms for staff pay, tip presets, services, customer credit
 * and transfer accounts. A form typically starts from a draft made out of a stored record, edits
 * the draft as text, checks it, and turns it back into a request body or a set of changes. The
 * error functions return messages keyed by field and tolerate several blanks, so a form just
 * opened is not full of complaints; the separate validity functions decide whether a draft can be
 * sent. Amounts are whole minor units and percentages are basis points, so 50% is 5000. The
 * functions work from their arguments alone and keep no state between calls.
 */
#include "features/settings_staff/staff_settings_rules.h"

#include "core/models/json.h"
#include "core/money/money.h"
#include "core/text/normalize_text.h"
#include "core/ticket/tips.h"
#include "core/ui_rules/pay_plan_rules.h"
#include "features/settings_staff/settings_staff_texts.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_staff_texts;

namespace {

// Blank, unreadable and overflowing text all give nullopt, so a caller that treats blank
// differently has to test for it first, as validServiceDuration does. "12.5" is refused, while
// "-5" reads as -5, which leaves range checks to the caller.
std::optional<std::int64_t> wholeNumberOf(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// The fixed amount as the form shows it: 15000.00 for 1500000, empty for 0.
QString staffFixedText(std::int64_t minor) {
    // A plan without a fixed amount shows a blank field instead of 0.00.
    if (minor == 0) return {};
    return formatAmount(minor).remove(u',');
}

}  // namespace

// ---- percentages ----

PercentReading readPercent(const QString &text) {
    // The cleaned copy serves to recognise a blank field and to explain a failure; parseBp gets
    // the original text. There are three outcomes: a value without a problem, a problem without a
    // value, or neither for a blank field. Callers rely on that last one to tell blank from wrong.
    QString cleaned = text;
    cleaned.remove(u'%');
    cleaned.replace(u',', u'.');
    cleaned = cleaned.trimmed();
    // A lone "%" also counts as blank, because the sign is removed before this test.
    if (cleaned.isEmpty()) return {};
    if (const auto bp = parseBp(text)) return {bp, PercentProblem::none};
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return {std::nullopt, PercentProblem::notNumber};
    return {std::nullopt, value < 0 ? PercentProblem::below0 : PercentProblem::above100};
}

QString percentProblemText(const AppLocalizations &l10n, PercentProblem problem) {
    switch (problem) {
        case PercentProblem::none:
            return {};
        case PercentProblem::notNumber:
            return l10n.tr(texts::percentNotNumber);
        case PercentProblem::above100:
            return l10n.tr(texts::percentTooHigh);
        case PercentProblem::below0:
            return l10n.tr(texts::percentNegative);
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new problem is added without a text.
    return {};
}

// ---- pay plans ----

StaffPlan planOfTemplate(PlanTemplate value) {
    // Shares are in basis points and fixed amounts in minor units: the salary template means
    // shares of 20% and 5% plus a fixed 15000.00 for each biweekly period, and the chair rent is
    // 6000.00 a week.
    switch (value) {
        case PlanTemplate::barber:
            return {PayModel::commission, 5000, 1000, 0, FixedPeriod::monthly};
        case PlanTemplate::chairRent:
            return {PayModel::chairRent, 0, 1000, 600000, FixedPeriod::weekly};
        case PlanTemplate::salary:
            return {PayModel::salaryCommission, 2000, 500, 1500000, FixedPeriod::biweekly};
        case PlanTemplate::cashier:
            return {PayModel::commission, 0, 500, 0, FixedPeriod::monthly};
    }
    return {};
}

QString templateKey(PlanTemplate value) {
    switch (value) {
        case PlanTemplate::barber:
            return u"barber"_s;
        case PlanTemplate::chairRent:
            return u"chairRent"_s;
        case PlanTemplate::salary:
            return u"salary"_s;
        case PlanTemplate::cashier:
            return u"cashier"_s;
    }
    return {};
}

// Takes the first active service in the catalog's order. A missing catalog and one without active
// services both give the default example, so callers need no special case.
ExampleService exampleService(const std::optional<ServicesCatalog> &catalog) {
    if (!catalog) return {};
    const std::vector<PosService> active = catalog->activeServices();
    if (active.empty()) return {};
    return {active.front().staffShareBp, active.front().name, active.front().priceMinor};
}

// The service's own share is optional and is passed on as it is, empty when the service has none.
// Note that the order of the arguments changes between the two calls.
std::int64_t exampleServiceShare(const ExampleService &example, const StaffPlan &plan, bool pricesIncludeTax,
                                 double taxRate) {
    return previewServiceShare(example.priceMinor, plan, pricesIncludeTax, example.shareBp, taxRate);
}

// ---- the professional form ----

StaffDraft staffDraftFor(const std::optional<StaffMember> &member) {
    // The form edits the three texts, not the numbers in draft.plan. Those numbers go stale as
    // soon as the user types, and currentPlan reads the texts back.
    StaffDraft draft;
    // A new professional starts with the same figures as the barber template: 50%, 10%, no fixed
    // amount. Both places have to change together to stay equal.
    draft.plan = member ? member->plan : StaffPlan{PayModel::commission, 5000, 1000, 0, FixedPeriod::monthly};
    draft.name = member ? member->name : QString();
    draft.serviceText = formatBp(draft.plan.serviceShareBp);
    draft.productText = formatBp(draft.plan.productShareBp);
    draft.fixedText = staffFixedText(draft.plan.fixedAmountMinor);
    draft.takesAppointments = member ? member->takesAppointments : true;
    draft.employeeId = member ? member->employeeId : std::nullopt;
    draft.active = member ? member->active : true;
    return draft;
}

// Replaces the plan and the three texts derived from it, and leaves the name, the linked employee
// and the active flag alone. The texts must be rewritten with the plan, or currentPlan would bring
// the old figures back.
StaffDraft withTemplate(StaffDraft draft, PlanTemplate value, bool editing) {
    draft.plan = planOfTemplate(value);
    draft.serviceText = formatBp(draft.plan.serviceShareBp);
    draft.productText = formatBp(draft.plan.productShareBp);
    draft.fixedText = staffFixedText(draft.plan.fixedAmountMinor);
    // The cashier template turns appointments off in every case. The others turn them on just for
    // a new professional, so trying a template on an existing one who takes none does not switch
    // them on unnoticed.
    if (value == PlanTemplate::cashier)
        draft.takesAppointments = false;
    else if (!editing)
        draft.takesAppointments = true;
    return draft;
}

// The pay model and period come from draft.plan, the figures from the texts. Unreadable text
// becomes 0 here without a word, so check the draft with staffDraftValid before sending the
// result.
StaffPlan currentPlan(const StaffDraft &draft) {
    StaffPlan plan = draft.plan;
    plan.serviceShareBp = parseBp(draft.serviceText).value_or(0);
    plan.productShareBp = parseBp(draft.productText).value_or(0);
    plan.fixedAmountMinor = parseMinor(draft.fixedText).value_or(0);
    return plan;
}

// A blank name or share is not reported, although staffDraftValid refuses a blank name. An empty
// map therefore does not mean that the draft can be sent.
std::map<QString, QString> staffDraftErrors(const AppLocalizations &l10n, const StaffDraft &draft) {
    std::map<QString, QString> errors;
    const QString name = draft.name.trimmed();
    if (!name.isEmpty() && name.size() < 2) errors[u"name"_s] = l10n.tr(texts::nameTooShort);
    const QString service = percentProblemText(l10n, readPercent(draft.serviceText).problem);
    if (!service.isEmpty()) errors[u"service"_s] = service;
    const QString product = percentProblemText(l10n, readPercent(draft.productText).problem);
    if (!product.isEmpty()) errors[u"product"_s] = product;
    // A commission plan does not need a fixed amount, so whatever is left in that field is not
    // checked.
    if (draft.plan.payModel != PayModel::commission) {
        const QString fixed = draft.fixedText.trimmed();
        const std::optional<std::int64_t> minor = parseMinor(fixed);
        // Text that is no amount, such as "abc", gets the first message. A blank field or "0" gets
        // the second, because the other pay models need at least one minor unit.
        if (!fixed.isEmpty() && !minor)
            errors[u"fixed"_s] = l10n.tr(texts::amountNotNumber);
        else if (minor.value_or(0) < 1)
            errors[u"fixed"_s] = l10n.tr(texts::amountNeeded);
    }
    return errors;
}

// The counterpart of staffDraftErrors that gives a plain yes or no, and the stricter of the two
// about the name: it must be filled in, with at least two characters after trimming.
bool staffDraftValid(const StaffDraft &draft) {
    if (draft.name.trimmed().size() < 2 || !isOneLineName(draft.name, kStaffNameMax)) return false;
    // A blank share stands for 0%, which agrees with the value_or(0) in currentPlan.
    const QString service = draft.serviceText.trimmed().isEmpty() ? u"0"_s : draft.serviceText;
    const QString product = draft.productText.trimmed().isEmpty() ? u"0"_s : draft.productText;
    if (!parseBp(service) || !parseBp(product)) return false;
    if (draft.plan.payModel == PayModel::commission) return true;
    return parseMinor(draft.fixedText).value_or(0) >= 1;
}

StaffMemberRequest staffRequestOf(const StaffDraft &draft, bool editing) {
    StaffMemberRequest request;
    request.name = draft.name.trimmed();
    request.employeeId = draft.employeeId;
    request.takesAppointments = draft.takesAppointments;
    request.plan = currentPlan(draft);
    // The active flag is set for an existing professional alone; a new one leaves the request's
    // field as it was constructed.
    if (editing) request.active = draft.active;
    return request;
}

// True when a user who is not the owner opens the professional linked to their own employee
// record. A missing session, a new professional or one without a link gives false.
bool editsOwnPlan(const std::optional<PosContext> &context, const std::optional<StaffMember> &member) {
    return context && !context->isOwner && member && member->employeeId && *member->employeeId == context->employeeId;
}

std::vector<EmployeeChoice> employeeChoices(const StaffDirectory &directory, const std::optional<StaffMember> &member,
                                            const std::optional<PosContext> &context) {
    std::vector<EmployeeChoice> out;
    // The directory's employees may not include the one already linked to this professional. That
    // one is put first, so the current link can still be shown and kept; without a stored name it
    // appears with a blank one.
    if (member && member->employeeId) {
        const bool listed = std::any_of(directory.employees.begin(), directory.employees.end(),
                                        [&](const LinkableEmployee &e) { return e.id == *member->employeeId; });
        if (!listed) out.push_back({*member->employeeId, member->employeeName.value_or(QString())});
    }
    // A user who is not the owner does not get their own entry from the directory's employees.
    // Without a session nothing is hidden.
    const bool hideSelf = context && !context->isOwner;
    for (const LinkableEmployee &e : directory.employees) {
        if (hideSelf && e.id == context->employeeId) continue;
        out.push_back({e.id, e.name});
    }
    return out;
}

// ---- tips ----

bool TipPresetsReading::valid() const {
    // Three blank fields produce no errors but no values either, and the first test turns that
    // down: at least one preset is needed.
    return !values.empty() && values.size() <= 6 &&
           std::all_of(errors.begin(), errors.end(), [](const QString &e) { return e.isEmpty(); });
}

TipPresetsReading readTipPresets(const AppLocalizations &l10n, const std::array<QString, 3> &fieldTexts) {
    // Reads each field on its own, so one bad field does not stop the others from being checked.
    // Values keep the order of the fields.
    TipPresetsReading out;
    std::vector<std::pair<std::int64_t, int>> seen;  // value and the option (1-based) that offers it
    for (int i = 0; i < 3; ++i) {
        const PercentReading reading = readPercent(fieldTexts[i]);
        if (reading.problem != PercentProblem::none) {
            out.errors[i] = percentProblemText(l10n, reading.problem);
            continue;
        }
        // A blank field or 0 offers no preset and is skipped without an error.
        if (!reading.bp || *reading.bp <= 0) continue;
        // Repeats are compared in basis points, not as text. With "10", "15" and "10" the values
        // are 1000 and 1500, and the third field gets a message that points to option 1.
        const auto earlier =
            std::find_if(seen.begin(), seen.end(), [&](const auto &s) { return s.first == *reading.bp; });
        if (earlier != seen.end()) {
            out.errors[i] = l10n.tr(texts::presetRepeated).arg(earlier->second);
            continue;
        }
        // Stores the field's position, not the number of values so far: if the first field is
        // blank, a value in the second is still option 2.
        seen.emplace_back(*reading.bp, i + 1);
        out.values.push_back(*reading.bp);
    }
    return out;
}

// ---- services ----

bool validServiceDuration(const QString &text) {
    // The duration is optional, so blank passes. Otherwise it must be a whole number from 5 to
    // 1440 minutes, both ends included; 1440 is a full day.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return true;
    const std::optional<std::int64_t> minutes = wholeNumberOf(trimmed);
    return minutes && *minutes >= 5 && *minutes <= 1440;
}

ServiceDraft serviceDraftFor(const std::optional<PosService> &service) {
    ServiceDraft draft;
    // A new service keeps the defaults of ServiceDraft.
    if (!service) return draft;
    draft.name = service->name;
    // The thousands separators are dropped to leave plain editable text: 125000 becomes 1250.00.
    draft.price = formatAmount(service->priceMinor).remove(u',');
    draft.duration = service->durationMin ? QString::number(*service->durationMin) : QString();
    // Blank means that the service has no share of its own, which is not the same as a share of 0.
    // buildServiceBody keeps the two apart on the way back.
    draft.share = service->staffShareBp ? formatBp(*service->staffShareBp) : QString();
    draft.active = service->active;
    return draft;
}

std::map<QString, QString> serviceDraftErrors(const AppLocalizations &l10n, const ServiceDraft &draft,
                                              bool shareAllowed) {
    std::map<QString, QString> errors;
    const QString name = draft.name.trimmed();
    if (!name.isEmpty() && name.size() < 2) errors[u"name"_s] = l10n.tr(texts::nameTooShort);
    // A blank price is not reported; the message is kept for text that was typed but does not read
    // as an amount.
    if (!draft.price.trimmed().isEmpty() && !parseMinor(draft.price)) errors[u"price"_s] = l10n.tr(texts::priceNeeded);
    if (!validServiceDuration(draft.duration)) errors[u"duration"_s] = l10n.tr(texts::durationError);
    // When the user may not set the share, its text is not checked, so it cannot hold back the
    // rest of the form. serviceDraftValid follows the same rule.
    if (shareAllowed) {
        const QString share = percentProblemText(l10n, readPercent(draft.share).problem);
        if (!share.isEmpty()) errors[u"share"_s] = share;
    }
    return errors;
}

bool serviceDraftValid(const ServiceDraft &draft, bool shareAllowed) {
    if (draft.name.trimmed().size() < 2) return false;
    if (!parseMinor(draft.price)) return false;
    if (!validServiceDuration(draft.duration)) return false;
    // A blank share passes here because readPercent reports no problem for it.
    return !shareAllowed || readPercent(draft.share).problem == PercentProblem::none;
}

// Expects a draft that serviceDraftValid accepts, since an unreadable price would go out as 0. For
// the share, "40" sends 4000, blank sends null, and without permission the key is left out
// altogether.
Json buildServiceBody(const ServiceDraft &draft, bool editing, bool shareAllowed) {
    Json body = Json::object();
    body["name"] = draft.name.trimmed().toStdString();
    body["price_minor"] = parseMinor(draft.price).value_or(0);
    // A blank duration leaves the key out instead of sending null or 0.
    if (const auto minutes = wholeNumberOf(draft.duration)) body["duration_min"] = *minutes;
    if (shareAllowed) {
        const PercentReading share = readPercent(draft.share);
        // Only an empty field clears the service's own share; a text that does not read never gets here (the form
        // is invalid), and if it did it would keep the stored share rather than remove it.
        if (share.bp)
            body["staff_share_bp"] = *share.bp;
        else if (share.problem == PercentProblem::none)
            body["staff_share_bp"] = nullptr;
    }
    if (editing) body["active"] = draft.active;
    return body;
}

// Tells whether the service's share would affect the current user's own pay. The owner is not
// locked, and neither is a user without a professional record or one who takes no appointments.
bool shareLockedForSelf(const std::optional<PosContext> &context, const std::optional<Professional> &own,
                        const std::optional<PosService> &service) {
    if (!context || context->isOwner || !own) return false;
    if (!own->takesAppointments) return false;
    // A service that lists its staff locks the share just for those on the list. An empty list, or
    // a service still being created, counts as including the user.
    if (service && !service->staffIds.empty())
        return std::find(service->staffIds.begin(), service->staffIds.end(), own->id) != service->staffIds.end();
    return true;
}

// Takes six hex digits with or without a leading "#". Anything else, such as "#abc" or a colour
// name, gives nullopt instead of reaching QColor, which would accept both.
std::optional<QColor> serviceColour(const std::optional<QString> &color) {
    if (!color) return std::nullopt;
    QString hex = *color;
    if (hex.startsWith(u'#')) hex.remove(0, 1);
    static const QRegularExpression sixHex(u"^[0-9A-Fa-f]{6}$"_s);
    if (!sixHex.match(hex).hasMatch()) return std::nullopt;
    // QColor needs the "#" to read the digits as hex, so it is put back after being stripped for
    // the check.
    return QColor(u"#"_s + hex);
}

// ---- credit ----

QString amountText(std::int64_t minor) {
    // Whole amounts drop the decimals: 1500000 becomes 15000, while 1500050 becomes 15000.50.
    if (minor % 100 == 0) return QString::number(minor / 100);
    return formatAmount(minor).remove(u',');
}

CreditDraft creditDraftOf(const CreditSettings &settings) {
    CreditDraft draft;
    draft.enabled = settings.creditEnabled;
    draft.block = settings.creditOverdueBlockDays.has_value();
    draft.limit = amountText(settings.creditDefaultLimitMinor);
    draft.terms = QString::number(settings.creditDefaultTermsDays);
    // With no block stored, the field is prefilled with 30, so switching the block on starts from
    // a number that creditDaysOf accepts.
    draft.blockDays = settings.creditOverdueBlockDays ? QString::number(*settings.creditOverdueBlockDays) : u"30"_s;
    return draft;
}

namespace {
// Equals 100,000,000.00 in major units; the limit itself is still accepted.
constexpr std::int64_t kCreditLimitMaxMinor = 10000000000;

// Blank means a limit of 0. Unreadable and too large both give nullopt, so creditErrors looks at
// the text again to choose its message.
std::optional<std::int64_t> creditLimitOf(const CreditDraft &draft) {
    const QString text = draft.limit.trimmed();
    if (text.isEmpty()) return 0;
    const std::optional<std::int64_t> minor = parseMinor(text);
    if (!minor || *minor > kCreditLimitMaxMinor) return std::nullopt;
    return minor;
}

// Accepts 1 to 365, both included. Unlike the limit, a blank field does not read as a value here.
std::optional<std::int64_t> creditDaysOf(const QString &text) {
    const std::optional<std::int64_t> days = wholeNumberOf(text);
    if (!days || *days < 1 || *days > 365) return std::nullopt;
    return days;
}
}  // namespace

// Collects just the fields that differ from the baseline. One that does not read is left out as if
// unchanged, so an empty result does not prove that the draft is in order; creditDraftReads
// answers that.
CreditSettingsChanges creditChanges(const CreditDraft &draft, const CreditSettings &baseline) {
    CreditSettingsChanges changes;
    if (draft.enabled != baseline.creditEnabled) changes.creditEnabled = draft.enabled;
    if (const auto limit = creditLimitOf(draft); limit && *limit != baseline.creditDefaultLimitMinor)
        changes.creditDefaultLimitMinor = *limit;
    if (const auto terms = creditDaysOf(draft.terms); terms && *terms != baseline.creditDefaultTermsDays)
        changes.creditDefaultTermsDays = *terms;
    const std::optional<std::int64_t> blockDays = creditDaysOf(draft.blockDays);
    // Skipped in one case: the block is on but its days do not read. With the block off the days
    // text does not matter and next is empty, so a baseline of 30 days differs from it and the
    // change is recorded.
    if (!draft.block || blockDays) {
        const std::optional<std::int64_t> next = draft.block ? blockDays : std::nullopt;
        if (next != baseline.creditOverdueBlockDays) changes.creditOverdueBlockDays = next;
    }
    return changes;
}

// The days of the block count only while the block is on, so leftover text in a switched-off field
// does not hold back the form.
bool creditDraftReads(const CreditDraft &draft) {
    return creditLimitOf(draft) && creditDaysOf(draft.terms) && (!draft.block || creditDaysOf(draft.blockDays));
}

std::map<QString, QString> creditErrors(const AppLocalizations &l10n, const CreditDraft &draft) {
    std::map<QString, QString> errors;
    // A limit that is not one clean amount says so; only a clean one above the top is too high.
    if (!creditLimitOf(draft))
        errors[u"limit"_s] =
            l10n.tr(uncleanMoney(draft.limit) && readMoney(draft.limit).problem != AmountProblem::tooLarge
                        ? texts::amountNotNumber
                        : texts::limitTooHigh);
    // A blank field is reported too, because the terms have no blank meaning.
    if (!creditDaysOf(draft.terms)) errors[u"terms"_s] = l10n.tr(texts::daysRange);
    if (draft.block && !creditDaysOf(draft.blockDays)) errors[u"blockDays"_s] = l10n.tr(texts::daysRange);
    return errors;
}

// Lays the draft over the baseline. A field that does not read yet keeps its baseline value, so
// the preview stays usable while the user is typing; a blank limit shows as 0.
CreditSettings creditPreviewOf(const CreditDraft &draft, const CreditSettings &baseline) {
    CreditSettings preview = baseline;
    preview.creditEnabled = draft.enabled;
    if (const auto limit = creditLimitOf(draft)) preview.creditDefaultLimitMinor = *limit;
    if (const auto terms = creditDaysOf(draft.terms)) preview.creditDefaultTermsDays = *terms;
    // Switching the block off clears the days. While it is on with unreadable days, the baseline's
    // value stays.
    if (!draft.block)
        preview.creditOverdueBlockDays.reset();
    else if (const auto days = creditDaysOf(draft.blockDays))
        preview.creditOverdueBlockDays = *days;
    return preview;
}

// ---- transfer accounts ----

const std::vector<QString> &transferBanks() {
    // Built once on first use and kept for the rest of the program, so the returned reference
    // stays valid. adoptInto compares names with these exactly, so a changed spelling stops
    // matching.
    static const std::vector<QString> banks{u"Banco Popular"_s,
                                            u"Banreservas"_s,
                                            u"BHD"_s,
                                            u"Scotiabank"_s,
                                            u"Banco Santa Cruz"_s,
                                            u"Banco Caribe"_s,
                                            u"Banco BDI"_s,
                                            u"Banco López de Haro"_s,
                                            u"Banco Promerica"_s,
                                            u"Banesco"_s,
                                            u"Banco Vimenca"_s,
                                            u"Asociación Popular (APAP)"_s,
                                            u"Asociación Cibao (ACAP)"_s,
                                            u"Banco Ademi"_s,
                                            u"Banco Adopem"_s,
                                            u"Qik"_s,
                                            u"Mio"_s,
                                            u"Toke"_s,
                                            QString::fromLatin1(kOtherBankName)};
    return banks;
}

// An existing account is copied from its record, and neither firstAccount nor the session affects
// the draft. A new one is prefilled from the business, with blanks when there is no session.
BankDraft bankDraftFor(const std::optional<BankAccount> &existing, bool firstAccount,
                       const std::optional<PosContext> &context) {
    BankDraft draft;
    const QString businessName = context ? context->bootstrap.business.name : QString();
    const QString businessRnc = context ? context->bootstrap.business.rnc.value_or(QString()) : QString();
    if (existing) {
        draft.bank = existing->bankName;
        draft.kind = existing->kind;
        draft.number = existing->accountNumber;
        draft.holder = existing->holderName;
        // An account kept without a holder id stays without one unless the owner types it: the business's RNC is
        // no figure of a personal account, and any edit would send it.
        draft.taxId = existing->holderTaxId.value_or(QString());
        draft.show = existing->showToCustomer;
        draft.isDefault = existing->isDefault;
    } else {
        draft.holder = businessName;
        draft.taxId = businessRnc;
        draft.show = true;
        // The first account starts as the default; later ones leave the present default in place.
        draft.isDefault = firstAccount;
    }
    return draft;
}

BankDraft adoptInto(BankDraft draft, const AdoptableAccount &account) {
    // The account is remembered whole so that bankCreateBody can send its id. Its bank and kind
    // merely prefill the form.
    draft.adopt = account;
    const std::vector<QString> &banks = transferBanks();
    // A name that is not on the list is ignored and the draft keeps the bank it had, so the choice
    // cannot end up on an entry that the list does not offer.
    if (account.bankName && std::find(banks.begin(), banks.end(), *account.bankName) != banks.end())
        draft.bank = *account.bankName;
    if (account.kind) draft.kind = *account.kind;
    return draft;
}

std::map<QString, QString> bankDraftErrors(const AppLocalizations &l10n, const BankDraft &draft) {
    std::map<QString, QString> errors;
    static const QRegularExpression numberChars(u"^[0-9 -]*$"_s);
    static const QRegularExpression taxChars(u"^[0-9-]*$"_s);
    // The message about characters comes before the one about length, since both use the same key:
    // "12a" is told about the letter, "123" about being too short. A blank number gets no message.
    const QString number = draft.number.trimmed();
    if (!numberChars.match(number).hasMatch())
        errors[u"number"_s] = l10n.tr(texts::numberOnlyDigits);
    else if (!number.isEmpty() && number.size() < 4)
        errors[u"number"_s] = l10n.tr(texts::numberTooShort);
    // An empty holder is not reported, but one made of spaces alone is.
    if (!draft.holder.isEmpty() && draft.holder.trimmed().isEmpty()) errors[u"holder"_s] = l10n.tr(texts::holderNeeded);
    if (!taxChars.match(draft.taxId.trimmed()).hasMatch()) errors[u"taxId"_s] = l10n.tr(texts::taxIdOnlyDigits);
    return errors;
}

// Uses the same two patterns as bankDraftErrors, and they have to change together, or the form
// could refuse a draft without showing why. A bank must be chosen, because bankFullBody would
// otherwise send an empty name.
bool bankDraftValid(const BankDraft &draft) {
    static const QRegularExpression numberChars(u"^[0-9 -]*$"_s);
    static const QRegularExpression taxChars(u"^[0-9-]*$"_s);
    const QString number = draft.number.trimmed();
    return draft.bank.has_value() && number.size() >= 4 && numberChars.match(number).hasMatch() &&
           isOneLineName(draft.holder, kBankHolderMax) && taxChars.match(draft.taxId.trimmed()).hasMatch();
}

namespace {
// Shared by creating and editing, so both trim the texts in the same way. A blank tax id becomes
// null, not an empty string.
Json bankFullBody(const BankDraft &draft) {
    Json body = Json::object();
    body["bank_name"] = draft.bank.value_or(QString()).toStdString();
    body["kind"] = wire(draft.kind).toStdString();
    body["account_number"] = draft.number.trimmed().toStdString();
    body["holder_name"] = draft.holder.trimmed().toStdString();
    const QString taxId = draft.taxId.trimmed();
    body["holder_tax_id"] = taxId.isEmpty() ? Json(nullptr) : Json(taxId.toStdString());
    body["show_to_customer"] = draft.show;
    body["is_default"] = draft.isDefault;
    return body;
}
}  // namespace

Json bankCreateBody(const BankDraft &draft) {
    Json body = bankFullBody(draft);
    // Adoption belongs to creation: bankChanges does not send this id.
    if (draft.adopt) body["adopt_account_id"] = draft.adopt->id.toStdString();
    return body;
}

// Compares the full body with the stored account, each value in the form it is sent in, and keeps
// the differences. An untouched draft gives an empty object as long as the stored texts have no
// outer spaces.
Json bankChanges(const BankDraft &draft, const BankAccount &existing) {
    const Json full = bankFullBody(draft);
    Json changes = Json::object();
    // The key must be one that bankFullBody writes, because full is const and a lookup cannot add
    // a missing key.
    auto differs = [&](const char *key, const Json &stored) {
        if (full[key] != stored) changes[key] = full[key];
    };
    differs("bank_name", existing.bankName.toStdString());
    differs("kind", wire(existing.kind).toStdString());
    differs("account_number", existing.accountNumber.toStdString());
    differs("holder_name", existing.holderName.toStdString());
    // A stored id that is missing or empty is treated as null, as bankFullBody does with a blank
    // field; otherwise an untouched blank would count as a change.
    differs("holder_tax_id", existing.holderTaxId && !existing.holderTaxId->isEmpty()
                                 ? Json(existing.holderTaxId->toStdString())
                                 : Json(nullptr));
    if (draft.show != existing.showToCustomer) changes["show_to_customer"] = draft.show;
    // Sent only to make an account the default. Clearing the flag in the draft produces no change.
    if (draft.isDefault && !existing.isDefault) changes["is_default"] = true;
    return changes;
}

// The entries are added in the order they are listed. The first account cannot move up nor the
// last one down, so a single active default account gets just edit and off. An inactive account is
// not offered as default.
std::vector<BankMenu> bankMenuOf(const BankAccount &account, bool first, bool last) {
    std::vector<BankMenu> out{BankMenu::edit};
    if (account.active && !account.isDefault) out.push_back(BankMenu::makeDefault);
    if (!first) out.push_back(BankMenu::up);
    if (!last) out.push_back(BankMenu::down);
    out.push_back(account.active ? BankMenu::off : BankMenu::on);
    return out;
}

// Expects accounts already filtered with activeAccounts, as it does not test the active flag
// itself. The preselected account wins if customers may see it; otherwise the first visible one in
// list order is used, and with none visible there is no result.
std::optional<BankAccount> customerScreenAccount(const std::vector<BankAccount> &active) {
    const std::optional<BankAccount> preselected = resolveBankAccount(active);
    if (preselected && preselected->showToCustomer) return preselected;
    for (const BankAccount &a : active)
        if (a.showToCustomer) return a;
    return std::nullopt;
}

std::vector<BankAccount> activeAccounts(const std::vector<BankAccount> &accounts) {
    std::vector<BankAccount> out;
    for (const BankAccount &a : accounts)
        if (a.active) out.push_back(a);
    return out;
}

// Returns the complete new order of ids, or nullopt when the id is unknown or the move would leave
// the list. Moving the first account up is therefore no change, not a wrap to the end.
std::optional<std::vector<QString>> movedIds(const std::vector<BankAccount> &accounts, const QString &id, int delta) {
    std::vector<QString> ids;
    for (const BankAccount &a : accounts) ids.push_back(a.id);
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end()) return std::nullopt;
    // The index is taken before the erase, which invalidates the iterator.
    const int index = static_cast<int>(found - ids.begin());
    const int next = index + delta;
    if (next < 0 || next >= static_cast<int>(ids.size())) return std::nullopt;
    ids.erase(found);
    // next is the final position, so it needs no correction after the removal. Moving b by 1 in a,
    // b, c gives next 2; erasing leaves a, c, and inserting at 2 gives a, c, b.
    ids.insert(ids.begin() + next, id);
    return ids;
}

}  // namespace ovra
