// What the engine's native window classes hold without any script: the start values of every
// window and of each native class, the markers of well-known script classes, and the child
// controls that scroll-area and computer windows build for themselves. All of it is fixed
// tables.
#include "QNWindowDesignAnalyzer.h"

#include "QNWindowReferenceText.h"

#include <QLocale>
#include <QSet>

#include <cstdint>
#include <span>
#include <vector>

namespace {

// Turns fixed tables of native window start values into property writes on design nodes, and
// builds the child windows that scroll-area and computer windows make for themselves. Each table
// row is a TNativeDefault built by Num, Flag, Text, Colour or ChildID. PreparedNativeTables turns
// the rows into normalized property keys and TQNWindowPropertyValue values once, and builds them
// again when the locale's decimal point changes. ApplyNativeWindowDefaults writes the common
// window row first, then the row of each native class found in the chain in table order, then the
// script-class markers. The two child builders make children through AddNativeChild, record
// references on the owner with SetNativeReference, and apply child settings with
// SetNativeKnownValue; a bNativeChildrenCreated property on the owner stops a second run.
enum class TNativeValueKind : std::uint8_t { Number, Boolean, Text, Colour, NodeID };

// One property and its value. A colour keeps its components; a node ID keeps the index of the
// native child whose ID it is.
struct TNativeDefault {
    // The engine's spelling of the property name; it is normalized only when the row is prepared
    // or set.
    const char* Property;
    // Selects which of the remaining fields carries the value; the others stay zero or empty.
    TNativeValueKind Kind;
    // Carries numbers, booleans as 1.0 or 0.0, and for NodeID the child index; for example,
    // ChildID("layoutScaleID", scHScale) stores 4.0.
    double Number;
    // Read only for Text; every helper puts "" here otherwise, so fromLatin1 is never handed a
    // null pointer from these tables.
    const char* Text;
    // Red, Green and Blue are read only for Colour rows, through ColourText.
    int Red;
    int Green;
    int Blue;
};

// Each helper fills only the fields its kind reads, so a table row stays a single constexpr call.
constexpr TNativeDefault Num(const char* Property, double Value)
{
    return {Property, TNativeValueKind::Number, Value, "", 0, 0, 0};
}
constexpr TNativeDefault Flag(const char* Property, bool bValue)
{
    // NativeValue turns any non-zero Number back into true.
    return {Property, TNativeValueKind::Boolean, bValue ? 1.0 : 0.0, "", 0, 0, 0};
}
constexpr TNativeDefault Text(const char* Property, const char* Value)
{
    return {Property, TNativeValueKind::Text, 0, Value, 0, 0, 0};
}
constexpr TNativeDefault Colour(const char* Property, int Red, int Green, int Blue)
{
    return {Property, TNativeValueKind::Colour, 0, "", Red, Green, Blue};
}
// The index points into the child table of the same creation, such as kScrollAreaChildren. It
// becomes a node ID only in ChildSettingValue, after that child exists.
constexpr TNativeDefault ChildID(const char* Property, int ChildIndex)
{
    return {Property, TNativeValueKind::NodeID, static_cast<double>(ChildIndex), "", 0, 0, 0};
}

// The engine's colour literal form.
QString ColourText(int Red, int Green, int Blue)
{
    // Alpha is always 255. For example, ColourText(0, 255, 0) gives "(R=0,G=255,B=0,A=255)".
    return QStringLiteral("(R=%1,G=%2,B=%3,A=255)").arg(Red).arg(Green).arg(Blue);
}

TQNWindowPropertyValue NativeValue(const TNativeDefault& Default)
{
    // A NodeID row would fall through to the default branch and yield its empty Text. Node IDs
    // must therefore go through ChildSettingValue, which resolves them before it calls this.
    switch (Default.Kind) {
    case TNativeValueKind::Number:
        return TQNWindowPropertyValue::KnownNumber(Default.Number);
    case TNativeValueKind::Boolean:
        return TQNWindowPropertyValue::KnownBoolean(Default.Number != 0);
    case TNativeValueKind::Colour:
        // A colour is stored as text in the engine literal, not as a number.
        return TQNWindowPropertyValue::KnownText(ColourText(Default.Red, Default.Green, Default.Blue));
    default:
        return TQNWindowPropertyValue::KnownText(QString::fromLatin1(Default.Text));
    }
}

// Every window, in this order.
constexpr TNativeDefault kWindowDefaults[] = {
    Num("x", 0),
    Num("y", 0),
    Num("width", 10),
    Num("height", 10),
    Num("hardcodedWidth", -1),
    Num("hardcodedHeight", -1),
    Text("winHAlign", "HALIGN_Left"),
    Text("winVAlign", "VALIGN_Top"),
    Num("hMargin0", 0),
    Num("hMargin1", 0),
    Num("vMargin0", 0),
    Num("vMargin1", 0),
    Flag("bIsVisible", false),
    Flag("bIsSensitive", true),
    Flag("bIsSelectable", false),
    Flag("bDrawRawBackground", true),
    Flag("bStretchBackground", false),
    Flag("bSmoothBackground", false),
    Text("backgroundStyle", "DSTY_Normal"),
    Text("background", ""),
    Text("normalFont", ""),
    Text("boldFont", ""),
    Num("textVSpacing", 1),
    Flag("bSpecialText", true),
    Flag("bTextTranslucent", false),
    Num("baselineOffset", 2),
    Num("underlineHeight", 1),
    Colour("textColor", 0, 255, 0),
    Colour("tileColor", 255, 255, 255),
    Flag("bNativeWindow", true),
};

// Written after kWindowDefaults. For a chain that holds both TextWindow and LargeTextWindow, the
// later large-text row sets bTextIsAccelerator back to false.
constexpr TNativeDefault kTextWindowDefaults[] = {
    Flag("bNativeTextWindow", true),
    Flag("bNativeTextRenderer", true),
    Text("hAlign", "HALIGN_Center"),
    Text("vAlign", "VALIGN_Center"),
    Flag("bWordWrap", true),
    Num("hMargin", 3),
    Num("vMargin", 3),
    Num("minLines", -1),
    Num("maxLines", -1),
    Num("minWidth", 0),
    Text("text", ""),
    Flag("bTextIsAccelerator", true),
};

constexpr TNativeDefault kLargeTextWindowDefaults[] = {
    Flag("bNativeLargeTextWindow", true),
    Num("vSpace", 1),
    Num("lineHeight", 0),
    Flag("bTextIsAccelerator", false),
};

// Its bDrawRawBackground false replaces the true written by kWindowDefaults.
constexpr TNativeDefault kTextLogWindowDefaults[] = {
    Flag("bNativeTextLogWindow", true),
    Flag("bDrawRawBackground", false),
    Flag("bAutoVertSize", false),
    Flag("bPaused", false),
    Num("textTimeout", 5),
};

// Comes after the TextWindow row, so a chain with both ends with hAlign HALIGN_Left, vAlign
// VALIGN_Top and zero margins. bSpecialText false also replaces the window default of true.
constexpr TNativeDefault kEditWindowDefaults[] = {
    Flag("bNativeEditWindow", true),
    Flag("bEditable", true),
    Flag("bSingleLine", false),
    Flag("bUppercaseOnly", false),
    Num("insertPos", 0),
    Num("selectStart", -1),
    Num("selectEnd", -1),
    Num("maxSize", 200000),
    Text("insertTexture", "Texture'Extension.Solid'"),
    Text("selectTexture", "Texture'Extension.Solid'"),
    Colour("insertColor", 255, 255, 255),
    Colour("selectColor", 192, 192, 192),
    Colour("inverseColor", 0, 0, 0),
    Num("insertWidth", 2),
    Num("insertHeight", 0),
    Flag("bInsertShowing", true),
    Text("hAlign", "HALIGN_Left"),
    Text("vAlign", "VALIGN_Top"),
    Num("hMargin", 0),
    Num("vMargin", 0),
    Flag("bSpecialText", false),
    Flag("bIsSelectable", true),
};

// Applied only when TabGroupWindow is in the chain, like every class row.
constexpr TNativeDefault kTabGroupWindowDefaults[] = {
    Flag("bNativeTabGroupWindow", true),
    Flag("bSizeParentToChildren", true),
    Flag("bSizeChildrenToParent", false),
    Flag("bWrapFocus", true),
};

// The button colours follow these (see ApplyNativeWindowDefaults).
constexpr TNativeDefault kButtonWindowDefaults[] = {
    Flag("bNativeButtonWindow", true),
    Flag("bIsSelectable", true),
    Flag("bButtonPressed", false),
    Flag("bAutoRepeat", false),
    Flag("bEnableRightMouseClick", false),
    Num("activateDelay", 0.3),
    Num("initialDelay", 0.5),
    Num("repeatRate", 0.1),
};

// Empty texture names are written as empty text values.
constexpr TNativeDefault kCheckboxWindowDefaults[] = {
    Flag("bNativeCheckboxWindow", true),
    Text("toggleOff", ""),
    Text("toggleOn", ""),
    Num("textureWidth", 0),
    Num("textureHeight", 0),
    Num("checkboxSpacing", 3),
    Flag("bRightSide", false),
    Text("checkboxStyle", "DSTY_Masked"),
    Colour("checkboxColor", 255, 255, 255),
};

// For a chain that also holds TextWindow, these margins of 4 replace that row's 3.
constexpr TNativeDefault kTileWindowDefaults[] = {
    Flag("bNativeTileWindow", true),
    Num("hMargin", 4),
    Num("vMargin", 4),
    Num("minorSpacing", 1),
    Num("majorSpacing", 1),
    Text("orientation", "ORIENT_Horizontal"),
    Text("hDirection", "HDIR_LeftToRight"),
    Text("vDirection", "VDIR_TopToBottom"),
    Text("hChildAlign", "HALIGN_Full"),
    Text("vChildAlign", "VALIGN_Full"),
    Flag("bWrap", true),
    Flag("bFillParent", true),
    Flag("bEqualWidth", false),
    Flag("bEqualHeight", true),
};

// Ten rows in all, packed three to a line.
constexpr TNativeDefault kBorderWindowDefaults[] = {
    Flag("bNativeBorderWindow", true), Text("borderStyle", "DSTY_None"), Flag("bSmoothBorder", true),
    Flag("bStretchBorder", false),     Flag("bResizeable", false),       Flag("bMarginsFromBorder", true),
    Num("childLeftMargin", 0),         Num("childRightMargin", 0),       Num("childTopMargin", 0),
    Num("childBottomMargin", 0),
};

// The -1 values are written as they stand; nothing in this file reads them back.
constexpr TNativeDefault kClipWindowDefaults[] = {
    Flag("bNativeClipWindow", true),
    Num("childH", -1),
    Num("childV", -1),
    Num("prefHUnits", -1),
    Num("prefVUnits", -1),
    Flag("bForceChildWidth", false),
    Flag("bForceChildHeight", false),
    Flag("bSnapToUnits", true),
    Flag("bFillWindow", true),
};

// The scroll area later gives its own scales numPositions 1 in place of the 10 set here.
constexpr TNativeDefault kScaleWindowDefaults[] = {
    Flag("bNativeScaleWindow", true),
    Text("orientation", "ORIENT_Horizontal"),
    Flag("bRepeatScaleTexture", false),
    Flag("bRepeatThumbTexture", false),
    Flag("bDrawEndTicks", true),
    Flag("bStretchScale", false),
    Flag("bSpanThumb", false),
    Text("borderPattern", ""),
    Num("scaleBorderSize", 0),
    Num("thumbBorderSize", 0),
    Text("scaleStyle", "DSTY_Masked"),
    Text("thumbStyle", "DSTY_Masked"),
    Text("tickStyle", "DSTY_Masked"),
    Colour("scaleColor", 255, 255, 255),
    Colour("thumbColor", 255, 255, 255),
    Colour("tickColor", 255, 255, 255),
    Colour("scaleBorderColor", 255, 255, 255),
    Colour("thumbBorderColor", 255, 255, 255),
    Num("scaleWidth", 0),
    Num("scaleHeight", 0),
    Num("thumbWidth", 0),
    Num("thumbHeight", 0),
    Num("tickWidth", 0),
    Num("tickHeight", 0),
    Num("preCapWidth", 0),
    Num("preCapHeight", 0),
    Num("postCapWidth", 0),
    Num("postCapHeight", 0),
    Num("startOffset", 0),
    Num("endOffset", 0),
    Num("marginWidth", 0),
    Num("marginHeight", 0),
    Num("numPositions", 10),
    Num("currentPos", 0),
    Num("spanRange", 1),
    Num("thumbStep", 1),
    Num("fromValue", 0),
    Num("toValue", 1),
    Text("valueFmt", "%1.2f"),
};

// bStretchScaleField false here is set to true by kScrollAreaSettings for both scroll-area
// managers.
constexpr TNativeDefault kScaleManagerWindowDefaults[] = {
    Flag("bNativeScaleManagerWindow", true),
    Text("orientation", "ORIENT_Horizontal"),
    Flag("bStretchScaleField", false),
    Flag("bStretchValueField", true),
    Num("marginWidth", 0),
    Num("marginHeight", 0),
    Num("spacing", 0),
    Text("childHAlign", "HALIGN_Full"),
    Text("childVAlign", "VALIGN_Full"),
};

// This only marks the class. Its children come from CreateNativeScrollAreaChildren.
constexpr TNativeDefault kScrollAreaWindowDefaults[] = {
    Flag("bNativeScrollAreaWindow", true),
    Num("marginWidth", 3),
    Num("marginHeight", 3),
    Num("scrollbarDistance", 3),
    Flag("bHideScrollbars", true),
    Flag("bHLastShow", false),
    Flag("bVLastShow", false),
    Flag("bIsSelectable", false),
};

// Colours become engine colour text through ColourText.
constexpr TNativeDefault kListWindowDefaults[] = {
    Flag("bNativeListWindow", true),
    Flag("bIsSelectable", true),
    Flag("bAutoSort", false),
    Flag("bAutoExpandColumns", true),
    Flag("bMultiSelect", false),
    Num("colMargin", 3),
    Num("rowMargin", 1),
    Num("focusThickness", 1),
    Colour("inverseColor", 0, 0, 0),
    Colour("highlightColor", 255, 255, 255),
    Colour("focusColor", 128, 128, 0),
};

// This only marks the class. Its children come from CreateNativeComputerChildren.
constexpr TNativeDefault kComputerWindowDefaults[] = {
    Flag("bNativeComputerWindow", true),
    Flag("bIsSelectable", true),
};

// fov is a plain number, 90.
constexpr TNativeDefault kViewportWindowDefaults[] = {
    Flag("bNativeViewportWindow", true), Flag("bDrawRawBackground", false),
    Flag("bEnableViewport", true),       Flag("bClearZ", true),
    Flag("bShowActor", false),           Flag("bShowWeapons", false),
    Flag("bUseViewRotation", true),      Flag("bUseEyeHeight", true),
    Flag("bWatchEyeHeight", true),       Num("fov", 90),
    Colour("defaultColor", 0, 0, 0),
};

// Pairs a native class name with its row. The span refers to a namespace-scope constexpr array, so
// it stays valid for the whole program.
struct TNativeClassRow {
    // Compared in lower case with the short names taken from the class chain.
    const char* ClassName;
    std::span<const TNativeDefault> Defaults;
};

// Tested in this order; several may apply to one chain, later rows winning.
constexpr TNativeClassRow kNativeClassRows[] = {
    {"TextWindow", kTextWindowDefaults},
    {"LargeTextWindow", kLargeTextWindowDefaults},
    {"TextLogWindow", kTextLogWindowDefaults},
    {"EditWindow", kEditWindowDefaults},
    {"TabGroupWindow", kTabGroupWindowDefaults},
    {"ButtonWindow", kButtonWindowDefaults},
    {"CheckboxWindow", kCheckboxWindowDefaults},
    {"TileWindow", kTileWindowDefaults},
    {"BorderWindow", kBorderWindowDefaults},
    {"ClipWindow", kClipWindowDefaults},
    {"ScaleWindow", kScaleWindowDefaults},
    {"ScaleManagerWindow", kScaleManagerWindowDefaults},
    {"ScrollAreaWindow", kScrollAreaWindowDefaults},
    {"ListWindow", kListWindowDefaults},
    {"ComputerWindow", kComputerWindowDefaults},
    {"ViewportWindow", kViewportWindowDefaults},
};

// The states of a button, each with a background and a text colour.
constexpr const char* kButtonStateSuffixes[] = {
    "Normal", "Pressed", "NormalFocus", "PressedFocus", "NormalInsensitive", "PressedInsensitive",
};

// Script classes whose presence in a chain is marked as bScript<Class>.
constexpr const char* kMarkedScriptClasses[] = {
    "AlignWindow",
    "MenuUIWindow",
    "MenuUITitleWindow",
    "MenuUIBorderButtonWindow",
    "MenuUIActionButtonBarWindow",
    "PersonaButtonBarWindow",
    "PersonaInfoWindow",
    "PersonaItemDetailWindow",
    "CreditsScrollWindow",
    "HUDInformationDisplay",
    "HUDReceivedDisplay",
    "HUDMissionStartTextDisplay",
    "HUDConWindowFirst",
    "AugmentationDisplayWindow",
};

// A child window the native code builds, described by name, class, parent and starting visibility.
struct TNativeChild {
    const char* Name;
    const char* ClassName;
    // Parents must come earlier in the table, because the builder reads children[Parent] while it
    // is still filling the array.
    int Parent; // index of an earlier child; -1 for the window that gets the children
    // Written after the child's own initialization, so it replaces whatever bIsVisible that
    // initialization produced.
    bool bVisible;
};

// A value set on one child once the whole set exists. Child indexes into the matching child table.
struct TNativeChildSetting {
    int Child;
    TNativeDefault Setting;
};

// The enumerator values double as indexes into kScrollAreaChildren and kScrollAreaSettings, so
// their order must match kScrollAreaChildren row by row.
enum TScrollAreaChild {
    scHScaleMgr,
    scVScaleMgr,
    scClipWindow,
    scLeftButton,
    scHScale,
    scRightButton,
    scUpButton,
    scVScale,
    scDownButton,
};

// Both managers start hidden. kScrollAreaSettings later leaves hScaleMgr hidden and makes
// vScaleMgr visible.
constexpr TNativeChild kScrollAreaChildren[] = {
    {"hScaleMgr", "ScaleManagerWindow", -1, false},
    {"vScaleMgr", "ScaleManagerWindow", -1, false},
    {"clipWindow", "ClipWindow", -1, true},
    {"leftButton", "ButtonWindow", scHScaleMgr, true},
    {"hScale", "ScaleWindow", scHScaleMgr, true},
    {"rightButton", "ButtonWindow", scHScaleMgr, true},
    {"upButton", "ButtonWindow", scVScaleMgr, true},
    {"vScale", "ScaleWindow", scVScaleMgr, true},
    {"downButton", "ButtonWindow", scVScaleMgr, true},
};

// The order in which the scroll area records its references to the children.
constexpr TScrollAreaChild kScrollAreaReferenceOrder[] = {
    scHScaleMgr, scVScaleMgr, scClipWindow, scLeftButton, scRightButton, scUpButton, scDownButton, scHScale, scVScale,
};

// What the scroll area sets on its children once they exist, in order.
constexpr TNativeChildSetting kScrollAreaSettings[] = {
    {scHScaleMgr, Text("orientation", "ORIENT_Horizontal")},
    {scHScaleMgr, ChildID("layoutDecButtonID", scLeftButton)},
    {scHScaleMgr, ChildID("layoutScaleID", scHScale)},
    {scHScaleMgr, ChildID("layoutIncButtonID", scRightButton)},
    {scHScaleMgr, Flag("bStretchScaleField", true)},
    {scVScaleMgr, Text("orientation", "ORIENT_Vertical")},
    {scVScaleMgr, ChildID("layoutDecButtonID", scUpButton)},
    {scVScaleMgr, ChildID("layoutScaleID", scVScale)},
    {scVScaleMgr, ChildID("layoutIncButtonID", scDownButton)},
    {scVScaleMgr, Flag("bStretchScaleField", true)},
    {scHScale, Text("orientation", "ORIENT_Horizontal")},
    {scHScale, Flag("bIsSelectable", false)},
    {scHScale, Num("numPositions", 1)},
    {scHScale, Num("spanRange", 1)},
    {scHScale, Flag("bSpanThumb", true)},
    {scHScale, Flag("bRepeatThumbTexture", true)},
    {scHScale, Flag("bStretchScale", true)},
    {scHScale, Flag("bRepeatScaleTexture", true)},
    {scVScale, Text("orientation", "ORIENT_Vertical")},
    {scVScale, Flag("bIsSelectable", false)},
    {scVScale, Num("numPositions", 1)},
    {scVScale, Num("spanRange", 1)},
    {scVScale, Flag("bSpanThumb", true)},
    {scVScale, Flag("bRepeatThumbTexture", true)},
    {scVScale, Flag("bStretchScale", true)},
    {scVScale, Flag("bRepeatScaleTexture", true)},
    {scLeftButton, Flag("bIsSelectable", false)},
    {scRightButton, Flag("bIsSelectable", false)},
    {scUpButton, Flag("bIsSelectable", false)},
    {scDownButton, Flag("bIsSelectable", false)},
    {scHScaleMgr, Flag("bIsVisible", false)},
    {scVScaleMgr, Flag("bIsVisible", true)},
    {scClipWindow, Flag("bForceChildWidth", true)},
    {scClipWindow, Flag("bForceChildHeight", false)},
};

// Index 0 is textWindow and index 1 is inputWindow. kComputerSettings uses these numbers directly.
constexpr TNativeChild kComputerChildren[] = {
    {"textWindow", "Window", -1, true},
    {"inputWindow", "EditWindow", -1, false},
};

// No row here uses ChildID, so values never depend on inputWindow before it exists.
constexpr TNativeChildSetting kComputerSettings[] = {
    {0, Text("winHAlign", "HALIGN_Full")},
    {0, Text("winVAlign", "VALIGN_Full")},
    {0, Num("hMargin0", 0)},
    {0, Num("hMargin1", 0)},
    {0, Num("vMargin0", 0)},
    {0, Num("vMargin1", 0)},
    {1, Num("hMargin", 0)},
    {1, Num("vMargin", 0)},
};

} // namespace

namespace {

// A table row with its key and value already built, ready to write straight to a node.
struct TPreparedDefault {
    QString Property; // a property key already
    TQNWindowPropertyValue Value;
};
using TPreparedDefaults = std::vector<TPreparedDefault>;

// The tables as keys and values, made once: every window of every analysis gets them. A
// number's text follows the user's decimal separator, so a change of it makes them again.
struct TPreparedNativeTables {
    // The separator in force when the tables were built; each call compares it with the current
    // locale.
    QString DecimalPoint;
    TPreparedDefaults WindowDefaults;
    // Kept in kNativeClassRows order, because later rows must win.
    std::vector<std::pair<QString, TPreparedDefaults>> ClassRows; // class name, row
    // Twelve entries: a background colour and a text colour for each of the six button states.
    TPreparedDefaults ButtonColours;
    // Holds the raw class name for matching and the bScript<Class> key set to true.
    std::vector<std::pair<QString, TPreparedDefault>> ScriptMarkers; // class name, marker
};

// Keeps the table's order, so a repeated property in one row ends with its last value.
TPreparedDefaults Prepare(std::span<const TNativeDefault> Defaults)
{
    TPreparedDefaults prepared;
    for (const TNativeDefault& defaultValue : Defaults)
        prepared.push_back(
            {QNNormalizeWindowPropertyName(QString::fromLatin1(defaultValue.Property)), NativeValue(defaultValue)});
    return prepared;
}

// A function-local static shared by every caller; it is built on first use and again after a
// decimal point change.
const TPreparedNativeTables& PreparedNativeTables()
{
    static TPreparedNativeTables tables;
    const QString decimalPoint = QLocale().decimalPoint();
    // kWindowDefaults is never empty, so an empty WindowDefaults means the tables have not been
    // built yet.
    if (!tables.WindowDefaults.empty() && tables.DecimalPoint == decimalPoint)
        return tables;
    // Starting from a fresh value keeps a rebuild from appending class rows, colours and markers a
    // second time.
    tables = TPreparedNativeTables();
    tables.DecimalPoint = decimalPoint;
    tables.WindowDefaults = Prepare(kWindowDefaults);
    for (const TNativeClassRow& row : kNativeClassRows)
        tables.ClassRows.emplace_back(QString::fromLatin1(row.ClassName), Prepare(row.Defaults));
    // For example, "Normal" gives buttonColorNormal white and buttonTextColorNormal green.
    for (const char* suffix : kButtonStateSuffixes) {
        tables.ButtonColours.push_back(
            {QNNormalizeWindowPropertyName(QStringLiteral("buttonColor") + QLatin1StringView(suffix)),
             TQNWindowPropertyValue::KnownText(ColourText(255, 255, 255))});
        tables.ButtonColours.push_back(
            {QNNormalizeWindowPropertyName(QStringLiteral("buttonTextColor") + QLatin1StringView(suffix)),
             TQNWindowPropertyValue::KnownText(ColourText(0, 255, 0))});
    }
    // For example, AlignWindow gives the key bScriptAlignWindow with the value true.
    for (const char* scriptClass : kMarkedScriptClasses)
        tables.ScriptMarkers.push_back(
            {QString::fromLatin1(scriptClass),
             {QNNormalizeWindowPropertyName(QStringLiteral("bScript") + QLatin1StringView(scriptClass)),
              TQNWindowPropertyValue::KnownBoolean(true)}});
    return tables;
}

} // namespace

// Writes every native start value that fits this chain onto Node. A null Node writes nothing.
void TQNWindowDesignAnalyzer::ApplyNativeWindowDefaults(TQNWindowDesignNode* Node, const QStringList& ClassChain)
{
    if (!Node)
        return;
    const TPreparedNativeTables& tables = PreparedNativeTables();
    // Extension.TextWindow and textwindow both name TextWindow.
    QSet<QString> chain;
    // Duplicate entries collapse in the set, so a class listed twice is still applied once.
    for (const QString& entry : ClassChain)
        chain.insert(QNShortObjectName(entry).toLower());
    // Both sides are lowered, so the table's mixed-case names match the lowered chain entries.
    const auto chainContains = [&chain](const QString& ClassName) { return chain.contains(ClassName.toLower()); };
    // Writes only to the node itself, without the environment update that SetNativeKnownValue
    // makes.
    const auto write = [Node](const TPreparedDefaults& Defaults) {
        for (const TPreparedDefault& defaultValue : Defaults)
            Node->SetProperty(defaultValue.Property, defaultValue.Value);
    };
    // The common row goes first so class rows can replace it. For example, a TextLogWindow ends
    // with bDrawRawBackground false.
    write(tables.WindowDefaults);
    // Follows kNativeClassRows order. With both TextWindow and EditWindow in the chain, hMargin
    // ends at 0, not 3.
    for (const auto& [className, row] : tables.ClassRows) {
        if (!chainContains(className))
            continue;
        write(row);
        if (className == QLatin1StringView("ButtonWindow"))
            write(tables.ButtonColours);
    }
    // Markers are written last. They use bScript keys that no native table row in this file sets.
    for (const auto& [className, marker] : tables.ScriptMarkers) {
        if (chainContains(className))
            Node->SetProperty(marker.Property, marker.Value);
    }
}

// Adds a native child under Parent and runs the same class-default and initialization analysis a
// scripted child gets. It then registers the child by name in Parent's environment.
TQNWindowDesignNode* TQNWindowDesignAnalyzer::AddNativeChild(const QString& Name, const QString& ClassName,
                                                             TQNWindowDesignNode* Parent, bool bVisible)
{
    TQNWindowDesignNode* child = mModel->AddNode(Name, ClassName, Parent);
    // The clone goes into CreationTrace before the original is moved into Bindings, since creation
    // is empty after the move.
    auto creation = std::make_unique<TQNWindowSourceBinding>();
    creation->Kind = wsbkCreation;
    creation->Description = QStringLiteral("Native Extension child ") + Name + QStringLiteral(": ") + ClassName;
    child->CreationTrace.push_back(creation->Clone());
    child->Bindings.push_back(std::move(creation));
    AddClassDeclarationBinding(child, ClassName);
    // The child's own initialisation nests like a NewChild() child's.
    ++mChildNestingDepth;
    ApplyClassDefaults(child, ClassName);
    AnalyzeNodeInitialization(child, ClassName);
    --mChildNestingDepth;
    // Set last so the table's visibility wins over any value from class defaults or
    // initialization.
    SetNativeKnownValue(child, QStringLiteral("bIsVisible"), TQNWindowPropertyValue::KnownBoolean(bVisible));
    // A child without a parent is not registered in any environment.
    if (Parent)
        GetEnvironment(Parent)->WindowVariables.insert_or_assign(QNNormalizeWindowReference(Name), child);
    return child;
}

// Sets the value on the node and on the node's environment, so later analysis sees it through
// both. A null Target does nothing.
void TQNWindowDesignAnalyzer::SetNativeKnownValue(TQNWindowDesignNode* Target, const QString& PropertyName,
                                                  const TQNWindowPropertyValue& Value)
{
    if (!Target)
        return;
    Target->SetProperty(PropertyName, Value);
    UpdateNodeEnvironmentValue(Target, PropertyName, Value);
}

// Writes two properties, for example clipWindowID with the child's numeric ID and clipWindow with
// its Name. It does nothing if either node is null.
void TQNWindowDesignAnalyzer::SetNativeReference(TQNWindowDesignNode* Target, const QString& Name,
                                                 TQNWindowDesignNode* Referenced)
{
    if (!Target || !Referenced)
        return;
    SetNativeKnownValue(Target, Name + QStringLiteral("ID"),
                        TQNWindowPropertyValue::KnownNumber(static_cast<double>(Referenced->ID)));
    SetNativeKnownValue(Target, Name, TQNWindowPropertyValue::KnownText(Referenced->Name));
}

namespace {

// The value of a child setting: a node ID names one of the children just made.
TQNWindowPropertyValue ChildSettingValue(const TNativeDefault& Setting, std::span<TQNWindowDesignNode* const> Children)
{
    // Every kind other than NodeID converts exactly as a prepared table row would.
    if (Setting.Kind != TNativeValueKind::NodeID)
        return NativeValue(Setting);
    // Setting.Number holds the child index, so that child must already be in Children; scroll-area
    // settings run only after all nine exist.
    const TQNWindowDesignNode* referenced = Children[static_cast<std::size_t>(Setting.Number)];
    return TQNWindowPropertyValue::KnownNumber(static_cast<double>(referenced->ID));
}

} // namespace

void TQNWindowDesignAnalyzer::CreateNativeScrollAreaChildren(TQNWindowDesignNode* Node)
{
    // An environment is required because each child is registered in the scroll area's
    // environment.
    if (!Node || !mModel || !GetEnvironment(Node))
        return;
    TQNWindowPropertyValue existing;
    // Only the presence of the marker is checked, not its value, so a second call returns here.
    if (Node->TryGetProperty(QStringLiteral("bNativeChildrenCreated"), existing))
        return;
    // The marker is set before any child is made, so any call reached while the children are built
    // also returns early.
    Node->SetProperty(QStringLiteral("bNativeChildrenCreated"), TQNWindowPropertyValue::KnownBoolean(true));

    // Zero-initialised, so an entry that has not been made yet reads as null.
    TQNWindowDesignNode* children[std::size(kScrollAreaChildren)] = {};
    for (std::size_t i = 0; i < std::size(kScrollAreaChildren); ++i) {
        const TNativeChild& child = kScrollAreaChildren[i];
        // For example, leftButton has Parent 0, so it hangs under the hScaleMgr node made on the
        // first pass.
        TQNWindowDesignNode* parent = child.Parent < 0 ? Node : children[child.Parent];
        children[i] =
            AddNativeChild(QLatin1StringView(child.Name), QLatin1StringView(child.ClassName), parent, child.bVisible);
        // Every child is also reachable from the scroll area itself.
        GetEnvironment(Node)->WindowVariables.insert_or_assign(
            QNNormalizeWindowReference(QString::fromLatin1(child.Name)), children[i]);
    }
    // References are recorded with the buttons before the scales, which is not the order in which
    // the children were created.
    for (const TScrollAreaChild index : kScrollAreaReferenceOrder)
        SetNativeReference(Node, QLatin1StringView(kScrollAreaChildren[index].Name), children[index]);
    // Applied in table order after the references. For example, vScaleMgr was created hidden and
    // ends visible here.
    for (const TNativeChildSetting& setting : kScrollAreaSettings)
        SetNativeKnownValue(children[setting.Child], QLatin1StringView(setting.Setting.Property),
                            ChildSettingValue(setting.Setting, children));
}

// Unlike the scroll-area builder, this does not require an environment. Settings are applied to
// each child as soon as it is made, and references are recorded only after both children exist.
void TQNWindowDesignAnalyzer::CreateNativeComputerChildren(TQNWindowDesignNode* Node)
{
    if (!Node || !mModel)
        return;
    TQNWindowPropertyValue existing;
    if (Node->TryGetProperty(QStringLiteral("bNativeChildrenCreated"), existing))
        return;
    Node->SetProperty(QStringLiteral("bNativeChildrenCreated"), TQNWindowPropertyValue::KnownBoolean(true));

    TQNWindowDesignNode* children[std::size(kComputerChildren)] = {};
    for (std::size_t i = 0; i < std::size(kComputerChildren); ++i) {
        const TNativeChild& child = kComputerChildren[i];
        children[i] =
            AddNativeChild(QLatin1StringView(child.Name), QLatin1StringView(child.ClassName), Node, child.bVisible);
        // The whole settings table is scanned for each child. For example, i == 0 applies the six
        // textWindow rows.
        for (const TNativeChildSetting& setting : kComputerSettings) {
            if (setting.Child == static_cast<int>(i))
                SetNativeKnownValue(children[i], QLatin1StringView(setting.Setting.Property),
                                    ChildSettingValue(setting.Setting, children));
        }
        // Pushes the child's node properties, settings included, into its environment once they
        // are all set.
        SynchronizeNodePropertiesToEnvironment(children[i]);
    }
    // Both references, textWindow and inputWindow, are written in kComputerChildren order.
    for (std::size_t i = 0; i < std::size(kComputerChildren); ++i)
        SetNativeReference(Node, QLatin1StringView(kComputerChildren[i].Name), children[i]);
}
