#pragma once

// "/sales": the current shift's sales, refused ones first, then those waiting to be sent, then the rest; a
// search by sale number; each row with its payment icons, proof and tip marks, status pill and total. The rows
// are painted by the kit's virtual list, so a shift of tens of thousands of sales scrolls as one of ten. A
// refused sale opens its sheet (retry, discard); any other opens its detail.

#include "core/state/sales_list/sales_list.h"
#include "widgets/cards/async_section.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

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

// Paints one row of the sales list into `box` (for the list and its benchmark).
void paintSaleRow(QPainter &p, const SaleRow &row, const QRectF &box, const ItemState &state,
                  const AppLocalizations &l10n, const QString &currency);

class SalesPage final : public QWidget {
    Q_OBJECT
public:
    explicit SalesPage(ScreenContext context, QWidget *parent = nullptr);
    [[nodiscard]] ListSection<SaleRow> *list() const { return list_; }

protected:
    void paintEvent(QPaintEvent *event) override;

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
