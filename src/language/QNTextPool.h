#pragma once
// Stores of the short texts a thread makes again and again (token words, type and owner
// names): each text is allocated once per store and handed out from then on, so the strings a
// parse keeps own their characters like any other (any thread may read them, however many
// share one allocation) and cost no allocation. Each text is kept with one derived form of the
// same length (the lower-case form of a script word), made on first sight.
//
// A store belongs to one thread at a time: it has no lock, and the reference counts of its
// strings are touched by other threads only when those read or free what a parse of this
// thread handed them. It is capped, so hostile or random texts cannot grow it without bound;
// past the cap nothing more is stored. Entries never move, and a store that is never freed
// (the lexer's, see QNLexer.cpp) keeps the characters of its texts for the whole run.

#include <QSet>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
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

// The hash of a whole script text kept with its parse (TQNParsedFile::SourceTextHash): whoever
// compares a text with that field hashes the text with this. Sixteen bytes per step, a tenth of
// what qHash costs on a script.
std::size_t QNSourceTextHash(QStringView Text);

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

// A string over characters it does not own, made inline (no call, no reference count): for
// characters that outlive every copy.
inline QString QNTextView(const char16_t* Chars, qsizetype Length)
{
    return QString(QString::DataPointer(nullptr, const_cast<char16_t*>(Chars), Length));
}

// Copies of one string made without an atomic operation each: the holder takes references
// in batches and gives back what is left of a batch when it goes. The copies are ordinary
// strings that own their characters, released as any other, by any thread; the holder
// itself belongs to one thread at a time. For a text handed to many records of a parse (a
// file name, owner names, words): one reference-count operation per batch instead of one per
// copy, which on a busy parse is a fifth of its time.
class TQNTextCopies {
public:
    TQNTextCopies() = default;
    explicit TQNTextCopies(QString Text) : mText(std::move(Text)) {}
    ~TQNTextCopies() { GiveBack(); }

    TQNTextCopies(const TQNTextCopies&) = delete;
    TQNTextCopies& operator=(const TQNTextCopies&) = delete;
    TQNTextCopies(TQNTextCopies&& Other) noexcept
        : mText(std::move(Other.mText)), mSpare(std::exchange(Other.mSpare, 0))
    {
    }
    TQNTextCopies& operator=(TQNTextCopies&& Other) noexcept
    {
        if (this != &Other) {
            GiveBack();
            mText = std::move(Other.mText);
            mSpare = std::exchange(Other.mSpare, 0);
        }
        return *this;
    }

    const QString& Text() const { return mText; }

    QString Copy()
    {
        QString::DataPointer& data = mText.data_ptr();
        if (!data.d) // empty, or over characters it does not own: copying touches no count
            return mText;
        if (mSpare == 0)
            TakeBatch();
        --mSpare;
        return QString(QString::DataPointer(data.d, data.ptr, data.size));
    }

private:
    void TakeBatch();
    void GiveBack();

    QString mText;
    std::int32_t mSpare = 0; // references taken and not yet handed out
};

// Releases the strings of a set of records freed together: strings that share one allocation
// (owner names, the file name, words) give back their references in one operation per run of
// equal ones instead of one each. Release leaves the string null; the rest are given back
// by Flush or the destructor, which free what no one else holds.
class TQNTextRelease {
public:
    TQNTextRelease() = default;
    ~TQNTextRelease() { Flush(); }

    TQNTextRelease(const TQNTextRelease&) = delete;
    TQNTextRelease& operator=(const TQNTextRelease&) = delete;

    void Release(QString& Text)
    {
        QString::DataPointer& data = Text.data_ptr();
        if (!data.d)
            return;
        TSlot& slot = mSlots[(std::uintptr_t(data.d) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - kSlotBits)];
        if (slot.Data != data.d) {
            GiveBack(slot);
            slot.Data = data.d;
        }
        ++slot.Count;
        data.d = nullptr;
        data.ptr = nullptr;
        data.size = 0;
    }
    void Flush()
    {
        for (TSlot& slot : mSlots)
            GiveBack(slot);
    }

private:
    struct TSlot {
        QTypedArrayData<char16_t>* Data = nullptr;
        std::int32_t Count = 0;
    };
    static constexpr int kSlotBits = 6;

    static void GiveBack(TSlot& Slot);

    TSlot mSlots[1 << kSlotBits];
};

// The texts one parse makes (declaration texts, doc comments, type and value texts), written
// one after another into shared blocks instead of taking an allocation each: each text is a
// string over its own part of a block, NUL-terminated like any string, holding a reference to
// the block (taken in batches, as TQNTextCopies does); the block is freed with its last text.
// To its readers such a string is an ordinary one; one that is changed gets a copy of its own
// first, as any shared string does. A writer belongs to one thread at a time.
class TQNTextBlocks {
public:
    TQNTextBlocks() = default;
    ~TQNTextBlocks() { Reset(); }

    TQNTextBlocks(const TQNTextBlocks&) = delete;
    TQNTextBlocks& operator=(const TQNTextBlocks&) = delete;

    // New blocks hold about this many characters (a parse sizes them by its text).
    void SetBlockSize(qsizetype Characters);
    // A copy of Text; for an empty Text, what Text.toString() gives.
    QString Keep(QStringView Text)
    {
        if (Text.isEmpty())
            return Text.toString();
        char16_t* out = Reserve(Text.size());
        std::memcpy(out, Text.data(), std::size_t(Text.size()) * sizeof(char16_t));
        return Finish(Text.size());
    }
    // Room for Length characters to be written in place, then kept by Finish with the number
    // written (at most Length, at least 1).
    char16_t* Reserve(qsizetype Length)
    {
        if (Length >= mFree)
            return ReserveElsewhere(Length);
        mSingle = false;
        return mNext;
    }
    QString Finish(qsizetype Length);
    // Gives back what the writer holds; the texts made stay valid.
    void Reset();

private:
    char16_t* ReserveElsewhere(qsizetype Length);

    QString mBlock;       // the block written now, or the string of a long text (mSingle)
    bool mSingle = false; // the text being written has a string of its own
    QString mOwnText;     // that string
    char16_t* mNext = nullptr;
    qsizetype mFree = 0; // characters left in the block, its terminating NUL included
    qsizetype mBlockSize = 1024;
    std::int32_t mSpare = 0; // references to the block taken and not yet handed out
};

// Writes texts into a writer's blocks, each distinct text once: a text equal to one written
// before is that string again. For texts that repeat by the thousand (the declarations of a
// long script); the texts seen are remembered as long as this object lives, the strings last
// as long as they are held. One thread at a time, as its writer.
class TQNEqualTexts {
public:
    explicit TQNEqualTexts(TQNTextBlocks& Blocks) : mBlocks(Blocks) {}

    // A copy of Text, or the one made before of an equal text.
    QString Keep(QStringView Text);
    // Text becomes such a copy, unless it takes no more room than its own characters (a word
    // shared already, a string of its own): then it stays as it is.
    void Share(QString& Text);

private:
    TQNTextBlocks& mBlocks;
    QSet<QString> mTexts;
};

// A stored text and its form (Form's characters are Text's when they are the same). Copies
// own their characters; views point at them.
struct TQNPooledText {
    TQNTextCopies Text;
    TQNTextCopies Form;
    std::uint32_t Hash = 0;

    QString TextView() const { return View(Text.Text()); }
    QString FormView() const { return View(Form.Text()); }

private:
    static QString View(const QString& S)
    {
        return QNTextView(reinterpret_cast<const char16_t*>(S.constData()), S.size());
    }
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
    // store is full, or when the form's length differs from the text's. Inline for the common
    // case, a hit at the first slot tried.
    TQNPooledText* Find(const char16_t* Chars, std::int32_t Length, std::uint32_t Hash)
    {
        const TSlot slot = mSlots[Hash & mMask];
        if (slot.Hash == Hash && slot.Entry != 0) {
            TQNPooledText& entry = Entry(slot.Entry);
            const QString& text = entry.Text.Text();
            if (text.size() == Length && QNSameText(reinterpret_cast<const char16_t*>(text.constData()), Chars, Length))
                return &entry;
        }
        return FindOrAdd(Chars, Length, Hash);
    }
    TQNPooledText* Find(QStringView Text)
    {
        const auto* chars = reinterpret_cast<const char16_t*>(Text.data());
        if (Text.isEmpty() || Text.size() > kQNMaxPooledTextLength)
            return nullptr;
        const std::int32_t length = std::int32_t(Text.size());
        return Find(chars, length, QNHashText(chars, length));
    }

private:
    // Slots are small and the entries dense in order of first sight: a lookup touches one
    // slot and, for the words met most (stored first), entries close together.
    struct TSlot {
        std::uint32_t Hash = 0;
        std::uint32_t Entry = 0; // index of the entry plus one; 0 for a free slot
    };
    static constexpr int kChunkBits = 10; // entries are stored in chunks of 1,024 that never move

    TQNPooledText& Entry(std::uint32_t Number) const
    {
        const std::uint32_t index = Number - 1;
        return mChunks[index >> kChunkBits][index & ((1u << kChunkBits) - 1)];
    }
    TQNPooledText* FindOrAdd(const char16_t* Chars, std::int32_t Length, std::uint32_t Hash);
    void Grow();

    QString (*mMakeForm)(const QString&);
    std::vector<TSlot> mSlots; // open addressing
    std::size_t mMask;
    std::vector<std::unique_ptr<TQNPooledText[]>> mChunks;
    std::uint32_t mCount = 0;
    std::int64_t mChars = 0; // characters stored, forms included
};
