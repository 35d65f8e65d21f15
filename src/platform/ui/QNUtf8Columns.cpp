/*
 * Walks UTF-8 bytes one character at a time, using the lead byte and a check of the continuation
 * bytes, and builds each public conversion on that walk. A lead byte that is not a valid start
 * becomes a one-byte, one-unit character. So does one whose continuation bytes are wrong or cut
 * off by ByteCount. The walk therefore always moves forward and counts every byte.
 */
#include "QNUtf8Columns.h"

#include <cstring>

namespace {

// Bytes taken by the character whose lead byte is Lead, and the UTF-16 units it becomes.
void DecodeLead(unsigned char Lead, int& Bytes, int& Units)
{
    // Continuation bytes 0x80 to 0xBF and the leads 0xC0, 0xC1 and 0xF5 and above fall to the last
    // branch and count as one byte each.
    if (Lead < 0x80) {
        Bytes = 1;
        Units = 1;
    } else if (Lead >= 0xC2 && Lead <= 0xDF) {
        Bytes = 2;
        Units = 1;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Bytes = 3;
        Units = 1;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        // Four-byte sequences hold code points above U+FFFF, which take a surrogate pair in
        // UTF-16, so they count two units.
        Bytes = 4;
        Units = 2;
    } else {
        Bytes = 1;
        Units = 1;
    }
}

// Length of the character at Pos, shortened to one byte when its continuation bytes are missing.
void CharacterAt(const char* Bytes, int ByteCount, int Pos, int& Length, int& Units)
{
    DecodeLead(static_cast<unsigned char>(Bytes[Pos]), Length, Units);
    if (Length == 1)
        return;
    // A character cut off by the end counts for its lead byte alone, and the bytes after it are
    // then walked as lone bytes: E2 82 with ByteCount 2 gives one unit for E2 and one for 82.
    if (Pos + Length > ByteCount) {
        Length = 1;
        Units = 1;
        return;
    }
    for (int i = 1; i < Length; ++i) {
        if ((static_cast<unsigned char>(Bytes[Pos + i]) & 0xC0) != 0x80) {
            Length = 1;
            Units = 1;
            return;
        }
    }
}

// Calls Visit(byte position, UTF-16 units) for each character until Visit returns false.
template <typename TVisit>
void ForEachCharacter(const char* Bytes, int ByteCount, TVisit Visit)
{
    int pos = 0;
    while (pos < ByteCount) {
        int length = 1;
        int charUnits = 1;
        CharacterAt(Bytes, ByteCount, pos, length, charUnits);
        if (!Visit(pos, charUnits))
            return;
        pos += length;
    }
}

} // namespace

bool QNIsAsciiBytes(const char* Bytes, int ByteCount)
{
    for (int i = 0; i < ByteCount; ++i) {
        if (static_cast<unsigned char>(Bytes[i]) >= 0x80)
            return false;
    }
    return true;
}

int QNUtf16LengthOfUtf8(const char* Bytes, int ByteCount)
{
    int units = 0;
    ForEachCharacter(Bytes, ByteCount, [&units](int, int CharUnits) {
        units += CharUnits;
        return true;
    });
    return units;
}

int QNUtf8OffsetOfUtf16(const char* Bytes, int ByteCount, int Utf16Offset)
{
    int units = 0;
    // Stays ByteCount when the walk ends before reaching Utf16Offset.
    int result = ByteCount;
    ForEachCharacter(Bytes, ByteCount, [&](int Pos, int CharUnits) {
        // Stops at the first character that would pass the offset: with a pair starting at unit 3,
        // offsets 3 and 4 both give the pair's first byte.
        if (units + CharUnits > Utf16Offset) {
            result = Pos;
            return false;
        }
        units += CharUnits;
        return true;
    });
    return result;
}

void QNBuildUtf16ToUtf8Offsets(const char* Bytes, int ByteCount, std::vector<int>& Offsets)
{
    Offsets.clear();
    ForEachCharacter(Bytes, ByteCount, [&Offsets](int Pos, int CharUnits) {
        for (int u = 0; u < CharUnits; ++u)
            Offsets.push_back(Pos);
        return true;
    });
    // The end entry lets an offset equal to the line's length map to ByteCount: for C3 A9 61 the
    // table is 0, 2, 3.
    Offsets.push_back(ByteCount);
}
