#pragma once

// What the business settings pages share beyond the settings kit: who may edit a form, the frame's badge,
// notice and bottom button rendered from a form's own dirty and valid rules, the leave question while a form
// holds changes, and counting text as the user sees it (grapheme clusters).
//
//   const FormAccess access = formAccess(context.read(posContextProvider.notifier())->current(), snapshot.offline);
//   renderFormFrame(screen, l10n, {.dirty = s.dirty(), .canSave = s.canSave()}, access, label, [this] { save(); },
//   busy); bindLeaveWhileDirty(screen, [this] { return flow()->state().dirty(); });   // once, in the constructor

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

struct FormFrameState {
    bool dirty = false;
    bool canSave = false;  // the form's own conditions for a save (changed, valid, not running)
    bool busy = false;
    bool badge = true;  // false: the page shows a badge of its own
};

// The badge ("Unsaved changes" / "Read only" / "Saved"), the notice and the bottom button, which gets `onSave`
// only while the form is editable and can save.
void renderFormFrame(SettingsScreen *screen, const AppLocalizations &l10n, const FormFrameState &form,
                     const FormAccess &access, const QString &saveLabel, std::function<void()> onSave);

// The close button and Escape ask "Leave without saving?" while `dirty` says the form holds changes.
void bindLeaveWhileDirty(SettingsScreen *screen, std::function<bool()> dirty);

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
