#pragma once
// The look the main window's template editor and script highlighter carry at start-up (row 0 of
// the colour scheme tables), for tests that capture scheme 0 from an editor of their own.

#include "QNCodeEditor.h"
#include "QNUnrealScriptHighlighter.h"

#include <QGuiApplication>
#include <QPalette>

// The start-up look of the main window: row 0 of the scheme tables.
inline void GiveDefaultDarkLook(TQNCodeEditor& Editor, TQNUnrealScriptHighlighter& H)
{
    Editor.SetEditorColors(QColor::fromRgb(0xCECECE), QColor());
    TQNEditorSchemeColors c;
    c.ActiveLine = QColor::fromRgb(0x1F003E);
    c.SelectionBackground = QColor::fromRgb(0x408080);
    c.SelectionForeground = QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
    c.GutterBackground = QColor::fromRgb(0x000000);
    c.GutterForeground = QColor::fromRgb(0xC0C0C0);
    c.GutterGradientStart = QColor::fromRgb(0x535353);
    c.GutterGradientEnd = QColor::fromRgb(0x000000);
    c.RightEdge = QColor::fromRgb(0xC0C0C0);
    c.IndentGuide = QColor::fromRgb(0xA0A0A4);
    c.CollapsedLine = QColor::fromRgb(0x808080);
    c.FolderBarLines = QColor::fromRgb(0xFFFFFF);
    Editor.SetSchemeColors(c);
    auto set = [](TQNHighlighterAttribute* A, QColor Fore, QColor Back, unsigned Style) {
        A->SetForeground(Fore);
        A->SetBackground(Back);
        A->SetStyle(Style);
    };
    set(H.CommentAttri(), QColor::fromRgb(0xC0C0C0), {}, fsNone);
    set(H.DirecAttri(), QColor::fromRgb(0x00D900), {}, fsNone);
    set(H.IdentifierAttri(), QColor::fromRgb(0xD8EBEB), {}, fsNone);
    set(H.InvalidAttri(), {}, QColor::fromRgb(0xFF0000), fsNone);
    set(H.KeyAttri(), QColor::fromRgb(0xFFDC71), {}, fsBold);
    set(H.Key2Attri(), QColor::fromRgb(0x77D2FF), {}, fsBold);
    set(H.NumberAttri(), QColor::fromRgb(0x80FFFF), {}, fsBold);
    set(H.SpaceAttri(), QColor::fromRgb(0x484848), {}, fsNone);
    set(H.StringAttri(), QColor::fromRgb(0x0FFF0F), {}, fsNone);
    set(H.SingleStringAttri(), QColor::fromRgb(0xFFA6D2), {}, fsNone);
    set(H.SymbolAttri(), QColor::fromRgb(0xFF9F71), {}, fsBold);
}
