// Game fonts: the glyph model and the Font export loader.

#include "AllocationProbe.h"
#include "PackageTestSupport.h"
#include "QNGameFont.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A package FontPkg of the version with a texture export Page0, an imported texture
// Other.Skins.Page1 and a font Big whose data the function writes, given the two textures'
// object indices.
using TFontData = std::function<TQNTestExportData(TQNTestPackageWriter&, int Exported, int Imported)>;

// Page0 is exported before the font, so its index exists when Data runs; the font Big is always
// the last export.
QByteArray FontPackage(int Version, const TFontData& Data)
{
    TQNTestPackageWriter w(Version, QStringLiteral("FontPkg"));
    const int exported = w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")),
                                     QStringLiteral("Page0"), 0, w.TextureData(w.Properties().Bytes(), {}));
    const int skins = w.AddImport(QStringLiteral("Core"), QStringLiteral("Package"),
                                  w.ImportPackage(QStringLiteral("Other")), QStringLiteral("Skins"));
    const int imported =
        w.AddImport(QStringLiteral("Engine"), QStringLiteral("Texture"), skins, QStringLiteral("Page1"));
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Font")), QStringLiteral("Big"), 0,
                Data(w, exported, imported));
    return w.Build();
}

// Font stays null when loading fails, which LoadFont checks.
struct TLoaded {
    std::unique_ptr<TQNGameFont> Font;
    QString Error;
};

TLoaded LoadFont(const QByteArray& Package, const QString& Path = QStringLiteral("Big"))
{
    TLoaded loaded;
    // Opens the bytes under the name FontPkg.utx, which the error messages and
    // SourcePackageFileName echo.
    const auto reader = OpenBytes(Package, QStringLiteral("FontPkg.utx"));
    // The allocation probe is reset just before the load, so LargestAllocation afterward measures
    // only TryLoadFont.
    ResetLargestAllocation();
    // A failed load must leave the output pointer null.
    if (!reader->TryLoadFont(Path, loaded.Font, loaded.Error)) {
        EXPECT_EQ(loaded.Font, nullptr);
    }
    return loaded;
}

// Gives each glyph distinct first two values (Base + i and 2 * i) and fixed values 8 and 12, so a
// found glyph shows its page and slot; for example, Glyphs(2, 100)[1] is {101, 2, 8, 12}.
std::vector<TQNTestGlyph> Glyphs(int Count, int Base = 0)
{
    std::vector<TQNTestGlyph> glyphs;
    for (int i = 0; i < Count; ++i)
        glyphs.push_back({Base + i, 2 * i, 8, 12});
    return glyphs;
}

} // namespace

// With 256 characters per page, a code maps to page code / 256 and glyph code % 256; for example,
// 300 is page 1, glyph 44.
TEST(GameFont, GlyphLookupAcrossPages)
{
    TQNGameFont font;
    TQNGameFontPage& first = font.AddPage();
    first.SetTextureReference(QStringLiteral("Texture'Pkg.First'"));
    first.SetGlyphCount(256);
    TQNGameFontPage& second = font.AddPage();
    second.SetTextureReference(QStringLiteral("Texture'Pkg.Second'"));
    second.SetGlyphCount(45);
    second.SetGlyph(44, {1, 2, 3, 4});
    // A third page with one glyph and no texture, so code 512 is found with an empty reference.
    font.AddPage().SetGlyphCount(1);
    font.SetCharactersPerPage(256);

    struct Case {
        int Code;
        bool bFound;
        QString Reference;
        TQNGameFontGlyph Glyph;
    };
    const Case cases[] = {
        {300, true, QStringLiteral("Texture'Pkg.Second'"), {1, 2, 3, 4}},
        {0, true, QStringLiteral("Texture'Pkg.First'"), {}},
        {301, false, QString(), {}}, // page 1 has 45 glyphs
        {512, true, QString(), {}},  // a page without texture
        {513, false, QString(), {}},
        {600, false, QString(), {}}, // no page 2 glyph 88
        {900, false, QString(), {}}, // no page 3
        {-1, false, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        // The outputs start with stale values to show that every lookup overwrites them, including
        // on failure, where they become empty.
        QString reference = QStringLiteral("stale");
        TQNGameFontGlyph glyph{9, 9, 9, 9};
        EXPECT_EQ(font.TryGetGlyph(c.Code, reference, glyph), c.bFound);
        EXPECT_EQ(reference, c.Reference);
        EXPECT_EQ(glyph, c.Glyph);
    }

    // With zero characters per page, no code maps to a page, not even 0.
    font.SetCharactersPerPage(0);
    QString reference;
    TQNGameFontGlyph glyph;
    EXPECT_FALSE(font.TryGetGlyph(0, reference, glyph));
    EXPECT_FALSE(font.TryGetGlyph(300, reference, glyph));
}

TEST(GameFont, ModelErrorsNameTheIndex)
{
    TQNGameFont font;
    TQNGameFontPage& page = font.AddPage();
    page.SetGlyphCount(1);
    TQNGameFontGlyph glyph{5, 5, 5, 5};
    // Index 1 is past the page's only glyph, and the output is reset to the empty glyph.
    EXPECT_FALSE(page.TryGetGlyph(1, glyph));
    EXPECT_EQ(glyph, TQNGameFontGlyph::Empty());
    // Returns the out_of_range message, or an empty string if the action did not throw.
    auto message = [](const std::function<void()>& Action) {
        try {
            Action();
        } catch (const std::out_of_range& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([&] { page.SetGlyphCount(-1); }), "Font glyph count cannot be negative.");
    EXPECT_EQ(message([&] { page.SetGlyph(1, {}); }), "Font glyph index 1 is out of range.");
    EXPECT_EQ(message([&] { font.GetPage(1); }), "Font page index 1 is out of range.");
    EXPECT_EQ(message([&] { font.GetPage(-1); }), "Font page index -1 is out of range.");
    // The refused negative count left the page's glyph count unchanged.
    EXPECT_EQ(page.GlyphCount(), 1);
}

TEST(FontLoading, LayoutsByVersion)
{
    struct Case {
        int Version;
        int Kerning;
        int RemapCount;
        int ExpectedKerning;
    };
    const Case cases[] = {
        {61, 0, 0, 0},    {68, 0, 0, 0},  {69, 0, 3, 0}, {118, 7, 2, 0}, // before 119 the kerning is not stored
        {119, -3, 0, -3}, {120, 9, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version);
        const TLoaded loaded =
            LoadFont(FontPackage(c.Version, [&](TQNTestPackageWriter& W, int Exported, int Imported) {
                // Three pages: the exported texture with three glyphs, no texture with two glyphs
                // based at 100, and the imported texture with one glyph.
                return W.FontData(W.Properties().Bytes(),
                                  {{Exported, Glyphs(3)}, {0, Glyphs(2, 100)}, {Imported, Glyphs(1)}}, 3, c.Kerning,
                                  c.RemapCount);
            }));
        ASSERT_EQ(loaded.Error, QString());
        const TQNGameFont& font = *loaded.Font;
        EXPECT_EQ(font.PageCount(), 3);
        EXPECT_EQ(font.CharactersPerPage(), 3);
        EXPECT_EQ(font.Kerning(), c.ExpectedKerning);
        EXPECT_EQ(font.ObjectPath(), QStringLiteral("Big"));
        // The reader resolves the opened name to a full path, so only the file-name ending is
        // checked.
        EXPECT_TRUE(font.SourcePackageFileName().endsWith(QStringLiteral("/FontPkg.utx")));
        EXPECT_EQ(font.GetPage(0).TextureReference(), QStringLiteral("Texture'FontPkg.Page0'"));
        EXPECT_EQ(font.GetPage(1).TextureReference(), QString());
        // The import's reference includes its outer package chain, Other.Skins.
        EXPECT_EQ(font.GetPage(2).TextureReference(), QStringLiteral("Texture'Other.Skins.Page1'"));
        QString reference;
        TQNGameFontGlyph glyph;
        // Code 4 with 3 characters per page is page 1, glyph 1, which is {101, 2, 8, 12} from
        // Glyphs(2, 100), on the page that has no texture.
        ASSERT_TRUE(font.TryGetGlyph(4, reference, glyph));
        EXPECT_EQ(glyph, (TQNGameFontGlyph{101, 2, 8, 12}));
        EXPECT_TRUE(reference.isEmpty());
    }
}

TEST(FontLoading, BrokenFontsFailWithTheirMessageAndNoFont)
{
    // Bytes of a font after its properties, written by hand.
    auto raw = [](std::function<void(TQNTestBytes&)> Write) {
        // Writes the property block and then only the bytes from Write, with nothing the font
        // writer would add.
        return [Write](TQNTestPackageWriter& W, int, int) {
            TQNTestBytes bytes;
            bytes.Bytes(W.Properties().Bytes());
            Write(bytes);
            return TQNTestExportData{bytes.Data(), {}};
        };
    };
    // A valid font with its last Remove bytes cut off, so reading stops short in whichever field
    // those bytes belonged to.
    auto cut = [](int Remove, int RemapCount = 0) {
        return [=](TQNTestPackageWriter& W, int, int) {
            // One page with two glyphs, two characters per page and kerning 1.
            TQNTestExportData data = W.FontData(W.Properties().Bytes(), {{0, Glyphs(2)}}, 2, 1, RemapCount);
            data.Bytes.chop(Remove);
            return data;
        };
    };
    struct Case {
        const char* Title;
        int Version;
        TFontData Data;
        QString Path;
        QString Error;
    };
    // Version 121 is refused even with valid data. The pages-beyond case claims three pages but
    // holds only one empty page. With four remap entries at version 100, cutting six bytes ends in
    // the remap table and cutting two ends in the remap flag. 65537 is one more than the glyph
    // count the next test treats as a page's maximum.
    const Case cases[] = {
        {"not there", 64, cut(0), QStringLiteral("Small"),
         QStringLiteral("Font \"Small\" was not found in FontPkg.utx.")},
        {"version 121", 121, cut(0), QStringLiteral("Big"),
         QStringLiteral(
             "Font \"Big\" uses package version 121, but this preview reader currently supports the UE1 font "
             "layout used by Deus Ex (versions up to 120).")},
        {"negative CharactersPerPage", 64, raw([](TQNTestBytes& B) { B.U8(0).I32(-1); }), QStringLiteral("Big"),
         QStringLiteral("A font has a negative CharactersPerPage value.")},
        {"glyph count 65537", 64, raw([](TQNTestBytes& B) { B.U8(1).Compact(0).Compact(65537); }),
         QStringLiteral("Big"), QStringLiteral("Invalid font glyph count: 65537")},
        {"negative glyph count", 64, raw([](TQNTestBytes& B) { B.U8(1).Compact(0).Compact(-1); }),
         QStringLiteral("Big"), QStringLiteral("Invalid font glyph count: -1")},
        {"pages beyond the data", 64, raw([](TQNTestBytes& B) { B.U8(3).Compact(0).Compact(0); }),
         QStringLiteral("Big"), QStringLiteral("Unexpected end of Unreal package.")},
        {"remap table cut short", 100, cut(6, 4), QStringLiteral("Big"),
         QStringLiteral("Invalid stream range while reading font character remap.")},
        {"remap flag cut short", 100, cut(2, 4), QStringLiteral("Big"),
         QStringLiteral("Invalid stream range while reading font remap flag.")},
        {"remap count 65537", 100, raw([](TQNTestBytes& B) { B.U8(0).I32(0).Compact(65537); }), QStringLiteral("Big"),
         QStringLiteral("Invalid font character remap count: 65537")},
        {"kerning tail cut short", 120, cut(1), QStringLiteral("Big"),
         QStringLiteral("Invalid stream range while reading font tail data.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        // Each case builds and loads its own package, so one failing case does not affect the
        // others.
        const TLoaded loaded = LoadFont(FontPackage(c.Version, c.Data), c.Path);
        EXPECT_EQ(loaded.Error, c.Error);
        EXPECT_EQ(loaded.Font, nullptr);
    }
}

TEST(FontLoading, GlyphCountIsCheckedAgainstTheDataBeforeThePageIsSized)
{
    // A page claiming the most glyphs a page may have, in a few bytes: refused before a glyph
    // array of a megabyte is allocated for it.
    const TLoaded loaded = LoadFont(FontPackage(64, [](TQNTestPackageWriter& W, int, int) {
        TQNTestBytes bytes;
        // One page, with texture index 0 and glyph count 65536, followed by 40 zero bytes.
        bytes.Bytes(W.Properties().Bytes()).U8(1).Compact(0).Compact(65536).Zeros(40);
        return TQNTestExportData{bytes.Data(), {}};
    }));
    EXPECT_EQ(loaded.Error, QStringLiteral("Invalid stream range while reading font glyphs."));
    // Staying below 64 KiB shows that no glyph array for the claimed count was allocated.
    EXPECT_LT(LargestAllocation(), 64u * 1024u);
}
