#pragma once
// What tells, without reading it, whether a file or folder changed since it was last looked
// at: its size and modification time. Thread-safe.

#include <QByteArrayView>
#include <QString>

#include <cstdint>

struct TQNFileStamp {
    std::int64_t Size = -1;      // -1: no such file (or folder)
    std::int64_t ModifiedNs = 0; // modification time, nanoseconds since the epoch
    bool Exists() const { return Size >= 0; }
    bool operator==(const TQNFileStamp&) const = default;
};

// The stamp of a regular file (following links); Size -1 for anything else.
TQNFileStamp QNFileStampOf(const QString& Path);
// The stamp of a folder (following links), whose time moves when entries come or go; Size 0,
// or -1 for anything but a folder.
TQNFileStamp QNFolderStampOf(const QString& Path);

// The stamp of the regular file open under the handle (a POSIX file descriptor); Size -1 when
// it cannot be told.
TQNFileStamp QNFileStampOfHandle(int Handle);

// What tells, reading them, whether a file's bytes are those seen before, when its stamp moved
// without a change (a touch, a rewrite with the same bytes): their size and a 64-bit hash.
// Equal digests are taken as equal bytes.
struct TQNContentDigest {
    std::int64_t Size = -1; // -1: none taken
    std::uint64_t Hash = 0;
    bool Known() const { return Size >= 0; }
    bool operator==(const TQNContentDigest&) const = default;
};

TQNContentDigest QNContentDigestOf(QByteArrayView Bytes);
// The digest of a regular file's bytes; Size -1 when it cannot be read.
TQNContentDigest QNFileContentDigestOf(const QString& Path);

// Nanoseconds since the epoch now, on the clock file times are written with.
std::int64_t QNFileClockNowNs();

// Whether what was read of a file (or folder) whose stamp was taken at ReadStartNs may be
// taken again while the stamp stays the same: the time lies well before the reading, so that
// any change since (even in the same tick of the file system's clock) moves it.
bool QNStampIsSettled(const TQNFileStamp& Stamp, std::int64_t ReadStartNs);
