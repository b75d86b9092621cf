/*
 * Builds the tappable card for one customer out of the name, the contact line, an optional credit
 * line and a loyalty pill. The two line functions produce plain text from the customer's data, and
 * makeCustomerTile lays that text out and picks the colours. Parts without data are left out
 * instead of leaving a gap.
 */
#include "features/customers_sheet/customer_tile.h"

#include "core/models/credit.h"
#include "core/money/money.h"
#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/customers_sheet/customer_sheet_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/cards/cards.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ovra {

QString customerContactLine(const PosCustomer &customer) {
    QStringList parts;
    // Absent and empty values are both skipped, so the separator appears only between two real
    // parts.
    if (customer.phone && !customer.phone->isEmpty()) parts << *customer.phone;
    if (customer.taxId && !customer.taxId->isEmpty()) parts << *customer.taxId;
    return parts.join(QStringLiteral(" · "));
}

QString customerCreditLine(const PosCustomer &customer, const AppLocalizations &l10n, const QString &currency) {
    if (!customer.credit) return l10n.tr(customer_sheet_texts::noCreditAccount);
    // A blocked account sells nothing on credit, whatever room its limit leaves: the card says so before the charge.
    if (customer.credit->blocked)
        return l10n.tr(customer_sheet_texts::owesBlocked).arg(formatMoney(customer.credit->balanceMinor, currency));
    // Both amounts go in with one arg call, which fills %1 and %2 in a single pass, so inserted
    // text is not searched for placeholders.
    return l10n.tr(customer_sheet_texts::owesAvailable)
        .arg(formatMoney(customer.credit->balanceMinor, currency),
             formatMoney(customer.credit->availableMinor, currency));
}

QWidget *makeCustomerTile(const PosCustomer &customer, const AppLocalizations &l10n, CustomerTileOptions options) {
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::m);
    auto *icon = new IconBox(QStringLiteral("person"), 40);
    icon->setFixedSize(40, 40);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    texts->addWidget(new AppText(customer.name, TextRole::itemTitle));
    const QString contact = customerContactLine(customer);
    if (!contact.isEmpty()) {
        auto *line = new AppText(contact, TextRole::small);
        line->setObjectName(QStringLiteral("customer-contact"));
        texts->addWidget(line);
    }
    if (options.showCredit) {
        const bool blocked = customer.credit && customer.credit->blocked;
        const bool overdue = customer.credit && customer.credit->overdueMinor > 0;
        // Blocked outranks overdue: a blocked account that is also overdue shows in the danger
        // colour, not the warning one. A customer without a credit account gets the muted tone.
        const ColorRole tone = blocked ? &AppColors::danger : overdue ? &AppColors::warning : &AppColors::muted;
        auto *creditRow = new QHBoxLayout;
        creditRow->setSpacing(Space::xs);
        creditRow->addWidget(new AppIcon(blocked ? QStringLiteral("block") : QStringLiteral("menu_book"), 14, tone));
        auto *credit = new AppText(customerCreditLine(customer, l10n, options.currency),
                                   PosType::text(TypeSize::small, 600), tone);
        credit->setObjectName(QStringLiteral("customer-credit"));
        creditRow->addWidget(credit, 1);
        texts->addLayout(creditRow);
    }
    row->addLayout(texts, 1);
    // Depends on the loyalty record being there, not on its balance, so a balance of 0 still shows
    // "0 pts".
    if (customer.loyalty) {
        auto *pill = new StatusPill(l10n.tr(customer_sheet_texts::points).arg(customer.loyalty->balance),
                                    StatusTone::accent, QStringLiteral("card_giftcard"));
        row->addWidget(pill, 0, Qt::AlignVCenter);
    }
    auto *card = new AppCard(inner, Space::all(Space::m), AppCardOptions{.onTap = options.onTap, .radius = 14});
    card->setObjectName(QStringLiteral("customer-") + customer.id);
    return card;
}

}  // namespace ovra
