#pragma once

// What the supervisor sheet decides, without drawing anything: who may authorise, who is chosen, the PIN as it is
// typed and when it goes to the server, the refusals and the local locks with their countdown, and the approval.
// The sheet's flow lives in a cell for as long as the sheet is open; the sheet renders from its state.
//
//   choosing --tap--> entering --digits--> busy --ok--> approved --700 ms--> finished
//                        ^                   |
//                        +---- refused <-----+--lock--> locked --time passes--> entering

#include "core/async/clock.h"
#include "core/models/json.h"
#include "core/state/cells/cells.h"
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

// What the sheet shows, replaced whole at every change.
struct ApprovalSheetState {
    std::optional<std::vector<RosterEntry>> candidates;  // none while the roster loads (or when it failed)
    std::optional<QString> pickedId;
    QString pin;
    bool busy = false;
    std::optional<Approval> approval;
    std::optional<QString> message;
    std::map<QString, QDateTime> locks;  // the local locks the server's refusals set, by person
    int tick = 0;                        // a second of a lock's countdown passed
    int shakes = 0;                      // refusals so far: the boxes shake at each
    bool finished = false;               // approved and the close delay passed: the sheet closes with the approval
    bool operator==(const ApprovalSheetState &) const = default;
};

class ApprovalSheetFlow final : public Notifier<ApprovalSheetState> {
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

    // Made empty by its cell; the sheet opens it with what is asked.
    ApprovalSheetFlow() = default;
    // `contexts` holds at least one context.
    ApprovalSheetFlow(std::vector<ApprovalContext> contexts, std::optional<Json> extra, Hooks hooks);
    ~ApprovalSheetFlow() override;
    // Once, before anything else: what is asked, the extra context for the server, and where requests go.
    void open(std::vector<ApprovalContext> contexts, std::optional<Json> extra, Hooks hooks);

    [[nodiscard]] const std::vector<ApprovalContext> &contexts() const { return contexts_; }
    [[nodiscard]] const std::vector<ApprovalAction> &actions() const { return actions_; }

    // The roster as loaded; none while it loads (or when it failed).
    void setRoster(std::optional<std::vector<RosterEntry>> roster);
    [[nodiscard]] const std::optional<std::vector<RosterEntry>> &candidates() const { return state().candidates; }
    // The tapped supervisor while still a candidate, else the preselected one.
    [[nodiscard]] std::optional<RosterEntry> chosen() const;

    [[nodiscard]] const QString &pin() const { return state().pin; }
    [[nodiscard]] bool busy() const { return state().busy; }
    [[nodiscard]] bool approved() const { return state().approval.has_value(); }
    [[nodiscard]] const std::optional<Approval> &approval() const { return state().approval; }
    [[nodiscard]] const std::optional<QString> &message() const { return state().message; }
    // The PIN length the roster gives for the chosen supervisor (4..6), none when unknown.
    [[nodiscard]] std::optional<int> knownPinLength() const;

    // Until when the person is locked: the local lock, else the roster's; none when it has passed.
    [[nodiscard]] std::optional<QDateTime> lockOf(const RosterEntry &entry) const;
    [[nodiscard]] bool chosenLocked() const;
    // "mm:ss" of the whole seconds left plus one, for the chosen supervisor ("00:00" when not locked).
    [[nodiscard]] QString countdownText() const;
    [[nodiscard]] bool keypadEnabled() const;
    [[nodiscard]] bool stripEnabled() const { return !busy() && !approved(); }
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

    void setState(ApprovalSheetState next) override;

private:
    void watchLock_();
    [[nodiscard]] QDateTime now_() const;

    std::vector<ApprovalContext> contexts_;
    std::vector<ApprovalAction> actions_;
    std::optional<Json> extra_;
    Hooks hooks_;
    bool closed_ = false;
    TimerHandle ticker_;
    TimerHandle pause_;
    TimerHandle closeDelay_;
};

// One flow per opening of the sheet (keyed by an id the opening makes); lives while its sheet does.
extern const Family<QString, NotifierCell<ApprovalSheetFlow>> approvalSheetFlowProvider;

}  // namespace ovra
