#pragma once

// What the business settings pages share beyond the settings form kit (features/settings/settings_form.h): who
// may edit a form, the amount pad behind an amount field, and counting text as the user sees it (grapheme
// clusters).
//
//   const FormAccess access = formAccess(context.read(posContextProvider.notifier())->current(), snapshot.offline);
//   notice()->setNotice(settingsNotice(l10n, access.canEdit, access.offline));
//   renderSettingsForm(this, form, access.canEdit, access.editable() && form.draft.canSend(), label, save);

#include "core/state/session_context.h"
#include "features/settings/settings_scaffold.h"

#include <QString>

#include <functional>
#include <optional>

namespace ovra {

class AmountPadField;

// The permission test and the source of the value a form was built on.
struct FormAccess {
    bool canEdit = false;  // the signed-in person holds "pos.settings" (no session: no)
    bool offline = false;  // the value came from the session context because the server was out of reach
    [[nodiscard]] bool editable() const { return canEdit && !offline; }
};
[[nodiscard]] FormAccess formAccess(const std::optional<PosContext> &session, bool fromCache);

// The number of characters of `text` as the user sees them: an emoji with its modifiers, or a letter with its
// combining marks, counts once.
[[nodiscard]] int graphemeCount(const QString &text);
// The first `max` grapheme clusters of `text` (all of it when it has no more).
[[nodiscard]] QString graphemePrefix(const QString &text, int max);

// The amount field opens the kit's amount pad when tapped; a new text from it goes to `onChanged`.
void wireAmountPad(QWidget *page, const ScreenContext &context, AmountPadField *field,
                   std::function<void(const QString &)> onChanged);

// The trimmed text, or none when nothing is left.
[[nodiscard]] std::optional<QString> cleanText(const QString &text);

}  // namespace ovra
