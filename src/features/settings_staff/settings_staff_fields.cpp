/*
 * Puts an entry field and a hidden error line in one widget, so a page can show a draft and its
 * problem through setText and setError. What the user types travels the other way, through the
 * onChanged callback given at construction. A page that redraws after a change can put the same
 * text back without disturbing the field, because both boxes skip a text it already shows.
 */
#include "features/settings_staff/settings_staff_fields.h"

#include "core/theme/spacing.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/overlay/run_action.h"

#include <QLineEdit>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {
AppText *fieldErrorLine() {
    auto *error = new AppText(QString(), TextRole::caption);
    error->setColorRole(&AppColors::danger);
    error->setMaxLines(0);
    error->hide();
    return error;
}
}  // namespace

// The caption and the card are made without a parent and handed to the returned column; a label
// such as "Bank" is shown as "BANK".
QWidget *litCard(const QString &label, QWidget *child) {
    auto *caption = new AppText(label.toUpper(), TextRole::caps);
    return colWidget(Space::s, {caption, new AppCard(child, Space::hv(Space::l, Space::m))});
}

PadFieldBox::PadFieldBox(ScreenContext context, int maxDecimals, const QString &suffix,
                         std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent), context_(context) {
    field_ = new AmountPadField;
    field_->setMaxDecimals(maxDecimals);
    field_->setSuffix(suffix);
    error_ = fieldErrorLine();
    setLayout(col(Space::xs, {field_, error_}));
    // The keypad sheet runs as a task, and its outcome is applied when it closes. An empty
    // optional is passed on too, so applySheetResult has to cope with a sheet that gave no value.
    connect(field_, &AmountPadField::sheetRequested, this, [this](const AmountPadRequest &request) {
        afterSheet(field_, showAmountPadSheet(this, context_, request),
                   [this](const std::optional<QString> &typed) { field_->applySheetResult(typed); });
    });
    connect(field_, &AmountPadField::changed, this, [this, onChanged] {
        if (onChanged) onChanged(field_->text());
    });
}

void PadFieldBox::setLabel(const QString &label) {
    field_->setLabel(label);
}
void PadFieldBox::setPlaceholder(const QString &placeholder) {
    field_->setPlaceholder(placeholder);
}

void PadFieldBox::setText(const QString &text) {
    if (field_->text() != text) field_->setText(text);
}

void PadFieldBox::setError(const QString &message) {
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

void PadFieldBox::setEditable(bool editable) {
    // The box itself stays enabled, so the error line is not disabled along with the field.
    field_->setEnabled(editable);
}

TextFieldBox::TextFieldBox(const QString &label, const QString &hint, std::function<void(const QString &)> onChanged,
                           bool autofocus, int maxLength, QWidget *parent)
    : QWidget(parent) {
    // putting_ is read when the text changes, not when the lambda is made, which is how setText
    // can silence the callback for its own change.
    auto changed = [this, onChanged = std::move(onChanged)](const QString &text) {
        if (!putting_ && onChanged) onChanged(text);
    };
    field_ = new PosTextField(PosTextFieldOptions{
        .label = label, .hint = hint, .onChanged = changed, .autofocus = autofocus, .maxLength = maxLength});
    error_ = fieldErrorLine();
    setLayout(col(Space::xs, {field_, error_}));
}

void TextFieldBox::setText(const QString &text) {
    if (field_->text() == text) return;
    putting_ = true;  // what the page puts in is not the user's typing
    field_->setText(text);
    putting_ = false;
}

void TextFieldBox::setError(const QString &message) {
    error_->setText(message);
    error_->setVisible(!message.isEmpty());
}

void TextFieldBox::setEditable(bool editable) {
    field_->setEnabled(editable);
}

}  // namespace ovra
