#pragma once
// Colour literals in script code: the Deus Ex text colour code "|cRRGGBB", the Deus Ex palette
// code "|pN" and UnrealScript colour structures "(R=..,G=..,B=..,A=..)" with or without the word
// Color in front. TryFindCodeColorAt finds the literal at a position; the per-editor add-on
// TQNEditorColorInteraction lets the user Ctrl+click one, pick a new colour in the colour
// dialog (once the mouse button is up) and have the literal rewritten as one undo step.
//
// The editor is borrowed; if it goes first the add-on forgets it. Nothing is reported to the
// user: a position without a literal, a cancelled dialog or a literal that changed meanwhile
// leave the text alone. UI thread only.

#include "QNCodeEditor.h"
#include "QNColor.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class TQNButtonReleaseTimer;

enum TQNCodeColorKind : std::uint8_t {
    qncckDeusExRgb,
    qncckDeusExPalette,
    qncckUnrealStruct,
};

enum TQNUnrealColorComponent : unsigned {
    qncccRed = 1,
    qncccGreen = 2,
    qncccBlue = 4,
    qncccAlpha = 8,
};
using TQNUnrealColorComponents = unsigned; // a set of TQNUnrealColorComponent flags

// One literal found on one line. Columns are 1-based characters of the line; ends inclusive.
// An empty match has every field zero or empty.
struct TQNCodeColorMatch {
    TQNCodeColorKind Kind = qncckDeusExRgb;
    int Line = 0;
    int StartColumn = 0;
    int EndColumn = 0;
    // The part a click must hit: the whole Deus Ex code, or the clicked number of a structure.
    int ActivationStartColumn = 0;
    int ActivationEndColumn = 0;
    TColor Color = clBlack; // red, green, blue; no alpha
    std::uint8_t UnrealAlpha = 0;
    TQNUnrealColorComponents UnrealComponents = 0; // the components the structure writes
    bool bUnrealHasColorPrefix = false;
    QString OriginalText;

    friend bool operator==(const TQNCodeColorMatch&, const TQNCodeColorMatch&) = default;
};

// The Deus Ex palette: index 0 to 7 (black, white, red, green, yellow, blue, magenta, cyan).
bool TryGetDeusExPaletteColor(int Index, TColor& Color);
// The first palette entry equal to the colour (resolved to RGB).
bool TryFindDeusExPaletteIndex(TColor Color, int& Index);

// The literal of LineText at Column (clamped into the line), tried as a colour code, then a
// palette code, then a structure; the match's Line is set to Line. False (empty match) when
// there is none.
bool TryFindCodeColorInLine(const QString& LineText, int Line, int Column, TQNCodeColorMatch& AColorMatch);
// The same on an editor's line at a buffer position; false without an editor or for a line
// outside the text.
bool TryFindCodeColorAt(const TQNCodeEditor* AEditor, const TQNBufferCoord& APosition, TQNCodeColorMatch& AColorMatch);

// A structure written anew: R, G, B, A in that order as "R=%d" ..., each when the literal had
// it or its new value is not 0, joined by "," and wrapped in "Color(...)" when the literal had
// the prefix, else "(...)".
QString BuildUnrealColorReplacement(const TQNCodeColorMatch& AColorMatch, TColor AColor, std::uint8_t AUnrealAlpha);
// What the literal becomes for the chosen colour: the structure above; a palette code keeps
// its letter and takes the palette digit when the colour is a palette colour; otherwise the
// dialog's Deus Ex text.
QString BuildCodeColorReplacement(const TQNCodeColorMatch& AColorMatch, TColor AColor, std::uint8_t AUnrealAlpha,
                                  const QString& ADeusExText);

class TQNEditorColorInteraction : public QObject {
    Q_OBJECT
public:
    // How often a pending edit looks whether the mouse button is up.
    static constexpr int ModifyTimerInterval = 15;

    explicit TQNEditorColorInteraction(QObject* AOwner = nullptr);
    ~TQNEditorColorInteraction() override;

    // Registers the Ctrl+click handler on the editor (nothing when already installed there;
    // another editor is uninstalled from first). nullptr leaves the add-on uninstalled.
    void Install(TQNCodeEditor* AEditor);
    // Drops a pending edit and removes the handler.
    void Uninstall();

    TQNCodeEditor* Editor() const { return mEditor; }
    bool Installed() const { return bInstalled; }
    bool ModificationPending() const { return bModificationPending; }
    const TQNCodeColorMatch& PendingMatch() const { return mPendingMatch; }

private:
    void HandleMouseDown(TQNCodeEditor& Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         const QPoint& Point);
    // The button is up after a Ctrl+click: the dialog for the pending literal.
    void HandleModifyTimer();
    void ClearPendingModification();
    bool PendingMatchStillExists(const TQNCodeColorMatch& AMatch) const;
    void ExecutePendingModification(const TQNCodeColorMatch& AMatch);
    void ReplaceMatchedText(const TQNCodeColorMatch& AMatch, const QString& AText);

    QPointer<TQNCodeEditor> mEditor;
    TQNButtonReleaseTimer* mModifyTimer = nullptr;
    TQNCodeColorMatch mPendingMatch;
    int mMouseDownHandlerId = 0;
    bool bInstalled = false;
    bool bModificationPending = false;
};
