/*
 * Closes an overlay entry in two steps, each taking effect once: markLeaving ends its input,
 * removeNow takes it away.
 */
#include "widgets/navigation/overlay_entry.h"

namespace ovra {

OverlayEntry::OverlayEntry(Kind kind, QWidget *parent) : QWidget(parent), kind_(kind) {}

void OverlayEntry::place(const QRect &area) {
    setGeometry(area);
}

void OverlayEntry::removeNow() {
    if (removed_) return;
    // Set before the signal, because the navigator's handler drops the entries whose removed() is
    // true.
    removed_ = true;
    emit removing();
    if (QWidget *b = backdrop()) {
        b->hide();
        b->deleteLater();
    }
    hide();
    deleteLater();
}

void OverlayEntry::markLeaving() {
    if (leaving_) return;
    leaving_ = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    clearFocus();
    emit leavingStarted();
}

}  // namespace ovra
