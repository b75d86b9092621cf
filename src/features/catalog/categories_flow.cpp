/*
 * Moves categories in the list on screen, sends the new order to the server and works out the
 * colour of each place. CategoriesFlow holds two versions of the list: received fills both from a
 * fresh read, while reorder changes the shown items alone, before the server has answered. A list
 * already taken in must therefore not be applied again, or it would undo a drag. pending_ carries
 * a drag made during a send over to the next round, and resync_ lets the list read after a refusal
 * through.
 */
#include "features/catalog/categories_flow.h"

#include "core/api/api_error.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/admin/catalog_admin.h"
#include "core/theme/app_theme.h"
#include "features/catalog/catalog_texts.h"
#include "l10n/app_localizations.h"

#include <QRegularExpression>

namespace ovra {

namespace texts = catalog_texts;

// Built on the first call and kept, at the same indexes as categoryPalette. Each part is padded to
// two digits, so red 10, green 200, blue 0 gives #0AC800.
const QStringList &toneHexes() {
    static const QStringList hexes = [] {
        QStringList out;
        for (const QColor &c : AppColors::categoryPalette)
            out << QStringLiteral("#%1%2%3")
                       .arg(c.red(), 2, 16, QLatin1Char('0'))
                       .arg(c.green(), 2, 16, QLatin1Char('0'))
                       .arg(c.blue(), 2, 16, QLatin1Char('0'))
                       .toUpper();
        return out;
    }();
    return hexes;
}

// The order must stay that of the palette: the edit sheet pairs name i with palette colour i.
QStringList toneNames(const AppLocalizations &l10n) {
    return {l10n.tr(texts::toneClay), l10n.tr(texts::toneOlive), l10n.tr(texts::toneTeal), l10n.tr(texts::toneOchre),
            l10n.tr(texts::tonePlum), l10n.tr(texts::toneSlate), l10n.tr(texts::toneRust), l10n.tr(texts::toneSage)};
}

std::optional<int> toneIndexOf(const std::optional<QString> &color) {
    if (!color) return std::nullopt;
    const int index = static_cast<int>(toneHexes().indexOf(color->toUpper()));
    if (index < 0) return std::nullopt;
    return index;
}

QColor categoryTone(const std::vector<CategoryEntry> &items, int index, bool supportsColor) {
    static const QRegularExpression hex(QStringLiteral("^#?[0-9a-fA-F]{6}$"));
    const auto &palette = AppColors::categoryPalette;
    // Places past the end of the palette start over: with eight colours, place 9 takes colour 1.
    const QColor fallback = palette[static_cast<std::size_t>(index) % palette.size()];
    if (!supportsColor || index < 0 || index >= static_cast<int>(items.size())) return fallback;
    const auto &color = items[static_cast<std::size_t>(index)].color;
    if (!color || !hex.match(*color).hasMatch()) return fallback;
    const QString digits = color->startsWith(QLatin1Char('#')) ? color->mid(1) : *color;
    return QColor(QLatin1Char('#') + digits);
}

// Taking the entry out moves those after it up by one, so a later target drops by one: in A, B, C,
// moving 0 to 2 inserts A at 1 and gives B, A, C. A target of from or from + 1 changes nothing,
// and places out of range return the list as it came.
std::vector<CategoryEntry> movedCategory(std::vector<CategoryEntry> items, int from, int to) {
    const int count = static_cast<int>(items.size());
    if (from < 0 || from >= count || to < 0 || to > count) return items;
    CategoryEntry moved = items[static_cast<std::size_t>(from)];
    items.erase(items.begin() + from);
    const int at = from < to ? to - 1 : to;
    items.insert(items.begin() + at, std::move(moved));
    return items;
}

void CategoriesFlow::received(const CategoriesData &data) {
    // After a refusal the list read again wins even when it equals the one read before.
    if (state().data == data && !resync_) return;
    resync_ = false;
    CategoriesViewState next = state();
    next.data = data;
    next.items = data.categories;
    setState(std::move(next));
}

QCoro::Task<> CategoriesFlow::reorder(int from, int to) {
    // Keeps the flow alive while the coroutine is suspended.
    auto self = shared_from_this();
    {
        CategoriesViewState next = state();
        next.items = movedCategory(next.items, from, to);
        if (next.items == state().items) co_return;
        setState(std::move(next));
    }
    if (state().sending) {
        pending_ = true;  // the running send sends this order next
        co_return;
    }
    const auto service = ref().read(categoryServiceProvider);
    {
        CategoriesViewState next = state();
        next.sending = true;
        setState(std::move(next));
    }
    bool again = true;
    while (again) {
        // Cleared before the ids are read, so a drag during the await sets it again and brings one
        // more round. Two drags during one send share that round, which sends the order they end
        // in.
        pending_ = false;
        std::vector<QString> ids;
        for (const CategoryEntry &entry : state().items) ids.push_back(entry.id);
        try {
            QCoro::Task<CategoriesData> sending = service->reorder(std::move(ids));
            co_await std::move(sending);
        } catch (const ApiException &) {
            if (mounted()) {
                // Drags waiting for their turn are dropped together with the refused order.
                pending_ = false;
                resync_ = true;
                CategoriesViewState next = state();
                next.sending = false;
                setState(std::move(next));
                // The order on screen may be one the server never took: read what it holds.
                ref().invalidate(categoriesAdminProvider);
            }
            throw;
        }
        if (!mounted()) co_return;
        again = pending_;
    }
    CategoriesViewState next = state();
    next.sending = false;
    setState(std::move(next));
}

const NotifierCell<CategoriesFlow> categoriesFlowProvider{QStringLiteral("categoriesFlowProvider"), Life::AutoDispose};

bool categoryChanged(const CategoryEntry &entry, const QString &name, const std::optional<QString> &color,
                     bool supportsColor) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return false;
    if (trimmed != entry.name) return true;
    return supportsColor && color != entry.color;
}

}  // namespace ovra
