/*
 * Shows the registers as a list of cards, with a count and a create action, to people who hold the
 * right to manage them. render_ runs when a watched provider changes and first settles that right;
 * only then does it watch and read the list. Tapping a card or the create action opens a sheet,
 * and a sheet that reports a change invalidates registersProvider, which brings the new list back
 * through render_.
 */
#include "features/registers/registers_page.h"

#include "core/async/detach.h"
#include "core/state/admin/admin_cells.h"
#include "core/state/session_context.h"
#include "features/registers/register_sheets.h"
#include "features/registers/registers_rules.h"
#include "features/registers/registers_texts.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/lists/list_section.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/screen_watcher.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = registers_texts;

namespace {

constexpr int kRegistersColumn = 760;
// Decides whether the list is shown and also whether it is watched at all.
const QString kRight = u"device.manage"_s;

ColorRole activeColour(bool active) {
    return active ? ColorRole(&AppColors::accent) : ColorRole(&AppColors::muted);
}

// A sheet that changed a register reloads the list, whether or not the page is still there to show it.
QCoro::Task<> reloadRegistersAfterSheet(QCoro::Task<bool> sheet, ScreenContext context) {
    // Runs detached, so it takes the context by value and owns the sheet's task; neither depends
    // on the page still existing when the sheet closes. A sheet that ends with false leaves the
    // loaded list alone.
    const bool changed = co_await sheet;
    if (changed) context.scope().invalidate(registersProvider);
}
}  // namespace

RegistersPage::RegistersPage(ScreenContext context, QWidget *parent) : AdminScreen(context, parent), context_(context) {
    setObjectName(u"registers-page"_s);
    setContentMaxWidth(kRegistersColumn);
    header()->titleText()->setObjectName(u"registers-title"_s);
    count_ = new StatusPill(QString(), StatusTone::neutral, u"point_of_sale"_s);
    count_->setObjectName(u"registers-count"_s);
    header()->setStatus(count_);
    notice()->setObjectName(u"registers-no-permission"_s);

    // The section builds each row through card_, and its retry asks for the list by the same
    // invalidation that follows a change.
    list_ = new ListSection<RegisterEntry>(
        {.row = [this](const RegisterEntry &entry) { return card_(entry); },
         .onRetry = [this] { context_.scope().invalidate(registersProvider); }},
        ListSectionOptions{.faces = {.skeletonRows = 3, .skeletonRowHeight = 84}, .rowSpacing = Space::m});
    list_->setObjectName(u"registers-list"_s);
    list_->errorView()->setObjectName(u"registers-error"_s);
    setBody(list_);

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // Only the session context is watched from the start. The register list joins in render_, once
    // the right is known, so opening the page without it requests nothing.
    screen_->watch(posContextProvider);
    screen_->start();
}

void RegistersPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    // Read again on each render, so the page follows a change of rights while it is open.
    const bool may = canDo(context_.read(posContextProvider), kRight);
    setHeading(l10n.tr(texts::title), l10n.tr(texts::subtitle), may, l10n.tr(texts::noPermission));
    list_->setVisible(may);
    // Returns before the list is touched, so without the right neither the watch below is added
    // nor the registers read.
    if (!may) {
        count_->setVisible(false);
        setAction(nullptr);
        return;
    }
    // The list is loaded only for people who may manage registers.
    if (!watchingList_) {
        // render_ runs many times, and the flag lets only the first permitted run add the watch.
        watchingList_ = true;
        screen_->watch(registersProvider);
    }
    const AsyncValue<std::vector<RegisterEntry>> registers = context_.read(registersProvider);
    list_->setRows(registers);
    count_->setVisible(registers.hasValue());
    // The pill itself is shown or hidden above; its label is set only when there is a list to
    // count, so an empty list still shows a count of zero.
    if (registers.value()) count_->setLabel(l10n.tr(texts::count, static_cast<long long>(registers.value()->size())));
    if (!registers.hasValue()) {
        setAction(nullptr);
    } else if (!createButton_) {
        createButton_ = makeAdminAction(u"add"_s, l10n.tr(texts::create), [this] { create_(); });
        createButton_->setObjectName(u"registers-create"_s);
        setAction(createButton_);
    } else {
        createButton_->setText(l10n.tr(texts::create));
    }
}

// Icon and colour tell two separate things: the shape says whether a device is linked, the colour
// whether the register is active. A linked register that is turned off therefore shows a muted
// tablet.
QWidget *RegistersPage::card_(const RegisterEntry &entry) {
    const AppLocalizations &l10n = context_.texts();
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Space::m);
    h->addWidget(new IconBox(entry.device ? u"tablet"_s : u"point_of_sale"_s, 48, activeColour(entry.active)));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(Space::xs);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(Space::s);
    // The name is muted together with the icon, so a register that is off stands back as a whole.
    auto *name =
        new AppText(entry.name, PosType::text(TypeSize::item, 700), entry.active ? &AppColors::ink : &AppColors::muted);
    name->setObjectName(u"register-card-name"_s);
    nameRow->addWidget(name);
    if (entry.isCurrent) nameRow->addWidget(new StatusPill(l10n.tr(texts::thisRegister), StatusTone::accent));
    nameRow->addStretch(1);
    lines->addLayout(nameRow);
    auto *device =
        new AppText(entry.device ? l10n.tr(texts::onDevice).arg(entry.device->name) : l10n.tr(texts::noDevice),
                    PosType::text(TypeSize::caption, 500), &AppColors::muted);
    device->setObjectName(u"register-card-device"_s);
    lines->addWidget(device);
    auto *pills = new QHBoxLayout;
    pills->setSpacing(Space::s);
    pills->addWidget(entry.active ? new StatusPill(l10n.tr(texts::active), StatusTone::success)
                                  : new StatusPill(l10n.tr(texts::turnedOff), StatusTone::neutral));
    // The pill depends on a shift number being present; without one there is nothing to fill into
    // its text, and dereferencing it would be invalid.
    if (entry.openShiftNumber)
        pills->addWidget(new StatusPill(l10n.tr(texts::shiftOpen).arg(*entry.openShiftNumber), StatusTone::info));
    pills->addStretch(1);
    lines->addLayout(pills);
    h->addLayout(lines, 1);
    h->addWidget(new AppIcon(u"chevron_right"_s, 22, &AppColors::muted));
    // The tap handler keeps its own copy of the entry, because the reference passed in need not
    // outlive this call while the card does. The sheet thus opens with the values the card shows.
    auto *card = new AppCard(row, Space::all(Space::l), AppCardOptions{.onTap = [this, entry] { manage_(entry); }});
    // The id keeps the cards apart even when two registers share a name: id "r1" gives
    // "register-r1".
    card->setObjectName(u"register-"_s + entry.id);
    card->setAccessibleName(entry.name);
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

void RegistersPage::create_() {
    const AsyncValue<std::vector<RegisterEntry>> registers = context_.read(registersProvider);
    // The suggested name is worked out from the registers that already exist, so without a loaded
    // list there is nothing to base it on and no sheet opens.
    if (!registers.value()) return;
    const QString suggestion = nextRegisterName(*registers.value(), context_.texts());
    QCoro::Task<bool> sheet = showNewRegisterSheet(this, context_, suggestion);
    // The click handler cannot wait for the sheet, so the task that waits for it and reloads is
    // detached; the text names that task.
    detach(reloadRegistersAfterSheet(std::move(sheet), context_), u"New register sheet"_s);
}

void RegistersPage::manage_(const RegisterEntry &entry) {
    // The entry is passed by value into the sheet's coroutine, so a reload that replaces the cards
    // meanwhile does not affect the open sheet.
    QCoro::Task<bool> sheet = showRegisterSheet(this, context_, entry);
    detach(reloadRegistersAfterSheet(std::move(sheet), context_), u"Register sheet"_s);
}

}  // namespace ovra
