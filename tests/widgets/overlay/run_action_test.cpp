#include "core/api/api_error.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"
#include "widgets/widget_fixture.h"

#include <QCoro/QCoroTask>
#include <QPointer>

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
    std::function<void(bool)> busy() {
        return [this](bool b) { log.push_back(b ? "busy" : "idle"); };
    }
};

TEST_F(RunAction, ASuccessfulActionShowsNoToastAndClearsBusy) {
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
    std::function<void()> raise;
};
class RunActionFailure : public RunAction, public ::testing::WithParamInterface<FailureCase> {};
TEST_P(RunActionFailure, ShowsTheUsersSentenceInTheScreensLanguage) {
    useSpanish();
    auto action = [raise = GetParam().raise]() -> QCoro::Task<> {
        raise();
        co_return;
    };
    EXPECT_FALSE(QCoro::waitFor(runAction(page, action, busy())));
    EXPECT_EQ(log, (std::vector<std::string>{"busy", "idle"}));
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
    EXPECT_EQ(log, (std::vector<std::string>{"busy", "failure", "idle", "busy", "failure", "idle"}));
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
    EXPECT_TRUE(QCoro::waitFor(
        runAction(screen, closing, ActionOptions{.busy = busy(), .onSuccess = [this] { log.push_back("success"); }})));
    EXPECT_EQ(log, std::vector<std::string>{"busy"});
}

}  // namespace
}  // namespace ovra
