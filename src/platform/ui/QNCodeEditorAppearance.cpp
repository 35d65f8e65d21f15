// The colour-scheme side of TQNCodeEditor: scheme colours, ligatures, the struck-out font and
// copying the look of another editor. The colours go to the control as Scintilla messages;
// styles and folding reset some of them, so ApplyStyles and SetCodeFolding send them again.
#include "QNCodeEditor.h"
#include "QNCodeEditorPrivate.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

using QNCodeEditorPrivate::ForEachLineOnScreen;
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

QColor TQNCodeEditor::GutterBackColor() const
{
    if (mSchemeColors.GutterBackground.isValid())
        return Opaque(mSchemeColors.GutterBackground);
    return mBackgroundColor.isValid() ? mBackgroundColor : QColor(Qt::black);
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
    const QColor gutterBack = GutterBackColor();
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
    // The line under a folded header is ours when the scheme has a colour for it: the control
    // draws it in the text colour.
    SendScintilla(SCI_SETFOLDFLAGS, c.CollapsedLine.isValid() || !mCodeFolding
                                        ? 0UL
                                        : static_cast<unsigned long>(SC_FOLDFLAG_LINEAFTER_CONTRACTED));
    if (c.RightEdge.isValid())
        SendScintilla(SCI_SETEDGECOLOUR, c.RightEdge);
    if (c.IndentGuide.isValid()) {
        SendScintilla(SCI_STYLESETFORE, static_cast<unsigned long>(STYLE_INDENTGUIDE), c.IndentGuide);
        SendScintilla(SCI_STYLESETBACK, static_cast<unsigned long>(STYLE_INDENTGUIDE), paper);
    }
}

bool TQNCodeEditor::GutterGradientShown() const
{
    const QColor& start = mSchemeColors.GutterGradientStart;
    const QColor& end = mSchemeColors.GutterGradientEnd;
    const QRgb back = GutterBackColor().rgb();
    return start.isValid() && end.isValid() && (start.rgb() != back || end.rgb() != back);
}

void TQNCodeEditor::PaintSchemeExtras(const QRect& Clip)
{
    const bool bGradient = GutterGradientShown();
    const bool bCollapsedLines = mCodeFolding && mSchemeColors.CollapsedLine.isValid();
    if (!bGradient && !bCollapsedLines)
        return;
    QPainter painter(viewport());
    if (bGradient)
        PaintGutterGradient(painter, Clip);
    if (bCollapsedLines)
        PaintCollapsedLines(painter, Clip);
}

void TQNCodeEditor::PaintGutterGradient(QPainter& Painter, const QRect& Clip)
{
    const QColor start = Opaque(mSchemeColors.GutterGradientStart);
    const QColor end = Opaque(mSchemeColors.GutterGradientEnd);
    const QColor back = GutterBackColor();
    const int width = MarginsWidth();
    const QRect area = QRect(0, 0, width, viewport()->height()) & Clip;
    if (area.isEmpty())
        return;
    QLinearGradient gradient(0, 0, width, 0);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    // The control has just filled the gutter with its one background colour and drawn the
    // numbers and fold marks on it. Two blends turn that background into the gradient and
    // keep what is drawn on it: a dark gutter goes to black (the difference with its colour)
    // and the gradient is screened onto it; a light one goes to white (dodged by its
    // complement) and the gradient is multiplied into it.
    Painter.save();
    const bool bDark = (start.lightness() + end.lightness()) / 2 < 128;
    if (bDark) {
        if (back.rgb() != QColor(Qt::black).rgb()) {
            Painter.setCompositionMode(QPainter::CompositionMode_Difference);
            Painter.fillRect(area, back);
        }
        Painter.setCompositionMode(QPainter::CompositionMode_Screen);
    } else {
        if (back.rgb() != QColor(Qt::white).rgb()) {
            Painter.setCompositionMode(QPainter::CompositionMode_ColorDodge);
            Painter.fillRect(area, QColor(255 - back.red(), 255 - back.green(), 255 - back.blue()));
        }
        Painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    }
    Painter.fillRect(area, gradient);
    Painter.restore();
}

void TQNCodeEditor::PaintCollapsedLines(QPainter& Painter, const QRect& Clip)
{
    const int left = std::max(MarginsWidth(), Clip.left());
    const int right = std::min(viewport()->width() - 1, Clip.right());
    if (left > right)
        return;
    Painter.save();
    Painter.setPen(Opaque(mSchemeColors.CollapsedLine));
    const int height = LineHeight();
    ForEachLineOnScreen(*this, Clip.top(), Clip.bottom(), [&](long line) {
        if (!(SendScintilla(SCI_GETFOLDLEVEL, U(line)) & SC_FOLDLEVELHEADERFLAG) ||
            SendScintilla(SCI_GETFOLDEXPANDED, U(line)))
            return;
        // Where the control would draw it: the last pixel row of the header's last row.
        const long top = SendScintilla(SCI_POINTYFROMPOSITION, 0UL, SendScintilla(SCI_POSITIONFROMLINE, U(line)));
        const int y =
            static_cast<int>(top) + height * static_cast<int>(std::max(1L, SendScintilla(SCI_WRAPCOUNT, U(line)))) - 1;
        if (y >= Clip.top() && y <= Clip.bottom())
            Painter.drawLine(left, y, right, y);
    });
    Painter.restore();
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

void TQNCodeEditor::ApplyStrikeOut()
{
    // The control's styles cannot strike text out: an indicator drawn over the text does.
    DefineIndicator(StrikeOutIndicator, QsciScintilla::StrikeIndicator, mTextColor, false);
    if (mFont.strikeOut())
        FillStrikeOut();
    else
        ClearIndicatorAll(StrikeOutIndicator);
}

void TQNCodeEditor::FillStrikeOut()
{
    // The control leaves text typed at the start of the text, or right after the end of a
    // mark, unmarked; laying the mark again over a text that is all marked costs next to nothing.
    FillIndicatorBytes(StrikeOutIndicator, 0, static_cast<int>(SendScintilla(SCI_GETLENGTH)));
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
