/*
 * Shows the service catalog as a grid of painted tiles and turns taps on them into ticket lines.
 * ScreenWatcher runs render_ when a watched provider changes; it replaces the tile list and the
 * quantities, which paintTile_ then reads by index. A tap or right click goes through startAction
 * to a free coroutine, which may wait for a sheet before it adds to the ticket notifier and plays
 * a sound. Badges and "in the ticket" marks are not set by that coroutine: they follow when the
 * ticket provider reports its change. The appointments sheet uses the same loop, with widgets
 * instead of painting.
 */
#include "features/services/services_grid.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/audio/pos_sounds.h"
#include "core/money/money.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_controller.h"
#include "core/ui_rules/initials.h"
#include "features/services/service_sheet.h"
#include "features/services/services_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/text_paint.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/lists/virtual_view.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ovra {
namespace texts = services_texts;

namespace {

// The name starts 10 below this band and has a box 44 high, so it ends 118 from the tile's top.
// The price and the duration are placed from the bottom edge, so a taller band or a shorter tile
// brings the two groups together.
constexpr int kBand = 64;
constexpr double kRadius = 14;

// Falls back to DOP both without a session and with an empty currency code, so callers can format
// a price at any time.
QString currencyOf(const ScreenContext &context) {
    const auto session = context.read(posContextProvider.notifier())->current();
    const QString code = session ? session->bootstrap.business.currencyCode : QString();
    return code.isEmpty() ? u"DOP"_s : code;
}

// The sound is detached, not awaited, so adding a line does not wait for it to play.
void added() {
    detach(PosSounds::play(PosSound::added), u"Added sound"_s);
}

// Converts to local time before dropping the date. Five past two in the afternoon reads 14:05 in
// Spanish and 2:05 PM in English.
QString timeText(const QDateTime &at, const AppLocalizations &l10n) {
    const QTime time = at.toLocalTime().time();
    return l10n.isSpanish() ? QLocale(u"es"_s).toString(time, u"H:mm"_s)
                            : QLocale(u"en"_s).toString(time, u"h:mm AP"_s);
}

}  // namespace

// ---- Adding ----

QCoro::Task<> addServiceToTicket(QWidget *screen, ScreenContext context, PosService service, bool forceSheet) {
    const std::shared_ptr<TicketNotifier> ticket = context.read(ticketProvider.notifier());
    const StaffDefaults defaults = context.read(staffDefaultsProvider);
    // With nothing to choose the line goes in at once and the coroutine ends without suspending;
    // forceSheet skips this shortcut.
    if (!service.hasOptions() && !forceSheet) {
        ticket->addService(service);
        added();
        co_return;
    }
    // This professional is only displayed as the one doing it. The choice that comes back names a
    // professional only if one was tapped in the sheet.
    const std::optional<Professional> shown = ticketBarber(ticket->state(), defaults);
    QCoro::Task<std::optional<ServiceChoice>> sheet =
        showServiceSheet(screen, context,
                         ServiceSheetRequest{.currencyCode = currencyOf(context),
                                             .professional = shown,
                                             .service = service,
                                             .professionals = staffForService(service, defaults)});
    // The function may be suspended here for as long as the sheet is open. Context and service are
    // value parameters, so they live in the coroutine frame, and the raw screen pointer is not
    // used after this point.
    const std::optional<ServiceChoice> choice = co_await std::move(sheet);
    if (!choice) co_return;  // dismissed: nothing added, no sound
    // Reads the notifier again instead of using the one from before the wait, so the line goes to
    // the notifier the provider holds now.
    context.read(ticketProvider.notifier())->addService(service, *choice);
    added();
}

QCoro::Task<> chargeAppointment(ScreenContext context, TodayAppointment appointment) {
    // The appointment is added with the catalog at hand, so this waits for it to load. If the
    // await throws, the function leaves here with the ticket unchanged and no sound played.
    QCoro::Task<ServicesCatalog> reading = context.scope().future(servicesCatalogProvider);
    const ServicesCatalog catalog = co_await std::move(reading);
    context.read(ticketProvider.notifier())->addAppointment(appointment, catalog, customerOfAppointment(appointment));
    added();
}

QCoro::Task<> showTodayAppointments(QWidget *screen, ScreenContext context) {
    const AppLocalizations &l10n = context.texts();
    // The texts are captured as finished strings, so the builder keeps no reference to l10n; the
    // context is captured by value for the body it creates.
    std::function<QWidget *()> builder = [context, title = l10n.tr(texts::chargeAppointment),
                                          subtitle = l10n.tr(texts::appointmentsSubtitle)]() -> QWidget * {
        return new AppSheet(AppSheetOptions{.icon = u"event_available"_s,
                                            .title = title,
                                            .titleKey = u"appointments-title"_s,
                                            .subtitle = subtitle,
                                            .child = new AppointmentsSheet(context),
                                            .maxHeightFactor = 0.9});
    };
    // The sheet's result is dropped: awaiting it only tells the caller that the sheet has closed.
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(screen, std::move(builder));
    co_await std::move(sheet);
}

// ---- The grid ----

ServicesGrid::ServicesGrid(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"services-grid"_s);
    view_ = new VirtualGridView(GridMetrics{.minTileWidth = 168, .tileHeight = 176, .spacing = 12});
    view_->setObjectName(u"services-grid-view"_s);
    // Tiles are acted on, not selected: the ticket badge and the accent border mark a service, so
    // the view keeps no selection.
    view_->setSelectionMode(VirtualView::SelectionMode::none);
    view_->setItemPainter([this](QPainter &p, int index, const QRectF &box, const ItemState &state) {
        paintTile_(p, index, box, state.hovered, state.pressed, state.focusRing);
    });
    connect(view_, &VirtualView::itemActivated, this, [this](int index) { tap(index); });
    // Qt delivers a right click to the scroll area's viewport, not to this widget, so it has to be
    // caught there by eventFilter.
    view_->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The providers are registered first and followed from start(). The session context is among
    // them because the currency on the tiles comes from it, and the ticket because of the badges.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(servicesCatalogProvider);
    screen_->watch(ticketProvider);
    screen_->watch(searchQueryProvider);
    screen_->watch(posContextProvider);
    screen_->start();
}

QString ServicesGrid::currency_() const {
    return currencyOf(context_);
}

void ServicesGrid::render_() {
    const AsyncValue<ServicesCatalog> catalog = context_.read(servicesCatalogProvider);
    ServicesGridItems next;
    // Until the catalog has a value, next stays at its defaults: no services and no appointments
    // tile, so the grid is empty.
    if (catalog.hasValue()) next = servicesGridItems(*catalog.value(), context_.read(searchQueryProvider));
    quantities_ = serviceQuantities(context_.read(ticketProvider));
    // Compared before items_ is overwritten. The new items are then stored before the view hears
    // of the new count, because the painter looks up items_ by index.
    const bool countChanged = next.count() != items_.count();
    items_ = std::move(next);
    if (countChanged) view_->setCount(items_.count());
    // Needed even when the count is unchanged, since names, prices, badges or the matching
    // services may differ.
    view_->updateItems();
}

void ServicesGrid::tap(int index) {
    // serviceAt gives null for an index out of range as well as for the appointments tile. Without
    // this check a stale index would open the appointments sheet.
    if (index < 0 || index >= items_.count()) return;
    const PosService *service = items_.serviceAt(index);
    if (!service) {
        startAction(this, [this] { return showTodayAppointments(this, context_); });
        return;
    }
    // The pointer leads into items_, which render_ replaces when the catalog or the search
    // changes. The copy stays valid while the sheet is open.
    const PosService copy = *service;
    startAction(this, [this, copy] { return addServiceToTicket(this, context_, copy, false); });
}

// The appointments tile has no second action, so a null service is passed on to tap, which also
// drops an index out of range.
void ServicesGrid::longPress(int index) {
    const PosService *service = items_.serviceAt(index);
    if (!service) {
        tap(index);
        return;
    }
    const PosService copy = *service;
    startAction(this, [this, copy] { return addServiceToTicket(this, context_, copy, true); });
}

bool ServicesGrid::eventFilter(QObject *watched, QEvent *event) {
    // A right click is the desktop's long press: it always opens the service sheet.
    if (watched == view_->viewport() && event->type() == QEvent::ContextMenu) {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        // The event was sent to the viewport, so its position is already in the coordinates
        // indexAt is given here.
        const int index = view_->indexAt(menu->pos());
        if (index >= 0) longPress(index);
        // The event is consumed even between tiles, so a right click on the grid goes no further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ┌──────────────────────┐
// │ band 64, tinted  ✂ (n)│  quantity badge when the ticket holds the service
// │ Name, two lines       │
// │ 30 min                │
// │ RD$500.00             │
// └──────────────────────┘
void ServicesGrid::paintTile_(QPainter &p, int index, const QRectF &box, bool hovered, bool pressed,
                              bool focusRing) const {
    const AppLocalizations &l10n = context_.texts();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of 1 leaves room for the border: a pen 2 wide is centred on the path and reaches 1
    // outside it, just to the edge of the box.
    shape.addRoundedRect(box.adjusted(1, 1, -1, -1), kRadius, kRadius);
    const PosService *service = items_.serviceAt(index);
    if (!service) {
        p.setPen(QPen(AppColors::accentBorder(), 1.5));
        p.setBrush(AppColors::accentSoft());
        p.drawPath(shape);
        // The icon and its text are centred as one group: the icon runs from 34 above the middle
        // to 2 below it, and the text box from 10 to 54 below.
        const QRectF icon(box.center().x() - 18, box.center().y() - 34, 36, 36);
        paintIcon(p, icon, u"event_available"_s, AppColors::accent(), 32);
        paintText(p, QRectF(box.left() + 12, icon.bottom() + 8, box.width() - 24, 44),
                  l10n.tr(texts::todaysAppointments), PosType::text(TypeSize::body, 700), AppColors::accent(),
                  {.maxLines = 2, .alignment = Qt::AlignHCenter});
        paintStateLayer(p, shape, hovered, pressed, focusRing);
        p.restore();
        return;
    }
    // Uses find because this method is const, and operator[] on a map would insert a zero for each
    // service that is not on the ticket.
    const auto found = quantities_.find(service->id);
    const std::int64_t quantity = found == quantities_.end() ? 0 : found->second;
    p.setPen(quantity > 0 ? QPen(AppColors::accent(), 2) : QPen(AppColors::line(), 1));
    p.setBrush(AppColors::surfaceRaised());
    p.drawPath(shape);
    // The coloured band at the top.
    QColor tint = roleColor(service->color.value_or(QString()), AppColors::accent());
    tint.setAlphaF(AppColors::brightness() == Brightness::dark ? 0.24 : 0.18);
    p.save();
    // The clip gives the square band the tile's rounded top corners. The inner save and restore
    // keep it from applying to what is drawn afterwards.
    p.setClipPath(shape);
    p.fillRect(QRectF(box.left(), box.top(), box.width(), kBand), tint);
    p.restore();
    // Takes the role colour afresh, because tint has been made translucent for the band and the
    // icon needs full strength.
    paintIcon(p, QRectF(box.left() + 14, box.top() + 14, 28, 28), u"content_cut"_s,
              roleColor(service->color.value_or(QString()), AppColors::accent()), 24);
    if (quantity > 0) {
        const QString count = QString::number(quantity);
        const TextStyle style = PosType::text(TypeSize::caption, 800);
        // A text up to 14 wide gives a badge of 28 by 28, which the radius of 14 makes a circle; a
        // text 20 wide stretches it to a pill of 34.
        const double width = std::max(28.0, textWidth(count, style) + 14);
        const QRectF badge(box.right() - 8 - width, box.top() + 8, width, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::ink());
        p.drawRoundedRect(badge, 14, 14);
        paintText(p, badge, count, style, AppColors::paper(), {.alignment = Qt::AlignCenter});
    }
    const double inner = box.width() - 28;
    double y = box.top() + kBand + 10;
    y += paintText(p, QRectF(box.left() + 14, y, inner, 44), service->name, PosType::text(TypeSize::label, 700),
                   AppColors::ink(), {.maxLines = 2});
    const TextStyle priceStyle = PosType::money(TypeSize::body, 800);
    // Measured from the bottom, so prices line up across a row whether a name takes one line or
    // two. The duration sits 20 above and leaves its space blank when there is none.
    const double priceTop = box.bottom() - 14 - lineHeight(priceStyle);
    if (service->durationMin)
        paintText(p, QRectF(box.left() + 14, priceTop - 20, inner, 18),
                  l10n.tr(texts::minutes).arg(*service->durationMin), PosType::text(TypeSize::caps, 500),
                  AppColors::muted());
    paintText(p, QRectF(box.left() + 14, priceTop, inner, lineHeight(priceStyle)),
              serviceTilePrice(*service, currency_(), l10n), priceStyle, AppColors::ink(), {.fit = TextFit::shrink});
    // Drawn last so that the hover, press and focus effects cover the whole tile, band and badge
    // included.
    paintStateLayer(p, shape, hovered, pressed, focusRing);
    p.restore();
}

// ---- Today's appointments ----

AppointmentsSheet::AppointmentsSheet(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"appointments-sheet"_s);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(Space::xxl, Space::m, Space::xxl, Space::xxl);
    column_->setSpacing(Space::s);
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(todayAppointmentsProvider);
    screen_->watch(ticketProvider);
    screen_->start();
}

void AppointmentsSheet::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    setAutoFillBackground(false);  // the sheet's scroll area turned it on; the sheet's surface shows through
}

void AppointmentsSheet::render_() {
    const AppLocalizations &l10n = context_.texts();
    const AsyncValue<std::vector<TodayAppointment>> list = context_.read(todayAppointmentsProvider);
    const std::set<QString> inTicket = appointmentsInTicket(context_.read(ticketProvider));
    // The key sums up what is displayed: language, load state, and the appointment ids in order
    // with a plus for those on the ticket. Appointments a1 (on the ticket) and b2 give
    // "es|a1+,b2," in Spanish.
    QString key = l10n.isSpanish() ? u"es|"_s : u"en|"_s;
    if (list.hasError())
        key += u"error"_s;
    else if (!list.hasValue())
        key += u"loading"_s;
    else
        for (const TodayAppointment &a : *list.value()) key += a.id + (inTicket.count(a.id) ? u"+,"_s : u","_s);
    // The key is never empty while shown_ starts empty, so the first run builds the content. Later
    // notifications with the same key, such as a ticket change that touches no appointment, leave
    // the widgets alone.
    if (key == shown_) return;
    shown_ = key;
    clearLayout(column_);
    const QString currency = currencyOf(context_);
    if (list.hasError()) {
        // Retry only invalidates the provider; the new state arrives through the watcher, which
        // runs render_ again.
        auto *error = new ErrorState([this] { context_.scope().invalidate(todayAppointmentsProvider); },
                                     describeError(list.error(), l10n));
        error->setObjectName(u"appointments-error"_s);
        error->setFixedHeight(320);
        column_->addWidget(error);
    } else if (!list.hasValue()) {
        column_->addWidget(new ListSkeleton(4, 88));
    } else if (list.value()->empty()) {
        auto *empty =
            new EmptyState(u"event_busy"_s, l10n.tr(texts::noAppointments), l10n.tr(texts::noAppointmentsMessage));
        empty->setObjectName(u"appointments-empty"_s);
        empty->setFixedHeight(320);
        column_->addWidget(empty);
    } else {
        for (const TodayAppointment &a : *list.value()) {
            const bool taken = inTicket.count(a.id) > 0;
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(Space::l);
            auto *time = new AppText(timeText(a.startsAt, l10n), PosType::text(TypeSize::label, 700), &AppColors::ink);
            time->setFixedWidth(96);
            h->addWidget(time);
            auto *middle = new QVBoxLayout;
            middle->setSpacing(Space::xxs);
            middle->addWidget(new AppText(a.client ? a.client->name : l10n.tr(texts::finalConsumer),
                                          PosType::text(TypeSize::body, 700), &AppColors::ink));
            QStringList names;
            for (const AppointmentItem &item : a.items) names << item.name;
            auto *items = new AppText(names.join(u" · "_s), PosType::text(TypeSize::caption, 500), &AppColors::muted);
            items->setMaxLines(2);
            middle->addWidget(items);
            if (a.staffName) {
                auto *staff = new QHBoxLayout;
                staff->setSpacing(Space::xs);
                staff->addWidget(new AppIcon(u"content_cut"_s, 14, &AppColors::muted));
                staff->addWidget(new AppText(*a.staffName, PosType::text(TypeSize::small, 500), &AppColors::muted), 1);
                middle->addLayout(staff);
            }
            h->addLayout(middle, 1);
            auto *right = new QVBoxLayout;
            right->setSpacing(Space::xs);
            auto *total = new AppText(formatMoney(a.totalMinor(), currency), PosType::money(TypeSize::item, 800),
                                      &AppColors::ink);
            total->setAlignment(Qt::AlignRight);
            right->addWidget(total, 0, Qt::AlignRight);
            // Being on the ticket takes precedence over a deposit, so a card shows at most one
            // pill.
            if (taken) {
                auto *pill = new StatusPill(l10n.tr(texts::inTicket), StatusTone::success, u"check"_s);
                pill->setObjectName(u"appointment-in-ticket"_s);
                right->addWidget(pill, 0, Qt::AlignRight);
            } else if (a.hasDeposit()) {
                auto *pill =
                    new StatusPill(l10n.tr(texts::paid).arg(formatMoney(a.paidMinor, currency)), StatusTone::info);
                pill->setObjectName(u"appointment-paid"_s);
                right->addWidget(pill, 0, Qt::AlignRight);
            }
            h->addLayout(right);
            AppCardOptions options;
            // A card already on the ticket gets no tap handler, so it cannot be charged again from
            // here.
            if (!taken) {
                // The handler outlives this call, while a refers into the local list, so it needs
                // its own copy.
                const TodayAppointment appointment = a;
                options.onTap = [this, appointment] { charge_(appointment); };
            }
            auto *card = new AppCard(row, Space::all(Space::l), options);
            card->setObjectName(u"appointment-"_s + a.id);
            column_->addWidget(card);
        }
    }
    column_->addStretch(1);
    // The content may have changed height while the sheet is open. Activating the layout first
    // brings the size hints up to date, and placing the route at its present geometry makes it
    // position the sheet again. Outside a route there is nothing to do.
    if (SheetRoute *route = SheetRoute::of(this)) {
        if (layout()) layout()->activate();
        route->place(route->geometry());
    }
}

void AppointmentsSheet::charge_(const TodayAppointment &appointment) {
    if (charging_) return;  // one appointment at a time: a second tap must not add its lines twice
    // The action captures copies, so charging does not depend on this widget's members.
    const ScreenContext context = context_;
    // The busy callback drives the charging_ guard for as long as the action runs. Only success
    // dismisses the sheet; after a failure it stays open with its cards.
    startAction(this, [context, appointment] { return chargeAppointment(context, appointment); },
                {.busy = [this](bool on) { charging_ = on; }, .onSuccess = [this] { dismissSheet(this); }});
}

}  // namespace ovra
