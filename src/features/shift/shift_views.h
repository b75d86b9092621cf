#pragma once

// Small pieces the shift pages share: the business currency, a text of the kit in one call, a scrolled page
// column.

#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "widgets/base/app_text.h"

#include <QString>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace ovra {

// The business currency of the session context, "DOP" without one.
[[nodiscard]] QString currencyOf(const PosContextValue &context);

[[nodiscard]] AppText *shiftText(const TextStyle &style, ColorRole role, const QString &key = {});

// A scroll area on `page`'s whole surface holding a column at most `maxWidth` wide; returns the column's layout.
QVBoxLayout *scrolledColumn(QWidget *page, int maxWidth, QMargins margins, QScrollArea **scroll = nullptr);

}  // namespace ovra
