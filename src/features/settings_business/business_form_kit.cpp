/*
 * Small helpers for the business settings forms: the edit permission, the link between an amount
 * field and its sheet, and text measured in grapheme clusters or trimmed to an optional.
 */
#include "features/settings_business/business_form_kit.h"

#include "widgets/base/app_button.h"
#include "widgets/kit/amount_keypad.h"
#include "widgets/kit/kit_sheets.h"
#include "widgets/overlay/run_action.h"

#include <QTextBoundaryFinder>

namespace ovra {

FormAccess formAccess(const std::optional<PosContext> &session, bool fromCache) {
    return FormAccess{.canEdit = session && session->can(QStringLiteral("pos.settings")), .offline = fromCache};
}

void wireAmountPad(QWidget *page, const ScreenContext &context, AmountPadField *field,
                   std::function<void(const QString &)> onChanged) {
    // The page is the connection's receiver, so the handler goes away with it; the context is
    // copied because the handler runs after this function has returned.
    QObject::connect(field, &AmountPadField::sheetRequested, page, [page, context, field](const AmountPadRequest &r) {
        // The answer goes to the field while it is there: a field made anew meanwhile takes no stale digits.
        afterSheet(field, showAmountPadSheet(page, context, r),
                   [field](const std::optional<QString> &typed) { field->applySheetResult(typed); });
    });
    QObject::connect(field, &AmountPadField::changed, page, [field, onChanged] { onChanged(field->text()); });
}

int graphemeCount(const QString &text) {
    // A letter followed by a combining accent is two QChars but one cluster, so it counts as 1.
    // Empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString graphemePrefix(const QString &text, int max) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype end = 0;
    while (count < max) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before max clusters, so it is returned whole. With max at 0 the loop is
        // skipped and the result is empty.
        if (next <= 0) return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

std::optional<QString> cleanText(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

}  // namespace ovra
