/*
 * Builds the widgets of the customer list screen once, then keeps them in step with shared state
 * through render_, which the ScreenWatcher calls. User input goes the other way: the controls
 * write the filter provider or call the search flow, and render_ reads the result back into the
 * widgets. The rows come from customerListProvider and are painted by paintCustomerRow. The sheets
 * for a new customer or a number run as coroutines, and their answers lead to a navigation or a
 * new search.
 */
#include "features/customers/customers_page.h"

#include "core/async/clock.h"
#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/customers/credit.h"
#include "core/state/customers/customers.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "features/customers/customer_form_page.h"
#include "features/customers/customer_number_sheet.h"
#include "features/customers/customer_row_paint.h"
#include "features/customers/customers_flow.h"
#include "features/customers/customers_rules.h"
#include "features/customers/customers_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/cards/states.h"
#include "widgets/kit/selection_controls.h"
#include "widgets/lists/list_section.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/run_action.h"

#include <QPainter>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = customers_texts;

namespace {
constexpr int kCustomersColumn = 960;  // the list and its controls, centred on a wide window
constexpr int kWideCustomers = 700;    // from this width the side margins grow
const QString kCustomersSell = u"pos.sell"_s;

// Two layers can be empty: the value itself and the session inside it. Either way the amounts fall
// back to DOP.
QString currencyOf(const PosContextValue &value) {
    const auto &context = value.value();
    return context && *context ? (*context)->bootstrap.business.currencyCode : u"DOP"_s;
}
}  // namespace

CustomersPage::CustomersPage(ScreenContext context, QWidget *parent) : QWidget(parent), context_(context) {
    setObjectName(u"customers-page"_s);
    title_ = new AppText(QString(), TextRole::pageTitle);
    title_->setObjectName(u"customers-title"_s);
    subtitle_ = new AppText(QString(), TextRole::secondary);
    new_ =
        new AppButton(u"person_add"_s, QString(), kSecondaryButton.withHeight(ButtonHeight::regular).withExpand(false));
    new_->setObjectName(u"customers-new"_s);
    connect(new_, &QAbstractButton::clicked, this, [this] { create_(); });

    toCollect_ = new AppText(QString(), TextRole::bodyStrong);
    overdueIcon_ = new AppIcon(u"schedule"_s, 20, &AppColors::danger);
    overdue_ = new AppText(QString(), TextRole::label);
    auto *cardRow = rowWidget(
        Space::m, {grow(colWidget(Space::xxs, {toCollect_, rowWidget(Space::xs, {overdueIcon_, grow(overdue_)})})),
                   new AppIcon(u"chevron_right"_s, 22, &AppColors::muted)});
    // A tap writes the shared filter instead of touching filters_; render_ then moves the selected
    // segment.
    receivable_ = new AppCard(cardRow, Space::hv(Space::l, Space::m), AppCardOptions{.onTap = [this] {
                                  context_.scope().set(customersFilterProvider, CustomerFilter::owing);
                              }});
    receivable_->setObjectName(u"customers-receivable"_s);
    receivable_->setCursor(Qt::PointingHandCursor);

    filters_ = new PosSegmented<CustomerFilter>;
    filters_->setObjectName(u"customers-filters"_s);
    filters_->onChanged = [this](const CustomerFilter &filter) {
        context_.scope().set(customersFilterProvider, filter);
    };

    name_ = new PosTextField(PosTextFieldOptions{
        .prefixIcon = u"search"_s,
        .onChanged =
            [this](const QString &text) {
                // The flow does the waiting; it gets the page's clock so that its timer runs on
                // the same time source as the rows.
                context_.read(customersSearchFlowProvider.notifier())->typeName(text, context_.clock());
            },
        .autocorrect = false});
    name_->setObjectName(u"customers-search"_s);
    numberButton_ = new AppButton(u"dialpad"_s, QString(), kSecondaryButton.withSquare(ButtonHeight::secondary));
    numberButton_->setObjectName(u"customers-number-search"_s);
    connect(numberButton_, &QAbstractButton::clicked, this, [this] { pickNumber_(); });
    // The chip takes the place of the name field during a number search; pressing it opens the
    // same sheet again with the current digits.
    chip_ = new AppButton(u"dialpad"_s, QString(), kSecondaryButton.withHeight(ButtonHeight::secondary));
    chip_->setObjectName(u"customers-number-chip"_s);
    connect(chip_, &QAbstractButton::clicked, this, [this] { pickNumber_(); });
    clearNumber_ = new CloseCircleButton(
        [this] { context_.read(customersSearchFlowProvider.notifier())->clearNumber(); }, ButtonHeight::regular);
    clearNumber_->setObjectName(u"customers-number-clear"_s);

    offlineText_ = new AppText(QString(), textRoleStyle(TextRole::label), &AppColors::warning);
    offline_ = rowWidget(Space::s, {new AppIcon(u"wifi_off"_s, 20, &AppColors::warning), grow(offlineText_)});
    offline_->setObjectName(u"customers-offline"_s);

    list_ = new ListSection<CustomerRow>(
        {.paint =
             [this](QPainter &p, const CustomerRow &row, const QRectF &box, const ItemState &state) {
                 // Currency and time are read while painting instead of being stored with the
                 // rows, so a repaint is enough to refresh them.
                 paintCustomerRow(p, row, box, state, context_.texts(), currencyOf(context_.read(posContextProvider)),
                                  context_.clock().now());
             },
         .onActivated = [this](const CustomerRow &row) { context_.nav().push(Routes::customerFor(row.id)); },
         .onLoadMore = [this] { loadMore_(); },
         .onRetry = [this] { context_.scope().invalidate(customerListProvider); }},
        ListSectionOptions{
            .faces = {.skeletonRows = 6, .skeletonRowHeight = kCustomerRowHeight, .emptyIcon = u"groups"_s},
            .metrics = {.rowHeight = kCustomerRowHeight, .spacing = 0}});
    list_->setObjectName(u"customers-list"_s);
    list_->moreButton()->setObjectName(u"customers-more-retry"_s);

    auto *header = rowWidget(Space::m, {grow(title_), new_});
    auto *search = rowWidget(Space::s, {grow(name_), numberButton_, grow(chip_), clearNumber_});
    // resizeEvent replaces these margins with ones that depend on the width.
    setLayout(col(Space::l, {header, subtitle_, receivable_, filters_, search, offline_, grow(list_)},
                  {.margins = Space::all(Space::xxl)}));

    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(posContextProvider);
    screen_->watch(onlineProvider);
    screen_->watch(customersFilterProvider);
    screen_->watch(customersQueryProvider);
    screen_->watch(customersSearchFlowProvider);
    screen_->watch(customerListProvider);
    // A search of an earlier visit is not carried over; the filter is.
    context_.read(customersSearchFlowProvider.notifier())->opened();
    // Comes last because render_ uses the widgets without null checks and should find the search
    // already reset.
    screen_->start();
}

void CustomersPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

void CustomersPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int side = width() >= kWideCustomers ? Space::x3 : Space::xl;
    // What is left beyond the side margins and the 960 column is split between both sides. With
    // 200 units left, each side gets 100 more; a narrow window gives a negative remainder, held at
    // 0.
    const int extra = std::max(0, (width() - 2 * side - kCustomersColumn) / 2);
    layout()->setContentsMargins(side + extra, Space::xxl, side + extra, 0);
}

void CustomersPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const PosContextValue contextValue = context_.read(posContextProvider);
    // Flattens the two layers, so that a value not yet there and a value without a session are
    // treated alike below.
    const std::optional<PosContext> session =
        contextValue.value() ? *contextValue.value() : std::optional<PosContext>();
    const bool online = context_.read(onlineProvider);
    const bool credit = creditAvailable(session);
    const CustomerFilter filter = context_.read(customersFilterProvider);
    const QString query = context_.read(customersQueryProvider).trimmed();
    const CustomersSearchState search = context_.read(customersSearchFlowProvider);
    const auto list = context_.read(customerListProvider);

    title_->setText(l10n.tr(texts::title));
    subtitle_->setText(l10n.tr(texts::subtitle));
    new_->setText(l10n.tr(texts::newCustomer));
    // A user who may sell but not manage customers can still add one; offline or without a session
    // the button is hidden.
    new_->setVisible(online && session && (customersManage(session) || session->can(kCustomersSell)));

    // The receivable card, only where credit is sold and while the totals are known.
    if (credit && !watchingTotals_) {
        // The flag makes the watch happen once, although render_ runs many times. It is not set
        // back, so the credit test in showTotals is what hides the card if credit stops being
        // available.
        watchingTotals_ = true;
        screen_->watch(creditTotalsProvider);
    }
    // Until the totals are watched an empty value stands in, so the provider is not read where
    // credit was never available. The local must outlive sums, which may refer to its contents.
    const AsyncValue<CreditTotals> totals =
        watchingTotals_ ? context_.read(creditTotalsProvider) : AsyncValue<CreditTotals>();
    const std::optional<CreditTotals> &sums = totals.value();
    // Accounts that owe nothing still bring up the card; it is hidden when both the balance and
    // the number of accounts are 0.
    const bool showTotals = credit && sums && (sums->balanceMinor != 0 || sums->accounts != 0);
    receivable_->setVisible(showTotals);
    if (showTotals) {
        const QString currency = currencyOf(contextValue);
        toCollect_->setText(l10n.tr(texts::toCollect).arg(compactMoney(sums->balanceMinor, currency)));
        const bool late = sums->overdueMinor > 0;
        overdue_->setText(late ? l10n.tr(texts::overdueAmount).arg(compactMoney(sums->overdueMinor, currency))
                               : l10n.tr(texts::nothingOverdue));
        overdue_->setColorRole(late ? ColorRole(&AppColors::danger) : ColorRole(&AppColors::muted));
        overdueIcon_->setName(late ? u"schedule"_s : u"menu_book"_s);
        overdueIcon_->setColor(late ? ColorRole(&AppColors::danger) : ColorRole(&AppColors::money));
    }

    filters_->setVisible(credit);
    filters_->setSegments({{.value = CustomerFilter::all, .label = l10n.tr(texts::filterAll)},
                           {.value = CustomerFilter::owing, .label = l10n.tr(texts::filterOwing)},
                           {.value = CustomerFilter::overdue, .label = l10n.tr(texts::filterOverdue)}});
    filters_->setValue(filter);

    // One flag swaps the two forms of the search row: the name field with the number button, or
    // the chip with its clear button.
    const bool numbered = !search.number.isEmpty();
    name_->setVisible(!numbered);
    numberButton_->setVisible(!numbered);
    numberButton_->setToolTip(l10n.tr(texts::searchByNumber));
    numberButton_->setAccessibleName(l10n.tr(texts::searchByNumber));
    chip_->setVisible(numbered);
    chip_->setText(numberQueryText(search.number));
    clearNumber_->setVisible(numbered);
    clearNumber_->setToolTip(l10n.tr(texts::clearSearch));
    clearNumber_->setAccessibleName(l10n.tr(texts::clearSearch));
    // Written only when different, so that typing is not disturbed by the same text coming back.
    // When a number is picked, the flow blanks the name and this empties the field; typeName then
    // finds the text equal to the state and starts no timer that would wipe the number query.
    if (name_->text() != search.name) name_->setText(search.name);
    if (auto *edit = name_->lineEdit()) edit->setPlaceholderText(l10n.tr(texts::searchByName));

    // Follows the list on show, not onlineProvider: a saved list keeps the notice until other rows
    // replace it, even when the connection is back.
    const bool fromCache = list.value() && list.value()->fromCache;
    offline_->setVisible(fromCache);
    offlineText_->setText(l10n.tr(texts::offlineList));
    list_->moreButton()->setText(l10n.tr(texts::moreFailed));
    // The empty view may be null, hence the check. A search outranks the filter in the wording:
    // with a query and the owing filter both set, the searched texts are used.
    if (EmptyState *empty = list_->emptyView()) {
        const bool searched = !query.isEmpty();
        const bool filtered = filter != CustomerFilter::all;
        empty->titleText()->setText(l10n.tr(searched   ? texts::emptySearchedTitle
                                            : filtered ? texts::emptyFilteredTitle
                                                       : texts::emptyTitle));
        empty->messageText()->setText(l10n.tr(searched   ? texts::emptySearchedBody
                                              : filtered ? texts::emptyFilteredBody
                                                         : texts::emptyBody));
    }
    list_->setRows(list);
    if (auto *view = list_->listView()) view->updateItems();  // the language or the clock may have changed a row
}

void CustomersPage::create_() {
    QCoro::Task<std::optional<CustomerFormResult>> form = showCustomerForm(this, context_, std::nullopt);
    // No result means there is no customer to open, and the page stays where it is.
    afterSheet(this, std::move(form), [this](const std::optional<CustomerFormResult> &result) {
        if (result) context_.nav().push(Routes::customerFor(result->customerId));
    });
}

void CustomersPage::pickNumber_() {
    const QString current = context_.read(customersSearchFlowProvider).number;
    QCoro::Task<std::optional<QString>> sheet = showCustomerNumberSearch(this, context_, current);
    // No value and an empty text differ here: without a value the search stays as it was, while an
    // empty text reaches the flow and ends the number search.
    afterSheet(this, std::move(sheet), [this](const std::optional<QString> &digits) {
        if (digits) context_.read(customersSearchFlowProvider.notifier())->pickNumber(*digits);
    });
}

void CustomersPage::loadMore_() {
    // Nothing here waits for the load; new rows reach the page through the watch on
    // customerListProvider.
    detach(context_.read(customerListProvider.notifier())->loadMore(), u"Customers"_s);
}

}  // namespace ovra
