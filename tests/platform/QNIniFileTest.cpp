/*
 * Tests TQNIniFile, a settings text held in memory and read with private-profile rules. Section
 * and key names match in any case, the first matching section and key win, and values are trimmed
 * and may be quoted. Integers accept decimal, $ hex and 0x hex. Writes must change only their own
 * lines, adding missing keys and sections at the ends. Files load as UTF-8 with or without a byte
 * order mark, falling back to Windows-1252, and save as UTF-8.
 */
#include "QNIniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

QByteArray ReadBytes(const QString& FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile file(FileName);
    // Truncate so each case fully replaces whatever the previous case wrote.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Bytes);
}

// CRLF line ends, a repeated key in other case, a repeated section in other case and values that
// are not clean integers exercise the reading rules.
const QString Sample = QStringLiteral("; settings\r\n"
                                      "[frmMain]\r\n"
                                      "frmMain.Left = 120 \r\n"
                                      "FRMMAIN.LEFT=999\r\n"
                                      "Quoted=\"  spaced  \"\r\n"
                                      "Single='x'\r\n"
                                      "Hex=$1F\r\n"
                                      "CHex=0x10\r\n"
                                      "Negative=-7\r\n"
                                      "Junk=12abc\r\n"
                                      "Huge=99999999999\r\n"
                                      "Empty=\r\n"
                                      "Flag=2\r\n"
                                      "Off=0\r\n"
                                      "Text=true\r\n"
                                      "\r\n"
                                      "[Other]\r\n"
                                      "Key=other\r\n"
                                      "[FRMMAIN]\r\n"
                                      "Late=1\r\n");

TEST(IniFile, ReadsWithPrivateProfileRules)
{
    TQNIniFile ini;
    ini.SetText(Sample);
    struct Case {
        const char* Key;
        int Expected;
    };
    // Junk, Huge (beyond a 32-bit int), Empty and Text are not whole integers, so they give the
    // default -1, the same as a missing key.
    const Case integers[] = {
        {"frmmain.left", 120}, // any case; the first of two keys wins; spaces trimmed
        {"Hex", 31},           {"CHex", 16},  {"Negative", -7}, {"Junk", -1},
        {"Huge", -1},          {"Empty", -1}, {"Text", -1},     {"Missing", -1},
    };
    for (const Case& c : integers) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("FrmMain"), QString::fromLatin1(c.Key), -1), c.Expected);
    }
    // Bools are read as integers: 2 is true, 0 is false, and "true" is no integer, so the default
    // is returned.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("frmMain"), QStringLiteral("Flag"), false)) << "any non-zero is true";
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("frmMain"), QStringLiteral("Off"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("frmMain"), QStringLiteral("Text"), true)) << "not an integer: default";
    EXPECT_EQ(ini.ReadString(QStringLiteral("frmMain"), QStringLiteral("Quoted"), {}), QStringLiteral("  spaced  "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("frmMain"), QStringLiteral("Single"), {}), QStringLiteral("x"));
    // An empty value still exists, so the empty string wins over the default "d".
    EXPECT_EQ(ini.ReadString(QStringLiteral("frmMain"), QStringLiteral("Empty"), QStringLiteral("d")), QString());
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("FRMMAIN"), QStringLiteral("empty")));
    // Late sits in the later [FRMMAIN] section, which is never consulted because the earlier
    // section matches first.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("frmMain"), QStringLiteral("Late"))) << "the first section wins";
    // A comment line is not taken as a key.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("frmMain"), QStringLiteral("; settings")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("other"), QStringLiteral("KEY"), {}), QStringLiteral("other"));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("OTHER")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("None")));
}

TEST(IniFile, WritesChangeOnlyTheirLines)
{
    TQNIniFile ini;
    // LF-only text with a comment, a key the writes never touch and a blank line before [B].
    ini.SetText(QStringLiteral("; kept\n[A]\nx=1\nUnknown=kept\n\n[B]\ny=2\n"));
    ini.WriteInteger(QStringLiteral("a"), QStringLiteral("X"), 5);
    ini.WriteString(QStringLiteral("A"), QStringLiteral("New"), QStringLiteral("two\r\nlines"));
    ini.WriteBool(QStringLiteral("C"), QStringLiteral("Flag"), true);
    ini.DeleteKey(QStringLiteral("B"), QStringLiteral("Y"));
    // X replaces x in place and takes the written case; New is appended after the section's last
    // key, before its blank line. The value's CR and LF each become a space, keeping it on one
    // line. The missing [C] is added after a blank line, with true written as 1. Deleting y leaves
    // [B] empty.
    EXPECT_EQ(ini.Text(), QStringLiteral("; kept\n[A]\nX=5\nUnknown=kept\nNew=two  lines\n\n[B]\n\n[C]\nFlag=1\n"));
    ini.EraseSection(QStringLiteral("b"));
    ini.EraseSection(QStringLiteral("missing"));
    // Erasing "b" removes [B] whatever its case; erasing a missing section changes nothing.
    EXPECT_EQ(ini.SectionNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(ini.KeyNames(QStringLiteral("A")),
              (QStringList{QStringLiteral("X"), QStringLiteral("Unknown"), QStringLiteral("New")}));

    TQNIniFile fresh;
    fresh.WriteInteger(QStringLiteral("S"), QStringLiteral("K"), -3);
    // In empty text the first write adds the header and key with no leading blank line.
    EXPECT_EQ(fresh.Text(), QStringLiteral("[S]\nK=-3\n"));
}

TEST(IniFile, ReadsUtf8ElseWindows1252AndWritesUtf8)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString name = folder.filePath(QStringLiteral("q.ini"));
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    // The three byte forms must read as the same text and all save as the first form.
    const Case cases[] = {
        {"UTF-8", QByteArray("[frmMain]\nRoot=C:\\Spiele\\Caf\xC3\xA9\n")},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF[frmMain]\nRoot=C:\\Spiele\\Caf\xC3\xA9\n")},
        {"Windows-1252", QByteArray("[frmMain]\nRoot=C:\\Spiele\\Caf\xE9\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(name, c.Bytes);
        TQNIniFile ini;
        ASSERT_TRUE(ini.Load(name));
        EXPECT_EQ(ini.ReadString(QStringLiteral("frmMain"), QStringLiteral("Root"), {}),
                  QStringLiteral("C:\\Spiele\\Caf\u00E9"));
        ASSERT_TRUE(ini.Save(name));
        // The saved bytes are UTF-8 without a byte order mark, whichever form was read.
        EXPECT_EQ(ReadBytes(name), QByteArray("[frmMain]\nRoot=C:\\Spiele\\Caf\xC3\xA9\n"));
    }

    TQNIniFile missing;
    QString error;
    // A missing file loads as empty and leaves the error empty, while a folder fails and fills it.
    EXPECT_TRUE(missing.Load(folder.filePath(QStringLiteral("none.ini")), &error)) << "a missing file is empty";
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(missing.SectionNames().isEmpty());
    EXPECT_FALSE(missing.Load(folder.path(), &error)) << "a folder cannot be read as a file";
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
