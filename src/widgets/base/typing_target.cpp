/*
 * Decides whether typed keys belong to the focused widget by walking from it up through its
 * parents until one gives an answer. Other widgets opt in through a dynamic property.
 */
#include "widgets/base/typing_target.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ovra {

namespace {
constexpr const char *kTakesTyping = "ovraTakesTyping";
}  // namespace

void markTakesTyping(QWidget *widget) {
    widget->setProperty(kTakesTyping, true);
}

bool focusTakesTyping(const QWidget *focus) {
    for (const QWidget *w = focus; w; w = w->parentWidget()) {
        // A read-only field ends the walk with false, even inside a marked widget.
        if (const auto *line = qobject_cast<const QLineEdit *>(w)) return !line->isReadOnly();
        if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) return !plain->isReadOnly();
        if (const auto *rich = qobject_cast<const QTextEdit *>(w)) return !rich->isReadOnly();
        if (qobject_cast<const QAbstractSpinBox *>(w)) return true;
        if (w->property(kTakesTyping).toBool()) return true;
        // Tested last, so a window that is itself marked still counts.
        if (w->isWindow()) break;
    }
    return false;
}

}  // namespace ovra
