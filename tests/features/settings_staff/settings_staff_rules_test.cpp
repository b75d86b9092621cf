// The plain rules of the staff and money settings: typed percentages, the pay plans and the professional form's
// body, the tip presets, the service form's body, the credit policy's changes and the transfer account sheet.

#include "core/models/json.h"
#include "core/ticket/tips.h"
#include "features/settings_staff/staff_settings_rules.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace ovra {
namespace {
using namespace Qt::StringLiterals;

// The looked-up texts sit in a function static, so the lookup runs on the first call and the
// returned reference stays usable in later tests.
const AppLocalizations &english() {
    static const auto texts = lookupAppLocalizations(u"en"_s);
    return *texts;
}

// ---- percentages ----

struct PercentCase {
    // Becomes the last part of the test's name through the lambda at the end of the suite.
    // GoogleTest takes letters, digits and underscores there and wants no two alike within a
    // suite, hence names like typo_150.
    const char *name;
    const char16_t *text;
    // Hundredths of a percent, so 12.5 % is 1250. It is nullopt both for a blank text and for a
    // refused one; the problem tells the two apart.
    std::optional<std::int64_t> bp;
    PercentProblem problem;
};
class ReadsPercent : public ::testing::TestWithParam<PercentCase> {};
// A blank field is the one case with neither a value nor a problem, so a caller must look at both
// parts of the reading before treating a missing value as a mistake.
TEST_P(ReadsPercent, AsBasisPointsOrWithItsProblem) {
    const PercentCase &c = GetParam();
    const PercentReading reading = readPercent(QString::fromUtf16(c.text));
    EXPECT_EQ(reading.bp, c.bp);
    EXPECT_EQ(reading.problem, c.problem);
    // Ties the sentence to the problem in both directions: none must give an empty text, and a
    // real problem must give some text, or the form would refuse a value without saying why.
    EXPECT_EQ(percentProblemText(english(), c.problem).isEmpty(), c.problem == PercentProblem::none);
}
// Both ends of the range are taken: 0 reads as 0 and 100 as 10000. Comma and point are the same
// decimal mark, and a trailing percent sign is dropped, so "12,5" and "12.5%" both give 1250.
INSTANTIATE_TEST_SUITE_P(Percentages, ReadsPercent,
                         ::testing::Values(PercentCase{"comma", u"12,5", 1250, PercentProblem::none},
                                           PercentCase{"sign", u"12.5%", 1250, PercentProblem::none},
                                           PercentCase{"hundred", u"100", 10000, PercentProblem::none},
                                           PercentCase{"zero", u"0", 0, PercentProblem::none},
                                           PercentCase{"empty", u"  ", std::nullopt, PercentProblem::none},
                                           PercentCase{"typo_150", u"150", std::nullopt, PercentProblem::above100},
                                           PercentCase{"negative", u"-5", std::nullopt, PercentProblem::below0},
                                           PercentCase{"word", u"diez", std::nullopt, PercentProblem::notNumber}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- pay plans and the professional form ----

TEST(StaffPlanLine, SaysEachModelInBothLanguages) {
    // The lookup's result is kept in a local of its own because es refers into it and must not
    // outlive it.
    const auto spanish = lookupAppLocalizations(u"es"_s);
    const AppLocalizations &es = *spanish;
    // The label turns basis points into percentages, 5000 into 50% and 1000 into 10%, and the
    // amounts below from minor units: the chair rent of 600000 reads RD$6,000.00.
    EXPECT_EQ(planLabel(english(), planOfTemplate(PlanTemplate::barber)),
              u"Commission · 50% services · 10% products"_s);
    EXPECT_EQ(planLabel(es, planOfTemplate(PlanTemplate::barber)), u"Comisión · 50 % servicios · 10 % productos"_s);
    EXPECT_EQ(planLabel(english(), planOfTemplate(PlanTemplate::chairRent)), u"Chair rent · RD$6,000.00 Weekly"_s);
    EXPECT_EQ(planLabel(english(), planOfTemplate(PlanTemplate::salary)),
              u"Salary RD$15,000.00 Biweekly + 20% services"_s);
}

struct DraftCase {
    const char *name;
    // A plain function pointer, which the captureless lambdas below convert to. The draft is thus
    // built inside the running test and not when the cases are listed.
    StaffDraft (*make)();
    bool valid;
    // One key that must be among the errors; others beside it would not fail the case. The empty
    // text asks for no errors at all, which can go together with valid being false.
    const char *errorField;  // "" for none
};
// A blank draft plus a name, which is enough to be valid. The cases change this draft in one
// respect, so a refusal can be put down to that change.
StaffDraft newStaff() {
    StaffDraft d = staffDraftFor(std::nullopt);
    d.name = u"Ana"_s;
    return d;
}
class StaffDraftValidity : public ::testing::TestWithParam<DraftCase> {};
TEST_P(StaffDraftValidity, DecidesTheButtonAndSaysWhy) {
    const DraftCase &c = GetParam();
    const StaffDraft draft = c.make();
    EXPECT_EQ(staffDraftValid(draft), c.valid);
    const auto errors = staffDraftErrors(english(), draft);
    // Compared as a std::string because comparing two const char pointers would compare addresses,
    // not text.
    if (std::string(c.errorField).empty())
        EXPECT_TRUE(errors.empty());
    else
        EXPECT_TRUE(errors.count(QString::fromLatin1(c.errorField))) << c.errorField;
}
// Validity and sentences are separate answers: a name of spaces blocks the button in silence,
// while a lone letter blocks it with a message. For the fixed amount the line lies between 0,
// refused, and 0.01, the smallest amount, which is taken.
INSTANTIATE_TEST_SUITE_P(StaffForm, StaffDraftValidity,
                         ::testing::Values(DraftCase{"new_is_valid", [] { return newStaff(); }, true, ""},
                                           DraftCase{"empty_name_no_sentence",
                                                     [] {
                                                         auto d = newStaff();
                                                         d.name = u"  "_s;
                                                         return d;
                                                     },
                                                     false, ""},
                                           DraftCase{"one_letter",
                                                     [] {
                                                         auto d = newStaff();
                                                         // The spaces around the letter are there so that the
                                                         // length has to be counted after trimming;
                                                         // untrimmed, this text has three characters.
                                                         d.name = u" A "_s;
                                                         return d;
                                                     },
                                                     false, "name"},
                                           DraftCase{"service_150",
                                                     [] {
                                                         auto d = newStaff();
                                                         d.serviceText = u"150"_s;
                                                         return d;
                                                     },
                                                     false, "service"},
                                           DraftCase{"product_word",
                                                     [] {
                                                         auto d = newStaff();
                                                         d.productText = u"abc"_s;
                                                         return d;
                                                     },
                                                     false, "product"},
                                           DraftCase{"empty_shares_count_as_zero",
                                                     [] {
                                                         auto d = newStaff();
                                                         // Clearing both shares is a legal way to say 0 %,
                                                         // unlike a word or 150, which give an error on their
                                                         // own field.
                                                         d.serviceText.clear();
                                                         d.productText.clear();
                                                         return d;
                                                     },
                                                     true, ""},
                                           DraftCase{"chair_rent_hidden_service_must_read",
                                                     [] {
                                                         auto d =
                                                             withTemplate(newStaff(), PlanTemplate::chairRent, false);
                                                         // Chair rent does not pay by service share, yet the
                                                         // share still travels in the request, as the test on
                                                         // changing the model shows. A text that cannot be
                                                         // read has to stop the form even under this plan.
                                                         d.serviceText = u"150"_s;
                                                         return d;
                                                     },
                                                     false, "service"},
                                           DraftCase{"salary_without_amount",
                                                     [] {
                                                         auto d = withTemplate(newStaff(), PlanTemplate::salary, false);
                                                         // The salary template fills in 15000.00, so the
                                                         // amount has to be emptied after applying it for the
                                                         // case to mean anything.
                                                         d.fixedText.clear();
                                                         return d;
                                                     },
                                                     false, "fixed"},
                                           DraftCase{"rent_of_zero",
                                                     [] {
                                                         auto d =
                                                             withTemplate(newStaff(), PlanTemplate::chairRent, false);
                                                         d.fixedText = u"0"_s;
                                                         return d;
                                                     },
                                                     false, "fixed"},
                                           DraftCase{"rent_of_one_cent",
                                                     [] {
                                                         auto d =
                                                             withTemplate(newStaff(), PlanTemplate::chairRent, false);
                                                         // One cent, or 1 minor unit: the rule is above zero,
                                                         // with no higher minimum.
                                                         d.fixedText = u"0.01"_s;
                                                         return d;
                                                     },
                                                     true, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StaffForm, ANewProfessionalSendsTheDefaultPlanWithNoLinkAndNoActive) {
    // The second argument is false for a new professional, and that is what leaves the active key
    // out. The missing link is handled differently: employee_id is present and null.
    const Json body = staffRequestOf(newStaff(), false).toJson();
    EXPECT_EQ(body.at("name"), "Ana");
    EXPECT_TRUE(body.at("employee_id").is_null());
    EXPECT_EQ(body.at("takes_appointments"), true);
    EXPECT_EQ(body.at("plan").at("pay_model"), "commission");
    EXPECT_EQ(body.at("plan").at("service_share_bp"), 5000);
    EXPECT_EQ(body.at("plan").at("product_share_bp"), 1000);
    // A commission plan has no fixed pay, but the amount and its period are sent all the same, as
    // 0 and monthly.
    EXPECT_EQ(body.at("plan").at("fixed_amount_minor"), 0);
    EXPECT_EQ(body.at("plan").at("fixed_period"), "monthly");
    EXPECT_FALSE(body.contains("active"));
}

TEST(StaffForm, TemplatesSetThePlanAndTheAppointmentsSwitch) {
    // The whole plan object is compared, so an extra key would fail as well as a wrong one. The
    // template sets the service share to 0, and its 6000.00 rent goes out as 600000 minor units.
    const Json chair = staffRequestOf(withTemplate(newStaff(), PlanTemplate::chairRent, false), false).toJson();
    EXPECT_EQ(chair.at("plan"), Json({{"pay_model", "chair_rent"},
                                      {"service_share_bp", 0},
                                      {"product_share_bp", 1000},
                                      {"fixed_amount_minor", 600000},
                                      {"fixed_period", "weekly"}}));
    // The switch starts off here so that the two barber lines differ: with the last argument true
    // the draft's own setting stays, with false the template turns it on.
    StaffDraft cashier = newStaff();
    cashier.takesAppointments = false;
    EXPECT_FALSE(withTemplate(cashier, PlanTemplate::barber, true).takesAppointments);  // editing keeps it
    EXPECT_TRUE(withTemplate(cashier, PlanTemplate::barber, false).takesAppointments);  // a new one takes them
    // The cashier template works the other way: it turns off a switch that a new draft has on.
    EXPECT_FALSE(withTemplate(newStaff(), PlanTemplate::cashier, false).takesAppointments);
    EXPECT_EQ(withTemplate(newStaff(), PlanTemplate::salary, false).fixedText, u"15000.00"_s);
}

TEST(StaffForm, ChangingTheModelKeepsTheHiddenServiceShareAndTheExampleGivesTheWholeBase) {
    StaffDraft draft = newStaff();
    // The model is set directly instead of through withTemplate, so the default 50 % stays in the
    // service field. The request then carries 5000, where the chair rent template would have sent
    // 0.
    draft.plan.payModel = PayModel::chairRent;
    draft.fixedText = u"6000"_s;
    const Json plan = staffRequestOf(draft, true).toJson().at("plan");
    EXPECT_EQ(plan.at("service_share_bp"), 5000);
    EXPECT_EQ(plan.at("pay_model"), "chair_rent");
    const ExampleService example{};  // a nameless 50000 service
    // Taking 18 % tax out of 50000 gives 50000 / 1.18 = 42372.88, rounded to 42373. Under chair
    // rent the professional gets all of that base, so the 5000 still stored in the plan must not
    // halve it.
    EXPECT_EQ(exampleServiceShare(example, currentPlan(draft), true, 18), 42373);
}

TEST(StaffForm, TheWorkedExampleRemovesTheTaxAndRoundsHalvesToEven) {
    const ExampleService example{};
    const StaffPlan plan = currentPlan(newStaff());
    // The exact half goes to the even neighbour, 21186; ordinary rounding up would give 21187.
    EXPECT_EQ(exampleServiceShare(example, plan, true, 18), 21186);  // 42373 x 50 % = 21186.5
    // Products use the plan's 10 % on the same untaxed base: 42373 x 10 % = 4237.3, so 4237.
    EXPECT_EQ(previewProductShare(example.priceMinor, plan, true, 18), 4237);
    // With the flag false the rate of 18 has no effect and the share is taken from the full 50000.
    EXPECT_EQ(exampleServiceShare(example, plan, false, 18), 25000);
    // A share set on the service wins over the plan's 50 %: 42373 x 30 % = 12711.9, so 12712.
    EXPECT_EQ(exampleServiceShare(ExampleService{3000, u"Tinte"_s, 50000}, plan, true, 18), 12712);  // its own 30 %
}

// The list is built from three sources: the directory's employees, the link the member already
// has, and the person signed in, who is taken out unless an owner.
TEST(StaffForm, EmployeeChoicesKeepALostLinkAndHideOneselfFromANonOwner) {
    const StaffDirectory directory{.staff = {}, .employees = {{u"emp_a"_s, u"Ana"_s}, {u"emp_l"_s, u"Luis"_s}}};
    StaffMember member;
    member.id = u"pro_x"_s;
    // This id is missing from the directory on purpose. The stored name has to be offered beside
    // it, or opening and saving the form could lose the link.
    member.employeeId = u"emp_gone"_s;
    member.employeeName = u"Rosa"_s;
    PosContext luis;
    luis.employeeId = u"emp_l"_s;
    const auto choices = employeeChoices(directory, member, luis);
    // An ASSERT, not an EXPECT, because the next lines index into the list. Of the two employees
    // Luis is left out as the one signed in; Rosa's lost link makes it two again.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0], (EmployeeChoice{u"emp_gone"_s, u"Rosa"_s}));
    EXPECT_EQ(choices[1].id, u"emp_a"_s);
    // Same employee id, now an owner: nobody is hidden, and without a member there is no lost link
    // to add, so the two are exactly the directory's.
    PosContext owner = luis;
    owner.isOwner = true;
    EXPECT_EQ(employeeChoices(directory, std::nullopt, owner).size(), 2u);
    StaffMember own = member;
    own.employeeId = u"emp_l"_s;
    // A plan counts as one's own when the member's employee id is that of the person signed in;
    // being an owner lifts this even with the same id.
    EXPECT_TRUE(editsOwnPlan(luis, own));
    EXPECT_FALSE(editsOwnPlan(owner, own));
}

// ---- tips ----

struct PresetCase {
    const char *name;
    // The three input fields in screen order; errors below follows the same positions.
    std::array<const char16_t *, 3> texts;
    // The percentages taken, in basis points and in typed order, without holes: 10, blank and 20
    // give two entries, not three. Positions here therefore do not match those of texts.
    std::vector<std::int64_t> values;
    std::array<bool, 3> errors;
    // Needs more than an absence of errors: three unused fields have no error and still are not
    // valid, because at least one percentage must remain.
    bool valid;
};
class TipPresets : public ::testing::TestWithParam<PresetCase> {};
TEST_P(TipPresets, KeepThePercentagesAndSayWhatCannotBeTaken) {
    const PresetCase &c = GetParam();
    const TipPresetsReading reading = readTipPresets(
        english(), {QString::fromUtf16(c.texts[0]), QString::fromUtf16(c.texts[1]), QString::fromUtf16(c.texts[2])});
    // The values are checked for the invalid cases too, so the good fields have to be read even
    // when a neighbour is refused.
    EXPECT_EQ(reading.values, c.values);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(!reading.errors[i].isEmpty(), c.errors[i]) << i;
    EXPECT_EQ(reading.valid(), c.valid);
}
// A 0 counts as an unused field, not as an error. In a repeat the first field is kept and the
// second is marked, so 10, 10 and 15 read as 1000 and 1500 with the error in the middle. 12.05%
// gives 1205, so two decimals survive, and a larger value before a smaller one is not reordered.
INSTANTIATE_TEST_SUITE_P(
    Tips, TipPresets,
    ::testing::Values(PresetCase{"gap", {u"10", u"", u"20"}, {1000, 2000}, {false, false, false}, true},
                      PresetCase{"decimals", {u"12,5", u"12.05%", u""}, {1250, 1205}, {false, false, false}, true},
                      PresetCase{"zero_is_unused", {u"0", u"15", u""}, {1500}, {false, false, false}, true},
                      PresetCase{"repeat", {u"10", u"10", u"15"}, {1000, 1500}, {false, true, false}, false},
                      PresetCase{"above_100", {u"150", u"10", u""}, {1000}, {true, false, false}, false},
                      PresetCase{"word", {u"diez", u"", u""}, {}, {true, false, false}, false},
                      PresetCase{"none", {u"", u"0", u""}, {}, {false, false, false}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- services ----

struct DurationCase {
    const char *name;
    const char16_t *text;
    bool valid;
};
class ServiceDuration : public ::testing::TestWithParam<DurationCase> {};
// The duration is optional, so an empty text passes, but a typed 0 does not stand for empty. The
// limits are inclusive, from 5 to 1440, which is 24 x 60 minutes, and a decimal is refused instead
// of rounded.
TEST_P(ServiceDuration, IsEmptyOrFiveToADay) {
    EXPECT_EQ(validServiceDuration(QString::fromUtf16(GetParam().text)), GetParam().valid);
}
INSTANTIATE_TEST_SUITE_P(Services, ServiceDuration,
                         ::testing::Values(DurationCase{"empty", u"", true}, DurationCase{"four", u"4", false},
                                           DurationCase{"five", u"5", true}, DurationCase{"day", u"1440", true},
                                           DurationCase{"over_a_day", u"1441", false},
                                           DurationCase{"zero", u"0", false}, DurationCase{"decimal", u"30.5", false},
                                           DurationCase{"word", u"media", false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct ServiceBodyCase {
    const char *name;
    const char16_t *share;
    // An edit adds the active key to the body; a new service goes without it.
    bool editing;
    // When false, the share is neither checked nor sent, so whatever stands in the field cannot
    // block the form.
    bool shareAllowed;
    bool valid;
    // Compared when the case is valid; the refused cases carry an empty Json that is not looked
    // at.
    Json body;
};
class ServiceBody : public ::testing::TestWithParam<ServiceBodyCase> {};
TEST_P(ServiceBody, SendsTheShareOnlyAsTypedAndNeverDropsItOnATypo) {
    const ServiceBodyCase &c = GetParam();
    // The spaces in the name must be gone from the body, 350 becomes 35000 minor units, and the
    // empty duration leaves no duration_min key at all.
    ServiceDraft draft{
        .name = u" Corte "_s, .price = u"350"_s, .duration = u""_s, .share = QString::fromUtf16(c.share)};
    EXPECT_EQ(serviceDraftValid(draft, c.shareAllowed), c.valid);
    // The share is the one doubtful field in these drafts, so its error must appear exactly when
    // the draft is invalid.
    EXPECT_EQ(serviceDraftErrors(english(), draft, c.shareAllowed).count(u"share"_s) == 1, !c.valid);
    if (c.valid) EXPECT_EQ(buildServiceBody(draft, c.editing, c.shareAllowed), c.body);
}
// Null and a missing key mean different things. An emptied share is sent as null, to clear it; a
// share that may not be edited is left out, even with 150 in the field. A typo must not fall into
// either path, so 150 and a word are refused.
INSTANTIATE_TEST_SUITE_P(
    Services, ServiceBody,
    ::testing::Values(
        ServiceBodyCase{"typed_share", u"12,5", false, true, true,
                        Json{{"name", "Corte"}, {"price_minor", 35000}, {"staff_share_bp", 1250}}},
        ServiceBodyCase{"empty_share_clears_it", u"", true, true, true,
                        Json{{"name", "Corte"}, {"price_minor", 35000}, {"staff_share_bp", nullptr}, {"active", true}}},
        ServiceBodyCase{"typo_150_is_refused", u"150", true, true, false, Json()},
        ServiceBodyCase{"word_is_refused", u"treinta", false, true, false, Json()},
        ServiceBodyCase{"share_not_allowed_keeps_it", u"150", true, false, true,
                        Json{{"name", "Corte"}, {"price_minor", 35000}, {"active", true}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ServiceForm, PriceAndDurationRules) {
    // A price of 0 is a real price and is sent as such, in contrast to the cleared price further
    // down. The duration goes out as the number 30, not as text.
    ServiceDraft draft{.name = u"Corte"_s, .price = u"0"_s, .duration = u"30"_s};
    EXPECT_TRUE(serviceDraftValid(draft, false));
    EXPECT_EQ(buildServiceBody(draft, false, false),
              (Json{{"name", "Corte"}, {"price_minor", 0}, {"duration_min", 30}}));
    draft.price.clear();
    EXPECT_FALSE(serviceDraftValid(draft, false));  // an empty price does not read
    draft.price = u"350"_s;
    // One minute over the day, with the price made good again first so that the duration alone is
    // at fault.
    draft.duration = u"1441"_s;
    EXPECT_FALSE(serviceDraftValid(draft, false));
    EXPECT_EQ(serviceDraftErrors(english(), draft, false).at(u"duration"_s), u"Between 5 and 1,440 minutes."_s);
}

// The lock holds when several things are true together: the person is not an owner, has a
// professional who takes appointments, and the service is new, open to all or lists that
// professional. The lines below take these away one at a time.
TEST(ServiceForm, TheShareIsLockedForAProfessionalWhoDoesTheService) {
    PosContext barber;
    barber.employeeId = u"emp_barber"_s;
    Professional own;
    own.id = u"pro_pedro"_s;
    // An empty staffIds means that everybody does the service, so it locks the share just as a
    // list with his own id does.
    PosService open;  // open to every professional
    PosService others;
    others.staffIds = {u"pro_carla"_s};
    PosService his;
    his.staffIds = {u"pro_pedro"_s};
    EXPECT_TRUE(shareLockedForSelf(barber, own, std::nullopt));  // a new service
    EXPECT_TRUE(shareLockedForSelf(barber, own, open));
    EXPECT_TRUE(shareLockedForSelf(barber, own, his));
    EXPECT_FALSE(shareLockedForSelf(barber, own, others));
    // Listed on the service but taking no appointments, so the share is not locked.
    Professional seller = own;
    seller.takesAppointments = false;
    EXPECT_FALSE(shareLockedForSelf(barber, seller, his));
    PosContext owner = barber;
    owner.isOwner = true;
    EXPECT_FALSE(shareLockedForSelf(owner, own, his));
    // Without a professional there is nobody to match against the service's list, so nothing is
    // locked.
    EXPECT_FALSE(shareLockedForSelf(barber, std::nullopt, his));
}

TEST(ServiceForm, AServiceColourIsSixHexDigits) {
    EXPECT_EQ(serviceColour(u"#7B5EA7"_s), QColor(0x7B, 0x5E, 0xA7));
    // QColor itself would accept the three-digit form, so the six digits are a rule of
    // serviceColour and not of Qt.
    EXPECT_FALSE(serviceColour(u"#abc"_s).has_value());
    EXPECT_FALSE(serviceColour(std::nullopt).has_value());
}

// ---- credit ----

TEST(CreditForm, AmountTextAndWhatChanges) {
    // Whole amounts lose their decimals, and others keep two: 200000 gives 2000 and 250 gives
    // 2.50. These texts fill the credit draft's fields.
    EXPECT_EQ(amountText(200000), u"2000"_s);
    EXPECT_EQ(amountText(250), u"2.50"_s);
    // The stored policy that drafts are compared with. creditDraftOf turns it into field texts and
    // creditChanges reads them back, sending just the keys that differ.
    const CreditSettings baseline{.creditEnabled = true,
                                  .creditDefaultLimitMinor = 200000,
                                  .creditDefaultTermsDays = 15,
                                  .creditOverdueBlockDays = 30};
    CreditDraft draft = creditDraftOf(baseline);
    // An untouched draft must survive the trip from numbers to text and back; if a field read back
    // differently, saving without edits would send a change.
    EXPECT_TRUE(creditChanges(draft, baseline).empty());
    draft.enabled = false;
    EXPECT_EQ(creditChanges(draft, baseline).toJson(), (Json{{"credit_enabled", false}}));
    // Made afresh from the baseline, here and below, so that the previous change does not show up
    // in the next body.
    draft = creditDraftOf(baseline);
    // Turning the block off is sent as null days, not as 0, and it goes by the switch although the
    // field still holds 30.
    draft.block = false;
    EXPECT_EQ(creditChanges(draft, baseline).toJson(), (Json{{"credit_overdue_block_days", nullptr}}));
    draft = creditDraftOf(baseline);
    draft.limit.clear();  // an empty limit is 0
    EXPECT_EQ(creditChanges(draft, baseline).toJson(), (Json{{"credit_default_limit_minor", 0}}));
}

struct CreditErrorCase {
    const char *name;
    const char16_t *limit;
    const char16_t *terms;
    bool block;
    // Read when block is true; with block false its text, even 0, gives no error.
    const char16_t *blockDays;
    // The complete set of field keys expected to have an error, so a surplus one fails the case
    // too.
    std::vector<const char *> fields;
};
class CreditErrors : public ::testing::TestWithParam<CreditErrorCase> {};
TEST_P(CreditErrors, SayWhichFieldCannotBeTaken) {
    const CreditErrorCase &c = GetParam();
    const CreditDraft draft{.enabled = true,
                            .block = c.block,
                            .limit = QString::fromUtf16(c.limit),
                            .terms = QString::fromUtf16(c.terms),
                            .blockDays = QString::fromUtf16(c.blockDays)};
    std::vector<std::string> fields;
    for (const auto &[key, message] : creditErrors(english(), draft)) fields.push_back(key.toStdString());
    // Copied into std::string so that the vectors compare by content and not by pointer.
    std::vector<std::string> expected(c.fields.begin(), c.fields.end());
    EXPECT_EQ(fields, expected);
}
// The limits are inclusive: 100000000 passes and one cent more does not. Terms of 1 day pass, 0
// and 366 do not, and 365 block days pass. An empty limit gives no error, since it counts as 0.
INSTANTIATE_TEST_SUITE_P(Credit, CreditErrors,
                         ::testing::Values(CreditErrorCase{"limits", u"100000000", u"1", true, u"365", {}},
                                           CreditErrorCase{"limit_over", u"100000000.01", u"15", false, u"", {"limit"}},
                                           CreditErrorCase{"terms_zero", u"", u"0", false, u"", {"terms"}},
                                           CreditErrorCase{"terms_366", u"", u"366", false, u"0", {"terms"}},
                                           CreditErrorCase{
                                               "block_days_only_when_blocking", u"", u"15", true, u"0", {"blockDays"}}),
                         [](const auto &info) { return std::string(info.param.name); });

// A limit typed as anything but one clean amount is said to be no amount, not too high, and is never taken.
TEST(CreditErrors, AnUncleanLimitSaysItIsNoAmount) {
    // The comma that percentages accept is refused here, as are a third decimal and an exponent,
    // so none of them is rounded or reinterpreted as some other amount.
    for (const QString &limit : {u"12,50"_s, u"1.005"_s, u"1e9"_s}) {
        const CreditDraft draft{.enabled = true, .limit = limit, .terms = u"15"_s};
        EXPECT_EQ(creditErrors(english(), draft).at(u"limit"_s), u"Type an amount, like 6000."_s)
            << limit.toStdString();
    }
    // Twenty digits do not fit in a signed 64-bit integer. The text is still a clean amount, so
    // the answer has to be that it is too high, not that it is no amount.
    const CreditDraft tooHigh{.enabled = true, .limit = u"99999999999999999999"_s, .terms = u"15"_s};
    EXPECT_EQ(creditErrors(english(), tooHigh).at(u"limit"_s), u"The limit can't pass 100,000,000."_s);
}

// ---- transfer accounts ----

BankAccount storedAccount() {
    BankAccount a;
    a.id = u"bank_1"_s;
    a.bankName = u"Banco Popular"_s;
    a.kind = BankAccountKind::checking;
    a.accountNumber = u"7901234567"_s;
    a.holderName = u"Colmado"_s;
    a.showToCustomer = true;
    return a;
}

TEST(BankSheet, AnEditWithoutChangesSendsNothingAndEachChangeItsKey) {
    PosContext context;
    // The business has an RNC, so that filling it into an existing account by mistake would show
    // up in the draft and in the changes.
    context.bootstrap.business.rnc = u"131000001"_s;
    const BankAccount stored = storedAccount();
    BankDraft draft = bankDraftFor(stored, false, context);
    // An account without a holder id opens without one: "Show to the customer" alone sends only that, never the
    // business's RNC as the holder's.
    EXPECT_EQ(draft.taxId, QString());
    draft.show = false;
    EXPECT_EQ(bankChanges(draft, stored), (Json{{"show_to_customer", false}}));
    // Back to the stored value: changes are found by comparing with the account, not by
    // remembering which fields were touched.
    draft.show = true;
    EXPECT_TRUE(bankChanges(draft, stored).empty());
    EXPECT_EQ(bankDraftFor(std::nullopt, false, context).taxId, u"131000001"_s);  // a new one starts with it
    draft.isDefault = true;
    // The number is trimmed before it is compared and sent. Two fields differ now, so both keys go
    // in one body.
    draft.number = u" 7901234568 "_s;
    EXPECT_EQ(bankChanges(draft, stored), (Json{{"account_number", "7901234568"}, {"is_default", true}}));
    BankAccount withTax = stored;
    withTax.holderTaxId = u"001"_s;
    BankDraft cleared = bankDraftFor(withTax, false, context);
    // Emptying a tax id that was stored sends null, whereas an id that was empty from the start
    // sends no key.
    cleared.taxId.clear();
    EXPECT_EQ(bankChanges(cleared, withTax), (Json{{"holder_tax_id", nullptr}}));
}

// What the states send, whatever their callers: a professional's or a holder's name is on one line and no longer
// than its field takes.
TEST(StaffAndBankNames, ANameTooLongOrWithALineBreakIsNotValid) {
    StaffDraft staff = staffDraftFor(std::nullopt);
    staff.name = u"Pedro Almonte"_s;
    // Both drafts must be valid before the names are spoiled; otherwise the refusals below could
    // come from another field.
    ASSERT_TRUE(staffDraftValid(staff));
    BankDraft bank = bankDraftFor(std::nullopt, true, std::nullopt);
    bank.bank = u"BHD"_s;
    bank.number = u"1234"_s;
    bank.holder = u"Colmado"_s;
    ASSERT_TRUE(bankDraftValid(bank));
    // The maximum itself is still allowed.
    staff.name = QString(kStaffNameMax, u'p');
    EXPECT_TRUE(staffDraftValid(staff));
    // 300 characters is over the limit of both fields. U+2029 is the Unicode paragraph separator,
    // which breaks a line without being a newline character, so looking for \n alone would let it
    // through.
    for (const QString &bad : {QString(300, u'p'), u"Pedro\nAlmonte"_s, u"Pedro\u2029Almonte"_s}) {
        staff.name = bad;
        bank.holder = bad;
        EXPECT_FALSE(staffDraftValid(staff)) << bad.toStdString();
        EXPECT_FALSE(bankDraftValid(bank)) << bad.toStdString();
    }
}

TEST(BankSheet, ValidityAndTheSentenceByTheNumber) {
    // For a new account the second argument decides whether it starts as the default one. With no
    // context there is no RNC to start from.
    BankDraft draft = bankDraftFor(std::nullopt, true, std::nullopt);
    EXPECT_TRUE(draft.isDefault);
    draft.bank = u"BHD"_s;
    draft.holder = u"Colmado"_s;
    // Three digits are too few and four are enough, with the bank and the holder already filled
    // in.
    draft.number = u"123"_s;
    EXPECT_FALSE(bankDraftValid(draft));
    EXPECT_TRUE(bankDraftErrors(english(), draft).count(u"number"_s));
    draft.number = u"1234"_s;
    EXPECT_TRUE(bankDraftValid(draft));
    // A letter has its own sentence about the allowed characters, so the message follows from what
    // was typed and not just from the length.
    draft.number = u"12a4"_s;
    EXPECT_FALSE(bankDraftValid(draft));
    EXPECT_EQ(bankDraftErrors(english(), draft).at(u"number"_s), u"Only digits, dashes and spaces."_s);
    draft.number = u"1234"_s;
    // A holder made of spaces counts as missing.
    draft.holder = u"   "_s;
    EXPECT_FALSE(bankDraftValid(draft));
    EXPECT_TRUE(bankDraftErrors(english(), draft).count(u"holder"_s));
}

TEST(BankSheet, AdoptingFillsTheBankOnlyFromTheListAndTheBodyNamesIt) {
    BankDraft draft = bankDraftFor(std::nullopt, false, std::nullopt);
    // This bank's name is not one the form offers, so the field stays unset for the user to
    // choose. The account has no kind either, and the draft keeps its savings.
    draft = adoptInto(draft, AdoptableAccount{u"book_1"_s, u"Nómina"_s, u"Banco Raro"_s, std::nullopt});
    EXPECT_FALSE(draft.bank.has_value());
    EXPECT_EQ(draft.kind, BankAccountKind::savings);
    // A second adoption over the first: a listed bank and a known kind are both filled in, and the
    // body further down names book_2, not book_1.
    draft = adoptInto(draft, AdoptableAccount{u"book_2"_s, u"Nómina"_s, u"Banreservas"_s, BankAccountKind::checking});
    EXPECT_EQ(draft.bank, u"Banreservas"_s);
    EXPECT_EQ(draft.kind, BankAccountKind::checking);
    draft.number = u"5555"_s;
    draft.holder = u"Colmado"_s;
    const Json body = bankCreateBody(draft);
    EXPECT_EQ(body.at("adopt_account_id"), "book_2");
    // The draft was opened without a context, so no tax id was filled in, and the body still
    // carries the key as null.
    EXPECT_TRUE(body.at("holder_tax_id").is_null());
    EXPECT_EQ(body.at("is_default"), false);
}

TEST(BankAccounts, MenusPreviewsAndMoves) {
    BankAccount a = storedAccount();
    a.isDefault = true;
    BankAccount b = storedAccount();
    b.id = u"bank_2"_s;
    b.showToCustomer = false;
    BankAccount off = storedAccount();
    off.id = u"bank_3"_s;
    off.active = false;
    // The two flags say whether the account is first and last in the list. First hides the move
    // up, last hides the move down, and a default account is not offered to become the default
    // again.
    EXPECT_EQ(bankMenuOf(a, true, false), (std::vector<BankMenu>{BankMenu::edit, BankMenu::down, BankMenu::off}));
    // An inactive account can still be moved, but it gets on instead of off and is not offered as
    // the default.
    EXPECT_EQ(bankMenuOf(off, false, true), (std::vector<BankMenu>{BankMenu::edit, BankMenu::up, BankMenu::on}));
    // Alone in the list, so neither move appears. Being hidden from the customer does not take
    // away the offer to make it the default.
    EXPECT_EQ(bankMenuOf(b, true, true), (std::vector<BankMenu>{BankMenu::edit, BankMenu::makeDefault, BankMenu::off}));
    // The default account is chosen although another stands before it in the list.
    EXPECT_EQ(customerScreenAccount({b, a})->id, u"bank_1"_s);
    a.isDefault = false;
    EXPECT_EQ(customerScreenAccount({b, a})->id, u"bank_1"_s);  // the preselected one is hidden: the first shown
    // A hidden account is never used as a fallback, so a list with nothing to show gives no
    // account.
    EXPECT_FALSE(customerScreenAccount({b}).has_value());
    // The result is the complete new order of ids, with the moved account and its neighbour
    // swapped. A move past either end gives nullopt instead of an unchanged list.
    EXPECT_EQ(movedIds({a, b, off}, u"bank_3"_s, -1), (std::vector<QString>{u"bank_1"_s, u"bank_3"_s, u"bank_2"_s}));
    EXPECT_FALSE(movedIds({a, b}, u"bank_1"_s, -1).has_value());
    EXPECT_FALSE(movedIds({a, b}, u"bank_2"_s, 1).has_value());
}

}  // namespace
}  // namespace ovra
