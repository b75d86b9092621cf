/*
 * Lays out the frame around the main sections: a body holding the banner above the current
 * section, plus either a side rail or a floating capsule bar. The constructor builds the body,
 * then starts a watcher whose callback, render_(), works out the visible sections, builds or
 * updates the bar and ends in place_(), which positions bar and body by hand. A tap on the bar
 * only asks for navigation through select_(); the page arrives later through setSection(), which
 * also moves the highlight. sections_ ties these together: bar positions are indexes into it, so
 * items, highlight and taps must come from the same list.
 */
#include "features/shell/pos_shell.h"

#include "core/router/router_nav.h"
#include "core/state/auth_cells.h"
#include "core/state/scan_cells.h"
#include "core/state/services_state.h"
#include "core/theme/spacing.h"
#include "core/ticket/ticket_controller.h"
#include "core/ui_rules/kit_geometry.h"
#include "features/scan/hid_scanner_listener.h"
#include "features/scan/scan_handling.h"
#include "features/shell/connection_banner.h"
#include "features/shell/shell_sync.h"
#include "widgets/base/layout_tools.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/kit/navigation_bars.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/run_action.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>

namespace ovra {
PosShell::PosShell(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("pos-shell"));
    // The paint fills the whole shell with paper: the navigator beneath it is not painted again.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // place_() uses body_ without a null check, so the body has to exist before the watcher can
    // render.
    body_ = new QWidget(this);
    banner_ = new ConnectionBanner(context_);
    bodyLayout_ = col(Space::none, {banner_});
    body_->setLayout(bodyLayout_);

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // render_() depends on the sign-in state just through can_(), so the watch is narrowed to the
    // permission set. Being signed out counts as an empty set, which matches can_() refusing each
    // key.
    screen_->watch(authProvider, [](const AuthState &state) {
        return state.session ? state.session->me.permissions : std::set<QString>();
    });
    screen_->watch(syncSnapshotProvider, [](const SyncSnapshot &sync) { return sync.pending; });
    screen_->start();

    // While the shell lives, the ticket follows the staff defaults: each value (the current one at once) is applied
    // after the current turn, and only while the shell is still there.
    auto *defaults = new CellWatcher(this);
    defaults->watch(context_.scope(), staffDefaultsProvider, [this](const StaffDefaults &value) {
        QMetaObject::invokeMethod(
            this, [this, value] { context_.read(ticketProvider.notifier())->setStaffDefaults(value); },
            Qt::QueuedConnection);
    });

    // Every section hears the keyboard-wedge scanner; typing into the sell search field does not stop it.
    scanner_ = new HidScannerListener(
        {.onScan =
             [this](const QString &code) {
                 startAction(this, [this, code] { return onHidScan(this, context_, code); });
             },
         .allowedFocus = [this]() -> QObject * { return context_.read(searchFocusProvider)->field.data(); },
         .clock = &context_.clock()},
        this);
}

// Reads the sign-in state afresh on each call, so render_() and resizeEvent() judge by the current
// permissions. Without a session the answer is false for any key.
bool PosShell::can_(const QString &key) const {
    const AuthState auth = context_.read(authProvider);
    return auth.session && auth.session->me.permissions.contains(key);
}

// The same page with a new location keeps the widget and only moves the highlight. A replaced page
// goes through deleteLater(), so a handler of it that is still running can finish. A null page
// leaves just the banner in the body.
void PosShell::setSection(QWidget *page, const QString &location) {
    location_ = location;
    if (section_ != page) {
        if (section_) section_->deleteLater();
        section_ = page;
        // Stretch 1 gives the section the height that the banner, added without stretch, does not
        // take.
        if (page) bodyLayout_->addWidget(page, 1);
        // A section may bring key handlers of its own: the scanner hears each key before them.
        scanner_->takeKeysFirst();
    }
    if (rail_) rail_->setSelectedIndex(selectedIndex());
    if (capsule_) capsule_->setSelectedIndex(selectedIndex());
}

int PosShell::selectedIndex() const {
    return selectedDestination(sections_, location_);
}

void PosShell::render_() {
    const AppLocalizations &l10n = context_.texts();
    const QSize size = window() ? window()->size() : this->size();
    // wide_ and sections_ are kept so that resizeEvent() can tell whether a new size changes
    // either. wide_ is set first because the next line passes it on.
    wide_ = isWideLayout(size);
    sections_ = visibleDestinations([this](const QString &key) { return can_(key); }, isTablet(size), wide_);
    pending_ = context_.read(syncSnapshotProvider).pending;

    // Built in the order of sections_, so the position a bar reports on a tap can be used directly
    // as an index in select_().
    std::vector<CapsuleDestination> items;
    for (PosDestination d : sections_) {
        const auto &info = destinationInfo(d);
        items.push_back({.icon = info.icon,
                         .selectedIcon = info.selectedIcon,
                         .label = destinationLabel(d, l10n),
                         .badge = d == PosDestination::sales ? int(pending_) : 0});
    }
    if (wide_) {
        if (capsule_) {
            // The bar going away may still be handling an event, hence the deferred delete. Its
            // pointer is cleared at once because place_() and setSection() take a non-null pointer
            // as the bar in use.
            capsule_->deleteLater();
            capsule_ = nullptr;
        }
        if (!rail_) {
            rail_ = new SideRail(items, new TicketMark(52, &AppColors::brand), this);
            rail_->setObjectName(QStringLiteral("shell-rail"));
            connect(rail_, &SideRail::destinationTapped, this, [this](int i) { select_(i); });
            // Qt keeps a child hidden when it is created after its parent was shown, so a new bar
            // needs an explicit show().
            rail_->show();
        } else {
            rail_->setDestinations(items);
        }
        // Set again after the items, since a changed set shifts positions: on a wide window
        // settings is at 6 with all sections, but at 5 once the stock permission is gone.
        rail_->setSelectedIndex(selectedIndex());
        // The rail shows icons only: each names its section when pointed at, and to assistive technologies.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (QAbstractButton *item = rail_->item(int(i))) {
                item->setToolTip(items[i].label);
                item->setAccessibleName(items[i].label);
            }
        }
    } else {
        if (rail_) {
            rail_->deleteLater();
            rail_ = nullptr;
        }
        if (!capsule_) {
            capsule_ = new CapsuleBottomNav(items, this);
            capsule_->setObjectName(QStringLiteral("shell-capsule"));
            connect(capsule_, &CapsuleBottomNav::destinationTapped, this, [this](int i) { select_(i); });
            capsule_->show();
        } else {
            // The capsule keeps its items from construction: a new set needs a new bar.
            auto *old = capsule_;
            capsule_ = new CapsuleBottomNav(items, this);
            capsule_->setObjectName(QStringLiteral("shell-capsule"));
            // The replacement starts out fresh, so the expanded state is copied and the tap signal
            // connected again while the old bar still exists.
            capsule_->setExpanded(old->isExpanded());
            connect(capsule_, &CapsuleBottomNav::destinationTapped, this, [this](int i) { select_(i); });
            old->deleteLater();
            capsule_->show();
        }
        capsule_->setSelectedIndex(selectedIndex());
    }
    place_();
}

// Leaves the highlight alone: it follows the location once setSection() is called. An index
// outside the current sections is ignored.
void PosShell::select_(int index) {
    if (index < 0 || index >= int(sections_.size())) return;
    context_.nav().go(destinationInfo(sections_[std::size_t(index)]).path);
}

void PosShell::place_() {
    if (rail_) {
        // Takes the larger of the two widths so the body starts where the rail ends. With a hint
        // of 72 and a minimum of 80, a shell 800 wide gives the rail 80 and the body 720.
        const int railWidth = std::max(rail_->sizeHint().width(), rail_->minimumWidth());
        rail_->setGeometry(0, 0, railWidth, height());
        body_->setGeometry(railWidth, 0, width() - railWidth, height());
    } else {
        body_->setGeometry(rect());  // the body runs under the floating bar
        if (capsule_) {
            const QSize hint = capsule_->sizeHint();
            // Spans the full width at the bottom edge: a shell 700 high with a hint of 90 puts the
            // top at 610. It overlaps the body, so raise() keeps it in front.
            capsule_->setGeometry(0, height() - hint.height(), width(), hint.height());
            capsule_->raise();
        }
    }
}

void PosShell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void PosShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QSize size = window() ? window()->size() : this->size();
    const auto can = [this](const QString &key) { return can_(key); };
    // Both tests are needed: a window can reach tablet size without becoming wide, which brings in
    // stock and reports while wide_ stays the same. Otherwise moving the existing widgets is
    // enough.
    if (isWideLayout(size) != wide_ || visibleDestinations(can, isTablet(size), isWideLayout(size)) != sections_)
        screen_->renderNow();
    else
        place_();
}

}  // namespace ovra
