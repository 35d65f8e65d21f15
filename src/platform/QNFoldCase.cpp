#include "QNFoldCase.h"

namespace {

bool NeedsFolding(const QString& Text)
{
    for (QChar ch : Text) {
        const char16_t c = ch.unicode();
        if ((c >= u'A' && c <= u'Z') || c >= 0x80)
            return true;
    }
    return false;
}

} // namespace

QString QNFoldCase(const QString& Text)
{
    if (!NeedsFolding(Text))
        return Text;
    QString result = Text;
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const qsizetype n = result.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = out[i];
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                out[i] = char16_t(c + 32);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(out[i + 1])) {
            const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, out[i + 1]));
            if (QChar::requiresSurrogates(lower)) {
                out[i] = QChar::highSurrogate(lower);
                out[i + 1] = QChar::lowSurrogate(lower);
            }
            ++i;
            continue;
        }
        // Capital I with dot above has no one-character lower case in Qt's table (its full
        // mapping is two characters); its simple mapping is a plain i.
        const char32_t lower = c == 0x0130 ? U'i' : QChar::toLower(char32_t(c));
        if (!QChar::requiresSurrogates(lower))
            out[i] = char16_t(lower);
    }
    return result;
}
