/*
 * Builds stamps from one stat call on Unix, or from QFileInfo elsewhere with millisecond times.
 * Content digests come from a full read hashed with std::hash. A stamp with Size -1 marks a
 * missing path or one of the wrong kind. QNStampIsSettled decides when an unchanged stamp may
 * stand for unchanged contents.
 */
#include "QNFileStamp.h"

#include "QNAnsiText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <string_view>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

TQNFileStamp StampOf(const QString& Path, bool bFolder)
{
    TQNFileStamp stamp;
    // An empty path is never looked up and gives Size -1.
    if (Path.isEmpty())
        return stamp;
#ifdef Q_OS_UNIX
    // One stat call, with the nanoseconds the file system keeps.
    struct stat status {};
    if (::stat(QFile::encodeName(Path).constData(), &status) != 0 ||
        !(bFolder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode)))
        return stamp;
    // Folders report Size 0, so Exists holds for them.
    stamp.Size = bFolder ? 0 : std::int64_t(status.st_size);
    stamp.ModifiedNs = std::int64_t(status.st_mtim.tv_sec) * 1000000000 + std::int64_t(status.st_mtim.tv_nsec);
#else
    const QFileInfo info(Path);
    if (!(bFolder ? info.isDir() : info.isFile()))
        return stamp;
    stamp.Size = bFolder ? 0 : info.size();
    stamp.ModifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

} // namespace

TQNFileStamp QNFileStampOf(const QString& Path)
{
    return StampOf(Path, false);
}

TQNFileStamp QNFolderStampOf(const QString& Path)
{
    return StampOf(Path, true);
}

TQNFileStamp QNFileStampOfHandle(int Handle)
{
    TQNFileStamp stamp;
#ifdef Q_OS_UNIX
    struct stat status {};
    if (Handle < 0 || ::fstat(Handle, &status) != 0 || !S_ISREG(status.st_mode))
        return stamp;
    stamp.Size = std::int64_t(status.st_size);
    stamp.ModifiedNs = std::int64_t(status.st_mtim.tv_sec) * 1000000000 + std::int64_t(status.st_mtim.tv_nsec);
#else
    // Off Unix the handle is not inspected, and the stamp stays at Size -1.
    Q_UNUSED(Handle);
#endif
    return stamp;
}

TQNContentDigest QNContentDigestOf(QByteArrayView Bytes)
{
    return {std::int64_t(Bytes.size()), std::hash<std::string_view>{}(std::string_view(Bytes.data(), Bytes.size()))};
}

TQNContentDigest QNFileContentDigestOf(const QString& Path)
{
    QByteArray bytes;
    // A folder or an unreadable file gives the default digest, with Size -1.
    if (!QFileInfo(Path).isFile() || !TryReadFileBytes(Path, bytes))
        return {};
    return QNContentDigestOf(bytes);
}

std::int64_t QNFileClockNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool QNStampIsSettled(const TQNFileStamp& Stamp, std::int64_t ReadStartNs)
{
    constexpr std::int64_t kSettledNs = 2'000'000'000;
    // With ReadStartNs at 10 s, a time of 7.9 s is settled but 8.5 s is not; a missing file never
    // is.
    return Stamp.Exists() && Stamp.ModifiedNs < ReadStartNs - kSettledNs;
}
