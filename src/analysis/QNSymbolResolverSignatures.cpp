/*
 * Finds the call a caret sits in on one source line, resolves the callee to a signature and doc
 * comment through the project index, and reports which argument the caret is in.
 * FindCallableParameterHintAt first tries the identifier under the caret, then the nearest
 * still-open "(" to its left, and rejects names being declared. ResolveCallableSignature picks a
 * lookup from what stands before the callee: a static class, a super class, "super", a global
 * base, a member whose base type ResolveMemberBaseType works out, or the current class and state.
 * TryExtractParameterTypeFromSignature reads a parameter's type back out of signature text. All
 * positions are 1-based columns.
 */
#include "QNSymbolResolverPrivate.h"

#include "QNDefaultPropertiesInsight.h"

#include <QRegularExpression>

#include <algorithm>

using namespace QNSymbolResolverDetail;

// ================================================================================================
// Parameter signatures
// ================================================================================================

namespace {

// The parameter list of one signature line: the last "(" whose ")" ends the line or is
// followed by "->" and a return type. False when there is none.
bool FindCallableParameterParens(const QString& Text, int& OpenPosition, int& ClosePosition)
{
    OpenPosition = 0;
    ClosePosition = 0;
    // Every "(" is tried, and a later qualifying pair overwrites an earlier one; in "F(G(a))" the
    // inner pair is followed by ")" and is skipped, so the outer pair wins.
    for (int p = 1; p <= Text.size(); ++p) {
        if (Text.at(p - 1) != u'(')
            continue;
        const int close = TScanner::GetMatchingCloseParenAfter(Text, p);
        if (close < 1)
            continue;
        const QString rest = Text.mid(close).trimmed();
        if (rest.isEmpty() || rest.startsWith(u"->")) {
            OpenPosition = p;
            ClosePosition = close;
        }
    }
    // Both outputs stay 0 when no pair qualifies.
    return OpenPosition > 0;
}

QString TrimDefaultValue(const QString& Text)
{
    const QString trimmed = Text.trimmed();
    TArgumentNesting nesting;
    // Cuts at the first "=" that nesting.Step accepts, so "int A = 5" becomes "int A".
    for (int p = 1; p <= trimmed.size(); ++p)
        if (nesting.Step(trimmed, p) && trimmed.at(p - 1) == u'=')
            return trimmed.left(p - 1).trimmed();
    return trimmed;
}

QString ExtractTypeFromParameterText(const QString& Text)
{
    const QString parameter = TrimDefaultValue(Text);
    int last = static_cast<int>(parameter.size());
    // Skips trailing non-identifier characters, then walks back over the last identifier, the
    // parameter name; what precedes it is the type, so "int Count" gives "int". A lone identifier
    // counts as a name and leaves an empty type.
    while (last >= 1 && !QNIsIdentifierChar(parameter.at(last - 1)))
        --last;
    // No identifier at all gives an empty type.
    if (last < 1)
        return QString();
    int first = last;
    while (first > 1 && QNIsIdentifierChar(parameter.at(first - 2)))
        --first;
    return TTypes::CleanTypeName(parameter.left(first - 1).trimmed());
}

bool TryGetParameterTypeFromLine(const QString& Text, int ParameterIndex, QString& TypeName)
{
    TypeName.clear();
    int open = 0;
    int close = 0;
    if (!FindCallableParameterParens(Text, open, close))
        return false;
    TArgumentNesting nesting;
    int index = 0;
    int parameterStart = open + 1;
    // The loop includes close so the last parameter ends at ")"; for "F(int A, float B)" and index
    // 1, the comma ends parameter 0 and the slice " float B" yields "float".
    for (int p = open + 1; p <= close; ++p) {
        const bool bEnd = p == close || (nesting.Step(Text, p) && Text.at(p - 1) == u',');
        if (!bEnd)
            continue;
        if (index == ParameterIndex) {
            // Takes 1-based positions parameterStart through p-1; an empty "()" gives an empty
            // slice and so false.
            TypeName = ExtractTypeFromParameterText(Text.mid(parameterStart - 1, p - parameterStart));
            return !TypeName.isEmpty();
        }
        ++index;
        parameterStart = p + 1;
    }
    // Reached when ParameterIndex is past the last parameter.
    return false;
}

} // namespace

bool TQNSymbolResolver::TryExtractParameterTypeFromSignature(const QString& SignatureText, int ParameterIndex,
                                                             QString& TypeName)
{
    TypeName.clear();
    // A negative index, such as -1 for no active argument, fails at once.
    if (ParameterIndex < 0)
        return false;
    // Each nonempty line is tried in turn and the first one that yields a type wins.
    const QStringList lines = SignatureText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && TryGetParameterTypeFromLine(trimmed, ParameterIndex, TypeName))
            return true;
    }
    return false;
}

namespace {

int ClampColumn(const QString& S, int Column)
{
    // Allows one past the end so a caret after the last character is still valid.
    return std::clamp(Column, 1, static_cast<int>(S.size()) + 1);
}

// The active argument of the call whose "(" stands at OpenParenPosition for a caret at Column.
int CountActiveParameter(const QString& S, int OpenParenPosition, int Column)
{
    const int C = ClampColumn(S, Column);
    // A caret on the callee or right after "(" is in argument 0.
    if (C <= OpenParenPosition + 1)
        return 0;
    // Counts commas between "(" and the caret; in "F(a, b)" with the caret at column 6, before b,
    // the comma at 4 lies in 3..5, giving 1.
    return CountTopLevelCommas(S, OpenParenPosition + 1, C - 1);
}

// True when the identifier starting at StartColumn is the name in a function or operator
// declaration, which gets no call hint.
bool IsCallableDeclarationIdentifier(const QString& S, int StartColumn)
{
    // An identifier at column 1 has nothing before it to declare it.
    if (StartColumn < 2)
        return false;
    // Lexes only the text left of the identifier; the last of these keywords since the last ";",
    // "{" or "}" decides, so "function Foo(" is a declaration but "function Foo() { Bar(" is not.
    TQNLexer lexer(S.left(StartColumn - 1));
    bool bDeclaration = false;
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken()) {
        if (token.IsSymbol(QLatin1StringView(";")) || token.IsSymbol(QLatin1StringView("{")) ||
            token.IsSymbol(QLatin1StringView("}")))
            bDeclaration = false;
        else if (token.Kind == utkIdentifier &&
                 (token.LowerText == u"function" || token.LowerText == u"event" || token.LowerText == u"delegate" ||
                  token.LowerText == u"operator" || token.LowerText == u"preoperator" ||
                  token.LowerText == u"postoperator"))
            bDeclaration = true;
    }
    return bDeclaration;
}

// The call the caret belongs to: the callee as written, its columns, the "(" (0 for an
// intrinsic written without one) and the active argument (-1 when none).
struct TCallSite {
    QString Callee;
    int StartColumn = 0;
    int EndColumn = 0;
    int OpenParenPosition = 0;
    int ActiveParameterIndex = -1;
};

// The TypeCast or Construct before the angle-bracket group that ends right before the "(".
bool TryGetGenericIntrinsicNameBeforeOpenParen(const QString& S, int OpenParenPosition, QString& Name, int& StartColumn,
                                               int& EndColumn)
{
    Name.clear();
    StartColumn = 0;
    EndColumn = 0;
    // Must find ">" as the last non-space before "(".
    const int close = TScanner::GetPreviousNonSpacePosition(S, OpenParenPosition - 1);
    if (close < 1 || S.at(close - 1) != u'>')
        return false;
    int depth = 0;
    int open = 0;
    // Walks left counting ">" and "<" until the "<" that balances the first ">", so nested groups
    // such as "<A<B>>" are passed over whole.
    for (int p = close; p >= 1 && open == 0; --p) {
        const QChar c = S.at(p - 1);
        if (c == u'>') {
            ++depth;
        } else if (c == u'<') {
            if (depth == 1)
                open = p;
            --depth;
        }
    }
    // Needs room for a name before "<", and the name must be typecast or construct in any case.
    if (open <= 1 || !TScanner::GetIdentifierLeftOfPosition(S, open - 1, Name, StartColumn, EndColumn))
        return false;
    if (Name.compare(u"typecast", Qt::CaseInsensitive) != 0 && Name.compare(u"construct", Qt::CaseInsensitive) != 0) {
        Name.clear();
        return false;
    }
    return true;
}

// The identifier under the caret (or just before it) when a "(" follows it or it is an
// intrinsic such as vect written without one; a nested call under the caret wins this way.
bool TryGetCallFromIdentifierAtColumn(const TQNParsedFile* ParsedFile, const QString& AFileName, const QString& S,
                                      int Line, int Column, TCallSite& Call)
{
    int start = 0;
    int end = 0;
    // Falls back to the previous column so a caret just after an identifier still finds it.
    if (!TScanner::GetIdentifierRangeAt(S, Column, start, end) &&
        !(Column >= 2 && TScanner::GetIdentifierRangeAt(S, Column - 1, start, end)))
        return false;
    const QString identifier = S.mid(start - 1, end - start + 1);
    const int next = TScanner::GetNextNonSpacePosition(S, end + 1);
    const bool bDeclaration =
        TQNSymbolResolver::IsDeclarationIdentifierAt(ParsedFile, AFileName, identifier, Line, start);
    if (next <= S.size() && S.at(next - 1) == u'(') {
        // A declared name fails here; the caller then tries the enclosing call instead.
        if (bDeclaration || IsCallableDeclarationIdentifier(S, start))
            return false;
        // The active argument counts from this "(", so a nested call under the caret wins over the
        // call around it.
        Call = {identifier, start, end, next, CountActiveParameter(S, next, Column)};
        return true;
    }
    const int before = TScanner::GetPreviousNonSpacePosition(S, start - 1);
    // Without "(", only compiler builtin expression identifiers count, and not after "." where
    // they are member accesses.
    if (!TTypes::IsCompilerBuiltinExpressionIdentifier(identifier) || bDeclaration ||
        (before >= 1 && S.at(before - 1) == u'.'))
        return false;
    Call = {identifier, start, end, 0, -1};
    return true;
}

// The call whose still open "(" lies left of the caret. Strings are not skipped here.
bool TryGetEnclosingCallBeforeColumn(const TQNParsedFile* ParsedFile, const QString& AFileName, const QString& S,
                                     int Line, int Column, TCallSite& Call)
{
    int depth = 0;
    int open = 0;
    // Scans left from the character before the caret; each ")" must be balanced by a "(" before a
    // "(" at depth 0 counts, so in "F(a, G(b), " the search reaches F's "(".
    for (int p = std::min<int>(Column - 1, S.size()); p >= 1 && open == 0; --p) {
        const QChar c = S.at(p - 1);
        if (c == u')')
            ++depth;
        else if (c == u'(' && depth == 0)
            open = p;
        else if (c == u'(')
            --depth;
    }
    if (open < 1)
        return false;
    QString callee;
    int start = 0;
    int end = 0;
    // The callee is a plain identifier left of "(" or a TypeCast or Construct with an
    // angle-bracket group.
    if (!TScanner::GetIdentifierLeftOfPosition(S, open - 1, callee, start, end) &&
        !TryGetGenericIntrinsicNameBeforeOpenParen(S, open, callee, start, end))
        return false;
    if (IsCallableDeclarationIdentifier(S, start) ||
        TQNSymbolResolver::IsDeclarationIdentifierAt(ParsedFile, AFileName, callee, Line, start))
        return false;
    Call = {callee, start, end, open, CountActiveParameter(S, open, Column)};
    return true;
}

} // namespace

bool TQNSymbolResolver::ResolveCallableSignature(const TQNParsedFile* ParsedFile, const QString& S, int Line,
                                                 const QString& Callee, int CalleeStart, QString& SignatureText,
                                                 QString& DocComment)
{
    const QString className = ParsedFile->ClassName;
    const QString stateName = CurrentStateFromFoldRanges(ParsedFile, Line);
    // Fills SignatureText and DocComment only when the index can build a signature; a null symbol
    // fails.
    auto signatureOf = [&](const TQNSymbol* Function) {
        if (!Function || !mIndex->BuildFunctionSignature(Function, SignatureText))
            return false;
        DocComment = mIndex->GetBestDocCommentForSymbol(Function);
        return true;
    };
    const TQNSymbol* symbol = nullptr;
    QString name;
    // A "." before the callee makes it a member call; the forms are tested in order, static class,
    // super class, "super", global base, then the base expression's type.
    const int D = TScanner::GetPreviousNonSpacePosition(S, CalleeStart - 1);
    if (D >= 1 && S.at(D - 1) == u'.') {
        if (TScanner::TryGetStaticClassBeforeMemberDot(S, D, name)) {
            // The class is indexed first, when allowed, so the static lookup can see it.
            EnsureIndexedIfAllowed(&TQNProjectIndex::EnsureClassIndexed, name);
            return mIndex->FindStaticFunctionInClassOrParents(name, Callee, symbol) && signatureOf(symbol);
        }
        if (TScanner::TryGetSuperClassBeforeDot(S, D, name))
            return mIndex->FindFunctionInScope(name, stateName, Callee, symbol) && signatureOf(symbol);
        const QString baseIdentifier = TScanner::GetIdentifierBeforePosition(S, D - 1);
        if (baseIdentifier.compare(u"super", Qt::CaseInsensitive) == 0)
            return mIndex->FindSuperFunctionForContext(className, stateName, Callee, symbol) && signatureOf(symbol);
        if (IsGlobalCallBase(baseIdentifier))
            return mIndex->FindFunctionInClassOrParents(className, Callee, symbol) && signatureOf(symbol);
        QString baseType;
        if (!ResolveMemberBaseType(ParsedFile, S, D, Line, baseIdentifier, baseType))
            return false;
        QString returnType;
        // Members of builtin containers are answered from the compiler's own table before any
        // class lookup.
        if (TQNProjectIndex::FindCompilerBuiltinContainerMemberSignature(baseType, Callee, SignatureText, returnType)) {
            DocComment = TQNProjectIndex::GetCompilerBuiltinContainerMemberDocComment(baseType, Callee);
            return true;
        }
        return mIndex->FindFunctionInClassOrParents(baseType, Callee, symbol) && signatureOf(symbol);
    }
    // Without a ".", a builtin expression comes first, then a type name, whose hint comes from
    // BuildSymbolHint, then a function in the current class and state.
    if (TTypes::TryBuildCompilerBuiltinExpressionHint(Callee, SignatureText, DocComment))
        return true;
    if (TryFindTypeSymbol(ParsedFile, Callee, symbol))
        return mIndex->BuildSymbolHint(symbol, SignatureText, DocComment);
    return mIndex->FindFunctionInScope(className, stateName, Callee, symbol) && signatureOf(symbol);
}

bool TQNSymbolResolver::ResolveMemberBaseType(const TQNParsedFile* ParsedFile, const QString& S, int DotPosition,
                                              int Line, const QString& BaseIdentifier, QString& BaseTypeName)
{
    const QString className = ParsedFile->ClassName;
    const QString functionName = CurrentFunctionFromFoldRanges(ParsedFile, Line);
    BaseTypeName.clear();
    // Three fallbacks: the type of the expression before the dot, the declared type of the
    // identifier in scope, then the identifier as a class name.
    if (!TryResolveExpressionTypeBeforePosition(ParsedFile, S, DotPosition - 1, className, functionName, Line,
                                                BaseTypeName) &&
        !FindTypeOfIdentifier(ParsedFile, className, functionName, BaseIdentifier, Line, BaseTypeName)) {
        const TQNSymbol* baseClass = nullptr;
        if (!BaseIdentifier.isEmpty() && mIndex->FindClass(BaseIdentifier, baseClass))
            BaseTypeName = baseClass->Name;
    }
    // True only when one of them produced a name.
    return !BaseTypeName.isEmpty();
}

bool TQNSymbolResolver::FindCallableParameterHintAt(const QString& AFileName, const QStringList* Lines, int Line,
                                                    int Column, QString& SignatureText, int& ActiveParameterIndex,
                                                    QString& DocComment)
{
    // Outputs are cleared first so every failure leaves them empty.
    SignatureText.clear();
    DocComment.clear();
    ActiveParameterIndex = -1;
    const TQNParsedFile* parsedFile = nullptr;
    if (!mIndex || !Lines || !mIndex->FindParsedFileByFileName(AFileName, parsedFile))
        return false;
    const QString S = TScanner::GetLineText(Lines, Line);
    if (S.isEmpty())
        return false;
    const int C = ClampColumn(S, Column);
    TCallSite call;
    // The identifier under the caret is tried before the enclosing call.
    if (!TryGetCallFromIdentifierAtColumn(parsedFile, AFileName, S, Line, C, call) &&
        !TryGetEnclosingCallBeforeColumn(parsedFile, AFileName, S, Line, C, call))
        return false;
    // Kept only if resolution succeeds; the lines below reset it to -1 otherwise.
    ActiveParameterIndex = call.ActiveParameterIndex;
    if (ResolveCallableSignature(parsedFile, S, Line, call.Callee, call.StartColumn, SignatureText, DocComment))
        return true;
    SignatureText.clear();
    DocComment.clear();
    ActiveParameterIndex = -1;
    return false;
}

bool TQNSymbolResolver::FindCallableParameterHintAt(const QString& AFileName, const QStringList* Lines, int Line,
                                                    int Column, QString& SignatureText, int& ActiveParameterIndex)
{
    QString docComment;
    return FindCallableParameterHintAt(AFileName, Lines, Line, Column, SignatureText, ActiveParameterIndex, docComment);
}

bool TQNSymbolResolver::FindCallableSignatureAt(const QString& AFileName, const QStringList* Lines, int Line,
                                                int Column, QString& SignatureText)
{
    int activeParameterIndex = -1;
    return FindCallableParameterHintAt(AFileName, Lines, Line, Column, SignatureText, activeParameterIndex);
}

bool TQNSymbolResolver::TryGetCallableArgumentExpectedType(const QString& AFileName, const QStringList* Lines, int Line,
                                                           int Column, QString& TypeName)
{
    TypeName.clear();
    QString signature;
    int activeParameterIndex = -1;
    // An active index of -1, as for an intrinsic written without "(", makes the extraction fail.
    return FindCallableParameterHintAt(AFileName, Lines, Line, Column, signature, activeParameterIndex) &&
           TryExtractParameterTypeFromSignature(signature, activeParameterIndex, TypeName);
}
