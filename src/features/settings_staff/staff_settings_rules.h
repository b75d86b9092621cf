#pragma once

// The plain rules of the staff and money settings, without widgets: reading typed percentages and amounts, the pay
// plan's line and templates, the professional form's draft and body, the tip presets, the service form's body, the
// credit policy's changes and the transfer account sheet's body. Each gives the sentence a field shows when what
// was typed cannot be taken.

#include "core/models/bank.h"
#include "core/models/bootstrap.h"
#include "core/models/json_fwd.h"
#include "core/models/requests.h"
#include "core/models/services_catalog.h"
#include "core/models/staff.h"
#include "core/state/session_context.h"
#include "core/ui_rules/pay_plan_rules.h"
#include "l10n/app_localizations.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ovra {

// ---- percentages ----

// What a typed percentage holds: "12,5", "12.5%" and " 12.5 " read as 1250; an empty text reads as nothing with no
// problem. The problem says why a non-empty text cannot be taken.
enum class PercentProblem { none, notNumber, above100, below0 };
struct PercentReading {
    std::optional<std::int64_t> bp;
    PercentProblem problem = PercentProblem::none;
    bool operator==(const PercentReading &) const = default;
};
[[nodiscard]] PercentReading readPercent(const QString &text);
// The sentence under a field for a problem; empty for none.
[[nodiscard]] QString percentProblemText(const AppLocalizations &l10n, PercentProblem problem);

// ---- pay plans ----
// (their names and lines: periodLabel and planLabel of the rules layer)

enum class PlanTemplate { barber, chairRent, salary, cashier };
inline constexpr std::array<PlanTemplate, 4> kPlanTemplates{PlanTemplate::barber, PlanTemplate::chairRent,
                                                            PlanTemplate::salary, PlanTemplate::cashier};
[[nodiscard]] StaffPlan planOfTemplate(PlanTemplate value);
[[nodiscard]] QString templateKey(PlanTemplate value);  // "barber", "chairRent", "salary", "cashier"

// The service the worked examples use: the first active one of the catalog, else a nameless one of 50000.
struct ExampleService {
    std::optional<std::int64_t> shareBp;
    QString name;
    std::int64_t priceMinor = 50000;
    bool operator==(const ExampleService &) const = default;
};
[[nodiscard]] ExampleService exampleService(const std::optional<ServicesCatalog> &catalog);

// What a professional gets on the example service under their plan: the whole base on chair rent, else the
// service's own share when it has one, else the plan's; the tax taken out first when prices include it.
[[nodiscard]] std::int64_t exampleServiceShare(const ExampleService &example, const StaffPlan &plan,
                                               bool pricesIncludeTax, double taxRate);

// ---- the professional form ----

inline constexpr int kStaffNameMax = 80;    // a professional's name
inline constexpr int kBankHolderMax = 120;  // a transfer account's holder

struct StaffDraft {
    QString name;
    StaffPlan plan;  // the pay model and period; the numbers live in the texts
    QString serviceText;
    QString productText;
    QString fixedText;
    bool takesAppointments = true;
    std::optional<QString> employeeId;
    bool active = true;
    bool operator==(const StaffDraft &) const = default;
};
[[nodiscard]] StaffDraft staffDraftFor(const std::optional<StaffMember> &member);
// A template's plan and texts; the cashier takes no appointments, any other template does on a new professional.
[[nodiscard]] StaffDraft withTemplate(StaffDraft draft, PlanTemplate value, bool editing);
// The plan with the typed numbers, each 0 when its text does not read.
[[nodiscard]] StaffPlan currentPlan(const StaffDraft &draft);
// The sentence under each field that cannot be taken, by field: "name", "service", "product", "fixed". An empty
// name has no sentence but keeps the form from saving (see staffDraftValid).
[[nodiscard]] std::map<QString, QString> staffDraftErrors(const AppLocalizations &l10n, const StaffDraft &draft);
[[nodiscard]] bool staffDraftValid(const StaffDraft &draft);
[[nodiscard]] StaffMemberRequest staffRequestOf(const StaffDraft &draft, bool editing);

// The form edits the signed-in person's own professional and they are not the owner.
[[nodiscard]] bool editsOwnPlan(const std::optional<PosContext> &context, const std::optional<StaffMember> &member);

// One register employee the professional can be linked to (the "No register access" choice is not in the list).
struct EmployeeChoice {
    QString id;
    QString name;
    bool operator==(const EmployeeChoice &) const = default;
};
// The current link first when the directory no longer lists it, then the directory's employees; a person who is
// not the owner is never offered their own employee.
[[nodiscard]] std::vector<EmployeeChoice> employeeChoices(const StaffDirectory &directory,
                                                          const std::optional<StaffMember> &member,
                                                          const std::optional<PosContext> &context);

// ---- tips ----

struct TipPresetsReading {
    std::vector<std::int64_t> values;  // the fields that hold a percentage above 0, in field order
    std::array<QString, 3> errors;     // the sentence under each field, empty when none
    [[nodiscard]] bool valid() const;
};
// 0 and empty fields are unused; a field that does not read, or repeats an earlier option, gets a sentence.
[[nodiscard]] TipPresetsReading readTipPresets(const AppLocalizations &l10n, const std::array<QString, 3> &texts);

// ---- services ----

// Empty, or a whole number from 5 to 1440.
[[nodiscard]] bool validServiceDuration(const QString &text);

struct ServiceDraft {
    QString name;
    QString price;
    QString duration;
    QString share;
    bool active = true;
    bool operator==(const ServiceDraft &) const = default;
};
[[nodiscard]] ServiceDraft serviceDraftFor(const std::optional<PosService> &service);
// By field: "name" (one letter), "price" (typed but not an amount), "duration", "share" (only when the share is
// allowed: a non-empty text that is not a percentage).
[[nodiscard]] std::map<QString, QString> serviceDraftErrors(const AppLocalizations &l10n, const ServiceDraft &draft,
                                                            bool shareAllowed);
[[nodiscard]] bool serviceDraftValid(const ServiceDraft &draft, bool shareAllowed);
// The request body of a valid draft: "name", "price_minor", "duration_min" when typed, "staff_share_bp" when the
// share is allowed (null for an empty field), "active" when editing.
[[nodiscard]] Json buildServiceBody(const ServiceDraft &draft, bool editing, bool shareAllowed);
// Whether the signed-in person, being the professional `own`, may not set the share of `service` (none: new).
[[nodiscard]] bool shareLockedForSelf(const std::optional<PosContext> &context, const std::optional<Professional> &own,
                                      const std::optional<PosService> &service);
// The tile colour of a service: "#RRGGBB" read as an opaque colour; anything else none.
[[nodiscard]] std::optional<QColor> serviceColour(const std::optional<QString> &color);

// ---- credit ----

// 200000 gives "2000", 250 gives "2.50".
[[nodiscard]] QString amountText(std::int64_t minor);

struct CreditDraft {
    bool enabled = false;
    bool block = false;
    QString limit;
    QString terms;
    QString blockDays;
    bool operator==(const CreditDraft &) const = default;
};
[[nodiscard]] CreditDraft creditDraftOf(const CreditSettings &settings);
// Only the keys whose value reads and differs from the baseline.
[[nodiscard]] CreditSettingsChanges creditChanges(const CreditDraft &draft, const CreditSettings &baseline);
// Every typed value reads (what creditErrors says nothing against).
[[nodiscard]] bool creditDraftReads(const CreditDraft &draft);
// By field: "limit", "terms", "blockDays" (only while blocking is on).
[[nodiscard]] std::map<QString, QString> creditErrors(const AppLocalizations &l10n, const CreditDraft &draft);
// What the preview shows: the typed values that read, else the baseline's.
[[nodiscard]] CreditSettings creditPreviewOf(const CreditDraft &draft, const CreditSettings &baseline);

// ---- transfer accounts ----

// The banks the picker offers, as they are stored.
[[nodiscard]] const std::vector<QString> &transferBanks();

struct BankDraft {
    std::optional<QString> bank;
    BankAccountKind kind = BankAccountKind::savings;
    QString number;
    QString holder;
    QString taxId;
    bool show = true;
    bool isDefault = false;
    std::optional<AdoptableAccount> adopt;
    bool operator==(const BankDraft &) const = default;
};
[[nodiscard]] BankDraft bankDraftFor(const std::optional<BankAccount> &existing, bool firstAccount,
                                     const std::optional<PosContext> &context);
// The book account chosen; its bank when it is one of the list and its kind when it has one.
[[nodiscard]] BankDraft adoptInto(BankDraft draft, const AdoptableAccount &account);
// By field: "number", "holder", "taxId". Nothing typed yet has no sentence.
[[nodiscard]] std::map<QString, QString> bankDraftErrors(const AppLocalizations &l10n, const BankDraft &draft);
[[nodiscard]] bool bankDraftValid(const BankDraft &draft);
// The whole body of a new account ("adopt_account_id" when a book account is chosen).
[[nodiscard]] Json bankCreateBody(const BankDraft &draft);
// The keys that differ from the stored account; "is_default" only as true for an account that is not the default.
[[nodiscard]] Json bankChanges(const BankDraft &draft, const BankAccount &existing);

enum class BankMenu { edit, makeDefault, up, down, off, on };
[[nodiscard]] std::vector<BankMenu> bankMenuOf(const BankAccount &account, bool first, bool last);
// The account the customer screen shows: the preselected one when shown to the customer, else the first active
// one that is.
[[nodiscard]] std::optional<BankAccount> customerScreenAccount(const std::vector<BankAccount> &active);
[[nodiscard]] std::vector<BankAccount> activeAccounts(const std::vector<BankAccount> &accounts);
// The ids in order with `id` moved by `delta`; none when it cannot move.
[[nodiscard]] std::optional<std::vector<QString>> movedIds(const std::vector<BankAccount> &accounts, const QString &id,
                                                           int delta);

}  // namespace ovra
