#pragma once

// "/sales": the current shift's sales, refused ones first, then those waiting to be sent, then the rest; a
// search by sale number; each row with its payment icons, proof and tip marks, status pill and total. The rows
// are painted by the kit's virtual list, so a shift of tens of thousands of sales scrolls as one of ten. A
// refused sale opens its sheet (retry, discard); any other opens its detail.

#include "core/state/sales_list/sales_list.h"
#include "widgets/cards/async_section.h"
#include "widgets/cards/cards.h"
#include "widgets/navigation/screen_context.h"

#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

namespace ovra {

class AppText;
class PosTextField;
class ScreenWatcher;
struct ItemState;
template <typename Row>
class ListSection;

// The height of one painted sale row: title, time and the line of marks.
inline constexpr int kSaleRowHeight = 84;

// One of the small marks on a row's last line: a payment method's icon, the proof clip, the status pill, the tip
// to review. The proof and the tip carry their key and label (shown as the mark's tooltip), as a widget would.
struct SaleRowMark {
    QRectF box{};
    QString icon{};
    QString label{};
    QString key{};
    std::optional<StatusTone> tone{};  // a pill in this tone; none: an icon alone
};

// The marks of `row` painted into `box`, left to right.
[[nodiscard]] std::vector<SaleRowMark> saleRowMarks(const SaleRow &row, const QRectF &box, const AppLocalizations &l10n,
                                                    const QString &currency);

// Paints one row of the sales list into `box` (for the list and its benchmark).
void paintSaleRow(QPainter &p, const SaleRow &row, const QRectF &box, const ItemState &state,
                  const AppLocalizations &l10n, const QString &currency);

class SalesPage final : public QWidget {
    Q_OBJECT
public:
    explicit SalesPage(ScreenContext context, QWidget *parent = nullptr);
    [[nodiscard]] ListSection<SaleRow> *list() const { return list_; }
    // The labelled mark (the proof clip, the tip to review) under a point of the list's viewport, if any.
    [[nodiscard]] std::optional<SaleRowMark> markAt(QPoint viewportPoint) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render_();
    void open_(const SaleRow &row);
    // "No sales yet", or that nothing matches the search.
    [[nodiscard]] EmptyTexts emptyTexts_(const AppLocalizations &l10n) const;

    ScreenContext context_;
    AppText *title_;
    AppText *subtitle_;
    PosTextField *search_;
    ListSection<SaleRow> *list_;
    ScreenWatcher *screen_;
    QString currency_;
};

}  // namespace ovra
