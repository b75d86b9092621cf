/*
 * Brings a test to the point where an employee is signed in. The constructor loads preferences and
 * a database from one temporary directory, gives both to a paired rig as overrides, waits for the
 * roster, opens the session and then waits for the session context. The host widget is shown last,
 * so a sheet opened on it finds that context ready.
 */
#pragma once

// A screen rig past pairing and sign-in, with device preferences and a local database of its own, for the sheets
// that read the session context, remember things on the device or read local sales.

#include "core/auth/auth_controller.h"
#include "core/db/pos_database.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/preferences.h"
#include "core/state/providers.h"
#include "core/state/session_context.h"
#include "support/screen_rig/screen_rig.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace ovra::test {

struct SignedInRig {
    explicit SignedInRig(const QString &language = QStringLiteral("en"),
                         const QString &employeeId = QStringLiteral("emp_cashier"),
                         const QString &pin = QStringLiteral("4826"), std::function<void(FakeApi &)> seed = {})
        : preferences(std::make_shared<SharedPreferences>(
              SharedPreferences::load(dir.filePath(QStringLiteral("preferences.json"))))),
          database(std::make_shared<PosDatabase>(PosDatabase::Options{
              .path = dir.filePath(QStringLiteral("pos.sqlite")), .tempDirectory = {}, .now = {}})),
          rig({.language = language,
               .paired = true,
               .overrides = {overrideWithValue(sharedPreferencesProvider, preferences),
                             overrideWithValue(databaseProvider, database)},
               .seed = std::move(seed)}) {
        AuthController &auth = rig.scope->read(authProvider.notifier())->controller();
        EXPECT_TRUE(rig.waitUntil([&] { return auth.state().phase == AuthPhase::roster; }));
        ovra::test::waitFor(auth.openSession(employeeId, pin));
        // The subscription is held as long as the rig lives, so the context stays watched after
        // the constructor ends.
        keep = rig.scope->listen(posContextProvider, [](const auto &, const auto &) {});
        EXPECT_TRUE(
            rig.waitUntil([&] { return rig.scope->read(posContextProvider.notifier())->current().has_value(); }));
        host = rig.show(new QWidget);
    }
    // Declared first because the members below build their paths from it. It is destroyed last, so
    // the directory outlasts the rig that uses its files.
    QTemporaryDir dir;
    std::shared_ptr<SharedPreferences> preferences;
    std::shared_ptr<PosDatabase> database;
    ScreenRig rig;
    Subscription keep;
    QWidget *host = nullptr;
};

}  // namespace ovra::test
