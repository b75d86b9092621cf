/*
 * Opens the kit's bottom sheets for an amount, a range of days and a single day, each as a
 * coroutine that ends with the user's answer or with none. Each function hands showAppSheet() a
 * builder that creates the body and wraps it in an AppSheet; the body's signal or the "Done"
 * button then calls closeSheet() with the value, which the awaiting caller receives.
 * openAmountPadOnTap() ties the amount sheet to a field and guards against the field going away
 * while the sheet is open.
 */
#include "widgets/kit/kit_sheets.h"
#include "widgets/kit/kit_texts.h"

#include "core/async/detach.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/range_calendar.h"
#include "widgets/overlay/app_sheet.h"

#include <QPointer>

namespace ovra {

namespace {

// The same height limit goes to all three sheets as their maxHeightFactor.
constexpr double kTallSheet = 0.94;

}  // namespace

QCoro::Task<std::optional<QString>> showAmountPadSheet(QWidget *over, ScreenContext context, AmountPadRequest request) {
    // The builder keeps its own copies of the request and context, so it does not depend on this
    // function's parameters staying in place.
    auto build = [request, context]() -> QWidget * {
        const AppLocalizations &l10n = context.texts();
        auto *body = new AmountPadSheetBody(request.initialText, request.maxDecimals, request.suffix);
        auto *done = new AppButton(l10n.tr(kit_texts::done), kFilledButton);
        auto *sheet = new AppSheet({.icon = QStringLiteral("dialpad"),
                                    .title = request.title,
                                    .child = body,
                                    .actions = {done},
                                    .maxHeightFactor = kTallSheet});
        // The text is read at the click, not when the sheet is built. With body as the context
        // object, the connection ends when the body does.
        QObject::connect(done, &QAbstractButton::clicked, body, [body] { closeSheet(body, body->typed()); });
        // Goes through the button's click() instead of closing the sheet itself, so both ways of
        // confirming share one path.
        body->keypad()->takeKeyboard([done] { done->click(); });  // Enter does what "Done" does
        return sheet;
    };
    QCoro::Task<std::optional<QString>> sheet = showAppSheet<QString>(over, std::move(build));
    co_return co_await std::move(sheet);
}

void openAmountPadOnTap(AmountPadField *field, ScreenContext context) {
    QObject::connect(field, &AmountPadField::sheetRequested, field, [field, context](const AmountPadRequest &request) {
        detach(
            [](QPointer<AmountPadField> self, ScreenContext where, AmountPadRequest req) -> QCoro::Task<> {
                // The field, context and request come in as parameters, not captures: parameters
                // are copied into the coroutine's frame, while the captures of this temporary
                // lambda would be gone once the coroutine is suspended.
                QCoro::Task<std::optional<QString>> sheet = showAmountPadSheet(self, where, std::move(req));
                const auto result = co_await std::move(sheet);
                // The QPointer turns null when the field is deleted during the wait, so it has to
                // be checked after co_await and before the field is used.
                if (!self) co_return;  // the form closed meanwhile
                // The optional is passed on as it came, also when it is empty because the sheet
                // was dismissed.
                self->applySheetResult(result);
            }(field, context, request),
            QStringLiteral("amount pad sheet"));
    });
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> showRangeCalendar(QWidget *over, ScreenContext context,
                                                                      RangeCalendarRequest request) {
    using Range = std::pair<QDate, QDate>;
    auto build = [context, request]() -> QWidget * {
        const AppLocalizations &l10n = context.texts();
        auto *body = new RangeCalendarSheetBody(l10n, request.from, request.to, request.today);
        QAbstractButton *apply = body->applyButton();
        // The body creates its own apply button, but the sheet shows it among its actions; it is
        // taken out of the body first and then handed over.
        apply->setParent(nullptr);
        auto *sheet = new AppSheet({.icon = QStringLiteral("calendar_month"),
                                    .title = l10n.tr(kit_texts::pickDates),
                                    .subtitle = l10n.tr(kit_texts::pickDatesHint),
                                    .child = body,
                                    .actions = {apply},
                                    .maxHeightFactor = kTallSheet});
        // The sheet closes on the body's applied signal, not on the button's click, so the days
        // come from the body that chose them.
        QObject::connect(body, &RangeCalendarSheetBody::applied, body, [body](QDate first, QDate last) {
            // The pair is spelled as Range, the type the sheet is awaited with below.
            closeSheet(body, Range{first, last});
        });
        return sheet;
    };
    QCoro::Task<std::optional<Range>> sheet = showAppSheet<Range>(over, std::move(build));
    co_return co_await std::move(sheet);
}

QCoro::Task<std::optional<QDate>> showDayCalendar(QWidget *over, ScreenContext context, DayCalendarRequest request) {
    auto build = [context, request]() -> QWidget * {
        const AppLocalizations &l10n = context.texts();
        auto *body =
            new DayCalendarSheetBody(l10n, request.applyLabel, request.emptyLabel, request.initial, request.today);
        QAbstractButton *apply = body->applyButton();
        // Moved out of the body for the sheet's action row, as in the range sheet.
        apply->setParent(nullptr);
        auto *sheet = new AppSheet({.icon = QStringLiteral("event"),
                                    .title = request.title,
                                    .subtitle = request.subtitle,
                                    .child = body,
                                    .actions = {apply},
                                    .maxHeightFactor = kTallSheet});
        QObject::connect(body, &DayCalendarSheetBody::applied, body, [body](QDate day) { closeSheet(body, day); });
        return sheet;
    };
    QCoro::Task<std::optional<QDate>> sheet = showAppSheet<QDate>(over, std::move(build));
    co_return co_await std::move(sheet);
}

}  // namespace ovra
