/*
 * Implements the read-only streams: the base resolves seek targets, the memory stream copies from
 * its array, and the file stream serves reads from a 64 KiB window of the file, refilling or
 * bypassing it by request size. Positions may lie past the end; reads there return 0.
 */
#include "QNStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

TQNStream::~TQNStream() = default;

std::int64_t TQNStream::BytesLeft() const
{
    return std::max<std::int64_t>(0, Size() - Position());
}

std::int64_t TQNStream::ResolveSeek(std::int64_t Offset, TQNSeekOrigin Origin) const
{
    std::int64_t base = 0;
    if (Origin == TQNSeekOrigin::Current)
        base = Position();
    else if (Origin == TQNSeekOrigin::End)
        base = Size();
    std::int64_t result = 0;
    // The sum is checked for 64-bit overflow before its sign, so an offset near the limit raises
    // instead of wrapping to a wrong position.
    if (__builtin_add_overflow(base, Offset, &result) || result < 0)
        throw EQNStreamError(QStringLiteral("Invalid stream position."));
    return result;
}

TQNMemoryStream::TQNMemoryStream(QByteArray AData) : mData(std::move(AData)) {}

std::int64_t TQNMemoryStream::Read(void* Buffer, std::int64_t Count)
{
    const std::int64_t size = mData.size();
    // A position past the end, left by a seek, reads nothing rather than copying from outside the
    // array.
    if (Count <= 0 || mPosition >= size)
        return 0;
    const std::int64_t n = std::min(Count, size - mPosition);
    std::memcpy(Buffer, mData.constData() + mPosition, size_t(n));
    mPosition += n;
    return n;
}

std::int64_t TQNMemoryStream::Seek(std::int64_t Offset, TQNSeekOrigin Origin)
{
    mPosition = ResolveSeek(Offset, Origin);
    return mPosition;
}

TQNBufferedFileStream::TQNBufferedFileStream(const QString& AFileName) : mFileName(AFileName), mFile(AFileName)
{
    // Unbuffered: this class buffers itself, and QIODevice's own buffer would copy twice.
    if (!mFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EQNFileOpenError(QStringLiteral("Cannot open file \"%1\": %2.").arg(AFileName, mFile.errorString()));
    mSize = mFile.size();
    // The buffer starts uninitialized; mBufferLength of 0 marks the window empty until the first
    // fill.
    mBuffer = std::make_unique_for_overwrite<char[]>(size_t(kBufferSize));
}

TQNBufferedFileStream::~TQNBufferedFileStream() = default;

std::int64_t TQNBufferedFileStream::ReadFile(std::int64_t Offset, char* Buffer, std::int64_t Count)
{
    if (!mFile.seek(Offset))
        throw EQNStreamError(QStringLiteral("Cannot read file \"%1\": %2.").arg(mFileName, mFile.errorString()));
    const std::int64_t n = mFile.read(Buffer, Count);
    if (n < 0)
        throw EQNStreamError(QStringLiteral("Cannot read file \"%1\": %2.").arg(mFileName, mFile.errorString()));
    return n;
}

std::int64_t TQNBufferedFileStream::Read(void* Buffer, std::int64_t Count)
{
    if (Count <= 0 || mPosition >= mSize)
        return 0;
    // Count is capped to the size taken at open, so bytes appended to the file afterwards are
    // never read.
    Count = std::min(Count, mSize - mPosition);
    char* out = static_cast<char*>(Buffer);
    std::int64_t done = 0;
    while (done < Count) {
        const std::int64_t want = Count - done;
        // Bytes already in the window are copied first; a request running past its end takes the
        // rest on the next pass.
        if (mPosition >= mBufferStart && mPosition < mBufferStart + mBufferLength) {
            const std::int64_t n = std::min(want, mBufferStart + mBufferLength - mPosition);
            std::memcpy(out + done, mBuffer.get() + (mPosition - mBufferStart), size_t(n));
            done += n;
            mPosition += n;
            continue;
        }
        std::int64_t n = 0;
        // A request of 64 KiB or more skips the window, which keeps its old contents; a smaller
        // one refills it from the position, e.g. 100 bytes at 70 000 load 70 000 .. 135 535.
        if (want >= kBufferSize) {
            // A large block (an export's data) goes straight to the caller.
            n = ReadFile(mPosition, out + done, want);
            if (n > 0) {
                done += n;
                mPosition += n;
            }
        } else {
            n = ReadFile(mPosition, mBuffer.get(), kBufferSize);
            mBufferStart = mPosition;
            mBufferLength = std::max<std::int64_t>(0, n);
        }
        if (n <= 0)
            break; // the file shrank since it was opened
    }
    return done;
}

std::int64_t TQNBufferedFileStream::Seek(std::int64_t Offset, TQNSeekOrigin Origin)
{
    mPosition = ResolveSeek(Offset, Origin);
    return mPosition;
}
