#pragma once
// The drives of wine: under wine the compiler names files by Windows drive letters, and each
// letter is a link in the prefix (dosdevices/c: -> ../drive_c). These routines find the file
// such a name stands for, as wine does. Pure functions of their arguments and the disk.

#include <QProcessEnvironment>
#include <QString>

// The prefix wine runs in with this environment: WINEPREFIX when set and not empty, else
// .wine in HOME; empty when neither is known.
QString QNWinePrefix(const QProcessEnvironment& AEnvironment);

// True when the name begins with a drive letter and a colon ("C:\Games", "z:/home").
bool QNHasDriveLetter(const QString& AName);

// The file or folder a name with a drive letter stands for in the prefix: the drive's link
// followed to its target, then the rest of the name (separated by '\\' or '/') matched without
// regard to case. Empty when the name has no drive letter, the prefix has no link for the drive
// or its target is gone, or nothing matches.
QString QNResolveWineDrivePath(const QString& APrefix, const QString& AName);
