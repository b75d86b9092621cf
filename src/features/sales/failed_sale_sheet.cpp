#include "features/sales/failed_sale_sheet.h"

#include "core/api/api_error.h"
#include "core/state/session_context.h"
#include "core/theme/spacing.h"
#include "features/sales/sales_flow.h"
#include "features/sales/sales_texts.h"
#include "widgets/base/app_button.h"
#include "widgets/base/app_text.h"
#include "widgets/base/text_paint.h"
#include "widgets/cards/pos_text_field.h"
#include "widgets/navigation/screen_watcher.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QBoxLayout>

namespace ovra {

using namespace Qt::StringLiterals;
namespace texts = sales_texts;

FailedSaleBody::FailedSaleBody(ScreenContext context, SaleRow row, QWidget *parent)
    : QWidget(parent), context_(context), row_(std::move(row)), flow_(context.openFlow(failedSaleFlowProvider)) {
    setObjectName(u"failed-sale-sheet"_s);
    const AppLocalizations &l10n = context_.texts();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(Space::hv(Space::xxl, Space::m));
    v->setSpacing(Space::m);
    note_ = new AppText(QString(), TextRole::body);
    note_->setObjectName(u"failed-sale-note"_s);
    note_->setMaxLines(0);
    // The sheet sizes itself before the note is laid out at its final width: keep two lines' room for it.
    note_->setMinimumHeight(static_cast<int>(2 * lineHeight(textRoleStyle(TextRole::body))) + 1);
    v->addWidget(note_);
    reason_ = new PosTextField(PosTextFieldOptions{.label = l10n.tr(texts::discardReason),
                                                   .onChanged =
                                                       [this](const QString &text) {
                                                           flow_.notifier()->setReason(text);
                                                           screen_->renderNow();
                                                       },
                                                   .onSubmitted = [this](const QString &) { discardPressed_(); }});
    reason_->setObjectName(u"failed-sale-reason"_s);
    v->addWidget(reason_);
    retryButton_ = new AppButton(u"refresh"_s, l10n.tr(texts::retry), kFilledButton);
    retryButton_->setObjectName(u"failed-sale-retry"_s);
    connect(retryButton_, &QAbstractButton::clicked, this, [this] { retryPressed_(); });
    startDiscard_ = new AppButton(l10n.tr(texts::discardSale), kTextButton.withForeground(&AppColors::danger));
    startDiscard_->setObjectName(u"failed-sale-start-discard"_s);
    startDiscard_->setExpand(true);
    connect(startDiscard_, &QAbstractButton::clicked, this, [this] {
        flow_.notifier()->setDiscardMode(true);
        screen_->renderNow();
        reason_->lineEdit()->setFocus();
    });
    discardButton_ = new AppButton(u"delete"_s, l10n.tr(texts::discardSale), kDangerFilledButton);
    discardButton_->setObjectName(u"failed-sale-discard"_s);
    connect(discardButton_, &QAbstractButton::clicked, this, [this] { discardPressed_(); });
    screen_ = new ScreenWatcher(this, context_, [this] { render_(); });
    screen_->watch(flow_.cell());
    screen_->watch(posContextProvider);
    screen_->start();
}

QList<QWidget *> FailedSaleBody::actions() const {
    return {retryButton_, startDiscard_, discardButton_};
}

void FailedSaleBody::render_() {
    const AppLocalizations &l10n = context_.texts();
    const FailedSaleState state = flow_.state();
    const bool canDecide = canDo(context_.read(posContextProvider), u"pos.void"_s);
    note_->setText(l10n.tr(canDecide ? texts::canDecide : texts::supervisorMust));
    note_->setVisible(!state.discardMode);
    reason_->setVisible(state.discardMode && canDecide);
    retryButton_->setVisible(!state.discardMode && canDecide);
    startDiscard_->setVisible(!state.discardMode && canDecide);
    discardButton_->setVisible(state.discardMode && canDecide);
    retryButton_->setEnabled(!state.busy);
    startDiscard_->setEnabled(!state.busy);
    discardButton_->setEnabled(!state.busy && !state.reason.trimmed().isEmpty());
}

void FailedSaleBody::retryPressed_() {
    auto flow = flow_.notifier();
    if (flow->state().busy) return;
    const QString id = row_.id;
    startAction(this, [flow, id] { return flow->retry(id); },
                {.busy = [flow](bool on) { flow->setBusy(on); },
                 .busyButton = retryButton_,
                 .onSuccess = [this] { closeSheet(this, true); }});
}

void FailedSaleBody::discardPressed_() {
    auto flow = flow_.notifier();
    if (!flow->canDiscard()) return;
    const QString id = row_.id;
    startAction(this, [flow, id] { return flow->discard(id); },
                {.busy = [flow](bool on) { flow->setBusy(on); },
                 .busyButton = discardButton_,
                 .onSuccess = [this] { closeSheet(this, true); }});
}

QCoro::Task<> showFailedSaleSheet(QWidget *over, ScreenContext context, SaleRow row) {
    const AppLocalizations &l10n = context.texts();
    // The refusal as the server's table says it; a code it does not know reads as the general sentence.
    const ApiException refusal(row.syncError.value_or(u"UNKNOWN"_s), QString(), 422);
    const QString why = describeError(refusal, l10n);
    const QString title = l10n.tr(texts::couldNotRegister);
    auto build = [context, row, why, title]() -> QWidget * {
        auto *body = new FailedSaleBody(context, row);
        return new AppSheet({.icon = u"error"_s,
                             .title = title,
                             .titleKey = u"failed-sale-title"_s,
                             .subtitle = why,
                             .child = body,
                             .actions = body->actions(),
                             .iconColor = &AppColors::danger,
                             .iconBackground = &AppColors::dangerSoft});
    };
    QCoro::Task<std::optional<bool>> sheet = showAppSheet<bool>(over, std::move(build));
    (void)co_await std::move(sheet);
}

}  // namespace ovra
