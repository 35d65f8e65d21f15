#include "QNEditorLineNumbers.h"

#include <algorithm>

TQNEditorLineNumbers::TQNEditorLineNumbers(QObject* AOwner) : QObject(AOwner) {}

TQNEditorLineNumbers::~TQNEditorLineNumbers()
{
    Uninstall();
}

void TQNEditorLineNumbers::Install(TQNCodeEditor* AEditor)
{
    Uninstall();
    if (!AEditor)
        return;
    mEditor = AEditor;
    mPreviousGutterGetText = AEditor->OnGutterGetText();
    mPreviousStatusChange = AEditor->OnStatusChange();
    mLastCaretLine = AEditor->CaretXY().Line;
    bInstalled = true;
    AEditor->SetOnStatusChange(
        [this](TQNCodeEditor& Sender, unsigned Changes) { HandleStatusChange(Sender, Changes); });
    // Setting the gutter handler repaints the gutter.
    AEditor->SetOnGutterGetText(
        [this](TQNCodeEditor& Sender, int Line, QString& Text) { HandleGutterGetText(Sender, Line, Text); });
}

void TQNEditorLineNumbers::Uninstall()
{
    if (mEditor && bInstalled) {
        mEditor->SetOnStatusChange(mPreviousStatusChange);
        mEditor->SetOnGutterGetText(mPreviousGutterGetText);
    }
    mEditor = nullptr;
    mPreviousGutterGetText = nullptr;
    mPreviousStatusChange = nullptr;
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

void TQNEditorLineNumbers::HandleGutterGetText(TQNCodeEditor& Sender, int Line, QString& Text)
{
    if (mPreviousGutterGetText)
        mPreviousGutterGetText(Sender, Line, Text);
    if (!ShouldShowLineNumber(Line))
        Text.clear();
}

void TQNEditorLineNumbers::HandleStatusChange(TQNCodeEditor& Sender, unsigned Changes)
{
    if (mPreviousStatusChange)
        mPreviousStatusChange(Sender, Changes);
    if ((Changes & scAll) != scAll && (Changes & scCaretY) == 0)
        return;
    const int caretLine = Sender.CaretXY().Line;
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
