#pragma once
// Animated previews of the game's procedural textures. A FireTexture, WaveTexture, WetTexture
// or IceTexture is stored as an 8-bit palette image plus parameters and, for fire and water,
// a list of sparks or drops; these classes simulate them frame by frame from the texture's
// decoded source data (TQNUnrealTextureSourceData) and draw each frame into a premultiplied
// 32-bit bitmap through the palette. They read nothing else and never write to a package.
//
// Everything a simulation does with bytes wraps (uint8_t arithmetic), every pixel, field and
// source access is masked into its array, and every remainder is the non-negative one: no
// value read from a package can make a frame fail or reach outside the arrays. Randomness
// comes from one fixed table, so a preview is deterministic: the same source gives the same
// frames. A frame is integer-only and table-driven; floating point is spent at creation (and
// on the ice preview's few motion values).
//
// Threads: none inside, no locks. A preview is used by one thread at a time: the resource
// browser creates and primes it on a loader thread, then hands it to the user-interface
// thread, which alone advances and draws it afterwards.
//
// Layout of the implementation: QNProceduralTexturePreview.cpp (base, factory),
// QNProceduralTexturePreviewFire.cpp, QNProceduralTexturePreviewWater.cpp (water, wave, wet),
// QNProceduralTexturePreviewIce.cpp.

#include "QNBitmap32.h"
#include "QNUnrealTextureData.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Frame rates: the client's animated-texture rate when it gives none, and the range a preview
// accepts.
constexpr double QN_DEFAULT_ANIM_TEX_FRAME_RATE = 30.0;
constexpr double QN_MIN_PROCEDURAL_FRAME_RATE = 0.1;
constexpr double QN_MAX_PROCEDURAL_FRAME_RATE = 100.0;
// The frame period Prime uses when a preview has none.
constexpr double QN_DEFAULT_PRIME_FRAME_SECONDS = 1.0 / 30.0;
// Frames the factory runs before a preview is first shown, so that fire has risen and water
// moves.
constexpr int QN_PROCEDURAL_PRIME_FRAMES = 48;
// Advance feeds at most this much time per call.
constexpr double QN_MAX_PROCEDURAL_FRAME_DELTA = 0.25;

// The source of all randomness of the previews.
extern const std::array<std::uint8_t, 256> QN_FRACTAL_RANDOM_TABLE;

// Reads QN_FRACTAL_RANDOM_TABLE in a cycle, XORed with a counter that grows every 128 draws;
// the first draw gives the table's first byte XOR 1. Each simulation's order of draws is part
// of its behaviour.
class TQNFractalRandom {
public:
    std::uint8_t Next()
    {
        if ((mIndex & 127) == 0)
            ++mCycle;
        return std::uint8_t(QN_FRACTAL_RANDOM_TABLE[mIndex++] ^ mCycle);
    }

private:
    std::uint8_t mIndex = 0;
    std::uint8_t mCycle = 0;
};

// A fire spark as stored: a behaviour and seven bytes whose meaning the behaviour gives.
struct TQNSpark {
    std::uint8_t TypeValue = 0;
    std::uint8_t Heat = 0;
    std::uint8_t X = 0;
    std::uint8_t Y = 0;
    std::uint8_t ByteA = 0;
    std::uint8_t ByteB = 0;
    std::uint8_t ByteC = 0;
    std::uint8_t ByteD = 0;

    bool operator==(const TQNSpark&) const = default;
};

// A water drop as stored, in the same shape.
struct TQNDrop {
    std::uint8_t TypeValue = 0;
    std::uint8_t Depth = 0;
    std::uint8_t X = 0;
    std::uint8_t Y = 0;
    std::uint8_t ByteA = 0;
    std::uint8_t ByteB = 0;
    std::uint8_t ByteC = 0;
    std::uint8_t ByteD = 0;

    bool operator==(const TQNDrop&) const = default;
};

// Spark behaviours. 0 to 30 are what a texture's author places; 32 to 43 the particles the
// emitters among them spawn (a stored texture may hold any). 31 and 44 on do nothing.
enum TQNSparkType : std::uint8_t {
    QN_SPARK_BURN = 0,
    QN_SPARK_SPARKLE = 1,
    QN_SPARK_PULSE = 2,
    QN_SPARK_SIGNAL = 3,
    QN_SPARK_BLAZE = 4,
    QN_SPARK_OZ_HAS_SPOKEN = 5,
    QN_SPARK_CONE = 6,
    QN_SPARK_BLAZE_RIGHT = 7,
    QN_SPARK_BLAZE_LEFT = 8,
    QN_SPARK_CYLINDER = 9,
    QN_SPARK_CYLINDER_3D = 10,
    QN_SPARK_LISSAJOUS = 11,
    QN_SPARK_JUGGLERS = 12,
    QN_SPARK_EMIT = 13,
    QN_SPARK_FOUNTAIN = 14,
    QN_SPARK_FLOCKS = 15,
    QN_SPARK_EELS = 16,
    QN_SPARK_ORGANIC = 17,
    QN_SPARK_WANDER_ORGANIC = 18,
    QN_SPARK_RANDOM_CLOUD = 19,
    QN_SPARK_CUSTOM_CLOUD = 20,
    QN_SPARK_LOCAL_CLOUD = 21,
    QN_SPARK_STARS = 22,
    QN_SPARK_LINE_LIGHTNING = 23,
    QN_SPARK_RAMP_LIGHTNING = 24,
    QN_SPARK_SPHERE_LIGHTNING = 25,
    QN_SPARK_WHEEL = 26,
    QN_SPARK_GAMETES = 27,
    QN_SPARK_SPRINKLER = 28,
    QN_ISPARK_ORBIT_HORIZONTAL = 29,
    QN_ISPARK_ORBIT_VERTICAL = 30,
    QN_ISPARK_DECAY_MOVE = 32,
    QN_ISPARK_DECAY_BY_SPEED = 33,
    QN_ISPARK_CONE_PARTICLE = 34,
    QN_ISPARK_ORGANIC_PARTICLE = 35,
    QN_ISPARK_RANDOM_CLOUD_PARTICLE = 36,
    QN_ISPARK_CUSTOM_CLOUD_PARTICLE = 37,
    QN_ISPARK_EEL_PARTICLE = 38,
    QN_ISPARK_WHEEL_PARTICLE = 39,
    QN_ISPARK_SPRINKLER_PARTICLE = 40,
    QN_ISPARK_FADE_BY_BYTE_C = 41,
    QN_ISPARK_FOUNTAIN_PARTICLE = 42,
    QN_ISPARK_GAMETE_PARTICLE = 43,
};

// Drop behaviours; 64 and 65 are the whirls of 6 and 7 turning the other way.
enum TQNDropType : std::uint8_t {
    QN_DROP_FIXED_DEPTH = 0,
    QN_DROP_PHASE_SPOT = 1,
    QN_DROP_SHALLOW_SPOT = 2,
    QN_DROP_HALF_AMPL = 3,
    QN_DROP_RANDOM_MOVER = 4,
    QN_DROP_FIXED_RANDOM_SPOT = 5,
    QN_DROP_WHIRLY_THING = 6,
    QN_DROP_BIG_WHIRLY = 7,
    QN_DROP_HORIZONTAL_LINE = 8,
    QN_DROP_VERTICAL_LINE = 9,
    QN_DROP_DIAGONAL_LINE_1 = 10,
    QN_DROP_DIAGONAL_LINE_2 = 11,
    QN_DROP_HORIZONTAL_OSC = 12,
    QN_DROP_VERTICAL_OSC = 13,
    QN_DROP_DIAGONAL_OSC_1 = 14,
    QN_DROP_DIAGONAL_OSC_2 = 15,
    QN_DROP_RAIN_DROPS = 16,
    QN_DROP_AREA_CLAMP = 17,
    QN_DROP_LEAKY_TAP = 18,
    QN_DROP_DRIPPY_TAP = 19,
};

// How an ice texture pans, and how its time runs.
enum TQNIcePanningStyle : std::uint8_t {
    QN_SLIDE_LINEAR = 0,
    QN_SLIDE_CIRCULAR = 1,
    QN_SLIDE_GESTATION = 2,
    QN_SLIDE_WAVY_X = 3,
    QN_SLIDE_WAVY_Y = 4,
};
enum TQNIceTimeMethod : std::uint8_t {
    QN_TIME_FRAME_RATE_SYNC = 0,
    QN_TIME_REAL_TIME_SCROLL = 1,
};

// The common part of every preview: working pixels (palette indexes, or heat or refraction
// values on the way), palette, sine tables, random source and frame clock.
class TQNProceduralTexturePreview {
public:
    virtual ~TQNProceduralTexturePreview();
    TQNProceduralTexturePreview(const TQNProceduralTexturePreview&) = delete;
    TQNProceduralTexturePreview& operator=(const TQNProceduralTexturePreview&) = delete;

    const QString& TextureClassName() const { return mTextureClassName; }
    // The visible size: the texture's clamps.
    int Width() const { return mUClamp; }
    int Height() const { return mVClamp; }
    bool IsMasked() const { return bMasked; }
    bool HasAlpha() const { return bHasAlpha; }

    // One simulation step. DeltaSeconds matters only to the ice preview.
    virtual void TickFrame(float DeltaSeconds) = 0;
    // Feeds elapsed time (at most QN_MAX_PROCEDURAL_FRAME_DELTA a call) to the frame clock;
    // true when a frame was computed, which the caller then draws. At most one frame per call
    // however much time has passed; nothing for a delta of 0 or less.
    virtual bool Advance(double DeltaSeconds);
    // Runs FrameCount frames at once, each with the frame period (none when negative).
    void Prime(int FrameCount);
    // From now on palette index 0 is drawn transparent (the masked variant of a texture).
    void ApplyMaskedVariant() { bMasked = true; }
    // Makes the bitmap Width() x Height() and draws the current frame into it through the
    // palette; nothing for nullptr.
    void RenderToBitmap(TQNBitmap32* ABitmap) const;

    // Inspection, for tests and diagnostics.
    int TextureWidth() const { return mWidth; } // the full size, a power of two from 8 to 256
    int TextureHeight() const { return mHeight; }
    // TextureWidth() x TextureHeight() bytes, row-major.
    const std::vector<std::uint8_t>& Pixels() const { return mPixels; }
    const TQNPaletteColors& Palette() const { return mPalette; }
    double FrameSeconds() const { return mFrameSeconds; }
    double FrameAccumulator() const { return mFrameAccumulator; }
    // T1, the sine as 0..255; T2, the sine as a signed byte; T3, T1 brightened for sparks.
    const std::array<std::uint8_t, 256>& SineTable() const { return mSine; }
    const std::array<std::uint8_t, 256>& SignedSineTable() const { return mSignedSine; }
    const std::array<std::uint8_t, 256>& BrightSineTable() const { return mBrightSine; }

protected:
    // Raises std::invalid_argument: "SourceData" for nullptr, "Procedural preview currently
    // requires a P8 main mipmap." or "Procedural texture dimensions must be powers of two from
    // 8 to 256.".
    TQNProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData, double AClientAnimTexFrameRate);

    std::uint8_t NextFractalRandom() { return mRandom.Next(); }
    // The index of the pixel (X, Y), both wrapped into the texture.
    int PixelIndex(int X, int Y) const { return ((Y & mVMask) << mUBits) + (X & mUMask); }
    // Takes over a dependency's palette (when it has one) and its masked and alpha flags.
    void TakeLookFrom(const TQNUnrealTextureSourceData& Source);

    // Integer properties stored as a byte or an int; Default when absent or short.
    static int IntegerProperty(const TQNUnrealTextureSourceData& Source, const QString& AName, int Default);
    static bool IsPowerOfTwo(int Value) { return Value > 0 && (Value & (Value - 1)) == 0; }
    // Byte arithmetic wraps; a byte read as a speed or offset is two's complement.
    static std::uint8_t WrapByte(int Value) { return std::uint8_t(Value); }
    static int ByteToSigned(std::uint8_t Value) { return std::int8_t(Value); }
    // The non-negative remainder of Value by Count; 0 when Count is 0 or less.
    static int WrapIndex(int Value, int Count)
    {
        if (Count <= 0)
            return 0;
        const int remainder = Value % Count;
        return remainder < 0 ? remainder + Count : remainder;
    }
    // How many times the value halves before reaching 1; 0 for 1 or less.
    static int CalculatePowerBits(int Value);

    QString mTextureClassName;
    int mWidth = 0;
    int mHeight = 0;
    int mUClamp = 0;
    int mVClamp = 0;
    int mUBits = 0;
    int mUMask = 0;
    int mVMask = 0;
    std::vector<std::uint8_t> mPixels;
    TQNPaletteColors mPalette;
    std::array<std::uint8_t, 256> mSine{};
    std::array<std::uint8_t, 256> mSignedSine{};
    std::array<std::uint8_t, 256> mBrightSine{};
    TQNFractalRandom mRandom;
    double mFrameAccumulator = 0.0;
    double mFrameSeconds = 0.0;
    bool bMasked = false;
    bool bHasAlpha = false;
};

// Fire: sparks drawn into a heat field that is then spread row by row through a heat table.
class TQNFireProceduralTexturePreview final : public TQNProceduralTexturePreview {
public:
    TQNFireProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData, double AClientAnimTexFrameRate);

    // RedrawSparks, the propagation that bRising chooses, PostDrawSparks.
    void TickFrame(float DeltaSeconds) override;
    // The steps of a frame, public so that each can be watched on its own.
    void RedrawSparks();
    void UpdateFirePixelsFalling();
    void UpdateFirePixelsRising();
    void PostDrawSparks();

    int NumSparks() const { return mNumSparks; }
    int SparksLimit() const { return mSparksLimit; }
    // Every slot, SparksLimit() of them; the first NumSparks() are live.
    const std::vector<TQNSpark>& Sparks() const { return mSparks; }
    int GlobalPhase() const { return mGlobalPhase; }
    std::uint8_t StarStatus() const { return mStarStatus; }
    bool IsRising() const { return bRising; }
    // Heat by the sum of four pixels.
    const std::array<std::uint8_t, 1024>& RenderTable() const { return mRenderTable; }

private:
    void Write(int X, int Y, std::uint8_t Value) { mPixels[size_t(PixelIndex(X, Y))] = Value; }
    bool HasRoom() const { return mNumSparks < mSparksLimit; }
    // A new live slot at the end, keeping what the slot held; nullptr when the table is full.
    TQNSpark* AllocateSpark(std::uint8_t Type);
    void RemoveSpark(int Index);
    void Jitter(const TQNSpark& Parent, TQNSpark& Child);
    void ScaledJitter(const TQNSpark& Parent, TQNSpark& Child, std::uint8_t Scale);
    // One step of a coordinate towards the sign of Speed, with the chance |Speed| / 128 (one draw).
    std::uint8_t StepTowards(std::uint8_t Coordinate, int Speed, int Mask);
    void MoveSparkXY(TQNSpark& Spark, int SpeedX, int SpeedY);
    void MoveSpark(TQNSpark& Spark);
    void MoveSparkTwo(TQNSpark& Spark);
    void MoveSparkAngle(TQNSpark& Spark, std::uint8_t Angle);
    void WanderSpark(TQNSpark& Spark);
    void RandomWalkSpark(TQNSpark& Spark);
    // A lightning line from (X0, Y0) over the signed lengths XL, YL, shaded from Color1 to Color2.
    void DrawFlashRamp(std::uint8_t X0, std::uint8_t Y0, std::uint8_t XL, std::uint8_t YL, std::uint8_t Color1,
                       std::uint8_t Color2);
    // One spark's step; a spark that dies is replaced by the last live one, which waits for
    // the next frame.
    void StepSpark(int Index);
    // The steps by kind: sparks that draw where they are (and kinds that do nothing), the
    // lightnings, emitters that spawn by chance while there is room, emitters that spawn on
    // every frame, and the spawned particles (which age, draw and move).
    void StepDrawingSpark(TQNSpark& Spark);
    void StepLightning(TQNSpark& Spark);
    void StepChanceEmitter(TQNSpark& Spark);
    void StepSteadyEmitter(TQNSpark& Spark);
    void StepParticle(int Index);
    // False when the particle dies of this step.
    bool AgeParticle(TQNSpark& Spark);
    void MoveParticle(TQNSpark& Spark);

    std::vector<TQNSpark> mSparks;
    std::array<std::uint8_t, 1024> mRenderTable{};
    std::vector<std::uint8_t> mRowCopy; // the first row, kept by the falling propagation
    int mSparksLimit = 0;
    int mNumSparks = 0;
    int mGlobalPhase = 0;
    std::uint8_t mStarStatus = 1;
    bool bRising = false;
};

// Water: drops stir a height field of half the texture's width, whose slopes become pixels.
// Only the wave and wet previews are made.
class TQNWaterProceduralTexturePreview : public TQNProceduralTexturePreview {
public:
    // The steps of a frame, public so that each can be watched on its own: the drops act on the
    // field, then half the field's rows are updated and their pixels drawn through the render
    // table.
    void WaterRedrawDrops();
    void CalculateWater();

    int NumDrops() const { return mNumDrops; }
    const std::array<TQNDrop, 256>& Drops() const { return mDrops; }
    // Width / 2 columns by Height rows.
    const std::vector<std::uint8_t>& SourceFields() const { return mSourceFields; }
    const std::array<std::uint8_t, 1024>& RenderTable() const { return mRenderTable; }
    const std::array<std::uint8_t, 1536>& WaterTable() const { return mWaterTable; }
    std::uint8_t WaveAmp() const { return mWaveAmp; }

protected:
    TQNWaterProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData, double AClientAnimTexFrameRate);

    std::array<std::uint8_t, 1024> mRenderTable{};
    std::uint8_t mWaveAmp = 128;

private:
    // Writes into the cell pair of the drop grid position (X, Y), both wrapped.
    void Put(int X, int Y, std::uint8_t First, std::uint8_t Second);
    void Put(int X, int Y, std::uint8_t Value) { Put(X, Y, Value, Value); }

    std::array<TQNDrop, 256> mDrops{};
    std::vector<std::uint8_t> mSourceFields;
    std::array<std::uint8_t, 1536> mWaterTable{};
    int mFieldWidth = 0;
    int mNumDrops = 0;
    std::uint8_t mWaterParity = 0;
};

// Wave: the field's slopes lit through a lighting table, drawn through the texture's palette.
class TQNWaveProceduralTexturePreview final : public TQNWaterProceduralTexturePreview {
public:
    TQNWaveProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData, double AClientAnimTexFrameRate);
    void TickFrame(float DeltaSeconds) override;
};

// Wet: the field's slopes shift the rows of another texture sideways.
class TQNWetProceduralTexturePreview final : public TQNWaterProceduralTexturePreview {
public:
    // SourceTextureData is the decoded SourceTexture, or nullptr. Raises std::invalid_argument:
    // "WetTexture has no readable SourceTexture.", "WetTexture SourceTexture is not P8.",
    // "WetTexture SourceTexture cannot be resampled exactly." or "WetTexture SourceTexture
    // mipmap is truncated.", beside the base's texts.
    TQNWetProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                   const TQNUnrealTextureSourceData* SourceTextureData, double AClientAnimTexFrameRate);
    void TickFrame(float DeltaSeconds) override;
    void ApplyWetTexture();

    // The SourceTexture enlarged to the preview's full size.
    const std::vector<std::uint8_t>& SourcePixels() const { return mSourcePixels; }

private:
    std::vector<std::uint8_t> mSourcePixels;
};

// Ice: a glass texture and a source texture panned against each other.
class TQNIceProceduralTexturePreview final : public TQNProceduralTexturePreview {
public:
    // Raises std::invalid_argument: "IceTexture requires both SourceTexture and GlassTexture.",
    // "IceTexture dependencies must be P8 for exact preview.", "IceTexture dependencies must
    // match its dimensions." or "IceTexture dependency mipmap is truncated.", beside the base's.
    TQNIceProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                   const TQNUnrealTextureSourceData* SourceTextureData,
                                   const TQNUnrealTextureSourceData* GlassTextureData, double AClientAnimTexFrameRate);
    // Moves by the elapsed seconds, then draws when the position, to the whole pixel, changed
    // (the first frame always draws).
    void TickFrame(float DeltaSeconds) override;
    // With the real-time scroll method every positive delta (at most 0.25 s) is one frame;
    // otherwise the common frame clock.
    bool Advance(double DeltaSeconds) override;
    void MoveIcePosition(float DeltaSeconds);

    float UPosition() const { return mUPosition; }
    float VPosition() const { return mVPosition; }
    float UDisplace() const { return mUDisplace; }
    float VDisplace() const { return mVDisplace; }
    float MasterCount() const { return mMasterCount; }
    // The whole-pixel position a value stands for, reduced into 0 .. Size - 1 in floating point
    // before it becomes an integer, so that no stored value (NaN counts as 0, infinities too,
    // huge ones included) makes an undefined conversion.
    static int WrapIcePosition(float Value, int Size);

private:
    std::vector<std::uint8_t> mSourcePixels;
    std::vector<std::uint8_t> mGlassPixels;
    int mOldUDisplace = -1;
    int mOldVDisplace = -1;
    int mForceRefresh = 1;
    float mMasterCount = 0.0f;
    float mUDisplace = 0.0f;
    float mVDisplace = 0.0f;
    float mUPosition = 0.0f;
    float mVPosition = 0.0f;
    std::uint8_t mPanningStyle = QN_SLIDE_LINEAR;
    std::uint8_t mHorizPanSpeed = 128;
    std::uint8_t mVertPanSpeed = 128;
    std::uint8_t mFrequency = 11;
    std::uint8_t mAmplitude = 44;
    std::uint8_t mTimeMethod = QN_TIME_FRAME_RATE_SYNC;
    bool bMoveIce = true;
};

// Builds the preview of a FireTexture, WaveTexture, WetTexture (with SourceTextureData) or
// IceTexture (with both dependencies), class names compared without regard to case, and runs
// its first QN_PROCEDURAL_PRIME_FRAMES frames. False with an empty ErrorText for nullptr or any
// other class (the texture is simply not procedural); false with the message when the source
// data cannot be previewed. std::bad_alloc and exceptions not derived from std::exception are
// let through; Preview stays empty whenever the result is false.
bool TryCreateProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                       const TQNUnrealTextureSourceData* SourceTextureData,
                                       const TQNUnrealTextureSourceData* GlassTextureData,
                                       double AClientAnimTexFrameRate,
                                       std::unique_ptr<TQNProceduralTexturePreview>& Preview, QString& ErrorText);
