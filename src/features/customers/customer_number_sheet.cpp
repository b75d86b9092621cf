/*
 * Puts up a number pad in a sheet and waits for what the user chose. Each change of the pad's
 * digits passes through one refresh lambda, which sets the search button's label and whether it
 * can be pressed. Both buttons end the sheet through closeSheet, and the string they hand over
 * becomes the coroutine's result.
 */
#include "features/customers/customer_number_sheet.h"

#include "core/ui_rules/phone_keys.h"
#include "features/customers/customers_rules.h"
#include "features/customers/customers_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/phone_pad_field.h"
#include "widgets/overlay/app_sheet.h"

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = customers_texts;

namespace {
// Used twice, for the button's enabled state and again in its click handler, so the two cannot
// drift apart.
constexpr int kNumberSearchMinDigits = 3;
}  // namespace

QCoro::Task<std::optional<QString>> showCustomerNumberSearch(QWidget *over, ScreenContext context, QString current) {
    auto build = [context, current]() -> QWidget * {
        const AppLocalizations *l10n = &context.texts();
        auto *pad = new PhonePadField(*l10n, PhonePadOptions{.mode = PhonePadMode::taxId,
                                                             .hint = l10n->tr(texts::numberTitle),
                                                             .initial = digitsOnly(current)});
        pad->setObjectName(u"customers-number-pad"_s);
        auto *search = new AppButton(QString(), kFilledButton);
        search->setObjectName(u"customers-number-go"_s);
        auto *byName = new AppButton(l10n->tr(texts::searchByName), kTextButton);
        byName->setObjectName(u"customers-number-by-name"_s);
        auto refresh = [search, l10n](const QString &digits) {
            const bool enough = digits.size() >= kNumberSearchMinDigits;
            search->setText(enough ? l10n->tr(texts::searchNumber).arg(numberQueryText(digits))
                                   : l10n->tr(texts::searchByNumber));
            search->setEnabled(enough);
        };
        // The connection below reports later changes, so the starting digits need this direct
        // call; without it the button would open with no label. Starting from "12" it is disabled
        // with the general label, from "123" it is enabled and names the number.
        refresh(pad->digits());
        QObject::connect(pad, &PhonePadField::digitsChanged, search, refresh);
        QObject::connect(search, &QAbstractButton::clicked, pad, [pad] {
            if (pad->digits().size() >= kNumberSearchMinDigits) closeSheet(pad, pad->digits());
        });
        // An empty string is still an answer, distinct from the none of a dismissed sheet.
        QObject::connect(byName, &QAbstractButton::clicked, pad, [pad] { closeSheet(pad, QString()); });
        return new AppSheet(AppSheetOptions{.icon = u"dialpad"_s,
                                            .title = l10n->tr(texts::numberTitle),
                                            .child = pad,
                                            .actions = {search, byName},
                                            .maxHeightFactor = 0.98,
                                            .compactHeader = true});
    };
    auto asking = showAppSheet<QString>(over, std::move(build));
    co_return co_await std::move(asking);
}

}  // namespace ovra
