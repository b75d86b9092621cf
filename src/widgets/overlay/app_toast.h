#pragma once

#include "widgets/navigation/overlay_entry.h"

#include <QPointer>
#include <QString>
#include <QVariantAnimation>

#include "core/async/clock.h"

#include <functional>
#include <optional>

namespace ovra {

class AppButton;

enum class AppToastTone { success, error, info };

struct AppToastOptions {
    AppToastTone tone = AppToastTone::info;
    std::optional<QString> actionLabel{};  // the button shows only when a label is given
    std::function<void()> onAction{};
};

inline constexpr int kToastEnterMs = 380;
inline constexpr int kToastLeaveMs = 220;
inline constexpr int kToastLifeMs = 4000;

// Shows `message` as a toast at the top of the window that holds `context`, above every page and sheet.
// At most one toast is on screen in the whole process: a new one removes the previous one at once.
void showAppToast(const QWidget *context, const QString &message, const AppToastOptions &options = {});

// A toast bound to a place in the view tree, for the usual tones. It holds that place weakly: kept across an
// await, it says nothing once the widget it was made over is gone. Made over the page, it speaks only while the
// page is there; made over the navigator (`AppToast::of(&context.navigator())`), it speaks after the page or
// sheet that made it is gone, while the window is there.
class AppToast final {
public:
    [[nodiscard]] static AppToast of(const QWidget *context) { return AppToast(context); }

    void success(const QString &message, std::optional<QString> actionLabel = std::nullopt,
                 std::function<void()> onAction = {}) const;
    void error(const QString &message) const;
    void info(const QString &message) const;

private:
    explicit AppToast(const QWidget *context) : context_(context) {}
    QPointer<const QWidget> context_;
};

namespace detail {

// The toast's view: a card with the tone badge, the message and an optional action. It enters over 380 ms,
// leaves over 220 ms after a tap, the action or 4 seconds (timed on the navigator's clock), and can be
// swiped away upwards.
//
//   16 |  [badge 34] 12 message .................. 8 [action]  | 16
//      +--- at most 480 wide, top at inset + 10, centred ---------+
class AppToastView final : public OverlayEntry {
    Q_OBJECT
public:
    AppToastView(QString message, AppToastTone tone, std::function<void()> onDismissed,
                 std::optional<QString> actionLabel, std::function<void()> onAction, Clock &clock);
    ~AppToastView() override;

    void place(const QRect &area) override;
    [[nodiscard]] QWidget *backdrop() const override;

    // Plays the leave motion once, then calls onDismissed. Later calls do nothing.
    void dismiss();
    [[nodiscard]] bool dismissed() const { return dismissed_; }

    [[nodiscard]] const QString &message() const { return message_; }
    [[nodiscard]] AppToastTone tone() const { return tone_; }
    [[nodiscard]] AppButton *actionButton() const { return action_; }
    [[nodiscard]] QString iconName() const;
    [[nodiscard]] QColor toneColor() const;
    [[nodiscard]] QRect cardRect() const { return card_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyMotion_();
    void finishLeave_();

    QString message_;
    AppToastTone tone_;
    std::function<void()> onDismissed_{};
    std::function<void()> onAction_{};
    AppButton *action_ = nullptr;
    Clock &clock_;
    TimerHandle lifeTimer_;
    TimerHandle leaveTimer_;
    QVariantAnimation motion_{this};  // a child, so tests and screenshots can settle it
    QPointer<QWidget> shadow_;
    QRect area_;
    QRect card_;        // the card's rest place in the navigator
    double value_ = 0;  // the curved motion value: 0 hidden above, 1 in place
    double dragY_ = 0;  // <= 0 while swiping up
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
    bool dismissed_ = false;
};

}  // namespace detail
}  // namespace ovra
