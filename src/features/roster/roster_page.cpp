#include "features/roster/roster_page.h"

#include "core/api/api_error.h"
#include "core/async/clock.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/ui_rules/initials.h"
#include "features/roster/roster_source.h"
#include "features/roster/tile_wrap.h"
#include "widgets/base/app_icon.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/kit/navigation_bars.h"
#include "widgets/navigation/root_navigator.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace {

constexpr int kMaxColumn = 720;
constexpr int kTileGap = 14;

AppText *text(const QString &value, const TextStyle &style, ColorRole role, const QString &key = {}) {
    auto *t = new AppText;
    t->setText(value);
    t->setStyle(style, role);
    t->setObjectName(key);
    return t;
}

}  // namespace

QString rosterNoticeText(AuthNotice notice, const AppLocalizations &l10n) {
    switch (notice) {
        case AuthNotice::sessionExpired:
            return l10n.pick(u"Your shift ended. Enter your PIN again."_s,
                             u"Tu turno terminó. Entra otra vez con tu PIN."_s);
        case AuthNotice::idleTimeout:
            return l10n.pick(u"The register locked after a while without use. Your ticket is safe."_s,
                             u"La caja se bloqueó tras un rato sin uso. Tu ticket está a salvo."_s);
        case AuthNotice::employeeInactive:
            return l10n.pick(u"Your access is not active. Talk to the manager."_s,
                             u"Tu acceso no está activo. Habla con el encargado."_s);
        case AuthNotice::deviceRevoked:
            return l10n.pick(
                u"This device was unpaired from Ovra. Pair it again to keep selling."_s,
                u"Este dispositivo se desemparejó desde Ovra. Empárejalo de nuevo para seguir vendiendo."_s);
        case AuthNotice::registerDisabled:
            return l10n.pick(u"This register was deactivated. Pair the device again."_s,
                             u"Esta caja fue desactivada. Empareja el dispositivo de nuevo."_s);
    }
    return {};
}

RosterPage::RosterPage(RosterPageDeps deps, QWidget *parent) : QWidget(parent), deps_(deps) {
    setObjectName(QStringLiteral("roster-page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    layout->addWidget(scroll_);

    connect(&deps_.auth, &AuthController::stateChanged, this, [this] { rebuild_(); });
    connect(&deps_.roster, &RosterSource::changed, this, [this] { rebuild_(); });
    bindTexts(this, [this](const AppLocalizations &) { rebuild_(); });
}

void RosterPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void RosterPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    deps_.roster.load();
}

void RosterPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const QSize win = window()->size();
    const bool wide = std::min(win.width(), win.height()) >= 600;
    if (wide != wide_) rebuild_();
}

void RosterPage::rebuild_() {
    const RootNavigator *navigator = RootNavigator::of(this);
    if (!navigator) return;
    const AppLocalizations &l10n = navigator->localizations();
    const QSize win = window()->size();
    wide_ = std::min(win.width(), win.height()) >= 600;
    const AuthState &auth = deps_.auth.state();

    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(24, 40, 24, 40);
    v->setSpacing(0);

    auto *business = text(auth.businessName.value_or(QString()).toUpper(), PosType::caps(), &AppColors::muted,
                          QStringLiteral("roster-business"));
    v->addWidget(business);
    v->addSpacing(8);
    auto *title = text(l10n.pick(u"Who is selling?"_s, u"¿Quién va a vender?"_s), PosType::title(wide_ ? 44 : 34, 800),
                       &AppColors::ink, QStringLiteral("roster-title"));
    title->setMaxLines(2);
    v->addWidget(title);
    v->addSpacing(8);
    v->addWidget(text(l10n.pick(u"Tap your name and enter your PIN."_s, u"Toca tu nombre y escribe tu PIN."_s),
                      PosType::text(17, 400), &AppColors::muted));
    if (auth.registerName && !auth.registerName->isEmpty()) {
        v->addSpacing(14);
        auto *pill = new StatusPill(*auth.registerName, StatusTone::accent, QStringLiteral("point_of_sale"));
        pill->setObjectName(QStringLiteral("roster-register"));
        v->addWidget(pill, 0, Qt::AlignLeft);
    }
    if (auth.notice) {
        v->addSpacing(18);
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        h->addWidget(new AppIcon(QStringLiteral("info"), 22, [] { return AppColors::warning(); }), 0, Qt::AlignTop);
        auto *message = text(rosterNoticeText(*auth.notice, l10n), PosType::text(15, 500), &AppColors::ink,
                             QStringLiteral("roster-notice-text"));
        message->setMaxLines(3);
        h->addWidget(message, 1);
        QPointer<AuthController> auth = &deps_.auth;
        auto *close = new CloseCircleButton(
            [auth] {
                if (auth) auth->clearNotice();
            },
            36, l10n.pick(u"Close"_s, u"Cerrar"_s));
        close->setObjectName(QStringLiteral("roster-notice-close"));
        h->addWidget(close, 0, Qt::AlignTop);
        auto *card = new AppCard(row, QMargins(16, 14, 12, 14),
                                 AppCardOptions{.color = [] { return AppColors::warningSoft(); },
                                                .borderColor = [] { return AppColors::warningSoft(); }});
        card->setObjectName(QStringLiteral("roster-notice"));
        v->addWidget(card);
    }
    v->addSpacing(28);
    v->addWidget(staffArea_(l10n, wide_));
    v->addStretch(1);

    auto *holder = new CenteredColumn(column, kMaxColumn);
    holder->setAutoFillBackground(false);
    scroll_->setWidget(holder);  // the previous content is deleted
}

QWidget *RosterPage::staffArea_(const AppLocalizations &l10n, bool wide) {
    const AsyncValue<Roster> &value = deps_.roster.value();
    if (value.hasError() && !value.isLoading()) {
        QString message;
        try {
            std::rethrow_exception(value.error());
        } catch (const std::exception &e) {
            message = describeError(e, l10n);
        } catch (...) {
            message = describeError(std::current_exception(), l10n);
        }
        QPointer<RosterSource> roster = &deps_.roster;
        auto *error = new ErrorState(
            [roster] {
                if (roster) roster->invalidate();
            },
            message);
        error->setObjectName(QStringLiteral("roster-error"));
        error->setMinimumHeight(320);
        return error;
    }
    if (!value.hasValue()) {
        auto *wrap = new TileWrap(kTileGap);
        for (int i = 0; i < 6; ++i) wrap->addTile(new Skeleton(160, 168, 16));
        wrap->setObjectName(QStringLiteral("roster-loading"));
        return wrap;
    }
    const Roster &roster = *value.value();
    if (roster.staff.empty()) {
        auto *empty =
            new EmptyState(QStringLiteral("groups"), l10n.pick(u"There is no staff yet"_s, u"Aún no hay personal"_s),
                           l10n.pick(u"Add cashiers in Ovra → Business → Team and they will show up here."_s,
                                     u"Agrega cajeros en Ovra → Negocio → Equipo y aparecerán aquí."_s));
        empty->setObjectName(QStringLiteral("roster-empty"));
        empty->setMinimumHeight(320);
        return empty;
    }
    auto *wrap = new TileWrap(kTileGap);
    wrap->setObjectName(QStringLiteral("roster-staff"));
    for (const RosterEntry &entry : roster.staff) wrap->addTile(tile_(entry, l10n, wide));
    return wrap;
}

QWidget *RosterPage::tile_(const RosterEntry &entry, const AppLocalizations &l10n, bool wide) {
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    const QColor colour = roleColor(entry.role.color.value_or(QString()), navSelectionColor());
    v->addWidget(new PersonAvatar(entry.name, 72, colour, entry.photoUrl.value_or(QString())), 0, Qt::AlignHCenter);
    auto *name = text(entry.name, PosType::text(16, 700), &AppColors::ink);
    name->setAlignment(Qt::AlignCenter);
    v->addWidget(name);
    if (entry.isLocked(deps_.clock.now())) {
        auto *pill =
            new StatusPill(l10n.pick(u"Locked"_s, u"Bloqueado"_s), StatusTone::danger, QStringLiteral("lock_clock"));
        pill->setObjectName(QStringLiteral("roster-locked"));
        v->addWidget(pill, 0, Qt::AlignHCenter);
    } else {
        auto *role = text(entry.role.name, PosType::text(13, 500), &AppColors::muted);
        role->setAlignment(Qt::AlignCenter);
        v->addWidget(role);
    }
    QPointer<QWidget> self = this;
    RouterNav *nav = &deps_.nav;
    auto *card = new AppCard(content, QMargins(14, 18, 14, 16), AppCardOptions{.onTap = [self, nav, entry] {
                                 if (self) nav->push(Routes::pinFor(entry.id), entry);
                             }});
    card->setObjectName(QStringLiteral("roster-tile-") + entry.id);
    const QSize win = window()->size();
    const int width = wide ? 200 : std::max(120, win.width() / 2 - 27);
    card->setFixedWidth(width);
    card->setFixedHeight(std::max(168, card->sizeHint().height()));
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

}  // namespace ovra
