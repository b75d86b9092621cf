#pragma once

// The roots of the process's one state scope, made by the app entry before the root view starts.

#include "core/config/app_config.h"
#include "core/prefs/shared_preferences.h"
#include "core/state/cells/cells.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ovra::app {

// OVRA_DATA_DIR when set, else the app's data location: the local database and preferences live there.
[[nodiscard]] QString dataDirectory();

struct RootInputs {
    std::shared_ptr<SharedPreferences> preferences;  // the loaded device preferences
    AppConfig config;                                // this process's configuration
    QString dataDirectory;                           // where the local database file lives (made when missing)
    std::function<QDateTime()> now;                  // the database's clock; the system clock when empty
};

// The root overrides of the process's state scope, in this order: the device preferences, the configuration,
// the printer service and the local database (made here, opened on its worker at its first statement).
[[nodiscard]] std::vector<Override> rootOverrides(RootInputs inputs);

}  // namespace ovra::app
