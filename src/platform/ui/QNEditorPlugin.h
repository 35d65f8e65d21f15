#pragma once
// Base of editor plug-ins (word and bracket highlighting): objects the editor owns and tells
// about line edits and about each finished paint. Line numbers are 1-based. UI thread only.

#include <QRect>

class QPainter;
class TQNCodeEditor;

class TQNEditorPlugin {
public:
    virtual ~TQNEditorPlugin();

    TQNCodeEditor* Editor() const { return mEditor; }

protected:
    TQNEditorPlugin() = default;

    // After the text of a paint is drawn; FirstLine..LastLine are the lines on screen.
    virtual void AfterPaint(QPainter& Canvas, const QRect& ClipRect, int FirstLine, int LastLine);
    // Count new lines now stand from FirstLine on.
    virtual void LinesInserted(int FirstLine, int Count);
    // Count lines that stood from FirstLine on are gone.
    virtual void LinesDeleted(int FirstLine, int Count);
    // The text of Line changed.
    virtual void LinePut(int Line);
    // Once after every edit, after the calls above.
    virtual void LinesChanged();

private:
    friend class TQNCodeEditor;
    TQNCodeEditor* mEditor = nullptr;
};
