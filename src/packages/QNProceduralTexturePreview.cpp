// The common base of the procedural texture previews (pixels, palette, sine tables, frame
// clock, drawing) and the factory that picks a preview class by the texture's class name.

#include "QNProceduralTexturePreview.h"

#include "QNException.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

const std::array<std::uint8_t, 256> QN_FRACTAL_RANDOM_TABLE = {
    0xD3, 0x86, 0x02, 0xA0, 0xBB, 0x19, 0xD8, 0x7E, 0x1C, 0x0F, 0x03, 0xB9, 0x2B, 0x3F, 0xC1, 0x73, 0x2E, 0xB4, 0x46,
    0x7C, 0x8E, 0x7F, 0x5C, 0x44, 0xB1, 0x38, 0x58, 0xBD, 0x60, 0x28, 0x9B, 0x8F, 0xF9, 0xBA, 0x00, 0x1A, 0x18, 0x53,
    0x4B, 0x4C, 0x36, 0xCE, 0x96, 0xAF, 0xD5, 0x64, 0x8B, 0xED, 0xF8, 0x6E, 0x32, 0xD0, 0x50, 0x81, 0x1D, 0x40, 0x94,
    0xE7, 0xAB, 0xD9, 0x74, 0x10, 0xE5, 0x57, 0x93, 0xCC, 0xC6, 0x41, 0x59, 0xFD, 0x0B, 0x7B, 0xCD, 0xB8, 0x6B, 0x26,
    0x80, 0xF0, 0xA4, 0xC5, 0x61, 0xAA, 0x27, 0xDE, 0xAE, 0x91, 0xC9, 0x2D, 0x42, 0x2F, 0xD1, 0x21, 0x5A, 0x06, 0xAC,
    0xC2, 0x0A, 0x33, 0xE0, 0xE6, 0xC0, 0xF4, 0xB2, 0x8C, 0x01, 0x3E, 0x9C, 0x3A, 0xD6, 0x43, 0xB5, 0x66, 0xC7, 0x2C,
    0x5D, 0xE9, 0xF6, 0xC4, 0xBC, 0x6D, 0xFB, 0x67, 0xFC, 0xD2, 0xA1, 0x2A, 0x0D, 0x9E, 0xEA, 0x6A, 0x99, 0x0C, 0xFF,
    0x3C, 0xBE, 0x78, 0x88, 0xDC, 0x4F, 0xCA, 0x34, 0x45, 0x17, 0x1B, 0x92, 0x8A, 0xE8, 0x49, 0xEC, 0xCF, 0x1F, 0xD4,
    0x0E, 0xDF, 0x79, 0x85, 0x9A, 0xF3, 0x14, 0xFA, 0x70, 0xE3, 0x54, 0x65, 0x52, 0x8D, 0xEF, 0xA8, 0x56, 0x83, 0xE4,
    0xB0, 0x71, 0xDA, 0x4E, 0x30, 0x6F, 0x97, 0x4A, 0x12, 0x08, 0x05, 0x23, 0xBF, 0xA3, 0x63, 0x68, 0x47, 0x77, 0xB3,
    0x89, 0x9F, 0x90, 0xD7, 0x95, 0x9D, 0x31, 0x15, 0xC8, 0x04, 0x11, 0xF5, 0x37, 0x7A, 0xA9, 0xEB, 0x48, 0x62, 0x07,
    0xB6, 0x72, 0xA7, 0xCB, 0x13, 0x3D, 0xFE, 0x87, 0x22, 0xA2, 0xEE, 0x29, 0xB7, 0x84, 0x3B, 0x5B, 0x25, 0x69, 0x82,
    0x39, 0x51, 0xC3, 0xE2, 0x7D, 0x5F, 0x20, 0xAD, 0x55, 0x24, 0x4D, 0xF2, 0xE1, 0x09, 0x35, 0x76, 0x6C, 0xDD, 0x98,
    0xA6, 0x1E, 0x75, 0xF7, 0x16, 0xF1, 0xDB, 0x5E, 0xA5,
};

namespace {

constexpr int kMinProceduralSize = 8;
constexpr int kMaxProceduralSize = 256;

[[noreturn]] void InvalidArgument(const char* AMessage)
{
    throw std::invalid_argument(AMessage);
}

} // namespace

// ----- Creation -----

TQNProceduralTexturePreview::TQNProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                                         double AClientAnimTexFrameRate)
{
    if (!SourceData)
        InvalidArgument("SourceData");
    const TQNUnrealTextureSourceData& source = *SourceData;
    if (source.mFormat != utfP8)
        InvalidArgument("Procedural preview currently requires a P8 main mipmap.");
    // Only powers of two from 8 to 256 pass. 128 passes; 96 fails as not a power of two; 512 fails
    // as too large.
    auto validSize = [](int Size) {
        return Size >= kMinProceduralSize && Size <= kMaxProceduralSize && IsPowerOfTwo(Size);
    };
    if (!validSize(source.mWidth) || !validSize(source.mHeight))
        InvalidArgument("Procedural texture dimensions must be powers of two from 8 to 256.");

    mTextureClassName = source.mTextureClassName;
    mWidth = source.mWidth;
    mHeight = source.mHeight;
    // A clamp of 0 or less, or one beyond the texture, falls back to the full size. With width 64,
    // UClamp 0 or 100 both become 64, while 48 stays 48.
    mUClamp = source.mUClamp > 0 && source.mUClamp <= mWidth ? source.mUClamp : mWidth;
    mVClamp = source.mVClamp > 0 && source.mVClamp <= mHeight ? source.mVClamp : mHeight;
    // Rows are addressed by shifting, not multiplying. Width 64 gives mUBits 6 and mask 63, so
    // PixelIndex(70, 1) is (1 << 6) + 6 = 70.
    mUBits = CalculatePowerBits(mWidth);
    mUMask = mWidth - 1;
    mVMask = mHeight - 1;

    mPalette = source.mPalette;
    // With no palette, entry i is an opaque grey with R = G = B = i; entry 0x80 is 0xFF808080.
    if (mPalette.empty()) {
        mPalette.resize(256);
        for (std::uint32_t i = 0; i < 256; ++i)
            mPalette[i] = i | i << 8 | i << 16 | 0xFF000000u;
    }

    // A zero, negative or NaN rate takes the default of 30 before clamping to 0.1 .. 100. A rate
    // of 250 becomes 100, giving a frame period of 0.01 s.
    double rate = AClientAnimTexFrameRate;
    if (!(rate > 0.0)) // NaN too
        rate = QN_DEFAULT_ANIM_TEX_FRAME_RATE;
    rate = std::clamp(rate, QN_MIN_PROCEDURAL_FRAME_RATE, QN_MAX_PROCEDURAL_FRAME_RATE);
    mFrameSeconds = 1.0 / rate;

    bMasked = source.bMasked;
    bHasAlpha = source.bAlphaTexture;

    for (int i = 0; i < 256; ++i) {
        // Each value is floor(127.5 s + 127.95), clamped to a byte. Index 0 gives 127, index 64 (s
        // = 1) gives 255, and index 192 (s = -1) gives 0. The signed table adds 128 with wrapping,
        // so 127 becomes 255 and 255 becomes 127. The bright table adds 32 but saturates above
        // 222, so 127 becomes 159.
        const double s = std::sin(i * 2.0 * std::numbers::pi / 256.0);
        const int t1 = std::clamp(int(std::floor(127.5 * s + 127.45 + 0.5)), 0, 255);
        mSine[size_t(i)] = std::uint8_t(t1);
        mSignedSine[size_t(i)] = std::uint8_t(t1 + 128);
        mBrightSine[size_t(i)] = std::uint8_t(t1 > 222 ? 255 : t1 + 32);
    }

    // Pixel data shorter than width x height leaves the remaining pixels 0; any extra data is
    // ignored.
    mPixels.assign(size_t(mWidth) * size_t(mHeight), 0);
    const size_t copied = std::min(mPixels.size(), size_t(source.mPixelData.size()));
    std::copy_n(reinterpret_cast<const std::uint8_t*>(source.mPixelData.constData()), copied, mPixels.begin());
}

TQNProceduralTexturePreview::~TQNProceduralTexturePreview() = default;

int TQNProceduralTexturePreview::CalculatePowerBits(int Value)
{
    int bits = 0;
    // Counts integer halvings. 256 gives 8; for a non-power 96 it gives 6, the floor of its base-2
    // logarithm.
    while (Value > 1) {
        Value /= 2;
        ++bits;
    }
    return bits;
}

int TQNProceduralTexturePreview::IntegerProperty(const TQNUnrealTextureSourceData& Source, const QString& AName,
                                                 int Default)
{
    const TQNUnrealSerializedProperty* property = Source.FindProperty(AName);
    if (!property)
        return Default;
    // A byte property is read through AsByte, with the default passed as a byte.
    if (property->mPropertyType == uptByte)
        return property->AsByte(std::uint8_t(Default));
    return property->AsInteger(Default);
}

void TQNProceduralTexturePreview::TakeLookFrom(const TQNUnrealTextureSourceData& Source)
{
    // An empty dependency palette keeps the current one, but both flags are always replaced.
    if (!Source.mPalette.empty())
        mPalette = Source.mPalette;
    bMasked = Source.bMasked;
    bHasAlpha = Source.bAlphaTexture;
}

// ----- Frame clock -----

bool TQNProceduralTexturePreview::Advance(double DeltaSeconds)
{
    // The negated test also turns away NaN, leaving the accumulator unchanged.
    if (!(DeltaSeconds > 0.0))
        return false;
    mFrameAccumulator += std::min(DeltaSeconds, QN_MAX_PROCEDURAL_FRAME_DELTA);
    if (mFrameAccumulator < mFrameSeconds)
        return false;
    // One frame however many periods passed: a stalled timer must not make the preview race.
    mFrameAccumulator -= std::floor(mFrameAccumulator / mFrameSeconds) * mFrameSeconds;
    TickFrame(float(mFrameSeconds));
    return true;
}

void TQNProceduralTexturePreview::Prime(int FrameCount)
{
    const double seconds = mFrameSeconds > 0.0 ? mFrameSeconds : QN_DEFAULT_PRIME_FRAME_SECONDS;
    // A FrameCount of 0 or less runs no frames.
    for (int i = 0; i < FrameCount; ++i)
        TickFrame(float(seconds));
}

// ----- Drawing -----

void TQNProceduralTexturePreview::RenderToBitmap(TQNBitmap32* ABitmap) const
{
    if (!ABitmap)
        return;
    // One premultiplied pixel word per palette index, then a lookup per pixel.
    std::array<std::uint32_t, 256> colours;
    for (unsigned b = 0; b < 256; ++b) {
        // Indexes past a short palette are drawn as the grey ramp. The palette's top byte counts
        // as alpha only when bHasAlpha, and masking overrides it for index 0 alone.
        const std::uint32_t entry = b < mPalette.size() ? mPalette[b] : (b | b << 8 | b << 16 | 0xFF000000u);
        unsigned alpha = bHasAlpha ? entry >> 24 : 255;
        if (bMasked && b == 0)
            alpha = 0;
        colours[b] = QNPremultipliedPixel(entry & 0xFF, (entry >> 8) & 0xFF, (entry >> 16) & 0xFF, alpha);
    }
    // The bitmap is resized only when its size differs, so a bitmap reused from frame to frame is
    // not reallocated.
    if (ABitmap->Width() != mUClamp || ABitmap->Height() != mVClamp)
        ABitmap->SetSize(mUClamp, mVClamp);
    for (int y = 0; y < mVClamp; ++y) {
        // The source row stride is the full texture width, while only the clamped area is drawn.
        // With width 64 and UClamp 48, row y starts at y * 64 and columns 0..47 are read.
        const std::uint8_t* source = mPixels.data() + (size_t(y) << mUBits);
        std::uint8_t* target = ABitmap->ScanLine(y);
        for (int x = 0; x < mUClamp; ++x) {
            // The bytes B, G, R, A of the word, in memory order on a little-endian machine.
            const std::uint32_t word = qToLittleEndian(colours[source[x]]);
            std::memcpy(target + 4 * x, &word, sizeof(word));
        }
    }
}

// ----- Factory -----

bool TryCreateProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                       const TQNUnrealTextureSourceData* SourceTextureData,
                                       const TQNUnrealTextureSourceData* GlassTextureData,
                                       double AClientAnimTexFrameRate,
                                       std::unique_ptr<TQNProceduralTexturePreview>& Preview, QString& ErrorText)
{
    // The outputs are cleared first, so every false return leaves Preview empty and ErrorText
    // empty unless an exception supplied a message.
    Preview.reset();
    ErrorText.clear();
    // A missing or non-procedural texture is not an error, so no text is set.
    if (!SourceData || !IsProceduralTextureClassName(SourceData->mTextureClassName))
        return false;
    const QString& className = SourceData->mTextureClassName;
    auto is = [&className](const char* AName) {
        return className.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0;
    };
    try {
        std::unique_ptr<TQNProceduralTexturePreview> preview;
        // Any procedural class name other than fire, wave and wet is built as ice, and the ice
        // constructor then demands both dependencies.
        if (is("FireTexture"))
            preview = std::make_unique<TQNFireProceduralTexturePreview>(SourceData, AClientAnimTexFrameRate);
        else if (is("WaveTexture"))
            preview = std::make_unique<TQNWaveProceduralTexturePreview>(SourceData, AClientAnimTexFrameRate);
        else if (is("WetTexture"))
            preview = std::make_unique<TQNWetProceduralTexturePreview>(SourceData, SourceTextureData,
                                                                       AClientAnimTexFrameRate);
        else
            preview = std::make_unique<TQNIceProceduralTexturePreview>(SourceData, SourceTextureData, GlassTextureData,
                                                                       AClientAnimTexFrameRate);
        // Priming runs inside the try, so a failing simulation step is reported as an error.
        // Preview is set only after priming has succeeded.
        preview->Prime(QN_PROCEDURAL_PRIME_FRAMES);
        Preview = std::move(preview);
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        ErrorText = QNExceptionText(error);
    }
    return false;
}
