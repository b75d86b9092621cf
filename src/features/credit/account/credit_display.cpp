/*
 * Turns payment methods and credit account rows into what the credit views draw. The pill
 * functions read a row into CreditPillSpec values, and CreditPills draws such specs as status
 * pills. A spec carries no colour: its key ties the two halves together, since setPills picks the
 * tone from it. ReceiptPaperLite stands apart and wraps one child in a flat card.
 */
#include "features/credit/account/credit_display.h"

#include "core/theme/app_theme.h"
#include "core/theme/spacing.h"
#include "features/credit/account/credit_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"

#include <QBoxLayout>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = credit_texts;

namespace {
constexpr int kPaperLiteInset = 18;        // between the flat card's border and what it holds
constexpr double kPaperLiteRadius = 14;    // the kit card's corner
constexpr int kCreditPillGap = Space::xs;  // pills sit close together
}  // namespace

QString creditMethodLabel(const AppLocalizations &l10n, CreditPayMethod method) {
    switch (method) {
        case CreditPayMethod::cash:
            return l10n.tr(texts::cash);
        case CreditPayMethod::card:
            return l10n.tr(texts::card);
        case CreditPayMethod::transfer:
            return l10n.tr(texts::transfer);
        case CreditPayMethod::ovraPay:
            return l10n.tr(texts::ovraPay);
        case CreditPayMethod::returned:
            return l10n.tr(texts::returned);
    }
    // Reached for a value outside the enumerators, such as one cast from a number. Leaving out a
    // default case lets compilers warn when a new method is not handled.
    return l10n.tr(texts::cash);
}

QString creditMethodIcon(CreditPayMethod method) {
    switch (method) {
        case CreditPayMethod::cash:
            return u"payments"_s;
        case CreditPayMethod::card:
            return u"credit_card"_s;
        case CreditPayMethod::transfer:
            return u"account_balance"_s;
        case CreditPayMethod::ovraPay:
            return u"qr_code_2"_s;
        case CreditPayMethod::returned:
            return u"undo"_s;
    }
    // The same fallback as in creditMethodLabel, so label and icon still agree.
    return u"payments"_s;
}

CreditPillSpec creditOverduePill(const CreditAccountRow &row, const AppLocalizations &l10n) {
    return {u"overdue"_s, l10n.tr(texts::overduePill).arg(row.oldestOverdueDays), u"schedule"_s};
}

std::vector<CreditPillSpec> creditStatePills(const CreditAccountRow &row, const AppLocalizations &l10n) {
    std::vector<CreditPillSpec> pills;
    // creditOverduePill does not look at the amount, so the check is made here.
    if (row.overdueMinor > 0) pills.push_back(creditOverduePill(row, l10n));
    if (row.blocked) pills.push_back({u"blocked"_s, l10n.tr(texts::blockedPill), u"lock"_s});
    return pills;
}

ReceiptPaperLite::ReceiptPaperLite(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *card = new AppCard(
        child, QMargins(kPaperLiteInset, kPaperLiteInset, kPaperLiteInset, kPaperLiteInset),
        AppCardOptions{
            .radius = kPaperLiteRadius, .color = &AppColors::surfaceRaised, .borderColor = &AppColors::line});
    setLayout(col(Space::none, {card}));
}

CreditPills::CreditPills(QWidget *parent) : QWidget(parent) {
    setObjectName(u"credit-pills"_s);
    setLayout(row(kCreditPillGap, {}));
}

void CreditPills::setPills(const std::vector<CreditPillSpec> &pills) {
    // An empty first list equals the initial shown_; without built_ that call would return before
    // the widget is hidden.
    if (built_ && pills == shown_) return;
    built_ = true;
    shown_ = pills;
    clearLayout(layout());
    auto *line = static_cast<QBoxLayout *>(layout());
    for (const CreditPillSpec &spec : pills) {
        // Keys other than these two, "near-limit" among them, get the warning tone.
        const StatusTone tone = spec.key == u"overdue"_s   ? StatusTone::danger
                                : spec.key == u"blocked"_s ? StatusTone::neutral
                                                           : StatusTone::warning;
        auto *pill = new StatusPill(spec.label, tone, spec.icon);
        pill->setObjectName(u"credit-pill-"_s + spec.key);
        line->addWidget(pill);
    }
    // Takes the spare width so the pills stay together at the start; it has to be added again
    // after each clearing.
    line->addStretch(1);
    // A hidden widget takes no room in its parent's layout, so an account without pills leaves no
    // gap.
    setVisible(!pills.empty());
}

}  // namespace ovra
