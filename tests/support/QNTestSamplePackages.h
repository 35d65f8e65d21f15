#pragma once
// Ready-made packages for tests and fuzz seeds, written by TQNTestPackageWriter.

#include <QByteArray>
#include <QString>

// A package holding every kind the reader knows, in the given version (62, 63, 64 or later):
// groups UI and UI.Icons; a palette Pal; textures of each decoded format with mips (P8
// UI.Icons.Tex8 masked with two mips, UI.TexDXT1 in both DXT1 modes, TexRGB8, TexRGBA8,
// TexRGBA32S, TexMono), a FireTexture Fire without mips; sounds Beep (WAV), Music (MP3) and
// Voice (Ogg); a Font; and Thing, flagged with a state frame, carrying every property type.
QByteArray QNTestEveryKindPackage(int Version, const QString& PackageName = QStringLiteral("Every"));
