#pragma once

// "/settings": the Settings section of the shell. One scrolling column: the device's identity card with the
// active cashier and "Change cashier", then groups of rows that open the settings pages (by permission), the
// device's sounds, theme and language, the customer display, the cash shortcuts, unpairing and the version.
// The hub keeps nothing of its own: it renders from the cells it watches.
//
// Also here: the unpair screen, a full-screen sheet that refuses while sales would be lost, else asks the
// signed-in person's PIN, tells the server, erases the local store and forgets the pairing.

#include "core/state/device_unpair.h"
#include "features/settings/hub_rules.h"
#include "features/settings/unpair_flow.h"
#include "widgets/navigation/screen_context.h"

#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace ovra {

class AppButton;
class AppSheet;
class AppText;
class PinDots;
class PinPad;
class PosSwitch;
class ScreenWatcher;
template <typename T>
class PosSegmented;

class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(ScreenContext context, QWidget *parent = nullptr);

    // Counts what unpairing would lose and opens the unpair screen with it.
    void unpair();
    void toggleCustomerDisplay();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render_();
    void renderIdentity_(const HubIdentity &identity);
    void renderGroups_(const std::vector<HubGroup> &groups);
    [[nodiscard]] QWidget *row_(const HubRow &row);
    [[nodiscard]] QWidget *experienceBlocks_();

    ScreenContext context_;
    ScreenWatcher *screen_;
    QVBoxLayout *column_;
    AppText *title_;
    QWidget *identityHolder_;
    QWidget *groupsHolder_;
    AppText *version_;

    // Rebuilt with the groups; the render sets their values.
    PosSwitch *sounds_ = nullptr;
    PosSwitch *autoOpen_ = nullptr;
    PosSegmented<int> *theme_ = nullptr;
    PosSegmented<QString> *language_ = nullptr;
    AppText *themeLabel_ = nullptr;
    AppText *languageLabel_ = nullptr;
    bool unpairing_ = false;

    std::optional<HubIdentity> shownIdentity_;
    std::optional<std::pair<std::vector<HubGroup>, QString>> shownGroups_;
};

// The unpair screen's content, shown full screen. With sales that would be lost it only warns; else it takes
// the PIN (4 to 6 digits, from the pad or the keyboard) and unpairs. It renders from its flow (unpair_flow.h).
class UnpairScreen final : public QWidget {
    Q_OBJECT
public:
    UnpairScreen(ScreenContext context, UnsentWork unsent, QWidget *parent = nullptr);

    void typeDigit(const QString &digit);
    void erase();
    void submit();

    [[nodiscard]] QString pin() const;
    [[nodiscard]] bool busy() const;
    [[nodiscard]] std::optional<QString> error() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render_();
    [[nodiscard]] std::shared_ptr<UnpairFlow> flow_() const;

    ScreenContext context_;
    UnsentWork unsent_;
    ScreenWatcher *screen_ = nullptr;

    AppSheet *sheet_ = nullptr;
    PinDots *dots_ = nullptr;
    PinPad *pad_ = nullptr;
    AppText *errorText_ = nullptr;
    AppButton *confirm_ = nullptr;
};

}  // namespace ovra
