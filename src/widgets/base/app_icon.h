#pragma once

#include "widgets/base/text_paint.h"

#include <QWidget>

namespace ovra {

// One icon of the rounded icon font, by name ("check", "cloud_off"), centred in its box.
class AppIcon final : public QWidget {
    Q_OBJECT
public:
    AppIcon(QString name, double pixelSize, ColorRole colour, QWidget *parent = nullptr);

    void setName(const QString &name);
    [[nodiscard]] const QString &name() const { return name_; }
    void setColor(ColorRole colour);
    [[nodiscard]] QColor color() const { return colour_(); }
    [[nodiscard]] double pixelSize() const { return pixelSize_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString name_;
    double pixelSize_;
    ColorRole colour_;
};

}  // namespace ovra
