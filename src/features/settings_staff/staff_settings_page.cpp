/*
 * Builds the staff settings screen and keeps it in step with the session, the connection, the
 * staff directory and the services catalog. The constructor creates the long-lived widgets once
 * and registers render_ with a watcher over those four sources. render_ reads them afresh and
 * reduces the directory to one phase, which decides what the list, pill, notice, button and
 * preview show. Rows and the preview travel as plain values to buildRow_ and buildPreview_, which
 * make the widgets from them. Tapping an editable row or the add button ends in openForm_, and a
 * retry invalidates the directory.
 */
#include "features/settings_staff/staff_settings_page.h"

#include "core/api/api_error.h"
#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/state/services_state.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "widgets/kit/wrap_row.h"
#include "features/reports/staff_audit_page.h"
#include "features/settings_staff/settings_staff_fields.h"
#include "features/settings_staff/settings_staff_texts.h"
#include "features/settings_staff/staff_form_page.h"
#include "features/settings_staff/staff_settings_rules.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/avatars.h"
#include "widgets/kit/pill_row.h"
#include "widgets/lists/list_section.h"

#include <QGraphicsOpacityEffect>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = settings_staff_texts;

namespace {
constexpr int kMemberAvatar = 52;   // the avatar at the start of a professional's row
constexpr int kPreviewAvatar = 32;  // a professional in the share preview
constexpr int kEmptyBadge = 72;     // the round badge of the empty list
constexpr int kChevron = 22;        // the row's chevron
constexpr int kSkeletonCard = 84;   // a placeholder card while the list loads
constexpr int kFailedHeight = 300;  // the card area that holds the failure
// Applied to the whole card of an inactive professional, so the avatar, texts and pills fade
// together.
constexpr double kInactiveOpacity = 0.55;

// Up to three pills, in a fixed order. An active professional who takes appointments and has no
// linked employee gets none, and the row of pills is then hidden.
QWidget *staffMemberPills(const AppLocalizations &l10n, const StaffMember &member) {
    auto *pills = new WrapRow(Space::s, Space::xs, Qt::AlignLeft);
    if (!member.takesAppointments)
        pills->add(new StatusPill(l10n.tr(texts::sellsOnly), StatusTone::info, u"storefront"_s));
    // The name may be missing or present but empty; both are ruled out, so the pill cannot show a
    // link to a blank name.
    if (member.employeeName && !member.employeeName->isEmpty())
        pills->add(
            new StatusPill(l10n.tr(texts::registerLink).arg(*member.employeeName), StatusTone::success, u"link"_s));
    if (!member.active) pills->add(new StatusPill(l10n.tr(texts::inactive), StatusTone::warning, u"pause"_s));
    pills->setVisible(!pills->items().empty());
    return pills;
}
}  // namespace

const Cell<StaffAuditOpener> staffAuditOpenerProvider{
    u"staffAuditOpenerProvider"_s, [](Ref &) {
        // The opener returns void, so its caller has no way to await the coroutine; it is handed
        // to detach together with a label instead.
        return StaffAuditOpener{[](QWidget *screen, ScreenContext context) {
            QCoro::Task<> opening = showStaffAudit(screen, context, std::nullopt);
            detach(std::move(opening), u"Change history"_s);
        }};
    }};

// Texts are created empty because render_ fills them in from the current language. Every widget
// that render_ touches has to be assigned before the watcher starts at the end, since render_ uses
// the pointers without checking them.
StaffSettingsPage::StaffSettingsPage(ScreenContext context, QWidget *parent)
    : SettingsScreen(context, parent), context_(context) {
    setObjectName(u"staff-settings-page"_s);
    pill_ = new StatusPill(QString(), StatusTone::neutral, u"content_cut"_s);
    pill_->setObjectName(u"staff-status"_s);
    setOwnStatus(pill_);
    emptyTitle_ = new AppText(QString(), TextRole::itemTitle);
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    emptyText_ = new AppText(QString(), TextRole::secondary);
    emptyText_->setMaxLines(0);
    emptyText_->setAlignment(Qt::AlignHCenter);
    auto *empty = colWidget(
        Space::s, {aligned(new IconBox(u"content_cut"_s, kEmptyBadge), Qt::AlignHCenter), emptyTitle_, emptyText_});
    empty->setObjectName(u"staff-empty"_s);
    // The list does not load anything itself: it shows the rows, error or loading state that
    // render_ hands it. Its retry drops the directory's cached state, the same step that the page
    // button takes after a failure.
    list_ = new ListSection<Row>(
        {.row = [this](const Row &row) { return buildRow_(row); },
         .onRetry = [this] { context_.scope().invalidate(staffDirectoryProvider); }},
        {.faces = {.skeletonRows = 3, .skeletonRowHeight = kSkeletonCard, .empty = empty}, .rowSpacing = Space::s});
    list_->setObjectName(u"staff-list"_s);
    list_->errorView()->setObjectName(u"staff-error"_s);
    list_->errorView()->setMinimumHeight(kFailedHeight);
    listCaption_ = new AppText(QString(), TextRole::caps);

    historyCaption_ = new AppText(QString(), TextRole::caps);
    historyText_ = new AppText(QString(), TextRole::body);
    auto *historyRow = rowWidget(Space::m, {new AppIcon(u"history"_s, kChevron, &AppColors::muted), grow(historyText_),
                                            new AppIcon(u"chevron_right"_s, kChevron, &AppColors::muted)});
    auto *historyOpen = new AppCard(historyRow, Space::hv(0, Space::s),
                                    AppCardOptions{.onTap =
                                                       [this] {
                                                           // Read at the moment of the tap, not captured when
                                                           // the page is built, so a replaced opener is picked
                                                           // up. It is checked first because calling an empty
                                                           // std::function throws.
                                                           const StaffAuditOpener open =
                                                               context_.read(staffAuditOpenerProvider);
                                                           if (open) open(this, context_);
                                                       },
                                                   .color = &AppColors::surfaceRaised,
                                                   .borderColor = &AppColors::surfaceRaised});
    historyOpen->setObjectName(u"staff-audit-all"_s);
    historyOpen->setCursor(Qt::PointingHandCursor);
    // Caption and card share one container so that render_ can hide the whole block with a single
    // call.
    history_ = colWidget(Space::s, {historyCaption_, new AppCard(historyOpen, Space::hv(Space::l, Space::m))});
    cards()->addWidget(
        colWidget(Space::xxl,
                  {colWidget(Space::s, {listCaption_, new AppCard(list_, Space::hv(Space::l, Space::m))}), history_}));
    preview_ = new KeyedSection<Preview>([this](const Preview &preview) { return buildPreview_(preview); });
    setPreview(preview_);
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    // These are the four sources render_ reads. One that is read there but not watched here could
    // change without the screen following.
    screen_->watch(posContextProvider);
    screen_->watch(onlineProvider);
    screen_->watch(staffDirectoryProvider);
    screen_->watch(servicesCatalogProvider);
    screen_->start();
}

// Can run any number of times: it sets every text, state and handler again from what the providers
// hold now, and keeps nothing from the previous run.
void StaffSettingsPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    // May be empty when there is no current session; the preview further down then falls back to
    // fixed defaults.
    const std::optional<PosContext> session = context_.read(posContextProvider.notifier())->current();
    const bool online = context_.read(onlineProvider);
    const bool mayManage = canManageStaff(session);
    // Changing staff takes both the permission and a connection. The result goes into every Row
    // and also decides whether the add button has an action.
    const bool editable = mayManage && online;
    header()->setTitle(l10n.tr(texts::staffTitle));
    header()->setSubtitle(l10n.tr(texts::staffSubtitle));

    // A reload keeps the professionals on screen; only a list never read shows the failure.
    const AsyncValue<StaffDirectory> directory = context_.read(staffDirectoryProvider);
    const int phase = directory.value() ? 2 : directory.hasError() ? 1 : 0;  // loading, failed, loaded
    // In the other two phases this is an empty directory, so the loops and counts below need no
    // check of their own.
    const StaffDirectory loaded = directory.value() ? *directory.value() : StaffDirectory{};
    listCaption_->setText(l10n.tr(texts::professionals).toUpper());
    emptyTitle_->setText(l10n.tr(texts::noStaffTitle));
    emptyText_->setText(l10n.tr(texts::noStaffText));
    historyCaption_->setText(l10n.tr(texts::changeHistory).toUpper());
    historyText_->setText(l10n.tr(texts::changeHistoryText));
    history_->setVisible(phase == 2);
    if (phase == 2) {
        std::vector<Row> rows;
        rows.reserve(loaded.staff.size());
        // rows.empty() is read before the push, so it is true for the first member alone;
        // buildRow_ uses that to leave out the separating line.
        for (const StaffMember &member : loaded.staff)
            rows.push_back(Row{.member = member, .first = rows.empty(), .editable = editable});
        list_->setRows(AsyncValue<std::vector<Row>>::data(std::move(rows)));
    } else if (phase == 1) {
        list_->setRows(AsyncValue<std::vector<Row>>::error(directory.error()));
    } else {
        list_->setRows(AsyncValue<std::vector<Row>>::loading());
    }

    // While loading, the pill is hidden and its label is left as it was, so the stale text is not
    // seen.
    pill_->setVisible(phase != 0);
    if (phase == 1) {
        pill_->setLabel(l10n.tr(texts::didNotLoad));
        pill_->setTone(StatusTone::danger);
    } else if (phase == 2) {
        // With three professionals, one of them inactive, the pill counts 2 and turns to the
        // success tone. If all are inactive it counts 0 in the neutral tone, and an empty list
        // gets its own wording instead of a zero.
        const auto activeCount =
            std::count_if(loaded.staff.begin(), loaded.staff.end(), [](const StaffMember &m) { return m.active; });
        pill_->setLabel(loaded.staff.empty() ? l10n.tr(texts::noProfessionals)
                                             : l10n.tr(texts::activeCounted, activeCount));
        pill_->setTone(activeCount > 0 ? StatusTone::success : StatusTone::neutral);
    }
    // The notice about permission or connection appears just with a loaded list; in the other
    // phases any earlier notice is cleared.
    notice()->setNotice(phase == 2 ? settingsNotice(l10n, mayManage, !online) : std::nullopt);

    if (phase == 1) {
        setButton(
            l10n.tr(texts::tryAgain), [this] { context_.scope().invalidate(staffDirectoryProvider); }, false);
    } else {
        // Stays an empty function unless the list is loaded and may be edited. The button keeps
        // its label in that case but has no action to run.
        std::function<void()> add;
        if (phase == 2 && editable) add = [this] { openForm_(std::nullopt); };
        setButton(l10n.tr(texts::addProfessional), add, false);
    }
    // The object name is the same in both roles, so looking up staff-add after a failed load finds
    // the retry button.
    button()->setObjectName(u"staff-add"_s);

    // buildPreview_ does not read the language field. It is there so that two previews with equal
    // figures but different locales compare as different, because the texts inside the preview are
    // translated.
    Preview preview{.currency = session ? session->bootstrap.business.currencyCode : u"DOP"_s,
                    .language = l10n.localeName()};
    // Without a session the preview assumes prices that include tax and a rate of 0.
    preview.pricesIncludeTax = session ? session->bootstrap.settings.pricesIncludeTax : true;
    preview.rate = session ? session->bootstrap.business.itbisRate : 0;
    const AsyncValue<ServicesCatalog> catalog = context_.read(servicesCatalogProvider);
    // A catalog that has not loaded is passed as empty, and exampleService answers with its
    // default example, so the preview does not wait for the services.
    const ExampleService example =
        exampleService(catalog.value() ? std::optional<ServicesCatalog>(*catalog.value()) : std::nullopt);
    preview.priceMinor = example.priceMinor;
    preview.shareBp = example.shareBp;
    // Inactive professionals are dropped here; those who take no appointments are still included
    // and are skipped later, in buildPreview_.
    for (const StaffMember &m : loaded.staff)
        if (m.active) preview.active.push_back(m);
    preview_->setVisible(phase == 2);
    preview_->show(preview);
}

// Builds one list entry from the values in the Row alone. Without the right to edit, the chevron,
// the tap action and the hand cursor are all left out, so the row does not look clickable.
QWidget *StaffSettingsPage::buildRow_(const Row &shown) {
    const AppLocalizations &l10n = context_.texts();
    const StaffMember &member = shown.member;
    auto *name = new AppText(member.name, TextRole::itemTitle);
    auto *plan = new AppText(planLabel(l10n, member.plan), TextRole::secondary);
    plan->setMaxLines(0);
    std::vector<LayoutItem> parts{
        new PersonAvatar(member.name, kMemberAvatar, std::nullopt, member.photoUrl.value_or(QString())),
        grow(colWidget(Space::xxs, {name, plan, staffMemberPills(l10n, member)}))};
    if (shown.editable) parts.push_back(new AppIcon(u"chevron_right"_s, kChevron, &AppColors::muted));
    QWidget *row = rowWidget(Space::m, parts);
    AppCardOptions options{.color = &AppColors::surfaceRaised, .borderColor = &AppColors::surfaceRaised};
    // The member is captured by value: the tap comes long after this call, when the row it was
    // built from may be gone.
    if (shown.editable) options.onTap = [this, member] { openForm_(member); };
    auto *card = new AppCard(row, Space::hv(0, Space::s), options);
    card->setObjectName(u"staff-member-"_s + member.id);
    card->setAccessibleName(member.name);
    if (shown.editable) card->setCursor(Qt::PointingHandCursor);
    if (!member.active) {
        auto *dim = new QGraphicsOpacityEffect(card);
        // The card takes ownership of the effect, so it needs no cleanup here.
        dim->setOpacity(kInactiveOpacity);
        card->setGraphicsEffect(dim);
    }
    // The line belongs to the entry below it, so three professionals get two lines and none at the
    // top or bottom.
    if (shown.first) return card;
    return colWidget(Space::s, {new Hairline, card});  // a line between two professionals
}

QWidget *StaffSettingsPage::buildPreview_(const Preview &preview) {
    const AppLocalizations &l10n = context_.texts();
    std::vector<LayoutItem> lines;
    lines.push_back(new AppText(l10n.tr(texts::withService).arg(formatMoney(preview.priceMinor, preview.currency)),
                                TextRole::bodyStrong));
    // The fields are positional: share, name, price. The name is left blank because the share
    // calculation does not use it.
    const ExampleService example{preview.shareBp, QString(), preview.priceMinor};
    // Testing preview.active for emptiness would not do, since it can hold nothing but
    // professionals who take no appointments.
    bool any = false;
    for (const StaffMember &member : preview.active) {
        if (!member.takesAppointments) continue;
        any = true;
        // Every professional is worked out on the same service and price, so the amounts differ
        // only through their plans.
        const std::int64_t share = exampleServiceShare(example, member.plan, preview.pricesIncludeTax, preview.rate);
        auto *amount = new AppText(formatMoney(share, preview.currency), TextRole::moneySmall);
        amount->setObjectName(u"staff-preview-share-"_s + member.id);
        lines.push_back(rowWidget(
            Space::s, {new PersonAvatar(member.name, kPreviewAvatar, std::nullopt, member.photoUrl.value_or(QString())),
                       grow(new AppText(member.name, TextRole::label)), amount}));
    }
    if (!any) {
        auto *waiting = new AppText(l10n.tr(texts::waitingStaff), TextRole::secondary);
        waiting->setMaxLines(0);
        lines.push_back(waiting);
    }
    auto *note = new AppText(l10n.tr(texts::calcNote), TextRole::caption);
    note->setMaxLines(0);
    lines.push_back(note);
    auto *card = new AppCard(colWidget(Space::m, lines), Space::all(Space::l));
    auto *out = colWidget(Space::s, {new SectionLabel(l10n.tr(texts::howItWorksOut)), card});
    out->setObjectName(u"staff-preview"_s);
    return out;
}

// No member means a new professional. The directory is read again at the time of the tap, not
// taken from the last render; if it has no value by then, the form gets an empty one.
void StaffSettingsPage::openForm_(const std::optional<StaffMember> &member) {
    const AsyncValue<StaffDirectory> directory = context_.read(staffDirectoryProvider);
    showStaffForm(context_, directory.value() ? *directory.value() : StaffDirectory{}, member);
}

}  // namespace ovra
