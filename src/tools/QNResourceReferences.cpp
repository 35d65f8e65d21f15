/*
 * Turns resource references such as Texture'Pkg.Group.Name' into display names, object paths and
 * package, group and object parts. It also finds the listed item that a reference names and builds
 * a DynamicLoadObject expression. Each function works only on its arguments; the item list is
 * reached through the index callback.
 */
#include "QNResourceReferences.h"

#include <QFileInfo>

QString QNReferenceToDisplayName(const QString& AReference, const QString& AClassWord)
{
    QString text = AReference.trimmed();
    const QString prefix = AClassWord + u'\'';
    // The class word is stripped only when it is followed by an apostrophe, and the closing
    // apostrophe is removed only in that case.
    if (text.startsWith(prefix, Qt::CaseInsensitive)) {
        text.remove(0, prefix.size());
        if (text.endsWith(u'\''))
            text.chop(1);
    }
    return text;
}

QString ExtractResourceObjectPath(const QString& AReference)
{
    const QString text = AReference.trimmed();
    const qsizetype first = text.indexOf(u'\'');
    const qsizetype last = text.lastIndexOf(u'\'');
    // For example, "Texture'Pkg.Grp.Name'" gives "Pkg.Grp.Name". A single apostrophe fails the
    // last > first test, so the whole trimmed text is returned.
    if (first >= 0 && last > first)
        return text.mid(first + 1, last - first - 1).trimmed();
    return text;
}

TQNResourceNameParts QNSplitResourcePath(const QString& APath, const QString& APackageFileName)
{
    TQNResourceNameParts parts;
    const qsizetype first = APath.indexOf(u'.');
    if (first < 0) {
        parts.ObjectName = APath;
    } else {
        const qsizetype last = APath.lastIndexOf(u'.');
        parts.PackageName = APath.left(first);
        // For example, "Pkg.Grp.Sub.Name" gives package Pkg, group "Grp.Sub" and object Name. With
        // only one dot the group stays empty.
        if (last != first)
            parts.GroupName = APath.mid(first + 1, last - first - 1);
        parts.ObjectName = APath.mid(last + 1);
    }
    if (parts.PackageName.isEmpty())
        parts.PackageName = QFileInfo(APackageFileName).completeBaseName();
    // A path ending in a dot, such as "Pkg.", leaves the object empty, so the whole path is used
    // as the object name.
    if (parts.ObjectName.isEmpty())
        parts.ObjectName = APath;
    return parts;
}

bool ResourceItemMatches(const QString& ARequestedPath, const QString& AItemGroupName, const QString& AItemObjectName)
{
    if (ARequestedPath.isEmpty() || AItemObjectName.isEmpty())
        return false;
    // A bare name is compared with the object name alone, so it matches an object of that name in
    // any group.
    if (!ARequestedPath.contains(u'.'))
        return ARequestedPath.compare(AItemObjectName, Qt::CaseInsensitive) == 0;
    const QString full = AItemGroupName.isEmpty() ? AItemObjectName : AItemGroupName + u'.' + AItemObjectName;
    return ARequestedPath.compare(full, Qt::CaseInsensitive) == 0;
}

qsizetype QNResolveResourceItem(const QString& AReference, const QStringList& AEditPackageNames,
                                const std::function<bool(const QString&)>& AIsKnownPackage, qsizetype ACount,
                                const std::function<TQNResourceNameParts(qsizetype)>& AItemNames)
{
    const QString path = ExtractResourceObjectPath(AReference);
    if (path.isEmpty())
        return -1;
    QString relativePath = path;
    QString package;
    const qsizetype dot = path.indexOf(u'.');
    // The first part counts as a package only if the callback knows it. For example, with Engine
    // known, "Engine.Grp.Name" is searched in Engine as "Grp.Name". Without a callback the whole
    // path is searched in every EditPackages entry.
    if (dot >= 0 && AIsKnownPackage && AIsKnownPackage(path.left(dot))) {
        package = path.left(dot);
        relativePath = path.mid(dot + 1);
    }
    const auto findIn = [&](const QString& APackage) -> qsizetype {
        for (qsizetype index = 0; index < ACount; ++index) {
            const TQNResourceNameParts names = AItemNames(index);
            if (names.PackageName.compare(APackage, Qt::CaseInsensitive) == 0 &&
                ResourceItemMatches(relativePath, names.GroupName, names.ObjectName))
                return index;
        }
        return -1;
    };
    // An explicit package is the only place searched, and a miss there returns -1 without trying
    // the EditPackages.
    if (!package.isEmpty())
        return findIn(package);
    // Blank entries are skipped. Each findIn pass is a full linear walk over ACount items.
    for (const QString& entry : AEditPackageNames) {
        const QString editPackage = entry.trimmed();
        if (editPackage.isEmpty())
            continue;
        const qsizetype index = findIn(editPackage);
        if (index >= 0)
            return index;
    }
    return -1;
}

QString QNBuildDynamicLoadObjectCode(const QString& AClassWord, const QString& AReference)
{
    const QString path = ExtractResourceObjectPath(AReference);
    if (path.isEmpty())
        return QString();
    // The class word must match exactly, case included. For example, ("Texture", "Texture'Pkg.T'")
    // gives Texture(DynamicLoadObject("Pkg.T", class'Texture')).
    if (AClassWord != QLatin1String("Font") && AClassWord != QLatin1String("Texture") &&
        AClassWord != QLatin1String("Sound"))
        return QString();
    return QStringLiteral("%1(DynamicLoadObject(\"%2\", class'%1'))").arg(AClassWord, path);
}
