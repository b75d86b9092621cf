#pragma once

// The business logo on receipts: fetched from its address (HTTP, or "file://" for a logo kept on this device),
// turned upright, flattened onto white, shrunk to the paper (at most 140 x 120 pixels on 58 mm paper, 200 x 120
// on 80 mm), turned to grey, given more contrast and cut to pure black and white. The last prepared logo is kept,
// so consecutive receipts do not fetch it again. No failure leaves here: a logo that cannot be had prints none.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace ovra {

// The whole fetch (connection included) may take this long; after that the receipt prints without the logo.
inline constexpr std::chrono::milliseconds kLogoFetchTimeout{6000};

// The bytes at `address`, or none for a missing file, a network failure, a time-out, an error status or an empty
// answer. A plain GET with none of the API's headers, through `network` when given; `timeout` bounds all of it.
[[nodiscard]] QCoro::Task<std::optional<QByteArray>> fetchLogoBytes(
    QString address, QNetworkAccessManager *network = nullptr, std::chrono::milliseconds timeout = kLogoFetchTimeout);

// The logo ready to print (every pixel pure black or pure white), or none when the bytes are not an image.
[[nodiscard]] std::optional<QImage> prepareReceiptLogo(const QByteArray &bytes, int paperMm);

class ReceiptLogoCache final {
public:
    using Fetch = std::function<QCoro::Task<std::optional<QByteArray>>(QString address)>;

    // Fetches with fetchLogoBytes unless given another way.
    explicit ReceiptLogoCache(Fetch fetch = {});

    // The prepared logo for the address and paper width; from the slot when both match it, else fetched and
    // prepared (a success takes the slot). None for no address and for any failure.
    QCoro::Task<std::optional<QImage>> load(std::optional<QString> address, int paperMm);

private:
    struct Slot {
        QString address;
        int paperMm = 0;
        QImage image;
    };
    Fetch fetch_;
    std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

}  // namespace ovra
