#include "core/state/sales/qr_charge.h"

#include "core/api/api_client.h"
#include "core/data/pos_repository.h"
#include "core/models/json.h"
#include "core/state/checkout/keyed_write.h"
#include "core/state/providers.h"

namespace ovra {

QrPaymentStatus readQrPaymentStatus(const Json &saleJson) {
    const Json *status = saleJson.is_object() && saleJson.contains("status") ? &saleJson["status"] : nullptr;
    const QString text = status && status->is_string() ? QString::fromStdString(status->get<std::string>()) : QString();
    // A status of the wrong kind is one more status this register does not know: the wait goes on.
    Json readable = saleJson;
    if (status && !status->is_string() && readable.is_object()) readable.erase("status");
    QrPaymentStatus out{.sale = Sale::fromJson(readable)};
    out.completed = text == QLatin1String("completed");
    out.closed = text == QLatin1String("cancelled") || text == QLatin1String("voided");
    return out;
}

QCoro::Task<QrPaymentStatus> QrChargeService::status(QString saleId) {
    const auto client = ref_->read(apiClientProvider);
    const Json data = co_await client->getMap(QStringLiteral("/pos/sales/") + pathId(saleId));
    co_return readQrPaymentStatus(data);
}

QCoro::Task<Sale> QrChargeService::cancel(QString saleId) {
    const auto repository = ref_->read(repositoryProvider);
    // A charge is cancelled once: the key follows from the sale, so every press is the same cancel, asked again at
    // once when its answer is lost.
    KeyedWrite<Sale> write({}, QStringLiteral("cancel-payment-") + saleId);
    KeyedWrite<Sale>::Write cancelling = [repository, saleId](QString key) {
        return repository->cancelPayment(saleId, std::move(key));
    };
    QCoro::Task<WriteOutcome<Sale>> sending = write.send(Json{{"sale_id", saleId.toStdString()}}, cancelling);
    const WriteOutcome<Sale> outcome = co_await std::move(sending);
    std::optional<Sale> cancelled = recordOrThrow(outcome);
    if (!cancelled) cancelled = co_await repository->getSale(saleId);
    co_return std::move(*cancelled);
}

const Cell<std::shared_ptr<QrChargeService>> qrChargeServiceProvider{
    QStringLiteral("qrChargeServiceProvider"), [](Ref &ref) { return std::make_shared<QrChargeService>(ref); }};

}  // namespace ovra
