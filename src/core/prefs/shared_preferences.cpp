/*
 * Keeps a JSON object in memory and mirrors it to one file. Loading tightens the file's
 * permissions, reads it once and moves an unreadable document aside; from then on the getters
 * answer from memory alone. Each change edits the object first and then rewrites the whole file
 * through a temporary one that replaces it on commit.
 */
#include "core/prefs/shared_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ovra {

namespace {

// The preferences name this register's printer, its session and its user: only the account that runs it reads
// them. The group and others lose every right over the file (its folder is the data folder's business, or the
// system's configuration folder); the owner keeps his own.
void keepPreferencesPrivate(const QString &path) {
    const QFileInfo info(path);
    // A link is left alone, because setting permissions through it would change the file it points
    // to.
    if (!info.exists() || info.isSymLink()) return;
    constexpr QFileDevice::Permissions kOwnerRights = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                      QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileDevice::Permissions now = QFile::permissions(path);
    // Rights are only ever taken away: a file at 0644 becomes 0600, while one at 0400 has nothing
    // to strip and is not touched.
    if ((now & ~kOwnerRights) != 0) QFile::setPermissions(path, now & kOwnerRights);
}

}  // namespace

SharedPreferences SharedPreferences::load(QString filePath) {
    keepPreferencesPrivate(filePath);
    QFile file(filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return SharedPreferences(std::move(filePath), Json::object());
    const QByteArray bytes = file.readAll();
    file.close();
    Json values = parseJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Valid JSON of another shape, such as a list, is put aside too, because the keyed lookups
    // need an object.
    if (values.is_discarded() || !values.is_object()) {
        const QString aside = filePath + QStringLiteral(".bad");
        // QFile::rename() refuses to replace an existing file, so an earlier ".bad" copy has to go
        // first; only the latest one is kept.
        QFile::remove(aside);
        QFile::rename(filePath, aside);
        values = Json::object();
    }
    return SharedPreferences(std::move(filePath), std::move(values));
}

QString SharedPreferences::defaultFilePath() {
    const QString override = qEnvironmentVariable("OVRA_DATA_DIR");
    const QString dir =
        override.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) : override;
    return QDir(dir).filePath(QStringLiteral("preferences.json"));
}

std::optional<QString> SharedPreferences::getString(const char *key) const {
    // get() returns by value; binding the result to a const reference keeps that temporary alive
    // to the end of the function.
    const Json &v = get(key);
    if (!v.is_string()) return std::nullopt;
    return QString::fromStdString(v.get<std::string>());
}

std::optional<bool> SharedPreferences::getBool(const char *key) const {
    // There is no conversion between kinds: a stored 1 or "true" gives nothing here.
    const Json &v = get(key);
    if (!v.is_boolean()) return std::nullopt;
    return v.get<bool>();
}

std::optional<double> SharedPreferences::getDouble(const char *key) const {
    const Json &v = get(key);
    if (!v.is_number()) return std::nullopt;
    return v.get<double>();
}

Json SharedPreferences::get(const char *key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? Json(nullptr) : *it;
}

bool SharedPreferences::contains(const char *key) const {
    return values_.contains(key);
}

void SharedPreferences::save() const {
    // QSaveFile does not create folders, so on a first run the open below would fail without this.
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) {
        throw PreferencesWriteError("Could not write the preferences: " + file.errorString().toStdString());
    }
    // Owner-only before the first byte (a file system without modes keeps its own rule).
    (void)file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = values_.dump(2);
    file.write(text.data(), qint64(text.size()));
    // commit() also fails when an earlier write did, so this one check covers the unchecked
    // write() above.
    if (!file.commit()) {
        throw PreferencesWriteError("Could not write the preferences: " + file.errorString().toStdString());
    }
}

QCoro::Task<> SharedPreferences::set(const char *key, Json value) {
    // Nothing here suspends and QCoro starts a task at once, so memory and file are both done when
    // the call returns. A failed save is raised where the task is awaited, with the new value
    // already in memory.
    values_[key] = std::move(value);
    save();
    co_return;
}

QCoro::Task<> SharedPreferences::setString(const char *key, QString value) {
    co_await set(key, Json(value.toStdString()));
}

QCoro::Task<> SharedPreferences::setBool(const char *key, bool value) {
    co_await set(key, Json(value));
}

QCoro::Task<> SharedPreferences::setDouble(const char *key, double value) {
    co_await set(key, Json(value));
}

QCoro::Task<> SharedPreferences::remove(const char *key) {
    // Erasing an absent key does nothing, but the file is still rewritten.
    values_.erase(key);
    save();
    co_return;
}

}  // namespace ovra
