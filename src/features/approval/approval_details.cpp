/*
 * Builds the sentence, action and amount a supervisor sees for one concrete case. The functions
 * keep no state: they format minor-unit amounts with formatMoney, fill a translated template and
 * return a finished ApprovalContext. Both discount functions share percentText for their
 * percentages. Only sale and creditOverLimit set totalMinor; elsewhere money appears, if at all,
 * inside the sentence.
 */
#include "features/approval/approval.h"

#include "core/money/money.h"
#include "core/money/pos_totals.h"
#include "features/approval/approval_texts.h"
#include "l10n/app_localizations.h"

#include <algorithm>
#include <cmath>

namespace ovra::ApprovalDetails {
namespace texts = approval_texts;

ApprovalContext sale(const AppLocalizations &l10n, ApprovalAction action, const QString &currencyCode,
                     const QString &code, std::optional<std::int64_t> totalMinor) {
    // Only a refund gets the return wording; any other action shares the general sentence and is
    // told apart by the action field.
    const QString detail = l10n.tr(action == ApprovalAction::refund ? texts::saleReturn : texts::sale).arg(code);
    return {.action = action, .detail = detail, .totalMinor = totalMinor, .currencyCode = currencyCode};
}

ApprovalContext price(const AppLocalizations &l10n, const QString &currencyCode, std::int64_t currentMinor,
                      const QString &itemName, std::optional<std::int64_t> newMinor) {
    const QString current = formatMoney(currentMinor, currencyCode);
    // Passing the texts to arg in one call fills the markers in a single pass, so a "%2" inside an
    // item name is not replaced by the price.
    const QString detail =
        !newMinor || *newMinor == currentMinor
            ? l10n.tr(texts::priceCurrent).arg(itemName, current)
            : l10n.tr(texts::priceFromTo).arg(itemName, current, formatMoney(*newMinor, currencyCode));
    return {.action = ApprovalAction::priceOverride, .detail = detail, .currencyCode = currencyCode};
}

ApprovalContext discount(const AppLocalizations &l10n, std::int64_t baseMinor, const QString &currencyCode,
                         const Discount &discount, const std::optional<QString> &subject) {
    // Built without a detail first, so the failure path below can return it as it stands.
    ApprovalContext context{.action = ApprovalAction::discount, .currencyCode = currencyCode};
    std::int64_t amount = 0;
    try {
        amount = discount.of(baseMinor);
    } catch (const std::exception &) {
        return context;  // a value out of range: the sheet says what kind of approval it is, no more
    }
    const QString money = formatMoney(amount, currencyCode);
    QString detail = discount.type == DiscountType::percent
                         ? l10n.tr(texts::percentOff).arg(percentText(discount.value), money)
                         : l10n.tr(texts::amountOff).arg(money);
    if (subject) detail = *subject + QStringLiteral(" · ") + detail;
    context.detail = detail;
    return context;
}

ApprovalContext discountTotal(const AppLocalizations &l10n, const QString &currencyCode, std::int64_t discountMinor,
                              std::int64_t grossMinor) {
    const QString money = formatMoney(discountMinor, currencyCode);
    // Without a positive gross there is nothing to divide by, so only the amount is named.
    // Otherwise 700 off 3500 gives 20, and 1 off 3 gives 33.3.
    const QString detail =
        grossMinor <= 0
            ? l10n.tr(texts::amountOff).arg(money)
            : l10n.tr(texts::percentOff).arg(percentText(double(discountMinor) * 100.0 / double(grossMinor)), money);
    return {.action = ApprovalAction::discount, .detail = detail, .currencyCode = currencyCode};
}

ApprovalContext creditOverLimit(const AppLocalizations &l10n, std::int64_t availableMinor, std::int64_t creditMinor,
                                const QString &currencyCode, bool overdue) {
    // The excess stays between 0 and the credit itself: credit 5000 with 2000 available gives
    // 3000, with 8000 available 0, and with -1000 available 5000 instead of 6000. The inner max
    // keeps the upper bound from falling below 0, which std::clamp requires.
    const std::int64_t excess =
        std::clamp<std::int64_t>(creditMinor - availableMinor, 0, std::max<std::int64_t>(creditMinor, 0));
    const QString detail =
        overdue ? l10n.tr(texts::overdue) : l10n.tr(texts::overBy).arg(formatMoney(excess, currencyCode));
    return {.action = ApprovalAction::creditOverLimit,
            .detail = detail,
            .totalMinor = creditMinor,
            .currencyCode = currencyCode};
}

ApprovalContext creditAccount(const AppLocalizations &l10n, const QString &customerName, const QString &currencyCode,
                              std::int64_t limitMinor) {
    return {.action = ApprovalAction::creditManage,
            .detail = l10n.tr(texts::accountLimit).arg(customerName, formatMoney(limitMinor, currencyCode)),
            .currencyCode = currencyCode};
}

ApprovalContext creditBlock(const AppLocalizations &l10n, bool block, const QString &customerName) {
    // No money is named here, so the currency code keeps its default.
    return {.action = ApprovalAction::creditManage,
            .detail = l10n.tr(block ? texts::block : texts::unblock).arg(customerName)};
}

QString percentText(double value) {
    const double tenths = std::round(value * 10.0);  // half away from zero
    const auto whole = static_cast<long long>(tenths);
    // Testing the rounded tenths drops a needless ".0": 9.96 becomes 100 tenths and reads "10",
    // while 12.5 becomes 125 and keeps its decimal.
    if (whole % 10 == 0) return QString::number(whole / 10);
    return QString::number(tenths / 10.0, 'f', 1);
}

}  // namespace ovra::ApprovalDetails
