/*
 * Draws the categories page, whose cards can be dragged to a new place or tapped to edit, a
 * preview of the colours, and the sheet that renames, recolours or deletes a category. When a
 * watched cell changes, render_ hands the list read from the server to CategoriesFlow and draws
 * the order held there, so a drag shows before the server has answered. A drag runs from
 * eventFilter through rowAt_ to reorder. The sheet edits a draft in its own form and closes with
 * true after a save or a delete, upon which the page reads the list again.
 */
#include "features/catalog/categories_page.h"

#include "core/async/detach.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/admin/catalog_admin.h"
#include "core/state/form_state.h"
#include "core/state/session_context.h"
#include "core/theme/app_fonts.h"
#include "core/theme/spacing.h"
#include "core/ui_rules/initials.h"
#include "features/catalog/catalog_texts.h"
#include "features/catalog/categories_flow.h"
#include "features/catalog/product_actions.h"
#include "widgets/kit/wrap_row.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/text_paint.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/form_lock.h"
#include "widgets/overlay/run_action.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = catalog_texts;

namespace {

constexpr int kCategoriesColumn = 760;
constexpr int kCategoryHandle = 48;   // the drag handle
constexpr int kCategoryTile = 44;     // the tile with the emoji or initial
constexpr int kCategoryIcon = 22;     // icons in a row
constexpr int kCategoryRowGap = 10;   // between rows
constexpr int kCategorySwatch = 40;   // a colour swatch of the edit sheet
constexpr int kCategoryNameMax = 60;  // characters of a name
// The right render_ checks: without it the page shows a lock notice and does not start reading the
// list.
const QString kProductsRight = u"pos.products"_s;

// The tile of a row: the category's tint with its colour at 60 % as the edge, and the emoji or the initial.
class CategoryTile final : public QWidget {
public:
    CategoryTile(QString glyph, QColor tone) : glyph_(std::move(glyph)), tone_(tone) {
        setFixedSize(kCategoryTile, kCategoryTile);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel edge on pixel centres, which keeps it sharp and
        // inside the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Space::m, Space::m);
        p.fillPath(path, AppColors::categoryTint(tone_));
        QColor edge = tone_;
        edge.setAlphaF(0.6);
        p.setPen(QPen(edge, 1));
        p.drawPath(path);
        paintText(p, rect(), glyph_, textRoleStyle(TextRole::bodyStrong), AppColors::ink(),
                  {.alignment = Qt::AlignCenter});
    }

private:
    QString glyph_;
    QColor tone_;
};

// A chip of the preview: the whole name on the colour at 18 % (24 % dark) over the page, edged at 60 %.
class CategoryChip final : public QWidget {
public:
    CategoryChip(QString name, QColor tone) : name_(std::move(name)), tone_(tone) {
        const TextStyle style = textRoleStyle(TextRole::label);
        // The width is measured once, from the name given here; a changed name gets a new chip
        // because rebuildRows_ makes the preview anew.
        setFixedSize(static_cast<int>(textWidth(name_, style)) + 2 * Space::l, kCategoryHandle - Space::s);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A radius of half the height turns the ends into half circles.
        path.addRoundedRect(box, box.height() / 2, box.height() / 2);
        QColor fill = tone_;
        // The theme is told by the page colour: a lightness above 128 counts as light and takes
        // the weaker fill.
        fill.setAlphaF(AppColors::paper().lightness() > 128 ? 0.18 : 0.24);
        // An opaque coat of the page colour goes under the translucent one, so the tone mixes with
        // the page and not with the card the chip lies on.
        p.fillPath(path, AppColors::paper());
        p.fillPath(path, fill);
        QColor edge = tone_;
        edge.setAlphaF(0.6);
        p.setPen(QPen(edge, 1));
        p.drawPath(path);
        paintText(p, rect(), name_, textRoleStyle(TextRole::label), AppColors::ink(), {.alignment = Qt::AlignCenter});
    }

private:
    QString name_;
    QColor tone_;
};

// Picks what the tile shows: a leading emoji if the name has one, else the first letter in upper
// case ("tea" gives "T"), and "?" for a blank name.
QString categoryGlyph(const QString &name) {
    if (const auto emoji = leadingEmoji(name)) return *emoji;
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper();
}

// Zero has a text of its own instead of a count.
QString productCountText(const AppLocalizations &l10n, std::int64_t count) {
    if (count == 0) return l10n.tr(texts::noProducts);
    return l10n.tr(texts::productCount, count);
}

}  // namespace

CategoriesPage::CategoriesPage(ScreenContext context, QWidget *parent)
    : AdminScreen(context, parent), context_(context) {
    setObjectName(u"categories-page"_s);
    setContentMaxWidth(kCategoriesColumn);
    header()->titleText()->setObjectName(u"categories-title"_s);
    count_ = new StatusPill(QString(), StatusTone::neutral, u"category"_s);
    count_->setObjectName(u"categories-count"_s);
    header()->setStatus(count_);
    body_ = new QWidget;
    body_->setObjectName(u"categories-list"_s);
    setBody(body_);
    // Comes after the pill and the body are made, since render_ uses both. The list itself is not
    // watched here: render_ adds it once the right to manage products is known.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(posContextProvider);
    screen_->watch(categoriesFlowProvider);
    screen_->start();
}

// Takes the cases in turn and returns at the first that applies: no right to manage products, no
// list yet, then the list itself. It can run often, so the header texts are set each time while
// rebuildRows_ decides whether the rows have to be made anew.
void CategoriesPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const bool may = canDo(context_.read(posContextProvider), kProductsRight);
    header()->setTitle(l10n.tr(texts::categories));
    header()->setSubtitle(l10n.tr(texts::categoriesSubtitle));
    if (!may) {
        notice()->setNotice(SettingsNoticeSpec{
            .icon = u"lock"_s, .text = l10n.tr(texts::categoriesLocked), .iconColor = &AppColors::warning});
        count_->setVisible(false);
        body_->setVisible(false);
        setAction(nullptr);
        return;
    }
    // The list is read only for people who may manage products.
    if (!watchingList_) {
        watchingList_ = true;
        screen_->watch(categoriesAdminProvider);
    }
    const auto list = context_.read(categoriesAdminProvider);
    auto flow = context_.read(categoriesFlowProvider.notifier());
    // A value still held while a new read is running is not passed on: it may be the list from
    // before a refusal, and received would use up its resync_ mark on it. Passing the same settled
    // list at each render is harmless, since received ignores one equal to the last.
    if (list.hasValue() && !list.isLoading()) flow->received(*list.value());
    // Read after received, so that a list which has just come in is drawn in this same pass.
    const CategoriesViewState &state = flow->state();
    if (!state.data) {
        count_->setVisible(false);
        setAction(nullptr);
        const QString key = list.hasError() ? u"error"_s : u"loading"_s;
        if (key != bodyKey_) {
            bodyKey_ = key;
            rebuildRows_({}, true);
            delete body_->layout();
            QWidget *face = nullptr;
            if (list.hasError())
                face = new ErrorState([this] { context_.scope().invalidate(categoriesAdminProvider); },
                                      describeError(list.error(), l10n));
            else
                face = new AppText(QString(), TextRole::caption);
            body_->setLayout(col(Space::none, {face}));
        }
        return;
    }
    const bool supportsColor = state.data->supportsColor;
    notice()->setNotice(supportsColor ? std::nullopt
                                      : std::optional<SettingsNoticeSpec>(SettingsNoticeSpec{
                                            .icon = u"restaurant"_s, .text = l10n.tr(texts::restaurantNotice)}));
    count_->setVisible(true);
    count_->setLabel(l10n.tr(texts::categoryCount, static_cast<long long>(state.items.size())));
    if (!createButton_) {
        createButton_ = makeAdminAction(u"add"_s, l10n.tr(texts::newCategory), [this] { create_(); });
        createButton_->setObjectName(u"categories-create"_s);
        setAction(createButton_);
    } else {
        // Later renders renew only the text, which follows a change of language.
        createButton_->setText(l10n.tr(texts::newCategory));
    }
    rebuildRows_(state.items, supportsColor);
}

// Makes the rows and the preview anew, but only when something they show has changed. All of it
// goes into one key, compared with the key of the last build: a category with id 7, name Tea, no
// colour and 4 products adds "7=Tea==4". Entries are joined in the order shown, so a move changes
// the key too. A render with nothing new thus keeps the widgets, and with them a handle being
// dragged. A new value shown in a row must be added to the key, or its change will not appear.
void CategoriesPage::rebuildRows_(const std::vector<CategoryEntry> &items, bool supportsColor) {
    const AppLocalizations &l10n = context_.texts();
    QStringList parts{l10n.localeName(), supportsColor ? u"c"_s : u"n"_s, u"rows"_s};
    for (const CategoryEntry &e : items)
        parts << e.id + u'=' + e.name + u'=' + e.color.value_or(QString()) + u'=' + QString::number(e.productCount);
    const QString key = parts.join(u'|');
    if (key == bodyKey_) return;
    bodyKey_ = key;
    // Emptied before the widgets go, because rowAt_ reads positions through these pointers.
    rows_.clear();
    // A widget takes no second layout while it has one. Deleting the layout leaves its widgets in
    // place, so they are removed separately below, before the new ones are made.
    delete body_->layout();
    // Deleted later and not at once: a drop ends in this method while the old handle is still
    // handling its mouse event.
    for (QWidget *child : body_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) child->deleteLater();
    body_->setVisible(true);
    std::vector<LayoutItem> column;
    if (items.empty()) {
        auto *create = new AppButton(u"add"_s, l10n.tr(texts::newCategory), kFilledButton.withExpand(false));
        create->setObjectName(u"categories-empty-create"_s);
        connect(create, &QAbstractButton::clicked, this, [this] { create_(); });
        column.push_back(
            new EmptyState(u"category"_s, l10n.tr(texts::noCategories), l10n.tr(texts::noCategoriesHint), create));
        // With no categories there are no colours to preview.
        setPreview(nullptr);
    } else {
        // A caption that wraps: the sentence is longer than a caps label holds on a narrow window.
        auto *hint = new AppText(l10n.tr(texts::dragHint), TextRole::caption);
        hint->setMaxLines(0);
        column.push_back(hint);
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            // The tone depends on the place as well as the entry: a category without a colour of
            // its own changes colour when it is moved.
            QWidget *row = row_(items[static_cast<std::size_t>(i)], i, categoryTone(items, i, supportsColor));
            rows_.push_back(row);
            column.push_back(row);
        }
        setPreview(preview_(items, supportsColor));
    }
    body_->setLayout(col(kCategoryRowGap, column));
}

// Builds one card: handle, tile, name with product count, and an arrow. The tile already shows a
// leading emoji, so the name beside it is given without one.
QWidget *CategoriesPage::row_(const CategoryEntry &entry, int index, const QColor &tone) {
    const AppLocalizations &l10n = context_.texts();
    auto *handle = new AppIcon(u"drag_indicator"_s, kCategoryIcon, &AppColors::muted);
    handle->setFixedSize(kCategoryHandle, kCategoryHandle);
    handle->setObjectName(u"category-handle-"_s + entry.id);
    handle->setAccessibleName(l10n.tr(texts::dragName).arg(entry.name));
    handle->setCursor(Qt::OpenHandCursor);
    // Marks the widget as a handle for eventFilter and tells it which row the drag starts from.
    // The index stays right because a changed order makes all rows anew.
    handle->setProperty("categoryIndex", index);
    handle->installEventFilter(this);
    auto *name = new AppText(withoutLeadingEmoji(entry.name), TextRole::itemTitle);
    auto *count = new AppText(productCountText(l10n, entry.productCount), TextRole::secondary);
    auto *content = rowWidget(Space::m, {handle, new CategoryTile(categoryGlyph(entry.name), tone),
                                         grow(colWidget(Space::xxs, {name, count})),
                                         new AppIcon(u"chevron_right"_s, kCategoryIcon, &AppColors::muted)});
    // The entry is captured by copy, as the list it comes from is replaced by later reads and
    // moves.
    auto *card = new AppCard(content, Space::hv(Space::s, Space::m), {.onTap = [this, entry] { edit_(entry); }});
    card->setObjectName(u"category-"_s + entry.id);
    return card;
}

// Asks categoryTone with the same list and index as the rows do, so each chip has the colour of
// its tile. Unlike the rows, the chips show the name with its emoji.
QWidget *CategoriesPage::preview_(const std::vector<CategoryEntry> &items, bool supportsColor) {
    const AppLocalizations &l10n = context_.texts();
    auto *chips = new WrapRow(Space::s, Space::s, Qt::AlignLeft);
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        chips->add(new CategoryChip(items[static_cast<std::size_t>(i)].name, categoryTone(items, i, supportsColor)));
    auto *preview =
        colWidget(Space::s, {new SectionLabel(l10n.tr(texts::howTheyLook)), new AppCard(chips, Space::all(Space::l))});
    preview->setObjectName(u"categories-preview"_s);
    return preview;
}

// Gives a place counted with the dragged row still in the list, which is how movedCategory reads
// its target. With middles at 100, 160 and 220, a drop at 170 gives 2, so row 0 ends up second. A
// drop below the last middle gives the number of rows, meaning the end. Heights are compared in
// global coordinates, because the pointer may be released far from the handle.
int CategoriesPage::rowAt_(int globalY) const {
    // The place a row dropped at this height takes: before the first row whose middle is below it.
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const QWidget *row = rows_[static_cast<std::size_t>(i)];
        const int middle = row->mapToGlobal(QPoint(0, row->height() / 2)).y();
        if (globalY < middle) return i;
    }
    return static_cast<int>(rows_.size());
}

// Turns a press and a release on a handle into a move. Qt sends the release to the widget that was
// pressed, wherever the pointer is by then, so the handle's own index is the start and the global
// height gives the target. A plain click gives the row's own place or the one after it; both leave
// the order as it is, and nothing is sent.
bool CategoriesPage::eventFilter(QObject *watched, QEvent *event) {
    auto *handle = qobject_cast<QWidget *>(watched);
    if (handle && handle->property("categoryIndex").isValid()) {
        if (event->type() == QEvent::MouseButtonPress) {
            dragFrom_ = handle->property("categoryIndex").toInt();
            handle->setCursor(Qt::ClosedHandCursor);
            // Handled here, so the press does not go on to the card and count as a tap that opens
            // the edit sheet.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && dragFrom_) {
            const int from = *dragFrom_;
            // Cleared before the move, so that one press leads to one move at most.
            dragFrom_.reset();
            handle->setCursor(Qt::OpenHandCursor);
            const int to = rowAt_(static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y());
            reorder(from, to);
            return true;
        }
    }
    return AdminScreen::eventFilter(watched, event);
}

// The flow changes its items before it first waits for the server, and renderNow draws them
// without waiting for the watcher. A refusal comes out of the task into startAction.
void CategoriesPage::reorder(int from, int to) {
    auto flow = context_.read(categoriesFlowProvider.notifier());
    startAction(this, [flow, from, to] { return flow->reorder(from, to); });
    screen_->renderNow();
}

// A sheet closed without creating anything gives no category, and the list is then left alone.
void CategoriesPage::create_() {
    afterSheet(this, showNewCategorySheet(this, context_), [this](const std::optional<CatalogCategory> &created) {
        if (created) context_.scope().invalidate(categoriesAdminProvider);
    });
}

void CategoriesPage::edit_(const CategoryEntry &entry) {
    auto flow = context_.read(categoriesFlowProvider.notifier());
    // Whether colours are supported is known from the list; with no list held, the sheet is opened
    // with them.
    const bool supportsColor = flow->state().data ? flow->state().data->supportsColor : true;
    afterSheet(this, showCategorySheet(this, context_, entry, supportsColor), [this](bool changed) {
        if (changed) context_.scope().invalidate(categoriesAdminProvider);
    });
}

// ---- The edit sheet ----

namespace {

// A colour swatch of the edit sheet: "Automatic" with a sparkle, or a tone; the chosen one has a thick ring.
class ToneSwatch final : public QAbstractButton {
public:
    // No tone stands for the automatic choice. The label serves as tooltip and accessible name,
    // since the swatch itself shows no text.
    ToneSwatch(std::optional<QColor> tone, QString label) : tone_(tone) {
        setFixedSize(kCategorySwatch, kCategorySwatch);
        setToolTip(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
    }
    void setChosen(bool chosen) {
        chosen_ = chosen;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double ring = chosen_ ? 3 : 1;
        // The inset equals the pen width and the stroke lies half on each side of the box, so it
        // is not cut off: a ring of 3 in a swatch of 40 leaves a box of 34, with the stroke
        // starting 1.5 from the edge.
        const QRectF box = QRectF(rect()).adjusted(ring, ring, -ring, -ring);
        p.setPen(QPen(chosen_ ? AppColors::ink() : AppColors::line(), ring));
        p.setBrush(tone_ ? *tone_ : AppColors::sunken());
        p.drawEllipse(box);
        // The automatic swatch keeps its sparkle when chosen, so there the ring alone marks the
        // choice; a chosen tone gets a tick as well.
        if (!tone_)
            paintIcon(p, rect(), u"auto_awesome"_s, AppColors::muted(), kCategoryIcon);
        else if (chosen_)
            paintIcon(p, rect(), u"check"_s, AppColors::white(), kCategoryIcon);
    }

private:
    std::optional<QColor> tone_;
    bool chosen_ = false;
};

// What the edit sheet changes: the name (trimmed) and the colour.
struct CategoryEdit {
    QString name;
    std::optional<QString> color;
    bool operator==(const CategoryEdit &) const = default;
};

// The form of the edit sheet. Fields and swatches write to the draft in form_ and then call
// render_, which sets the buttons and rings from that draft; the widgets keep no choice of their
// own. Saving goes through the form, deleting runs beside it. Both close the sheet with true.
class CategorySheetBody final : public SheetFormBody {
public:
    CategorySheetBody(ScreenContext context, CategoryEntry entry, bool supportsColor)
        : context_(context),
          entry_(std::move(entry)),
          supportsColor_(supportsColor),
          form_(std::make_shared<FormNotifier<CategoryEdit>>(CategoryEdit{entry_.name, entry_.color})) {
        const AppLocalizations &l10n = context_.texts();
        name_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::categoryName),
                                                     .onChanged = [this](const QString &text) { rename_(text); },
                                                     .onSubmitted = [this](const QString &) { save_(); },
                                                     .autofocus = true,
                                                     .maxLength = kCategoryNameMax});
        name_->setObjectName(u"category-name"_s);
        name_->setText(entry_.name);
        std::vector<LayoutItem> items{name_};
        if (supportsColor_) {
            auto *swatches = new WrapRow(Space::m, Space::m, Qt::AlignLeft);
            auto *automatic = new ToneSwatch(std::nullopt, l10n.tr(texts::automatic));
            automatic->setObjectName(u"category-tone-auto"_s);
            connect(automatic, &QAbstractButton::clicked, this, [this] {
                form_->edit([](CategoryEdit &e) { e.color.reset(); });
                render_();
            });
            swatches->add(automatic);
            // The automatic swatch goes in first, which render_ relies on: tone i is found at
            // position i + 1.
            swatches_.push_back(automatic);
            const QStringList names = toneNames(l10n);
            // The eight tones pair the palette, toneNames and toneHexes by index, so the three
            // have to keep the same order and length.
            for (int i = 0; i < 8; ++i) {
                auto *swatch = new ToneSwatch(AppColors::categoryPalette[static_cast<std::size_t>(i)], names[i]);
                swatch->setObjectName(u"category-tone-%1"_s.arg(i));
                connect(swatch, &QAbstractButton::clicked, this, [this, i] {
                    form_->edit([i](CategoryEdit &e) { e.color = toneHexes()[i]; });
                    render_();
                });
                swatches->add(swatch);
                swatches_.push_back(swatch);
            }
            items.push_back(new SectionLabel(l10n.tr(texts::color)));
            items.push_back(swatches);
        }
        delete_ =
            new AppButton(u"delete"_s, l10n.tr(texts::deleteCategory), kTextButton.withForeground(&AppColors::danger));
        delete_->setObjectName(u"category-delete"_s);
        connect(delete_, &QAbstractButton::clicked, this, [this] { delete_now(); });
        items.push_back(delete_);
        save_button_ = new AppButton(l10n.tr(texts::saveCategory), kFilledButton);
        save_button_->setObjectName(u"category-save"_s);
        connect(save_button_, &QAbstractButton::clicked, this, [this] { save_(); });
        setLayout(col(Space::l, items, {.margins = Space::hv(Space::xxl, Space::m)}));
        render_();
    }
    // The button is made here, where its state is kept, but is not in this layout:
    // showCategorySheet puts it among the actions of the sheet.
    [[nodiscard]] AppButton *saveButton() const { return save_button_; }

    // The close button and Escape: asks first while the form has unsaved changes.
    void leave() override { leaveSheetForm(this, form_); }

private:
    // A blank name is no change to save: the form holds it as a field in error.
    void rename_(const QString &text) {
        const QString trimmed = text.trimmed();
        // The draft takes the trimmed name while the field keeps what was typed, so adding a space
        // after "Tea" leaves the draft equal to the stored name.
        form_->edit([&trimmed](CategoryEdit &e) { e.name = trimmed; });
        form_->setFieldError(u"name"_s, trimmed.isEmpty() ? u"blank"_s : QString());
        render_();
    }
    void render_() {
        // This button is made after the swatches and the delete button, so testing it alone covers
        // them too.
        if (!save_button_) return;  // still being built
        save_button_->setEnabled(form_->canSave());
        delete_->setEnabled(!form_->busy());
        // Position 0 is the automatic swatch, so tone 2 rings position 3. A draft colour that is
        // not one of the tones has no index and rings the automatic swatch as well.
        const std::optional<int> tone = toneIndexOf(form_->draft().color);
        for (std::size_t i = 0; i < swatches_.size(); ++i)
            swatches_[i]->setChosen(i == 0 ? !tone.has_value() : tone == static_cast<int>(i) - 1);
    }
    // Deleting does not go through the form, so its busy state is passed on here. That disables
    // the delete button and makes delete_now return early while one is running.
    void setBusy_(bool on) {
        form_->setBusy(on);
        render_();
    }
    void save_() {
        // Needed although the button is disabled: pressing Enter in the name field comes here too.
        if (!form_->canSave()) return;
        const auto service = context_.read(categoryServiceProvider);
        const QString saved = context_.texts().tr(texts::categorySaved);
        // Only what differs from the stored category goes; the server's category is the form's new baseline.
        FormNotifier<CategoryEdit>::Send send =
            [service, entry = entry_, supportsColor = supportsColor_](CategoryEdit draft) -> QCoro::Task<CategoryEdit> {
            // A name left as it was is sent as none. Changing "Tea" to "Teas" and nothing else
            // sends the name with colorChanged false.
            const std::optional<QString> name =
                draft.name == entry.name ? std::nullopt : std::optional<QString>(draft.name);
            // The flag goes along because no colour is itself a choice: it tells a category set
            // back to automatic from one whose colour was not touched.
            const bool colorChanged = supportsColor && draft.color != entry.color;
            QCoro::Task<CategoryEntry> updating = service->update(entry.id, draft.color, name, colorChanged);
            const CategoryEntry updated = co_await std::move(updating);
            // Without colour support the draft's own colour is kept, so the new baseline does not
            // differ from the draft in a value the sheet never offered.
            co_return CategoryEdit{updated.name, supportsColor ? updated.color : draft.color};
        };
        startAction(this, [form = form_, send] { return form->save(send); },
                    {.busy = [this](bool) { render_(); },
                     .busyButton = save_button_,
                     .onSuccess =
                         [this, saved] {
                             // The message comes before the closing, as it is reached through
                             // context_, a member of the body that goes with the sheet.
                             AppToast::of(&context_.navigator()).success(saved);
                             closeSheet(this, true);
                         }});
    }
    // Asks first, with a text that depends on the product count the sheet was opened with: 0 says
    // there are no products, 3 names the three. The request runs only after the confirmation, and
    // it captures the service and the id instead of the body.
    void delete_now() {
        if (form_->busy()) return;
        const AppLocalizations &l10n = context_.texts();
        const QString name = withoutLeadingEmoji(entry_.name);
        const QString body = entry_.productCount == 0 ? l10n.tr(texts::categoryNoProducts)
                                                      : l10n.tr(texts::categoryHasProducts, entry_.productCount);
        const auto service = context_.read(categoryServiceProvider);
        const QString deleted = l10n.tr(texts::categoryDeleted);
        auto action = [service, id = entry_.id]() -> QCoro::Task<> {
            QCoro::Task<CategoryDeleted> deleting = service->deleteCategory(id);
            co_await std::move(deleting);
        };
        startAction(this, std::move(action),
                    {.confirm = ConfirmFirst{.title = l10n.tr(texts::deleteTitle).arg(name),
                                             .confirmLabel = l10n.tr(texts::deleteCategoryConfirm).arg(name),
                                             .cancelLabel = l10n.tr(texts::keepCategory),
                                             .icon = u"delete"_s,
                                             .sheet = {.body = body,
                                                       .destructive = true,
                                                       .points = {{u"inventory_2"_s, l10n.tr(texts::categoryPointStay)},
                                                                  {u"label_off"_s, l10n.tr(texts::categoryPointNone)},
                                                                  {u"block"_s, l10n.tr(texts::categoryPointFinal)}}}},
                     .busy = [this](bool on) { setBusy_(on); },
                     .busyButton = delete_,
                     .onSuccess =
                         [this, deleted] {
                             AppToast::of(&context_.navigator()).success(deleted);
                             closeSheet(this, true);
                         }});
    }

    ScreenContext context_;
    // Must stay declared above form_: members are initialised in the order of declaration, and
    // form_ takes its first draft from entry_.
    CategoryEntry entry_;
    bool supportsColor_;
    std::shared_ptr<FormNotifier<CategoryEdit>> form_;
    PosTextField *name_ = nullptr;
    // Not owned here: the widgets belong to their Qt parents. Empty when colours are not
    // supported, and the loop in render_ then does nothing.
    std::vector<ToneSwatch *> swatches_;
    AppButton *delete_ = nullptr;
    AppButton *save_button_ = nullptr;
};

}  // namespace

// The parameters are taken by value, since the coroutine goes on after its caller has moved on.
// The texts are read before the first wait and copied into the builder.
QCoro::Task<bool> showCategorySheet(QWidget *over, ScreenContext context, CategoryEntry entry, bool supportsColor) {
    const AppLocalizations &l10n = context.texts();
    const QString title = l10n.tr(texts::editCategory);
    const QString subtitle = l10n.tr(texts::editCategorySubtitle);
    std::function<QWidget *()> build = [context, entry, supportsColor, title, subtitle]() -> QWidget * {
        auto *body = new CategorySheetBody(context, entry, supportsColor);
        return new AppSheet({.icon = u"category"_s,
                             .title = title,
                             .titleKey = u"category-sheet-title"_s,
                             .subtitle = subtitle,
                             .child = body,
                             .actions = {body->saveButton()},
                             .onClose = [body] { body->leave(); }});
    };
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(over, std::move(build));
    const std::optional<bool> changed = co_await std::move(sheet);
    // A sheet dismissed without a result counts as unchanged, so the caller does not read the list
    // again.
    co_return changed.value_or(false);
}

}  // namespace ovra
