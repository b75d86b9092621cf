/*
 * Shows the history of staff changes, for one person or the whole business, as a full-screen page
 * with a paged list. The staff id given at opening becomes the provider key, and an empty key
 * stands for the whole business. Data goes round in one direction: load_ asks the provider's
 * notifier for a page, the watcher reacts to the new state, and render_ turns that state into
 * loading, error or rows for the list. The list calls back to build each row, and its retry and
 * "See more" actions lead to load_ again.
 */
#include "features/reports/staff_audit_page.h"

#include "core/api/api_error.h"
#include "core/state/parked_tickets.h"
#include "core/state/session_context.h"
#include "features/reports/reports_flow.h"
#include "features/reports/reports_rules.h"
#include "features/reports/reports_texts.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "l10n/app_localizations.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/lists/list_section.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = reports_texts;

namespace {

constexpr int kAuditColumn = 820;
constexpr int kAuditIconBox = 40;
// Shared by the error and empty blocks, so the card keeps its height when one replaces the other.
constexpr int kAuditBlock = 360;
constexpr int kAuditSkeletonRows = 5;
constexpr int kAuditSkeletonRow = 80;
constexpr int kWideShortSide = 600;

// Builds one change as an icon beside a stack of texts. Detail and reason are added only when they
// hold text, so a change without them leaves no blank line.
QWidget *auditRow(const AppLocalizations &l10n, const StaffAuditEntry &entry, bool wholeBusiness,
                  const QString &currency) {
    std::vector<LayoutItem> lines{new AppText(auditTitle(l10n, entry), PosType::text(TypeSize::body, 600))};
    const QString detail = auditDetail(l10n, entry, wholeBusiness, currency);
    if (!detail.isEmpty()) {
        auto *text = new AppText(detail, TextRole::label);
        text->setMaxLines(2);
        text->setObjectName(u"audit-detail"_s);
        lines.emplace_back(text);
    }
    auto *meta = new AppText(auditMeta(l10n, entry), TextRole::small);
    meta->setObjectName(u"audit-meta"_s);
    lines.emplace_back(meta);
    // The reason can be absent or present but empty; both count as none.
    if (entry.reason && !entry.reason->isEmpty()) {
        auto *reason = new AppText(l10n.tr(texts::reason).arg(*entry.reason), PosType::text(TypeSize::caption, 400));
        reason->setMaxLines(3);
        reason->setObjectName(u"audit-reason"_s);
        lines.emplace_back(gap(Space::xs));
        lines.emplace_back(reason);
    }
    auto *row = rowWidget(Space::m, {aligned(new IconBox(auditIcon(entry), kAuditIconBox), Qt::AlignTop),
                                     grow(colWidget(Space::xxs, lines))});
    row->setObjectName(u"audit-"_s + entry.id);
    return row;
}

}  // namespace

// One change of the list, and whether it is the first (the others have a line above them).
struct StaffAuditScreen::Row {
    StaffAuditEntry entry;
    bool first = false;
    // Compares both fields, so an entry that is no longer the first differs from its earlier row
    // even if its content is the same. It needs StaffAuditEntry to be comparable too.
    bool operator==(const Row &) const = default;
};

// Finishes when the full-screen page is closed. The page's bool result is dropped, as the history
// gives nothing back to the caller.
QCoro::Task<> showStaffAudit(QWidget *over, ScreenContext context, std::optional<QString> staffId) {
    // Captures copies, so the builder does not depend on the caller's variables.
    auto build = [context, staffId]() -> QWidget * { return new StaffAuditScreen(context, staffId); };
    QCoro::Task<std::optional<bool>> showing = showAppFullScreen<bool>(over, std::move(build));
    co_await std::move(showing);
}

// No id and an empty id give the same key, and so the same whole-business history.
StaffAuditScreen::StaffAuditScreen(ScreenContext context, std::optional<QString> staffId, QWidget *parent)
    : QWidget(parent), context_(context), key_(staffId.value_or(QString())) {
    setObjectName(u"staff-audit"_s);
    const AppLocalizations &l10n = context_.texts();
    auto *close = new CloseCircleButton([this] { dismissSheet(this); }, 48, l10n.tr(common_texts::close));
    close->setObjectName(u"audit-close"_s);
    // Starts without text; render_ fills in the count.
    count_ = new StatusPill(QString(), StatusTone::neutral, u"history"_s);
    count_->setObjectName(u"audit-count"_s);
    auto *title = new AppText(l10n.tr(texts::changeHistory), TextRole::pageTitle);
    title->setObjectName(u"audit-title"_s);
    auto *subtitle = new AppText(l10n.tr(texts::historySubtitle), TextRole::secondary);
    subtitle->setMaxLines(3);
    auto *header = colWidget(Space::xs, {title, subtitle, gap(Space::xs), aligned(count_, Qt::AlignLeft)});
    list_ = new ListSection<Row>(
        {.row = [this](const Row &row) { return row_(row); },
         .onLoadMore = [this] { load_(true); },
         .onRetry = [this] { load_(false); }},
        {.faces = {.skeletonRows = kAuditSkeletonRows,
                   .skeletonRowHeight = kAuditSkeletonRow,
                   .emptyIcon = u"history"_s,
                   .emptyTexts =
                       [](const AppLocalizations &words) {
                           return EmptyTexts{words.tr(texts::noChanges), words.tr(texts::noChangesMessage)};
                       }},
         .moreText = [](const AppLocalizations &words) { return words.tr(texts::seeMore); }});
    list_->setObjectName(u"audit-list"_s);
    list_->skeletonView()->setObjectName(u"audit-skeleton"_s);
    list_->errorView()->setObjectName(u"audit-error"_s);
    list_->errorView()->setMinimumHeight(kAuditBlock);
    list_->emptyView()->setObjectName(u"audit-empty"_s);
    list_->emptyView()->setMinimumHeight(kAuditBlock);
    list_->moreButton()->setObjectName(u"audit-see-more"_s);
    auto *column = new QWidget;
    const QSize screen = context_.navigator().size();
    // Uses the shorter side, so turning the screen does not change the margin: 1024 by 600 gets
    // the wide one, 900 by 500 the narrow one. It is read once, when the page is built.
    const int side = std::min(screen.width(), screen.height()) >= kWideShortSide ? Space::x3 : Space::xl;
    // The stretch at the end takes up the spare height, so a short list stays at the top.
    column->setLayout(col(Space::xl, {header, new AppCard(list_, Space::all(Space::l)), stretch()},
                          {.margins = Space::hv(side, Space::l)}));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(centredColumn(column, kAuditColumn));
    // Leaves the viewport unfilled so that the paper colour from paintEvent shows through.
    scroll->viewport()->setAutoFillBackground(false);
    setLayout(col(Space::none, {aligned(close, Qt::AlignLeft), grow(scroll)}, {.margins = Space::all(Space::l)}));

    // The watcher is set up before the first load, so the loading state that load_ brings about
    // can reach the list.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(staffAuditProvider(key_));
    screen_->start();
    load_(false);
}

void StaffAuditScreen::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), AppColors::paper());
}

void StaffAuditScreen::load_(bool more) {
    // Copied into the actions below, which may still be running after this method has returned.
    auto flow = context_.read(staffAuditProvider(key_).notifier());
    // The first page's failure shows as the error block; a failed "See more" as a toast, the entries kept.
    if (more) {
        startAction(this, [flow] { return flow->load(true); });
    } else {
        // The empty handler only keeps the failure quiet; render_ reads the error itself from the
        // state.
        startAction(this, [flow] { return flow->load(false); }, {.onFailure = [](const ActionFailure &) {}});
    }
}

void StaffAuditScreen::render_() {
    const AppLocalizations &l10n = context_.texts();
    const StaffAuditState state = context_.read(staffAuditProvider(key_));
    // Counts the entries loaded so far, so the number grows with each further page.
    count_->setLabel(l10n.tr(texts::changes, static_cast<long long>(state.entries.size())));
    // The entries stay while a further page loads or after it failed (that failure is a toast); without entries
    // the first page is loading, failed, or found none.
    using Value = AsyncValue<PagedState<Row>>;
    if (state.entries.empty()) {
        // Loading is tested before the error, so a retry shows the skeleton even if the state
        // still holds the last failure. With neither set, the code goes on with no rows and the
        // list gets an empty page.
        if (state.loading) return list_->setRows(Value::loading());
        if (state.error) return list_->setRows(Value::error(state.error));
    }
    std::vector<Row> rows;
    rows.reserve(state.entries.size());
    // rows.empty() is evaluated before the push, so it is true for the first entry alone.
    for (const StaffAuditEntry &entry : state.entries) rows.push_back(Row{.entry = entry, .first = rows.empty()});
    // If the state is loading here, entries already exist, so it can only mean a further page and
    // is passed on as loadingMore.
    list_->setRows(Value::data(
        PagedState<Row>{.items = std::move(rows), .nextCursor = state.cursor, .loadingMore = state.loading}));
}

// The empty key tells auditRow that the list covers the whole business. The currency is read as
// each row is built, but not watched: a change to it alone does not redraw the page.
QWidget *StaffAuditScreen::row_(const Row &row) {
    QWidget *shown =
        auditRow(context_.texts(), row.entry, key_.isEmpty(), reportsCurrency(context_.read(posContextProvider)));
    if (row.first) return shown;
    // The line belongs to the row below it, so no line is left hanging after the last change.
    return colWidget(Space::m, {new Hairline, shown});  // a line between two changes
}

}  // namespace ovra
