#pragma once
// Whether a font can serve as the script editor's font: it must exist and be monospaced (the
// editor lays text out in columns). UI thread only (font matching needs the GUI application).

#include <QString>

class QFont;

// True when the editor can use the font; else false and a sentence saying why. The tab width
// and extra line spacing are what the editor will use with it (below 1: 1 and 0).
bool TryValidateEditorFont(const QFont* AFont, int ATabWidth, int AExtraLineSpacing, QString& ErrorMessage);

// The monospace part of that check, on the font the system resolves for the request: false
// with a sentence when the family is not installed or its characters differ in width.
bool IsMonospacedFont(const QFont& AFont, QString& ErrorMessage);
