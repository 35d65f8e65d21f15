/*
 * Checks QNMessageName, which turns control characters, DEL and the bytes Windows-1252 leaves
 * undefined into \x escapes with two upper-case hex digits. Every other character, including a
 * backslash, stays as it is, and escaping the output again must change nothing.
 */
#include "QNMessageName.h"
#include "QNAnsiText.h"

#include <gtest/gtest.h>

TEST(MessageName, ControlCharactersAreEscapedAndTheRestStays)
{
    const struct {
        const char* Case;
        QString Name;
        QString Expected;
    } cases[] = {
        {"a plain name", QStringLiteral("MyPkg.Group.Tex"), QStringLiteral("MyPkg.Group.Tex")},
        {"empty", QString(), QString()},
        {"a raw 0x10 and a CR", QStringLiteral("P\x10Q\rR"), QStringLiteral("P\\x10Q\\x0DR")},
        {"line feed, tab, NUL, escape", QString::fromUtf16(u"\n\t\0\x1B", 4), QStringLiteral("\\x0A\\x09\\x00\\x1B")},
        {"DEL", QStringLiteral("A\x7F"), QStringLiteral("A\\x7F")},
        {"a byte Windows-1252 leaves undefined", DecodeAnsi(QByteArray::fromHex("4e81619d")),
         QStringLiteral("N\\x81a\\x9D")},
        {"printable Windows-1252 and beyond", DecodeAnsi("\x80\x85\xE9\xA0"), DecodeAnsi("\x80\x85\xE9\xA0")},
        {"a backslash stays", QStringLiteral("Tex\\x10"), QStringLiteral("Tex\\x10")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const QString escaped = QNMessageName(c.Name);
        EXPECT_EQ(escaped, c.Expected);
        // This holds because escapes consist of printable characters and a backslash is never
        // escaped.
        EXPECT_EQ(QNMessageName(escaped), escaped) << "escaping again changes nothing";
    }
}
