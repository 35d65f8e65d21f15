#pragma once
// Character-level scanners and context detectors over the text of one editor line, used by
// the symbol resolver and the defaultproperties insight. Pure functions of their arguments;
// thread-safe; none reads a file or the index.
//
// Positions and columns are 1-based indices into the line S (UTF-16 code units). Any
// position outside the line, an empty line or an unmatched bracket gives the "nothing"
// answer: False, an empty string or 0. A space is any character with a code from 1 to 32.
// Names compare by their lower case.

#include "QNIdentifiers.h"

#include <QString>
#include <QStringList>

class TQNResolverScanner {
public:
    static bool IsSpace(QChar C) { return C.unicode() >= 1 && C.unicode() <= 32; }
    // The character at a 1-based position, NUL outside the line.
    static QChar CharAt(const QString& S, int Position);
    // The character at the position is C (False outside the line).
    static bool CharIs(const QString& S, int Position, char C) { return CharAt(S, Position) == QLatin1Char(C); }
    static int Length(const QString& S) { return static_cast<int>(S.size()); }
    // Equal ignoring case.
    static bool SameWord(const QString& Word, const char* Expected)
    {
        return Word.compare(QLatin1String(Expected), Qt::CaseInsensitive) == 0;
    }
    // QNIsPlainIdentifier: only such names may ever become part of a file name.
    static bool IsPlainIdentifier(const QString& Text) { return QNIsPlainIdentifier(Text); }

    // Line Line (1-based) of the list; empty for an absent list or a line out of range.
    static QString GetLineText(const QStringList* Lines, int Line);
    // The last non-space position at or before P (P clamped to the length); 0 when none.
    static int GetPreviousNonSpacePosition(const QString& S, int P);
    // The first non-space position at or after P (P raised to 1); Length + 1 when none.
    static int GetNextNonSpacePosition(const QString& S, int P);
    // The run of identifier characters ending at the last non-space position at or before P
    // (it may begin with a digit); empty when that character is no identifier character.
    static QString GetIdentifierBeforePosition(const QString& S, int P);
    // As GetIdentifierBeforePosition, but the run must begin with an identifier start.
    static bool GetIdentifierLeftOfPosition(const QString& S, int P, QString& Identifier, int& Start, int& End);
    // The identifier starting at the first non-space position at or after P.
    static bool GetIdentifierRightOfPosition(const QString& S, int P, QString& Identifier, int& Start, int& End);
    // The "(" ("[") matching the ")" ("]") at C; quoted text is not skipped. 0 when none.
    static int GetMatchingOpenParenBefore(const QString& S, int C);
    static int GetMatchingOpenBracketBefore(const QString& S, int C);
    // The ")" that closes the "(" at Open, quoted text ('...' and "...") skipped. 0 when none.
    static int GetMatchingCloseParenAfter(const QString& S, int Open);
    // The identifier at the column, or the one the caret stands directly behind. A run of
    // digits is no identifier.
    static bool GetIdentifierRangeAt(const QString& S, int Column, int& Start, int& End);
    // The "." of a member access whose member the caret is on or right after; 0 when none.
    static int FindMemberDotPositionBeforeColumn(const QString& S, int Column);

    // A dotted chain around the identifier (Engine.Actor): its first column, last column, the
    // chain's last identifier, and whether the identifier at Start..End is that last one.
    struct TQualifiedChain {
        int ChainStart = 0;
        int ChainEnd = 0;
        QString ClassName;
        bool bCurrentIdentifierIsLast = false;
    };
    static bool TryGetQualifiedClassNameAt(const QString& S, int StartColumn, int EndColumn, TQualifiedChain& Chain);
    // The detectors below take the identifier's first and last column and give a name only
    // when the identifier is the last of its dotted chain.
    // extends / expands / within Pkg.X
    static bool TryGetQualifiedClassReferenceAt(const QString& S, int StartColumn, int EndColumn, QString& ClassName);
    // class'Pkg.X'
    static bool TryGetClassObjectConstReferenceAt(const QString& S, int StartColumn, int EndColumn, QString& ClassName);
    // enum'E'
    static bool TryGetEnumObjectConstReferenceAt(const QString& S, int StartColumn, int EndColumn, QString& EnumName);
    // the C of Super(C).F
    static bool TryGetSuperClassArgumentAt(const QString& S, int StartColumn, int EndColumn, QString& ClassName);
    // the C of Super(C). before the member dot
    static bool TryGetSuperClassBeforeDot(const QString& S, int DotPosition, QString& ClassName);
    // the X of class'Pkg.X'.static. before the member dot; only a plain identifier counts
    static bool TryGetStaticClassBeforeMemberDot(const QString& S, int MemberDotPosition, QString& ClassName);
    // the T of class<T>, array<T>, lazyarray<T>, map<K,V>, button<T>, TypeCast<T>, Construct<T>
    static bool TryGetGenericTypeReferenceAt(const QString& S, int StartColumn, int EndColumn, QString& TypeName);
    // the T of TypeCast<T>(...) or Construct<T>(...) given the "("; only a plain or
    // package-qualified identifier counts
    static bool TryGetTypeCastResultTypeBeforeOpenParen(const QString& S, int OpenParenPosition, QString& TypeName);

    // Whether the text up to StopColumn ends in a state header after extends; gives the
    // state's own name.
    static bool TryGetStateExtendsContextInLine(const QString& S, int StopColumn, QString& StateName);
    // The parent state named after "state X extends".
    static bool TryGetStateExtendsReferenceAt(const QString& S, int StartColumn, int EndColumn, QString& StateName);
    // the Category of var(Category)
    static bool IsPropertyCategoryReferenceAt(const QString& S, int StartColumn, int EndColumn);
    // A guess that the identifier names a type (var Actor A, local int I, Foo(Actor A)...).
    static bool IsLikelyTypeReferenceAt(const QString& S, int StartColumn, int EndColumn);
    // One of the 36 words that may stand before a type in a declaration.
    static bool IsTypeModifierIdentifier(const QString& Word);
    // the iterator call in foreach AllActors(...)
    static bool IsForeachIterableIdentifierAt(const QString& S, int StartColumn, int EndColumn);

    // The identifier fills a whole quoted literal ('Begin' or "Begin").
    static bool TryGetNameLiteralIdentifierAt(const QString& S, int StartColumn, int EndColumn, QString& Identifier);
    // The quoted name forming argument ArgumentIndex (0-based) of the call opened at the "(".
    static bool TryGetArgumentLiteralIdentifier(const QString& S, int OpenParenPosition, int ArgumentIndex,
                                                QString& Identifier);
    // The word occurs in the declaration text with no lower-case letter, digit or "_" beside it.
    static bool DeclarationHasWord(const QString& DeclarationText, const QString& Word);

    // Completion contexts on the caret's line.
    // class'Pkg.Na| (or right after the quote)
    static bool TryGetClassLiteralCompletionContext(const QString& S, int Column);
    static bool TryGetStaticMemberCompletionContext(const QString& S, int Column, QString& ClassName);
    // super.| or Super(C).|; bHasExplicitClass with the C.
    static bool TryGetSuperMemberCompletionContext(const QString& S, int Column, QString& ClassName,
                                                   bool& bHasExplicitClass);
    // The caret inside Super( ... ); MemberName is the member after the closing ")." if any.
    static bool TryGetSuperClassArgumentCompletionContext(const QString& S, int Column, QString& MemberName);
};
