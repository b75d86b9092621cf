#pragma once

// The rules of the team screens that hold no state: the catalogue of staff permissions with their groups and
// labels, the grouping of the permissions the server lets a role hold, and the PINs refused as easy to guess.

#include "core/models/team.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace ovra {

class AppLocalizations;

struct PermissionGroup {
    QString title;
    std::vector<QString> permissions;  // in display order
    bool operator==(const PermissionGroup &) const = default;
};

// The label of a permission key in the language in force; a key outside the catalogue is its own label.
[[nodiscard]] QString permissionLabel(const AppLocalizations &l10n, const QString &key);

// The groups to show for the keys the server offers: the catalogue's groups in order, each with its offered keys;
// keys the catalogue does not know go, sorted, at the end of the last group; empty groups are left out.
[[nodiscard]] std::vector<PermissionGroup> permissionGroups(const AppLocalizations &l10n,
                                                            const std::vector<QString> &available);

// The one status a member card shows, the first that applies: no access, no PIN, locked by wrong PINs (until a
// time still to come), the PIN's length, or just "has a PIN".
enum class MemberStatus { noAccess, noPin, locked, pinLength, hasPin };
[[nodiscard]] MemberStatus memberStatus(const TeamMember &member, const QDateTime &now);

// A PIN that must be refused: not 4 to 6 digits, one digit repeated, a run up or down (wrapping between 9 and 0),
// or the current year. `today` is the local date the year is read from.
[[nodiscard]] bool isTrivialPin(const QString &pin, const QDate &today);

}  // namespace ovra
