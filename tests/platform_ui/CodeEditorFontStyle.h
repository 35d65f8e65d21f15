#pragma once
// The editor font's style as the code editor draws it, for the tests of the code editor, the
// settings dialog's previews and the main window's editors.

#include "QNCodeEditor.h"

#include <QFont>
#include <QImage>

// Style flags as the settings file stores them.
enum TFontStyleBits : unsigned {
    fbBold = 1,
    fbItalic = 2,
    fbUnderline = 4,
    fbStrikeOut = 8,
};

struct TFontStyleCase {
    const char* Name;
    unsigned Bits;
};

// Each style alone and all of them together.
inline constexpr TFontStyleCase FontStyleCases[] = {
    {"bold", fbBold},
    {"italic", fbItalic},
    {"underline", fbUnderline},
    {"strikeout", fbStrikeOut},
    {"all four", fbBold | fbItalic | fbUnderline | fbStrikeOut},
};

inline QFont WithFontStyle(QFont Font, unsigned Bits)
{
    Font.setBold(Bits & fbBold);
    Font.setItalic(Bits & fbItalic);
    Font.setUnderline(Bits & fbUnderline);
    Font.setStrikeOut(Bits & fbStrikeOut);
    return Font;
}

inline unsigned FontStyleBits(const QFont& Font)
{
    return (Font.bold() ? fbBold : 0u) | (Font.italic() ? fbItalic : 0u) | (Font.underline() ? fbUnderline : 0u) |
           (Font.strikeOut() ? fbStrikeOut : 0u);
}

// The style the control draws the character at Pos with (styled first when it is not yet).
inline unsigned DrawnFontStyle(TQNCodeEditor& Editor, const TQNBufferCoord& Pos)
{
    Editor.StyleThroughLine(Pos.Line);
    const auto style = static_cast<unsigned long>(
        Editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(Editor.BytePosition(Pos))));
    unsigned bits = 0;
    if (Editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style) != 0)
        bits |= fbBold;
    if (Editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, style) != 0)
        bits |= fbItalic;
    if (Editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETUNDERLINE, style) != 0)
        bits |= fbUnderline;
    if (Editor.IndicatorValueAt(TQNCodeEditor::StrikeOutIndicator, Pos) != 0)
        bits |= fbStrikeOut;
    return bits;
}

// The text area as painted, without the caret (it blinks).
inline QImage PaintedText(TQNCodeEditor& Editor)
{
    Editor.SendScintilla(QsciScintillaBase::SCI_SETCARETSTYLE,
                         static_cast<unsigned long>(QsciScintillaBase::CARETSTYLE_INVISIBLE));
    return Editor.viewport()->grab().toImage();
}
