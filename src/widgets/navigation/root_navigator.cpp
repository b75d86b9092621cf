#include "widgets/navigation/root_navigator.h"

#include "core/async/clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_state.h"
#include "widgets/base/app_theme_binding.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace ovra {

RootNavigator::RootNavigator(std::shared_ptr<const AppLocalizations> localizations, QWidget *parent)
    : QWidget(parent), localizations_(std::move(localizations)), clock_(&systemClock()) {
    if (!localizations_) localizations_ = lookupAppLocalizations(QStringLiteral("en"));
    setObjectName(QStringLiteral("root-navigator"));
    // Every paint fills the whole navigator with paper (an opaque colour in both themes), so nothing beneath it (the
    // window and the start-up covers that hold it) is painted again whenever a page changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&ThemeState::instance(), &ThemeState::brightnessChanged, this, [this] { repaintTree(this); });
    // Focus that lands beneath the keyboard owner is brought back once Qt has finished moving it (hiding a focused
    // widget moves the focus along the window's chain, which may end on a page beneath).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || keyboardCheckQueued_ || !isAncestorOf(now)) return;
        const QWidget *owner = keyboardOwner();
        if (!owner || ownsFocus_(owner, now)) return;
        keyboardCheckQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                keyboardCheckQueued_ = false;
                if (QApplication::focusWidget()) settleKeyboard();
            },
            Qt::QueuedConnection);
    });
}

RootNavigator::~RootNavigator() {
    // Overlays and pages go while the navigator is still whole: what they do on the way out (a focus change, a
    // last render) may still read its texts.
    QList<QPointer<QWidget>> children;
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) children.append(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) delete it->data();
}

RootNavigator *RootNavigator::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *navigator = qobject_cast<RootNavigator *>(const_cast<QWidget *>(w))) return navigator;
    return nullptr;
}

void RootNavigator::setLocalizations(std::shared_ptr<const AppLocalizations> localizations) {
    if (!localizations || localizations == localizations_) return;
    localizations_ = std::move(localizations);
    emit localizationsChanged();
    repaintTree(this);
}

void RootNavigator::push(QWidget *page) {
    // A page kept beneath another is already here: it only goes back on top of the navigator's children, where
    // taking it in again would put it, without settling its fonts, palette and focus once more.
    if (page->parentWidget() == this)
        page->raise();
    else
        page->setParent(this);
    pages_.emplace_back(page);
    showTop_();
}

bool RootNavigator::pop() {
    if (pages_.size() <= 1) return false;
    QPointer<QWidget> page = pages_.back();
    pages_.pop_back();
    if (page) {
        page->hide();
        page->deleteLater();
    }
    showTop_();
    return true;
}

void RootNavigator::replaceAll(QWidget *page) {
    for (auto &old : pages_)
        if (old && old != page) {
            old->hide();
            old->deleteLater();
        }
    if (kept_ && kept_ != page) {
        kept_->hide();
        kept_->deleteLater();
    }
    kept_ = nullptr;
    pages_.clear();
    push(page);
}

void RootNavigator::replaceAllKeeping(QWidget *kept, QWidget *page) {
    for (auto &old : pages_)
        if (old && old != page && old != kept) {
            old->hide();
            old->deleteLater();
        }
    if (kept_ && kept_ != page && kept_ != kept) {
        kept_->hide();
        kept_->deleteLater();
    }
    kept_ = kept != page ? kept : nullptr;
    if (kept_) kept_->hide();
    pages_.clear();
    push(page);
}

QWidget *RootNavigator::currentPage() const {
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
        if (*it) return *it;
    return nullptr;
}

void RootNavigator::showTop_() {
    std::erase_if(pages_, [](const QPointer<QWidget> &p) { return p.isNull(); });
    QWidget *top = currentPage();
    for (auto &page : pages_)
        if (page != top) page->hide();
    if (top) {
        top->setGeometry(rect());
        top->show();
        settleShown_();
    }
    restack_();
    settleKeyboard();
    emit currentPageChanged(top);
}

void RootNavigator::settleShown_() {
    // A page or entry built hidden has layout requests waiting (texts set, parts shown or hidden by its first
    // render), and each of its widgets asked to be drawn once shown: settling both now gives its first frame the
    // geometry it keeps and draws it once, instead of painting it again on the next turn. A part that learns its
    // width in one layout pass may ask for another (a wrapping row of the change's bills, first laid out before the
    // page had its width, gives back the height of its stacked bills): a few passes, each taking what the one before
    // asked for.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

void RootNavigator::insertEntry(OverlayEntry *entry) {
    entry->setParent(this);
    if (QWidget *b = entry->backdrop()) b->setParent(this);
    entries_.emplace_back(entry);
    connect(entry, &OverlayEntry::removing, this, [this] {
        std::erase_if(entries_, [](const QPointer<OverlayEntry> &e) { return e.isNull() || e->removed(); });
        settleKeyboard();
    });
    // A closed route takes no more keys: the one beneath, or the page, has them from now on.
    connect(entry, &OverlayEntry::leavingStarted, this, [this] { settleKeyboard(); });
    entry->place(rect());
    if (QWidget *b = entry->backdrop()) b->show();
    entry->show();
    settleShown_();
    restack_();
    if (entry->kind() == OverlayEntry::Kind::route) settleKeyboard();
}

QList<OverlayEntry *> RootNavigator::entries() const {
    QList<OverlayEntry *> list;
    for (const auto &e : entries_)
        if (e && !e->removed()) list.append(e);
    return list;
}

OverlayEntry *RootNavigator::topRoute() const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (*it && !(*it)->leaving() && (*it)->kind() == OverlayEntry::Kind::route) return *it;
    return nullptr;
}

QWidget *RootNavigator::keyboardOwner() const {
    if (OverlayEntry *route = topRoute()) return route;
    return currentPage();
}

bool RootNavigator::ownsFocus_(const QWidget *owner, const QWidget *focus) const {
    if (focus == owner || owner->isAncestorOf(focus)) return true;
    // A toast lies above every route: its action may hold the focus.
    for (const QWidget *w = focus; w && w != this; w = w->parentWidget())
        if (const auto *entry = qobject_cast<const OverlayEntry *>(w))
            return entry->kind() == OverlayEntry::Kind::toast && !entry->removed();
    return false;
}

bool RootNavigator::settleKeyboard() {
    if (settlingKeyboard_) return false;
    QWidget *owner = keyboardOwner();
    if (!owner || !owner->isVisible()) return false;
    QWidget *focus = QApplication::focusWidget();
    // Focus outside the navigator (another window, the window's own frame) is none of its business.
    if (focus && (focus->window() != window() || (!isAncestorOf(focus) && focus != this))) return false;
    if (focus && ownsFocus_(owner, focus)) return false;
    settlingKeyboard_ = true;
    // The widget that loses the keyboard to what came above it gets it back once its page or route is on top
    // again (the sell page's search field after the charge page closed).
    std::erase_if(returnFocus_, [](const auto &kept) { return kept.first.isNull() || kept.second.isNull(); });
    if (focus && focus != this) {
        QWidget *layer = focus;
        while (layer->parentWidget() != this) layer = layer->parentWidget();
        std::erase_if(returnFocus_, [layer](const auto &kept) { return kept.first == layer; });
        returnFocus_.emplace_back(layer, focus);
    }
    // Else the owner itself takes it, and passes the keys it does not use on to its parents.
    QWidget *target = owner;
    for (auto it = returnFocus_.begin(); it != returnFocus_.end(); ++it)
        if (it->first == owner) {
            QWidget *kept = it->second;
            if (owner->isAncestorOf(kept) && kept->isVisible() && kept->isEnabled()) target = kept;
            returnFocus_.erase(it);
            break;
        }
    target->setFocus(Qt::OtherFocusReason);
    settlingKeyboard_ = false;
    return true;
}

void RootNavigator::restack_() {
    for (const auto kind : {OverlayEntry::Kind::route, OverlayEntry::Kind::toast})
        for (const auto &e : entries_)
            if (e && e->kind() == kind) {
                if (QWidget *b = e->backdrop()) b->raise();
                e->raise();
            }
}

void RootNavigator::resizeEvent(QResizeEvent *) {
    if (QWidget *top = currentPage()) top->setGeometry(rect());
    for (const auto &e : entries_)
        if (e) e->place(rect());
}

void RootNavigator::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

namespace {

// Applies a widget's texts when it comes under a navigator and whenever that navigator's language changes.
class TextBinding final : public QObject {
public:
    TextBinding(QWidget *widget, std::function<void(const AppLocalizations &)> apply)
        : QObject(widget), widget_(widget), apply_(std::move(apply)) {
        widget->installEventFilter(this);
        attach_();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == widget_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) attach_();
        return false;
    }

private:
    void attach_() {
        RootNavigator *navigator = RootNavigator::of(widget_);
        if (!navigator || navigator == navigator_) return;
        if (navigator_) disconnect(navigator_, nullptr, this, nullptr);
        navigator_ = navigator;
        connect(navigator, &RootNavigator::localizationsChanged, this, [this] {
            if (navigator_) apply_(navigator_->localizations());
        });
        apply_(navigator->localizations());
    }

    QWidget *widget_;
    QPointer<RootNavigator> navigator_;
    std::function<void(const AppLocalizations &)> apply_;
};

}  // namespace

void bindTexts(QWidget *widget, std::function<void(const AppLocalizations &)> apply) {
    new TextBinding(widget, std::move(apply));
}

}  // namespace ovra
