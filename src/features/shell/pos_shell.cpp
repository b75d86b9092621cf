#include "features/shell/pos_shell.h"

#include "core/router/router_nav.h"
#include "features/shell/connection_banner.h"
#include "features/shell/sync_status.h"
#include "widgets/kit/brand_bits.h"
#include "widgets/kit/navigation_bars.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QPainter>

namespace ovra {
PosShell::PosShell(PosShellDeps deps, QWidget *parent) : QWidget(parent), deps_(std::move(deps)) {
    setObjectName(QStringLiteral("pos-shell"));
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    banner_ = new ConnectionBanner(deps_.sync);
    bodyLayout_->addWidget(banner_);
    connect(&deps_.sync, &SyncStatusSource::changed, this, [this] {
        if (deps_.sync.snapshot().pending != pending_) rebuild_();
    });
    bindTexts(this, [this](const AppLocalizations &) { rebuild_(); });
}

void PosShell::setSection(QWidget *page, const QString &location) {
    location_ = location;
    if (section_ != page) {
        if (section_) section_->deleteLater();
        section_ = page;
        if (page) bodyLayout_->addWidget(page, 1);
    }
    if (rail_) rail_->setSelectedIndex(selectedIndex());
    if (capsule_) capsule_->setSelectedIndex(selectedIndex());
}

int PosShell::selectedIndex() const {
    return selectedDestination(sections_, location_);
}

void PosShell::refresh() {
    rebuild_();
}

void PosShell::rebuild_() {
    const RootNavigator *navigator = RootNavigator::of(this);
    if (!navigator) return;
    const AppLocalizations &l10n = navigator->localizations();
    const QSize size = window() ? window()->size() : this->size();
    wide_ = isWideLayout(size);
    sections_ = visibleDestinations(deps_.can, isTablet(size), wide_);
    pending_ = deps_.sync.snapshot().pending;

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
            capsule_->deleteLater();
            capsule_ = nullptr;
        }
        if (!rail_) {
            rail_ = new SideRail(items, new TicketMark(52, &AppColors::brand), this);
            rail_->setObjectName(QStringLiteral("shell-rail"));
            connect(rail_, &SideRail::destinationTapped, this, [this](int i) { select_(i); });
            rail_->show();
        } else {
            rail_->setDestinations(items);
        }
        rail_->setSelectedIndex(selectedIndex());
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
            capsule_->setExpanded(old->isExpanded());
            connect(capsule_, &CapsuleBottomNav::destinationTapped, this, [this](int i) { select_(i); });
            old->deleteLater();
            capsule_->show();
        }
        capsule_->setSelectedIndex(selectedIndex());
    }
    place_();
}

void PosShell::select_(int index) {
    if (index < 0 || index >= int(sections_.size())) return;
    deps_.nav.go(destinationInfo(sections_[std::size_t(index)]).path);
}

void PosShell::place_() {
    if (rail_) {
        const int railWidth = std::max(rail_->sizeHint().width(), rail_->minimumWidth());
        rail_->setGeometry(0, 0, railWidth, height());
        body_->setGeometry(railWidth, 0, width() - railWidth, height());
    } else {
        body_->setGeometry(rect());  // the body runs under the floating bar
        if (capsule_) {
            const QSize hint = capsule_->sizeHint();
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
    if (isWideLayout(size) != wide_ || visibleDestinations(deps_.can, isTablet(size), isWideLayout(size)) != sections_)
        rebuild_();
    else
        place_();
}

}  // namespace ovra
