/*
 * Maps the drive-letter names seen under wine back to host paths. QNWinePrefix finds the prefix
 * from the environment and QNHasDriveLetter tests the name. QNResolveWineDrivePath then follows
 * the prefix's dosdevices link for that letter and matches the rest of the name through
 * ResolvePathCaseInsensitive.
 */
#include "QNWineDrive.h"

#include "QNCaseInsensitivePath.h"

#include <QDir>
#include <QFileInfo>

QString QNWinePrefix(const QProcessEnvironment& AEnvironment)
{
    const QString prefix = AEnvironment.value(QStringLiteral("WINEPREFIX"));
    if (!prefix.isEmpty())
        return prefix;
    const QString home = AEnvironment.value(QStringLiteral("HOME"));
    return home.isEmpty() ? QString() : QDir(home).filePath(QStringLiteral(".wine"));
}

bool QNHasDriveLetter(const QString& AName)
{
    // The < 128 test limits the letter to ASCII, so a non-Latin letter before a colon is not taken
    // as a drive.
    return AName.size() >= 2 && AName.at(1) == QLatin1Char(':') && AName.at(0).isLetter() &&
           AName.at(0).unicode() < 128;
}

QString QNResolveWineDrivePath(const QString& APrefix, const QString& AName)
{
    if (APrefix.isEmpty() || !QNHasDriveLetter(AName))
        return {};
    // Wine writes the links in lower case.
    const QString link =
        QDir(APrefix).filePath(QStringLiteral("dosdevices/") + AName.at(0).toLower() + QLatin1Char(':'));
    // canonicalFilePath follows the link and gives an empty string when its target does not exist.
    const QString drive = QFileInfo(link).canonicalFilePath();
    if (drive.isEmpty() || !QFileInfo(drive).isDir())
        return {};
    // The rest is taken from the drive's root, whether or not it begins with a separator.
    QString rest = AName.mid(2);
    // Leading separators are dropped, so "C:\Games" and "C:Games" both resolve under the drive
    // root, and a bare "C:" gives the drive itself.
    while (rest.startsWith(QLatin1Char('\\')) || rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return rest.isEmpty() ? drive : ResolvePathCaseInsensitive(drive, rest);
}
