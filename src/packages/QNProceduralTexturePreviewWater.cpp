// The water previews: drops stir a height field of half the texture's width; each frame
// updates half of its rows and turns their slopes into pixels, lit through a lighting table
// (wave) or as a sideways shift of another texture's rows (wet).

#include "QNProceduralTexturePreview.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Drop counts above this are cut to it, so every drop index used below stays under it.
constexpr int kMaxDrops = 256;
constexpr int kDropRecordSize = 8;
// The level of still water: the field starts here, and the water table maps a cell whose
// neighbours all sit at this level back to it.
constexpr std::uint8_t kFieldRest = 128;
constexpr std::uint8_t kDefaultWaveAmp = 128;
// Slope sums run from -510 to 510; the render table is indexed by them plus this.
constexpr int kSlopeBias = 512;

} // namespace

// ----- Water creation -----

TQNWaterProceduralTexturePreview::TQNWaterProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                                                   double AClientAnimTexFrameRate)
    : TQNProceduralTexturePreview(SourceData, AClientAnimTexFrameRate)
{
    const TQNUnrealTextureSourceData& source = *SourceData;
    const QString drops = QStringLiteral("Drops");
    if (source.FindProperty(QStringLiteral("NumDrops"))) {
        mNumDrops = std::clamp(IntegerProperty(source, QStringLiteral("NumDrops"), 0), 0, kMaxDrops);
    } else {
        // Without a count, as many as the highest stored element says.
        int highest = -1;
        for (const TQNUnrealSerializedProperty& property : source.mProperties)
            if (property.mName.compare(drops, Qt::CaseInsensitive) == 0)
                highest = std::max(highest, property.mArrayIndex);
        // Example: elements with array indices 0, 1 and 4 give five drops, where drops 2 and 3
        // find no element and stay zero; with no Drops element at all the count is zero.
        mNumDrops = std::clamp(highest + 1, 0, kMaxDrops);
    }
    mWaveAmp = source.GetByteProperty(QStringLiteral("WaveAmp"), kDefaultWaveAmp);
    mWaterParity = 0;
    // One field cell per two pixel columns; each cell CalculateWater updates paints a two-by-two
    // block of pixels.
    mFieldWidth = mWidth / 2;
    mSourceFields.assign(size_t(mFieldWidth) * size_t(mHeight), kFieldRest);
    for (int i = 0; i < int(mWaterTable.size()); ++i)
        mWaterTable[size_t(i)] = std::uint8_t(std::clamp((i >> 1) + (i < 768 ? 1 : 0) - 256, 0, 255));
    // Left zero here; the wave and wet constructors fill it after this one returns.
    mRenderTable.fill(0);
    for (int i = 0; i < mNumDrops; ++i) {
        const TQNUnrealSerializedProperty* element = source.FindProperty(drops, i);
        if (!element || element->mData.size() < kDropRecordSize)
            continue; // stays zero
        // The eight value bytes go into the drop's fields in their stored order.
        const auto* b = reinterpret_cast<const std::uint8_t*>(element->mData.constData());
        mDrops[size_t(i)] = {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
    }
}

// ----- Drop pass -----

void TQNWaterProceduralTexturePreview::Put(int X, int Y, std::uint8_t First, std::uint8_t Second)
{
    // A drop grid position names two vertically adjacent cells: column X of row 2Y and the
    // cell below it.
    const int fieldU = mUMask >> 1;
    const int fieldV = mVMask >> 1;
    // Example for a 256-wide texture (mUBits 8, field width 128): X = 130 and Y = 5 give column
    // 130 & 127 = 2 and offset 5 << 8 = 1280, the start of field row 10, so the second value lands
    // in row 11 of the same column.
    const size_t cell = size_t(((Y & fieldV) << mUBits) + (X & fieldU));
    mSourceFields[cell] = First;
    mSourceFields[cell + size_t(mFieldWidth)] = Second;
}

void TQNWaterProceduralTexturePreview::WaterRedrawDrops()
{
    for (int i = 0; i < mNumDrops; ++i) {
        TQNDrop& d = mDrops[size_t(i)];
        // The position is copied before the switch, so a moving drop draws where it was and moves
        // afterwards.
        const int x = d.X;
        const int y = d.Y;
        switch (d.TypeValue) {
        case QN_DROP_FIXED_DEPTH:
            Put(x, y, d.ByteD);
            break;
        case QN_DROP_PHASE_SPOT:
            // Depth serves as a phase that advances by ByteD each frame and wraps at 256; the cell
            // gets the table value at that phase.
            d.Depth = WrapByte(d.Depth + d.ByteD);
            Put(x, y, mSine[d.Depth]);
            break;
        case QN_DROP_SHALLOW_SPOT:
            d.Depth = WrapByte(d.Depth + d.ByteD);
            Put(x, y, WrapByte((mSine[d.Depth] >> 1) + 64));
            break;
        case QN_DROP_HALF_AMPL:
            d.Depth = WrapByte(d.Depth + d.ByteD);
            // Values under 128 are raised to 128, so only the upper half of the swing is drawn.
            Put(x, y, std::max<std::uint8_t>(mSine[d.Depth], 128));
            break;
        case QN_DROP_RANDOM_MOVER: {
            const int a = NextFractalRandom();
            const int b = NextFractalRandom();
            const int c = NextFractalRandom();
            const int e = NextFractalRandom();
            // Each axis moves by the difference of two 2-bit random values, -3 to 3, wrapped to
            // the drop grid.
            d.X = WrapByte((d.X + (b & 3) - (a & 3)) & (mUMask >> 1));
            d.Y = WrapByte((d.Y + (e & 3) - (c & 3)) & (mVMask >> 1));
            // 185 and 71 lie 57 above and below the rest level of 128.
            Put(x, y, 185, 71);
            break;
        }
        case QN_DROP_FIXED_RANDOM_SPOT: {
            // Stored first because the order in which function arguments are evaluated is
            // unspecified; this fixes which random value goes to the upper cell.
            const std::uint8_t first = NextFractalRandom();
            Put(x, y, first, NextFractalRandom());
            break;
        }
        case QN_DROP_WHIRLY_THING:
        case QN_DROP_BIG_WHIRLY:
        case 64:
        case 65: {
            // A 16-bit phase turning at a 16-bit speed; 64 and 65 turn backwards.
            const unsigned speed = d.ByteC + 256u * d.ByteD;
            unsigned phase = d.ByteA + 256u * d.ByteB;
            // Example: phase 0x00FF with speed 0x0002 becomes 0x0101 forwards, giving ByteA 1,
            // ByteB 1 and h 1; backwards it becomes 0x00FD.
            phase = (d.TypeValue < 64 ? phase + speed : phase - speed) & 0xFFFFu;
            d.ByteA = WrapByte(int(phase));
            d.ByteB = WrapByte(int(phase >> 8));
            const int h = int(phase >> 8);
            const int shift = (d.TypeValue == QN_DROP_WHIRLY_THING || d.TypeValue == 64) ? 4 : 3;
            // The vertical offset reads the table 64 steps, a quarter of 256, after the horizontal
            // one; a shift of 4 halves both offsets against a shift of 3.
            Put(x + (mSine[size_t(h)] >> shift), y + (mSine[WrapByte(h + 64)] >> shift), d.Depth);
            break;
        }
        case QN_DROP_HORIZONTAL_LINE:
        case QN_DROP_VERTICAL_LINE:
        case QN_DROP_DIAGONAL_LINE_1:
        case QN_DROP_DIAGONAL_LINE_2:
        case QN_DROP_HORIZONTAL_OSC:
        case QN_DROP_VERTICAL_OSC:
        case QN_DROP_DIAGONAL_OSC_1:
        case QN_DROP_DIAGONAL_OSC_2: {
            std::uint8_t value = d.Depth;
            // The oscillating types advance Depth by ByteC and draw the table value at it; the
            // plain line types draw Depth unchanged.
            if (d.TypeValue >= QN_DROP_HORIZONTAL_OSC) {
                d.Depth = WrapByte(d.Depth + d.ByteC);
                value = mSine[d.Depth];
            }
            // The low two bits of the type's distance from QN_DROP_HORIZONTAL_LINE pick the
            // direction: right, down, down-left or down-right.
            const int shape = (d.TypeValue - QN_DROP_HORIZONTAL_LINE) & 3;
            // ByteD / 2 + 1 cells are drawn, so ByteD 9 gives five.
            for (int j = 0; j <= (d.ByteD >> 1); ++j) {
                switch (shape) {
                case 0:
                    Put(x + j, y, value);
                    break;
                case 1:
                    Put(x, y + j, value);
                    break;
                case 2:
                    Put(x - j, y + j, value);
                    break;
                default:
                    Put(x + j, y + j, value);
                    break;
                }
            }
            break;
        }
        case QN_DROP_RAIN_DROPS:
            // Fires only when the four low bits of a random value are all zero.
            if ((NextFractalRandom() & 15) == 0) {
                const int p = NextFractalRandom();
                const int q = NextFractalRandom();
                // For random values below 256 the offset (value × ByteD) >> 8 stays below ByteD;
                // example q = 128, ByteD = 40 gives 20.
                Put(x + ((q * d.ByteD) >> 8), y + ((p * d.ByteD) >> 8), d.Depth, WrapByte(255 - d.Depth));
            }
            break;
        case QN_DROP_AREA_CLAMP:
            // A square of ByteD / 2 cells a side; ByteD below 2 draws nothing.
            for (int j = 0; j < (d.ByteD >> 1); ++j)
                for (int k = 0; k < (d.ByteD >> 1); ++k)
                    Put(x + k, y + j, d.Depth);
            break;
        case QN_DROP_LEAKY_TAP:
        case QN_DROP_DRIPPY_TAP:
            // ByteA counts up by ByteD modulo 256, and the tap fires when it wraps to ByteD or
            // below. Example with ByteD 60 from 0: 60 (fires), 120, 180, 240, 44 (fires). The
            // drippy tap then restarts from a random ByteA, so its gaps vary.
            d.ByteA = WrapByte(d.ByteA + d.ByteD);
            if (d.ByteA <= d.ByteD) {
                if (d.TypeValue == QN_DROP_DRIPPY_TAP)
                    d.ByteA = NextFractalRandom();
                Put(x, y, d.Depth, WrapByte(255 - d.Depth));
            }
            break;
        default:
            break;
        }
    }
}

// ----- Field update and drawing -----

void TQNWaterProceduralTexturePreview::CalculateWater()
{
    // The parity flips on every call, so odd and even rows take turns.
    ++mWaterParity;
    const int parity = mWaterParity & 1;
    const int fw = mFieldWidth;
    const int fieldMask = fw - 1; // fw is a power of two
    std::uint8_t* field = mSourceFields.data();
    std::uint8_t* pixels = mPixels.data();
    auto pixel = [&](int X, int Y) -> std::uint8_t& { return pixels[(size_t(Y) << mUBits) + size_t(X)]; };
    // A row of one parity reads only the rows above and below it, of the other parity, which this
    // pass does not write; that lets the update write in place.
    for (int i = parity; i < mHeight; i += 2) {
        const std::uint8_t* up = field + size_t(WrapIndex(i - 1, mHeight)) * size_t(fw);
        std::uint8_t* row = field + size_t(i) * size_t(fw);
        const std::uint8_t* down = field + size_t(WrapIndex(i + 1, mHeight)) * size_t(fw);
        const int diagonal = (i & 1) ? 0 : -1; // odd rows lean right, even rows left
        const int pixelRowAbove = WrapIndex(i - 1, mHeight);
        for (int j = 0; j < fw; ++j) {
            const int a = (j + diagonal) & fieldMask;
            const int b = (j + diagonal + 1) & fieldMask;
            // The old value in row[j] is the one written two calls ago, when this parity last ran,
            // and the table turns half the diagonal neighbours' sum less that value into the new
            // height.
            row[j] = mWaterTable[size_t(up[a] + up[b] + down[a] + down[b] - 2 * row[j] + kSlopeBias)];

            // The slopes are horizontal differences two cells wide in the neighbouring rows around
            // column h, which moves by one cell with the parity.
            const int h = j - 1 + parity;
            const int s1 = up[h & fieldMask] - up[(h - 2) & fieldMask];
            const int s2 = down[h & fieldMask] - down[(h - 2) & fieldMask];
            const int s3 = up[(h + 1) & fieldMask] - up[(h - 1) & fieldMask];
            const int s4 = down[(h + 1) & fieldMask] - down[(h - 1) & fieldMask];
            // Each cell paints pixel columns k - 1 and k of pixel rows i - 1 and i. Over one pass
            // these blocks cover every pixel of a texture with even sides, so the whole image is
            // redrawn each frame though only half the rows change.
            const int k = (2 * j + parity) & mUMask;
            const int l = (k - 1) & mUMask;
            // The corner away from row i averages all four slopes; the other corners take pairs,
            // and (k, i) doubles s4 to keep the same scale.
            pixel(l, pixelRowAbove) = mRenderTable[size_t((s1 + s2 + s3 + s4) / 2 + kSlopeBias)];
            pixel(k, pixelRowAbove) = mRenderTable[size_t(s4 + s3 + kSlopeBias)];
            pixel(l, i) = mRenderTable[size_t(s4 + s2 + kSlopeBias)];
            pixel(k, i) = mRenderTable[size_t(2 * s4 + kSlopeBias)];
        }
    }
}

// ----- Wave -----

TQNWaveProceduralTexturePreview::TQNWaveProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                                                 double AClientAnimTexFrameRate)
    : TQNWaterProceduralTexturePreview(SourceData, AClientAnimTexFrameRate)
{
    // The lighting table: a slope becomes a surface angle, lit by a diffuse term and a
    // highlight around the light's reflection.
    const TQNUnrealTextureSourceData& source = *SourceData;
    const int light = source.GetByteProperty(QStringLiteral("BumpMapLight"), 50);
    const int angle = source.GetByteProperty(QStringLiteral("BumpMapAngle"), 170);
    const int phongRange = source.GetByteProperty(QStringLiteral("PhongRange"), 180);
    const int phongSize = source.GetByteProperty(QStringLiteral("PhongSize"), 32);
    // The light and angle bytes map 0 to 255 onto angles from 0 to π.
    const double a = std::numbers::pi * light / 255.0;
    const double b = std::numbers::pi * angle / 255.0;
    const double z = phongSize / 512.0;
    for (int i = 0; i < int(mRenderTable.size()); ++i) {
        // e is the slope at index i (zero at 512) scaled by WaveAmp; the next line squeezes it
        // into an angle strictly between 0 and π, with π/2 for a flat surface.
        double e = (mWaveAmp / 255.0) * (512 - i) / 196.0;
        e = e * 1.57075 / (std::abs(e) + 1.0) + 1.5707964;
        // Example with the defaults at index 512: e = π/2 and a ≈ 0.616, so cos(0.955) ≈ 0.578
        // times 256 - 90 = 166 gives 95; g = π - 0.616 - 2.094 ≈ 0.43 lies outside z = 0.0625, so
        // the entry stays 95.
        double v = std::trunc(std::cos(e - a) * (256 - (phongRange >> 1)));
        const double g = 2.0 * e - a - b;
        if (g * g < z * z)
            v += std::trunc((z - std::abs(g)) * 2.0 * phongRange / z);
        mRenderTable[size_t(i)] = std::uint8_t(std::clamp(v, 0.0, 255.0));
    }
}

void TQNWaveProceduralTexturePreview::TickFrame(float)
{
    // Drops go into the field first, so this frame's update already spreads them.
    WaterRedrawDrops();
    CalculateWater();
}

// ----- Wet -----

TQNWetProceduralTexturePreview::TQNWetProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                                               const TQNUnrealTextureSourceData* SourceTextureData,
                                                               double AClientAnimTexFrameRate)
    : TQNWaterProceduralTexturePreview(SourceData, AClientAnimTexFrameRate)
{
    if (!SourceTextureData)
        throw std::invalid_argument("WetTexture has no readable SourceTexture.");
    const TQNUnrealTextureSourceData& dependency = *SourceTextureData;
    if (dependency.mFormat != utfP8)
        throw std::invalid_argument("WetTexture SourceTexture is not P8.");
    const int width = dependency.mWidth;
    const int height = dependency.mHeight;
    // Every source pixel must become a whole block of preview pixels, so both sides are powers of
    // two no larger than the preview's.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || width > mWidth || height > mHeight)
        throw std::invalid_argument("WetTexture SourceTexture cannot be resampled exactly.");
    // Only the first width × height bytes are read.
    if (dependency.mPixelData.size() < qsizetype(width) * height)
        throw std::invalid_argument("WetTexture SourceTexture mipmap is truncated.");

    // Exact power-of-two enlargement: each source pixel becomes a block.
    const int shiftX = mUBits - CalculatePowerBits(width);
    // Example: a 64 × 32 source in a 256 × 256 preview gives shifts 2 and 3, so preview pixel (x,
    // y) takes source pixel (x >> 2, y >> 3), a 4 × 8 block per source pixel.
    const int shiftY = CalculatePowerBits(mHeight) - CalculatePowerBits(height);
    const auto* source = reinterpret_cast<const std::uint8_t*>(dependency.mPixelData.constData());
    mSourcePixels.resize(mPixels.size());
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            mSourcePixels[size_t(PixelIndex(x, y))] = source[size_t(y >> shiftY) * size_t(width) + size_t(x >> shiftX)];
    TakeLookFrom(dependency);

    // The refraction table: a slope becomes a signed sideways offset.
    for (int i = 0; i < int(mRenderTable.size()); ++i) {
        // Example with WaveAmp 128: index 612 gives trunc(0.25 × 101) = 25, index 411 gives -25,
        // stored as the byte 231, and zero slope at 512 gives 0.
        const double offset = std::trunc(mWaveAmp / 512.0 * (i - 511));
        mRenderTable[size_t(i)] = std::uint8_t(std::int8_t(std::clamp(offset, -128.0, 127.0)));
    }
}

void TQNWetProceduralTexturePreview::TickFrame(float)
{
    WaterRedrawDrops();
    CalculateWater();
    // CalculateWater leaves offsets in mPixels, so this must run after it to turn them into
    // colours.
    ApplyWetTexture();
}

void TQNWetProceduralTexturePreview::ApplyWetTexture()
{
    // The offset read unsigned equals the signed one modulo the width.
    for (int y = 0; y < mHeight; ++y) {
        const size_t rowStart = size_t(y) << mUBits;
        for (int x = 0; x < mWidth; ++x) {
            std::uint8_t& pixel = mPixels[rowStart + size_t(x)];
            // Reads mSourcePixels, never mPixels, so replacing a pixel with its colour cannot
            // disturb offsets still to be read; the shift stays within the row.
            pixel = mSourcePixels[rowStart + size_t((x + pixel) & mUMask)];
        }
    }
}
