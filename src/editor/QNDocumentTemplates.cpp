/*
 * Inserts a chosen template at the caret. ExecuteTemplateList runs the picker, then InsertTemplate
 * indents the snippet to the caret line and turns its CR LF breaks into the editor's. It fills
 * $CLASS$, $STATE$ and $FUNCTION$ from the index's parse of mCurrentFileName and splices the
 * selection in at each $SELECTED$. The caret target is worked out from the finished text with
 * WalkText before the text replaces the selection or goes in at the caret, as one undo step, so
 * the caret lands where the first $CARET$ stood. Without an installed editor every command does
 * nothing; without an index or file name the name placeholders become empty.
 */
#include "QNDocumentTemplates.h"

#include "QNIdentifiers.h"
#include "QNProjectIndex.h"
#include "QNSymbols.h"
#include "uFrmTemplatePicker.h"

namespace {

const QString SelectedPlaceholder = QStringLiteral("$SELECTED$");
const QString ClassPlaceholder = QStringLiteral("$CLASS$");
const QString StatePlaceholder = QStringLiteral("$STATE$");
const QString FunctionPlaceholder = QStringLiteral("$FUNCTION$");
const QString CaretPlaceholder = QStringLiteral("$CARET$");

// The caret line's leading spaces and tabs.
QString LineIndent(const QString& Line)
{
    // Example: "\t  x = 1;" gives "\t  ", and a line of only blanks gives the whole line.
    qsizetype n = 0;
    while (n < Line.size() && (Line[n] == QLatin1Char(' ') || Line[n] == QLatin1Char('\t')))
        ++n;
    return Line.left(n);
}

// The line break the editor writes: templates are stored with CR LF.
QString EditorLineBreak(const TQNCodeEditor& Edit)
{
    // Any mode other than Unix and Mac, Windows included, writes CR LF, the templates' own form.
    switch (Edit.eolMode()) {
    case QsciScintilla::EolUnix:
        return QStringLiteral("\n");
    case QsciScintilla::EolMac:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\r\n");
    }
}

// Where the caret goes: Start moved over Text[0, Offset), a CR LF pair or a lone CR or LF
// being one line break.
TQNBufferCoord WalkText(TQNBufferCoord Start, const QString& Text, qsizetype Offset)
{
    // Columns advance one per QChar, a tab counting as one. Example: Start {5,3} walked over "if
    // ()\n  {" with Offset 7 reaches Char 10 after "if ()", then {1,4} at the LF, then ends at
    // {2,4}.
    for (qsizetype i = 0; i < Offset; ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('\r')) {
            // A CR whose LF lies at or past Offset still counts as a line break on its own.
            if (i + 1 < Offset && Text[i + 1] == QLatin1Char('\n'))
                ++i;
            Start = {1, Start.Line + 1};
        } else if (c == QLatin1Char('\n')) {
            Start = {1, Start.Line + 1};
        } else {
            ++Start.Char;
        }
    }
    return Start;
}

} // namespace

QString QNApplyIndentToTemplate(const QString& ATemplate, const QString& AIndent)
{
    // With no indent the text comes back untouched, CR LF pairs included.
    if (AIndent.isEmpty())
        return ATemplate;
    QString result;
    // Room for eight indents is only a first guess; a longer template simply grows the string.
    result.reserve(ATemplate.size() + AIndent.size() * 8);
    for (qsizetype i = 0; i < ATemplate.size(); ++i) {
        const QChar c = ATemplate[i];
        result += c;
        if (!QNIsLineBreak(c))
            continue;
        // A CR LF pair is copied whole, so the indent follows the LF and never sits between CR and
        // LF.
        if (c == QLatin1Char('\r') && i + 1 < ATemplate.size() && ATemplate[i + 1] == QLatin1Char('\n'))
            result += ATemplate[++i];
        // No indent at the end or before another break, so empty lines stay empty and a trailing
        // break adds no blanks. Example: "{\r\n\r\n}" with "\t" gives "{\r\n\r\n\t}".
        if (i + 1 < ATemplate.size() && !QNIsLineBreak(ATemplate[i + 1]))
            result += AIndent;
    }
    return result;
}

TQNDocumentTemplates::TQNDocumentTemplates(QObject* AOwner) : QObject(AOwner), mTemplates(QNCreateDefaultTemplates()) {}

TQNDocumentTemplates::~TQNDocumentTemplates()
{
    Uninstall();
}

void TQNDocumentTemplates::Install(TQNCodeEditor* AEdit, TQNProjectIndex* AIndex)
{
    // Installing the same editor and index again does nothing; any change first drops the old
    // editor.
    if (bInstalled && AEdit == mEditor && AIndex == mIndex)
        return;
    Uninstall();
    mEditor = AEdit;
    mIndex = AIndex;
    // A null editor leaves the add-on uninstalled, while mIndex still takes the new value.
    bInstalled = AEdit != nullptr;
}

void TQNDocumentTemplates::Uninstall()
{
    // Only the editor is forgotten; the index stays set.
    mEditor = nullptr;
    bInstalled = false;
}

void TQNDocumentTemplates::ExecuteTemplateList()
{
    // A read-only editor gets no picker at all.
    if (!bInstalled || !mEditor || mEditor->ReadOnly())
        return;
    const TQNTemplateItem* chosen = nullptr;
    bool bChosen = false;
    {
        // The picker lives in its own scope, so the dialog is destroyed before any text is
        // inserted.
        TfrmTemplatePicker picker(mEditor->window());
        bChosen = picker.Execute(mTemplates, mEditor, chosen);
    }
    // The editor may have gone while the picker was open.
    if (!mEditor)
        return;
    if (bChosen)
        InsertTemplate(chosen);
    // Focus goes back to the editor also when the picker was cancelled.
    mEditor->setFocus(Qt::OtherFocusReason);
}

void TQNDocumentTemplates::InsertTemplate(const TQNTemplateItem* ATemplate)
{
    if (!ATemplate || !mEditor || mEditor->ReadOnly())
        return;
    TQNCodeEditor& edit = *mEditor;
    const bool bSelection = edit.SelAvail();
    const QString selected = bSelection ? edit.SelText() : QString();
    const TQNBufferCoord caret = edit.CaretXY();
    // The indent comes from the whole caret line, so the snippet's later lines line up with that
    // line's start, whatever the caret's column.
    const QString indent = LineIndent(edit.LineText(caret.Line));

    QString templateText = QNApplyIndentToTemplate(ATemplate->TemplateText, indent);
    // Breaks are converted only after indenting, so QNApplyIndentToTemplate still sees the table's
    // CR LF.
    templateText.replace(QStringLiteral("\r\n"), EditorLineBreak(edit));

    // Only the template's own placeholders are filled: the selection goes in as it is, so a
    // "$CARET$" or "$CLASS$" in selected text stays text and never moves the caret.
    const QString className = CurrentClassName();
    const QString stateName = EnclosingStateName(caret.Line);
    const QString functionName = EnclosingFunctionName(caret.Line);
    // Splitting on $SELECTED$ before any replacement keeps the selection out of placeholder
    // filling; with no selection each $SELECTED$ becomes empty.
    const QStringList pieces = templateText.split(SelectedPlaceholder);
    QString text;
    qsizetype caretOffset = -1;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString piece = pieces[i];
        piece.replace(ClassPlaceholder, className);
        piece.replace(StatePlaceholder, stateName);
        piece.replace(FunctionPlaceholder, functionName);
        // The offset is taken after the names are filled in, so their lengths count, and from text
        // built so far, so a selection before it counts too. Only the first $CARET$ sets it; all
        // are removed. Example: "if ($CARET$)" gives offset 4 in "if ()".
        const qsizetype caretIndex = piece.indexOf(CaretPlaceholder);
        if (caretOffset < 0 && caretIndex >= 0)
            caretOffset = text.size() + caretIndex;
        piece.remove(CaretPlaceholder);
        text += piece;
        if (i + 1 < pieces.size())
            text += selected;
    }
    // Without a $CARET$ the caret goes to the end of the inserted text.
    if (caretOffset < 0)
        caretOffset = text.size();

    // The target is reckoned from where the text will start: the selection's beginning, or the
    // caret.
    const TQNBufferCoord start = bSelection ? edit.BlockBegin() : caret;
    const TQNBufferCoord target = WalkText(start, text, caretOffset);
    // The undo block makes the whole insertion one undo step.
    edit.BeginUndoBlock();
    if (bSelection)
        edit.ReplaceRange(edit.BlockBegin(), edit.BlockEnd(), text);
    else
        edit.ReplaceRange(caret, caret, text);
    edit.EndUndoBlock();
    // An empty selection at the target places the caret there and drops the old selection.
    edit.SetSelection(target, target);
    // The caret may land lines below the start, so the view is scrolled to show it.
    edit.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

// ---- names around the caret -------------------------------------------------------------------

QString TQNDocumentTemplates::CurrentClassName() const
{
    const TQNParsedFile* parsed = nullptr;
    // The class comes from the index's parse of the file under mCurrentFileName, not from the
    // editor's text.
    if (!mIndex || mCurrentFileName.isEmpty() || !mIndex->FindParsedFileByFileName(mCurrentFileName, parsed) || !parsed)
        return {};
    return parsed->ClassName;
}

QString TQNDocumentTemplates::EnclosingStateName(int CaretLine) const
{
    return EnclosingRangeName(ufkState, CaretLine);
}

QString TQNDocumentTemplates::EnclosingFunctionName(int CaretLine) const
{
    return EnclosingRangeName(ufkFunction, CaretLine);
}

QString TQNDocumentTemplates::EnclosingRangeName(int Kind, int CaretLine) const
{
    const TQNParsedFile* parsed = nullptr;
    if (!mIndex || mCurrentFileName.isEmpty() || !mIndex->FindParsedFileByFileName(mCurrentFileName, parsed) || !parsed)
        return {};
    const TQNFoldRange* best = nullptr;
    for (const auto& range : parsed->CodeFoldRanges) {
        if (range->Kind != Kind || range->StartLine > CaretLine || range->EndLine < CaretLine)
            continue;
        // The innermost: the latest start; of equal starts the first listed.
        if (!best || range->StartLine > best->StartLine)
            best = range.get();
    }
    return best ? best->Name : QString();
}
