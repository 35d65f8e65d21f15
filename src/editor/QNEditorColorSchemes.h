#pragma once
// The 30 colour schemes of the script editor (index 0 to 29) and the ligature switch. A scheme
// gives an editor its colours and the UnrealScript highlighter the colour and font style of its
// 11 token kinds. Scheme 0, "Default dark", is not built in: it is the look the main window's
// template editor and highlighter carry at start-up, captured once per run by the first
// CaptureDefaultDarkScheme or ApplyEditorColorScheme call.
//
// Colours: an invalid QColor is "none" (a token then takes the editor's colour); system colours
// are taken from the application palette when a scheme is built. UI thread only.

#include "QNCodeEditor.h"

#include <QColor>
#include <QString>

class TQNHighlighterBase;

struct TQNTokenColorStyle {
    QColor Foreground;
    QColor Background;
    unsigned Style = 0; // TQNFontStyle flags
    friend bool operator==(const TQNTokenColorStyle&, const TQNTokenColorStyle&) = default;
};

struct TQNEditorColorScheme {
    QString Name;
    QString Description;
    QColor EditorBackground;
    QColor EditorForeground;
    QColor ActiveLineBackground;
    QColor SelectionBackground;
    QColor SelectionForeground;
    QColor GutterBackground;
    QColor GutterForeground;
    QColor GutterGradientStart;
    QColor GutterGradientEnd;
    QColor RightEdgeColor;
    QColor IndentGuideColor;
    QColor CollapsedLineColor;
    QColor FolderBarLinesColor;
    TQNTokenColorStyle CommentToken;
    TQNTokenColorStyle DirectiveToken;
    TQNTokenColorStyle IdentifierToken;
    TQNTokenColorStyle InvalidToken;
    TQNTokenColorStyle KeywordToken;
    TQNTokenColorStyle Keyword2Token;
    TQNTokenColorStyle NumberToken;
    TQNTokenColorStyle SpaceToken;
    TQNTokenColorStyle StringToken;
    TQNTokenColorStyle SingleStringToken;
    TQNTokenColorStyle SymbolToken;
};

int GetEditorColorSchemeCount();
// The index when it lies in 0..29, else 0.
int NormalizeEditorColorSchemeIndex(int SchemeIndex);
// The scheme of the normalised index; 0 gives the captured scheme, or the base values named
// "Default dark" while nothing has been captured.
TQNEditorColorScheme GetEditorColorScheme(int SchemeIndex);
QString GetEditorColorSchemeName(int SchemeIndex);
QString GetEditorColorSchemeDescription(int SchemeIndex);
// The first index whose name equals the trimmed text in any case; -1 when none does.
int FindEditorColorSchemeIndex(const QString& SchemeName);

// Captures scheme 0 from the editor and the highlighter; nothing when it was captured already
// in this run, without an editor, or when the highlighter is not the UnrealScript one.
void CaptureDefaultDarkScheme(const TQNCodeEditor* AEditor, const TQNHighlighterBase* AHighlighter);
// Captures scheme 0 if needed, then gives the editor the scheme's colours and, when it is the
// UnrealScript highlighter, the highlighter its token styles (its listeners are told). Either
// argument may be null; any other highlighter is left alone.
void ApplyEditorColorScheme(TQNCodeEditor* AEditor, TQNHighlighterBase* AHighlighter, int SchemeIndex);

// Nothing for null.
void SetEditorLigatures(TQNCodeEditor* AEditor, bool bEnabled);
bool EditorLigaturesEnabled(const TQNCodeEditor* AEditor);
