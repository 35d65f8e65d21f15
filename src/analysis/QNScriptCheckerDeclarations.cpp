/*
 * Runs two token-level passes of the script checker over mTokens and reports problems only through
 * AddDiagnostic. CheckBasicDeclarations visits every identifier token and hands it by its leading
 * word to a per-form checker: class lead, struct, enum, const, var or local, cppbitmask, or
 * function lead. The struct and enum checkers share FindDeclarationBodyClose and
 * RequireSemicolonAfterBody. The variable, parameter and local checkers share
 * SplitRangeByTopLevelComma, SkipTypeExpression and FindFirstIdentifierAtTopLevel.
 * CheckUnusedLocalVariables walks each function that has a body on its own, records the last index
 * of every identifier, and warns for locals never seen after their declaring statement.
 */
#include "QNScriptCheckerPrivate.h"

#include <QSet>

using namespace QNScriptCheckerDetail;

// ---------------------------------------------------------------------------------------
// Declaration pass

void TQNScriptChecker::CheckBasicDeclarations()
{
    using namespace Qt::StringLiterals;
    // Each checker only receives a start index, and this loop still advances one token at a time,
    // so declarations nested inside a struct or function body are also reached and checked on
    // their own.
    for (int i = 0; i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkIdentifier)
            continue;
        // The class lead is tested before the statement-boundary test, so class headers are
        // checked whether or not IsStatementBoundaryBefore holds.
        if (IsClassDeclarationLead(i)) {
            CheckClassDeclaration(i);
            continue;
        }
        // Keyword forms count only when IsStatementBoundaryBefore holds for the token; a word such
        // as const that fails that test falls through to the function-lead test below.
        if (IsStatementBoundaryBefore(i)) {
            const QString& word = token.LowerText;
            if (word == "struct"_L1) {
                CheckStructDeclaration(i);
                continue;
            }
            if (word == "enum"_L1) {
                CheckEnumDeclaration(i);
                continue;
            }
            if (word == "const"_L1) {
                CheckConstDeclaration(i);
                continue;
            }
            if (word == "var"_L1 || word == "local"_L1) {
                CheckVariableDeclaration(i, word == "local"_L1);
                continue;
            }
            if (word == "cppbitmask"_L1) {
                CheckCppBitmaskDeclaration(i);
                continue;
            }
        }
        if (IsFunctionLead(i))
            CheckFunctionDeclaration(i);
    }
}

// Header words are scanned only up to the header end found first; the class name must be the very
// next token. Each of extends, expands and within must be followed by a qualified name, config may
// carry a parenthesised block, and any other word is stepped over.
void TQNScriptChecker::CheckClassDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    int endIndex = 0;
    bool bBody = false;
    bool bSemicolon = false;
    FindHeaderEndIndex(StartIndex, endIndex, bBody, bSemicolon);
    if (TokenAt(StartIndex + 1).Kind != utkIdentifier) {
        AddDiagnostic(usdError, TokenAt(StartIndex), QStringLiteral("class: missing class name"));
        return;
    }
    int i = StartIndex + 2;
    while (i < endIndex) {
        const TQNToken& token = TokenAt(i);
        if (token.IsIdentifier("extends"_L1) || token.IsIdentifier("expands"_L1) || token.IsIdentifier("within"_L1)) {
            int next = i + 1;
            // The bound endIndex - 1 keeps the qualified name inside the header and away from the
            // token that ends it.
            if (!SkipQualifiedIdentifier(next, endIndex - 1)) {
                AddDiagnostic(usdError, token, token.Text + QStringLiteral(": missing class name"));
                return;
            }
            i = next;
        } else if (token.IsIdentifier("config"_L1)) {
            ++i;
            SkipOptionalParenBlock(i, endIndex - 1, QStringLiteral("config"));
        } else {
            ++i;
        }
    }
    // A class header must not open a body and must end with ';', as reported by the flags that
    // FindHeaderEndIndex filled in; the error is placed on the terminating token.
    if (bBody || !bSemicolon)
        AddDiagnostic(usdError, TokenAt(endIndex), QStringLiteral("class declaration must end with ';'"));
}

// Returns the index of the '}' that matches the '{' at OpenIndex. When there is no '{' there, it
// reports the error on the keyword token and returns -1. Callers treat any negative result as
// having no body to check.
int TQNScriptChecker::FindDeclarationBodyClose(int OpenIndex, const TQNToken& KeywordToken, const QString& Keyword)
{
    using namespace Qt::StringLiterals;
    if (!TokenIsSymbolAt(OpenIndex, "{"_L1)) {
        AddDiagnostic(usdError, KeywordToken, Keyword + QStringLiteral(": missing '{'"));
        return -1;
    }
    return FindMatchingSymbolIndex(OpenIndex, "{"_L1, "}"_L1);
}

void TQNScriptChecker::RequireSemicolonAfterBody(int CloseIndex, const QString& Keyword)
{
    using namespace Qt::StringLiterals;
    // Only the token directly after '}' is looked at, so a struct or enum ending "} ;" passes and
    // "} var" fails.
    if (!TokenIsSymbolAt(CloseIndex + 1, ";"_L1))
        AddDiagnostic(usdError, TokenAt(CloseIndex),
                      Keyword + QStringLiteral(" declaration must end with ';' after '}'"));
}

// Leading native, nativereplication, export and noexport words are skipped in any order and any
// number. A name is then required, and the scan stops at the first '{' or ';', checking the parent
// after extends or expands. When the scan stops at ';', FindDeclarationBodyClose reports the
// missing '{'.
void TQNScriptChecker::CheckStructDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& structToken = TokenAt(StartIndex);
    int i = StartIndex + 1;
    while (TokenIsIdentifierAt(i, "native"_L1) || TokenIsIdentifierAt(i, "nativereplication"_L1) ||
           TokenIsIdentifierAt(i, "export"_L1) || TokenIsIdentifierAt(i, "noexport"_L1))
        ++i;
    if (TokenAt(i).Kind != utkIdentifier) {
        AddDiagnostic(usdError, structToken, QStringLiteral("struct: missing struct name"));
        return;
    }
    ++i;
    while (!IsEndIndex(i) && !TokenIsSymbolAt(i, "{"_L1) && !TokenIsSymbolAt(i, ";"_L1)) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.IsIdentifier("extends"_L1) || token.IsIdentifier("expands"_L1)) {
            int next = i + 1;
            // Bounded by LastIndex rather than a header end, because struct headers are not
            // measured with FindHeaderEndIndex.
            if (!SkipQualifiedIdentifier(next, LastIndex())) {
                AddDiagnostic(usdError, token, QStringLiteral("struct: missing parent struct"));
                return;
            }
            i = next;
        } else {
            ++i;
        }
    }
    const int close = FindDeclarationBodyClose(i, structToken, QStringLiteral("struct"));
    if (close >= 0)
        RequireSemicolonAfterBody(close, QStringLiteral("struct"));
}

// Tokens between the name and '{' are skipped unchecked. Inside the braces only identifiers and
// commas are accepted, and each other token gets its own error. For example, "enum E { A, B, };"
// counts 2 enumerators with bLastWasComma set, giving a warning at '}'.
void TQNScriptChecker::CheckEnumDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& enumToken = TokenAt(StartIndex);
    if (TokenAt(StartIndex + 1).Kind != utkIdentifier) {
        AddDiagnostic(usdError, enumToken, QStringLiteral("enum: missing enum name"));
        return;
    }
    int i = StartIndex + 2;
    while (!IsEndIndex(i) && !TokenIsSymbolAt(i, "{"_L1) && !TokenIsSymbolAt(i, ";"_L1))
        ++i;
    const int close = FindDeclarationBodyClose(i, enumToken, QStringLiteral("enum"));
    if (close < 0)
        return;
    int enumerators = 0;
    bool bLastWasComma = false;
    // The body is read flat with no nesting, so "A = 1" reports an error for '=' and another for
    // the number.
    for (int j = i + 1; j < close; ++j) {
        const TQNToken& token = mTokens[size_t(j)];
        if (token.Kind == utkIdentifier) {
            ++enumerators;
            bLastWasComma = false;
        } else if (token.IsSymbol(","_L1)) {
            bLastWasComma = true;
        } else {
            AddDiagnostic(usdError, token, QStringLiteral("enum: expected enumerator name"));
        }
    }
    // An empty body is reported at the '{', and the semicolon rule still applies afterwards.
    if (enumerators == 0)
        AddDiagnostic(usdError, TokenAt(i), QStringLiteral("enum must contain at least one enumerator"));
    else if (bLastWasComma)
        AddDiagnostic(usdWarning, TokenAt(close), QStringLiteral("enum has trailing comma"));
    RequireSemicolonAfterBody(close, QStringLiteral("enum"));
}

// The name must follow const directly, and a '=' may appear anywhere after it before the statement
// end. For example, "const X;" yields the missing '=' error but no semicolon error.
void TQNScriptChecker::CheckConstDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& constToken = TokenAt(StartIndex);
    int endIndex = 0;
    bool bSemicolon = false;
    FindStatementEndIndex(StartIndex, endIndex, bSemicolon);
    if (TokenAt(StartIndex + 1).Kind != utkIdentifier) {
        AddDiagnostic(usdError, constToken, QStringLiteral("const: missing const name"));
        return;
    }
    bool bHasAssign = false;
    for (int i = StartIndex + 2; i < endIndex && !bHasAssign; ++i)
        bHasAssign = mTokens[size_t(i)].IsSymbol("="_L1);
    if (!bHasAssign)
        AddDiagnostic(usdError, constToken, QStringLiteral("const declaration must contain '='"));
    if (!bSemicolon)
        AddDiagnostic(usdError, TokenAt(endIndex), QStringLiteral("const declaration must end with ';'"));
}

void TQNScriptChecker::CheckVariableDeclaration(int StartIndex, bool bLocalDeclaration)
{
    const QString context = bLocalDeclaration ? QStringLiteral("local declaration") : QStringLiteral("var declaration");
    const TQNToken& keyword = TokenAt(StartIndex);
    int endIndex = 0;
    bool bSemicolon = false;
    FindStatementEndIndex(StartIndex, endIndex, bSemicolon);
    // The semicolon error is reported before any other check, so it appears even when the rest of
    // the statement is also malformed.
    if (!bSemicolon)
        AddDiagnostic(usdError, TokenAt(endIndex), context + QStringLiteral(" must end with ';'"));
    // The statement is split at top-level commas after the keyword. The first segment carries the
    // specifiers, the type and the first name, while later segments carry only further names.
    const int stop = endIndex - 1;
    const TSegmentList segments = SplitRangeByTopLevelComma(StartIndex + 1, stop);
    // When stop is below StartIndex + 1, there is nothing between the keyword and the terminator,
    // as in "local;". The short-circuit means segments are not inspected in that case.
    if (stop < StartIndex + 1 || segments.front().empty()) {
        AddDiagnostic(usdError, keyword, context + QStringLiteral(": missing type and variable name"));
        return;
    }
    int i = segments.front().front();
    // Only var takes a leading category block such as var(Group); local does not.
    if (!bLocalDeclaration && !SkipOptionalParenBlock(i, stop, QStringLiteral("var category")))
        return;
    // Each property specifier may carry its own optional parenthesised block, and a failed block
    // skip ends the check.
    while (i <= stop && IsPropertySpecifier(TokenAt(i))) {
        ++i;
        if (!SkipOptionalParenBlock(i, stop, context))
            return;
    }
    if (i > stop) {
        AddDiagnostic(usdError, keyword, context + QStringLiteral(": missing type"));
        return;
    }
    const int typeStart = i;
    if (!SkipTypeExpression(i, stop, context))
        return;
    // SkipTypeExpression leaves i on the first token after the type, so typeStart..i-1 is exactly
    // the type's token range.
    CheckQN227VariableTypeRules(StartIndex, typeStart, i - 1);
    CheckVariableNameList(segments, i, context);
}

// For the first segment the search starts after the type; for later ones it starts at the segment
// start. Each search stops before a top-level '='. In "local int A, B = 3;" the first search
// starts at A, and the second runs from B up to the token before '='.
void TQNScriptChecker::CheckVariableNameList(const TSegmentList& Segments, int TypeNextIndex,
                                             const QString& ContextText)
{
    for (size_t k = 0; k < Segments.size(); ++k) {
        const TSegment& part = Segments[k];
        if (part.empty())
            continue;
        const int searchStart = k == 0 ? TypeNextIndex : part.front();
        const int assign = FindTopLevelAssignIndex(part);
        const int stop = assign >= 0 ? assign - 1 : part.back();
        TQNToken name;
        if (!FindFirstIdentifierAtTopLevel(part, searchStart, stop, name))
            AddDiagnostic(usdError, TokenAt(searchStart), ContextText + QStringLiteral(": missing variable name"));
    }
}

// The '(' is searched for only inside the header and before any ';' or '{'. Any identifier token
// between the lead and that '(' satisfies the name check.
void TQNScriptChecker::CheckFunctionDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& keyword = TokenAt(StartIndex);
    int endIndex = 0;
    bool bBody = false;
    bool bSemicolon = false;
    FindHeaderEndIndex(StartIndex, endIndex, bBody, bSemicolon);
    int open = -1;
    for (int i = StartIndex + 1; i <= endIndex && !IsEndIndex(i); ++i) {
        if (TokenIsSymbolAt(i, ";"_L1) || TokenIsSymbolAt(i, "{"_L1))
            break;
        if (TokenIsSymbolAt(i, "("_L1)) {
            open = i;
            break;
        }
    }
    if (open < 0) {
        AddDiagnostic(usdError, keyword, keyword.Text + QStringLiteral(": missing parameter list"));
        return;
    }
    bool bHasName = false;
    for (int i = open - 1; i > StartIndex && !bHasName; --i)
        bHasName = mTokens[size_t(i)].Kind == utkIdentifier;
    if (!bHasName)
        AddDiagnostic(usdError, keyword, keyword.Text + QStringLiteral(": missing function name"));
    // An unmatched '(' ends the check here, and no body or semicolon error is added.
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    if (close < 0)
        return;
    CheckParameterList(open, close, keyword.Text);
    if (!bBody && !bSemicolon)
        AddDiagnostic(usdError, TokenAt(endIndex), keyword.Text + QStringLiteral(": expected ';' or function body"));
}

void TQNScriptChecker::CheckParameterList(int OpenParenIndex, int CloseParenIndex, const QString& ContextText)
{
    // An empty list "()" has nothing to check.
    if (CloseParenIndex <= OpenParenIndex + 1)
        return;
    const TSegmentList parts = SplitRangeByTopLevelComma(OpenParenIndex + 1, CloseParenIndex - 1);
    for (const TSegment& part : parts) {
        // An empty comma segment is reported at the opening '(', and checking continues with the
        // next segment.
        if (part.empty()) {
            AddDiagnostic(usdError, TokenAt(OpenParenIndex),
                          ContextText + QStringLiteral(": empty parameter declaration"));
            continue;
        }
        const int assign = FindTopLevelAssignIndex(part);
        // A default value after a top-level '=' is excluded, so the name is searched for only in
        // the tokens before it.
        const int partEnd = assign >= 0 ? assign - 1 : part.back();
        int i = part.front();
        while (i <= partEnd && IsParameterSpecifier(TokenAt(i)))
            ++i;
        const int typeStart = i;
        if (!SkipTypeExpression(i, partEnd, ContextText + QStringLiteral(" parameter")))
            continue;
        TQNToken name;
        if (!FindFirstIdentifierAtTopLevel(part, i, partEnd, name))
            AddDiagnostic(usdError, TokenAt(typeStart), ContextText + QStringLiteral(": missing parameter name"));
    }
}

// ---------------------------------------------------------------------------------------
// Unused-local pass

void TQNScriptChecker::CheckUnusedLocalVariables()
{
    using namespace Qt::StringLiterals;
    // This table is declared once and cleared for each function. Because QHash::insert replaces
    // the value and indices only grow, it ends up holding the greatest index of each lower-case
    // name.
    QHash<QString, int> lastUse; // lower-case identifier -> its last index in the body
    int i = 0;
    // The index jumps past each handled function or header, so a function is never scanned twice.
    while (i < int(mTokens.size())) {
        if (!IsFunctionLead(i)) {
            ++i;
            continue;
        }
        int headerEnd = 0;
        bool bBody = false;
        bool bSemicolon = false;
        FindHeaderEndIndex(i, headerEnd, bBody, bSemicolon);
        // Declarations without a body have no locals; the scan resumes after their header.
        if (!bBody) {
            i = headerEnd + 1;
            continue;
        }
        int open = -1;
        for (int j = i + 1; j < headerEnd && open < 0; ++j)
            if (mTokens[size_t(j)].IsSymbol("("_L1))
                open = j;
        const int close = open >= 0 ? FindMatchingSymbolIndex(open, "("_L1, ")"_L1) : -1;
        // With bBody set, headerEnd is used as the index of the body's '{'.
        const int bodyClose = FindMatchingSymbolIndex(headerEnd, "{"_L1, "}"_L1);
        if (close < 0 || bodyClose < 0) {
            i = headerEnd + 1;
            continue;
        }
        QHash<QString, int> declarationEnds;
        std::vector<TQNLocalVariableInfo> locals;
        lastUse.clear();
        for (int j = headerEnd + 1; j < bodyClose;) {
            const TQNToken& token = mTokens[size_t(j)];
            // Any identifier token with the same lower-case text counts, whatever it refers to,
            // and an assignment counts as much as a read.
            if (token.Kind == utkIdentifier)
                lastUse.insert(token.LowerText, j);
            if (token.IsIdentifier("local"_L1) && IsStatementBoundaryBefore(j)) {
                int statementEnd = 0;
                bool bEndedWithSemicolon = false;
                FindStatementEndIndex(j, statementEnd, bEndedWithSemicolon);
                // Names inside the statement are declarations, not uses; the last-use table
                // still sees them so that a name read in a later statement counts.
                for (int k = j + 1; k <= statementEnd && k < bodyClose; ++k)
                    if (mTokens[size_t(k)].Kind == utkIdentifier)
                        lastUse.insert(mTokens[size_t(k)].LowerText, k);
                // The recorded declaration end for each new local is statementEnd. Identifiers
                // within the statement therefore sit at or before that index and cannot count as
                // uses.
                CollectLocalVariablesFromStatement(j, statementEnd, declarationEnds, locals);
                // The std::max guarantees forward progress even if the reported statement end lies
                // before j.
                j = std::max(statementEnd + 1, j + 1);
                continue;
            }
            ++j;
        }
        // A local is unused when its last sighting is at or before its declaring statement's end.
        // For example, if "local int A;" ends at 10 and "A = 1;" puts A at 11, then 11 > 10 and no
        // warning is given. A name never seen yields -1, which always warns.
        for (const TQNLocalVariableInfo& local : locals) {
            const int declarationEnd = declarationEnds.value(local.NormalizedName, bodyClose);
            if (lastUse.value(local.NormalizedName, -1) <= declarationEnd)
                AddDiagnostic(usdWarning, local.Token,
                              QStringLiteral("Unused local variable '%1'").arg(local.Token.Text));
        }
        i = bodyClose + 1;
    }
}

// Repeats the declaration parse of CheckVariableDeclaration without a category block or specifier
// parameter blocks, and collects one name per comma segment. DeclarationEnds is created fresh for
// each function by the caller, so duplicates are detected only within one function.
void TQNScriptChecker::CollectLocalVariablesFromStatement(int StartIndex, int EndIndex,
                                                          QHash<QString, int>& DeclarationEnds,
                                                          std::vector<TQNLocalVariableInfo>& Locals)
{
    const int stop = EndIndex - 1;
    const TSegmentList parts = SplitRangeByTopLevelComma(StartIndex + 1, stop);
    if (parts.front().empty())
        return;
    int i = parts.front().front();
    while (i <= stop && IsPropertySpecifier(TokenAt(i)))
        ++i;
    if (!SkipTypeExpression(i, stop, QStringLiteral("local declaration")))
        return;
    for (size_t k = 0; k < parts.size(); ++k) {
        const TSegment& part = parts[k];
        if (part.empty())
            continue;
        const int searchStart = k == 0 ? i : part.front();
        const int assign = FindTopLevelAssignIndex(part);
        TQNToken name;
        if (!FindFirstIdentifierAtTopLevel(part, searchStart, assign >= 0 ? assign - 1 : part.back(), name))
            continue;
        // A repeated name in the same function is warned about and not collected again, so the
        // first declaration's end stays the one compared.
        if (DeclarationEnds.contains(name.LowerText)) {
            AddDiagnostic(usdWarning, name,
                          QStringLiteral("Local variable '%1' is already declared in this function").arg(name.Text));
            continue;
        }
        DeclarationEnds.insert(name.LowerText, EndIndex);
        Locals.push_back({name.LowerText, name});
    }
}
