#pragma once

// The variants block of the product form: the switch, the attributes and values the product varies by, the
// notice of rows dropped with stock, the bulk price and stock, and one row per combination (a table at 760 px
// and wider, one panel per row below). It shows and edits the form's VariantsEditor; the attribute list is
// asked for only once the switch is on.

#include "core/state/cells/cells.h"
#include "features/catalog/variants_logic.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ovra {

class AmountPadField;
class AppText;
class PosSwitch;
class PosTextField;

inline constexpr int kVariantsWideWidth = 760;

class VariantsCard final : public QWidget {
    Q_OBJECT
public:
    VariantsCard(ScreenContext context, std::shared_ptr<VariantsEditor> editor, QWidget *parent = nullptr);
    ~VariantsCard() override;

    // Draws the card from the editor; parts are built again only when what they show changed.
    void render();
    void setShowErrors(bool show) { showErrors_ = show; }
    [[nodiscard]] bool wide() const { return width() >= kVariantsWideWidth; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ensureAttributes_();
    void rebuild_();
    void openAttributeSheet_(std::optional<VariantAttribute> attribute);
    [[nodiscard]] QString structureKey_() const;
    // A keypad cell: tapping opens the amount pad titled `title` with the cell's text; what it writes goes to
    // `apply` (closing it without a result changes nothing).
    AmountPadField *padCell_(const QString &title, const QString &placeholder, int decimals,
                             std::function<void(const QString &)> apply);

    ScreenContext context_;
    std::shared_ptr<VariantsEditor> editor_;
    Subscription attributes_;
    bool listening_ = false;
    bool showErrors_ = false;
    bool syncing_ = false;  // the fields take the editor's texts
    PosSwitch *switch_ = nullptr;
    QWidget *body_ = nullptr;
    QString shownKey_;
    struct RowParts {
        AmountPadField *price = nullptr;
        AmountPadField *stock = nullptr;
        PosTextField *barcode = nullptr;
        PosSwitch *active = nullptr;
        AppText *problem = nullptr;
    };
    std::vector<RowParts> rows_;
    AmountPadField *bulkPrice_ = nullptr;
    AmountPadField *bulkStock_ = nullptr;
    QString bulkPriceText_;
    QString bulkStockText_;
};

}  // namespace ovra
