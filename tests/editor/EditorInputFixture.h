#pragma once
// An editor shown off screen with a keyboard and mouse state the test sets ("Ctrl held",
// "left button down", where the mouse is), and helpers that hover and Ctrl+click text
// positions.

#include "QNCodeEditor.h"
#include "FakeInputState.h"
#include "QNAnnotatedText.h"

#include <gtest/gtest.h>

#include <QTest>

class EditorInputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEditor.resize(800, 500);
        // A right click would open the editor's own menu, modally.
        mEditor.setContextMenuPolicy(Qt::NoContextMenu);
        mEditor.show();
    }
    void SetText(const QString& Text)
    {
        mEditor.SetText(Text);
        mEditor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    // The position of the Occurrence-th Needle of the text (1-based), moved Offset characters on.
    TQNBufferCoord Find(const QString& Needle, int Offset = 0, int Occurrence = 1) const
    {
        const QString text = mEditor.Text();
        qsizetype index = -1;
        for (int i = 0; i < Occurrence; ++i)
            index = text.indexOf(Needle, index + 1);
        EXPECT_GE(index, 0) << Needle.toStdString();
        const TQNTextPoint point = TQNAnnotatedText::PointAt(text, index + Offset);
        return {point.Column, point.Line};
    }
    // A point inside the character at the position, nearer its left edge.
    QPoint PointOf(const TQNBufferCoord& Position) const { return mEditor.RowColumnToPixels(Position) + QPoint(1, 2); }
    void Hover(const TQNBufferCoord& Position)
    {
        mInput.Cursor = mEditor.viewport()->mapToGlobal(PointOf(Position));
        QTest::mouseMove(mEditor.viewport(), PointOf(Position));
    }
    void CtrlClick(const TQNBufferCoord& Position)
    {
        const QPoint point = PointOf(Position);
        QTest::mousePress(mEditor.viewport(), Qt::LeftButton, Qt::ControlModifier, point);
        QTest::mouseRelease(mEditor.viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    }
    Qt::CursorShape CursorShape() const { return mEditor.viewport()->cursor().shape(); }

    TQNCodeEditor mEditor;
    TFakeInputState mInput;
    TQNScopedInputState mInputScope{mInput};
};
