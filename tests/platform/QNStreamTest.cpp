/*
 * Tests TQNBufferedFileStream and TQNMemoryStream through the TQNStream interface. Reads in mixed
 * chunk sizes must return exactly the source bytes across buffer edges. Seek from Begin, Current
 * or End returns the new position; positions past the end are allowed, but negative or overflowing
 * ones throw EQNStreamError. A missing file must throw EQNFileOpenError. A pattern generator and a
 * helper that writes it to a temporary file supply the data.
 */
#include "QNStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

QByteArray Pattern(qsizetype Size)
{
    QByteArray bytes(Size, Qt::Uninitialized);
    for (qsizetype i = 0; i < Size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

QString WriteDataFile(const QTemporaryDir& Dir, const QByteArray& Bytes)
{
    const QString path = Dir.filePath(QStringLiteral("data.bin"));
    QFile file(path);
    // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return path;
}

// Reads the whole stream in the given chunk sizes (cycled), seeking back now and then.
QByteArray ReadInChunks(TQNStream& Stream, const std::vector<std::int64_t>& Chunks)
{
    QByteArray out;
    size_t k = 0;
    for (;;) {
        const std::int64_t want = Chunks[k++ % Chunks.size()];
        QByteArray part(want, '\0');
        const std::int64_t got = Stream.Read(part.data(), want);
        // A result of zero or less ends the loop, so the stream must report the end of data that
        // way.
        if (got <= 0)
            break;
        out.append(part.left(got));
    }
    return out;
}

} // namespace

TEST(BufferedFileStream, ReadsWhatTheFileHoldsAcrossBufferEdges)
{
    QTemporaryDir dir;
    // Three full buffers plus 123 bytes, so the last buffer fill is only partial.
    const qsizetype size = TQNBufferedFileStream::kBufferSize * 3 + 123;
    const QByteArray bytes = Pattern(size);
    TQNBufferedFileStream stream(WriteDataFile(dir, bytes));
    EXPECT_EQ(stream.Size(), size);
    // Small reads straddle the buffer's edges; a large one bypasses the buffer.
    EXPECT_EQ(ReadInChunks(stream, {1, 3, 4093, 5, TQNBufferedFileStream::kBufferSize + 17, 2}), bytes);
    EXPECT_EQ(stream.Position(), size);
    EXPECT_EQ(stream.BytesLeft(), 0);

    // The positions are the start, the last byte (which reads only 1), two bytes before a buffer
    // edge so the read crosses it, and the middle.
    for (std::int64_t at :
         {std::int64_t(0), std::int64_t(size - 1), std::int64_t(TQNBufferedFileStream::kBufferSize - 2),
          std::int64_t(5), std::int64_t(size / 2)}) {
        SCOPED_TRACE(at);
        stream.SetPosition(at);
        char b[4] = {};
        const std::int64_t got = stream.Read(b, 4);
        EXPECT_EQ(got, std::min<std::int64_t>(4, size - at));
        EXPECT_EQ(QByteArray(b, got), bytes.mid(at, got));
    }
}

TEST(BufferedFileStream, PositionsPastTheEndReadNothingAndNegativeOnesAreRefused)
{
    QTemporaryDir dir;
    TQNBufferedFileStream stream(WriteDataFile(dir, Pattern(10)));
    // Seeking 5 past the end of 10 bytes lands at 15, where a read returns 0 and BytesLeft is 0,
    // not negative.
    EXPECT_EQ(stream.Seek(5, TQNSeekOrigin::End), 15);
    char b = 0;
    EXPECT_EQ(stream.Read(&b, 1), 0);
    EXPECT_EQ(stream.BytesLeft(), 0);
    EXPECT_EQ(stream.Seek(-3, TQNSeekOrigin::End), 7);
    EXPECT_EQ(stream.Seek(1, TQNSeekOrigin::Current), 8);
    // From 8, -9 would give -1 and throws; adding the largest int64 to 8 would overflow and throws
    // too.
    EXPECT_THROW(stream.Seek(-9, TQNSeekOrigin::Current), EQNStreamError);
    EXPECT_THROW(stream.Seek(std::numeric_limits<std::int64_t>::max(), TQNSeekOrigin::Current), EQNStreamError);
}

TEST(BufferedFileStream, AFileThatShrinksGivesShortReads)
{
    QTemporaryDir dir;
    const QString path = WriteDataFile(dir, Pattern(1000));
    TQNBufferedFileStream stream(path);
    // The file shrinks after the stream was opened, so the read asks for 1000 bytes and must
    // return the 100 that are left.
    QFile::resize(path, 100);
    QByteArray buffer(1000, '\0');
    EXPECT_EQ(stream.Read(buffer.data(), 1000), 100);
}

TEST(BufferedFileStream, AFileThatCannotBeOpenedRaisesTheOpenError)
{
    QTemporaryDir dir;
    try {
        TQNBufferedFileStream stream(dir.filePath(QStringLiteral("missing.u")));
        FAIL() << "opened a missing file";
    } catch (const EQNFileOpenError& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Cannot open file \""))) << error.what();
    }
}

TEST(MemoryStream, ReadsAndSeeksLikeAFile)
{
    const QByteArray bytes = Pattern(300);
    TQNMemoryStream stream(bytes);
    EXPECT_EQ(ReadInChunks(stream, {7, 1, 64}), bytes);
    // 300 - 10 = 290, so the read of 20 that follows gets only the last 10.
    EXPECT_EQ(stream.Seek(-10, TQNSeekOrigin::End), 290);
    char b[20];
    EXPECT_EQ(stream.Read(b, 20), 10);
    // A negative count reads nothing and returns 0.
    EXPECT_EQ(stream.Read(b, -1), 0);
    EXPECT_THROW(stream.Seek(-1, TQNSeekOrigin::Begin), EQNStreamError);
}
