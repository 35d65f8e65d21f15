#pragma once
// Column arithmetic between the editor's UTF-8 buffer and the UTF-16 columns the rest of the
// program counts in. Bytes that do not form valid UTF-8 count as one UTF-16 unit each, the same
// way a lone byte shows as one replacement character.

#include <QString>

#include <vector>

// UTF-16 units in the first ByteCount bytes of Bytes; a cut inside a character counts the
// character only when its lead byte lies before the cut.
int QNUtf16LengthOfUtf8(const char* Bytes, int ByteCount);
// Byte offset of the UTF-16 offset Utf16Offset inside a line of ByteCount bytes. Offsets past the
// line end give ByteCount; an offset between the two halves of a surrogate pair gives the
// character's start.
int QNUtf8OffsetOfUtf16(const char* Bytes, int ByteCount, int Utf16Offset);
// Byte start of every UTF-16 unit of the line plus one entry for the line end, so that
// Offsets[u] is the byte where unit u begins (both halves of a pair map to the same byte).
// Offsets is reused to keep styling free of allocations.
void QNBuildUtf16ToUtf8Offsets(const char* Bytes, int ByteCount, std::vector<int>& Offsets);
// True when every byte is below 0x80, so byte and UTF-16 offsets agree.
bool QNIsAsciiBytes(const char* Bytes, int ByteCount);
