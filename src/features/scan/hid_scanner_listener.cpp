#include "features/scan/hid_scanner_listener.h"

#include "widgets/base/typing_target.h"
#include "widgets/kit/amount_keypad.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace ovra {

HidScannerListener::HidScannerListener(HidScannerOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options)), detector_(options_.detector) {
    Q_ASSERT(options_.clock);
    qApp->installEventFilter(this);
}

HidScannerListener::~HidScannerListener() {
    if (qApp) qApp->removeEventFilter(this);
}

void HidScannerListener::takeKeysFirst() {
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

bool HidScannerListener::inOtherTextField(const QWidget *focus, const QObject *allowed) {
    if (!focus) return false;
    if (const auto *allowedWidget = qobject_cast<const QWidget *>(allowed))
        if (focus == allowedWidget || allowedWidget->isAncestorOf(focus)) return false;
    for (const QWidget *w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
            qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return true;
        if (w->isWindow()) break;
    }
    // A screen that reads its own typing (a PIN, an amount) takes the keys it is given.
    return focusTakesTyping(focus);
}

bool HidScannerListener::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // A key press passes the application's filters once per widget it visits (the focused widget, then each
    // parent while nobody accepts it): only its first delivery counts.
    auto *receiver = static_cast<QWidget *>(watched);
    QWidget *focus = QApplication::focusWidget();
    if (focus ? receiver != focus : receiver != receiver->window()) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat()) return false;
    const bool isEnter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QObject *allowed = options_.allowedFocus ? options_.allowedFocus() : nullptr;
    // A key that a field wants is typing, not a scan: the focused field's, or a keypad's that took the keyboard
    // (a phone number typed fast into its pad is no broken barcode).
    const bool fieldWants = inOtherTextField(focus, allowed) || AmountKeypad::keyWanted(*key, receiver->window());
    const auto code = detector_.onKey(key->text(), fieldWants, isEnter, options_.clock->monotonicMs());
    // Handed over before the key goes on, so whoever acts on the scanner's Enter already knows it ended a scan.
    if (code && options_.onScan) options_.onScan(*code);
    return false;  // never swallowed
}

}  // namespace ovra
