// The engine's native setters: calls such as SetPos, SetText or EnableScrolling that no script
// body explains, known by name and recorded as property values of the window they are called
// on. The table holds one row per write, in the order the writes happen; the entries that do
// more than write arguments or constants are special.
#include "QNWindowDesignAnalyzer.h"

#include "QNWindowReferenceText.h"

#include <QHash>

#include <algorithm>

#include <cstdint>
#include <utility>

namespace {

// Selects what ApplySetterCall does for one row: write an argument, write a fixed value, set a
// Boolean with the call's binding, or hand off to ApplySpecialSetter.
enum class TSetterStep : std::uint8_t {
    Argument,       // the argument, evaluated, with a method-call binding; else the Missing action
    Constant,       // a constant without binding
    Flag,           // a Boolean with a method-call binding
    FlagIfArgument, // a Boolean with a method-call binding, only when the argument is there
    Special,        // ApplySpecialSetter with the special's number
};

// Fallback for an Argument row whose argument index is not among the call's arguments;
// ApplySetterCall reads it only in that case, so rows of other steps carry Nothing.
enum class TMissing : std::uint8_t {
    Nothing,
    Constant,      // the row's value without binding
    Flag,          // the row's Boolean with a method-call binding
    CopyProperty,  // a copy of the value another property holds at that moment, without binding
    OtherArgument, // the other argument, evaluated, when that one is there
};

// MakeValue sends None through its text branch, but the rows that reach MakeValue (K and AK rows)
// all carry a Number, Boolean or Text value.
enum class TValueKind : std::uint8_t { None, Number, Boolean, Text };

// A constexpr value for table rows: a Boolean is kept in Number as 1 or 0 and read back with
// Number != 0, and the helpers below set Text to an empty literal for non-text kinds rather than
// null.
struct TSetterValue {
    TValueKind Kind;
    double Number;
    const char* Text;
};

// Value for rows whose step and missing action read no value, as in A, ACopy, AOther and S rows.
constexpr TSetterValue kNoValue = {TValueKind::None, 0, ""};
// Number value, as in N(-1) for the reset rows and N(0) for missing margins and sizes.
constexpr TSetterValue N(double Value)
{
    return {TValueKind::Number, Value, ""};
}
// Boolean stored as 1.0 or 0.0 in Number, later tested with != 0.
constexpr TSetterValue B(bool bValue)
{
    return {TValueKind::Boolean, bValue ? 1.0 : 0.0, ""};
}
// Only the pointer is stored, not the characters, so the text must outlive the table; the table
// passes string literals.
constexpr TSetterValue T(const char* Value)
{
    return {TValueKind::Text, 0, Value};
}
// Text written by AK rows for missing colour arguments: kWhite for the scale, thumb and button
// colours, kGreen for the button text colours.
constexpr TSetterValue kWhite = T("(R=255,G=255,B=255,A=255)");
constexpr TSetterValue kGreen = T("(R=0,G=255,B=0,A=255)");

// Turns a table value into a known property value; the Boolean case reads the 1/0 encoding back
// from Number.
TQNWindowPropertyValue MakeValue(const TSetterValue& Value)
{
    switch (Value.Kind) {
    case TValueKind::Number:
        return TQNWindowPropertyValue::KnownNumber(Value.Number);
    case TValueKind::Boolean:
        return TQNWindowPropertyValue::KnownBoolean(Value.Number != 0);
    default:
        return TQNWindowPropertyValue::KnownText(QString::fromLatin1(Value.Text));
    }
}

// A plain enum so that S can store a special in the int Argument field; ApplySpecialSetter
// receives that int and compares it with the same enumerators.
enum TSpecial : std::uint8_t {
    spShow,
    spEnableWindow,
    spRaise,
    spLower,
    spSetBaselineData,
    spSetClientTexture,
    spSetTextureLayout,
    spSetScaleButtons,
    spSetValueField,
    spSetScale,
    spEnableStretchedScale,
    spSetThumbSpan,
    spEnableScrolling,
    spSetTextWindowPosition,
};

// One write of one method. ApplySetterCall reads only the fields that Step and Missing select; the
// helpers below fill the rest with -1, empty text or kNoValue.
struct TSetterRow {
    const char* Method; // the method key: lower case
    TSetterStep Step;
    int Argument;         // Argument, FlagIfArgument; the special's number for Special
    const char* Property; // the written property; the source property for CopyProperty
    TMissing Missing;
    TSetterValue Value; // Constant, Flag, FlagIfArgument, and the Constant and Flag missing actions
    // Index read by the OtherArgument missing action; -1 elsewhere, which HasArgument rejects.
    int OtherArgument;  // OtherArgument
    // Property read by the CopyProperty missing action through GetProperty on the target, passed
    // as written; the row's Property field stays the property being written.
    const char* CopySource;
};

// a0 → property; nothing when missing.
constexpr TSetterRow A(const char* Method, int Argument, const char* Property)
{
    // Writes argument Argument when the call has it; a shorter call leaves the property untouched.
    return {Method, TSetterStep::Argument, Argument, Property, TMissing::Nothing, kNoValue, -1, ""};
}
// a0 → property; the constant when missing.
constexpr TSetterRow AK(const char* Method, int Argument, const char* Property, TSetterValue Missing)
{
    // The missing constant goes through SetNativeKnownValue, so unlike a present argument it has
    // no call binding. For example, SetWindowAlignments(HALIGN_Left, VALIGN_Top) has no argument
    // 2, so hMargin0 becomes 0.
    return {Method, TSetterStep::Argument, Argument, Property, TMissing::Constant, Missing, -1, ""};
}
// a0 → property; the Boolean with a binding when missing.
constexpr TSetterRow AB(const char* Method, int Argument, const char* Property, bool bMissing)
{
    // A missing argument becomes bMissing, written by SetNodeBooleanProperty with a binding and an
    // environment update; EnableTranslucentText() therefore sets bTextTranslucent to True.
    return {Method, TSetterStep::Argument, Argument, Property, TMissing::Flag, B(bMissing), -1, ""};
}
// a0 → property; a copy of the source property's value when missing.
constexpr TSetterRow ACopy(const char* Method, int Argument, const char* Property, const char* Source)
{
    // The copy is made at write time, so it relies on table order. For SetWindowAlignments(a, b,
    // 5, 7), the hMargin0 row writes 5 first; the hMargin1 row then finds no argument 4 and copies
    // that 5.
    return {Method, TSetterStep::Argument, Argument, Property, TMissing::CopyProperty, kNoValue, -1, Source};
}
// a0 → property; the other argument when missing.
constexpr TSetterRow AOther(const char* Method, int Argument, const char* Property, int Other)
{
    // When argument Argument is absent but Other is present, Other's text is evaluated and written
    // with a binding; SetLines(3) gives minLines 3 and maxLines 3.
    return {Method, TSetterStep::Argument, Argument, Property, TMissing::OtherArgument, kNoValue, Other, ""};
}
// Writes Value on every call, whatever the arguments, without binding; SetPos uses this to put
// both alignments back to left and top after writing the position.
constexpr TSetterRow K(const char* Method, const char* Property, TSetterValue Value)
{
    return {Method, TSetterStep::Constant, -1, Property, TMissing::Nothing, Value, -1, ""};
}
// Writes bValue with a call binding on every call; the arguments are ignored.
constexpr TSetterRow F(const char* Method, const char* Property, bool bValue)
{
    return {Method, TSetterStep::Flag, -1, Property, TMissing::Nothing, B(bValue), -1, ""};
}
// Like F, but only when argument Argument exists, so SetText() with no argument leaves
// bNativeTextRenderer as it was.
constexpr TSetterRow FIf(const char* Method, int Argument, const char* Property, bool bValue)
{
    return {Method, TSetterStep::FlagIfArgument, Argument, Property, TMissing::Nothing, B(bValue), -1, ""};
}
// Stores the special number in Argument and leaves the property empty; the precomputed property
// key for such a row goes unused.
constexpr TSetterRow S(const char* Method, TSpecial Special)
{
    return {Method, TSetterStep::Special, Special, "", TMissing::Nothing, kNoValue, -1, ""};
}

// The rows of one method stand together, in the order of their writes.
constexpr TSetterRow kSetterRows[] = {
    // Position, size and alignment.
    A("setconfiguration", 0, "x"),
    A("setconfiguration", 0, "hMargin0"),
    A("setconfiguration", 1, "y"),
    A("setconfiguration", 1, "vMargin0"),
    A("setconfiguration", 2, "width"),
    A("setconfiguration", 2, "hardcodedWidth"),
    A("setconfiguration", 3, "height"),
    A("setconfiguration", 3, "hardcodedHeight"),
    K("setconfiguration", "winHAlign", T("HALIGN_Left")),
    K("setconfiguration", "winVAlign", T("VALIGN_Top")),
    A("setpos", 0, "x"),
    A("setpos", 0, "hMargin0"),
    A("setpos", 1, "y"),
    A("setpos", 1, "vMargin0"),
    K("setpos", "winHAlign", T("HALIGN_Left")),
    K("setpos", "winVAlign", T("VALIGN_Top")),
    A("setsize", 0, "width"),
    A("setsize", 0, "hardcodedWidth"),
    A("setsize", 1, "height"),
    A("setsize", 1, "hardcodedHeight"),
    A("setwidth", 0, "width"),
    A("setwidth", 0, "hardcodedWidth"),
    A("setheight", 0, "height"),
    A("setheight", 0, "hardcodedHeight"),
    K("resetsize", "hardcodedWidth", N(-1)),
    K("resetsize", "hardcodedHeight", N(-1)),
    K("resetwidth", "hardcodedWidth", N(-1)),
    K("resetheight", "hardcodedHeight", N(-1)),
    A("setwindowalignments", 0, "winHAlign"),
    A("setwindowalignments", 1, "winVAlign"),
    AK("setwindowalignments", 2, "hMargin0", N(0)),
    AK("setwindowalignments", 3, "vMargin0", N(0)),
    ACopy("setwindowalignments", 4, "hMargin1", "hMargin0"),
    ACopy("setwindowalignments", 5, "vMargin1", "vMargin0"),

    // Visibility, state and order.
    S("show", spShow),
    F("hide", "bIsVisible", false),
    S("enablewindow", spEnableWindow),
    F("disablewindow", "bIsSensitive", false),
    A("setselectability", 0, "bIsSelectable"),
    A("setsensitivity", 0, "bIsSensitive"),
    S("raise", spRaise),
    S("lower", spLower),

    // Background, fonts and text drawing.
    A("setbackground", 0, "background"),
    A("setbackgroundstyle", 0, "backgroundStyle"),
    A("setbackgroundsmoothing", 0, "bSmoothBackground"),
    A("setbackgroundstretching", 0, "bStretchBackground"),
    A("setfont", 0, "font"),
    A("setfont", 0, "normalFont"),
    A("setfont", 0, "boldFont"),
    A("setnormalfont", 0, "normalFont"),
    A("setboldfont", 0, "boldFont"),
    A("setfonts", 0, "normalFont"),
    A("setfonts", 1, "boldFont"),
    AB("enabletranslucenttext", 0, "bTextTranslucent", true),
    A("settextvspacing", 0, "textVSpacing"),
    AB("enablespecialtext", 0, "bSpecialText", true),
    S("setbaselinedata", spSetBaselineData),
    A("settextcolor", 0, "textColor"),
    A("settilecolor", 0, "tileColor"),
    S("setclienttexture", spSetClientTexture),
    A("settexturelayout", 0, "textureCols"),
    A("settexturelayout", 1, "textureRows"),
    S("settexturelayout", spSetTextureLayout),

    // Text windows.
    A("settext", 0, "text"),
    FIf("settext", 0, "bNativeTextRenderer", true),
    A("setbuttontext", 0, "text"),
    FIf("setbuttontext", 0, "bNativeTextRenderer", true),
    A("setwordwrap", 0, "bWordWrap"),
    A("settextalignments", 0, "hAlign"),
    A("settextalignments", 1, "vAlign"),
    A("settextmargins", 0, "hMargin"),
    A("settextmargins", 1, "vMargin"),
    A("setlines", 0, "minLines"),
    AOther("setlines", 1, "maxLines", 0),
    A("setminlines", 0, "minLines"),
    A("setmaxlines", 0, "maxLines"),
    K("resetlines", "minLines", N(-1)),
    K("resetlines", "maxLines", N(-1)),
    A("setminwidth", 0, "minWidth"),
    K("resetminwidth", "minWidth", N(0)),
    A("settitlebartext", 0, "titleBarText"),
    A("settitle", 0, "titleText"),

    // Tile windows.
    A("setmargins", 0, "hMargin"),
    A("setmargins", 1, "vMargin"),
    A("setorientation", 0, "orientation"),
    A("setdirections", 0, "hDirection"),
    A("setdirections", 1, "vDirection"),
    A("setorder", 0, "order"),
    A("setminorspacing", 0, "minorSpacing"),
    A("setmajorspacing", 0, "majorSpacing"),
    A("setchildalignments", 0, "hChildAlign"),
    A("setchildalignments", 1, "vChildAlign"),
    A("enablewrapping", 0, "bWrap"),
    A("fillparent", 0, "bFillParent"),
    A("makewidthsequal", 0, "bEqualWidth"),
    A("makeheightsequal", 0, "bEqualHeight"),

    // Border windows.
    AK("setbordermargins", 0, "childLeftMargin", N(0)),
    AK("setbordermargins", 1, "childRightMargin", N(0)),
    AK("setbordermargins", 2, "childTopMargin", N(0)),
    AK("setbordermargins", 3, "childBottomMargin", N(0)),
    AB("basemarginsfromborder", 0, "bMarginsFromBorder", true),
    A("setborders", 0, "borderTopLeft"),
    A("setborders", 1, "borderTopRight"),
    A("setborders", 2, "borderBottomLeft"),
    A("setborders", 3, "borderBottomRight"),
    A("setborders", 4, "borderLeft"),
    A("setborders", 5, "borderRight"),
    A("setborders", 6, "borderTop"),
    A("setborders", 7, "borderBottom"),
    A("setborders", 8, "center"),
    A("setborderstyle", 0, "borderStyle"),
    A("smoothborder", 0, "bSmoothBorder"),
    A("stretchborder", 0, "bStretchBorder"),

    // Clip windows.
    A("setchildposition", 0, "childH"),
    A("setchildposition", 1, "childV"),
    A("setunitsize", 0, "prefHUnits"),
    A("setunitsize", 1, "prefVUnits"),
    A("setunitwidth", 0, "prefHUnits"),
    A("setunitheight", 0, "prefVUnits"),
    K("resetunitsize", "prefHUnits", N(-1)),
    K("resetunitsize", "prefVUnits", N(-1)),
    K("resetunitwidth", "prefHUnits", N(-1)),
    K("resetunitheight", "prefVUnits", N(-1)),
    AB("forcechildsize", 0, "bForceChildWidth", true),
    AB("forcechildsize", 1, "bForceChildHeight", true),
    AB("enablesnaptounits", 0, "bSnapToUnits", true),

    // Scale manager windows.
    A("setmanagerorientation", 0, "orientation"),
    AB("stretchscalefield", 0, "bStretchScaleField", true),
    AB("stretchvaluefield", 0, "bStretchValueField", true),
    AK("setmanagermargins", 0, "marginWidth", N(0)),
    AK("setmanagermargins", 1, "marginHeight", N(0)),
    AK("setmarginspacing", 0, "spacing", N(0)),
    A("setmanageralignments", 0, "childHAlign"),
    A("setmanageralignments", 1, "childVAlign"),
    S("setscalebuttons", spSetScaleButtons),
    S("setvaluefield", spSetValueField),
    S("setscale", spSetScale),

    // Scale windows.
    A("setscaleorientation", 0, "orientation"),
    A("setscaletexture", 0, "scaleTexture"),
    AK("setscaletexture", 1, "scaleWidth", N(0)),
    AK("setscaletexture", 2, "scaleHeight", N(0)),
    AK("setscaletexture", 3, "startOffset", N(0)),
    AK("setscaletexture", 4, "endOffset", N(0)),
    A("setthumbtexture", 0, "thumbTexture"),
    AK("setthumbtexture", 1, "thumbWidth", N(0)),
    AK("setthumbtexture", 2, "thumbHeight", N(0)),
    A("setticktexture", 0, "tickTexture"),
    AK("setticktexture", 1, "bDrawEndTicks", B(true)),
    AK("setticktexture", 2, "tickWidth", N(0)),
    AK("setticktexture", 3, "tickHeight", N(0)),
    A("setthumbcaps", 0, "preCapTexture"),
    A("setthumbcaps", 1, "postCapTexture"),
    AK("setthumbcaps", 2, "preCapWidth", N(0)),
    AK("setthumbcaps", 3, "preCapHeight", N(0)),
    AK("setthumbcaps", 4, "postCapWidth", N(0)),
    AK("setthumbcaps", 5, "postCapHeight", N(0)),
    S("enablestretchedscale", spEnableStretchedScale),
    A("setborderpattern", 0, "borderPattern"),
    AK("setscaleborder", 0, "scaleBorderSize", N(0)),
    AK("setscaleborder", 1, "scaleBorderColor", kWhite),
    AK("setthumbborder", 0, "thumbBorderSize", N(0)),
    AK("setthumbborder", 1, "thumbBorderColor", kWhite),
    A("setscalestyle", 0, "scaleStyle"),
    A("setthumbstyle", 0, "thumbStyle"),
    A("settickstyle", 0, "tickStyle"),
    A("setscalecolor", 0, "scaleColor"),
    A("setthumbcolor", 0, "thumbColor"),
    A("settickcolor", 0, "tickColor"),
    AK("setscalemargins", 0, "marginWidth", N(0)),
    AK("setscalemargins", 1, "marginHeight", N(0)),
    A("setnumticks", 0, "numPositions"),
    S("setthumbspan", spSetThumbSpan),
    A("settickposition", 0, "currentPos"),
    A("setvaluerange", 0, "fromValue"),
    A("setvaluerange", 1, "toValue"),
    A("setvalue", 0, "currentValue"),
    A("setvalueformat", 0, "valueFmt"),
    A("setthumbstep", 0, "thumbStep"),

    // Checkbox, toggle and button windows.
    A("setcheckboxstyle", 0, "checkboxStyle"),
    A("setcheckboxcolor", 0, "checkboxColor"),
    A("setcheckboxspacing", 0, "checkboxSpacing"),
    AB("showcheckboxonrightside", 0, "bRightSide", true),
    AK("setcheckboxtextures", 0, "toggleOff", T("")),
    AK("setcheckboxtextures", 1, "toggleOn", T("")),
    AK("setcheckboxtextures", 2, "textureWidth", N(0)),
    AK("setcheckboxtextures", 3, "textureHeight", N(0)),
    AB("settoggle", 0, "bButtonPressed", false),
    F("pressbutton", "bButtonPressed", true),
    AK("setbuttontextures", 0, "buttonTextureNormal", T("")),
    AK("setbuttontextures", 1, "buttonTexturePressed", T("")),
    AK("setbuttontextures", 2, "buttonTextureNormalFocus", T("")),
    AK("setbuttontextures", 3, "buttonTexturePressedFocus", T("")),
    AK("setbuttontextures", 4, "buttonTextureNormalInsensitive", T("")),
    AK("setbuttontextures", 5, "buttonTexturePressedInsensitive", T("")),
    AK("setbuttoncolors", 0, "buttonColorNormal", kWhite),
    AK("setbuttoncolors", 1, "buttonColorPressed", kWhite),
    AK("setbuttoncolors", 2, "buttonColorNormalFocus", kWhite),
    AK("setbuttoncolors", 3, "buttonColorPressedFocus", kWhite),
    AK("setbuttoncolors", 4, "buttonColorNormalInsensitive", kWhite),
    AK("setbuttoncolors", 5, "buttonColorPressedInsensitive", kWhite),
    AK("settextcolors", 0, "buttonTextColorNormal", kGreen),
    AK("settextcolors", 1, "buttonTextColorPressed", kGreen),
    AK("settextcolors", 2, "buttonTextColorNormalFocus", kGreen),
    AK("settextcolors", 3, "buttonTextColorPressedFocus", kGreen),
    AK("settextcolors", 4, "buttonTextColorNormalInsensitive", kGreen),
    AK("settextcolors", 5, "buttonTextColorPressedInsensitive", kGreen),

    // Computer windows.
    A("setbackgroundtextures", 0, "backgroundTextures[0]"),
    A("setbackgroundtextures", 1, "backgroundTextures[1]"),
    A("setbackgroundtextures", 2, "backgroundTextures[2]"),
    A("setbackgroundtextures", 3, "backgroundTextures[3]"),
    A("setbackgroundtextures", 4, "backgroundTextures[4]"),
    A("setbackgroundtextures", 5, "backgroundTextures[5]"),
    A("settextsize", 0, "textCols"),
    A("settextsize", 1, "textRows"),
    S("settextwindowposition", spSetTextWindowPosition),
    A("settextfont", 0, "textFont"),
    A("settextfont", 1, "fontWidth"),
    A("settextfont", 2, "fontHeight"),
    A("settextfont", 3, "fontColor"),
    A("setfontcolor", 0, "fontColor"),
    A("setcursortexture", 0, "cursorTexture"),
    A("setcursortexture", 1, "cursorWidth"),
    A("setcursortexture", 2, "cursorHeight"),
    A("setcursorcolor", 0, "cursorColor"),
    A("setcursorblinkspeed", 0, "cursorBlinkSpeed"),
    AK("showtextcursor", 0, "bShowCursor", B(true)),

    // Viewport windows.
    A("setdefaulttexture", 0, "defaultTexture"),
    A("setdefaulttexture", 1, "defaultColor"),
    AK("enableviewport", 0, "bEnableViewport", B(true)),
    A("setfovangle", 0, "fov"),
    AK("showviewportactor", 0, "bShowActor", B(true)),
    AK("showweapons", 0, "bShowWeapons", B(true)),
    AK("clearzbuffer", 0, "bClearZ", B(true)),

    // Scroll-area windows.
    S("enablescrolling", spEnableScrolling),
    A("setscrollbardistance", 0, "scrollbarDistance"),
    A("setareamargins", 0, "marginWidth"),
    A("setareamargins", 1, "marginHeight"),
    AK("autohidescrollbars", 0, "bHideScrollbars", B(true)),
};

// The property key of each row, made once.
const std::vector<QString>& RowProperties()
{
    // Built once on first use as a function-local static and indexed like kSetterRows, so element
    // i is row i's normalised key and ApplySetterCall does not normalise per call.
    static const std::vector<QString> properties = [] {
        std::vector<QString> result;
        for (const TSetterRow& row : kSetterRows)
            result.push_back(QNNormalizeWindowPropertyName(QString::fromLatin1(row.Property)));
        return result;
    }();
    return properties;
}

// The rows of each method key: first row and count.
const QHash<QString, std::pair<int, int>>& SetterIndex()
{
    static const QHash<QString, std::pair<int, int>> index = [] {
        QHash<QString, std::pair<int, int>> result;
        // This assumes a method's rows are contiguous. The first row seen sets first and each
        // later row adds to count, so if the rows were split the range [first, first + count)
        // would take in other methods' rows. For example, the ten setconfiguration rows occupy 0
        // to 9, so setpos maps to (10, 6).
        for (int i = 0; i < static_cast<int>(std::size(kSetterRows)); ++i) {
            // Keys are the table's lower-case text as written, so a lookup succeeds only for a
            // name normalised to that same form.
            auto& range = result[QString::fromLatin1(kSetterRows[i].Method)];
            // A new key's pair is value-initialised to (0, 0), so a zero count marks the first row
            // of that method.
            if (range.second == 0)
                range.first = i;
            ++range.second;
        }
        return result;
    }();
    return index;
}

} // namespace

// The call being applied: where it runs and on which window.
struct TQNWindowDesignAnalyzer::TSetterContext {
    // Scope in which argument text is evaluated: the window whose code contains the call.
    TQNWindowDesignNode* Node = nullptr;
    TQNWindowExecutionEnvironment* Environment = nullptr;
    const TQNWindowCodeCall* Call = nullptr;
    const TQNWindowCodeStatement* Statement = nullptr;
    QString ClassName;
    // The window the receiver resolves to, which is the one written; it can differ from Node.
    TQNWindowDesignNode* Target = nullptr;

    // Rejects negative indexes, so rows carrying -1 never see an argument.
    bool HasArgument(int Index) const { return Index >= 0 && Index < Call->Arguments.size(); }
    // Precondition: HasArgument(Index). Returns the argument's source text, which is evaluated
    // later.
    const QString& Argument(int Index) const { return Call->Arguments.at(Index); }
};

// One name per method key, because SetterIndex holds each method once; sorting gives a stable
// order.
QStringList TQNWindowDesignAnalyzer::NativeSetterMethodNames()
{
    QStringList names = SetterIndex().keys();
    names.sort();
    return names;
}

void TQNWindowDesignAnalyzer::ApplySetterCall(TQNWindowDesignNode* Node, TQNWindowExecutionEnvironment* Environment,
                                              const TQNWindowCodeCall& Call, const TQNWindowCodeStatement& Statement,
                                              const QString& ClassName)
{
    // A method that is not in the table writes nothing and resolves no target.
    const auto found = SetterIndex().constFind(QNNormalizeWindowReference(Call.MethodName));
    if (found == SetterIndex().constEnd())
        return;
    TSetterContext context;
    context.Node = Node;
    context.Environment = Environment;
    context.Call = &Call;
    context.Statement = &Statement;
    context.ClassName = ClassName;
    // The receiver text is resolved in the caller's scope. When it names no window, none of the
    // method's rows run, specials included.
    context.Target = ResolveWindowReference(Call.ReceiverText, Node, ClassName, Environment);
    if (!context.Target)
        return;

    // Rows run in table order, so a later row sees the earlier writes of the same call, as the
    // CopyProperty rows need.
    const auto [first, count] = found.value();
    for (int i = first; i < first + count; ++i) {
        const TSetterRow& row = kSetterRows[i];
        // The precomputed key for row i.
        const QString& property = RowProperties()[i];
        switch (row.Step) {
        case TSetterStep::Argument:
            if (context.HasArgument(row.Argument)) {
                // This break leaves the step switch, so the missing action below runs only when
                // the argument is absent.
                SetNodeProperty(context, property, context.Argument(row.Argument));
                break;
            }
            switch (row.Missing) {
            case TMissing::Constant:
                // Known value without a binding: it comes from the table, not from the script.
                SetNativeKnownValue(context.Target, property, MakeValue(row.Value));
                break;
            case TMissing::Flag:
                SetNodeBooleanProperty(context, property, row.Value.Number != 0);
                break;
            case TMissing::CopyProperty:
                // Reads the source as it stands after this call's earlier rows, without evaluating
                // any argument.
                SetNativeKnownValue(context.Target, property,
                                    context.Target->GetProperty(QString::fromLatin1(row.CopySource)));
                break;
            case TMissing::OtherArgument:
                // When neither argument exists, nothing is written.
                if (context.HasArgument(row.OtherArgument))
                    SetNodeProperty(context, property, context.Argument(row.OtherArgument));
                break;
            case TMissing::Nothing:
                break;
            }
            break;
        case TSetterStep::Constant:
            SetNativeKnownValue(context.Target, property, MakeValue(row.Value));
            break;
        case TSetterStep::Flag:
            SetNodeBooleanProperty(context, property, row.Value.Number != 0);
            break;
        case TSetterStep::FlagIfArgument:
            // Sets only the flag; the argument's value itself is written by the preceding Argument
            // row of the same method.
            if (context.HasArgument(row.Argument))
                SetNodeBooleanProperty(context, property, row.Value.Number != 0);
            break;
        case TSetterStep::Special:
            // For Special rows, Argument holds the TSpecial value, not an argument index.
            ApplySpecialSetter(context, row.Argument);
            break;
        }
    }
}

// Evaluates the text in the calling node's scope, writes it to Target with a binding described as
// the method name as spelled plus "()", and then updates the environment. The direct SetProperty
// writes in ApplyShowOrEnable, ApplyBaselineData and SetLayoutID skip that environment step.
void TQNWindowDesignAnalyzer::SetNodeProperty(const TSetterContext& Context, const QString& PropertyName,
                                              const QString& ArgumentText)
{
    // Guard for callers that build their own context, such as ApplyTextWindowPosition.
    if (!Context.Target)
        return;
    const TQNWindowPropertyValue value =
        EvaluateExpression(ArgumentText, Context.Node, Context.ClassName, Context.Environment);
    Context.Target->SetProperty(PropertyName, value,
                                CreateCallBinding(Context.Statement, Context.Call,
                                                  Context.Call->MethodName + QStringLiteral("()"), wsbkMethodCall));
    UpdateNodeEnvironmentValue(Context.Target, PropertyName, value);
}

// Same binding and environment update as SetNodeProperty, but with a fixed Boolean instead of
// evaluated text.
void TQNWindowDesignAnalyzer::SetNodeBooleanProperty(const TSetterContext& Context, const QString& PropertyName,
                                                     bool bValue)
{
    if (!Context.Target)
        return;
    const TQNWindowPropertyValue value = TQNWindowPropertyValue::KnownBoolean(bValue);
    Context.Target->SetProperty(PropertyName, value,
                                CreateCallBinding(Context.Statement, Context.Call,
                                                  Context.Call->MethodName + QStringLiteral("()"), wsbkMethodCall));
    UpdateNodeEnvironmentValue(Context.Target, PropertyName, value);
}

// Dispatches on a TSpecial number carried in a row's Argument; a number outside the enum reaches
// default and writes nothing.
void TQNWindowDesignAnalyzer::ApplySpecialSetter(const TSetterContext& Context, int Special)
{
    switch (Special) {
    case spShow:
        ApplyShowOrEnable(Context, QStringLiteral("bIsVisible"), QStringLiteral("Show()"));
        break;
    case spEnableWindow:
        ApplyShowOrEnable(Context, QStringLiteral("bIsSensitive"), QStringLiteral("EnableWindow()"));
        break;
    case spRaise:
    case spLower:
        // Both share one move; Special == spRaise picks the direction.
        MoveAmongSiblings(Context.Target, Special == spRaise);
        break;
    case spSetBaselineData:
        ApplyBaselineData(Context);
        break;
    case spSetClientTexture: {
        std::int32_t index = 0;
        // Needs both arguments and an argument 0 that QNTryGetWindowIndex accepts;
        // SetClientTexture(2, tex) writes clienttextures[2] from tex with a binding. In any other
        // case nothing is written.
        if (Context.HasArgument(1) && QNTryGetWindowIndex(EvaluateSetterArgument(Context, 0), index))
            SetNodeProperty(Context, QStringLiteral("clienttextures[%1]").arg(index), Context.Argument(1));
        break;
    }
    case spSetTextureLayout:
        ApplyTextureLayout(Context);
        break;
    case spSetScaleButtons:
        // Each ID is resolved from its own argument, so a blank or unresolvable argument skips
        // only that ID.
        SetLayoutID(Context, 0, QStringLiteral("layoutDecButtonID"));
        SetLayoutID(Context, 1, QStringLiteral("layoutIncButtonID"));
        break;
    case spSetValueField:
        SetLayoutID(Context, 0, QStringLiteral("layoutValueFieldID"));
        break;
    case spSetScale:
        SetLayoutID(Context, 0, QStringLiteral("layoutScaleID"));
        break;
    case spEnableStretchedScale:
        ApplyStretchedScale(Context);
        break;
    case spSetThumbSpan:
        ApplyThumbSpan(Context);
        break;
    case spEnableScrolling:
        ApplyScrolling(Context);
        break;
    case spSetTextWindowPosition:
        ApplyTextWindowPosition(Context);
        break;
    default:
        break;
    }
}

// Precondition: HasArgument(Index). The argument is evaluated in the calling node's scope, not the
// target's.
TQNWindowPropertyValue TQNWindowDesignAnalyzer::EvaluateSetterArgument(const TSetterContext& Context, int Index)
{
    return EvaluateExpression(Context.Argument(Index), Context.Node, Context.ClassName, Context.Environment);
}

// Call binding with a fixed description such as "Show()", where SetNodeProperty uses the method
// name as the script spelled it.
std::unique_ptr<TQNWindowSourceBinding> TQNWindowDesignAnalyzer::SetterCallBinding(const TSetterContext& Context,
                                                                                   const QString& Description)
{
    return CreateCallBinding(Context.Statement, Context.Call, Description, wsbkMethodCall);
}

// Show and EnableWindow take an optional argument, which counts as True when absent.
void TQNWindowDesignAnalyzer::ApplyShowOrEnable(const TSetterContext& Context, const QString& Property,
                                                const QString& Description)
{
    // A Boolean argument when it evaluates to one; any other value is stored as it is.
    bool bFlag = true;
    if (Context.HasArgument(0)) {
        const TQNWindowPropertyValue value = EvaluateSetterArgument(Context, 0);
        // A non-Boolean result is written as it stands, with a binding but without the environment
        // update, and the method ends here.
        if (!value.TryGetBoolean(bFlag)) {
            Context.Target->SetProperty(Property, value, SetterCallBinding(Context, Description));
            return;
        }
    }
    // Writes True when there is no argument, else the evaluated Boolean, through the bound,
    // environment-updating path.
    SetNodeBooleanProperty(Context, Property, bFlag);
}

// Raise moves Target to the end of its parent's Children and Lower moves it to the front. With
// children a, b, c, raising a gives b, c, a and lowering c gives c, a, b. A window already at that
// end, with no parent, or not among its parent's children stays in place.
void TQNWindowDesignAnalyzer::MoveAmongSiblings(TQNWindowDesignNode* Target, bool bRaise)
{
    TQNWindowDesignNode* parent = Target->Parent;
    if (!parent)
        return;
    auto& siblings = parent->Children;
    const auto position = std::find(siblings.begin(), siblings.end(), Target);
    if (position == siblings.end())
        return;
    if (bRaise && position != siblings.end() - 1) {
        // Erasing and then appending keeps the other siblings in their relative order.
        siblings.erase(position);
        siblings.push_back(Target);
    } else if (!bRaise && position != siblings.begin()) {
        siblings.erase(position);
        siblings.insert(siblings.begin(), Target);
    }
}

void TQNWindowDesignAnalyzer::ApplyBaselineData(const TSetterContext& Context)
{
    // The defaults of missing arguments are not kept in the environment.
    const auto set = [&](int Index, const QString& Property, double Default) {
        // A present argument is evaluated and bound. An absent one gets 2 for baselineOffset or 1
        // for underlineHeight, bound to SetBaselineData().
        if (Context.HasArgument(Index))
            SetNodeProperty(Context, Property, Context.Argument(Index));
        else
            Context.Target->SetProperty(Property, TQNWindowPropertyValue::KnownNumber(Default),
                                        SetterCallBinding(Context, QStringLiteral("SetBaselineData()")));
    };
    set(0, QStringLiteral("baselineOffset"), 2);
    set(1, QStringLiteral("underlineHeight"), 1);
}

// Runs after the settexturelayout Argument rows have written textureCols and textureRows. For
// example, SetTextureLayout(2, 2) gives four entries, row by row, at x 0, 256, 0, 256 and y 0, 0,
// 256, 256, then textureCount 4.
void TQNWindowDesignAnalyzer::ApplyTextureLayout(const TSetterContext& Context)
{
    TQNWindowDesignNode* target = Context.Target;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    // Both arguments must exist and pass QNTryGetWindowIndex; otherwise no positions and no
    // textureCount are written.
    if (!Context.HasArgument(1) || !QNTryGetWindowIndex(EvaluateSetterArgument(Context, 0), columns) ||
        !QNTryGetWindowIndex(EvaluateSetterArgument(Context, 1), rows))
        return;
    // The product is taken in 64 bits, which holds any product of two 32-bit values, before the
    // limit check; a side below 1 gives zero entries.
    const std::int64_t entries = columns < 1 || rows < 1 ? 0 : std::int64_t(columns) * rows;
    // Above the limit, the method produces only the report and does not write textureCount.
    if (entries > MaxTextureLayoutEntries) {
        ReportOnce(wdsInformation,
                   QStringLiteral("Window Inspector skipped the texture positions of SetTextureLayout() because "
                                  "the layout has more than %1 entries.")
                       .arg(MaxTextureLayoutEntries),
                   Context.Statement->SourceFileName, Context.Call->Line, Context.Call->Column);
        return;
    }
    int entry = 0;
    // With zero entries no position is written, but textureCount below is still set to 0.
    for (int row = 0; row < rows && entries > 0; ++row) {
        for (int column = 0; column < columns; ++column, ++entry) {
            SetNativeKnownValue(target, QStringLiteral("textureposx[%1]").arg(entry),
                                TQNWindowPropertyValue::KnownNumber(column * 256.0));
            SetNativeKnownValue(target, QStringLiteral("textureposy[%1]").arg(entry),
                                TQNWindowPropertyValue::KnownNumber(row * 256.0));
        }
    }
    SetNativeKnownValue(target, QStringLiteral("textureCount"),
                        TQNWindowPropertyValue::KnownNumber(static_cast<double>(entries)));
}

void TQNWindowDesignAnalyzer::SetLayoutID(const TSetterContext& Context, int Index, const QString& Property)
{
    // A window argument's node ID, written without binding and not kept in the environment.
    if (!Context.HasArgument(Index) || QNWindowTrimmedText(Context.Argument(Index)).isEmpty())
        return;
    // Resolved in the caller's scope, so the argument names a window as the calling code sees it;
    // an unresolved name leaves the property as it was.
    const TQNWindowDesignNode* window =
        ResolveWindowReference(Context.Argument(Index), Context.Node, Context.ClassName, Context.Environment);
    if (window)
        Context.Target->SetProperty(Property, TQNWindowPropertyValue::KnownNumber(static_cast<double>(window->ID)));
}

// bStretchScale takes the argument, or True when it is absent. bRepeatScaleTexture takes bFlag,
// which stays True without an argument and otherwise holds what TryGetBoolean left in it.
void TQNWindowDesignAnalyzer::ApplyStretchedScale(const TSetterContext& Context)
{
    TQNWindowDesignNode* target = Context.Target;
    bool bFlag = true;
    if (Context.HasArgument(0)) {
        const TQNWindowPropertyValue value = EvaluateSetterArgument(Context, 0);
        // The flag takes the value's Boolean field whatever its kind (False for a symbol).
        if (value.TryGetBoolean(bFlag))
            SetNativeKnownValue(target, QStringLiteral("bStretchScale"), TQNWindowPropertyValue::KnownBoolean(bFlag));
        else
            SetNativeKnownValue(target, QStringLiteral("bStretchScale"), value);
    } else {
        SetNativeKnownValue(target, QStringLiteral("bStretchScale"), TQNWindowPropertyValue::KnownBoolean(true));
    }
    SetNativeKnownValue(target, QStringLiteral("bRepeatScaleTexture"), TQNWindowPropertyValue::KnownBoolean(bFlag));
}

// spanRange takes the argument, or 1 when it is absent. bSpanThumb and bRepeatThumbTexture both
// become !(span < 1). For example, SetThumbSpan(0.5) stores 0.5 and sets both flags False, while
// SetThumbSpan() stores 1 and sets both True.
void TQNWindowDesignAnalyzer::ApplyThumbSpan(const TSetterContext& Context)
{
    TQNWindowDesignNode* target = Context.Target;
    double span = 1;
    if (Context.HasArgument(0)) {
        const TQNWindowPropertyValue value = EvaluateSetterArgument(Context, 0);
        // The span takes the value's number field whatever its kind (0 for a symbol).
        if (value.TryGetNumber(span))
            SetNativeKnownValue(target, QStringLiteral("spanRange"), TQNWindowPropertyValue::KnownNumber(span));
        else
            SetNativeKnownValue(target, QStringLiteral("spanRange"), value);
    } else {
        SetNativeKnownValue(target, QStringLiteral("spanRange"), TQNWindowPropertyValue::KnownNumber(1));
    }
    const TQNWindowPropertyValue spanned = TQNWindowPropertyValue::KnownBoolean(!(span < 1));
    SetNativeKnownValue(target, QStringLiteral("bSpanThumb"), spanned);
    SetNativeKnownValue(target, QStringLiteral("bRepeatThumbTexture"), spanned);
}

// Each of the two arguments sets one axis switch, True when absent; the target's named child
// windows are then adjusted to match.
void TQNWindowDesignAnalyzer::ApplyScrolling(const TSetterContext& Context)
{
    TQNWindowDesignNode* target = Context.Target;
    static const char* const axisProperties[] = {"bHorizontalScrolling", "bVerticalScrolling"};
    for (int axis = 0; axis < 2; ++axis) {
        const QString property = QLatin1StringView(axisProperties[axis]);
        if (!Context.HasArgument(axis)) {
            SetNativeKnownValue(target, property, TQNWindowPropertyValue::KnownBoolean(true));
            continue;
        }
        const TQNWindowPropertyValue value = EvaluateSetterArgument(Context, axis);
        bool bValue = false;
        // A non-Boolean result is stored as it is, and the second loop then skips that axis.
        if (value.TryGetBoolean(bValue))
            SetNativeKnownValue(target, property, TQNWindowPropertyValue::KnownBoolean(bValue));
        else
            SetNativeKnownValue(target, property, value);
    }
    // The native scroll bars and clip window follow the two switches when they are known.
    TQNWindowExecutionEnvironment* targetEnvironment = GetEnvironment(target);
    // Looks the variable up in the target's own environment; a missing or null window is skipped
    // without a report.
    const auto setChildFlag = [&](const char* Variable, const QString& Property, bool bValue) {
        const auto found =
            targetEnvironment->WindowVariables.find(QNNormalizeWindowReference(QString::fromLatin1(Variable)));
        if (found != targetEnvironment->WindowVariables.end() && found->second)
            SetNativeKnownValue(found->second, Property, TQNWindowPropertyValue::KnownBoolean(bValue));
    };
    // Reads each switch back from the target rather than the argument, so a switch that is not a
    // known Boolean leaves the children alone. For example, EnableScrolling(False) hides hScaleMgr
    // and forces clipWindow's child width, while the absent second argument shows vScaleMgr and
    // stops forcing the child height.
    for (int axis = 0; axis < 2; ++axis) {
        bool bValue = false;
        if (!target->GetProperty(QString::fromLatin1(axisProperties[axis])).TryGetBoolean(bValue))
            continue;
        setChildFlag(axis == 0 ? "hScaleMgr" : "vScaleMgr", QStringLiteral("bIsVisible"), bValue);
        setChildFlag("clipWindow", axis == 0 ? QStringLiteral("bForceChildWidth") : QStringLiteral("bForceChildHeight"),
                     !bValue);
    }
}

void TQNWindowDesignAnalyzer::ApplyTextWindowPosition(const TSetterContext& Context)
{
    // Writes the position of the window held in the target's textwindow variable, not of the
    // target itself; without that variable nothing happens.
    const auto found = GetEnvironment(Context.Target)->WindowVariables.find(QStringLiteral("textwindow"));
    if (found == GetEnvironment(Context.Target)->WindowVariables.end() || !found->second)
        return;
    // The copied context keeps the caller's evaluation scope, statement and call binding and
    // changes only the window written; each coordinate is written only if its argument exists.
    TSetterContext child = Context;
    child.Target = found->second;
    if (Context.HasArgument(0))
        SetNodeProperty(child, QStringLiteral("x"), Context.Argument(0));
    if (Context.HasArgument(1))
        SetNodeProperty(child, QStringLiteral("y"), Context.Argument(1));
}
