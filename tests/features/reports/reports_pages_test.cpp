// The reports pages on the screen rig over the fake API, signed in as the owner, on the fake clock's Friday
// 15 March 2024: the week by day and by hour, the professionals, a pay detail with "See more", a payout whose answer
// is lost, the change history's pages and the PDF saved where the person chooses.

#include "core/api/api_error.h"
#include "core/state/reports/report_cells.h"
#include "core/state/settings/staff_pay.h"
#include "core/state/shift_controller.h"
#include "core/ui_rules/calendar_rules.h"
#include "features/reports/payout_page.h"
#include "features/reports/reports_flow.h"
#include "features/reports/reports_page.h"
#include "features/reports/reports_widgets.h"
#include "features/reports/staff_audit_page.h"
#include "features/reports/staff_detail_page.h"
#include "features/reports/staff_pdf_share.h"
#include "reports_seed.h"
#include "support/screen_rig/signed_in_rig.h"
#include "support/wait.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/pill_row.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/pos_menu.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace ovra::test {
namespace {

using namespace Qt::StringLiterals;

// Each test builds one of these, or a SignedInRig of its own, shows a page, acts on it through
// widgets found by object name, then compares three things: the texts shown, the requests the fake
// API recorded and the data it holds. Pages load asynchronously, so a test waits for a widget or a
// state before it touches it. Faults are queued ahead of the action whose request should meet
// them. Extra overrides go in through the constructor, because they have to be in place when the
// signed-in scope is made.
struct ReportsRig {
    explicit ReportsRig(std::vector<Override> more = {})
        : s(u"en"_s, u"emp_owner"_s, u"2580"_s, seedMarch, std::move(more)) {
        // Waiting here means the period is already this week, from Monday 11 March, before a test
        // shows a page. The first report request then carries that range.
        test::waitFor(s.rig.scope->read(reportRangeProvider.notifier())->pick(ReportPreset::thisWeek));
    }
    ScreenRig &rig() { return s.rig; }
    // The path must match exactly. Query values are read separately with queryValue, so every page
    // of a paged list counts under the same path.
    int count(const char *method, const QString &path) {
        int n = 0;
        for (const auto &r : s.rig.api.requests())
            if (r.method == QLatin1String(method) && r.path == path) ++n;
        return n;
    }
    // The loop runs to the end instead of stopping at the first match, so the newest request wins.
    // Null means nothing matched yet, which the polling callers must check. The pointer refers to
    // an entry of the recorded list, so read it at once and ask again after further requests.
    const FakeRequest *last(const char *method, const QString &path) {
        const FakeRequest *found = nullptr;
        for (const auto &r : s.rig.api.requests())
            if (r.method == QLatin1String(method) && r.path == path) found = &r;
        return found;
    }
    SignedInRig s;
};

// A missing widget gives an empty string, so a comparison with the expected text fails with a
// readable message instead of dereferencing null.
QString textOf(ScreenRig &rig, const QString &name) {
    auto *text = rig.find<AppText>(name);
    return text ? text->text() : QString();
}

TEST(ReportsPage, TheWeekByDayFollowsTapsAndArrowsAndTheHourChartMarksNow) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    rig.show(new ReportsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"chart-bars"_s) != nullptr; }));
    // The range starts on the Monday of the clock's week: Friday 15 March minus four days is the
    // 11th.
    EXPECT_EQ(r.last("GET", u"/pos/reports"_s)->queryValue(u"from"_s), u"2024-03-11"_s);
    EXPECT_EQ(textOf(rig, u"figure-orders-value"_s), u"48"_s);
    // With no bar tapped the readout falls back to the best day of the period. Once a bar is
    // selected, the caption gives that day's own sales count instead.
    EXPECT_EQ(textOf(rig, u"chart-readout-caption"_s), u"BEST DAY"_s);
    EXPECT_EQ(textOf(rig, u"chart-readout-title"_s), u"Wed 13 Mar · 25 sales"_s);

    auto *bars = rig.find(u"chart-bars"_s);
    // The week so far has five bars, Monday to Friday, sharing the width equally. On a canvas 500
    // wide a slot is 100, so x = 50 is the middle of Monday and x = 150, used further down, the
    // middle of Tuesday.
    const int slot = bars->width() / 5;
    QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(slot / 2, bars->height() / 2));
    rig.settle();
    EXPECT_EQ(textOf(rig, u"chart-readout-caption"_s), u"5 SALES"_s);
    EXPECT_EQ(textOf(rig, u"chart-readout-title"_s), u"Mon 11 Mar"_s);
    // The key moves the selection from Monday to Tuesday without a click. The next click therefore
    // lands on a bar that is already selected, which is what makes it clear the selection.
    rig.press(bars, Qt::Key_Right);
    EXPECT_EQ(textOf(rig, u"chart-readout-title"_s), u"Tue 12 Mar"_s);
    QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(slot + slot / 2, bars->height() / 2));
    rig.settle();
    EXPECT_EQ(textOf(rig, u"chart-readout-caption"_s), u"BEST DAY"_s);  // the same bar again clears it

    // Today: the hour chart, the current hour marked.
    auto *pills = rig.find<PosPillRowView>(u"range-pills"_s);
    rig.click(pills->pill(0));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<HourBarsCanvas>(u"chart-hours"_s) != nullptr; }));
    // The marked hour follows the rig's fake clock, so 10 holds whatever the time of day the test
    // runs.
    EXPECT_EQ(rig.find<HourBarsCanvas>(u"chart-hours"_s)->markedHour(), 10);
    EXPECT_TRUE(textOf(rig, u"cashier-sales"_s).endsWith(u" sales"_s));
}

TEST(ChartFlow, ANewPeriodClearsTheTappedBarAndTheSameOneKeepsIt) {
    Scope scope;
    // The subscription is held in a local for the whole test, so the provider keeps a listener
    // while its notifier is driven directly, with no page on screen.
    auto keep = scope.listen(salesChartProvider, [](const auto &, const auto &) {});
    auto chart = scope.read(salesChartProvider.notifier());
    const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));
    // The chart compares the period it is given with the one it already follows. Resolving the
    // same preset at the same moment gives an equal range, so the later repeat of this call leaves
    // the tapped bar alone.
    chart->follow(ReportRange::resolve(ReportPreset::thisWeek, now));
    chart->tap(2);
    chart->follow(ReportRange::resolve(ReportPreset::thisWeek, now));  // a new report of the same period
    EXPECT_EQ(chart->state().selected, 2);
    chart->move(1, 0, 5);
    EXPECT_EQ(chart->state().selected, 3);
    // From bar 3 a step of 5 would reach 8. With five bars the last index is 4, so the selection
    // is held there and does not wrap round.
    chart->move(5, 0, 5);
    EXPECT_EQ(chart->state().selected, 4);  // the arrows stop at the last bar
    // Another period puts other days behind the same indexes, so keeping the selection would show
    // a day nobody tapped.
    chart->follow(ReportRange::resolve(ReportPreset::thisMonth, now));
    EXPECT_EQ(chart->state().selected, std::nullopt);
}

TEST(ReportsPage, ACustomRangeGivenBackwardsIsAskedInOrder) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    rig.show(new ReportsPage(rig.context()));
    // The days go in with the later one first. The page is already up and may have asked for this
    // week, so the wait below looks at the newest request until its start is the 12th, not merely
    // until some request exists.
    test::waitFor(rig.scope->read(reportRangeProvider.notifier())->pickCustom(QDate(2024, 3, 14), QDate(2024, 3, 12)));
    ASSERT_TRUE(rig.waitUntil([&] {
        const FakeRequest *asked = r.last("GET", u"/pos/reports"_s);
        return asked && asked->queryValue(u"from"_s) == u"2024-03-12"_s;
    }));
    EXPECT_EQ(r.last("GET", u"/pos/reports"_s)->queryValue(u"to"_s), u"2024-03-14"_s);
    // The last of the six pills, index 5, stands for the custom range, and it becomes selected
    // although the range was picked through the notifier and no pill was clicked.
    EXPECT_EQ(rig.find<PosPillRowView>(u"range-pills"_s)->selectedIndex(), 5);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"chart-bars"_s) != nullptr; }));
    // The range line under the pills says the chosen days, in order.
    auto *range = rig.find<AppText>(u"range-text"_s);
    ASSERT_NE(range, nullptr);
    // The expected text comes from the same helper the app has for range lines, so a change of
    // wording does not break this check. The check after it makes sure both days really are in the
    // text.
    EXPECT_EQ(range->text(),
              reportRangeText(rig.texts(), QDate(2024, 3, 12), QDate(2024, 3, 14), false, rig.clock.now().date()));
    EXPECT_TRUE(range->text().contains(u"12"_s) && range->text().contains(u"14"_s)) << range->text().toStdString();
}

TEST(ReportsPage, AnEmptyPeriodAndAFailedReportSayWhatHappened) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    rig.show(new ReportsPage(rig.context()));
    auto *pills = rig.find<PosPillRowView>(u"range-pills"_s);
    rig.click(pills->pill(4));  // last month: nothing sold
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"reports-empty"_s) != nullptr; }));
    // The fault is used up by the next matching request. The pill click meets it and shows the
    // error; the retry then gets a real answer and the chart appears.
    rig.api.failNext(FakeFault::error(u"UNAVAILABLE"_s, 503).on(u"GET"_s, u"/pos/reports"_s));
    rig.click(pills->pill(2));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"reports-error"_s) != nullptr; }));
    rig.click(rig.find<ErrorState>(u"reports-error"_s)->retryButton());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"chart-bars"_s) != nullptr; }));
}

// A failed report is said in the language in force: switching it says the same failure in the new one.
TEST(ReportsPage, AFailedProfessionalsReportFollowsTheLanguage) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    // Queued before the page is built, so the first professionals request fails whenever the page
    // chooses to send it. The path is the professionals' own, which leaves the sales report on the
    // other tab unaffected.
    rig.api.failNext(FakeFault::error(u"UNAVAILABLE"_s, 503).on(u"GET"_s, u"/pos/reports/staff"_s));
    rig.show(new ReportsPage(rig.context()));
    auto *tabs = rig.find<PosSegmentedView>(u"reports-tab"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return tabs->isVisible(); }));
    // The segmented control is clicked as one widget, so the segment is chosen by position: the
    // centre of segment 1, the professionals.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center().toPoint());
    ASSERT_TRUE(rig.waitUntil([&] {
        auto *error = rig.find<ErrorState>(u"staff-report-error"_s);
        return error && error->isVisible();
    }));
    // Kept so the wait after the language switch can tell the new message from the old one.
    // Without it the wait could end at once on the English text still on screen.
    const QString english = rig.find<ErrorState>(u"staff-report-error"_s)->messageText()->text();
    rig.useLanguage(u"es"_s);
    ASSERT_TRUE(rig.waitUntil([&] {
        auto *error = rig.find<ErrorState>(u"staff-report-error"_s);
        return error && error->isVisible() && error->messageText()->text() != english;
    }));
    // The expected sentence is built from the same code and status as the queued fault, looked up
    // in Spanish. This proves the page kept the failure itself and words it again, not just a
    // finished English string.
    EXPECT_EQ(rig.find<ErrorState>(u"staff-report-error"_s)->messageText()->text(),
              describeError(std::make_exception_ptr(ApiException(u"UNAVAILABLE"_s, {}, 503)),
                            *lookupAppLocalizations(u"es"_s)));
}

TEST(ReportsPage, TheProfessionalsTabListsThemAndOpensAPayDetail) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    rig.show(new ReportsPage(rig.context()));
    auto *tabs = rig.find<PosSegmentedView>(u"reports-tab"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return tabs->isVisible(); }));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center().toPoint());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-row-pro_pedro"_s) != nullptr; }));
    EXPECT_NE(rig.find(u"staff-unassigned"_s), nullptr);
    EXPECT_EQ(textOf(rig, u"staff-unassigned-text"_s), u"1 service without a professional · RD$200.00"_s);
    // Unpaid amounts show in the warning tone.
    EXPECT_EQ(rig.find<StatusPill>(u"staff-pending"_s)->tone(), StatusTone::warning);
    rig.click(rig.find(u"staff-row-pro_pedro"_s));
    // Comparing the whole log, not just its last entry, proves that one tap pushes one route, with
    // the professional's id in it.
    EXPECT_EQ(rig.nav.log(), QStringList{u"push /reports/staff/pro_pedro"_s});
}

// A detail that did not load says why in the language in force, and "Try again" reads it again.
TEST(StaffDetailPage, AFailedLoadFollowsTheLanguageAndTryAgainReadsItAgain) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    rig.api.failNext(FakeFault::error(u"UNAVAILABLE"_s, 503).on(u"GET"_s, u"/pos/reports/staff/pro_pedro"_s));
    rig.show(new StaffDetailPage(rig.context(), u"pro_pedro"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<ErrorState>(u"staff-detail-error"_s) != nullptr; }));
    // The loading placeholder has to go once the error shows; the two must not stand side by side.
    EXPECT_EQ(rig.find(u"staff-detail-skeleton"_s), nullptr);
    // Same code and status as the queued fault, so describeError gives the sentence the page
    // should show. It is used for both languages below.
    const auto failure = std::make_exception_ptr(ApiException(u"UNAVAILABLE"_s, {}, 503));
    EXPECT_EQ(rig.find<ErrorState>(u"staff-detail-error"_s)->messageText()->text(),
              describeError(failure, *lookupAppLocalizations(u"en"_s)));
    rig.useLanguage(u"es"_s);
    ASSERT_TRUE(rig.waitUntil([&] {
        auto *error = rig.find<ErrorState>(u"staff-detail-error"_s);
        return error && error->messageText()->text() == describeError(failure, *lookupAppLocalizations(u"es"_s));
    }));
    // The retry button is reached as a child of the error state. The only queued fault was spent
    // on the first load, so this click brings the first page of 40 lines.
    rig.click(rig.find<ErrorState>(u"staff-detail-error"_s)->findChild<AppButton *>());
    ASSERT_TRUE(rig.waitUntil([&] { return rig.findAll(u"staff-line"_s).size() == 40; }));
    EXPECT_EQ(rig.find(u"staff-detail-error"_s), nullptr);
}

TEST(StaffDetailPage, SeeMoreAppendsAndAFailedPageKeepsTheLines) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    rig.show(new StaffDetailPage(rig.context(), u"pro_pedro"_s));
    // The professional has 45 lines and a page holds 40, so the first load shows 40 and "See more"
    // has 5 left to bring.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.findAll(u"staff-line"_s).size() == 40; }));
    EXPECT_EQ(textOf(rig, u"summary-services-amount"_s), u"RD$22,500.00"_s);
    // Queued only after the first page has arrived. Any earlier, the opening load would take the
    // fault and there would be no lines to keep.
    rig.api.failNext(FakeFault::error(u"UNAVAILABLE"_s, 503).on(u"GET"_s, u"/pos/reports/staff/pro_pedro"_s));
    rig.click(u"staff-see-more"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    // The toast can appear before the button is ready again, and a click on a disabled button does
    // nothing. The next click therefore waits for an enabled button as well as the unchanged 40
    // lines.
    auto seeMoreReady = [&] {
        auto *more = rig.find<AppButton>(u"staff-see-more"_s);
        return more && more->isEnabled() && rig.findAll(u"staff-line"_s).size() == 40;
    };
    ASSERT_TRUE(rig.waitUntil(seeMoreReady));  // the lines stay and the button can be pressed again
    rig.click(u"staff-see-more"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.findAll(u"staff-line"_s).size() == 45; }))
        << rig.findAll(u"staff-line"_s).size() << " " << r.count("GET", u"/pos/reports/staff/pro_pedro"_s);
    // The cursor is 40 again, the same as the page that failed: a failed page must not move it on,
    // or lines would be skipped. With 45 of 45 shown there is nothing more to ask for, so the
    // button goes.
    EXPECT_EQ(r.last("GET", u"/pos/reports/staff/pro_pedro"_s)->queryValue(u"cursor"_s), u"40"_s);
    EXPECT_EQ(rig.find(u"staff-see-more"_s), nullptr);
}

// A payout whose answer is lost: asked again at once under the same id. When that answer is lost too, the form
// locks its amount, method and note, says the payment may already be recorded, and "Try again" sends the same
// payout; a form opened meanwhile starts from the pending pay the server holds. One payout, whatever happened.
struct PayoutLostCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores, and must differ between cases.
    const char *name;
    // Queued in order, one for each payout request. With one fault the automatic second ask gets
    // through; with two, both asks are lost and the form has to ask the person.
    std::vector<FakeFault> faults;
    bool unknown;   // the form says the payment may be recorded
    // Read only when unknown is true, since only then does the test stop to look at the server
    // between the lost answers and "Try again".
    bool recorded;  // the server holds it before "Try again"
};
class PayoutLost : public ::testing::TestWithParam<PayoutLostCase> {};

TEST_P(PayoutLost, RecordsOnePayoutAndNeverASecondOneForThePeriod) {
    const PayoutLostCase &c = GetParam();
    ReportsRig r;
    ScreenRig &rig = r.rig();
    const QString path = u"/pos/staff/pro_pedro/payouts"_s;
    rig.show(new StaffDetailPage(rig.context(), u"pro_pedro"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-pay"_s) != nullptr; }));
    rig.click(u"staff-pay"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"payout-form"_s) != nullptr; }));
    // The amount is the keypad amount field, started at the pending amount without commas.
    auto *amount = rig.find<AmountPadField>(u"payout-amount"_s);
    ASSERT_NE(amount, nullptr);
    // The field holds plain digits and a point, RD$11,750.00 without its comma, because a comma
    // makes the text unclean: "12,50" is among the refused ones below.
    EXPECT_EQ(amount->text(), u"11750.00"_s);
    auto *save = rig.find<AppButton>(u"payout-save"_s);
    auto flow = rig.scope->read(payoutFormProvider.notifier());
    // A text that is not one clean amount is refused with a sentence under the amount, never reinterpreted,
    // and the flow sends nothing whatever its caller.
    for (const QString &unclean : {u"abc"_s, u"12,50"_s, u"150.555"_s, u"-5"_s, u"1e9"_s}) {
        // Gives the field a text directly, so even one such as "abc" can reach the check.
        amount->applySheetResult(unclean);
        rig.settle();
        EXPECT_FALSE(save->isEnabled()) << unclean.toStdString();
        ASSERT_NE(rig.find(u"payout-amount-error"_s), nullptr) << unclean.toStdString();
        EXPECT_EQ(textOf(rig, u"payout-amount-error"_s), u"Write the amount as a number, such as 1500.00."_s);
        // The form's disabled button is not the only guard: the flow is called directly, with the
        // pending amount of 1175000 minor units, and throws on the unclean text. The zero count
        // after the loop shows it throws before any request goes out.
        EXPECT_THROW(test::waitFor(flow->save(*rig.scope, 1175000, PayoutMethod::cash, ReportRange{}, u"pro_pedro"_s)),
                     StateError);
    }
    EXPECT_EQ(r.count("POST", u"/pos/staff/pro_pedro/payouts"_s), 0);
    amount->applySheetResult(u"99999"_s);  // more than pending: a reason is needed
    rig.settle();
    EXPECT_EQ(rig.find(u"payout-amount-error"_s), nullptr);
    EXPECT_FALSE(save->isEnabled());
    // The amount is clean but above the pending RD$11,750.00, so the note is what enables the
    // button. The text also goes into the request body and is checked on the stored payout.
    rig.type(rig.find<PosTextField>(u"payout-note"_s)->lineEdit(), u"Adelanto"_s);
    EXPECT_TRUE(save->isEnabled());

    // Queued after the refused amounts and limited to the payout's POST, so neither those checks
    // nor the detail's own reads can use up a fault.
    for (const FakeFault &f : c.faults) rig.api.failNext(f.on(u"POST"_s, path));
    rig.click(save);
    // Cases with a single fault skip this block: the automatic second ask succeeds and the form
    // closes by itself.
    if (c.unknown) {
        AppText *unknown = nullptr;
        ASSERT_TRUE(rig.waitUntil([&] {
            unknown = rig.find<AppText>(u"payout-unknown"_s);
            // The save button doubles as "Try again", so waiting for it to be enabled matters as
            // much as waiting for the message; clicked earlier, it would send nothing.
            return unknown && unknown->isVisible() && save->isEnabled();
        }));
        EXPECT_TRUE(unknown->text().startsWith(u"The answer was lost: this payment may already be recorded."_s));
        EXPECT_EQ(save->text(), u"Try again"_s);
        EXPECT_FALSE(amount->isEnabled());
        EXPECT_TRUE(rig.toasts().isEmpty());  // not "No connection"
        // Shows why the form cannot say whether the payment went through: after the same two lost
        // answers the server holds one payout if it committed before closing, and none if the
        // request died first.
        EXPECT_EQ(rig.api.data().payouts.size(), c.recorded ? 1u : 0u);
        // An edit is not taken while the outcome is unknown: the same payout goes again.
        auto flow = rig.scope->read(payoutFormProvider.notifier());
        // The disabled field would stop a person, so the flow is called directly to prove that it
        // refuses the edit as well. A changed amount under the same key would no longer be the
        // same payout.
        flow->setAmount(u"11750.00"_s);
        EXPECT_EQ(flow->state().amountText, u"99999"_s);
        rig.click(save);
    }
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"payout-form"_s) == nullptr; }));
    EXPECT_EQ(rig.api.data().payouts.size(), 1u);
    QStringList keys;
    std::vector<Json> bodies;
    for (const auto &req : rig.api.requests()) {
        // Collects every send of this payout, the automatic repeat and "Try again" included, so
        // their keys and bodies can be compared with each other.
        if (req.method != u"POST"_s || req.path != path) continue;
        keys << QString::fromUtf8(req.header("Idempotency-Key"));
        bodies.push_back(req.body);
    }
    // The number of sends differs between cases, so only the minimum is fixed: the first ask and
    // at least one repeat. It is asserted, not expected, because keys[0] is read next.
    ASSERT_GE(keys.size(), 2);
    // As many entries equal to the first as there are entries means that one key served every
    // send.
    EXPECT_EQ(keys.count(keys[0]), keys.size());
    for (const Json &body : bodies) EXPECT_EQ(body, bodies[0]);
    // The stored payout's id is the idempotency key itself, which is how a repeat is matched to a
    // payout already recorded instead of adding another.
    EXPECT_EQ(QString::fromStdString(rig.api.data().payouts[0]["id"].get<std::string>()), keys[0]);
    // Amounts are stored in minor units: 99999 typed as whole pesos is 99999 x 100 = 9999900.
    EXPECT_EQ(rig.api.data().payouts[0]["amount_minor"], 9999900);
    EXPECT_EQ(rig.api.data().payouts[0]["note"], "Adelanto");
    EXPECT_TRUE(rig.toasts().contains(u"Done: payment to Pedro Almonte recorded"_s))
        << rig.toasts().join(u'|').toStdString();
}

// The first and last cases lose one answer and recover unseen; in the first the repeat finds the
// payout already recorded, in the last the repeat is what records it. The middle two lose both
// answers and differ in whether the server committed, so between them they cover both truths
// behind the same message.
INSTANTIATE_TEST_SUITE_P(
    Payout, PayoutLost,
    ::testing::Values(
        PayoutLostCase{"lost_after_commit_then_already_recorded", {FakeFault::dropAfterCommit()}, false, true},
        PayoutLostCase{
            "committed_then_lost_again", {FakeFault::closeAfterCommit(), FakeFault::closeAfterCommit()}, true, true},
        PayoutLostCase{"dead_port_twice", {FakeFault::dropBeforeAnswer(), FakeFault::dropBeforeAnswer()}, true, false},
        PayoutLostCase{"server_503_then_recorded", {FakeFault::error(u"SERVICE_UNAVAILABLE"_s, 503)}, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PayoutForm, OpenedAgainAfterAnUnknownOutcomeItStartsFromThePendingPayTheServerHolds) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    const QString path = u"/pos/staff/pro_pedro/payouts"_s;
    rig.show(new StaffDetailPage(rig.context(), u"pro_pedro"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-pay"_s) != nullptr; }));
    rig.click(u"staff-pay"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"payout-form"_s) != nullptr; }));
    // The count of 2 spends one fault on the first ask and one on the automatic repeat, which is
    // what it takes to reach the unknown outcome. The server commits before closing, so the payout
    // is really there.
    rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, path), 2);
    // The amount stays at the pending RD$11,750.00 the form started with, so no note is needed and
    // the payout covers everything that is owed.
    rig.click(u"payout-save"_s);
    ASSERT_TRUE(rig.waitUntil([&] {
        auto *unknown = rig.find<AppText>(u"payout-unknown"_s);
        return unknown && unknown->isVisible();
    }));
    ASSERT_EQ(rig.api.data().payouts.size(), 1u);  // RD$11,750.00 recorded; the register does not know
    // Leaves the form without sending again, with the outcome still unknown to the person.
    rig.click(u"payout-not-yet"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"payout-form"_s) == nullptr; }));
    // The detail was read again: nothing is pending any more, so there is no second RD$11,750.00 to start.
    ASSERT_TRUE(rig.waitUntil([&] {
        // Checks the provider's state and not just the screen. An earlier value can still be
        // present during a reload, so it counts only once loading has ended and the pending amount
        // is zero.
        const auto detail = rig.scope->read(staffDetailProvider(u"pro_pedro"_s));
        return detail.hasValue() && !detail.isLoading() && detail.value()->summary.pendingMinor == 0;
    }));
    EXPECT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-pay"_s) == nullptr; }));
    EXPECT_EQ(rig.api.data().payouts.size(), 1u);
}

TEST(StaffAudit, OneProfessionalsPagesAndAFailedSeeMoreSaysSo) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    rig.show(new StaffAuditScreen(rig.context(), u"pro_pedro"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"audit-see-more"_s) != nullptr; }));
    EXPECT_EQ(r.last("GET", u"/pos/staff/audit"_s)->queryValue(u"staff_id"_s), u"pro_pedro"_s);
    // The first page holds 20 of 23 changes and the pill counts what is loaded, not the total. It
    // must stay at 20 after the failed page and reach 23 once the last 3 arrive.
    EXPECT_EQ(rig.find<StatusPill>(u"audit-count"_s)->shownText(), u"20 CHANGES"_s);
    EXPECT_EQ(rig.find<AppButton>(u"audit-see-more"_s)->text(), u"See more"_s);
    EXPECT_FALSE(textOf(rig, u"audit-detail"_s).contains(u"Pedro"_s));  // no staff name for one professional
    rig.api.failNext(FakeFault::error(u"UNAVAILABLE"_s, 503).on(u"GET"_s, u"/pos/staff/audit"_s));
    rig.click(u"audit-see-more"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_EQ(rig.find<StatusPill>(u"audit-count"_s)->shownText(), u"20 CHANGES"_s);
    ASSERT_TRUE(rig.waitUntil([&] {  // a spinner stands in its place while the page loads
        auto *more = rig.find<AppButton>(u"audit-see-more"_s);
        return more && more->isEnabled();
    }));
    rig.click(u"audit-see-more"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<StatusPill>(u"audit-count"_s)->shownText() == u"23 CHANGES"_s; }));
    // The page that failed is asked for again from the same place, after the 20 changes already
    // shown.
    EXPECT_EQ(r.last("GET", u"/pos/staff/audit"_s)->queryValue(u"cursor"_s), u"20"_s);
    EXPECT_EQ(rig.find(u"audit-see-more"_s), nullptr);
}

TEST(StaffDetailPage, SavesTheStaffPdfWhereThePersonChoosesAndKeepsNoCopy) {
    QTemporaryDir target;
    const QString path = target.filePath(u"pedro.pdf"_s);
    QString suggested;
    // Stands in for the dialog that asks where to save: it notes the proposed name and answers
    // with a path in the temporary folder. It writes to suggested by reference, so that variable
    // is declared before the rig and outlives it.
    StaffPdfDestination destination = [&suggested, path](QWidget *,
                                                         QString proposed) -> QCoro::Task<std::optional<QString>> {
        suggested = proposed;
        co_return path;
    };
    ReportsRig r({overrideWithValue(staffPdfDestinationProvider, destination)});
    ScreenRig &rig = r.rig();
    rig.show(new StaffDetailPage(rig.context(), u"pro_pedro"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.findAll(u"staff-line"_s).size() == 40; }));
    rig.click(u"staff-share-pdf"_s);
    // Both conditions are needed: the file can exist while the save is still finishing, and the
    // toast marks the end of the work.
    ASSERT_TRUE(rig.waitUntil([&] { return QFile::exists(path) && !rig.toasts().isEmpty(); }));
    // The proposed name is made from the professional's name in lower case with hyphens, then the
    // first and last day of the period.
    EXPECT_TRUE(suggested.endsWith(u"/report-pedro-almonte-2024-03-11-2024-03-15.pdf"_s)) << suggested.toStdString();
    // The PDF passes through a cache folder on its way to the chosen path. It holds a person's
    // pay, so nothing may stay behind there.
    EXPECT_TRUE(QDir(staffPdfCacheFolder()).entryList(QDir::Files).isEmpty());
    // Only the page count needs this tool, so the skip comes after the checks on the file, its
    // name and the cache, which run on every machine.
    if (QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
    QProcess info;
    info.start(u"pdfinfo"_s, {path});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression(u"Pages:\\s+2"_s))) << out.toStdString();
}

}  // namespace
}  // namespace ovra::test

namespace ovra::test {
namespace {

// A payout void whose answer is lost is asked again at once under the same key: voided once, said as done.
TEST(StaffDetailPage, AVoidWhoseAnswerIsLostIsAskedAgainAndVoidsOnce) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    // Set before the page is shown, so the first load lists it. A null voided_at means the payout
    // still stands, which is why its row offers the options menu.
    rig.api.data().payouts = {{{"id", "po_cash"},
                               {"staff_id", "pro_pedro"},
                               {"period_from", "2024-03-11"},
                               {"period_to", "2024-03-12"},
                               {"amount_minor", 150000},
                               {"method", "cash"},
                               {"created_at", "2024-03-12T22:00:00Z"},
                               {"voided_at", nullptr}}};
    rig.show(new StaffDetailPage(rig.context(), u"pro_pedro"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"payout-options-po_cash"_s) != nullptr; }));
    // The server voids the payout and then closes the connection, so the repeat arrives at a
    // payout that is already void. Only the shared key lets it be answered as done.
    rig.api.failNext(FakeFault::closeAfterCommit().on(u"POST"_s, u"/pos/staff/payouts/po_cash/void"_s));
    rig.click(u"payout-options-po_cash"_s);
    // The menu is a route on the navigator, not a widget of the page, so it is taken from the top
    // and closed with index 0, its first entry. That choice opens the confirmation sheet.
    auto *menu = qobject_cast<ovra::detail::PosMenuRoute *>(rig.navigator->topRoute());
    ASSERT_NE(menu, nullptr);
    menu->close(0);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    // The whole list is compared, so a connection message shown beside the success would fail the
    // test.
    EXPECT_EQ(rig.toasts(), QStringList{u"Payment voided"_s});
    EXPECT_FALSE(rig.api.data().payouts[0]["voided_at"].is_null());
    QStringList keys;
    for (const auto &req : rig.api.requests())
        if (req.path == u"/pos/staff/payouts/po_cash/void"_s) keys << QString::fromUtf8(req.header("Idempotency-Key"));
    ASSERT_EQ(keys.size(), 2);
    // Two missing headers would also be equal, so the key must be shown to have content before the
    // two are compared.
    EXPECT_FALSE(keys[0].isEmpty());
    EXPECT_EQ(keys[0], keys[1]);
}

TEST(StaffDetailPage, VoidingARegisterPayoutAfterTheShiftClosedSaysToRecordTheCash) {
    ReportsRig r;
    ScreenRig &rig = r.rig();
    // Apart from its id, this payout differs from the one in the test before only in its method:
    // the money came out of the register. That is what makes the closed shift matter when it is
    // voided.
    rig.api.data().payouts = {{{"id", "po_reg"},
                               {"staff_id", "pro_pedro"},
                               {"period_from", "2024-03-11"},
                               {"period_to", "2024-03-12"},
                               {"amount_minor", 150000},
                               {"method", "cash_register"},
                               {"created_at", "2024-03-12T22:00:00Z"},
                               {"voided_at", nullptr}}};
    rig.show(new StaffDetailPage(rig.context(), u"pro_pedro"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"payout-options-po_reg"_s) != nullptr; }));
    rig.click(u"payout-options-po_reg"_s);
    auto *menu = qobject_cast<ovra::detail::PosMenuRoute *>(rig.navigator->topRoute());
    ASSERT_NE(menu, nullptr);
    menu->close(0);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"confirm-sheet-confirm"_s) != nullptr; }));
    rig.click(u"confirm-sheet-confirm"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_EQ(rig.toasts(),
              QStringList{u"Payment voided. The shift is closed: record the cash coming back in by hand."_s});
    // The void goes through even though the shift is closed; the longer message only adds what is
    // left for the person to do.
    EXPECT_FALSE(rig.api.data().payouts[0]["voided_at"].is_null());
    // The detail loads afresh: the payout shows voided, without its menu.
    EXPECT_TRUE(rig.waitUntil(
        [&] { return rig.find(u"payout-options-po_reg"_s) == nullptr && rig.find(u"payout-po_reg"_s) != nullptr; }));
}

TEST(StaffDetailPage, APdfThatCannotBeSavedSaysSoAndLeavesNoCopy) {
    StaffPdfDestination nowhere = [](QWidget *, QString) -> QCoro::Task<std::optional<QString>> {
        // A folder that does not exist makes the write fail after a destination was chosen, so the
        // failure comes late, when a cached copy could already have been made.
        co_return u"/nonexistent-folder-for-ovra/pedro.pdf"_s;
    };
    ReportsRig r({overrideWithValue(staffPdfDestinationProvider, nowhere)});
    ScreenRig &rig = r.rig();
    rig.show(new StaffDetailPage(rig.context(), u"pro_pedro"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"staff-share-pdf"_s) != nullptr; }));
    rig.click(u"staff-share-pdf"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.toasts().isEmpty(); }));
    EXPECT_EQ(rig.toasts(), QStringList{u"The PDF couldn't be prepared. Try again."_s});
    EXPECT_TRUE(QDir(staffPdfCacheFolder()).entryList(QDir::Files).isEmpty());
    // The button has to work again after the failure, or the "Try again" in the message could not
    // be followed.
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<AppButton>(u"staff-share-pdf"_s)->isEnabled(); }));
}

}  // namespace
}  // namespace ovra::test

namespace ovra::test {
namespace {

// The demo business as the run command serves it: a month of sales today, so every tab, the chart and a staff PDF
// of more than one page have something to show.
TEST(ReportsDemo, TheDemoMonthFillsTheChartTheProfessionalsAndATwoPagePdf) {
    QTemporaryDir target;
    const QString path = target.filePath(u"demo.pdf"_s);
    StaffPdfDestination destination = [path](QWidget *, QString) -> QCoro::Task<std::optional<QString>> {
        co_return path;
    };
    // The empty seed leaves the demo data as it comes, unlike the March data of the other tests.
    SignedInRig s(u"es"_s, u"emp_owner"_s, u"2580"_s, {},
                  {overrideWithValue(staffPdfDestinationProvider, destination)});
    ScreenRig &rig = s.rig;
    // The demo's sales are dated around the real day, so the rig's clock is moved to the real
    // time. Left on March 2024, the page and the data would not share a month.
    rig.clock.setNow(QDateTime::currentDateTime());
    const QDate today = QDate::currentDate();
    // Both ends are included, so 29 days back gives 30 days and therefore 30 bars: on 30 June the
    // range runs from 1 June to 30 June.
    test::waitFor(rig.scope->read(reportRangeProvider.notifier())->pickCustom(today.addDays(-29), today));
    rig.show(new ReportsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find<DayBarsCanvas>(u"chart-bars"_s) != nullptr; }));
    EXPECT_EQ(rig.find<DayBarsCanvas>(u"chart-bars"_s)->count(), 30);
    EXPECT_NE(rig.find(u"top-products"_s), nullptr);
    EXPECT_NE(rig.find(u"cashiers"_s), nullptr);

    rig.show(new StaffDetailPage(rig.context(), u"pro_pedro"_s));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.findAll(u"staff-line"_s).size() == 40; }));
    EXPECT_NE(rig.find(u"staff-see-more"_s), nullptr);
    EXPECT_NE(rig.find(u"staff-tips"_s), nullptr);
    rig.click(u"staff-share-pdf"_s);
    ASSERT_TRUE(rig.waitUntil([&] { return QFile::exists(path) && !rig.toasts().isEmpty(); }));
    if (QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty()) GTEST_SKIP() << "pdfinfo is not installed";
    QProcess info;
    info.start(u"pdfinfo"_s, {path});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch pages = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(out);
    // Asserted first because an unmatched pattern would give an empty capture, which toInt turns
    // into 0 and reports as a wrong page count instead of unreadable output.
    ASSERT_TRUE(pages.hasMatch()) << out.toStdString();
    // The demo moves with the real date, so its exact length is not fixed; only more than one page
    // is required.
    EXPECT_GE(pages.captured(1).toInt(), 2);
}

// The demo as the run command serves it by default, a colmado that sells products only: its month tops with its
// own products, and nobody earns tips or pay.
TEST(ReportsDemo, TheProductsOnlyDemoMonthTopsWithProductsAndHasNoProfessionals) {
    // The seed function changes the fake's own data, so the report, the settings and the services
    // flag checked below come from one products-only business.
    SignedInRig s(u"en"_s, u"emp_owner"_s, u"2580"_s, [](FakeApi &api) { keepDemoToProducts(api.data()); });
    ScreenRig &rig = s.rig;
    rig.clock.setNow(QDateTime::currentDateTime());
    const QDate today = QDate::currentDate();
    test::waitFor(rig.scope->read(reportRangeProvider.notifier())->pickCustom(today.addDays(-29), today));
    rig.show(new ReportsPage(rig.context()));
    ASSERT_TRUE(rig.waitUntil([&] { return rig.find(u"top-products"_s) != nullptr; }));
    QStringList shown;
    // Every text inside the card is gathered and joined, so a service name is caught in any row or
    // caption, not only where a product name is expected.
    for (auto *text : rig.find(u"top-products"_s)->findChildren<AppText *>()) shown << text->text();
    const QString all = shown.join(u" | "_s);
    EXPECT_TRUE(all.contains(u"Café Santo Domingo 1 lb"_s)) << all.toStdString();
    // Parts of service names, matched without regard to case, so "barba" also finds "Barba" inside
    // a longer name.
    for (const QString &service : {u"Corte"_s, u"barba"_s, u"Cejas"_s, u"Lavado"_s, u"Tinte"_s})
        EXPECT_FALSE(all.contains(service, Qt::CaseInsensitive)) << all.toStdString();
    EXPECT_FALSE(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.settings.tipsEnabled);
    EXPECT_FALSE(rig.scope->read(posContextProvider.notifier())->current()->bootstrap.servicesEnabled);
}

}  // namespace
}  // namespace ovra::test

namespace ovra::test {
namespace {

// Tests the rule alone, without a page or the API. A professional is linked to a signed-in person
// by the employee id, and the answer is only whether the pay is that person's own.
TEST(StaffPayRules, NobodyButTheOwnerRecordsOrVoidsTheirOwnPay) {
    StaffDefaults defaults;
    defaults.staff = {Professional{.id = u"pro_pedro"_s, .name = u"Pedro"_s, .employeeId = u"emp_barber"_s},
                      Professional{.id = u"pro_carla"_s, .name = u"Carla"_s}};
    PosContext barber;
    barber.employeeId = u"emp_barber"_s;
    barber.permissions = {u"pos.staff"_s};
    EXPECT_TRUE(staffPayIsOwn(barber, defaults, u"pro_pedro"_s));
    EXPECT_FALSE(staffPayIsOwn(barber, defaults, u"pro_carla"_s));  // no employee linked
    // A copy of the barber with the owner flag as the only change. The employee link to Pedro
    // still matches, so the different answer can come from nothing but the flag.
    PosContext owner = barber;
    owner.isOwner = true;
    EXPECT_FALSE(staffPayIsOwn(owner, defaults, u"pro_pedro"_s));
    // With nobody signed in there is no employee to match, so the pay is not anyone's own.
    EXPECT_FALSE(staffPayIsOwn(std::nullopt, defaults, u"pro_pedro"_s));
}

}  // namespace
}  // namespace ovra::test
