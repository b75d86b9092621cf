#pragma once

// The opening scene shown over the app once per process: a receipt printer prints a receipt, the brand stamp
// lands, the name and tagline appear, and the scene tears along the receipt's edge, uncovering the app. At
// t = 0.84 it waits (at most 2.5 s) for the app's start-up preparation; a tap skips to the tear. Reduced
// motion, or an intro already played in this process, shows the app at once (the preparation still runs).

#include "core/async/clock.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <coroutine>
#include <functional>

class QVariantAnimation;

namespace ovra {

class BrandIntro final : public QWidget {
    Q_OBJECT
public:
    using Prepare = std::function<QCoro::Task<>()>;

    static constexpr int kTimelineMs = 3000;
    static constexpr double kWaitPoint = 0.84;
    static constexpr int kPrepareLimitMs = 2500;

    BrandIntro(QWidget *child, Prepare onPrepare, QString tagline, QString name, Clock &clock,
               QWidget *parent = nullptr);
    ~BrandIntro() override;

    // Takes the start decision (once): plays the scene, or shows the child alone.
    void start();
    // A tap on the scene: jumps to the tear.
    void skip();

    [[nodiscard]] bool showing() const { return showing_; }
    [[nodiscard]] double t() const { return t_; }
    [[nodiscard]] bool waiting() const { return waiting_; }
    [[nodiscard]] QWidget *child() const { return child_; }
    [[nodiscard]] QWidget *scene() const { return scene_; }
    [[nodiscard]] QVariantAnimation *timeline() const { return timeline_; }

    // Forgets that an intro played (tests).
    static void resetPlayedForTests();

signals:
    // The scene went away for good; the layers below are to be built anew.
    void finished();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The scene only plays while it can be seen: hidden (or minimised), its timeline stands still.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class IntroScene;
    QCoro::Task<> run_();
    QCoro::Task<bool> prepare_();
    void animateTo_(double target, int ms);
    void finish_();

    QWidget *child_;
    QWidget *scene_ = nullptr;
    Prepare onPrepare_;
    QString tagline_;
    QString name_;
    Clock &clock_;
    QVariantAnimation *timeline_ = nullptr;
    double t_ = 0;
    bool started_ = false;
    bool showing_ = false;
    bool skipped_ = false;
    bool waiting_ = false;
    bool prepared_ = false;
    bool hidden_ = false;
    std::coroutine_handle<> parked_;  // the run, waiting for the print to reach the wait point
    std::function<void()> wake_;      // the run, waiting for the preparation
    TimerHandle prepareTimeout_;
};

}  // namespace ovra
