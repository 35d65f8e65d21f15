// The ice preview: a glass texture and a source texture panned against each other, the glass
// bending the source's rows sideways.

#include "QNProceduralTexturePreview.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Motion constants of the panning styles, in the engine's single precision.
constexpr float kMasterCountPerSecond = 120.0f;
// Pan speeds are bytes centred on 128; their signed offset times this scale is the pan in pixels
// per second.
constexpr float kPanSpeedScale = 2.0f;
constexpr float kWaveFrequency = 0.0012000001f;
constexpr float kGestationFrequency = 0.0011f;

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
float RoundIcePosition(float Value)
{
    return std::floor(Value + 0.5f);
}

} // namespace

TQNIceProceduralTexturePreview::TQNIceProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                                               const TQNUnrealTextureSourceData* SourceTextureData,
                                                               const TQNUnrealTextureSourceData* GlassTextureData,
                                                               double AClientAnimTexFrameRate)
    : TQNProceduralTexturePreview(SourceData, AClientAnimTexFrameRate)
{
    // Both dependencies must exist, be P8, match the preview's size and hold at least a full image
    // of pixels before either is copied.
    if (!SourceTextureData || !GlassTextureData)
        throw std::invalid_argument("IceTexture requires both SourceTexture and GlassTexture.");
    const TQNUnrealTextureSourceData* dependencies[] = {SourceTextureData, GlassTextureData};
    for (const TQNUnrealTextureSourceData* dependency : dependencies)
        if (dependency->mFormat != utfP8)
            throw std::invalid_argument("IceTexture dependencies must be P8 for exact preview.");
    for (const TQNUnrealTextureSourceData* dependency : dependencies)
        if (dependency->mWidth != mWidth || dependency->mHeight != mHeight)
            throw std::invalid_argument("IceTexture dependencies must match its dimensions.");
    for (const TQNUnrealTextureSourceData* dependency : dependencies)
        if (dependency->mPixelData.size() < qsizetype(mPixels.size()))
            throw std::invalid_argument("IceTexture dependency mipmap is truncated.");

    // Only the first mPixels.size() bytes are copied, one per pixel; extra data is ignored.
    auto copyPixels = [this](const TQNUnrealTextureSourceData& Dependency) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(Dependency.mPixelData.constData());
        return std::vector<std::uint8_t>(bytes, bytes + mPixels.size());
    };
    mSourcePixels = copyPixels(*SourceTextureData);
    mGlassPixels = copyPixels(*GlassTextureData);
    TakeLookFrom(*SourceTextureData);

    const TQNUnrealTextureSourceData& source = *SourceData;
    mUDisplace = source.GetSingleProperty(QStringLiteral("UDisplace"), 0.0f);
    mVDisplace = source.GetSingleProperty(QStringLiteral("VDisplace"), 0.0f);
    // Positions start at the stored displacement, so the first frame shows that offset.
    mUPosition = mUDisplace;
    mVPosition = mVDisplace;
    mPanningStyle = source.GetByteProperty(QStringLiteral("PanningStyle"), QN_SLIDE_LINEAR);
    mHorizPanSpeed = source.GetByteProperty(QStringLiteral("HorizPanSpeed"), 128);
    mVertPanSpeed = source.GetByteProperty(QStringLiteral("VertPanSpeed"), 128);
    mFrequency = source.GetByteProperty(QStringLiteral("Frequency"), 11);
    mAmplitude = source.GetByteProperty(QStringLiteral("Amplitude"), 44);
    // Advance reads this to choose between the base frame timing and real-time scrolling.
    mTimeMethod = source.GetByteProperty(QStringLiteral("TimeMethod"), QN_TIME_FRAME_RATE_SYNC);
    bMoveIce = source.GetBooleanProperty(QStringLiteral("MoveIce"), true);
}

int TQNIceProceduralTexturePreview::WrapIcePosition(float Value, int Size)
{
    // The positions come from package floats: a NaN, an infinity or a value beyond an int
    // would make the conversion undefined, so the wrap the blit applies anyway happens first.
    const float rounded = RoundIcePosition(Value);
    if (!std::isfinite(rounded))
        return 0;
    // With Size 64, -3.4 rounds to -3, fmod keeps -3 and adding 64 gives 61.
    float wrapped = std::fmod(rounded, float(Size));
    if (wrapped < 0.0f)
        wrapped += float(Size);
    // The clamp covers a tiny negative remainder whose sum with Size rounds up to Size itself in
    // float.
    return std::clamp(int(wrapped), 0, Size - 1);
}

void TQNIceProceduralTexturePreview::MoveIcePosition(float DeltaSeconds)
{
    const float t = DeltaSeconds;
    mMasterCount += t * kMasterCountPerSecond;
    // A byte of 160 gives +32, so U falls by 64 pixels per second, and 128 stands still; the same
    // sign moves U and V in opposite senses.
    const int hs = std::int8_t(std::uint8_t(mHorizPanSpeed - 128));
    const int vs = std::int8_t(std::uint8_t(mVertPanSpeed - 128));
    mUDisplace -= t * kPanSpeedScale * float(hs);
    mVDisplace += t * kPanSpeedScale * float(vs);
    // With Frequency 11, one second gives d = 12 × 120 = 1440 and e = 1.728 radians; Amplitude 44
    // swings by 45 pixels, the wavy styles by half that.
    const float d = float(mFrequency + 1) * mMasterCount;
    const float e = d * kWaveFrequency;
    const float amplitude = float(mAmplitude + 1);
    switch (mPanningStyle) {
    case QN_SLIDE_LINEAR:
        mUPosition = mUDisplace;
        mVPosition = mVDisplace;
        break;
    case QN_SLIDE_CIRCULAR:
        mUPosition = RoundIcePosition(amplitude * std::sin(e)) + mUDisplace;
        mVPosition = RoundIcePosition(amplitude * std::cos(e)) + mVDisplace;
        break;
    case QN_SLIDE_GESTATION:
        mUPosition = RoundIcePosition(amplitude * std::sin(e)) + mUDisplace;
        mVPosition = RoundIcePosition(amplitude * std::cos(d * kGestationFrequency)) + mVDisplace;
        break;
    case QN_SLIDE_WAVY_X:
        mUPosition = RoundIcePosition(amplitude * 0.5f * std::sin(e)) + mUDisplace;
        mVPosition = mVDisplace;
        break;
    case QN_SLIDE_WAVY_Y:
        mUPosition = mUDisplace;
        mVPosition = RoundIcePosition(amplitude * 0.5f * std::cos(e)) + mVDisplace;
        break;
    default:
        break; // an unknown style stands still
    }
}

void TQNIceProceduralTexturePreview::TickFrame(float DeltaSeconds)
{
    MoveIcePosition(DeltaSeconds);
    const int u = WrapIcePosition(mUPosition, mWidth);
    const int v = WrapIcePosition(mVPosition, mHeight);
    // Nothing is redrawn while both whole-pixel offsets stay the same, unless mForceRefresh is
    // set.
    if (u == mOldUDisplace && v == mOldVDisplace && mForceRefresh == 0)
        return;
    mOldUDisplace = u;
    mOldVDisplace = v;
    mForceRefresh = 0;
    const std::uint8_t* glass = mGlassPixels.data();
    const std::uint8_t* source = mSourcePixels.data();
    for (int y = 0; y < mHeight; ++y) {
        std::uint8_t* row = mPixels.data() + (size_t(y) << mUBits);
        for (int x = 0; x < mWidth; ++x) {
            // The glass byte under each pixel is added to the source column, bending the row
            // sideways; MoveIce chooses whether u and v shift the glass lookup or the source
            // lookup.
            if (bMoveIce) // the glass moves over a still source
                row[x] = source[size_t(PixelIndex(x + glass[size_t(PixelIndex(u + x, v + y))], y))];
            else // the source moves under a still glass
                row[x] = source[size_t(PixelIndex(u + x + glass[size_t(PixelIndex(x, y))], v + y))];
        }
    }
}

bool TQNIceProceduralTexturePreview::Advance(double DeltaSeconds)
{
    // Real-time scroll ticks once per call with the whole delta, capped at
    // QN_MAX_PROCEDURAL_FRAME_DELTA; other methods use the base class's timing.
    if (mTimeMethod != QN_TIME_REAL_TIME_SCROLL)
        return TQNProceduralTexturePreview::Advance(DeltaSeconds);
    // A zero, negative or NaN delta draws no frame and returns false.
    if (!(DeltaSeconds > 0.0))
        return false;
    TickFrame(float(std::min(DeltaSeconds, QN_MAX_PROCEDURAL_FRAME_DELTA)));
    return true;
}
