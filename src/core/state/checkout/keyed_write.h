#pragma once

// One keyed online write, sent straight to the server, and the rules every write to the server follows, written
// once here: the lost-answer rule (`askAgainWhileLost`), the codes that ask for a supervisor (`asksSupervisor`)
// and the approval rounds (`ApprovalRounds`). The submit session of a payment (submit_session.h) uses the same.
// Header only, so any area of the state layer can use it.
//
// A return, a void, a tax-credit invoice, a payout and its void, a credit payment, a QR cancel, a shift close, a
// create: one write sent straight to the server under its idempotency key. `KeyedWrite<T>` is the rule they all
// follow:
//
//   send(inputs, write) ──> done (the server's record)
//                       ──> needs approval ──> (the caller gets one) send(the same inputs, write) again
//                       ──> unknown (the answer was lost; the write may be recorded) ──> send(the same inputs) again
//                       ──> refused (the server said no: nothing was recorded)
//   run(inputs, write, ask): the same, with the approval rounds driven through `ask`.
//
//   - A lost answer (`isLostAnswer`: no answer arrived, or a 5xx that a proxy or a busy server may have given
//     after the request reached it) is asked again at once under the same key with the same inputs,
//     `lostAnswerRounds` times, before anyone is told.
//   - "ALREADY_EXISTS" under the write's own key is success: an earlier send was carried out and only its answer
//     was lost. `recorded` reads the server's record then (the sale as it now is, the customer by id).
//   - A refusal that asks for a supervisor (`asksApproval`) is handed back; the caller keeps the approval where
//     `write` finds it and sends again under the same key; more than `maxApprovals` in one write, or the same
//     approval asked more than `maxSameInARow` times in a row, give up with the server's reason.
//   - Still no answer after that: the outcome is unknown. The key stays with the inputs it was sent with and the
//     inputs are locked (`locked()`): the page says the change may already be recorded, offers only to ask
//     again (same key, same inputs) or to leave, and a form opened afterwards reads the server's state first.
//     Sending other inputs under that key is never done (a strict server refuses it "IDEMPOTENCY_MISMATCH").
//   - Any other refusal: the server recorded nothing. The inputs may change; changed inputs take a new key.
//
// `inputs` is what the cashier chose, without the key and without approvals (an approval does not make another
// write). Plain C++ and QCoro, owned by the flow of the form; the flow mirrors `phase()` in its own state.

#include "core/api/api_error.h"
#include "core/models/json.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace ovra {

// A failure after which the server may have carried the write out: no answer at all, a 5xx (a proxy's, or a
// server that failed after the work), a success answer that could not be read (the work was done).
[[nodiscard]] inline bool isLostAnswer(const ApiException &error) {
    return error.isOffline() || error.status() >= 500 ||
           (error.code() == QLatin1String("INVALID_RESPONSE") && error.status() >= 200 && error.status() < 300);
}
// "ALREADY_EXISTS": the write under this key was carried out before.
[[nodiscard]] inline bool isAlreadyRecorded(const ApiException &error) {
    return error.code() == QLatin1String("ALREADY_EXISTS");
}
// The codes that ask for a supervisor's approval before the server takes the write.
[[nodiscard]] inline bool asksSupervisor(const QString &code) {
    return code == QLatin1String("APPROVAL_REQUIRED") || code == QLatin1String("APPROVAL_INVALID") ||
           code == QLatin1String("POS_APPROVAL_REQUIRED");
}
// A new idempotency key.
[[nodiscard]] inline QString newWriteKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Recorded. `record` is the server's answer; after "ALREADY_EXISTS" it is what `recorded` read, none without
// that rule (the caller reloads what it shows).
template <typename T>
struct WriteDone {
    std::optional<T> record;
    bool already = false;  // the server had it from an earlier send under the same key
};
// The answer was lost twice: the server may hold the write. `error` is the last failure.
struct WriteUnknown {
    ApiException error;
};
struct WriteNeedsApproval {
    ApiException error;
};
// The server said no (`refusal`), or the write failed on this device before or after sending (`error` only).
// `gaveUp`: the approvals went round too often.
struct WriteRefused {
    std::exception_ptr error;
    std::optional<ApiException> refusal;
    bool gaveUp = false;
};

template <typename T>
using WriteOutcome = std::variant<WriteDone<T>, WriteNeedsApproval, WriteUnknown, WriteRefused>;

enum class WritePhase {
    idle,     // nothing sent under the key yet
    sending,  // on its way (asked again at once after a lost answer)
    asking,   // the server wants a supervisor's approval
    unknown,  // the answer was lost: the write may be recorded
    done,     // recorded
    refused,  // the server said no; the inputs may change (and take a new key)
};

// Which approvals a refusal asks for, as one comparable text: the "actions" detail (else "action") sorted and
// joined with ",".
[[nodiscard]] inline QString approvalsAskedOf(const ApiException &error) {
    auto text = [](const Json &value) {
        if (value.is_string()) return QString::fromStdString(value.get<std::string>());
        return QString::fromStdString(value.dump());
    };
    QStringList names;
    const Json list = error.detail("actions");
    if (list.is_array()) {
        for (const auto &v : list)
            if (!v.is_null()) names << text(v);
    } else if (const Json one = error.detail("action"); !one.is_null()) {
        names << text(one);
    }
    names.removeDuplicates();
    names.sort();
    return names.join(QLatin1Char(','));
}

// The approval rounds of one write, the payment's and every keyed write's: each approval given sends the write
// again under its key, at most `maxApprovals` times; the same approval asked once more than `maxSameInARow` times
// in a row (the supervisor's approval never satisfies the server) stops it with the server's reason.
class ApprovalRounds final {
public:
    ApprovalRounds(int maxApprovals, int maxSameInARow) : maxApprovals_(maxApprovals), maxSameInARow_(maxSameInARow) {}

    // The server asked for the approvals named `asked` (approvalsAskedOf): false when the question is one too many.
    [[nodiscard]] bool ask(const QString &asked) {
        streak_ = lastGiven_ == asked ? streak_ + 1 : 1;
        lastAsked_ = asked;
        return streak_ <= maxSameInARow_;
    }
    // An approval was given for the last question: false when it is one more than the write may send.
    [[nodiscard]] bool give() {
        lastGiven_ = lastAsked_;
        return ++given_ <= maxApprovals_;
    }
    [[nodiscard]] int given() const { return given_; }

private:
    int maxApprovals_;
    int maxSameInARow_;
    int given_ = 0;
    int streak_ = 0;
    std::optional<QString> lastAsked_;
    std::optional<QString> lastGiven_;
};

// How many times a lost answer is asked again at once, under the same key with the same inputs, before anyone is
// told: the payment's and every keyed write's.
inline constexpr int kLostAnswerRounds = 1;

// One send under the lost-answer rule: the answer, or how the last attempt failed.
template <typename T>
struct Attempted {
    std::optional<T> answer;
    std::optional<ApiException> failure;  // the server's refusal, or the last lost answer
    std::exception_ptr other;             // a failure on this device (not an ApiException)
    std::optional<ApiException> lost;     // an answer lost on the way here (the write may be on the server)

    // Still no answer after the rounds: the server may hold the write.
    [[nodiscard]] bool unknown() const { return (failure && isLostAnswer(*failure)) || (other && lost); }
};

// The lost-answer rule, written once: `attempt` (one send under the write's key with the same inputs) is made
// again at once while its answer is lost (`isLostAnswer`), `rounds` more times at most.
template <typename T>
QCoro::Task<Attempted<T>> askAgainWhileLost(int rounds, std::function<QCoro::Task<T>()> attempt) {
    Attempted<T> out;
    for (int round = 0; round <= rounds; ++round) {
        out.failure.reset();
        try {
            QCoro::Task<T> sending = attempt();
            out.answer.emplace(co_await std::move(sending));
            co_return out;
        } catch (const ApiException &e) {
            out.failure = e;
        } catch (...) {
            out.other = std::current_exception();
            co_return out;
        }
        if (!isLostAnswer(*out.failure)) co_return out;
        out.lost = out.failure;
    }
    co_return out;
}

template <typename T>
struct WriteRules {
    int lostAnswerRounds = kLostAnswerRounds;  // a lost answer is asked again at once this many times
    int maxApprovals = 3;                      // approvals one write may send with before it gives up
    int maxSameInARow = 3;                     // the same approval asked once more than this gives up
    // Which refusals ask for a supervisor; by default asksSupervisor of the code.
    std::function<bool(const ApiException &)> asksApproval{};
    // The server's record after "ALREADY_EXISTS" under the write's key (what the refusal names, or a read of it);
    // none: the write is done without a record.
    std::function<QCoro::Task<T>(const ApiException &error)> recorded{};
};

// What a write asks when the server wants a supervisor: true once an approval is kept where the write's next
// send finds it, false when the cashier dismissed the question.
using AskApproval = std::function<QCoro::Task<bool>(const ApiException &asked)>;

template <typename T>
class KeyedWrite final {
public:
    using Write = std::function<QCoro::Task<T>(QString key)>;

    explicit KeyedWrite(WriteRules<T> rules = {}, QString key = newWriteKey())
        : rules_(std::move(rules)), key_(std::move(key)), rounds_(rules_.maxApprovals, rules_.maxSameInARow) {}

    [[nodiscard]] const QString &key() const { return key_; }
    [[nodiscard]] WritePhase phase() const { return phase_; }
    // The inputs are the ones sent under the key until the outcome is known: a send on its way, an approval
    // being asked, an unknown outcome; and a done write is done.
    [[nodiscard]] bool locked() const { return phase_ != WritePhase::idle && phase_ != WritePhase::refused; }
    [[nodiscard]] bool unknown() const { return phase_ == WritePhase::unknown; }
    [[nodiscard]] int approvals() const { return rounds_.given(); }

    // Sends `inputs` through `write` under the key (a new key when the inputs changed after a refusal). Inputs
    // other than the locked ones are not sent while the outcome is unknown: the answer stays unknown. Called
    // again while an approval is asked, it sends with the approval the caller kept (one round).
    QCoro::Task<WriteOutcome<T>> send(Json inputs, Write write) {
        if (phase_ == WritePhase::sending) co_return WriteUnknown{lastLost_.value_or(offlineError_())};
        if (phase_ == WritePhase::unknown && sent_ && *sent_ != inputs)
            co_return WriteUnknown{lastLost_.value_or(offlineError_())};
        // Other inputs after a refusal, or after a write that is done, are another write.
        if ((phase_ == WritePhase::refused || phase_ == WritePhase::done) && sent_ && *sent_ != inputs) {
            key_ = newWriteKey();
            rounds_ = ApprovalRounds(rules_.maxApprovals, rules_.maxSameInARow);
        }
        if (phase_ == WritePhase::asking && !rounds_.give()) {
            phase_ = WritePhase::refused;
            co_return WriteRefused{
                .error = std::make_exception_ptr(*lastRefusal_), .refusal = lastRefusal_, .gaveUp = true};
        }
        sent_ = inputs;
        phase_ = WritePhase::sending;
        const QString key = key_;
        QCoro::Task<Attempted<T>> sending =
            askAgainWhileLost<T>(rules_.lostAnswerRounds, [write, key]() { return write(key); });
        Attempted<T> attempted = co_await std::move(sending);
        if (attempted.lost) lastLost_ = attempted.lost;
        if (attempted.answer) {
            phase_ = WritePhase::done;
            co_return WriteDone<T>{std::move(attempted.answer), false};
        }
        if (attempted.other) {
            // A failure on this device: after a lost answer the server may still hold the write.
            phase_ = lastLost_ ? WritePhase::unknown : WritePhase::refused;
            if (lastLost_) co_return WriteUnknown{*lastLost_};
            co_return WriteRefused{.error = attempted.other};
        }
        const ApiException failure = *attempted.failure;
        if (isLostAnswer(failure)) {
            phase_ = WritePhase::unknown;
            co_return WriteUnknown{failure};
        }
        if (isAlreadyRecorded(failure)) {
            std::optional<T> record;
            if (rules_.recorded) {
                try {
                    QCoro::Task<T> reading = rules_.recorded(failure);
                    record = co_await std::move(reading);
                } catch (...) {
                    record.reset();  // recorded all the same; the caller reloads what it shows
                }
            }
            phase_ = WritePhase::done;
            lastLost_.reset();
            co_return WriteDone<T>{std::move(record), true};
        }
        lastRefusal_ = failure;
        if (rules_.asksApproval ? rules_.asksApproval(failure) : asksSupervisor(failure.code())) {
            if (!rounds_.ask(approvalsAskedOf(failure))) {
                phase_ = WritePhase::refused;
                co_return WriteRefused{.error = std::make_exception_ptr(failure), .refusal = failure, .gaveUp = true};
            }
            phase_ = WritePhase::asking;
            co_return WriteNeedsApproval{failure};
        }
        // A refusal after a lost answer in this same write: the server answered this send, so the one before
        // was not recorded either (a recorded one would be "ALREADY_EXISTS").
        lastLost_.reset();
        phase_ = WritePhase::refused;
        co_return WriteRefused{.error = std::make_exception_ptr(failure), .refusal = failure};
    }

    // The write driven to its end, the approval rounds included: while the server wants a supervisor, `ask` is
    // asked (it keeps the approval where `write` finds it) and the same inputs go again under the key. None when
    // the cashier dismissed the question (nothing was recorded, the inputs are free). Without `ask`, an approval
    // asked is handed back as WriteNeedsApproval with the inputs freed (the caller asked for it before sending).
    QCoro::Task<std::optional<WriteOutcome<T>>> run(Json inputs, Write write, AskApproval ask = {}) {
        for (;;) {
            QCoro::Task<WriteOutcome<T>> sending = send(inputs, write);
            WriteOutcome<T> outcome = co_await std::move(sending);
            const auto *asked = std::get_if<WriteNeedsApproval>(&outcome);
            if (!asked) co_return outcome;
            if (!ask) {
                cancelApproval();
                co_return outcome;
            }
            const ApiException question = asked->error;
            QCoro::Task<bool> asking = ask(question);
            if (!co_await std::move(asking)) {
                cancelApproval();
                co_return std::nullopt;
            }
        }
    }

    // The cashier dismissed the approval: nothing was recorded, the inputs are free again.
    void cancelApproval() {
        if (phase_ == WritePhase::asking) phase_ = WritePhase::refused;
    }

private:
    static ApiException offlineError_() { return ApiException(QStringLiteral("OFFLINE"), QString(), 0); }

    WriteRules<T> rules_;
    QString key_;
    ApprovalRounds rounds_;
    WritePhase phase_ = WritePhase::idle;
    std::optional<Json> sent_;
    std::optional<ApiException> lastLost_;
    std::optional<ApiException> lastRefusal_;
};

// An unknown outcome as the failure a caller shows: "WRITE_OUTCOME_UNKNOWN", whose sentence says the change may
// already be recorded; the lost answer's own failure rides in its details' "cause".
inline constexpr const char *kWriteOutcomeUnknown = "WRITE_OUTCOME_UNKNOWN";
[[nodiscard]] inline ApiException unknownOutcomeError(const WriteUnknown &unknown) {
    return ApiException(QString::fromLatin1(kWriteOutcomeUnknown), unknown.error.toString(), 0,
                        Json{{"cause", unknown.error.code().toStdString()}});
}

// For a caller with no question of its own to ask (a create): the record, or the failure thrown — an unknown
// outcome as unknownOutcomeError, an approval asked as its refusal. A write done without a record gives none.
template <typename T>
[[nodiscard]] std::optional<T> recordOrThrow(const WriteOutcome<T> &outcome) {
    if (const auto *done = std::get_if<WriteDone<T>>(&outcome)) return done->record;
    if (const auto *unknown = std::get_if<WriteUnknown>(&outcome)) throw unknownOutcomeError(*unknown);
    if (const auto *asked = std::get_if<WriteNeedsApproval>(&outcome)) throw asked->error;
    std::rethrow_exception(std::get<WriteRefused>(outcome).error);
}

// The create of one opening of a form: made when the form opens and handed to every save, so a retried save is
// the same record for the server and an edit after an unknown outcome is never sent under its key.
template <typename T>
using FormCreate = std::shared_ptr<KeyedWrite<T>>;
template <typename T>
[[nodiscard]] FormCreate<T> newFormCreate() {
    return std::make_shared<KeyedWrite<T>>();
}

}  // namespace ovra
