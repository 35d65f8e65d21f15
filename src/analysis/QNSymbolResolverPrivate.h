#pragma once
// Private to the symbol resolver's own sources (QNSymbolResolver*.cpp): the symbol-kind tests,
// fold-range scopes and argument-list scanning they share. No other unit includes it.

#include "QNSymbolResolver.h"

#include <vector>

namespace QNSymbolResolverDetail {

using TScanner = TQNResolverScanner;
using TTypes = TQNResolverTypes;


inline bool IsLocalKind(TQNSymbolKind Kind)
{
    return Kind == uskParameter || Kind == uskLocalVariable;
}

inline bool IsFunctionKind(TQNSymbolKind Kind)
{
    return Kind == uskFunction || Kind == uskOperator;
}

// The innermost fold range of that kind holding the line (the first on equal start lines).
inline const TQNFoldRange* InnermostFoldRange(const TQNParsedFile* ParsedFile, TQNFoldKind Kind, int Line)
{
    if (!ParsedFile)
        return nullptr;
    const TQNFoldRange* best = nullptr;
    for (const auto& range : ParsedFile->CodeFoldRanges)
        if (range->Kind == Kind && range->StartLine <= Line && Line <= range->EndLine &&
            (!best || range->StartLine > best->StartLine))
            best = range.get();
    return best;
}

// The nearest function or operator declared on or above the line (the first on equal lines).
inline const TQNSymbol* NearestFunctionAbove(const TQNParsedFile* ParsedFile, int Line)
{
    if (!ParsedFile)
        return nullptr;
    const TQNSymbol* best = nullptr;
    for (const auto& symbol : ParsedFile->Symbols)
        if (IsFunctionKind(symbol->Kind) && symbol->Line <= Line && (!best || symbol->Line > best->Line))
            best = symbol.get();
    return best;
}

inline bool IsMemberKind(TQNSymbolKind Kind)
{
    switch (Kind) {
    case uskFunction:
    case uskOperator:
    case uskVariable:
    case uskParameter:
    case uskLocalVariable:
    case uskExpression:
    case uskConst:
        return true;
    default:
        return false;
    }
}

inline bool IsTypeKind(TQNSymbolKind Kind)
{
    return Kind == uskClass || Kind == uskStruct || Kind == uskEnum;
}

// Global.F() calls F as declared outside any state in the class chain, whatever state the
// object is in.
inline bool IsGlobalCallBase(const QString& BaseIdentifier)
{
    return BaseIdentifier.compare(u"global", Qt::CaseInsensitive) == 0;
}

inline bool IsGenericTypeWord(const QString& Word)
{
    static const char* const Words[] = {"array",  "lazyarray", "map",       "class",
                                        "button", "typecast",  "construct", "pointer"};
    for (const char* word : Words)
        if (Word.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Nesting of brackets and quotes while an argument or parameter list is read left to right.
// "<" counts as a bracket only where it opens a type argument list (class<Actor>, array<int>),
// so a comparison such as A < B does not hide the commas after it.
class TArgumentNesting {
public:
    // Takes the character at position P (1-based) of S. True when it stands at depth 0 outside
    // quotes and is neither a quote nor an opening bracket.
    bool Step(const QString& S, int P)
    {
        const QChar c = S.at(P - 1);
        if (!mQuote.isNull()) {
            if (c == mQuote)
                mQuote = QChar();
            return false;
        }
        if (c == u'\'' || c == u'"') {
            mQuote = c;
            return false;
        }
        if (c == u'(' || c == u'[') {
            mOpen.push_back(c);
            return false;
        }
        if (c == u'<' && IsGenericTypeWord(TScanner::GetIdentifierBeforePosition(S, P - 1))) {
            mOpen.push_back(c);
            return false;
        }
        if (c == u'>' && !mOpen.empty() && mOpen.back() == u'<') {
            mOpen.pop_back();
            return false;
        }
        if ((c == u')' || c == u']') && !mOpen.empty()) {
            mOpen.pop_back();
            return false;
        }
        return mOpen.empty();
    }

    bool AtTopLevel() const { return mOpen.empty() && mQuote.isNull(); }

private:
    std::vector<QChar> mOpen;
    QChar mQuote;
};

// Commas at depth 0 outside quotes between positions From and To of S (1-based, inclusive).
inline int CountTopLevelCommas(const QString& S, int From, int To)
{
    TArgumentNesting nesting;
    int commas = 0;
    for (int p = std::max(From, 1); p <= std::min<int>(To, S.size()); ++p)
        if (nesting.Step(S, p) && S.at(p - 1) == u',')
            ++commas;
    return commas;
}

} // namespace QNSymbolResolverDetail
