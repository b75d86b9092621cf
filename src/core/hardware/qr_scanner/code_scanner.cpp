/*
 * Passes frames from the source to the preview and, when no read is in progress, to a worker
 * thread whose result comes back through decoding_ to onDecoded_(). Frames and results that arrive
 * while running_ is false are dropped. A failure from the source is kept in failure_ and blocks
 * every later start.
 */
#include "core/hardware/qr_scanner/code_scanner.h"

#include <QtConcurrent/QtConcurrentRun>

namespace ovra {

CodeScanner::CodeScanner(std::unique_ptr<FrameSource> source, CodeScannerOptions options, QObject *parent)
    : QObject(parent), source_(std::move(source)), options_(std::move(options)) {
    decoding_ = new QFutureWatcher<std::vector<DetectedCode>>(this);
    connect(decoding_, &QFutureWatcherBase::finished, this, [this] { onDecoded_(); });
    connect(source_.get(), &FrameSource::frameReady, this, [this](const QImage &frame) { onFrame_(frame); });
    connect(source_.get(), &FrameSource::failed, this, [this](ScannerFailure failure) {
        if (failure_) return;
        failure_ = failure;
        running_ = false;
        emit failed(failure);
    });
}

CodeScanner::~CodeScanner() {
    source_->stop();
    // A read still running only touches its own copy of the picture; wait for it so nothing outlives us.
    decoding_->disconnect(this);
    decoding_->waitForFinished();
}

void CodeScanner::start() {
    if (running_ || failure_) return;
    // Set before the source starts, because onFrame_() would drop a picture delivered during that
    // call.
    running_ = true;
    source_->start();
}

void CodeScanner::stop() {
    if (!running_) return;
    running_ = false;
    source_->stop();
}

bool CodeScanner::toggleTorch() {
    if (!source_->torchAvailable()) return torch_;
    torch_ = !torch_;
    source_->setTorch(torch_);
    return torch_;
}

void CodeScanner::onFrame_(const QImage &frame) {
    if (!running_) return;
    frame_ = frame;
    emit frameChanged();
    if (decoding_->isRunning()) return;
    // The kinds are copied along with the picture, so the worker reads no member of this object.
    decoding_->setFuture(
        QtConcurrent::run([frame, formats = options_.formats] { return decodeBarcodes(frame, formats); }));
}

void CodeScanner::onDecoded_() {
    if (!running_) return;
    const std::vector<DetectedCode> codes = decoding_->result();
    // A picture without codes leaves lastReported_ alone, so a code that leaves the view and
    // returns still counts as a duplicate until a different one is reported.
    if (codes.empty()) return;
    if (options_.suppressDuplicates) {
        if (lastReported_ && *lastReported_ == codes.front().rawValue) return;
        lastReported_ = codes.front().rawValue;
    }
    emit detected(codes);
}

}  // namespace ovra
