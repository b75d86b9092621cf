#pragma once

// The keyboard-wedge scanner's ear: an application-wide key filter that feeds every key press to a
// HidScanDetector and hands each recognised code to its callback. It never swallows a key: the focused field and
// every other handler still get it. While a text field other than the allowed one (the sell search field) or a
// screen that reads its own typing has the keyboard, nothing is recognised, nor from keys that a keypad which
// took the keyboard uses.
//
//   auto *scanner = new HidScannerListener({.onScan = [this](const QString &code) { ... },
//                                           .allowedFocus = [this] { return searchField(); },
//                                           .clock = &context.clock()}, this);

#include "core/async/clock.h"
#include "core/hardware/scanner/hid_scan_detector.h"

#include <QObject>

#include <functional>

class QWidget;

namespace ovra {

struct HidScannerOptions {
    std::function<void(const QString &code)> onScan{};
    // The one text field whose focus does not stop detection (none: every text field does).
    std::function<QObject *()> allowedFocus{};
    Clock *clock = nullptr;  // key times; required
    HidScanDetectorOptions detector{};
};

class HidScannerListener final : public QObject {
    Q_OBJECT
public:
    // Starts listening at once; stops when destroyed.
    explicit HidScannerListener(HidScannerOptions options, QObject *parent = nullptr);
    ~HidScannerListener() override;

    // Puts this filter in front of the application's other key filters again (the last installed runs first),
    // so the scan is recognised before another handler acts on the scanner's Enter.
    void takeKeysFirst();

    // Whether the keyboard is in a text field (or inside one) other than `allowed` or what lies inside it, or in a
    // widget marked as taking its own typing.
    [[nodiscard]] static bool inOtherTextField(const QWidget *focus, const QObject *allowed);

    [[nodiscard]] const HidScanDetector &detector() const { return detector_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HidScannerOptions options_;
    HidScanDetector detector_;
};

}  // namespace ovra
