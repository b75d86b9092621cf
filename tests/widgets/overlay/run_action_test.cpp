/*
 * Runs small coroutines through runAction and its relatives and checks the order of what happens
 * around them. The busy callback, the action and the result callbacks write into one shared log,
 * so comparing that log checks their order. A failure becomes a toast unless the options take it
 * themselves, and the task's result tells success from failure. Several tests delete the widget
 * the action was started for, since callbacks tied to it must then stay silent.
 */
#include "core/api/api_error.h"
#include "core/theme/theme_state.h"
#include "widgets/base/app_button.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"
#include "widgets/widget_fixture.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTest>

#include <stdexcept>

namespace ovra {
namespace {

class RunAction : public test::WidgetFixture {
protected:
    QStringList toastMessages() const {
        QStringList out;
        for (auto *t : live<detail::AppToastView>(QStringLiteral("app-toast"))) out << t->message();
        return out;
    }
    std::vector<std::string> log;
    // The callback holds this, so it must not be called after the fixture is gone.
    std::function<void(bool)> busy() {
        return [this](bool b) { log.push_back(b ? "busy" : "idle"); };
    }
};

TEST_F(RunAction, ASuccessfulActionShowsNoToastAndClearsBusy) {
    // Kept in a named variable: a coroutine lambda reads its captures through the closure object,
    // which therefore has to outlive the run.
    auto action = [this]() -> QCoro::Task<> {
        log.push_back("action");
        co_return;
    };
    EXPECT_TRUE(QCoro::waitFor(runAction(page, action, busy())));
    EXPECT_EQ(log, (std::vector<std::string>{"busy", "action", "idle"}));
    EXPECT_TRUE(toastMessages().isEmpty());
}

struct FailureCase {
    const char *name;
    // Called twice for each case, once inside the action and once to build the expected sentence,
    // so it must throw the same error both times.
    std::function<void()> raise;
};
class RunActionFailure : public RunAction, public ::testing::WithParamInterface<FailureCase> {};
TEST_P(RunActionFailure, ShowsTheUsersSentenceInTheScreensLanguage) {
    useSpanish();
    auto action = [raise = GetParam().raise]() -> QCoro::Task<> {
        raise();
        // Never reached, but it makes the lambda a coroutine, so the throw ends up in the task
        // rather than leaving the call itself.
        co_return;
    };
    EXPECT_FALSE(QCoro::waitFor(runAction(page, action, busy())));
    EXPECT_EQ(log, (std::vector<std::string>{"busy", "idle"}));
    // Catching the case's own error keeps its type, so describeError is given the same kind of
    // error that runAction met.
    std::exception_ptr expected;
    try {
        GetParam().raise();
    } catch (...) {
        expected = std::current_exception();
    }
    const QString sentence = describeError(expected, *lookupAppLocalizations(QStringLiteral("es")));
    EXPECT_EQ(toastMessages(), QStringList{sentence});
    EXPECT_EQ(live<detail::AppToastView>().front()->tone(), AppToastTone::error);
}
INSTANTIATE_TEST_SUITE_P(
    RunAction, RunActionFailure,
    ::testing::Values(
        FailureCase{"offline", [] { throw ApiException(QStringLiteral("OFFLINE"), QStringLiteral("no route"), 0); }},
        FailureCase{"server_code",
                    [] { throw ApiException(QStringLiteral("SHIFT_NOT_OPEN"), QStringLiteral("x"), 409); }},
        FailureCase{"other_error", [] { throw std::runtime_error("disk full"); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RunAction, AScreenThatClosedMeanwhileGetsNoToastAndNoBusyCall) {
    auto *screen = new QWidget(page);
    // QPointer turns null when its widget is deleted, which proves that the action really took the
    // screen away.
    QPointer<QWidget> guard = screen;
    auto action = [screen]() -> QCoro::Task<> {
        delete screen;  // the screen goes away while its action runs
        throw ApiException(QStringLiteral("OFFLINE"), QStringLiteral("gone"), 0);
        co_return;
    };
    EXPECT_FALSE(QCoro::waitFor(runAction(screen, action, busy())));
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(log, std::vector<std::string>{"busy"});
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(RunAction, AnInlineSinkTakesTheFailureInPlaceOfTheToastWithTheActionsOwnSentence) {
    auto refuse = []() -> QCoro::Task<> {
        throw ApiException(QStringLiteral("PIN_LOCKED"), QStringLiteral("x"), 423);
        co_return;
    };
    auto offline = []() -> QCoro::Task<> {
        throw ApiException(QStringLiteral("OFFLINE"), QStringLiteral("x"), 0);
        co_return;
    };
    std::vector<QString> notices;
    // describe is asked first, and its nullopt passes the error on to the general sentence:
    // PIN_LOCKED gives Locked, OFFLINE falls through to what describeError says. onFailure then
    // receives the chosen sentence, and no toast is shown.
    const ActionOptions options{
        .busy = busy(),
        .describe = [](const std::exception_ptr &error, const AppLocalizations &texts) -> std::optional<QString> {
            try {
                std::rethrow_exception(error);
            } catch (const ApiException &e) {
                if (e.code() == QStringLiteral("PIN_LOCKED")) return texts.pick(QStringLiteral("Locked"), QString());
            }
            return std::nullopt;
        },
        .onFailure =
            [&](const ActionFailure &failure) {
                EXPECT_NE(failure.error, nullptr);
                log.push_back("failure");
                notices.push_back(failure.message);
            },
        .onSuccess = [this] { log.push_back("success"); }};
    EXPECT_FALSE(QCoro::waitFor(runAction(page, refuse, options)));
    EXPECT_FALSE(QCoro::waitFor(runAction(page, offline, options)));
    // The failure callback comes before busy ends, whereas onSuccess in the next test comes after
    // it.
    EXPECT_EQ(log, (std::vector<std::string>{"busy", "failure", "idle", "busy", "failure", "idle"}));
    // The thrown error carried the message x and this one carries none, yet the sentences match,
    // so for OFFLINE the text does not come from the message.
    const ApiException expected(QStringLiteral("OFFLINE"), QString(), 0);
    EXPECT_EQ(notices, (std::vector<QString>{QStringLiteral("Locked"),
                                             describeError(expected, *lookupAppLocalizations(QStringLiteral("en")))}));
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(RunAction, WhatFollowsASuccessRunsAfterBusyEndsAndOnlyWhileTheScreenIsThere) {
    auto ok = []() -> QCoro::Task<> { co_return; };
    EXPECT_TRUE(QCoro::waitFor(
        runAction(page, ok, ActionOptions{.busy = busy(), .onSuccess = [this] { log.push_back("success"); }})));
    EXPECT_EQ(log, (std::vector<std::string>{"busy", "idle", "success"}));

    log.clear();
    auto *screen = new QWidget(page);
    auto closing = [screen]() -> QCoro::Task<> {
        delete screen;
        co_return;
    };
    // Still true, because the action itself succeeded. The log stops at busy: both idle and
    // success are withheld once the screen is gone.
    EXPECT_TRUE(QCoro::waitFor(
        runAction(screen, closing, ActionOptions{.busy = busy(), .onSuccess = [this] { log.push_back("success"); }})));
    EXPECT_EQ(log, std::vector<std::string>{"busy"});
}

// ---- Confirm first, outcomes, typed failures, afterSheet ----

class RunActionForms : public RunAction {
protected:
    void SetUp() override {
        RunAction::SetUp();
        ThemeState::instance().setReducedMotion(true);  // sheets come and go at once
    }
    SheetRoute *sheet() const { return qobject_cast<SheetRoute *>(navigator->topRoute()); }
    // Needs a sheet on top. The ASSERT ends only this helper, not the test that called it, and the
    // button is found by its object name.
    void answerSheet(bool yes) {
        SheetRoute *open = sheet();
        ASSERT_NE(open, nullptr);
        const QString button = yes ? QStringLiteral("confirm-sheet-confirm") : QStringLiteral("confirm-sheet-cancel");
        QTest::mouseClick(open->findChild<AppButton *>(button), Qt::LeftButton);
    }
    static ActionOptions confirming(std::function<void(bool)> busy) {
        return ActionOptions{.confirm = ConfirmFirst{.title = QStringLiteral("Cancel the charge?"),
                                                     .confirmLabel = QStringLiteral("Cancel charge"),
                                                     .cancelLabel = QStringLiteral("Keep waiting")},
                             .busy = std::move(busy)};
    }
};

TEST_F(RunActionForms, ConfirmFirstRunsTheActionOnlyAfterYes) {
    for (const bool yes : {false, true}) {
        log.clear();
        auto action = [this]() -> QCoro::Task<> {
            log.push_back("action");
            co_return;
        };
        // QCoro tasks start at once, so the sheet is already open when runAction returns and can
        // be answered before anything waits on the task.
        auto running = runAction(page, action, confirming(busy()));
        EXPECT_TRUE(log.empty());  // nothing runs while the question is open
        answerSheet(yes);
        // A refusal gives false, as a failure would, but without a toast.
        EXPECT_EQ(QCoro::waitFor(running), yes);
        EXPECT_EQ(log, yes ? (std::vector<std::string>{"busy", "action", "idle"}) : std::vector<std::string>{});
    }
    EXPECT_TRUE(toastMessages().isEmpty());
}

TEST_F(RunActionForms, AnOutcomeComesBackAfterASuccessAndNoneAfterAFailureOrAClosedScreen) {
    // With an action that returns a value the result is an optional: 7 after a success, none after
    // a failure, and none after a success whose screen is gone, where the plain form still gives
    // true.
    auto seven = []() -> QCoro::Task<int> { co_return 7; };
    EXPECT_EQ(QCoro::waitFor(runAction(page, seven, busy())), std::optional<int>(7));

    auto refused = []() -> QCoro::Task<int> {
        throw ApiException(QStringLiteral("SHIFT_NOT_OPEN"), QStringLiteral("x"), 409);
        co_return 1;
    };
    EXPECT_EQ(QCoro::waitFor(runAction(page, refused, busy())), std::nullopt);
    EXPECT_EQ(toastMessages().size(), 1);

    auto *screen = new QWidget(page);
    auto closing = [screen]() -> QCoro::Task<int> {
        delete screen;
        co_return 3;
    };
    EXPECT_EQ(QCoro::waitFor(runAction(screen, closing, busy())), std::nullopt);  // nobody left to take it

    // startAction hands the value on; a "no" to the question hands nothing.
    std::vector<int> taken;
    // The call is not waited on, so flush() comes before the values are compared. The 7 comes from
    // this call alone; the refused one adds nothing.
    startAction(page, seven, {}, [&taken](int value) { taken.push_back(value); });
    flush();
    startAction(page, seven, confirming({}), [&taken](int value) { taken.push_back(value); });
    answerSheet(false);
    flush();
    EXPECT_EQ(taken, std::vector<int>{7});
}

TEST_F(RunActionForms, AFailureIsReadByItsTypeWithoutRethrowing) {
    // Overwritten by each failure, so after the second run it holds the runtime_error.
    std::optional<ActionFailure> seen;
    const ActionOptions options{.onFailure = [&seen](const ActionFailure &f) { seen = f; }};
    auto locked = []() -> QCoro::Task<> {
        throw ApiException(QStringLiteral("PIN_LOCKED"), QStringLiteral("x"), 423);
        co_return;
    };
    EXPECT_FALSE(QCoro::waitFor(runAction(page, locked, options)));
    ASSERT_TRUE(seen.has_value());
    ASSERT_NE(seen->as<ApiException>(), nullptr);
    EXPECT_EQ(seen->as<ApiException>()->code(), QStringLiteral("PIN_LOCKED"));
    EXPECT_NE(seen->as<std::exception>(), nullptr);  // a base type reads it too
    // ApiException is a std::exception but not a std::runtime_error, so this read gives null.
    EXPECT_EQ(seen->as<std::runtime_error>(), nullptr);

    auto disk = []() -> QCoro::Task<> {
        throw std::runtime_error("disk full");
        co_return;
    };
    EXPECT_FALSE(QCoro::waitFor(runAction(page, disk, options)));
    EXPECT_EQ(seen->as<ApiException>(), nullptr);
    ASSERT_NE(seen->as<std::runtime_error>(), nullptr);
    EXPECT_STREQ(seen->as<std::runtime_error>()->what(), "disk full");
    // A null exception pointer is accepted and reads as no match.
    EXPECT_EQ(failureAs<ApiException>(nullptr), nullptr);
}

TEST_F(RunActionForms, AfterSheetHandsTheAnswerOnOnlyWhileThePageIsThere) {
    std::vector<bool> answers;
    // The first widget guards the callback, and the task carries the sheet's answer. The two are
    // separate: further down the sheet stands over page while the guard is screen, so the sheet
    // outlives the guard and can still be answered.
    afterSheet(page,
               confirmSheet(page, QStringLiteral("Yes"), QStringLiteral("No"), QString(), QStringLiteral("Sure?")),
               [&answers](bool yes) { answers.push_back(yes); });
    answerSheet(true);
    flush();
    EXPECT_EQ(answers, std::vector<bool>{true});

    auto *screen = new QWidget(page);
    afterSheet(screen,
               confirmSheet(page, QStringLiteral("Yes"), QStringLiteral("No"), QString(), QStringLiteral("Sure?")),
               [&answers](bool yes) { answers.push_back(yes); });
    delete screen;  // the page goes while its sheet is open
    answerSheet(true);
    flush();
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(RunActionForms, ACallbackBoundWithWhileThereReachesThePageOnlyWhileItIsThere) {
    auto *screen = new QWidget(page);
    QStringList codes;
    // The wrapper takes the callback's own arguments, so it can be stored and handed around like
    // the plain function.
    const std::function<void(const QString &)> onCode =
        whileThere(screen, [&codes](const QString &code) { codes << code; });
    onCode(QStringLiteral("A1"));
    delete screen;  // the page that handed it over is gone: a later call does nothing
    onCode(QStringLiteral("B2"));
    EXPECT_EQ(codes, QStringList{QStringLiteral("A1")});
}

TEST_F(RunActionForms, AQuestionBoundWithWhileThereIsAnsweredNoneOnceThePageIsGone) {
    auto *screen = new QWidget(page);
    int asked = 0;
    auto ask = whileThere(screen, [&asked](int n) -> QCoro::Task<std::optional<int>> {
        ++asked;
        co_return n * 2;
    });
    EXPECT_EQ(QCoro::waitFor(ask(4)), std::optional<int>(8));
    delete screen;
    // The wrapped coroutine is not entered at all, as asked stays at 1; the caller still gets a
    // task that finishes with none, not an endless wait.
    EXPECT_EQ(QCoro::waitFor(ask(5)), std::nullopt);
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace ovra
