#include "features/charge/sale_done_page.h"

#include "core/async/detach.h"
#include "core/money/denominations.h"
#include "core/money/money.h"
#include "core/money/pos_totals.h"
#include "core/router/router_nav.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "core/theme/motion.h"
#include "features/charge/charge_seams.h"
#include "features/charge/charge_texts.h"
#include "features/charge/whatsapp.h"
#include "features/charge/wrap_row.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/banknotes.h"
#include "widgets/kit/receipt_paper.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QVariantAnimation>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = charge_texts;

std::int64_t changeToShow(const SaleOutcome &outcome) {
    return outcome.changeMinor >= 1 ? outcome.changeMinor : outcome.sale.changeMinor;
}

// The small ring on "New sale": the part of the countdown still to run.
class CountdownButtonRing final : public QWidget {
public:
    CountdownButtonRing() { setFixedSize(26, 26); }
    void setLeft(double left) {
        left_ = std::clamp(left, 0.0, 1.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QColor faint = AppColors::onAccent();
        faint.setAlphaF(0.3);
        p.setPen(QPen(faint, 3));
        p.drawEllipse(r);
        p.setPen(QPen(AppColors::onAccent(), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(r, 90 * 16, static_cast<int>(left_ * 360 * 16));
    }

private:
    double left_ = 1;
};

namespace {

// The print and WhatsApp buttons stand side by side from this width on; narrower, they are stacked.
constexpr int kShareSideBySideWidth = 420;

// Draws its widget shifted up by a share of its height and clipped to its own box (the receipt coming out of
// the slot), or faded and scaled about its centre (the stamp landing). At rest it draws the widget as it is.
class EntranceEffect final : public QGraphicsEffect {
public:
    static constexpr double kMaxScale = 1.15;

    void set(double shift, double opacity, double scale) {
        if (shift == shift_ && opacity == opacity_ && scale == scale_) return;
        shift_ = shift;
        opacity_ = opacity;
        scale_ = scale;
        update();
    }
    [[nodiscard]] double shift() const { return shift_; }
    [[nodiscard]] double opacity() const { return opacity_; }
    [[nodiscard]] double scale() const { return scale_; }

protected:
    [[nodiscard]] QRectF boundingRectFor(const QRectF &rect) const override {
        const double dx = rect.width() * (kMaxScale - 1) / 2;
        const double dy = rect.height() * (kMaxScale - 1) / 2;
        return rect.adjusted(-dx, -dy, dx, dy);
    }
    void draw(QPainter *painter) override {
        if (shift_ <= 0 && opacity_ >= 1 && scale_ == 1) {
            drawSource(painter);
            return;
        }
        if (opacity_ <= 0 || shift_ >= 1) return;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        if (shift_ > 0) painter->setClipRect(box);
        painter->setOpacity(opacity_);
        const QPointF centre = box.center();
        painter->translate(centre);
        painter->scale(scale_, scale_);
        painter->translate(-centre);
        painter->drawPixmap(QPointF(offset) + QPointF(0, -shift_ * box.height()), pixmap);
        painter->restore();
    }

private:
    double shift_ = 0;
    double opacity_ = 1;
    double scale_ = 1;
};

// The dark slot the receipt comes out of.
class PrinterSlot final : public QWidget {
public:
    PrinterSlot() { setFixedHeight(12); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::dock());
        const int w = static_cast<int>(width() * 0.88);
        p.drawRoundedRect(QRect((width() - w) / 2, 0, w, height()), 6, 6);
    }
};

AppText *text(const QString &t, const TextStyle &style, ColorRole role, const QString &key = {}) {
    auto *w = new AppText(t, style, role);
    if (!key.isEmpty()) w->setObjectName(key);
    return w;
}

QWidget *receiptRow(const QString &left, const QString &right, const TextStyle &style, ColorRole role) {
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto *l = new AppText(left, style, role);
    l->setMaxLines(2);
    h->addWidget(l, 1);
    h->addWidget(new AppText(right, PosType::money(style.size, 600), role));
    return row;
}

}  // namespace

SaleDonePage::SaleDonePage(ScreenContext context, SaleOutcome outcome, std::chrono::milliseconds newSaleAfter,
                           QWidget *parent)
    : QWidget(parent), context_(context), outcome_(std::move(outcome)), newSaleAfter_(newSaleAfter) {
    setObjectName(u"done-page"_s);
    const AppLocalizations &l10n = context_.texts();
    const Sale &sale = outcome_.sale;
    const QString currency = sale.currencyCode;
    const auto session = context_.read(posContextProvider.notifier())->current();
    setAccessibleName(l10n.tr(texts::saleComplete));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *scroll = kitScrollArea();
    root->addWidget(scroll, 1);

    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(20, 14, 20, 12);
    v->setSpacing(10);

    // The printer slot and the receipt under it.
    auto *slot = new PrinterSlot;
    slot->setObjectName(u"done-slot"_s);
    v->addWidget(slot);

    auto *paper = new QWidget;
    auto *pv = new QVBoxLayout(paper);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(6);
    QString business = session ? session->bootstrap.business.name : QString();
    if (business.isEmpty()) business = context_.read(authProvider).businessName.value_or(QString());
    const bool hasCredit = sale.credit.has_value();
    const bool mixedCredit = hasCredit && sale.credit->amountMinor < sale.totalMinor;
    auto *head = new QWidget;
    auto *hh = new QHBoxLayout(head);
    hh->setContentsMargins(0, 0, mixedCredit ? 150 : 92, 0);
    auto *name = text(business.toUpper(), PosType::text(13, 600), &AppColors::ink, u"done-business"_s);
    name->setMaxLines(2);
    hh->addWidget(name, 1);
    head->setMinimumHeight(84);
    pv->addWidget(head);
    pv->addWidget(text(sale.code.isEmpty() ? sale.localCode.value_or(QString()) : sale.code, PosType::text(13, 500),
                       &AppColors::muted, u"done-code"_s));
    pv->addWidget(new DashedDivider);
    const int lines = static_cast<int>(sale.lines.size());
    const int shown = lines > 9 ? 4 : lines;
    for (int i = 0; i < shown; ++i) {
        const SaleLine &line = sale.lines[static_cast<std::size_t>(i)];
        pv->addWidget(receiptRow(QString::number(line.quantity) + u" × "_s + line.name,
                                 formatMoney(line.lineTotalMinor, currency), PosType::text(14, 500), &AppColors::ink));
    }
    if (shown < lines) pv->addWidget(text(u"+%1…"_s.arg(lines - shown), PosType::text(13, 500), &AppColors::muted));
    pv->addWidget(new DashedDivider);
    pv->addWidget(
        receiptRow(u"Total"_s, formatMoney(sale.totalMinor, currency), PosType::text(17, 800), &AppColors::ink));
    auto *receipt = new ReceiptPaper(paper);
    receipt->setObjectName(u"done-receipt"_s);

    // The stamp at the receipt's top right.
    // A sibling over the receipt's corner rather than its child: the receipt's slide does not carry it, and it
    // lands once the receipt is in place.
    auto *stamps = new QWidget;
    auto *sh = new QHBoxLayout(stamps);
    sh->setContentsMargins(0, 0, 0, 0);
    sh->setSpacing(4);
    if (hasCredit) {
        if (mixedCredit) sh->addWidget(new PaidStamp(PaidStampOptions{.label = l10n.tr(texts::paid), .size = 56}));
        sh->addWidget(new PaidStamp(PaidStampOptions{
            .label = l10n.tr(texts::onCredit), .size = 88, .color = &AppColors::warning, .icon = u"menu_book"_s}));
    } else {
        sh->addWidget(new PaidStamp(PaidStampOptions{.label = l10n.tr(texts::paid), .size = 88}));
    }
    stamps->setObjectName(u"done-stamp"_s);
    stamps->adjustSize();
    auto *receiptHolder = new QWidget;
    auto *rh = new QHBoxLayout(receiptHolder);
    rh->setContentsMargins(0, 0, 0, 0);
    rh->addStretch(8);
    rh->addWidget(receipt, 84);
    rh->addStretch(8);
    v->addWidget(receiptHolder);
    stamps->setParent(receiptHolder);
    stamps->raise();
    receipt->installEventFilter(this);  // keeps the stamp at the corner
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
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addStretch(1);
        h->addWidget(new AppIcon(u"how_to_reg"_s, 20, &AppColors::accent));
        auto *c = text(l10n.tr(texts::customerName).arg(*sale.customerName), PosType::text(15, 600), &AppColors::ink,
                       u"done-customer"_s);
        c->setMaxLines(1);
        h->addWidget(c);
        h->addStretch(1);
        v->addWidget(row);
    }

    if (outcome_.queued) {
        auto *pill = new StatusPill(l10n.tr(texts::soldOffline), StatusTone::warning, u"cloud_off"_s);
        pill->setObjectName(u"done-offline"_s);
        v->addWidget(pill, 0, Qt::AlignHCenter);
        auto *note = text(l10n.tr(texts::soldOfflineNote), PosType::text(14, 500), &AppColors::muted);
        note->setAlignment(Qt::AlignCenter);
        note->setMaxLines(3);
        v->addWidget(note);
    }

    if (hasCredit) {
        QString line = sale.credit->balanceAfterMinor ? l10n.tr(texts::newBalance)
                                                            .arg(sale.customerName.value_or(QString()),
                                                                 formatMoney(*sale.credit->balanceAfterMinor, currency))
                                                      : l10n.tr(texts::onTheirAccount);
        auto *inner = new QWidget;
        auto *cv = new QVBoxLayout(inner);
        cv->setContentsMargins(0, 0, 0, 0);
        auto *ct = text(line, PosType::text(16, 600), &AppColors::ink, u"done-credit"_s);
        ct->setMaxLines(2);
        cv->addWidget(ct);
        if (sale.credit->dueDate)
            cv->addWidget(text(
                l10n.tr(texts::due).arg(QLocale(l10n.localeName()).toString(sale.credit->dueDate->date(), u"d MMM"_s)),
                PosType::text(13, 500), &AppColors::muted));
        v->addWidget(new AppCard(inner, QMargins(16, 12, 16, 12)));
    }

    const std::int64_t change = changeToShow(outcome_);
    if (change > 0) {
        auto *caption = text(l10n.tr(texts::change).toUpper(), PosType::caps(), &AppColors::muted);
        caption->setAlignment(Qt::AlignCenter);
        v->addWidget(caption);
        auto *amount =
            text(formatMoney(change, currency), PosType::money(72, 800), &AppColors::money, u"done-change"_s);
        amount->setAlignment(Qt::AlignCenter);
        amount->setFit(TextFit::shrink);
        v->addWidget(amount);
        auto *chips = new WrapRow(8, 8, Qt::AlignHCenter);
        chips->setObjectName(u"done-bills"_s);
        const auto denominations = session ? session->bootstrap.settings.denominations : defaultDenominations();
        for (const BreakdownPart &part : breakdown(change, denominations))
            chips->add(new BillChip(part.valueMinor, static_cast<int>(part.count)));
        v->addWidget(chips);
    }

    auto *failedInner = new QWidget;
    auto *fh = new QHBoxLayout(failedInner);
    fh->setContentsMargins(0, 0, 0, 0);
    fh->setSpacing(10);
    fh->addWidget(new AppIcon(u"print_disabled"_s, 22, &AppColors::danger));
    fh->addWidget(text(l10n.tr(texts::couldNotPrint), PosType::text(15, 600), &AppColors::ink), 1);
    retry_ = new AppButton(l10n.tr(texts::tryAgain), kTextButton);
    retry_->setObjectName(u"done-print-retry"_s);
    connect(retry_, &QAbstractButton::clicked, this, [this] { detach(runPrint_(), u"Print"_s); });
    fh->addWidget(retry_);
    printFailed_ = new AppCard(failedInner, QMargins(14, 8, 8, 8), AppCardOptions{.color = &AppColors::dangerSoft});
    printFailed_->setObjectName(u"done-print-failed"_s);
    v->addWidget(printFailed_);
    v->addStretch(1);

    auto *holder = new CenteredColumn(content, 520);
    holder->setAutoFillBackground(false);
    scroll->setWidget(holder);

    // The bottom block.
    auto *bottom = new QWidget;
    auto *bv = new QVBoxLayout(bottom);
    bv->setContentsMargins(20, 8, 20, 12);
    bv->setSpacing(10);
    newSaleButton_ = new AppButton(l10n.tr(texts::newSale), kFilledButton);
    newSaleButton_->setObjectName(u"done-new-sale"_s);
    ring_ = new CountdownButtonRing;
    auto *ringHolder = new QHBoxLayout(newSaleButton_);
    ringHolder->setContentsMargins(0, 0, 20, 0);
    ringHolder->addStretch(1);
    ringHolder->addWidget(ring_);
    connect(newSaleButton_, &QAbstractButton::clicked, this, [this] { goNewSale_(); });
    bv->addWidget(newSaleButton_);
    auto *pair = new QWidget;
    pair->setObjectName(u"done-share"_s);
    pair->installEventFilter(this);  // side by side when there is room, else stacked
    auto *ph = new QHBoxLayout(pair);
    ph->setContentsMargins(0, 0, 0, 0);
    ph->setSpacing(10);
    printButton_ = new AppButton(u"print"_s, l10n.tr(texts::print), kSecondaryButton);
    printButton_->setObjectName(u"done-print"_s);
    connect(printButton_, &QAbstractButton::clicked, this, [this] { printPressed_(); });
    whatsapp_ = new AppButton(u"send"_s, l10n.tr(texts::sendByWhatsApp), kSecondaryButton);
    whatsapp_->setObjectName(u"done-whatsapp"_s);
    connect(whatsapp_, &QAbstractButton::clicked, this, [this] {
        detach(sendReceiptByWhatsApp(this, context_, outcome_.sale, outcome_.customerPhone), u"WhatsApp"_s);
    });
    ph->addWidget(printButton_, 2);
    ph->addWidget(whatsapp_, 3);
    bv->addWidget(pair);
    bottom->setMaximumWidth(520);
    auto *bottomHolder = new QWidget;
    auto *bh = new QHBoxLayout(bottomHolder);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->addStretch(1);
    bh->addWidget(bottom, 100);
    bh->addStretch(1);
    root->addWidget(bottomHolder);

    qApp->installEventFilter(this);
    restartCountdown_();
    ringTick_ = context_.clock().repeating(std::chrono::milliseconds(200), this, [this] {
        const qint64 elapsed = context_.clock().monotonicMs() - countdownStartMs_;
        ring_->setLeft(countdownOver_ ? 0.0 : 1.0 - static_cast<double>(elapsed) / newSaleAfter_.count());
    });

    QPointer<SaleDonePage> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            detach(self->autoActions_(), u"Receipt"_s);
            if (self) self->context_.read(chargeDisplayProvider).paid(self->outcome_);
        },
        Qt::QueuedConnection);
    render_();
}

SaleDonePage::~SaleDonePage() {
    qApp->removeEventFilter(this);
}

void SaleDonePage::showEntrance_(double t) {
    // The receipt slides out of the slot during the first 62 %; the stamp lands from 52 % to 70 %.
    const double slide = curves::easeOutQuint(std::clamp(t / 0.62, 0.0, 1.0));
    static_cast<EntranceEffect *>(receiptEffect_)->set(1 - slide, 1, 1);
    const double land = curves::easeOutQuint(std::clamp((t - 0.52) / 0.18, 0.0, 1.0));
    static_cast<EntranceEffect *>(stampEffect_)
        ->set(0, land, EntranceEffect::kMaxScale - (EntranceEffect::kMaxScale - 1) * land);
    // A desktop has no haptic to give when the stamp lands.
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

void SaleDonePage::restartCountdown_() {
    if (countdownOver_) return;
    countdownStartMs_ = context_.clock().monotonicMs();
    countdown_ = context_.clock().singleShot(newSaleAfter_, this, [this] {
        countdownOver_ = true;
        goNewSale_();
    });
}

void SaleDonePage::goNewSale_() {
    context_.nav().go(u"/sell"_s);
}

QCoro::Task<> SaleDonePage::autoActions_() {
    QPointer<SaleDonePage> self = this;
    const auto session = context_.read(posContextProvider.notifier())->current();
    auto printer = context_.read(printerServiceProvider);
    if (!session || !printer->configured()) co_return;
    if (session->bootstrap.settings.autoPrint) co_await runPrint_();
    if (!self) co_return;
    if (session->bootstrap.settings.openDrawerOnCash && outcome_.sale.hasCash()) (void)co_await printer->openDrawer();
}

QCoro::Task<> SaleDonePage::runPrint_() {
    QPointer<SaleDonePage> self = this;
    if (printing_) co_return;
    printing_ = true;
    render_();
    auto printer = context_.read(printerServiceProvider);
    const PrintOutcome outcome = co_await printer->printSale(outcome_.sale);
    if (!self) co_return;
    printing_ = false;
    printOutcome_ = outcome;
    render_();
}

void SaleDonePage::printPressed_() {
    if (printing_) return;
    if (context_.read(printerServiceProvider)->configured()) {
        detach(runPrint_(), u"Print"_s);
    } else {
        context_.nav().push(u"/settings/printer"_s);
    }
}

void SaleDonePage::render_() {
    printButton_->setEnabled(!printing_);
    retry_->setEnabled(!printing_);
    printFailed_->setVisible(printOutcome_ == PrintOutcome::failed);
}

bool SaleDonePage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        (watched == this || isAncestorOf(static_cast<QWidget *>(watched))))
        restartCountdown_();
    if (event->type() == QEvent::Resize && watched->objectName() == u"done-share"_s) {
        auto *pair = static_cast<QWidget *>(watched);
        auto *box = static_cast<QBoxLayout *>(pair->layout());
        const auto direction =
            pair->width() >= kShareSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (box->direction() != direction) box->setDirection(direction);
    }
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        watched->objectName() == u"done-receipt"_s) {
        auto *receipt = static_cast<QWidget *>(watched);
        if (auto *stamp = receipt->parentWidget()->findChild<QWidget *>(u"done-stamp"_s, Qt::FindDirectChildrenOnly))
            stamp->move(receipt->geometry().right() + 1 - stamp->width() - 12, receipt->y() + 12);
    }
    return QWidget::eventFilter(watched, event);
}

void SaleDonePage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
