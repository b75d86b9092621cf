#pragma once

// The device's key-value preferences: one small JSON object in a file, rewritten whole and atomically on every
// change (a crash mid-write leaves the previous file). Keys in use: "locale", "appearance_mode",
// "sounds_enabled", "last_itbis_rate", "report_range", "last_approver_id", "customer_display_auto_open",
// "printer_config".

#include "core/models/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace ovra {

class PreferencesWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SharedPreferences {
public:
    // Reads the file once. A missing file is an empty store; a file that is not a JSON object is kept aside as
    // "<file>.bad" (never silently overwritten) and the store starts empty.
    static SharedPreferences load(QString filePath);
    // The file in the app's config location ("preferences.json"), or under OVRA_DATA_DIR when that is set.
    static QString defaultFilePath();

    [[nodiscard]] const QString &filePath() const { return filePath_; }

    // Values of the asked kind; any other kind, or no value, gives nothing.
    [[nodiscard]] std::optional<QString> getString(const char *key) const;
    [[nodiscard]] std::optional<bool> getBool(const char *key) const;
    [[nodiscard]] std::optional<double> getDouble(const char *key) const;  // integers too
    [[nodiscard]] Json get(const char *key) const;                         // null when absent
    [[nodiscard]] bool contains(const char *key) const;

    // Each change is in memory at once and on disk when the task ends; a failed write raises
    // PreferencesWriteError and leaves the file as it was.
    QCoro::Task<> setString(const char *key, QString value);
    QCoro::Task<> setBool(const char *key, bool value);
    QCoro::Task<> setDouble(const char *key, double value);
    QCoro::Task<> set(const char *key, Json value);
    QCoro::Task<> remove(const char *key);

private:
    explicit SharedPreferences(QString filePath, Json values)
        : filePath_(std::move(filePath)), values_(std::move(values)) {}
    void save() const;

    QString filePath_;
    Json values_;
};

}  // namespace ovra
