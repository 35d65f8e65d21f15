#include "QNCaseInsensitivePath.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace

QString FindChildCaseInsensitive(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QString exact = JoinPath(folder, name);
    if (QFileInfo::exists(exact))
        return exact;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return JoinPath(folder, entry);
    return {};
}

QString ResolvePathCaseInsensitive(const QString& base, const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString current = QDir::isAbsolutePath(rel) ? QStringLiteral("/") : base;
    const QString exact = QDir::isAbsolutePath(rel) ? rel : JoinPath(base, rel);
    if (QFileInfo::exists(exact))
        return QDir::cleanPath(exact);
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            current = JoinPath(current, part);
            continue;
        }
        current = FindChildCaseInsensitive(current, part);
        if (current.isEmpty())
            return {};
    }
    return QDir::cleanPath(current);
}

QStringList ListFilesWithSuffix(const QString& folder, const QString& suffix)
{
    QStringList result;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries)
        if (entry.endsWith(suffix, Qt::CaseInsensitive))
            result.append(JoinPath(folder, entry));
    return result;
}

QStringList ListSubfolders(const QString& folder)
{
    QStringList result;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        result.append(JoinPath(folder, entry));
    return result;
}
