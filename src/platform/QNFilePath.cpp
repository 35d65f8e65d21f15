/*
 * Expands paths to the absolute clean form and counts calls per thread; text already in that form
 * skips the file system.
 */
#include "QNFilePath.h"

#include <QDir>
#include <QFileInfo>

namespace {

thread_local std::uint64_t tExpandPathCount = 0;

} // namespace

std::uint64_t QNExpandPathCount()
{
    return tExpandPathCount;
}

bool QNIsExpandedPath(const QString& Path)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(Path);
    return false;
#else
    const qsizetype n = Path.size();
    // Rejects "/" alone and any trailing slash; "/a//b" fails later on its empty part and "/a/./b"
    // on its "." part.
    if (n < 2 || Path.at(0) != QLatin1Char('/') || Path.at(n - 1) == QLatin1Char('/'))
        return false;
    qsizetype partStart = 1;
    // Running i up to n treats the end as a final separator, so the last part is checked too.
    for (qsizetype i = 1; i <= n; ++i) {
        if (i < n && Path.at(i) != QLatin1Char('/')) {
            if (Path.at(i) == QLatin1Char('\\'))
                return false;
            continue;
        }
        const qsizetype length = i - partStart;
        if (length == 0 || (length <= 2 && Path.at(partStart) == QLatin1Char('.') &&
                            (length == 1 || Path.at(partStart + 1) == QLatin1Char('.'))))
            return false;
        partStart = i + 1;
    }
    return true;
#endif
}

QString QNExpandPath(const QString& Path)
{
    ++tExpandPathCount;
    if (Path.isEmpty())
        return {};
    if (QNIsExpandedPath(Path))
        return Path;
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}
