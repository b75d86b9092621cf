#include "features/credit/credit_qr_page.h"

#include "core/api/api_error.h"
#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/charge/ovra_pay_qr_page.h"
#include "features/credit/account/credit_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/spinner.h"
#include "widgets/cards/cards.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QPainter>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = credit_texts;

namespace {
constexpr int kCreditQrClose = 48;     // the round close button
constexpr int kCreditQrSpinner = 18;   // beside "Waiting for payment…"
constexpr int kCreditQrRingRoom = 40;  // the ring around the code card
constexpr double kCreditQrCardShare = 0.72;
constexpr int kCreditQrCardInset = 14;  // the code inside its white card
constexpr double kCreditQrRingPen = 8;
}  // namespace

// The countdown ring with the code in its white card.
class CreditQrRing final : public QWidget {
public:
    void setLink(const QString &link) {
        link_ = link;
        cached_ = QImage();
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
        setFixedSize(side_ + kCreditQrRingRoom, side_ + kCreditQrRingRoom);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double inset = kCreditQrRingPen / 2;
        const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        p.setPen(QPen(AppColors::sunken(), kCreditQrRingPen, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(ring);
        const double shown = expired_ ? 0 : fraction_;
        if (shown > 0) {
            p.setPen(QPen(AppColors::accent(), kCreditQrRingPen, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(ring, 90 * 16, static_cast<int>(-shown * 360 * 16));
        }
        const double cardSide = side_ * kCreditQrCardShare;
        const QRectF card((width() - cardSide) / 2, (height() - cardSide) / 2, cardSide, cardSide);
        p.setOpacity(expired_ ? 0.15 : 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, kCreditQrCardInset, kCreditQrCardInset);
        const int codeSide = static_cast<int>(card.width()) - 2 * kCreditQrCardInset;
        if (cached_.isNull() && !link_.isEmpty()) cached_ = renderQrImage(link_, codeSide);
        if (!cached_.isNull())
            p.drawImage(QPointF(card.left() + kCreditQrCardInset, card.top() + kCreditQrCardInset), cached_);
    }

private:
    QString link_;
    QImage cached_;
    int side_ = 300;
    double fraction_ = 1;
    bool expired_ = false;
};

CreditOvraPayPage::CreditOvraPayPage(ScreenContext context, CreditQrArgs args, std::chrono::milliseconds pollEvery,
                                     QWidget *parent)
    : QWidget(parent), context_(context), args_(std::move(args)) {
    setObjectName(u"credit-qr-page"_s);
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const QString currency = session ? session->bootstrap.business.currencyCode : u"DOP"_s;

    auto *close =
        new CloseCircleButton([this] { cancelCharge_(u"cancelled"_s, !flow_()->state().expired); }, kCreditQrClose);
    close->setObjectName(u"credit-qr-close"_s);
    title_ = new AppText(QString(), PosType::title(TypeSize::total, 800));
    title_->setObjectName(u"credit-qr-title"_s);
    auto *header = rowWidget(Space::m, {close, grow(title_)});

    amount_ =
        new AppText(formatMoney(args_.outcome.payment.amountMinor, currency), PosType::money(TypeSize::display, 800));
    amount_->setObjectName(u"credit-qr-amount"_s);
    amount_->setAlignment(Qt::AlignCenter);
    amount_->setFit(TextFit::shrink);

    ring_ = new CreditQrRing;
    ring_->setObjectName(u"credit-qr-code"_s);
    ring_->setLink(args_.outcome.ovraPay ? args_.outcome.ovraPay->paymentUrl : QString());
    noCharge_ = new AppText(QString(), PosType::text(TypeSize::label, 600), &AppColors::danger);
    noCharge_->setAlignment(Qt::AlignCenter);

    waiting_ = new AppText(QString(), PosType::text(TypeSize::label, 600), &AppColors::muted);
    auto *waitRow = rowWidget(Space::s, {stretch(), new Spinner(kCreditQrSpinner), waiting_, stretch()});
    countdown_ = new AppText(QString(), PosType::money(TypeSize::section, 600), &AppColors::muted);
    countdown_->setObjectName(u"credit-qr-countdown"_s);
    countdown_->setAlignment(Qt::AlignCenter);
    cancel_ = new AppButton(QString(), kSecondaryButton);
    cancel_->setObjectName(u"credit-qr-cancel"_s);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { cancelCharge_(u"cancelled"_s, true); });
    live_ = colWidget(Space::s, {waitRow, countdown_, cancel_});

    expiredPill_ = new StatusPill(QString(), StatusTone::danger, u"timer_off"_s);
    expiredPill_->setObjectName(u"credit-qr-expired"_s);
    another_ = new AppButton(u"refresh"_s, QString(), kFilledButton);
    another_->setObjectName(u"credit-qr-another"_s);
    connect(another_, &QAbstractButton::clicked, this, [this] { cancelCharge_(u"retry"_s, false); });
    changeMethod_ = new AppButton(QString(), kSecondaryButton);
    changeMethod_->setObjectName(u"credit-qr-change-method"_s);
    connect(changeMethod_, &QAbstractButton::clicked, this, [this] { cancelCharge_(u"cancelled"_s, false); });
    expiredBox_ = colWidget(Space::s, {aligned(expiredPill_, Qt::AlignHCenter), another_, changeMethod_});

    setLayout(col(Space::m,
                  {header, amount_, aligned(ring_, Qt::AlignHCenter), noCharge_, live_, expiredBox_, stretch()},
                  {.margins = QMargins(Space::xxl, Space::xl, Space::xxl, Space::xxl)}));

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(creditQrFlowProvider);
    flow_()->begin(args_.outcome, pollEvery);
    screen_->start();
}

CreditOvraPayPage::~CreditOvraPayPage() {
    args_.result.complete(std::nullopt);  // nothing, unless an answer was given already
}

std::shared_ptr<CreditQrFlow> CreditOvraPayPage::flow_() const {
    return context_.read(creditQrFlowProvider.notifier());
}

void CreditOvraPayPage::cancelCharge_(const QString &answer, bool ask) {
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
    startAction(
        this, [flow, answer] { return flow->cancelCharge(answer); },
        {.confirm = std::move(confirm),
         .describe = [](const std::exception_ptr &error, const AppLocalizations &words) -> std::optional<QString> {
             // The charge stays open and the polls go on: a payment that comes now still counts.
             return words.tr(texts::cancelFailedStillWaiting).arg(describeError(error, words));
         }});
}

void CreditOvraPayPage::render_() {
    const CreditQrState state = flow_()->state();
    if (!leaving_ && state.paid) {
        leaving_ = true;
        args_.result.complete(std::nullopt);
        // This page gives its place to the paid page; the pay page below stays for "Done" to come back to.
        const QString clientId =
            state.paid->payment.clientId.isEmpty() ? args_.outcome.payment.clientId : state.paid->payment.clientId;
        RouterNav &nav = context_.nav();
        nav.pop();
        nav.push(Routes::creditPaidFor(clientId), *state.paid);
        return;
    }
    if (!leaving_ && state.answer) {
        leaving_ = true;
        args_.result.complete(*state.answer);
        context_.nav().pop();
        return;
    }
    const AppLocalizations &l10n = context_.texts();
    const qint64 left = state.secondsLeft();
    const bool hasCharge = args_.outcome.ovraPay && !args_.outcome.ovraPay->paymentUrl.isEmpty();
    title_->setText(l10n.tr(texts::qrTitle));
    ring_->setState(qrRingFraction(left), state.expired);
    ring_->setVisible(hasCharge);
    noCharge_->setVisible(!hasCharge);
    noCharge_->setText(l10n.tr(texts::noQrCharge));
    live_->setVisible(!state.expired);
    expiredBox_->setVisible(state.expired);
    waiting_->setText(l10n.tr(texts::waitingForPayment));
    countdown_->setText(qrCountdownText(left));
    cancel_->setText(l10n.tr(texts::cancelCharge));
    cancel_->setBusy(state.cancelling && !state.expired);
    expiredPill_->setLabel(l10n.tr(texts::chargeExpired));
    another_->setText(l10n.tr(texts::anotherQr));
    changeMethod_->setText(l10n.tr(texts::changeMethod));
    another_->setEnabled(!state.cancelling);
    changeMethod_->setEnabled(!state.cancelling);
}

void CreditOvraPayPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void CreditOvraPayPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int shortest = std::min(width(), height());
    // The ring leaves room for the amount and the buttons in the smallest window.
    const int side = std::clamp(static_cast<int>(shortest * 0.7) - 160, 220, 420);
    ring_->setSide(side);
}

}  // namespace ovra
