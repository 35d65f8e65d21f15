// The fire preview: sparks of 44 behaviours drawn into a heat field, which is then spread row
// by row through a heat table, and the star pass that lets stars twinkle on dark pixels.

#include "QNProceduralTexturePreview.h"

#include "QNUnrealPackageReader.h"

#include <algorithm>
#include <cmath>

namespace {

// With no SparksLimit property the table holds this many sparks; the constructor clamps any stored
// limit into the two bounds below, so 10000 becomes 8192 and 2 becomes 4.
constexpr int kDefaultSparksLimit = 1024;
constexpr int kMinSparksLimit = 4;
constexpr int kMaxSparksLimit = 8192;
constexpr int kDefaultRenderHeat = 220;
// Each saved spark after the count takes eight bytes, copied one to one into the spark's fields in
// their declared order.
constexpr int kSparkRecordSize = 8;
// A star pixel below this heat shows the star's own colour.
constexpr int kStarThreshold = 38;

// One compact index at Offset of the data; false when the data ends inside it or it does not
// fit 32 bits.
bool TryReadCompactIndex(QByteArrayView Data, int& Offset, std::int32_t& Value)
{
    // A decode failure, whether reported or thrown as a package error, leaves Offset where it was;
    // only a whole index moves it past the bytes consumed.
    int consumed = 0;
    try {
        if (!TQNUnrealPackageReader::TryDecodeCompactIndex(Data, Offset, Value, consumed))
            return false;
    } catch (const EQNUnrealPackageError&) {
        return false;
    }
    Offset += consumed;
    return true;
}

// Clamps only at the top: 200 + 100 gives 255, while sums up to 255 pass unchanged.
std::uint8_t SaturatingAddByte(int A, int B)
{
    return std::uint8_t(std::min(A + B, 255));
}

// A new child starts at its parent's place, with its heat.
void PlaceAtParent(const TQNSpark& Parent, TQNSpark& Child)
{
    Child.Heat = Parent.Heat;
    Child.X = Parent.X;
    Child.Y = Parent.Y;
}

} // namespace

// ----- Creation -----

TQNFireProceduralTexturePreview::TQNFireProceduralTexturePreview(const TQNUnrealTextureSourceData* SourceData,
                                                                 double AClientAnimTexFrameRate)
    : TQNProceduralTexturePreview(SourceData, AClientAnimTexFrameRate)
{
    const TQNUnrealTextureSourceData& source = *SourceData;
    // The limit is fixed here and sizes the table below; NumSparks is clamped into it so the
    // stored count can never index past the table.
    mSparksLimit = std::clamp(IntegerProperty(source, QStringLiteral("SparksLimit"), kDefaultSparksLimit),
                              kMinSparksLimit, kMaxSparksLimit);
    // Presence is checked apart from the value because a stored NumSparks of 0 and no NumSparks at
    // all read back the same through IntegerProperty with default 0.
    const bool bHasNumSparks = source.FindProperty(QStringLiteral("NumSparks")) != nullptr;
    const int numSparksProperty = std::clamp(IntegerProperty(source, QStringLiteral("NumSparks"), 0), 0, mSparksLimit);
    mGlobalPhase = IntegerProperty(source, QStringLiteral("GlobalPhase"), 0);
    mStarStatus = source.GetByteProperty(QStringLiteral("StarStatus"), 1);
    bRising = source.GetBooleanProperty(QStringLiteral("bRising"), false);
    const int renderHeat = source.GetByteProperty(QStringLiteral("RenderHeat"), kDefaultRenderHeat);
    // The table has 1024 entries because the heat passes index it with the sum of four bytes, at
    // most 1020. Entry i is trunc(i/4 + 1 - (255 - RenderHeat)/16), clamped to 0..255: with
    // RenderHeat 220, entry 400 is trunc(100 + 1 - 2.1875) = 98, so four neighbours of 100 cool to
    // 98.
    for (int i = 0; i < 1024; ++i) {
        const double heat = std::trunc(i * 0.25 + 1.0 - (255 - renderHeat) * 0.0625);
        mRenderTable[size_t(i)] = std::uint8_t(std::clamp(heat, 0.0, 255.0));
    }
    // Fire draws heat, never holes.
    bMasked = false;

    // The table is filled to its limit now and never grows, so the pointers AllocateSpark returns
    // and the references held during a spark's step stay valid while children are added.
    mSparks.assign(size_t(mSparksLimit), TQNSpark{});
    mNumSparks = 0;
    const QByteArrayView trailing(source.mTrailingData);
    int offset = 0;
    std::int32_t stored = 0;
    // Without a readable, non-negative count the preview starts with no sparks.
    if (!TryReadCompactIndex(trailing, offset, stored) || stored < 0)
        return;
    // Only whole eight-byte records count; a partial one at the end is dropped.
    const std::int64_t records = (trailing.size() - offset) / kSparkRecordSize;
    // The smallest of stored count, records present and limit wins: 50 stored, 40 records and a
    // limit of 1024 read 40 sparks.
    const int count = int(std::min<std::int64_t>({stored, records, mSparksLimit}));
    for (int i = 0; i < count; ++i) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(trailing.data()) + offset + i * kSparkRecordSize;
        mSparks[size_t(i)] = {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]};
    }
    // A stored count the records cover stands; otherwise as many as were read.
    mNumSparks = bHasNumSparks && count >= numSparksProperty ? numSparksProperty : count;
}

// ----- Frame -----

void TQNFireProceduralTexturePreview::TickFrame(float)
{
    // Sparks write heat first and the chosen pass spreads it; the star pass runs last, so its
    // colours are not spread and the pixels it saves are the ones the next frame's star sparks put
    // back.
    RedrawSparks();
    if (bRising)
        UpdateFirePixelsRising();
    else
        UpdateFirePixelsFalling();
    PostDrawSparks();
}

// ----- Spark table helpers -----

TQNSpark* TQNFireProceduralTexturePreview::AllocateSpark(std::uint8_t Type)
{
    // A null return means the table is full; every caller checks for it and then skips the child.
    if (!HasRoom())
        return nullptr;
    // Only the type is set: the slot keeps the bytes of whatever spark held it before, so callers
    // set each field their child kind reads.
    TQNSpark& spark = mSparks[size_t(mNumSparks++)];
    spark.TypeValue = Type;
    return &spark;
}

void TQNFireProceduralTexturePreview::RemoveSpark(int Index)
{
    // The last spark moves into the freed slot, so removal costs one copy but changes the order;
    // as RedrawSparks goes on to the next index, the moved spark is not stepped again in this
    // pass.
    --mNumSparks;
    mSparks[size_t(Index)] = mSparks[size_t(mNumSparks)];
}

void TQNFireProceduralTexturePreview::Jitter(const TQNSpark& Parent, TQNSpark& Child)
{
    // Each axis gets an offset of 0 to 31 from the draw's low five bits, always toward higher
    // coordinates, then wraps through the mask.
    Child.X = WrapByte((Parent.X + (NextFractalRandom() & 31)) & mUMask);
    Child.Y = WrapByte((Parent.Y + (NextFractalRandom() & 31)) & mVMask);
}

void TQNFireProceduralTexturePreview::ScaledJitter(const TQNSpark& Parent, TQNSpark& Child, std::uint8_t Scale)
{
    // The offset is Scale times the draw over 256: Scale 64 with a draw of 200 gives 50, and a
    // Scale of 0 puts the child on the parent.
    Child.X = WrapByte((Parent.X + ((Scale * NextFractalRandom()) >> 8)) & mUMask);
    Child.Y = WrapByte((Parent.Y + ((Scale * NextFractalRandom()) >> 8)) & mVMask);
}

std::uint8_t TQNFireProceduralTexturePreview::StepTowards(std::uint8_t Coordinate, int Speed, int Mask)
{
    // Speed acts as a chance out of 128: a draw from 0 to 127 below its size moves one pixel in
    // Speed's sign, so -32 moves left one time in four, 0 never moves and 128 or more always
    // moves.
    const int r = NextFractalRandom() & 127;
    if (Speed < 0 && r < -Speed)
        return WrapByte((Coordinate - 1) & Mask);
    if (Speed >= 0 && r < Speed)
        return WrapByte((Coordinate + 1) & Mask);
    return Coordinate;
}

void TQNFireProceduralTexturePreview::MoveSparkXY(TQNSpark& Spark, int SpeedX, int SpeedY)
{
    Spark.X = StepTowards(Spark.X, SpeedX, mUMask);
    Spark.Y = StepTowards(Spark.Y, SpeedY, mVMask);
}

void TQNFireProceduralTexturePreview::MoveSpark(TQNSpark& Spark)
{
    // ByteA and ByteB serve as the signed X and Y speeds for StepTowards.
    MoveSparkXY(Spark, ByteToSigned(Spark.ByteA), ByteToSigned(Spark.ByteB));
}

void TQNFireProceduralTexturePreview::MoveSparkTwo(TQNSpark& Spark)
{
    Spark.X = StepTowards(Spark.X, ByteToSigned(Spark.ByteA), mUMask);
    // Y drops by two rows every frame whatever the speed, while X moves by chance as in MoveSpark.
    Spark.Y = WrapByte((Spark.Y - 2) & mVMask);
}

void TQNFireProceduralTexturePreview::MoveSparkAngle(TQNSpark& Spark, std::uint8_t Angle)
{
    // The sine value less 127 gives a speed about zero; 64 of the 256 angle steps, a quarter turn,
    // gives the other axis.
    MoveSparkXY(Spark, mSine[Angle] - 127, mSine[WrapByte(Angle + 64)] - 127);
}

void TQNFireProceduralTexturePreview::WanderSpark(TQNSpark& Spark)
{
    // Each axis moves in one frame of sixteen on average, by -7 to +8 pixels.
    if ((NextFractalRandom() & 15) == 15)
        Spark.X = WrapByte((Spark.X + (NextFractalRandom() & 15) - 7) & mUMask);
    if ((NextFractalRandom() & 15) == 15)
        Spark.Y = WrapByte((Spark.Y + (NextFractalRandom() & 15) - 7) & mVMask);
}

void TQNFireProceduralTexturePreview::RandomWalkSpark(TQNSpark& Spark)
{
    // Each axis moves every frame by the difference of two values from 0 to 7, so by -7 to +7.
    const int a = NextFractalRandom();
    const int b = NextFractalRandom();
    const int c = NextFractalRandom();
    const int d = NextFractalRandom();
    Spark.X = WrapByte((Spark.X + (b & 7) - (a & 7)) & mUMask);
    Spark.Y = WrapByte((Spark.Y + (d & 7) - (c & 7)) & mVMask);
}

void TQNFireProceduralTexturePreview::DrawFlashRamp(std::uint8_t X0, std::uint8_t Y0, std::uint8_t XL, std::uint8_t YL,
                                                    std::uint8_t Color1, std::uint8_t Color2)
{
    // A length byte is both the step count and, by its lowest bit, the direction.
    auto signedLength = [](std::uint8_t Length) { return (Length & 1) ? -int(Length) : int(Length); };
    // When the length that leads is odd, meaning it runs backwards (Y's parity decides when 2*YL
    // >= XL, X's otherwise), the ramp is turned end for end: the start moves to the far end, both
    // lengths flip their low bit and the colours swap.
    if (((YL & 1) && 2 * YL >= XL) || ((XL & 1) && 2 * YL < XL)) {
        X0 = WrapByte(X0 + signedLength(XL));
        Y0 = WrapByte(Y0 + signedLength(YL));
        XL ^= 1;
        YL ^= 1;
        std::swap(Color1, Color2);
    }
    // n is odd and at least 1, so the divisions below never divide by zero, and at most 255,
    // within r's 256 entries.
    const int n = std::max(XL, YL) | 1;
    std::array<std::uint8_t, 256> r;
    // The minor axis advances by a random byte plus a fixed step each pixel, in 1/64 pixel units;
    // the step takes off the draws' mean, so over n pixels the random parts cancel and the path
    // drifts by about the signed minor length while it wanders.
    int sum = 0;
    for (int k = 0; k < n; ++k) {
        r[size_t(k)] = NextFractalRandom();
        sum += r[size_t(k)];
    }
    // The colour is kept with 23 fraction bits, and 255 << 23 still fits a signed 32-bit value;
    // going from 200 to 50 over n = 15, each pixel lowers the colour by 10.
    std::int32_t colour = std::int32_t(Color1) << 23;
    const std::int32_t colourStep = ((int(Color2) - int(Color1)) * (1 << 23)) / n;
    // The longer axis leads, one pixel per step, and along carries the shorter one; along >> 6
    // drops its six fraction bits.
    if (XL < YL) {
        std::int32_t along = X0 * 64;
        const std::int32_t step = (signedLength(XL) * 64 - sum) / n;
        int y = Y0;
        const int dy = (YL & 1) ? -1 : 1;
        for (int k = 0; k < YL; ++k) {
            colour += colourStep;
            along += r[size_t(k)] + step;
            Write(along >> 6, y, std::uint8_t((colour >> 23) & 255));
            y += dy;
        }
    } else {
        std::int32_t along = Y0 * 64;
        const std::int32_t step = (signedLength(YL) * 64 - sum) / n;
        int x = X0;
        const int dx = (XL & 1) ? -1 : 1;
        for (int k = 0; k < XL; ++k) {
            colour += colourStep;
            along += r[size_t(k)] + step;
            Write(x, along >> 6, std::uint8_t((colour >> 23) & 255));
            x += dx;
        }
    }
}

// ----- Spark pass -----

void TQNFireProceduralTexturePreview::RedrawSparks()
{
    // Incremented through unsigned so passing the largest int wraps instead of overflowing a
    // signed value.
    mGlobalPhase = std::int32_t(std::uint32_t(mGlobalPhase) + 1u);
    // The count is read at every step: sparks spawned during the pass act in it too.
    for (int i = 0; i < mNumSparks; ++i)
        StepSpark(i);
}

void TQNFireProceduralTexturePreview::StepSpark(int Index)
{
    // Spawning never moves the table (its slots are allocated up front), so references stay.
    TQNSpark& s = mSparks[size_t(Index)];
    switch (s.TypeValue) {
    case QN_SPARK_BLAZE:
    case QN_SPARK_OZ_HAS_SPOKEN:
    case QN_SPARK_CONE:
    case QN_SPARK_BLAZE_RIGHT:
    case QN_SPARK_BLAZE_LEFT:
    case QN_SPARK_EMIT:
    case QN_SPARK_FOUNTAIN:
    case QN_SPARK_ORGANIC:
        StepChanceEmitter(s);
        break;
    case QN_SPARK_FLOCKS:
    case QN_SPARK_EELS:
    case QN_SPARK_WANDER_ORGANIC:
    case QN_SPARK_RANDOM_CLOUD:
    case QN_SPARK_CUSTOM_CLOUD:
    case QN_SPARK_LOCAL_CLOUD:
    case QN_SPARK_WHEEL:
    case QN_SPARK_GAMETES:
    case QN_SPARK_SPRINKLER:
        StepSteadyEmitter(s);
        break;
    case QN_SPARK_LINE_LIGHTNING:
    case QN_SPARK_RAMP_LIGHTNING:
    case QN_SPARK_SPHERE_LIGHTNING:
        StepLightning(s);
        break;
    default:
        // Particle kinds are told by a range of type values from the decay-move to the gamete
        // particle; they go by index because they may remove themselves, and any other type goes
        // to the drawing sparks.
        if (s.TypeValue >= QN_ISPARK_DECAY_MOVE && s.TypeValue <= QN_ISPARK_GAMETE_PARTICLE)
            StepParticle(Index);
        else
            StepDrawingSpark(s);
        break;
    }
}

void TQNFireProceduralTexturePreview::StepDrawingSpark(TQNSpark& s)
{
    switch (s.TypeValue) {
    case QN_SPARK_BURN:
        Write(s.X, s.Y, NextFractalRandom());
        break;
    case QN_SPARK_SPARKLE: {
        // The point falls in a ByteA by ByteB box beyond the spark's position on both axes.
        const int x = s.X + ((s.ByteA * NextFractalRandom()) >> 8);
        const int y = s.Y + ((s.ByteB * NextFractalRandom()) >> 8);
        Write(x, y, s.Heat);
        break;
    }
    case QN_SPARK_PULSE:
        Write(s.X, s.Y, s.Heat);
        // Heat wraps, so the pulse climbs by ByteD and starts again from near 0.
        s.Heat = WrapByte(s.Heat + s.ByteD);
        break;
    case QN_SPARK_SIGNAL:
        // ByteC is a threshold: the signal shows only while its heat is above it.
        if (s.ByteC < s.Heat)
            Write(s.X, s.Y, s.Heat);
        s.Heat = WrapByte(s.Heat + s.ByteD);
        // Heat below ByteD after the add marks a wrap past the byte's top: from 250 with ByteD 10,
        // the sum 260 comes back as 4, below 10, so a new heat is drawn.
        if (s.Heat < s.ByteD)
            s.Heat = NextFractalRandom();
        break;
    // ByteB is the X swing, ByteA the phase and ByteD its step, and the quarter-turn sine
    // brightens the heat; the 3D test keeps phases whose value plus 64 has bit 7 clear, so ByteA
    // 10 (74) draws and ByteA 100 (164) hides.
    case QN_SPARK_CYLINDER:
    case QN_SPARK_CYLINDER_3D:
        // The 3D cylinder shows only its front half.
        if (s.TypeValue == QN_SPARK_CYLINDER || ((s.ByteA + 64) & 128) == 0)
            Write(s.X + ((s.ByteB * mSine[s.ByteA]) >> 8), s.Y,
                  SaturatingAddByte(s.Heat, mSine[WrapByte(s.ByteA + 64)]));
        s.ByteA = WrapByte(s.ByteA + s.ByteD);
        break;
    case QN_SPARK_LISSAJOUS:
        // Heat is the radius here; ByteA and ByteB are the X and Y phases, stepped by ByteC and
        // ByteD, and mBrightSine a quarter turn past ByteA sets the colour.
        Write(s.X + ((s.Heat * mSine[s.ByteA]) >> 8), s.Y + ((s.Heat * mSine[s.ByteB]) >> 8),
              mBrightSine[WrapByte(s.ByteA + 64)]);
        s.ByteA = WrapByte(s.ByteA + s.ByteC);
        s.ByteB = WrapByte(s.ByteB + s.ByteD);
        break;
    case QN_SPARK_JUGGLERS:
        // The cylinder turned on its side: ByteB swings the point up and down and ByteD steps the
        // phase.
        Write(s.X, s.Y + ((s.ByteB * mSine[s.ByteA]) >> 8), SaturatingAddByte(s.Heat, mSine[WrapByte(s.ByteA + 64)]));
        s.ByteA = WrapByte(s.ByteA + s.ByteD);
        break;
    case QN_SPARK_STARS:
        // Puts back the pixel the star pass covered.
        Write(s.X, s.Y, s.ByteB);
        break;
    // One-axis forms of the Lissajous spark, each with Heat as its radius.
    case QN_ISPARK_ORBIT_HORIZONTAL:
        Write(s.X + ((s.Heat * mSine[s.ByteA]) >> 8), s.Y, mBrightSine[WrapByte(s.ByteA + 64)]);
        s.ByteA = WrapByte(s.ByteA + s.ByteC);
        break;
    case QN_ISPARK_ORBIT_VERTICAL:
        Write(s.X, s.Y + ((s.Heat * mSine[s.ByteB]) >> 8), mBrightSine[WrapByte(s.ByteB + 64)]);
        s.ByteB = WrapByte(s.ByteB + s.ByteD);
        break;
    default:
        break;
    }
}

void TQNFireProceduralTexturePreview::StepLightning(TQNSpark& s)
{
    if (s.TypeValue == QN_SPARK_SPHERE_LIGHTNING) {
        // The flash fires when a draw is at least ByteD, so a larger ByteD makes it rarer; ByteC
        // sets its size.
        if (NextFractalRandom() >= s.ByteD) {
            const std::uint8_t u = NextFractalRandom();
            const int h = s.ByteC >> 1;
            const int dx = ((mSine[u] * s.ByteC) >> 8) - h;
            const int dy = ((mSine[WrapByte(u + 64)] * s.ByteC) >> 8) - h;
            // Turns an offset into DrawFlashRamp's length byte: a positive one keeps an even
            // length (7 becomes 6, forwards), a negative one an odd length (-7 becomes 7,
            // backwards).
            auto length = [](int D) { return D > 0 ? std::uint8_t(D & 254) : std::uint8_t((-D | 1) & 255); };
            DrawFlashRamp(s.X, s.Y, length(dx), length(dy), s.Heat, std::uint8_t(s.Heat >> 2));
        }
        return;
    }
    // Line and ramp: a flash lasts ByteC frames; an idle one arms itself by chance.
    if (s.Heat == 0)
        return;
    // The line keeps one colour along the flash, while the ramp fades to an eighth of the heat.
    if (s.ByteC != 0) {
        --s.ByteC;
        DrawFlashRamp(s.X, s.Y, s.ByteA, s.ByteB, s.Heat,
                      s.TypeValue == QN_SPARK_LINE_LIGHTNING ? s.Heat : std::uint8_t(s.Heat >> 3));
    } else if (NextFractalRandom() >= s.ByteD) {
        // (r + 1) & 5 is 0, 1, 4 or 5, so an armed flash lasts that many frames; a draw of 3 gives
        // 4 & 5 = 4.
        s.ByteC = WrapByte((NextFractalRandom() + 1) & 5);
    }
}

void TQNFireProceduralTexturePreview::StepChanceEmitter(TQNSpark& s)
{
    // One child in two (or four) frames while the table has room; the chance is drawn only then.
    auto spawnWithChance = [&](int Below, std::uint8_t Type) {
        return HasRoom() && NextFractalRandom() < Below ? AllocateSpark(Type) : nullptr;
    };
    switch (s.TypeValue) {
    case QN_SPARK_BLAZE:
        // Decay-move children take random speeds from the fresh bytes and copy the blaze's ByteC
        // and ByteD; their aging lowers heat by 5 a frame.
        if (TQNSpark* c = spawnWithChance(128, QN_ISPARK_DECAY_MOVE)) {
            PlaceAtParent(s, *c);
            c->ByteA = NextFractalRandom();
            c->ByteB = NextFractalRandom();
            c->ByteC = s.ByteC;
            c->ByteD = s.ByteD;
        }
        break;
    case QN_SPARK_OZ_HAS_SPOKEN:
        if (TQNSpark* c = spawnWithChance(128, QN_ISPARK_DECAY_BY_SPEED)) {
            PlaceAtParent(s, *c);
            // ByteA of -63 to +64 spreads the children sideways, and ByteD 2 is the heat their
            // decay-by-speed aging removes each frame.
            c->ByteA = WrapByte((NextFractalRandom() & 127) - 63);
            c->ByteB = 129;
            c->ByteD = 2;
        }
        break;
    case QN_SPARK_CONE:
        if (TQNSpark* c = spawnWithChance(64, QN_ISPARK_CONE_PARTICLE)) {
            PlaceAtParent(s, *c);
            c->ByteA = WrapByte((NextFractalRandom() & 127) - 63);
            c->ByteB = 0;
            // ByteC 50 counts down to 0, so each child is drawn 49 times, while ByteB climbs from
            // 0 by 3 a frame in MoveParticle and stops at 123.
            c->ByteC = 50;
        }
        break;
    case QN_SPARK_BLAZE_RIGHT:
    case QN_SPARK_BLAZE_LEFT:
        if (TQNSpark* c = spawnWithChance(64, QN_ISPARK_CONE_PARTICLE)) {
            // Right children get ByteA 63 to 126, left ones 128 to 191; ByteC from the parent is
            // their lifetime in frames.
            const int offset = s.TypeValue == QN_SPARK_BLAZE_RIGHT ? 63 : 128;
            PlaceAtParent(s, *c);
            c->ByteA = WrapByte((NextFractalRandom() & 63) + offset);
            c->ByteB = 227;
            c->ByteC = s.ByteC;
        }
        break;
    case QN_SPARK_EMIT:
    case QN_SPARK_FOUNTAIN:
        if (TQNSpark* c = spawnWithChance(64, s.TypeValue == QN_SPARK_EMIT ? QN_ISPARK_DECAY_BY_SPEED
                                                                           : QN_ISPARK_FOUNTAIN_PARTICLE)) {
            PlaceAtParent(s, *c);
            // Emit children fade by ByteD until heat is at most ByteD, fountain ones until it is
            // at most 50.
            c->ByteA = s.ByteA;
            c->ByteB = s.ByteB;
            c->ByteD = s.ByteD;
        }
        break;
    case QN_SPARK_ORGANIC:
        if (TQNSpark* c = spawnWithChance(128, QN_ISPARK_ORGANIC_PARTICLE)) {
            // The emitter's ByteC scales the scatter. The child's heat stays as the slot had it,
            // since organic particles show their age byte: from 255 it falls by 3, so the particle
            // is drawn 21 times, the last at 192.
            ScaledJitter(s, *c, s.ByteC);
            c->ByteA = WrapByte(NextFractalRandom() - 127);
            c->ByteB = 129;
            c->ByteC = 255;
        }
        break;
    default:
        break;
    }
}

void TQNFireProceduralTexturePreview::StepSteadyEmitter(TQNSpark& s)
{
    // A child every frame while the table has room (eels and gametes by chance), and for most
    // kinds a move of the emitter itself.
    switch (s.TypeValue) {
    case QN_SPARK_FLOCKS:
        // Each child starts at phase 0 with the flock's ByteA as its angle, the flock's ByteB as
        // its lifetime and ByteD as its turn rate; advancing ByteA below gives each child a
        // different angle.
        if (TQNSpark* c = AllocateSpark(QN_ISPARK_WHEEL_PARTICLE)) {
            Jitter(s, *c);
            c->ByteA = 0;
            c->ByteB = s.ByteA;
            c->ByteC = s.ByteB;
            c->ByteD = s.ByteD;
            c->Heat = s.Heat;
        }
        s.ByteA = WrapByte(s.ByteA + s.ByteC);
        WanderSpark(s);
        break;
    case QN_SPARK_EELS:
    case QN_SPARK_GAMETES:
        // Unlike the chance emitters, this draw is taken even when the table is full.
        if (NextFractalRandom() < 20)
            if (TQNSpark* c =
                    AllocateSpark(s.TypeValue == QN_SPARK_EELS ? QN_ISPARK_EEL_PARTICLE : QN_ISPARK_GAMETE_PARTICLE)) {
                c->Heat = s.Heat;
                Jitter(s, *c);
                // Eels get random speeds in ByteA and ByteB; gametes a random ByteA and a random
                // base heading in ByteD; ByteC from the parent counts their life down.
                c->ByteA = NextFractalRandom();
                if (s.TypeValue == QN_SPARK_EELS)
                    c->ByteB = NextFractalRandom();
                c->ByteC = s.ByteC;
                if (s.TypeValue == QN_SPARK_GAMETES)
                    c->ByteD = NextFractalRandom();
            }
        WanderSpark(s);
        break;
    case QN_SPARK_WANDER_ORGANIC:
        if (TQNSpark* c = AllocateSpark(QN_ISPARK_ORGANIC_PARTICLE)) {
            Jitter(s, *c);
            c->ByteA = WrapByte(NextFractalRandom() - 127);
            c->ByteB = 129;
            c->ByteC = 255;
        }
        WanderSpark(s);
        break;
    case QN_SPARK_RANDOM_CLOUD:
        if (TQNSpark* c = AllocateSpark(QN_ISPARK_RANDOM_CLOUD_PARTICLE)) {
            Jitter(s, *c);
            // ByteA of -15 to +16 drifts sideways; ByteC starts at 0 and rises 4 a frame, so the
            // particle is drawn at ages 4 to 248, 62 times, brightening since clouds show their
            // age.
            c->ByteA = WrapByte((NextFractalRandom() & 31) - 15);
            c->ByteB = 129;
            c->ByteC = 0;
        }
        WanderSpark(s);
        break;
    case QN_SPARK_CUSTOM_CLOUD:
    case QN_SPARK_LOCAL_CLOUD:
        if (TQNSpark* c = AllocateSpark(QN_ISPARK_CUSTOM_CLOUD_PARTICLE)) {
            if (s.TypeValue == QN_SPARK_CUSTOM_CLOUD)
                Jitter(s, *c);
            else
                ScaledJitter(s, *c, s.ByteC);
            c->ByteA = s.ByteA;
            c->ByteB = s.ByteB;
            // The parent's ByteD becomes the child's starting age, so a larger one shortens the
            // life the +4 aging allows.
            c->ByteC = s.ByteD;
        }
        // The local cloud stays where it is.
        if (s.TypeValue == QN_SPARK_CUSTOM_CLOUD)
            RandomWalkSpark(s);
        break;
    case QN_SPARK_WHEEL:
        if (TQNSpark* c = AllocateSpark(QN_ISPARK_WHEEL_PARTICLE)) {
            PlaceAtParent(s, *c);
            c->ByteA = 0;
            c->ByteB = s.ByteA;
            c->ByteC = s.ByteB;
            c->ByteD = s.ByteD;
        }
        s.ByteA = WrapByte(s.ByteA + s.ByteC);
        break;
    case QN_SPARK_SPRINKLER:
        if (TQNSpark* c = AllocateSpark(QN_ISPARK_SPRINKLER_PARTICLE)) {
            PlaceAtParent(s, *c);
            // Children keep the emitter's angle, vertical speed and lifetime and turn by 2 a
            // frame; the emitter itself turns by its ByteD.
            c->ByteA = s.ByteA;
            c->ByteB = s.ByteB;
            c->ByteC = s.ByteC;
            c->ByteD = 2;
        }
        s.ByteA = WrapByte(s.ByteA + s.ByteD);
        break;
    default:
        break;
    }
}

void TQNFireProceduralTexturePreview::StepParticle(int Index)
{
    TQNSpark& s = mSparks[size_t(Index)];
    // After RemoveSpark this slot holds the spark moved from the end, so s names that other spark
    // and the step must end here.
    if (!AgeParticle(s)) {
        RemoveSpark(Index);
        return;
    }
    // Organic and cloud particles show their age; the others their heat.
    const bool bShowsAge = s.TypeValue == QN_ISPARK_ORGANIC_PARTICLE ||
                           s.TypeValue == QN_ISPARK_RANDOM_CLOUD_PARTICLE ||
                           s.TypeValue == QN_ISPARK_CUSTOM_CLOUD_PARTICLE;
    Write(s.X, s.Y, bShowsAge ? s.ByteC : s.Heat);
    MoveParticle(s);
}

bool TQNFireProceduralTexturePreview::AgeParticle(TQNSpark& s)
{
    // Each kind fades its heat or counts its age byte down (or up), and dies past its limit;
    // the counters wrap, so a limit can be "wrapped below zero".
    switch (s.TypeValue) {
    case QN_ISPARK_DECAY_MOVE:
        // Heat falls by 5 until it wraps to 251 or above: a heat of 3 becomes 254 and dies, while
        // 5 reaches 0, lives one more frame and dies at 251.
        s.Heat = WrapByte(s.Heat - 5);
        return s.Heat < 251;
    case QN_ISPARK_DECAY_BY_SPEED:
        s.Heat = WrapByte(s.Heat - s.ByteD);
        // Dies once heat is at most ByteD; with ByteD 2, a heat of 4 falls to 2 and dies.
        return s.Heat > s.ByteD;
    case QN_ISPARK_FADE_BY_BYTE_C:
        s.Heat = WrapByte(s.Heat - s.ByteC);
        return s.Heat < 250;
    case QN_ISPARK_FOUNTAIN_PARTICLE:
        s.Heat = WrapByte(s.Heat - s.ByteD);
        return s.Heat > 50;
    case QN_ISPARK_CONE_PARTICLE:
        s.ByteC = WrapByte(s.ByteC - 1);
        return s.ByteC != 0;
    case QN_ISPARK_ORGANIC_PARTICLE:
        s.ByteC = WrapByte(s.ByteC - 3);
        return s.ByteC >= 191;
    case QN_ISPARK_RANDOM_CLOUD_PARTICLE:
    case QN_ISPARK_CUSTOM_CLOUD_PARTICLE:
        s.ByteC = WrapByte(s.ByteC + 4);
        return s.ByteC < 250;
    default: // eel, wheel, sprinkler and gamete particles
        s.ByteC = WrapByte(s.ByteC - 1);
        // A count of N is drawn N times: 3 goes to 2, 1, 0 and dies on wrapping to 255, while a
        // count of 0 dies at once.
        return s.ByteC != 255;
    }
}

void TQNFireProceduralTexturePreview::MoveParticle(TQNSpark& s)
{
    switch (s.TypeValue) {
    case QN_ISPARK_CONE_PARTICLE:
        MoveSpark(s);
        // ByteB, the vertical speed, rises by 3 each frame until it reaches at least 122.
        if (s.ByteB < 122)
            s.ByteB = WrapByte(s.ByteB + 3);
        break;
    case QN_ISPARK_FOUNTAIN_PARTICLE:
        MoveSpark(s);
        // Fountains add only on odd phases, so their speed rises half as fast, up to at least 124.
        if ((mGlobalPhase & 1) && s.ByteB < 124)
            s.ByteB = WrapByte(s.ByteB + 3);
        break;
    case QN_ISPARK_ORGANIC_PARTICLE:
    case QN_ISPARK_RANDOM_CLOUD_PARTICLE:
        MoveSparkTwo(s);
        break;
    case QN_ISPARK_WHEEL_PARTICLE: {
        const std::uint8_t b = s.ByteB;
        // ByteA and ByteB form one 16-bit phase, ByteB high, raised by 16 times ByteD a frame:
        // ByteA 240, ByteB 10 and ByteD 1 give 2816, so ByteA 0 and ByteB 11, and the angle turns
        // one step every 16 / ByteD frames.
        const unsigned phase = (s.ByteA + 256u * s.ByteB + 16u * s.ByteD) & 0xFFFFu;
        s.ByteA = WrapByte(int(phase));
        s.ByteB = WrapByte(int(phase >> 8));
        // The move uses the angle from before the turn, X from the quarter-turn sine and Y from
        // the sine.
        MoveSparkXY(s, ByteToSigned(mSignedSine[WrapByte(b + 64)]), ByteToSigned(mSignedSine[b]));
        break;
    }
    case QN_ISPARK_SPRINKLER_PARTICLE: {
        // The speed is read before ByteA turns, so this frame uses the old angle; ByteB stays a
        // fixed vertical speed.
        const int speedX = ByteToSigned(mSignedSine[WrapByte(s.ByteA + 64)]);
        const int speedY = ByteToSigned(s.ByteB);
        s.ByteA = WrapByte(s.ByteA + s.ByteD);
        MoveSparkXY(s, speedX, speedY);
        break;
    }
    case QN_ISPARK_GAMETE_PARTICLE: {
        s.ByteA = WrapByte(s.ByteA + 7);
        // t runs 0 to 63 and back over each 128 of ByteA, so the heading swings between ByteD and
        // ByteD + 63; with ByteA at 70, t is 57.
        const int a = s.ByteA & 127;
        const int t = a > 63 ? 127 - a : a;
        MoveSparkAngle(s, WrapByte(s.ByteD + t));
        break;
    }
    default: // decaying, custom cloud and eel particles
        MoveSpark(s);
        break;
    }
}

// ----- Heat propagation -----

void TQNFireProceduralTexturePreview::UpdateFirePixelsFalling()
{
    // In place, row 0 first, each row from the left: a pixel reads its left neighbour as just
    // written (column 0 reads the old last column), its right neighbour as it was (the last
    // column reads column 0 as just written), and the row below as it was; the last row reads
    // row 0 as it was before the pass.
    //
    // Each pixel waits for the one before it, so rows are worked kRowsAtOnce at a time along a
    // diagonal front, each a column behind the row above it: the chains overlap, and every
    // read still sees what the row-by-row order would give it (the row below is only written
    // behind the front of the row above).
    constexpr int kRowsAtOnce = 4;
    const int width = mWidth;
    // Row 0 is rewritten first, yet the last row must read it as it was, so it is saved here.
    mRowCopy.assign(mPixels.begin(), mPixels.begin() + width);
    const std::uint8_t* table = mRenderTable.data();
    for (int y = 0; y < mHeight; y += kRowsAtOnce) {
        std::uint8_t* rows[kRowsAtOnce];
        const std::uint8_t* below[kRowsAtOnce];
        int left[kRowsAtOnce];
        for (int k = 0; k < kRowsAtOnce; ++k) {
            rows[k] = mPixels.data() + size_t(y + k) * size_t(width);
            below[k] = y + k + 1 < mHeight ? rows[k] + width : mRowCopy.data();
            // left starts as the old last column, which column 0 reads as its left neighbour.
            left[k] = rows[k][width - 1];
        }
        auto update = [&](int K, int X, int Right) {
            // The four inputs sum to at most 1020, inside the table; the result also becomes the
            // next pixel's left value.
            left[K] = table[left[K] + rows[K][X] + Right + below[K][X]];
            rows[K][X] = std::uint8_t(left[K]);
        };
        auto edgeStep = [&](int Step) {
            for (int k = 0; k < kRowsAtOnce; ++k) {
                const int x = Step - k;
                if (x >= 0 && x < width)
                    update(k, x, rows[k][(x + 1) & mUMask]);
            }
        };
        // Row k starts k steps late, so the first three and last four steps cover only part of the
        // group; these steps test bounds and wrap the right neighbour through mUMask. With width
        // 64, steps 0 to 2 and 63 to 66 are edge steps, 3 to 62 full ones.
        for (int step = 0; step < kRowsAtOnce - 1; ++step)
            edgeStep(step);
        // Here every x = step - k lies in 0 to width - 2, so x + 1 stays in the row with no mask
        // or bounds test.
        for (int step = kRowsAtOnce - 1; step < width - 1; ++step)
            for (int k = 0; k < kRowsAtOnce; ++k)
                update(k, step - k, rows[k][step - k + 1]);
        for (int step = width - 1; step < width + kRowsAtOnce - 1; ++step)
            edgeStep(step);
    }
}

void TQNFireProceduralTexturePreview::UpdateFirePixelsRising()
{
    // In place, row 0 first: rows below are still old, except that the last two rows read rows
    // 0 and 1 as this pass left them.
    const int width = mWidth;
    const std::uint8_t* table = mRenderTable.data();
    for (int y = 0; y < mHeight; ++y) {
        std::uint8_t* row = mPixels.data() + size_t(y) * size_t(width);
        // Rows wrap through mVMask, which is how the last two rows reach rows 0 and 1 already
        // rewritten.
        const std::uint8_t* next = mPixels.data() + size_t((y + 1) & mVMask) * size_t(width);
        const std::uint8_t* after = mPixels.data() + size_t((y + 2) & mVMask) * size_t(width);
        // Each pixel sums the three pixels around it one row on and the one two rows on, so heat
        // moves one row toward row 0 per frame; the edge columns take their missing neighbour from
        // the other end of the row.
        row[0] = table[next[width - 1] + next[0] + next[1] + after[0]];
        for (int x = 1; x < width - 1; ++x)
            row[x] = table[next[x - 1] + next[x] + next[x + 1] + after[x]];
        row[width - 1] = table[next[width - 2] + next[width - 1] + next[0] + after[width - 1]];
    }
}

// ----- Star pass -----

void TQNFireProceduralTexturePreview::PostDrawSparks()
{
    // A StarStatus of 0 turns the pass off; the constructor reads it with default 1.
    if (mStarStatus == 0)
        return;
    bool bAnyStar = false;
    for (int i = 0; i < mNumSparks; ++i) {
        TQNSpark& s = mSparks[size_t(i)];
        if (s.TypeValue != QN_SPARK_STARS)
            continue;
        bAnyStar = true;
        std::uint8_t& pixel = mPixels[size_t(PixelIndex(s.X, s.Y))];
        // The pixel is saved before the star changes it, so the star spark's next draw puts back
        // exactly what the fire left.
        s.ByteB = pixel;
        // Only pixels cooler than the threshold show the star; brighter fire hides it but is still
        // saved.
        if (pixel < kStarThreshold)
            pixel = s.ByteA;
    }
    // Without stars the pass stays off for good.
    if (!bAnyStar)
        mStarStatus = 0;
}
