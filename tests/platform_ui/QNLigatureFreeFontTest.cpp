/*
 * Tests the GSUB rewrite that switches ligature features off, and the family copy built with it.
 * Small GSUB tables are assembled by hand to check which feature tags QNDisableLigatureFeatures
 * renames, that the table size never changes, and that malformed tables are refused untouched.
 * Where DejaVu Sans joins "fi" into one glyph, QNLigatureFreeFamily must register one copy that
 * shapes like the unshaped font and keeps a bold face. The editor must also put that copy into its
 * Scintilla default style only while ligatures are off.
 */
#include "QNCodeEditor.h"
#include "QNLigatureFreeFont.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <vector>

namespace {

// A GSUB table holding only a feature list with these tags (version 1.0, no scripts or lookups).
QByteArray GsubWithFeatures(const std::vector<const char*>& Tags)
{
    // The header is five 16-bit fields: major and minor version, then the offsets of the script,
    // feature and lookup lists. Only major version 1 and the feature list offset 10 are set, so
    // the list starts right where the header ends.
    QByteArray table(10, '\0');
    qToBigEndian<quint16>(1, table.data());
    qToBigEndian<quint16>(10, table.data() + 6); // feature list right after the header
    QByteArray count(2, '\0');
    qToBigEndian<quint16>(quint16(Tags.size()), count.data());
    table += count;
    // Each feature record is a 4-byte tag plus a 2-byte feature table offset left at 0, so three
    // tags give 10 + 2 + 18 = 30 bytes.
    for (const char* tag : Tags)
        table += QByteArray(tag, 4) + QByteArray(2, '\0');
    return table;
}

QStringList FeatureTags(const QByteArray& Gsub)
{
    QStringList tags;
    const int count = qFromBigEndian<quint16>(Gsub.constData() + 10);
    // Record i starts at 12 + 6*i. The loop also stops where the declared count runs past the
    // buffer, so reading a cut table stays inside it.
    for (int i = 0; i < count && 12 + i * 6 + 4 <= Gsub.size(); ++i)
        tags << QString::fromLatin1(Gsub.constData() + 12 + i * 6, 4);
    return tags;
}

QList<quint32> Glyphs(const QFont& Font, const QString& Text)
{
    // Laying out a line runs the full shaper, so a ligature shows up as fewer glyph indexes than
    // characters.
    QTextLayout layout(Text, Font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

// DejaVu Sans joins "fi" into one glyph through its liga feature.
const QString LigatureFamily = QStringLiteral("DejaVu Sans");

bool HaveLigatureFont()
{
    // Both are required: the family must really be matched rather than substituted, and it must
    // join "fi" into a single glyph. Otherwise the tests below would not be about ligatures at
    // all.
    return QFontInfo(QFont(LigatureFamily)).family() == LigatureFamily &&
           Glyphs(QFont(LigatureFamily), QStringLiteral("fi")).size() == 1;
}

} // namespace

TEST(LigatureFreeFont, LigatureFeaturesOfAGsubTableAreRenamed)
{
    // Each case holds a table, whether anything should change, and the tags expected afterwards.
    // Only calt, liga and dlig come back upper-cased. Tables with only kern, ss01 and zero, or
    // with no features, stay as they were.
    const struct {
        QByteArray Gsub;
        bool bRenamed;
        QStringList Tags;
    } cases[] = {
        {GsubWithFeatures({"aalt", "calt", "liga", "kern", "ss01", "dlig"}),
         true,
         {"aalt", "CALT", "LIGA", "kern", "ss01", "DLIG"}},
        {GsubWithFeatures({"kern", "ss01", "zero"}), false, {"kern", "ss01", "zero"}},
        {GsubWithFeatures({}), false, {}},
    };
    for (const auto& c : cases) {
        QByteArray gsub = c.Gsub;
        EXPECT_EQ(QNDisableLigatureFeatures(gsub), c.bRenamed);
        EXPECT_EQ(FeatureTags(gsub), c.Tags);
        // The renaming happens in place, so the table's length is the same before and after.
        EXPECT_EQ(gsub.size(), c.Gsub.size());
    }
}

TEST(LigatureFreeFont, ATableShorterThanItSaysIsLeftAlone)
{
    const QByteArray whole = GsubWithFeatures({"liga", "calt"});
    QByteArray wrongVersion = whole;
    qToBigEndian<quint16>(2, wrongVersion.data());
    QByteArray listOutside = whole;
    qToBigEndian<quint16>(quint16(whole.size()), listOutside.data() + 6);
    QByteArray listInHeader = whole;
    qToBigEndian<quint16>(4, listInHeader.data() + 6);
    // Every variant must be refused and left byte for byte as it was. The variants are: cut by one
    // byte, cut inside the count, cut inside the header, empty, major version 2, a feature list
    // offset equal to the table size, and an offset of 4 that points into the header.
    for (const QByteArray& broken : {whole.left(whole.size() - 1), whole.left(11), whole.left(9), QByteArray(),
                                     wrongVersion, listOutside, listInHeader}) {
        QByteArray gsub = broken;
        EXPECT_FALSE(QNDisableLigatureFeatures(gsub)) << broken.toHex().toStdString();
        EXPECT_EQ(gsub, broken);
    }
}

TEST(LigatureFreeFont, TheCopyShapesWithoutLigaturesAndIsMadeOnce)
{
    if (!HaveLigatureFont())
        GTEST_SKIP() << "no " << LigatureFamily.toStdString() << " with ligatures on this system";
    const QString copy = QNLigatureFreeFamily(LigatureFamily);
    ASSERT_NE(copy, LigatureFamily);
    // The copy is recognised by name and the source family is not. Asking again returns the same
    // family, so only one copy is ever made.
    EXPECT_TRUE(QNIsLigatureFreeCopy(copy));
    EXPECT_FALSE(QNIsLigatureFreeCopy(LigatureFamily));
    EXPECT_EQ(QNLigatureFreeFamily(LigatureFamily), copy);
    EXPECT_EQ(QFontInfo(QFont(copy)).family(), copy);

    // The same glyphs as the font shaped without any features: "f" and "i" each their own.
    QFont unshaped(LigatureFamily);
    // PreferNoShaping gives the glyphs with no features applied. The copy must match them, while
    // the original must differ, which proves the sample text does form ligatures.
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    const QString text = QStringLiteral("fi fl ffi");
    EXPECT_EQ(Glyphs(QFont(copy), text), Glyphs(unshaped, text));
    EXPECT_NE(Glyphs(QFont(LigatureFamily), text), Glyphs(unshaped, text));

    // A bold face of its own is copied too.
    QFont bold(LigatureFamily);
    bold.setBold(true);
    // This is checked only where asking for bold gives a face of DemiBold weight or more. The
    // copy's bold must then be that heavy as well and keep the copy's family name.
    if (QRawFont::fromFont(bold).weight() >= QFont::DemiBold) {
        QFont boldCopy(copy);
        boldCopy.setBold(true);
        EXPECT_GE(QRawFont::fromFont(boldCopy).weight(), QFont::DemiBold);
        EXPECT_EQ(QRawFont::fromFont(boldCopy).familyName(), copy);
    }
}

TEST(LigatureFreeFont, TheEditorDrawsWithTheCopyWhileLigaturesAreOff)
{
    if (!HaveLigatureFont())
        GTEST_SKIP() << "no " << LigatureFamily.toStdString() << " with ligatures on this system";
    TQNCodeEditor editor;
    editor.resize(400, 120);
    editor.show();
    QFont font(LigatureFamily);
    font.setPointSize(20);
    editor.SetEditorFont(font);
    editor.SetText(QStringLiteral("fi fl ffi"));
    // Reads the family Scintilla holds for STYLE_DEFAULT into a zero-filled 256-byte buffer. This
    // is the font actually drawn, as opposed to EditorFont().
    auto styleFamily = [&editor] {
        QByteArray name(256, '\0');
        editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, QsciScintillaBase::STYLE_DEFAULT, name.data());
        return QString::fromUtf8(name.constData());
    };
    const QImage joined = editor.viewport()->grab().toImage();
    EXPECT_EQ(styleFamily(), LigatureFamily);

    // Turning ligatures off changes only the style's family to the copy. The drawing must differ
    // because fi, fl and ffi are no longer joined.
    editor.SetLigatures(false);
    EXPECT_EQ(styleFamily(), QNLigatureFreeFamily(LigatureFamily));
    EXPECT_EQ(editor.EditorFont().family(), LigatureFamily) << "the font the user chose stays";
    const QImage apart = editor.viewport()->grab().toImage();
    EXPECT_NE(apart, joined);

    // Switching back restores both the original style family and a pixel-identical drawing.
    editor.SetLigatures(true);
    EXPECT_EQ(styleFamily(), LigatureFamily);
    EXPECT_EQ(editor.viewport()->grab().toImage(), joined);
}
