/*
 * Stores a font's pages and each page's glyph rectangles, with bounds checks. Setters and page
 * access throw std::out_of_range, while glyph lookups return false with empty outputs. TQNGameFont
 * owns its pages through unique_ptr, so a reference from AddPage or GetPage stays valid as more
 * pages are added. A character code resolves to a page by division and to a glyph by remainder.
 */
#include "QNGameFont.h"

#include <stdexcept>

namespace {

[[noreturn]] void OutOfRange(const QString& AMessage)
{
    // toStdString gives UTF-8, so what() carries the message in that encoding.
    throw std::out_of_range(AMessage.toStdString());
}

} // namespace

// ----- TQNGameFontPage -----

void TQNGameFontPage::SetGlyphCount(int ACount)
{
    if (ACount < 0)
        OutOfRange(QStringLiteral("Font glyph count cannot be negative."));
    // Shrinking drops the glyphs past the new count.
    mGlyphs.resize(size_t(ACount));
}

bool TQNGameFontPage::TryGetGlyph(int AIndex, TQNGameFontGlyph& Glyph) const
{
    if (AIndex < 0 || AIndex >= GlyphCount()) {
        Glyph = TQNGameFontGlyph::Empty();
        return false;
    }
    Glyph = mGlyphs[size_t(AIndex)];
    return true;
}

void TQNGameFontPage::SetGlyph(int AIndex, const TQNGameFontGlyph& Glyph)
{
    if (AIndex < 0 || AIndex >= GlyphCount())
        OutOfRange(QStringLiteral("Font glyph index %1 is out of range.").arg(AIndex));
    mGlyphs[size_t(AIndex)] = Glyph;
}

// ----- TQNGameFont -----

TQNGameFont::TQNGameFont() = default;
TQNGameFont::~TQNGameFont() = default;

TQNGameFontPage& TQNGameFont::AddPage()
{
    mPages.push_back(std::make_unique<TQNGameFontPage>());
    return *mPages.back();
}

void TQNGameFont::CheckPageIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= PageCount())
        OutOfRange(QStringLiteral("Font page index %1 is out of range.").arg(AIndex));
}

const TQNGameFontPage& TQNGameFont::GetPage(int AIndex) const
{
    CheckPageIndex(AIndex);
    return *mPages[size_t(AIndex)];
}

TQNGameFontPage& TQNGameFont::GetPage(int AIndex)
{
    CheckPageIndex(AIndex);
    return *mPages[size_t(AIndex)];
}

bool TQNGameFont::TryGetGlyph(int ACharacterCode, QString& TextureReference, TQNGameFontGlyph& Glyph) const
{
    TextureReference.clear();
    Glyph = TQNGameFontGlyph::Empty();
    // Outputs are cleared first so every false return leaves them empty. A CharactersPerPage of 0
    // would divide by zero, so it fails before the division.
    if (ACharacterCode < 0 || mCharactersPerPage <= 0)
        return false;
    // Example: with 256 characters per page, code 300 is page 1, glyph 44.
    const int pageIndex = ACharacterCode / mCharactersPerPage;
    if (pageIndex >= PageCount())
        return false;
    const TQNGameFontPage& page = *mPages[size_t(pageIndex)];
    if (!page.TryGetGlyph(ACharacterCode % mCharactersPerPage, Glyph))
        return false;
    TextureReference = page.TextureReference();
    return true;
}

// ----- IQNGameFontProvider -----

IQNGameFontProvider::~IQNGameFontProvider() = default;
