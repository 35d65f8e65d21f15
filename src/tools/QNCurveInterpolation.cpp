/*
 * Turns curve tween types into display names and the identifiers used in generated script,
 * computes each easing curve for a 0-to-1 alpha, and uses those curves to interpolate sound pitch
 * between curve points. Pitch lookups go from QNCurvePitchAtTime to QNCurveInterpolatedPitch to
 * QNCurveInterpolationAlpha, and the Bounce types also go through QNCurveBounceOut. All functions
 * are stateless and read only the constant name table.
 */
#include "QNCurveInterpolation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

struct TTweenNames {
    const char16_t* DisplayName;
    const char16_t* Suffix; // of the enumerator and the function name
};

// The table is indexed by enumerator value, so its rows must stay in the enumeration's order; the
// row at cttSmoothStep doubles as the fallback for unknown types.
constexpr std::array<TTweenNames, QNCurveTweenTypeCount> kTweenNames{{
    {u"Linear", u"Linear"},
    {u"Smoothstep / UE1 Smerp", u"SmoothStep"},
    {u"Quadratic In", u"QuadraticIn"},
    {u"Quadratic Out", u"QuadraticOut"},
    {u"Quadratic In/Out", u"QuadraticInOut"},
    {u"Cubic In", u"CubicIn"},
    {u"Cubic Out", u"CubicOut"},
    {u"Cubic In/Out", u"CubicInOut"},
    {u"Quartic In", u"QuarticIn"},
    {u"Quartic Out", u"QuarticOut"},
    {u"Quartic In/Out", u"QuarticInOut"},
    {u"Quintic In", u"QuinticIn"},
    {u"Quintic Out", u"QuinticOut"},
    {u"Quintic In/Out", u"QuinticInOut"},
    {u"Sinusoidal In", u"SinusoidalIn"},
    {u"Sinusoidal Out", u"SinusoidalOut"},
    {u"Sinusoidal In/Out", u"SinusoidalInOut"},
    {u"Exponential In", u"ExponentialIn"},
    {u"Exponential Out", u"ExponentialOut"},
    {u"Exponential In/Out", u"ExponentialInOut"},
    {u"Circular In", u"CircularIn"},
    {u"Circular Out", u"CircularOut"},
    {u"Circular In/Out", u"CircularInOut"},
    {u"Back In", u"BackIn"},
    {u"Back Out", u"BackOut"},
    {u"Back In/Out", u"BackInOut"},
    {u"Bounce In", u"BounceIn"},
    {u"Bounce Out", u"BounceOut"},
    {u"Bounce In/Out", u"BounceInOut"},
    {u"Elastic In", u"ElasticIn"},
    {u"Elastic Out", u"ElasticOut"},
    {u"Elastic In/Out", u"ElasticInOut"},
}};

const TTweenNames& NamesOf(TQNCurveTweenType AType)
{
    // A value past the table gets the SmoothStep names, which matches the default branch of
    // QNCurveInterpolationAlpha, so an unknown type is named and evaluated the same way.
    return AType < QNCurveTweenTypeCount ? kTweenNames[AType] : kTweenNames[cttSmoothStep];
}

constexpr double kPi = std::numbers::pi;
// Overshoot of the Back types; the In/Out type scales it by 1.525.
constexpr double kBackOvershoot = 1.70158;
// This is about 2.5949.
constexpr double kBackInOutOvershoot = 1.70158 * 1.525;
// Two points closer than this make a vertical step.
constexpr double kStepSeconds = 0.001;

double Pow2(double AExponent)
{
    return std::pow(2.0, AExponent);
}

// A negative radicand gives 0 rather than NaN, so a curve value never turns into NaN.
double RootOrZero(double ARadicand)
{
    return ARadicand < 0 ? 0.0 : std::sqrt(ARadicand);
}

} // namespace

QString QNCurveTweenTypeName(TQNCurveTweenType AType)
{
    return QString::fromUtf16(NamesOf(AType).DisplayName);
}

QStringView QNCurveTweenTypeSuffix(TQNCurveTweenType AType)
{
    // The view points into the static table, so it stays valid for the life of the program.
    return QStringView(NamesOf(AType).Suffix);
}

QString QNUnrealCurveTweenTypeName(TQNCurveTweenType AType)
{
    return QStringLiteral("CTT_") + QString::fromUtf16(NamesOf(AType).Suffix);
}

QString QNUnrealCurveTweenFunctionName(TQNCurveTweenType AType)
{
    return QStringLiteral("CurveTween") + QString::fromUtf16(NamesOf(AType).Suffix);
}

// Four parabolic arcs of the same curvature, each peaking a little lower: A=0 gives 0 and A=1
// gives 1. For A=0.5 (second arc), A becomes -0.0455, and 7.5625 times its square plus 0.75 gives
// 0.765625.
double QNCurveBounceOut(double A)
{
    if (A < 1.0 / 2.75)
        return 7.5625 * A * A;
    if (A < 2.0 / 2.75) {
        A -= 1.5 / 2.75;
        return 7.5625 * A * A + 0.75;
    }
    if (A < 2.5 / 2.75) {
        A -= 2.25 / 2.75;
        return 7.5625 * A * A + 0.9375;
    }
    A -= 2.625 / 2.75;
    return 7.5625 * A * A + 0.984375;
}

double QNCurveInterpolationAlpha(TQNCurveTweenType AType, double AAlpha)
{
    // A NaN alpha becomes 0 and anything outside 0 to 1 is clamped, so every branch below sees r
    // in [0,1].
    const double r = std::isnan(AAlpha) ? 0.0 : std::clamp(AAlpha, 0.0, 1.0);
    double u = 0;
    switch (AType) {
    case cttLinear:
        return r;
    case cttQuadraticIn:
        return r * r;
    case cttQuadraticOut:
        return r * (2.0 - r);
    case cttQuadraticInOut:
        u = 2.0 * r;
        if (u < 1.0)
            return 0.5 * u * u;
        u -= 1.0;
        return -0.5 * (u * (u - 2.0) - 1.0);
    case cttCubicIn:
        return r * r * r;
    case cttCubicOut:
        u = r - 1.0;
        return u * u * u + 1.0;
    case cttCubicInOut:
        u = 2.0 * r;
        if (u < 1.0)
            return 0.5 * u * u * u;
        u -= 2.0;
        return 0.5 * (u * u * u + 2.0);
    case cttQuarticIn:
        return r * r * r * r;
    case cttQuarticOut:
        u = r - 1.0;
        return 1.0 - u * u * u * u;
    case cttQuarticInOut:
        u = 2.0 * r;
        if (u < 1.0)
            return 0.5 * u * u * u * u;
        u -= 2.0;
        return -0.5 * (u * u * u * u - 2.0);
    case cttQuinticIn:
        return r * r * r * r * r;
    case cttQuinticOut:
        u = r - 1.0;
        return u * u * u * u * u + 1.0;
    case cttQuinticInOut:
        u = 2.0 * r;
        if (u < 1.0)
            return 0.5 * u * u * u * u * u;
        u -= 2.0;
        return 0.5 * (u * u * u * u * u + 2.0);
    case cttSinusoidalIn:
        return 1.0 - std::sin((1.0 - r) * kPi / 2.0);
    case cttSinusoidalOut:
        return std::sin(r * kPi / 2.0);
    case cttSinusoidalInOut:
        return 0.5 * (1.0 - std::sin(kPi * (0.5 - r)));
    case cttExponentialIn:
        // Without this guard, r=0 would give 2^-10, about 0.000977, instead of exactly 0; the Out
        // and In/Out types guard their ends the same way.
        return r <= 0.0 ? 0.0 : Pow2(10.0 * (r - 1.0));
    case cttExponentialOut:
        return r >= 1.0 ? 1.0 : 1.0 - Pow2(-10.0 * r);
    case cttExponentialInOut:
        if (r <= 0.0)
            return 0.0;
        if (r >= 1.0)
            return 1.0;
        u = 2.0 * r;
        if (u < 1.0)
            return 0.5 * Pow2(10.0 * (u - 1.0));
        return 0.5 * (2.0 - Pow2(-10.0 * (u - 1.0)));
    case cttCircularIn:
        return 1.0 - RootOrZero(1.0 - r * r);
    case cttCircularOut:
        u = r - 1.0;
        return RootOrZero(1.0 - u * u);
    case cttCircularInOut:
        u = 2.0 * r;
        if (u < 1.0)
            return -0.5 * (RootOrZero(1.0 - u * u) - 1.0);
        u -= 2.0;
        return 0.5 * (RootOrZero(1.0 - u * u) + 1.0);
    case cttBackIn:
        if (r >= 1.0)
            return 1.0;
        // Back In dips below 0 before rising: r=0.5 gives 0.25*(1.35079-1.70158), about -0.0877.
        // Results of the Back and Elastic types can therefore leave [0,1].
        return r * r * ((kBackOvershoot + 1.0) * r - kBackOvershoot);
    case cttBackOut:
        if (r <= 0.0)
            return 0.0;
        u = r - 1.0;
        return u * u * ((kBackOvershoot + 1.0) * u + kBackOvershoot) + 1.0;
    case cttBackInOut:
        u = 2.0 * r;
        if (u < 1.0)
            return 0.5 * u * u * ((kBackInOutOvershoot + 1.0) * u - kBackInOutOvershoot);
        u -= 2.0;
        return 0.5 * (u * u * ((kBackInOutOvershoot + 1.0) * u + kBackInOutOvershoot) + 2.0);
    case cttBounceIn:
        return 1.0 - QNCurveBounceOut(1.0 - r);
    case cttBounceOut:
        return QNCurveBounceOut(r);
    case cttBounceInOut:
        if (r < 0.5)
            return 0.5 * (1.0 - QNCurveBounceOut(1.0 - 2.0 * r));
        return 0.5 * QNCurveBounceOut(2.0 * r - 1.0) + 0.5;
    case cttElasticIn:
        if (r <= 0.0)
            return 0.0;
        if (r >= 1.0)
            return 1.0;
        return -Pow2(10.0 * (r - 1.0)) * std::sin(5.0 * kPi * (r - 1.1));
    case cttElasticOut:
        if (r <= 0.0)
            return 0.0;
        if (r >= 1.0)
            return 1.0;
        return Pow2(-10.0 * r) * std::sin(5.0 * kPi * (r - 0.1)) + 1.0;
    case cttElasticInOut:
        if (r <= 0.0)
            return 0.0;
        if (r >= 1.0)
            return 1.0;
        u = 2.0 * r;
        if (u < 1.0)
            return -0.5 * Pow2(10.0 * (u - 1.0)) * std::sin(5.0 * kPi * (u - 1.1));
        return 0.5 * Pow2(-10.0 * (u - 1.0)) * std::sin(5.0 * kPi * (u - 1.1)) + 1.0;
    case cttSmoothStep:
    default:
        // The default branch also catches out-of-range types. For example, r=0.25 gives
        // 0.1875-0.03125=0.15625.
        return 3.0 * r * r - 2.0 * r * r * r;
    }
}

int QNCurveInterpolatedPitch(TQNCurveTweenType AType, const TQNSoundPitchCurvePoint& ALeft,
                             const TQNSoundPitchCurvePoint& ARight, double AAlpha)
{
    // Overshooting curves can push the value past either end point, hence the clamp to the 0 to
    // 255 pitch range. Example: pitches 64 and 128 with linear alpha 0.5 give 96.
    const double value =
        double(ALeft.Pitch) + double(ARight.Pitch - ALeft.Pitch) * QNCurveInterpolationAlpha(AType, AAlpha);
    // nearbyint rounds in the default mode: halves to even.
    return int(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

int QNCurvePitchAtTime(TQNCurveTweenType AType, const TQNSoundPitchCurvePoints& APoints, double ADurationSec,
                       double ATimeSec)
{
    // With no points the pitch is 64.
    if (APoints.isEmpty())
        return 64;
    // A negative duration counts as 0, which clamps every time to 0.
    const double duration = std::max(ADurationSec, 0.0);
    const double t = std::isnan(ATimeSec) ? 0.0 : std::clamp(ATimeSec, 0.0, duration);
    // Any time at or before the first point takes that point's pitch, even when the first point
    // lies after 0.
    if (APoints.first().TimeSec >= t)
        return APoints.first().Pitch;
    // At the end the last point wins, also over others sharing its time: the generated
    // GetCurveAlpha tests the duration before walking the segments, and preview and game must
    // agree.
    if (t >= duration)
        return APoints.last().Pitch;
    // The loop takes the first pair whose right point is at or after t, so it finds the segment
    // holding t only when the points' times ascend.
    for (qsizetype i = 0; i + 1 < APoints.size(); ++i) {
        const TQNSoundPitchCurvePoint& left = APoints[i];
        const TQNSoundPitchCurvePoint& right = APoints[i + 1];
        if (right.TimeSec < t)
            continue;
        // Points less than a millisecond apart jump straight to the right pitch, which also avoids
        // dividing by a near-zero gap.
        if (std::abs(right.TimeSec - left.TimeSec) < kStepSeconds)
            return right.Pitch;
        // Example: points (1.0 s, 64) and (2.0 s, 128) at t=1.25 give alpha 0.25. SmoothStep turns
        // that into 0.15625, so 64+10=74; Linear would give 80.
        return QNCurveInterpolatedPitch(AType, left, right, (t - left.TimeSec) / (right.TimeSec - left.TimeSec));
    }
    // This is reached when t lies after every point's time but is still below the duration.
    return APoints.last().Pitch;
}
