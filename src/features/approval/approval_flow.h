#pragma once

// What the supervisor sheet decides, without drawing anything: who may authorise, who is chosen, the PIN as it is
// typed and when it goes to the server, the refusals and the local locks with their countdown, and the approval.
// The sheet owns one flow for as long as it is open and renders from it after every change.
//
//   choosing --tap--> entering --digits--> busy --ok--> approved --700 ms--> onApproved(approval)
//                        ^                   |
//                        +---- refused <-----+--lock--> locked --time passes--> entering

#include "core/async/clock.h"
#include "core/models/json.h"
#include "core/state/approval_service.h"
#include "features/approval/approval.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ovra {

class ApprovalSheetFlow final : public std::enable_shared_from_this<ApprovalSheetFlow> {
public:
    struct Hooks {
        Clock *clock = nullptr;
        std::function<QCoro::Task<Approval>(ApprovalPost)> post{};
        std::function<std::optional<QString>()> lastApprover{};
        std::function<void(const QString &)> remember{};
        std::function<const AppLocalizations &()> texts{};
    };

    static constexpr int kPauseMs = 900;
    static constexpr int kCloseDelayMs = 700;

    // `contexts` holds at least one context.
    ApprovalSheetFlow(std::vector<ApprovalContext> contexts, std::optional<Json> extra, Hooks hooks);
    ~ApprovalSheetFlow();
    ApprovalSheetFlow(const ApprovalSheetFlow &) = delete;
    ApprovalSheetFlow &operator=(const ApprovalSheetFlow &) = delete;

    [[nodiscard]] const std::vector<ApprovalContext> &contexts() const { return contexts_; }
    [[nodiscard]] const std::vector<ApprovalAction> &actions() const { return actions_; }

    // The roster as loaded; none while it loads (or when it failed). The caller renders afterwards.
    void setRoster(std::optional<std::vector<RosterEntry>> roster);
    [[nodiscard]] const std::optional<std::vector<RosterEntry>> &candidates() const { return candidates_; }
    // The tapped supervisor while still a candidate, else the preselected one.
    [[nodiscard]] std::optional<RosterEntry> chosen() const;

    [[nodiscard]] const QString &pin() const { return pin_; }
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] bool approved() const { return approval_.has_value(); }
    [[nodiscard]] const std::optional<Approval> &approval() const { return approval_; }
    [[nodiscard]] const std::optional<QString> &message() const { return message_; }
    // The PIN length the roster gives for the chosen supervisor (4..6), none when unknown.
    [[nodiscard]] std::optional<int> knownPinLength() const;

    // Until when the person is locked: the local lock, else the roster's; none when it has passed.
    [[nodiscard]] std::optional<QDateTime> lockOf(const RosterEntry &entry) const;
    [[nodiscard]] bool chosenLocked() const;
    // "mm:ss" of the whole seconds left plus one, for the chosen supervisor ("00:00" when not locked).
    [[nodiscard]] QString countdownText() const;
    [[nodiscard]] bool keypadEnabled() const;
    [[nodiscard]] bool stripEnabled() const { return !busy_ && !approved(); }
    // The status line and whether it reads as a refusal.
    struct Status {
        QString text;
        enum class Tone { muted, ink, error, success } tone = Tone::muted;
    };
    [[nodiscard]] Status status(const AppLocalizations &l10n) const;

    void pick(const RosterEntry &entry);
    // A key of the keypad: a digit, "back" or "clear".
    void key(const QString &key);
    void type(QChar digit);
    void erase();
    // Sends the PIN now (the pause's end, a full PIN). Never throws.
    QCoro::Task<> submit();

    // The sheet closed: late answers and timers change nothing from here on.
    void close();
    [[nodiscard]] bool closed() const { return closed_; }

    std::function<void()> onChanged{};
    std::function<void()> onShake{};
    std::function<void(const Approval &)> onApproved{};

private:
    void changed_();
    void watchLock_();
    [[nodiscard]] QDateTime now_() const;

    std::vector<ApprovalContext> contexts_;
    std::vector<ApprovalAction> actions_;
    std::optional<Json> extra_;
    Hooks hooks_;
    std::optional<std::vector<RosterEntry>> candidates_;
    std::optional<QString> pickedId_;
    QString pin_;
    bool busy_ = false;
    bool closed_ = false;
    std::optional<Approval> approval_;
    std::optional<QString> message_;
    std::map<QString, QDateTime> locks_;
    TimerHandle ticker_;
    TimerHandle pause_;
    TimerHandle closeDelay_;
};

}  // namespace ovra
