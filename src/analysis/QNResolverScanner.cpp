/*
 * Scans one line of script text with 1-based positions to find what stands at or around the caret.
 * Low-level helpers find the identifier left or right of a position, skip spaces and match
 * brackets. Detectors built on them recognise shapes such as an extends chain, class'X', enum'E',
 * super(X), generic arguments, typecast results, state headers and quoted name arguments. Every
 * chain detector calls TryGetQualifiedClassNameAt through LastOfChainIn and adds its own context
 * test. Out parameters are cleared first, so a false result leaves them empty. Only
 * GetMatchingCloseParenAfter and TryGetArgumentLiteralIdentifier skip quoted text.
 */
#include "QNResolverScanner.h"

#include "QNLexer.h"
#include "QNParserWords.h"

#include <algorithm>

namespace {

using S_ = TQNResolverScanner;

// True when SameWord matches Word against any of the listed words; an empty list gives false.
bool IsOneOfWords(const QString& Word, std::initializer_list<const char*> Words)
{
    for (const char* word : Words)
        if (S_::SameWord(Word, word))
            return true;
    return false;
}

// The identifier left of a position, or empty when there is none (or it starts with a digit).
QString IdentifierLeftOf(const QString& S, int P)
{
    QString identifier;
    int start = 0;
    int end = 0;
    // Start and end are dropped; a failed lookup, such as a run of identifier characters that does
    // not pass QNIsIdentifierStart, yields an empty string.
    return S_::GetIdentifierLeftOfPosition(S, P, identifier, start, end) ? identifier : QString();
}

// The chain detectors: the chain's last identifier, when the identifier under the caret is that
// last one and the chain stands in the detector's context.
template <typename TContextTest>
bool LastOfChainIn(const QString& S, int StartColumn, int EndColumn, QString& Name, TContextTest IsInContext)
{
    // Cleared first so every false return leaves Name empty.
    Name.clear();
    S_::TQualifiedChain chain;
    // Three checks must pass: a chain is found, the caret's identifier has no dot after it, and
    // the caller's context holds. In "extends Engine.Actor" with the caret on Engine, a dot
    // follows, so nothing is returned.
    if (!S_::TryGetQualifiedClassNameAt(S, StartColumn, EndColumn, chain) || !chain.bCurrentIdentifierIsLast ||
        !IsInContext(chain))
        return false;
    // The chain's final identifier, which is the one under the caret here, because of the check
    // above.
    Name = chain.ClassName;
    return true;
}

// class'X' or enum'E' around the chain: Keyword'<chain>' with no space after the opening quote.
bool IsObjectConstChain(const QString& S, const S_::TQualifiedChain& Chain, const char* Keyword)
{
    // The quote must sit directly before the chain, while spaces are allowed between the keyword
    // and that quote and before the closing quote. In class'Engine.Actor', ChainStart is 7,
    // position 6 is the quote and the word ending at 5 is class. ChainStart >= 2 keeps ChainStart
    // - 2 a valid position.
    return Chain.ChainStart >= 2 && S_::CharIs(S, Chain.ChainStart - 1, '\'') &&
           S_::SameWord(S_::GetIdentifierBeforePosition(S, Chain.ChainStart - 2), Keyword) &&
           S_::CharIs(S, S_::GetNextNonSpacePosition(S, Chain.ChainEnd + 1), '\'');
}

// The unmatched "<" at or before P ("<...>" pairs passed over); with bStopAtStatement a ";", "{"
// or "}" outside brackets ends the search. 0 when none.
int FindOpenAngleBefore(const QString& S, int P, bool bStopAtStatement)
{
    // Counts ">" seen while walking left that still await their "<", so inner pairs such as
    // class<Actor> are passed over.
    int depth = 0;
    // Starts at P clamped to the line length, so a P past the end scans the whole line.
    for (int p = std::min(P, S_::Length(S)); p >= 1; --p) {
        const QChar c = S.at(p - 1);
        if (c == QLatin1Char('>')) {
            ++depth;
        } else if (c == QLatin1Char('<')) {
            // A "<" met with no pending ">" is the one enclosing P.
            if (depth == 0)
                return p;
            --depth;
        } else if (bStopAtStatement && depth == 0 &&
                   (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}'))) {
            return 0;
        }
    }
    return 0;
}

bool IsQualifiedIdentifier(const QString& Text)
{
    // True only when every dot-separated part passes IsPlainIdentifier.
    const QStringList parts = Text.split(QLatin1Char('.'));
    for (const QString& part : parts)
        if (!S_::IsPlainIdentifier(part))
            return false;
    return true;
}

} // namespace

QChar TQNResolverScanner::CharAt(const QString& S, int Position)
{
    // Positions outside 1..length give a null character, so callers can test characters without
    // checking bounds first.
    return Position >= 1 && Position <= S_::Length(S) ? S.at(Position - 1) : QChar(0);
}

QString TQNResolverScanner::GetLineText(const QStringList* Lines, int Line)
{
    // A null list, or a line outside 1..count, gives an empty string.
    if (!Lines || Line < 1 || Line > Lines->size())
        return {};
    return Lines->at(Line - 1);
}

int TQNResolverScanner::GetPreviousNonSpacePosition(const QString& S, int P)
{
    // Clamps P to the line, then steps left over spaces. The result is the nearest non-space at or
    // before P, or 0. In "a  b" with P = 3 the result is 1.
    if (P > S_::Length(S))
        P = S_::Length(S);
    while (P > 0 && IsSpace(S.at(P - 1)))
        --P;
    // A negative P skips the loop and still ends as 0.
    return P < 0 ? 0 : P;
}

int TQNResolverScanner::GetNextNonSpacePosition(const QString& S, int P)
{
    // When only spaces remain, the result is length + 1, a position CharAt treats as outside the
    // line.
    if (P < 1)
        P = 1;
    while (P <= S_::Length(S) && IsSpace(S.at(P - 1)))
        ++P;
    return P > S_::Length(S) ? S_::Length(S) + 1 : P;
}

QString TQNResolverScanner::GetIdentifierBeforePosition(const QString& S, int P)
{
    // Unlike GetIdentifierLeftOfPosition, the first character is not checked with
    // QNIsIdentifierStart, and no range is reported.
    const int q = GetPreviousNonSpacePosition(S, P);
    if (q < 1 || !QNIsIdentifierChar(S.at(q - 1)))
        return {};
    int start = q;
    while (start > 1 && QNIsIdentifierChar(S.at(start - 2)))
        --start;
    return S.mid(start - 1, q - start + 1);
}

bool TQNResolverScanner::GetIdentifierLeftOfPosition(const QString& S, int P, QString& Identifier, int& Start, int& End)
{
    // Outputs are reset so that a failure leaves an empty identifier and a zero range.
    Identifier.clear();
    Start = End = 0;
    // For "x = Actor " with P = 10, q is 9, start walks back to 5, and the result is Actor with
    // Start 5 and End 9.
    const int q = GetPreviousNonSpacePosition(S, P);
    if (q < 1 || !QNIsIdentifierChar(S.at(q - 1)))
        return false;
    int start = q;
    while (start > 1 && QNIsIdentifierChar(S.at(start - 2)))
        --start;
    // A run whose first character fails QNIsIdentifierStart is rejected as a whole rather than
    // shortened.
    if (!QNIsIdentifierStart(S.at(start - 1)))
        return false;
    Identifier = S.mid(start - 1, q - start + 1);
    Start = start;
    End = q;
    return true;
}

bool TQNResolverScanner::GetIdentifierRightOfPosition(const QString& S, int P, QString& Identifier, int& Start,
                                                      int& End)
{
    Identifier.clear();
    Start = End = 0;
    const int q = GetNextNonSpacePosition(S, P);
    // Spaces are skipped from P, and the first character must be an identifier start.
    if (q > S_::Length(S) || !QNIsIdentifierStart(S.at(q - 1)))
        return false;
    int end = q;
    // S.at(end) is 0-based, so it tests the character just after position end.
    while (end < S_::Length(S) && QNIsIdentifierChar(S.at(end)))
        ++end;
    Identifier = S.mid(q - 1, end - q + 1);
    Start = q;
    End = end;
    return !Identifier.isEmpty();
}

namespace {

int MatchingOpenBefore(const QString& S, int C, QChar Open, QChar Close)
{
    // Callers pass C on the closing character: that close brings depth to 1, and the open that
    // brings it back is the match. In "f(a(b))" with C = 7 the result is 2. Quotes are not
    // considered.
    int depth = 0;
    for (int p = std::min(C, S_::Length(S)); p >= 1; --p) {
        const QChar c = S.at(p - 1);
        if (c == Close) {
            ++depth;
        } else if (c == Open) {
            if (depth == 1)
                return p;
            --depth;
        }
    }
    return 0;
}

} // namespace

int TQNResolverScanner::GetMatchingOpenParenBefore(const QString& S, int C)
{
    return MatchingOpenBefore(S, C, QLatin1Char('('), QLatin1Char(')'));
}

int TQNResolverScanner::GetMatchingOpenBracketBefore(const QString& S, int C)
{
    return MatchingOpenBefore(S, C, QLatin1Char('['), QLatin1Char(']'));
}

int TQNResolverScanner::GetMatchingCloseParenAfter(const QString& S, int Open)
{
    // Open must point at "(", otherwise there is no match.
    if (Open < 1 || CharAt(S, Open) != QLatin1Char('('))
        return 0;
    int depth = 0;
    // Holds the quote character that opened a literal; parentheses are ignored until the same
    // character closes it. In "f('(' , x)" with Open = 2 the result is 10.
    QChar quote;
    for (int p = Open; p <= S_::Length(S); ++p) {
        const QChar c = S.at(p - 1);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 1)
                return p;
            --depth;
        }
    }
    return 0;
}

bool TQNResolverScanner::GetIdentifierRangeAt(const QString& S, int Column, int& Start, int& End)
{
    Start = End = 0;
    if (S.isEmpty())
        return false;
    // The column is clamped into the line, so a caret past the end looks at the last character.
    int column = std::clamp(Column, 1, S_::Length(S));
    // A caret just after a word, as in "foo(" at column 4, steps back one column so the word still
    // counts and gives 1..3.
    if (!QNIsIdentifierChar(S.at(column - 1))) {
        if (column < 2 || !QNIsIdentifierChar(S.at(column - 2)))
            return false;
        --column;
    }
    int start = column;
    int end = column;
    while (start > 1 && QNIsIdentifierChar(S.at(start - 2)))
        --start;
    while (end < S_::Length(S) && QNIsIdentifierChar(S.at(end)))
        ++end;
    // As in GetIdentifierLeftOfPosition, a run not starting with an identifier start fails.
    if (!QNIsIdentifierStart(S.at(start - 1)))
        return false;
    Start = start;
    End = end;
    return true;
}

int TQNResolverScanner::FindMemberDotPositionBeforeColumn(const QString& S, int Column)
{
    if (S.isEmpty())
        return 0;
    // Looks only at text left of the caret column. This covers both "Actor.|" and a partly typed
    // member, as in "Self.Loc|".
    int p = GetPreviousNonSpacePosition(S, Column - 1);
    if (p < 1)
        return 0;
    if (S_::CharIs(S, p, '.'))
        return p;
    if (!QNIsIdentifierChar(S.at(p - 1)))
        return 0;
    // Skips the partly typed member. For "Self.Loc" at column 9, p moves from 8 back to 5, and the
    // dot at 5 is returned.
    while (p >= 1 && QNIsIdentifierChar(S.at(p - 1)))
        --p;
    p = GetPreviousNonSpacePosition(S, p);
    return p >= 1 && S_::CharIs(S, p, '.') ? p : 0;
}

bool TQNResolverScanner::TryGetQualifiedClassNameAt(const QString& S, int StartColumn, int EndColumn,
                                                    TQualifiedChain& Chain)
{
    Chain = TQualifiedChain();
    // The identifier range must lie inside the line.
    if (StartColumn < 1 || EndColumn < StartColumn || EndColumn > S_::Length(S))
        return false;
    int chainStart = StartColumn;
    int chainEnd = EndColumn;
    bool bLast = true;
    for (;;) {
        // Extends the start leftward over each ". identifier" pair, with spaces allowed around the
        // dots. The loop stops at the first dot not preceded by an identifier.
        const int dot = GetPreviousNonSpacePosition(S, chainStart - 1);
        if (dot < 1 || !S_::CharIs(S, dot, '.'))
            break;
        QString identifier;
        int start = 0;
        int end = 0;
        if (!GetIdentifierLeftOfPosition(S, dot - 1, identifier, start, end))
            break;
        chainStart = start;
    }
    // Extends the end rightward. Any following dot marks the caret's identifier as not last, even
    // when no identifier comes after that dot.
    for (;;) {
        const int dot = GetNextNonSpacePosition(S, chainEnd + 1);
        if (!S_::CharIs(S, dot, '.'))
            break;
        bLast = false;
        QString identifier;
        int start = 0;
        int end = 0;
        if (!GetIdentifierRightOfPosition(S, dot + 1, identifier, start, end))
            break;
        chainEnd = end;
    }
    Chain.ChainStart = chainStart;
    Chain.ChainEnd = chainEnd;
    Chain.bCurrentIdentifierIsLast = bLast;
    // For "extends Engine.Actor;" with the caret on Actor (16..20), the chain spans 9..20 and
    // ClassName is Actor.
    Chain.ClassName = GetIdentifierBeforePosition(S, chainEnd);
    return !Chain.ClassName.isEmpty();
}

bool TQNResolverScanner::TryGetQualifiedClassReferenceAt(const QString& S, int StartColumn, int EndColumn,
                                                         QString& ClassName)
{
    // The chain must follow extends, expands or within, as in a class header.
    return LastOfChainIn(S, StartColumn, EndColumn, ClassName, [&S](const TQualifiedChain& Chain) {
        return IsOneOfWords(GetIdentifierBeforePosition(S, Chain.ChainStart - 1), {"extends", "expands", "within"});
    });
}

bool TQNResolverScanner::TryGetClassObjectConstReferenceAt(const QString& S, int StartColumn, int EndColumn,
                                                           QString& ClassName)
{
    // Accepts a chain written as class'…' around the caret's identifier.
    return LastOfChainIn(S, StartColumn, EndColumn, ClassName,
                         [&S](const TQualifiedChain& Chain) { return IsObjectConstChain(S, Chain, "class"); });
}

bool TQNResolverScanner::TryGetEnumObjectConstReferenceAt(const QString& S, int StartColumn, int EndColumn,
                                                          QString& EnumName)
{
    // Accepts a chain written as enum'…' around the caret's identifier.
    return LastOfChainIn(S, StartColumn, EndColumn, EnumName,
                         [&S](const TQualifiedChain& Chain) { return IsObjectConstChain(S, Chain, "enum"); });
}

bool TQNResolverScanner::TryGetSuperClassArgumentAt(const QString& S, int StartColumn, int EndColumn,
                                                    QString& ClassName)
{
    return LastOfChainIn(S, StartColumn, EndColumn, ClassName, [&S](const TQualifiedChain& Chain) {
        // Matches super(Chain). with spaces allowed: "(" before the chain, super before it, ")"
        // after it and a "." after that. In "super(Actor).Tick()" with the caret on Actor, the
        // result is Actor.
        const int open = GetPreviousNonSpacePosition(S, Chain.ChainStart - 1);
        const int close = GetNextNonSpacePosition(S, Chain.ChainEnd + 1);
        return open >= 1 && S_::CharIs(S, open, '(') && S_::SameWord(IdentifierLeftOf(S, open - 1), "super") &&
               S_::CharIs(S, close, ')') && S_::CharIs(S, GetNextNonSpacePosition(S, close + 1), '.');
    });
}

bool TQNResolverScanner::TryGetSuperClassBeforeDot(const QString& S, int DotPosition, QString& ClassName)
{
    ClassName.clear();
    // Works back from the member dot. There must be a ")" before the dot, a matching "(" preceded
    // by super, and an identifier as the last thing inside.
    const int close = GetPreviousNonSpacePosition(S, DotPosition - 1);
    if (close < 1 || !S_::CharIs(S, close, ')'))
        return false;
    const int open = GetMatchingOpenParenBefore(S, close);
    if (open < 1 || !S_::SameWord(IdentifierLeftOf(S, open - 1), "super"))
        return false;
    const int last = GetPreviousNonSpacePosition(S, close - 1);
    if (last <= open || !QNIsIdentifierChar(S.at(last - 1)))
        return false;
    int start = last;
    // The walk is bounded by the "(" and stops at a dot, so super(Engine.Actor).Foo gives Actor.
    while (start - 1 > open && QNIsIdentifierChar(S.at(start - 2)))
        --start;
    if (!QNIsIdentifierStart(S.at(start - 1)))
        return false;
    ClassName = S.mid(start - 1, last - start + 1);
    return true;
}

bool TQNResolverScanner::TryGetStaticClassBeforeMemberDot(const QString& S, int MemberDotPosition, QString& ClassName)
{
    ClassName.clear();
    // Matches the shape class'Name'.static.Member, given the position of the dot before Member.
    if (!S_::CharIs(S, MemberDotPosition, '.'))
        return false;
    QString word;
    int start = 0;
    int end = 0;
    if (!GetIdentifierLeftOfPosition(S, MemberDotPosition - 1, word, start, end) || !S_::SameWord(word, "static"))
        return false;
    const int dot = GetPreviousNonSpacePosition(S, start - 1);
    if (dot < 1 || !S_::CharIs(S, dot, '.'))
        return false;
    const int closeQuote = GetPreviousNonSpacePosition(S, dot - 1);
    if (closeQuote < 1 || !S_::CharIs(S, closeQuote, '\''))
        return false;
    // The opening quote is the nearest quote left of the closing one.
    int openQuote = closeQuote - 1;
    while (openQuote >= 1 && !S_::CharIs(S, openQuote, '\''))
        --openQuote;
    if (openQuote < 1 || !S_::SameWord(GetIdentifierBeforePosition(S, openQuote - 1), "class"))
        return false;
    const QString text = S.mid(openQuote, closeQuote - openQuote - 1).trimmed();
    if (text.isEmpty())
        return false;
    // Only the last dotted part is kept. lastIndexOf gives -1 when there is no dot, so mid starts
    // at 0 and keeps the whole text. class'Engine.Actor'.static.Foo gives Actor.
    const QString name = text.mid(text.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
    // The name comes from editor text and may go on to find a file: never a path.
    if (!IsPlainIdentifier(name))
        return false;
    ClassName = name;
    return true;
}

bool TQNResolverScanner::TryGetGenericTypeReferenceAt(const QString& S, int StartColumn, int EndColumn,
                                                      QString& TypeName)
{
    return LastOfChainIn(S, StartColumn, EndColumn, TypeName, [&S](const TQualifiedChain& Chain) {
        // Finds the unmatched "<" left of the chain; a ";", "{" or "}" at that level ends the
        // search.
        const int open = FindOpenAngleBefore(S, Chain.ChainStart - 1, true);
        if (open == 0)
            return false;
        // Scans forward from that "<" to the ">" that closes it.
        int close = 0;
        int depth = 0;
        for (int p = open; p <= S_::Length(S) && close == 0; ++p) {
            const QChar c = S.at(p - 1);
            if (c == QLatin1Char('<')) {
                ++depth;
            } else if (c == QLatin1Char('>')) {
                if (depth == 1)
                    close = p;
                else
                    --depth;
            }
        }
        // The chain must end before that ">", and a generic keyword must precede the "<". In
        // "local array<class<Actor> > A;" with the caret on Actor, the "<" after class qualifies.
        return close > Chain.ChainEnd &&
               IsOneOfWords(IdentifierLeftOf(S, open - 1),
                            {"class", "array", "lazyarray", "map", "button", "typecast", "construct"});
    });
}

bool TQNResolverScanner::TryGetTypeCastResultTypeBeforeOpenParen(const QString& S, int OpenParenPosition,
                                                                 QString& TypeName)
{
    TypeName.clear();
    // The ">" must stand directly before the "(", with no space between them, as in
    // typecast<Actor>(X).
    if (OpenParenPosition <= 1 || OpenParenPosition > S_::Length(S) || !S_::CharIs(S, OpenParenPosition - 1, '>'))
        return false;
    const int close = OpenParenPosition - 1;
    // No statement stop is used here; nested pairs are still passed over.
    const int open = FindOpenAngleBefore(S, close - 1, false);
    if (open <= 1 || !IsOneOfWords(IdentifierLeftOf(S, open - 1), {"typecast", "construct"}))
        return false;
    // Takes the text between the angle brackets, trimmed, so typecast<Engine.Actor>(X) gives
    // Engine.Actor.
    const QString text = S.mid(open, close - open - 1).trimmed();
    // The name comes from editor text and may go on to find a file: never a path.
    if (!IsQualifiedIdentifier(text))
        return false;
    TypeName = text;
    return true;
}

bool TQNResolverScanner::TryGetStateExtendsContextInLine(const QString& S, int StopColumn, QString& StateName)
{
    StateName.clear();
    // Only the text before StopColumn, clamped to the line, is lexed. A prefix of spaces alone
    // cannot hold a header.
    const QString prefix = S.left(std::clamp(StopColumn, 0, S_::Length(S)));
    if (prefix.trimmed().isEmpty())
        return false;
    bool bInState = false;
    bool bHaveName = false;
    bool bHaveExtends = false;
    QString name;
    TQNLexer lexer(prefix);
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken()) {
        if (token.Kind == utkSymbol) {
            if (token.IsSymbol(QLatin1String(";")) || token.IsSymbol(QLatin1String("{")) ||
                token.IsSymbol(QLatin1String("}"))) {
                // Statement punctuation resets the state machine, so only the last header on the
                // line counts.
                bInState = bHaveName = bHaveExtends = false;
                name.clear();
            }
            continue;
        }
        if (token.Kind != utkIdentifier)
            continue;
        // The header's words as the parser reads them: whatever stands before "state" (its
        // modifiers among them) is passed over, and the name is the first identifier after it.
        const QNParserWords::TStateHeaderWord word =
            QNParserWords::ClassifyStateHeaderWord(QNParserWords::ClassifyIdentifierChars(token.Text), bInState);
        // The state machine runs in three steps: wait for the state word, then take the name, then
        // look for extends or expands. Tokens after extends change nothing. For "simulated state
        // Foo extends Bar", the result is Foo.
        if (!bInState) {
            bInState = word == QNParserWords::TStateHeaderWord::State;
        } else if (!bHaveName) {
            if (word == QNParserWords::TStateHeaderWord::Name) {
                name = token.Text;
                bHaveName = true;
            }
        } else if (!bHaveExtends) {
            if (token.LowerText == QLatin1String("extends") || token.LowerText == QLatin1String("expands"))
                bHaveExtends = true;
        }
    }
    if (!(bInState && bHaveName && bHaveExtends))
        return false;
    StateName = name;
    return true;
}

bool TQNResolverScanner::TryGetStateExtendsReferenceAt(const QString& S, int StartColumn, int EndColumn,
                                                       QString& StateName)
{
    StateName.clear();
    if (StartColumn < 1 || EndColumn < StartColumn || EndColumn > S_::Length(S))
        return false;
    // Lexing stops at EndColumn, so the caret's identifier is the last token seen. In "state Foo
    // extends Bar" the caret on Bar gives Bar. On Foo, no extends has been seen yet, so the result
    // is false.
    const QString identifier = S.mid(StartColumn - 1, EndColumn - StartColumn + 1);
    QString current;
    if (identifier.isEmpty() || IsOneOfWords(identifier, {"extends", "expands"}) ||
        !TryGetStateExtendsContextInLine(S, EndColumn, current) ||
        identifier.compare(current, Qt::CaseInsensitive) == 0)
        return false;
    StateName = identifier;
    return true;
}

bool TQNResolverScanner::IsPropertyCategoryReferenceAt(const QString& S, int StartColumn, int EndColumn)
{
    // Matches var(Category): "(" directly before (spaces allowed), ")" after, and var before the
    // "(".
    const int open = GetPreviousNonSpacePosition(S, StartColumn - 1);
    return open >= 1 && S_::CharIs(S, open, '(') && S_::CharIs(S, GetNextNonSpacePosition(S, EndColumn + 1), ')') &&
           S_::SameWord(IdentifierLeftOf(S, open - 1), "var");
}

bool TQNResolverScanner::IsLikelyTypeReferenceAt(const QString& S, int StartColumn, int EndColumn)
{
    // A word right after a dot is a member, never a type.
    const int p = GetPreviousNonSpacePosition(S, StartColumn - 1);
    if (p < 1 || S_::CharIs(S, p, '.'))
        return false;
    // After "(", "," or "<", a type is followed by a name, a ">" or a "(". "function Foo(Actor A)"
    // on Actor passes because A follows.
    if (S_::CharIs(S, p, '(') || S_::CharIs(S, p, ',') || S_::CharIs(S, p, '<')) {
        const int n = GetNextNonSpacePosition(S, EndColumn + 1);
        if (n > S_::Length(S))
            return false;
        return QNIsIdentifierStart(S.at(n - 1)) || S_::CharIs(S, n, '>') || S_::CharIs(S, n, '(');
    }
    // A ")" before the word covers var(Display) Actor A.
    if (S_::CharIs(S, p, ')'))
        return true;
    // Otherwise the preceding word must be a modifier, as in "local Actor A".
    return IsTypeModifierIdentifier(GetIdentifierBeforePosition(S, StartColumn - 1));
}

bool TQNResolverScanner::IsTypeModifierIdentifier(const QString& Word)
{
    // Includes declaration keywords such as var, local and function, so the word right before a
    // type counts as a modifier.
    return IsOneOfWords(Word, {"var",          "local",      "function", "event",        "operator",    "preoperator",
                               "postoperator", "const",      "config",   "globalconfig", "localized",   "travel",
                               "private",      "protected",  "public",   "editconst",    "input",       "transient",
                               "native",       "intrinsic",  "export",   "out",          "optional",    "coerce",
                               "skip",         "static",     "final",    "iterator",     "latent",      "singular",
                               "simulated",    "editinline", "nowarn",   "autodestruct", "databinding", "repnotify",
                               "norepnotify",  "noedsave"});
}

bool TQNResolverScanner::IsForeachIterableIdentifierAt(const QString& S, int StartColumn, int EndColumn)
{
    // Matches "foreach Name(": foreach before the identifier and "(" after it.
    return S_::SameWord(GetIdentifierBeforePosition(S, StartColumn - 1), "foreach") &&
           S_::CharIs(S, GetNextNonSpacePosition(S, EndColumn + 1), '(');
}

bool TQNResolverScanner::TryGetNameLiteralIdentifierAt(const QString& S, int StartColumn, int EndColumn,
                                                       QString& Identifier)
{
    Identifier.clear();
    // Needs a quote directly before StartColumn and the same quote directly after EndColumn;
    // EndColumn + 1 must lie in the line.
    if (StartColumn < 2 || EndColumn < StartColumn || EndColumn + 1 > S_::Length(S))
        return false;
    const QChar quote = S.at(StartColumn - 2);
    // S.at(EndColumn) is 0-based, so it reads position EndColumn + 1.
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || S.at(EndColumn) != quote)
        return false;
    Identifier = S.mid(StartColumn - 1, EndColumn - StartColumn + 1);
    return true;
}

bool TQNResolverScanner::TryGetArgumentLiteralIdentifier(const QString& S, int OpenParenPosition, int ArgumentIndex,
                                                         QString& Identifier)
{
    Identifier.clear();
    // ArgumentIndex is 0-based, and OpenParenPosition must be the call's "(".
    if (ArgumentIndex < 0 || !S_::CharIs(S, OpenParenPosition, '('))
        return false;
    // Nesting counters, so commas inside (), [] or <> do not split arguments. Quoted text is
    // skipped entirely.
    int parens = 0;
    int brackets = 0;
    int angles = 0;
    QChar quote;
    int argument = 0;
    int argumentStart = OpenParenPosition + 1;
    for (int p = OpenParenPosition + 1; p <= S_::Length(S); ++p) {
        const QChar c = S.at(p - 1);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        bool bEnd = false;
        bool bClose = false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++parens;
        } else if (c == QLatin1Char('[')) {
            ++brackets;
        } else if (c == QLatin1Char('<')) {
            ++angles;
        } else if (c == QLatin1Char(']')) {
            // Clamped at zero so a stray closer cannot make a counter negative.
            brackets = std::max(0, brackets - 1);
        } else if (c == QLatin1Char('>')) {
            angles = std::max(0, angles - 1);
        } else if (c == QLatin1Char(')')) {
            // A ")" at top level closes the call and also ends the last argument.
            if (parens == 0 && brackets == 0 && angles == 0)
                bEnd = bClose = true;
            else
                parens = std::max(0, parens - 1);
        } else if (c == QLatin1Char(',') && parens == 0 && brackets == 0 && angles == 0) {
            bEnd = true;
        }
        if (!bEnd)
            continue;
        // For "Foo(1, 'Bar')" with index 1, the argument runs 7..12, is trimmed to 8..12, and
        // yields Bar.
        if (argument == ArgumentIndex) {
            // Trim the argument [argumentStart, p - 1].
            int first = argumentStart;
            int last = p - 1;
            while (first <= last && IsSpace(S.at(first - 1)))
                ++first;
            while (last >= first && IsSpace(S.at(last - 1)))
                --last;
            if (first > last)
                return false;
            int start = 0;
            int end = 0;
            // first + 1 skips the opening quote. The identifier found must lie inside the trimmed
            // argument, and the quote test below confirms both quotes.
            if (!GetIdentifierRangeAt(S, first + 1, start, end) || start < first || end > last)
                return false;
            return TryGetNameLiteralIdentifierAt(S, start, end, Identifier);
        }
        // When the call closes before the wanted argument, the index is past the last argument.
        if (bClose)
            return false;
        ++argument;
        argumentStart = p + 1;
    }
    // Reached when the call does not close on this line.
    return false;
}

bool TQNResolverScanner::DeclarationHasWord(const QString& DeclarationText, const QString& Word)
{
    // Matching ignores case because both texts are lowered; an empty word never matches.
    const QString word = Word.toLower();
    if (word.isEmpty())
        return false;
    const QString text = DeclarationText.toLower();
    // Each occurrence is tried in turn. In "constant const" with word const, the hit at 0 is
    // followed by "a" and fails, and the next hit matches as a whole word.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype after = at + word.size();
        if ((at == 0 || !QNIsIdentifierChar(text.at(at - 1))) &&
            (after >= text.size() || !QNIsIdentifierChar(text.at(after))))
            return true;
    }
    return false;
}

bool TQNResolverScanner::TryGetClassLiteralCompletionContext(const QString& S, int Column)
{
    // Finds the nearest quote before the caret and requires class before it.
    int quote = std::min(Column - 1, S_::Length(S));
    while (quote >= 1 && !S_::CharIs(S, quote, '\''))
        --quote;
    if (quote < 1 || !S_::SameWord(GetIdentifierBeforePosition(S, quote - 1), "class"))
        return false;
    // Between the quote and the caret there may only be identifier characters and dots.
    // "class'Engine.Ac|" passes, and so does a caret right after the quote, since the loop has
    // nothing to check.
    for (int p = quote + 1; p <= Column - 1; ++p)
        if (p > S_::Length(S) || (!QNIsIdentifierChar(S.at(p - 1)) && !S_::CharIs(S, p, '.')))
            return false;
    return true;
}

bool TQNResolverScanner::TryGetStaticMemberCompletionContext(const QString& S, int Column, QString& ClassName)
{
    ClassName.clear();
    // The member dot may precede a partly typed name; the text before it must be class'…'.static.
    const int dot = FindMemberDotPositionBeforeColumn(S, Column);
    return dot >= 1 && TryGetStaticClassBeforeMemberDot(S, dot, ClassName);
}

bool TQNResolverScanner::TryGetSuperMemberCompletionContext(const QString& S, int Column, QString& ClassName,
                                                            bool& bHasExplicitClass)
{
    ClassName.clear();
    bHasExplicitClass = false;
    const int dot = FindMemberDotPositionBeforeColumn(S, Column);
    if (dot < 1 || !S_::CharIs(S, dot, '.'))
        return false;
    // An explicit super(Class). is tried first; otherwise a bare super before the dot also counts,
    // with no class name.
    if (TryGetSuperClassBeforeDot(S, dot, ClassName)) {
        bHasExplicitClass = true;
        return true;
    }
    return S_::SameWord(IdentifierLeftOf(S, dot - 1), "super");
}

bool TQNResolverScanner::TryGetSuperClassArgumentCompletionContext(const QString& S, int Column, QString& MemberName)
{
    MemberName.clear();
    // Walks left from the caret to the enclosing "(". bClosedGroup records a complete (…) group
    // between that "(" and the caret, as in "super(Foo(x)|", which disqualifies the context.
    int depth = 0;
    bool bClosedGroup = false;
    int open = 0;
    for (int p = std::min(Column - 1, S_::Length(S)); p >= 1 && open == 0; --p) {
        const QChar c = S.at(p - 1);
        if (c == QLatin1Char(')')) {
            if (depth++ == 0)
                bClosedGroup = true;
        } else if (c == QLatin1Char('(')) {
            if (depth == 0)
                open = p;
            else
                --depth;
        } else if (depth == 0 && (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}'))) {
            return false;
        }
    }
    // The enclosing "(" must follow super, and no statement punctuation may come between it and
    // the caret.
    if (open == 0 || bClosedGroup || !S_::SameWord(IdentifierLeftOf(S, open - 1), "super"))
        return false;
    // Scans right for the ")" closing the call. When a "." follows it, the identifier after the
    // dot becomes MemberName: "super(Act|).Tick()" gives Tick. True is returned even when
    // MemberName stays empty.
    depth = 0;
    for (int p = std::max(Column, 1); p <= S_::Length(S); ++p) {
        const QChar c = S.at(p - 1);
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (depth == 0) {
                const int dot = GetNextNonSpacePosition(S, p + 1);
                if (S_::CharIs(S, dot, '.')) {
                    int start = 0;
                    int end = 0;
                    GetIdentifierRightOfPosition(S, dot + 1, MemberName, start, end);
                }
                break;
            }
            --depth;
        } else if (depth == 0 && (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}'))) {
            break;
        }
    }
    return true;
}
