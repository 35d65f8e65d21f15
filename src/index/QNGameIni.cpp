/*
 * Locates a game's INI under a root folder and reads the EditPackages values of its editor
 * section. FindGameIniFile chooses one of three lookups by the shape of the name. Folders and
 * files are matched without regard to case through FindChildCaseInsensitive and
 * ResolvePathCaseInsensitive. The first unreadable folder is reported only when nothing is found.
 * ReadUccEditPackageEntriesFromIni scans the text line by line, tracking whether the current
 * section is the editor one. ReadUccEditPackagesFromIni runs that scan and then drops the values
 * QNIsPlainPackageName rejects.
 */
#include "QNGameIni.h"

#include "QNAnsiText.h"
#include "QNCaseInsensitivePath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QLatin1StringView kDefaultGameIniFileName("DeusEx.ini");
const QLatin1StringView kPackageSection("[Editor.EditorEngine]");
const QLatin1StringView kPackagesKey("EditPackages");

bool IsExistingFile(const QString& Path)
{
    return !Path.isEmpty() && QFileInfo(Path).isFile();
}

// A rooted name starts at a drive ("C:") or a path separator.
bool IsRootedName(const QString& Name)
{
    if (Name.startsWith(QLatin1Char('/')))
        return true;
    // Only an ASCII letter followed by a colon counts as a drive, so "C:Game.ini" is rooted while
    // "1:x" is not. The caller has already turned backslashes into "/", so "\x" arrives here as
    // "/x".
    return Name.size() >= 2 && Name.at(0).isLetter() && Name.at(0).unicode() < 128 && Name.at(1) == QLatin1Char(':');
}

// Unreadable keeps the first folder that could not be read.
QString FindIniInSystemFolder(const QString& Root, const QString& FolderName, const QString& IniName,
                              QString& SystemDirectoryName, QString& Unreadable)
{
    QString blocked;
    const QString folder = FindChildCaseInsensitive(Root, FolderName, &blocked);
    // When the folder is missing, SystemDirectoryName still gets Root joined with the folder name.
    // FindGameIniFile clears it again if neither System nor System64 yields the INI.
    SystemDirectoryName = folder.isEmpty() ? QDir(Root).filePath(FolderName) : folder;
    if (!folder.isEmpty()) {
        const QString ini = FindChildCaseInsensitive(folder, IniName, &blocked);
        if (IsExistingFile(ini))
            return QDir::cleanPath(ini);
    }
    // Unreadable is shared by the System and System64 calls, so the blocked folder of the first
    // call wins. It stays empty when the folders are simply absent.
    if (Unreadable.isEmpty())
        Unreadable = blocked;
    return {};
}

QString UnquoteValue(const QString& Value)
{
    if (Value.size() >= 2) {
        const QChar first = Value.front();
        // Only one pair of matching quotes is stripped: "\"Core\"" gives Core. "\"Core'" and a
        // lone quote (size 1) come back unchanged.
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && Value.back() == first)
            return Value.mid(1, Value.size() - 2);
    }
    return Value;
}

} // namespace

QString FindGameIniFile(const QString& RootDirectoryName, const QString& GameIniFileName, QString& SystemDirectoryName,
                        QString* UnreadableFolder)
{
    // The out values are cleared up front, so every early return leaves them empty.
    SystemDirectoryName.clear();
    if (UnreadableFolder)
        UnreadableFolder->clear();
    if (RootDirectoryName.isEmpty())
        return {};

    QString iniName = GameIniFileName.trimmed();
    if (iniName.isEmpty())
        iniName = kDefaultGameIniFileName;
    // Backslashes become "/", so "Cfg\Game.ini" takes the folder-part branch just like
    // "Cfg/Game.ini".
    iniName.replace(QLatin1Char('\\'), QLatin1Char('/'));

    QString found;
    QString unreadable;
    if (IsRootedName(iniName)) {
        // A name starting with "/" is resolved from the filesystem root without regard to case. A
        // drive name is taken unchanged and only checked for existence below.
        found = iniName.startsWith(QLatin1Char('/'))
                    ? ResolvePathCaseInsensitive(QStringLiteral("/"), iniName, &unreadable)
                    : iniName;
    } else if (iniName.contains(QLatin1Char('/'))) {
        // A relative name with a folder part is resolved under the absolute root only, never
        // inside System.
        found = ResolvePathCaseInsensitive(QDir(RootDirectoryName).absolutePath(), iniName, &unreadable);
    } else {
        const QString root = QDir(RootDirectoryName).absolutePath();
        // System is tried before System64, so when both hold the INI the System copy is returned.
        // This branch returns directly, keeping the folder that the successful call set.
        found = FindIniInSystemFolder(root, QStringLiteral("System"), iniName, SystemDirectoryName, unreadable);
        if (found.isEmpty())
            found = FindIniInSystemFolder(root, QStringLiteral("System64"), iniName, SystemDirectoryName, unreadable);
        if (found.isEmpty()) {
            SystemDirectoryName.clear();
            if (UnreadableFolder)
                *UnreadableFolder = unreadable;
        }
        return found;
    }
    // In the rooted and folder-part branches, an empty result or a path that is not a regular file
    // counts as none found.
    if (!IsExistingFile(found)) {
        if (UnreadableFolder)
            *UnreadableFolder = unreadable;
        return {};
    }
    const QFileInfo info(found);
    // Here the INI's own folder is reported as the system folder, whatever it is named.
    SystemDirectoryName = info.absolutePath();
    return info.absoluteFilePath();
}

bool QNIsPlainPackageName(const QString& Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (const QChar c : Name) {
        // Control characters below 32 are refused along with separators and the colon. "Core"
        // passes, while "../Core", "C:Core" and a name holding a tab do not.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    }
    return true;
}

bool ReadUccEditPackageEntriesFromIni(const QString& IniFileName, QStringList* Entries, QString* Error)
{
    if (Error)
        Error->clear();
    // With no list there is nothing to fill, so the file is not opened and True is returned.
    if (!Entries)
        return true;
    Entries->clear();
    // A missing file is no failure: the cleared list comes back with True.
    if (IniFileName.isEmpty() || !QFileInfo::exists(IniFileName))
        return true;

    QString text;
    if (!TryReadAnsiTextFile(IniFileName, text, Error))
        return false;

    // All three line-end styles split alike. The static pattern is built once per run.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    bool bInSection = false;
    for (const QString& rawLine : text.split(lineBreak)) {
        const QString line = rawLine.trimmed();
        // Comment lines are dropped before headers are checked, so ";[Editor.EditorEngine]" opens
        // no section.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Each header decides afresh, so any other header ends the section. The whole
            // bracketed line is compared case-insensitively: "[editor.editorengine]" matches, but
            // "[ Editor.EditorEngine ]" does not.
            bInSection = line.compare(kPackageSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!bInSection)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        // Only the text before the first "=" is the key, so "editpackages = Core" counts, and a
        // value may itself hold "=".
        if (line.left(equals).trimmed().compare(kPackagesKey, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = UnquoteValue(line.mid(equals + 1).trimmed());
        // Empty values such as "EditPackages=" or "EditPackages=\"\"" are dropped; duplicates are
        // kept.
        if (!value.isEmpty())
            Entries->append(value);
    }
    return true;
}

bool ReadUccEditPackagesFromIni(const QString& IniFileName, QStringList* Packages, QString* Error)
{
    if (!Packages) {
        if (Error)
            Error->clear();
        return true;
    }
    const bool bRead = ReadUccEditPackageEntriesFromIni(IniFileName, Packages, Error);
    // The filter runs even after a failed read, but the list was cleared before reading, so
    // nothing is warned then.
    Packages->removeIf([&IniFileName](const QString& Value) {
        if (QNIsPlainPackageName(Value))
            return false;
        qWarning("Skipped EditPackages entry \"%s\" in %s: not a plain package name", qUtf8Printable(Value),
                 qUtf8Printable(IniFileName));
        return true;
    });
    return bRead;
}
