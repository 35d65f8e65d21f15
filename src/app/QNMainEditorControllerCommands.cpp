// The editor controller's pop-up commands: each acts on the active editor and checks its own
// condition again, since a shortcut or a stale menu may call it when the editor changed.
#include "QNMainEditorController.h"

#include "QNCodeEditor.h"
#include "QNSynEditDocumentManager.h"
#include "uFrmMain.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <utility>

namespace {

const QString CommentMarker = QStringLiteral("//");

} // namespace

TQNCodeEditor* TQNMainEditorController::WritableActiveEditor() const
{
    TQNCodeEditor* editor = GetActiveEditor();
    return editor && !editor->ReadOnly() ? editor : nullptr;
}

void TQNMainEditorController::PopupEditorPopup()
{
    UpdateEditorPopupActions();
}

void TQNMainEditorController::UpdateEditorPopupActions()
{
    TfrmMain& w = *mMainForm;
    TQNCodeEditor* editor = GetActiveEditor();
    const bool bEditor = editor != nullptr;
    const bool bWritable = bEditor && !editor->ReadOnly();
    const bool bSelection = bEditor && editor->SelAvail();
    auto enable = [](QAction* Item, bool bEnabled) {
        if (Item)
            Item->setEnabled(bEnabled);
    };
    enable(w.mnuEditorUndo, bEditor && editor->isUndoAvailable());
    enable(w.mnuEditorRedo, bEditor && editor->isRedoAvailable());
    enable(w.mnuEditorCut, bSelection && bWritable);
    enable(w.mnuEditorDelete, bSelection && bWritable);
    enable(w.mnuEditorCopy, bSelection);
    enable(w.mnuEditorPaste, bWritable && editor->SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0);
    enable(w.mnuEditorSelectAll, bEditor);
    enable(w.mnuEditorCodeCompletion, bEditor);
    if (w.mnuEditorInsertColor)
        w.mnuEditorInsertColor->menuAction()->setEnabled(bWritable);
    enable(w.mnuEditorInsertColorDeusEx, bWritable);
    enable(w.mnuEditorInsertColorUnreal, bWritable);
    enable(w.mnuEditorCommentBlock, bWritable);
    enable(w.mnuEditorUncommentBlock, bWritable);
    enable(w.mnuEditorTemplates, bEditor);
    enable(w.mnuEditorParameterHint, bEditor && w.mSettings.bShowParameterHints);
    enable(w.mnuEditorCheckScript, bEditor);
    for (QAction* item : {w.mnuEditorGoToDeclaration, w.mnuEditorFindReferences, w.mnuEditorCopySymbolName,
                          w.mnuEditorCopyFullClassName})
        enable(item, bEditor);
}

void TQNMainEditorController::mnuEditorUndoClick()
{
    if (TQNCodeEditor* editor = GetActiveEditor(); editor && editor->isUndoAvailable())
        editor->undo();
}

void TQNMainEditorController::mnuEditorRedoClick()
{
    if (TQNCodeEditor* editor = GetActiveEditor(); editor && editor->isRedoAvailable())
        editor->redo();
}

void TQNMainEditorController::mnuEditorCutClick()
{
    if (TQNCodeEditor* editor = WritableActiveEditor(); editor && editor->SelAvail())
        editor->cut();
}

void TQNMainEditorController::mnuEditorCopyClick()
{
    if (TQNCodeEditor* editor = GetActiveEditor(); editor && editor->SelAvail())
        editor->copy();
}

void TQNMainEditorController::mnuEditorPasteClick()
{
    TQNCodeEditor* editor = WritableActiveEditor();
    if (editor && editor->SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0)
        editor->paste();
}

void TQNMainEditorController::mnuEditorDeleteClick()
{
    if (TQNCodeEditor* editor = WritableActiveEditor(); editor && editor->SelAvail())
        editor->removeSelectedText();
}

void TQNMainEditorController::mnuEditorSelectAllClick()
{
    if (TQNCodeEditor* editor = GetActiveEditor())
        editor->selectAll(true);
}

void TQNMainEditorController::mnuEditorCodeCompletionClick()
{
    if (mMainForm->mDocumentManager && GetActiveEditor())
        mMainForm->mDocumentManager->ExecuteCompletionForActiveDocument();
}

void TQNMainEditorController::mnuEditorInsertColorClick(TGameFontColorInsertFormat AFormat)
{
    TQNCodeEditor* editor = WritableActiveEditor();
    if (!editor)
        return;
    TfrmGameFontColorDialog dialog(mMainForm);
    TColor color = clWhite;
    QString text;
    if (!dialog.ExecuteForInsert(color, AFormat, text) || text.isEmpty())
        return;
    editor->BeginUndoBlock();
    editor->SetSelText(text);
    editor->EndUndoBlock();
    editor->setFocus(Qt::OtherFocusReason);
}

void TQNMainEditorController::mnuEditorCommentBlockClick()
{
    CommentEditorBlock(true);
}

void TQNMainEditorController::mnuEditorUncommentBlockClick()
{
    CommentEditorBlock(false);
}

bool TQNMainEditorController::TryGetEditorLineRange(const TQNCodeEditor* AEditor, int& AStartLine, int& AEndLine,
                                                    bool& bSelectionWasAvailable)
{
    AStartLine = 0;
    AEndLine = 0;
    bSelectionWasAvailable = false;
    if (!AEditor || AEditor->LineCount() <= 0)
        return false;
    const int lineCount = AEditor->LineCount();
    if (AEditor->SelAvail()) {
        bSelectionWasAvailable = true;
        TQNBufferCoord first = AEditor->BlockBegin();
        TQNBufferCoord last = AEditor->BlockEnd();
        if (last.Line < first.Line || (last.Line == first.Line && last.Char < first.Char))
            std::swap(first, last);
        AStartLine = first.Line;
        AEndLine = last.Line;
        if (last.Line > first.Line && last.Char == 1)
            --AEndLine;
    } else {
        AStartLine = AEndLine = AEditor->CaretXY().Line;
    }
    AStartLine = std::max(1, AStartLine);
    AEndLine = std::min(std::max(AEndLine, AStartLine), lineCount);
    return AStartLine >= 1 && AEndLine >= AStartLine && AEndLine <= lineCount;
}

int TQNMainEditorController::FirstNonWhitespaceColumn(const QString& AText)
{
    for (int i = 0; i < AText.size(); ++i)
        if (AText[i] != QLatin1Char(' ') && AText[i] != QLatin1Char('\t'))
            return i + 1;
    return static_cast<int>(AText.size()) + 1;
}

void TQNMainEditorController::CommentEditorBlock(bool bComment)
{
    TQNCodeEditor* editor = WritableActiveEditor();
    int startLine = 0;
    int endLine = 0;
    bool bSelection = false;
    if (!editor || !TryGetEditorLineRange(editor, startLine, endLine, bSelection))
        return;
    TQNBufferCoord caret = editor->CaretXY();
    bool bChanged = false;
    editor->BeginUndoBlock();
    for (int line = startLine; line <= endLine; ++line) {
        const QString text = editor->LineText(line);
        const int column = FirstNonWhitespaceColumn(text);
        if (bComment) {
            editor->ReplaceRange({column, line}, {column, line}, CommentMarker);
            if (!bSelection && line == caret.Line && caret.Char >= column)
                caret.Char += 2;
            bChanged = true;
        } else if (text.mid(column - 1, 2) == CommentMarker) {
            editor->ReplaceRange({column, line}, {column + 2, line}, QString());
            if (!bSelection && line == caret.Line && caret.Char > column)
                caret.Char = std::max(column, caret.Char - 2);
            bChanged = true;
        }
    }
    editor->EndUndoBlock();
    if (!bChanged)
        return;
    if (bSelection) {
        const TQNBufferCoord end{static_cast<int>(editor->LineText(endLine).size()) + 1, endLine};
        editor->SetSelection({1, startLine}, end);
    } else {
        editor->SetCaretXY(caret);
    }
    editor->viewport()->update();
    editor->setFocus(Qt::OtherFocusReason);
}
