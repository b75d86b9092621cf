#include "core/db/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>

#include <sys/stat.h>

namespace ovra {

namespace {

// Takes every right away from the group and from others; the owner's own rights stay as they are (a file its
// owner made read-only stays read-only). Only folders and regular files, looked at without following a link.
void makeEntryPrivate(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) return;
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) return;
    const mode_t mode = info.st_mode & 07777;
    if ((mode & ~mode_t(0700)) != 0) ::chmod(native.constData(), mode & 0700);
}

}  // namespace

bool makePrivateFolder(const QString &path) {
    if (path.isEmpty() || !QDir().mkpath(path)) return false;
    makeEntryPrivate(path);
    return true;
}

void tightenPrivateFolder(const QString &path) {
    if (path.isEmpty() || !QFileInfo(path).isDir()) return;
    makeEntryPrivate(path);
    QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) makeEntryPrivate(entries.next());
}

void makePrivateFile(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode)) makeEntryPrivate(path);
}

}  // namespace ovra
