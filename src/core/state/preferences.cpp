/*
 * Keeps the device's preferences as cells. Each controller reads its stored value, or falls back
 * to a default, when it is built. Its set publishes the new value before awaiting the write, so
 * the state changes without waiting for storage. The sounds controller also passes its value on to
 * PosSounds.
 */
#include "core/state/preferences.h"

#include "core/audio/pos_sounds.h"

#include <cmath>

namespace ovra {

namespace {

std::optional<AppLocale> storedLocale(const SharedPreferences &preferences) {
    const auto code = preferences.getString(PreferenceKeys::locale);
    if (!code || code->isEmpty()) return std::nullopt;
    return AppLocale{.languageCode = *code};
}

// Every preference controller is made the same way: from the preferences store, which it keeps.
template <typename C>
std::function<std::shared_ptr<C>(Ref &)> fromPreferences() {
    return [](Ref &ref) { return std::make_shared<C>(ref.watch(sharedPreferencesProvider)); };
}

}  // namespace

// The controllers read the store synchronously in their constructors, so the override has to hold
// a usable store before the first of them is built.
const Cell<std::shared_ptr<SharedPreferences>> sharedPreferencesProvider =
    Cell<std::shared_ptr<SharedPreferences>>::mustOverride(QStringLiteral("sharedPreferencesProvider"));

// The base is initialised before preferences_, so the stored value is read through the parameter
// before it is moved away; the other controllers rely on the same order.
LastItbisRateController::LastItbisRateController(std::shared_ptr<SharedPreferences> preferences)
    : Notifier(preferences->getDouble(PreferenceKeys::lastItbisRate).value_or(kDefaultRate)),
      preferences_(std::move(preferences)) {}

QCoro::Task<> LastItbisRateController::set(double rate) {
    // Takes 18 and 100, ignores 0, -5 and 100.5. NaN makes both comparisons false, so the range
    // test alone would let it through.
    if (!std::isfinite(rate) || rate <= 0 || rate > 100) co_return;
    setState(rate);
    // The coroutine's own pointer keeps the store alive while the write runs, even if the
    // controller goes away meanwhile.
    const auto preferences = preferences_;
    co_await preferences->setDouble(PreferenceKeys::lastItbisRate, rate);
}

SoundsController::SoundsController(std::shared_ptr<SharedPreferences> preferences)
    : Notifier(preferences->getBool(PreferenceKeys::soundsEnabled).value_or(true)),
      preferences_(std::move(preferences)) {
    // Applies the stored choice at once; state() is read because the parameter has been moved from
    // by now.
    PosSounds::setEnabled(state());
}

QCoro::Task<> SoundsController::set(bool on) {
    setState(on);
    PosSounds::setEnabled(on);
    const auto preferences = preferences_;
    co_await preferences->setBool(PreferenceKeys::soundsEnabled, on);
}

LocaleController::LocaleController(std::shared_ptr<SharedPreferences> preferences)
    : Notifier(storedLocale(*preferences)), preferences_(std::move(preferences)) {}

QCoro::Task<> LocaleController::set(std::optional<AppLocale> locale) {
    // An empty code becomes none, just as storedLocale reads it, so the state matches what a
    // restart would load.
    if (locale && locale->languageCode.isEmpty()) locale.reset();
    setState(locale);
    const auto preferences = preferences_;
    if (!locale) {
        co_await preferences->remove(PreferenceKeys::locale);
    } else {
        co_await preferences->setString(PreferenceKeys::locale, locale->languageCode);
    }
}

AppearanceController::AppearanceController(std::shared_ptr<SharedPreferences> preferences)
    : Notifier(AppThemeMode::fromStorage(preferences->getString(PreferenceKeys::appearanceMode))),
      preferences_(std::move(preferences)) {}

QCoro::Task<> AppearanceController::set(AppThemeMode mode) {
    setState(mode);
    const auto preferences = preferences_;
    // The name is the stored form handed to fromStorage later, so renaming a mode affects values
    // already on a device.
    co_await preferences->setString(PreferenceKeys::appearanceMode, mode.name());
}

DisplayAutoOpenNotifier::DisplayAutoOpenNotifier(std::shared_ptr<SharedPreferences> preferences)
    : Notifier(preferences->getBool(PreferenceKeys::customerDisplayAutoOpen).value_or(false)),
      preferences_(std::move(preferences)) {}

QCoro::Task<> DisplayAutoOpenNotifier::set(bool on) {
    setState(on);
    const auto preferences = preferences_;
    co_await preferences->setBool(PreferenceKeys::customerDisplayAutoOpen, on);
}

// Defining these cells only stores their builders; the preferences store is looked up when a
// builder runs with a Ref.
const NotifierCell<LastItbisRateController> lastItbisRateProvider{QStringLiteral("lastItbisRateProvider"),
                                                                  fromPreferences<LastItbisRateController>()};
const NotifierCell<SoundsController> soundsProvider{QStringLiteral("soundsProvider"),
                                                    fromPreferences<SoundsController>()};
const NotifierCell<LocaleController> localeProvider{QStringLiteral("localeProvider"),
                                                    fromPreferences<LocaleController>()};
const NotifierCell<AppearanceController> appearanceProvider{QStringLiteral("appearanceProvider"),
                                                            fromPreferences<AppearanceController>()};
const NotifierCell<DisplayAutoOpenNotifier> displayAutoOpenProvider{QStringLiteral("displayAutoOpenProvider"),
                                                                    fromPreferences<DisplayAutoOpenNotifier>()};

}  // namespace ovra
