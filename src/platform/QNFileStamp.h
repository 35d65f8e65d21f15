#pragma once
// What tells, without reading it, whether a file or folder changed since it was last looked
// at: its size and modification time. Thread-safe.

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

// Nanoseconds since the epoch now, on the clock file times are written with.
std::int64_t QNFileClockNowNs();

// Whether what was read of a file (or folder) whose stamp was taken at ReadStartNs may be
// taken again while the stamp stays the same: the time lies well before the reading, so that
// any change since (even in the same tick of the file system's clock) moves it.
bool QNStampIsSettled(const TQNFileStamp& Stamp, std::int64_t ReadStartNs);
