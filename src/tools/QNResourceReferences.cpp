#include "QNResourceReferences.h"

#include <QFileInfo>

QString QNReferenceToDisplayName(const QString& AReference, const QString& AClassWord)
{
    QString text = AReference.trimmed();
    const QString prefix = AClassWord + u'\'';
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
        if (last != first)
            parts.GroupName = APath.mid(first + 1, last - first - 1);
        parts.ObjectName = APath.mid(last + 1);
    }
    if (parts.PackageName.isEmpty())
        parts.PackageName = QFileInfo(APackageFileName).completeBaseName();
    if (parts.ObjectName.isEmpty())
        parts.ObjectName = APath;
    return parts;
}
