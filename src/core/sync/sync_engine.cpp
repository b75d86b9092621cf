/*
 * Works through the outbox: `flush` first settles what earlier flushes still owe, then submits the
 * pending items one at a time and sorts each outcome into sent, failed, moved or stop. Accepted
 * items wait in a `Bookkeeping`, pass to `inFlight` while their transaction runs, or to `unbuilt`
 * when the hook throws. What cannot be recorded even on its own ends in `owed_`, where the next
 * flush finds it. The free functions build the JSON for proof uploads and local sale copies, and
 * `storeSentHook` ties both to a sent sale.
 */
#include "core/sync/sync_engine.h"

#include "core/api/api_error.h"
#include "core/db/store_ops.h"
#include "core/ticket/charge_plan.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>

namespace ovra {

namespace {

// The pointer belongs to the exception; callers copy the text into a QString at once, while they
// still hold the error.
const char *whatOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

std::optional<ApiException> apiErrorOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

// Gives nothing for a non-object, a missing key or a value that is not a string; an empty string
// still counts as text.
std::optional<QString> textAt(const Json &object, const char *key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return toQString(*it);
}

// The server's copy of a sale it refused as already recorded, when the refusal carries it under "sale".
std::optional<Json> existingSaleOf(const OutboxItem &item, const ApiException &error) {
    if (item.kind != toWire(OutboxKind::saleCreate)) return std::nullopt;
    const Json sale = error.detail("sale");
    // A refusal without a usable sale gives nothing, and `flush` then just marks the item done.
    if (!textAt(sale, "id")) return std::nullopt;
    return sale;
}

}  // namespace

std::chrono::seconds backoffFor(std::int64_t attempts) {
    // Clamping first keeps the shift in range: 0 attempts give 2 s, 3 give 16 s, 5 give 64 s, and
    // from 6 on the 128 s are cut to 120.
    const std::int64_t n = std::clamp<std::int64_t>(attempts, 0, 6);
    return std::chrono::seconds(std::min<std::int64_t>(std::int64_t{2} << n, 120));
}

std::chrono::seconds retryAfterDelay(std::chrono::seconds asked) {
    return std::clamp(asked, std::chrono::seconds(2), std::chrono::seconds(300));
}

Json pendingProofJson(const QString &file, const QString &mime, int paymentIndex, int paymentNth) {
    return Json{{"file", toJson(file)},
                {"mime", toJson(mime)},
                {"payment_index", paymentIndex},
                {"payment_method", "transfer"},
                {"payment_nth", paymentNth}};
}

QString proofAttachItemId(const QString &saleItemId) {
    // Derived from the sale's item id alone, so a hook that runs again names the same upload:
    // "abc" always gives "abc-proof".
    return saleItemId + QStringLiteral("-proof");
}

std::optional<Json> proofAttachPayload(const QString &saleItemId, const Json &pendingProof, const Json &sale) {
    const Json &payments = sale.is_object() && sale.contains("payments") ? sale["payments"] : Json();
    const Json nthValue = pendingProof.value("payment_nth", Json());
    std::int64_t index = 0;
    // Without a numeric `payment_nth` the stored position is used, and 0 when that is missing too.
    // A sale without a payments array also comes this way, but the range check below then finds no
    // payment.
    if (!nthValue.is_number() || !payments.is_array()) {
        const Json indexValue = pendingProof.value("payment_index", Json());
        index = indexValue.is_number() ? static_cast<std::int64_t>(indexValue.get<double>()) : 0;
    } else {
        const QString method = textAt(pendingProof, "payment_method").value_or(QStringLiteral("transfer"));
        const double nth = nthValue.get<double>();
        // The range is checked before the cast to int; a value outside it becomes -1, which the
        // bounds check below turns into no payload.
        index = nth >= 0 && nth <= std::numeric_limits<int>::max()
                    ? indexOfNthMethod(payments, method, static_cast<int>(nth))
                    : -1;
    }
    Json paymentId;
    if (payments.is_array() && index >= 0 && index < static_cast<std::int64_t>(payments.size()) &&
        payments[static_cast<std::size_t>(index)].is_object()) {
        paymentId = payments[static_cast<std::size_t>(index)].value("id", Json());
    }
    const auto saleId = textAt(sale, "id");
    if (!paymentId.is_string() || !saleId) return std::nullopt;
    Json payload = Json::object();
    payload["id"] = toJson(proofAttachItemId(saleItemId));
    payload["sale_id"] = toJson(*saleId);
    payload["payment_id"] = paymentId;
    payload["file"] = pendingProof.value("file", Json());
    payload["mime"] = pendingProof.value("mime", Json());
    return payload;
}

SyncEngine::SyncEngine(PosApi &api, PosDatabase &db, SentHook hook) : api_(api), db_(db), hook_(std::move(hook)) {}

QCoro::Task<FlushResult> SyncEngine::flush() {
    // There is no co_await between this test and setting the flag, so two flushes started on the
    // same thread cannot both get past it.
    if (*busy_) co_return FlushResult{};
    const auto busy = busy_;
    *busy = true;
    FlushResult result;
    // A catch block cannot co_await, so errors are kept as exception pointers and dealt with after
    // the handler has ended.
    std::exception_ptr escaped;
    std::vector<QString> moved;
    std::vector<OutboxItem> items;
    std::size_t i = 0;
    OutboxItem item;
    std::optional<Json> answer;
    std::exception_ptr sendError;
    std::optional<ApiException> error;
    Bookkeeping books;
    try {
        // Comes before the queue is read, so an item whose done mark succeeds now is not sent once
        // more.
        co_await retryOwed_();
        // An item whose stored request no longer reads is failed for good, as a refused one would be.
        result.failed += co_await db_.failUnreadable();
        items = co_await db_.pending();
        while (i < items.size()) {
            item = std::move(items[i]);  // the list is read again before an item is ever looked at twice
            ++i;

            // Sending: once the server has accepted the write, the item is sent whatever happens locally.
            answer.reset();
            sendError = nullptr;
            try {
                answer = co_await api_.submit(outboxKindFromWire(item.kind), item.payload);
            } catch (...) {
                sendError = std::current_exception();
            }
            if (answer) {
                ++result.sent;
                books.waiting.push_back(Owed{std::move(item), std::move(*answer), false, false});
                // Sending does not wait for a busy store. Say A's transaction is running when B is
                // accepted: B stays in `waiting`. If A's is finished when C is accepted, B and C
                // go into the next transaction together.
                if (!books.committing || books.committing->isReady()) co_await commitNext_(books);
                continue;
            }

            error = apiErrorOf(sendError);
            if (!error) {
                // An error that did not come from the API fails this item alone, and the flush
                // goes on with the next one.
                co_await db_.markFailed(item.id, QStringLiteral("UNKNOWN"), QString::fromUtf8(whatOf(sendError)));
                ++result.failed;
                continue;
            }
            if (error->code() == QLatin1String("ALREADY_EXISTS")) {
                ++result.sent;
                // A sale the server already has comes back in the refusal: the local copy and the proof upload
                // follow it as after a send, so a reply lost after the commit leaves nothing behind.
                answer = existingSaleOf(item, *error);
                if (answer) {
                    books.waiting.push_back(Owed{item, std::move(*answer), false, false});
                    if (!books.committing || books.committing->isReady()) co_await commitNext_(books);
                } else {
                    co_await db_.markDone(item.id);
                }
                continue;
            }
            // The item is left as it is: no attempt is counted and it stays pending for a flush
            // under a new session.
            if (error->isSessionExpired() || error->status() == 401) {
                result.stop = FlushStop::session;
                break;
            }
            // Lets a sale queued ahead of its shift's opening be sent after it. With [sale,
            // shift], the refused sale goes to the back, and the list is read again as [shift,
            // sale]. An item moves once per flush, and only while others follow it; otherwise
            // `moved` could not stop two such items from trading places for ever. A second refusal
            // is handled by the checks below.
            if (error->code() == QLatin1String("SHIFT_NOT_FOUND") &&
                std::find(moved.begin(), moved.end(), item.id) == moved.end() && i < items.size()) {
                moved.push_back(item.id);
                co_await db_.moveToBack(item.id);
                co_await drain_(books);  // what was sent is done before the queue is read again
                items = co_await db_.pending();
                i = 0;
                continue;
            }
            // A refusal that trying again would not change: the item leaves the pending ones with
            // the server's code and details kept on it, and the queue goes on.
            if (!error->isTransient()) {
                co_await db_.markFailed(item.id, error->code(), QString::fromStdString(error->details().dump()));
                ++result.failed;
                continue;
            }
            // The raised attempt count is what `nextDelay` reads for the back-off. Stopping here
            // keeps later items from being sent ahead of this one.
            co_await db_.bumpAttempt(item.id, error->code());
            result.stop = FlushStop::network;
            result.retryAfter = error->retryAfter();
            break;
        }
    } catch (...) {
        escaped = std::current_exception();
    }
    // Runs after an error too: items the server accepted before it must still be recorded, or they
    // would be sent again.
    co_await drain_(books);
    *busy = false;
    if (escaped) std::rethrow_exception(escaped);

    // Counted after the drain, so done marks are in. An accepted item whose mark failed still
    // counts as pending and keeps `allSent` false, as does one queued while the flush ran.
    const std::int64_t stillPending = co_await db_.pendingCount();
    result.allSent = result.sent >= 1 && result.failed == 0 && stillPending == 0 && result.stop == FlushStop::none;
    co_return result;
}

QCoro::Task<> SyncEngine::commitNext_(Bookkeeping &books) {
    co_await collect_(books);
    commit_(books);
}

// Expects the last transaction to be collected already, as both callers see to; otherwise
// `inFlight` would mix the items of two batches. It starts the transaction and returns without
// waiting for it.
void SyncEngine::commit_(Bookkeeping &books) {
    if (books.waiting.empty()) return;
    struct Step {
        SentWrites writes;
        QString id;
    };
    std::vector<Step> steps;
    for (auto &sent : books.waiting) {
        // The id is copied before `sent` is moved away. The full item goes to `inFlight`, so that
        // it can be settled alone if the batch fails.
        Step step{{}, sent.item.id};
        try {
            if (hook_) step.writes = hook_(sent.item, sent.answer);
        } catch (...) {
            // One hook that throws must not hold back the others, so its item stays out of the
            // batch.
            books.unbuilt.push_back(std::move(sent));  // settled on its own
            continue;
        }
        steps.push_back(std::move(step));
        books.inFlight.push_back(std::move(sent));
    }
    books.waiting.clear();
    // Each item's local copy and its done mark commit together; so do the items of one batch.
    books.committing.emplace(db_.transaction([steps = std::move(steps)](SqlConnection &c) {
        // A step that throws undoes the whole batch, the items before it included; `collect_` then
        // settles each of them separately.
        for (const auto &step : steps) {
            if (step.writes) step.writes(c);
            store::markDone(c, step.id);
        }
    }));
}

QCoro::Task<> SyncEngine::collect_(Bookkeeping &books) {
    std::exception_ptr failure;
    std::vector<Owed> settle;
    std::size_t i = 0;
    if (books.committing) {
        try {
            co_await *books.committing;
        } catch (...) {
            failure = std::current_exception();
        }
        // Cleared before anything is settled, so the store has no batch of this flush open while
        // single items are written.
        books.committing.reset();
        if (failure) {
            qWarning().noquote() << QStringLiteral("Recording %1 sent outbox items locally failed: %2")
                                        .arg(books.inFlight.size())
                                        .arg(QString::fromUtf8(whatOf(failure)));
            settle = std::move(books.inFlight);
        }
        // Leaves the list empty on both paths: after success its items are recorded, after a
        // failure they have been moved to `settle`.
        books.inFlight.clear();
    }
    // Items whose hook failed, and the items of a failed batch, each on its own.
    settle.insert(settle.end(), std::make_move_iterator(books.unbuilt.begin()),
                  std::make_move_iterator(books.unbuilt.end()));
    books.unbuilt.clear();
    while (i < settle.size()) {
        co_await settle_(settle[i]);
        ++i;
    }
}

QCoro::Task<> SyncEngine::drain_(Bookkeeping &books) {
    // The first collect frees the store, the commit hands over what is still waiting, and the last
    // collect waits for that batch and settles items whose hook failed during the commit.
    co_await collect_(books);
    commit_(books);
    co_await collect_(books);
}

// The hook's writes and the done mark commit together. When that fails, the writes are tried alone first and the
// done mark after them: a crash between the two leaves the item pending, and sending it again is answered as already
// recorded, with the sale, so the hook runs again. The other order could leave a local copy pending for ever behind
// a done item.
QCoro::Task<> SyncEngine::settle_(const Owed &given) {
    // A copy, because its two flags record how far this try got and go to `owed_` with it if
    // something is left.
    Owed owed = given;
    SentWrites writes;
    // With no hook, or with its writes already stored, there is nothing to build and only the done
    // mark can be missing.
    bool built = owed.hookDone || !hook_;
    QCoro::Task<> step;
    if (!built) {
        try {
            writes = hook_(owed.item, owed.answer);
            built = true;
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Outbox item %1 was sent; recording it locally failed: %2")
                                        .arg(owed.item.id, QString::fromUtf8(whatOf(std::current_exception())));
        }
    }
    if (built && !owed.markedDone) {
        // `writes` is copied, not moved, since the try on its own below needs it again.
        step = db_.transaction([writes, id = owed.item.id](SqlConnection &c) {
            if (writes) writes(c);
            store::markDone(c, id);
        });
        try {
            co_await step;
            owed.hookDone = true;
            owed.markedDone = true;
        } catch (...) {
            // Each on its own below.
        }
    }
    // Reached when the joint transaction failed, or when the item needs no done mark, as after
    // `owe`.
    if (built && !owed.hookDone) {
        step = db_.transaction([writes](SqlConnection &c) {
            if (writes) writes(c);
        });
        try {
            co_await step;
            owed.hookDone = true;
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Outbox item %1 was sent; recording it locally failed: %2")
                                        .arg(owed.item.id, QString::fromUtf8(whatOf(std::current_exception())));
        }
    }
    // Tried even when the hook or its writes failed: the server has the item, so it should not be
    // sent again. If just this succeeds, the next flush repeats the hook's part alone.
    if (!owed.markedDone) {
        try {
            co_await db_.markDone(owed.item.id);
            owed.markedDone = true;
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Outbox item %1 was sent; marking it done failed: %2")
                                        .arg(owed.item.id, QString::fromUtf8(whatOf(std::current_exception())));
        }
    }
    if (owed.hookDone && owed.markedDone) co_return;
    auto &list = *owed_;
    // Keeps one entry per item id, holding the latest state.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Owed &o) { return o.item.id == owed.item.id; }),
               list.end());
    list.push_back(owed);
}

void SyncEngine::owe(const OutboxItem &item, const Json &answer) {
    auto &list = *owed_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Owed &o) { return o.item.id == item.id; }),
               list.end());
    // Nothing waits in the queue under its id: there is nothing to mark done.
    list.push_back(Owed{item, answer, true, false});
}

QCoro::Task<> SyncEngine::retryOwed_() {
    if (owed_->empty()) co_return;
    std::vector<Owed> owed;
    // The list is emptied first because `settle_` puts whatever fails again back into it; those
    // entries wait for the next flush instead of being tried in this loop.
    owed.swap(*owed_);
    std::size_t i = 0;
    while (i < owed.size()) {
        co_await settle_(owed[i]);
        ++i;
    }
}

QCoro::Task<std::chrono::seconds> SyncEngine::nextDelay() {
    const std::vector<OutboxItem> items = co_await db_.pending();
    if (items.empty()) co_return std::chrono::seconds(2);
    // The first pending item is normally the one that stopped the flush, so its attempts set the
    // pace: 3 attempts give 16 s. A server's `retryAfter` is not considered here.
    co_return backoffFor(items.front().attempts);
}

namespace {

SentWrites storeSent(PosDatabase &db, const QDateTime &now, const OutboxItem &item, const Json &answer) {
    const OutboxKind kind = outboxKindFromWire(item.kind);
    if (kind == OutboxKind::saleCreate) {
        Json copy = serverSaleCopy(PosRepository::readSaleOf(answer));
        // The sale keeps the time from its own request; `now` fills in when that is missing or
        // unreadable.
        const Json soldAt = item.payload.is_object() ? item.payload.value("sold_at", Json()) : Json();
        std::optional<Json> proofItem;
        if (item.payload.is_object() && item.payload.contains("_proof") && item.payload["_proof"].is_object()) {
            proofItem = proofAttachPayload(item.id, item.payload["_proof"], copy);
        }
        // The texts are made by the store's worker, while the next items are sent.
        return [id = item.id, copy = std::move(copy), shiftId = textAt(item.payload, "shift_id"),
                soldAt = readDate(soldAt).value_or(now), proof = std::move(proofItem),
                queuedAt = db.now()](SqlConnection &c) {
            // Stored under the outbox item's id, not the id the server gave the sale. The proof
            // upload is queued in the same transaction, so neither exists without the other.
            store::saveLocalSale(c, id, copy.dump(), shiftId, soldAt);
            if (proof) {
                store::enqueue(c, proofAttachItemId(id), toWire(OutboxKind::proofAttach), proof->dump(), queuedAt);
            }
        };
    }
    // A shift answer without an id gives no writes, and the item is just marked done.
    if (kind == OutboxKind::shiftOpen && textAt(answer, "id")) {
        const Shift shift = Shift::fromJson(answer);
        return [id = shift.id, open = shift.isOpen, json = shift.toJson().dump()](SqlConnection &c) {
            store::saveShift(c, id, open, json);
        };
    }
    // Other kinds have nothing to store; the empty function still lets the engine mark them done.
    return {};
}

}  // namespace

// `db` is held by reference and must outlive the hook. `now` is called for each accepted item, not
// once when the hook is made.
SentHook storeSentHook(PosDatabase &db, std::function<QDateTime()> now) {
    return [&db, now = std::move(now)](const OutboxItem &item, const Json &answer) {
        return storeSent(db, now(), item, answer);
    };
}

Json localSaleJson(const Json &body, const LocalSaleFacts &facts) {
    // A missing key or a body that is not an object reads as null, so the image keeps all its
    // fields.
    auto bodyValue = [&body](const char *key) { return body.is_object() ? body.value(key, Json()) : Json(); };
    const Json localCode = bodyValue("local_code");
    Json out = Json::object();
    out["id"] = bodyValue("client_sale_id");
    // Until the server gives a code, the local one is shown in its place, or an empty text when
    // there is none.
    out["code"] = localCode.is_null() ? Json("") : localCode;
    out["local_code"] = localCode;
    out["status"] = "completed";
    out["sold_at"] = bodyValue("sold_at");
    out["employee"] = Json{{"name", toJson(facts.sellerName)}};
    Json customer = Json::object();
    customer["id"] = toJson(facts.customerId);
    customer["name"] = toJson(facts.customerName);
    customer["tax_id"] = toJson(facts.customerTaxId);
    customer["phone"] = toJson(facts.customerPhone);
    out["customer"] = customer;
    out["lines"] = facts.lines;
    Json totals = Json::object();
    totals["gross_minor"] = facts.grossMinor;
    totals["line_discounts_minor"] = facts.lineDiscountsMinor;
    totals["ticket_discount_minor"] = facts.ticketDiscountMinor;
    totals["subtotal_minor"] = facts.subtotalMinor;
    totals["tax_minor"] = facts.taxMinor;
    totals["total_minor"] = facts.totalMinor;
    totals["refunded_minor"] = 0;
    out["totals"] = totals;
    out["payments"] = bodyValue("payments");
    out["change_minor"] = facts.changeMinor;
    // Only the type comes from the till; number, invoice and error stay null until the server's
    // sale replaces this copy.
    Json fiscal = Json::object();
    fiscal["ncf_type"] = toJson(facts.ncfType);
    fiscal["ncf"] = nullptr;
    fiscal["invoice_id"] = nullptr;
    fiscal["error"] = nullptr;
    out["fiscal"] = fiscal;
    out["receipt_url"] = toJson(facts.receiptUrl);
    out["review_flags"] = Json::array();
    out["warnings"] = Json::array();
    out["currency_code"] = toJson(facts.currencyCode);
    // Compared as JSON, so a missing or null value, or the text "true", gives false instead of
    // throwing.
    out["offline"] = bodyValue("offline") == Json(true);
    out["pending_sync"] = true;
    // The key is left out for a sale without credit, rather than set to null.
    if (facts.credit) out["credit"] = *facts.credit;
    return out;
}

}  // namespace ovra
