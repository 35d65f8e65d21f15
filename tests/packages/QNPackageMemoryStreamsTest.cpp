/*
 * Tests two window streams: a memory range over a byte array and an export range over another
 * stream. Both pass the same checks of reading, cutting reads at the window's end and clamping
 * seeks. The memory window's bound checks and the export window's repositioning of a shared source
 * are then tested separately.
 */
#include "PackageTestSupport.h"
#include "QNPackageMemoryStreams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Sixteen bytes whose characters equal their offsets in hex, so every read shows where it came
// from.
const QByteArray kBytes("0123456789abcdef");

} // namespace

TEST(RangeStreams, ReadOnlyTheirWindowAndClampSeeks)
{
    TQNMemoryStream source(kBytes);
    // Both windows cover offsets 4 to 9 of kBytes, which read 456789.
    const std::function<std::unique_ptr<TQNStream>()> makers[] = {
        [] { return std::make_unique<TQNMemoryRangeStream>(kBytes, 4, 6); },
        [&] { return std::make_unique<TQNExportRangeStream>(&source, 4, 6); },
    };
    for (const auto& make : makers) {
        const std::unique_ptr<TQNStream> stream = make();
        EXPECT_EQ(stream->Size(), 6);
        char buffer[16] = {};
        EXPECT_EQ(stream->Read(buffer, 4), 4);
        EXPECT_EQ(QByteArray(buffer, 4), QByteArray("4567"));
        EXPECT_EQ(stream->Read(buffer, 16), 2); // cut at the window's end
        EXPECT_EQ(QByteArray(buffer, 2), QByteArray("89"));
        EXPECT_EQ(stream->Read(buffer, 1), 0);
        // A negative count reads nothing.
        EXPECT_EQ(stream->Read(buffer, -3), 0);
        struct Seek {
            std::int64_t Offset;
            TQNSeekOrigin Origin;
            std::int64_t Expected;
        };
        // Results stay within 0 to 6 relative to the window, even at the int64 extremes. For
        // example, End - 2 gives 4, and Current + 1 from there gives 5.
        for (const Seek& s : {Seek{-5, TQNSeekOrigin::Begin, 0}, Seek{99, TQNSeekOrigin::Begin, 6},
                              Seek{-2, TQNSeekOrigin::End, 4}, Seek{1, TQNSeekOrigin::Current, 5},
                              Seek{std::numeric_limits<std::int64_t>::max(), TQNSeekOrigin::Current, 6},
                              Seek{std::numeric_limits<std::int64_t>::min(), TQNSeekOrigin::End, 0}}) {
            EXPECT_EQ(stream->Seek(s.Offset, s.Origin), s.Expected);
            EXPECT_EQ(stream->Position(), s.Expected);
        }
        stream->SetPosition(5);
        EXPECT_EQ(stream->Read(buffer, 3), 1);
        EXPECT_EQ(buffer[0], '9');
    }
}

TEST(RangeStreams, MemoryWindowsMustLieInsideTheirArray)
{
    // A negative start or size, a start past 16, or a start plus size past 16 (as with 10 + 7) is
    // refused with the same message.
    for (auto [start, size] : {std::pair<std::int64_t, std::int64_t>{-1, 1}, {0, -1}, {17, 0}, {10, 7}}) {
        SCOPED_TRACE(start);
        try {
            TQNMemoryRangeStream stream(kBytes, start, size);
            ADD_FAILURE() << "a window outside the array";
        } catch (const EQNStreamError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Invalid memory range stream bounds."));
        }
    }
    // A window of size 0 right at the array's end is allowed.
    EXPECT_EQ(TQNMemoryRangeStream(kBytes, 16, 0).Size(), 0);
}

TEST(RangeStreams, ExportWindowsSetTheSourcePositionOnEveryRead)
{
    TQNMemoryStream source(kBytes);
    TQNExportRangeStream first(&source, 0, 4);
    TQNExportRangeStream second(&source, 10, 4);
    char a = 0;
    char b = 0;
    // Reads on two windows are interleaved over one source. first still reads 1 after second moved
    // the source to offset 10, so each read seeks the source to the window's own position.
    first.Read(&a, 1);
    second.Read(&b, 1);
    first.Read(&a, 1);
    EXPECT_EQ(a, '1');
    EXPECT_EQ(b, 'a');
    // A window running past a shorter source reads what is there.
    TQNExportRangeStream beyond(&source, 14, 10);
    char buffer[10];
    // Offsets 14 and 15 are all the source has, so 2 of the 10 bytes are read.
    EXPECT_EQ(beyond.Read(buffer, 10), 2);
    TQNExportRangeStream none(nullptr, 0, 10);
    // A null source reads nothing.
    EXPECT_EQ(none.Read(buffer, 1), 0);
}
