#include "features/charge/ovra_pay_qr_page.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/audio/pos_sounds.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/sales/qr_charge.h"
#include "core/ticket/ticket_controller.h"
#include "features/charge/charge_seams.h"
#include "features/charge/charge_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/spinner.h"
#include "widgets/cards/cards.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/kit/qr_code.h"
#include "widgets/overlay/app_toast.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = charge_texts;

QString qrCountdownText(qint64 secondsLeft) {
    if (secondsLeft < 0) secondsLeft = 0;
    return u"%1:%2"_s.arg(secondsLeft / 60).arg(secondsLeft % 60, 2, 10, QLatin1Char('0'));
}

double qrRingFraction(qint64 secondsLeft) {
    return std::clamp(secondsLeft / 600.0, 0.0, 1.0);
}

QImage renderQrImage(const QString &text, int side) {
    return QrCode::encode(text, QrLevel::high).image(side, Qt::white, {.badge = true});
}

// The countdown ring with the code in its white card.
class QrRing final : public QWidget {
public:
    void setLink(const QString &link) {
        link_ = link;
        cached_ = QImage();
        updateGeometry();
        update();
    }
    void setState(double fraction, bool expired) {
        fraction_ = fraction;
        expired_ = expired;
        update();
    }
    void setSide(int side) {
        if (side == side_) return;
        side_ = side;
        cached_ = QImage();
        setFixedSize(side_ + 40, side_ + 40);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.setPen(QPen(AppColors::sunken(), 8, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(ring);
        const double shown = expired_ ? 0 : fraction_;
        if (shown > 0) {
            p.setPen(QPen(expired_ ? AppColors::danger() : AppColors::accent(), 8, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(ring, 90 * 16, static_cast<int>(-shown * 360 * 16));
        }
        const QRectF card((width() - side_ * 0.72) / 2, (height() - side_ * 0.72) / 2, side_ * 0.72, side_ * 0.72);
        p.setOpacity(expired_ ? 0.15 : 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 14, 14);
        const int codeSide = static_cast<int>(card.width()) - 28;
        if (cached_.isNull() && !link_.isEmpty()) cached_ = renderQrImage(link_, codeSide);
        if (!cached_.isNull()) p.drawImage(QPointF(card.left() + 14, card.top() + 14), cached_);
    }

private:
    QString link_;
    QImage cached_;
    int side_ = 300;
    double fraction_ = 1;
    bool expired_ = false;
};

OvraPayQrPage::OvraPayQrPage(ScreenContext context, QrPageArgs args, std::chrono::milliseconds pollEvery,
                             QWidget *parent)
    : QWidget(parent), context_(context), args_(std::move(args)) {
    setObjectName(u"qr-page"_s);
    now_ = context_.clock().now();
    const Sale &sale = args_.outcome.sale;
    expiresAt_ = sale.ovraPay ? sale.ovraPay->expiresAt : now_.addSecs(600);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 24);
    v->setSpacing(14);
    auto *header = new QWidget;
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    auto *close = new CloseCircleButton(
        [this] {
            if (expired_)
                onExpiredAction_(u"cancelled"_s);
            else
                onCancel_();
        },
        48);
    close->setObjectName(u"qr-close"_s);
    h->addWidget(close);
    title_ = new AppText(u"Ovra Pay"_s, PosType::title(28, 800));
    h->addWidget(title_, 1);
    v->addWidget(header);

    amount_ = new AppText(formatMoney(sale.totalMinor, sale.currencyCode), PosType::money(48, 800));
    amount_->setObjectName(u"qr-amount"_s);
    amount_->setAlignment(Qt::AlignCenter);
    amount_->setFit(TextFit::shrink);
    v->addWidget(amount_);

    ring_ = new QrRing;
    ring_->setObjectName(u"qr-code"_s);
    ring_->setLink(sale.ovraPay ? sale.ovraPay->paymentUrl : QString());
    v->addWidget(ring_, 0, Qt::AlignHCenter);
    noCharge_ = new AppText(QString(), PosType::text(15, 600), &AppColors::danger);
    noCharge_->setAlignment(Qt::AlignCenter);
    v->addWidget(noCharge_);

    live_ = new QWidget;
    auto *lv = new QVBoxLayout(live_);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(8);
    auto *waitRow = new QWidget;
    auto *wh = new QHBoxLayout(waitRow);
    wh->setContentsMargins(0, 0, 0, 0);
    wh->setSpacing(8);
    wh->addStretch(1);
    wh->addWidget(new Spinner(18));
    waiting_ = new AppText(QString(), PosType::text(15, 600), &AppColors::muted);
    wh->addWidget(waiting_);
    wh->addStretch(1);
    lv->addWidget(waitRow);
    countdown_ = new AppText(QString(), PosType::money(20, 600), &AppColors::muted);
    countdown_->setObjectName(u"qr-countdown"_s);
    countdown_->setAlignment(Qt::AlignCenter);
    lv->addWidget(countdown_);
    ButtonStyle outlined = kSecondaryButton;
    cancel_ = new AppButton(QString(), outlined);
    cancel_->setObjectName(u"qr-cancel"_s);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { onCancel_(); });
    lv->addWidget(cancel_);
    v->addWidget(live_);

    expiredBox_ = new QWidget;
    auto *xv = new QVBoxLayout(expiredBox_);
    xv->setContentsMargins(0, 0, 0, 0);
    xv->setSpacing(10);
    expiredPill_ = new StatusPill(QString(), StatusTone::danger, u"timer_off"_s);
    expiredPill_->setObjectName(u"qr-expired"_s);
    xv->addWidget(expiredPill_, 0, Qt::AlignHCenter);
    another_ = new AppButton(u"refresh"_s, QString(), kFilledButton);
    another_->setObjectName(u"qr-another"_s);
    connect(another_, &QAbstractButton::clicked, this, [this] { onExpiredAction_(u"retry"_s); });
    xv->addWidget(another_);
    changeMethod_ = new AppButton(QString(), outlined);
    changeMethod_->setObjectName(u"qr-change-method"_s);
    connect(changeMethod_, &QAbstractButton::clicked, this, [this] { onExpiredAction_(u"cancelled"_s); });
    xv->addWidget(changeMethod_);
    v->addWidget(expiredBox_);
    v->addStretch(1);

    tickTimer_ = context_.clock().repeating(std::chrono::seconds(1), this, [this] { tick_(); });
    pollTimer_ = context_.clock().repeating(pollEvery, this, [this] { poll_(); });

    QPointer<OvraPayQrPage> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->context_.read(chargeDisplayProvider).awaitPayment(self->args_.outcome.sale);
        },
        Qt::QueuedConnection);
    render_();
}

OvraPayQrPage::~OvraPayQrPage() {
    pollTimer_.cancel();
    tickTimer_.cancel();
    args_.result.complete(std::nullopt);  // nothing, unless an answer was given already
    const ChargeDisplay display = context_.read(chargeDisplayProvider);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [display] { display.endAwaitPayment(); }, Qt::QueuedConnection);
}

void OvraPayQrPage::tick_() {
    now_ = context_.clock().now();
    expired_ = now_ >= expiresAt_;
    render_();
}

void OvraPayQrPage::poll_() {
    // Against a slow server the polls never pile up: a tick is skipped while one is on its way.
    if (done_ || inFlight_) return;
    detach(check_(), u"QR payment status"_s);
}

QCoro::Task<> OvraPayQrPage::check_() {
    QPointer<OvraPayQrPage> self = this;
    inFlight_ = true;
    ++pollsStarted_;
    const QString saleId = args_.outcome.sale.id;
    auto service = context_.read(qrChargeServiceProvider);
    std::optional<QrPaymentStatus> status;
    try {
        status = co_await service->status(saleId);
    } catch (const ApiException &) {
    } catch (const std::exception &e) {
        qWarning().noquote() << "QR payment status:" << e.what();
    }
    if (!self) co_return;
    inFlight_ = false;
    if (!status) {
        now_ = context_.clock().now();
        render_();
        co_return;
    }
    if (done_) co_return;
    if (status->completed) {
        done_ = true;
        context_.read(ticketProvider.notifier())->clear();
        detach(PosSounds::play(PosSound::charged), u"Charged sound"_s);
        SaleOutcome outcome{.sale = status->sale,
                            .queued = false,
                            .changeMinor = status->sale.changeMinor,
                            .customerPhone = args_.outcome.customerPhone};
        context_.nav().go(Routes::doneFor(status->sale.id), outcome);
        co_return;
    }
    if (status->closed) {
        done_ = true;
        finish_(u"cancelled"_s);
    }
    // Awaiting payment, refunded, or a status this register does not know: keep waiting.
}

QCoro::Task<bool> OvraPayQrPage::cancelPayment_() {
    QPointer<OvraPayQrPage> self = this;
    auto service = context_.read(qrChargeServiceProvider);
    const Sale given = args_.outcome.sale;
    try {
        const Sale cancelled = co_await service->cancel(given.id);
        if (!self) co_return true;
        done_ = true;
        auto cashOf = [](const Sale &s) {
            std::int64_t sum = 0;
            for (const auto &p : s.payments)
                if (p.method == PayMethod::cash) sum += p.amountMinor;
            return sum;
        };
        std::int64_t cash = cashOf(cancelled);
        if (cash < 1) cash = cashOf(given);
        if (cash > 0)
            AppToast::of(this).info(context_.texts().tr(texts::giveBack).arg(formatMoney(cash, given.currencyCode)));
        co_return true;
    } catch (const ApiException &e) {
        if (!self) co_return false;
        // The charge stays open and the polls go on: a payment that comes now still completes the sale.
        AppToast::of(this).error(
            context_.texts().tr(texts::cancelFailedStillWaiting).arg(describeError(e, context_.texts())));
        co_return false;
    }
}

void OvraPayQrPage::onCancel_() {
    if (done_ || cancelling_) return;
    QPointer<OvraPayQrPage> self = this;
    auto run = [](QPointer<OvraPayQrPage> self) -> QCoro::Task<> {
        const AppLocalizations &l10n = self->context_.texts();
        const ConfirmSheetOptions options{.body = l10n.tr(texts::cancelBody), .destructive = true};
        auto asking = confirmSheet(self, l10n.tr(texts::cancelCharge), l10n.tr(texts::keepWaiting), u"qr_code_2"_s,
                                   l10n.tr(texts::cancelTitle), options);
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self || self->done_) co_return;
        self->cancelling_ = true;
        self->render_();
        const bool ok = co_await self->cancelPayment_();
        if (!self) co_return;
        self->cancelling_ = false;
        self->render_();
        if (ok) self->finish_(u"cancelled"_s);
    };
    detach(run(self), u"Cancel QR charge"_s);
}

void OvraPayQrPage::onExpiredAction_(const QString &answer) {
    if (done_ || cancelling_) return;
    QPointer<OvraPayQrPage> self = this;
    auto run = [](QPointer<OvraPayQrPage> self, QString answer) -> QCoro::Task<> {
        self->cancelling_ = true;
        self->render_();
        const bool ok = co_await self->cancelPayment_();
        if (!self) co_return;
        self->cancelling_ = false;
        self->render_();
        if (ok) self->finish_(answer);
    };
    detach(run(self, answer), u"Close expired QR charge"_s);
}

void OvraPayQrPage::finish_(const QString &answer) {
    pollTimer_.cancel();
    args_.result.complete(answer);
    context_.nav().pop();
}

void OvraPayQrPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const qint64 left = now_.secsTo(expiresAt_);
    const bool hasCharge = args_.outcome.sale.ovraPay && !args_.outcome.sale.ovraPay->paymentUrl.isEmpty();
    ring_->setState(qrRingFraction(left), expired_);
    ring_->setVisible(hasCharge);
    noCharge_->setVisible(!hasCharge);
    noCharge_->setText(l10n.tr(texts::noQrCharge));
    live_->setVisible(!expired_);
    expiredBox_->setVisible(expired_);
    waiting_->setText(l10n.tr(texts::waitingForPayment));
    countdown_->setText(qrCountdownText(left));
    cancel_->setText(l10n.tr(texts::cancelCharge));
    cancel_->setBusy(cancelling_ && !expired_);
    expiredPill_->setLabel(l10n.tr(texts::chargeExpired));
    another_->setText(l10n.tr(texts::anotherQr));
    changeMethod_->setText(l10n.tr(texts::changeMethod));
    another_->setEnabled(!cancelling_);
    changeMethod_->setEnabled(!cancelling_);
}

void OvraPayQrPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void OvraPayQrPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int shortest = std::min(width(), height());
    // The ring leaves room for the amount and the buttons in the smallest window.
    const int side = std::clamp(static_cast<int>(shortest * 0.7) - 160, 220, 420);
    ring_->setSide(side);
}

}  // namespace ovra
