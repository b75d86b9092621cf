#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStandardPaths>

#include <cstdlib>

namespace ovra::test {

// Every test runs headless and away from the user's real data.
inline void prepareEnvironment() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

}  // namespace ovra::test
