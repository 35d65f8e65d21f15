/*
 * Finds the declaration behind the identifier at a line and column of a C++ source by reading its
 * tokens, mostly backwards from that identifier. FindDeclarationAt tokenizes and caches the file
 * text (handing it to the project index as well), picks the identifier token, tries it as a call
 * when "(" follows and then as a field. A call is matched by name, owner, argument count and
 * inferred argument types. Its owner comes from an "X::" qualifier, from "Super::" (the parent
 * class), from the inferred type of the expression before "." or "->", or from the enclosing
 * function's class. Expression types are inferred recursively from locals and parameters declared
 * earlier in the function, fields, casts, indexing and calls, within depth limits and a nesting
 * counter shared by every path. Without an index nothing resolves.
 */
#include "QNCppSymbolResolver.h"

#include "QNCppParser.h"
#include "QNCppProjectIndex.h"
#include "QNCppSymbols.h"
#include "QNSymbols.h"

namespace {

// Bounds the backward reading of one expression, and of all nested ones together (argument
// lists inside argument lists), so hostile nesting cannot exhaust the stack.
constexpr std::int32_t kMaxExpressionDepth = 32;
// mNesting counts every active ResolveExpressionType call. Argument lists restart Depth at 0
// (ResolveCallableTokenInternal to CollectArgumentTypeNames to InferArgumentTypeName), so only
// this cap bounds recursion through nested calls.
constexpr std::int32_t kMaxExpressionNesting = 96;
// "INT A, B, C": how many earlier names one declaration may be followed back through.
constexpr std::int32_t kMaxDeclarationChain = 32;

const TQNCppWordTable& CastWords()
{
    static const TQNCppWordTable words{"cast",         "castchecked",      "exactcast", "static_cast",
                                       "dynamic_cast", "reinterpret_cast", "const_cast"};
    return words;
}

// Words before a name that show it is used, not declared.
const TQNCppWordTable& NonDeclarationWords()
{
    static const TQNCppWordTable words{"return", "if", "while", "switch", "case", "new", "delete"};
    return words;
}

// Symbols that, found between the declaration boundary and the name, show the text is an
// expression ("a.b", "x = y", "-x"). "*" and "&" are not listed, so pointer and reference
// declarations still count.
bool IsNonDeclarationSymbol(QStringView Text)
{
    static const QLatin1StringView symbols[] = {QLatin1StringView("."), QLatin1StringView("->"), QLatin1StringView("="),
                                                QLatin1StringView("+"), QLatin1StringView("-"),  QLatin1StringView("/"),
                                                QLatin1StringView("%"), QLatin1StringView("!")};
    for (QLatin1StringView symbol : symbols)
        if (Text == symbol)
            return true;
    return false;
}

// Tokens that may follow a declared name. A "[" here later marks the type as an array.
bool IsDeclarationEnd(QStringView Text)
{
    return Text == u"," || Text == u")" || Text == u";" || Text == u"=" || Text == u"[" || Text == u":";
}

// Tokens that stop the backward scan for a declaration's type. A "," boundary is what lets the
// chain follow "INT A, B" back to A.
bool IsDeclarationBoundary(QStringView Text)
{
    return Text == u";" || Text == u"{" || Text == u"}" || Text == u"(" || Text == u",";
}

bool IsMemberAccess(QStringView Text)
{
    return Text == u"->" || Text == u".";
}

// The type of a number literal as Unreal's C++ names it. A hexadecimal literal is INT even
// when its digits include e or f.
QString NumberLiteralTypeName(const QString& Text)
{
    const QString lower = Text.toLower();
    // "0x1F" gives INT, "1.5f" and "1e3" give FLOAT, and "10" gives INT.
    if (lower.startsWith(QLatin1StringView("0x")))
        return QStringLiteral("INT");
    if (lower.contains(QLatin1Char('.')) || lower.contains(QLatin1Char('e')) || lower.contains(QLatin1Char('f')))
        return QStringLiteral("FLOAT");
    return QStringLiteral("INT");
}

// Depth counters of the four bracket pairs while an argument list is walked.
class TBracketDepths {
public:
    // True when the token is one of the eight brackets (and counted).
    bool Track(QStringView Text)
    {
        static const char16_t opens[] = {u'(', u'[', u'{', u'<'};
        static const char16_t closes[] = {u')', u']', u'}', u'>'};
        // Only one-character tokens count as brackets. A closer with no opener leaves its depth at
        // zero rather than going negative.
        if (Text.size() != 1)
            return false;
        for (int i = 0; i < 4; ++i) {
            if (Text[0] == opens[i]) {
                ++mDepths[i];
                return true;
            }
            if (Text[0] == closes[i]) {
                if (mDepths[i] > 0)
                    --mDepths[i];
                return true;
            }
        }
        return false;
    }
    // All four depths must be zero, so a comma inside a nested call, subscript, brace or template
    // argument never splits the outer list.
    bool AtTop() const { return mDepths[0] == 0 && mDepths[1] == 0 && mDepths[2] == 0 && mDepths[3] == 0; }

private:
    std::int32_t mDepths[4] = {0, 0, 0, 0};
};

class TNestingGuard {
public:
    // The counter goes up on construction and down on destruction, so every return path of
    // ResolveExpressionType restores it. Copying is deleted so it can never be decremented twice.
    explicit TNestingGuard(std::int32_t& Nesting) : mNesting(Nesting) { ++mNesting; }
    ~TNestingGuard() { --mNesting; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
    std::int32_t& mNesting;
};

} // namespace

TQNCppSymbolResolver::TQNCppSymbolResolver(TQNCppProjectIndex* AIndex) : mIndex(AIndex) {}

TQNCppSymbolResolver::~TQNCppSymbolResolver() = default;

void TQNCppSymbolResolver::ClearCache()
{
    // With the name and text cleared, the next EnsureTokens tokenizes again and re-registers the
    // file with the index.
    mCachedFileName.clear();
    mCachedSourceText.clear();
    mTokens.clear();
}

bool TQNCppSymbolResolver::TokenIs(std::int32_t Index, QStringView Text) const
{
    return TQNCppParser::TokenIs(mTokens, Index, Text);
}

bool TQNCppSymbolResolver::TokenIsIdentifier(std::int32_t Index) const
{
    return TQNCppParser::TokenIsIdentifier(mTokens, Index);
}

bool TQNCppSymbolResolver::FindDeclarationAt(const QString& AFileName, const QStringList& Lines, std::int32_t Line,
                                             std::int32_t Column, TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    if (!QNCppFileExtensionIsSupported(AFileName) || !EnsureTokens(AFileName, Lines))
        return false;
    const std::int32_t tokenIndex = FindIdentifierTokenAt(Line, Column);
    if (tokenIndex < 0)
        return false;
    TQNCppSymbol* found = nullptr;
    // A name followed by "(" is tried as a call first. If no callable is found, the field lookup
    // still runs.
    if (TokenIs(tokenIndex + 1, u"("))
        found = ResolveCallableToken(AFileName, tokenIndex);
    if (!found)
        found = ResolveFieldToken(AFileName, tokenIndex);
    if (found)
        Symbol = found->NavigationSymbol();
    return Symbol != nullptr;
}

bool TQNCppSymbolResolver::EnsureTokens(const QString& AFileName, const QStringList& Lines)
{
    if (Lines.isEmpty())
        return false;
    // One joining for the cache comparison and for the index.
    QString text = Lines.join(QLatin1Char('\n'));
    // The cache holds only when the file name (ignoring case) and the whole joined text both
    // match, so any edit tokenizes the file again and updates the index.
    if (mCachedFileName.compare(AFileName, Qt::CaseInsensitive) == 0 && mCachedSourceText == text)
        return true;
    mCachedFileName = AFileName;
    mCachedSourceText = std::move(text);
    TQNCppLexer::Tokenize(mCachedSourceText, &mTokens);
    if (mIndex) {
        // The index receives the same text the tokens came from, so its line-based lookups agree
        // with mTokens.
        mIndex->AddRelatedSourceDirectoriesForFile(AFileName, false);
        mIndex->AddOrUpdateFile(AFileName, mCachedSourceText);
    }
    return true;
}

std::int32_t TQNCppSymbolResolver::FindIdentifierTokenAt(std::int32_t Line, std::int32_t Column) const
{
    for (std::size_t i = 0; i < mTokens.size(); ++i) {
        const TQNCppToken& token = mTokens[i];
        // The scan relies on tokens being in line order and stops at the first token past the
        // line.
        if (token.Line > Line)
            break;
        // Both ends match: a five-character identifier at column 10 is hit for columns 10 through
        // 15, so a cursor just after the name still finds it.
        if (token.Kind == ctkIdentifier && token.Line == Line && token.Column <= Column &&
            Column <= token.Column + token.Length())
            return std::int32_t(i);
    }
    return -1;
}

std::int32_t TQNCppSymbolResolver::FindMatchingForward(std::int32_t OpenIndex, QStringView OpenText,
                                                       QStringView CloseText) const
{
    return TQNCppParser::FindMatchingToken(mTokens, OpenIndex, OpenText, CloseText);
}

std::int32_t TQNCppSymbolResolver::CountArguments(std::int32_t OpenIndex, std::int32_t CloseIndex) const
{
    if (CloseIndex <= OpenIndex + 1)
        return 0;
    TBracketDepths depths;
    std::int32_t count = 0;
    // bPending records that the current argument has a non-bracket token. Empty slots are not
    // counted: "(a,,b)" counts a, skips the empty slot, then adds b at the end, giving 2.
    bool bPending = false;
    for (std::int32_t i = OpenIndex + 1; i < CloseIndex; ++i) {
        const QStringView text = mTokens.Text(std::size_t(i));
        if (depths.Track(text))
            continue;
        if (text == u"," && depths.AtTop()) {
            if (bPending)
                ++count;
            bPending = false;
            continue;
        }
        bPending = true;
    }
    return bPending ? count + 1 : count;
}

QStringList TQNCppSymbolResolver::CollectArgumentTypeNames(std::int32_t OpenIndex, std::int32_t CloseIndex,
                                                           const QString& CurrentOwner)
{
    QStringList types;
    if (CloseIndex <= OpenIndex + 1)
        return types;
    TBracketDepths depths;
    std::int32_t argumentStart = OpenIndex + 1;
    // The loop runs up to CloseIndex itself, so the last argument is closed without a trailing
    // comma. Each non-empty argument adds one entry, which is empty when no type can be inferred.
    for (std::int32_t i = OpenIndex + 1; i <= CloseIndex; ++i) {
        const bool bEnd = i == CloseIndex;
        if (!bEnd) {
            const QStringView text = mTokens.Text(std::size_t(i));
            if (depths.Track(text) || text != u"," || !depths.AtTop())
                continue;
        }
        if (i > argumentStart)
            types.append(InferArgumentTypeName(argumentStart, i - 1, CurrentOwner));
        argumentStart = i + 1;
    }
    return types;
}

QString TQNCppSymbolResolver::InferArgumentTypeName(std::int32_t FirstIndex, std::int32_t LastIndex,
                                                    const QString& CurrentOwner)
{
    if (FirstIndex < 0 || LastIndex < FirstIndex || LastIndex >= std::int32_t(mTokens.size()))
        return {};
    // Trailing ";" and "," are trimmed, and an argument made only of them has no type.
    while (LastIndex >= FirstIndex && (TokenIs(LastIndex, u";") || TokenIs(LastIndex, u",")))
        --LastIndex;
    if (LastIndex < FirstIndex)
        return {};
    TQNCppTypeInfo type;
    // The argument is first inferred as an expression ending at its last token. Only when that
    // fails does the literal kind of that token decide.
    if (ResolveExpressionType(LastIndex, CurrentOwner, 0, type))
        return type.TypeName;
    const TQNCppToken& last = mTokens[std::size_t(LastIndex)];
    switch (last.Kind) {
    case ctkIdentifier:
        // true and false, in any case, give UBOOL. Any other unresolved identifier gives an empty
        // type.
        if (QNCppTextEqualsIgnoreCase(mTokens.Text(last), QLatin1StringView("true")) ||
            QNCppTextEqualsIgnoreCase(mTokens.Text(last), QLatin1StringView("false")))
            return QStringLiteral("UBOOL");
        return {};
    case ctkNumber:
        return NumberLiteralTypeName(mTokens.Text(last).toString());
    case ctkString:
    case ctkCharacter:
        return QStringLiteral("TCHAR");
    default:
        return {};
    }
}

QString TQNCppSymbolResolver::GetCurrentOwnerName(const QString& AFileName, std::int32_t Line) const
{
    if (!mIndex)
        return {};
    TQNCppSymbol* function = nullptr;
    // The enclosing function's owner is preferred, then the class at the line. The result may be
    // empty.
    if (mIndex->FindFunctionContaining(AFileName, Line, function))
        return function->OwnerName;
    QString className;
    mIndex->FindClassAtLine(AFileName, Line, className);
    return className;
}

TQNCppSymbol* TQNCppSymbolResolver::ResolveCallableToken(const QString& AFileName, std::int32_t TokenIndex)
{
    const QString owner = GetCurrentOwnerName(AFileName, mTokens[std::size_t(TokenIndex)].Line);
    return ResolveCallableTokenInternal(TokenIndex, owner);
}

TQNCppSymbol* TQNCppSymbolResolver::ResolveCallableTokenInternal(std::int32_t TokenIndex, const QString& CurrentOwner)
{
    if (!mIndex || TokenIndex < 0 || TokenIndex >= std::int32_t(mTokens.size()) || !TokenIs(TokenIndex + 1, u"("))
        return nullptr;
    const std::int32_t close = FindMatchingForward(TokenIndex + 1, u"(", u")");
    if (close < 0)
        return nullptr;
    const std::int32_t parameterCount = CountArguments(TokenIndex + 1, close);
    const QStringList argumentTypes = CollectArgumentTypeNames(TokenIndex + 1, close, CurrentOwner);

    QString owner = CurrentOwner;
    // "Owner::Name(" takes the qualifier as owner. "Super" becomes the current owner's parent, or
    // stays the current owner when no parent is known.
    if (TokenIs(TokenIndex - 1, u"::") && TokenIsIdentifier(TokenIndex - 2)) {
        owner = mTokens.Text(std::size_t(TokenIndex - 2)).toString();
        if (QNCppTextEqualsIgnoreCase(owner, QLatin1StringView("Super"))) {
            QString parent;
            owner = mIndex->GetParentClassName(CurrentOwner, parent) ? parent : CurrentOwner;
        }
    } else if (!ResolveMemberAccessOwner(TokenIndex, CurrentOwner, owner)) {
        return nullptr;
    }

    const QString name = mTokens.Text(std::size_t(TokenIndex)).toString();
    TQNCppSymbol* symbol = nullptr;
    // The exact argument count is tried first, then the same lookup with -1 in place of the count.
    if (mIndex->FindBestCallableTyped(name, owner, parameterCount, argumentTypes, symbol) ||
        mIndex->FindBestCallableTyped(name, owner, -1, argumentTypes, symbol))
        return symbol;
    return nullptr;
}

bool TQNCppSymbolResolver::ResolveMemberAccessOwner(std::int32_t TokenIndex, const QString& CurrentOwner,
                                                    QString& Owner)
{
    // With no "." or "->" before the name, Owner is left unchanged and the call succeeds.
    if (TokenIndex < 1 || !IsMemberAccess(mTokens.Text(std::size_t(TokenIndex - 1))))
        return true;
    TQNCppTypeInfo left;
    // TokenIndex - 2 is the last token of the left expression: for "a->b" it is a.
    if (!ResolveExpressionType(TokenIndex - 2, CurrentOwner, 0, left))
        return false;
    Owner = left.TypeName;
    return true;
}

TQNCppSymbol* TQNCppSymbolResolver::ResolveFieldToken(const QString& AFileName, std::int32_t TokenIndex)
{
    if (!mIndex || TokenIndex < 0 || TokenIndex >= std::int32_t(mTokens.size()))
        return nullptr;
    const QString currentOwner = GetCurrentOwnerName(AFileName, mTokens[std::size_t(TokenIndex)].Line);
    QString owner = currentOwner;
    if (!ResolveMemberAccessOwner(TokenIndex, currentOwner, owner))
        return nullptr;
    const QString name = mTokens.Text(std::size_t(TokenIndex)).toString();
    TQNCppSymbol* symbol = nullptr;
    // The field is looked up in the inferred owner first, then under an empty owner.
    if (!owner.isEmpty() && mIndex->FindField(name, owner, symbol))
        return symbol;
    return mIndex->FindField(name, QString(), symbol) ? symbol : nullptr;
}

bool TQNCppSymbolResolver::ResolveExpressionType(std::int32_t TokenIndex, const QString& CurrentOwner,
                                                 std::int32_t Depth, TQNCppTypeInfo& TypeInfo)
{
    TypeInfo.Clear();
    // Depth limits one chain, and mNesting limits all chains together.
    if (Depth > kMaxExpressionDepth || mNesting >= kMaxExpressionNesting || TokenIndex < 0 ||
        TokenIndex >= std::int32_t(mTokens.size()))
        return false;
    TNestingGuard guard(mNesting);
    std::int32_t index = TokenIndex;
    // Trailing "*", "&" and "&&" are skipped, so the type comes from the token before them.
    while (index >= 0 && (TokenIs(index, u"*") || TokenIs(index, u"&") || TokenIs(index, u"&&")))
        --index;
    if (index < 0)
        return false;
    const TQNCppToken& token = mTokens[std::size_t(index)];

    if (token.Kind == ctkIdentifier) {
        // For "a.b" or "a->b", the result is the declared type of field b in a's type. It fails if
        // a's type, the field or its type is missing.
        if (index >= 2 && IsMemberAccess(mTokens.Text(std::size_t(index - 1)))) {
            TQNCppTypeInfo left;
            TQNCppSymbol* field = nullptr;
            if (!ResolveExpressionType(index - 2, CurrentOwner, Depth + 1, left) || !mIndex ||
                !mIndex->FindField(mTokens.Text(token).toString(), left.TypeName, field) || !field->TypeInfo.IsValid())
                return false;
            TypeInfo = field->TypeInfo;
            return true;
        }
        return TryInferIdentifierType(index, CurrentOwner, TypeInfo);
    }

    if (mTokens.Text(token) == u"]") {
        const std::int32_t open = QNCppFindMatchingBackward(mTokens, index, u"[", u"]");
        TQNCppTypeInfo container;
        // For "x[i]" the result is the element type of x's type. open > 0 requires something
        // before the "[".
        if (open > 0 && ResolveExpressionType(open - 1, CurrentOwner, Depth + 1, container)) {
            TypeInfo = container.IndexedType();
            return TypeInfo.IsValid();
        }
        return false;
    }

    if (mTokens.Text(token) != u")")
        return false;
    const std::int32_t open = QNCppFindMatchingBackward(mTokens, index, u"(", u")");
    if (open < 0)
        return false;

    // Cast<T>(x), static_cast<T*>(x), ...: the last type word inside the angle brackets.
    if (TokenIs(open - 1, u">")) {
        const std::int32_t less = QNCppFindMatchingBackward(mTokens, open - 1, u"<", u">");
        if (less > 0 && TokenIsIdentifier(less - 1) && CastWords().Contains(mTokens.Text(std::size_t(less - 1)))) {
            // The scan runs backwards from ">" to the last identifier that is not a qualifier:
            // "Cast<AActor>(x)" gives AActor, and "static_cast<const FVector*>(p)" gives FVector.
            for (std::int32_t i = open - 2; i > less; --i) {
                if (TokenIsIdentifier(i) && !QNCppIsTypeQualifier(mTokens.Text(std::size_t(i)))) {
                    TypeInfo.SetTypeName(mTokens.Text(std::size_t(i)).toString());
                    break;
                }
            }
            // A cast word with no type name inside fails without trying the other forms.
            return TypeInfo.IsValid();
        }
    }

    if (TokenIsIdentifier(open - 1)) {
        // Element access written as a call (Arr(i)), then a real call, then a constructor.
        TQNCppTypeInfo called;
        // The order matters. If the callee's type has an element type, "Arr(i)" is indexing.
        // Otherwise the callable's return type is used, and finally a class name is read as a
        // constructor of that class.
        if (ResolveExpressionType(open - 1, CurrentOwner, Depth + 1, called)) {
            const TQNCppTypeInfo element = called.IndexedType();
            if (element.IsValid()) {
                TypeInfo = element;
                return true;
            }
        }
        if (TQNCppSymbol* callable = ResolveCallableTokenInternal(open - 1, CurrentOwner)) {
            TypeInfo = callable->TypeInfo;
            return TypeInfo.IsValid();
        }
        const QString name = mTokens.Text(std::size_t(open - 1)).toString();
        if (mIndex && mIndex->ClassNameExists(name)) {
            TypeInfo.SetTypeName(name);
            return true;
        }
        return false;
    }

    // A parenthesised expression or a C-style cast: the first identifier that resolves.
    for (std::int32_t i = open + 1; i < index; ++i) {
        // For "(AActor*)Other", AActor is tried first and, as a known class name, resolves to
        // itself.
        if (TokenIsIdentifier(i) && ResolveExpressionType(i, CurrentOwner, Depth + 1, TypeInfo))
            return true;
    }
    TypeInfo.Clear();
    return false;
}

bool TQNCppSymbolResolver::TryInferIdentifierType(std::int32_t TokenIndex, const QString& CurrentOwner,
                                                  TQNCppTypeInfo& TypeInfo)
{
    TypeInfo.Clear();
    if (!TokenIsIdentifier(TokenIndex))
        return false;
    const TQNCppToken& token = mTokens[std::size_t(TokenIndex)];
    const QString name = mTokens.Text(token).toString();
    // "this", in any case, takes the current owner's name. It fails when the owner is empty.
    if (QNCppTextEqualsIgnoreCase(name, QLatin1StringView("this"))) {
        TypeInfo.SetTypeName(CurrentOwner);
        return TypeInfo.IsValid();
    }

    // Locals and parameters: declarations of the name from here back to the start of the
    // enclosing function.
    std::int32_t firstLine = 1;
    TQNCppSymbol* function = nullptr;
    if (mIndex && mIndex->FindFunctionContaining(mCachedFileName, token.Line, function))
        firstLine = std::min(function->Line, function->BodyStartLine);
    // The scan starts at the token itself and moves backwards, so the nearest declaration wins. An
    // inner "INT Count;" shadows an outer one.
    for (std::int32_t i = TokenIndex; i >= 0 && mTokens[std::size_t(i)].Line >= firstLine; --i) {
        if (mTokens[std::size_t(i)].Kind == ctkIdentifier &&
            QNCppTextEqualsIgnoreCase(mTokens.Text(std::size_t(i)), name) && TryGetDeclarationType(i, 0, TypeInfo))
            return true;
    }
    TypeInfo.Clear();
    if (!mIndex)
        return false;

    TQNCppSymbol* field = nullptr;
    // Fields of the current owner come first, then a field of that name under an empty owner.
    if ((!CurrentOwner.isEmpty() && mIndex->FindField(name, CurrentOwner, field)) ||
        mIndex->FindField(name, QString(), field)) {
        if (field->TypeInfo.IsValid()) {
            TypeInfo = field->TypeInfo;
            return true;
        }
    }
    if (mIndex->ClassNameExists(name)) {
        TypeInfo.SetTypeName(name); // a class used as a qualifier
        return true;
    }
    return false;
}

bool TQNCppSymbolResolver::TryGetDeclarationType(std::int32_t NameIndex, std::int32_t Depth,
                                                 TQNCppTypeInfo& TypeInfo) const
{
    TypeInfo.Clear();
    // Depth bounds how far "INT A, B, C" is followed back through earlier names.
    if (Depth > kMaxDeclarationChain || NameIndex < 0 || NameIndex + 1 >= std::int32_t(mTokens.size()))
        return false;
    const QStringView next = mTokens.Text(std::size_t(NameIndex + 1));
    // The name must be followed by a declaration end: "INT A = 1" qualifies, "A + 1" does not.
    if (!IsDeclarationEnd(next))
        return false;

    std::int32_t angles = 0;
    std::int32_t brackets = 0;
    std::int32_t boundary = -1;
    // Tokens inside <> and [] are skipped, so in "TMap<FName, INT> Map;" the inner comma does not
    // end the type.
    for (std::int32_t i = NameIndex - 1; i >= 0; --i) {
        const QStringView text = mTokens.Text(std::size_t(i));
        if (text == u">")
            ++angles;
        else if (text == u"<" && angles > 0)
            --angles;
        else if (text == u"]")
            ++brackets;
        else if (text == u"[" && brackets > 0)
            --brackets;
        else if (angles == 0 && brackets == 0 && IsDeclarationBoundary(text)) {
            boundary = i;
            break;
        }
    }
    const std::int32_t start = boundary + 1;
    // A symbol such as "=" or "." or a word like return before the name means a use, not a
    // declaration. "x = Count;" fails on "=", and "return Count;" fails on return.
    for (std::int32_t i = start; i < NameIndex; ++i) {
        const TQNCppToken& token = mTokens[std::size_t(i)];
        if ((token.Kind == ctkSymbol && IsNonDeclarationSymbol(mTokens.Text(token))) ||
            (token.Kind == ctkIdentifier && NonDeclarationWords().Contains(mTokens.Text(token))))
            return false;
    }

    bool bFound = start <= NameIndex - 1 && QNCppExtractTypeInfo(mTokens, start, NameIndex - 1, TypeInfo);
    // For B in "INT A, B;" the span before B is empty and the boundary is ",", so the nearest
    // identifier before the comma (A) supplies the type.
    if (!bFound && boundary >= 0 && TokenIs(boundary, u",")) {
        // The second name of "INT A, B" takes the type of the first.
        for (std::int32_t i = boundary - 1; i >= 0; --i) {
            if (TokenIsIdentifier(i)) {
                bFound = TryGetDeclarationType(i, Depth + 1, TypeInfo);
                break;
            }
        }
    }
    if (!bFound) {
        TypeInfo.Clear();
        return false;
    }
    // "INT A[4]" marks the type as an array because "[" follows the name.
    TypeInfo.bIsArray = next == u"[";
    return true;
}
