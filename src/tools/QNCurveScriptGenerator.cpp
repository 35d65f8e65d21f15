/*
 * Builds UnrealScript source text from the curve editor's settings, as one of two outputs: a
 * reusable block of declarations and functions, or a complete AmbientSound subclass that drives
 * SoundPitch. Both outputs open with a comment header that records the settings and points between
 * Quarnel.CurveEditor tags. They then declare the curve arrays, emit the tween code, add a
 * GetCurveAlpha that walks the baked points, and end with defaultproperties that store each point
 * value as an alpha. All text is built by chained Put/Add calls on one TQNScriptLines, and every
 * number goes through FormatFloat, so the digits do not depend on the locale.
 */
#include "QNCurveScriptGenerator.h"

#include "QNIdentifiers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Block name written in the generic header when the class-name text reduces to no identifier
// characters.
const QString kGenericBlockFallback = QStringLiteral("QuarnelGenericCurve");
// How often the generated class refreshes SoundPitch, in seconds.
constexpr double kPitchUpdateInterval = 0.05;

// The value byte as the alpha the generated code stores.
double CurveAlpha(int AValue)
{
    // Out-of-range bytes are clamped first, so -5 stores 0.0 and 300 stores 1.0; 128 gives
    // 128/255, written as 0.501961.
    return double(std::clamp(AValue, 0, 255)) / 255.0;
}

// Fixed point with six decimals and "." into Buffer; its length. to_chars ignores the locale.
int FormatFloat(double AValue, char (&Buffer)[64])
{
    // The comparison is also true for -0.0, so assigning 0 drops the sign; NaN and infinities are
    // written as 0.000000.
    if (!std::isfinite(AValue) || AValue == 0)
        AValue = 0; // no "-0.000000" and no "nan" in generated code
    const std::to_chars_result result =
        std::to_chars(Buffer, Buffer + sizeof(Buffer), AValue, std::chars_format::fixed, 6);
    // When to_chars reports an error, for example when the fixed digits of a huge magnitude exceed
    // 64 chars, the length is 0 and callers append no text.
    return result.ec == std::errc() ? int(result.ptr - Buffer) : 0;
}

// "CTT_" or "CurveTween" and the type's name.
TQNScriptLines& PutEnumerator(TQNScriptLines& L, TQNCurveTweenType AType)
{
    return L.Put(u"CTT_").Put(QNCurveTweenTypeSuffix(AType));
}

// Both prefix builders take the same suffix, so the enumerator and the function for one type
// always carry the same name part.
TQNScriptLines& PutFunctionName(TQNScriptLines& L, TQNCurveTweenType AType)
{
    return L.Put(u"CurveTween").Put(QNCurveTweenTypeSuffix(AType));
}

// Only these three bodies call CurveBounceOut, so callers emit that helper only when this returns
// true.
bool IsBounceType(TQNCurveTweenType AType)
{
    return AType == cttBounceIn || AType == cttBounceOut || AType == cttBounceInOut;
}

// Only the Back bodies assign S, so only they get the local float S declaration.
bool IsBackType(TQNCurveTweenType AType)
{
    return AType == cttBackIn || AType == cttBackOut || AType == cttBackInOut;
}

// Emits only the statements after the clamp line that QNAddUnrealCurveTweenFunction writes, so
// every body can assume Alpha is in 0..1; each case ends in a return.
void AddTweenBody(TQNScriptLines& L, TQNCurveTweenType AType)
{
    switch (AType) {
    case cttLinear:
        L.Add(u"\treturn Alpha;");
        break;
    case cttQuadraticIn:
        L.Add(u"\treturn Alpha * Alpha;");
        break;
    case cttQuadraticOut:
        L.Add(u"\treturn Alpha * (2.0 - Alpha);");
        break;
    // Trace at Alpha 0.75: doubled to 1.5, not below 1, minus 1 gives 0.5, and -0.5 * (0.5 * (0.5
    // - 2) - 1) = 0.875.
    case cttQuadraticInOut:
        L.Add({u"\tAlpha *= 2.0;", u"\tif (Alpha < 1.0)", u"\t\treturn 0.5 * Alpha * Alpha;", u"\tAlpha -= 1.0;",
               u"\treturn -0.5 * (Alpha * (Alpha - 2.0) - 1.0);"});
        break;
    case cttCubicIn:
        L.Add(u"\treturn Alpha * Alpha * Alpha;");
        break;
    case cttCubicOut:
        L.Add({u"\tAlpha -= 1.0;", u"\treturn Alpha * Alpha * Alpha + 1.0;"});
        break;
    case cttCubicInOut:
        L.Add({u"\tAlpha *= 2.0;", u"\tif (Alpha < 1.0)", u"\t\treturn 0.5 * Alpha * Alpha * Alpha;",
               u"\tAlpha -= 2.0;", u"\treturn 0.5 * (Alpha * Alpha * Alpha + 2.0);"});
        break;
    case cttQuarticIn:
        L.Add(u"\treturn Alpha * Alpha * Alpha * Alpha;");
        break;
    case cttQuarticOut:
        L.Add({u"\tAlpha -= 1.0;", u"\treturn 1.0 - Alpha * Alpha * Alpha * Alpha;"});
        break;
    case cttQuarticInOut:
        L.Add({u"\tAlpha *= 2.0;", u"\tif (Alpha < 1.0)", u"\t\treturn 0.5 * Alpha * Alpha * Alpha * Alpha;",
               u"\tAlpha -= 2.0;", u"\treturn -0.5 * (Alpha * Alpha * Alpha * Alpha - 2.0);"});
        break;
    case cttQuinticIn:
        L.Add(u"\treturn Alpha * Alpha * Alpha * Alpha * Alpha;");
        break;
    case cttQuinticOut:
        L.Add({u"\tAlpha -= 1.0;", u"\treturn Alpha * Alpha * Alpha * Alpha * Alpha + 1.0;"});
        break;
    case cttQuinticInOut:
        L.Add({u"\tAlpha *= 2.0;", u"\tif (Alpha < 1.0)", u"\t\treturn 0.5 * Alpha * Alpha * Alpha * Alpha * Alpha;",
               u"\tAlpha -= 2.0;", u"\treturn 0.5 * (Alpha * Alpha * Alpha * Alpha * Alpha + 2.0);"});
        break;
    case cttSinusoidalIn:
        L.Add(u"\treturn 1.0 - Sin(((1.0 - Alpha) * Pi) / 2.0);");
        break;
    case cttSinusoidalOut:
        L.Add(u"\treturn Sin((Alpha * Pi) / 2.0);");
        break;
    case cttSinusoidalInOut:
        L.Add(u"\treturn 0.5 * (1.0 - Sin(Pi * (0.5 - Alpha)));");
        break;
    case cttExponentialIn:
        // The formula alone would give 2^-10 (about 0.000977) at Alpha 0, so the guard pins the
        // start to exactly 0; ExponentialOut below pins its end to 1 the same way.
        L.Add({u"\tif (Alpha == 0.0)", u"\t\treturn 0.0;", u"\treturn 2.0 ** (10.0 * (Alpha - 1.0));"});
        break;
    case cttExponentialOut:
        L.Add({u"\tif (Alpha == 1.0)", u"\t\treturn 1.0;", u"\treturn 1.0 - 2.0 ** (-10.0 * Alpha);"});
        break;
    case cttExponentialInOut:
        L.Add({u"\tif (Alpha == 0.0)", u"\t\treturn 0.0;", u"\tif (Alpha == 1.0)", u"\t\treturn 1.0;",
               u"\tAlpha *= 2.0;", u"\tif (Alpha < 1.0)", u"\t\treturn 0.5 * (2.0 ** (10.0 * (Alpha - 1.0)));",
               u"\treturn 0.5 * (-(2.0 ** (-10.0 * (Alpha - 1.0))) + 2.0);"});
        break;
    case cttCircularIn:
        L.Add(u"\treturn 1.0 - Sqrt(1.0 - Alpha * Alpha);");
        break;
    case cttCircularOut:
        L.Add({u"\tAlpha -= 1.0;", u"\treturn Sqrt(1.0 - Alpha * Alpha);"});
        break;
    case cttCircularInOut:
        L.Add({u"\tAlpha *= 2.0;", u"\tif (Alpha < 1.0)", u"\t\treturn -0.5 * (Sqrt(1.0 - Alpha * Alpha) - 1.0);",
               u"\tAlpha -= 2.0;", u"\treturn 0.5 * (Sqrt(1.0 - Alpha * Alpha) + 1.0);"});
        break;
    // The guard returns exactly 1 at the end instead of leaving it to float rounding in the cubic;
    // BackOut pins its start to 0 the same way.
    case cttBackIn:
        L.Add({u"\tS = 1.70158;", u"\tif (Alpha == 1.0)", u"\t\treturn 1.0;",
               u"\treturn Alpha * Alpha * ((S + 1.0) * Alpha - S);"});
        break;
    case cttBackOut:
        L.Add({u"\tS = 1.70158;", u"\tif (Alpha == 0.0)", u"\t\treturn 0.0;", u"\tAlpha -= 1.0;",
               u"\treturn Alpha * Alpha * ((S + 1.0) * Alpha + S) + 1.0;"});
        break;
    case cttBackInOut:
        // InOut uses a larger overshoot constant, 1.70158 * 1.525 (about 2.5949), because each
        // half is squeezed into half the range.
        L.Add({u"\tS = 1.70158 * 1.525;", u"\tAlpha *= 2.0;", u"\tif (Alpha < 1.0)",
               u"\t\treturn 0.5 * (Alpha * Alpha * ((S + 1.0) * Alpha - S));", u"\tAlpha -= 2.0;",
               u"\treturn 0.5 * (Alpha * Alpha * ((S + 1.0) * Alpha + S) + 2.0);"});
        break;
    case cttBounceIn:
        L.Add(u"\treturn 1.0 - CurveBounceOut(1.0 - Alpha);");
        break;
    case cttBounceOut:
        L.Add(u"\treturn CurveBounceOut(Alpha);");
        break;
    case cttBounceInOut:
        // Each half compresses the bounce into half the alpha range and half the output, so the
        // two halves meet at 0.5.
        L.Add({u"\tif (Alpha < 0.5)", u"\t\treturn (1.0 - CurveBounceOut(1.0 - Alpha * 2.0)) * 0.5;",
               u"\treturn CurveBounceOut(Alpha * 2.0 - 1.0) * 0.5 + 0.5;"});
        break;
    case cttElasticIn:
        // Without the guards the start would be -(2^-10) * Sin(-5.5 * Pi), about -0.000977, so
        // both ends are pinned to exact values.
        L.Add({u"\tif (Alpha == 0.0)", u"\t\treturn 0.0;", u"\tif (Alpha == 1.0)", u"\t\treturn 1.0;",
               u"\treturn -(2.0 ** (10.0 * (Alpha - 1.0))) * Sin((Alpha - 1.1) * 5.0 * Pi);"});
        break;
    case cttElasticOut:
        L.Add({u"\tif (Alpha == 0.0)", u"\t\treturn 0.0;", u"\tif (Alpha == 1.0)", u"\t\treturn 1.0;",
               u"\treturn (2.0 ** (-10.0 * Alpha)) * Sin((Alpha - 0.1) * 5.0 * Pi) + 1.0;"});
        break;
    case cttElasticInOut:
        L.Add({u"\tif (Alpha == 0.0)", u"\t\treturn 0.0;", u"\tif (Alpha == 1.0)", u"\t\treturn 1.0;",
               u"\tAlpha *= 2.0;", u"\tif (Alpha < 1.0)",
               u"\t\treturn -0.5 * (2.0 ** (10.0 * (Alpha - 1.0))) * Sin((Alpha - 1.1) * 5.0 * Pi);",
               u"\treturn 0.5 * (2.0 ** (-10.0 * (Alpha - 1.0))) * Sin((Alpha - 1.1) * 5.0 * Pi) + 1.0;"});
        break;
    // Values outside the enumeration fall through to this case and ease as SmoothStep; at 0.5 it
    // gives 0.75 - 0.25 = 0.5.
    case cttSmoothStep:
    default:
        L.Add(u"\treturn 3.0 * Alpha * Alpha - 2.0 * Alpha * Alpha * Alpha;");
        break;
    }
}

// bClass is true for the AmbientSound class and false for the generic block; it picks the
// description lines, the Target key and whether HelperFunctions or PitchUpdateInterval is
// recorded.
void AddHeader(TQNScriptLines& L, const TQNCurveScriptSettings& S, bool bClass)
{
    L.Add(u"// Generated by Quarnel Curve Editor.");
    if (bClass) {
        L.Add(u"// Target wrapper: AmbientSound.SoundPitch.");
        L.Add(u"// Put this file into your package Classes directory and rebuild scripts.");
        L.Add(QStringLiteral("// Sound: ") + S.SoundReference);
    } else {
        L.Add(u"// Reusable UE1 curve block: paste declarations/functions into any class.");
        L.Add(QStringLiteral("// Block name: ") +
              QNMakeUnrealIdentifier(S.ClassNameText.trimmed(), kGenericBlockFallback));
    }
    L.Add(QStringLiteral("// Curve interpolation: ") + QNCurveTweenTypeName(S.TweenType));
    L.Add(u"//<Quarnel.CurveEditor>");
    L.Add(u"//Version=4");
    // The duration is recorded as given, unlike NavigationTime below, which is clamped.
    L.Put(u"//CurveDuration=").PutFloat(S.CurveDurationSec).EndLine();
    L.Add(u"//CurveValueMode=ByteNormalizedAlpha");
    L.Add(bClass ? u"//Target=AmbientSound.SoundPitch" : u"//Target=Generic.CurveAlpha");
    L.Add(u"//RuntimeEvaluation=PreciseControlPoints");
    L.Add(QStringLiteral("//bLoopCurve=") + QNBoolText(S.bLoopCurve));
    PutEnumerator(L.Put(u"//CurveTweenType="), S.TweenType).EndLine();
    if (!bClass)
        L.Add(S.FunctionExportMode == cfemFullTweenLibrary ? u"//HelperFunctions=FullTweenLibrary"
                                                           : u"//HelperFunctions=MinimalRequired");
    L.Add(QStringLiteral("//bAutoPositionWhenDurationChanged=") + QNBoolText(S.bAutoPositionDuration));
    if (bClass)
        L.Put(u"//PitchUpdateInterval=").PutFloat(kPitchUpdateInterval).EndLine();
    // A negative duration counts as 0 here, so NavigationTime collapses to 0; a navigation time of
    // 7 with a duration of 5 is written as 5.000000.
    const double duration = std::max(S.CurveDurationSec, 0.0);
    L.Put(u"//NavigationTime=").PutFloat(std::clamp(S.NavigationTimeSec, 0.0, duration)).EndLine();
    L.Put(u"//PointCount=").PutInt(S.Points.size()).EndLine();
    for (qsizetype i = 0; i < S.Points.size(); ++i) {
        L.Put(u"//Point").PutInt(i).Put(u"=").PutFloat(S.Points[i].TimeSec).Put(u",");
        // Point times are written as stored, while values are clamped to a byte, so a value of 300
        // is recorded as 255.
        L.PutInt(std::clamp(S.Points[i].Pitch, 0, 255)).EndLine();
    }
    L.Add(u"//</Quarnel.CurveEditor>");
    L.AddEmpty();
}

// Both arrays are sized by the point count at generation; AddGetCurveAlpha bakes the same count as
// its index limit.
void AddCurveArrays(TQNScriptLines& L, qsizetype ACount)
{
    L.Put(u"var() float CurvePointTimes[").PutInt(ACount).Put(u"];").EndLine();
    L.Put(u"var() float CurvePointAlphas[").PutInt(ACount).Put(u"];").EndLine();
}

// Writes only the loop flag and the duration, so the class snippet can place PitchUpdateInterval
// before the point values that AddCurvePointValues writes.
void AddCurvePointDefaults(TQNScriptLines& L, const TQNCurveScriptSettings& S)
{
    L.Add(QStringLiteral("\tbLoopCurve=") + QNBoolText(S.bLoopCurve));
    L.Put(u"\tCurveDuration=").PutFloat(S.CurveDurationSec).EndLine();
}

// Times are written unchanged and values as alphas, so the runtime works in 0..1 and AlphaToByte
// maps back to bytes.
void AddCurvePointValues(TQNScriptLines& L, const TQNCurveScriptSettings& S)
{
    L.Put(u"\tCurvePointCount=").PutInt(S.Points.size()).EndLine();
    for (qsizetype i = 0; i < S.Points.size(); ++i) {
        L.Put(u"\tCurvePointTimes(").PutInt(i).Put(u")=").PutFloat(S.Points[i].TimeSec).EndLine();
        L.Put(u"\tCurvePointAlphas(").PutInt(i).Put(u")=").PutFloat(CurveAlpha(S.Points[i].Pitch)).EndLine();
    }
}

void AddGetCurveAlpha(TQNScriptLines& L, qsizetype APointCount)
{
    L.Add({u"function float GetCurveAlpha(float T)", u"{", u"\tlocal int PointIndex;", u"\tlocal int LastPointIndex;",
           u"\tlocal int MaxPointIndex;", u"\tlocal float SegmentAlpha;", u"", u"\tif (CurvePointCount <= 0)",
           u"\t\treturn 0.0;", u""});
    // The point count baked in keeps the walk inside the declared arrays when CurvePointCount
    // is set larger in the game's editor.
    L.Put(u"\tMaxPointIndex = ").PutInt(APointCount - 1).Put(u";").EndLine();
    // The emitted code caps the last index at the baked maximum; it returns the first alpha before
    // the first point or when at most one point is used, and the last alpha at or past
    // CurveDuration. Otherwise it finds the first segment whose right time is at least T, returns
    // the right alpha for a step under 0.001 s, and eases and lerps the rest. Example: points at 0
    // s (0.0) and 2 s (1.0), Linear, T 0.5 gives 0.25. Only the Lerp result is unclamped, so Back
    // and Elastic may overshoot.
    L.Add({u"\tLastPointIndex = CurvePointCount - 1;",
           u"\tif (LastPointIndex > MaxPointIndex)",
           u"\t\tLastPointIndex = MaxPointIndex;",
           u"",
           u"\tif (LastPointIndex <= 0)",
           u"\t\treturn FClamp(CurvePointAlphas[0], 0.0, 1.0);",
           u"",
           u"\tif (T <= CurvePointTimes[0])",
           u"\t\treturn FClamp(CurvePointAlphas[0], 0.0, 1.0);",
           u"",
           u"\tif (T >= CurveDuration)",
           u"\t\treturn FClamp(CurvePointAlphas[LastPointIndex], 0.0, 1.0);",
           u"",
           u"\tfor (PointIndex = 0; PointIndex < LastPointIndex; PointIndex++)",
           u"\t{",
           u"\t\tif (T > CurvePointTimes[PointIndex + 1])",
           u"\t\t\tcontinue;",
           u"",
           u"\t\tif (Abs(CurvePointTimes[PointIndex + 1] - CurvePointTimes[PointIndex]) < 0.001)",
           u"\t\t\treturn FClamp(CurvePointAlphas[PointIndex + 1], 0.0, 1.0);",
           u"",
           u"\t\tSegmentAlpha = (T - CurvePointTimes[PointIndex]) /",
           u"\t\t\t(CurvePointTimes[PointIndex + 1] - CurvePointTimes[PointIndex]);",
           u"\t\tSegmentAlpha = FClamp(SegmentAlpha, 0.0, 1.0);",
           u"",
           u"\t\tSegmentAlpha = ApplyCurveTween(SegmentAlpha);",
           u"\t\treturn Lerp(SegmentAlpha, CurvePointAlphas[PointIndex], CurvePointAlphas[PointIndex + 1]);",
           u"\t}",
           u"",
           u"\treturn FClamp(CurvePointAlphas[LastPointIndex], 0.0, 1.0);",
           u"}"});
}

// The emitted function rounds by adding 0.5, so alpha 0.5 over 0..255 gives 127.5 + 0.5, which
// becomes 128. bClass only adds a blank line to the layout.
void AddAlphaToByte(TQNScriptLines& L, bool bClass)
{
    L.Add({u"function byte AlphaToByte(float Alpha, byte MinValue, byte MaxValue)", u"{", u"\tlocal float Value;", u"",
           u"\tAlpha = FClamp(Alpha, 0.0, 1.0);",
           u"\tValue = float(MinValue) + Alpha * (float(MaxValue) - float(MinValue));", u"", u"\tif (Value < 0.0)",
           u"\t\treturn 0;"});
    if (bClass)
        L.AddEmpty();
    L.Add({u"\tif (Value > 255.0)", u"\t\treturn 255;", u"", u"\treturn byte(Value + 0.5);", u"}"});
}

} // namespace

QString QNBoolText(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

// Locale-independent fixed form with six decimals, so 0.05 becomes "0.050000" and never
// "0,050000".
QString QNCurveFloatText(double AValue)
{
    char buffer[64];
    const int length = FormatFloat(AValue, buffer);
    return QString::fromLatin1(buffer, length);
}

TQNScriptLines& TQNScriptLines::PutInt(qint64 AValue)
{
    // 24 chars hold any qint64 (the longest, the minimum value, needs 20), so to_chars always
    // succeeds and result.ptr is always valid.
    char buffer[24];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), AValue);
    mText += QLatin1StringView(buffer, result.ptr);
    return *this;
}

TQNScriptLines& TQNScriptLines::PutFloat(double AValue)
{
    char buffer[64];
    const int length = FormatFloat(AValue, buffer);
    // A zero length from FormatFloat appends nothing.
    mText += QLatin1StringView(buffer, length);
    return *this;
}

void QNAddUnrealCurveTweenEnum(TQNScriptLines& L)
{
    L.Add({u"enum ECurveTweenType", u"{"});
    // Enumerators are written in TQNCurveTweenType order, so each CTT_ name has the same ordinal
    // in the script as in C++; the comma is left off after the last one.
    for (int i = 0; i < QNCurveTweenTypeCount; ++i) {
        PutEnumerator(L.Put(u"\t"), TQNCurveTweenType(i));
        if (i + 1 < QNCurveTweenTypeCount)
            L.Put(u",");
        L.EndLine();
    }
    L.Add(u"};");
}

void QNAddUnrealCurveBounceOutFunction(TQNScriptLines& L)
{
    // Four parabolic arcs split at 1/2.75, 2/2.75 and 2.5/2.75, where 7.5625 is 2.75 squared. At
    // 0.5 the second arc gives 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75 = 0.765625.
    L.Add({u"function float CurveBounceOut(float Alpha)",
           u"{",
           u"\tif (Alpha < 1.0 / 2.75)",
           u"\t\treturn 7.5625 * Alpha * Alpha;",
           u"",
           u"\tif (Alpha < 2.0 / 2.75)",
           u"\t{",
           u"\t\tAlpha -= 1.5 / 2.75;",
           u"\t\treturn 7.5625 * Alpha * Alpha + 0.75;",
           u"\t}",
           u"",
           u"\tif (Alpha < 2.5 / 2.75)",
           u"\t{",
           u"\t\tAlpha -= 2.25 / 2.75;",
           u"\t\treturn 7.5625 * Alpha * Alpha + 0.9375;",
           u"\t}",
           u"",
           u"\tAlpha -= 2.625 / 2.75;",
           u"\treturn 7.5625 * Alpha * Alpha + 0.984375;",
           u"}",
           u""});
}

void QNAddUnrealCurveTweenFunction(TQNScriptLines& L, TQNCurveTweenType AType, QStringView AFunctionName)
{
    L.Put(u"function float ").Put(AFunctionName).Put(u"(float Alpha)").EndLine();
    L.Add(u"{");
    // The local S is declared before the clamp statement, since in UnrealScript local declarations
    // precede the statements of a function.
    if (IsBackType(AType))
        L.Add({u"\tlocal float S;", u""});
    L.Add({u"\tAlpha = FClamp(Alpha, 0.0, 1.0);", u""});
    AddTweenBody(L, AType);
    L.Add({u"}", u""});
}

void QNAddUnrealAllCurveTweenFunctions(TQNScriptLines& L)
{
    // CurveBounceOut is emitted once, ahead of the 32 CurveTween functions that follow in enum
    // order, including the three bounce functions that call it.
    QNAddUnrealCurveBounceOutFunction(L);
    for (int i = 0; i < QNCurveTweenTypeCount; ++i) {
        const auto type = TQNCurveTweenType(i);
        QString name = QStringLiteral("CurveTween");
        name += QNCurveTweenTypeSuffix(type);
        QNAddUnrealCurveTweenFunction(L, type, name);
    }
}

void QNAddUnrealRequiredCurveTweenFunctions(TQNScriptLines& L, TQNCurveTweenType AType)
{
    if (IsBounceType(AType))
        QNAddUnrealCurveBounceOutFunction(L);
    // The function gets the same CurveTween name that the wrapper from
    // QNAddUnrealSelectedCurveTweenWrapper calls, so minimal mode still links.
    QNAddUnrealCurveTweenFunction(L, AType, QNUnrealCurveTweenFunctionName(AType));
}

void QNAddUnrealSelectedCurveTweenWrapper(TQNScriptLines& L, TQNCurveTweenType AType)
{
    L.Add({u"// Fast path baked by the generator: no per-tick tween-type dispatch.",
           u"function float ApplyCurveTween(float Alpha)", u"{"});
    // GetCurveAlpha always calls ApplyCurveTween, so both generic export modes emit this wrapper
    // and fix the tween type at generation time.
    PutFunctionName(L.Put(u"\treturn "), AType).Put(u"(Alpha);").EndLine();
    L.Add({u"}", u""});
}

void QNAddUnrealCurveTweenDispatcher(TQNScriptLines& L)
{
    L.Add({u"// Optional generic dispatcher for code that really needs runtime tween switching.",
           u"// GetCurveAlpha() does not call it, so normal generated playback avoids",
           u"// the O(N) dispatch cost on every update.",
           u"function float ApplyCurveTweenByType(float Alpha, ECurveTweenType TweenType)", u"{"});
    // The loop starts at SmoothStep because Linear is the final fall-through return, giving 31
    // if-tests. The dispatcher calls every CurveTween function, so it is emitted only with the
    // full library.
    for (int i = cttSmoothStep; i < QNCurveTweenTypeCount; ++i) {
        const auto type = TQNCurveTweenType(i);
        PutEnumerator(L.Put(u"\tif (TweenType == "), type).Put(u")").EndLine();
        PutFunctionName(L.Put(u"\t\treturn "), type).Put(u"(Alpha);").EndLine();
    }
    L.Add({u"", u"\treturn CurveTweenLinear(Alpha);", u"}", u""});
}

QString QNBuildGenericCurveFunctionsSnippet(const TQNCurveScriptSettings& S)
{
    TQNScriptLines L;
    AddHeader(L, S, false);
    // In full mode the enumeration and all tween functions are emitted; in minimal mode only the
    // selected tween, plus CurveBounceOut for bounce types.
    const bool bFull = S.FunctionExportMode == cfemFullTweenLibrary;
    if (bFull) {
        QNAddUnrealCurveTweenEnum(L);
        L.AddEmpty();
    }
    L.Add({u"var() bool bLoopCurve;", u"var() float CurveDuration;", u"var() int CurvePointCount;"});
    AddCurveArrays(L, S.Points.size());
    L.Add({u"var float CurveTime;", u""});
    if (bFull) {
        QNAddUnrealAllCurveTweenFunctions(L);
        QNAddUnrealSelectedCurveTweenWrapper(L, S.TweenType);
        QNAddUnrealCurveTweenDispatcher(L);
    } else {
        QNAddUnrealRequiredCurveTweenFunctions(L, S.TweenType);
        QNAddUnrealSelectedCurveTweenWrapper(L, S.TweenType);
    }
    L.AddEmpty();
    AddGetCurveAlpha(L, S.Points.size());
    L.AddEmpty();
    // The emitted looping branch subtracts whole durations, so a duration of 2 and an accumulated
    // 4.5 give 0.5. Without looping the time stops at the duration, and a duration of 0 or less
    // returns 0 while CurveTime still grows.
    L.Add({u"function float AdvanceCurveTime(float DeltaTime)",
           u"{",
           u"\tif (DeltaTime < 0.0)",
           u"\t\tDeltaTime = 0.0;",
           u"",
           u"\tCurveTime += DeltaTime;",
           u"",
           u"\tif (CurveDuration <= 0.0)",
           u"\t\treturn 0.0;",
           u"",
           u"\tif (bLoopCurve)",
           u"\t{",
           u"\t\twhile (CurveTime >= CurveDuration)",
           u"\t\t\tCurveTime -= CurveDuration;",
           u"\t}",
           u"\telse if (CurveTime > CurveDuration)",
           u"\t\tCurveTime = CurveDuration;",
           u"",
           u"\treturn CurveTime;",
           u"}",
           u""});
    AddAlphaToByte(L, false);
    L.AddEmpty();
    L.Add({u"function float AlphaToFloat(float Alpha, float MinValue, float MaxValue)", u"{",
           u"\t// Intentionally unclamped: Back/Elastic easing may overshoot",
           u"\t// the 0..1 range, and float properties can use that motion.",
           u"\treturn Lerp(Alpha, MinValue, MaxValue);", u"}", u""});
    L.Add({u"function float AlphaToFloatClamped(float Alpha, float MinValue, float MaxValue)", u"{",
           u"\treturn Lerp(FClamp(Alpha, 0.0, 1.0), MinValue, MaxValue);", u"}", u""});
    // The emitted function rounds halves away from zero: 2.5 becomes int(3.0) = 3 and -2.5 becomes
    // int(-3.0) = -3.
    L.Add({u"function int AlphaToInt(float Alpha, int MinValue, int MaxValue)", u"{", u"\tlocal float Value;", u"",
           u"\tValue = AlphaToFloat(Alpha, float(MinValue), float(MaxValue));", u"\tif (Value < 0.0)",
           u"\t\treturn int(Value - 0.5);", u"", u"\treturn int(Value + 0.5);", u"}", u""});
    L.Add({u"// Example target applications:", u"// SoundPitch = AlphaToByte(GetCurveAlpha(CurveTime), 0, 255);",
           u"// LightBrightness = AlphaToByte(GetCurveAlpha(CurveTime), 0, 255);",
           u"// DrawScale = AlphaToFloat(GetCurveAlpha(CurveTime), 0.5, 2.0);",
           u"// ScaleGlow = AlphaToFloatClamped(GetCurveAlpha(CurveTime), 0.0, 1.0);", u""});
    // The defaultproperties lines are wrapped in a block comment, so the pasted snippet compiles
    // on its own and the lines are merged by hand.
    L.Add({u"/* Add or merge these lines into your defaultproperties block:", u"defaultproperties", u"{"});
    AddCurvePointDefaults(L, S);
    AddCurvePointValues(L, S);
    L.Add({u"}", u"*/"});
    return L.Text();
}

QString QNBuildAmbientSoundPitchClassSnippet(const TQNCurveScriptSettings& S)
{
    TQNScriptLines L;
    AddHeader(L, S, true);
    // Without a usable class name, the name is derived from the sound reference through
    // QNSuggestedCurveClassName.
    const QString className =
        QNMakeUnrealIdentifier(S.ClassNameText.trimmed(), QNSuggestedCurveClassName(S.SoundReference));
    L.Add(QStringLiteral("class ") + className + QStringLiteral(" extends AmbientSound;"));
    L.AddEmpty();
    L.Add({u"var() bool bLoopCurve;", u"var() float CurveDuration;", u"var() float PitchUpdateInterval;",
           u"var() int CurvePointCount;"});
    AddCurveArrays(L, S.Points.size());
    L.Add({u"var float CurveTime;", u"var float PitchUpdateTime;", u"var byte LastAppliedSoundPitch;",
           u"var bool bSoundPitchInitialized;", u""});
    if (IsBounceType(S.TweenType))
        QNAddUnrealCurveBounceOutFunction(L);
    // Here the selected tween is emitted directly under the name ApplyCurveTween, so no wrapper
    // and no CurveTween-named function is needed.
    QNAddUnrealCurveTweenFunction(L, S.TweenType, u"ApplyCurveTween");
    L.AddEmpty();
    AddGetCurveAlpha(L, S.Points.size());
    L.AddEmpty();
    AddAlphaToByte(L, true);
    L.AddEmpty();
    L.Add({u"function byte GetSoundPitchAtTime(float T)", u"{",
           u"\t// SoundPitch is a byte property, so the generic 0..1 curve is",
           u"\t// mapped back to the full byte range without losing the drawn values.",
           u"\treturn AlphaToByte(GetCurveAlpha(T), 0, 255);", u"}", u""});
    // The emitted bSoundPitchInitialized flag forces the first write even when the new pitch
    // equals LastAppliedSoundPitch's default; after that, unchanged pitches are skipped.
    L.Add({u"function ApplySoundPitch(byte NewPitch)", u"{",
           u"\tif (bSoundPitchInitialized && NewPitch == LastAppliedSoundPitch)", u"\t\treturn;", u"",
           u"\tbSoundPitchInitialized = True;", u"\tLastAppliedSoundPitch = NewPitch;", u"\tSoundPitch = NewPitch;",
           u"}", u""});
    L.Add({u"function PostBeginPlay()", u"{", u"\tSuper.PostBeginPlay();", u"", u"\tCurveTime = 0.0;",
           u"\tPitchUpdateTime = 0.0;", u"\tbSoundPitchInitialized = False;",
           u"\tApplySoundPitch(GetSoundPitchAtTime(CurveTime));", u"}", u""});
    // The emitted Tick advances CurveTime on every tick but recomputes the pitch only once
    // PitchUpdateTime reaches the interval. With a 0.05 interval and 0.02 s ticks, the third tick
    // updates (0.06) and keeps 0.01 for the next round.
    L.Add({u"function Tick(float DeltaTime)",
           u"{",
           u"\tlocal byte NewPitch;",
           u"",
           u"\tif (DeltaTime < 0.0)",
           u"\t\tDeltaTime = 0.0;",
           u"",
           u"\tCurveTime += DeltaTime;",
           u"",
           u"\tif (CurveDuration <= 0.0)",
           u"\t{",
           u"\t\tApplySoundPitch(GetSoundPitchAtTime(0.0));",
           u"\t\treturn;",
           u"\t}",
           u"",
           u"\tif (bLoopCurve)",
           u"\t{",
           u"\t\twhile (CurveTime >= CurveDuration)",
           u"\t\t\tCurveTime -= CurveDuration;",
           u"\t}",
           u"\telse if (CurveTime > CurveDuration)",
           u"\t\tCurveTime = CurveDuration;",
           u"",
           u"\tif (PitchUpdateInterval > 0.0)",
           u"\t{",
           u"\t\tPitchUpdateTime += DeltaTime;",
           u"\t\tif (PitchUpdateTime < PitchUpdateInterval)",
           u"\t\t\treturn;",
           u"",
           u"\t\twhile (PitchUpdateTime >= PitchUpdateInterval)",
           u"\t\t\tPitchUpdateTime -= PitchUpdateInterval;",
           u"\t}",
           u"",
           u"\tNewPitch = GetSoundPitchAtTime(CurveTime);",
           u"\tApplySoundPitch(NewPitch);",
           u"}",
           u""});
    L.Add({u"defaultproperties", u"{"});
    // An empty reference after stripping leaves out the AmbientSound line entirely.
    const QString escapedSound = QNEscapeUnrealObjectReference(S.SoundReference);
    if (!escapedSound.isEmpty())
        L.Add(QStringLiteral("\tAmbientSound=Sound'") + escapedSound + u'\'');
    L.Put(u"\tSoundVolume=").PutInt(std::clamp(S.VolumePosition, 0, 255)).EndLine();
    // The default SoundPitch is the editor's own evaluation at time 0, so it matches the curve
    // start; with no points it is 64.
    L.Put(u"\tSoundPitch=").PutInt(QNCurvePitchAtTime(S.TweenType, S.Points, S.CurveDurationSec, 0.0)).EndLine();
    AddCurvePointDefaults(L, S);
    L.Put(u"\tPitchUpdateInterval=").PutFloat(kPitchUpdateInterval).EndLine();
    AddCurvePointValues(L, S);
    L.Add({u"\tbStatic=False", u"\tbHidden=True", u"\tbAlwaysTick=True", u"\tRemoteRole=ROLE_SimulatedProxy", u"}"});
    return L.Text();
}

QString QNBuildUnrealScriptSnippet(const TQNCurveScriptSettings& S)
{
    // Any preset other than copAmbientSoundPitchClass produces the generic block.
    return S.OutputPreset == copAmbientSoundPitchClass ? QNBuildAmbientSoundPitchClassSnippet(S)
                                                       : QNBuildGenericCurveFunctionsSnippet(S);
}

QString QNMakeUnrealIdentifier(const QString& AText, const QString& AFallback)
{
    QString result;
    result.reserve(AText.size() + 1);
    // Each run of non-identifier characters becomes a single underscore, because one is added only
    // when the result does not already end in one.
    for (QChar c : AText) {
        if (QNIsIdentifierChar(c))
            result += c;
        else if (!result.endsWith(u'_'))
            result += u'_';
    }
    // Underscores at both ends are trimmed; if nothing remains, the fallback is used. An 'A' is
    // prepended when the result cannot start an identifier or is still empty, so an empty fallback
    // yields "A".
    qsizetype end = result.size();
    while (end > 0 && result[end - 1] == u'_')
        --end;
    qsizetype start = 0;
    while (start < end && result[start] == u'_')
        ++start;
    result = result.mid(start, end - start);
    if (result.isEmpty())
        result = AFallback;
    if (result.isEmpty() || !QNIsIdentifierStart(result[0]))
        result.prepend(u'A');
    return result;
}

QString QNEscapeUnrealObjectReference(const QString& AReference)
{
    // Strips an optional case-insensitive Sound' prefix and one trailing quote, then removes every
    // remaining quote, so "Sound'Amb.Hum'" becomes "Amb.Hum" and the result can sit between Sound'
    // and '.
    QString text = AReference.trimmed();
    if (text.startsWith(QStringLiteral("Sound'"), Qt::CaseInsensitive))
        text.remove(0, 6);
    if (text.endsWith(u'\''))
        text.chop(1);
    text.remove(u'\'');
    return text;
}

QString QNSuggestedCurveClassName(const QString& ASoundReference)
{
    // The inner call sanitizes the reference with fallback AmbientPitch. The outer call
    // re-sanitizes the result after the SPW_ prefix is added, falling back to
    // QNDefaultCurveClassName, so an empty reference gives "SPW_AmbientPitch".
    return QNMakeUnrealIdentifier(
        QStringLiteral("SPW_") +
            QNMakeUnrealIdentifier(QNEscapeUnrealObjectReference(ASoundReference), QStringLiteral("AmbientPitch")),
        QNDefaultCurveClassName());
}
