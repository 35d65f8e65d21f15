#pragma once
// The game INI: where it lives under a game root and which script packages it lists in
// "[Editor.EditorEngine]". Read only; never written. Nothing here throws.

#include <QString>
#include <QStringList>

// The full name of the game INI of a root, or an empty string when there is none (an empty
// root, a missing or unreadable folder, a missing file). GameIniFileName may be a bare name
// (looked up in the root's System folder, then System64), a name with a folder part (taken
// under the root only) or a rooted name (taken as it is); empty means "DeusEx.ini". Folder
// and file names are matched without regard to case; the result is the real path on disk.
// SystemDirectoryName receives the folder the INI was found in, empty when none is found.
// When none is found because a folder on the way (the root, System, System64, a folder of the
// name) exists but cannot be read, *UnreadableFolder (when given) names the first such folder;
// otherwise it is cleared. An INI that is found but cannot be read is still the result.
QString FindGameIniFile(const QString& RootDirectoryName, const QString& GameIniFileName, QString& SystemDirectoryName,
                        QString* UnreadableFolder = nullptr);

// Fills Packages with the EditPackages values of the "[Editor.EditorEngine]" section in file
// order, duplicates kept; a null list does nothing. The list is cleared first. A missing
// file leaves it empty and is no failure. A value that is not a plain package name (one
// holding a path separator or a drive colon, or "." or "..") could lead outside the game
// folder when joined into a path: it is skipped with a warning. False, with the reason in
// *Error, only when the file exists but cannot be read; the list is then empty.
bool ReadUccEditPackagesFromIni(const QString& IniFileName, QStringList* Packages, QString* Error = nullptr);

// The same EditPackages values with none skipped: a value that is not a plain package name is
// kept for the caller to report. Same failure rules.
bool ReadUccEditPackageEntriesFromIni(const QString& IniFileName, QStringList* Entries, QString* Error = nullptr);

// True for a name that can be joined under a folder without leaving it.
bool QNIsPlainPackageName(const QString& Name);
