/*
 * Builds the transfers section of the shift page once, in the constructor, from totals that are
 * already computed. Each account becomes a row inside one card, followed by a line and the two
 * proof counts. Nothing is updated later, so new totals need a new block.
 */
#include "features/shift/transfers_block.h"

#include "core/money/money.h"
#include "core/theme/type_scale.h"
#include "features/shift/shift_rules.h"
#include "features/shift/shift_texts.h"
#include "features/shift/shift_views.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_icon.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/bank_views.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = shift_texts;

namespace {

// One line with icon, label and count. The count gets the row's key plus "-count" as its name, so
// the row and its number can be found separately.
QWidget *proofRow(const QString &icon, ColorRole iconColour, const QString &label, std::int64_t count,
                  const QString &key) {
    auto *row = new QWidget;
    row->setObjectName(key);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(Space::m);
    h->addWidget(new AppIcon(icon, 20, iconColour));
    h->addWidget(new AppText(label, PosType::text(TypeSize::label, 500), &AppColors::ink), 1);
    auto *n = new AppText(QString::number(count), PosType::money(TypeSize::body, 700), &AppColors::ink);
    n->setObjectName(key + u"-count"_s);
    h->addWidget(n);
    return row;
}

}  // namespace

TransfersBlock::TransfersBlock(const AppLocalizations &l10n, const TransferTotals &transfers, const QString &currency,
                               QWidget *parent)
    : QWidget(parent) {
    setObjectName(u"transfers-block"_s);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // All three parts must be empty. Two transfers without proof still show the block even if no
    // account is listed, because 0 + 2 is not 0.
    empty_ = transfers.withProof + transfers.withoutProof == 0 && transfers.byAccount.empty();
    if (empty_) {
        // The block stays in the page as a widget of height 0 and the constructor stops before
        // adding a heading. isEmpty() tells the page about this case.
        setFixedHeight(0);
        return;
    }
    v->addWidget(new SectionLabel(l10n.tr(texts::transfers)));
    auto *body = new QWidget;
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(0, 0, 0, 0);
    b->setSpacing(Space::m);
    int index = 0;
    for (const TransferAccountTotal &account : transfers.byAccount) {
        auto *row = new QWidget;
        // Rows are numbered in the order of byAccount, from transfer-account-0, so the names
        // follow the list and not the account.
        row->setObjectName(u"transfer-account-%1"_s.arg(index++));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(Space::m);
        h->addWidget(new BankLogo(account.bankName, 36));
        auto *lines = new QVBoxLayout;
        lines->setSpacing(Space::xxs);
        auto *label =
            new AppText(transferAccountLabel(l10n, account), PosType::text(TypeSize::label, 600), &AppColors::ink);
        label->setObjectName(u"transfer-account-label"_s);
        lines->addWidget(label);
        lines->addWidget(new AppText(l10n.tr(texts::transferCount, account.count), PosType::text(TypeSize::small, 500),
                                     &AppColors::muted));
        // The stretch gives the text column the spare width and pushes the total to the right
        // edge.
        h->addLayout(lines, 1);
        h->addWidget(new AppText(compactMoney(account.totalMinor, currency), PosType::money(TypeSize::body, 700),
                                 &AppColors::ink));
        b->addWidget(row);
    }
    b->addWidget(new Hairline);
    b->addWidget(proofRow(u"attach_file"_s, &AppColors::success, l10n.tr(texts::withProof), transfers.withProof,
                          u"transfers-with-proof"_s));
    // The warning colour appears only when at least one transfer lacks proof; at 0 the icon is
    // muted, though the row stays.
    b->addWidget(proofRow(u"warning"_s, transfers.withoutProof > 0 ? ColorRole(&AppColors::warning) : &AppColors::muted,
                          l10n.tr(texts::withoutProof), transfers.withoutProof, u"transfers-without-proof"_s));
    v->addWidget(new AppCard(body, Space::all(Space::l)));
}

}  // namespace ovra
