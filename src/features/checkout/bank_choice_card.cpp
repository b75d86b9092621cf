/*
 * Builds one selectable card for a bank account from shared widgets: a row with the logo, the name
 * over the masked digits and a radio mark, wrapped in a tinted card. `selected` is read once, to
 * pick the icon and the colours, so the card does not follow a later change of the choice.
 */
#include "features/checkout/bank_choice_card.h"

#include "core/theme/spacing.h"
#include "core/theme/type_scale.h"
#include "features/checkout/checkout_texts.h"
#include "widgets/base/app_icon.h"
#include "widgets/base/app_text.h"
#include "widgets/base/layout_tools.h"
#include "widgets/cards/cards.h"
#include "widgets/kit/bank_views.h"

namespace ovra {
using namespace Qt::StringLiterals;

namespace {
constexpr int kChoiceLogo = 40;
constexpr int kChoiceMark = 22;      // the radio mark at the card's end
constexpr int kChoiceCardMin = 168;  // a bank's name and the last four digits
constexpr int kChoiceCardMax = 280;
}  // namespace

QWidget *makeBankChoiceCard(const AppLocalizations &l10n, const BankAccount &account, bool selected,
                            std::function<void()> onTap) {
    // The stored name for "other bank" is a fixed key, so it is swapped for the translated label;
    // other names show as stored. The logo still gets the stored name.
    const QString name =
        account.bankName == QLatin1String(kOtherBankName) ? l10n.tr(checkout_texts::otherBank) : account.bankName;
    auto *nameText = new AppText(name, PosType::text(TypeSize::label, 600));
    nameText->setMaxLines(1);
    auto *digits =
        new AppText(u"···"_s + last4Of(account.accountNumber), PosType::money(TypeSize::small, 500), &AppColors::muted);
    auto *inner = rowWidget(
        Space::s, {new BankLogo(account.bankName, kChoiceLogo), grow(colWidget(Space::xxs, {nameText, digits})),
                   new AppIcon(selected ? u"check_circle"_s : u"radio_button_unchecked"_s, kChoiceMark,
                               selected ? ColorRole(&AppColors::accent) : ColorRole(&AppColors::muted))});
    // Must be read before `onTap` is moved into the card's options: a moved-from std::function has
    // no dependable state to test.
    const bool tappable = static_cast<bool>(onTap);
    auto *card = new AppCard(
        inner, Space::hv(Space::m, Space::s),
        AppCardOptions{.onTap = std::move(onTap),
                       .color = selected ? ColorRole(&AppColors::accentSoft) : ColorRole(&AppColors::paper),
                       .borderColor = selected ? ColorRole(&AppColors::accent) : ColorRole(&AppColors::line)});
    card->setObjectName(u"bank-choice-"_s + account.id);
    card->setMinimumWidth(kChoiceCardMin);
    card->setMaximumWidth(kChoiceCardMax);
    card->setAccessibleName(name + u" ···"_s + last4Of(account.accountNumber));
    if (tappable) card->setCursor(Qt::PointingHandCursor);
    return card;
}

}  // namespace ovra
