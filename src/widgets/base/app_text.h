#pragma once

#include "widgets/base/text_paint.h"

#include <QWidget>

namespace ovra {

// A piece of text painted in a theme style. The style is a function called at paint time, so a colour
// in it follows the brightness in force then. Wraps to the width it gets and reports its height for it.
class AppText final : public QWidget {
    Q_OBJECT
public:
    explicit AppText(QString text, StyleFn style, QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] const QString &text() const { return text_; }
    void setStyle(StyleFn style);
    [[nodiscard]] TextStyle style() const { return style_(); }
    void setLayoutOptions(const TextLayoutOptions &options);
    [[nodiscard]] const TextLayoutOptions &layoutOptions() const { return options_; }
    // Used when the style carries no colour of its own; `ink` when unset.
    void setColor(ColorFn colour);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return options_.wrap; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    StyleFn style_;
    ColorFn colour_;
    TextLayoutOptions options_;
};

}  // namespace ovra
