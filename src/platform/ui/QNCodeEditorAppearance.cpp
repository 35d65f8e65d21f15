// The colour-scheme side of TQNCodeEditor: scheme colours, ligatures and copying the look of
// another editor. The colours go to the control as Scintilla messages; styles and folding
// reset some of them, so ApplyStyles and SetCodeFolding send them again.
#include "QNCodeEditor.h"
#include "QNCodeEditorPrivate.h"

#include <algorithm>

using QNCodeEditorPrivate::U;

namespace {

constexpr int FoldMarkerFirst = QsciScintillaBase::SC_MARKNUM_FOLDEREND; // 25..31: the fold markers
constexpr int FoldMarkerLast = QsciScintillaBase::SC_MARKNUM_FOLDEROPEN;


// Scintilla takes colours without alpha; a selection is always drawn fully opaque.
QColor Opaque(const QColor& Color)
{
    QColor result = Color;
    result.setAlpha(255);
    return result;
}

} // namespace

void TQNCodeEditor::SetSchemeColors(const TQNEditorSchemeColors& Value)
{
    mSchemeColors = Value;
    ApplySchemeColors();
    viewport()->update();
}

void TQNCodeEditor::ApplySchemeColors()
{
    const TQNEditorSchemeColors& c = mSchemeColors;
    const QColor paper = mBackgroundColor.isValid() ? mBackgroundColor : QColor(Qt::black);
    if (mTextColor.isValid())
        SendScintilla(SCI_SETCARETFORE, mTextColor);

    // The active line shows also while the editor does not have the focus.
    SendScintilla(SCI_SETCARETLINEVISIBLE, static_cast<unsigned long>(c.ActiveLine.isValid()));
    SendScintilla(SCI_SETCARETLINEVISIBLEALWAYS, static_cast<unsigned long>(c.ActiveLine.isValid()));
    if (c.ActiveLine.isValid())
        SendScintilla(SCI_SETCARETLINEBACK, Opaque(c.ActiveLine));

    if (c.SelectionBackground.isValid())
        SendScintilla(SCI_SETSELBACK, 1UL, Opaque(c.SelectionBackground));
    if (c.SelectionForeground.isValid())
        SendScintilla(SCI_SETSELFORE, 1UL, Opaque(c.SelectionForeground));
    else
        SendScintilla(SCI_SETSELFORE, 0UL, paper);
    SendScintilla(SCI_SETSELALPHA, static_cast<unsigned long>(SC_ALPHA_NOALPHA));

    // Number, text and symbol margins draw with the line-number style; the fold margin has
    // colours of its own (two, for its chequered pattern: both the gutter colour, for a flat fill).
    const QColor gutterBack = c.GutterBackground.isValid() ? c.GutterBackground : paper;
    SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_LINENUMBER), gutterBack);
    if (c.GutterForeground.isValid())
        SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_LINENUMBER), c.GutterForeground);
    SendScintilla(SCI_SETFOLDMARGINCOLOUR, 1UL, gutterBack);
    SendScintilla(SCI_SETFOLDMARGINHICOLOUR, 1UL, gutterBack);
    if (c.FolderBarLines.isValid()) {
        for (int marker = FoldMarkerFirst; marker <= FoldMarkerLast; ++marker) {
            SendScintilla(SCI_MARKERSETFORE, U(marker), gutterBack);
            SendScintilla(SCI_MARKERSETBACK, U(marker), c.FolderBarLines);
            SendScintilla(SCI_MARKERSETBACKSELECTED, U(marker), c.FolderBarLines);
        }
    }
    if (c.RightEdge.isValid())
        SendScintilla(SCI_SETEDGECOLOUR, c.RightEdge);
    if (c.IndentGuide.isValid()) {
        SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_INDENTGUIDE), c.IndentGuide);
        SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_INDENTGUIDE), paper);
    }
}

void TQNCodeEditor::SetLigatures(bool bEnabled)
{
    bLigatures = bEnabled;
    // Only the shaping flag: the font's antialiasing request stays.
    const int others = mFont.styleStrategy() & ~QFont::PreferNoShaping;
    mFont.setStyleStrategy(QFont::StyleStrategy(bEnabled ? others : others | QFont::PreferNoShaping));
    ApplyStyles();
    viewport()->update();
}

void TQNCodeEditor::AssignAppearance(const TQNCodeEditor& Source)
{
    mFont = Source.mFont;
    bLigatures = Source.bLigatures;
    mTextColor = Source.mTextColor;
    mBackgroundColor = Source.mBackgroundColor;
    mSchemeColors = Source.mSchemeColors;
    auto& source = const_cast<TQNCodeEditor&>(Source);
    SendScintilla(SCI_SETEDGEMODE, U(source.SendScintilla(SCI_GETEDGEMODE)));
    SendScintilla(SCI_SETEDGECOLUMN, U(source.SendScintilla(SCI_GETEDGECOLUMN)));
    SendScintilla(SCI_SETINDENTATIONGUIDES, U(source.SendScintilla(SCI_GETINDENTATIONGUIDES)));
    ApplyStyles();
    viewport()->update();
}

void TQNCodeEditor::AssignEditorSettings(const TQNCodeEditor& Source)
{
    SetEditorFont(Source.EditorFont());
    SetEditorColors(Source.EditorTextColor(), Source.EditorBackgroundColor());
    setTabWidth(Source.tabWidth());
    setIndentationsUseTabs(Source.indentationsUseTabs());
    setWhitespaceVisibility(Source.whitespaceVisibility());
    setEolVisibility(Source.eolVisibility());
    setContextMenuPolicy(Source.contextMenuPolicy());
    SetPopupMenu(Source.PopupMenu());
    auto& source = const_cast<TQNCodeEditor&>(Source);
    SendScintilla(SCI_SETEXTRAASCENT, U(source.SendScintilla(SCI_GETEXTRAASCENT)));
    SendScintilla(SCI_SETEXTRADESCENT, U(source.SendScintilla(SCI_GETEXTRADESCENT)));
    SendScintilla(SCI_SETCARETLINEVISIBLE, U(source.SendScintilla(SCI_GETCARETLINEVISIBLE)));
    SendScintilla(SCI_SETCARETLINEBACK, U(source.SendScintilla(SCI_GETCARETLINEBACK)));
    mGutterTextWidth = Source.mGutterTextWidth;
    bGutterLineNumbers = Source.bGutterLineNumbers;
    AssignAppearance(Source); // sizes the gutter for the new font
    InvalidateGutter();
}
