/*
 * Supplies the shared frame and building blocks of the settings pages: a scrolling column under a
 * close button, an optional bottom bar, cards, option rows and a loader. SettingsScreen extends
 * SettingsFrame and feeds its header, notice, cards and button, while LoaderView switches between
 * a frame with skeleton or error and the loaded content. Values flow in through setters and user
 * input flows out through stored callbacks, so the caller decides what a tap changes. Leaving goes
 * through SettingsFrame::leave(), which may first ask a guard. Margins and the side preview follow
 * the size of the window, not of the widget.
 */
#include "features/settings/settings_scaffold.h"

#include "core/api/api_error.h"
#include "core/router/router_nav.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/settings/settings_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/cards/async_section.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/run_action.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVariantAnimation>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_texts;

namespace {

// Default width limit of the page's column; setContentMaxWidth replaces it for one frame.
constexpr int kMaxContent = 1080;
// Window width from which the preview moves beside the body.
constexpr int kPreviewBreak = 860;
constexpr int kFadeMs = 160;

}  // namespace

// Returns a holder that centres the child and caps its width. With maxWidth 1080 in a 1400 wide
// holder the child stops at 1080 and about 160 is left on each side; in an 800 wide holder it
// takes practically all of it.
QWidget *wideColumn(QWidget *child, int maxWidth) {
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    child->setMaximumWidth(maxWidth);
    child->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The child takes the width first (up to its maximum); what is left goes to both sides evenly.
    row->addStretch(1);
    // The 1000 to 1 stretch makes the side gaps negligible until the child reaches its maximum.
    // Only vertical alignment is given, because a horizontal one would keep the child at its hint
    // width instead of filling.
    row->addWidget(child, 1000, Qt::AlignTop);
    row->addStretch(1);
    return holder;
}

// The shorter side decides, so turning the device does not change the margin: 1024 x 768 and 768 x
// 1024 both get x3, while 1000 x 480 gets xl.
int settingsSideMargin(QSize window) {
    return std::min(window.width(), window.height()) >= 600 ? Space::x3 : Space::xl;
}

// The limit itself counts as wide: 860 puts the preview beside the body, 859 stacks it.
bool previewBeside(QSize window) {
    return window.width() >= kPreviewBreak;
}

// ---- Frame ----

SettingsFrame::SettingsFrame(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QWidget;
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(Space::xl, Space::l, Space::xl, Space::s);
    topRow->setSpacing(Space::m);
    auto *close = new CloseCircleButton([this] { leave(); }, 44);
    close->setObjectName(u"settings-close"_s);
    close->setShortcutHint(u"Esc"_s);
    closeButton_ = close;
    topRow->addWidget(close, 0, Qt::AlignVCenter);
    // Stays hidden until setTopTitle gets a text that is not empty.
    topTitle_ = new AppText(QString(), AppTextTheme::titleLarge(), &AppColors::ink);
    topTitle_->setObjectName(u"settings-top-title"_s);
    topTitle_->hide();
    topRow->addWidget(topTitle_, 1, Qt::AlignVCenter);
    // While the title is hidden this spacer takes the free width and keeps the close button at the
    // left; once the title shows, its stretch of 1 wins the width.
    topRow->addStretch(0);
    outer->addWidget(top);

    scroll_ = kitScrollArea();
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(Space::xxl);
    // Starting margins only: applyMargins_ sets the sides from the window size on the first
    // resize.
    column_->setContentsMargins(Space::xl, Space::s, Space::xl, Space::x3);
    auto *holder = wideColumn(content_, kMaxContent);
    holder->setAutoFillBackground(false);
    scroll_->setWidget(holder);
    outer->addWidget(scroll_, 1);

    // Tooltip and accessible name are set here, not at construction, so they follow a change of
    // language.
    bindTexts(this, [close](const AppLocalizations &l10n) {
        close->setToolTip(actionTooltip(l10n.tr(texts::close), u"Esc"_s));
        close->setAccessibleName(l10n.tr(texts::close));
    });
}

void SettingsFrame::setTopTitle(const QString &title) {
    topTitle_->setText(title);
    topTitle_->setVisible(!title.isEmpty());
}

// Works before or after setBottom: an existing bar is resized here, and a bar built later reads
// the limit from content_. Column and bar so keep the same edges.
void SettingsFrame::setContentMaxWidth(int width) {
    content_->setMaximumWidth(width);
    if (bottomInner_) bottomInner_->setMaximumWidth(width);
}

// Builds the bar on the first call and adds the content to it. A later call adds its widget below
// the earlier ones; it does not replace them.
void SettingsFrame::setBottom(QWidget *content) {
    if (!bottom_) {
        bottom_ = new QWidget;
        auto *v = new QVBoxLayout(bottom_);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(new Hairline);
        bottomInner_ = new QWidget;
        auto *inner = new QVBoxLayout(bottomInner_);
        inner->setContentsMargins(Space::xl, Space::m, Space::xl, Space::l);
        v->addWidget(wideColumn(bottomInner_, content_->maximumWidth()));
        // The cast relies on the constructor having installed a QVBoxLayout as the frame's own
        // layout. Added last, the bar sits below the scroll area and does not scroll.
        static_cast<QVBoxLayout *>(layout())->addWidget(bottom_);
    }
    bottomInner_->layout()->addWidget(content);
    // A new bar starts with fixed side margins; without this call it would stay out of line with
    // the column until the next resize.
    applyMargins_();
}

// Measures the window rather than the frame, so a frame that fills only part of a window still
// gets the margin of that window. Column and bottom bar get the same side value.
void SettingsFrame::applyMargins_() {
    const int side = settingsSideMargin(window() ? window()->size() : size());
    column_->setContentsMargins(side, Space::s, side, Space::x3);
    if (bottomInner_) bottomInner_->layout()->setContentsMargins(side, Space::m, side, Space::l);
}

void SettingsFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void SettingsFrame::keyPressEvent(QKeyEvent *event) {
    // Escape is taken only when there is a page to go back to; otherwise it goes on to the parent
    // widget like other keys.
    if (event->key() == Qt::Key_Escape && context_.nav().canPop()) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The guard is asked on each attempt to leave, and its task must yield true to let the page close.
// An empty function removes the guard, and leave() then pops at once.
void SettingsFrame::setLeaveGuard(std::function<QCoro::Task<bool>()> mayLeave) {
    leaveGuard_ = std::move(mayLeave);
}

// Shared exit of the close button and Escape. It does nothing on the bottom page of the stack or
// while an earlier question is still open.
void SettingsFrame::leave() {
    if (!context_.nav().canPop() || leaving_) return;
    if (!leaveGuard_) {
        context_.nav().pop();
        return;
    }
    leaving_ = true;  // a second Escape while the question is open asks nothing more
    QCoro::Task<bool> question = leaveGuard_();
    afterSheet(this, std::move(question), [this](bool leave) {
        // Cleared before the answer is looked at, so after a "no" the person can try to leave
        // again.
        leaving_ = false;
        // The stack may have changed while the question was open, so canPop is asked a second
        // time.
        if (leave && context_.nav().canPop()) context_.nav().pop();
    });
}

void SettingsFrame::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The keyboard comes to the page, so Escape closes it: the page below kept the focus (or nobody had it), and
    // keys went there. A field of the page that took the focus as it was shown keeps it.
    const QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
}

void SettingsFrame::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyMargins_();
    // The side preview follows the window's width, which the frame follows.
    for (PreviewSplit *split : findChildren<PreviewSplit *>()) split->refresh();
}

// ---- Header ----

PageHeader::PageHeader(QWidget *parent) : QWidget(parent) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::s);
    title_ = new AppText(QString(), AppTextTheme::displaySmall(), &AppColors::ink);
    title_->setObjectName(u"settings-header-title"_s);
    title_->setMaxLines(2);
    v->addWidget(title_);
    subtitle_ = new AppText(QString(), AppTextTheme::bodyMedium(), &AppColors::muted);
    subtitle_->setObjectName(u"settings-header-subtitle"_s);
    subtitle_->setMaxLines(0);
    v->addWidget(subtitle_);
    statusRow_ = new QHBoxLayout;
    statusRow_->setContentsMargins(0, Space::xxs, 0, 0);
    // The trailing stretch holds the badge at the left; setStatus inserts at index 0 to stay in
    // front of it.
    statusRow_->addStretch(1);
    v->addLayout(statusRow_);
}

void PageHeader::setTitle(const QString &title) {
    title_->setText(title);
}

void PageHeader::setSubtitle(const QString &subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

// Takes over the badge and deletes the one it replaces, so a caller must not use a badge again
// after setting another. Null leaves the row empty.
void PageHeader::setStatus(QWidget *status) {
    // Without this return, setting the shown badge again would delete it.
    if (status_ == status) return;
    if (status_) {
        status_->hide();  // out of the row at once; deleted on the next turn
        status_->deleteLater();
    }
    status_ = status;
    if (status) statusRow_->insertWidget(0, status, 0, Qt::AlignLeft);
}

// ---- Side preview ----

PreviewSplit::PreviewSplit(int bodyShare, int previewShare, QWidget *parent)
    : QWidget(parent), bodyShare_(bodyShare), previewShare_(previewShare) {
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(Space::xxl);
}

void PreviewSplit::setBody(QWidget *body) {
    if (body_) body_->deleteLater();
    body_ = body;
    // The layout keys are 0 and 1, so -1 matches neither and forces refresh() to lay out again
    // even when the direction stays the same.
    laidOut_ = -1;
    refresh();
}

void PreviewSplit::setPreview(QWidget *preview) {
    // Setting the same preview again must keep it, as the next line would otherwise delete the
    // widget still in use.
    if (preview_ == preview) return;
    if (preview_) preview_->deleteLater();
    preview_ = preview;
    laidOut_ = -1;
    refresh();
}

// Rebuilds the layout only when the arrangement changes. With a preview, going from 900 to 1000
// wide keeps key 1 and returns early; going on to 800 gives key 0 and stacks the two. Without a
// preview the key is 0 at any width.
void PreviewSplit::refresh() {
    const bool beside = preview_ && previewBeside(window() ? window()->size() : size());
    const int key = beside ? 1 : 0;
    if (key == laidOut_) return;
    laidOut_ = key;
    side_ = beside;
    while (layout_->count() > 0) delete layout_->takeAt(0);
    // The loop above deletes only the layout items; body and preview live on as child widgets and
    // are added again below.
    layout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The shares count only side by side: 6 and 5 split 1100 of free width into 600 and 500, as
    // far as minimum sizes allow. Stacked, both get stretch 0 and their natural height.
    if (body_) layout_->addWidget(body_, beside ? bodyShare_ : 0, beside ? Qt::AlignTop : Qt::Alignment());
    if (preview_) layout_->addWidget(preview_, beside ? previewShare_ : 0, beside ? Qt::AlignTop : Qt::Alignment());
}

// Show matters as well as Resize: a split built without a parent is its own window, so its first
// layout may have been measured against the wrong size.
bool PreviewSplit::event(QEvent *event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) refresh();
    return QWidget::event(event);
}

// ---- Notice ----

std::optional<SettingsNoticeSpec> settingsNotice(const AppLocalizations &l10n, bool canEdit, bool offline) {
    // Permission comes before connection. Someone who may not edit and is also offline sees the
    // lock, since coming back online would not let them edit.
    if (!canEdit) return SettingsNoticeSpec{.icon = u"lock"_s, .text = l10n.tr(texts::noPermission)};
    if (offline) return SettingsNoticeSpec{.icon = u"wifi_off"_s, .text = l10n.tr(texts::noConnection)};
    return std::nullopt;
}

SettingsNotice::SettingsNotice(QWidget *parent) : QWidget(parent) {
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Space::m);
    icon_ = new AppIcon(u"info"_s, 22, &AppColors::muted);
    h->addWidget(icon_, 0, Qt::AlignTop);
    text_ = new AppText(QString(), PosType::text(TypeSize::label, 500), &AppColors::ink);
    text_->setObjectName(u"settings-notice-text"_s);
    text_->setMaxLines(0);
    h->addWidget(text_, 1);
    auto *card = new AppCard(row, Space::hv(Space::l, Space::m),
                             AppCardOptions{.color = &AppColors::sunken, .borderColor = &AppColors::line});
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(card);
    setObjectName(u"settings-notice"_s);
    // Takes no room in the column until setNotice brings something to say.
    hide();
}

// Takes the result of settingsNotice as it is: nullopt hides the notice and leaves its old content
// untouched.
void SettingsNotice::setNotice(const std::optional<SettingsNoticeSpec> &notice) {
    setVisible(notice.has_value());
    if (!notice) return;
    icon_->setName(notice->icon);
    // A spec without a colour goes back to muted, so the colour of an earlier notice does not
    // linger.
    icon_->setColor(notice->iconColor ? notice->iconColor : &AppColors::muted);
    text_->setText(notice->text);
}

// ---- Card ----

SettingsCard::SettingsCard(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::s);
    label_ = new AppText(QString(), PosType::caps(), &AppColors::muted);
    v->addWidget(label_);
    auto *card = new AppCard(child, Space::hv(Space::l, Space::m));
    v->addWidget(card);
    // The effect sits on the whole widget, so the label above the card fades together with it.
    dim_ = new QGraphicsOpacityEffect(this);
    dim_->setOpacity(1);
    setGraphicsEffect(dim_);
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(kFadeMs);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { dim_->setOpacity(value.toDouble()); });
}

void SettingsCard::setLabel(const QString &label) {
    label_->setText(label.toUpper());
    label_->setVisible(!label.isEmpty());
}

// Only dims the card, to half opacity; it does not disable the controls inside, which the caller
// must do itself.
void SettingsCard::setCardEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    fade_->stop();
    // Starts from the opacity of this moment, so a change in mid-fade does not jump: enabled again
    // at 0.7, the card runs from 0.7 to 1.0.
    fade_->setStartValue(dim_->opacity());
    fade_->setEndValue(enabled ? 1.0 : 0.5);
    fade_->start();
}

// The live value, which lies between 0.5 and 1 while a fade is running.
double SettingsCard::opacity() const {
    return dim_->opacity();
}

// ---- Switch row ----

SettingsSwitchRow::SettingsSwitchRow(QWidget *parent) : QWidget(parent) {
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Space::m);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    title_ = new AppText(QString(), PosType::text(TypeSize::body, 600), &AppColors::ink);
    title_->setMaxLines(2);
    texts->addWidget(title_);
    subtitle_ = new AppText(QString(), PosType::text(TypeSize::caption, 400), &AppColors::muted);
    subtitle_->setMaxLines(0);
    texts->addWidget(subtitle_);
    h->addLayout(texts, 1);
    h->setAlignment(texts, Qt::AlignVCenter);
    switch_ = new PosSwitch;
    // Stays off until setOnChanged supplies a handler.
    switch_->setEnabled(false);
    // Passes on the requested value and stores nothing; the caller shows the outcome through
    // setValue.
    connect(switch_, &PosSwitch::toggleRequested, this, [this](bool value) {
        if (onChanged_) onChanged_(value);
    });
    h->addWidget(switch_, 0, Qt::AlignVCenter);
}

void SettingsSwitchRow::setTexts(const QString &title, const QString &subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    // The title is a separate label, so the switch itself needs the name for screen readers.
    switch_->setAccessibleName(title);
}

void SettingsSwitchRow::setValue(bool value) {
    switch_->setValue(value);
}

// The handler also decides whether the switch can be used: an empty function disables it, which
// makes the row read-only.
void SettingsSwitchRow::setOnChanged(std::function<void(bool)> onChanged) {
    onChanged_ = std::move(onChanged);
    switch_->setEnabled(static_cast<bool>(onChanged_));
}

// ---- Option card ----

SettingsOptionCard::SettingsOptionCard(std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(Space::hv(Space::l, Space::m));
    h->setSpacing(Space::m);
    dot_ = new PosRadioDot;
    h->addWidget(dot_, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    title_ = new AppText(QString(), PosType::text(TypeSize::body, 600), &AppColors::ink);
    title_->setMaxLines(2);
    texts->addWidget(title_);
    subtitle_ = new AppText(QString(), PosType::text(TypeSize::caption, 400), &AppColors::muted);
    subtitle_->setMaxLines(0);
    texts->addWidget(subtitle_);
    h->addLayout(texts, 1);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    trackInteraction(this);
}

void SettingsOptionCard::setTexts(const QString &title, const QString &subtitle) {
    title_->setText(title);
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    setAccessibleName(title);
}

// Called by the owner, also after a tap: the card reports the tap and does not select itself, so
// the owner must clear the other cards of a group.
void SettingsOptionCard::setSelected(bool selected) {
    selected_ = selected;
    dot_->setSelected(selected);
    update();
}

// Turns off tap, keyboard focus, pointer cursor and focus ring together, but leaves the selection
// visible.
void SettingsOptionCard::setTappable(bool tappable) {
    tappable_ = tappable;
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SettingsOptionCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset keeps the 1 wide outline inside the widget: at a width of 100 the path
    // runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.setPen(QPen(selected_ ? AppColors::accentBorder() : AppColors::line(), 1));
    p.setBrush(selected_ ? AppColors::accentSoft() : AppColors::surfaceRaised());
    p.drawPath(shape);
    if (tappable_) paintFocusRing(p, shape, this);
}

void SettingsOptionCard::mouseReleaseEvent(QMouseEvent *event) {
    // Acts on release and only inside the card, so sliding off before letting go cancels the tap.
    if (tappable_ && onTap_ && rect().contains(event->position().toPoint())) onTap_();
    QWidget::mouseReleaseEvent(event);
}

void SettingsOptionCard::keyPressEvent(QKeyEvent *event) {
    if (tappable_ && onTap_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        onTap_();
        return;
    }
    // Other keys go on to the parents, which is how Escape reaches SettingsFrame while a card has
    // the focus.
    QWidget::keyPressEvent(event);
}

// ---- Form ----

SettingsFormStatus settingsFormStatus(bool dirty, bool canEdit) {
    if (dirty) return SettingsFormStatus::unsaved;
    return canEdit ? SettingsFormStatus::saved : SettingsFormStatus::readOnly;
}

SettingsScreen::SettingsScreen(ScreenContext context, QWidget *parent) : SettingsFrame(context, parent) {
    header_ = new PageHeader;
    column()->addWidget(header_);
    notice_ = new SettingsNotice;
    column()->addWidget(notice_);
    split_ = new PreviewSplit(6, 5);
    auto *cards = new QWidget;
    cards_ = new QVBoxLayout(cards);
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(Space::xxl);
    split_->setBody(cards);
    column()->addWidget(split_);
    column()->addStretch(1);
    button_ = new AppButton(QString(), kFilledButton);
    button_->setObjectName(u"settings-button"_s);
    button_->setEnabled(false);
    // The handler is looked up at click time, so setButton can swap it without connecting again.
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (onButton_ && !button_->isBusy()) onButton_();
    });
    setBottom(button_);
    // Comes last because renderStatus_ writes to header_, which must exist by then.
    bindTexts(this, [this](const AppLocalizations &) { renderStatus_(); });  // the badge in the new language
}

void SettingsScreen::setPreview(QWidget *preview) {
    split_->setPreview(preview);
}

// Sets label, handler and busy state in one go. The button is usable only with a handler and while
// not busy, so an empty function is the way to disable it.
void SettingsScreen::setButton(const QString &label, std::function<void()> onButton, bool busy) {
    onButton_ = std::move(onButton);
    button_->setText(label);
    button_->setBusy(busy);
    button_->setEnabled(!busy && static_cast<bool>(onButton_));
}

void SettingsScreen::setStatus(std::optional<SettingsFormStatus> status) {
    // An unchanged status keeps its pill instead of building a new one on each render of the page.
    if (status == status_) return;
    status_ = status;
    renderStatus_();
}

void SettingsScreen::setOwnStatus(QWidget *badge) {
    // Without the reset a change of language would put the old status pill over this badge, and a
    // later setStatus with the old value would return early and leave the badge standing.
    status_.reset();
    ownStatus_ = badge;
    header_->setStatus(badge);
}

// Builds a new pill each time, as its text is fixed in the current language; the header deletes
// the one before.
void SettingsScreen::renderStatus_() {
    if (!status_) {
        // When the own badge is already shown the header returns at once, so a change of language
        // leaves it alone; null clears the row.
        header_->setStatus(ownStatus_);
        return;
    }
    const AppLocalizations &l10n = context().texts();
    StatusPill *pill = nullptr;
    // Each status must create a pill here, because the pointer is used below without a null check.
    switch (*status_) {
        case SettingsFormStatus::unsaved:
            pill = new StatusPill(l10n.tr(texts::unsavedChanges), StatusTone::warning, u"edit"_s);
            break;
        case SettingsFormStatus::readOnly:
            pill = new StatusPill(l10n.tr(texts::readOnly), StatusTone::neutral, u"lock"_s);
            break;
        case SettingsFormStatus::saved:
            pill = new StatusPill(l10n.tr(texts::saved), StatusTone::success, u"check"_s);
            break;
    }
    pill->setObjectName(u"settings-status"_s);
    header_->setStatus(pill);
}

// ---- Loader ----

QString loaderErrorText(const std::exception_ptr &error, const AppLocalizations &l10n) {
    if (const auto *e = failureAs<std::exception>(error)) return describeError(*e, l10n);
    return describeError(std::runtime_error("unknown"), l10n);
}

LoaderView::LoaderView(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    stack_ = new QStackedLayout(this);
    // Loading and failure get a frame of their own, so the close button and Escape work before any
    // content exists.
    frame_ = new SettingsFrame(context);
    auto *bars = new QWidget;
    bars->setObjectName(u"settings-loading"_s);
    auto *v = new QVBoxLayout(bars);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::m);
    for (int i = 0; i < 3; ++i) v->addWidget(new Skeleton(std::nullopt, 56, 14));
    faces_ = new AsyncSectionView(nullptr, AsyncSectionOptions{.skeleton = bars});
    faces_->setObjectName(u"settings-loader"_s);
    faces_->errorView()->setObjectName(u"settings-failed"_s);
    faces_->errorView()->setMinimumHeight(320);
    connect(faces_, &AsyncSectionView::retryRequested, this, [this] {
        if (onRetry_) onRetry_();
    });
    frame_->column()->addWidget(faces_);
    frame_->column()->addStretch(1);
    stack_->addWidget(frame_);
}

void LoaderView::showLoading() {
    faces_->showLoading();
    stack_->setCurrentWidget(frame_);
}

// Replaces the retry handler along with the message; with an empty function the retry button does
// nothing.
void LoaderView::showFailure(const QString &message, std::function<void()> onRetry) {
    onRetry_ = std::move(onRetry);
    faces_->showErrorMessage(message);
    stack_->setCurrentWidget(frame_);
}

// Takes over the content and deletes the one it replaces. The same widget passed again, as after a
// reload, is only brought back to the front with its state kept.
void LoaderView::showContent(QWidget *content) {
    if (content_ != content) {
        if (content_) content_->deleteLater();
        content_ = content;
        stack_->addWidget(content);
    }
    stack_->setCurrentWidget(content);
}

// The phase alone is not enough: showContent does not touch faces_, which stays in its loading
// phase behind the content. So the frame must also be the current face.
bool LoaderView::loading() const {
    return stack_->currentWidget() == frame_ && faces_->phase() == AsyncSectionView::Phase::loading;
}

bool LoaderView::failed() const {
    return stack_->currentWidget() == frame_ && faces_->phase() == AsyncSectionView::Phase::error;
}

}  // namespace ovra
