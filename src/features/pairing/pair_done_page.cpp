/*
 * Shows the pairing result as an animated receipt and then leads on to the roster. One progress
 * value, enter_, drives both the receipt's slide and the stamp's fade: each animation tick stores
 * it and calls arrange_, which places the two by hand. The hold timer, the button and a render
 * without a celebration all end in continueOn, where left_ lets just the first of them through.
 * The texts come from render_, which the screen watcher calls, and a changed place line needs a
 * new arrange_ because the receipt's height depends on it.
 */
#include "features/pairing/pair_done_page.h"

#include "core/router/router_nav.h"
#include "features/pairing/pairing_texts.h"
#include "core/theme/motion.h"
#include "core/theme/spacing.h"
#include "core/theme/theme_state.h"
#include "core/theme/type_scale.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/layout_tools.h"
#include "widgets/kit/kit_paint.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = pairing_texts;

namespace {
constexpr int kEnterMs = 1000;
constexpr int kStampSize = 84;
constexpr int kSlotHeight = 12;
constexpr int kPairDoneCheck = 20;  // the check mark before a line

// Over [from, to] of the entrance, 0..1 on an ease-out-quint curve.
double phase(double t, double from, double to) {
    // The clamp holds a part at its start before its window and at its end after it. With a window
    // of 0 to 0.62, t = 0.31 feeds 0.5 to the curve. The window must not be empty, since its
    // length is the divisor.
    return curves::easeOutQuint(std::clamp((t - from) / (to - from), 0.0, 1.0));
}

// The dark slot the receipt comes out of.
class Slot final : public QWidget {
public:
    Slot() { setFixedHeight(kSlotHeight); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::dock());
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// The stamp, fading in and shrinking from 1.15 to 1 about its centre.
class StampView final : public QWidget {
public:
    // The progress is read through a pointer to the page's own value, so a tick needs just a
    // repaint of the stamp. That value must outlive any painting done here.
    explicit StampView(const double *t) : t_(t) {
        setObjectName(u"pair-done-stamp"_s);
        // Leaves room for the enlarged start: 84 * 1.2 gives 100 px, while the stamp at scale 1.15
        // is 96.6 px wide. A widget of 84 px would clip it.
        const int side = int(kStampSize * 1.2);
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setLabel(const QString &label) {
        label_ = label;
        update();
    }
    [[nodiscard]] const QString &label() const { return label_; }

protected:
    void paintEvent(QPaintEvent *) override {
        // The stamp begins at 52 % of the entrance, before the slide ends at 62 %, and is complete
        // at 70 %.
        const double k = phase(*t_, 0.52, 0.70);
        if (k <= 0) return;
        PaidStamp stamp(PaidStampOptions{.label = label_, .size = kStampSize, .color = &AppColors::success});
        stamp.resize(kStampSize, kStampSize);
        const qreal dpr = devicePixelRatioF();
        // The picture is sized in device pixels to stay sharp: at a ratio of 1.5 it is 126 px
        // wide, and the ratio set on it makes it draw as 84 again.
        QPixmap picture(QSize(int(std::ceil(kStampSize * dpr)), int(std::ceil(kStampSize * dpr))));
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        // DrawChildren without the window background flag keeps the area around the stamp
        // transparent.
        stamp.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(k);
        const double scale = 1.15 - 0.15 * k;
        // Moving the origin to the middle first makes the scaling work about the centre. The
        // picture is then drawn from minus half its size.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(scale, scale);
        p.drawPixmap(QPointF(-kStampSize / 2.0, -kStampSize / 2.0), picture);
    }

private:
    const double *t_;
    QString label_;
};

// A check mark in the success colour before a line of text.
QWidget *checkLine(AppText *&text, const QString &name) {
    // The label is handed back through the reference, because its text is set later, in render_.
    text = new AppText;
    text->setObjectName(name);
    text->setStyle(PosType::text(TypeSize::label, 500), &AppColors::ink);
    return rowWidget(Space::s,
                     {new AppIcon(u"check_circle"_s, kPairDoneCheck, [] { return AppColors::success(); }), grow(text)});
}
}  // namespace

PairDonePage::PairDonePage(ScreenContext context, std::chrono::milliseconds hold, QWidget *parent)
    : QWidget(parent), context_(context) {
    setObjectName(u"pair-done-page"_s);

    column_ = new QWidget(this);
    QVBoxLayout *v = col(Space::none, {stretch()});
    column_->setLayout(v);

    // The slot, then the receipt area: the receipt moves inside it and is clipped at its top edge.
    v->addLayout(row(Space::none, {stretch(6), grow(new Slot, 88), stretch(6)}));
    // This area gets no layout on purpose: arrange_ moves the receipt and stamp freely inside it,
    // and Qt clips child widgets to their parent, which hides the part still above the slot.
    slotArea_ = new QWidget;
    slotArea_->setObjectName(u"pair-done-receipt-area"_s);
    v->addWidget(slotArea_);

    auto *receiptContent = colWidget(Space::m, {});
    auto *r = static_cast<QVBoxLayout *>(receiptContent->layout());
    auto *brand = new AppText;
    brand->setText(u"OVRA POS"_s);
    brand->setStyle(PosType::caps(), &AppColors::muted);
    r->addWidget(brand);
    r->addWidget(new DashedDivider);
    place_ = new AppText;
    place_->setObjectName(u"pair-done-place"_s);
    place_->setStyle(PosType::money(TypeSize::section, 800), &AppColors::ink);
    place_->setMaxLines(0);  // every line a long business and register name needs: the receipt grows with it
    r->addLayout(row(Space::none, {place_}, {.margins = QMargins(0, 0, kStampSize, 0)}));  // clear of the stamp
    r->addWidget(new DashedDivider);
    r->addWidget(checkLine(connected_, u"pair-done-connected"_s));
    r->addWidget(checkLine(ready_, u"pair-done-ready"_s));
    receipt_ = new ReceiptPaper(receiptContent);
    receipt_->setParent(slotArea_);
    stamp_ = new StampView(&enter_);
    stamp_->setParent(slotArea_);

    v->addSpacing(Space::xxl);
    title_ = new AppText;
    title_->setObjectName(u"pair-done-title"_s);
    title_->setStyle(PosType::title(TypeSize::pageTitle), &AppColors::ink);
    title_->setAlignment(Qt::AlignCenter);
    v->addWidget(title_);
    v->addSpacing(Space::xs);
    subtitle_ = new AppText;
    subtitle_->setObjectName(u"pair-done-subtitle"_s);
    subtitle_->setStyle(PosType::text(TypeSize::body), &AppColors::muted);
    subtitle_->setAlignment(Qt::AlignCenter);
    v->addWidget(subtitle_);
    v->addStretch(1);
    continue_ = new AppButton(QString(), kFilledButton);
    continue_->setObjectName(u"pair-done-continue"_s);
    connect(continue_, &QAbstractButton::clicked, this, [this] { continueOn(); });
    v->addWidget(continue_);

    // The duration is left to showEvent, where the motion setting is read.
    enterAnimation_ = new QVariantAnimation(this);
    enterAnimation_->setStartValue(0.0);
    enterAnimation_->setEndValue(1.0);
    connect(enterAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        enter_ = value.toDouble();
        arrange_();
    });
    // The hold is set up here and not on first show. At the default 1600 ms, a full entrance of
    // 1000 ms leaves about 600 ms to read the receipt.
    timer_ = context_.clock().singleShot(hold, this, [this] { continueOn(); });

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(pairCelebrationProvider);
    screen_->start();
}

PairDonePage::~PairDonePage() = default;

void PairDonePage::render_() {
    const AppLocalizations &l10n = context_.texts();
    connected_->setText(l10n.tr(texts::connected));
    ready_->setText(l10n.tr(texts::readyOffline));
    // The cast holds because the constructor puts a StampView, and nothing else, into stamp_.
    static_cast<StampView *>(stamp_)->setLabel(l10n.tr(texts::readyStamp));
    title_->setText(l10n.tr(texts::paired));
    title_->setAccessibleName(title_->text());
    subtitle_->setText(l10n.tr(texts::chooseWhoSells));
    continue_->setText(l10n.tr(texts::continueOn));

    const std::optional<PairCelebration> celebration = context_.read(pairCelebrationProvider);
    if (celebration) {
        QString line = celebration->businessName;
        // A business "Corner" with register "Till 2" reads "CORNER · TILL 2". A missing or empty
        // register name leaves no dangling separator.
        if (celebration->registerName && !celebration->registerName->isEmpty())
            line += u" · "_s + *celebration->registerName;
        place_->setText(line.toUpper());
        arrange_();  // the receipt is as tall as its lines
        return;
    }
    // Nothing to celebrate (a direct visit): go on after this frame.
    if (!left_) QTimer::singleShot(0, this, [this] { continueOn(); });
}

QString PairDonePage::placeLine() const {
    return place_->text();
}

void PairDonePage::continueOn() {
    if (left_) return;
    // Set before the celebration is cleared: the page watches that provider, and a render that
    // finds it empty would otherwise queue another departure.
    left_ = true;
    timer_.cancel();
    context_.read(pairCelebrationProvider.notifier())->clear();
    context_.nav().go(u"/roster"_s);
}

void PairDonePage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    arrange_();
    // The entrance plays once per page; showing the page again only lays it out anew.
    if (started_) return;
    started_ = true;
    if (ThemeState::instance().reducedMotion() || motionDuration(kEnterMs) == 0) {
        enter_ = 1;  // the receipt and the stamp in place at once
        arrange_();
        return;
    }
    enterAnimation_->setDuration(motionDuration(kEnterMs));
    enterAnimation_->start();
}

void PairDonePage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The column keeps 24 px free on each side and stops growing at 520: a 400 px page gives 352,
    // a 1000 px page gives 520 starting at x = 240. Below 48 px it is held at zero instead of
    // going negative.
    const int width = std::max(0, std::min(520, this->width() - 48));
    column_->setGeometry((this->width() - width) / 2, 24, width, std::max(0, height() - 48));
    arrange_();
}

void PairDonePage::arrange_() {
    // The receipt is 84 % of the column wide; it slides down by its own height during 0-62 %.
    const int w = int(slotArea_->width() * 0.84);
    // heightForWidth is not positive when a widget has no width-dependent height, and the size
    // hint then stands in.
    const int h = receipt_->heightForWidth(w) > 0 ? receipt_->heightForWidth(w) : receipt_->sizeHint().height();
    // The full height is reserved from the first frame, so the title and subtitle below stay still
    // while the receipt slides.
    slotArea_->setMinimumHeight(h);
    const double slide = phase(enter_, 0.0, 0.62);
    // At slide 0 the receipt sits at -h, wholly above the area and so unseen; at 1 it rests at 0.
    const int y = int(std::lround(-(1.0 - slide) * h));
    const int x = (slotArea_->width() - w) / 2;
    receipt_->setGeometry(x, y, w, h);
    // The stamp widget is larger than its mark, with 8 px spare on each side (100 against 84). The
    // correction puts the final mark's right edge 12 px inside the receipt and its top 36 px down.
    stamp_->move(x + w - 12 - stamp_->width() + (stamp_->width() - kStampSize) / 2,
                 y + 36 - (stamp_->height() - kStampSize) / 2);
    stamp_->raise();
    // An explicit repaint is needed because the stamp goes on fading from 62 % to 70 %, when its
    // position no longer changes and the move alone would redraw nothing.
    stamp_->update();
}

void PairDonePage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

}  // namespace ovra
