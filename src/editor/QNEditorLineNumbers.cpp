/*
 * Implements sparse gutter numbering. Install connects the editor's status and gutter-text
 * signals. HandleGutterTextWanted blanks the text of every line that ShouldShowLineNumber rejects.
 * HandleStatusChanged follows the caret's line in mLastCaretLine, so only the two gutter lines
 * whose number depends on the caret are repainted. The Mode and Step setters repaint the whole
 * gutter instead.
 */
#include "QNEditorLineNumbers.h"

#include <algorithm>

TQNEditorLineNumbers::TQNEditorLineNumbers(QObject* AOwner) : QObject(AOwner) {}

TQNEditorLineNumbers::~TQNEditorLineNumbers()
{
    Uninstall();
}

void TQNEditorLineNumbers::Install(TQNCodeEditor* AEditor)
{
    // Dropping the old connections first keeps a second Install from leaving two sets of handlers
    // connected.
    Uninstall();
    if (!AEditor)
        return;
    mEditor = AEditor;
    // Seeded with the caret's line so that the first caret move repaints the line it leaves.
    mLastCaretLine = AEditor->CaretXY().Line;
    bInstalled = true;
    mStatusConnection =
        connect(AEditor, &TQNCodeEditor::StatusChanged, this, &TQNEditorLineNumbers::HandleStatusChanged);
    mGutterTextConnection =
        connect(AEditor, &TQNCodeEditor::GutterTextWanted, this, &TQNEditorLineNumbers::HandleGutterTextWanted);
    AEditor->InvalidateGutter();
}

void TQNEditorLineNumbers::Uninstall()
{
    disconnect(mStatusConnection);
    disconnect(mGutterTextConnection);
    if (mEditor && bInstalled)
        mEditor->InvalidateGutter();
    mEditor = nullptr;
    mLastCaretLine = 0;
    bInstalled = false;
}

void TQNEditorLineNumbers::SetMode(TQNLineNumbersMode Value)
{
    if (Value == mMode)
        return;
    mMode = Value;
    if (mEditor)
        mEditor->InvalidateGutter();
}

void TQNEditorLineNumbers::SetStep(int Value)
{
    Value = std::max(1, Value);
    if (Value == mStep)
        return;
    mStep = Value;
    if (mEditor)
        mEditor->InvalidateGutter();
}

bool TQNEditorLineNumbers::ShouldShowLineNumber(int Line) const
{
    if (mMode == lnmAll || !mEditor || Line == 1)
        return true;
    if (Line == mEditor->CaretXY().Line)
        return true;
    return mStep >= 1 && Line >= 1 && Line % mStep == 0;
}

void TQNEditorLineNumbers::HandleGutterTextWanted(int Line, QString& Text)
{
    if (!ShouldShowLineNumber(Line))
        Text.clear();
}

void TQNEditorLineNumbers::HandleStatusChanged(unsigned Changes)
{
    // Only a full status change or a change of the caret's row can move which line shows its
    // number.
    if (!mEditor || ((Changes & scAll) != scAll && (Changes & scCaretY) == 0))
        return;
    const int caretLine = mEditor->CaretXY().Line;
    if (caretLine != mLastCaretLine) {
        const int oldLine = mLastCaretLine;
        mLastCaretLine = caretLine;
        RepaintCaretOnlyLine(oldLine);
        RepaintCaretOnlyLine(caretLine);
    }
}

void TQNEditorLineNumbers::RepaintCaretOnlyLine(int Line)
{
    if (!mEditor || Line == 1 || Line < 1 || Line > mEditor->LineCount() || Line % mStep == 0)
        return;
    mEditor->InvalidateGutterLine(Line);
}
