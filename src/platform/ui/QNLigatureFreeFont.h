#pragma once
// Text without ligatures for controls that build their fonts from a family name alone.
// QScintilla makes the editor's fonts from family, size, weight and slant, so nothing set on
// the font it is given reaches its shaping. A family can: a copy of the font whose ligature
// features carry tags no text shaper applies, registered with the application under a name of
// its own. Copies are made once per family and run, and stay registered until the program ends.
//
// UI thread only (the application's font database).

#include <QByteArray>
#include <QString>

// The family that draws Family's text without ligatures: its copy's, made on first use; Family
// itself when its font has no ligature features or cannot be copied.
QString QNLigatureFreeFamily(const QString& Family);
// Whether Family is a copy made by QNLigatureFreeFamily (not a font to offer the user).
bool QNIsLigatureFreeCopy(const QString& Family);

// Renames the ligature features (liga, clig, dlig, hlig, calt) of an OpenType GSUB table in
// place; true when one was renamed. A table too short for what it says it holds is left alone.
bool QNDisableLigatureFeatures(QByteArray& Gsub);
