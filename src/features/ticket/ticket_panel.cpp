/*
 * Draws the current ticket as a panel with a customer header, a staff row, the lines with an undo
 * bar, and the totals with the charge button. State flows one way: TicketPanel::render_ reads the
 * providers and passes plain values to the render method of each part. User input flows back
 * through ticketProvider's notifier, either directly (quantity, removal, undo) or through
 * coroutines that open a sheet, wait for its answer and then write. The parts keep only what they
 * need to avoid needless work, such as the keys of the tiles on screen. Because a write can
 * replace the very tile that caused it, callbacks copy keys and contexts instead of relying on the
 * tile.
 */
#include "features/ticket/ticket_panel.h"

#include "core/models/json.h"
#include "core/money/money.h"
#include "core/state/parked_tickets.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/theme/app_fonts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ticket/missing_staff.h"
#include "core/ticket/staff_assignment.h"
#include "core/ticket/stock_check.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/approval/approval.h"
#include "features/checkout/go_to_charge.h"
#include "features/customers_sheet/customer_sheet.h"
#include "features/staff_pick/staff_picker.h"
#include "features/ticket/ticket_sheets.h"
#include "features/ticket/ticket_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/interaction.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/states.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/key_chips.h"
#include "widgets/kit/pos_photo.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/pos_menu.h"
#include "widgets/overlay/run_action.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include <chrono>

namespace ovra {

using namespace ticket_panel_detail;

namespace {

constexpr int kSide = Space::l;
constexpr int kThumb = 44;          // a line's photo or icon
constexpr int kHeaderIconBox = 40;  // the customer icon's square
constexpr int kHeaderIcon = 22;
constexpr int kTicketRowIcon = 20;  // the staff row's swap icon
constexpr int kStaffLead = 36;      // the professional's avatar
constexpr int kStockIcon = 16;      // beside the stock notice, as high as its text
constexpr double kThumbRadius = 12;
constexpr int kUndoBarHeight = 52;  // the undo button and its padding
// Has to stay at least kUndoBarHeight plus the Space::s gap that placeUndo_ leaves below the bar;
// raise it when either of them grows.
constexpr int kUnderUndoBar = 72;   // room under the last line: the undo bar never covers it
constexpr int kTileMinHeight = 72;
// How long a removed line can be brought back before the undo bar dismisses the removal.
constexpr int kUndoMs = 4000;

// Gives an empty label for a unit that is not listed, so the measure text then carries no unit
// name from here.
QString unitLabelOf(const QString &unit) {
    if (unit == QLatin1String("pound")) return QStringLiteral("lb");
    if (unit == QLatin1String("kilo")) return QStringLiteral("kg");
    if (unit == QLatin1String("liter")) return QStringLiteral("L");
    if (unit == QLatin1String("gallon")) return QStringLiteral("gal");
    return {};
}

// "1.250 kg × RD$50.00" for a weighed line.
QString measureText(const SaleMeasure &measure, const QString &currency) {
    // The unit price is in minor units, and the weight is formatted together with the label of its
    // unit.
    return formatWeight(unitLabelOf(measure.unit), measure.amount) + QStringLiteral(" × ") +
           formatMoney(measure.unitPriceMinor, currency);
}

// The meaning of value depends on the type: a percentage for percent, an amount in minor units
// otherwise. The cast drops a fraction, so a fixed value of 1050.0 is formatted as 1050 minor
// units.
QString discountPillText(const Discount &discount, const QString &currency) {
    if (discount.type == DiscountType::percent) return QStringLiteral("−") + percentText(discount.value) + " %";
    return QStringLiteral("−") + formatMoney(static_cast<std::int64_t>(discount.value), currency);
}

// `items` at the start of a row that may be narrower than they are.
QWidget *hbox(const QList<QWidget *> &items, int spacing) {
    std::vector<LayoutItem> entries(items.begin(), items.end());
    entries.push_back(stretch());
    auto *w = rowWidget(spacing, entries);
    // Ignored makes the layout disregard the row's preferred width, so a long pill or notice
    // cannot push the panel wider.
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return w;
}

}  // namespace

namespace ticket_panel_detail {

// A green wash over the customer block that fades out when a customer is newly assigned.
class CustomerFlash final : public QWidget {
public:
    // Lies on top of the customer card, so it lets the mouse through; otherwise it would swallow
    // the taps meant for the card.
    explicit CustomerFlash(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("customer-flash"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        motion_.setStartValue(0.0);
        motion_.setEndValue(1.0);
        connect(&motion_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        motion_.setCurrentTime(0);
    }
    // Flashes when the id changes to a present one other than the last seen.
    void follow(const std::optional<QString> &customerId) {
        // The first call only records the id, so opening the panel on a ticket that already has a
        // customer does not flash. After that, A to B flashes, B to none does not, and none to B
        // flashes again because the empty value was recorded in between.
        const bool flash = seen_ && customerId && customerId != shownId_;
        seen_ = true;
        shownId_ = customerId;
        if (!flash) return;
        // Stopped first so that a second change during a running flash starts from full strength.
        // If motionDuration gives zero or less, the animation is not started and nothing is
        // painted.
        motion_.stop();
        motion_.setDuration(motionDuration(600));
        if (motion_.duration() <= 0) return;
        motion_.start();
    }
    [[nodiscard]] bool flashing() const { return motion_.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent *) override {
        // The last value change schedules a repaint that comes after the animation has stopped,
        // and this return is what then clears the wash.
        if (!flashing()) return;
        const double t = motion_.currentValue().toDouble();
        // The result is (1 − t) to the fifth power, so the wash fades quickly at first: opacity is
        // 1 at t = 0 and 0.03125 at t = 0.5, which makes the alpha 0.22 and then about 0.007.
        const double opacity = 1 - (1 - std::pow(1 - t, 5));  // 1 − easeOutQuint(t)
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = AppColors::success();
        tint.setAlphaF(0.22 * opacity);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
    }

private:
    QVariantAnimation motion_{this};
    std::optional<QString> shownId_;
    // Tells "no render yet" apart from "rendered without a customer", which shownId_ alone cannot
    // do, being empty in both cases.
    bool seen_ = false;
};

// Declared ahead because the widgets below start these coroutines, while their bodies follow after
// the widgets. Context and line are taken by value so that they live in the coroutine frame across
// the wait.
QCoro::Task<> pickTicketStaff(QWidget *panel, ScreenContext context);
QCoro::Task<> editLine(QWidget *panel, ScreenContext context, TicketLine line);
QCoro::Task<> pickSeller(QWidget *panel, ScreenContext context, TicketLine line);
QCoro::Task<> pickServiceStaff(QWidget *panel, ScreenContext context, TicketLine line);

// ---- Header: customer block and ticket menu ----

class Header final : public QWidget {
public:
    // Builds the widgets once with empty texts; render fills them in, so changes of language and
    // customer need no rebuild.
    Header(TicketPanel *panel) : QWidget(panel), panel_(panel) {
        icon_ = new AppIcon(QStringLiteral("person_outline"), kHeaderIcon, &AppColors::muted);
        icon_->setFixedSize(kHeaderIconBox, kHeaderIconBox);
        name_ = new AppText(QString(), TextRole::itemTitle);
        name_->setObjectName(QStringLiteral("ticket-customer-name"));
        taxId_ = new AppText(QString(), TextRole::small);
        owes_ = new StatusPill(QString(), StatusTone::neutral, QStringLiteral("menu_book"));
        auto *inner = rowWidget(Space::s, {icon_, grow(col(Space::xxs, {name_, taxId_, hbox({owes_}, Space::none)})),
                                           new KeyChip(QStringLiteral("F4"))});
        block_ = new AppCard(inner, QMargins(Space::s, Space::xs, Space::s, Space::xs),
                             AppCardOptions{.onTap = [this] { pickCustomer_(); },
                                            .radius = 16,
                                            .color = &AppColors::paper,
                                            .borderColor = &AppColors::paper});
        block_->setObjectName(QStringLiteral("ticket-customer"));
        block_->setMinimumHeight(ButtonHeight::regular);
        // The flash is a child of the card but in none of its layouts, so nothing sizes it by
        // itself. The event filter copies the card's rectangle onto it at each resize.
        flash_ = new CustomerFlash(block_);
        block_->installEventFilter(this);

        menu_ = new AppButton(QStringLiteral("more_vert"), QString(), kTextButton);
        menu_->setObjectName(QStringLiteral("ticket-menu"));
        menu_->setFixedSize(ButtonHeight::regular, ButtonHeight::regular);
        connect(menu_, &QAbstractButton::clicked, this, [this] { openMenu_(); });
        setLayout(row(Space::s, {grow(block_), aligned(menu_, Qt::AlignTop)},
                      {.margins = QMargins(kSide, Space::m, Space::s, Space::s)}));
    }

    void render(const TicketState &ticket, const QString &currency, const AppLocalizations &l10n) {
        const auto &customer = ticket.customer;
        // A customer with a blank name is shown with the final consumer text, yet still gets the
        // assigned icon and colour below, since those ask only whether a customer is present.
        const bool named = customer && !customer->name.trimmed().isEmpty();
        name_->setText(named ? customer->name : l10n.tr(ticket_texts::finalConsumer));
        icon_->setName(customer ? QStringLiteral("how_to_reg") : QStringLiteral("person_outline"));
        icon_->setColor(customer ? &AppColors::success : &AppColors::muted);
        const bool hasTaxId = customer && customer->taxId && !customer->taxId->isEmpty();
        taxId_->setVisible(hasTaxId);
        if (hasTaxId) taxId_->setText(*customer->taxId);
        const bool owing = customer && customer->credit && customer->credit->balanceMinor > 0;
        // Hides the row around the pill and not just the pill, so that the column keeps no gap for
        // an empty row.
        owes_->parentWidget()->setVisible(owing);
        if (owing) {
            owes_->setLabel(l10n.tr(ticket_texts::owes).arg(formatMoney(customer->credit->balanceMinor, currency)));
            // Any overdue amount changes the tone: a balance of 5000 with 0 overdue stays neutral,
            // with 1 overdue it becomes a warning.
            owes_->setTone(customer->credit->overdueMinor >= 1 ? StatusTone::warning : StatusTone::neutral);
        }
        block_->setToolTip(l10n.tr(ticket_texts::customerTooltip));
        menu_->setActionName(l10n.tr(ticket_texts::ticketOptions));
        // Kept for openMenu_, which runs later on a click and has no ticket at hand.
        hasLines_ = !ticket.isEmpty();
        flash_->follow(customer ? std::optional<QString>(customer->id) : std::nullopt);
        flash_->raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Returns the event to the base filter afterwards, so the card still handles its own
        // resize.
        if (watched == block_ && event->type() == QEvent::Resize) flash_->setGeometry(block_->rect());
        return QWidget::eventFilter(watched, event);
    }

private:
    void pickCustomer_() {
        const ScreenContext context = panel_->context();
        startAction(panel_, [panel = panel_, context] { return pickTicketCustomer(panel, context); });
    }

    void openMenu_() {
        const AppLocalizations &l10n = panel_->context().texts();
        // Built at each opening so that texts and hasLines_ are current. The last value of an
        // entry is hasLines_, except for the coupon, which does not depend on the ticket having
        // lines. The strings in the first place are what onMenu compares with, so both have to
        // change together.
        std::vector<PosMenuItem<QString>> items{
            {QStringLiteral("park"), l10n.tr(ticket_texts::putOnHold), QStringLiteral("pause_circle"),
             QStringLiteral("F6"), false, hasLines_},
            {QStringLiteral("discount"), l10n.tr(ticket_texts::ticketDiscount), QStringLiteral("sell"),
             QStringLiteral("F2"), false, hasLines_},
            {QStringLiteral("coupon"),
             l10n.tr(ticket_texts::coupon),
             QStringLiteral("confirmation_number"),
             {},
             false,
             true},
            {QStringLiteral("clear"),
             l10n.tr(ticket_texts::clearTicket),
             QStringLiteral("cleaning_services"),
             {},
             true,
             hasLines_},
        };
        const ScreenContext context = panel_->context();
        QWidget *panel = panel_;
        // The chosen entry acts only while the panel is still there.
        afterSheet(panel_, showPosMenu<QString>(menu_, items), [panel, context](const std::optional<QString> &chosen) {
            if (chosen)
                startAction(panel, [panel, context, value = *chosen] { return Header::onMenu(panel, context, value); });
        });
    }

public:
    // Static and fed by value, because the coroutine goes on after the click handler has returned
    // and must not depend on the Header. A value that matches no branch ends without doing
    // anything.
    static QCoro::Task<> onMenu(QWidget *panel, ScreenContext context, QString value) {
        if (value == QLatin1String("park")) {
            auto sheet = showParkSheet(panel, context);
            (void)co_await std::move(sheet);
        } else if (value == QLatin1String("discount")) {
            auto sheet = showTicketDiscountSheet(panel, context);
            co_await std::move(sheet);
        } else if (value == QLatin1String("coupon")) {
            auto sheet = showCouponSheet(panel, context);
            co_await std::move(sheet);
        } else if (value == QLatin1String("clear")) {
            const AppLocalizations &l10n = context.texts();
            auto sheet =
                confirmSheet(panel, l10n.tr(ticket_texts::clearTicket), l10n.tr(ticket_texts::keepSelling),
                             QStringLiteral("cleaning_services"), l10n.tr(ticket_texts::clearTitle),
                             ConfirmSheetOptions{.body = l10n.tr(ticket_texts::clearBody), .destructive = true});
            // The ticket is cleared only after a yes; closing or refusing the confirmation leaves
            // it untouched.
            if (co_await std::move(sheet)) context.read(ticketProvider.notifier())->clear();
        }
    }

private:
    TicketPanel *panel_;
    AppIcon *icon_;
    AppText *name_;
    AppText *taxId_;
    StatusPill *owes_;
    AppCard *block_;
    CustomerFlash *flash_;
    AppButton *menu_;
    bool hasLines_ = false;
};

// ---- The ticket's professional ----

class StaffRow final : public QWidget {
public:
    // The row starts without its lead widget, the avatar or the icon; render inserts that at
    // position 0 of row_, which is why the layout is kept as a member.
    StaffRow(TicketPanel *panel) : QWidget(panel), panel_(panel) {
        caps_ = new AppText(QString(), TextRole::caps);
        name_ = new AppText(QString(), TextRole::bodyStrong);
        row_ = row(Space::s, {grow(col(Space::none, {caps_, name_})),
                              new AppIcon(QStringLiteral("swap_horiz"), kTicketRowIcon, &AppColors::muted)});
        auto *inner = new QWidget;
        inner->setLayout(row_);
        card_ = new AppCard(inner, QMargins(Space::s, Space::xs, Space::s, Space::xs),
                            AppCardOptions{.onTap = [this] { pick_(); },
                                           .radius = 14,
                                           .color = &AppColors::paper,
                                           .borderColor = &AppColors::paper});
        card_->setObjectName(QStringLiteral("ticket-staff"));
        setLayout(col(Space::none, {card_}, {.margins = QMargins(kSide, 0, kSide, Space::s)}));
    }

    void render(const TicketState &ticket, bool servicesOn, const StaffDefaults &defaults,
                const AppLocalizations &l10n) {
        // Without services or without anybody who performs them there is nothing to choose, so the
        // row disappears. The early return leaves the old texts in place, which are set again when
        // the row is next shown.
        const bool shown = servicesOn && !defaults.serviceStaff().empty();
        setVisible(shown);
        if (!shown) return;
        const std::optional<Professional> barber = ticketBarber(ticket, defaults);
        // Id and name together decide whether the lead is made again, so a render with the same
        // professional keeps the existing avatar.
        const QString key = barber ? barber->id + barber->name : QString();
        // The test for a null lead_ matters on the first render without a professional: the key is
        // empty and so is shownKey_, and by the key alone the icon would never be created.
        if (key != shownKey_ || !lead_) {
            // Deleting the widget also takes it out of the layout, so the new one can go in at
            // position 0. On the first pass the pointer is null and delete does nothing.
            delete lead_;
            if (barber)
                lead_ = new PersonAvatar(barber->name, kStaffLead, std::nullopt, barber->photoUrl.value_or(QString()));
            else
                lead_ = new IconBox(QStringLiteral("content_cut"), kStaffLead);
            lead_->setFixedSize(kStaffLead, kStaffLead);
            row_->insertWidget(0, lead_);
            shownKey_ = key;
        }
        caps_->setText(l10n.tr(ticket_texts::ticketProfessional).toUpper());
        name_->setText(barber ? barber->name : l10n.tr(ticket_texts::chooseProfessional));
        name_->setColorRole(barber ? &AppColors::ink : &AppColors::muted);
        card_->setAccessibleName(l10n.tr(ticket_texts::ticketProfessional));
    }

private:
    void pick_() {
        const ScreenContext context = panel_->context();
        startAction(panel_, [panel = panel_, context] { return pickTicketStaff(panel, context); });
    }

    TicketPanel *panel_;
    QHBoxLayout *row_;
    QWidget *lead_ = nullptr;
    QString shownKey_;
    AppText *caps_;
    AppText *name_;
    AppCard *card_;
};

// ---- One line ----

struct TileInputs {
    TicketLine line;
    QString currency;
    // Empty when the computed totals hold no entry with this line's key; the tile then works out
    // the amount by itself.
    std::optional<PosLineTotals> totals;
    std::optional<Overstock> overstock;
    bool servicesOn = false;
    StaffDefaults defaults;
    // Set from missingStaffProvider; it makes the staff pill call for attention as long as the
    // line has no staffId.
    bool missingStaff = false;
};

// What a tile shows; it slides left over the red delete background while the tile is swiped.
class TileFace final : public QWidget {
public:
    // The face covers the whole tile and does not handle the mouse, so presses on it travel up to
    // the tile, where taps and swipes are told apart.
    explicit TileFace(QAbstractButton *tile) : QWidget(tile), tile_(tile) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), AppColors::surfaceRaised());
        // Drawn here from the tile's state, because anything the tile painted for itself would lie
        // hidden under the face.
        paintInteraction(p, QRectF(rect()), 0, tile_, tile_->isDown());
    }

private:
    QAbstractButton *tile_;
};

// One ticket line as a button: a tap edits it, a swipe to the left or the Delete key removes it.
// It is built for one fixed set of inputs and has no render method; LinesArea replaces it when
// those inputs change. Texts and the thumbnail let the mouse through to the tile, while the
// stepper, the close button and the staff pill take their own clicks.
class LineTile final : public QAbstractButton {
public:
    LineTile(TicketPanel *panel, const TileInputs &in, const AppLocalizations &l10n) : panel_(panel), in_(in) {
        const TicketLine &line = in.line;
        setObjectName(QStringLiteral("ticket-line-") + line.key);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(line.name);
        setMinimumHeight(kTileMinHeight);
        trackInteraction(this);

        //   [thumb]  name                       amount   [x]
        //            subtitle                 [- 2 +]
        //            staff pill · stock notice · pills (the whole width)
        face_ = new TileFace(this);
        face_->setObjectName(QStringLiteral("dismiss-") + line.key);
        auto *grid = new QGridLayout(face_);
        grid->setContentsMargins(kSide, Space::m, Space::s, Space::m);
        grid->setHorizontalSpacing(Space::m);
        grid->setVerticalSpacing(Space::xs);
        grid->setColumnStretch(1, 1);
        const QString thumbIcon = line.isService() ? QStringLiteral("content_cut")
                                  : line.isFree()  ? QStringLiteral("edit_note")
                                                   : QStringLiteral("shopping_bag");
        QWidget *thumb = nullptr;
        if (line.photoUrl && !line.photoUrl->isEmpty()) {
            // If the photo cannot be shown, the error view puts an icon box of the same size in
            // its place, so the grid does not shift.
            thumb = new PosPhoto(PosPhoto::Options{.url = *line.photoUrl, .errorView = [](QWidget *parent) {
                                                       auto *box = new IconBox(QStringLiteral("shopping_bag"), kThumb,
                                                                               {}, parent);
                                                       box->setFixedSize(kThumb, kThumb);
                                                       return static_cast<QWidget *>(box);
                                                   }});
            QPainterPath round;
            round.addRoundedRect(QRectF(0, 0, kThumb, kThumb), kThumbRadius, kThumbRadius);
            // A mask clips the whole widget, photo and error view alike, to the rounded square.
            thumb->setMask(QRegion(round.toFillPolygon().toPolygon()));
        } else {
            thumb = new IconBox(thumbIcon, kThumb);
        }
        thumb->setFixedSize(kThumb, kThumb);
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Spans both grid rows, so the extras in row 1 start to the right of the thumbnail. Top
        // alignment keeps it from being centred when the name or the extras make the tile taller.
        grid->addWidget(thumb, 0, 0, 2, 1, Qt::AlignTop);

        QVBoxLayout *middle = col(Space::xs, {});
        auto *name = new AppText(line.name, PosType::text(TypeSize::body, 600));
        name->setObjectName(QStringLiteral("ticket-line-name"));
        name->setMaxLines(2);
        // The name wraps within the column it gets, up to two lines, instead of asking for its
        // full width and squeezing the amount.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        middle->addWidget(name);
        QString subtitle;
        // The measure goes first; a variant label is shown only on a line that is not weighed or
        // has no measure. With neither, no subtitle widget is added and the row stays compact.
        if (line.isWeighed() && line.measure)
            subtitle = measureText(*line.measure, in.currency);
        else if (line.variantLabel)
            subtitle = *line.variantLabel;
        if (!subtitle.isEmpty()) {
            auto *sub = new AppText(subtitle, TextRole::small);
            sub->setObjectName(QStringLiteral("ticket-line-subtitle"));
            sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            sub->setAttribute(Qt::WA_TransparentForMouseEvents);
            middle->addWidget(sub);
        }
        middle->addStretch(1);
        grid->addLayout(middle, 0, 1);
        QVBoxLayout *extras = col(Space::xs, {});
        if (QWidget *staff = staffPill_(l10n)) extras->addWidget(hbox({staff}, Space::none));
        // Only for lines counted in pieces. Zero and negative stock share a text: −2 and 0 read as
        // none left, 1 has its own wording, and 5 is put into the plural text.
        if (in.overstock && !line.measure) {
            const std::int64_t n = in.overstock->stock;
            const QString text = n <= 0   ? l10n.tr(ticket_texts::noneLeft)
                                 : n == 1 ? l10n.tr(ticket_texts::oneLeft)
                                          : l10n.tr(ticket_texts::someLeft).arg(n);
            auto *warn = new AppIcon(QStringLiteral("warning_amber"), kStockIcon, &AppColors::warning);
            auto *notice = new AppText(text, PosType::text(TypeSize::small, 600), &AppColors::warning);
            notice->setObjectName(QStringLiteral("ticket-line-stock"));
            notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto *box = hbox({warn, notice}, Space::xs);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            extras->addWidget(box);
        }
        QList<QWidget *> pills;
        if (line.lineDiscount)
            pills << new StatusPill(discountPillText(*line.lineDiscount, in.currency), StatusTone::success,
                                    QStringLiteral("sell"));
        if (line.priceOverrideMinor)
            pills << new StatusPill(l10n.tr(ticket_texts::priceChanged), StatusTone::info, QStringLiteral("edit"));
        if (!pills.isEmpty()) {
            auto *box = hbox(pills, Space::xs);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            extras->addWidget(box);
        }
        // An empty layout would still claim the vertical spacing of a grid row. It has no parent
        // yet at this point, so it has to be deleted by hand.
        if (extras->count() > 0)
            grid->addLayout(extras, 1, 1, 1, 3);
        else
            delete extras;

        QVBoxLayout *right = col(Space::xs, {});
        // The computed total wins because it is the figure the totals block is based on. The
        // fallback is unit price times quantity in minor units, for example 5000 × 3 = 15000,
        // without anything that only the totals calculation adds or takes off.
        const std::int64_t amount =
            in.totals ? in.totals->lineTotalMinor : effectiveUnitPrice(line, line.priceOverrideMinor) * line.quantity;
        auto *money = new AppText(formatMoney(amount, in.currency), PosType::money(TypeSize::item, 700));
        money->setObjectName(QStringLiteral("ticket-line-amount"));
        money->setAlignment(Qt::AlignRight);
        money->setAttribute(Qt::WA_TransparentForMouseEvents);
        right->addWidget(money, 0, Qt::AlignRight);
        // A measured line has no stepper, since its quantity is not counted in single steps; its
        // amount is changed through the line editor.
        if (!line.measure) {
            auto *stepper = new Stepper2;
            stepper->setObjectName(QStringLiteral("ticket-line-stepper"));
            stepper->setMin(0);
            // The quantity has 64 bits but the stepper takes an int, so it is capped first:
            // 3,000,000,000 shows as 2,147,483,647 instead of wrapping to a negative number.
            stepper->setValue(static_cast<int>(std::min<std::int64_t>(line.quantity, INT32_MAX)));
            const QString key = line.key;
            const ScreenContext context = panel->context();
            // The stepper only asks for a change; the new quantity goes to the ticket and returns
            // with the next render. The handler uses its own copies of context and key, since that
            // render may replace this tile.
            connect(stepper, &Stepper2::changeRequested, this,
                    [context, key](int value) { context.read(ticketProvider.notifier())->setQuantity(key, value); });
            right->addWidget(stepper, 0, Qt::AlignRight);
        }
        grid->addLayout(right, 0, 2);

        auto *remove = new AppButton(
            QStringLiteral("close"), QString(),
            kTextButton.withForeground(&AppColors::muted).withSquare(ButtonHeight::small).withPadding(Space::s));
        remove->setObjectName(QStringLiteral("ticket-line-remove"));
        remove->setActionName(l10n.tr(ticket_texts::removeLine), l10n.tr(ticket_texts::deleteKey));
        {
            const QString key = line.key;
            const ScreenContext context = panel->context();
            connect(remove, &QAbstractButton::clicked, this,
                    [context, key] { context.read(ticketProvider.notifier())->remove(key); });
        }
        grid->addWidget(remove, 0, 3, Qt::AlignTop);

        // Ends in the line editor. The signal comes only from a true tap or key press, because
        // mouseReleaseEvent holds back the click after a drag.
        connect(this, &QAbstractButton::clicked, this, [this] { edit_(); });
    }

    // The tile has no layout of its own: its face is placed by hand so that it can slide. All size
    // questions are therefore passed on to the face and its grid.
    [[nodiscard]] QSize sizeHint() const override { return face_->sizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return face_->minimumSizeHint(); }
    [[nodiscard]] bool hasHeightForWidth() const override { return face_->layout()->hasHeightForWidth(); }
    [[nodiscard]] int heightForWidth(int width) const override {
        // Keeps short lines at the minimum while long ones grow: a grid height of 60 gives 72, and
        // 95 stays 95.
        return std::max(kTileMinHeight, face_->layout()->totalHeightForWidth(width));
    }

protected:
    // Under the face: the delete background, seen as the face slides left.
    void paintEvent(QPaintEvent *) override {
        if (swipe_ <= 0) return;
        QPainter p(this);
        p.fillRect(rect(), AppColors::danger());
        // The icon's box is 40 wide and starts 56 from the right edge, which leaves 16 free: in a
        // tile 360 wide it runs from 304 to 344. It comes into view as the face moves left.
        paintIcon(p, QRectF(width() - 56, 0, 40, height()), QStringLiteral("delete_outline"), AppColors::onAccent(),
                  24);
    }
    void resizeEvent(QResizeEvent *) override { placeFace_(); }
    void keyPressEvent(QKeyEvent *event) override {
        // Handled without the base class, and it returns at once because the removal can take this
        // tile off the list.
        if (event->key() == Qt::Key_Delete) {
            remove_();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    // A drag from the end edge towards the start edge swipes the line away; only that direction moves it.
    void mousePressEvent(QMouseEvent *event) override {
        // Both flags are reset at each press, so a drag that ended earlier cannot suppress the
        // next tap.
        pressX_ = event->position().x();
        swiping_ = false;
        moved_ = false;
        QAbstractButton::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        // Positive when the pointer has moved left. Pressed at 200 and moved to 185 gives 15, more
        // than the slop, and the swipe begins; moved to 230 gives −30, which only marks the
        // gesture as no tap.
        const double dx = pressX_ - event->position().x();
        if (std::abs(dx) > kSwipeSlop) moved_ = true;  // a drag either way is no tap
        // Once begun, the swipe lasts until release even if the pointer comes back, so the face
        // can follow it home without the gesture turning into a tap.
        if (!swiping_ && dx > kSwipeSlop) swiping_ = true;
        if (!swiping_) {
            QAbstractButton::mouseMoveEvent(event);
            return;
        }
        // Clamped so that the face never moves right of its place nor further than its own width.
        swipe_ = std::clamp(static_cast<int>(dx), 0, width());
        placeFace_();
        update();
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (!swiping_ && !moved_) {
            QAbstractButton::mouseReleaseEvent(event);
            return;
        }
        // The base release is skipped, since it would emit clicked and open the editor; the
        // pressed look therefore has to be cleared by hand.
        swiping_ = false;
        setDown(false);
        // More than 40 percent of the width is needed: at 360 the limit is 144, so 150 removes the
        // line and 144 springs back. A drag to the right never raises swipe_ and so removes
        // nothing.
        const bool dismissed = swipe_ > width() * 0.4;
        swipe_ = 0;
        placeFace_();
        update();
        // Comes last, after the tile's state is settled, because the removal may make LinesArea
        // drop this tile.
        if (dismissed) remove_();
    }

private:
    QWidget *staffPill_(const AppLocalizations &l10n) {
        const TicketLine &line = in_.line;
        // No pill when services are off, when the staff defaults are not enabled, or for a free
        // line. The caller adds nothing to the extras in that case.
        if (!in_.servicesOn || !in_.defaults.enabled() || line.isFree()) return nullptr;
        StaffLinePill *pill = nullptr;
        if (line.isProduct()) {
            const QString label =
                line.staffName ? l10n.tr(ticket_texts::soldBy).arg(*line.staffName) : l10n.tr(ticket_texts::noSeller);
            pill = new StaffLinePill(QStringLiteral("storefront"), label, false);
            pill->setObjectName(QStringLiteral("line-seller-") + line.key);
            connect(pill, &QAbstractButton::clicked, this, [this] { pickSeller_(); });
        } else {
            // Both conditions are needed: the line was reported as missing its staff and still has
            // none. Once a professional is set, the pill stops calling for attention even if the
            // key is still in the set.
            const bool attention = in_.missingStaff && !line.staffId;
            pill = new StaffLinePill(QStringLiteral("content_cut"),
                                     line.staffName.value_or(l10n.tr(ticket_texts::whoDidIt)), attention);
            pill->setObjectName(QStringLiteral("line-staff-") + line.key);
            connect(pill, &QAbstractButton::clicked, this, [this] { pickServiceStaff_(); });
        }
        return pill;
    }

    void edit_() {
        const ScreenContext context = panel_->context();
        // Copied before the action starts, so the sheet works on the line as it was when tapped,
        // whatever happens to the tile meanwhile. The same holds for the two pickers below.
        const TicketLine line = in_.line;
        startAction(panel_, [panel = panel_, context, line] { return editLine(panel, context, line); });
    }

    void pickSeller_() {
        const ScreenContext context = panel_->context();
        const TicketLine line = in_.line;
        startAction(panel_, [panel = panel_, context, line] { return pickSeller(panel, context, line); });
    }

    void pickServiceStaff_() {
        const ScreenContext context = panel_->context();
        const TicketLine line = in_.line;
        startAction(panel_, [panel = panel_, context, line] { return pickServiceStaff(panel, context, line); });
    }

    // Keeps the full size and shifts only the left edge, so the content slides without being laid
    // out again. Used on resize as well, so that a resize during a swipe keeps the offset.
    void placeFace_() { face_->setGeometry(-swipe_, 0, width(), height()); }
    void remove_() { panel_->context().read(ticketProvider.notifier())->remove(in_.line.key); }

    // Movement up to this many pixels still counts as a tap, so a slightly unsteady press opens
    // the editor.
    static constexpr int kSwipeSlop = 12;
    TicketPanel *panel_;
    TileInputs in_;
    TileFace *face_ = nullptr;
    double pressX_ = 0;
    bool swiping_ = false;
    bool moved_ = false;
    int swipe_ = 0;
};

// ---- The lines, the empty state and the undo bar ----

class UndoBar final : public QWidget {
public:
    // Only the look and the two widgets; LinesArea fills in the texts, decides when the bar shows
    // and runs its timer.
    explicit UndoBar(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ticket-undo"));
        text_ = new AppText(QString(), PosType::text(TypeSize::label, 500), &AppColors::white);
        undo_ =
            new AppButton(QString(), kTextButton.withForeground(&AppColors::brand).withHeight(ButtonHeight::compact));
        undo_->setObjectName(QStringLiteral("ticket-undo-button"));
        setLayout(
            row(Space::s, {grow(text_), undo_}, {.margins = QMargins(Space::l, Space::xs, Space::xs, Space::xs)}));
        setFixedHeight(kUndoBarHeight);
    }
    AppText *text_;
    AppButton *undo_;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::dock());
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

// Holds the empty state and the scrolling list in a stack, with the undo bar floating above both.
// Tiles are kept between renders as far as possible, so that an edit further down does not disturb
// focus or a gesture in the tiles above it.
class LinesArea final : public QWidget {
public:
    LinesArea(TicketPanel *panel) : QWidget(panel), panel_(panel) {
        stack_ = new QStackedLayout(this);
        empty_ = new EmptyState(QStringLiteral("receipt_long"), QString(), QString());
        stack_->addWidget(empty_);
        scroll_ = new QScrollArea;
        scroll_->setObjectName(QStringLiteral("ticket-lines"));
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setAutoFillBackground(false);
        scroll_->viewport()->setAutoFillBackground(false);
        QPalette clear = scroll_->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        scroll_->setPalette(clear);
        scroll_->viewport()->setPalette(clear);
        applyKitScrollBars(scroll_);
        list_ = new QWidget;
        list_->setAutoFillBackground(false);
        // The bottom margin scrolls with the tiles, so the last line can be moved clear of the
        // undo bar.
        column_ = col(Space::none, {}, {.margins = QMargins(0, 0, 0, kUnderUndoBar)});
        list_->setLayout(column_);
        // Pushes a short list to the top. It must remain the last item of the column, because
        // render takes the last item to be this stretch.
        column_->addStretch(1);
        scroll_->setWidget(list_);
        stack_->addWidget(scroll_);
        // A child of the area but not a page of the stack, so it stays visible over either page,
        // also when the removed line was the only one. Its place is set by placeUndo_.
        undo_ = new UndoBar(this);
        undo_->hide();
        connect(undo_->undo_, &QAbstractButton::clicked, this,
                [this] { panel_->context().read(ticketProvider.notifier())->undoRemove(); });
    }

    void render(const std::vector<TileInputs> &tiles, const std::optional<RemovedLine> &removed,
                const AppLocalizations &l10n) {
        empty_->titleText()->setText(l10n.tr(ticket_texts::emptyTitle));
        empty_->messageText()->setText(l10n.tr(ticket_texts::emptyMessage));
        stack_->setCurrentWidget(tiles.empty() ? static_cast<QWidget *>(empty_) : scroll_);
        // Tiles are made again only when what they show changed: the leading tiles that still show the same
        // stay, the ones from the first change on are made again (all of them when the language changed).
        std::vector<QString> key;
        for (const auto &t : tiles) key.push_back(tileKey(t));
        // One translated word stands for the language: when it reads differently, every tile has
        // to be made again, although the keys hold no texts from the translations.
        const QString language = l10n.tr(ticket_texts::total);
        if (key != shown_ || language != shownLanguage_) {
            // The length of the common start of the old and the new list. With A, B, C on screen
            // and A, C wanted, keep is 1: the tiles of B and C go and C is built anew at its new
            // place.
            std::size_t keep = 0;
            if (language == shownLanguage_)
                while (keep < key.size() && keep < shown_.size() && key[keep] == shown_[keep]) ++keep;
            for (std::size_t i = keep; i < shownTiles_.size(); ++i) {
                for (QWidget *gone : {shownTiles_[i].hairline, shownTiles_[i].tile}) {
                    if (!gone) continue;
                    column_->removeWidget(gone);
                    // Taking away the parent hides the widget at once, while its deletion waits
                    // for the event loop.
                    gone->setParent(nullptr);
                    gone->deleteLater();  // a tile may be the one whose button asked for this change
                }
            }
            shownTiles_.resize(keep);
            // All tiles from keep on are out of the column by now, so the last item is surely the
            // stretch. takeAt hands over ownership, hence the delete.
            delete column_->takeAt(column_->count() - 1);  // the stretch, added again under the new tiles
            for (std::size_t i = keep; i < tiles.size(); ++i) {
                ShownTile shown;
                // The separator belongs to the tile below it, so removing a tile takes its line
                // along and the first tile has none.
                if (i > 0) {
                    shown.hairline = new Hairline;
                    column_->addWidget(shown.hairline);
                }
                shown.tile = new LineTile(panel_, tiles[i], l10n);
                column_->addWidget(shown.tile);
                shownTiles_.push_back(shown);
            }
            column_->addStretch(1);
            // Shown now, as the lines they stand for are, not once the layout gets to it.
            for (std::size_t i = keep; i < shownTiles_.size(); ++i) {
                if (shownTiles_[i].hairline) shownTiles_[i].hairline->show();
                shownTiles_[i].tile->show();
            }
            // Stored only after the column matches the new keys; key is moved from here and not
            // used again.
            shown_ = std::move(key);
            shownLanguage_ = language;
        }
        // Runs even when no tile changed, since a removal can come and go without a difference in
        // the lines.
        renderUndo_(removed, l10n);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        placeUndo_();
    }

private:
    // Describes what a tile shows as one string. Anything new that LineTile draws from its inputs
    // has to be added here too; otherwise a change in it leaves the old tile on screen.
    static QString tileKey(const TileInputs &t) {
        QString out = QString::fromStdString(t.line.toJson().dump());
        out += t.currency;
        if (t.totals) out += QString::number(t.totals->lineTotalMinor);
        if (t.overstock) out += QStringLiteral("|s") + QString::number(t.overstock->stock);
        out += t.servicesOn ? QStringLiteral("|on") : QStringLiteral("|off");
        out += QString::number(t.defaults.staff.size());
        out += t.missingStaff ? QStringLiteral("|m") : QString();
        return out;
    }

    void renderUndo_(const std::optional<RemovedLine> &removed, const AppLocalizations &l10n) {
        // Covers undo, dismissal and any other way the removal goes away. Clearing the key lets a
        // later removal of the same line start its time afresh.
        if (!removed) {
            undo_->hide();
            timer_.cancel();
            undoKey_.clear();
            return;
        }
        undo_->text_->setText(l10n.tr(ticket_texts::removed).arg(removed->line.name));
        undo_->undo_->setText(l10n.tr(ticket_texts::undo));
        placeUndo_();
        undo_->show();
        undo_->raise();
        // Renders for other reasons come here with the same key and leave the timer running: a
        // change one second after the removal does not push back its end at 4000 ms.
        if (undoKey_ != removed->line.key) {  // a new removal starts the time again
            undoKey_ = removed->line.key;
            const ScreenContext context = panel_->context();
            timer_ = context.clock().singleShot(std::chrono::milliseconds(kUndoMs), this, [this, context] {
                // The bar is not hidden directly: dismissing changes the ticket, and the render
                // that follows hides it.
                if (undo_->isVisible()) context.read(ticketProvider.notifier())->dismissUndo();
            });
        }
    }

    // Needed on each resize and before each show, since no layout looks after the bar: it keeps
    // Space::m at both sides and Space::s below.
    void placeUndo_() {
        undo_->setGeometry(Space::m, height() - Space::s - undo_->height(), width() - 2 * Space::m, undo_->height());
    }

    TicketPanel *panel_;
    QStackedLayout *stack_;
    EmptyState *empty_;
    QScrollArea *scroll_;
    QWidget *list_;
    QVBoxLayout *column_;
    UndoBar *undo_;
    struct ShownTile {
        QWidget *hairline = nullptr;  // the line above the tile, on every tile but the first
        QWidget *tile = nullptr;
    };
    // Runs parallel to shown_: after a render both have one entry per line in the same order,
    // which lets render use keep as an index into either.
    std::vector<ShownTile> shownTiles_;
    std::vector<QString> shown_;
    QString shownLanguage_;
    QString undoKey_;
    TimerHandle timer_;
};

// ---- Totals and Charge ----

class Totals final : public QWidget {
public:
    // The three rows appear in the order in which they are added here. The panel serves as parent
    // and as context of the click connection and is not stored.
    Totals(TicketPanel *panel) : QWidget(panel) {
        rows_ = new QWidget;
        auto *rowsColumn = col(Space::xs, {}, {.margins = QMargins(0, 0, 0, Space::xs)});
        rows_->setLayout(rowsColumn);
        subtotal_ = addRow_(rowsColumn);
        discounts_ = addRow_(rowsColumn);
        tax_ = addRow_(rowsColumn);
        totalLabel_ = new AppText(QString(), TextRole::sectionTitle);
        total_ = new AppText(QString(), PosType::money(TypeSize::total, 800), &AppColors::ink);
        total_->setObjectName(QStringLiteral("ticket-total"));
        // A large total becomes smaller to fit beside its label instead of being cut off.
        total_->setFit(TextFit::shrink);
        total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        error_ = new AppText(QString(), PosType::text(TypeSize::caption, 600), &AppColors::danger);
        error_->setObjectName(QStringLiteral("ticket-totals-error"));
        error_->setMaxLines(2);
        charge_ = new AppButton(QString(), kFilledButton);
        charge_->setObjectName(QStringLiteral("ticket-charge"));
        charge_->setFixedHeight(ButtonHeight::primary);
        // The key chip sits in a layout inside the button, pushed to the end by the stretch, and
        // leaves the button's own text as it is.
        charge_->setLayout(row(Space::none, {stretch(), new KeyChip(QStringLiteral("F9"), kKeyChipOnAccent)},
                               {.margins = QMargins(0, 0, Space::xl, 0)}));
        connect(charge_, &QAbstractButton::clicked, panel, [this] {
            if (onCharge) onCharge();
        });
        setLayout(col(Space::xs, {rows_, row(Space::s, {totalLabel_, grow(total_)}), error_, charge_},
                      {.margins = QMargins(kSide, Space::s, kSide, kSide)}));
    }

    struct Row {
        AppText *label;
        AppText *value;
        QWidget *box;
    };

    void render(const TicketState &ticket, const TicketTotals &totals, const std::optional<PosContext> &session,
                const QString &currency, const AppLocalizations &l10n, bool wide) {
        const bool hasLines = !ticket.isEmpty();
        const PosTotals &t = totals.totals;
        rows_->setVisible(hasLines);
        setRow_(subtotal_, l10n.tr(ticket_texts::subtotal), formatMoney(t.subtotalMinor, currency));
        // Discounts on lines and on the whole ticket share one row: 500 and 1000 show as 1500 with
        // a minus sign. At zero the row is hidden, though its texts are still set.
        const std::int64_t off = t.lineDiscountsMinor + t.ticketDiscountMinor;
        discounts_.box->setVisible(off > 0);
        setRow_(discounts_, l10n.tr(ticket_texts::discounts), QStringLiteral("−") + formatMoney(off, currency));
        discounts_.value->setColorRole(&AppColors::success);
        // The tax row follows the rate of the business and not the amount, so it also shows when
        // the tax on this ticket is zero; without a session it is hidden.
        const bool taxed = session && session->bootstrap.business.itbisRate > 0;
        tax_.box->setVisible(taxed);
        setRow_(tax_, l10n.tr(ticket_texts::itbis), formatMoney(t.taxMinor, currency));
        totalLabel_->setText(l10n.tr(ticket_texts::total));
        total_->setStyle(PosType::money(wide ? TypeSize::pageTitle : TypeSize::total, 800));
        total_->setText(formatMoney(t.totalMinor, currency));
        error_->setVisible(totals.error.has_value());
        error_->setText(l10n.tr(ticket_texts::totalsError));
        charge_->setText(l10n.tr(ticket_texts::charge).arg(formatMoney(t.totalMinor, currency)));
        charge_->setToolTip(l10n.tr(ticket_texts::chargeTooltip));
        // Charging needs at least one line and totals without an error. During an error the
        // amounts stay on display with the message, but the button is off.
        charge_->setEnabled(hasLines && !totals.error);
    }

    // Set by TicketPanel; an empty function is allowed and makes the button do nothing.
    std::function<void()> onCharge;

private:
    // The returned pointers let render change the texts and hide the whole box; the widgets belong
    // to the column's widget.
    Row addRow_(QVBoxLayout *column) {
        auto *label = new AppText(QString(), TextRole::secondary);
        auto *value = new AppText(QString(), PosType::money(TypeSize::body, 600), &AppColors::ink);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *box = rowWidget(Space::s, {label, grow(value)});
        column->addWidget(box);
        return Row{label, value, box};
    }
    static void setRow_(Row &row, const QString &label, const QString &value) {
        row.label->setText(label);
        row.value->setText(value);
    }

    QWidget *rows_;
    Row subtotal_;
    Row discounts_;
    Row tax_;
    AppText *totalLabel_;
    AppText *total_;
    AppText *error_;
    AppButton *charge_;
};

QCoro::Task<> pickTicketStaff(QWidget *panel, ScreenContext context) {
    const auto ticket = context.read(ticketProvider.notifier());
    const StaffDefaults defaults = context.read(staffDefaultsProvider);
    const AppLocalizations &l10n = context.texts();
    // Taken from the live ticket so that the picker opens with the present choice marked, or with
    // none.
    const std::optional<Professional> current = ticketBarber(ticket->state(), defaults);
    auto picker =
        showStaffPicker(panel, context, defaults.serviceStaff(),
                        StaffPickerOptions{.title = l10n.tr(ticket_texts::whoServesTitle),
                                           .subtitle = l10n.tr(ticket_texts::whoServesSubtitle),
                                           .selectedId = current ? std::optional<QString>(current->id) : std::nullopt});
    const std::optional<StaffPick> pick = co_await std::move(picker);
    // Closing the picker and a pick without a person both leave the ticket as it was.
    if (!pick || !pick->professional) co_return;
    ticket->setTicketStaff(pick->professional);
}

QCoro::Task<> editLine(QWidget *panel, ScreenContext context, TicketLine line) {
    auto editor = showLineEditor(panel, context, line);
    const std::optional<LineEdit> edit = co_await std::move(editor);
    if (!edit) co_return;
    // The edit is applied by key to the ticket as it is now, not to the copy of the line that the
    // editor was opened with.
    applyLineEdit(*context.read(ticketProvider.notifier()), line.key, *edit);
}

namespace {
// The picked seller onto the line, after a supervisor's yes when the cashier takes a line that was another's.
QCoro::Task<> assignSeller(QWidget *panel, ScreenContext context, TicketLine line, StaffPick pick) {
    const AppLocalizations &l10n = context.texts();
    const StaffDefaults defaults = context.read(staffDefaultsProvider);
    const auto ticket = context.read(ticketProvider.notifier());
    const std::optional<Professional> before = defaultSeller(ticket->state(), defaults);
    const std::optional<PosContext> session = context.read(posContextProvider.notifier())->current();
    // Without a session nobody counts as owner, so the approval check is made.
    const bool owner = session && session->isOwner;
    if (!owner && needsSelfAssignApproval(ticket->state(), defaults, pick.professional)) {
        const QString was = before ? before->name : l10n.tr(ticket_texts::nobody);
        Json extra = Json::object();
        // The request carries the sale's id, so ensureSaleId is called before asking rather than
        // at the time of charging.
        extra["client_sale_id"] = ticket->ensureSaleId().toStdString();
        auto asking = requestSupervisorApproval(
            panel, context,
            ApprovalRequest{.action = ApprovalAction::staffSelfAssign,
                            .info = ApprovalContext{.action = ApprovalAction::staffSelfAssign,
                                                    .detail = l10n.tr(ticket_texts::belongedTo).arg(line.name, was),
                                                    .currencyCode = QStringLiteral("DOP")},
                            .extra = extra});
        const std::optional<Approval> approval = co_await std::move(asking);
        // A refused or closed request ends here, before anything on the line has changed.
        if (!approval) co_return;
        // The approval is stored with the ticket before the seller is set, so the ticket does not
        // hold the new seller without it.
        ticket->rememberApproval(QStringLiteral("pos.staff.self_assign"), *approval);
    }
    // The professional may be empty here, because the seller picker is opened with allowNone.
    ticket->setLineStaff(line.key, pick.professional);
}
}  // namespace

QCoro::Task<> pickSeller(QWidget *panel, ScreenContext context, TicketLine line) {
    const AppLocalizations &l10n = context.texts();
    const StaffDefaults defaults = context.read(staffDefaultsProvider);
    // Offers all of the staff and not only those who perform services, since anyone may have sold
    // a product.
    auto picker = showStaffPicker(panel, context, defaults.staff,
                                  StaffPickerOptions{.title = l10n.tr(ticket_texts::whoSoldTitle),
                                                     .subtitle = l10n.tr(ticket_texts::whoSoldSubtitle),
                                                     .icon = QStringLiteral("storefront"),
                                                     .selectedId = line.staffId,
                                                     .allowNone = true});
    // The pick is assigned only while the panel is still there.
    afterSheet(panel, std::move(picker), [panel, context, line](const std::optional<StaffPick> &pick) {
        // No value means that the picker was closed; a pick without a person is a choice of its
        // own and goes on to assignSeller.
        if (pick)
            startAction(panel,
                        [panel, context, line, chosen = *pick] { return assignSeller(panel, context, line, chosen); });
    });
    // Nothing is awaited here, so this statement is what makes the function a coroutine. It
    // finishes as soon as the picker is set up, and the assignment runs later as an action of its
    // own.
    co_return;
}

// Lets the user choose who performed a service, with those listed for the service put first. The
// others stay available, so the order is a help and not a restriction.
QCoro::Task<> pickServiceStaff(QWidget *panel, ScreenContext context, TicketLine line) {
    const AppLocalizations &l10n = context.texts();
    const StaffDefaults defaults = context.read(staffDefaultsProvider);
    std::vector<Professional> candidates = defaults.serviceStaff();
    const auto catalog = context.read(servicesCatalogProvider);
    // If the catalog has no value yet or the line names no service, the candidates simply keep
    // their usual order.
    if (catalog.value() && line.serviceId) {
        if (const auto service = catalog.value()->serviceById(*line.serviceId)) {
            std::vector<Professional> first;
            std::vector<Professional> rest;
            for (const Professional &pro : candidates) {
                const auto &ids = service->staffIds;
                (std::find(ids.begin(), ids.end(), pro.id) != ids.end() ? first : rest).push_back(pro);
            }
            // Within both groups the original order holds: candidates A, B, C with only C listed
            // become C, A, B. A service that lists nobody changes nothing.
            if (!service->staffIds.empty()) {
                first.insert(first.end(), rest.begin(), rest.end());
                candidates = std::move(first);
            }
        }
    }
    auto picker = showStaffPicker(panel, context, candidates,
                                  StaffPickerOptions{.title = l10n.tr(ticket_texts::whoDidTitle).arg(line.name),
                                                     .subtitle = l10n.tr(ticket_texts::whoDidSubtitle),
                                                     .selectedId = line.staffId});
    const std::optional<StaffPick> pick = co_await std::move(picker);
    if (!pick || !pick->professional) co_return;
    context.read(ticketProvider.notifier())->setLineStaff(line.key, pick->professional);
    // Works on a copy and sets it back as a whole, so the change goes through the provider that
    // the panel watches. Erasing a key that is not in the set does no harm.
    std::set<QString> missing = context.read(missingStaffProvider);
    missing.erase(line.key);
    context.scope().set(missingStaffProvider, missing);
}

}  // namespace ticket_panel_detail

// Creates the four parts first and starts the watcher last, because render_ uses all of them. Only
// the lines get a stretch factor, so they take the spare height while header and totals keep
// theirs.
TicketPanel::TicketPanel(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("ticket-panel"));
    QVBoxLayout *column = col(Space::none, {});
    setLayout(column);
    header_ = new Header(this);
    staff_ = new StaffRow(this);
    lines_ = new LinesArea(this);
    totals_ = new Totals(this);
    column->addWidget(header_);
    column->addWidget(staff_);
    column->addWidget(new Hairline);
    column->addWidget(lines_, 1);
    column->addWidget(new Hairline);
    column->addWidget(totals_);
    // onCharge_ is looked up at the click, not here, so setOnCharge may be called at any time
    // after construction. With none set, the panel goes to the charge step itself.
    totals_->onCharge = [this] {
        if (onCharge_)
            onCharge_();
        else
            startAction(this, [screen = this, context = context_] { return goToCharge(screen, context); });
    };

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // These are the providers that render_ reads; a new one read there needs its own watch here,
    // or the panel will not follow its changes.
    screen_->watch(ticketProvider);
    screen_->watch(ticketTotalsProvider);
    screen_->watch(posContextProvider);
    screen_->watch(servicesOnProvider);
    screen_->watch(staffDefaultsProvider);
    screen_->watch(overstockProvider);
    screen_->watch(missingStaffProvider);
    screen_->start();
}

void TicketPanel::setOnCharge(std::function<void()> onCharge) {
    onCharge_ = std::move(onCharge);
}

void TicketPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::surfaceRaised());
}

// Reads all state anew and renders every part, whichever provider changed. That stays cheap
// because LinesArea and StaffRow compare keys before they make widgets again.
void TicketPanel::render_() {
    const AppLocalizations &l10n = context_.texts();
    const TicketState ticket = context_.read(ticketProvider);
    const TicketTotals totals = context_.read(ticketTotalsProvider);
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const QString currency = currencyOf(session);
    const bool servicesOn = context_.read(servicesOnProvider);
    const StaffDefaults defaults = context_.read(staffDefaultsProvider);
    const std::vector<Overstock> overstock = context_.read(overstockProvider);
    const std::set<QString> missing = context_.read(missingStaffProvider);

    header_->render(ticket, currency, l10n);
    staff_->render(ticket, servicesOn, defaults, l10n);

    std::vector<TileInputs> tiles;
    tiles.reserve(ticket.lines.size());
    for (const TicketLine &line : ticket.lines) {
        TileInputs in{.line = line, .currency = currency, .servicesOn = servicesOn, .defaults = defaults};
        // Totals are matched by key and not by position, so the two lists need not have the same
        // order or length; a line without a match keeps its totals empty.
        for (const PosLineTotals &lt : totals.totals.lines)
            if (lt.key == line.key) {
                in.totals = lt;
                break;
            }
        if (line.productId)
            for (const Overstock &o : overstock)
                if (o.productId == *line.productId && o.variantId == line.variantId) {
                    in.overstock = o;
                    break;
                }
        in.missingStaff = missing.count(line.key) > 0;
        tiles.push_back(std::move(in));
    }
    lines_->render(tiles, ticket.removed, l10n);
    // From a window width of 900 on, the total uses the larger style; the window's width decides,
    // not the panel's.
    totals_->render(ticket, totals, session, currency, l10n, window() && window()->width() >= 900);
}

}  // namespace ovra
