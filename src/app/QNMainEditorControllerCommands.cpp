// The editor controller's pop-up commands: each acts on the active editor and checks its own
// condition again, since a shortcut or a stale menu may call it when the editor changed.
#include "QNMainEditorController.h"

#include "ClassicMenuPainter.h"
#include "QNCodeEditor.h"
#include "QNMainSettings.h"
#include "QNDocumentManager.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <utility>

namespace {

// CommentEditorBlock inserts this marker at a line's first non-blank column and also matches it
// there. Its length of 2 is also written as a literal in that method's caret and range arithmetic.
const QString CommentMarker = QStringLiteral("//");

} // namespace

void TQNMainEditorController::CreatePopupEditor()
{
    // The window is the menu's parent, so the menu is deleted with the window.
    PopupEditor = new QMenu(mWindow);
    PopupEditor->setObjectName(QStringLiteral("PopupEditor"));
    // item adds a command of this controller. The key sequence only goes into the caption through
    // QNMenuTextWithShortcut; the action gets no shortcut of its own, and triggering it calls the
    // given member function.
    auto item = [this](const char* Name, const QString& Caption, const QKeySequence& Shortcut,
                       void (TQNMainEditorController::*Click)()) {
        QAction* action = PopupEditor->addAction(QNMenuTextWithShortcut(Caption, Shortcut));
        action->setObjectName(QString::fromLatin1(Name));
        connect(action, &QAction::triggered, this, Click);
        return action;
    };
    // An item of its own that runs a window action.
    auto actionItem = [this](const char* Name, QAction* Action) {
        // When a window action was not given, no item is added and its field stays nullptr; the
        // enable helper in UpdateEditorPopupActions skips such nulls.
        if (!Action)
            return static_cast<QAction*>(nullptr);
        // The caption and tooltip are copied once here, so later changes to the window action's
        // text do not reach this item.
        QAction* action = PopupEditor->addAction(QNMenuTextWithShortcut(Action->text(), Action->shortcut()));
        action->setObjectName(QString::fromLatin1(Name));
        action->setToolTip(Action->toolTip());
        // Triggering the item triggers the window action, but the two keep separate enabled
        // states, so disabling this item leaves the window action's own shortcut working.
        connect(action, &QAction::triggered, Action, &QAction::trigger);
        return action;
    };
    using C = TQNMainEditorController;
    mnuEditorUndo =
        item("mnuEditorUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), &C::mnuEditorUndoClick);
    mnuEditorRedo = item("mnuEditorRedo", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                         &C::mnuEditorRedoClick);
    PopupEditor->addSeparator();
    mnuEditorCut =
        item("mnuEditorCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X), &C::mnuEditorCutClick);
    mnuEditorCopy =
        item("mnuEditorCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &C::mnuEditorCopyClick);
    mnuEditorPaste =
        item("mnuEditorPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), &C::mnuEditorPasteClick);
    mnuEditorDelete =
        item("mnuEditorDelete", QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete), &C::mnuEditorDeleteClick);
    PopupEditor->addSeparator();
    mnuEditorSelectAll = item("mnuEditorSelectAll", QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A),
                              &C::mnuEditorSelectAllClick);
    mnuEditorInsertColor = PopupEditor->addMenu(QStringLiteral("Insert Color"));
    mnuEditorInsertColor->setObjectName(QStringLiteral("mnuEditorInsertColor"));
    mnuEditorInsertColor->menuAction()->setObjectName(QStringLiteral("mnuEditorInsertColor"));
    mnuEditorInsertColorDeusEx = mnuEditorInsertColor->addAction(QStringLiteral("Deus Ex"));
    mnuEditorInsertColorDeusEx->setObjectName(QStringLiteral("mnuEditorInsertColorDeusEx"));
    mnuEditorInsertColorUnreal = mnuEditorInsertColor->addAction(QStringLiteral("Unreal"));
    mnuEditorInsertColorUnreal->setObjectName(QStringLiteral("mnuEditorInsertColorUnreal"));
    // Both colour items share one handler and differ only in the insert format they pass.
    connect(mnuEditorInsertColorDeusEx, &QAction::triggered, this, [this] { mnuEditorInsertColorClick(gcifDeusEx); });
    connect(mnuEditorInsertColorUnreal, &QAction::triggered, this, [this] { mnuEditorInsertColorClick(gcifUnreal); });
    PopupEditor->addSeparator();
    mnuEditorCommentBlock =
        item("mnuEditorCommentBlock", QStringLiteral("Comment Block"), {}, &C::mnuEditorCommentBlockClick);
    mnuEditorUncommentBlock =
        item("mnuEditorUncommentBlock", QStringLiteral("Uncomment Block"), {}, &C::mnuEditorUncommentBlockClick);
    PopupEditor->addSeparator();
    mnuEditorCodeCompletion = item("mnuEditorCodeCompletion", QStringLiteral("Code &Completion"),
                                   QKeySequence(Qt::CTRL | Qt::Key_Space), &C::mnuEditorCodeCompletionClick);
    mnuEditorTemplates = actionItem("mnuEditorTemplates", mParts.Templates);
    mnuEditorParameterHint = actionItem("mnuEditorParameterHint", mParts.ParameterHint);
    mnuEditorCheckScript = actionItem("mnuEditorCheckScript", mParts.CheckScript);
    PopupEditor->addSeparator();
    mnuEditorGoToSymbol = actionItem("mnuEditorGoToSymbol", mParts.GoToSymbol);
    mnuEditorGoToDeclaration = actionItem("mnuEditorGoToDeclaration", mParts.GoToDeclaration);
    mnuEditorFindReferences = actionItem("mnuEditorFindReferences", mParts.FindReferences);
    PopupEditor->addSeparator();
    mnuEditorCopySymbolName = actionItem("mnuEditorCopySymbolName", mParts.CopySymbolName);
    mnuEditorCopyFullClassName = actionItem("mnuEditorCopyFullClassName", mParts.CopyFullClassName);

    // The items are enabled anew each time the pop-up is about to show, from the editor that is
    // active then.
    connect(PopupEditor, &QMenu::aboutToShow, this, &TQNMainEditorController::PopupEditorPopup);
}

TQNCodeEditor* TQNMainEditorController::WritableActiveEditor() const
{
    TQNCodeEditor* editor = GetActiveEditor();
    // For the editing commands, a read-only editor counts as no editor.
    return editor && !editor->ReadOnly() ? editor : nullptr;
}

void TQNMainEditorController::PopupEditorPopup()
{
    UpdateEditorPopupActions();
}

void TQNMainEditorController::UpdateEditorPopupActions()
{
    TQNCodeEditor* editor = GetActiveEditor();
    const bool bEditor = editor != nullptr;
    const bool bWritable = bEditor && !editor->ReadOnly();
    const bool bSelection = bEditor && editor->SelAvail();
    auto enable = [](QAction* Item, bool bEnabled) {
        if (Item)
            Item->setEnabled(bEnabled);
    };
    enable(mnuEditorUndo, bEditor && editor->isUndoAvailable());
    enable(mnuEditorRedo, bEditor && editor->isRedoAvailable());
    enable(mnuEditorCut, bSelection && bWritable);
    enable(mnuEditorDelete, bSelection && bWritable);
    enable(mnuEditorCopy, bSelection);
    // A false bWritable short-circuits before editor is touched. SCI_CANPASTE asks the Scintilla
    // control whether pasting is possible now.
    enable(mnuEditorPaste, bWritable && editor->SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0);
    enable(mnuEditorSelectAll, bEditor);
    enable(mnuEditorCodeCompletion, bEditor);
    if (mnuEditorInsertColor)
        mnuEditorInsertColor->menuAction()->setEnabled(bWritable);
    enable(mnuEditorInsertColorDeusEx, bWritable);
    enable(mnuEditorInsertColorUnreal, bWritable);
    enable(mnuEditorCommentBlock, bWritable);
    enable(mnuEditorUncommentBlock, bWritable);
    enable(mnuEditorTemplates, bEditor);
    // The parameter-hint item also depends on the stored setting, not only on an editor being
    // active.
    enable(mnuEditorParameterHint, bEditor && mSettings.bShowParameterHints);
    enable(mnuEditorCheckScript, bEditor);
    for (QAction* item :
         {mnuEditorGoToDeclaration, mnuEditorFindReferences, mnuEditorCopySymbolName, mnuEditorCopyFullClassName})
        enable(item, bEditor);
}

void TQNMainEditorController::mnuEditorUndoClick()
{
    // Each command checks its condition again, because a shortcut can run it without the pop-up's
    // enabling.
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
    // Completion runs through the document manager for the active document; the editor found here
    // is only a check.
    if (GetActiveEditor())
        mDocuments.ExecuteCompletionForActiveDocument();
}

void TQNMainEditorController::mnuEditorInsertColorClick(TGameFontColorInsertFormat AFormat)
{
    TQNCodeEditor* editor = WritableActiveEditor();
    if (!editor)
        return;
    TfrmColorPicker dialog(mWindow);
    // The picker starts from white.
    TColor color = clWhite;
    QString text;
    // A cancelled dialog, or one that gives an empty text, inserts nothing.
    if (!dialog.ExecuteForInsert(color, AFormat, text) || text.isEmpty())
        return;
    // Replacing the selection with the colour text is one undo step.
    editor->BeginUndoBlock();
    editor->SetSelText(text);
    editor->EndUndoBlock();
    // The focus goes back to the editor after the dialog has had it.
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
    // The outputs are reset first, so a false result leaves zeros and no selection flag.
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
        // A backward selection can end before it begins; swapping puts the earlier end first,
        // comparing columns only when both ends are on the same line.
        if (last.Line < first.Line || (last.Line == first.Line && last.Char < first.Char))
            std::swap(first, last);
        AStartLine = first.Line;
        AEndLine = last.Line;
        if (last.Line > first.Line && last.Char == 1)
            --AEndLine;
    } else {
        AStartLine = AEndLine = AEditor->CaretXY().Line;
    }
    // Both ends are clamped into 1..lineCount: a start of 0 becomes 1, and an end past the text
    // becomes the last line.
    AStartLine = std::max(1, AStartLine);
    AEndLine = std::min(std::max(AEndLine, AStartLine), lineCount);
    // After the clamps, only a start beyond the last line fails: start 12 in a 10-line text gives
    // end 10, which is less than 12.
    return AStartLine >= 1 && AEndLine >= AStartLine && AEndLine <= lineCount;
}

int TQNMainEditorController::FirstNonWhitespaceColumn(const QString& AText)
{
    // Only spaces and tabs count as blank; any other character, even another whitespace one, ends
    // the scan.
    for (int i = 0; i < AText.size(); ++i)
        if (AText[i] != QLatin1Char(' ') && AText[i] != QLatin1Char('\t'))
            return i + 1;
    // A blank line gives the column just past its end. For four spaces that is 5, so the marker
    // lands after the spaces.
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
    // The caret is taken before any edit so it can be shifted by hand. Column insertions do not
    // move it the way the command needs.
    TQNBufferCoord caret = editor->CaretXY();
    bool bChanged = false;
    // The whole block is one undo step, whatever number of lines it touches.
    editor->BeginUndoBlock();
    for (int line = startLine; line <= endLine; ++line) {
        const QString text = editor->LineText(line);
        const int column = FirstNonWhitespaceColumn(text);
        if (bComment) {
            // An empty range at the column is an insertion. Every line of the range gets the
            // marker, blank ones included, so commenting always counts as a change.
            editor->ReplaceRange({column, line}, {column, line}, CommentMarker);
            // The caret is adjusted only when there is no selection, and only on its own line. A
            // caret at or after the marker column moves right by 2: column 9 with the marker at
            // column 5 becomes 11.
            if (!bSelection && line == caret.Line && caret.Char >= column)
                caret.Char += 2;
            bChanged = true;
        } else if (text.mid(column - 1, 2) == CommentMarker) {
            editor->ReplaceRange({column, line}, {column + 2, line}, QString());
            // A caret inside the removed marker goes back to the marker's column: with the marker
            // at 5, a caret at 6 gives max(5, 4) = 5, and one at 10 gives 8.
            if (!bSelection && line == caret.Line && caret.Char > column)
                caret.Char = std::max(column, caret.Char - 2);
            bChanged = true;
        }
    }
    editor->EndUndoBlock();
    // When nothing changed, as in uncommenting a block with no marked line, the selection and
    // caret stay as they were.
    if (!bChanged)
        return;
    // A block done on a selection is reselected as whole lines. Without a selection, the adjusted
    // caret is put back instead.
    if (bSelection) {
        // One past the length is the column after the end line's last character, so the new
        // selection covers all of that line.
        const TQNBufferCoord end{static_cast<int>(editor->LineText(endLine).size()) + 1, endLine};
        editor->SetSelection({1, startLine}, end);
    } else {
        editor->SetCaretXY(caret);
    }
    // The viewport is repainted at once, so the edited lines show without waiting for another
    // event.
    editor->viewport()->update();
    editor->setFocus(Qt::OtherFocusReason);
}
