#include "features/sell/sell_slots.h"

#include "features/charge/go_to_charge.h"
#include "widgets/overlay/run_action.h"

#include "core/money/money.h"
#include "core/router/router_nav.h"
#include "core/state/session_context.h"
#include "core/ticket/ticket_totals.h"
#include "features/sell/sell_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/kit_scroll_bar.h"
#include "widgets/cards/cards.h"
#include "widgets/cards/states.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/navigation/screen_watcher.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = sell_texts;

namespace {

QString currencyOf(const ScreenContext &context) {
    const auto pos = context.read(posContextProvider.notifier())->current();
    return pos ? pos->bootstrap.business.currencyCode : u"DOP"_s;
}

// The ticket's lines, total and charge button, until the real ticket panel takes this place.
class TicketColumn final : public QWidget {
public:
    TicketColumn(ScreenContext context, std::function<void()> onCharge, QWidget *parent)
        : QWidget(parent), context_(context) {
        setObjectName(u"ticket-panel"_s);
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(20, 20, 20, 20);
        v->setSpacing(12);
        title_ = new AppText(QString(), TextRole::sectionTitle);
        v->addWidget(title_);
        auto *scroll = new QScrollArea;
        scroll_ = scroll;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setAutoFillBackground(false);
        applyKitScrollBars(scroll);
        auto *linesHolder = new QWidget;
        linesHolder->setAutoFillBackground(false);
        lines_ = new QVBoxLayout(linesHolder);
        lines_->setContentsMargins(0, 0, 0, 0);
        lines_->setSpacing(10);
        lines_->addStretch(1);
        scroll->setWidget(linesHolder);
        linesHolder->setAutoFillBackground(false);  // setWidget turns it on
        v->addWidget(scroll, 1);
        empty_ = new AppText(QString(), TextRole::secondary);
        empty_->setObjectName(u"ticket-empty"_s);
        empty_->setAlignment(Qt::AlignCenter);
        v->addWidget(empty_, 1);
        v->addWidget(new Hairline);
        auto *totalRow = new QHBoxLayout;
        totalLabel_ = new AppText(QString(), TextRole::bodyStrong);
        total_ = new AppText(QString(), TextRole::money);
        total_->setObjectName(u"ticket-total"_s);
        total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totalRow->addWidget(totalLabel_);
        totalRow->addWidget(total_, 1);
        v->addLayout(totalRow);
        charge_ = new AppButton(QString(), kFilledButton);
        charge_->setObjectName(u"ticket-charge"_s);
        connect(charge_, &QAbstractButton::clicked, this, [onCharge] {
            if (onCharge) onCharge();
        });
        v->addWidget(charge_);

        screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
        screen_->watch(ticketProvider);
        screen_->watch(ticketTotalsProvider);
        screen_->start();
    }

private:
    void render_() {
        const AppLocalizations &l10n = context_.texts();
        const TicketState ticket = context_.read(ticketProvider);
        const TicketTotals totals = context_.read(ticketTotalsProvider);
        const QString currency = currencyOf(context_);
        title_->setText(l10n.tr(texts::ticketTitle));
        empty_->setText(l10n.tr(texts::ticketEmptyHint));
        empty_->setVisible(ticket.isEmpty());
        scroll_->setVisible(!ticket.isEmpty());
        while (lines_->count() > 1) {
            QLayoutItem *item = lines_->takeAt(0);
            delete item->widget();
            delete item;
        }
        int i = 0;
        for (const TicketLine &line : ticket.lines) {
            auto *row = new QWidget;
            row->setObjectName(u"ticket-line"_s);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            QString name = line.name;
            if (line.variantLabel) name += u" · "_s + *line.variantLabel;
            auto *label =
                new AppText(line.isWeighed() ? name : u"%1 × %2"_s.arg(line.quantity).arg(name), TextRole::label);
            h->addWidget(label, 1);
            const std::int64_t price = line.priceOverrideMinor.value_or(line.unitPriceMinor) * line.quantity;
            auto *amount = new AppText(formatMoney(price, currency), TextRole::moneySmall);
            h->addWidget(amount);
            lines_->insertWidget(i++, row);
        }
        totalLabel_->setText(l10n.tr(texts::total));
        total_->setText(formatMoney(totals.totals.totalMinor, currency));
        charge_->setText(l10n.tr(texts::charge));
        charge_->setEnabled(!ticket.isEmpty());
    }

    ScreenContext context_;
    ScreenWatcher *screen_;
    AppText *title_;
    QScrollArea *scroll_;
    QVBoxLayout *lines_;
    AppText *empty_;
    AppText *totalLabel_;
    AppText *total_;
    AppButton *charge_;
};

}  // namespace

QWidget *makeTicketPanel(ScreenContext context, std::function<void()> onCharge, QWidget *parent) {
    return new TicketColumn(context, std::move(onCharge), parent);
}

QWidget *makeServicesGrid(ScreenContext context, QWidget *parent) {
    Q_UNUSED(context);
    auto *empty = new EmptyState(u"content_cut"_s, QString(), QString());
    empty->setParent(parent);
    empty->setObjectName(u"sell-services"_s);
    bindTexts(empty, [empty](const AppLocalizations &l10n) { empty->titleText()->setText(l10n.tr(texts::services)); });
    return empty;
}

void openParkedSales(QWidget *screen, ScreenContext context) {
    Q_UNUSED(screen);
    Q_UNUSED(context);
}

void openParkSheet(QWidget *screen, ScreenContext context) {
    Q_UNUSED(screen);
    Q_UNUSED(context);
}

void openTicketDiscount(QWidget *screen, ScreenContext context) {
    Q_UNUSED(screen);
    Q_UNUSED(context);
}

void openCustomerPicker(QWidget *screen, ScreenContext context) {
    Q_UNUSED(screen);
    Q_UNUSED(context);
}

void openProductForm(QWidget *screen, ScreenContext context, const CatalogProduct &product) {
    Q_UNUSED(screen);
    Q_UNUSED(context);
    Q_UNUSED(product);
}

void openCharge(QWidget *screen, ScreenContext context) {
    startAction(screen, [screen, context] { return goToCharge(screen, context); });
}

}  // namespace ovra
