/*
 * Two read-only range streams: one over a shared byte array, one over a borrowed source stream.
 * Each keeps its own position in 0 .. Size, moves it through the shared ClampedSeek, and advances
 * it only by what a read actually returned. The memory stream checks its bounds once, in the
 * constructor, so its reads need no further checks. The export stream seeks its source before
 * every read, so any position the source held between calls is lost.
 */
#include "QNPackageMemoryStreams.h"

#include <algorithm>
#include <cstring>

namespace {

// The position a range stream seeks to, clamped into 0 .. Size without overflowing.
std::int64_t ClampedSeek(std::int64_t Position, std::int64_t Size, std::int64_t Offset, TQNSeekOrigin Origin)
{
    std::int64_t base = 0;
    if (Origin == TQNSeekOrigin::Current)
        base = Position;
    else if (Origin == TQNSeekOrigin::End)
        base = Size;
    std::int64_t target = 0;
    // If base + Offset overflows, the target goes to the end the sum ran towards: a negative
    // Offset gives 0, a positive one gives Size. For example, Position 10 with Offset INT64_MAX
    // from Current yields Size.
    if (__builtin_add_overflow(base, Offset, &target))
        target = Offset < 0 ? 0 : Size;
    return std::clamp<std::int64_t>(target, 0, Size);
}

} // namespace

TQNMemoryRangeStream::TQNMemoryRangeStream(QByteArray AData, std::int64_t AStartOffset, std::int64_t ASize)
    : mData(std::move(AData)), mStartOffset(AStartOffset), mSize(ASize)
{
    const std::int64_t length = mData.size();
    // Comparing ASize with length - AStartOffset, rather than adding the two, cannot overflow.
    // With length 100, start 90 and size 20, 20 > 10 is rejected.
    if (AStartOffset < 0 || ASize < 0 || AStartOffset > length || ASize > length - AStartOffset)
        throw EQNStreamError(QStringLiteral("Invalid memory range stream bounds."));
}

std::int64_t TQNMemoryRangeStream::Read(void* Buffer, std::int64_t Count)
{
    if (Count <= 0 || mPosition >= mSize)
        return 0;
    // Never copies past the window. With Size 100, position 95 and Count 10, n is 5.
    const std::int64_t n = std::min(Count, mSize - mPosition);
    std::memcpy(Buffer, mData.constData() + mStartOffset + mPosition, size_t(n));
    mPosition += n;
    return n;
}

std::int64_t TQNMemoryRangeStream::Seek(std::int64_t Offset, TQNSeekOrigin Origin)
{
    mPosition = ClampedSeek(mPosition, mSize, Offset, Origin);
    return mPosition;
}

TQNExportRangeStream::TQNExportRangeStream(TQNStream* ASourceStream, std::int64_t AStartOffset, std::int64_t ASize)
    : mSourceStream(ASourceStream), mStartOffset(AStartOffset), mSize(ASize)
{
}

std::int64_t TQNExportRangeStream::Read(void* Buffer, std::int64_t Count)
{
    if (!mSourceStream || Count <= 0 || mPosition >= mSize)
        return 0;
    Count = std::min(Count, mSize - mPosition);
    std::int64_t start = 0;
    // A negative start offset is not rejected at construction, so it is caught here and read as
    // end of data.
    if (__builtin_add_overflow(mStartOffset, mPosition, &start) || start < 0)
        return 0;
    mSourceStream->Seek(start, TQNSeekOrigin::Begin);
    const std::int64_t n = mSourceStream->Read(Buffer, Count);
    // A source that returns 0 or a negative count leaves the position where it was, and the caller
    // sees 0.
    if (n > 0)
        mPosition += n;
    return std::max<std::int64_t>(0, n);
}

std::int64_t TQNExportRangeStream::Seek(std::int64_t Offset, TQNSeekOrigin Origin)
{
    mPosition = ClampedSeek(mPosition, mSize, Offset, Origin);
    return mPosition;
}
