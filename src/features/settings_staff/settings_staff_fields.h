#pragma once

// The fields of the staff and money settings with the sentence under them: an amount-pad field and a text field,
// each with a line in the danger colour that says why what was typed cannot be taken.

#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <functional>

namespace ovra {

class AmountPadField;

// A section label over a card, always at full opacity: for lists whose rows dim themselves (a dimmed row inside a
// card that can dim would stack two opacity effects, which Qt does not paint).
[[nodiscard]] QWidget *litCard(const QString &label, QWidget *child);
class AppText;
class PosTextField;

class PadFieldBox final : public QWidget {
    Q_OBJECT
public:
    PadFieldBox(ScreenContext context, int maxDecimals, const QString &suffix,
                std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);
    [[nodiscard]] AmountPadField *field() const { return field_; }
    [[nodiscard]] AppText *errorText() const { return error_; }
    void setLabel(const QString &label);
    void setPlaceholder(const QString &placeholder);
    // Puts the text in unless the field already shows it.
    void setText(const QString &text);
    // Empty hides the line.
    void setError(const QString &message);
    void setEditable(bool editable);

private:
    ScreenContext context_;
    AmountPadField *field_;
    AppText *error_;
};

class TextFieldBox final : public QWidget {
    Q_OBJECT
public:
    TextFieldBox(const QString &label, const QString &hint, std::function<void(const QString &)> onChanged,
                 bool autofocus, int maxLength, QWidget *parent = nullptr);
    [[nodiscard]] PosTextField *field() const { return field_; }
    [[nodiscard]] AppText *errorText() const { return error_; }
    void setText(const QString &text);
    void setError(const QString &message);
    void setEditable(bool editable);

private:
    PosTextField *field_;
    AppText *error_;
    bool putting_ = false;
};

}  // namespace ovra
