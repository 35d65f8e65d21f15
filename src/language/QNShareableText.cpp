/*
 * Gives strings that own their characters: a short text found in the thread's pool comes back as
 * the pool's copy, and any other text is copied.
 */
#include "QNShareableText.h"

#include "QNTextPool.h"

QString QNSharedText(QStringView Text)
{
    if (Text.isEmpty())
        return QString();
    thread_local TQNTextPool texts;
    const auto* chars = reinterpret_cast<const char16_t*>(Text.data());
    // Too long for the pool: length 0 skips the lookup and copies.
    const std::int32_t length = Text.size() > kQNMaxPooledTextLength ? 0 : std::int32_t(Text.size());
    if (TQNPooledText* text = length > 0 ? texts.Find(chars, length, QNHashText(chars, length)) : nullptr)
        return text->Text.Copy();
    return Text.toString();
}

QString QNShareableText(const QString& Text)
{
    return Text.isEmpty() || Text.data_ptr().isMutable() ? Text : QNSharedText(Text);
}
