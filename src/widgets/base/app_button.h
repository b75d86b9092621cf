#pragma once

#include "core/theme/app_theme.h"

#include <QAbstractButton>

namespace ovra {

class Spinner;

// The look of a themed button. Colours and the label style are token functions, called at paint time.
struct ButtonStyle {
    QColor (*background)() = nullptr;  // nullptr: no fill
    QColor (*foreground)() = &AppColors::ink;
    QColor (*disabledBackground)() = nullptr;
    QColor (*disabledForeground)() = &AppColors::muted;
    TextStyle (*label)() = nullptr;
    int minHeight = 48;
    int minWidth = 48;
    int horizontalPadding = 16;
    double radius = 14;
    bool expand = false;  // as wide as the layout allows

    // Derived styles: a feature takes one of the kit's styles below and changes what its spot needs, instead of
    // writing a style of its own ("the text button, in danger", "the secondary button, at the compact height").
    [[nodiscard]] constexpr ButtonStyle withForeground(QColor (*colour)()) const {
        ButtonStyle s = *this;
        s.foreground = colour;
        return s;
    }
    [[nodiscard]] constexpr ButtonStyle withFill(QColor (*fill)(), QColor (*colour)()) const {
        ButtonStyle s = *this;
        s.background = fill;
        s.foreground = colour;
        return s;
    }
    [[nodiscard]] constexpr ButtonStyle withHeight(int height) const {
        ButtonStyle s = *this;
        s.minHeight = height;
        return s;
    }
    // An icon button's square: `side` high and at least as wide.
    [[nodiscard]] constexpr ButtonStyle withSquare(int side) const {
        ButtonStyle s = *this;
        s.minHeight = side;
        s.minWidth = side;
        return s;
    }
    [[nodiscard]] constexpr ButtonStyle withPadding(int horizontal) const {
        ButtonStyle s = *this;
        s.horizontalPadding = horizontal;
        return s;
    }
    [[nodiscard]] constexpr ButtonStyle withRadius(double r) const {
        ButtonStyle s = *this;
        s.radius = r;
        return s;
    }
    // As wide as its label (true: as wide as the layout allows).
    [[nodiscard]] constexpr ButtonStyle withExpand(bool on) const {
        ButtonStyle s = *this;
        s.expand = on;
        return s;
    }
};

// The heights of the kit's buttons, for derived styles: a button keeps one of these, never a height of its own.
struct ButtonHeight final {
    ButtonHeight() = delete;
    static constexpr int small = 40;      // in a dense row: a list line's remove, a chip
    static constexpr int compact = 44;    // in a bar or a notice
    static constexpr int regular = 48;    // the least a finger hits reliably
    static constexpr int secondary = 56;  // a secondary action
    static constexpr int primary = 60;    // the one action of a page or sheet
};

namespace button_styles {
TextStyle filledLabel();     // text 17, weight 600, height 1.2
TextStyle secondaryLabel();  // text 16, weight 600, height 1.2
}  // namespace button_styles

// Primary action: accent fill, at least 60 high, as wide as allowed.
inline constexpr ButtonStyle kFilledButton{.background = &AppColors::accent,
                                           .foreground = &AppColors::onAccent,
                                           .disabledBackground = &AppColors::sunken,
                                           .disabledForeground = &AppColors::muted,
                                           .label = &button_styles::filledLabel,
                                           .minHeight = 60,
                                           .minWidth = 64,
                                           .horizontalPadding = 20,
                                           .expand = true};
// Destructive primary action: danger fill with onAccent text.
inline constexpr ButtonStyle kDangerFilledButton{.background = &AppColors::danger,
                                                 .foreground = &AppColors::onAccent,
                                                 .disabledBackground = &AppColors::sunken,
                                                 .disabledForeground = &AppColors::muted,
                                                 .label = &button_styles::filledLabel,
                                                 .minHeight = 60,
                                                 .minWidth = 64,
                                                 .horizontalPadding = 20,
                                                 .expand = true};
// Secondary action: sunken fill, at least 56 high, as wide as allowed.
inline constexpr ButtonStyle kSecondaryButton{.background = &AppColors::sunken,
                                              .foreground = &AppColors::ink,
                                              .disabledBackground = &AppColors::sunken,
                                              .disabledForeground = &AppColors::muted,
                                              .label = &button_styles::secondaryLabel,
                                              .minHeight = 56,
                                              .minWidth = 64,
                                              .horizontalPadding = 20,
                                              .expand = true};
// Text button: accent text, no fill, at least 48 x 48.
inline constexpr ButtonStyle kTextButton{.background = nullptr,
                                         .foreground = &AppColors::accent,
                                         .disabledForeground = &AppColors::muted,
                                         .label = &button_styles::secondaryLabel,
                                         .minHeight = 48,
                                         .minWidth = 48,
                                         .horizontalPadding = 12};

// A themed push button: optional icon before the label; hover, pressed and keyboard-focus feedback (the kit's
// interaction look, in the label's colour); a busy state with the kit's spinner.
class AppButton final : public QAbstractButton {
    Q_OBJECT
public:
    AppButton(const QString &label, const ButtonStyle &style, QWidget *parent = nullptr);
    AppButton(const QString &icon, const QString &label, const ButtonStyle &style, QWidget *parent = nullptr);

    [[nodiscard]] const ButtonStyle &buttonStyle() const { return style_; }
    void setButtonStyle(const ButtonStyle &style);
    [[nodiscard]] const QString &iconName() const { return icon_; }
    // Full width inside the sheet footer even for a text button.
    void setExpand(bool expand);
    void setMinimumButtonWidth(int width);
    // Names the button's action for an icon-only button: its accessible name, and its tooltip with the shortcut
    // keys when it has one ("Paste (Ctrl V)").
    void setActionName(const QString &action, const QString &keys = {});

    // While busy the button shows the kit's spinner in place of its icon and label, keeps its size and ignores
    // presses and keys; the label stays its text (and its accessible name).
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return busy_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void applyPolicy_();
    void placeSpinner_();

    ButtonStyle style_;
    QString icon_;
    bool busy_ = false;
    Spinner *spinner_ = nullptr;
};

}  // namespace ovra
