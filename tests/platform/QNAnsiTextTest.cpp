/*
 * Tests the Windows-1252 text layer: decoding and encoding every byte, AnsiToUtf8 and its no-copy
 * ASCII path, lossy encoding, file reads and writes, and choosing the encoding from a byte order
 * mark. A RejectLossy write refuses text the code page cannot hold and leaves the old file as it
 * was, while AllowLossy writes "?" for each such character. Line ends are kept exactly as written.
 */
#include "QNAnsiText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AnsiText, EveryByteRoundTrips)
{
    // All 256 byte values must decode to 256 units and encode back unchanged. lossy starts true,
    // so the check proves that EncodeAnsi clears it.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = DecodeAnsi(all);
    ASSERT_EQ(text.size(), 256);
    bool lossy = true;
    EXPECT_EQ(EncodeAnsi(text, &lossy), all);
    EXPECT_FALSE(lossy);
}

TEST(AnsiText, DecodesCodePageSpecificBytes)
{
    struct Case {
        unsigned char byte;
        char16_t unit;
    };
    // Each pair is a byte and the UTF-16 unit DecodeAnsi must produce for it, both alone and
    // inside longer buffers.
    const Case cases[] = {
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
        {0x92, 0x2019}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const QString text = DecodeAnsi(QByteArray(1, char(c.byte)));
        EXPECT_EQ(text[0].unicode(), c.unit);
        // Inside longer texts too, before, at and after whole runs of eight ASCII bytes.
        for (int at : {3, 8, 16, 21}) {
            QByteArray bytes(24, 'a');
            bytes[at] = char(c.byte);
            QString expected(24, u'a');
            expected[at] = QChar(c.unit);
            EXPECT_EQ(DecodeAnsi(bytes), expected) << at;
        }
    }
}

TEST(AnsiText, ToUtf8IsTheDecodedText)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // The explicit length keeps the embedded NUL and everything after it, which a plain char*
    // constructor would cut off.
    const QByteArray ascii("class Test extends Actor;\r\n\0// done\n", 37);
    // A byte of the upper half before, at and after whole runs of eight ASCII bytes.
    for (const QByteArray& bytes : {all, ascii, ascii + char(0x80), char(0xE9) + ascii, ascii.left(8) + char(0x9F)}) {
        // The hex of the input names the failing case.
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(AnsiToUtf8(bytes), DecodeAnsi(bytes).toUtf8());
    }
    // For pure ASCII input, AnsiToUtf8 returns an array that shares the input's data, which the
    // pointer comparison shows.
    EXPECT_EQ(AnsiToUtf8(ascii).constData(), ascii.constData()) << "ASCII is not copied";
}

TEST(AnsiText, EncodingOutsideTheCodePageIsReportedAsLossy)
{
    bool lossy = false;
    // A character with no byte in the code page becomes "?" and sets lossy. IsAnsiRepresentable
    // gives the same verdict for a whole string without encoding it.
    const QByteArray bytes = EncodeAnsi(QStringLiteral("a\u0416b"), &lossy); // Cyrillic Zhe
    EXPECT_TRUE(lossy);
    EXPECT_EQ(bytes, QByteArray("a?b"));
    EXPECT_FALSE(IsAnsiRepresentable(QStringLiteral("\u0416")));
    EXPECT_TRUE(IsAnsiRepresentable(QStringLiteral("\u20AC caf\u00E9")));
}

TEST(AnsiText, WriteAndReadBackKeepsBytesAndLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Test.uc"));
    // The text mixes CRLF with two non-ASCII characters, so the byte check covers both the line
    // ends and the single-byte encoding.
    const QString text = QStringLiteral("class Test;\r\n// caf\u00E9 \u20AC\r\n");
    QString error;
    ASSERT_TRUE(TryWriteAnsiTextFile(path, text, TQNAnsiWriteMode::RejectLossy, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("class Test;\r\n// caf\xE9 \x80\r\n"));
    QString back;
    ASSERT_TRUE(TryReadAnsiTextFile(path, back, &error));
    EXPECT_EQ(back, text);
}

TEST(AnsiText, LossyWriteIsRefusedAndLeavesTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Keep.uc"));
    // With the file holding "old", the refused write must return false with an error and leave the
    // content unchanged. AllowLossy then writes the same text with "?".
    ASSERT_TRUE(TryWriteAnsiTextFile(path, QStringLiteral("old"), TQNAnsiWriteMode::RejectLossy));
    QString error;
    EXPECT_FALSE(TryWriteAnsiTextFile(path, QStringLiteral("new \u0416"), TQNAnsiWriteMode::RejectLossy, &error));
    EXPECT_FALSE(error.isEmpty());
    QString back;
    ASSERT_TRUE(TryReadAnsiTextFile(path, back));
    EXPECT_EQ(back, QStringLiteral("old"));
    EXPECT_TRUE(TryWriteAnsiTextFile(path, QStringLiteral("new \u0416"), TQNAnsiWriteMode::AllowLossy));
    ASSERT_TRUE(TryReadAnsiTextFile(path, back));
    EXPECT_EQ(back, QStringLiteral("new ?"));
}

TEST(AnsiText, ReadingAMissingFileFailsWithAnError)
{
    QString text, error;
    // A path in a folder that does not exist cannot be opened, so the call returns false and fills
    // the error.
    EXPECT_FALSE(TryReadAnsiTextFile(QStringLiteral("/nonexistent/dir/x.uc"), text, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(AnsiText, ByteOrderMarksChooseTheEncodingAndAreDropped)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // Covers no mark, the three marks, and a lone first byte of the UTF-8 mark, which must not be
    // taken as a mark. The mark never appears in the decoded text.
    const Case cases[] = {
        {"no mark: Windows-1252", QByteArray("caf\xE9 \x80"), QString::fromUtf8("café €")},
        {"UTF-8",
         QByteArray("\xEF\xBB\xBF"
                    "caf\xC3\xA9"),
         QString::fromUtf8("café")},
        {"UTF-16 LE",
         QByteArray("\xFF\xFE"
                    "a\0\xE9\0",
                    6),
         QString::fromUtf8("aé")},
        {"UTF-16 BE",
         QByteArray("\xFE\xFF"
                    "\0a\0\xE9",
                    6),
         QString::fromUtf8("aé")},
        {"a lone mark byte stays Windows-1252",
         QByteArray("\xEF"
                    "a"),
         QString::fromUtf8("ïa")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeTextDetectingBom(c.bytes), c.text);
        // Every case reuses the same file name; Truncate lets a shorter content replace a longer
        // one completely.
        QFile file(dir.filePath(QStringLiteral("bom.uc")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        QString text;
        ASSERT_TRUE(TryReadTextFileDetectingBom(file.fileName(), text));
        EXPECT_EQ(text, c.text);
    }
    QString text;
    QString error;
    EXPECT_FALSE(TryReadTextFileDetectingBom(dir.filePath(QStringLiteral("missing.uc")), text, &error));
    // A missing file gives false and an error starting with "Cannot open".
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open")));
}
