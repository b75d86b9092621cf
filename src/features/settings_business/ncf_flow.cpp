/*
 * Holds the rules for editing the two receipt number sequences and sends what changed. Opening
 * fills one draft per type from the server's overview and keeps that overview as the baseline,
 * against which changes are judged. Drafts hold the text as typed and parse it anew whenever a
 * number is asked for. Saving sends the changed types one after another, then the default type,
 * and builds a fresh form, with a new baseline, from the last reply.
 */
#include "features/settings_business/ncf_flow.h"

#include "core/models/requests.h"
#include "core/state/settings/business_setup.h"
#include "core/state/settings/pos_settings.h"
#include "core/state/shift_controller.h"

#include <QRegularExpression>

namespace ovra {

namespace {

// The pointer leads into the overview's own list, so it must not outlive that overview; null when
// the type has no sequence.
const NcfSequence *storedNcf(const NcfOverview &overview, NcfType type) {
    for (const NcfSequence &s : overview.sequences)
        if (s.type == type) return &s;
    return nullptr;
}

std::optional<std::int64_t> wholeAboveZero(const QString &text) {
    // At most 18 digits, so the number fits 64 bits and toLongLong cannot overflow. Spaces around
    // it and leading zeros are accepted ("007" reads as 7), while "0", signs and separators give
    // none.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return std::nullopt;
    const std::int64_t n = t.toLongLong();
    if (n < 1) return std::nullopt;
    return n;
}

}  // namespace

QString ncfCode(NcfType type) {
    return type == NcfType::b01 ? QStringLiteral("B01") : QStringLiteral("B02");
}

bool NcfDraft::prefixOk() const {
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{1,6}$"));
    return pattern.match(prefixValue()).hasMatch();
}

std::optional<std::int64_t> NcfDraft::nextValue() const {
    return wholeAboveZero(next);
}

std::optional<std::int64_t> NcfDraft::maxValue() const {
    if (last.trimmed().isEmpty()) return std::nullopt;
    return wholeAboveZero(last);
}

// A blank last number means a range without an end. One that does not read fails here, although
// maxValue gives none for both. With a last of 500, a next of 501 passes and 502 does not.
bool NcfDraft::maxOk() const {
    if (last.trimmed().isEmpty()) return true;
    const std::optional<std::int64_t> n = nextValue();
    const std::optional<std::int64_t> m = maxValue();
    // A range used to its end stores its next number one past its last: that is a range, not a mistake.
    return n && m && *m >= *n - 1;
}

std::optional<NcfRangeState> NcfDraft::range(std::int64_t threshold) const {
    const std::optional<std::int64_t> n = nextValue();
    if (!n) return std::nullopt;
    // A last number that fails maxOk is left out, so the status is worked out as for a range
    // without an end.
    return ncfStatusOf(active, threshold, maxOk() ? maxValue() : std::nullopt, *n);
}

std::optional<QString> NcfDraft::previewNumber() const {
    const std::optional<std::int64_t> n = nextValue();
    if (!prefixOk() || !n) return std::nullopt;
    // Padding sets a least width, not a limit: 42 becomes 00000042, and a number of nine digits is
    // shown whole.
    return prefixValue() + QStringLiteral("%1").arg(*n, 8, 10, QLatin1Char('0'));
}

NcfDraft ncfDraftOf(NcfType type, const NcfOverview &overview) {
    NcfDraft d;
    d.type = type;
    const NcfSequence *stored = storedNcf(overview, type);
    d.stored = stored != nullptr;
    // NcfForm::changed takes these same starting values as "nothing changed" for a type not
    // stored, so the two must be altered together.
    if (!stored) {
        d.prefix = ncfCode(type);
        d.next = QStringLiteral("1");
        return d;
    }
    d.prefix = stored->prefix;
    d.next = QString::number(stored->next);
    d.last = stored->max ? QString::number(*stored->max) : QString();
    d.active = stored->active;
    d.expiresOn = stored->expiresOn;
    return d;
}

// The first case that matches wins, so the order is the priority. A range both low and close to
// its expiry day shows the days left, not the numbers left. The expiry day counts only while the
// draft is switched on.
NcfPill ncfPillOf(const NcfDraft &draft, std::int64_t threshold) {
    using Kind = NcfPill::Kind;
    if (!draft.valid()) return {Kind::toFix};
    if (!draft.stored && !draft.active) return {Kind::notSetUp};
    const std::optional<NcfRangeState> range = draft.range(threshold);
    // valid() has made sure that the next number reads, so the range is present here and where its
    // remaining count is used below.
    const NcfStatus status = range ? range->status : NcfStatus::ok;
    if (status == NcfStatus::exhausted) return {Kind::usedUp};
    const NcfExpiry expiry = ncfExpiryOf(draft.expiresOn);
    if (draft.active && expiry == NcfExpiry::expired) return {Kind::expired};
    if (draft.active && expiry == NcfExpiry::expiring && (status == NcfStatus::ok || status == NcfStatus::low))
        return {Kind::expiring, ncfDaysLeft(draft.expiresOn).value_or(0)};
    if (status == NcfStatus::low) return {Kind::low, range->remaining.value_or(0)};
    if (status == NcfStatus::inactive) return {Kind::off};
    return {Kind::inOrder};
}

// Unlike the pill, which says one thing, a range can give two alerts here: one for its numbers and
// one for its expiry day.
std::vector<NcfAlert> ncfAlertsOf(const NcfOverview &overview) {
    std::vector<NcfAlert> out;
    for (const NcfSequence &s : overview.attention()) {
        const NcfStatus range = s.rangeStatus(overview.lowRemainingThreshold);
        if (range == NcfStatus::exhausted) out.push_back({s.type, NcfAlert::Kind::usedUp});
        if (range == NcfStatus::low) out.push_back({s.type, NcfAlert::Kind::low, s.remaining.value_or(0)});
        const NcfExpiry expiry = ncfExpiryOf(s.expiresOn);
        if (expiry == NcfExpiry::expired) out.push_back({s.type, NcfAlert::Kind::expired});
        if (expiry == NcfExpiry::expiring)
            out.push_back({s.type, NcfAlert::Kind::expiring, ncfDaysLeft(s.expiresOn).value_or(0)});
    }
    return out;
}

// Compared after trimming and capitals, so "b02 " typed over a stored B02 is no change.
bool NcfForm::prefixChanged(const NcfDraft &draft) const {
    const NcfSequence *stored = storedNcf(baseline, draft.type);
    return draft.prefixValue() != (stored ? stored->prefix : ncfCode(draft.type));
}

bool NcfForm::expiryChanged(const NcfDraft &draft) const {
    const NcfSequence *stored = storedNcf(baseline, draft.type);
    return draft.expiresOn != (stored ? stored->expiresOn : std::nullopt);
}

bool NcfForm::changed(const NcfDraft &draft) const {
    if (prefixChanged(draft)) return true;
    const NcfSequence *stored = storedNcf(baseline, draft.type);
    if (!stored)
        return draft.active || draft.next.trimmed() != QStringLiteral("1") || !draft.last.trimmed().isEmpty() ||
               draft.expiresOn.has_value();
    // The next number is compared as text ("007" over a stored 7 is a change), the last one as a
    // number. A last number that does not read gives none, the same as a sequence stored without
    // an end, so it is counted separately; otherwise valid() would pass over it.
    return draft.active != stored->active || draft.next.trimmed() != QString::number(stored->next) ||
           draft.maxValue() != stored->max || draft.expiresOn != stored->expiresOn ||
           (!draft.last.trimmed().isEmpty() && !draft.maxValue());
}

std::vector<NcfType> NcfForm::changedTypes() const {
    std::vector<NcfType> out;
    // This order also sets the order of sending and of movedBack.
    for (const NcfType type : {NcfType::b02, NcfType::b01})
        if (changed(draft(type))) out.push_back(type);
    return out;
}

bool NcfForm::valid() const {
    // Untouched types are not checked, so a stored sequence that does not read cannot block saving
    // the other one.
    for (const NcfType type : changedTypes())
        if (!draft(type).valid()) return false;
    return true;
}

std::vector<NcfMovedBack> NcfForm::movedBack() const {
    std::vector<NcfMovedBack> out;
    for (const NcfType type : changedTypes()) {
        const NcfSequence *stored = storedNcf(baseline, type);
        const std::optional<std::int64_t> next = draft(type).nextValue();
        // With 120 stored and 100 typed the entry holds 120 and 100. A type not stored yet has
        // nothing to go below.
        if (stored && next && *next < stored->next) out.push_back({type, stored->next, *next});
    }
    return out;
}

bool NcfForm::b02Ready() const {
    return b02.active && (storedNcf(baseline, NcfType::b02) != nullptr || b02.valid());
}

NcfForm ncfFormOf(const NcfOverview &overview) {
    return NcfForm{.baseline = overview,
                   .b02 = ncfDraftOf(NcfType::b02, overview),
                   .b01 = ncfDraftOf(NcfType::b01, overview),
                   .defaultB02 = overview.defaultNcfType == NcfType::b02};
}

void NcfFlow::open(Scope &scope, const NcfOverview &overview, bool fromCache) {
    scope_ = &scope;
    fromCache_ = fromCache;
    load(ncfFormOf(overview));
}

void NcfFlow::edit(NcfType type, const std::function<void(NcfDraft &)> &change) {
    // `change` is held by reference, so the lambda has to run before this call returns.
    edit([type, &change](NcfForm &f) { change(type == NcfType::b01 ? f.b01 : f.b02); });
}

void NcfFlow::setDefaultB02(bool on) {
    edit([on](NcfForm &f) { f.defaultB02 = on; });
}

QCoro::Task<> NcfFlow::save(bool movingBackAgreed) {
    // Returns without a word when there is nothing to send through or a changed type does not
    // read. This check is what lets the send below take the next number without testing it.
    if (!scope_ || !canSave() || !draft().valid()) co_return;
    if (!movingBackAgreed && !draft().movedBack().empty())
        throw StateError("A next number below the stored one needs the person's agreement");
    Scope *scope = scope_;
    Send send = [scope](NcfForm sent) -> QCoro::Task<NcfForm> {
        // When the default alone changed there is no sequence reply, and the baseline takes its
        // place.
        NcfOverview current = sent.baseline;
        for (const NcfType type : sent.changedTypes()) {
            const NcfDraft &d = sent.draft(type);
            const std::optional<QString> prefix =
                sent.prefixChanged(d) ? std::optional<QString>(d.prefixValue()) : std::nullopt;
            QCoro::Task<NcfOverview> saving = saveNcf(*scope, type, d.active, d.expiresOn, d.maxValue(), *d.nextValue(),
                                                      sent.expiryChanged(d), prefix);
            current = co_await std::move(saving);
        }
        if (sent.defaultChanged()) {
            PosSettingsChanges changes;
            changes.defaultNcfType = sent.defaultB02 ? NcfType::b02 : NcfType::none;
            QCoro::Task<PosSettingsSnapshot> saving = savePosSettings(*scope, changes);
            co_await std::move(saving);
            // The reply in `current` was obtained before the default was saved, so the new default
            // is written in here. Without it the rebuilt form could still count the default as
            // changed.
            current.defaultNcfType = sent.defaultB02 ? NcfType::b02 : NcfType::none;
        }
        co_return ncfFormOf(current);
    };
    QCoro::Task<> saving = FormNotifier::save(std::move(send));
    co_await std::move(saving);
}

const Family<int, NotifierCell<NcfFlow>> ncfFlowProvider{QStringLiteral("ncfFlowProvider"),
                                                         [](Ref &, const int &) { return std::make_shared<NcfFlow>(); },
                                                         Life::AutoDispose};

}  // namespace ovra
