#include "QNShareableText.h"

#include "QNSymbols.h"
#include "QNTextPool.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

bool OwnsItsCharacters(const QString& Text)
{
    return Text.isEmpty() || Text.data_ptr().isMutable();
}

// The thread's shared copies of short texts, by content (open addressing).
class TShareableTexts {
public:
    QString Get(QStringView Text)
    {
        const auto* chars = reinterpret_cast<const char16_t*>(Text.data());
        if (Text.size() > kQNMaxPooledTextLength)
            return Text.toString();
        const std::int32_t length = std::int32_t(Text.size());
        const std::uint32_t hash = QNHashText(chars, length);
        if (mSlots.empty())
            mSlots.resize(kInitialSlots);
        std::size_t mask = mSlots.size() - 1;
        std::size_t index = hash & mask;
        for (; !mSlots[index].Text.isNull(); index = (index + 1) & mask) {
            const TSlot& slot = mSlots[index];
            if (slot.Hash == hash && slot.Text.size() == length &&
                QNSameText(reinterpret_cast<const char16_t*>(slot.Text.constData()), chars, length))
                return slot.Text;
        }
        QString owned = Text.toString();
        if (mCount >= kMaxTexts)
            return owned;
        mSlots[index] = {owned, hash};
        if (++mCount * 2 > mSlots.size())
            Grow();
        return owned;
    }

private:
    struct TSlot {
        QString Text; // null for a free slot
        std::uint32_t Hash = 0;
    };

    void Grow()
    {
        std::vector<TSlot> old(mSlots.size() * 2);
        old.swap(mSlots);
        const std::size_t mask = mSlots.size() - 1;
        for (TSlot& slot : old) {
            if (slot.Text.isNull())
                continue;
            std::size_t index = slot.Hash & mask;
            while (!mSlots[index].Text.isNull())
                index = (index + 1) & mask;
            mSlots[index] = std::move(slot);
        }
    }

    // Some tens of thousands of distinct words make a whole game; past the cap texts are
    // copied without being kept.
    static constexpr std::size_t kInitialSlots = 1024; // power of two
    static constexpr std::size_t kMaxTexts = 128 * 1024;

    std::vector<TSlot> mSlots;
    std::size_t mCount = 0;
};

TShareableTexts& ThreadTexts()
{
    thread_local TShareableTexts texts;
    return texts;
}

void Share(QString& Text)
{
    if (!OwnsItsCharacters(Text))
        Text = ThreadTexts().Get(Text);
}

// The texts of one parse made shareable so far, by the address and length of the characters
// they showed. Within one call the characters a string of the parse shows stay alive (the
// file holds them), so one address and length is one text, and the many repeats of a parse
// (owner names, type words, file names) are found without hashing the text. A slot taken by
// another address is simply overwritten.
class TParseTexts {
public:
    void Share(QString& Text)
    {
        if (OwnsItsCharacters(Text))
            return;
        const QChar* chars = Text.constData();
        const qsizetype length = Text.size();
        TSlot& slot =
            mSlots[(std::uint64_t(reinterpret_cast<std::uintptr_t>(chars)) * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (slot.Chars == chars && slot.Length == length) {
            Text = slot.Text;
            return;
        }
        Text = ThreadTexts().Get(Text);
        slot = {chars, length, Text};
    }

    void Share(TQNToken& Token)
    {
        Share(Token.Text);
        Share(Token.LowerText);
    }

    void Share(TQNSymbol& Symbol)
    {
        for (QString* text :
             {&Symbol.Name, &Symbol.NormalizedName, &Symbol.TypeName, &Symbol.OwnerClassName, &Symbol.OwnerStateName,
              &Symbol.OwnerFunctionName, &Symbol.NormalizedOwnerClassName, &Symbol.NormalizedOwnerStateName,
              &Symbol.NormalizedOwnerFunctionName, &Symbol.SourceFileName, &Symbol.DeclarationText, &Symbol.DocComment,
              &Symbol.ResourceGroupName, &Symbol.DefaultValueText})
            Share(*text);
    }

private:
    static constexpr int kBits = 8;
    struct TSlot {
        const QChar* Chars = nullptr;
        qsizetype Length = 0;
        QString Text;
    };
    std::array<TSlot, std::size_t(1) << kBits> mSlots;
};

} // namespace

QString QNSharedText(QStringView Text)
{
    return Text.isEmpty() ? QString() : ThreadTexts().Get(Text);
}

QString QNShareableText(const QString& Text)
{
    return OwnsItsCharacters(Text) ? Text : ThreadTexts().Get(Text);
}

void QNMakeShareable(TQNToken& Token)
{
    Share(Token.Text);
    Share(Token.LowerText);
}

void QNMakeShareable(TQNParsedFile& File)
{
    TParseTexts texts;
    for (QString* text : {&File.SourceFileName, &File.ClassName, &File.ParentClassName, &File.WithinClassName})
        texts.Share(*text);
    for (const auto& symbol : File.Symbols)
        texts.Share(*symbol);
    for (const auto& symbol : File.DefaultValues)
        texts.Share(*symbol);
    for (const auto& range : File.CodeFoldRanges) {
        texts.Share(range->Name);
        texts.Share(range->SourceFileName);
    }
    for (const auto& site : File.EventManagerCalls) {
        for (QString* text :
             {&site->EventName, &site->NormalizedEventName, &site->CallbackName, &site->NormalizedCallbackName,
              &site->ScoreCallbackName, &site->NormalizedScoreCallbackName, &site->EventTypeText,
              &site->ReceiverExpression, &site->OwnerClassName, &site->OwnerStateName, &site->OwnerFunctionName,
              &site->SourceFileName, &site->SourceLineText})
            texts.Share(*text);
        for (TQNToken* token : {&site->CallToken, &site->EventToken, &site->CallbackToken, &site->ScoreCallbackToken})
            texts.Share(*token);
    }
}
