#pragma once

// The register's files hold customers, sales and pictures of bank transfers: only the account that runs it may
// read them. Its data folder and every folder in it are owner-only (0700), every file in them too (0600),
// whatever the account's umask. Tightening takes the group's and others' rights away and leaves the owner's.

#include <QString>

namespace ovra {

// Creates the folder (and missing parents) and makes the folder itself owner-only; false when it cannot be made.
bool makePrivateFolder(const QString &path);
// Makes the folder, each folder below it and each file in them owner-only. Links are left alone and never
// followed; entries of other owners are left as they are.
void tightenPrivateFolder(const QString &path);
// Makes the file owner-only when it exists.
void makePrivateFile(const QString &path);

}  // namespace ovra
