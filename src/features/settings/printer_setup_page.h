#pragma once

// "/settings/printer": this device's receipt printer. The kind (Bluetooth or network), the paired Bluetooth
// printer, the paper width and the cash drawer are stored the moment they change (there is no save button); the
// host and port when the owner confirms a valid address (Enter, or leaving the field). A test page and the drawer
// can be tried. Nothing goes to the server.

#include "core/hardware/printer/bluetooth_printer_link.h"
#include "core/hardware/printer/printer_config.h"
#include "features/settings/settings_scaffold.h"

#include <optional>
#include <vector>

namespace ovra {

class AppButton;
class AppText;
class PosTextField;
class Skeleton;
class StatusPill;
template <typename T>
class PosSegmented;

class PrinterSetupPage final : public SettingsFrame {
    Q_OBJECT
public:
    explicit PrinterSetupPage(ScreenContext context, QWidget *parent = nullptr);

    void search();
    void printTest();
    void testDrawer();
    [[nodiscard]] PosTextField *hostField() const { return host_; }

private:
    void render_();
    void renderFound_();
    void store_(const PrinterConfig &config);
    void saveNetwork_(const QString &text);

    ScreenWatcher *screen_;
    PageHeader *header_;
    StatusPill *pill_ = nullptr;
    AppText *connectionLabel_;
    PosSegmented<int> *kind_;
    PosTextField *host_;
    AppText *hostProblem_;  // what is wrong with the address as typed, under the field
    QWidget *bluetoothBox_;
    AppButton *search_;
    Skeleton *searching_;
    AppText *nothingFound_;
    QWidget *foundList_;
    AppText *paperLabel_;
    PosSegmented<int> *paper_;
    SettingsSwitchRow *drawer_;
    AppButton *test_;
    AppButton *drawerTest_;
    AppButton *forget_;

    std::optional<std::vector<BluetoothDevice>> found_;
    bool searchingNow_ = false;
    bool testing_ = false;
    std::optional<std::pair<std::vector<BluetoothDevice>, QString>> shownFound_;
};

}  // namespace ovra
