/*
 * Wraps a Qt line or plain-text editor in a painted frame with a floating label, hint and icon.
 * The constructor creates exactly one of the two editors, and the other methods reach it through
 * editor() or by testing line_. The editor is transparent and handles input, while the field
 * paints everything around and behind it. Focus events seen by the event filter drive the repaint,
 * and also switch on an application-wide filter that notices presses outside the field.
 */
#include "widgets/cards/pos_text_field.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/type_scale.h"
#include "widgets/base/interaction.h"
#include "widgets/base/text_paint.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace ovra {
namespace {

constexpr int kPadding = 16;
constexpr double kRadius = 12;
constexpr int kIcon = 20;

TextStyle inputStyle() {
    return PosType::text(TypeSize::body, TextOptions{.height = 1.35});
}
TextStyle labelStyle() {
    return PosType::text(TypeSize::body);
}
TextStyle floatingLabelStyle() {
    return PosType::text(TypeSize::caption, 600);
}

// The editor is a child and paints over the field, so an opaque base would hide the fill and the
// hint that paintEvent draws beneath it.
void makeTransparent(QWidget *editor) {
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(pal);
    editor->setAutoFillBackground(false);
}

}  // namespace

PosTextField::PosTextField(PosTextFieldOptions options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("pos-text-field"));
    trackInteraction(this);
    if (options_.maxLines <= 1) {
        line_ = new QLineEdit(this);
        line_->setFrame(false);
        line_->setFont(inputStyle().font());
        // With a label, the resting label takes the place of a placeholder, so the editor gets
        // none and paintEvent draws the hint once the label floats.
        line_->setPlaceholderText(options_.label.isEmpty() ? options_.hint : QString());
        if (options_.maxLength) line_->setMaxLength(*options_.maxLength);
        makeTransparent(line_);
        line_->installEventFilter(this);
        // Also runs when setText() changes the text, so a handler hears of programmatic changes as
        // well as typing. The repaint is needed because the label's position depends on whether
        // there is text.
        connect(line_, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (options_.onChanged) options_.onChanged(t);
            emit textChanged(t);
            update();
        });
        connect(line_, &QLineEdit::returnPressed, this, [this] {
            if (options_.onSubmitted) options_.onSubmitted(line_->text());
            emit submitted(line_->text());
        });
    } else {
        multi_ = new QPlainTextEdit(this);
        multi_->setFrameShape(QFrame::NoFrame);
        multi_->setFont(inputStyle().font());
        multi_->setPlaceholderText(options_.label.isEmpty() ? options_.hint : QString());
        multi_->document()->setDocumentMargin(0);
        makeTransparent(multi_);
        multi_->viewport()->setAutoFillBackground(false);
        multi_->installEventFilter(this);
        connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
            QString t = multi_->toPlainText();
            // QPlainTextEdit has no length limit of its own, so excess text is cut afterwards.
            // With a limit of 5, "abcdefg" becomes "abcde"; setPlainText re-enters this lambda,
            // and that inner run notifies the listeners. Returning here keeps them from being told
            // twice.
            if (options_.maxLength && t.size() > *options_.maxLength) {
                t.truncate(*options_.maxLength);
                multi_->setPlainText(t);
                // Replacing the whole text puts the cursor at the start, so it is moved to the end
                // for typing to go on.
                multi_->moveCursor(QTextCursor::End);
                return;
            }
            if (options_.onChanged) options_.onChanged(t);
            emit textChanged(t);
            update();
        });
    }
    if (options_.enabled) setEnabled(*options_.enabled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Fixes the height already at construction, so a parent layout can reckon with it before the
    // field is shown.
    relayout_();
}

PosTextField::~PosTextField() {
    // Covers a field destroyed while its editor has focus, when no FocusOut has taken the
    // application filter off.
    qApp->removeEventFilter(this);
}

QWidget *PosTextField::editor() const {
    return line_ ? static_cast<QWidget *>(line_) : multi_;
}

QString PosTextField::text() const {
    return line_ ? line_->text() : multi_->toPlainText();
}

void PosTextField::setText(const QString &text) {
    if (line_)
        line_->setText(text);
    else
        multi_->setPlainText(text);
}

bool PosTextField::floating_() const {
    // True with focus or text; it picks the label's place and, with empty text, allows the hint.
    return editor()->hasFocus() || !text().isEmpty();
}

QSize PosTextField::sizeHint() const {
    const double line = inputStyle().lineHeightPx();
    // At most four lines come from maxLines, but a larger minLines wins: maxLines 6 alone gives 4
    // lines, and with minLines 5 it gives 5.
    const int lines = multi_ ? std::max(options_.minLines.value_or(1), std::min(options_.maxLines, 4)) : 1;
    const double label = options_.label.isEmpty() ? 0 : floatingLabelStyle().lineHeightPx();
    return {240, static_cast<int>(std::ceil(2 * kPadding + label + line * lines))};
}

void PosTextField::relayout_() {
    // With an icon the text starts at 16 + 20 + 12 = 48, so a field 240 wide leaves 240 - 48 - 16
    // = 176 for the editor. paintEvent repeats this sum and must change with it.
    const int left = kPadding + (options_.prefixIcon.isEmpty() ? 0 : kIcon + 12);
    const int label = options_.label.isEmpty() ? 0 : static_cast<int>(std::ceil(floatingLabelStyle().lineHeightPx()));
    editor()->setGeometry(left, kPadding + label, std::max(0, width() - left - kPadding),
                          std::max(0, height() - 2 * kPadding - label));
    setFixedHeight(sizeHint().height());
}

void PosTextField::showEvent(QShowEvent *) {
    relayout_();
    // Focus is taken on the first show only, so hiding and showing the field again does not pull
    // it back.
    if (options_.autofocus && !autofocusDone_) {
        autofocusDone_ = true;
        editor()->setFocus(Qt::OtherFocusReason);
    }
}

void PosTextField::mousePressEvent(QMouseEvent *) {
    // A press on the padding, icon or label lands on the field itself and is handed to the editor.
    editor()->setFocus(Qt::MouseFocusReason);
}

bool PosTextField::eventFilter(QObject *watched, QEvent *event) {
    // Serves two installations: on the editor for its focus changes, and on the application while
    // it has focus. It returns false throughout, so it observes events without consuming them.
    if (watched == editor()) {
        if (event->type() == QEvent::FocusIn) {
            qApp->installEventFilter(this);  // to see presses outside while focused
            update();
        } else if (event->type() == QEvent::FocusOut) {
            qApp->removeEventFilter(this);
            update();
        } else if (event->type() == QEvent::Resize) {
            return false;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *target = qobject_cast<QWidget *>(watched);
        // Presses on the field or its descendants, such as the multi-line viewport, keep the
        // focus, and so do presses in another window, such as a popup.
        if (target && target != this && !isAncestorOf(target) && target->window() == window()) {
            // A press outside the field: the focus leaves it, as a tap outside lowers the keyboard.
            QTimer::singleShot(0, this, [this] {
                if (editor()->hasFocus()) editor()->clearFocus();
            });
        }
    }
    return false;
}

void PosTextField::paintEvent(QPaintEvent *) {
    // There is no resize handler, so a change of width is noticed here, by comparing the editor's
    // width with the one relayout_() would give it.
    if (editor()->geometry().width() != width() - 2 * kPadding - (options_.prefixIcon.isEmpty() ? 0 : kIcon + 12))
        relayout_();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = editor()->hasFocus();
    const double border = focused ? 2 : 1;
    // Insetting by half the pen width keeps the stroke inside the widget: 1 px in for the 2 px
    // focus border, 0.5 for the 1 px one.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, AppColors::surfaceRaised());
    // The edge: accent while typing, muted under the pointer, else line.
    const bool hovered = isHovered(this) && editor()->isEnabled();
    p.setPen(QPen(focused ? AppColors::accent() : hovered ? AppColors::muted() : AppColors::line(), border));
    p.drawPath(shape);
    double left = kPadding;
    if (!options_.prefixIcon.isEmpty()) {
        paintIcon(p, QRectF(left, (height() - kIcon) / 2.0, kIcon, kIcon), options_.prefixIcon, AppColors::muted(),
                  kIcon);
        left += kIcon + 12;
    }
    if (!options_.label.isEmpty()) {
        if (floating_()) {
            paintText(p, QRectF(left, kPadding, width() - left - kPadding, floatingLabelStyle().lineHeightPx()),
                      options_.label, floatingLabelStyle(), AppColors::muted(), {});
        } else {
            paintText(p, QRectF(left, 0, width() - left - kPadding, height()), options_.label, labelStyle(),
                      AppColors::muted(), {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
        }
        // In effect this means focused and empty, since without text only focus makes the label
        // float. The hint is drawn over the editor's rectangle, clear of the label.
        if (floating_() && text().isEmpty() && !options_.hint.isEmpty()) {
            const QRect e = editor()->geometry();
            paintText(p, QRectF(e), options_.hint, inputStyle(), AppColors::muted(),
                      {.alignment = Qt::AlignLeft | Qt::AlignVCenter});
        }
    }
}

}  // namespace ovra
