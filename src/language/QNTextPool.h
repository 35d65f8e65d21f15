#pragma once
// A process-wide store of the short texts of script tokens, each with its lower-case form
// (TQNLexer::NormalizeIdentifier), whose characters are never freed. The lexer's token texts
// are strings over these characters (QString::fromRawData): they carry no reference count, so
// copying and destroying tokens costs no atomic operation, which the lexer's speed rests on.
// Such strings do not own their characters; they are working values of the thread that lexes,
// and whatever a parse keeps is made shareable first (QNShareableText.h). The store is capped,
// so hostile or random texts cannot grow it without bound; past the cap nothing more is
// stored. Thread-safe.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>

// Stored characters of a text and of its lower-case form, both Length long.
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

// Points Result at the stored Chars (Hash from QNHashText) and their form, made with MakeForm
// on first sight. False, with Result unchanged, when the text is too long, the store is full
// or the form's length differs from the text's.
bool QNInternText(const char16_t* Chars, std::int32_t Length, std::uint32_t Hash, QString (*MakeForm)(QStringView),
                  TQNPooledText& Result);

// A string over stored characters: no allocation, no reference count, no ownership.
inline QString QNPooledString(const char16_t* Chars, std::int32_t Length)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(Chars), Length);
}
