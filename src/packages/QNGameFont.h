#pragma once
// A game font: texture pages with one pixel rectangle per character, as a Font export of a
// package stores it (TQNUnrealPackageReader::TryLoadFont reads one), and the interface through
// which the resource browser asks for fonts by reference. A page's texture is fetched on its
// own, through its texture reference. Plain data, used by one thread at a time.

#include <QString>

#include <memory>
#include <vector>

// A character's rectangle on its page texture, in pixels.
struct TQNGameFontGlyph {
    int StartU = 0;
    int StartV = 0;
    int USize = 0;
    int VSize = 0;

    static TQNGameFontGlyph Empty() { return {}; }
    bool operator==(const TQNGameFontGlyph&) const = default;
};

class TQNGameFontPage {
public:
    // Texture'Package.Path' of the page's texture; empty when the page has none.
    const QString& TextureReference() const { return mTextureReference; }
    void SetTextureReference(const QString& AReference) { mTextureReference = AReference; }

    int GlyphCount() const { return int(mGlyphs.size()); }
    // Resizes the glyph list, new glyphs empty. Raises std::out_of_range "Font glyph count
    // cannot be negative." for a negative count.
    void SetGlyphCount(int ACount);
    // The glyph and true, or an empty glyph and false outside 0 .. GlyphCount() - 1.
    bool TryGetGlyph(int AIndex, TQNGameFontGlyph& Glyph) const;
    // Raises std::out_of_range "Font glyph index <n> is out of range." outside the list.
    void SetGlyph(int AIndex, const TQNGameFontGlyph& Glyph);

private:
    QString mTextureReference;
    std::vector<TQNGameFontGlyph> mGlyphs;
};

class TQNGameFont {
public:
    TQNGameFont();
    ~TQNGameFont();
    TQNGameFont(const TQNGameFont&) = delete;
    TQNGameFont& operator=(const TQNGameFont&) = delete;

    // Appends an empty page that the font owns; the reference stays valid while the font lives.
    TQNGameFontPage& AddPage();
    int PageCount() const { return int(mPages.size()); }
    // Raises std::out_of_range "Font page index <n> is out of range." outside the list.
    const TQNGameFontPage& GetPage(int AIndex) const;
    TQNGameFontPage& GetPage(int AIndex);

    // The glyph of a character and its page's texture reference: the page is the code divided
    // by CharactersPerPage, the glyph the remainder. False, with an empty glyph and reference,
    // for a negative code, CharactersPerPage 0 or less, or a page or glyph that is not there.
    bool TryGetGlyph(int ACharacterCode, QString& TextureReference, TQNGameFontGlyph& Glyph) const;

    int CharactersPerPage() const { return mCharactersPerPage; }
    void SetCharactersPerPage(int AValue) { mCharactersPerPage = AValue; }
    int Kerning() const { return mKerning; }
    void SetKerning(int AValue) { mKerning = AValue; }
    // The full file name of the package the font came from.
    const QString& SourcePackageFileName() const { return mSourcePackageFileName; }
    void SetSourcePackageFileName(const QString& AFileName) { mSourcePackageFileName = AFileName; }
    // The export's dotted path (Group.Name), without the package.
    const QString& ObjectPath() const { return mObjectPath; }
    void SetObjectPath(const QString& APath) { mObjectPath = APath; }

private:
    void CheckPageIndex(int AIndex) const;

    std::vector<std::unique_ptr<TQNGameFontPage>> mPages; // file order
    int mCharactersPerPage = 0;
    int mKerning = 0;
    QString mSourcePackageFileName;
    QString mObjectPath;
};

// Fonts by reference (Font'Package.Name', Package.Name or a bare name).
class IQNGameFontProvider {
public:
    virtual ~IQNGameFontProvider();
    // The font, owned by the provider and valid while it lives (never freed by the caller),
    // or false and nullptr.
    virtual bool TryGetFont(const QString& AFontReference, const TQNGameFont*& Font) = 0;
};
