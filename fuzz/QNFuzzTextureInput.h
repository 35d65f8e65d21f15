#pragma once
// How the texture decoder target reads its input, shared with the seed writer so that seeds
// decode: byte 0 picks the format, bytes 1-2 and 3-4 the width and height (little-endian,
// taken modulo 16384), byte 5 the flags (bit 0 masked, bit 1 alpha texture), byte 6 the
// palette size (0 to 255 colours of four bytes follow), then the pixel data.

#include <cstdint>

constexpr int kQNFuzzTextureFormats[] = {0, 3, 4, 5, 18, 19};
constexpr int kQNFuzzTextureHeaderSize = 7;
