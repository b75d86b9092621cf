/*
 * These tests pin down how a form keeps a draft beside the saved baseline and decides from the two
 * whether there is something to save. A save hands the draft to a send function; its reply becomes
 * both baseline and draft, while a failure leaves the edits in place. Busy, read-only and
 * unknown-outcome states each block editing, and field errors block saving. The send functions
 * here are small coroutines that echo the draft, fail on demand, or stay suspended until the test
 * answers, so that the form can be checked in the middle of a save.
 */
#include "core/api/api_error.h"
#include "core/state/form_state.h"
#include "support/wait.h"

#include <QString>

#include <gtest/gtest.h>

#include <coroutine>
#include <optional>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace ovra {
namespace {

// It has no same-value rule of its own, so the form compares it with plain equality.
struct Rules {
    QString name;
    int discountLimit = 0;
    bool operator==(const Rules &) const = default;
};

class RulesForm final : public FormNotifier<Rules> {
public:
    using FormNotifier::FormNotifier;
};

// Every form made here starts clean, with the baseline "Caja 1" and a limit of 10.
std::shared_ptr<RulesForm> makeRulesForm() {
    return std::make_shared<RulesForm>(Rules{u"Caja 1"_s, 10});
}

// The server's side of a save the test answers by hand, so the form can be looked at while the request runs.
struct HeldReply {
    // Handle of the send that is suspended now; empty when none is waiting.
    std::coroutine_handle<> waiter;
    std::optional<Rules> reply;
    bool fail = false;
    // One entry per send, in order, so its size tells how often the form really sent.
    std::vector<Rules> sent;

    struct Awaiter {
        HeldReply *held;
        // Never ready, so a send always suspends here until answer() or refuse() resumes it.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { held->waiter = handle; }
        Rules await_resume() const {
            // The failure flag is looked at before the reply, and it stays set until the test
            // clears it.
            if (held->fail) throw std::runtime_error("refused");
            return *held->reply;
        }
    };
    // The returned function keeps a pointer to this object, which must outlive every save that
    // uses it.
    FormNotifier<Rules>::Send send() {
        return [this](Rules draft) -> QCoro::Task<Rules> {
            sent.push_back(draft);
            // The awaiter takes its own copy of the pointer, so nothing after the suspension reads
            // the lambda's captures.
            Awaiter reply{this};
            co_return co_await reply;
        };
    }
    // Call it only while a send is waiting, since resuming an empty handle is undefined.
    void answer(Rules value) {
        reply = std::move(value);
        // The handle is taken out before resuming, so a send that suspends during the resume can
        // store its own without it being wiped.
        std::exchange(waiter, {}).resume();
    }
    void refuse() {
        fail = true;
        std::exchange(waiter, {}).resume();
    }
};

// A send that answers at once with the draft, normalised the way a server might.
FormNotifier<Rules>::Send echoTrimmed(std::vector<Rules> &sent) {
    // The draft is recorded before trimming, so a test can tell what was sent from what came back.
    // The vector is held by reference and must outlive the save.
    return [&sent](Rules draft) -> QCoro::Task<Rules> {
        sent.push_back(draft);
        draft.name = draft.name.trimmed();
        co_return draft;
    };
}

TEST(FormState, DirtyFollowsTheDraftAgainstTheBaselineAndALoadKeepsUnsavedEdits) {
    auto form = makeRulesForm();
    EXPECT_FALSE(form->dirty());
    form->edit([](Rules &r) { r.discountLimit = 15; });
    EXPECT_TRUE(form->dirty());
    // Dirty compares values and keeps no history: 10 to 15 and back to 10 is clean.
    form->edit([](Rules &r) { r.discountLimit = 10; });  // back to what is saved: nothing to save
    EXPECT_FALSE(form->dirty());

    form->load(Rules{u"Caja 2"_s, 20});  // clean: the draft follows the server
    EXPECT_EQ(form->draft(), (Rules{u"Caja 2"_s, 20}));
    form->edit([](Rules &r) { r.name = u"Mostrador"_s; });
    form->load(Rules{u"Caja 3"_s, 20});  // dirty: the user's edit stays, against the new baseline
    EXPECT_EQ(form->draft().name, u"Mostrador"_s);
    EXPECT_EQ(form->saved().name, u"Caja 3"_s);
    EXPECT_TRUE(form->dirty());

    form->setFieldError(u"name"_s, u"Too long"_s);
    // Revert drops the field errors along with the edits, which is why the form is valid again
    // below.
    form->revert();
    EXPECT_FALSE(form->dirty());
    EXPECT_TRUE(form->state().valid());
}

TEST(FormState, FieldErrorsAreKeptByFieldAndAnEmptyMessageClearsOne) {
    auto form = makeRulesForm();
    form->setFieldError(u"name"_s, u"Required"_s);
    form->setFieldError(u"discountLimit"_s, u"At most 100"_s);
    // Only the entry for "name" goes; the other field's error remains and keeps the form invalid.
    form->setFieldError(u"name"_s, QString());
    EXPECT_EQ(form->state().error(u"name"_s), QString());
    EXPECT_EQ(form->state().error(u"discountLimit"_s), u"At most 100"_s);
    EXPECT_FALSE(form->state().valid());
}

// Each row that sends nothing has one reason for it, and the last row has none. Both canSave() and
// save() are checked, because save() must refuse by itself even if the caller did not ask first.
TEST(FormState, SaveSendsNothingUnlessThereIsAValidChangeAndNoSaveRunning) {
    struct Case {
        const char *what;
        bool edit;
        bool fieldError;
        bool busy;
        bool sends;
    };
    const Case cases[] = {
        {"no change", false, false, false, false},
        {"a field in error", true, true, false, false},
        {"a save already running", true, false, true, false},
        {"a valid change", true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto form = makeRulesForm();
        if (c.edit) form->edit([](Rules &r) { r.discountLimit = 30; });
        if (c.fieldError) form->setFieldError(u"discountLimit"_s, u"At most 25"_s);
        // Sets the flag directly, as if another save were running, so no request has to be held
        // open.
        if (c.busy) form->setBusy(true);
        EXPECT_EQ(form->canSave(), c.sends);
        std::vector<Rules> sent;
        // The task must finish even when nothing is sent, or this wait would not return.
        test::waitFor(form->save(echoTrimmed(sent)));
        EXPECT_EQ(sent.size(), c.sends ? 1u : 0u);
    }
}

TEST(FormState, ASavedReplyBecomesTheBaselineSoTheFormIsCleanAgain) {
    auto form = makeRulesForm();
    form->edit([](Rules &r) { r.name = u"  Mostrador "_s; });
    std::vector<Rules> sent;
    // The draft goes out with its spaces and comes back as "Mostrador"; baseline and draft both
    // take that reply, so they are equal.
    test::waitFor(form->save(echoTrimmed(sent)));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, u"  Mostrador "_s);
    EXPECT_EQ(form->saved().name, u"Mostrador"_s);  // the server's value, not the one typed
    EXPECT_EQ(form->draft().name, u"Mostrador"_s);
    EXPECT_FALSE(form->dirty());
}

TEST(FormState, ARefusedSaveKeepsTheEditsToSendAgainAndEditsWaitWhileBusy) {
    auto form = makeRulesForm();
    form->edit([](Rules &r) { r.discountLimit = 40; });
    HeldReply server;

    // Runs up to the suspended reply, so the draft is already recorded and the form is busy when
    // control returns here.
    QCoro::Task<> first = form->save(server.send());
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_TRUE(form->busy());
    QCoro::Task<> again = form->save(server.send());  // a second press while the first runs sends nothing
    // The second save completes while the first is still held, which shows that it does not queue
    // behind it.
    test::waitFor(std::move(again));
    EXPECT_EQ(server.sent.size(), 1u);
    form->edit([](Rules &r) { r.discountLimit = 99; });  // ignored: what is sent is what is shown
    EXPECT_EQ(form->draft().discountLimit, 40);
    server.refuse();
    // The error thrown in the awaiter passes through the send and the save to whoever waits on the
    // task.
    EXPECT_THROW(test::waitFor(std::move(first)), std::runtime_error);
    EXPECT_FALSE(form->busy());
    EXPECT_TRUE(form->dirty());
    EXPECT_EQ(form->draft().discountLimit, 40);

    // Without this the next answer would throw again, since the flag is checked before the reply.
    server.fail = false;
    QCoro::Task<> second = form->save(server.send());
    ASSERT_EQ(server.sent.size(), 2u);
    // The refused draft is sent again unchanged, with the limit still 40 and not the ignored 99.
    EXPECT_EQ(server.sent[1], server.sent[0]);
    server.answer(Rules{u"Caja 1"_s, 40});
    test::waitFor(std::move(second));
    EXPECT_FALSE(form->busy());
    EXPECT_FALSE(form->dirty());
}

TEST(FormState, LeavingAsksOnlyWithUnsavedChanges) {
    auto form = makeRulesForm();
    int asked = 0;
    bool answer = false;
    // The answer is captured by reference, so changing the variable later changes what the same
    // function replies.
    FormNotifier<Rules>::Ask ask = [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return answer;
    };
    // A clean form may be left at once; the false that ask would give is never consulted.
    EXPECT_TRUE(test::waitFor(form->confirmLeave(ask)));
    EXPECT_EQ(asked, 0);

    form->edit([](Rules &r) { r.discountLimit = 12; });
    EXPECT_FALSE(test::waitFor(form->confirmLeave(ask)));  // "keep editing": the edits stay
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->draft().discountLimit, 12);

    answer = true;
    // A yes also reverts the draft, so leaving the form leaves no edits behind.
    EXPECT_TRUE(test::waitFor(form->confirmLeave(ask)));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(form->dirty());  // the edits were given up
}

// A keyed save's answer stayed lost: the form says so and holds the draft as it was sent until a success or a
// refusal says how it ended; the next press sends that same draft.
TEST(FormState, AnUnknownOutcomeLocksTheDraftUntilASuccessOrARefusal) {
    struct Case {
        const char *what;
        bool refusedAfter;  // the second send is refused (else it succeeds)
    };
    const Case cases[] = {{"then recorded", false}, {"then refused", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto form = makeRulesForm();
        form->edit([](Rules &r) { r.discountLimit = 25; });
        std::vector<Rules> sent;
        // Counts the sends: the first loses its outcome, the second ends as the row says.
        int round = 0;
        FormNotifier<Rules>::Send send = [&](Rules draft) -> QCoro::Task<Rules> {
            sent.push_back(draft);
            // Wraps the underlying error as an unknown outcome; a bare ApiException would count as
            // an ordinary failure.
            if (round++ == 0) throw unknownOutcomeError(WriteUnknown{ApiException(u"OFFLINE"_s, QString(), 0)});
            if (c.refusedAfter) throw ApiException(u"INVALID_REQUEST"_s, u"no"_s, 400);
            co_return draft;
        };
        EXPECT_THROW(test::waitFor(form->save(send)), ApiException);
        EXPECT_TRUE(form->unknown());
        EXPECT_FALSE(form->state().editable());
        EXPECT_FALSE(form->busy());
        form->edit([](Rules &r) { r.discountLimit = 99; });  // ignored: the draft is the one sent
        form->revert();                                      // likewise
        EXPECT_EQ(form->draft().discountLimit, 25);
        // Saving stays possible though editing is not: sending the same draft again is the way out
        // of the lock.
        EXPECT_TRUE(form->canSave());

        if (c.refusedAfter) {
            EXPECT_THROW(test::waitFor(form->save(send)), ApiException);
            EXPECT_TRUE(form->dirty());  // the edits stay, free again
        } else {
            test::waitFor(form->save(send));
            EXPECT_FALSE(form->dirty());
        }
        // The 99 was never sent: both sends carry 25, whichever way the second one ends.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1], sent[0]);
        EXPECT_FALSE(form->unknown());
        EXPECT_TRUE(form->state().editable());
        // Either ending releases the lock, so this edit takes effect.
        form->edit([](Rules &r) { r.discountLimit = 30; });
        EXPECT_EQ(form->draft().discountLimit, 30);
    }
}

TEST(FormState, AReadOnlyFormShowsTheSavedValueTakesNoEditAndLeavesWithoutAsking) {
    auto form = makeRulesForm();
    form->edit([](Rules &r) { r.discountLimit = 12; });
    // Turning read-only drops the pending 12, so the draft shows the saved 10 again.
    form->setReadOnly(true);
    EXPECT_FALSE(form->dirty());
    form->edit([](Rules &r) { r.discountLimit = 13; });
    EXPECT_EQ(form->draft().discountLimit, 10);
    EXPECT_FALSE(form->canSave());
    int asked = 0;
    FormNotifier<Rules>::Ask ask = [&]() -> QCoro::Task<bool> {
        ++asked;
        // Answering false makes the check telling: leaving could not succeed if the question were
        // asked.
        co_return false;
    };
    EXPECT_TRUE(test::waitFor(form->confirmLeave(ask)));
    EXPECT_EQ(asked, 0);
}

// An amount typed as text: "5000", "5000.00" and " 5000" say the same; text that does not read is never the same as
// anything but itself.
struct Limit {
    QString typed;
    // Gives no value for text that is not a number, which includes the empty string; surrounding
    // spaces are ignored.
    [[nodiscard]] std::optional<double> value() const {
        bool ok = false;
        const double read = typed.trimmed().toDouble(&ok);
        return ok ? std::optional<double>(read) : std::nullopt;
    }
    // The first test is needed because two empty optionals compare equal: without it "50x" and
    // "60x" would count as the same value.
    [[nodiscard]] bool sameValue(const Limit &other) const { return value() && value() == other.value(); }
    bool operator==(const Limit &) const = default;
};

TEST(FormState, TheSameValueRuleIsTheTypesOwnOrElseEquality) {
    struct Case {
        QString saved;
        QString draft;
        bool dirty;
    };
    // "50x" against itself is clean through equality, as sameValue() is false for unreadable text.
    // Empty against "0" is a change, because only the second one reads as a number.
    const Case cases[] = {
        {u"5000"_s, u"5000"_s, false},  {u"5000"_s, u"5000.00"_s, false},
        {u"5000"_s, u"5000 "_s, false}, {u"5000"_s, u"5000.5"_s, true},
        {u"5000"_s, u"50x"_s, true},    {u"50x"_s, u"50x"_s, false},
        {u""_s, u""_s, false},          {u""_s, u"0"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.saved + u" / "_s + c.draft).toStdString());
        auto form = std::make_shared<FormNotifier<Limit>>(Limit{c.saved});
        // The draft is replaced whole here, and is then held to the same rule as an edited one.
        form->setDraft(Limit{c.draft});
        EXPECT_EQ(form->dirty(), c.dirty);
        EXPECT_EQ(form->canSave(), c.dirty);
        EXPECT_EQ(form->draft().typed, c.draft);  // the draft keeps its spelling; the saved value keeps its own
        EXPECT_EQ(form->saved().typed, c.saved);
    }
    // A type without its own rule: equality, so a trailing space is a change.
    auto plain = makeRulesForm();
    plain->edit([](Rules &r) { r.name += u' '; });
    EXPECT_TRUE(plain->dirty());
}

TEST(FormState, WhatTheFlowKeepsBesideTheValueIsNoChangeAndOutlivesASave) {
    // The second template argument is the type of the extra value, which lives outside the draft
    // and so takes no part in the dirty check.
    auto form = std::make_shared<FormNotifier<Rules, bool>>(Rules{u"Caja 1"_s, 10});
    form->editExtra([](bool &padOnTaxId) { padOnTaxId = true; });
    EXPECT_TRUE(form->extra());
    EXPECT_FALSE(form->dirty());
    form->edit([](Rules &r) { r.discountLimit = 12; });
    std::vector<Rules> sent;
    auto echo = [&sent](Rules draft) -> QCoro::Task<Rules> {
        sent.push_back(draft);
        co_return draft;
    };
    // The reply replaces baseline and draft only; the extra value set before the save is still
    // true afterwards.
    test::waitFor(form->save(echo));
    EXPECT_FALSE(form->dirty());
    EXPECT_TRUE(form->extra());
}

// The same OFFLINE error appears wrapped and bare, so the result depends on the wrapping and not
// on the error code. A null exception pointer is accepted and counts as not unknown.
TEST(FormState, OnlyTheUnknownOutcomeFailureCountsAsUnknown) {
    EXPECT_TRUE(isUnknownOutcome(
        std::make_exception_ptr(unknownOutcomeError(WriteUnknown{ApiException(u"OFFLINE"_s, QString(), 0)}))));
    EXPECT_FALSE(isUnknownOutcome(std::make_exception_ptr(ApiException(u"OFFLINE"_s, QString(), 0))));
    EXPECT_FALSE(isUnknownOutcome(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_FALSE(isUnknownOutcome(nullptr));
}

}  // namespace
}  // namespace ovra
