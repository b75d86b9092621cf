/*
 * Asks one yes-or-no question in a sheet and turns the way it was closed into a bool. Each button
 * closes the sheet with its own answer, which showAppSheet hands back to the waiting coroutine as
 * an optional. The coroutine owns its copies of the context and the code, because it outlives the
 * call that started it.
 */
#include "features/scan/unknown_code_sheet.h"

#include "features/scan/scan_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/navigation/root_navigator.h"
#include "widgets/overlay/app_sheet.h"

#include <functional>

namespace ovra {

QWidget *buildUnknownCodeSheet(const AppLocalizations &l10n, const QString &code) {
    auto *create = new AppButton(l10n.tr(scan_texts::createProduct), kFilledButton);
    create->setObjectName(QStringLiteral("unknown-code-create"));
    auto *keep = new AppButton(l10n.tr(scan_texts::keepSelling), kTextButton);
    keep->setObjectName(QStringLiteral("unknown-code-keep-selling"));
    keep->setExpand(true);
    // The button is also the connection's context object, so the handler goes away with it and
    // cannot run on a deleted button.
    QObject::connect(create, &QAbstractButton::clicked, create, [create] { closeSheet(create, true); });
    QObject::connect(keep, &QAbstractButton::clicked, keep, [keep] { closeSheet(keep, false); });
    auto *sheet = new AppSheet(AppSheetOptions{.icon = QStringLiteral("qr_code_scanner"),
                                               .title = l10n.tr(scan_texts::unknownTitle).arg(code),
                                               .titleKey = QStringLiteral("unknown-code-title"),
                                               .subtitle = l10n.tr(scan_texts::unknownSubtitle),
                                               .actions = {create, keep},
                                               .maxHeightFactor = 0.84});
    sheet->setObjectName(QStringLiteral("unknown-code-sheet"));
    return sheet;
}

QCoro::Task<bool> showUnknownCodeSheet(QWidget *over, ScreenContext context, QString code) {
    if (!RootNavigator::of(over)) co_return false;  // not on a window: nowhere to ask
    std::function<QWidget *()> builder = [context, code] { return buildUnknownCodeSheet(context.texts(), code); };
    QCoro::Task<std::optional<bool>> asking = showAppSheet<bool>(over, std::move(builder));
    const std::optional<bool> answer = co_await std::move(asking);
    // An empty optional means the sheet closed without either button's answer, and it counts as
    // "Keep selling".
    co_return answer.value_or(false);
}

}  // namespace ovra
