#pragma once
// The result of one window analysis: a tree of reconstructed controls, each with its current
// property values, the history of every property with where each assignment was made, the
// conditions under which it is created, its draw commands and its creation trace, plus the
// analysis's diagnostics. Also the three-state value that every stage of the inspector passes
// around. Plain data with a little bookkeeping; user-interface thread only.
//
// Ownership runs strictly downwards: the model owns its nodes and diagnostics; a node owns its
// bindings, draw commands, creation trace and property history (and through the history every
// binding handed to SetProperty); a draw command owns its source binding. Parent, Children,
// Root and the property binding map are borrowed references into what the model owns.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

enum TQNWindowPropertyValueKind : std::uint8_t {
    wpkUnknown,
    wpkKnown,
    wpkSymbolic,
};

enum TQNWindowSourceBindingKind : std::uint8_t {
    wsbkUnknown,
    wsbkClassDeclaration,
    wsbkCreation,
    wsbkPropertyAssignment,
    wsbkMethodCall,
    wsbkDefaultProperty,
};

enum TQNWindowDiagnosticSeverity : std::uint8_t {
    wdsInformation,
    wdsWarning,
    wdsError,
};

enum TQNWindowDrawPhase : std::uint8_t {
    wdpDrawWindow,
    wdpPostDrawWindow,
};

// One value per recorded graphics-context method; the display text of each (see
// QNWindowDrawCommandKindToString) is the method's name, so the order is relied on.
enum TQNWindowDrawCommandKind : std::uint8_t {
    wdckUnknown,
    wdckIntersect,
    wdckEnableSmoothing,
    wdckEnableDrawing,
    wdckEnableMasking,
    wdckEnableTranslucency,
    wdckEnableModulation,
    wdckPushGC,
    wdckPopGC,
    wdckClearZ,
    wdckSetStyle,
    wdckSetFont,
    wdckSetNormalFont,
    wdckSetBoldFont,
    wdckSetFonts,
    wdckEnableTranslucentText,
    wdckSetTextVSpacing,
    wdckEnableSpecialText,
    wdckSetBaselineData,
    wdckSetTextColor,
    wdckSetTextColorRGB,
    wdckSetTileColor,
    wdckSetTileColorRGB,
    wdckSetHorizontalAlignment,
    wdckSetVerticalAlignment,
    wdckSetAlignments,
    wdckEnableWordWrap,
    wdckDrawPattern,
    wdckDrawTexture,
    wdckDrawStretchedTexture,
    wdckDrawIcon,
    wdckDrawBox,
    wdckDrawBorders,
    wdckGetTextExtent,
    wdckGetFontHeight,
    wdckDrawText,
};
inline constexpr int QNWindowDrawCommandKindCount = wdckDrawText + 1;

// "Unknown", "Known", "Symbolic"; "Unknown" for any other value.
QString QNWindowPropertyValueKindToString(TQNWindowPropertyValueKind Kind);
// "Information", "Warning", "Error"; "Information" for any other value.
QString QNWindowDiagnosticSeverityToString(TQNWindowDiagnosticSeverity Severity);
// The method name of the kind ("DrawText"); "Unknown" for wdckUnknown and any other value.
QString QNWindowDrawCommandKindToString(TQNWindowDrawCommandKind Kind);

// The text with every character of code 32 or less removed at both ends: the trim of every
// text rule of the window inspector.
QString QNWindowTrimmedText(QStringView Text);
// The key of a property name: trimmed, then lower-cased (every character, not only ASCII). A
// name that is a key already is shared, not copied.
QString QNNormalizeWindowPropertyName(const QString& Name);
// The key form of a reference text (owner . btnOK gives owner.btnok): trimmed, every blank
// (U+0020) removed, lower-cased. Other whitespace inside the text stays.
QString QNNormalizeWindowReference(QStringView Text);
// The same; a text that is a key already is shared, not copied.
QString QNNormalizeWindowReference(const QString& Text);
// A number as the user reads it: up to 15 significant digits, no trailing zeros, plain
// notation when the magnitude is at least 0.00001 and has at most 15 integer digits,
// scientific (1.5E-7, 1E20) otherwise, with the decimal separator of the user's locale. For
// display only: nothing parses such a text back.
QString QNFormatWindowNumber(double Number);

// The inspector's value: unknown (no value; Text may still carry the source text), known (a
// number, a Boolean or a text such as a literal with its quotes, a resource reference, a
// constant name, "None") or symbolic (an expression kept as text). Only known values take part
// in arithmetic and in the number and Boolean tests of conditions. Copied freely.
struct TQNWindowPropertyValue {
    TQNWindowPropertyValueKind Kind = wpkUnknown;
    QString Text;
    double NumberValue = 0; // meaningful only with bHasNumber
    bool bHasNumber = false;
    bool bBoolValue = false; // meaningful only with bHasBoolean
    bool bHasBoolean = false;

    static TQNWindowPropertyValue Unknown(const QString& AText = QString());
    static TQNWindowPropertyValue KnownText(const QString& AText);
    // An empty text becomes the formatted number.
    static TQNWindowPropertyValue KnownNumber(double ANumber, const QString& AText = QString());
    // An empty text becomes "True" or "False".
    static TQNWindowPropertyValue KnownBoolean(bool AValue, const QString& AText = QString());
    static TQNWindowPropertyValue Symbolic(const QString& AText);

    // Text when not empty (whatever the kind), else the formatted number, else "True" or
    // "False", else empty.
    QString DisplayText() const;
    // Both always copy the field out; true only for a known value that has a number (Boolean).
    bool TryGetNumber(double& ANumber) const;
    bool TryGetBoolean(bool& AValue) const;
};

// Where in the scripts something happened. Line, Column and StartPos are those of the first
// character (1-based), EndPos that of the last (inclusive); all 0 when unknown.
class TQNWindowSourceBinding {
public:
    TQNWindowSourceBindingKind Kind = wsbkUnknown;
    QString SourceFileName;
    std::int32_t Line = 0;
    std::int32_t Column = 0;
    std::int32_t StartPos = 0;
    std::int32_t EndPos = 0;
    QString Description;   // shown to the user, such as "InitWindow()"
    QString ConditionText; // conditions under which the statement runs; empty when unconditional

    std::unique_ptr<TQNWindowSourceBinding> Clone() const;
    void AssignLocation(const QString& ASourceFileName, std::int32_t ALine, std::int32_t AColumn,
                        std::int32_t AStartPos, std::int32_t AEndPos);
};

// One entry of a property's history.
class TQNWindowPropertyAssignment {
public:
    std::int32_t Sequence = 0; // the node's running number, shared by all its properties
    QString PropertyName;      // normalised
    TQNWindowPropertyValue Value;
    std::unique_ptr<TQNWindowSourceBinding> Binding; // may be null
};

// A condition under which a control is created or a draw command runs; bNegated: it applies
// when the expression is false (the else branch of an if).
struct TQNWindowCondition {
    QString ExpressionText;
    bool bNegated = false;
};

class TQNWindowAnalysisDiagnostic {
public:
    TQNWindowDiagnosticSeverity Severity = wdsInformation;
    QString MessageText;
    QString SourceFileName;
    std::int32_t Line = 0; // 0: no location
    std::int32_t Column = 0;

    // "Warning: M (12:5)"; without the location suffix when Line is 0 or less.
    QString DisplayText() const;
};

// One recorded graphics-context call of a control's drawing code.
class TQNWindowDrawCommand {
public:
    TQNWindowDrawPhase Phase = wdpDrawWindow;
    TQNWindowDrawCommandKind Kind = wdckUnknown;
    std::vector<TQNWindowPropertyValue> Arguments;
    QStringList ArgumentExpressions;
    TQNWindowPropertyValue TextureValue; // the texture argument, when the kind has one
    TQNWindowPropertyValue TextValue;    // the text argument, when the kind has one
    QString ResultTarget;                // the reference that receives the call's result
    QStringList OutputTargets;           // the references that receive out arguments
    std::vector<TQNWindowCondition> Conditions;
    std::unique_ptr<TQNWindowSourceBinding> SourceBinding; // may be null
};

using TQNWindowPropertyHistory = std::vector<std::unique_ptr<TQNWindowPropertyAssignment>>;

// One reconstructed control. Every property operation normalises the name first
// (QNNormalizeWindowPropertyName), so names are case-insensitive and surrounding blanks are
// ignored.
class TQNWindowDesignNode {
public:
    TQNWindowDesignNode() = default;
    TQNWindowDesignNode(const TQNWindowDesignNode&) = delete;
    TQNWindowDesignNode& operator=(const TQNWindowDesignNode&) = delete;

    std::uint64_t ID = 0; // unique within the model, from 1
    QString Name;         // "Self" for the analysed window itself
    QString ClassName;
    TQNWindowDesignNode* Parent = nullptr;      // borrowed
    std::vector<TQNWindowDesignNode*> Children; // borrowed; the model owns every node
    // Source locations of the control; the first is its primary location.
    std::vector<std::unique_ptr<TQNWindowSourceBinding>> Bindings;
    std::vector<TQNWindowCondition> Conditions;                      // under which the control is created
    std::vector<std::unique_ptr<TQNWindowDrawCommand>> DrawCommands; // in recording order
    // The script functions running when the control was created, outermost first, then the
    // creating call.
    std::vector<std::unique_ptr<TQNWindowSourceBinding>> CreationTrace;
    std::int32_t CreationOrder = 0; // position in the model's creation order, from 0

    // Records an assignment and takes the binding (which may be null) in every case. A blank
    // name changes nothing.
    void SetProperty(const QString& AName, const TQNWindowPropertyValue& AValue,
                     std::unique_ptr<TQNWindowSourceBinding> ABinding = nullptr);
    // False (with a cleared value) when the property was never set.
    bool TryGetProperty(const QString& AName, TQNWindowPropertyValue& AValue) const;
    // The current value; Unknown with an empty text when never set.
    TQNWindowPropertyValue GetProperty(const QString& AName) const;
    // The binding of the latest assignment; null when never set or when that assignment had
    // none.
    const TQNWindowSourceBinding* GetPropertyBinding(const QString& AName) const;
    // Every assignment of the property, oldest first; null when never set. The node keeps it.
    const TQNWindowPropertyHistory* GetPropertyHistory(const QString& AName) const;
    // Appends (borrowed) every assignment of every property; the order between properties is
    // not defined: sort by Sequence for chronological order.
    void CollectPropertyAssignments(std::vector<const TQNWindowPropertyAssignment*>& Assignments) const;
    int PropertyAssignmentCount() const;
    // Appends the key of every property that has a current value, in no defined order.
    void CollectPropertyNames(QStringList& Names) const;
    // The current value of every property by key, in no defined order.
    const std::unordered_map<QString, TQNWindowPropertyValue>& PropertyValues() const { return mProperties; }
    // The first binding; null when there is none.
    const TQNWindowSourceBinding* PrimaryBinding() const;

private:
    std::unordered_map<QString, TQNWindowPropertyValue> mProperties;
    std::unordered_map<QString, const TQNWindowSourceBinding*> mPropertyBindings; // into the history
    std::unordered_map<QString, TQNWindowPropertyHistory> mPropertyHistory;
    std::int32_t mPropertySequence = 0;
};

// A script text an analysis read: the file as it was asked for, the text's length and its
// QNSourceTextHash.
struct TQNWindowSourceText {
    QString FileName;
    qsizetype Length = 0;
    std::size_t Hash = 0;
};

// One analysis result; the caller of the analysis owns it.
class TQNWindowDesignModel {
public:
    TQNWindowDesignModel() = default;
    TQNWindowDesignModel(const TQNWindowDesignModel&) = delete;
    TQNWindowDesignModel& operator=(const TQNWindowDesignModel&) = delete;

    QString ClassName;
    TQNWindowDesignNode* Root = nullptr;                                   // the first node added without a parent
    std::vector<std::unique_ptr<TQNWindowDesignNode>> Nodes;               // in creation order
    std::vector<std::unique_ptr<TQNWindowAnalysisDiagnostic>> Diagnostics; // in the order added
    // Every script text the analysis read, each file once, in the order first read: what the
    // model shows is what these texts say.
    std::vector<TQNWindowSourceText> SourceTexts;

    // A new node owned by the model, with the next ID (from 1) and creation order (from 0),
    // appended to the parent's children. A parentless node becomes the root only when there
    // is none yet; a later one stays outside the tree. Never null.
    TQNWindowDesignNode* AddNode(const QString& AName, const QString& AClassName, TQNWindowDesignNode* AParent);
    // Linear search; null when no node has the ID (0 never does).
    TQNWindowDesignNode* FindNodeByID(std::uint64_t AID) const;
    TQNWindowAnalysisDiagnostic* AddDiagnostic(TQNWindowDiagnosticSeverity ASeverity, const QString& AMessageText,
                                               const QString& ASourceFileName, std::int32_t ALine,
                                               std::int32_t AColumn);

private:
    std::uint64_t mNextNodeID = 1;
    std::int32_t mCreationCounter = 0;
};
