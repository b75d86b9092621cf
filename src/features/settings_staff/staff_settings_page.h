#pragma once

// "Professionals and commissions": every professional with how they are paid, whether they take appointments, are
// active and are linked to a register employee; beside it what each one earns on an example service; the change
// history; and the professional form to add or edit one.

#include "core/models/staff.h"
#include "features/settings/settings_scaffold.h"
#include "widgets/lists/keyed_section.h"

#include <functional>

namespace ovra {

class StatusPill;

// Opens the whole business's change history of staff pay (the reports area's history sheet); tests replace it.
using StaffAuditOpener = std::function<void(QWidget *screen, ScreenContext context)>;
extern const Cell<StaffAuditOpener> staffAuditOpenerProvider;

class StaffSettingsPage final : public SettingsScreen {
    Q_OBJECT
public:
    explicit StaffSettingsPage(ScreenContext context, QWidget *parent = nullptr);

    struct Shown {
        int phase = 0;  // 0 loading, 1 failed, 2 loaded
        StaffDirectory directory;
        QString failure;
        bool editable = false;
        QString language;
        bool operator==(const Shown &) const = default;
    };
    struct Preview {
        std::vector<StaffMember> active;
        qint64 priceMinor = 0;
        std::optional<qint64> shareBp;
        bool pricesIncludeTax = true;
        double rate = 0;
        QString currency;
        QString language;
        bool operator==(const Preview &) const = default;
    };

private:
    void render_();
    QWidget *buildCards_(const Shown &shown);
    QWidget *buildPreview_(const Preview &preview);
    void openForm_(const std::optional<StaffMember> &member);

    ScreenContext context_;
    ScreenWatcher *screen_;
    StatusPill *pill_;
    KeyedSection<Shown> *cards_;
    KeyedSection<Preview> *preview_;
};

}  // namespace ovra
