#pragma once

#include <QWidget>

namespace ovra {

// Lays its child widgets out in rows at their size hints, each row centred, `spacing` between tiles and rows;
// reports the height it needs for a width.
class TileWrap final : public QWidget {
    Q_OBJECT
public:
    explicit TileWrap(int spacing, QWidget *parent = nullptr);
    void addTile(QWidget *tile);
    void clearTiles();

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place_(int width, bool apply) const;
    QList<QWidget *> tiles_;
    int spacing_;
};

}  // namespace ovra
