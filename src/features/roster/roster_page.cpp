/*
 * Builds the staff choice page once and afterwards only updates it. The constructor lays out the
 * widgets without their texts and starts a ScreenWatcher on the sign-in and roster cells; render_
 * fills in the header, the register and the notice, then hands the roster value to the
 * AsyncSection. That section calls renderTiles_ for a roster with staff, which passes a Shown key
 * to the KeyedSection, and buildTiles_ makes the tiles from it. Showing or resizing the page
 * schedules another render, because the layout depends on the window's size.
 */
#include "features/roster/roster_page.h"

#include "core/api/api_error.h"
#include "core/async/clock.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/auth_cells.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/roster/roster_texts.h"
#include "features/roster/tile_wrap.h"
#include "core/ui_rules/initials.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/cards/async_section.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/kit/navigation_bars.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = roster_texts;

namespace {

constexpr int kMaxColumn = 720;
constexpr int kTileGap = Space::m;
constexpr int kSkeletonTiles = 6;

// The label is made without a parent; the layout it is added to gives it one and with it an owner.
AppText *text(const TextStyle &style, ColorRole role, const QString &key = {}) {
    auto *t = new AppText;
    t->setStyle(style, role);
    t->setObjectName(key);
    return t;
}

}  // namespace

// The switch has no default, so the compiler can warn when a new AuthNotice value lacks a text; a
// value outside the enum gives an empty string.
QString rosterNoticeText(AuthNotice notice, const AppLocalizations &l10n) {
    switch (notice) {
        case AuthNotice::sessionExpired:
            return l10n.tr(texts::sessionExpired);
        case AuthNotice::idleTimeout:
            return l10n.tr(texts::idleTimeout);
        case AuthNotice::employeeInactive:
            return l10n.tr(texts::employeeInactive);
        case AuthNotice::deviceRevoked:
            return l10n.tr(texts::deviceRevoked);
        case AuthNotice::registerDisabled:
            return l10n.tr(texts::registerDisabled);
    }
    return {};
}

// The order matters at the end: the watcher is started last because render_ uses every widget
// member set before it.
RosterPage::RosterPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"roster-page"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = kitScrollArea(this);
    // The page scrolls by the wheel and by the tile that takes the focus; the area itself takes none, so the first
    // Tab lands on a person.
    scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scroll);

    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(Space::hv(Space::xxl, Space::x3));
    v->setSpacing(0);
    business_ = text(PosType::caps(), &AppColors::muted, u"roster-business"_s);
    v->addWidget(business_);
    v->addSpacing(Space::s);
    title_ = text(PosType::title(TypeSize::pageTitle, 800), &AppColors::ink, u"roster-title"_s);
    title_->setMaxLines(2);
    v->addWidget(title_);
    v->addSpacing(Space::s);
    subtitle_ = text(PosType::text(TypeSize::item, 400), &AppColors::muted, u"roster-subtitle"_s);
    v->addWidget(subtitle_);

    register_ = new StatusPill(QString(), StatusTone::accent, u"point_of_sale"_s);
    register_->setObjectName(u"roster-register"_s);
    // The pill sits in a row of its own that carries the top margin, so hiding the row also takes
    // the gap away. render_ reaches this row as the pill's parentWidget().
    auto *registerRow = new QWidget;
    auto *registerLayout = new QVBoxLayout(registerRow);
    registerLayout->setContentsMargins(0, Space::m, 0, 0);
    registerLayout->addWidget(register_, 0, Qt::AlignLeft);
    v->addWidget(registerRow);

    auto *noticeRow = new QWidget;
    auto *h = new QHBoxLayout(noticeRow);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Space::m);
    h->addWidget(new AppIcon(u"info"_s, 22, [] { return AppColors::warning(); }), 0, Qt::AlignTop);
    noticeText_ = text(PosType::text(TypeSize::label, 500), &AppColors::ink, u"roster-notice-text"_s);
    noticeText_->setMaxLines(3);
    h->addWidget(noticeText_, 1);
    // The button does not hide the card itself. It clears the notice in the auth controller, and
    // the card goes once render_ reads a sign-in state without one.
    auto *close =
        new CloseCircleButton([this] { context_.read(authProvider.notifier())->controller().clearNotice(); }, 36);
    close->setObjectName(u"roster-notice-close"_s);
    closeNotice_ = close;
    h->addWidget(close, 0, Qt::AlignTop);
    auto *card = new AppCard(noticeRow, QMargins(Space::l, Space::m, Space::m, Space::m),
                             AppCardOptions{.color = [] { return AppColors::warningSoft(); },
                                            .borderColor = [] { return AppColors::warningSoft(); }});
    card->setObjectName(u"roster-notice"_s);
    // An outer widget holds the space above the card, so that hiding notice_ leaves no empty gap.
    notice_ = new QWidget;
    auto *noticeLayout = new QVBoxLayout(notice_);
    noticeLayout->setContentsMargins(0, Space::l, 0, 0);
    noticeLayout->addWidget(card);
    v->addWidget(notice_);

    v->addSpacing(Space::xxl);
    // The staff: six placeholder tiles while the first roster loads, the failure with "Try again", the empty
    // roster, or a tile per person.
    auto *skeleton = new TileWrap(kTileGap);
    for (int i = 0; i < kSkeletonTiles; ++i) skeleton->addTile(new Skeleton(160, 168, 16));
    // Whatever the tiles depend on in the window or the language must be part of Shown; a change
    // that leaves the key equal does not rebuild them.
    tiles_ = new KeyedSection<Shown>([this](const Shown &shown) { return buildTiles_(shown); });
    staff_ = new AsyncSection<Roster>(
        tiles_,
        {.render = [this](const Roster &roster) { renderTiles_(roster); },
         .isEmpty = [](const Roster &roster) { return roster.staff.empty(); },
         .onRetry = [this] { context_.scope().invalidate(rosterProvider); }},
        AsyncSectionOptions{
            .skeleton = skeleton, .emptyIcon = u"groups"_s, .emptyTexts = [](const AppLocalizations &l10n) {
                return EmptyTexts{l10n.tr(texts::noStaffTitle), l10n.tr(texts::noStaffMessage)};
            }});
    skeleton->setObjectName(u"roster-loading"_s);
    staff_->errorView()->setObjectName(u"roster-error"_s);
    staff_->emptyView()->setObjectName(u"roster-empty"_s);
    v->addWidget(staff_);
    v->addStretch(1);

    auto *holder = new CenteredColumn(column, kMaxColumn);
    holder->setAutoFillBackground(false);
    scroll->setWidget(holder);

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(authProvider);
    screen_->watch(rosterProvider);
    screen_->start();
}

// The shorter side decides, so turning the screen does not change the answer: 1024 x 768 and 768 x
// 1024 are both wide, while 1280 x 560 is not.
bool RosterPage::wideWindow_() const {
    const QSize win = window()->size();
    return std::min(win.width(), win.height()) >= 600;
}

// Runs again after each watched change, show or resize, so it sets every text anew and must not
// add widgets. An absent business name becomes an empty line.
void RosterPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const AuthState auth = context_.read(authProvider);
    const bool wide = wideWindow_();

    business_->setText(auth.businessName.value_or(QString()).toUpper());
    // Replaces the constructor's title style, since the window's size is only settled once the
    // page is shown.
    title_->setStyle(PosType::title(wide ? 44 : 34, 800), &AppColors::ink);
    title_->setText(l10n.tr(texts::title));
    subtitle_->setText(l10n.tr(texts::subtitle));
    const bool hasRegister = auth.registerName && !auth.registerName->isEmpty();
    // Hides the whole row, not just the pill, when the register name is absent or empty.
    register_->parentWidget()->setVisible(hasRegister);
    if (hasRegister) register_->setLabel(*auth.registerName);
    notice_->setVisible(auth.notice.has_value());
    if (auth.notice) noticeText_->setText(rosterNoticeText(*auth.notice, l10n));
    closeNotice_->setToolTip(l10n.tr(texts::closeNotice));
    closeNotice_->setAccessibleName(l10n.tr(texts::closeNotice));

    staff_->setValue(context_.read(rosterProvider));
}

// The width enters the key only in a narrow window, where tile_ derives the tile's width from it.
// A wide window has fixed 200 px tiles, so its width is stored as 0: going from 1100 to 1200 px
// wide keeps the key equal, while going from 390 to 400 in a narrow window changes it.
void RosterPage::renderTiles_(const Roster &roster) {
    const AppLocalizations &l10n = context_.texts();
    const bool wide = wideWindow_();
    tiles_->show(
        Shown{.roster = roster, .wide = wide, .language = l10n.localeName(), .width = wide ? 0 : window()->width()});
}

QWidget *RosterPage::buildTiles_(const Shown &shown) {
    const AppLocalizations &l10n = context_.texts();
    auto *tiles = new TileWrap(kTileGap);
    tiles->setObjectName(u"roster-staff"_s);
    for (const RosterEntry &entry : shown.roster.staff) tiles->addTile(tile_(entry, l10n));
    return tiles;
}

// Builds one person's card: the avatar, the name, then either the lock pill or the role's name.
// The tap handler keeps its own copy of `entry`, because the roster this reference points into may
// be replaced while the tile is still on screen.
QWidget *RosterPage::tile_(const RosterEntry &entry, const AppLocalizations &l10n) {
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(Space::s);
    // A role without a colour passes an empty string, with the navigation selection colour as the
    // fallback.
    const QColor colour = roleColor(entry.role.color.value_or(QString()), navSelectionColor());
    v->addWidget(new PersonAvatar(entry.name, 72, colour, entry.photoUrl.value_or(QString())), 0, Qt::AlignHCenter);
    auto *name = text(PosType::text(TypeSize::body, 700), &AppColors::ink);
    name->setText(entry.name);
    name->setAlignment(Qt::AlignCenter);
    v->addWidget(name);
    // The lock is judged against the context's clock rather than the system time, so a replaced
    // clock governs it too.
    if (entry.isLocked(context_.clock().now())) {
        auto *pill = new StatusPill(l10n.tr(texts::locked), StatusTone::danger, u"lock_clock"_s);
        pill->setObjectName(u"roster-locked"_s);
        pill->setToolTip(l10n.tr(texts::lockedTooltip));
        v->addWidget(pill, 0, Qt::AlignHCenter);
    } else {
        auto *role = text(PosType::text(TypeSize::small, 500), &AppColors::muted);
        role->setText(entry.role.name);
        role->setAlignment(Qt::AlignCenter);
        v->addWidget(role);
    }
    // A locked person's tile opens the PIN page too: that page says until when.
    auto *card =
        new AppCard(content, Space::hv(Space::m, Space::l),
                    AppCardOptions{.onTap = [this, entry] { context_.nav().push(Routes::pinFor(entry.id), entry); }});
    card->setObjectName(u"roster-tile-"_s + entry.id);
    card->setAccessibleName(entry.name);
    // Narrow windows fit two tiles side by side: at 390 px each is 390 / 2 - 27 = 168 wide, which
    // leaves 54 px for the margins and the gap. At 280 px the sum gives 113, so the minimum of 120
    // applies.
    const int width = wideWindow_() ? 200 : std::max(120, window()->width() / 2 - 27);
    card->setFixedWidth(width);
    // 168 is a minimum: content that asks for 190 gets 190, so a larger font is not cut off.
    card->setFixedHeight(std::max(168, card->sizeHint().height()));
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

void RosterPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void RosterPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Shown again (back from a PIN page): the roster may have changed meanwhile, a lock among others.
    if (shownBefore_) context_.scope().invalidate(rosterProvider);
    // Set after the check, so the first show does not invalidate the roster; later shows do.
    shownBefore_ = true;
    screen_->schedule();
}

// Both wideWindow_ and the narrow tile width read the window's size, so a resize needs a new
// render.
void RosterPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    screen_->schedule();
}

}  // namespace ovra
