#pragma once

#include "widgets/base/text_paint.h"

#include <QWidget>

namespace ovra {

// The one text widget of the kit: a text painted in a style and a colour role, both looked up at paint time.
// One line by default (cut with an ellipsis); setMaxLines(0) wraps to the width it gets, setMaxLines(n) wraps
// to at most n lines and cuts the last after a whole word. Screens and tests find it by its objectName and
// read text().
class AppText final : public QWidget {
    Q_OBJECT
public:
    explicit AppText(QWidget *parent = nullptr);
    AppText(QString text, TextRole role, QWidget *parent = nullptr);
    // The style's own colour is not used: `colour` gives it at paint time.
    AppText(QString text, const TextStyle &style, ColorRole colour = &AppColors::ink, QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] const QString &text() const { return text_; }

    void setRole(TextRole role);  // the role's style and colour
    void setStyle(const TextStyle &style, ColorRole colour);
    void setStyle(const TextStyle &style);  // keeps the colour role
    void setColorRole(ColorRole colour);
    [[nodiscard]] const TextStyle &style() const { return style_; }
    [[nodiscard]] ColorRole colorRole() const { return colour_; }
    [[nodiscard]] QColor color() const { return colour_(); }

    void setLayoutOptions(const TextLayoutOptions &options);
    [[nodiscard]] const TextLayoutOptions &layoutOptions() const { return options_; }
    void setMaxLines(int lines);
    void setFit(TextFit fit);
    void setAlignment(Qt::Alignment align);
    void setOpacity(double opacity);

    // The lines as painted at the current width.
    [[nodiscard]] QStringList shownLines() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return options_.maxLines != 1; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout_();
    void forgetSizes_();

    QString text_;
    TextStyle style_;
    ColorRole colour_ = &AppColors::ink;
    TextLayoutOptions options_;
    double opacity_ = 1;
    // Layouts ask for the same sizes many times while nothing changed: the last answers are kept until the
    // text, its style or its layout options change.
    mutable QSize sizeHint_;
    mutable int lineHeight_ = -1;
    mutable int measuredWidth_ = -1;
    mutable int measuredHeight_ = 0;
};

}  // namespace ovra
