#include "features/charge/ovra_pay_qr_page.h"

#include "core/api/api_error.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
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
#include "widgets/overlay/run_action.h"
#include "widgets/navigation/screen_watcher.h"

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
    const Sale &sale = args_.outcome.sale;

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(Space::xxl, Space::xl, Space::xxl, Space::xxl);
    v->setSpacing(Space::m);
    auto *header = new QWidget;
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Space::m);
    auto *close = new CloseCircleButton([this] { cancelCharge_(u"cancelled"_s, !expired()); }, 48);
    close->setObjectName(u"qr-close"_s);
    h->addWidget(close);
    title_ = new AppText(u"Ovra Pay"_s, PosType::title(TypeSize::total, 800));
    h->addWidget(title_, 1);
    v->addWidget(header);

    amount_ = new AppText(formatMoney(sale.totalMinor, sale.currencyCode), PosType::money(TypeSize::display, 800));
    amount_->setObjectName(u"qr-amount"_s);
    amount_->setAlignment(Qt::AlignCenter);
    amount_->setFit(TextFit::shrink);
    v->addWidget(amount_);

    ring_ = new QrRing;
    ring_->setObjectName(u"qr-code"_s);
    ring_->setLink(sale.ovraPay ? sale.ovraPay->paymentUrl : QString());
    v->addWidget(ring_, 0, Qt::AlignHCenter);
    noCharge_ = new AppText(QString(), PosType::text(TypeSize::label, 600), &AppColors::danger);
    noCharge_->setAlignment(Qt::AlignCenter);
    v->addWidget(noCharge_);

    live_ = new QWidget;
    auto *lv = new QVBoxLayout(live_);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(Space::s);
    auto *waitRow = new QWidget;
    auto *wh = new QHBoxLayout(waitRow);
    wh->setContentsMargins(0, 0, 0, 0);
    wh->setSpacing(Space::s);
    wh->addStretch(1);
    wh->addWidget(new Spinner(18));
    waiting_ = new AppText(QString(), PosType::text(TypeSize::label, 600), &AppColors::muted);
    wh->addWidget(waiting_);
    wh->addStretch(1);
    lv->addWidget(waitRow);
    countdown_ = new AppText(QString(), PosType::money(TypeSize::section, 600), &AppColors::muted);
    countdown_->setObjectName(u"qr-countdown"_s);
    countdown_->setAlignment(Qt::AlignCenter);
    lv->addWidget(countdown_);
    ButtonStyle outlined = kSecondaryButton;
    cancel_ = new AppButton(QString(), outlined);
    cancel_->setObjectName(u"qr-cancel"_s);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { cancelCharge_(u"cancelled"_s, true); });
    lv->addWidget(cancel_);
    v->addWidget(live_);

    expiredBox_ = new QWidget;
    auto *xv = new QVBoxLayout(expiredBox_);
    xv->setContentsMargins(0, 0, 0, 0);
    xv->setSpacing(Space::s);
    expiredPill_ = new StatusPill(QString(), StatusTone::danger, u"timer_off"_s);
    expiredPill_->setObjectName(u"qr-expired"_s);
    xv->addWidget(expiredPill_, 0, Qt::AlignHCenter);
    another_ = new AppButton(u"refresh"_s, QString(), kFilledButton);
    another_->setObjectName(u"qr-another"_s);
    connect(another_, &QAbstractButton::clicked, this, [this] { cancelCharge_(u"retry"_s, false); });
    xv->addWidget(another_);
    changeMethod_ = new AppButton(QString(), outlined);
    changeMethod_->setObjectName(u"qr-change-method"_s);
    connect(changeMethod_, &QAbstractButton::clicked, this, [this] { cancelCharge_(u"cancelled"_s, false); });
    xv->addWidget(changeMethod_);
    v->addWidget(expiredBox_);
    v->addStretch(1);

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(qrPayFlowProvider);
    flow_()->begin(args_.outcome, pollEvery);

    QPointer<OvraPayQrPage> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) self->context_.read(chargeDisplayProvider).awaitPayment(self->args_.outcome.sale);
        },
        Qt::QueuedConnection);
    screen_->start();
}

OvraPayQrPage::~OvraPayQrPage() {
    args_.result.complete(std::nullopt);  // nothing, unless an answer was given already
    const ChargeDisplay display = context_.read(chargeDisplayProvider);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [display] { display.endAwaitPayment(); }, Qt::QueuedConnection);
}

std::shared_ptr<QrPayFlow> OvraPayQrPage::flow_() const {
    return context_.read(qrPayFlowProvider.notifier());
}

void OvraPayQrPage::cancelCharge_(const QString &answer, bool ask) {
    auto flow = flow_();
    if (flow->state().over() || flow->state().cancelling) return;
    const AppLocalizations &l10n = context_.texts();
    std::optional<ConfirmFirst> confirm;
    if (ask)
        confirm = ConfirmFirst{.title = l10n.tr(texts::cancelTitle),
                               .confirmLabel = l10n.tr(texts::cancelCharge),
                               .cancelLabel = l10n.tr(texts::keepWaiting),
                               .icon = u"qr_code_2"_s,
                               .sheet = ConfirmSheetOptions{.body = l10n.tr(texts::cancelBody), .destructive = true}};
    const Sale given = args_.outcome.sale;
    startAction(
        this, [flow, answer] { return flow->cancelCharge(answer); },
        {.confirm = std::move(confirm),
         .describe = [](const std::exception_ptr &error, const AppLocalizations &words) -> std::optional<QString> {
             // The charge stays open and the polls go on: a payment that comes now still completes the sale.
             return words.tr(texts::cancelFailedStillWaiting).arg(describeError(error, words));
         }},
        [this, given](const std::optional<Sale> &cancelled) {
            if (!cancelled) return;
            const std::int64_t cash = QrPayFlow::cashToGiveBack(*cancelled, given);
            if (cash > 0)
                AppToast::of(this).info(
                    context_.texts().tr(texts::giveBack).arg(formatMoney(cash, given.currencyCode)));
            screen_->renderNow();
        });
}

void OvraPayQrPage::finish_(const QString &answer) {
    leaving_ = true;
    args_.result.complete(answer);
    context_.nav().pop();
}

void OvraPayQrPage::render_() {
    const QrPayState state = flow_()->state();
    if (!leaving_ && state.paid) {
        leaving_ = true;
        context_.nav().go(Routes::doneFor(state.paid->sale.id), *state.paid);
        return;
    }
    if (!leaving_ && state.answer) {
        finish_(*state.answer);
        return;
    }
    const bool isExpired = state.expired;
    const bool isCancelling = state.cancelling;
    const AppLocalizations &l10n = context_.texts();
    const qint64 left = state.secondsLeft();
    const bool hasCharge = args_.outcome.sale.ovraPay && !args_.outcome.sale.ovraPay->paymentUrl.isEmpty();
    ring_->setState(qrRingFraction(left), isExpired);
    ring_->setVisible(hasCharge);
    noCharge_->setVisible(!hasCharge);
    noCharge_->setText(l10n.tr(texts::noQrCharge));
    live_->setVisible(!isExpired);
    expiredBox_->setVisible(isExpired);
    waiting_->setText(l10n.tr(texts::waitingForPayment));
    countdown_->setText(qrCountdownText(left));
    cancel_->setText(l10n.tr(texts::cancelCharge));
    cancel_->setBusy(isCancelling && !isExpired);
    expiredPill_->setLabel(l10n.tr(texts::chargeExpired));
    another_->setText(l10n.tr(texts::anotherQr));
    changeMethod_->setText(l10n.tr(texts::changeMethod));
    another_->setEnabled(!isCancelling);
    changeMethod_->setEnabled(!isCancelling);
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
