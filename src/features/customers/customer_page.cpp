/*
 * Shows one customer with their credit, purchases and note above a bar of actions. Watched
 * providers call render_, which turns their state into keys for three sections (body, purchases,
 * bar) whose builders create the widgets. The list of sales joins the watched providers once a
 * customer that did not come from the cache has arrived. Actions read the customer again through
 * detail_ when they run, and those that open a sheet finish by invalidating the customer, so
 * changes return to the page through the providers rather than by editing widgets.
 */
#include "features/customers/customer_page.h"

#include "core/api/api_error.h"
#include "core/async/clock.h"
#include "core/async/detach.h"
#include "core/money/money.h"
#include "core/platform/online_state.h"
#include "core/router/router_nav.h"
#include "core/router/routes.h"
#include "core/state/customers/credit.h"
#include "core/state/auth_cells.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "features/checkout/checkout_seams.h"
#include "features/checkout/credit_entry.h"
#include "features/credit/account/credit_edit_sheet.h"
#include "features/credit/account/credit_share.h"
#include "features/credit/credit_blocks.h"
#include "features/customers/customer_form_page.h"
#include "features/customers/customers_texts.h"
#include "features/customers_sheet/customer_sheet.h"
#include "features/sale_actions/whatsapp.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/base/page_frame.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/kit/receipt_paper.h"
#include "widgets/lists/keyed_section.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_toast.h"
#include "widgets/overlay/pos_menu.h"
#include "widgets/overlay/run_action.h"

#include <QPainter>
#include <QUrl>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = customers_texts;

namespace {
constexpr int kCustomerColumn = 720;    // the body's width on a wide window
constexpr int kCustomerDisc = 56;       // the initials beside the name
constexpr int kContactIcon = 18;        // the icon of a contact line
constexpr int kPurchaseRowHeight = 64;  // a purchase row: code and date over a pill
constexpr int kBarUnitsPrimary = 4;     // the primary button's share of the bar beside WhatsApp's 3
constexpr int kBarUnitsWhatsapp = 3;

// The failure of "Show more purchases", said in a toast.
struct MorePurchasesFailed final : std::exception {
    // The user does not read this string: morePurchases_ recognises the exception by its type and
    // supplies the translated text.
    [[nodiscard]] const char *what() const noexcept override { return "More purchases could not be loaded"; }
};

// Reads the session at the moment of the call, so callers must handle none and should call again
// after an await rather than keep an old copy.
std::optional<PosContext> sessionOf(const ScreenContext &context) {
    return context.read(posContextProvider.notifier())->current();
}

// Amounts are formatted even when no session is there, so a fallback code is needed instead of an
// empty one.
QString currencyOf(const std::optional<PosContext> &session) {
    return session ? session->bootstrap.business.currencyCode : u"DOP"_s;
}

// A null label means that the row gets no pill at all; the tone is then unused.
struct SaleStatusLook {
    const Text *label = nullptr;
    StatusTone tone = StatusTone::neutral;
};

// A completed sale is the ordinary case and gets no pill, so only the exceptions stand out in the
// list. The switch has no default, which lets the compiler warn when a status is added without a
// look here.
SaleStatusLook statusLook(SaleStatus status) {
    switch (status) {
        case SaleStatus::completed:
            return {};
        case SaleStatus::awaitingPayment:
            return {&texts::statusAwaiting, StatusTone::warning};
        case SaleStatus::voided:
            return {&texts::statusVoided, StatusTone::danger};
        case SaleStatus::partiallyRefunded:
            return {&texts::statusPartlyReturned, StatusTone::info};
        case SaleStatus::refunded:
            return {&texts::statusReturned, StatusTone::info};
        case SaleStatus::cancelled:
            return {&texts::statusCancelled, StatusTone::neutral};
    }
    // Reached only by a value outside the enumerators; it is treated like a completed sale.
    return {};
}

// The key becomes the label's object name and is not displayed. The label grows, so it takes the
// width the icon leaves.
QWidget *contactLine(const QString &icon, const QString &text, const QString &key) {
    auto *label = new AppText(text, TextRole::secondary);
    label->setObjectName(key);
    return rowWidget(Space::s, {new AppIcon(icon, kContactIcon, &AppColors::muted), grow(label)});
}

QWidget *statBlock(const QString &label, const QString &value, const QString &key) {
    auto *caption = new AppText(label.toUpper(), TextRole::caps);
    auto *figure = new AppText(value, textRoleStyle(TextRole::moneySmall), &AppColors::ink);
    figure->setObjectName(key);
    return colWidget(Space::xxs, {caption, figure});
}

// The greeting of a customer without a credit account; asks for a phone when none is stored. The coroutines of
// this page take their values as parameters: they outlive the call that starts them.
QCoro::Task<> customerGreetingRun(QWidget *page, ScreenContext ctx, Customer customer) {
    // This reference stays valid across the awaits because ctx is a parameter and so lives in the
    // coroutine's own frame.
    const AppLocalizations &l10n = ctx.texts();
    QString phone = customer.row.phone.value_or(QString()).trimmed();
    if (phone.isEmpty()) {
        // The question through runAction: its answer is none once the page is gone, so nothing speaks over it.
        auto ask = [page, ctx] { return askPhoneNumber(page, ctx); };
        QCoro::Task<std::optional<std::optional<QString>>> asking = runAction(page, std::move(ask));
        // Two layers of optional: the outer one is none when the page went away, the inner one is
        // the question's own none. Both, and an answer of spaces only, end the greeting without a
        // message.
        const std::optional<std::optional<QString>> typed = co_await std::move(asking);
        if (!typed || !*typed || (*typed)->trimmed().isEmpty()) co_return;
        // The typed number serves this one message; nothing here stores it with the customer.
        phone = **typed;
    }
    // Read after the question, which can stay open for long, so the greeting uses the business
    // name of the session as it is now.
    const auto session = sessionOf(ctx);
    const QString text =
        l10n.tr(texts::greeting).arg(customer.row.name, session ? session->bootstrap.business.name : QString());
    const QUrl link = whatsappLink(ctx.read(appConfigProvider).messagingUrl, phone, text);
    const auto launch = ctx.read(messagingLauncherProvider);
    // The page may be used here: either nothing was awaited since the call, or runAction gave an
    // answer, which it does only while the page exists.
    if (!launch(link)) AppToast::of(page).error(l10n.tr(texts::whatsappFailed));
}
}  // namespace

// Builds the fixed frame of the page, then starts the watcher. The order matters: render_ uses the
// title, the three sections and the note block without null checks, so all of them must exist
// before screen_ starts.
CustomerPage::CustomerPage(ScreenContext context, QString customerId, QWidget *parent)
    : QWidget(parent), context_(context), id_(std::move(customerId)) {
    setObjectName(u"customer-page"_s);
    auto *back = new AppButton(u"arrow_back"_s, QString(), kTextButton.withSquare(ButtonHeight::regular));
    back->setObjectName(u"customer-back"_s);
    connect(back, &QAbstractButton::clicked, this, [this] { context_.back(u"/customers"_s); });
    title_ = new AppText(QString(), TextRole::sectionTitle);
    frame_ = new PageFrame(
        PageFrameOptions{.maxWidth = kCustomerColumn, .onBack = [this] { context_.back(u"/customers"_s); }});
    // Each builder works from the key that render_ passes to show. Data that should change what a
    // section displays therefore belongs in its key.
    body_ = new KeyedSection<BodyKey>([this](const BodyKey &key) { return buildBody_(key); });
    purchases_ = new KeyedSection<PurchasesKey>([this](const PurchasesKey &key) { return buildPurchases_(key); });
    noteLabel_ = new AppText(QString(), TextRole::caps);
    noteText_ = new AppText(QString(), TextRole::body);
    noteText_->setObjectName(u"customer-note"_s);
    noteText_->setMaxLines(0);
    noteBlock_ = colWidget(Space::s, {noteLabel_, noteText_});
    addTo(frame_->column(), {body_, purchases_, noteBlock_, stretch()});
    bar_ = new KeyedSection<BarKey>([this](const BarKey &key) { return buildBar_(key); });
    auto *top = rowWidget(Space::s, {back, grow(title_)}, {.margins = Space::hv(Space::l, Space::s)});
    // The top row and the bar sit outside the frame, so they are not part of its column of
    // content. The bar is centred to the same maximum width as that column, which keeps their
    // edges in line on a wide window.
    setLayout(col(0, {top, grow(frame_), new Hairline, centredColumn(bar_, kCustomerColumn)}));

    // The customer's sales are left out of this list on purpose; render_ adds them when they are
    // first needed.
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(customerProvider(id_));
    screen_->watch(posContextProvider);
    screen_->watch(onlineProvider);
    screen_->start();
}

// Fills the whole widget with the paper colour, asking for it at each paint so that no old colour
// is kept.
void CustomerPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::paper());
}

// Gives a copy of the loaded customer, or none while there is no value. Only the value is checked,
// not the error, so a failed refresh that still holds earlier data gives that data.
std::optional<CustomerDetail> CustomerPage::detail_() const {
    const AsyncValue<CustomerDetail> value = context_.read(customerProvider(id_));
    if (!value.value()) return std::nullopt;
    return *value.value();
}

// Gathers the facts that decide the primary button and the menu. Customer and session are filled
// in separately; when one is missing its fields keep their defaults, while the online state is set
// either way.
CustomerActionInputs CustomerPage::actionInputs_() const {
    CustomerActionInputs in;
    const auto detail = detail_();
    const auto session = sessionOf(context_);
    if (detail) {
        const Customer &c = detail->customer;
        in.hasAccount = c.credit.has_value();
        // The balance of a customer without an account is given as 0, so hasAccount is what tells
        // "owes nothing" from "has no credit".
        in.balanceMinor = c.credit ? c.credit->row.balanceMinor : 0;
        // The menu offers what the credit area's block action will do: unblock only an account blocked by hand.
        in.blockedByHand = c.credit && !creditBlockBlocks(c.credit->row);
        // Trimmed first, so a stored phone made only of spaces counts as no phone.
        in.hasPhone = !c.row.phone.value_or(QString()).trimmed().isEmpty();
        in.fromCache = detail->fromCache;
    }
    if (session) {
        in.canCollect = session->can(u"pos.credit.collect"_s);
        in.canSell = session->can(u"pos.sell"_s);
        in.canManage = customersManage(session);
        in.creditEnabled = session->bootstrap.settings.creditEnabled;
        in.creditAvailable = creditAvailable(session);
    }
    in.online = context_.read(onlineProvider);
    return in;
}

// Runs on the changes reported by the watcher and passes the current state to every section.
// Titles, visibility and the note are set directly because they need no rebuilding.
void CustomerPage::render_() {
    const AppLocalizations &l10n = context_.texts();
    const AsyncValue<CustomerDetail> value = context_.read(customerProvider(id_));
    const auto detail = detail_();
    title_->setText(detail ? detail->customer.row.name : l10n.tr(texts::title));
    // The body gets the whole async value, not just the detail, because it also draws the loading
    // and error states. The language is in the key so that a change of language makes a different
    // key.
    body_->show(BodyKey{.detail = value, .language = l10n.localeName()});

    const bool live = detail && !detail->fromCache;
    // Watching starts with the first customer that is not from the cache, so a cached one alone
    // does not ask for sales. The flag keeps later renders from adding the watch again, and it
    // stays set even if the customer later comes from the cache.
    if (live && !watchingSales_) {
        watchingSales_ = true;
        screen_->watch(customerSalesProvider(id_));
    }
    purchases_->setVisible(detail.has_value());
    if (detail) {
        // Until the watch exists the key carries an empty sales value; buildPurchases_ does not
        // look at it, because live is false in that case.
        purchases_->show(PurchasesKey{
            .live = live,
            .orders = detail->customer.row.stats.orders,
            .sales = watchingSales_ ? context_.read(customerSalesProvider(id_)) : AsyncValue<CustomerSalesState>(),
            .language = l10n.localeName()});
    }
    // A note of spaces only trims to an empty text and hides the block together with its heading.
    const QString note = detail ? detail->customer.note.value_or(QString()).trimmed() : QString();
    noteBlock_->setVisible(!note.isEmpty());
    noteLabel_->setText(l10n.tr(texts::noteSection).toUpper());
    noteText_->setText(note);

    // Without a customer the bar is hidden and gets no new key, since its actions would have
    // nobody to act on.
    bar_->setVisible(detail.has_value());
    if (detail)
        bar_->show(BarKey{.inputs = actionInputs_(), .name = detail->customer.row.name, .language = l10n.localeName()});
}

// Draws one of three states: the error, the placeholders, or the customer. The customer's parts
// are collected in order from top to bottom, and those without data are left out instead of being
// shown empty.
QWidget *CustomerPage::buildBody_(const BodyKey &key) {
    const AppLocalizations &l10n = context_.texts();
    // Only a failure with nothing to show takes over the body. A refresh that fails while an
    // earlier value is held falls through and keeps the customer on screen.
    if (key.detail.hasError() && !key.detail.hasValue()) {
        // Retrying invalidates the provider; its new state then comes back through the watcher and
        // render_.
        auto *error = new ErrorState([this] { context_.scope().invalidate(customerProvider(id_)); },
                                     describeError(key.detail.error(), l10n));
        error->setObjectName(u"customer-error"_s);
        return error;
    }
    if (!key.detail.value()) {
        return colWidget(Space::m, {new Skeleton(std::nullopt, 260, 16), new Skeleton(std::nullopt, 56, 12),
                                    new Skeleton(std::nullopt, 56, 12), new Skeleton(std::nullopt, 56, 12)});
    }
    const CustomerDetail &detail = *key.detail.value();
    const Customer &c = detail.customer;
    const auto session = sessionOf(context_);
    const QString currency = currencyOf(session);
    std::vector<LayoutItem> parts;

    // Tells the user that what follows is stored data. The same flag makes render_ pass live as
    // false to the purchases.
    if (detail.fromCache) {
        auto *note = new AppText(l10n.tr(texts::offlineCustomer), textRoleStyle(TextRole::label), &AppColors::warning);
        auto *row = rowWidget(Space::s, {new AppIcon(u"wifi_off"_s, 20, &AppColors::warning), grow(note)});
        row->setObjectName(u"customer-offline"_s);
        parts.push_back(row);
    }
    if (c.credit) {
        auto *banner = new CreditBlockedBanner;  // shows only while the account is blocked
        banner->setRow(c.credit->row, l10n);
        parts.push_back(banner);
    }
    // The receipt-look card.
    auto *initials = new CreditInitials(kCustomerDisc);
    initials->setName(c.row.name);
    auto *name = new AppText(c.row.name, TextRole::heading);
    name->setObjectName(u"customer-name"_s);
    name->setMaxLines(2);
    // Starts with the name alone; the contact lines and the account pill follow only where the
    // customer has them, so the card's height varies.
    std::vector<LayoutItem> who{name};
    if (c.row.phone && !c.row.phone->isEmpty())
        who.push_back(contactLine(u"call"_s, *c.row.phone, u"customer-phone"_s));
    if (c.row.taxId && !c.row.taxId->isEmpty())
        who.push_back(contactLine(u"badge"_s, l10n.tr(texts::taxIdLine).arg(*c.row.taxId), u"customer-tax-id"_s));
    if (c.email && !c.email->isEmpty()) who.push_back(contactLine(u"mail"_s, *c.email, u"customer-email"_s));
    if (c.linkedAccount)
        who.push_back(
            aligned(new StatusPill(l10n.tr(texts::ovraAccount), StatusTone::accent, u"verified"_s), Qt::AlignLeft));
    auto *head = rowWidget(Space::l, {aligned(initials, Qt::AlignTop), grow(colWidget(Space::xs, who))});
    auto *spentLabel = new AppText(l10n.tr(texts::spent).toUpper(), TextRole::caps);
    auto *spent = new AppText(compactMoney(c.row.stats.spentMinor, currency), TextRole::money);
    spent->setObjectName(u"customer-spent"_s);
    auto *stats = rowWidget(
        Space::xxl,
        {grow(statBlock(l10n.tr(texts::ordersLabel), QString::number(c.row.stats.orders), u"customer-orders"_s)),
         grow(statBlock(l10n.tr(texts::averageTicket), compactMoney(c.row.stats.averageMinor, currency),
                        u"customer-average"_s))});
    // The time comes from the context's clock, as in buildPurchases_, so both follow the same
    // notion of today.
    auto *since = new AppText(customerSinceLine(l10n, c.row.stats, context_.clock().now()), TextRole::secondary);
    since->setObjectName(u"customer-since"_s);
    parts.push_back(new ReceiptPaper(colWidget(Space::m, {head, new DashedDivider, spentLabel, spent, stats, since})));

    // Credit is added in separate blocks: the banner above the card, this balance below it, and
    // the detailed sections after the loyalty line. All of them rest on the same optional, so a
    // customer without an account shows none.
    if (c.credit) {
        auto *stub = new CreditBalanceStub;
        stub->setAccount(*c.credit, currency, l10n);
        parts.push_back(new SectionLabel(l10n.tr(texts::creditSection)));
        parts.push_back(stub);
    }
    if (c.loyalty) {
        QString line = l10n.tr(texts::points).arg(c.loyalty->balance);
        // The separator is added together with the programme name, so a missing name leaves no dot
        // at the end of the line.
        if (c.loyalty->programName && !c.loyalty->programName->isEmpty()) line += u" · "_s + *c.loyalty->programName;
        auto *loyalty = new AppText(line, TextRole::label);
        loyalty->setObjectName(u"customer-loyalty"_s);
        parts.push_back(rowWidget(Space::s, {new AppIcon(u"redeem"_s, 20, &AppColors::accent), grow(loyalty)}));
    }
    if (c.credit) {
        auto *sections = new CreditSections;
        sections->setAccount(*c.credit, currency, l10n);
        sections->onOpenSale = [this](const QString &orderId) { context_.nav().push(Routes::saleFor(orderId)); };
        parts.push_back(sections);
    }
    // This heading belongs to the body although the rows are in the next section. It is reached
    // only with a customer loaded, which is also when render_ makes the purchases visible, so the
    // two appear together.
    parts.push_back(new SectionLabel(l10n.tr(texts::purchasesSection)));
    return colWidget(Space::l, parts);
}

// Draws the rows under the purchases heading from the key: a plain line when there are none, a
// retry, placeholders, or the list. It has its own error state, so a failure to load sales leaves
// the customer above untouched.
QWidget *CustomerPage::buildPurchases_(const PurchasesKey &key) {
    const AppLocalizations &l10n = context_.texts();
    const QString currency = currencyOf(sessionOf(context_));
    auto empty = [&l10n] {
        auto *none = new AppText(l10n.tr(texts::noPurchases), TextRole::secondary);
        none->setObjectName(u"customer-purchases-empty"_s);
        return none;
    };
    // Checked before the sales themselves, so a list left from an earlier live render is not shown
    // beside a cached customer.
    if (!key.live) return empty();
    // As in the body, an error replaces the list only when no earlier value is held.
    if (key.sales.hasError() && !key.sales.hasValue()) {
        auto *message =
            new AppText(describeError(key.sales.error(), l10n), textRoleStyle(TextRole::label), &AppColors::danger);
        auto *retry = new AppButton(l10n.tr(texts::tryAgain), kTextButton);
        retry->setObjectName(u"customer-purchases-retry"_s);
        connect(retry, &QAbstractButton::clicked, this,
                [this] { context_.scope().invalidate(customerSalesProvider(id_)); });
        return colWidget(Space::s, {message, aligned(retry, Qt::AlignLeft)});
    }
    if (!key.sales.value())
        return colWidget(Space::s, {new Skeleton(std::nullopt, 56, 12), new Skeleton(std::nullopt, 56, 12)});
    const CustomerSalesState &sales = *key.sales.value();
    if (sales.items.empty()) return empty();
    std::vector<LayoutItem> rows;
    // Taken once before the loop, so every row is compared with the same year.
    const int year = context_.clock().now().date().year();
    for (std::size_t i = 0; i < sales.items.size(); ++i) {
        const SaleSummary &sale = sales.items[i];
        if (i > 0) rows.push_back(new Hairline);
        // Converted to local time before the date is cut off, since the day can differ: a sale at
        // 02:00 UTC on 1 January 2025 is dated 31 December 2024 at UTC-4. The year is then written
        // only when it is not the current one.
        const QDate day = sale.soldAt.toLocalTime().date();
        const QString date = l10n.locale().toString(day, day.year() == year ? u"d MMM"_s : u"d MMM yyyy"_s);
        std::vector<LayoutItem> lines{new AppText(sale.code + u" · "_s + date, TextRole::bodyStrong)};
        const SaleStatusLook look = statusLook(sale.status);
        if (look.label) lines.push_back(aligned(new StatusPill(l10n.tr(*look.label), look.tone), Qt::AlignLeft));
        auto *total =
            new AppText(formatMoney(sale.totalMinor, currency), textRoleStyle(TextRole::moneySmall), &AppColors::ink);
        auto *row = rowWidget(Space::m, {new AppIcon(u"receipt_long"_s, 22, &AppColors::muted),
                                         grow(colWidget(Space::xs, lines)), total});
        // The tap handler outlives this loop and the key, so it needs its own copy of the id
        // rather than a reference to the sale.
        const QString saleId = sale.id;
        auto *card =
            new AppCard(row, Space::hv(Space::s, Space::s),
                        AppCardOptions{.onTap = [this, saleId] { context_.nav().push(Routes::saleFor(saleId)); }});
        card->setObjectName(u"customer-purchase-"_s + sale.id);
        card->setMinimumHeight(kPurchaseRowHeight);
        card->setCursor(Qt::PointingHandCursor);
        rows.push_back(card);
    }
    // The button and the note about online orders exclude each other. The note is given the
    // customer's order count and the number of rows here, and that number is complete only when no
    // further page remains.
    if (sales.hasMore()) {
        auto *more = new AppButton(l10n.tr(texts::showMore), kSecondaryButton.withHeight(ButtonHeight::regular));
        more->setObjectName(u"customer-purchases-more"_s);
        // Disabled while a page is loading, so a second press cannot ask for the same page again.
        more->setEnabled(!sales.loadingMore);
        connect(more, &QAbstractButton::clicked, this, [this] { morePurchases_(); });
        rows.push_back(more);
    } else {
        const QString online = onlineOrdersNote(l10n, key.orders, sales.items.size(), false);
        if (!online.isEmpty()) {
            auto *noteText = new AppText(online, TextRole::caption);
            noteText->setObjectName(u"customer-online-orders"_s);
            rows.push_back(noteText);
        }
    }
    return colWidget(Space::xs, rows);
}

// Builds the bar from the inputs in the key: an optional primary button, WhatsApp, and the menu
// button. Which actions exist and which are enabled comes from customerPrimary and customerMenu;
// this method adds labels, icons and handlers.
QWidget *CustomerPage::buildBar_(const BarKey &key) {
    const AppLocalizations &l10n = context_.texts();
    const CustomerPrimary primary = customerPrimary(key.inputs);
    std::vector<LayoutItem> items;
    if (primary != CustomerPrimary::none) {
        auto *button = new AppButton(
            primary == CustomerPrimary::collect ? l10n.tr(texts::collect) : l10n.tr(texts::sellTo).arg(key.name),
            kFilledButton);
        button->setObjectName(u"customer-primary"_s);
        // The choice is captured by value, so the action run is the one the label promised when
        // the button was made.
        connect(button, &QAbstractButton::clicked, this, [this, primary] {
            if (primary == CustomerPrimary::collect)
                collect_();
            else
                sell_();
        });
        items.push_back(grow(button, kBarUnitsPrimary));
    }
    auto *whatsapp = new AppButton(
        u"send"_s, l10n.tr(texts::whatsapp),
        kSecondaryButton.withHeight(ButtonHeight::primary).withFill(&AppColors::accentSoft, &AppColors::accent));
    whatsapp->setObjectName(u"customer-whatsapp"_s);
    connect(whatsapp, &QAbstractButton::clicked, this, [this] { whatsapp_(); });
    // With a primary button the growing width is split 4 to 3, so 700 pixels give 400 and 300.
    // Without one WhatsApp is the only growing item and takes all of it, whatever its number.
    items.push_back(grow(whatsapp, primary == CustomerPrimary::none ? kBarUnitsPrimary : kBarUnitsWhatsapp));

    auto *more = new AppButton(u"more_horiz"_s, QString(), kSecondaryButton.withSquare(ButtonHeight::primary));
    more->setObjectName(u"customer-more"_s);
    more->setToolTip(l10n.tr(texts::moreActions));
    more->setAccessibleName(l10n.tr(texts::moreActions));
    std::vector<PosMenuItem<CustomerMenuAction>> menu;
    // The provider holds a callable that may be empty; this asks whether there is one, without
    // calling it.
    const bool hasAccountSheet = static_cast<bool>(context_.read(creditAccountSheetProvider));
    const QString phone = detail_() ? detail_()->customer.row.phone.value_or(QString()) : QString();
    for (const CustomerMenuEntry &entry : customerMenu(key.inputs)) {
        PosMenuItem<CustomerMenuAction> item{.value = entry.action, .enabled = entry.enabled};
        switch (entry.action) {
            case CustomerMenuAction::sell:
                item.label = l10n.tr(texts::sellTo).arg(key.name);
                item.icon = u"shopping_bag"_s;
                break;
            case CustomerMenuAction::edit:
                item.label = l10n.tr(texts::editCustomer);
                item.icon = u"edit"_s;
                break;
            case CustomerMenuAction::call:
                item.label = l10n.tr(texts::call);
                item.icon = u"call"_s;
                // The hint shows the number that would be called, or says why there is none.
                item.hint = phone.trimmed().isEmpty() ? l10n.tr(texts::noPhone) : phone;
                break;
            case CustomerMenuAction::openCredit:
                item.label = l10n.tr(texts::openCredit);
                item.icon = u"add_card"_s;
                break;
            case CustomerMenuAction::limit:
                item.label = l10n.tr(texts::editLimit);
                item.icon = u"tune"_s;
                break;
            case CustomerMenuAction::copy:
                item.label = l10n.tr(texts::copyStatement);
                item.icon = u"link"_s;
                break;
            case CustomerMenuAction::block:
                // One action serves both directions. The entry's unblock flag changes the label
                // and icon, and only blocking is marked as destructive.
                item.label = l10n.tr(entry.unblock ? texts::unblock : texts::block);
                item.icon = entry.unblock ? u"lock_open"_s : u"lock"_s;
                item.destructive = !entry.unblock;
                break;
        }
        // A register whose account sheet was taken away (tests do) cannot open an account.
        if (entry.action == CustomerMenuAction::openCredit && !hasAccountSheet) item.enabled = false;
        menu.push_back(std::move(item));
    }
    bindPosMenu<CustomerMenuAction>(more, std::move(menu), [this](CustomerMenuAction action) { menuChosen_(action); });
    items.push_back(more);
    return rowWidget(Space::s, items, {.margins = Space::hv(Space::l, Space::m)});
}

// Leads each menu entry to its method. There is no default, so the compiler can point out an
// action added to the enum but not handled here.
void CustomerPage::menuChosen_(CustomerMenuAction action) {
    switch (action) {
        case CustomerMenuAction::sell:
            return sell_();
        case CustomerMenuAction::edit:
            return edit_();
        case CustomerMenuAction::call:
            return call_();
        case CustomerMenuAction::openCredit:
            return openCredit_();
        case CustomerMenuAction::limit:
            return editCredit_();
        case CustomerMenuAction::copy:
            return copy_();
        case CustomerMenuAction::block:
            return block_();
    }
}

// Needs only the id, so unlike the other actions it does not ask for a loaded customer.
void CustomerPage::collect_() {
    context_.nav().push(Routes::creditPayFor(id_));
}

// The customer is assigned before the navigation, so the sale already has them when the sell page
// opens.
void CustomerPage::sell_() {
    const auto detail = detail_();
    if (!detail) return;
    assignCustomer(context_, detail->customer.toPos());
    context_.nav().go(u"/sell"_s);
}

// A customer with a credit account gets the credit area's message, others the plain greeting. Both
// are coroutines started from a click, which cannot await them, so they are detached under a name
// of their own.
void CustomerPage::whatsapp_() {
    const auto detail = detail_();
    if (!detail) return;
    if (detail->customer.credit) {
        detach(shareCreditWhatsApp(this, context_, *detail->customer.credit), u"Customer credit WhatsApp"_s);
        return;
    }
    detach(customerGreetingRun(this, context_, detail->customer), u"Customer WhatsApp"_s);
}

// Opens the form with the loaded customer and handles its result once it closes. None means it was
// closed without one, and then nothing is fetched again.
void CustomerPage::edit_() {
    const auto detail = detail_();
    if (!detail) return;
    const ScreenContext ctx = context_;
    const QString id = id_;
    QCoro::Task<std::optional<CustomerFormResult>> form = showCustomerForm(this, context_, detail->customer);
    afterSheet(this, std::move(form), [this, ctx, id](const std::optional<CustomerFormResult> &result) {
        if (!result) return;
        // Done for both outcomes and before any navigation, so the customer is fetched again even
        // when the user moves on to another one.
        invalidateCustomers(ctx.scope(), id);
        if (result->outcome == CustomerFormOutcome::existing) {
            // This page is popped before the other customer is pushed, so going back from there
            // does not return to the one that was being edited. The captured ctx is used because
            // the page may be on its way out after the pop.
            ctx.nav().pop();
            ctx.nav().push(Routes::customerFor(result->customerId));
            return;
        }
        AppToast::of(this).success(ctx.texts().tr(texts::customerUpdated));
    });
}

// Hands a telephone link to the same launcher as WhatsApp. It stops silently when there is no
// phone or when dialNumber leaves nothing to dial.
void CustomerPage::call_() {
    const auto detail = detail_();
    if (!detail || !detail->customer.row.phone) return;
    const QString number = dialNumber(*detail->customer.row.phone);
    if (number.isEmpty()) return;
    QUrl link;
    // Scheme and path are set separately, so no slashes appear: the number 8095550100 gives
    // tel:8095550100.
    link.setScheme(u"tel"_s);
    link.setPath(number);
    if (!context_.read(messagingLauncherProvider)(link))
        AppToast::of(this).error(context_.texts().tr(texts::phoneFailed));
}

// The sheet comes from a provider and can be empty. The menu entry is disabled in that case, and
// the check here keeps an empty callable from being called, which would throw.
void CustomerPage::openCredit_() {
    const auto detail = detail_();
    const CreditAccountSheet sheet = context_.read(creditAccountSheetProvider);
    if (!detail || !sheet) return;
    const ScreenContext ctx = context_;
    const QString id = id_;
    QCoro::Task<bool> opening = sheet(this, context_, detail->customer.row.creditClient());
    // Captures the context and the id instead of the page, as the other sheet callbacks do that
    // only need to fetch the customer again.
    afterSheet(this, std::move(opening), [ctx, id](bool saved) {
        if (saved) invalidateCustomers(ctx.scope(), id);
    });
}

// Requires an existing account, since the sheet edits its terms. The account it returns only
// signals that something was saved; the page shows the newly fetched customer, not this object.
void CustomerPage::editCredit_() {
    const auto detail = detail_();
    if (!detail || !detail->customer.credit) return;
    const ScreenContext ctx = context_;
    const QString id = id_;
    QCoro::Task<std::optional<CreditAccount>> editing =
        showCreditEditSheet(this, context_, detail->customer.row.creditClient(), *detail->customer.credit);
    afterSheet(this, std::move(editing), [ctx, id](const std::optional<CreditAccount> &saved) {
        if (saved) invalidateCustomers(ctx.scope(), id);
    });
}

// The credit area's own block or unblock (its question, the approval, the toast); the page fetches the customer
// again however it ended.
void CustomerPage::block_() {
    const auto detail = detail_();
    if (!detail || !detail->customer.credit) return;
    const ScreenContext ctx = context_;
    const QString id = id_;
    // The callback takes no result, so cancelling, failing and succeeding all lead to the same new
    // fetch.
    afterSheet(this, toggleCreditBlock(this, ctx, *detail->customer.credit),
               [ctx, id] { invalidateCustomers(ctx.scope(), id); });
}

// Works on the account already loaded and changes nothing in it, so no fetch follows.
void CustomerPage::copy_() {
    const auto detail = detail_();
    if (!detail || !detail->customer.credit) return;
    copyCreditStatement(this, *detail->customer.credit, context_.texts());
}

// Loads the next page of purchases through the sales controller. New rows arrive by way of the
// watched provider and render_; this method only has to report a failure.
void CustomerPage::morePurchases_() {
    auto controller = context_.read(customerSalesProvider(id_).notifier());
    auto more = [controller]() -> QCoro::Task<> {
        QCoro::Task<> loading = controller->loadMore();
        co_await std::move(loading);
        // The controller records a failed page in its state, where startAction would not see it.
        // The state is read after the await, so it tells how this load ended, and the flag is
        // turned into an exception.
        const auto &state = controller->state().value();
        if (state && state->moreFailed) throw MorePurchasesFailed{};
    };
    startAction(
        this, more,
        {.describe = [](const std::exception_ptr &error, const AppLocalizations &l10n) -> std::optional<QString> {
            // Only the page's own failure gets this text; none is returned for anything else, so
            // another error is not passed off as a failed page.
            if (failureAs<MorePurchasesFailed>(error)) return l10n.tr(texts::morePurchasesFailed);
            return std::nullopt;
        }});
}

}  // namespace ovra
