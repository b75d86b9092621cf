#pragma once

#include "widgets/kit/kit_paint.h"

#include <QPointer>
#include <QWidget>

namespace ovra {

// The look of a key cap: plain on ordinary surfaces, or on an accent-filled button.
struct KeyChipStyle {
    ColorRole label;
    ColorRole fill;
    double fillOpacity;
    ColorRole border;
    double borderOpacity;
};
inline constexpr KeyChipStyle kKeyChipPlain{&AppColors::muted, &AppColors::sunken, 1.0, &AppColors::line, 1.0};
inline constexpr KeyChipStyle kKeyChipOnAccent{&AppColors::onAccent, &AppColors::onAccent, 0.16, &AppColors::onAccent,
                                               0.35};

// A key's name drawn as a small key cap ("F9", "Esc", "Ctrl K"), always on one line.
class KeyChip final : public QWidget {
    Q_OBJECT
public:
    explicit KeyChip(const QString &label, const KeyChipStyle &style = kKeyChipPlain, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    [[nodiscard]] QString label() const { return label_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    // The cap's natural size and its drawing, for elements that paint a chip inside themselves.
    [[nodiscard]] static QSizeF capSize(const QString &label);
    static void paintCap(QPainter &p, const QRectF &box, const QString &label, const KeyChipStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    KeyChipStyle style_;
};

// A button label followed, 8 px on, by its shortcut on an accent-filled button: the charge button's "F9".
class WithKeyChip final : public QWidget {
    Q_OBJECT
public:
    WithKeyChip(const QString &keyLabel, QWidget *labelView, QWidget *parent = nullptr);
    [[nodiscard]] KeyChip *chip() const { return chip_; }

private:
    KeyChip *chip_;
};

// The shortcut modifier's name: "Ctrl" (the command sign only on Apple systems). Hints join it to a key with a
// space, as in "Ctrl K".
[[nodiscard]] QString modifierKeyLabel();

// True when the widget with the keyboard focus is a text field that asks for a number or phone keyboard.
[[nodiscard]] bool focusedFieldIsNumeric();

// Watches a page and removes the keyboard focus when the user presses on a spot that no inner element takes
// for itself (empty space, plain text, pictures). The press still reaches what lies behind.
class DismissKeyboard final : public QObject {
    Q_OBJECT
public:
    // Installs itself on `page` and every widget added below it later; lives as long as the page.
    explicit DismissKeyboard(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> page_;
};

// The "Done" strip over a soft numeric keyboard. Desktop systems have a hardware keyboard and their numeric
// fields need no such strip, so here it only follows the focus and never shows; shouldShow() says so.
class KeyboardDoneBar final : public QObject {
    Q_OBJECT
public:
    explicit KeyboardDoneBar(QWidget *page);
    [[nodiscard]] bool numericFocus() const { return numericFocus_; }
    [[nodiscard]] bool shouldShow() const { return false; }

private:
    bool numericFocus_ = false;
};

}  // namespace ovra
