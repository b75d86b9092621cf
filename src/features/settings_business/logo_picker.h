#pragma once

// Choosing the business logo: the system's picker on the photo library (the desktop has no camera capture through
// it), the chosen file read off the UI thread and bounded, then shrunk to a small JPEG on a worker thread.

#include "core/state/cells/cells.h"
#include "widgets/navigation/file_choice.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

class QWidget;

namespace ovra {

// Why a chosen logo cannot be used.
class LogoImageError final : public std::exception {
public:
    enum class Kind { notAnImage, tooBig };
    explicit LogoImageError(Kind kind) : kind_(kind) {}
    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const char *what() const noexcept override;

private:
    Kind kind_;
};

// The longest side of an uploaded logo, its JPEG quality, and the largest file that is read at all.
inline constexpr int kLogoMaxSide = 512;
inline constexpr int kLogoJpegQuality = 90;
inline constexpr qsizetype kLogoMaxFileBytes = 20 * 1024 * 1024;

// Decodes the picture (turned upright by its orientation tag), scales it down so that neither side passes 512 px
// (never up), flattens transparency onto white and encodes a JPEG at quality 90. A very large picture is decoded
// at the reduced size where its format allows. Throws LogoImageError(notAnImage) for bytes that are no picture.
[[nodiscard]] QByteArray resizeLogoToJpeg(const QByteArray &bytes);
// The same on a short-lived worker thread.
QCoro::Task<QByteArray> resizeLogoOffThread(QByteArray bytes);

// Opens the picker over `over` on the source; none when cancelled, else the shrunk JPEG. Throws LogoImageError.
using BusinessLogoPicker = std::function<QCoro::Task<std::optional<QByteArray>>(QWidget *over, PhotoSource source)>;
extern const Cell<BusinessLogoPicker> businessLogoPickerProvider;

// Whether the picker can take a photo with a camera here: never on the desktop.
[[nodiscard]] bool logoCameraAvailable();

}  // namespace ovra
