#pragma once

#include "widgets/base/text_paint.h"

#include <QAbstractButton>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;

namespace ovra {

enum class StatusTone { success, warning, danger, info, neutral, accent };

struct StatusToneColors {
    // The tone's colour token in the current brightness, and its colour role.
    [[nodiscard]] static QColor color(StatusTone tone);
    [[nodiscard]] static ColorRole role(StatusTone tone);
};

struct AppCardOptions {
    std::function<void()> onTap{};  // the whole card becomes a tap target
    double radius = 14;
    ColorRole color{};        // fill; surfaceRaised when absent
    ColorRole borderColor{};  // edge; else `color` when given (no visible edge), else line
};

// A rounded card holding one child inside `padding`. With onTap it is a control: hover, press and keyboard
// focus show on it, and Space or Enter taps it.
class AppCard final : public QWidget {
    Q_OBJECT
public:
    AppCard(QWidget *child, QMargins padding, AppCardOptions options = {}, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *child() const { return child_; }
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] QColor edgeColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *child_;
    AppCardOptions options_;
    bool pressed_ = false;
};

// A caps heading over a group, with an optional view at the right and 10 px below.
class SectionLabel final : public QWidget {
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, QWidget *trailing = nullptr, QWidget *parent = nullptr);
    [[nodiscard]] QString shownText() const;
};

// A fully rounded pill with the tone's colour: tinted fill, optional icon, upper-cased one-line label.
class StatusPill final : public QWidget {
    Q_OBJECT
public:
    StatusPill(QString label, StatusTone tone, QString icon = {}, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setTone(StatusTone tone);
    [[nodiscard]] QString shownText() const { return label_.toUpper(); }
    [[nodiscard]] StatusTone tone() const { return tone_; }
    [[nodiscard]] QColor fillColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    StatusTone tone_;
    QString icon_;
};

// A rounded square tile in `sunken` holding an icon at half its size.
class IconBox final : public QWidget {
    Q_OBJECT
public:
    IconBox(QString icon, int size, ColorRole color = {}, QWidget *parent = nullptr);
    [[nodiscard]] double radius() const { return size_ <= 40 ? 10 : 12; }
    [[nodiscard]] double iconSize() const { return size_ / 2.0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    int size_;
    ColorRole color_;
};

// A 1-px line across the full width in `line`.
class Hairline final : public QWidget {
    Q_OBJECT
public:
    explicit Hairline(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Holds a column at most `maxWidth` wide, centred horizontally and aligned to the top.
class CenteredColumn final : public QWidget {
    Q_OBJECT
public:
    explicit CenteredColumn(QWidget *child, int maxWidth = 720, QWidget *parent = nullptr);
};

// A round close button: a circle of `size` in surfaceRaised with a 1-px line edge and the close icon at
// 0.46 x size; the tap target is at least 48 x 48.
class CloseCircleButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit CloseCircleButton(std::function<void()> onPressed, int size = 48, QString tooltip = {},
                               ColorRole color = {}, QWidget *parent = nullptr);
    [[nodiscard]] int circleSize() const { return size_; }
    [[nodiscard]] double iconSize() const { return size_ * 0.46; }
    [[nodiscard]] QSize sizeHint() const override;
    // Adds the keys that close the same thing to the tooltip ("Close (Esc)").
    void setShortcutHint(const QString &keys);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setLabel_(const QString &label);

    int size_;
    ColorRole color_;
    QString label_;
    QString keys_;
};

struct PremiumHeaderOptions {
    QString subtitle{};
    QWidget *below = nullptr;
    QWidget *avatar = nullptr;
    QList<QWidget *> actions{};
    QMargins padding{};
};

// A page header: avatar, a column with the title (small display style), subtitle and `below`, then actions.
class PremiumHeader final : public QWidget {
    Q_OBJECT
public:
    explicit PremiumHeader(const QString &title, PremiumHeaderOptions options = {}, QWidget *parent = nullptr);
};

}  // namespace ovra
