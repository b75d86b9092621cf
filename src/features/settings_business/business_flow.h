#pragma once

// The business profile form without drawing: name, address, phone and RNC digits, the logo picked or removed,
// only the changed keys in a save (a picked logo uploaded first), and the session context taking the reply so the
// next receipt and the customer screen show the new profile.

#include "core/models/bootstrap.h"
#include "core/models/requests.h"
#include "core/state/cells/cells.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ovra {

class Scope;

inline constexpr int kBusinessNameMax = 120;
inline constexpr int kBusinessAddressMax = 200;

struct BusinessFormState {
    BusinessInfo baseline{};
    bool fromCache = false;
    QString name{};
    QString address{};
    QString phone{};  // digits, at most 10
    QString rnc{};    // digits, at most 11
    bool rncMode = false;
    std::optional<QByteArray> pickedLogo{};
    int pickSerial = 0;  // counts picks, so a save knows whether the logo it sent is still the one picked
    bool logoRemoved = false;
    bool saving = false;

    // Not blank, at most kBusinessNameMax characters, on one line: what the state sends, whatever its caller.
    [[nodiscard]] bool nameOk() const;
    // None once removed, else the saved address of the logo.
    [[nodiscard]] std::optional<QString> shownLogoUrl() const;
    [[nodiscard]] bool hasLogo() const;
    // The RNC has a length other than none, 9 or 11 digits.
    [[nodiscard]] bool rncLengthOdd() const;
    // "name", "address", "phone", "rnc", "logo_url": only those that differ from the baseline.
    [[nodiscard]] BusinessChanges changes() const;
    // A cleared name is sent as nothing, yet the page holds it unsaved: it is a change all the same.
    [[nodiscard]] bool dirty() const {
        return !changes().empty() || pickedLogo.has_value() || name.trimmed() != baseline.name;
    }
    [[nodiscard]] bool canSave() const { return !saving && dirty() && nameOk(); }
    bool operator==(const BusinessFormState &) const = default;
};

[[nodiscard]] BusinessFormState openBusinessForm(const BusinessInfo &baseline, bool fromCache);

class BusinessFlow final : public Notifier<BusinessFormState> {
public:
    void open(const BusinessInfo &baseline, bool fromCache);
    void setName(const QString &name);
    void setAddress(const QString &address);
    void setRncMode(bool rnc);
    void setDigits(const QString &digits);  // into the phone or the RNC, as the mode says
    void pickLogo(QByteArray jpeg);
    void removeLogo();
    // Uploads a picked logo first, then sends the changes; the reply becomes the baseline and the name. A logo
    // picked (or removed) while the save ran stays pending. A failure keeps everything and reaches the caller.
    QCoro::Task<> save(Scope &scope);
};

extern const Family<int, NotifierCell<BusinessFlow>> businessFlowProvider;

}  // namespace ovra
