#pragma once

// The fiscal receipt sequences form without drawing: one draft per type (B02, then B01) with its prefix, range,
// switch and expiry day; what each type's pill, alert and preview number say; which types changed; and the save,
// one PUT per changed type (B02 first, the prefix with it when it changed), then the default type.

#include "core/models/fiscal.h"
#include "core/state/cells/cells.h"
#include "core/state/form_state.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovra {

class Scope;

[[nodiscard]] QString ncfCode(NcfType type);  // "B02" or "B01"

struct NcfDraft {
    NcfType type = NcfType::b02;
    bool stored = false;  // the overview the form opened with held a sequence of this type
    QString prefix{};
    QString next{};
    QString last{};
    bool active = false;
    std::optional<QDate> expiresOn{};

    [[nodiscard]] QString prefixValue() const { return prefix.trimmed().toUpper(); }
    [[nodiscard]] bool prefixOk() const;                          // 1 to 6 capital letters or digits
    [[nodiscard]] std::optional<std::int64_t> nextValue() const;  // a whole number above 0
    [[nodiscard]] bool nextOk() const { return nextValue().has_value(); }
    [[nodiscard]] std::optional<std::int64_t> maxValue() const;  // none when blank or not a whole number
    // Blank, or a whole number not below `next` (one below it: a range used to its end).
    [[nodiscard]] bool maxOk() const;
    [[nodiscard]] bool valid() const { return prefixOk() && nextOk() && maxOk(); }
    // The range's count and status from the fields; none while the next number does not read.
    [[nodiscard]] std::optional<NcfRangeState> range(std::int64_t threshold) const;
    // The prefix and the next number padded to 8 digits (B0200000001); none while either does not read.
    [[nodiscard]] std::optional<QString> previewNumber() const;
    bool operator==(const NcfDraft &) const = default;
};

[[nodiscard]] NcfDraft ncfDraftOf(NcfType type, const NcfOverview &overview);

// The badge of a range card. A card holding a value that does not read (a prefix, a next number, "To" below
// "From") says so before anything else: never "In order" over a sentence that says otherwise.
struct NcfPill {
    enum class Kind { toFix, notSetUp, usedUp, expired, expiring, low, off, inOrder };
    Kind kind = Kind::inOrder;
    std::int64_t count = 0;  // days left (expiring) or numbers left (low)
    bool operator==(const NcfPill &) const = default;
};
[[nodiscard]] NcfPill ncfPillOf(const NcfDraft &draft, std::int64_t threshold);

// A warning about a stored range, from what the server keeps (not the drafts).
struct NcfAlert {
    enum class Kind { usedUp, low, expired, expiring };
    NcfType type = NcfType::b02;
    Kind kind = Kind::low;
    std::int64_t count = 0;  // numbers left (low, as the server counts them) or days left (expiring)
    bool operator==(const NcfAlert &) const = default;
};
[[nodiscard]] std::vector<NcfAlert> ncfAlertsOf(const NcfOverview &overview);

// A changed type whose next number goes below the one stored: numbers already issued would be issued again.
struct NcfMovedBack {
    NcfType type = NcfType::b02;
    std::int64_t storedNext = 0;
    std::int64_t next = 0;
    bool operator==(const NcfMovedBack &) const = default;
};

// The form: a draft per type and the default type, beside the overview they were filled from (the same in the saved
// value and the draft; what changed is said against it).
struct NcfForm {
    NcfOverview baseline{};
    NcfDraft b02{};
    NcfDraft b01{};
    bool defaultB02 = false;

    [[nodiscard]] const NcfDraft &draft(NcfType type) const { return type == NcfType::b01 ? b01 : b02; }
    // Whether the draft differs from what the baseline stores for its type (the prefix included).
    [[nodiscard]] bool changed(const NcfDraft &draft) const;
    [[nodiscard]] bool prefixChanged(const NcfDraft &draft) const;
    [[nodiscard]] bool expiryChanged(const NcfDraft &draft) const;
    [[nodiscard]] std::vector<NcfType> changedTypes() const;
    [[nodiscard]] bool defaultChanged() const { return defaultB02 != (baseline.defaultNcfType == NcfType::b02); }
    // Something to send: a changed type or the default.
    [[nodiscard]] bool hasChanges() const { return !changedTypes().empty() || defaultChanged(); }
    // Every changed type reads.
    [[nodiscard]] bool valid() const;
    [[nodiscard]] bool b02Ready() const;
    // The changed types whose next number goes below the stored one (B02 first).
    [[nodiscard]] std::vector<NcfMovedBack> movedBack() const;
    // Both say what the same stored sequences say, written otherwise ("b02" for "B02").
    [[nodiscard]] bool sameValue(const NcfForm &other) const {
        return baseline == other.baseline && !hasChanges() && !other.hasChanges();
    }
    bool operator==(const NcfForm &) const = default;
};

[[nodiscard]] NcfForm ncfFormOf(const NcfOverview &overview);

class NcfFlow final : public FormNotifier<NcfForm> {
public:
    using FormNotifier::edit;
    // The scope the save goes through and the server's overview (the session's copy when `fromCache`).
    void open(Scope &scope, const NcfOverview &overview, bool fromCache);
    [[nodiscard]] bool fromCache() const { return fromCache_; }
    void edit(NcfType type, const std::function<void(NcfDraft &)> &change);
    void setDefaultB02(bool on);
    // Sends each changed type, B02 first, then the default type; the last reply becomes the saved value. A failure
    // keeps the old one (the types already sent stay changed, to be sent again) and reaches the caller.
    // A next number moved below the stored one is sent only with `movingBackAgreed` (the person was told that
    // numbers already issued would repeat); without it nothing is sent and StateError is thrown.
    QCoro::Task<> save(bool movingBackAgreed = false);

private:
    Scope *scope_ = nullptr;
    bool fromCache_ = false;
};

extern const Family<int, NotifierCell<NcfFlow>> ncfFlowProvider;

}  // namespace ovra
