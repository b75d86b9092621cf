#pragma once

// "/settings/categories": the business's product categories as the server holds them, with their product counts,
// sorted by dragging a row's handle, coloured and renamed in the edit sheet, and previewed as the sell screen's
// chips. Only people who may manage products see the list.

#include "core/models/team.h"
#include "features/settings/admin_screen.h"
#include "widgets/navigation/screen_context.h"

#include <QPointer>

#include <optional>
#include <vector>

namespace ovra {

class AppButton;
class ScreenWatcher;
class StatusPill;

class CategoriesPage final : public AdminScreen {
    Q_OBJECT
public:
    explicit CategoriesPage(ScreenContext context, QWidget *parent = nullptr);

    // The end of a drag: the entry at `from` goes before the place `to` had (both in the order shown).
    void reorder(int from, int to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render_();
    void rebuildRows_(const std::vector<CategoryEntry> &items, bool supportsColor);
    [[nodiscard]] QWidget *row_(const CategoryEntry &entry, int index, const QColor &tone);
    [[nodiscard]] QWidget *preview_(const std::vector<CategoryEntry> &items, bool supportsColor);
    void create_();
    void edit_(const CategoryEntry &entry);
    [[nodiscard]] int rowAt_(int globalY) const;

    ScreenContext context_;
    ScreenWatcher *screen_ = nullptr;
    StatusPill *count_ = nullptr;
    QPointer<AppButton> createButton_;
    QWidget *body_ = nullptr;
    QString bodyKey_;
    bool watchingList_ = false;
    std::vector<QWidget *> rows_;
    std::optional<int> dragFrom_;
};

// The edit sheet of one category: completes with true after a save or a delete.
QCoro::Task<bool> showCategorySheet(QWidget *over, ScreenContext context, CategoryEntry entry, bool supportsColor);

}  // namespace ovra
