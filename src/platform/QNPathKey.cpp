/*
 * Keys files and folders: a path is expanded once and folded, and a keyed path carries both forms,
 * so its folder can be cut from both alike.
 */
#include "QNPathKey.h"

#include "QNFilePath.h"

QString QNPathKey(const QString& Path)
{
    return QNFoldCase(QNExpandPath(Path));
}

TQNKeyedPath TQNKeyedPath::Folder() const
{
    const qsizetype separator = Path.lastIndexOf(QLatin1Char('/'));
    if (separator < 0)
        return *this;
    // A separator at index 0 keeps the root, so "/b.txt" gives "/" and "/a/b.txt" gives "/a"; Key
    // is as long as Path, so one length cuts both.
    const qsizetype length = separator == 0 ? 1 : separator;
    return {Path.left(length), Key.left(length)};
}

TQNKeyedPath QNKeyPath(const QString& Path)
{
    TQNKeyedPath keyed;
    keyed.Path = QNExpandPath(Path);
    keyed.Key = QNFoldCase(keyed.Path);
    return keyed;
}

TQNKeyedPath QNKeyExpandedPath(const QString& ExpandedPath)
{
    if (!ExpandedPath.isEmpty() && !QNIsExpandedPath(ExpandedPath))
        return QNKeyPath(ExpandedPath); // not what it was taken for: the key stays right
    return {ExpandedPath, QNFoldCase(ExpandedPath)};
}

TQNKeyedPath QNKeyFileName(const QString& FileName)
{
    // A backslash counts as a folder part too, so such a name is expanded rather than kept as a
    // bare name.
    if (FileName.contains(QLatin1Char('/')) || FileName.contains(QLatin1Char('\\')))
        return QNKeyPath(FileName);
    return {FileName, QNFoldCase(FileName)};
}
