/*
 * Filters the key presses of the whole application and turns those meant for the sell page into
 * ticket, search and grid actions. A press enters through eventFilter, which drops foreign windows
 * and repeated deliveries, then goes to handOverToTop_ when a covered search still has focus, and
 * to onKey otherwise. Text takes a second road: submit parses the entry, looks up a code, picks a
 * product and passes it to addWithQuantity. The two roads meet in the search field, the query and
 * highlight cells and the ticket. The coroutines must check that the page still exists before they
 * touch members after a wait.
 */
#include "features/sell/sell_keyboard.h"

#include "core/async/clock.h"
#include "core/async/detach.h"
#include "core/state/scan_lookup.h"
#include "core/state/scan_cells.h"
#include "core/ticket/catalog_cells.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/sell/sell_actions.h"
#include "features/sell/sell_cells.h"
#include "features/checkout/go_to_charge.h"
#include "features/customers_sheet/customer_sheet.h"
#include "features/ticket/ticket_sheets.h"
#include "features/sell/sell_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/run_action.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = sell_texts;

// Asks the window system for the modifiers held at this moment, so it also works outside a key
// event.
bool shortcutModifierDown() {
    const Qt::KeyboardModifiers m = QApplication::queryKeyboardModifiers();
    return (m & Qt::ControlModifier) || (m & Qt::MetaModifier);
}

// Walks up from the focused widget, and the first text widget found decides by its own read-only
// flag. A spin box that holds the focus itself counts as a field even when it is read-only.
bool primaryFocusInTextField() {
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *line = qobject_cast<QLineEdit *>(w)) return !line->isReadOnly();
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) return !plain->isReadOnly();
        if (auto *rich = qobject_cast<QTextEdit *>(w)) return !rich->isReadOnly();
        if (qobject_cast<QAbstractSpinBox *>(w)) return true;
    }
    return false;
}

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

std::optional<QString> digitOf(const QKeyEvent &event) {
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Top-row digits and, with the keypad flag, the keypad's; a shifted symbol key is not a digit.
        const QString text = event.text();
        // The key code alone is not enough: a press reported as Key_5 with the text "%" is a
        // symbol, not a 5. Empty text is accepted, and the keypad flag overrides the text check.
        if (!text.isEmpty() && !text.at(0).isDigit() && !(event.modifiers() & Qt::KeypadModifier)) return std::nullopt;
        // Relies on the digit key codes being consecutive: Key_7 - Key_0 is 7, which gives "7".
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    }
    return std::nullopt;
}

// Period and comma both become ".", so the caller sees one decimal mark whatever the keyboard
// layout.
std::optional<QString> amountTokenFor(const QKeyEvent &event) {
    if (auto digit = digitOf(event)) return digit;
    switch (event.key()) {
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return u"."_s;
        case Qt::Key_Backspace:
            return u"back"_s;
        case Qt::Key_Delete:
            return u"clear"_s;
        default:
            return std::nullopt;
    }
}

// The page and search are read from hooks_, since the parameter has already been moved from; this
// needs hooks_ to stay declared before page_ and search_. The two QPointers become null when their
// widgets die, while the raw pointers inside hooks_ do not, so use the QPointers everywhere else.
SellKeyboard::SellKeyboard(ScreenContext context, SellKeyboardHooks hooks, QObject *parent)
    : QObject(parent), context_(context), hooks_(std::move(hooks)), page_(hooks_.page), search_(hooks_.search) {}

SellKeyboard::~SellKeyboard() {
    detach();
}

// Installed on the application, the filter sees keys whichever widget has the focus. A second call
// does nothing.
void SellKeyboard::attach() {
    if (attached_ || !qApp) return;
    qApp->installEventFilter(this);
    attached_ = true;
}

void SellKeyboard::detach() {
    if (!attached_ || !qApp) return;
    qApp->removeEventFilter(this);
    attached_ = false;
}

// Returning true ends the delivery, so the focused widget never receives the key; false lets it go
// on.
bool SellKeyboard::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyRelease) {
        // The remembered address is only compared, never dereferenced. It is forgotten on release
        // because a later event may be created at the same address and would be mistaken for one
        // already seen.
        lastEvent_ = nullptr;
        return false;
    }
    // Key events also pass through non-widget objects such as the QWindow; skipping those avoids
    // early handling and makes the cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !page_) return false;
    if (static_cast<QWidget *>(watched)->window() != page_->window()) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // A key the receiver ignores travels up to its parents: each event is looked at once.
    if (event == lastEvent_ && key->key() == lastKey_) return false;
    // Recorded before handling, so the same event is recognised when it travels on to a parent
    // widget.
    lastEvent_ = event;
    lastKey_ = key->key();
    if (searchHasFocus_() && overlayAbove_()) return handOverToTop_(key);
    return onKey(key);
}

bool SellKeyboard::handOverToTop_(QKeyEvent *event) {
    // The search under an open sheet or page still had the keyboard (the focus moves on along the window's chain
    // when the focused widget is hidden): the key belongs to what is on top, and so does the focus from now on.
    RootNavigator *navigator = page_ ? RootNavigator::of(page_) : nullptr;
    // With false the original key continues to its receiver. The same happens below if the search
    // still has the focus, since sending the key there would change nothing.
    if (!navigator || !navigator->settleKeyboard()) return false;
    QWidget *target = QApplication::focusWidget();
    if (!target || target == search_) return false;
    // The copy passes through this filter again as a new event. By then the search has lost the
    // focus, so it goes to onKey, which leaves it alone while something lies above. Returning true
    // afterwards keeps the original out of the search.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    QCoreApplication::sendEvent(target, &copy);
    return true;
}

// A hidden page counts as covered. A visible page without a navigator counts as uncovered.
bool SellKeyboard::overlayAbove_() const {
    if (!page_ || !page_->isVisible()) return true;
    RootNavigator *navigator = RootNavigator::of(page_);
    return navigator && navigator->topRoute() != nullptr;
}

bool SellKeyboard::searchHasFocus_() const {
    return search_ && search_->hasFocus();
}

// The order of the checks sets the priorities: F-keys, Escape and the modifier shortcuts work even
// while another field is being edited, arrows come next, and plain characters last.
bool SellKeyboard::onKey(QKeyEvent *event) {
    if (!mounted_()) return false;
    if (event->type() != QEvent::KeyPress) return false;
    if (overlayAbove_()) return false;
    const bool searchFocus = searchHasFocus_();
    const bool otherField = primaryFocusInTextField() && !searchFocus;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool modifier = (mods & Qt::ControlModifier) || (mods & Qt::MetaModifier);
    const bool alt = mods & Qt::AltModifier;
    // False for the repeats of a held key, so holding F9 starts one charge. The arrows are handled
    // before the later check of this flag and do repeat.
    const bool down = !event->isAutoRepeat();
    const int key = event->key();

    if (down) {
        switch (key) {
            case Qt::Key_F1:
                help_();
                return true;
            case Qt::Key_F2:
                discount_();
                return true;
            case Qt::Key_F3:
                focusSearch_();
                return true;
            case Qt::Key_F4:
                customer_();
                return true;
            case Qt::Key_F6:
                park_();
                return true;
            case Qt::Key_F7:
                parked_();
                return true;
            case Qt::Key_F9:
                charge_();
                return true;
            case Qt::Key_Escape:
                return escape_();
            default:
                break;
        }
        if (isEnterKey(key) && modifier) {
            charge_();
            return true;
        }
        if (key == Qt::Key_K && modifier) {
            focusSearch_();
            return true;
        }
    }
    // From here on, keys belong to another editable field if one has the focus, and unclaimed
    // Control or Meta combinations such as copy and paste pass through.
    if (otherField || modifier) return false;

    const bool searchEmpty = !search_ || search_->text().isEmpty();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        move_(key == Qt::Key_Up ? ArrowKey::up : ArrowKey::down);
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // With text in the focused search, left and right move the text cursor; otherwise they
        // move the highlight.
        if (!(searchFocus && !searchEmpty)) {
            move_(key == Qt::Key_Left ? ArrowKey::left : ArrowKey::right);
            return true;
        }
    }
    if (!down) return false;
    if (isEnterKey(key)) {
        // Enter in the search is left to the field, whose text goes through submit instead.
        if (searchFocus) return false;
        const auto highlight = context_.read(gridHighlightProvider);
        if (!highlight) return false;
        // Runs after this key event is finished, and enterOnHighlight_ reads the highlight again
        // at that point. Passing this as the context object cancels the call if the keyboard is
        // destroyed first. The ovra:: prefix is needed because the member detach() hides the free
        // function.
        QTimer::singleShot(0, this, [this] { ovra::detach(enterOnHighlight_(), u"Add highlighted product"_s); });
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) return false;
    const QString text = event->text();
    // These keys edit the last ticket line only while the search is empty; with "3" already typed,
    // "+" is not taken as a quantity change.
    if (searchEmpty) {
        if (key == Qt::Key_Delete) {
            removeLast_();
            return true;
        }
        if (text == u"+"_s || key == Qt::Key_Plus) {
            bumpLast_(+1);
            return true;
        }
        if (text == u"-"_s || key == Qt::Key_Minus) {
            bumpLast_(-1);
            return true;
        }
    }
    // A focused search inserts the character itself; adding it here as well is not needed.
    if (searchFocus) return false;
    if (text == u"/"_s) {
        focusSearch_();
        return true;
    }
    if (text == u"?"_s) {
        help_();
        return true;
    }
    if (!isTypableCharacter(text) || alt || (mods & Qt::ControlModifier)) return false;
    typeIntoSearch_(text);
    return true;
}

// With no text and no highlight there is nothing to clear, so Escape is passed on after dropping
// the search focus. With "coca" typed, the first Escape clears it and is used up, and a second one
// passes on.
bool SellKeyboard::escape_() {
    const bool empty = !search_ || search_->text().isEmpty();
    if (empty && !context_.read(gridHighlightProvider)) {
        if (searchHasFocus_()) search_->clearFocus();
        return false;
    }
    clearEntry();
    if (search_) search_->clearFocus();
    return true;
}

// Without the hooks it assumes a fixed column count and an empty grid.
void SellKeyboard::move_(ArrowKey key) {
    const int columns = hooks_.gridColumns ? hooks_.gridColumns() : gridColumnsFor(800);
    const int count = hooks_.gridProducts ? static_cast<int>(hooks_.gridProducts().size()) : 0;
    context_.scope().set(gridHighlightProvider,
                         moveHighlight(columns, count, context_.read(gridHighlightProvider), key));
}

void SellKeyboard::focusSearch_() {
    if (!search_) return;
    search_->setFocus(Qt::ShortcutFocusReason);
    // Selects the old text so that the next typed character replaces it.
    search_->selectAll();
}

void SellKeyboard::typeIntoSearch_(const QString &character) {
    if (!search_) return;
    const QString next = search_->text() + character;
    search_->setText(next);
    search_->setCursorPosition(static_cast<int>(next.size()));
    // setText does not emit textEdited, so the query and highlight are updated by a direct call.
    onSearchChanged(next);
    search_->setFocus(Qt::OtherFocusReason);
    // A selection left over would be overwritten by the next key: after "c", typing "o" would give
    // "o" instead of "co".
    search_->deselect();
    search_->setCursorPosition(static_cast<int>(next.size()));
}

// Only the text part of the entry filters the grid: "3*coca" searches for "coca". The highlight is
// a position, so after a new filter it could point at a different product.
void SellKeyboard::onSearchChanged(const QString &text) {
    context_.scope().set(searchQueryProvider, parseQuantityEntry(text).text);
    context_.scope().set(gridHighlightProvider, std::optional<int>{});
}

void SellKeyboard::clearEntry() {
    if (search_) search_->clear();
    context_.scope().set(searchQueryProvider, QString());
    context_.scope().set(gridHighlightProvider, std::optional<int>{});
}

// state is a local copy, so last stays valid while the ticket changes. Lines with a measure are
// left alone, and at quantity 1 a "-" asks setQuantity for 0.
void SellKeyboard::bumpLast_(int delta) {
    auto ticket = context_.read(ticketProvider.notifier());
    const TicketState state = ticket->state();
    if (state.lines.empty()) return;
    const TicketLine &last = state.lines.back();
    if (last.measure) return;
    ticket->setQuantity(last.key, last.quantity + delta);
}

void SellKeyboard::removeLast_() {
    auto ticket = context_.read(ticketProvider.notifier());
    const TicketState state = ticket->state();
    if (state.lines.empty()) return;
    // Copied before the removal because the toast below still needs the name.
    const TicketLine last = state.lines.back();
    ticket->remove(last.key);
    const AppLocalizations &l10n = context_.texts();
    // The ticket is the process's: its undo needs no page.
    showAppToast(page_, l10n.tr(texts::removed).arg(last.name),
                 AppToastOptions{
                     .tone = AppToastTone::info, .actionLabel = l10n.tr(texts::undo), .onAction = [context = context_] {
                         context.read(ticketProvider.notifier())->undoRemove();
                     }});
}

// Guards charging, discounting and parking, and tells the user why nothing opened. Choosing a
// customer and listing parked sales work on an empty ticket.
bool SellKeyboard::requireTicket_() {
    if (!context_.read(ticketProvider).isEmpty()) return true;
    AppToast::of(page_).info(context_.texts().tr(texts::ticketEmpty));
    return false;
}

void SellKeyboard::charge_() {
    if (!requireTicket_()) return;
    // A ticket whose totals carry an error stops here with a message and never reaches goToCharge.
    if (context_.read(ticketTotalsProvider).error) {
        AppToast::of(page_).error(context_.texts().tr(texts::discountTooLarge));
        return;
    }
    startAction(page_, [screen = page_, context = context_] { return goToCharge(screen, context); });
}

void SellKeyboard::discount_() {
    if (!requireTicket_()) return;
    startAction(page_, [screen = page_, context = context_] { return showTicketDiscountSheet(screen, context); });
}

void SellKeyboard::customer_() {
    startAction(page_, [screen = page_, context = context_] { return pickTicketCustomer(screen, context); });
}

void SellKeyboard::park_() {
    if (!requireTicket_()) return;
    // The wrapper drops the park sheet's answer. The captures live in the lambda object, not in
    // the coroutine frame, so they are read before the co_await and should not be used after it.
    startAction(page_, [screen = page_, context = context_]() -> QCoro::Task<> {
        auto parking = showParkSheet(screen, context);
        (void)co_await std::move(parking);
    });
}

void SellKeyboard::parked_() {
    startAction(page_, [screen = page_, context = context_] { return showParkedSalesSheet(screen, context); });
}

void SellKeyboard::help_() {
    if (hooks_.help) hooks_.help();
}

// Does nothing right after a scan. The highlight is checked against the current list, since that
// may have shrunk: position 5 is skipped when three products are shown.
QCoro::Task<> SellKeyboard::enterOnHighlight_() {
    if (!mounted_()) co_return;
    const auto marker = context_.read(scanMarkerProvider);
    if (marker->recent(context_.clock().now())) co_return;
    const auto highlight = context_.read(gridHighlightProvider);
    const ProductList products = hooks_.gridProducts ? hooks_.gridProducts() : ProductList();
    if (!highlight || *highlight < 0 || *highlight >= static_cast<int>(products.size())) co_return;
    // Keeps the default confirmSoldOut of true, unlike the calls in addWithQuantity.
    co_await addProductToTicket(page_, context_, products[static_cast<std::size_t>(*highlight)].toProduct());
}

QCoro::Task<> SellKeyboard::submit(QString text) {
    // Silent while anything lies above the sell page: an Enter meant for it never adds to the ticket beneath.
    if (!mounted_() || overlayAbove_()) co_return;
    const auto marker = context_.read(scanMarkerProvider);
    const bool recent = marker->recent(context_.clock().now());
    const QuantityEntry entry = parseQuantityEntry(text.trimmed());
    // An entry submitted right after a scan is cleared and adds nothing.
    if (recent) {
        clearEntry();
        co_return;
    }
    // An entry with a quantity but no text goes on, because it can still apply to a product the
    // grid offers.
    if (entry.text.isEmpty() && !entry.quantity) co_return;
    std::optional<ProductMatch> hit;
    if (!entry.text.isEmpty()) {
        const ProductCodeLookup lookup = context_.read(productByCodeProvider);
        auto looking = [lookup, code = entry.text] { return lookup(code); };
        // Through runAction: nothing more once the page (and this keyboard, its child) is gone.
        QCoro::Task<std::optional<std::optional<ProductMatch>>> finding = runAction(page_, looking);
        const std::optional<std::optional<ProductMatch>> found = co_await std::move(finding);
        // The outer optional is empty when the action gave no result, and no member may be touched
        // then. The inner one is empty when no product has this code.
        if (!found) co_return;
        hit = *found;
    }
    // Read after the lookup, because the grid and highlight may have changed during the wait.
    const ProductList products = hooks_.gridProducts ? hooks_.gridProducts() : ProductList();
    const auto highlight = context_.read(gridHighlightProvider);
    const SubmitStep step = submitStep({.recentScan = false,
                                        .entry = entry,
                                        .codeHit = hit.has_value(),
                                        .highlight = highlight,
                                        .shown = static_cast<int>(products.size())});
    CatalogProduct product;
    std::optional<CatalogVariant> variant;
    switch (step) {
        case SubmitStep::clearOnly:
        case SubmitStep::nothing:
            co_return;
        // The search keeps its text, so a mistyped entry can be corrected.
        case SubmitStep::notFound:
            playErrorSound();
            AppToast::of(page_).error(context_.texts().tr(texts::noMatch).arg(entry.text));
            co_return;
        case SubmitStep::codeHit:
            product = hit->product;
            variant = hit->variant;
            break;
        case SubmitStep::highlighted:
            product = products[static_cast<std::size_t>(*highlight)].toProduct();
            break;
        case SubmitStep::singleResult:
            product = products[0].toProduct();
            break;
    }
    auto adding = [this, product, quantity = entry.quantity, variant] {
        return addWithQuantity(product, quantity, variant);
    };
    QCoro::Task<std::optional<bool>> running = runAction(page_, adding);
    const std::optional<bool> added = co_await std::move(running);
    // An empty result means the action did not complete, perhaps because the page is gone; false
    // means the quantity was refused. Either way the entry is not cleared.
    if (!added || !*added) co_return;
    clearEntry();
}

// quantityRoad picks the case from the quantity, the sale unit and the variants. The result tells
// submit whether to clear the entry.
QCoro::Task<bool> SellKeyboard::addWithQuantity(CatalogProduct product, std::optional<double> quantity,
                                                std::optional<CatalogVariant> variant) {
    auto ticket = context_.read(ticketProvider.notifier());
    switch (quantityRoad(quantity, product.saleUnit, variant.has_value(), product.hasVariants())) {
        case QuantityRoad::weighed:
            if (ticket->addWeighed(product, *quantity)) {
                playAddedSound();
                co_return true;
            }
            // Reached when the ticket did not take the weighed amount, which gets the same message
            // as an amount judged too large beforehand.
            [[fallthrough]];
        case QuantityRoad::weighedTooLarge:
            AppToast::of(page_).error(context_.texts().tr(texts::weighedTooLarge));
            co_return false;
        case QuantityRoad::refused:
            AppToast::of(page_).error(context_.texts().tr(texts::wholeQuantity));
            co_return false;
        case QuantityRoad::productSheet:
            co_await addProductToTicket(page_, context_, std::move(product), std::nullopt, false);
            // True even if the sheet was dismissed, as no quantity was refused.
            co_return true;
        case QuantityRoad::repeated: {
            // Rounds to the nearest whole number, so a quantity of 3 calls addProduct three times
            // and plays one sound.
            const auto count = static_cast<std::int64_t>(std::llround(*quantity));
            for (std::int64_t i = 0; i < count; ++i) ticket->addProduct(product, variant);
            playAddedSound();
            co_return true;
        }
        case QuantityRoad::plain:
            co_await addProductToTicket(page_, context_, std::move(product), std::move(variant), false);
            co_return true;
    }
    co_return true;
}

}  // namespace ovra
