#pragma once

// "Professionals and commissions": every professional with how they are paid, whether they take appointments, are
// active and are linked to a register employee; beside it what each one earns on an example service; the change
// history; and the professional form to add or edit one.

#include "core/models/staff.h"
#include "features/settings/settings_scaffold.h"
#include "widgets/lists/keyed_section.h"

#include <functional>

namespace ovra {

class AppText;
class StatusPill;
template <typename Row>
class ListSection;

// Opens the whole business's change history of staff pay (the reports area's history sheet); tests replace it.
using StaffAuditOpener = std::function<void(QWidget *screen, ScreenContext context)>;
extern const Cell<StaffAuditOpener> staffAuditOpenerProvider;

class StaffSettingsPage final : public SettingsScreen {
    Q_OBJECT
public:
    explicit StaffSettingsPage(ScreenContext context, QWidget *parent = nullptr);

    // One professional of the list, and whether their row opens the form.
    struct Row {
        StaffMember member;
        bool first = false;
        bool editable = false;
        bool operator==(const Row &) const = default;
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
    QWidget *buildRow_(const Row &row);
    QWidget *buildPreview_(const Preview &preview);
    void openForm_(const std::optional<StaffMember> &member);

    ScreenContext context_;
    ScreenWatcher *screen_;
    StatusPill *pill_;
    AppText *listCaption_;
    AppText *emptyTitle_;
    AppText *emptyText_;
    ListSection<Row> *list_;
    AppText *historyCaption_;
    AppText *historyText_;
    QWidget *history_;
    KeyedSection<Preview> *preview_;
};

}  // namespace ovra
