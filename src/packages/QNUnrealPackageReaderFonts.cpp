// The font loader of TQNUnrealPackageReader: a Font export's pages and glyph rectangles.

#include "QNUnrealPackageReader.h"

#include "QNGameFont.h"
#include "QNMessageName.h"

namespace {

// The newest layout read: Deus Ex writes version 118 packages, the later first-generation
// layouts differ only in the tail after CharactersPerPage.
constexpr int kLastFontLayoutVersion = 120;
// From this version on the tail is a kerning value and 8 bytes; before it, a remap table.
constexpr int kFirstVersionWithKerning = 119;
// Up to this version the font ends with CharactersPerPage.
constexpr int kLastVersionWithoutTail = 68;
constexpr int kMaxFontGlyphCount = 65536;
constexpr int kMaxFontRemapCount = 65536;
// StartU, StartV, USize and VSize, an i32 each.
constexpr std::int64_t kGlyphSize = 16;
constexpr std::int64_t kRemapEntrySize = 2;

} // namespace

bool TQNUnrealPackageReader::TryLoadFont(const QString& AObjectPath, std::unique_ptr<TQNGameFont>& Font,
                                         QString& ErrorText)
{
    Font.reset();
    ErrorText.clear();
    return Guarded(TOutOfMemory::Report, ErrorText, [&] {
        const int exportIndex = FindFontExport(AObjectPath);
        if (exportIndex < 0) {
            ErrorText = NotFoundText("Font", AObjectPath);
            return false;
        }
        if (mVersion > kLastFontLayoutVersion) {
            ErrorText =
                QStringLiteral("Font \"%1\" uses package version %2, but this preview reader currently supports "
                               "the UE1 font layout used by Deus Ex (versions up to 120).")
                    .arg(QNMessageName(AObjectPath))
                    .arg(mVersion);
            return false;
        }
        const std::unique_ptr<TQNStream> stream = CreateExportStream(exportIndex);
        SkipStateFrame(*stream, mExports[size_t(exportIndex)]);
        TQNTextureProperties unused;
        ReadProperties(*stream, unused, false, nullptr);

        const int pageCount = ReadByte(*stream);
        auto font = std::make_unique<TQNGameFont>();
        font->SetSourcePackageFileName(mFileName);
        font->SetObjectPath(BuildObjectPath(exportIndex + 1));
        const QString textureWord = QStringLiteral("Texture");
        for (int p = 0; p < pageCount; ++p) {
            const std::int32_t textureIndex = ReadCompactIndex(*stream);
            const std::int32_t glyphCount = ReadCompactIndex(*stream);
            CheckCount(QStringLiteral("font glyph"), glyphCount, kMaxFontGlyphCount);
            // The glyphs must be there before the page is sized for them.
            CheckStreamRange(*stream, QStringLiteral("font glyphs"), stream->Position(), glyphCount * kGlyphSize);
            TQNGameFontPage& page = font->AddPage();
            page.SetTextureReference(BuildObjectReference(textureIndex, textureWord));
            page.SetGlyphCount(glyphCount);
            for (int g = 0; g < glyphCount; ++g) {
                TQNGameFontGlyph glyph;
                glyph.StartU = ReadInteger(*stream);
                glyph.StartV = ReadInteger(*stream);
                glyph.USize = ReadInteger(*stream);
                glyph.VSize = ReadInteger(*stream);
                page.SetGlyph(g, glyph);
            }
        }

        const std::int32_t charactersPerPage = ReadInteger(*stream);
        if (charactersPerPage < 0)
            QNThrowPackageError(QStringLiteral("A font has a negative CharactersPerPage value."));
        font->SetCharactersPerPage(charactersPerPage);

        if (mVersion >= kFirstVersionWithKerning) {
            font->SetKerning(ReadCompactIndex(*stream));
            CheckStreamRange(*stream, QStringLiteral("font tail data"), stream->Position(), 8);
            stream->Seek(8, TQNSeekOrigin::Current);
        } else if (mVersion > kLastVersionWithoutTail) {
            const std::int32_t remapCount = ReadCompactIndex(*stream);
            CheckCount(QStringLiteral("font character remap"), remapCount, kMaxFontRemapCount);
            CheckStreamRange(*stream, QStringLiteral("font character remap"), stream->Position(),
                             remapCount * kRemapEntrySize);
            stream->Seek(remapCount * kRemapEntrySize, TQNSeekOrigin::Current);
            CheckStreamRange(*stream, QStringLiteral("font remap flag"), stream->Position(), 4);
            ReadCardinal(*stream); // not used
        }
        Font = std::move(font);
        return true;
    });
}
