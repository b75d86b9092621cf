#pragma once

#include "l10n/app_localizations.h"
#include "widgets/kit/amount_keypad.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ovra {

// What a phone pad field is for.
enum class PhonePadMode {
    phone,  // ten digits shown as 809-555-0123, with the "+1" chip and the area-code warning
    taxId,  // up to eleven bare digits (an RNC has 9, a cédula 11)
};

struct PhonePadOptions {
    PhonePadMode mode = PhonePadMode::phone;
    QString hint = {};             // shown while there are no digits; a default by mode when empty
    QWidget *accessory = nullptr;  // shown between the number and the keypad (taken over by the field)
    QString initial = {};          // any text; only its digits are kept, read once
    double keyHeight = 56;
    std::function<void()> onEnter = {};  // what Enter does (none: Enter is left alone)
};

// Entry of a phone number or tax ID on the app's keypad. Reports the bare digits after every change. The
// hardware keyboard types on the keypad too (digits, Backspace, Delete), unless a text field has it.
//   ┌────────────────────────────────────┐
//   │ (+1)  809-555-01|                  │  "phone-text", caret blinking
//   └────────────────────────────────────┘
//   ⓘ Dominican numbers start with …       "phone-warning"
//   [accessory]
//   [ keypad: blank 0 ⌫ ]
class PhonePadField final : public QWidget {
    Q_OBJECT
public:
    PhonePadField(const AppLocalizations &l10n, const PhonePadOptions &options, QWidget *parent = nullptr);

    [[nodiscard]] QString digits() const { return digits_; }
    [[nodiscard]] AmountKeypad *keypad() const { return keypad_; }
    // What the number box shows, and whether that is the hint.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool showsHint() const;
    [[nodiscard]] bool warningShown() const;
    // Sends one key string as the keypad would.
    void pressKey(const QString &key);

signals:
    void digitsChanged(const QString &digits);

private:
    class NumberBox;
    void refresh_();

    const AppLocalizations &l10n_;
    PhonePadMode mode_;
    QString hint_;
    QString digits_;
    int max_;
    NumberBox *box_;
    AppText *warning_;
    QWidget *warningRow_;
    AmountKeypad *keypad_;
};

}  // namespace ovra
