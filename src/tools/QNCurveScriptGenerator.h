#pragma once
// The UnrealScript the curve editor copies: a ready AmbientSound subclass that drives its
// SoundPitch from the curve, or a reusable block of curve variables and functions for any
// class (only the easing the curve uses, or the whole tween library). Both open with a header
// of comment lines that records the curve as key=value pairs between two marker lines. Every
// line ends with CR LF and numbers always use "." as the decimal separator, whatever the
// user's locale. Also the identifier helpers the editor shares with it. Pure functions;
// QtCore only.

#include "QNCurveInterpolation.h"

#include <QString>
#include <QStringView>

#include <cstdint>

enum TQNCurveOutputPreset : std::uint8_t {
    copGenericCurveFunctions,  // "Generic curve functions / reusable block"
    copAmbientSoundPitchClass, // "AmbientSound.SoundPitch class"
};

enum TQNCurveFunctionExportMode : std::uint8_t {
    cfemMinimalRequired,  // "Minimal required functions"
    cfemFullTweenLibrary, // "Full tween library"
};

// What the generator reads of the editor.
struct TQNCurveScriptSettings {
    TQNCurveOutputPreset OutputPreset = copAmbientSoundPitchClass;
    TQNCurveFunctionExportMode FunctionExportMode = cfemMinimalRequired;
    TQNCurveTweenType TweenType = cttSmoothStep;
    bool bLoopCurve = true;
    bool bAutoPositionDuration = true;
    double CurveDurationSec = 8.0;
    double NavigationTimeSec = 0;
    TQNSoundPitchCurvePoints Points; // sorted by time
    QString ClassNameText;           // the class name edit as typed
    QString SoundReference;          // the class only: the preview sound, as the picker gave it
    int VolumePosition = 255;        // the class only
};

// Lines joined into one text, each ended by CR LF.
class TQNScriptLines {
public:
    TQNScriptLines() { mText.reserve(32 * 1024); }
    void Add(QStringView ALine)
    {
        mText += ALine;
        mText += u"\r\n";
    }
    void Add(std::initializer_list<QStringView> ALines)
    {
        for (QStringView line : ALines)
            Add(line);
    }
    void AddEmpty() { mText += u"\r\n"; }
    // A line made of parts: Put... the parts, then EndLine.
    TQNScriptLines& Put(QStringView AText)
    {
        mText += AText;
        return *this;
    }
    TQNScriptLines& PutInt(qint64 AValue);
    TQNScriptLines& PutFloat(double AValue); // as QNCurveFloatText
    void EndLine() { mText += u"\r\n"; }
    const QString& Text() const { return mText; }

private:
    QString mText;
};

QString QNBuildUnrealScriptSnippet(const TQNCurveScriptSettings& ASettings);
QString QNBuildAmbientSoundPitchClassSnippet(const TQNCurveScriptSettings& ASettings);
QString QNBuildGenericCurveFunctionsSnippet(const TQNCurveScriptSettings& ASettings);

void QNAddUnrealCurveTweenEnum(TQNScriptLines& Lines);
void QNAddUnrealCurveBounceOutFunction(TQNScriptLines& Lines);
// The easing of the type as "function float <name>(float Alpha)"; a type outside the
// enumeration gets the SmoothStep body.
void QNAddUnrealCurveTweenFunction(TQNScriptLines& Lines, TQNCurveTweenType AType, QStringView AFunctionName);
void QNAddUnrealAllCurveTweenFunctions(TQNScriptLines& Lines);
void QNAddUnrealRequiredCurveTweenFunctions(TQNScriptLines& Lines, TQNCurveTweenType AType);
void QNAddUnrealSelectedCurveTweenWrapper(TQNScriptLines& Lines, TQNCurveTweenType AType);
void QNAddUnrealCurveTweenDispatcher(TQNScriptLines& Lines);

QString QNBoolText(bool AValue); // "True" / "False"
// Fixed point with six decimals and "." ("8.000000").
QString QNCurveFloatText(double AValue);

// Every run of characters that are not identifier characters (QNIsIdentifierChar: ASCII letters,
// digits and "_") becomes one "_", "_" is trimmed from both ends, an empty
// result takes the fallback, and "A" goes in front of what does not start as an identifier:
// "MyPackage.Engines.Motor 2" gives "MyPackage_Engines_Motor_2", "--3 way--" gives "A3_way".
QString QNMakeUnrealIdentifier(const QString& AText, const QString& AFallback);
// The object path of a sound reference: trimmed, without a leading "Sound'" (any case), a
// trailing "'" and any other "'".
QString QNEscapeUnrealObjectReference(const QString& AReference);
// The class name suggested for a preview sound: "SPW_" + the sound's path as an identifier;
// "SPW_AmbientPitch" without a sound.
QString QNSuggestedCurveClassName(const QString& ASoundReference);
// The class name the wizard starts with and names fall back to.
inline QString QNDefaultCurveClassName()
{
    return QStringLiteral("SPW_AmbientPitch");
}
