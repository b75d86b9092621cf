#pragma once

// The staff PIN keypad and the row of PIN dots. Neither holds the PIN: the owner screen keeps the digits,
// decides which keys work and receives every key press through the callbacks.
//
//   [1] [2] [3]      keys: squares of keySize, 14 apart; the whole pad centred and,
//   [4] [5] [6]      when it still does not fit, scaled down as one piece
//   [7] [8] [9]
//   [⌫] [0] [→]

#include <QWidget>

#include <functional>
#include <optional>

namespace ovra {

// The side of one key for the space given: the smaller of (width - 28) / 3 and, when the height is bounded,
// (height - 42) / 4, clamped to 64..96.
[[nodiscard]] double pinKeySize(double width, std::optional<double> height);

class PinPad final : public QWidget {
    Q_OBJECT
public:
    struct Config {
        bool enabled = true;
        bool canSubmit = false;
        bool canErase = false;
        std::function<void(const QString &digit)> onDigit{};
        std::function<void()> onErase{};
        std::function<void()> onSubmit{};
    };

    explicit PinPad(Config config, QWidget *parent = nullptr);
    // The owner's new state; callbacks are kept.
    void setState(bool enabled, bool canSubmit, bool canErase);

    // Keys by label: "0".."9", "erase", "enter".
    [[nodiscard]] bool keyEnabled(const QString &key) const;
    // The key's square in this widget's coordinates (after centring and scaling).
    [[nodiscard]] QRectF keyRect(const QString &key) const;
    [[nodiscard]] double keySize() const;
    [[nodiscard]] double scale() const;
    [[nodiscard]] bool pressed(const QString &key) const { return pressed_ == key; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {120, 160}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] QString keyAt_(const QPointF &pos) const;
    void tap_(const QString &key);

    Config config_;
    QString pressed_;  // the key held down, empty when none
};

// The dots: `length` of them when known, else the typed count clamped to 4..6; filled up to `typed`; in the
// danger colour while `error`.
class PinDots final : public QWidget {
    Q_OBJECT
public:
    explicit PinDots(QWidget *parent = nullptr);
    void setState(int typed, bool error, std::optional<int> length);
    [[nodiscard]] int dotCount() const;
    [[nodiscard]] int typed() const { return typed_; }
    [[nodiscard]] bool error() const { return error_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int typed_ = 0;
    bool error_ = false;
    std::optional<int> length_;
};

}  // namespace ovra
