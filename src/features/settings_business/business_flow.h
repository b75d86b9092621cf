#pragma once

// The business profile form without drawing: name, address, phone and RNC digits, the logo picked or removed,
// only the changed keys in a save (a picked logo uploaded first), and the session context taking the reply so the
// next receipt and the customer screen show the new profile.

#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"
#include "core/state/form_state.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

class Scope;

inline constexpr int kBusinessNameMax = 120;
inline constexpr int kBusinessAddressMax = 200;

struct BusinessForm {
    QString name{};
    QString address{};
    QString phone{};                         // digits, at most 10
    QString rnc{};                           // digits, at most 11
    std::optional<QString> logoUrl{};        // the stored logo's address; none once removed
    std::optional<QByteArray> pickedLogo{};  // a logo picked here, uploaded by the save

    // Not blank, at most kBusinessNameMax characters, on one line: what the flow sends, whatever its caller.
    [[nodiscard]] bool nameOk() const;
    [[nodiscard]] bool hasLogo() const;
    // The RNC has a length other than none, 9 or 11 digits.
    [[nodiscard]] bool rncLengthOdd() const;
    // Says what `other` says, written otherwise (a space after the name or the address): no change to send and no
    // logo picked.
    [[nodiscard]] bool sameValue(const BusinessForm &other) const;
    bool operator==(const BusinessForm &) const = default;
};

// The form as the server's profile fills it.
[[nodiscard]] BusinessForm businessFormOf(const BusinessInfo &saved);
// "name", "address", "phone", "rnc", "logo_url": only those of `draft` that differ from `saved`. A cleared name is
// never sent (the form holds it unsaved all the same).
[[nodiscard]] BusinessChanges businessChanges(const BusinessForm &draft, const BusinessForm &saved);

class BusinessFlow final : public FormNotifier<BusinessForm> {
public:
    // The scope the save goes through, the server's profile (or the session's copy when `fromCache`).
    void open(Scope &scope, const BusinessInfo &saved, bool fromCache);
    [[nodiscard]] bool fromCache() const { return fromCache_; }
    void setName(const QString &name);
    void setAddress(const QString &address);
    void setPhone(const QString &digits);
    void setRnc(const QString &digits);
    // A logo picked or removed while a save runs is newer than what was sent: it waits for the save to end and
    // stays to be saved.
    void pickLogo(QByteArray jpeg);
    void removeLogo();
    // Uploads a picked logo first, then sends the changes; the reply becomes the baseline. A failure keeps
    // everything and reaches the caller.
    QCoro::Task<> save();

private:
    void applyLogo_(std::optional<QByteArray> jpeg);

    Scope *scope_ = nullptr;
    bool fromCache_ = false;
    std::optional<std::optional<QByteArray>> lateLogo_;  // picked (or, when empty, removed) while a save ran
};

extern const Family<int, NotifierCell<BusinessFlow>> businessFlowProvider;

}  // namespace ovra
