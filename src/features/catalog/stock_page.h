#pragma once

// The Stock section: every stock-tracked product and variant of the local catalog with its units on hand, sold
// out and low first, with search, "Only low", the adjust sheet and a menu per row (edit, adjust, delete). The rows
// are painted by the kit's virtual list, so a catalog of 100,000 products scrolls and filters smoothly.

#include "features/catalog/stock_rows.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <memory>
#include <vector>

class QTimer;

namespace ovra {

class AppButton;
class AppText;
class EmptyState;
class ErrorState;
class PosSwitch;
class PosTextField;
class ScreenWatcher;
class VirtualListView;
template <typename Row>
class ListSection;
struct ItemState;

class StockPage final : public QWidget {
    Q_OBJECT
public:
    explicit StockPage(ScreenContext context, QWidget *parent = nullptr);

    [[nodiscard]] VirtualListView *list() const { return list_; }
    // The rows shown now, in order.
    [[nodiscard]] std::vector<const StockRow *> shownRows() const;
    // The search text the rows shown were filtered by.
    [[nodiscard]] const QString &shownSearch() const { return shownSearch_; }
    void adjust(const StockRow &row);
    void openMenu(const StockRow &row, QWidget *anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render_();
    void buildHeader_();
    void newProduct_();
    void paintRow_(QPainter &p, const StockRow &row, const QRectF &box, const ItemState &state) const;
    [[nodiscard]] QRectF moreBox_(const QRectF &box) const;
    [[nodiscard]] QRectF editBox_(const QRectF &box) const;  // empty on a narrow window
    [[nodiscard]] bool canManage_() const;

    ScreenContext context_;
    ScreenWatcher *screen_ = nullptr;
    QWidget *headerHolder_ = nullptr;
    QString headerKey_;
    PosTextField *search_ = nullptr;
    AppText *onlyLowLabel_ = nullptr;
    PosSwitch *onlyLow_ = nullptr;
    ListSection<const StockRow *> *section_ = nullptr;  // the faces and the rows
    VirtualListView *list_ = nullptr;                   // the section's painted rows
    AppButton *createFirst_ = nullptr;                  // under the first empty face
    std::shared_ptr<const StockRows> rows_;
    std::vector<const StockRow *> shown_;  // rows of rows_, filtered
    QString shownSearch_;
    bool shownOnlyLow_ = false;
    QTimer *longPress_ = nullptr;
    int pressedRow_ = -1;          // the row a press is holding, until its long press fires
    bool longPressFired_ = false;  // until the release that ends it
};

// The adjust sheet of one row: minus, the value, plus, and "Save stock: <value>".
QCoro::Task<> showStockSheet(QWidget *over, ScreenContext context, StockRow row);

}  // namespace ovra
