#pragma once

// The keyboard-shortcuts help sheet: every key of the sell screen and of the charge page with what it does, the
// section of the screen it was opened from first.

#include "l10n/text.h"
#include "widgets/navigation/screen_context.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <vector>

class QWidget;

namespace ovra {

class AppLocalizations;

enum class ShortcutsContext { sell, charge };

struct ShortcutRow {
    QStringList keys;  // one chip each; Enter and Delete as the language's keyboards print them
    Text label;
};
struct ShortcutSection {
    bool first = false;
    Text title;
    std::vector<ShortcutRow> rows;
};

// Both sections, the one named by `from` first.
[[nodiscard]] std::vector<ShortcutSection> shortcutSections(const AppLocalizations &l10n, ShortcutsContext from);

// The sheet's view.
[[nodiscard]] QWidget *makeShortcutsSheet(const AppLocalizations &l10n, ShortcutsContext from);
// Completes when the sheet closes.
QCoro::Task<> showShortcutsSheet(QWidget *over, ScreenContext context, ShortcutsContext from = ShortcutsContext::sell);

}  // namespace ovra
