#include "QNTextPool.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

class TTextPool {
public:
    static TTextPool& Instance()
    {
        // Never destroyed: strings anywhere, also in other statics, may point into it.
        static TTextPool* pool = new TTextPool;
        return *pool;
    }

    bool Intern(const char16_t* chars, std::int32_t length, std::uint32_t hash, QString (*MakeForm)(QStringView),
                TQNPooledText& Result)
    {
        if (length > kQNMaxPooledTextLength)
            return false;
        std::lock_guard<std::mutex> lock(mMutex);
        const std::uint32_t mask = std::uint32_t(mSlots.size()) - 1;
        std::uint32_t index = hash & mask;
        for (; mSlots[index].Text; index = (index + 1) & mask) {
            const Slot& slot = mSlots[index];
            if (slot.Hash == hash && slot.Length == length &&
                std::memcmp(slot.Text, chars, size_t(length) * sizeof(char16_t)) == 0) {
                Result = {slot.Text, slot.FormText, length};
                return true;
            }
        }
        const QString form = MakeForm(QStringView(chars, length));
        if (form.size() != length)
            return false;
        const char16_t* formChars = reinterpret_cast<const char16_t*>(form.constData());
        const bool bSameForm = std::memcmp(formChars, chars, size_t(length) * sizeof(char16_t)) == 0;
        const std::int32_t needed = bSameForm ? length : 2 * length;
        if (mStoredChars + needed > kMaxPooledChars || mCount >= kMaxPooledTexts)
            return false;
        Slot& slot = mSlots[index];
        slot.Hash = hash;
        slot.Length = length;
        slot.Text = Store(chars, length);
        slot.FormText = bSameForm ? slot.Text : Store(formChars, length);
        Result = {slot.Text, slot.FormText, length};
        if (++mCount * 2 > mSlots.size())
            Grow();
        return true;
    }

private:
    struct Slot {
        std::uint32_t Hash = 0;
        std::int32_t Length = 0;
        const char16_t* Text = nullptr; // null for a free slot
        const char16_t* FormText = nullptr;
    };

    TTextPool() : mSlots(kInitialSlots) {}

    const char16_t* Store(const char16_t* chars, std::int32_t length)
    {
        if (mChunks.empty() || mChunkUsed + length > kPoolChunkChars) {
            mChunks.push_back(std::make_unique<char16_t[]>(kPoolChunkChars));
            mChunkUsed = 0;
        }
        char16_t* out = mChunks.back().get() + mChunkUsed;
        std::memcpy(out, chars, size_t(length) * sizeof(char16_t));
        mChunkUsed += length;
        mStoredChars += length;
        return out;
    }

    void Grow()
    {
        std::vector<Slot> old(mSlots.size() * 2);
        old.swap(mSlots);
        const std::uint32_t mask = std::uint32_t(mSlots.size()) - 1;
        for (const Slot& slot : old) {
            if (!slot.Text)
                continue;
            std::uint32_t index = slot.Hash & mask;
            while (mSlots[index].Text)
                index = (index + 1) & mask;
            mSlots[index] = slot;
        }
    }

    // A whole game's scripts and native headers hold some tens of thousands of distinct
    // words; these caps keep the store under about 8 MB, whatever is parsed.
    static constexpr std::int32_t kPoolChunkChars = 32 * 1024;
    static constexpr std::int64_t kMaxPooledChars = 1024 * 1024;
    static constexpr size_t kMaxPooledTexts = 128 * 1024;
    static constexpr size_t kInitialSlots = 4096; // power of two

    std::mutex mMutex;
    std::vector<Slot> mSlots;
    size_t mCount = 0;
    std::vector<std::unique_ptr<char16_t[]>> mChunks;
    std::int32_t mChunkUsed = 0;
    std::int64_t mStoredChars = 0;
};

} // namespace

bool QNInternText(const char16_t* Chars, std::int32_t Length, std::uint32_t Hash, QString (*MakeForm)(QStringView),
                  TQNPooledText& Result)
{
    return TTextPool::Instance().Intern(Chars, Length, Hash, MakeForm, Result);
}
