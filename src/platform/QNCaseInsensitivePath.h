#pragma once
// Game folders come from Windows, where file names compare without regard to case.
// These routines find files and folders the way Windows would on a case-sensitive disk.

#include <QString>
#include <QStringList>

// The real path on disk of `relative` (components separated by '/' or '\\') under `base`,
// matching each component case-insensitively, or an empty string when nothing matches.
// An exact-case hit costs no directory listing. An absolute `relative` is resolved from the
// filesystem root. Components "." and ".." are taken as they are (no matching needed).
// When several entries match one component, the exact-case one wins, else the first in
// name order. When nothing matches because a folder on the way exists but cannot be read,
// *unreadableFolder (when given) names that folder; otherwise it is cleared.
QString ResolvePathCaseInsensitive(const QString& base, const QString& relative, QString* unreadableFolder = nullptr);

// The real path of one child (file or folder) of a folder, matched case-insensitively;
// empty when there is none. When there is none because the folder exists but cannot be
// read, *unreadableFolder (when given) is the folder; otherwise it is cleared.
QString FindChildCaseInsensitive(const QString& folder, const QString& name, QString* unreadableFolder = nullptr);

// True for a folder that exists but whose entries cannot be listed or opened by this user:
// it looks empty to a listing, though it need not be.
bool IsUnreadableFolder(const QString& folder);

// The files of a folder whose names end with `suffix` (for example ".uc") in any case,
// as full paths in name order. Empty when the folder cannot be listed.
QStringList ListFilesWithSuffix(const QString& folder, const QString& suffix);

// The sub-folders of a folder, as full paths in name order.
QStringList ListSubfolders(const QString& folder);
