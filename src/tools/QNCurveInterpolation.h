#pragma once
// The curve of the curve editor: control points sorted by time with a value 0..255 each, and
// the 32 easing types that lead from one point to the next. The same formulas are written out
// as UnrealScript by QNCurveScriptGenerator, so that the curve drawn and heard in the editor
// and the curve the game evaluates agree. Pure functions; QtCore only.

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>

struct TQNSoundPitchCurvePoint {
    double TimeSec = 0; // seconds from the curve start
    int Pitch = 0;      // 0..255: the SoundPitch byte, or an alpha times 255
};

inline TQNSoundPitchCurvePoint QNSoundPitchCurvePoint(double ATimeSec, int APitch)
{
    TQNSoundPitchCurvePoint point;
    point.TimeSec = ATimeSec;
    point.Pitch = APitch;
    return point;
}

using TQNSoundPitchCurvePoints = QList<TQNSoundPitchCurvePoint>;

// In this order: the interpolation list and the generated enumeration follow it.
enum TQNCurveTweenType : std::uint8_t {
    cttLinear,
    cttSmoothStep,
    cttQuadraticIn,
    cttQuadraticOut,
    cttQuadraticInOut,
    cttCubicIn,
    cttCubicOut,
    cttCubicInOut,
    cttQuarticIn,
    cttQuarticOut,
    cttQuarticInOut,
    cttQuinticIn,
    cttQuinticOut,
    cttQuinticInOut,
    cttSinusoidalIn,
    cttSinusoidalOut,
    cttSinusoidalInOut,
    cttExponentialIn,
    cttExponentialOut,
    cttExponentialInOut,
    cttCircularIn,
    cttCircularOut,
    cttCircularInOut,
    cttBackIn,
    cttBackOut,
    cttBackInOut,
    cttBounceIn,
    cttBounceOut,
    cttBounceInOut,
    cttElasticIn,
    cttElasticOut,
    cttElasticInOut,
};
constexpr int QNCurveTweenTypeCount = 32;

// "Smoothstep / UE1 Smerp", "Quadratic In" ...; a value outside the enumeration reads as
// SmoothStep in all three.
QString QNCurveTweenTypeName(TQNCurveTweenType AType);
// "Linear", "SmoothStep" ... "ElasticInOut": the name of the type in generated code, after
// "CTT_" and "CurveTween".
QStringView QNCurveTweenTypeSuffix(TQNCurveTweenType AType);
// "CTT_Linear" ... "CTT_ElasticInOut".
QString QNUnrealCurveTweenTypeName(TQNCurveTweenType AType);
// "CurveTweenLinear" ... "CurveTweenElasticInOut".
QString QNUnrealCurveTweenFunctionName(TQNCurveTweenType AType);

// The shared step of the three bounce types, on an alpha 0..1.
double QNCurveBounceOut(double AAlpha);
// The eased alpha of the type for an alpha clamped to 0..1. Not clamped itself: Back and
// Elastic types leave 0..1.
double QNCurveInterpolationAlpha(TQNCurveTweenType AType, double AAlpha);
// The value between two points at the alpha: rounded half to even, clamped to 0..255.
int QNCurveInterpolatedPitch(TQNCurveTweenType AType, const TQNSoundPitchCurvePoint& ALeft,
                             const TQNSoundPitchCurvePoint& ARight, double AAlpha);
// The value of the curve (points sorted by time) at a time clamped to 0..duration: 64 without
// points; the first point's value up to its time; the last point's value from the duration on
// (also when several points sit at the end, as the generated GetCurveAlpha does); a step of
// under 0.001 s gives its right point.
int QNCurvePitchAtTime(TQNCurveTweenType AType, const TQNSoundPitchCurvePoints& APoints, double ADurationSec,
                       double ATimeSec);
