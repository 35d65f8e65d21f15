#pragma once
// Text order of the resource browser's trees: ordinal after folding a-z to upper case, other
// characters as they are (what the game's own lists do, independent of the user's locale).
// Pure functions; thread-safe.

#include <QString>

#include <algorithm>

constexpr char16_t QNFoldAscii(char16_t C)
{
    return C >= u'a' && C <= u'z' ? char16_t(C - (u'a' - u'A')) : C;
}

// <0, 0, >0.
inline int QNCompareTextAscii(const QString& A, const QString& B)
{
    const qsizetype count = std::min(A.size(), B.size());
    const char16_t* a = reinterpret_cast<const char16_t*>(A.constData());
    const char16_t* b = reinterpret_cast<const char16_t*>(B.constData());
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t x = QNFoldAscii(a[i]);
        const char16_t y = QNFoldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

inline bool QNSameTextAscii(const QString& A, const QString& B)
{
    return A.size() == B.size() && QNCompareTextAscii(A, B) == 0;
}
