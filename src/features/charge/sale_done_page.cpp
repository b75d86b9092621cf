#include "features/charge/sale_done_page.h"

#include "core/async/detach.h"
#include "core/money/denominations.h"
#include "core/money/money.h"
#include "core/money/pos_totals.h"
#include "core/router/router_nav.h"
#include "core/state/auth_cells.h"
#include "core/state/session_context.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/theme_state.h"
#include "core/theme/type_scale.h"
#include "features/charge/charge_seams.h"
#include "features/charge/charge_texts.h"
#include "widgets/kit/receipt_entrance.h"
#include "widgets/kit/wrap_row.h"
#include "features/sale_actions/reprint.h"
#include "features/sale_actions/whatsapp.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/banknotes.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/navigation/root_navigator.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QLocale>
#include <QVariantAnimation>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = charge_texts;

std::int64_t changeToShow(const SaleOutcome &outcome) {
    return outcome.changeMinor >= 1 ? outcome.changeMinor : outcome.sale.changeMinor;
}

std::int64_t creditPartOf(const Sale &sale) {
    if (sale.credit && sale.credit->amountMinor >= 1) return sale.credit->amountMinor;
    std::int64_t sum = 0;
    for (const SalePayment &p : sale.payments)
        if (p.method == PayMethod::credit && !p.isDeposit) sum += p.amountMinor;
    return sum;
}

// The small ring on "New sale": the part of the countdown still to run.
//
//        start (12 o'clock)
//          .-=-.            the arc runs counter-clockwise from the top for the part left, over the faint
//       .-'     '-.         track of the whole ring; both are drawn over a picture of the button under the ring
//      |  arc  track|       (the ring paints all of its square: a step repaints the ring alone)
//       '-.     .-'
//          '-=-'
class CountdownButtonRing final : public QWidget {
public:
    static constexpr int kRingSide = 26;  // fits the button's right padding
    static constexpr double kStroke = 3;
    // A step of the count moves the arc's end by one and a half device pixels: about five steps a second over ten
    // seconds on a plain screen, and each is a wake of the register and a paint.
    static constexpr double kStepPx = 1.5;
    CountdownButtonRing() {
        setObjectName(QStringLiteral("done-countdown-ring"));
        setFixedSize(kRingSide, kRingSide);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // How many steps the ring takes over a whole count: its arc's end moves by kStepPx device pixels a step.
    [[nodiscard]] double steps() const {
        return std::numbers::pi * (kRingSide - kStroke) * devicePixelRatioF() / kStepPx;
    }
    void setLeft(double left) {
        left = std::clamp(left, 0.0, 1.0);
        if (left == left_) return;  // the count waiting at its start draws nothing new
        left_ = left;
        // The ring is drawn again once the arc's end reaches its next step, and at either end of the count; at once,
        // as the wake that moved it is the ring's alone (a later paint would take one more turn of the event loop).
        if (stepOf_(left_) == stepOf_(shownLeft_) && left_ != 0 && left_ != 1) return;
        shownLeft_ = left_;
        repaint();
    }

protected:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::ParentAboutToChange && parentWidget()) parentWidget()->removeEventFilter(this);
        if (event->type() == QEvent::ParentChange && parentWidget()) parentWidget()->installEventFilter(this);
        return QWidget::event(event);
    }
    // The button painted itself anew (a hover, a press, a theme): the picture under the ring is taken again at the
    // ring's next paint, which follows in the same pass.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parentWidget() && event->type() == QEvent::Paint && !takingUnder_) track_ = QImage();
        return QWidget::eventFilter(watched, event);
    }
    // Stroking the antialiased ring is the dearest part of a paint by far (and a stroke that long is rasterised on
    // the thread pool, with the UI thread waiting on it). So the ring is stroked only for a new theme or screen
    // density, twice: the track alone and the whole arc over it, each on a clear layer. A step of the count takes
    // the whole arc's pixels up to the arc's end, the track's beyond it, and draws the two round ends of the arc.
    void paintEvent(QPaintEvent *) override {
        const QColor colour = AppColors::onAccent();
        const qreal dpr = devicePixelRatioF();
        if (!layers_ || layers_->dpr != dpr || layers_->colour != colour) {
            layers_ = layersFor_(colour, dpr);
            track_ = QImage();
        }
        if (track_.isNull()) takeUnder_(dpr);
        if (frameLeft_ != shownLeft_) compose_();
        QPainter p(this);
        p.drawImage(0, 0, frame_);
    }

private:
    struct ArcPixel {
        int index;     // in the picture, row by row
        double along;  // the part of the turn from the top, counter-clockwise
    };
    struct Layers {
        QColor colour;
        qreal dpr = 0;
        QImage track;  // the faint track alone, on a clear layer
        QImage whole;  // the track and the whole arc over it
        std::vector<ArcPixel> arcPixels;
    };

    [[nodiscard]] int stepOf_(double left) const { return static_cast<int>(std::floor((1.0 - left) * steps() + 1e-9)); }
    [[nodiscard]] QRectF ringRect_() const {
        const double half = kStroke / 2;
        return QRectF(rect()).adjusted(half, half, -half, -half);
    }
    [[nodiscard]] QImage picture_(qreal dpr) const {
        QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        return image;
    }
    // The ring's two layers for a colour and a density: every sale's page has its ring, all alike, so the layers
    // stroked for one serve the next ones (the last colour and density are kept).
    [[nodiscard]] std::shared_ptr<const Layers> layersFor_(const QColor &colour, qreal dpr) const {
        thread_local std::shared_ptr<const Layers> kept;
        if (kept && kept->colour == colour && kept->dpr == dpr) return kept;
        auto layers = std::make_shared<Layers>();
        layers->colour = colour;
        layers->dpr = dpr;
        const QRectF r = ringRect_();
        layers->track = picture_(dpr);
        layers->track.fill(Qt::transparent);
        {
            QPainter p(&layers->track);
            p.setRenderHint(QPainter::Antialiasing);
            QColor faint = colour;
            faint.setAlphaF(0.3);
            p.setPen(QPen(faint, kStroke));
            p.drawEllipse(r);
        }
        layers->whole = layers->track.copy();
        {
            QPainter p(&layers->whole);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(colour, kStroke, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(r, 90 * 16, 360 * 16);
        }
        // Where each pixel the arc covers lies along it, as a part of the turn counter-clockwise from the top:
        // the pixel shows the arc while the part left reaches past it.
        const QPointF centre = r.center();
        const int width = layers->whole.width();
        for (int y = 0; y < layers->whole.height(); ++y) {
            const auto *t = reinterpret_cast<const QRgb *>(layers->track.constScanLine(y));
            const auto *w = reinterpret_cast<const QRgb *>(layers->whole.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (t[x] == w[x]) continue;
                const double angle = std::atan2(centre.y() - (y + 0.5) / dpr, (x + 0.5) / dpr - centre.x());
                double along = (angle - std::numbers::pi / 2) / (2 * std::numbers::pi);
                along -= std::floor(along);
                layers->arcPixels.push_back({y * width + x, along});
            }
        }
        kept = std::move(layers);
        return kept;
    }
    // The ring's two layers laid over a picture of the button under the ring.
    void takeUnder_(qreal dpr) {
        QImage under = picture_(dpr);
        under.fill(AppColors::paper());  // the page's paper, under the button's fill
        if (QWidget *button = parentWidget()) {
            takingUnder_ = true;
            button->render(&under, QPoint(), QRegion(geometry()), QWidget::RenderFlags());
            takingUnder_ = false;
        }
        track_ = under.copy();
        QPainter(&track_).drawImage(0, 0, layers_->track);
        whole_ = std::move(under);
        QPainter(&whole_).drawImage(0, 0, layers_->whole);
        frame_ = picture_(dpr);
        frameLeft_ = -1;
    }
    void compose_() {
        frameLeft_ = shownLeft_;
        std::memcpy(frame_.bits(), track_.constBits(), static_cast<std::size_t>(frame_.sizeInBytes()));
        if (frameLeft_ <= 0) return;
        const auto *whole = reinterpret_cast<const QRgb *>(whole_.constBits());
        auto *out = reinterpret_cast<QRgb *>(frame_.bits());
        for (const ArcPixel &pixel : layers_->arcPixels)
            if (pixel.along < frameLeft_) out[pixel.index] = whole[pixel.index];
        if (frameLeft_ >= 1) return;  // the whole ring: its two ends meet at the top
        // The arc's round ends: half a stroke around its start at the top and around its end.
        const QRectF r = ringRect_();
        const double radius = r.width() / 2;
        const double end = std::numbers::pi / 2 + frameLeft_ * 2 * std::numbers::pi;
        QPainter p(&frame_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(layers_->colour);
        p.drawEllipse(QPointF(r.center().x(), r.top()), kStroke / 2, kStroke / 2);
        p.drawEllipse(r.center() + QPointF(radius * std::cos(end), -radius * std::sin(end)), kStroke / 2, kStroke / 2);
    }

    double left_ = 1;
    double shownLeft_ = 1;  // the part left the ring shows: the last one that reached a new step
    bool takingUnder_ = false;
    std::shared_ptr<const Layers> layers_;
    QImage track_;  // the track over the button
    QImage whole_;  // the whole arc over the button
    QImage frame_;  // what the ring shows now
    double frameLeft_ = -1;
};

namespace {

// The print and WhatsApp buttons stand side by side from this width on; narrower, they are stacked.
constexpr int kShareSideBySideWidth = 420;
// How often the countdown looks whether the page is free again while it waits (a page or a sheet above it, a button
// held).
constexpr std::chrono::milliseconds kWaitingLook{100};
// How long a click is dropped after the countdown took the register back to selling.
constexpr std::chrono::milliseconds kClickShield{700};
// Sizes that are not spacing.
constexpr int kDoneColumn = 520;         // the receipt's column and the buttons under it
constexpr int kDoneStamp = 88;           // the paid or on-credit stamp
constexpr int kDoneSmallStamp = 56;      // the paid stamp beside the on-credit one
constexpr int kDoneStampRoom = 92;       // the receipt heading's room beside one stamp
constexpr int kDoneTwoStampsRoom = 150;  // ... beside two stamps
constexpr int kDoneHeadHeight = 84;      // the heading is at least as high as the stamp over it
constexpr int kDoneCustomerIcon = 20;
constexpr int kDoneCreditIcon = 22;

AppText *text(const QString &t, const TextStyle &style, ColorRole role, const QString &key = {}) {
    auto *w = new AppText(t, style, role);
    if (!key.isEmpty()) w->setObjectName(key);
    return w;
}

QWidget *receiptRow(const QString &left, const QString &right, const TextStyle &style, ColorRole role,
                    const QString &key = {}) {
    auto *l = new AppText(left, style, role);
    l->setMaxLines(2);
    auto *r = new AppText(right, PosType::money(style.size, std::max(style.weight, 600)), role);
    r->setObjectName(key.isEmpty() ? QString() : key + u"-amount"_s);
    r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *row = rowWidget(Space::s, {grow(l), aligned(r, Qt::AlignTop)});
    if (!key.isEmpty()) row->setObjectName(key);
    return row;
}

QString doneUnitSymbol(const QString &wire) {
    if (wire == u"pound"_s) return u"lb"_s;
    if (wire == u"kilo"_s) return u"kg"_s;
    if (wire == u"liter"_s) return u"L"_s;
    if (wire == u"gallon"_s) return u"gal"_s;
    return wire;
}

// What a sold line says on the receipt: "2 × Arroz (5 lb)", or the weight and unit price of a weighed line.
QString doneLineText(const SaleLine &line, const QString &currency) {
    if (const std::optional<SaleMeasure> &m = line.measure) {
        return line.name + u" · "_s + formatWeight(doneUnitSymbol(m->unit), m->amount) + u" × "_s +
               formatMoney(m->unitPriceMinor, currency);
    }
    QString text = line.name;
    if (line.variantLabel && !line.variantLabel->isEmpty()) text += u" ("_s + *line.variantLabel + u")"_s;
    if (line.quantity >= 2) text = QString::number(line.quantity) + u" × "_s + text;
    return text;
}

// For a moment after the page sends the register back to selling by itself, a click in the window is dropped:
// it was meant for this page (Print, New sale) and must not act on the sell screen that took its place.
class DoneClickShield final : public QObject {
public:
    DoneClickShield(QWidget *window, Clock &clock, std::chrono::milliseconds span)
        : QObject(window), window_(window), clock_(&clock), until_(clock.monotonicMs() + span.count()) {
        qApp->installEventFilter(this);
        end_ = clock.singleShot(span, this, [this] {
            qApp->removeEventFilter(this);
            deleteLater();
        });
    }
    ~DoneClickShield() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                return clock_->monotonicMs() < until_ && watched->isWidgetType() &&
                       static_cast<QWidget *>(watched)->window() == window_;
            default:
                return false;
        }
    }

private:
    QWidget *window_;
    Clock *clock_;
    qint64 until_;
    TimerHandle end_;
};

}  // namespace

SaleDonePage::SaleDonePage(ScreenContext context, SaleOutcome outcome, std::chrono::milliseconds newSaleAfter,
                           QWidget *parent)
    : QWidget(parent),
      context_(context),
      outcome_(std::move(outcome)),
      newSaleAfter_(newSaleAfter),
      receiptPrint_(
          this, context_,
          [this] {
              // The paper says the change this page shows: a server's record that leaves it out does not take it off.
              Sale sale = outcome_.sale;
              if (sale.changeMinor < 1) sale.changeMinor = changeToShow(outcome_);
              return reprintReceipt(context_, sale);
          },
          [this] { render_(); }) {
    setObjectName(u"done-page"_s);
    setAttribute(Qt::WA_OpaquePaintEvent);  // paper over the whole page: nothing under it is drawn again
    const AppLocalizations &l10n = context_.texts();
    const Sale &sale = outcome_.sale;
    const QString currency = sale.currencyCode;
    const auto session = context_.read(posContextProvider.notifier())->current();
    setAccessibleName(l10n.tr(texts::saleComplete));

    auto *scroll = kitScrollArea();
    QVBoxLayout *root = col(Space::none, {grow(scroll)});
    setLayout(root);

    auto *content = new QWidget;
    QVBoxLayout *v = col(Space::s, {}, {.margins = Space::hv(Space::xl, Space::m)});
    content->setLayout(v);
    // In the scroll area while still empty: taking a widget in, the scroll area works out its sizes, which for
    // the whole receipt would be done again once the page is laid out.
    auto *holder = new CenteredColumn(content, kDoneColumn);
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false);  // the scroll area fills what it holds; the page's paper is under it

    // The printer slot and the receipt under it.
    auto *slot = new PrinterSlot;
    slot->setObjectName(u"done-slot"_s);
    v->addWidget(slot);

    auto *paper = new QWidget;
    QVBoxLayout *pv = col(Space::s, {});
    paper->setLayout(pv);
    QString business = session ? session->bootstrap.business.name : QString();
    if (business.isEmpty()) business = context_.read(authProvider).businessName.value_or(QString());
    const std::int64_t creditPart = creditPartOf(sale);
    const bool hasCredit = creditPart > 0 || sale.credit.has_value();
    const bool mixedCredit = hasCredit && creditPart < sale.totalMinor;
    auto *name = text(business.toUpper(), PosType::text(TypeSize::small, 600), &AppColors::ink, u"done-business"_s);
    name->setMaxLines(2);
    QStringList heading{l10n.tr(texts::saleNumber).arg(sale.localCode.value_or(sale.code))};
    if (sale.soldAt.isValid())
        heading << QLocale(l10n.localeName()).toString(sale.soldAt.toLocalTime().time(), QLocale::ShortFormat);
    if (sale.employeeName && !sale.employeeName->isEmpty()) heading << *sale.employeeName;
    auto *code = text(heading.join(u" · "_s), PosType::text(TypeSize::small, 500), &AppColors::muted, u"done-code"_s);
    code->setMaxLines(2);
    // The heading keeps clear of the stamps over the receipt's top right corner.
    auto *head = colWidget(Space::xs, {name, code, stretch()},
                           {.margins = QMargins(0, 0, mixedCredit ? kDoneTwoStampsRoom : kDoneStampRoom, 0)});
    head->setMinimumHeight(kDoneHeadHeight);
    pv->addWidget(head);
    pv->addWidget(new DashedDivider);
    // A long sale shows its first lines and how many more it has; every amount is the sale's own.
    const int lines = static_cast<int>(sale.lines.size());
    const int shown = lines > 9 ? 4 : lines;
    for (int i = 0; i < shown; ++i) {
        const SaleLine &line = sale.lines[static_cast<std::size_t>(i)];
        pv->addWidget(receiptRow(doneLineText(line, currency), formatMoney(line.lineTotalMinor, currency),
                                 PosType::text(TypeSize::caption, 500), &AppColors::ink, u"done-line-%1"_s.arg(i)));
    }
    if (shown < lines)
        pv->addWidget(text(l10n.tr(texts::andMore).arg(lines - shown), PosType::text(TypeSize::small, 500),
                           &AppColors::muted, u"done-more"_s));
    pv->addWidget(new DashedDivider);
    // Discounts and tax show between the lines and the total as on the paper, after the subtotal they apply to.
    const std::int64_t discounts = sale.lineDiscountsMinor + sale.ticketDiscountMinor;
    if (discounts >= 1 || sale.taxMinor > 0)
        pv->addWidget(receiptRow(l10n.tr(texts::subtotal), formatMoney(sale.subtotalMinor, currency),
                                 PosType::text(TypeSize::caption, 500), &AppColors::muted, u"done-subtotal"_s));
    if (discounts >= 1)
        pv->addWidget(receiptRow(l10n.tr(texts::discounts), u"-"_s + formatMoney(discounts, currency),
                                 PosType::text(TypeSize::caption, 500), &AppColors::success, u"done-discounts"_s));
    if (sale.taxMinor > 0)
        pv->addWidget(receiptRow(l10n.tr(texts::itbisRow), formatMoney(sale.taxMinor, currency),
                                 PosType::text(TypeSize::caption, 500), &AppColors::muted, u"done-itbis"_s));
    auto *totalRow = receiptRow(l10n.tr(texts::total).toUpper(), formatMoney(sale.totalMinor, currency),
                                PosType::text(TypeSize::item, 800), &AppColors::ink, u"done-total"_s);
    pv->addWidget(totalRow);
    if (!sale.tips.empty()) {
        for (std::size_t i = 0; i < sale.tips.size(); ++i) {
            const TipEntry &tip = sale.tips[i];
            const QString label = tip.staffName && !tip.staffName->isEmpty()
                                      ? l10n.tr(texts::tipFor).arg(*tip.staffName)
                                      : l10n.tr(texts::tipShared);
            pv->addWidget(receiptRow(label, formatMoney(tip.amountMinor, currency),
                                     PosType::text(TypeSize::caption, 500), &AppColors::muted,
                                     u"done-tip-%1"_s.arg(i)));
        }
        std::int64_t paidTotal = sale.totalMinor;
        for (const TipEntry &tip : sale.tips) paidTotal += tip.amountMinor;
        pv->addWidget(receiptRow(l10n.tr(texts::totalPaid), formatMoney(paidTotal, currency),
                                 PosType::text(TypeSize::label, 700), &AppColors::ink, u"done-total-paid"_s));
    }
    if (sale.ncf || sale.ncfType != NcfType::none) {
        pv->addWidget(new DashedDivider);
        if (sale.ncf) {
            const QString type = sale.ncfType == NcfType::b01   ? u"B01"_s
                                 : sale.ncfType == NcfType::b02 ? u"B02"_s
                                                                : QString();
            pv->addWidget(text(type + u" · "_s + *sale.ncf, PosType::money(TypeSize::small, 600), &AppColors::ink,
                               u"done-ncf"_s));
        } else {
            pv->addWidget(text(l10n.tr(texts::receiptPending), PosType::text(TypeSize::small, 600), &AppColors::warning,
                               u"done-ncf"_s));
        }
    }
    auto *receipt = new ReceiptPaper(paper);
    receipt->setObjectName(u"done-receipt"_s);

    // The stamp at the receipt's top right.
    // A sibling over the receipt's corner rather than its child: the receipt's slide does not carry it, and it
    // lands once the receipt is in place.
    auto *stamps = rowWidget(Space::xs, {});
    auto *sh = static_cast<QHBoxLayout *>(stamps->layout());
    if (hasCredit) {
        if (mixedCredit)
            sh->addWidget(new PaidStamp(PaidStampOptions{.label = l10n.tr(texts::paid), .size = kDoneSmallStamp}));
        sh->addWidget(new PaidStamp(PaidStampOptions{.label = l10n.tr(texts::onCredit),
                                                     .size = kDoneStamp,
                                                     .color = &AppColors::warning,
                                                     .icon = u"menu_book"_s}));
    } else {
        sh->addWidget(new PaidStamp(PaidStampOptions{.label = l10n.tr(texts::paid), .size = kDoneStamp}));
    }
    stamps->setObjectName(u"done-stamp"_s);
    stamps->adjustSize();
    auto *receiptHolder = rowWidget(Space::none, {stretch(8), grow(receipt, 84), stretch(8)});
    v->addWidget(receiptHolder);
    stamps->setParent(receiptHolder);
    stamps->raise();
    receipt_ = receipt;
    stamps_ = stamps;
    receiptEffect_ = new EntranceEffect;
    receipt->setGraphicsEffect(receiptEffect_);
    stampEffect_ = new EntranceEffect;
    stamps->setGraphicsEffect(stampEffect_);
    enter_ = new QVariantAnimation(this);
    enter_->setObjectName(u"done-enter"_s);
    enter_->setStartValue(0.0);
    enter_->setEndValue(1.0);
    connect(enter_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { showEntrance_(v.toDouble()); });
    showEntrance_(0);

    if (sale.customerName && !sale.customerName->isEmpty() && !hasCredit) {
        auto *c = text(l10n.tr(texts::customerName).arg(*sale.customerName), PosType::text(TypeSize::label, 600),
                       &AppColors::ink, u"done-customer"_s);
        c->setMaxLines(1);
        v->addWidget(rowWidget(
            Space::s, {stretch(), new AppIcon(u"how_to_reg"_s, kDoneCustomerIcon, &AppColors::accent), c, stretch()}));
    }

    if (outcome_.queued) {
        auto *pill = new StatusPill(l10n.tr(texts::soldOffline), StatusTone::warning, u"cloud_off"_s);
        pill->setObjectName(u"done-offline"_s);
        v->addWidget(pill, 0, Qt::AlignHCenter);
        auto *note = text(l10n.tr(texts::soldOfflineNote), PosType::text(TypeSize::caption, 500), &AppColors::muted);
        note->setAlignment(Qt::AlignCenter);
        note->setMaxLines(3);
        v->addWidget(note);
    }

    if (hasCredit) {
        const std::optional<std::int64_t> balance = sale.credit ? sale.credit->balanceAfterMinor : std::nullopt;
        const QString amount = balance ? formatMoney(*balance, currency) : QString();
        const QString line = balance ? l10n.tr(texts::newBalance).arg(sale.customerName.value_or(QString()), amount)
                                     : l10n.tr(texts::onTheirAccount);
        // The amount in the sentence is set in the money style, the rest in the body style.
        auto *ct = rowWidget(Space::none, {});
        ct->setObjectName(u"done-credit"_s);
        ct->setAccessibleName(line);
        auto *ch = static_cast<QHBoxLayout *>(ct->layout());
        const qsizetype at = amount.isEmpty() ? -1 : line.indexOf(amount);
        if (at >= 0) {
            if (at > 0) ch->addWidget(new AppText(line.left(at), PosType::text(TypeSize::body, 600), &AppColors::ink));
            ch->addWidget(new AppText(amount, PosType::money(TypeSize::item, 700), &AppColors::money));
            if (at + amount.size() < line.size())
                ch->addWidget(
                    new AppText(line.mid(at + amount.size()), PosType::text(TypeSize::body, 600), &AppColors::ink));
            ch->addStretch(1);
        } else {
            auto *plain = new AppText(line, PosType::text(TypeSize::body, 600), &AppColors::ink);
            plain->setMaxLines(2);
            ch->addWidget(plain, 1);
        }
        auto *inner = colWidget(
            Space::xs,
            {row(Space::s, {aligned(new AppIcon(u"menu_book"_s, kDoneCreditIcon, &AppColors::warning), Qt::AlignTop),
                            grow(ct)})});
        auto *cv = static_cast<QVBoxLayout *>(inner->layout());
        if (sale.credit && sale.credit->dueDate) {
            const QString pattern = l10n.localeName().startsWith(u"es"_s) ? u"d MMM"_s : u"MMM d"_s;
            auto *due =
                text(l10n.tr(texts::due)
                         .arg(QLocale(l10n.localeName()).toString(sale.credit->dueDate->toLocalTime().date(), pattern)),
                     PosType::text(TypeSize::small, 500), &AppColors::muted, u"done-credit-due"_s);
            due->setContentsMargins(kDoneCreditIcon + Space::s, 0, 0, 0);  // under the sentence, past the icon
            cv->addWidget(due);
        }
        auto *card = new AppCard(inner, Space::hv(Space::l, Space::m));
        card->setObjectName(u"done-credit-card"_s);
        v->addWidget(card);
    }

    const std::int64_t change = changeToShow(outcome_);
    if (change > 0) {
        auto *caption = text(l10n.tr(texts::change).toUpper(), PosType::caps(), &AppColors::muted);
        caption->setAlignment(Qt::AlignCenter);
        v->addWidget(caption);
        auto *amount = text(formatMoney(change, currency), PosType::money(TypeSize::hero, 800), &AppColors::money,
                            u"done-change"_s);
        amount->setAlignment(Qt::AlignCenter);
        amount->setFit(TextFit::shrink);
        v->addWidget(amount);
        auto *chips = new WrapRow(Space::s, Space::s, Qt::AlignHCenter);
        chips->setObjectName(u"done-bills"_s);
        const auto denominations = session ? session->bootstrap.settings.denominations : defaultDenominations();
        for (const BreakdownPart &part : breakdown(change, denominations))
            chips->add(new BillChip(part.valueMinor, static_cast<int>(part.count)));
        v->addWidget(chips);
    }

    retry_ = new AppButton(l10n.tr(texts::tryAgain), kTextButton);
    retry_->setObjectName(u"done-print-retry"_s);
    connect(retry_, &QAbstractButton::clicked, this, [this] { receiptPrint_.print(); });
    auto *failedInner = rowWidget(
        Space::s,
        {new AppIcon(u"print_disabled"_s, kDoneCreditIcon, &AppColors::danger),
         grow(text(l10n.tr(texts::couldNotPrint), PosType::text(TypeSize::label, 600), &AppColors::ink)), retry_});
    printFailed_ = new AppCard(failedInner, QMargins(Space::m, Space::s, Space::s, Space::s),
                               AppCardOptions{.color = &AppColors::dangerSoft});
    printFailed_->setObjectName(u"done-print-failed"_s);
    v->addWidget(printFailed_);
    v->addStretch(1);

    // The bottom block.
    newSaleButton_ = new AppButton(l10n.tr(texts::newSale), kFilledButton);
    newSaleButton_->setObjectName(u"done-new-sale"_s);
    ring_ = new CountdownButtonRing;
    newSaleButton_->setLayout(row(Space::none, {stretch(), ring_}, {.margins = QMargins(0, 0, Space::xl, 0)}));
    connect(newSaleButton_, &QAbstractButton::clicked, this, [this] { goNewSale_(); });
    printButton_ = new AppButton(u"print"_s, l10n.tr(texts::print), kSecondaryButton);
    printButton_->setObjectName(u"done-print"_s);
    connect(printButton_, &QAbstractButton::clicked, this, [this] { receiptPrint_.printPressed(); });
    whatsapp_ = new AppButton(u"send"_s, l10n.tr(texts::sendByWhatsApp), kSecondaryButton);
    whatsapp_->setObjectName(u"done-whatsapp"_s);
    connect(whatsapp_, &QAbstractButton::clicked, this, [this] {
        detach(sendReceiptByWhatsApp(this, context_, outcome_.sale, outcome_.customerPhone), u"WhatsApp"_s);
    });
    auto *pair = rowWidget(Space::s, {grow(printButton_, 2), grow(whatsapp_, 3)});
    pair->setObjectName(u"done-share"_s);
    auto *bottom =
        colWidget(Space::s, {newSaleButton_, pair}, {.margins = QMargins(Space::xl, Space::s, Space::xl, Space::m)});
    root->addWidget(centredColumn(bottom, kDoneColumn));

    sharePair_ = pair;
    qApp->installEventFilter(this);
    countdownStartMs_ = context_.clock().monotonicMs();
    wakeEvery_(kWaitingLook);

    // Queued on the page: a page gone before the next turn drops the call with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            receiptPrint_.arrived(outcome_.sale.hasCash(), u"Receipt"_s);
            context_.read(chargeDisplayProvider).paid(outcome_);
        },
        Qt::QueuedConnection);
    render_();
}

SaleDonePage::~SaleDonePage() {
    qApp->removeEventFilter(this);
}

void SaleDonePage::showEntrance_(double t) {
    // A desktop has no haptic to give when the stamp lands.
    showReceiptEntrance(t, receipt_, receiptEffect_, stamps_, stampEffect_);
}

double SaleDonePage::entranceProgress() const {
    return enter_->state() == QAbstractAnimation::Running ? enter_->currentValue().toDouble() : entered_ ? 1.0 : 0.0;
}

void SaleDonePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (entered_) return;
    entered_ = true;
    const int duration = motionDuration(1000);
    if (duration <= 0) {
        showEntrance_(1);
        return;
    }
    enter_->setDuration(duration);
    enter_->start();
}

void SaleDonePage::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Nothing animates behind another page: the entrance ends where it would have.
    if (enter_->state() == QAbstractAnimation::Running) {
        enter_->stop();
        showEntrance_(1);
    }
}

bool SaleDonePage::covered_() const {
    const RootNavigator &navigator = context_.navigator();
    return navigator.currentPage() != this || navigator.topRoute() != nullptr;
}

bool SaleDonePage::countdownRunning() const {
    return !countdownOver_ && !covered_() && !pointerDown_;
}

void SaleDonePage::restartCountdown_() {
    if (countdownOver_) return;
    countdownStartMs_ = context_.clock().monotonicMs();
    ring_->setLeft(1);
}

void SaleDonePage::wakeEvery_(std::chrono::milliseconds period) {
    if (period == tickPeriod_ && ringTick_.active()) return;
    tickPeriod_ = period;
    ringTick_ = context_.clock().repeating(period, this, [this] { tick_(); });
}

void SaleDonePage::tick_() {
    if (countdownOver_) return;
    // Nothing counts while a page or a sheet stands above this one or a button is held on it: the count starts
    // over once the page is free again.
    if (!countdownRunning()) {
        restartCountdown_();
        wakeEvery_(kWaitingLook);
        return;
    }
    const qint64 total = newSaleAfter_.count();
    const qint64 elapsed = context_.clock().monotonicMs() - countdownStartMs_;
    if (elapsed < total) {
        ring_->setLeft(1.0 - static_cast<double>(elapsed) / static_cast<double>(total));
        // Nothing else changes on the page while the count runs: it wakes once for each step of the ring (not
        // rounded down, so a wake never comes before the step it draws), and at the count's very end. A count
        // started over meanwhile does not move the wakes: the ring then shows each step at most one wake late.
        const auto step = std::chrono::milliseconds(
            std::max<qint64>(1, static_cast<qint64>(std::ceil(static_cast<double>(total) / ring_->steps()))));
        if (total - elapsed > step.count()) {
            wakeEvery_(step);
        } else {
            tickPeriod_ = std::chrono::milliseconds(0);
            ringTick_ =
                context_.clock().singleShot(std::chrono::milliseconds(total - elapsed), this, [this] { tick_(); });
        }
        return;
    }
    countdownOver_ = true;
    ring_->setLeft(0);
    QWidget *window = context_.navigator().window();
    goNewSale_();
    if (window) new DoneClickShield(window, context_.clock(), kClickShield);
}

void SaleDonePage::goNewSale_() {
    context_.nav().go(u"/sell"_s);
}

void SaleDonePage::render_() {
    printButton_->setEnabled(!receiptPrint_.printing());
    retry_->setEnabled(!receiptPrint_.printing());
    printFailed_->setVisible(receiptPrint_.outcome() == PrintOutcome::failed);
}

bool SaleDonePage::eventFilter(QObject *watched, QEvent *event) {
    const auto inside = [this, watched] {
        return watched->isWidgetType() && (watched == this || isAncestorOf(static_cast<QWidget *>(watched)));
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            // A touch starts the count again; while the button is held the count waits.
            if (inside()) {
                pointerDown_ = true;
                restartCountdown_();
            }
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            if (pointerDown_) {
                pointerDown_ = false;
                restartCountdown_();
            }
            break;
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::Wheel:
        case QEvent::TouchUpdate:
            if (inside()) restartCountdown_();
            break;
        case QEvent::KeyPress:
            // Typing while this page is in front is using it; Enter starts the new sale, as the button does.
            if (!covered_() && watched->isWidgetType() && (inside() || static_cast<QWidget *>(watched) == window())) {
                const auto *key = static_cast<QKeyEvent *>(event);
                if (!countdownOver_ && !key->isAutoRepeat() &&
                    (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                    (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                    countdownOver_ = true;
                    goNewSale_();
                    return true;
                }
                restartCountdown_();
            }
            break;
        case QEvent::Resize:
            if (watched == sharePair_) {
                auto *box = static_cast<QBoxLayout *>(sharePair_->layout());
                const auto direction =
                    sharePair_->width() >= kShareSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
                if (box->direction() != direction) box->setDirection(direction);
            }
            [[fallthrough]];
        case QEvent::Move:
            if (watched == receipt_) {
                if (auto *stamp =
                        receipt_->parentWidget()->findChild<QWidget *>(u"done-stamp"_s, Qt::FindDirectChildrenOnly))
                    stamp->move(receipt_->geometry().right() + 1 - stamp->width() - 12, receipt_->y() + 12);
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void SaleDonePage::focusInEvent(QFocusEvent *) {}

void SaleDonePage::focusOutEvent(QFocusEvent *) {}

void SaleDonePage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
