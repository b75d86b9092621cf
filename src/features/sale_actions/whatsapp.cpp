#include "features/sale_actions/whatsapp.h"

#include "core/config/app_config.h"
#include "core/state/auth_cells.h"
#include "core/state/session_context.h"
#include "features/sale_actions/sale_actions_texts.h"
#include "l10n/app_localizations.h"
#include "widgets/base/app_button.h"
#include "widgets/kit/phone_pad_field.h"
#include "widgets/overlay/app_sheet.h"
#include "widgets/overlay/run_action.h"

#include <QDesktopServices>

#include <stdexcept>

namespace ovra {
using namespace Qt::StringLiterals;
namespace texts = sale_actions_texts;

namespace {
// The messaging app did not take the link.
struct WhatsAppNotOpened : std::runtime_error {
    WhatsAppNotOpened() : std::runtime_error("WhatsApp could not be opened") {}
};
}  // namespace

QString whatsappNumber(const QString &phone) {
    QString digits;
    for (QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    return digits.size() == 10 ? u"1"_s + digits : digits;
}

QUrl whatsappLink(const QString &host, const QString &phone, const QString &message) {
    QString base = host.trimmed();
    if (base.isEmpty()) base = u"https://wa.me"_s;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    // Everything but the unreserved characters is escaped, so the text can never change the link's shape.
    const QByteArray text = QUrl::toPercentEncoding(message);
    return QUrl(base + u"/"_s + whatsappNumber(phone) + u"?text="_s + QString::fromLatin1(text), QUrl::StrictMode);
}

const Cell<std::function<bool(const QUrl &)>> messagingLauncherProvider{
    u"messagingLauncherProvider"_s, [](Ref &) -> std::function<bool(const QUrl &)> {
        return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    }};

QCoro::Task<std::optional<QString>> askPhoneNumber(QWidget *over, ScreenContext context) {
    auto build = [context]() -> QWidget * {
        const AppLocalizations *texts = &context.texts();
        auto *send = new AppButton(texts->tr(texts::sendReceipt), kFilledButton);
        // Enter sends, as the button does, once the number is whole.
        auto *pad = new PhonePadField(*texts, PhonePadOptions{.onEnter = [send] {
            if (send->isEnabled()) send->click();
        }});
        pad->setObjectName(u"phone-pad"_s);
        send->setObjectName(u"phone-send"_s);
        send->setEnabled(false);
        QObject::connect(pad, &PhonePadField::digitsChanged, send,
                         [send](const QString &digits) { send->setEnabled(digits.size() == 10); });
        QObject::connect(send, &QAbstractButton::clicked, pad, [pad] {
            if (pad->digits().size() == 10) closeSheet(pad, pad->digits());
        });
        return new AppSheet(AppSheetOptions{.icon = u"send"_s,
                                            .title = texts->tr(texts::sendByWhatsApp),
                                            .subtitle = texts->tr(texts::phoneSubtitle),
                                            .child = pad,
                                            .actions = {send},
                                            .maxHeightFactor = 0.96});
    };
    auto asking = showAppSheet<QString>(over, std::move(build));
    co_return co_await std::move(asking);
}

namespace {
// Opens the chat with the receipt's link for `number`; a link the messaging app does not take is an error toast.
QCoro::Task<> openReceiptChat(QWidget *screen, ScreenContext context, Sale sale, QString number) {
    const AppLocalizations &l10n = context.texts();
    const auto session = context.read(posContextProvider.notifier())->current();
    const QString business = session ? session->bootstrap.business.name : QString();
    const QString message = l10n.tr(texts::receiptMessage).arg(business, sale.receiptUrl.value_or(QString()));
    const QUrl link = whatsappLink(context.read(appConfigProvider).messagingUrl, number, message);
    const std::function<bool(const QUrl &)> launch = context.read(messagingLauncherProvider);
    auto opening = [launch, link]() -> QCoro::Task<> {
        if (!launch(link)) throw WhatsAppNotOpened{};
        co_return;
    };
    ActionOptions options{
        .describe = [](const std::exception_ptr &error, const AppLocalizations &words) -> std::optional<QString> {
            if (failureAs<WhatsAppNotOpened>(error)) return words.tr(texts::couldNotOpenWhatsApp);
            return std::nullopt;
        }};
    QCoro::Task<bool> running = runAction(screen, opening, std::move(options));
    co_await running;
}
}  // namespace

QCoro::Task<> sendReceiptByWhatsApp(QWidget *screen, ScreenContext context, Sale sale, std::optional<QString> phone) {
    const QString number = phone.value_or(QString()).trimmed();
    if (!number.isEmpty()) {
        QCoro::Task<> opening = openReceiptChat(screen, context, std::move(sale), number);
        co_await std::move(opening);
        co_return;
    }
    // The number is asked first; the chat opens only while the screen is still there.
    QCoro::Task<std::optional<QString>> asking = askPhoneNumber(screen, context);
    afterSheet(screen, std::move(asking),
               [screen, context, sale](const std::optional<QString> &typed) -> QCoro::Task<> {
                   if (!typed || typed->isEmpty()) co_return;
                   QCoro::Task<> opening = openReceiptChat(screen, context, sale, *typed);
                   co_await std::move(opening);
               });
}

}  // namespace ovra
