#pragma once
// A process-wide store of short texts whose characters are never freed. Strings made over
// them (QString::fromRawData) carry no reference count, so copying and destroying them costs
// no atomic operation: worth it for the words that repeat all over parsed files (identifier
// and type names). Each text is stored with one derived form of the same length (its
// lower-case form, a lookup key), per kind of form. The store is capped, so hostile or random
// texts cannot grow it without bound; past the cap nothing more is stored.
//
// Thread-safe. The strings stay valid for the life of the process; do not call utf16() on one
// such string from two threads at once (it may re-create the string in place).

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>

// The derived forms the store keeps; a text is stored once per form it is asked with.
enum class TQNTextForm : std::uint8_t {
    ScriptLower, // TQNLexer::NormalizeIdentifier
    CppKey,      // QNCppNormalizeIdentifier
};

// Stored characters of a text and of its form, both Length long.
struct TQNPooledText {
    const char16_t* Text = nullptr;
    const char16_t* FormText = nullptr;
    std::int32_t Length = 0;
};

// Texts longer than this are never stored.
constexpr std::int32_t kQNMaxPooledTextLength = 32;

inline std::uint64_t QNLoadFourChars(const char16_t* Chars)
{
    std::uint64_t word;
    std::memcpy(&word, Chars, sizeof(word));
    return word;
}

// A quick hash of short texts: four characters per step, the last step overlapping the one
// before, so a short text takes a few steps and no tail loop. Inline: lexers run it per token.
inline std::uint32_t QNHashText(const char16_t* Chars, std::int32_t Length)
{
    std::uint64_t hash = std::uint64_t(Length) * 0x9E3779B97F4A7C15ull;
    if (Length < 4) {
        for (std::int32_t i = 0; i < Length; ++i)
            hash = (hash ^ Chars[i]) * 0xC4CEB9FE1A85EC53ull;
    } else {
        for (std::int32_t i = 0; i < Length - 4; i += 4)
            hash = (hash ^ QNLoadFourChars(Chars + i)) * 0xFF51AFD7ED558CCDull;
        hash = (hash ^ QNLoadFourChars(Chars + Length - 4)) * 0xFF51AFD7ED558CCDull;
    }
    hash ^= hash >> 32;
    return std::uint32_t(hash ^ (hash >> 13));
}

// Whether two runs of Length characters are equal.
inline bool QNSameText(const char16_t* A, const char16_t* B, std::int32_t Length)
{
    if (Length < 4) {
        for (std::int32_t i = 0; i < Length; ++i)
            if (A[i] != B[i])
                return false;
        return true;
    }
    for (std::int32_t i = 0; i < Length - 4; i += 4)
        if (QNLoadFourChars(A + i) != QNLoadFourChars(B + i))
            return false;
    return QNLoadFourChars(A + Length - 4) == QNLoadFourChars(B + Length - 4);
}

// Points Result at the stored Chars (Hash from QNHashText) and their Form, made with MakeForm
// on first sight. False, with Result unchanged, when the text is too long, the store is full
// or the form's length differs from the text's.
bool QNInternText(TQNTextForm Form, const char16_t* Chars, std::int32_t Length, std::uint32_t Hash,
                  QString (*MakeForm)(QStringView), TQNPooledText& Result);

// A string over stored characters: no allocation, no reference count.
inline QString QNPooledString(const char16_t* Chars, std::int32_t Length)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(Chars), Length);
}
