#pragma once
// A small read-only byte stream of our own. Package readers read field by field (a byte, a
// compact index), so a read must cost nanoseconds: QIODevice, with its signals, locking and
// double buffering, is too heavy for that. Streams are used by one thread at a time.

#include "QNException.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

enum class TQNSeekOrigin { Begin, Current, End };

// A read or positioning failure of a stream, or a file that cannot be written.
class EQNStreamError : public EQNException {
public:
    using EQNException::EQNException;
};

// A file that exists but cannot be opened (or created).
class EQNFileOpenError : public EQNStreamError {
public:
    using EQNStreamError::EQNStreamError;
};

class TQNStream {
public:
    TQNStream() = default;
    virtual ~TQNStream();

    TQNStream(const TQNStream&) = delete;
    TQNStream& operator=(const TQNStream&) = delete;

    // Copies up to Count bytes from the position into Buffer and moves on by what it copied:
    // fewer at the end of the stream, 0 there and for Count <= 0.
    virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
    // The new position. Whole streams raise EQNStreamError for a position below 0 and allow one
    // past the end (reads there give 0); range streams clamp into 0 .. Size() instead.
    virtual std::int64_t Seek(std::int64_t Offset, TQNSeekOrigin Origin) = 0;
    virtual std::int64_t Size() const = 0;
    virtual std::int64_t Position() const = 0;

    void SetPosition(std::int64_t APosition) { Seek(APosition, TQNSeekOrigin::Begin); }
    // Bytes between the position and the end; 0 when the position is past the end.
    std::int64_t BytesLeft() const;

protected:
    // Offset resolved against Origin for a whole stream; raises for a result below 0 or one
    // that does not fit 64 bits.
    std::int64_t ResolveSeek(std::int64_t Offset, TQNSeekOrigin Origin) const;
};

// A stream over bytes held in memory. The array is shared, not copied (QByteArray is
// implicitly shared and never written through here), so the caller may keep its copy.
class TQNMemoryStream final : public TQNStream {
public:
    explicit TQNMemoryStream(QByteArray AData);

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TQNSeekOrigin Origin) override;
    std::int64_t Size() const override { return mData.size(); }
    std::int64_t Position() const override { return mPosition; }

    const QByteArray& Data() const { return mData; }

private:
    QByteArray mData;
    std::int64_t mPosition = 0;
};

// A file opened read-only with a read buffer of its own, so that a table of small fields costs
// a few large reads of the file. The size is taken when the file is opened: a file that
// shrinks afterwards gives short reads, never a crash.
class TQNBufferedFileStream final : public TQNStream {
public:
    static constexpr std::int64_t kBufferSize = 64 * 1024;

    // Raises EQNFileOpenError with the system's reason when the file cannot be opened.
    explicit TQNBufferedFileStream(const QString& AFileName);
    ~TQNBufferedFileStream() override;

    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TQNSeekOrigin Origin) override;
    std::int64_t Size() const override { return mSize; }
    std::int64_t Position() const override { return mPosition; }

    const QString& FileName() const { return mFileName; }

private:
    // Reads at most Count bytes at Offset straight from the file; raises on a device error.
    std::int64_t ReadFile(std::int64_t Offset, char* Buffer, std::int64_t Count);

    QString mFileName;
    QFile mFile;
    std::int64_t mSize = 0;
    std::int64_t mPosition = 0;
    std::unique_ptr<char[]> mBuffer;
    std::int64_t mBufferStart = 0; // file offset of mBuffer[0]
    std::int64_t mBufferLength = 0;
};
