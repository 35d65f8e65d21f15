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

// A package of what the previews animate and fonts, in the given version: a palette Pal; P8
// textures Src and Glass (16 x 16); a FireTexture Flame (32 x 16, no mips, sparks of several
// kinds in its trailing data); a WaveTexture Ripples (16 x 16 with a mip, three Drops); a
// WetTexture Puddle (32 x 32 over Src); an IceTexture Frost (16 x 16 over Src and Glass); and
// a Font Big with two pages (the first on Src, the second without texture), three characters
// per page.
QByteArray QNTestPreviewPackage(int Version, const QString& PackageName = QStringLiteral("Previews"));
