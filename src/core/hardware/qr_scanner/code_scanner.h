#pragma once

// The camera scanner's controller: it runs a frame source, keeps the latest picture for the preview, reads
// codes of the asked kinds from the pictures (off the UI thread, one picture at a time; pictures that arrive
// meanwhile are shown but not read), and reports each detection. With duplicates suppressed, a detection
// whose first code equals the last one reported is dropped.

#include "core/hardware/qr_scanner/barcode_decoder.h"
#include "core/hardware/qr_scanner/frame_source.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace ovra {

struct CodeScannerOptions {
    std::vector<BarcodeKind> formats{BarcodeKind::qrCode};
    bool suppressDuplicates = true;
};

class CodeScanner final : public QObject {
    Q_OBJECT
public:
    CodeScanner(std::unique_ptr<FrameSource> source, CodeScannerOptions options, QObject *parent = nullptr);
    ~CodeScanner() override;

    void start();
    void stop();
    // Flips the torch when the camera has one; gives whether it is on afterwards.
    bool toggleTorch();
    [[nodiscard]] bool torchOn() const { return torch_; }
    [[nodiscard]] bool running() const { return running_; }
    [[nodiscard]] const QImage &lastFrame() const { return frame_; }
    [[nodiscard]] const std::optional<ScannerFailure> &failure() const { return failure_; }
    [[nodiscard]] FrameSource &source() const { return *source_; }

signals:
    void frameChanged();
    void detected(const std::vector<ovra::DetectedCode> &codes);
    void failed(ovra::ScannerFailure failure);

private:
    void onFrame_(const QImage &frame);
    void onDecoded_();

    std::unique_ptr<FrameSource> source_;
    CodeScannerOptions options_;
    QImage frame_;
    bool running_ = false;
    bool torch_ = false;
    std::optional<ScannerFailure> failure_;
    std::optional<QString> lastReported_;
    QFutureWatcher<std::vector<DetectedCode>> *decoding_;
};

}  // namespace ovra
