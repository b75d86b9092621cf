#pragma once

// A decoded picture made into a JPEG for upload: scaled down so neither side passes a limit (never up), any
// transparency flattened onto white. Safe on a worker thread.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace ovra {

// `image` scaled smoothly to fit `maxSide` by `maxSide` when larger, drawn onto white and encoded as a JPEG at
// `quality`; none when the encoder fails.
[[nodiscard]] std::optional<QByteArray> encodeFlatJpeg(const QImage &image, int maxSide, int quality);

}  // namespace ovra
