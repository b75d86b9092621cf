/*
 * Builds the list of parked tickets as a widget that redraws itself from parkedListProvider and
 * posContextProvider. A watcher calls render_, which first settles the session's currency and then
 * hands the parked entries to a ListSection; the section gets the widget of a row from card_. A
 * card resumes its ticket on tap and carries its own delete button, and both run through
 * startAction instead of changing the list directly. currency_ is shared by render_ and card_, so
 * it has to be current before rows are built.
 */
#include "features/ticket/parked_list.h"

#include "core/money/money.h"
#include "core/state/parked_tickets.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "core/ticket/ticket_controller.h"
#include "core/ticket/ticket_totals.h"
#include "features/ticket/ticket_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/skeleton.h"
#include "widgets/cards/states.h"
#include "widgets/lists/list_section.h"
#include "widgets/navigation/screen_context.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;

namespace {

// Given to the empty view and the error view alike, so swapping one for the other leaves the
// height unchanged.
constexpr int kParkedFaceHeight = 220;
constexpr int kParkedIconSize = 44;

class ParkedList final : public QWidget {
public:
    explicit ParkedList(ScreenContext context) : context_(context) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // Both callbacks capture this, which holds because the section becomes a child of this
        // widget through the column. Retry only invalidates the provider; the new state comes back
        // through the watcher and render_.
        list_ = new ListSection<ParkedEntry>(
            {.row = [this](const ParkedEntry &entry) { return card_(entry); },
             .onRetry = [this] { context_.scope().invalidate(parkedListProvider); }},
            ListSectionOptions{.faces = {.skeleton = new Skeleton(std::nullopt, 72, 14),
                                         .emptyIcon = u"pause_circle"_s,
                                         .emptyTexts =
                                             [](const AppLocalizations &l10n) {
                                                 return EmptyTexts{l10n.tr(ticket_texts::nothingOnHold),
                                                                   l10n.tr(ticket_texts::nothingOnHoldMessage)};
                                             }},
                               .rowSpacing = Space::m});
        list_->setObjectName(u"parked-list"_s);
        list_->emptyView()->setObjectName(u"parked-empty"_s);
        list_->emptyView()->setFixedHeight(kParkedFaceHeight);
        list_->errorView()->setObjectName(u"parked-error"_s);
        list_->errorView()->setFixedHeight(kParkedFaceHeight);
        column->addWidget(list_);
        // render_ dereferences list_, so the watcher is made after the list is in place, and both
        // providers are registered before start().
        watcher_ = new ScreenWatcher(this, context_, [this] { render_(); });
        watcher_->watch(parkedListProvider);
        watcher_->watch(posContextProvider);
        watcher_->start();
    }

private:
    void render_() {
        // The totals and the currency follow the session: rows built for another one are built again.
        const QString currency = currencyOf(sessionOf_());
        // currency_ starts empty, so the first known currency also causes a rebuild. It is
        // assigned before rebuild() because card_ formats totals with it; in the other order, rows
        // could still be built with the old currency.
        if (currency != currency_) {
            currency_ = currency;
            list_->rebuild();
        }
        list_->setRows(context_.read(parkedListProvider));
    }

    // The result is empty when there is no current session; callers pass that on to currencyOf and
    // parkedTotalOf as it is.
    [[nodiscard]] std::optional<PosContext> sessionOf_() const {
        return context_.read(posContextProvider.notifier())->current();
    }

    QWidget *card_(const ParkedEntry &entry) {
        const AppLocalizations &l10n = context_.texts();
        const std::optional<PosContext> session = sessionOf_();
        const QLocale locale(l10n.isSpanish() ? u"es"_s : u"en"_s);
        std::optional<TicketState> ticket;
        // The stored JSON is decoded only for the count and the total. If that throws, the card is
        // still built with its label, time and delete button, the count falls to 0 and the total
        // is left out.
        try {
            ticket = TicketState::fromJson(entry.json);
        } catch (const std::exception &) {
            ticket.reset();
        }
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::m);
        auto *icon = new IconBox(u"receipt_long"_s, kParkedIconSize, &AppColors::accent);
        icon->setFixedSize(kParkedIconSize, kParkedIconSize);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        texts->addWidget(new AppText(entry.label.value_or(l10n.tr(ticket_texts::noLabel)), TextRole::itemTitle));
        std::int64_t count = 0;
        // Counting can throw PosTotalsError even for a ticket that decoded; catching it here keeps
        // one bad entry from breaking the row builder.
        try {
            count = ticket ? ticket->itemCount() : 0;
        } catch (const PosTotalsError &) {
            count = 0;
        }
        const QString when = locale.toString(entry.createdAt.toLocalTime().time(), QLocale::ShortFormat);
        texts->addWidget(new AppText(l10n.tr(ticket_texts::items, count) + u" · "_s + when, TextRole::secondary));
        row->addLayout(texts, 1);
        if (ticket) {
            // With no total to give, no amount is added at all, so an unknown total is not
            // mistaken for zero.
            if (const auto total = parkedTotalOf(*ticket, session)) {
                auto *money =
                    new AppText(formatMoney(*total, currency_), PosType::money(TypeSize::item, 700), &AppColors::ink);
                money->setObjectName(u"parked-total"_s);
                row->addWidget(money);
            }
        }
        auto *remove = new AppButton(u"delete_outline"_s, QString(),
                                     ButtonStyle{.background = nullptr,
                                                 .foreground = &AppColors::danger,
                                                 .label = &button_styles::secondaryLabel,
                                                 .minHeight = 48,
                                                 .minWidth = 48,
                                                 .horizontalPadding = Space::s});
        remove->setObjectName(u"parked-delete-"_s + entry.id);
        remove->setActionName(l10n.tr(ticket_texts::deleteParked));
        // Copies for the callbacks below: entry is a reference that need not outlive this call,
        // while the clicks come later.
        const ScreenContext context = context_;
        const QString id = entry.id;
        connect(remove, &QAbstractButton::clicked, this, [this, context, id] {
            startAction(this, [context, id] { return deleteParkedTicket(context.scope(), id); });
        });
        row->addWidget(remove);
        auto *card = new AppCard(
            inner, QMargins(Space::m, Space::m, Space::s, Space::m), AppCardOptions{.onTap = [this, context, entry] {
                // The sheet closes only in onSuccess, so a failed resume leaves the list open for
                // another try. Deleting has no such handler and leaves the sheet alone.
                startAction(this, [context, entry] { return resumeParkedTicket(context.scope(), entry); },
                            {.onSuccess = [this] { dismissSheet(this); }});
            }});
        card->setObjectName(u"parked-"_s + entry.id);
        return card;
    }

    ScreenContext context_;
    ListSection<ParkedEntry> *list_;
    ScreenWatcher *watcher_;
    QString currency_;
};

}  // namespace

// Returned without a parent, so the caller has to place it in a layout or own it.
QWidget *makeParkedList(const ScreenContext &context) {
    return new ParkedList(context);
}

}  // namespace ovra
