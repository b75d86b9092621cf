#pragma once

// The member form, full screen over the team page: a new person or an edit of one. Name, role (cashier,
// supervisor, or custom with permissions one by one), PIN (chosen on the PIN setup screen, never shown) and, for
// an existing person, access. It completes with true after a save and false when closed.

#include "core/models/team.h"
#include "features/team/member_form_flow.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/overlay/form_lock.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ovra {

class AppButton;
class AppIcon;
class AppText;
class PageHeader;
class PosTextField;
class ScreenWatcher;
class SettingsCard;
class SettingsOptionCard;
class SettingsSwitchRow;
class StatusPill;
template <typename Key>
class KeyedSection;

QCoro::Task<std::optional<bool>> showMemberForm(QWidget *over, ScreenContext context, TeamData team,
                                                std::optional<TeamMember> member);

class MemberFormPage final : public QWidget {
    Q_OBJECT
public:
    MemberFormPage(ScreenContext context, TeamData team, std::optional<TeamMember> member, QWidget *parent = nullptr);

    [[nodiscard]] std::shared_ptr<MemberFormFlow> flow() const;

    struct PermissionsKey {
        std::set<QString> custom;
        QString language;
        bool operator==(const PermissionsKey &) const = default;
    };
    struct AvatarKey {
        QString name;
        QString color;
        bool operator==(const AvatarKey &) const = default;
    };

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render_();
    [[nodiscard]] QWidget *buildPermissions_(const PermissionsKey &key);
    void close_();
    void pickPin_();
    void save_();
    void upgrade_();

    ScreenContext context_;
    PageFlow<MemberFormFlow> opening_;
    ScreenWatcher *screen_;
    PageHeader *header_;
    StatusPill *status_;
    PosTextField *name_;
    SettingsCard *detailsCard_;
    SettingsCard *roleCard_;
    AppText *roleNote_;
    std::vector<SettingsOptionCard *> roleOptions_;
    AppButton *upgradeButton_;
    SettingsCard *permissionsCard_;
    KeyedSection<PermissionsKey> *permissions_;
    SettingsCard *pinCard_;
    AppText *pinText_;
    AppText *pinChoose_;
    QWidget *pinRow_;
    QWidget *pinReady_;
    AppText *pinReadyText_;
    AppButton *pinButton_;
    SettingsCard *accessCard_;
    AppText *accessText_;
    SettingsSwitchRow *accessSwitch_;
    AppText *previewLabel_;
    KeyedSection<AvatarKey> *avatar_;
    AppText *previewName_;
    AppText *previewRole_;
    AppIcon *previewLock_;
    AppButton *saveButton_;
    std::unique_ptr<FormLock> lock_;  // greys the cards while the create's outcome is unknown
};

}  // namespace ovra
