/*
 * Provides inline helpers used across the checker's sources. These are word-list predicates over
 * lower-case token text, a table of built-in struct fields, type-text helpers that lex a type
 * string and reduce it for comparison, and TDepth, a per-token bracket counter. The helpers keep
 * no state beyond function-local statics, so call order does not matter. Each type comparison goes
 * through CleanDiagnosticTypeText, which removes the spelling differences callers would otherwise
 * have to handle.
 */
#pragma once
// Private to the script checker's own sources (QNScriptChecker*.cpp): the word lists, type-text
// tests and bracket depth they share. No other unit includes it.

#include "QNScriptChecker.h"

#include "QNParser.h"
#include "QNProjectIndex.h"
#include "QNSymbols.h"

#include <algorithm>
#include <array>

namespace QNScriptCheckerDetail {

// Being an inline variable, this is one default-constructed token shared by every source that
// includes this header.
inline const TQNToken kEmptyToken;

// The comparison is exact and case-sensitive, so callers pass already lowered text; an empty word
// list yields false.
inline bool IsWordIn(const QString& LowerText, std::initializer_list<QLatin1StringView> Words)
{
    return std::any_of(Words.begin(), Words.end(), [&](QLatin1StringView Word) { return LowerText == Word; });
}

// Only identifier tokens match, and const appears here as well, so it is also skipped as a
// specifier inside a declaration.
inline bool IsPropertySpecifier(const TQNToken& Token)
{
    using namespace Qt::StringLiterals;
    return Token.Kind == utkIdentifier &&
           IsWordIn(Token.LowerText,
                    {"const"_L1,        "config"_L1,      "globalconfig"_L1, "localized"_L1,   "private"_L1,
                     "protected"_L1,    "travel"_L1,      "input"_L1,        "transient"_L1,   "native"_L1,
                     "export"_L1,       "editconst"_L1,   "editinline"_L1,   "deprecated"_L1,  "automated"_L1,
                     "skip"_L1,         "databinding"_L1, "repnotify"_L1,    "norepnotify"_L1, "nowarn"_L1,
                     "autodestruct"_L1, "noedsave"_L1});
}

// Specifiers that may precede a parameter's type; they are skipped before SkipTypeExpression runs.
inline bool IsParameterSpecifier(const TQNToken& Token)
{
    using namespace Qt::StringLiterals;
    return Token.Kind == utkIdentifier &&
           IsWordIn(Token.LowerText, {"out"_L1, "optional"_L1, "coerce"_L1, "skip"_L1, "const"_L1, "editconst"_L1});
}

inline bool IsFunctionModifier(const TQNToken& Token)
{
    using namespace Qt::StringLiterals;
    return Token.Kind == utkIdentifier &&
           IsWordIn(Token.LowerText,
                    {"simulated"_L1, "static"_L1, "native"_L1, "final"_L1, "iterator"_L1, "latent"_L1, "singular"_L1,
                     "exec"_L1, "private"_L1, "protected"_L1, "public"_L1, "reliable"_L1, "unreliable"_L1});
}

// Words dropped from a declared type text before it is compared.
inline bool IsPropertyModifierName(const QString& LowerText)
{
    using namespace Qt::StringLiterals;
    // This list extends the property specifier list with var, local, out, optional and coerce, so
    // declaration keywords and parameter specifiers also vanish from cleaned type text.
    return IsWordIn(LowerText, {"var"_L1,       "local"_L1,       "out"_L1,          "optional"_L1,   "coerce"_L1,
                                "const"_L1,     "config"_L1,      "globalconfig"_L1, "localized"_L1,  "private"_L1,
                                "protected"_L1, "travel"_L1,      "input"_L1,        "transient"_L1,  "native"_L1,
                                "export"_L1,    "editconst"_L1,   "editinline"_L1,   "deprecated"_L1, "automated"_L1,
                                "skip"_L1,      "databinding"_L1, "nowarn"_L1,       "repnotify"_L1,  "norepnotify"_L1,
                                "noedsave"_L1});
}

inline bool IsFunctionModifierName(const QString& LowerText)
{
    using namespace Qt::StringLiterals;
    // Besides modifiers, this includes function, event and delegate, so TryGetFunctionReturnType
    // never takes the declaration keyword as a return type.
    return IsWordIn(LowerText, {"native"_L1, "final"_L1, "simulated"_L1, "static"_L1, "iterator"_L1, "latent"_L1,
                                "singular"_L1, "exec"_L1, "private"_L1, "protected"_L1, "public"_L1, "reliable"_L1,
                                "unreliable"_L1, "function"_L1, "event"_L1, "delegate"_L1});
}

// Name and field names are lower case, so they are matched against lowered text.
struct TBuiltinStruct {
    QLatin1StringView Name;
    std::initializer_list<QLatin1StringView> Fields;
};

inline const std::array<TBuiltinStruct, 6>& BuiltinStructs()
{
    using namespace Qt::StringLiterals;
    // The array size must equal the number of entries listed here, which is six.
    static const std::array<TBuiltinStruct, 6> structs = {{
        {"vector"_L1, {"x"_L1, "y"_L1, "z"_L1}},
        {"rotator"_L1, {"pitch"_L1, "yaw"_L1, "roll"_L1}},
        {"plane"_L1, {"x"_L1, "y"_L1, "z"_L1, "w"_L1}},
        {"color"_L1, {"r"_L1, "g"_L1, "b"_L1, "a"_L1}},
        {"coords"_L1, {"origin"_L1, "xaxis"_L1, "yaxis"_L1, "zaxis"_L1}},
        {"scale"_L1, {"scale"_L1, "sheerrate"_L1, "sheeraxis"_L1}},
    }};
    return structs;
}

// A linear search with an exact lower-case match; returns nullptr for any name that is not built
// in.
inline const TBuiltinStruct* FindBuiltinStruct(const QString& LowerName)
{
    for (const TBuiltinStruct& s : BuiltinStructs())
        if (LowerName == s.Name)
            return &s;
    return nullptr;
}

// The argument must already be cleaned and lower case. "array<int>" matches by prefix, whereas
// "Array<int>" does not, and empty text is false.
inline bool IsKnownPrimitiveOrIntrinsicType(const QString& CleanedType)
{
    using namespace Qt::StringLiterals;
    if (CleanedType.isEmpty())
        return false;
    if (IsWordIn(CleanedType, {"byte"_L1, "int"_L1, "integer"_L1, "bool"_L1, "boolean"_L1, "float"_L1, "string"_L1,
                               "name"_L1, "object"_L1, "class"_L1, "state"_L1, "struct"_L1, "vector"_L1, "rotator"_L1,
                               "plane"_L1, "coords"_L1, "scale"_L1, "color"_L1, "any"_L1}))
        return true;
    for (QLatin1StringView prefix : {"class<"_L1, "array<"_L1, "lazyarray<"_L1, "map<"_L1, "button<"_L1, "pointer<"_L1})
        if (CleanedType.startsWith(prefix))
            return true;
    return false;
}

inline bool Is227ContainerTypeText(const QString& TypeText)
{
    using namespace Qt::StringLiterals;
    // Unlike IsKnownPrimitiveOrIntrinsicType, this helper trims and lowers the text itself.
    const QString text = TypeText.trimmed().toLower();
    return text.startsWith("array<"_L1) || text.startsWith("lazyarray<"_L1) || text.startsWith("map<"_L1);
}

// The text between the first "<" and the last ">", split at the first "," outside nested
// angle brackets.
inline bool TryGetGenericArgumentsText(const QString& TypeText, QString& Arg0Text, QString& Arg1Text)
{
    Arg0Text.clear();
    Arg1Text.clear();
    const QString text = TypeText.trimmed();
    const qsizetype open = text.indexOf(QLatin1Char('<'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
    if (open < 0 || open >= close)
        return false;
    const QString inner = text.mid(open + 1, close - open - 1).trimmed();
    // Both "array<>" and text without a '<' before the last '>' return false with empty outputs.
    if (inner.isEmpty())
        return false;
    // For "map<class<Actor>, int>", the inner text is "class<Actor>, int". Depth goes to 1 at the
    // second '<' and back to 0 at its '>', and the comma at depth 0 gives Arg0 "class<Actor>" and
    // Arg1 "int".
    int depth = 0;
    qsizetype comma = -1;
    for (qsizetype i = 0; i < inner.size() && comma < 0; ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>') && depth > 0)
            --depth;
        else if (c == QLatin1Char(',') && depth == 0)
            comma = i;
    }
    if (comma < 0) {
        Arg0Text = inner;
    } else {
        Arg0Text = inner.left(comma).trimmed();
        Arg1Text = inner.mid(comma + 1).trimmed();
    }
    return !Arg0Text.isEmpty();
}

// A map argument as compared by the map rules: no blanks, lower case, class<X> as X.
inline QString CleanGenericArgument(const QString& Text)
{
    using namespace Qt::StringLiterals;
    QString result = Text.trimmed().toLower();
    result.remove(QLatin1Char(' '));
    result.remove(QLatin1Char('\t'));
    // For " Class< Actor > ", the cleaned text is "class<actor>", and mid(6, size - 7) drops the
    // six characters of "class<" and the final '>', leaving "actor".
    if (result.startsWith("class<"_L1) && result.endsWith(QLatin1Char('>')))
        result = result.mid(6, result.size() - 7);
    return result;
}

inline bool IsSymbolText(const QString& Text, std::initializer_list<QLatin1StringView> Symbols)
{
    // Compares raw token text, so it is only meaningful for symbols, whose case does not vary.
    return IsWordIn(Text, Symbols);
}

// A declared type text reduced for comparison: a leading "(...)" category and modifier words
// dropped, tokens joined tightly around brackets, lower case.
inline QString CleanDiagnosticTypeText(const QString& TypeText)
{
    using namespace Qt::StringLiterals;
    std::vector<TQNToken> tokens;
    TQNLexer lexer(TypeText);
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken())
        tokens.push_back(std::move(token));
    size_t first = 0;
    // A leading category is skipped through its matching ')'. If it never closes, every token is
    // dropped and the result is empty.
    if (!tokens.empty() && tokens[0].IsSymbol("("_L1)) {
        int depth = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].IsSymbol("("_L1)) {
                ++depth;
            } else if (tokens[i].IsSymbol(")"_L1) && --depth == 0) {
                first = i + 1;
                break;
            }
        }
        if (depth > 0)
            first = tokens.size();
    }
    QString result;
    const TQNToken* previous = nullptr;
    for (size_t i = first; i < tokens.size(); ++i) {
        const TQNToken& token = tokens[i];
        if (token.Kind == utkIdentifier && IsPropertyModifierName(token.LowerText))
            continue;
        // A token is joined without a space when it is a bracket, comma or dot, or when the last
        // kept token opens a bracket or is a dot. Skipped modifiers never become previous. For
        // example, "(Group) config array< int >" becomes "array<int>".
        const bool bTight =
            IsSymbolText(token.Text, {">"_L1, ","_L1, "."_L1, "]"_L1, ")"_L1, "<"_L1, "["_L1, "("_L1}) ||
            (previous && IsSymbolText(previous->Text, {"<"_L1, "["_L1, "("_L1, "."_L1}));
        if (!bTight)
            result += QLatin1Char(' ');
        result += token.Text;
        previous = &token;
    }
    // The leading space added before the first kept token is removed here.
    return result.trimmed().toLower();
}

// Two types match when their cleaned texts are equal, or when both fall in the bool/boolean pair
// or both in the int/integer pair. "Integer" against "int" is true, but "byte" against "int" is
// false.
inline bool SortTypesAreCompatible(const QString& ExpectedType, const QString& CandidateType)
{
    using namespace Qt::StringLiterals;
    const QString expected = CleanDiagnosticTypeText(ExpectedType);
    const QString candidate = CleanDiagnosticTypeText(CandidateType);
    if (expected == candidate)
        return true;
    const auto both = [&](QLatin1StringView A, QLatin1StringView B) {
        return (expected == A || expected == B) && (candidate == A || candidate == B);
    };
    return both("bool"_L1, "boolean"_L1) || both("int"_L1, "integer"_L1);
}

// A function counts as native when "native" is one of the words of its return type or its
// declaration; a parameter named NativeIndex does not make it native.
inline bool FunctionSymbolIsNative(const TQNSymbol* Symbol)
{
    // The joining space keeps the last word of TypeName apart from the first word of
    // DeclarationText.
    return TQNProjectIndex::TextHasIdentifierWord(Symbol->TypeName + QLatin1Char(' ') + Symbol->DeclarationText,
                                                  QStringLiteral("native"));
}

// Lexes TypeName and keeps the last identifier that is not a modifier or declaration keyword.
// "simulated final function int" gives "int", while "function" alone leaves the text empty and
// returns false.
inline bool TryGetFunctionReturnType(const TQNSymbol* Symbol, QString& TypeText)
{
    TypeText.clear();
    TQNLexer lexer(Symbol->TypeName);
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken())
        if (token.Kind == utkIdentifier && !IsFunctionModifierName(token.LowerText))
            TypeText = token.Text;
    return !TypeText.isEmpty();
}

// Counts one kind of bracket while a scanner walks; closers lower only while above 0.
struct TDepth {
    int Paren = 0;
    int Bracket = 0;
    int Angle = 0;
    int Brace = 0;

    // Only when all four counts are zero is a scanner at the top level of its range.
    bool IsZero() const { return Paren == 0 && Bracket == 0 && Angle == 0 && Brace == 0; }
    // Only symbol tokens change the counts. Angles count only when bAngles is set, so '<' and '>'
    // used as comparison operators can be ignored. Closers never push a count below zero, and ">>"
    // closes two angles, so "array<class<Actor>>" ends with Angle at 0.
    void Take(const TQNToken& Token, bool bAngles)
    {
        using namespace Qt::StringLiterals;
        if (Token.Kind != utkSymbol)
            return;
        const QString& t = Token.Text;
        if (t.size() == 1) {
            switch (t.at(0).unicode()) {
            case u'(':
                ++Paren;
                break;
            case u')':
                Paren = std::max(0, Paren - 1);
                break;
            case u'[':
                ++Bracket;
                break;
            case u']':
                Bracket = std::max(0, Bracket - 1);
                break;
            case u'{':
                ++Brace;
                break;
            case u'}':
                Brace = std::max(0, Brace - 1);
                break;
            case u'<':
                Angle += bAngles ? 1 : 0;
                break;
            case u'>':
                Angle = bAngles ? std::max(0, Angle - 1) : Angle;
                break;
            default:
                break;
            }
        } else if (bAngles && t == ">>"_L1) {
            Angle = std::max(0, Angle - 2);
        }
    }
};

} // namespace QNScriptCheckerDetail
