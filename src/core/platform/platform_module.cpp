/*
 * Loads optional parts of the app from shared libraries by name and remembers each result for the
 * process. openModule() looks in the table under a lock and calls open() only for a name it has
 * not seen.
 */
#include "core/platform/platform_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace ovra::platform {

namespace {

// Either interface is set and why is empty, or interface is null and why tells the reason.
struct Opened {
    void *interface = nullptr;
    QString why;
};

std::mutex &openedLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, Opened> &opened() {
    static std::map<std::string, Opened> modules;
    return modules;
}

// The name sets both file and symbol: "media" gives libovra_module_media.so and the entry
// ovra_module_media.
Opened open(const std::string &name) {
    const QString file =
        QDir(moduleFolder()).filePath(QStringLiteral("libovra_module_%1.so").arg(QString::fromStdString(name)));
    if (!QFileInfo::exists(file)) return {nullptr, QStringLiteral("the module %1 is missing").arg(file)};
    // Never unloaded: its objects live as long as the process.
    QLibrary library(file);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        return {nullptr, QStringLiteral("the module %1 did not load: %2").arg(file, library.errorString())};
    const std::string entryName = "ovra_module_" + name;
    auto entry = reinterpret_cast<void *(*)(int)>(library.resolve(entryName.c_str()));
    if (!entry)
        return {nullptr, QStringLiteral("the module %1 has no entry %2").arg(file, QString::fromStdString(entryName))};
    void *interface = entry(kModuleAbi);
    if (!interface) return {nullptr, QStringLiteral("the module %1 was built for another version").arg(file)};
    return {interface, {}};
}

}  // namespace

// Asks the loader which file holds this very function, so modules are sought beside that file.
// Without an absolute path the executable's folder is used.
QString moduleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&moduleFolder), &info) != 0 && info.dli_fname && *info.dli_fname) {
        const QFileInfo holder(QString::fromLocal8Bit(info.dli_fname));
        if (holder.isAbsolute()) return holder.absolutePath();
    }
    return QCoreApplication::applicationDirPath();
}

void *openModule(const char *name, QString *why) {
    const std::lock_guard guard(openedLock());
    auto found = opened().find(name);
    // Failures are stored too, so a missing module is not tried again. The lock is held during
    // loading, so a module's entry must not call openModule().
    if (found == opened().end()) found = opened().emplace(name, open(name)).first;
    if (why) *why = found->second.why;
    return found->second.interface;
}

}  // namespace ovra::platform
