#pragma once

// Choices that belong to this computer rather than to the business: the interface language, the appearance,
// whether interface sounds play, and the last ITBIS rate the owner used. Each is read from the device
// preferences once, when its cell is first built, and written back the moment it is set; `set` changes the
// state first (watchers rebuild at once) and then writes, finishing when the write has finished. A failed
// write fails `set`; the state keeps the new value.

#include "core/prefs/shared_preferences.h"
#include "core/state/cells/cells.h"
#include "core/theme/app_theme.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ovra {

// The keys of the device preferences. The first four belong to the controllers below; the others are kept by
// their own features through sharedPreferencesProvider.
namespace PreferenceKeys {
inline constexpr const char *lastItbisRate = "last_itbis_rate";   // real number, a percentage
inline constexpr const char *soundsEnabled = "sounds_enabled";    // boolean
inline constexpr const char *locale = "locale";                   // language code; absent: follow the system
inline constexpr const char *appearanceMode = "appearance_mode";  // "light", "dark" or "system"
inline constexpr const char *reportRange = "report_range";
inline constexpr const char *lastApproverId = "last_approver_id";
inline constexpr const char *customerDisplayAutoOpen = "customer_display_auto_open";
inline constexpr const char *printerConfig = "printer_config";
}  // namespace PreferenceKeys

// A chosen interface language: a language code ("es", "en") and no country.
struct AppLocale {
    QString languageCode;
    bool operator==(const AppLocale &) const = default;
};

// The device preferences. Only the app entry's override gives them: reading this cell (or any preference
// cell) without one fails with UnimplementedError "sharedPreferencesProvider sin sobreescribir".
extern const Cell<std::shared_ptr<SharedPreferences>> sharedPreferencesProvider;

// The last ITBIS rate (a percentage); 18 on a device that never stored one.
class LastItbisRateController final : public Notifier<double> {
public:
    static constexpr double kDefaultRate = 18;

    explicit LastItbisRateController(std::shared_ptr<SharedPreferences> preferences);
    // A rate that is not above 0 and at most 100 changes nothing.
    QCoro::Task<> set(double rate);

private:
    std::shared_ptr<SharedPreferences> preferences_;
};

// Whether interface sounds play; on unless turned off. Building the controller and every change also set
// the process-wide sound switch (PosSounds), so the stored choice holds from the first screen on.
class SoundsController final : public Notifier<bool> {
public:
    explicit SoundsController(std::shared_ptr<SharedPreferences> preferences);
    QCoro::Task<> set(bool on);

private:
    std::shared_ptr<SharedPreferences> preferences_;
};

// The chosen language, or none to follow the system's.
class LocaleController final : public Notifier<std::optional<AppLocale>> {
public:
    explicit LocaleController(std::shared_ptr<SharedPreferences> preferences);
    // None (or an empty language code) removes the stored language.
    QCoro::Task<> set(std::optional<AppLocale> locale);

private:
    std::shared_ptr<SharedPreferences> preferences_;
};

// Light, dark, or following the system (also for a stored name that is none of these).
class AppearanceController final : public Notifier<AppThemeMode> {
public:
    explicit AppearanceController(std::shared_ptr<SharedPreferences> preferences);
    QCoro::Task<> set(AppThemeMode mode);

private:
    std::shared_ptr<SharedPreferences> preferences_;
};

extern const NotifierCell<LastItbisRateController> lastItbisRateProvider;
extern const NotifierCell<SoundsController> soundsProvider;
extern const NotifierCell<LocaleController> localeProvider;
extern const NotifierCell<AppearanceController> appearanceProvider;

// Whether the customer display opens when the app starts; off unless turned on.
class DisplayAutoOpenNotifier final : public Notifier<bool> {
public:
    explicit DisplayAutoOpenNotifier(std::shared_ptr<SharedPreferences> preferences);
    QCoro::Task<> set(bool on);

private:
    std::shared_ptr<SharedPreferences> preferences_;
};

extern const NotifierCell<DisplayAutoOpenNotifier> displayAutoOpenProvider;

}  // namespace ovra
