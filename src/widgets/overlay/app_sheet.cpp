/*
 * Opens modal sheets on the root navigator, slides them in and out and hands back one answer.
 * openSheet wraps the built content in a SheetRoute and inserts it. The number shown_ drives both
 * slide and scrim: it runs to 1 on enter and back to 0 after close, which completes the result
 * first and removes the route once the motion ends. Height flows the other way: a layout request
 * from the content climbs through the scroll area and the sheet body to the route, which measures
 * again and clamps. AppSheet is built before it has a route, so mode-dependent parts are settled
 * on show.
 */
#include "widgets/overlay/app_sheet.h"

#include "core/theme/app_fonts.h"
#include "core/theme/box_shadow.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/cards/cards.h"
#include "widgets/navigation/root_navigator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <stdexcept>

namespace ovra {
namespace {

constexpr int kMaxBottomWidth = 640;
constexpr double kScrimOpacity = 0.62;
constexpr double kTopRadius = 24;
constexpr int kEnterMs = 250;
constexpr int kLeaveMs = 200;
constexpr int kHandleBand = 24;      // 10 above the bar, the 5-px bar, 9 below
constexpr int kFullScreenBand = 16;  // the window's top safe-area inset (none on the desktop) + 16
constexpr int kSidePadding = 24;

// Gives the height a widget wants at a known width. A null or hidden widget counts as 0, so
// callers can add parts without checking them. Without height-for-width, or when that answers -1,
// the larger of size hint and minimum height is taken.
int heightFor(const QWidget *w, int width) {
    if (!w || w->isHidden()) return 0;
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    return h >= 0 ? h : std::max(w->sizeHint().height(), w->minimumHeight());
}

// The drag handle of a bottom sheet.
class SheetHandle final : public QWidget {
public:
    // Transparent for the mouse, so a press on the handle lands on what lies under it and can
    // reach the route, which does the dragging.
    explicit SheetHandle(QWidget *parent) : QWidget(parent) {
        setFixedHeight(kHandleBand);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Set by AppSheet::showEvent: off on a full-screen page, where the band is only empty space.
    bool drawBar = true;

protected:
    void paintEvent(QPaintEvent *) override {
        if (!drawBar) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::line());
        // Centred: in a 640-px sheet the bar starts at x = (640 - 44) / 2 = 298 and spans y 10 to
        // 15. A radius of 2.5 is half its height, so the ends are round.
        p.drawRoundedRect(QRectF((width() - 44) / 2.0, 10, 44, 5), 2.5, 2.5);
    }
};

// The round icon badge of a sheet header.
class SheetBadge final : public QWidget {
public:
    SheetBadge(QString icon, int size, ColorRole colour, ColorRole background, QWidget *parent)
        : QWidget(parent), icon_(std::move(icon)), colour_(colour), background_(background) {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setIcon(const QString &icon) {
        if (icon == icon_) return;
        icon_ = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The roles are called at each paint rather than stored as colours, so a repaint picks up
        // whatever they give then. An absent role falls back to the accent pair.
        p.setBrush(background_ ? background_() : AppColors::accentSoft());
        p.drawEllipse(rect());
        paintIcon(p, rect(), icon_, colour_ ? colour_() : AppColors::accent(), width() / 2.0);
    }

private:
    QString icon_;
    ColorRole colour_;
    ColorRole background_;
};

// Fades the content's top and bottom edges into the sheet's surface: opaque surface at each edge, clear
// from 3.5 % to 95.5 % of the height. The surface is one colour, so painting it over the content shows
// the same as masking the content.
class FadeEdges final : public QWidget {
public:
    explicit FadeEdges(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const QColor surface = AppColors::surfaceRaised();
        QColor clear = surface;
        // The surface colour with alpha 0, so the gradient varies only in opacity. With a height
        // of 600 the fade takes 21 px at the top (3.5 %) and 27 px at the bottom (4.5 %).
        clear.setAlpha(0);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, surface);
        g.setColorAt(0.035, clear);
        g.setColorAt(0.955, clear);
        g.setColorAt(1, surface);
        p.fillRect(rect(), g);
    }
};

// Scrolls the sheet's content, asks for the content's full height and accepts any smaller one. The
// sheet can thus be as tall as its content and, once the route caps it, only this part shrinks and
// scrolls while header and footer stay put.
class FadedScroll final : public QScrollArea {
public:
    FadedScroll(QWidget *child, QWidget *parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("app-sheet-content"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        applyKitScrollBars(this);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        child->setAutoFillBackground(false);
        // Hands the child over to the scroll area, which also installs itself as the child's event
        // filter; eventFilter below relies on that.
        setWidget(child);
        fade_ = new FadeEdges(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    [[nodiscard]] QSize sizeHint() const override {
        // Before the first layout the viewport may have no width yet; 600 stands in so that
        // wrapping content still gets a plausible height.
        const int w = viewport()->width() > 0 ? viewport()->width() : 600;
        return {w, heightFor(widget(), w)};
    }
    // Lets the layout squeeze the content down to nothing instead of forcing the sheet past the
    // height its route gave it.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

    // The content sits in the viewport, which has no layout: a change of what it wants (a notice shown, a list
    // loaded) stops there unless it is passed on, and the sheet would keep the height it had when it opened.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // updateGeometry tells the layout above that the hint changed. The request then climbs to
        // SheetRoute::event, which lays the body out again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        // Covers the viewport only, leaving a scroll bar beside it unfaded, and is raised so the
        // fade lies over the content.
        fade_->setGeometry(viewport()->geometry());
        fade_->raise();
    }

private:
    FadeEdges *fade_;
};

// The footer: surfaceRaised with a 1-px line on top, the actions stacked.
class SheetFooter final : public QWidget {
public:
    SheetFooter(const QList<QWidget *> &actions, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("app-sheet-footer"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(kSidePadding, Space::l, kSidePadding, Space::xl);
        column->setSpacing(10);
        for (QWidget *action : actions) {
            // Only an AppButton is told to expand; other widgets keep their own sizing. Adding an
            // action to the layout also makes the footer its parent, so the buttons can be created
            // without one.
            if (auto *button = qobject_cast<AppButton *>(action)) button->setExpand(true);
            column->addWidget(action);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::surfaceRaised());
        p.fillRect(QRect(0, 0, width(), 1), AppColors::line());
    }
};

// One point of a confirmation: its icon in accent, or danger when the question is destructive.
class PointIcon final : public QWidget {
public:
    PointIcon(QString name, bool danger, QWidget *parent) : QWidget(parent), name_(std::move(name)), danger_(danger) {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintIcon(p, rect(), name_, danger_ ? AppColors::danger() : AppColors::accent(), 20);
    }

private:
    QString name_;
    bool danger_;
};

}  // namespace

// ---- SheetRoute

SheetRoute::SheetRoute(Mode mode, QWidget *content) : OverlayEntry(Kind::route), mode_(mode), content_(content) {
    setObjectName(mode == Mode::fullScreen ? QStringLiteral("app-full-screen") : QStringLiteral("app-sheet"));
    setFocusPolicy(Qt::StrongFocus);
    // The route becomes the content's parent and so deletes it with itself. content_ is a
    // QPointer, so it turns null if the content goes earlier.
    if (content_) content_->setParent(this);
    // Each step of the motion changes the body's place and, for a bottom sheet, the scrim's
    // strength, hence both a layout and a repaint.
    connect(&motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        shown_ = v.toDouble();
        layoutBody_();
        update();
    });
    connect(&motion_, &QVariantAnimation::finished, this, [this] {
        // The enter motion ends with the same signal, so only a route already marked as leaving is
        // removed here.
        if (leaving()) removeNow();
    });
    const int enter = motionDuration(kEnterMs);
    if (enter > 0) {
        motion_.setStartValue(0.0);
        motion_.setEndValue(1.0);
        motion_.setEasingCurve(curves::easeOutCubicCurve());
        motion_.setDuration(enter);
        motion_.start();
    } else {
        // With no enter time no valueChanged arrives, so the sheet has to count as fully shown
        // from the start.
        shown_ = 1;
    }
}

SheetRoute::~SheetRoute() {
    // A route destroyed without a close, for instance along with its window, still answers with
    // none; otherwise the coroutine in showAppSheet would never resume.
    result_.complete(std::nullopt);
}

// Starts at the widget itself and climbs its parents, so the innermost route wins and a null
// widget gives nullptr.
SheetRoute *SheetRoute::of(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *route = qobject_cast<SheetRoute *>(const_cast<QWidget *>(w))) return route;
    return nullptr;
}

// Answers first, then leaves. The result is completed before the motion starts, so the caller's
// answer does not hang on the 200 ms of sliding out.
void SheetRoute::close(std::any value) {
    // A second click or an Escape during the leave motion ends here and can neither change the
    // answer nor restart the motion.
    if (result_.done()) return;
    if (value.has_value())
        result_.complete(std::move(value));
    else
        result_.complete(std::nullopt);
    // Must come before the motion: the finished handler removes the route only when leaving()
    // holds, and the press and move handlers ignore input from here on.
    markLeaving();
    const int leave = motionDuration(kLeaveMs);
    if (leave <= 0) {
        removeNow();
        return;
    }
    motion_.stop();
    // Leaves from where the sheet stands. Closed while still entering at 0.6, it slides from 0.6
    // down to 0 without first jumping to 1. Stopping the enter motion midway emits no finished
    // signal.
    motion_.setStartValue(shown_);
    motion_.setEndValue(0.0);
    motion_.setEasingCurve(curves::easeInCubicCurve());
    motion_.setDuration(leave);
    motion_.start();
}

void dismissSheet(const QWidget *inside) {
    if (SheetRoute *route = SheetRoute::of(inside)) route->close();
}

// Takes the area in the parent's coordinates. The route covers all of it, so layoutBody_ works in
// local coordinates and needs only its size.
void SheetRoute::place(const QRect &area) {
    area_ = area;
    setGeometry(area);
    layoutBody_();
}

// Derives body_ from the area, shown_, dragY_ and the content's wish, and is run again whenever
// one of them changes. Painting and hit tests read body_, so it has to stay equal to the content's
// geometry. A route without content keeps an empty body.
void SheetRoute::layoutBody_() {
    if (!content_) return;
    const QRect area(QPoint(0, 0), area_.size());
    if (mode_ == Mode::fullScreen) {
        // The page keeps its full size and is only shifted: at shown_ = 0.25 in a window 800 high
        // it starts 600 px down.
        body_ = area.translated(0, static_cast<int>(std::lround((1 - shown_) * area.height())));
    } else {
        const int width = std::min(kMaxBottomWidth, area.width());
        const auto *sheet = qobject_cast<const AppSheet *>(content_.data());
        // Content that is not an AppSheet names no share, so it may fill the whole height and is
        // measured by heightFor.
        const double factor = sheet ? sheet->maxHeightFactor() : 1.0;
        const int wanted = sheet ? sheet->preferredHeight(width) : heightFor(content_, width);
        const int height = std::clamp(wanted, 0, static_cast<int>(std::floor(area.height() * factor)));
        const int hidden = static_cast<int>(std::lround((1 - shown_) * height));
        // In a 1280 x 800 area a sheet wanting 700 at a factor of 0.84 gets 672. It is 640 wide at
        // x = 320, with its top at 128 once shown; at shown_ = 0.5 another 336 px are hidden and
        // the top is at 464. A drag adds to that.
        body_ = QRect((area.width() - width) / 2, area.height() - height + hidden + static_cast<int>(dragY_), width,
                      height);
    }
    content_->setGeometry(body_);
}

bool SheetRoute::event(QEvent *event) {
    // The body asks for another size (its content grew or shrank): the sheet follows, within its share.
    if (event->type() == QEvent::LayoutRequest) layoutBody_();
    return OverlayEntry::event(event);
}

void SheetRoute::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (mode_ == Mode::fullScreen) {
        // A page has no scrim or shadow; while it slides in, the strip above body_ is left
        // unpainted.
        p.fillRect(body_, AppColors::surfaceRaised());
        return;
    }
    // The scrim follows the motion: half shown, it has an opacity of 0.31.
    p.fillRect(rect(), withOpacity(AppColors::dock(), kScrimOpacity * shown_));
    // The shadow falls outside the body, where the content widget cannot paint, so the route draws
    // it underneath.
    paintBoxShadows(p, QRectF(body_), kTopRadius, AppShadows::floating());
}

// Besides the scrim this also gets presses on the body that no child accepted, since Qt passes
// those up to the parent with mapped positions. That is how the handle and plain header areas can
// start a drag.
void SheetRoute::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || leaving()) return;
    pressAt_ = event->position();
    pressOnScrim_ = mode_ == Mode::bottom && !body_.contains(event->position().toPoint());
    dragging_ = false;
}

void SheetRoute::mouseMoveEvent(QMouseEvent *event) {
    if (!pressAt_ || pressOnScrim_ || mode_ != Mode::bottom || leaving()) return;
    const double dy = event->position().y() - pressAt_->y();
    // Up to 6 px counts as a shaky click. Measuring in the route's coordinates works because the
    // route stays still while only the body moves.
    if (!dragging_ && std::abs(dy) > 6) dragging_ = true;
    if (!dragging_) return;
    dragY_ = std::max(0.0, dy);  // only down
    layoutBody_();
    update();
}

void SheetRoute::mouseReleaseEvent(QMouseEvent *event) {
    if (!pressAt_) return;
    pressAt_.reset();
    if (pressOnScrim_) {
        // Both press and release must lie outside the body: a press on the scrim that ends over
        // the sheet leaves it open.
        if (!body_.contains(event->position().toPoint())) close();
        return;
    }
    if (dragging_) {
        dragging_ = false;
        // Past 30 % of the height the drag closes the sheet: on a 400-px body 150 px closes it and
        // 100 px puts it back. dragY_ is kept on closing, so the leave motion continues from where
        // the pointer let go.
        if (dragY_ > body_.height() * 0.3) {
            close();
            return;
        }
        dragY_ = 0;
        layoutBody_();
        update();
    }
}

void SheetRoute::keyPressEvent(QKeyEvent *event) {
    // Reaches the route while it has the focus, or when the focused child passes the key up;
    // openSheet therefore makes sure the focus lies inside the route.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    OverlayEntry::keyPressEvent(event);
}

namespace detail {

SheetRoute *openSheet(QWidget *context, SheetRoute::Mode mode, const std::function<QWidget *()> &builder) {
    // Looked up before the builder runs, so a failing call throws without having created any
    // content.
    RootNavigator *navigator = RootNavigator::of(context);
    if (!navigator) throw std::logic_error("showAppSheet: the widget lies under no root navigator");
    // Cleared before the sheet is built and inserted, so that a focus found afterwards inside the
    // route was taken by the sheet itself.
    if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
    auto *route = new SheetRoute(mode, builder ? builder() : nullptr);
    navigator->insertEntry(route);
    // A field of the sheet that took the keyboard as it was shown keeps it.
    const QWidget *focused = QApplication::focusWidget();
    // Otherwise the route takes the focus, without which Escape would not arrive here.
    if (!focused || !route->isAncestorOf(focused)) route->setFocus(Qt::OtherFocusReason);
    return route;
}

}  // namespace detail

// ---- AppSheet

AppSheet::AppSheet(AppSheetOptions options, QWidget *parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("app-sheet-body"));
    // Stacks handle, header, hairline, content or filler, and footer without gaps. Only the fourth
    // has a stretch factor, so it takes up any difference in height. From here on options_ must be
    // read, since the parameter has been moved from.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    top_ = new SheetHandle(this);
    column->addWidget(top_);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("app-sheet-header"));
    // onClose replaces the dismissal entirely: when it is set, the sheet stays open until that
    // function, or something else, closes it.
    auto closeAction = [this] {
        if (options_.onClose)
            options_.onClose();
        else
            dismissSheet(this);
    };
    if (options_.compactHeader) {
        auto *row = new QHBoxLayout(header_);
        row->setContentsMargins(kSidePadding, 0, Space::xl, Space::l);
        row->setSpacing(Space::m);
        badge_ = new SheetBadge(options_.icon, 40, options_.iconColor, options_.iconBackground, header_);
        row->addWidget(badge_);
        title_ = new AppText(options_.title, PosType::title(22, 700), &AppColors::ink, header_);
        title_->setLayoutOptions({.maxLines = 0, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
        // The title's own width is ignored and it gets what badge and button leave over, so a long
        // title cannot push the close button out.
        title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(title_, 1);
        auto *close = new CloseCircleButton(closeAction, 48, {}, &AppColors::ink, header_);
        close->setShortcutHint(QStringLiteral("Esc"));
        row->addWidget(close);
    } else {
        auto *col = new QVBoxLayout(header_);
        col->setContentsMargins(kSidePadding, 0, Space::xl, Space::xl);
        col->setSpacing(0);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        badge_ = new SheetBadge(options_.icon, 52, options_.iconColor, options_.iconBackground, header_);
        row->addWidget(badge_, 0, Qt::AlignTop);
        row->addStretch(1);
        auto *close = new CloseCircleButton(closeAction, 48, {}, &AppColors::ink, header_);
        close->setShortcutHint(QStringLiteral("Esc"));
        row->addWidget(close, 0, Qt::AlignTop);
        col->addLayout(row);
        col->addSpacing(Space::l);
        title_ = new AppText(options_.title, PosType::title(TypeSize::total, 700), &AppColors::ink, header_);
        title_->setMaxLines(0);
        col->addWidget(title_);
        // Always made, hidden while empty, so a sheet can say something else later (setSubtitle).
        subtitleBox_ = new QWidget(header_);
        auto *box = new QVBoxLayout(subtitleBox_);
        // The gap above the subtitle lies inside its box, so hiding the box removes the gap too
        // and an empty subtitle costs no height.
        box->setContentsMargins(0, Space::s, 0, 0);
        subtitle_ = new AppText(options_.subtitle, PosType::text(TypeSize::body), &AppColors::muted, subtitleBox_);
        subtitle_->setMaxLines(0);
        subtitle_->setObjectName(QStringLiteral("app-sheet-subtitle"));
        box->addWidget(subtitle_);
        subtitleBox_->setVisible(!options_.subtitle.isEmpty());
        col->addWidget(subtitleBox_);
    }
    if (!options_.titleKey.isEmpty()) title_->setObjectName(options_.titleKey);
    column->addWidget(header_);

    hairline_ = new Hairline(this);
    column->addWidget(hairline_);

    if (options_.child) {
        scroll_ = new FadedScroll(options_.child, this);
        column->addWidget(scroll_, 1);
    } else {
        // Without content a filler takes the stretch. It stays at height 0 in a bottom sheet;
        // showEvent opens it on a page, where it pushes the footer to the lower edge.
        filler_ = new QWidget(this);
        filler_->setFixedHeight(0);
        column->addWidget(filler_, 1);
    }
    if (!options_.actions.isEmpty()) {
        footer_ = new SheetFooter(options_.actions, this);
        column->addWidget(footer_);
    }
}

void AppSheet::setIcon(const QString &icon) {
    options_.icon = icon;
    // The cast holds because both header forms create a SheetBadge.
    static_cast<SheetBadge *>(badge_)->setIcon(icon);
}

void AppSheet::setSubtitle(const QString &subtitle) {
    options_.subtitle = subtitle;
    // A compact header has no subtitle widget; the text is then only remembered in the options.
    if (!subtitle_) return;
    subtitle_->setText(subtitle);
    subtitleBox_->setVisible(!subtitle.isEmpty());
}

// Asked of the route each time instead of being stored: openSheet has the builder finish the sheet
// before the route adopts it, so the constructor cannot know the mode.
bool AppSheet::fullScreen_() const {
    const SheetRoute *route = SheetRoute::of(this);
    return route && route->fullScreen();
}

void AppSheet::showEvent(QShowEvent *) {
    const bool full = fullScreen_();
    static_cast<SheetHandle *>(top_)->drawBar = !full;
    top_->setFixedHeight(full ? kFullScreenBand : kHandleBand);
    // The constructor fixed both limits at 0. Lifting only the maximum lets the stretch grow the
    // filler on a page, while a bottom sheet keeps it closed.
    if (filler_) filler_->setMinimumHeight(0), filler_->setMaximumHeight(full ? QWIDGETSIZE_MAX : 0);
}

// Must add up the same parts as the constructor's column; a new part left out here would make the
// sheet too short. The 1 is the hairline. The child is measured directly, because the scroll
// area's hint uses its current width and not the one asked for. With a handle of 24, a header of
// 120, content of 400 and a footer of 100 the result is 645.
int AppSheet::preferredHeight(int width) const {
    int h = top_->height() > 0 ? top_->minimumHeight() : kHandleBand;
    h += heightFor(header_, width) + 1;
    if (options_.child) h += heightFor(options_.child, width);
    if (footer_) h += heightFor(footer_, width);
    return h;
}

void AppSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (fullScreen_()) {
        p.fillRect(rect(), AppColors::surfaceRaised());
        return;
    }
    // Rounded top corners, square bottom ones.
    const QRectF r = rect();
    QPainterPath shape;
    shape.moveTo(r.left(), r.bottom() + 1);
    shape.lineTo(r.left(), r.top() + kTopRadius);
    // Qt counts angles counter-clockwise from three o'clock, so 180 with a sweep of -90 runs from
    // the left side up to the top. The second arc goes on from 90 to the right side. Outside the
    // arcs the route's scrim and shadow show through.
    shape.arcTo(QRectF(r.left(), r.top(), 2 * kTopRadius, 2 * kTopRadius), 180, -90);
    shape.lineTo(r.right() + 1 - kTopRadius, r.top());
    shape.arcTo(QRectF(r.right() + 1 - 2 * kTopRadius, r.top(), 2 * kTopRadius, 2 * kTopRadius), 90, -90);
    shape.lineTo(r.right() + 1, r.bottom() + 1);
    shape.closeSubpath();
    p.fillPath(shape, AppColors::surfaceRaised());
}

// ---- confirmSheet

QCoro::Task<bool> confirmSheet(QWidget *context, QString confirmLabel, QString cancelLabel, QString icon, QString title,
                               ConfirmSheetOptions options) {
    const bool destructive = options.destructive;
    // Copies what it captures, so the texts and points belong to the builder itself and not to
    // this function's variables.
    auto builder = [=]() -> QWidget * {
        // Stays null without points, so AppSheet builds its filler instead of an empty scroll
        // area.
        QWidget *content = nullptr;
        if (!options.points.isEmpty()) {
            content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(kSidePadding, Space::l, kSidePadding, Space::l);
            column->setSpacing(Space::m);
            for (const ConfirmPoint &point : options.points) {
                auto *row = new QHBoxLayout;
                row->setSpacing(Space::m);
                row->addWidget(new PointIcon(point.icon, destructive, content), 0, Qt::AlignTop);
                auto *text = new AppText(point.text, PosType::text(TypeSize::body), &AppColors::ink, content);
                text->setMaxLines(0);
                row->addWidget(text, 1);
                column->addLayout(row);
            }
        }
        auto *confirm = new AppButton(confirmLabel, destructive ? kDangerFilledButton : kFilledButton);
        confirm->setObjectName(QStringLiteral("confirm-sheet-confirm"));
        auto *cancel = new AppButton(cancelLabel, kTextButton);
        cancel->setObjectName(QStringLiteral("confirm-sheet-cancel"));
        // The button is both the start of the search for the route and the connection's context,
        // so the connection ends with it. The value must be a bool: showAppSheet<bool> reads it
        // with any_cast<bool>, which throws for another type.
        QObject::connect(confirm, &QAbstractButton::clicked, confirm, [confirm] { closeSheet(confirm, true); });
        QObject::connect(cancel, &QAbstractButton::clicked, cancel, [cancel] { closeSheet(cancel, false); });
        AppSheetOptions sheet{.icon = icon,
                              .title = title,
                              .subtitle = options.body,
                              .child = content,
                              .actions = {confirm, cancel},
                              .maxHeightFactor = 0.84};
        // Left unset otherwise, which makes the badge fall back to the accent colours.
        if (destructive) {
            sheet.iconColor = &AppColors::danger;
            sheet.iconBackground = &AppColors::dangerSoft;
        }
        return new AppSheet(std::move(sheet));
    };
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(context, builder);
    const std::optional<bool> answer = co_await std::move(sheet);
    // The cancel button gives false and a dismissal gives no value, which counts as false too;
    // only the confirm button can yield true.
    co_return answer.value_or(false);
}

}  // namespace ovra
