#pragma once

// One keyed online write, sent straight to the server: the rule shared with the submit session of a payment
// (submit_session.h). Header only, so any area of the state layer can use it.
//
// A return, a void, a tax-credit invoice, a payout and its void, a QR cancel, a create: one write sent straight
// to the server under its idempotency key. `KeyedWrite<T>` is the rule they all follow:
//
//   send(inputs, write) ──> done (the server's record)
//                       ──> needs approval ──> (the caller gets one) send(the same inputs, write) again
//                       ──> unknown (the answer was lost; the write may be recorded) ──> send(the same inputs) again
//                       ──> refused (the server said no: nothing was recorded)
//
//   - A lost answer (`isLostAnswer`: no answer arrived, or a 5xx that a proxy or a busy server may have given
//     after the request reached it) is asked again at once under the same key with the same inputs,
//     `lostAnswerRounds` times, before anyone is told.
//   - "ALREADY_EXISTS" under the write's own key is success: an earlier send was carried out and only its answer
//     was lost. `recorded` reads the server's record then (the sale as it now is, the customer by id).
//   - A refusal that asks for a supervisor (`asksApproval`) is handed back; the caller keeps the approval where
//     `write` finds it and sends again under the same key; more than `maxApprovals` in one write give up.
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

template <typename T>
struct WriteRules {
    int lostAnswerRounds = 1;  // a lost answer is asked again at once this many times
    int maxApprovals = 3;      // approvals one write may ask for before it gives up with the server's reason
    // Which refusals ask for a supervisor; by default asksSupervisor of the code.
    std::function<bool(const ApiException &)> asksApproval{};
    // The server's record after "ALREADY_EXISTS" under the write's key (what the refusal names, or a read of it);
    // none: the write is done without a record.
    std::function<QCoro::Task<T>(const ApiException &error)> recorded{};
};

template <typename T>
class KeyedWrite final {
public:
    using Write = std::function<QCoro::Task<T>(QString key)>;

    explicit KeyedWrite(WriteRules<T> rules = {}, QString key = newWriteKey())
        : rules_(std::move(rules)), key_(std::move(key)) {}

    [[nodiscard]] const QString &key() const { return key_; }
    [[nodiscard]] WritePhase phase() const { return phase_; }
    // The inputs are the ones sent under the key until the outcome is known: a send on its way, an approval
    // being asked, an unknown outcome; and a done write is done.
    [[nodiscard]] bool locked() const { return phase_ != WritePhase::idle && phase_ != WritePhase::refused; }
    [[nodiscard]] bool unknown() const { return phase_ == WritePhase::unknown; }
    [[nodiscard]] int approvals() const { return approvals_; }

    // Sends `inputs` through `write` under the key (a new key when the inputs changed after a refusal). Inputs
    // other than the locked ones are not sent while the outcome is unknown: the answer stays unknown.
    QCoro::Task<WriteOutcome<T>> send(Json inputs, Write write) {
        if (phase_ == WritePhase::sending) co_return WriteUnknown{lastLost_.value_or(offlineError_())};
        if (phase_ == WritePhase::unknown && sent_ && *sent_ != inputs)
            co_return WriteUnknown{lastLost_.value_or(offlineError_())};
        // Other inputs after a refusal, or after a write that is done, are another write.
        if ((phase_ == WritePhase::refused || phase_ == WritePhase::done) && sent_ && *sent_ != inputs) {
            key_ = newWriteKey();
            approvals_ = 0;
        }
        if (phase_ == WritePhase::asking && ++approvals_ > rules_.maxApprovals) {
            phase_ = WritePhase::refused;
            co_return WriteRefused{
                .error = std::make_exception_ptr(*lastRefusal_), .refusal = lastRefusal_, .gaveUp = true};
        }
        sent_ = inputs;
        phase_ = WritePhase::sending;
        std::optional<ApiException> failure;
        for (int round = 0; round <= rules_.lostAnswerRounds; ++round) {
            std::exception_ptr other;
            try {
                QCoro::Task<T> writing = write(key_);
                std::optional<T> record{co_await std::move(writing)};
                phase_ = WritePhase::done;
                co_return WriteDone<T>{std::move(record), false};
            } catch (const ApiException &e) {
                failure = e;
            } catch (...) {
                other = std::current_exception();
            }
            if (other) {
                // A failure on this device: after a lost answer the server may still hold the write.
                phase_ = lastLost_ ? WritePhase::unknown : WritePhase::refused;
                if (lastLost_) co_return WriteUnknown{*lastLost_};
                co_return WriteRefused{.error = other};
            }
            if (!isLostAnswer(*failure)) break;
            lastLost_ = failure;
        }
        if (isLostAnswer(*failure)) {
            phase_ = WritePhase::unknown;
            co_return WriteUnknown{*failure};
        }
        if (isAlreadyRecorded(*failure)) {
            std::optional<T> record;
            if (rules_.recorded) {
                try {
                    QCoro::Task<T> reading = rules_.recorded(*failure);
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
        if (rules_.asksApproval ? rules_.asksApproval(*failure) : asksSupervisor(failure->code())) {
            phase_ = WritePhase::asking;
            co_return WriteNeedsApproval{*failure};
        }
        // A refusal after a lost answer in this same write: the server answered this send, so the one before
        // was not recorded either (a recorded one would be "ALREADY_EXISTS").
        lastLost_.reset();
        phase_ = WritePhase::refused;
        co_return WriteRefused{.error = std::make_exception_ptr(*failure), .refusal = failure};
    }

    // The cashier dismissed the approval: nothing was recorded, the inputs are free again.
    void cancelApproval() {
        if (phase_ == WritePhase::asking) phase_ = WritePhase::refused;
    }

private:
    static ApiException offlineError_() { return ApiException(QStringLiteral("OFFLINE"), QString(), 0); }

    WriteRules<T> rules_;
    QString key_;
    WritePhase phase_ = WritePhase::idle;
    std::optional<Json> sent_;
    std::optional<ApiException> lastLost_;
    std::optional<ApiException> lastRefusal_;
    int approvals_ = 0;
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
