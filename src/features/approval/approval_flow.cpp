#include "features/approval/approval_flow.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "features/approval/approval_texts.h"
#include "features/pin/pin_rules.h"
#include "l10n/app_localizations.h"

#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ovra {
namespace texts = approval_texts;

ApprovalSheetFlow::ApprovalSheetFlow(std::vector<ApprovalContext> contexts, std::optional<Json> extra, Hooks hooks)
    : contexts_(std::move(contexts)),
      actions_(actionsOf(contexts_)),
      extra_(std::move(extra)),
      hooks_(std::move(hooks)) {}

ApprovalSheetFlow::~ApprovalSheetFlow() = default;

QDateTime ApprovalSheetFlow::now_() const {
    return hooks_.clock ? hooks_.clock->now() : QDateTime::currentDateTime();
}

void ApprovalSheetFlow::changed_() {
    if (!closed_ && onChanged) onChanged();
}

void ApprovalSheetFlow::setRoster(std::optional<std::vector<RosterEntry>> roster) {
    if (roster)
        candidates_ = approvalCandidates(*roster, actions_);
    else
        candidates_.reset();
}

std::optional<RosterEntry> ApprovalSheetFlow::chosen() const {
    if (!candidates_) return std::nullopt;
    if (pickedId_)
        for (const RosterEntry &entry : *candidates_)
            if (entry.id == *pickedId_) return entry;
    return preselectedSupervisor(*candidates_, hooks_.lastApprover ? hooks_.lastApprover() : std::nullopt);
}

std::optional<int> ApprovalSheetFlow::knownPinLength() const {
    const auto who = chosen();
    if (!who || !who->pinLength) return std::nullopt;
    return pinLengthFor(who);
}

std::optional<QDateTime> ApprovalSheetFlow::lockOf(const RosterEntry &entry) const {
    const auto local = locks_.find(entry.id);
    const std::optional<QDateTime> until = local != locks_.end() ? std::optional(local->second) : entry.lockedUntil;
    if (!until || !until->isValid() || *until <= now_()) return std::nullopt;
    return until;
}

bool ApprovalSheetFlow::chosenLocked() const {
    const auto who = chosen();
    return who && lockOf(*who).has_value();
}

QString ApprovalSheetFlow::countdownText() const {
    const auto who = chosen();
    const auto until = who ? lockOf(*who) : std::nullopt;
    qint64 seconds = 0;
    // Whole seconds left plus one: 299.4 s reads 05:00, exactly 125.0 s reads 02:06.
    if (until) seconds = now_().msecsTo(*until) / 1000 + 1;
    return u"%1:%2"_s.arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool ApprovalSheetFlow::keypadEnabled() const {
    return chosen().has_value() && !busy_ && !approved() && !chosenLocked();
}

ApprovalSheetFlow::Status ApprovalSheetFlow::status(const AppLocalizations &l10n) const {
    const auto who = chosen();
    if (approval_) {
        const QString name = approval_->approvedByName.isEmpty() && who ? who->name : approval_->approvedByName;
        return {l10n.tr(texts::authorizedBy).arg(name), Status::Tone::success};
    }
    if (who && lockOf(*who)) return {l10n.tr(texts::lockedFor).arg(countdownText()), Status::Tone::error};
    if (message_) return {*message_, Status::Tone::error};
    if (!who) {
        if (candidates_ && candidates_->empty()) return {QString(), Status::Tone::muted};
        return {l10n.tr(texts::tapWho), Status::Tone::muted};
    }
    return {l10n.tr(texts::enterPin).arg(who->name), Status::Tone::ink};
}

void ApprovalSheetFlow::pick(const RosterEntry &entry) {
    if (busy_ || approved() || closed_) return;
    pause_.cancel();
    pickedId_ = entry.id;
    pin_.clear();
    message_.reset();
    watchLock_();
    changed_();
}

void ApprovalSheetFlow::watchLock_() {
    ticker_.cancel();
    const auto who = chosen();
    if (!who || !lockOf(*who) || !hooks_.clock) return;
    const QString id = who->id;
    ticker_ = hooks_.clock->repeating(std::chrono::seconds(1), nullptr, [this, id] {
        if (closed_) return;
        const auto current = chosen();
        if (!current || current->id != id || !lockOf(*current)) {
            ticker_.cancel();
            locks_.erase(id);
        }
        changed_();
    });
}

void ApprovalSheetFlow::key(const QString &key) {
    if (key == u"back"_s) {
        erase();
    } else if (key == u"clear"_s) {
        if (busy_ || approved() || pin_.isEmpty()) return;
        pause_.cancel();
        pin_.clear();
        changed_();
    } else if (key.size() == 1 && key.front().isDigit() && key.front().unicode() < 128) {
        type(key.front());
    }
}

void ApprovalSheetFlow::type(QChar digit) {
    const auto who = chosen();
    if (closed_ || busy_ || approved() || !who || lockOf(*who)) return;
    const int length = pinLengthFor(who);
    if (pin_.size() >= length) return;
    pin_.append(digit);
    message_.reset();
    pause_.cancel();
    const bool known = who->pinLength.has_value();
    if (pin_.size() == length && (known || pin_.size() == 6)) {
        changed_();
        detach(submit(), u"Supervisor approval"_s);
        return;
    }
    if (!known && pin_.size() >= 4 && hooks_.clock) {
        pause_ = hooks_.clock->singleShot(std::chrono::milliseconds(kPauseMs), nullptr, [this] {
            if (closed_) return;
            detach(submit(), u"Supervisor approval"_s);
        });
    }
    changed_();
}

void ApprovalSheetFlow::erase() {
    if (busy_ || approved() || pin_.isEmpty()) return;
    pause_.cancel();
    pin_.chop(1);
    changed_();
}

QCoro::Task<> ApprovalSheetFlow::submit() {
    auto self = shared_from_this();
    const auto who = chosen();
    if (busy_ || approved() || closed_ || !who || pin_.size() < 4) co_return;
    pause_.cancel();
    busy_ = true;
    message_.reset();
    changed_();
    const std::vector<QString> wires = wiresOf(actions_);
    ApprovalPost post{.employeeId = who->id, .pin = pin_, .action = wires.front(), .actions = wires, .context = extra_};
    std::exception_ptr failure;
    std::optional<QString> refusal;  // the server's error code when it refused
    std::optional<Approval> granted;
    try {
        const Approval answer = co_await hooks_.post(std::move(post));
        granted = answer.withActions(wires);
    } catch (const ApiException &e) {
        failure = std::current_exception();
        refusal = e.code();
    } catch (...) {
        failure = std::current_exception();
    }
    if (closed_) co_return;  // the sheet went away meanwhile: nothing to tell, nothing to remember
    busy_ = false;
    if (granted) {
        if (hooks_.remember) hooks_.remember(who->id);
        approval_ = granted;
        pause_.cancel();
        ticker_.cancel();
        changed_();
        if (hooks_.clock) {
            closeDelay_ = hooks_.clock->singleShot(std::chrono::milliseconds(kCloseDelayMs), nullptr, [this] {
                if (!closed_ && onApproved && approval_) onApproved(*approval_);
            });
        }
        co_return;
    }
    pin_.clear();
    const AppLocalizations &l10n = hooks_.texts();
    if (refusal) {
        const PinProblem problem = pinProblemFor(failure, l10n, now_());
        if (const auto *locked = std::get_if<PinLocked>(&problem)) {
            locks_[who->id] = locked->until;
            message_.reset();
            watchLock_();
        } else if (*refusal == u"FORBIDDEN"_s) {
            message_ = l10n.tr(texts::cannotAuthorize).arg(who->name);
        } else {
            message_ = pinProblemMessage(failure, l10n);
        }
    } else {
        // Not a refusal of the server (an answer without a token, say): say it plainly and let them try again.
        message_ = describeError(failure, l10n);
    }
    changed_();
    if (onShake) onShake();
}

void ApprovalSheetFlow::close() {
    closed_ = true;
    ticker_.cancel();
    pause_.cancel();
    closeDelay_.cancel();
}

}  // namespace ovra
