// The 32 easings, the value between two points and the value of a whole curve at a time.
#include "QNCurveInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every index from 0 up to QNCurveTweenTypeCount - 1 is cast to a type, so the test relies on the
// types being the consecutive values from 0. The ends are checked within 1e-12, and alpha outside
// 0..1 must give exactly the value at the nearer end.
TEST(CurveInterpolation, EveryTypeStartsAtZeroEndsAtOneAndClampsItsAlpha)
{
    for (int i = 0; i < QNCurveTweenTypeCount; ++i) {
        const auto type = TQNCurveTweenType(i);
        SCOPED_TRACE(QNCurveTweenTypeName(type).toStdString());
        EXPECT_NEAR(QNCurveInterpolationAlpha(type, 0.0), 0.0, 1e-12);
        EXPECT_NEAR(QNCurveInterpolationAlpha(type, 1.0), 1.0, 1e-12);
        // Clamping is compared with the easing's own value at 0 or 1, not with the literal, so an
        // end that is only near 0 or 1 still passes here.
        EXPECT_DOUBLE_EQ(QNCurveInterpolationAlpha(type, -0.5), QNCurveInterpolationAlpha(type, 0.0));
        EXPECT_DOUBLE_EQ(QNCurveInterpolationAlpha(type, 1.5), QNCurveInterpolationAlpha(type, 1.0));
    }
}

TEST(CurveInterpolation, KnownValues)
{
    struct Case {
        TQNCurveTweenType Type;
        double Alpha;
        double Expected;
        double Tolerance;
    };
    // The expected values follow from the usual easing formulas, for example Smoothstep 3*0.25^2 -
    // 2*0.25^3 = 0.15625, Quadratic In/Out 1 - 2*0.25^2 = 0.875 and Quintic In/Out 1 - 16*0.25^5 =
    // 0.984375. The Back values are given to seven digits, hence their 1e-6 tolerance; Bounce In
    // at 0.5 is 1 - 0.765625.
    const Case cases[] = {
        {cttLinear, 0.3, 0.3, 1e-12},
        {cttSmoothStep, 0.25, 0.15625, 1e-12},
        {cttQuadraticIn, 0.5, 0.25, 1e-12},
        {cttQuadraticOut, 0.5, 0.75, 1e-12},
        {cttQuadraticInOut, 0.75, 0.875, 1e-12},
        {cttCubicInOut, 0.25, 0.0625, 1e-12},
        {cttQuarticOut, 0.5, 0.9375, 1e-12},
        {cttQuinticInOut, 0.75, 0.984375, 1e-12},
        {cttSinusoidalInOut, 0.5, 0.5, 1e-12},
        {cttExponentialIn, 0.5, std::pow(2.0, -5.0), 1e-12},
        {cttExponentialInOut, 0.25, 0.5 * std::pow(2.0, -5.0), 1e-12},
        {cttCircularIn, 1.0, 1.0, 1e-12},
        {cttCircularInOut, 0.5, 0.5, 1e-12},
        {cttBackIn, 0.5, -0.0876975, 1e-6},
        {cttBackOut, 0.5, 1.0876975, 1e-6},
        {cttBackInOut, 0.5, 0.5, 1e-12},
        {cttBounceIn, 0.5, 0.234375, 1e-12},
        {cttBounceOut, 0.5, 0.765625, 1e-12},
        {cttBounceInOut, 0.25, 0.1171875, 1e-12},
        {cttElasticOut, 0.25, 1.125, 1e-12},
        {cttElasticIn, 0.75, -0.125, 1e-12},
    };
    for (const Case& c : cases) {
        // The trace names the type and the alpha, so a failure shows which of the cases it came
        // from.
        SCOPED_TRACE(QNCurveTweenTypeName(c.Type).toStdString() + " at " + std::to_string(c.Alpha));
        EXPECT_NEAR(QNCurveInterpolationAlpha(c.Type, c.Alpha), c.Expected, c.Tolerance);
    }
}

TEST(CurveInterpolation, BounceOutSteps)
{
    // 0.2 lies before 1/2.75, inside the first parabola, 7.5625 * t^2 = 0.3025.
    EXPECT_DOUBLE_EQ(QNCurveBounceOut(0.2), 7.5625 * 0.04);
    EXPECT_NEAR(QNCurveBounceOut(2.0 / 2.75), 1.0, 1e-12); // the third step starts at a peak
    EXPECT_NEAR(QNCurveBounceOut(1.0), 1.0, 1e-12);
}

TEST(CurveInterpolation, Names)
{
    EXPECT_EQ(QNCurveTweenTypeName(cttSmoothStep), QStringLiteral("Smoothstep / UE1 Smerp"));
    EXPECT_EQ(QNCurveTweenTypeName(cttQuadraticInOut), QStringLiteral("Quadratic In/Out"));
    EXPECT_EQ(QNUnrealCurveTweenTypeName(cttLinear), QStringLiteral("CTT_Linear"));
    EXPECT_EQ(QNUnrealCurveTweenTypeName(cttElasticInOut), QStringLiteral("CTT_ElasticInOut"));
    EXPECT_EQ(QNUnrealCurveTweenFunctionName(cttSmoothStep), QStringLiteral("CurveTweenSmoothStep"));
    // Type 40 is past the last type, and the function name then falls back to the Smoothstep one.
    EXPECT_EQ(QNUnrealCurveTweenFunctionName(TQNCurveTweenType(40)), QStringLiteral("CurveTweenSmoothStep"));
}

// Pitches come back as whole numbers clamped to 0..255. BackIn at 0.5 gives -0.0877 * 255, about
// -22, so 0; ElasticOut at 0.25 gives 1.125 * 255, about 287, so 255.
TEST(CurveInterpolation, InterpolatedPitchRoundsHalfToEvenAndClamps)
{
    struct Case {
        TQNCurveTweenType Type;
        TQNSoundPitchCurvePoint Left;
        TQNSoundPitchCurvePoint Right;
        double Alpha;
        int Expected;
    };
    const Case cases[] = {
        {cttQuadraticIn, {0, 0}, {4, 255}, 0.5, 64},  // 63.75
        {cttLinear, {0, 0}, {2, 1}, 0.5, 0},          // 0.5 to the even 0
        {cttLinear, {0, 0}, {2, 3}, 0.5, 2},          // 1.5 to the even 2
        {cttBackIn, {0, 0}, {1, 255}, 0.5, 0},        // about -22
        {cttElasticOut, {0, 0}, {1, 255}, 0.25, 255}, // about 287
        {cttLinear, {0, 200}, {1, 100}, 0.25, 175},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QNCurveTweenTypeName(c.Type).toStdString());
        EXPECT_EQ(QNCurveInterpolatedPitch(c.Type, c.Left, c.Right, c.Alpha), c.Expected);
    }
}

TEST(CurveInterpolation, PitchAtTime)
{
    const TQNSoundPitchCurvePoints late = {{1, 100}, {3, 200}};
    // The jump from 10 to 90 takes 0.0005 s, and at 2.0002 the pitch is already the later point's
    // 90 rather than about 42 from interpolating.
    const TQNSoundPitchCurvePoints step = {{0, 10}, {2, 10}, {2.0005, 90}, {4, 90}};
    struct Case {
        const char* Name;
        const TQNSoundPitchCurvePoints* Points;
        double Duration;
        double Time;
        int Expected;
    };
    // With no points the pitch is 64.
    const TQNSoundPitchCurvePoints empty;
    // Time is clamped to the curve: before the first point or below zero gives its pitch 100, past
    // the last point or the duration gives 200, and time 2, halfway from 1 to 3, gives 150.
    const Case cases[] = {
        {"before the first point", &late, 4, 0.5, 100},
        {"at the first point", &late, 4, 1, 100},
        {"between", &late, 4, 2, 150},
        {"after the last point", &late, 4, 3.5, 200},
        {"past the duration", &late, 4, 10, 200},
        {"before zero", &late, 4, -1, 100},
        {"a step under 0.001 s", &step, 4, 2.0002, 90},
        {"empty list", &empty, 4, 1, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(QNCurvePitchAtTime(cttLinear, *c.Points, c.Duration, c.Time), c.Expected);
    }
}

// Clipping a curve to a shorter duration lands several points on the end; the preview gave the
// first of them there while the generated GetCurveAlpha gives the last.
TEST(CurveInterpolation, PitchAtTheDurationIsTheLastOfThePointsSharingTheEnd)
{
    // Three points share time 4, the duration.
    const TQNSoundPitchCurvePoints clipped = {{0, 64}, {2, 80}, {4, 120}, {4, 200}, {4, 30}};
    EXPECT_EQ(QNCurvePitchAtTime(cttLinear, clipped, 4, 4), 30);
    EXPECT_EQ(QNCurvePitchAtTime(cttLinear, clipped, 4, 9), 30);
    // Between times 2 and 4 the first point at 4 is the right end: halfway from 80 to 120 is 100.
    EXPECT_EQ(QNCurvePitchAtTime(cttLinear, clipped, 4, 3), 100);
}

} // namespace
