#pragma once
// Stores of the short texts a thread makes again and again (token words, type and owner
// names): each text is allocated once per store and handed out as a copy of the stored
// string from then on, so it costs a reference count instead of an allocation, and the
// strings a parse keeps own their characters like any other (any thread may read them,
// however many share one allocation). Each text is kept with one derived form of the same
// length (the lower-case form of a script word), made on first sight.
//
// A store belongs to one thread (each user keeps a thread_local one): it has no lock, and the
// reference counts of its strings are touched by other threads only when those read or free
// what a parse of this thread handed them. It is capped, so hostile or random texts cannot
// grow it without bound; past the cap nothing more is stored.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <vector>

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

// A stored text and its form; Form is Text itself (one allocation) when their characters
// are the same.
struct TQNPooledText {
    QString Text;
    QString Form;
    std::uint32_t Hash = 0;
};

class TQNTextPool {
public:
    // MakeForm gives a text's form; without one the form is the text.
    explicit TQNTextPool(QString (*MakeForm)(const QString& Text) = nullptr);
    ~TQNTextPool();

    TQNTextPool(const TQNTextPool&) = delete;
    TQNTextPool& operator=(const TQNTextPool&) = delete;

    // The stored text with the Length characters at Chars (Hash from QNHashText), stored on
    // first sight. Null when the text is empty or longer than kQNMaxPooledTextLength, when the
    // store is full, or when the form's length differs from the text's. The entry stays valid
    // until the next call. Inline for the common case, a hit at the first slot tried.
    const TQNPooledText* Find(const char16_t* Chars, std::int32_t Length, std::uint32_t Hash)
    {
        const TSlot slot = mSlots[Hash & mMask];
        if (slot.Hash == Hash && slot.Entry != 0) {
            const TQNPooledText& entry = mEntries[slot.Entry - 1];
            if (entry.Text.size() == Length &&
                QNSameText(reinterpret_cast<const char16_t*>(entry.Text.constData()), Chars, Length))
                return &entry;
        }
        return FindOrAdd(Chars, Length, Hash);
    }

private:
    // Slots are small and the entries dense in order of first sight: a lookup touches one
    // slot and, for the words met most (stored first), entries close together.
    struct TSlot {
        std::uint32_t Hash = 0;
        std::uint32_t Entry = 0; // index in mEntries plus one; 0 for a free slot
    };

    const TQNPooledText* FindOrAdd(const char16_t* Chars, std::int32_t Length, std::uint32_t Hash);
    void Grow();

    QString (*mMakeForm)(const QString&);
    std::vector<TSlot> mSlots; // open addressing
    std::size_t mMask;
    std::vector<TQNPooledText> mEntries;
};
