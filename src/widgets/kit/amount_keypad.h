#pragma once

#include "core/ui_rules/amount_keys.h"
#include "widgets/kit/kit_paint.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QTimer;

namespace ovra {

// A grid of large keys that reports each key string ("0" … "9", "00", ".", "back", and "clear" on a long press
// of backspace). It keeps no text of its own. Each key's objectName is "keypad-key-" and its key string.
//
// On a desktop till the hardware keyboard presses the same keys: after takeKeyboard(), a digit, the decimal
// separator (period or comma), Backspace and Delete report what the on-screen key would, and Enter runs the
// owner's confirm action, while the keypad is shown, enabled and in the topmost layer of its window, and no
// text field has the keyboard (a field takes its own typing).
class AmountKeypad final : public QWidget {
    Q_OBJECT
public:
    explicit AmountKeypad(const AmountKeypadOptions &options = {}, double keyHeight = 64, QWidget *parent = nullptr);

    [[nodiscard]] double keyHeight() const { return keyHeight_; }
    [[nodiscard]] QAbstractButton *keyButton(const QString &key) const;
    [[nodiscard]] QSize sizeHint() const override;

    // Lets the hardware keyboard press the keys; `onEnter` (none: Enter is left alone) is what Enter does.
    void takeKeyboard(std::function<void()> onEnter = {});
    // The key string this keypad has for a key event ("0".."9", ".", "back", "clear"), or none.
    [[nodiscard]] std::optional<QString> keyFor(const QKeyEvent &event) const;
    // Whether the keypad would use this key event now (it took the keyboard and is on top).
    [[nodiscard]] bool wants(const QKeyEvent &event) const;
    // One key event from the keyboard; true when the keypad used it.
    bool takeKey(QKeyEvent *event);
    // Whether a keypad of `window` that took the keyboard would use this key event now: a key that is the
    // keypad's typing and nobody else's (the keyboard-wedge scanner leaves it alone).
    [[nodiscard]] static bool keyWanted(const QKeyEvent &event, const QWidget *window);

signals:
    void keyPressed(const QString &key);

private:
    [[nodiscard]] bool onTop_() const;

    double keyHeight_;
    QObject *keyboard_ = nullptr;
    std::function<void()> onEnter_;
};

// One key: a sunken rounded box that darkens and shrinks to 97 % while pressed.
class AmountKeypadKey final : public QAbstractButton {
    Q_OBJECT
public:
    AmountKeypadKey(const QString &key, double height, QWidget *parent = nullptr);
    [[nodiscard]] QString key() const { return key_; }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void keyTapped(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString key_;
    double height_;
    kit::Tween *press_;
    QTimer *longPress_;
    bool longPressFired_ = false;
};

// The body of the amount-pad sheet: the typed amount, large, over the keypad. The typed text starts from the
// field's text and changes only by keys.
class AmountPadSheetBody final : public QWidget {
    Q_OBJECT
public:
    AmountPadSheetBody(const QString &initialText, int maxDecimals, const QString &suffix, QWidget *parent = nullptr);
    [[nodiscard]] QString typed() const { return typed_; }
    [[nodiscard]] AmountKeypad *keypad() const { return keypad_; }

signals:
    void typedChanged(const QString &typed);

private:
    void show_();

    QString typed_;
    int maxDecimals_;
    QString suffix_;
    AppText *display_;
    AmountKeypad *keypad_;
};

// What the amount-pad sheet needs to open.
struct AmountPadRequest {
    QString initialText = {};
    QString title = {};
    int maxDecimals = 2;
    QString suffix = {};
};

// A read-only form field that shows a typed number and opens the amount-pad sheet when tapped. The owning
// screen reads text() when it saves and converts it itself (money with parseMinor).
//   ┌──────────────────────────────────┐
//   │ PRICE                        ⌗   │  caption: caps, one line
//   │ 1,250.00 %                       │  value: money 20 / 600, "amount-pad-value"
//   └──────────────────────────────────┘
class AmountPadField final : public QAbstractButton {
    Q_OBJECT
public:
    explicit AmountPadField(QWidget *parent = nullptr);

    void setText(const QString &text);  // the whole text, as the owner stores it
    [[nodiscard]] QString text() const { return text_; }
    void setLabel(const QString &label);
    void setPlaceholder(const QString &placeholder);
    void setMaxDecimals(int maxDecimals);
    void setSuffix(const QString &suffix);
    [[nodiscard]] AmountPadRequest request() const;

    // Takes the sheet's answer: a text (also unchanged or empty) replaces the whole text and reports
    // changed(); none (dismissed) changes nothing.
    void applySheetResult(const std::optional<QString> &result);

    [[nodiscard]] QSize sizeHint() const override;

signals:
    // The owner opens the sheet (showAmountPadSheet) and hands the result back with applySheetResult.
    void sheetRequested(const ovra::AmountPadRequest &request);
    // After the sheet wrote a new text.
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    // A digit typed while the field has the keyboard opens the sheet with that digit: the amount is typed from
    // the keyboard as it would be on the keys.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh_();

    QString text_;
    QString label_;
    QString placeholder_;
    int maxDecimals_ = 2;
    QString suffix_;
    AppText *caption_;
    AppText *value_;
};

}  // namespace ovra
