#pragma once

// "/settings/team": who can sign in to this register, with their role and PIN state; the three kinds of role; the
// saved roles that lack permissions added to their template since, with their upgrade; and the member form to
// add or edit a person. Only people who may manage the team see it.

#include "core/models/team.h"
#include "features/settings/admin_screen.h"
#include "widgets/navigation/screen_context.h"

#include <QPointer>

namespace ovra {

class AppButton;
class StatusPill;
template <typename Key>
class KeyedSection;
template <typename Row>
class ListSection;

class TeamPage final : public AdminScreen {
    Q_OBJECT
public:
    explicit TeamPage(ScreenContext context, QWidget *parent = nullptr);

    struct BodyKey {
        AsyncValue<TeamData> team;
        QString language;
        bool operator==(const BodyKey &) const = default;
    };
    // What stands above the people: the roles to upgrade and the section's label, once the team is there.
    struct HeadKey {
        bool loaded = false;
        std::vector<TeamRole> outdated;
        QString language;
        bool operator==(const HeadKey &) const = default;
    };

private:
    void render_();
    [[nodiscard]] QWidget *buildHead_(const HeadKey &key);
    [[nodiscard]] QWidget *buildRoles_(const BodyKey &key);
    [[nodiscard]] QWidget *memberCard_(const TeamMember &member);
    [[nodiscard]] QWidget *outdatedCard_(const TeamRole &role);
    void open_(std::optional<TeamMember> member);
    void upgrade_(const TeamRole &role);

    ScreenContext context_;
    ScreenWatcher *screen_;
    StatusPill *count_;
    QPointer<AppButton> add_;
    QWidget *body_;
    KeyedSection<HeadKey> *head_;
    ListSection<TeamMember> *people_;
    AppButton *emptyAdd_;
    KeyedSection<BodyKey> *roles_;
    bool watchingTeam_ = false;
};

}  // namespace ovra
