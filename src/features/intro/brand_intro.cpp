/*
 * Plays a one-time start-up scene over a child widget while a preparation task runs: a receipt
 * prints, gets stamped, and is then torn across to uncover the app. One linear timeline value, t_,
 * drives the picture, and IntroScene redraws everything from it on each change. BrandIntro::run_
 * is a coroutine that plays up to the wait point, stays there until prepare_ ends or a time limit
 * passes, then plays the rest. skip() and the destructor set skipped_ before resuming that
 * coroutine, so it ends without starting an animation of its own.
 */
#include "features/intro/brand_intro.h"

#include "core/async/detach.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/theme_state.h"
#include "core/theme/type_scale.h"
#include "widgets/kit/kit_paint.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRandomGenerator>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <coroutine>
#include <numbers>

namespace ovra {
namespace {

// Shared by every BrandIntro in the process, so a second instance goes straight to its child. It
// is set when a scene starts, not when it ends.
bool played = false;

// The print windows of the five receipt lines (on the print progress p) and the paper's feed after each.
constexpr std::array<std::pair<double, double>, 5> kLineWindows{
    {{0.04, 0.22}, {0.22, 0.40}, {0.40, 0.58}, {0.58, 0.68}, {0.68, 0.92}}};
// The feed target lies below the matching kLineY, so there is paper under a line once its feed
// step is done: the first line is centred at 40 and the paper stops at 62.
constexpr std::array<double, 5> kFeedTargets{62, 98, 134, 160, 214};
constexpr std::array<double, 5> kLineY{40, 76, 112, 146, 186};

// Maps t from the range a..b to 0..1 and holds the ends outside it, so phases can be computed at
// any time. For example progress(0.29, 0.13, 0.45) is 0.5. b must differ from a.
double progress(double t, double a, double b) {
    return std::clamp((t - a) / (b - a), 0.0, 1.0);
}

// The paper's length out of the slot, in layout units, at print progress p.
double feed(double p) {
    if (p <= 0) return 0;
    // A blank lead of 22 units comes out before the first line's window opens at 0.04.
    if (p < 0.04) return 22 * curves::easeOut(p / 0.04);
    // The last run-out, from 214 to the full 350 units, starts at 0.84 while the fifth line is
    // still printing (its window ends at 0.92).
    if (p >= 0.84) return 214 + (350 - 214) * curves::easeOut(progress(p, 0.84, 1.0));
    double previous = 22;
    for (std::size_t i = 0; i < kLineWindows.size(); ++i) {
        const auto [b, e] = kLineWindows[i];
        const double nextStart = i + 1 < kLineWindows.size() ? kLineWindows[i + 1].first : 0.84;
        if (p < b) return previous;
        // The paper moves during the first 55% of a line's window and then rests. For the third
        // line (0.40 to 0.58) easeEnd is 0.499: at p = 0.45 the length is between 98 and 134, and
        // at p = 0.5 it stands at 134.
        const double easeEnd = b + 0.55 * (e - b);
        if (p < easeEnd) return previous + (kFeedTargets[i] - previous) * curves::easeInOut(progress(p, b, easeEnd));
        if (p < nextStart) return kFeedTargets[i];
        previous = kFeedTargets[i];
    }
    return previous;
}

QString grouped(double amount, bool decimals) {
    return QLocale(QLocale::English).toString(amount, 'f', decimals ? 2 : 0);
}

}  // namespace

// The painted scene; it takes every press (a tap skips).
class IntroScene final : public QWidget {
public:
    explicit IntroScene(BrandIntro &intro) : QWidget(&intro), intro_(intro) {
        setObjectName(QStringLiteral("brand-intro"));
        setAttribute(Qt::WA_OpaquePaintEvent);  // the paper covers the window until the tear
        setAccessibleName(intro.name_);
        // The fixed seed keeps the receipt the same from run to run. Bars are 88 to 153 units long
        // and prices fall between 100 and 925 in steps of 25.
        QRandomGenerator random(19);
        for (auto &item : items_) {
            item.bar = 88 + int(random.bounded(66));
            item.price = 100 + 50 * int(random.bounded(17)) + 25 * int(random.bounded(2));
        }
    }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        intro_.skip();
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double t = intro_.t_;
        const double W = width(), H = height();
        // Pixels per layout unit, never above 1. The 300-unit paper takes at most 72% of the width
        // and 450 units at most 80% of the height: a 360 x 640 window gives min(0.864, 1.138) =
        // 0.864.
        const double s = std::min(std::min(0.72 * W, 300.0) / 300.0, 0.8 * H / 450.0);
        const double left = (W - 300 * s) / 2;
        const double slot = H / 2 - 225 * s - 6 * s;
        // Stays 0 until t reaches 0.84, so the plain branch below paints the whole window opaquely
        // for all of the scene before the tear.
        const double r = curves::easeInCubic(progress(t, 0.84, 1.0));
        if (r <= 0) {
            p.fillRect(rect(), AppColors::paper());
            stage(p, t, s, left, slot);
            return;
        }
        // The tear: the stage cut along a zigzag 350 units below the slot line, the halves moving apart.
        const double tearY = slot + 350 * s;
        QPainterPath top;
        top.moveTo(0, 0);
        top.lineTo(W, 0);
        QPainterPath bottom;
        bottom.moveTo(0, H);
        bottom.lineTo(W, H);
        const double tooth = 12.5 * s;
        std::vector<QPointF> edge;
        // Points run from right to left and go one tooth past the left border, so the cut spans
        // the full width.
        for (double x = W; x >= -tooth; x -= tooth) {
            // Teeth are counted from the paper's left edge, not the window's, so they keep their
            // place on the paper when the window width changes. Left of the paper i is negative;
            // comparing the remainder with 0 still works there, while comparing with 1 would not.
            const int i = int(std::lround((x - left) / tooth));
            edge.emplace_back(x, tearY + ((i % 2 == 0) ? 0 : 6 * s));
        }
        for (const auto &pt : edge) top.lineTo(pt);
        top.closeSubpath();
        for (auto it = edge.rbegin(); it != edge.rend(); ++it) bottom.lineTo(*it);
        bottom.closeSubpath();
        // The extra 60 pixels carry both torn edges out of the window by r = 1, so nothing of them
        // is left in view when the scene is removed.
        const double up = (tearY + 60) * r;
        const double down = (H - tearY + 60) * r;
        for (const auto &[path, dy] : {std::pair{top, -up}, std::pair{bottom, down}}) {
            p.save();
            // The shift comes before the clip because the clip path is read in the painter's
            // current coordinates: this way the cut travels with its half.
            p.translate(0, dy);
            p.setClipPath(path);
            p.fillRect(rect(), AppColors::paper());
            stage(p, t, s, left, slot);
            p.restore();
            p.save();
            p.translate(0, dy);
            // The torn edge's shadow reaches its peak at r = 0.25 (opacity about 0.29) and weakens
            // to about 0.14 at the end.
            p.setPen(QPen(withOpacity(Qt::black, 0.34 * std::min(4 * r, 1.0) * (1 - 0.6 * r)), 3));
            p.drawPolyline(edge.data(), int(edge.size()));
            p.restore();
        }
    }

private:
    // Paints the picture for time t from scratch, with no state kept between frames, so a skip can
    // jump forward in time. The phases overlap: slot 0.08 to 0.16, print 0.13 to 0.45, stamp 0.45
    // to 0.58, name 0.58 to 0.76, tagline 0.70 to 0.84.
    void stage(QPainter &p, double t, double s, double left, double slot) {
        const double W = width();
        const double g = curves::easeOutCubic(progress(t, 0.08, 0.16));
        const double pp = progress(t, 0.13, 0.45);
        // A quickly fading wobble from t = 0.5, as the stamp comes down: 3 units at first, about
        // 0.1 by t = 0.55. Paper and stamp share it and so move together.
        const double shake = t >= 0.5 ? 3 * std::exp(-60 * (t - 0.5)) * std::cos(140 * (t - 0.5)) * s : 0.0;
        auto unit = [&](double x, double y) { return QPointF(left + x * s, slot + y * s); };

        // Paper, under the slot, and its printed lines.
        const double f = feed(pp);
        if (f > 0) {
            // The slot bar, painted later, covers the first 7 units of paper. This minimum is 6
            // units plus 2 pixels, so with s at most 1 at least one pixel shows as soon as
            // printing starts.
            const double length = std::max(f, 6 + 2 / s);
            p.save();
            p.translate(0, shake);
            const QRectF sheet(unit(0, 0), QSizeF(300 * s, length * s));
            p.setPen(QPen(AppColors::line(), 1.2));
            p.setBrush(AppColors::surfaceRaised());
            p.drawRect(sheet);
            // Within the clip already set: during the tear each half draws only its own part of the sheet.
            p.setClipRect(sheet, Qt::IntersectClip);
            for (std::size_t i = 0; i < kLineWindows.size(); ++i) {
                const double q = progress(pp, kLineWindows[i].first, kLineWindows[i].second);
                if (q <= 0) continue;
                p.save();
                // Uncovers the line from left to right. At t = 0.29, pp is 0.5: the first two
                // lines are complete and the third has q = 0.56, so about 167 of its 300 units
                // show. Intersecting keeps the sheet's clip, which hides any part the paper has
                // not reached.
                p.setClipRect(QRectF(unit(0, kLineY[i] - 16), QSizeF(300 * q * s, 32 * s)), Qt::IntersectClip);
                drawLine(p, int(i), q, s, unit);
                p.restore();
                if (q < 1) {
                    // The print head, a thin bar centred on the edge of the uncovered part; it
                    // goes once the line is complete.
                    p.setPen(Qt::NoPen);
                    p.setBrush(withOpacity(AppColors::accent(), 0.55));
                    p.drawRoundedRect(QRectF(unit(300 * q - 1.5, kLineY[i] - 14), QSizeF(3 * s, 28 * s)), 1.5 * s,
                                      1.5 * s);
                }
            }
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::accent());
            // Still under the sheet's clip, so the dot appears only when the paper has fed past
            // about 265 units. It shares its centre with the stamp, which later covers it.
            p.drawEllipse(unit(150, 272), 7.5 * s, 7.5 * s);
            p.restore();
        }

        // Printer slot with its status light.
        if (g > 0) {
            const double barW = (44 + 300) * (0.35 + 0.65 * g) * s;
            const QRectF bar(W / 2 - barW / 2, slot - 7 * s, barW, 14 * s);
            p.setOpacity(g);
            p.setPen(QPen(AppColors::dockLine(), 1));
            p.setBrush(AppColors::dock());
            p.drawRoundedRect(bar, 7 * s, 7 * s);
            // The light flickers while printing: 11 sine periods folded by abs give 22 pulses.
            // Before and after, it holds a steady, dimmer level.
            const double level =
                pp > 0 && pp < 1 ? 0.7 + 0.3 * std::abs(std::sin(2 * std::numbers::pi * 11 * pp)) : 0.55;
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(AppColors::brand(), (0.25 + 0.75 * level)));
            p.drawEllipse(QPointF(bar.right() - 14 * s, bar.center().y()), 2.6 * s, 2.6 * s);
            p.setOpacity(1);
        }

        // Ring and stamp.
        const double m = progress(t, 0.45, 0.58);
        const QPointF stampCentre = unit(150, 272) + QPointF(0, shake);
        if (t >= 0.5 && t < 0.59) {
            // The ring spreads from radius 45 to 85 units while its line thins from 4 to 1 and
            // fades out.
            const double v = (t - 0.5) / 0.09;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(withOpacity(AppColors::accent(), 0.5 * (1 - v)), (4 - 3 * v) * s));
            const double radius = (45 + 40 * curves::easeOutCubic(v)) * s;
            p.drawEllipse(stampCentre, radius, radius);
        }
        if (m > 0) {
            // The stamp starts at 1.6 times its size and settles at 1. It is fully opaque at m =
            // 0.3 (t about 0.489), just before the ring and the wobble begin.
            const double scale = 1 + 0.6 * (1 - curves::easeOutBack(m));
            p.save();
            p.translate(stampCentre);
            p.rotate(-6 * curves::easeOut(m));
            p.scale(scale, scale);
            p.setOpacity(std::min(1.0, m / 0.3));
            const double side = 78 * s;
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::accent());
            p.drawRoundedRect(QRectF(-side / 2, -side / 2, side, side), 0.23 * side, 0.23 * side);
            p.setBrush(AppColors::onAccent());
            const QRectF ticket(-side * 0.22, -side * 0.28, side * 0.44, side * 0.56);
            p.drawRoundedRect(ticket, side * 0.06, side * 0.06);
            p.restore();
            // Later parts rely on full opacity, so each block that lowers it puts it back to 1.
            p.setOpacity(1);
        }

        // Name, letter by letter, and the tagline.
        const double n = progress(t, 0.58, 0.76);
        const TextStyle nameStyle = PosType::title(TypeSize::pageTitle, 800);
        const double nameTop = slot + 380 * s;
        if (n > 0) {
            const QString name = intro_.name_;
            const double total = textWidth(name, nameStyle);
            double x = W / 2 - total / 2;
            const int count = int(name.size());
            for (int i = 0; i < count; ++i) {
                const QString letter = name.mid(i, 1);
                // Letter i starts at n = 0.55 * i / count and takes 0.45, so the last one is done
                // before n reaches 1. With four letters it runs from 0.4125 to 0.8625. The product
                // is a double, so i / count is not cut to an integer, and an empty name never
                // enters the loop.
                const double e = curves::easeOutCubic(std::clamp((n - 0.55 * i / count) / 0.45, 0.0, 1.0));
                const double w = textWidth(letter, nameStyle);
                p.setOpacity(e);
                paintText(p, QRectF(x, nameTop + 14 * (1 - e), w + 2, lineHeight(nameStyle)), letter, nameStyle,
                          AppColors::ink(), {.fit = TextFit::clip, .alignment = Qt::AlignLeft | Qt::AlignTop});
                x += w;
            }
            p.setOpacity(1);
        }
        const double k = curves::easeOutCubic(progress(t, 0.70, 0.84));
        if (k > 0) {
            // At most 340 pixels wide and centred; windows narrower than 388 pixels keep a
            // 24-pixel margin on each side instead.
            const double inset = std::max(W / 2 - 170, 24.0);
            p.setOpacity(k);
            paintText(p, QRectF(inset, nameTop + 46 + 10 * (1 - k), W - 2 * inset, 60), intro_.tagline_,
                      PosType::text(TypeSize::body, 500), AppColors::muted(),
                      {.maxLines = 2, .alignment = Qt::AlignHCenter | Qt::AlignTop});
            p.setOpacity(1);
        }
    }

    // Draws line i in full, in layout units turned to pixels by unit; the caller's clip does the
    // gradual uncovering. Only the total uses q, to count its amount up.
    template <typename Unit>
    void drawLine(QPainter &p, int i, double q, double s, Unit unit) {
        const double y = kLineY[std::size_t(i)];
        if (i < 3) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(AppColors::ink(), 0.17));
            p.drawRoundedRect(QRectF(unit(24, y - 4.5), QSizeF(items_[std::size_t(i)].bar * s, 9 * s)), 4.5 * s,
                              4.5 * s);
            paintText(p, QRectF(unit(150, y - 12), QSizeF(126 * s, 24 * s)),
                      grouped(items_[std::size_t(i)].price, true), PosType::money(14 * s, 500), AppColors::muted(),
                      {.fit = TextFit::clip, .alignment = Qt::AlignRight | Qt::AlignVCenter});
        } else if (i == 3) {
            p.setPen(QPen(withOpacity(AppColors::ink(), 0.38), 1.5 * s));
            for (double x = 24; x < 276; x += 9) p.drawLine(unit(x, y), unit(std::min(x + 4.5, 276.0), y));
        } else {
            paintText(p, QRectF(unit(24, y - 12), QSizeF(100 * s, 24 * s)), QStringLiteral("TOTAL"),
                      PosType::title(13 * s, 700), AppColors::ink(),
                      {.fit = TextFit::clip, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
            // The amount climbs to a fixed 1,284.50 as the line prints and is not the sum of the
            // rows above. Decimals are dropped only for a frame whose amount is a whole number.
            const double amount = curves::easeOutCubic(q) * 1284.5;
            const bool whole = std::abs(amount - std::round(amount)) < 1e-9;
            paintText(p, QRectF(unit(100, y - 16), QSizeF(176 * s, 32 * s)),
                      QStringLiteral("RD$ ") + grouped(amount, !whole), PosType::money(21 * s, 800), AppColors::money(),
                      {.fit = TextFit::clip, .alignment = Qt::AlignRight | Qt::AlignVCenter});
        }
    }

    struct Item {
        int bar = 88;
        double price = 100;
    };
    BrandIntro &intro_;
    std::array<Item, 3> items_;
};

BrandIntro::BrandIntro(QWidget *child, Prepare onPrepare, QString tagline, QString name, Clock &clock, QWidget *parent)
    : QWidget(parent),
      child_(child),
      onPrepare_(std::move(onPrepare)),
      tagline_(std::move(tagline)),
      name_(std::move(name)),
      clock_(clock) {
    // The child must not be null: it is reparented here and resized in resizeEvent without a
    // check.
    child_->setParent(this);
}

BrandIntro::~BrandIntro() {
    // A scene closed half way (the window goes) ends its run instead of leaving it suspended for ever.
    skipped_ = true;
    // run_ waits in one place at a time, so at most one of parked_ and wake_ is filled. Emptying
    // each before the call means the same coroutine cannot be resumed twice.
    if (auto parked = std::exchange(parked_, {})) parked.resume();
    if (wake_) std::exchange(wake_, {})();
}

// Clears only the process-wide flag. An instance that has already started stays started, so a test
// needs a new one to see the scene again.
void BrandIntro::resetPlayedForTests() {
    played = false;
}

// Later calls do nothing. With reduced motion, or after an earlier intro, only the preparation
// runs: no scene is made and finished() is not emitted.
void BrandIntro::start() {
    if (started_) return;
    started_ = true;
    if (played || ThemeState::instance().reducedMotion()) {
        detach(prepare_(), QStringLiteral("Start-up preparation"));
        return;
    }
    played = true;
    showing_ = true;
    scene_ = new IntroScene(*this);
    scene_->setGeometry(rect());
    scene_->show();
    scene_->raise();
    timeline_ = new QVariantAnimation(this);
    timeline_->setEasingCurve(QEasingCurve::Linear);
    connect(timeline_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        t_ = v.toDouble();
        if (!scene_) return;
        // Until the tear (past the wait point) the scene paints every pixel, so nothing beneath it is painted.
        scene_->setAttribute(Qt::WA_OpaquePaintEvent, t_ <= kWaitPoint);
        scene_->update();
    });
    connect(timeline_, &QVariantAnimation::finished, this, [this] {
        // The timeline also finishes at the wait point, where t_ is still below 1; only the end of
        // the tear closes the scene.
        if (t_ >= 1.0) finish_();
    });
    detach(run_(), QStringLiteral("Brand intro"));
}

QCoro::Task<bool> BrandIntro::prepare_() {
    // The widget may be destroyed while the preparation is suspended, so members are touched
    // afterwards only if this pointer is still set.
    QPointer<BrandIntro> self = this;
    bool ok = true;
    try {
        if (onPrepare_) co_await onPrepare_();
    } catch (const std::exception &e) {
        qWarning().noquote() << "[intro] could not preload the app: " + QString::fromUtf8(e.what());
        ok = false;
    } catch (...) {
        qWarning().noquote() << "[intro] could not preload the app: unknown error";
        ok = false;
    }
    if (self) {
        // Set after a failure too, so a failed preparation lets the intro go on instead of holding
        // it until the time limit.
        prepared_ = true;
        if (wake_) std::exchange(wake_, {})();
    }
    co_return ok;
}

// Runs the timeline from the current t_ to target. The 1 ms minimum matters: Qt ends a zero-length
// animation inside start(), before run_ has connected to finished, and run_ would then stay
// parked.
void BrandIntro::animateTo_(double target, int ms) {
    timeline_->stop();
    timeline_->setStartValue(t_);
    timeline_->setEndValue(target);
    timeline_->setDuration(std::max(1, ms));
    timeline_->start();
    // While out of view the timeline starts paused, and showEvent resumes it, so the scene is not
    // played unseen.
    if (hidden_ || !isVisible()) timeline_->pause();
}

QCoro::Task<> BrandIntro::run_() {
    QPointer<BrandIntro> self = this;
    detach(prepare_(), QStringLiteral("Start-up preparation"));
    animateTo_(kWaitPoint, int(kWaitPoint * kTimelineMs));
    // Wait for the print to reach the wait point (or a skip).
    struct Until {
        BrandIntro *intro;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept {
            intro->parked_ = h;
            // Shared so that the handler can drop its own connection, which is known only after
            // connect returns. The same timeline plays the tear later and must not call this
            // handler again.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection =
                QObject::connect(intro->timeline_, &QVariantAnimation::finished, intro, [intro = intro, connection] {
                    QObject::disconnect(*connection);
                    if (auto parked = std::exchange(intro->parked_, {})) parked.resume();
                });
        }
        void await_resume() const noexcept {}
    };
    if (!skipped_) {
        Until finished{this};
        co_await finished;
    }
    // self is tested first, since skipped_ cannot be read once the widget is gone. After a skip,
    // the tear is already being played by skip().
    if (!self || skipped_) co_return;
    if (!prepared_) {
        waiting_ = true;
        struct Wake {
            BrandIntro *intro;
            bool await_ready() const noexcept { return intro->prepared_; }
            void await_suspend(std::coroutine_handle<> h) noexcept {
                intro->wake_ = [h] { h.resume(); };
                // Whichever comes first, the end of prepare_ or this limit, empties wake_ and
                // resumes the run; the other then finds it empty. After a timeout the tear starts
                // while the preparation goes on behind it.
                intro->prepareTimeout_ =
                    intro->clock_.singleShot(std::chrono::milliseconds(kPrepareLimitMs), intro, [intro = intro] {
                        if (intro->wake_) std::exchange(intro->wake_, {})();
                    });
            }
            void await_resume() const noexcept {}
        };
        Wake prepared{this};
        co_await prepared;
        if (!self) co_return;
        prepareTimeout_.cancel();
        waiting_ = false;
    }
    if (skipped_) co_return;
    // The duration is the remaining share of the timeline, so the pace stays the same: with a
    // quarter left it takes a quarter of kTimelineMs.
    animateTo_(1.0, int((1.0 - t_) * kTimelineMs));
}

// Ignored before the scene starts, after it ends and on a second press. skipped_ must be set
// before wake_ is called, or run_ would start a tear of its own.
void BrandIntro::skip() {
    if (!showing_ || skipped_) return;
    skipped_ = true;
    waiting_ = false;
    prepareTimeout_.cancel();
    if (wake_) std::exchange(wake_, {})();  // the scene's run ends: the tear below takes over
    // A press during printing jumps to the wait point; a later one keeps its place and never moves
    // the scene back.
    t_ = std::max(t_, kWaitPoint);
    animateTo_(1.0, int((1.0 - t_) * kTimelineMs));
}

void BrandIntro::finish_() {
    if (!showing_) return;
    showing_ = false;
    if (scene_) {
        scene_->hide();
        // Deletion is left to the event loop, so the scene is not destroyed under a handler still
        // running. Clearing scene_ makes the timeline and resize handlers pass it by.
        scene_->deleteLater();
        scene_ = nullptr;
    }
    emit finished();
}

void BrandIntro::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    hidden_ = false;
    // Only a paused timeline is resumed; one that stopped at the wait point stays there until run_
    // or skip() starts it again.
    if (timeline_ && timeline_->state() == QAbstractAnimation::Paused) timeline_->resume();
}

void BrandIntro::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    hidden_ = true;  // a minimised window still counts as visible; its hide event says otherwise
    if (timeline_ && timeline_->state() == QAbstractAnimation::Running) timeline_->pause();
}

void BrandIntro::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The child keeps the full size under the scene too, so it is already laid out when the tear
    // uncovers it.
    child_->setGeometry(rect());
    if (scene_) scene_->setGeometry(rect());
}

}  // namespace ovra
