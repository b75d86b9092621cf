/*
 * Runs the preference cells for tax rate, sounds, language and appearance against a real file in a
 * temporary directory. A scope is started over the loaded file, a cell takes its stored value when
 * it is first read, and its notifier changes the state and writes the file. Loading the file again
 * shows what was really stored. The sound switch is shared by the whole process, so tests put it
 * in a known position before relying on it.
 */
#include "core/state/preferences.h"

#include "core/audio/pos_sounds.h"

#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ovra {
namespace {

// A temporary preferences file and a scope over it; `reopen` reads the file again as the next start would.
struct Device {
    // Declared before the path, which is built from it. The directory is deleted with this object,
    // so a Device has to outlive the scopes started on it.
    QTemporaryDir dir;
    QString path = dir.filePath("preferences.json");

    // Stores values as an earlier run would have.
    void store(const char *key, Json value) {
        // The write is awaited, so a load that follows sees the value.
        SharedPreferences prefs = SharedPreferences::load(path);
        test::waitFor(prefs.set(key, std::move(value)));
    }
    [[nodiscard]] SharedPreferences reopen() const { return SharedPreferences::load(path); }
    // Loads the file anew instead of sharing an earlier store, so a started scope knows only what
    // had reached the disk.
    [[nodiscard]] std::unique_ptr<Scope> start() const {
        auto prefs = std::make_shared<SharedPreferences>(SharedPreferences::load(path));
        std::vector<Override> overrides;
        overrides.push_back(overrideWithValue(sharedPreferencesProvider, prefs));
        return std::make_unique<Scope>(std::move(overrides));
    }
};

TEST(DevicePreferences, AFreshDeviceHasTheDefaults) {
    // Starts from the opposite of the default; otherwise the check below would pass even if the
    // cell never touched the switch.
    PosSounds::setEnabled(false);
    Device device;
    auto scope = device.start();
    EXPECT_EQ(scope->read(lastItbisRateProvider), 18);
    // Reading the cell builds it, and that is what turns the switch on, so this comes before the
    // check of PosSounds.
    EXPECT_TRUE(scope->read(soundsProvider));
    EXPECT_TRUE(PosSounds::enabled());
    EXPECT_EQ(scope->read(localeProvider), std::nullopt);
    EXPECT_EQ(scope->read(appearanceProvider), AppThemeMode::system);
}

TEST(DevicePreferences, StoredChoicesAreReadWhenTheCellsAreBuilt) {
    // The expected fields start at the defaults, and a row names only the one that its stored key
    // changes. The other cells are read too, which shows that one key does not leak into another.
    struct Case {
        const char *name;
        const char *key;
        Json stored;
        double rate = 18;
        bool sounds = true;
        std::optional<AppLocale> locale = std::nullopt;
        AppThemeMode mode = AppThemeMode::system;
    };
    // Unusable values count as absent: an empty locale means none, and an unknown or non-text mode
    // means system. A rate stored as the integer 16 is still read as a rate.
    const std::vector<Case> cases = {
        {.name = "rate", .key = "last_itbis_rate", .stored = 16.5, .rate = 16.5},
        {.name = "integer_rate", .key = "last_itbis_rate", .stored = 16, .rate = 16},
        {.name = "sounds_off", .key = "sounds_enabled", .stored = false, .sounds = false},
        {.name = "english", .key = "locale", .stored = "en", .locale = AppLocale{"en"}},
        {.name = "empty_locale", .key = "locale", .stored = ""},
        {.name = "dark", .key = "appearance_mode", .stored = "dark", .mode = AppThemeMode::dark},
        {.name = "light", .key = "appearance_mode", .stored = "light", .mode = AppThemeMode::light},
        {.name = "unknown_mode", .key = "appearance_mode", .stored = "blue"},
        {.name = "mode_of_wrong_kind", .key = "appearance_mode", .stored = 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set against the expected value, so the cell itself has to correct it.
        PosSounds::setEnabled(!c.sounds);
        Device device;
        device.store(c.key, c.stored);
        auto scope = device.start();
        EXPECT_EQ(scope->read(lastItbisRateProvider), c.rate);
        EXPECT_EQ(scope->read(soundsProvider), c.sounds);
        EXPECT_EQ(PosSounds::enabled(), c.sounds);  // in force as soon as the cell is built
        EXPECT_EQ(scope->read(localeProvider), c.locale);
        EXPECT_EQ(scope->read(appearanceProvider), c.mode);
    }
}

TEST(DevicePreferences, LastRateKeepsOnlyRatesAboveZeroUpToAHundred) {
    // The accepted range is above 0 and up to 100 inclusive. NaN needs care, since a test for "too
    // low or too high" is false for it and would let it in.
    struct Case {
        const char *name;
        double rate;
        bool kept;
    };
    const Case cases[] = {
        {"zero", 0, false},     {"negative", -5, false}, {"above_hundred", 100.5, false}, {"not_a_number", NAN, false},
        {"hundred", 100, true}, {"sixteen", 16, true},   {"fraction", 0.5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        auto scope = device.start();
        // A refused rate is no error: the task completes normally and both state and file stay as
        // they were.
        test::waitFor(scope->read(lastItbisRateProvider.notifier())->set(c.rate));
        EXPECT_EQ(scope->read(lastItbisRateProvider), c.kept ? c.rate : 18);
        const auto stored = device.reopen().get("last_itbis_rate");
        if (c.kept) {
            // Whole rates such as 16 are written as floating-point numbers too, so the stored kind
            // does not depend on the value.
            ASSERT_TRUE(stored.is_number_float()) << stored.dump();
            EXPECT_EQ(stored.get<double>(), c.rate);
        } else {
            EXPECT_TRUE(stored.is_null()) << stored.dump();
        }
    }
}

TEST(DevicePreferences, ChoicesAreStoredAndReadBackOnTheNextStart) {
    Device device;
    {
        // This scope ends with the block, so nothing held in its memory can help the checks that
        // follow.
        auto scope = device.start();
        test::waitFor(scope->read(soundsProvider.notifier())->set(false));
        test::waitFor(scope->read(localeProvider.notifier())->set(AppLocale{"es"}));
        test::waitFor(scope->read(appearanceProvider.notifier())->set(AppThemeMode::dark));
    }
    const SharedPreferences stored = device.reopen();
    EXPECT_EQ(stored.getBool("sounds_enabled"), false);
    EXPECT_EQ(stored.getString("locale"), "es");
    EXPECT_EQ(stored.getString("appearance_mode"), "dark");

    auto next = device.start();
    EXPECT_FALSE(next->read(soundsProvider));
    EXPECT_EQ(next->read(localeProvider), AppLocale{"es"});
    EXPECT_EQ(next->read(appearanceProvider), AppThemeMode::dark);

    // No language (and an empty code, which the settings screen uses for none) removes the key.
    test::waitFor(next->read(localeProvider.notifier())->set(AppLocale{"en"}));
    // "en" was stored just before, so there is a key for the empty code to remove.
    test::waitFor(next->read(localeProvider.notifier())->set(AppLocale{""}));
    EXPECT_EQ(next->read(localeProvider), std::nullopt);
    EXPECT_FALSE(device.reopen().contains("locale"));
    // Stored once more because the step above left no key, and removing nothing would prove
    // nothing.
    test::waitFor(next->read(localeProvider.notifier())->set(AppLocale{"en"}));
    test::waitFor(next->read(localeProvider.notifier())->set(std::nullopt));
    EXPECT_FALSE(device.reopen().contains("locale"));
    EXPECT_EQ(device.start()->read(localeProvider), std::nullopt);
}

TEST(DevicePreferences, AChangedLanguageOrAppearanceTellsWatchersOnce) {
    Device device;
    auto scope = device.start();
    std::vector<std::string> log;
    // Listening alone reports nothing: the starting values, system and no language, do not appear
    // in the expected log.
    auto modes = scope->listen(appearanceProvider, [&](const std::optional<AppThemeMode> &, const AppThemeMode &m) {
        log.push_back("mode " + m.name().toStdString());
    });
    auto locales = scope->listen(localeProvider, [&](const auto &, const std::optional<AppLocale> &l) {
        log.push_back("locale " + (l ? l->languageCode.toStdString() : std::string("none")));
    });

    test::waitFor(scope->read(appearanceProvider.notifier())->set(AppThemeMode::dark));
    test::waitFor(scope->read(localeProvider.notifier())->set(AppLocale{"en"}));
    // Delivers the pending notices before the next round, so a repeated choice cannot hide behind
    // the first one.
    scope->flush();
    // The same choice again is no change.
    test::waitFor(scope->read(appearanceProvider.notifier())->set(AppThemeMode::dark));
    test::waitFor(scope->read(localeProvider.notifier())->set(AppLocale{"en"}));
    scope->flush();
    test::waitFor(scope->read(localeProvider.notifier())->set(std::nullopt));
    scope->flush();

    EXPECT_EQ(log, (std::vector<std::string>{"mode dark", "locale en", "locale none"}));
}

TEST(DevicePreferences, SoundsSwitchFollowsThePreference) {
    PosSounds::setEnabled(true);
    Device device;
    auto scope = device.start();
    // The same notifier serves both changes, off and on again, and the shared switch must follow
    // it in both directions.
    const auto sounds = scope->read(soundsProvider.notifier());
    test::waitFor(sounds->set(false));
    EXPECT_FALSE(PosSounds::enabled());
    EXPECT_FALSE(scope->read(soundsProvider));
    test::waitFor(sounds->set(true));
    EXPECT_TRUE(PosSounds::enabled());
    test::waitFor(PosSounds::play(PosSound::added));  // never fails, on or off
}

TEST(DevicePreferences, AFailedWriteFailsTheSetAndKeepsTheNewState) {
    // The preferences file sits under a plain file, so it can never be written.
    QTemporaryDir dir;
    // Opening and closing creates an empty file. Since it is not a directory, no path below it can
    // be created, whatever rights the test runs with.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Loading a path that does not exist still gives a working store; trouble shows up at the
    // first write.
    auto prefs = std::make_shared<SharedPreferences>(SharedPreferences::load(dir.filePath("blocker/prefs.json")));
    std::vector<Override> overrides;
    overrides.push_back(overrideWithValue(sharedPreferencesProvider, prefs));
    Scope scope(std::move(overrides));
    PosSounds::setEnabled(true);

    // The error comes out of the awaited task after the state has changed. The user's choice
    // therefore holds for this run even though it is not saved, and callers must not take the
    // exception to mean that nothing changed.
    EXPECT_THROW(test::waitFor(scope.read(soundsProvider.notifier())->set(false)), PreferencesWriteError);
    EXPECT_FALSE(scope.read(soundsProvider));
    EXPECT_FALSE(PosSounds::enabled());  // switched before the write was tried
    EXPECT_THROW(test::waitFor(scope.read(appearanceProvider.notifier())->set(AppThemeMode::light)),
                 PreferencesWriteError);
    EXPECT_EQ(scope.read(appearanceProvider), AppThemeMode::light);
    EXPECT_THROW(test::waitFor(scope.read(lastItbisRateProvider.notifier())->set(16)), PreferencesWriteError);
    EXPECT_EQ(scope.read(lastItbisRateProvider), 16);
    // The switch outlives the scope, so it is turned back on for tests that run later in the same
    // process.
    PosSounds::setEnabled(true);
}

}  // namespace
}  // namespace ovra
