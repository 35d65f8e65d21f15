#pragma once
// How the texture decoder target reads its input, shared with the seed writer so that seeds
// decode: byte 0 picks the format, bytes 1-2 and 3-4 the width and height (little-endian,
// taken modulo 16384), byte 5 the flags (bit 0 masked, bit 1 alpha texture), byte 6 the
// palette size (0 to 255 colours of four bytes follow), then the pixel data.
//
// The same input then becomes the source of a procedural preview: byte 5's bits 2 and 3 pick
// the class (kQNFuzzPreviewClasses), bit 4 keeps the width and height as they are (else each
// is 8 << (its low byte % 4): a preview runs 72 frames, so it stays small), bit 5 leaves the
// wet and ice dependencies out (else the source stands in for them), bit 6 gives the preview
// the texture's format (else P8). The pixel data is also the trailing data (fire sparks), and
// its last bytes, read backwards, give the properties: five bytes per name of
// kQNFuzzPreviewProperties (a selector: % 4 = 0 absent, 1 byte, 2 int, 3 float; then four value
// bytes), then up to 64 Drops elements of ten bytes (a two-byte array index, then the eight
// drop bytes).

#include <cstdint>

constexpr int kQNFuzzTextureFormats[] = {0, 3, 4, 5, 18, 19};
constexpr int kQNFuzzTextureHeaderSize = 7;

constexpr const char* kQNFuzzPreviewClasses[] = {"FireTexture", "WaveTexture", "WetTexture", "IceTexture"};
constexpr const char* kQNFuzzPreviewProperties[] = {
    "NumSparks",     "SparksLimit",  "GlobalPhase", "StarStatus", "RenderHeat", "NumDrops",  "WaveAmp",
    "BumpMapLight",  "BumpMapAngle", "PhongRange",  "PhongSize",  "UDisplace",  "VDisplace", "PanningStyle",
    "HorizPanSpeed", "VertPanSpeed", "Frequency",   "Amplitude",  "TimeMethod", "bRising",   "MoveIce",
};
constexpr int kQNFuzzPreviewPropertySize = 5;
constexpr int kQNFuzzPreviewDropSize = 10;
constexpr int kQNFuzzPreviewMaxDrops = 64;
