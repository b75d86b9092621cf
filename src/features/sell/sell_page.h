#pragma once

// "/sell": the cashier's main screen. The centre (search with the quantity pill, category chips, the grid of
// fixed and product tiles, or the loading, empty-catalog and nothing-found states) and the ticket column on a wide
// window; on a narrow one the centre alone with a floating ticket bar that opens the ticket as a sheet. The page
// owns the search field, the favourites switch and the keyboard; the cells own everything else.

#include "core/models/product_list.h"
#include "widgets/kit/product_grid.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;

namespace ovra {

class AppButton;
class AppText;
class EmptyState;
class PosTextField;
class ScreenWatcher;
class SellKeyboard;
class StatusPill;

class SellPage final : public QWidget {
    Q_OBJECT
public:
    explicit SellPage(ScreenContext context, QWidget *parent = nullptr);
    ~SellPage() override;

    [[nodiscard]] SellKeyboard *keyboard() const { return keyboard_; }
    [[nodiscard]] QLineEdit *searchLine() const;
    [[nodiscard]] ProductGrid *grid() const { return grid_; }
    [[nodiscard]] bool favoritesShown() const { return favorites_; }
    // What the grid shows: the favourites while they are on, else the products for the search and category.
    [[nodiscard]] ProductList gridProducts() const;
    [[nodiscard]] bool wideLayout() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render_();
    void renderChips_();
    void toggleFavorites_();
    void openTicket_();
    void onFixedTap_(FixedTileKind kind);
    void onProductTap_(int index);
    void onProductLongPress_(int index);
    void placeTicketBar_();
    void placeTrailing_();
    void renderNoServices_();
    void help_();

    ScreenContext context_;
    ScreenWatcher *screen_ = nullptr;
    SellKeyboard *keyboard_ = nullptr;
    bool favorites_ = false;

    QWidget *centre_ = nullptr;
    PosTextField *search_ = nullptr;
    StatusPill *quantityPill_ = nullptr;
    QWidget *clear_ = nullptr;
    QWidget *camera_ = nullptr;
    QWidget *helpButton_ = nullptr;
    QWidget *trailing_ = nullptr;
    QScrollArea *chipsScroll_ = nullptr;
    QWidget *chipsStrip_ = nullptr;
    QHBoxLayout *chipsLayout_ = nullptr;
    QStackedWidget *area_ = nullptr;
    QWidget *gridPage_ = nullptr;
    ProductGrid *grid_ = nullptr;
    EmptyState *nothingFound_ = nullptr;
    QWidget *skeleton_ = nullptr;
    EmptyState *catalogEmpty_ = nullptr;
    AppButton *retry_ = nullptr;
    AppText *catalogLoading_ = nullptr;  // while a catalog refresh runs over the products already there
    QWidget *services_ = nullptr;
    QWidget *servicesPage_ = nullptr;  // the services grid and, with no active service, the empty state
    EmptyState *noServices_ = nullptr;
    QWidget *ticketColumn_ = nullptr;
    QWidget *ticketBar_ = nullptr;
    QVariantAnimation *barMotion_ = nullptr;
    double barShown_ = 0;  // 0 out of view, 1 in place
    bool barTarget_ = false;
    AppText *ticketBarLabel_ = nullptr;

    struct ChipsShown {
        std::vector<QString> ids;
        std::vector<QString> names;
        std::optional<QString> selected;
        bool services = false;
        QString language;
        bool operator==(const ChipsShown &) const = default;
    };
    std::optional<ChipsShown> chipsShown_;
    std::optional<bool> paintedWide_;  // the layout the page's background was last painted for
    std::int64_t scanCount_ = 0;
    std::optional<QString> category_;
};

}  // namespace ovra
