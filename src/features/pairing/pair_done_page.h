#pragma once

// "/pair/done": the short success screen after pairing. A receipt with the business and register slides out of
// a slot and is stamped "READY"; after the hold (1600 ms) or "Continue" the app goes on to the roster. The page
// leaves exactly once and empties the celebration as it does; opened with no celebration pending, it goes
// straight on.

#include "core/async/clock.h"
#include "features/pairing/pair_flow.h"

#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace ovra {

class AppButton;
class CellWatcher;
class AppText;
class PaidStamp;
class ReceiptPaper;

class PairDonePage final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultHold{1600};

    PairDonePage(PairDeps deps, std::chrono::milliseconds hold = kDefaultHold, QWidget *parent = nullptr);
    ~PairDonePage() override;

    // The timer, "Continue", or a build without celebration.
    void continueOn();

    [[nodiscard]] bool left() const { return left_; }
    // The entrance's progress, 0..1.
    [[nodiscard]] double entrance() const { return enter_; }
    [[nodiscard]] QString placeLine() const;
    [[nodiscard]] AppButton *continueButton() const { return continue_; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void show_(const std::optional<PairCelebration> &celebration);
    void arrange_();

    PairDeps deps_;
    double enter_ = 0;
    bool started_ = false;
    bool left_ = false;
    TimerHandle timer_;
    QVariantAnimation *enterAnimation_ = nullptr;
    CellWatcher *watcher_ = nullptr;

    QWidget *column_ = nullptr;
    QWidget *slotArea_ = nullptr;  // the slot and the receipt under it, clipped at the slot
    ReceiptPaper *receipt_ = nullptr;
    AppText *place_ = nullptr;
    QWidget *stamp_ = nullptr;
    AppText *title_ = nullptr;
    AppText *subtitle_ = nullptr;
    AppButton *continue_ = nullptr;
};

}  // namespace ovra
