#pragma once

#include "l10n/app_localizations.h"
#include "widgets/kit/kit_paint.h"

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QTimer;

namespace ovra {

// A small bill (rounded rectangle) or coin (circle) in its denomination's colour, with "×count" beside it.
class BillChip final : public QWidget {
    Q_OBJECT
public:
    explicit BillChip(std::int64_t valueMinor, std::optional<int> count = std::nullopt, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QString countText() const;  // "×3", or empty without a count

    // Draws a chip at `topLeft`; the size of one is chipSize().
    static void paintChip(QPainter &p, QPointF topLeft, std::int64_t valueMinor, std::optional<int> count);
    [[nodiscard]] static QSizeF chipSize(std::int64_t valueMinor, std::optional<int> count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int64_t valueMinor_;
    std::optional<int> count_;
    // The chip's size never changes, and a row of chips asks for it at every pass of its layout.
    QSize size_;
};

// A selectable tender tile: the amount the customer may hand over, tinted by its denomination.
class TenderBill final : public QAbstractButton {
    Q_OBJECT
public:
    TenderBill(const QString &amountLabel, std::int64_t valueMinor, const QString &caption = {},
               QWidget *parent = nullptr);
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return selected_; }
    [[nodiscard]] std::int64_t value() const { return valueMinor_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString amountLabel_;
    std::int64_t valueMinor_;
    QString caption_;
    bool selected_ = false;
    kit::Tween *selection_;
};

// A large note or coin for counting cash: tap adds one, long press opens a count, the minus button removes one.
//   ┌──────────────────────── ×3 ┐
//   │ 2000   ~~~~ guilloche ~~~~ │
//   │ RD$6,000.00            (−) │
//   └────────────────────────────┘
class BillNote final : public QAbstractButton {
    Q_OBJECT
public:
    BillNote(std::int64_t valueMinor, const QString &actionLabel, const QString &removeLabel,
             QWidget *parent = nullptr);
    void setCount(int count);
    void setCaption(const QString &caption);
    [[nodiscard]] int count() const { return count_; }
    [[nodiscard]] QAbstractButton *removeButton() const { return remove_; }
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void tapped();  // the owner adds one
    void removeRequested();
    void longPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintGuilloche_(QPainter &p, const QRectF &area, const QColor &colour) const;

    std::int64_t valueMinor_;
    QString actionLabel_;
    QString caption_;
    int count_ = 0;
    QAbstractButton *remove_;
    kit::Tween *badge_;
    QTimer *longPress_;
    bool longPressFired_ = false;
};

// The change due after a cash payment, with the notes and coins that make it up.
class ChangePanel final : public QWidget {
    Q_OBJECT
public:
    ChangePanel(const AppLocalizations &l10n, std::int64_t changeMinor, std::vector<std::int64_t> denominations,
                const QString &currency = QStringLiteral("DOP"), QWidget *parent = nullptr);
    // The chips shown, in order: (denomination, count).
    [[nodiscard]] const std::vector<std::pair<std::int64_t, int>> &chips() const { return chips_; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    // The panel and its texts painted at that opacity (a fade paints itself, with no effect rendering it apart).
    void setOpacity(double opacity);
    [[nodiscard]] double opacity() const { return opacity_; }
    // The plain colour its owner paints under the panel. While the panel fades it then paints every one of its pixels
    // itself, over that colour, so that nothing under it is painted again on each frame (at rest its rounded corners
    // show what is under it, as without).
    void setFadeBackdrop(ColorRole backdrop);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Lays the chips out in rows `width` wide from `top` (painting them when given a painter); returns the height
    // they take below the amount and, in `widest`, the width of their longest row.
    double layoutChips_(double width, QPainter *p, double top, double *widest = nullptr) const;
    [[nodiscard]] double chipsTop_() const;  // where the chips' first row starts, below the amount
    void paintPanel_(QPainter &p, bool withTexts) const;
    // Where the panel is not its plain colour: its rounded corners, and where the texts and the chips ink it.
    [[nodiscard]] QRegion inked_() const;

    double opacity_ = 1;
    // While the panel fades it is drawn once, its texts included, into a picture. A frame of the fade then shapes no
    // text again: it draws the picture's inked pieces at the opacity, and fills the rest, the panel's plain colour, at
    // it (a flat fill costs a fraction of blending a picture over the same pixels). Pieces and fills stay under
    // kFadeRows rows each: the paint engine hands larger blends to its thread pool, whose start costs more than they
    // do.
    struct InkPiece {
        QRect band;  // where it goes, in the panel
        QImage image;
    };
    std::vector<InkPiece> inkPieces_;
    std::vector<QRect> plainRects_;  // the rest of the panel, in its plain colour
    QSize picturedSize_;             // empty: no picture
    qreal picturedRatio_ = 0;
    QColor pictureColour_;
    ColorRole backdrop_ = nullptr;
    AppText *word_;
    AppText *amount_;
    std::vector<std::pair<std::int64_t, int>> chips_;
};

}  // namespace ovra
