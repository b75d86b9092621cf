#pragma once

// "/settings/scanner": trying a barcode reader. While the page is shown it takes every scanned code over (the
// scan intercept), so nothing reaches the ticket, and shows the last code read and whether the local catalog
// knows it. When the page goes, scans reach the ticket again.

#include "features/settings/settings_scaffold.h"

#include <cstdint>
#include <optional>

namespace ovra {

class AppText;
class StatusPill;

class ScannerTestPage final : public SettingsFrame {
    Q_OBJECT
public:
    explicit ScannerTestPage(ScreenContext context, QWidget *parent = nullptr);
    ~ScannerTestPage() override;

    // What the intercept calls with every code read.
    void onScan(const QString &code);

private:
    void render_();

    ScreenWatcher *screen_;
    AppText *hint_;
    AppText *read_;
    StatusPill *found_;
    StatusPill *missing_;

    std::optional<QString> code_;
    std::optional<QString> productName_;
    bool lookedUp_ = false;
};

}  // namespace ovra
