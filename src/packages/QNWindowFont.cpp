/*
 * Keeps a font as pages of glyph tables. Each page has its own texture reference, and each glyph
 * is stored by its slot in a page. To look up a character code, the font splits it into a page
 * index (code / mCharactersPerPage) and a slot (code % mCharactersPerPage). The page's own lookup
 * then returns the glyph. Index checks that fail raise std::out_of_range in the setters and
 * getters, while the lookups return false instead.
 */
#include "QNWindowFont.h"

#include <stdexcept>

namespace {

// Marked noreturn so callers can raise it from a bare if without an else branch.
[[noreturn]] void OutOfRange(const QString& AMessage)
{
    throw std::out_of_range(AMessage.toStdString());
}

} // namespace

// ----- TQNWindowFontPage -----

void TQNWindowFontPage::SetGlyphCount(int ACount)
{
    if (ACount < 0)
        OutOfRange(QStringLiteral("Font glyph count cannot be negative."));
    // Growing keeps the earlier glyphs, and shrinking drops those at ACount and above.
    mGlyphs.resize(size_t(ACount));
}

bool TQNWindowFontPage::TryGetGlyph(int AIndex, TQNWindowFontGlyph& Glyph) const
{
    if (AIndex < 0 || AIndex >= GlyphCount()) {
        // The output is reset on a miss so the caller never keeps a stale glyph.
        Glyph = TQNWindowFontGlyph::Empty();
        return false;
    }
    Glyph = mGlyphs[size_t(AIndex)];
    return true;
}

void TQNWindowFontPage::SetGlyph(int AIndex, const TQNWindowFontGlyph& Glyph)
{
    if (AIndex < 0 || AIndex >= GlyphCount())
        OutOfRange(QStringLiteral("Font glyph index %1 is out of range.").arg(AIndex));
    mGlyphs[size_t(AIndex)] = Glyph;
}

// ----- TQNWindowFont -----

TQNWindowFont::TQNWindowFont() = default;
TQNWindowFont::~TQNWindowFont() = default;

TQNWindowFontPage& TQNWindowFont::AddPage()
{
    mPages.push_back(std::make_unique<TQNWindowFontPage>());
    // Each page lives in its own heap object, so this reference stays valid when later pages are
    // added; only the pointers in mPages move.
    return *mPages.back();
}

void TQNWindowFont::CheckPageIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= PageCount())
        OutOfRange(QStringLiteral("Font page index %1 is out of range.").arg(AIndex));
}

const TQNWindowFontPage& TQNWindowFont::GetPage(int AIndex) const
{
    CheckPageIndex(AIndex);
    return *mPages[size_t(AIndex)];
}

TQNWindowFontPage& TQNWindowFont::GetPage(int AIndex)
{
    CheckPageIndex(AIndex);
    return *mPages[size_t(AIndex)];
}

bool TQNWindowFont::TryGetGlyph(int ACharacterCode, QString& TextureReference, TQNWindowFontGlyph& Glyph) const
{
    TextureReference.clear();
    Glyph = TQNWindowFontGlyph::Empty();
    // A non-positive page size is refused before it could be used as a divisor.
    if (ACharacterCode < 0 || mCharactersPerPage <= 0)
        return false;
    // For example, with 256 characters per page, code 300 gives page 1 and slot 44.
    const int pageIndex = ACharacterCode / mCharactersPerPage;
    if (pageIndex >= PageCount())
        return false;
    const TQNWindowFontPage& page = *mPages[size_t(pageIndex)];
    if (!page.TryGetGlyph(ACharacterCode % mCharactersPerPage, Glyph))
        return false;
    TextureReference = page.TextureReference();
    return true;
}

// ----- IQNWindowFontProvider -----

IQNWindowFontProvider::~IQNWindowFontProvider() = default;
