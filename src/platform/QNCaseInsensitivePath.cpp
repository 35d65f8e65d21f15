/*
 * Resolves Windows-style names on a case-sensitive disk. It tries the exact path first and, only
 * on a miss, lists each folder on the way and compares names case-insensitively. Listings are
 * sorted names, so among several matches the first in code-unit order wins. A miss caused by an
 * unreadable folder is reported with that folder's path.
 */
#include "QNCaseInsensitivePath.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

// The names of a folder's entries that pass the filters, in the name order of QDir::Name
// (case-sensitive). QDir::entryList sorts a list of file information; sorting the names alone
// takes a fifth of the time in a folder of a thousand scripts.
QStringList SortedEntryNames(const QString& folder, QDir::Filters filters)
{
    QDir dir(folder);
    dir.setFilter(filters);
    QStringList names;
    QDirIterator it(dir);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    // std::sort on QString compares UTF-16 code units, so "B" sorts before "a".
    std::sort(names.begin(), names.end());
    return names;
}

QString JoinPath(const QString& folder, const QString& name)
{
    // An empty folder yields the bare name, which is then taken from the current folder.
    if (folder.isEmpty())
        return name;
    // Keeps the root "/" from becoming "//name".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

bool IsUnreadableFolder(const QString& folder)
{
    const QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
    // Listing needs read permission and opening entries needs execute permission; a path that is
    // not a folder is never reported.
    return info.isDir() && !(info.isReadable() && info.isExecutable());
}

QString FindChildCaseInsensitive(const QString& folder, const QString& name, QString* unreadableFolder)
{
    if (unreadableFolder)
        unreadableFolder->clear();
    if (name.isEmpty())
        return {};
    const QString exact = JoinPath(folder, name);
    // An exact-case entry wins even when a differently cased one sorts before it.
    if (QFileInfo::exists(exact))
        return exact;
    const QString listed = folder.isEmpty() ? QStringLiteral(".") : folder;
    const QStringList entries =
        SortedEntryNames(listed, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return JoinPath(folder, entry);
    // A listing that failed looks empty: only a miss asks which it was.
    if (unreadableFolder && IsUnreadableFolder(listed))
        *unreadableFolder = listed;
    return {};
}

QString ResolvePathCaseInsensitive(const QString& base, const QString& relative, QString* unreadableFolder)
{
    if (unreadableFolder)
        unreadableFolder->clear();
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = QDir::isAbsolutePath(rel) ? QStringLiteral("/") : base;
    const QString exact = QDir::isAbsolutePath(rel) ? rel : JoinPath(base, rel);
    // A whole path that exists as spelt costs one check and no listings.
    if (QFileInfo::exists(exact))
        return QDir::cleanPath(exact);
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // "." and ".." are appended without matching, and cleanPath folds them away at the end.
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            current = JoinPath(current, part);
            continue;
        }
        // Each call clears *unreadableFolder first, so on failure it names only the folder where
        // the walk stopped.
        current = FindChildCaseInsensitive(current, part, unreadableFolder);
        if (current.isEmpty())
            return {};
    }
    return QDir::cleanPath(current);
}

QStringList ListFilesWithSuffix(const QString& folder, const QString& suffix)
{
    QStringList result;
    const QStringList entries = SortedEntryNames(folder, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.endsWith(suffix, Qt::CaseInsensitive))
            result.append(JoinPath(folder, entry));
    return result;
}

QStringList ListSubfolders(const QString& folder)
{
    QStringList result;
    const QStringList entries = SortedEntryNames(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        result.append(JoinPath(folder, entry));
    return result;
}
