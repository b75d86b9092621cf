/*
 * Builds and refreshes a page that shows a payment code with a countdown. The widgets are created
 * once and laid out on the page; after that, render applies each new view and fit follows the page
 * size, both without creating widgets. The ring paints the remaining time around a white card and
 * keeps the encoded image between paints, so a tick of the countdown does not encode it again.
 */
#include "features/checkout/qr_wait.h"

#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/spinner.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/qr_code.h"

#include <QPainter>

#include <algorithm>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {
constexpr int kQrWaitClose = 48;     // the round close button
constexpr int kQrWaitSpinner = 18;   // beside "Waiting for payment…"
constexpr int kQrWaitRingRoom = 40;  // the ring around the code card
constexpr double kQrWaitCardShare = 0.72;
constexpr int kQrWaitCardInset = 14;  // the code inside its white card
constexpr double kQrWaitRingPen = 8;
}  // namespace

QString qrCountdownText(qint64 secondsLeft) {
    if (secondsLeft < 0) secondsLeft = 0;
    // Minutes are not padded but seconds are: 605 gives "10:05" and 59 gives "0:59".
    return u"%1:%2"_s.arg(secondsLeft / 60).arg(secondsLeft % 60, 2, 10, QLatin1Char('0'));
}

double qrRingFraction(qint64 secondsLeft) {
    // The full circle stands for 600 seconds: 300 left gives 0.5, and a longer wait stays at 1
    // until the count drops below 600.
    return std::clamp(secondsLeft / 600.0, 0.0, 1.0);
}

QImage renderQrImage(const QString &text, int side) {
    // The high level adds redundancy, which helps a scanner read the code with a badge on it.
    return QrCode::encode(text, QrLevel::high).image(side, Qt::white, {.badge = true});
}

void QrRing::setLink(const QString &link) {
    link_ = link;
    cached_ = QImage();
    updateGeometry();
    update();
}

void QrRing::setState(double fraction, bool expired) {
    fraction_ = fraction;
    expired_ = expired;
    update();
}

void QrRing::setSide(int side) {
    // Leaving early keeps the cached image when a resize does not change the side. Otherwise the
    // image must go, because its pixel size derives from the side.
    if (side == side_) return;
    side_ = side;
    cached_ = QImage();
    setFixedSize(side_ + kQrWaitRingRoom, side_ + kQrWaitRingRoom);
}

void QrRing::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width comes off each edge; without this the outer
    // 4 pixels of the ring would be clipped.
    const double inset = kQrWaitRingPen / 2;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(AppColors::sunken(), kQrWaitRingPen, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(ring);
    const double shown = expired_ ? 0 : fraction_;
    if (shown > 0) {
        p.setPen(QPen(AppColors::accent(), kQrWaitRingPen, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
        // starts at the top and the minus sign runs it clockwise: a fraction of 0.5 spans -2880
        // and ends at six o'clock.
        p.drawArc(ring, 90 * 16, static_cast<int>(-shown * 360 * 16));
    }
    // At side 420 the card is 302.4 wide, and its diagonal of about 428 still fits within the
    // ring's inner diameter of 444. The code then gets 302 - 28 = 274 pixels.
    const double cardSide = side_ * kQrWaitCardShare;
    const QRectF card((width() - cardSide) / 2, (height() - cardSide) / 2, cardSide, cardSide);
    // Set after the ring is drawn, so only the card and the code fade on expiry.
    p.setOpacity(expired_ ? 0.15 : 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, kQrWaitCardInset, kQrWaitCardInset);
    const int codeSide = static_cast<int>(card.width()) - 2 * kQrWaitCardInset;
    if (cached_.isNull() && !link_.isEmpty()) cached_ = renderQrImage(link_, codeSide);
    if (!cached_.isNull()) p.drawImage(QPointF(card.left() + kQrWaitCardInset, card.top() + kQrWaitCardInset), cached_);
}

QrWaitFrame QrWaitFrame::build(QWidget *page, const QString &prefix, const QString &amountText, const QString &link,
                               QrWaitActions actions) {
    QrWaitFrame f;
    auto *close = new CloseCircleButton(std::move(actions.close), kQrWaitClose);
    close->setObjectName(prefix + u"-close"_s);
    f.title = new AppText(QString(), PosType::title(TypeSize::total, 800));
    auto *header = rowWidget(Space::m, {close, grow(f.title)});

    f.amount = new AppText(amountText, PosType::money(TypeSize::display, 800));
    f.amount->setObjectName(prefix + u"-amount"_s);
    f.amount->setAlignment(Qt::AlignCenter);
    f.amount->setFit(TextFit::shrink);

    f.ring = new QrRing;
    f.ring->setObjectName(prefix + u"-code"_s);
    f.ring->setLink(link);
    f.noCharge = new AppText(QString(), PosType::text(TypeSize::label, 600), &AppColors::danger);
    f.noCharge->setAlignment(Qt::AlignCenter);

    f.waiting = new AppText(QString(), PosType::text(TypeSize::label, 600), &AppColors::muted);
    auto *waitRow = rowWidget(Space::s, {stretch(), new Spinner(kQrWaitSpinner), f.waiting, stretch()});
    f.countdown = new AppText(QString(), PosType::money(TypeSize::section, 600), &AppColors::muted);
    f.countdown->setObjectName(prefix + u"-countdown"_s);
    f.countdown->setAlignment(Qt::AlignCenter);
    f.cancel = new AppButton(QString(), kSecondaryButton);
    f.cancel->setObjectName(prefix + u"-cancel"_s);
    // The page is the connection's context, so the callback is no longer called once the page is
    // destroyed.
    QObject::connect(f.cancel, &QAbstractButton::clicked, page, std::move(actions.cancel));
    f.live = colWidget(Space::s, {waitRow, f.countdown, f.cancel});

    f.expiredPill = new StatusPill(QString(), StatusTone::danger, u"timer_off"_s);
    f.expiredPill->setObjectName(prefix + u"-expired"_s);
    f.another = new AppButton(u"refresh"_s, QString(), kFilledButton);
    f.another->setObjectName(prefix + u"-another"_s);
    QObject::connect(f.another, &QAbstractButton::clicked, page, std::move(actions.another));
    f.changeMethod = new AppButton(QString(), kSecondaryButton);
    f.changeMethod->setObjectName(prefix + u"-change-method"_s);
    QObject::connect(f.changeMethod, &QAbstractButton::clicked, page, std::move(actions.changeMethod));
    f.expiredBox = colWidget(Space::s, {aligned(f.expiredPill, Qt::AlignHCenter), f.another, f.changeMethod});

    // Setting the layout makes the page the parent of these widgets. The returned frame holds
    // plain pointers, valid only while the page keeps them alive.
    page->setLayout(col(
        Space::m, {header, f.amount, aligned(f.ring, Qt::AlignHCenter), f.noCharge, f.live, f.expiredBox, stretch()},
        {.margins = QMargins(Space::xxl, Space::xl, Space::xxl, Space::xxl)}));
    return f;
}

void QrWaitFrame::render(const QrWaitView &view, const QrWaitWords &words) const {
    ring->setState(qrRingFraction(view.secondsLeft), view.expired);
    ring->setVisible(view.hasCharge);
    noCharge->setVisible(!view.hasCharge);
    noCharge->setText(words.noCharge);
    live->setVisible(!view.expired);
    expiredBox->setVisible(view.expired);
    waiting->setText(words.waiting);
    countdown->setText(qrCountdownText(view.secondsLeft));
    cancel->setText(words.cancel);
    // On expiry the box with this button is hidden, and a cancellation in progress shows only as
    // the other two buttons being disabled.
    cancel->setBusy(view.cancelling && !view.expired);
    expiredPill->setLabel(words.expired);
    another->setText(words.another);
    changeMethod->setText(words.changeMethod);
    another->setEnabled(!view.cancelling);
    changeMethod->setEnabled(!view.cancelling);
}

void QrWaitFrame::fit(QSize pageSize) const {
    const int shortest = std::min(pageSize.width(), pageSize.height());
    // A short side of 768 gives 537 - 160 = 377. At 542 the result of 219 is raised to 220, and
    // from 829 upward it stays at 420.
    const int side = std::clamp(static_cast<int>(shortest * 0.7) - 160, 220, 420);
    ring->setSide(side);
}

}  // namespace ovra
