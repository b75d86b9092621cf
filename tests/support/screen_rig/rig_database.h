#pragma once

// A local store of its own for a screen rig: a fresh file in a temporary folder, and the rig's overrides with that
// store in front.

#include "core/db/pos_database.h"
#include "core/state/providers.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace ovra::test {

inline std::shared_ptr<PosDatabase> openDatabase(const QTemporaryDir &dir) {
    return std::make_shared<PosDatabase>(PosDatabase::Options{.path = dir.filePath(PosDatabase::fileName()),
                                                              .tempDirectory = dir.filePath(QStringLiteral("tmp"))});
}

inline std::vector<Override> withDatabase(const std::shared_ptr<PosDatabase> &db, std::vector<Override> more) {
    more.insert(more.begin(), overrideWithValue(databaseProvider, db));
    return more;
}

}  // namespace ovra::test
