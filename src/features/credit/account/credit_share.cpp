/*
 * Sends a credit customer a WhatsApp message by building a link and handing it to the messaging
 * launcher. The phone comes from the client or, when there is none, from a question on the screen;
 * the text comes from creditShareMessage. Both steps go through runAction, and a refused link
 * travels as an exception so that it can be put into words.
 */
#include "features/credit/account/credit_share.h"

#include "core/config/app_config.h"
#include "core/state/auth_cells.h"
#include "features/credit/account/credit_texts.h"
#include "features/sale_actions/whatsapp.h"
#include "l10n/app_localizations.h"
#include "widgets/overlay/run_action.h"

#include <functional>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = credit_texts;

namespace {
// Carries no data: its type alone lets the describe callback tell this failure from others.
struct CreditWhatsAppNotOpened final : std::exception {
    [[nodiscard]] const char *what() const noexcept override { return "WhatsApp did not open"; }
};
}  // namespace

QString creditShareMessage(const CreditAccount &account) {
    // A present but empty text counts as none and falls through to the next choice.
    if (account.whatsappText && !account.whatsappText->isEmpty()) return *account.whatsappText;
    if (account.statementUrl && !account.statementUrl->isEmpty()) return *account.statementUrl;
    return account.row.client.name;
}

QCoro::Task<> shareCreditWhatsApp(QWidget *screen, ScreenContext context, CreditAccount account) {
    // Trimmed first, so a phone of blanks alone also leads to the question.
    QString number = account.row.client.phone.value_or(QString()).trimmed();
    if (number.isEmpty()) {
        // The question through runAction: its answer is none once the screen is gone, so nothing opens over it.
        auto ask = [screen, context] { return askPhoneNumber(screen, context); };
        // The outer optional is empty when the action gave no answer, the inner one when the
        // question gave no number; both end the share quietly.
        QCoro::Task<std::optional<std::optional<QString>>> asking = runAction(screen, std::move(ask));
        const std::optional<std::optional<QString>> typed = co_await std::move(asking);
        if (!typed || !*typed || (*typed)->trimmed().isEmpty()) co_return;
        number = **typed;
    }
    const QUrl link = whatsappLink(context.read(appConfigProvider).messagingUrl, number, creditShareMessage(account));
    const std::function<bool(const QUrl &)> launch = context.read(messagingLauncherProvider);
    auto opening = [launch, link]() -> QCoro::Task<> {
        if (!launch(link)) throw CreditWhatsAppNotOpened{};
        co_return;
    };
    ActionOptions options{
        .describe = [](const std::exception_ptr &error, const AppLocalizations &words) -> std::optional<QString> {
            // Other failures return nullopt, leaving their wording to runAction.
            if (failureAs<CreditWhatsAppNotOpened>(error)) return words.tr(texts::couldNotOpenWhatsApp);
            return std::nullopt;
        }};
    QCoro::Task<bool> running = runAction(screen, opening, std::move(options));
    co_await running;
}

}  // namespace ovra
