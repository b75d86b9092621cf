#pragma once

// The sell screen's keyboard: an application-wide key handler that, while the sell page is shown and nothing
// lies above it, runs the F-keys, moves the highlight over the grid with the arrows, types printable characters
// into the search even without focus, edits the last ticket line with Delete, "+" and "-", and turns Enter in
// the search into ticket lines by the entry grammar ("3*coca"). It keeps no state of its own: it changes the
// search field, the highlight cell and the ticket. While a sheet or page lies above the sell page it acts on no
// key (Enter in the search adds nothing), and a key that still reaches the search under it goes to what is on
// top instead, which has the keyboard from then on.

#include "core/models/product_list.h"
#include "features/sell/sell_rules.h"
#include "widgets/navigation/screen_context.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace ovra {

struct SellKeyboardHooks {
    QWidget *page = nullptr;                    // where sheets and toasts open; the handler is silent once it is gone
    QLineEdit *search = nullptr;                // the search field
    std::function<ProductList()> gridProducts;  // what the grid shows now
    std::function<int()> gridColumns;           // its column count now
    std::function<void()> help;                 // opens the shortcuts sheet
};

// True while Control or Meta is held.
[[nodiscard]] bool shortcutModifierDown();
// The focused widget is an editable text field, or lies inside one.
[[nodiscard]] bool primaryFocusInTextField();
[[nodiscard]] bool isEnterKey(int key);
// "0".."9" for the top-row and keypad digits.
[[nodiscard]] std::optional<QString> digitOf(const QKeyEvent &event);
// A digit, "." (period, comma, keypad decimal), "back" (Backspace), "clear" (Delete), else none.
[[nodiscard]] std::optional<QString> amountTokenFor(const QKeyEvent &event);

class SellKeyboard final : public QObject {
    Q_OBJECT
public:
    SellKeyboard(ScreenContext context, SellKeyboardHooks hooks, QObject *parent = nullptr);
    ~SellKeyboard() override;

    void attach();
    void detach();

    // One key event; true when it was used (a used event reaches no field).
    bool onKey(QKeyEvent *event);
    // Enter in the search field, with its trimmed text.
    QCoro::Task<> submit(QString text);
    void onSearchChanged(const QString &text);
    void clearEntry();
    // False when the quantity was refused (nothing added, the search keeps its text).
    QCoro::Task<bool> addWithQuantity(CatalogProduct product, std::optional<double> quantity,
                                      std::optional<CatalogVariant> variant);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool mounted_() const { return !page_.isNull(); }
    [[nodiscard]] bool overlayAbove_() const;
    [[nodiscard]] bool searchHasFocus_() const;
    bool handOverToTop_(QKeyEvent *event);
    bool escape_();
    void move_(ArrowKey key);
    void focusSearch_();
    void typeIntoSearch_(const QString &character);
    void bumpLast_(int delta);
    void removeLast_();
    bool requireTicket_();
    void charge_();
    void discount_();
    void customer_();
    void park_();
    void parked_();
    void help_();
    QCoro::Task<> enterOnHighlight_();

    ScreenContext context_;
    SellKeyboardHooks hooks_;
    QPointer<QWidget> page_;
    QPointer<QLineEdit> search_;
    bool attached_ = false;
    const QEvent *lastEvent_ = nullptr;
    int lastKey_ = 0;
};

}  // namespace ovra
