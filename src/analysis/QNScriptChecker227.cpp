/*
 * Runs the Unreal 227 rules: type checks on a declared variable's type text and modifiers, checks
 * on cppbitmask blocks, and one scan over the tokens for Construct, Any.GetStruct/SetStruct/IsType
 * and array Sort calls. CheckQN227ExpressionDiagnostics picks which call check to run from each
 * identifier's lowercase text. Each check reads mTokens, the bracket matches looked up through
 * FindMatchingSymbolIndex and mBraceDepthBefore, so those must be built first. Type names are
 * rebuilt from tokens with TokenRangeToText, and every finding goes through AddDiagnostic.
 */
#include "QNScriptCheckerPrivate.h"

using namespace QNScriptCheckerDetail;

// ---------------------------------------------------------------------------------------
// Unreal 227 variable types and cppbitmask blocks

QString TQNScriptChecker::TokenRangeToText(int StartIndex, int EndIndex) const
{
    using namespace Qt::StringLiterals;
    // Rebuilds readable text from a token range. The start is clamped to 0 and the loop stops at
    // the list's end. Tokens with empty text are skipped and never become the previous token.
    QString result;
    const TQNToken* previous = nullptr;
    for (int i = std::max(StartIndex, 0); i <= EndIndex && i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Text.isEmpty())
            continue;
        // No space goes before closers, commas, semicolons, dots or openers, and none goes after
        // openers or a dot. For example "map < string , int >" becomes "map<string, int>": a comma
        // is not in the previous-token list, so a space still follows it.
        const bool bTight =
            IsSymbolText(token.Text, {"]"_L1, ")"_L1, ">"_L1, ","_L1, ";"_L1, "."_L1, "["_L1, "("_L1, "<"_L1}) ||
            (previous && IsSymbolText(previous->Text, {"["_L1, "("_L1, "<"_L1, "."_L1}));
        if (previous && !bTight)
            result += QLatin1Char(' ');
        result += token.Text;
        previous = &token;
    }
    return result;
}

void TQNScriptChecker::CheckQN227VariableTypeRules(int StartIndex, int TypeStartIndex, int TypeEndIndex)
{
    using namespace Qt::StringLiterals;
    // An empty or reversed type range gives no findings.
    if (TypeStartIndex < 0 || TypeEndIndex < TypeStartIndex)
        return;
    const QString typeText = TokenRangeToText(TypeStartIndex, TypeEndIndex);
    // Lowercasing and removing spaces turns "Map<String, Int>" into "map<string,int>", so the
    // prefix tests below do not depend on case or spacing.
    QString key = typeText.toLower();
    key.remove(QLatin1Char(' '));
    const TQNToken& keyword = TokenAt(StartIndex);
    // Looks only at the modifier tokens that lie strictly between the keyword and the first type
    // token.
    const auto modifierRangeHas = [&](QLatin1StringView Word) {
        for (int i = StartIndex + 1; i < TypeStartIndex; ++i)
            if (mTokens[size_t(i)].IsIdentifier(Word))
                return true;
        return false;
    };
    // The two modifier pairs are checked on their own, so both warnings can appear at the same
    // keyword.
    if (modifierRangeHas("const"_L1) && modifierRangeHas("protected"_L1))
        AddDiagnostic(usdWarning, keyword, QStringLiteral("Variable is both constant and protected?"));
    if (modifierRangeHas("repnotify"_L1) && modifierRangeHas("norepnotify"_L1))
        AddDiagnostic(usdWarning, keyword, QStringLiteral("Variable is both repnotify and norepnotify?"));

    const TQNToken& typeToken = TokenAt(TypeStartIndex);
    QString arg0;
    QString arg1;
    if (key.startsWith("array<"_L1) || key.startsWith("lazyarray<"_L1)) {
        // For arrays only the first generic argument is tested; arg1 is ignored.
        if (TryGetGenericArgumentsText(typeText, arg0, arg1) && Is227ContainerTypeText(arg0))
            AddDiagnostic(usdWarning, typeToken,
                          QStringLiteral("[Unreal 227 only] Arrays or maps within arrays are not supported by 227 "
                                         "containers."));
    } else if (key.startsWith("map<"_L1)) {
        // A map whose arguments cannot be extracted gets no findings.
        if (!TryGetGenericArgumentsText(typeText, arg0, arg1))
            return;
        const auto isBool = [](const QString& Arg) {
            const QString clean = CleanGenericArgument(Arg);
            return clean == "bool"_L1 || clean == "boolean"_L1;
        };
        // The bool warning and the nested-container warning are independent, so one map type can
        // get both.
        if (isBool(arg0) || isBool(arg1))
            AddDiagnostic(usdWarning, typeToken,
                          QStringLiteral("[Unreal 227 only] Bool maps are not allowed in Unreal 227."));
        if (Is227ContainerTypeText(arg0) || Is227ContainerTypeText(arg1))
            AddDiagnostic(usdWarning, typeToken,
                          QStringLiteral("[Unreal 227 only] Arrays or maps within maps are not supported."));
    } else if (key.startsWith("button<"_L1)) {
        // Needs at least three tokens with "<" second, so the caption is the third token. In
        // button<"Go"> the caption is a string and passes; in button<SomeConst> the identifier is
        // reported.
        if (TypeEndIndex - TypeStartIndex + 1 >= 3 && TokenIsSymbolAt(TypeStartIndex + 1, "<"_L1)) {
            const TQNToken& caption = TokenAt(TypeStartIndex + 2);
            if (caption.Kind != utkString && caption.Kind != utkName)
                AddDiagnostic(usdError, caption,
                              QStringLiteral("Button caption must contain a constant string or name"));
        }
    }
}

int TQNScriptChecker::GetBraceDepthBefore(int Index) const
{
    // Index 0 or below, or an empty table, gives depth 0. A larger index is clamped to the table's
    // last entry, which is the one past the end.
    if (Index <= 0 || mBraceDepthBefore.empty())
        return 0;
    return mBraceDepthBefore[size_t(std::min(Index, int(mBraceDepthBefore.size()) - 1))];
}

void TQNScriptChecker::CheckCppBitmaskDeclaration(int StartIndex)
{
    using namespace Qt::StringLiterals;
    const TQNToken& keyword = TokenAt(StartIndex);
    // A cppbitmask inside braces is reported, but the block is still checked.
    if (GetBraceDepthBefore(StartIndex) != 0)
        AddDiagnostic(usdError, keyword, QStringLiteral("CppBitmask is only allowed at class scope"));
    const int open = StartIndex + 1;
    if (!TokenIsSymbolAt(open, "("_L1)) {
        AddDiagnostic(usdError, keyword, QStringLiteral("cppbitmask: missing '('"));
        return;
    }
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    // An unmatched "(" ends the check with no finding here.
    if (close < 0)
        return;
    const int braceOpen = close + 1;
    if (!TokenIsSymbolAt(braceOpen, "{"_L1)) {
        AddDiagnostic(usdError, keyword, QStringLiteral("cppbitmask: missing '{'"));
        return;
    }
    const int braceClose = FindMatchingSymbolIndex(braceOpen, "{"_L1, "}"_L1);
    if (braceClose < 0) {
        AddDiagnostic(usdError, TokenAt(braceOpen), QStringLiteral("Missing '}' in cppbitmask!"));
        return;
    }
    const QString context = QStringLiteral("cppbitmask var");
    int i = braceOpen + 1;
    // Walks the block one statement at a time. Stray ";" tokens are skipped. Each other token that
    // is not "var" gets its own finding, so "foo bar" gives two.
    while (i < braceClose) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.IsSymbol(";"_L1)) {
            ++i;
            continue;
        }
        if (!token.IsIdentifier("var"_L1)) {
            AddDiagnostic(usdError, token, QStringLiteral("Invalid expression '%1' inside CppBitMask").arg(token.Text));
            ++i;
            continue;
        }
        int statementEnd = 0;
        bool bSemicolon = false;
        FindStatementEndIndex(i, statementEnd, bSemicolon);
        // Keeps a statement that runs past the block inside it, so the scan never reads beyond the
        // closing "}".
        if (statementEnd > braceClose)
            statementEnd = braceClose - 1;
        const int stop = statementEnd - 1;
        int j = i + 1;
        // A failed skip of the category parentheses abandons the rest of the block, and later
        // statements are not checked.
        if (!SkipOptionalParenBlock(j, stop, QStringLiteral("cppbitmask var category")))
            return;
        // Each property specifier may carry its own parenthesised block.
        while (j <= stop && IsPropertySpecifier(TokenAt(j))) {
            ++j;
            if (!SkipOptionalParenBlock(j, stop, context))
                return;
        }
        const int typeStart = j;
        // Only the first token of the type is compared, and only when the whole type skips
        // cleanly.
        if (SkipTypeExpression(j, stop, context)) {
            const TQNToken& typeToken = TokenAt(typeStart);
            if (!typeToken.IsIdentifier("bool"_L1) && !typeToken.IsIdentifier("boolean"_L1))
                AddDiagnostic(usdError, typeToken, QStringLiteral("You can only declare booleans inside CppBitMask!"));
        }
        // The max keeps the loop moving forward even if the statement end found lies before i.
        i = std::max(statementEnd + 1, i + 1);
    }
}

// ---------------------------------------------------------------------------------------
// Unreal 227 expressions

void TQNScriptChecker::CheckQN227ExpressionDiagnostics()
{
    using namespace Qt::StringLiterals;
    // Every identifier is tried whatever its context. Each call check returns silently when the
    // surrounding tokens do not match its call shape.
    for (int i = 0; i < int(mTokens.size()); ++i) {
        const TQNToken& token = mTokens[size_t(i)];
        if (token.Kind != utkIdentifier)
            continue;
        const QString& word = token.LowerText;
        if (word == "construct"_L1)
            CheckQN227ConstructCall(i);
        else if (word == "getstruct"_L1 || word == "setstruct"_L1 || word == "istype"_L1)
            CheckQN227AnyPropertyCall(i);
        else if (word == "sort"_L1)
            CheckQN227ArraySortCall(i);
    }
}

void TQNScriptChecker::CheckQN227ConstructCall(int StartIndex)
{
    using namespace Qt::StringLiterals;
    int index = StartIndex + 1;
    if (!SkipAngleBlock(index, LastIndex(), QStringLiteral("Construct")))
        return;
    // index stands after the closing ">" (or ">>").
    const int lastInner = index - 2;
    // For Construct<S>(…) the tokens are Construct, <, S, >, so index is StartIndex+4 and
    // lastInner is StartIndex+2. For Construct<> lastInner is StartIndex+1, and the check stops.
    if (lastInner < StartIndex + 2)
        return;
    // A qualified name such as "Pkg.S" is rebuilt without spaces.
    const QString structText = TokenRangeToText(StartIndex + 2, lastInner);
    const int open = index;
    if (!TokenIsSymbolAt(open, "("_L1))
        return;
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    if (close < 0)
        return;
    // "()" directly after the type is reported at the Construct keyword.
    if (close == open + 1) {
        AddDiagnostic(usdError, TokenAt(StartIndex), QStringLiteral("'Construct': Has zero parms?"));
        return;
    }
    QHash<QString, bool> fields;
    bool bKnownStruct = false;
    // When the struct is unknown, only the duplicate test below runs.
    CollectStructFieldNames(structText, fields, bKnownStruct);
    QSet<QString> named;
    for (const TSegment& argument : SplitRangeByTopLevelComma(open + 1, close - 1)) {
        if (argument.empty())
            continue;
        const int assign = FindTopLevelAssignIndex(argument);
        TQNToken field;
        // Positional arguments and arguments with no identifier before their "=" are skipped.
        if (assign < 0 || !FindFirstIdentifierAtTopLevel(argument, argument.front(), assign - 1, field))
            continue;
        // Names compare in lowercase, so "A=1, a=2" is a duplicate. The finding goes on each later
        // repeat.
        if (named.contains(field.LowerText))
            AddDiagnostic(usdError, field, QStringLiteral("'Construct': Specified value '%1' twice!").arg(field.Text));
        named.insert(field.LowerText);
        if (bKnownStruct && !fields.contains(field.LowerText))
            AddDiagnostic(usdError, field,
                          QStringLiteral("'Construct': Couldn't find value '%1' in %2").arg(field.Text, structText));
    }
}

void TQNScriptChecker::CheckQN227AnyPropertyCall(int MethodIndex)
{
    using namespace Qt::StringLiterals;
    // Needs the shape "owner . method", where owner is an identifier.
    if (!TokenIsSymbolAt(MethodIndex - 1, "."_L1) || TokenAt(MethodIndex - 2).Kind != utkIdentifier)
        return;
    QString ownerType;
    // Runs only when the owner resolves to a visible variable whose cleaned type is "any".
    if (!TryFindVisibleVariableTypeAt(TokenAt(MethodIndex - 2).LowerText, MethodIndex, ownerType) ||
        CleanDiagnosticTypeText(ownerType) != "any"_L1)
        return;
    const int open = MethodIndex + 1;
    if (!TokenIsSymbolAt(open, "("_L1))
        return;
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    if (close < 0)
        return;
    const TSegmentList arguments = SplitRangeByTopLevelComma(open + 1, close - 1);
    const QString& method = TokenAt(MethodIndex).LowerText;
    QString name;
    TQNToken nameToken;
    // The first argument must be a qualified identifier, or nothing is reported.
    if (!TryGetQualifiedIdentifierFromSegment(arguments.front(), name, nameToken))
        return;
    if (method != "istype"_L1) {
        // GetStruct and SetStruct accept only a known struct name.
        if (!TypeNameIsKnown(name, true))
            AddDiagnostic(usdError, nameToken,
                          method == "getstruct"_L1 ? QStringLiteral("Invalid struct name inside Any.GetStruct")
                                                   : QStringLiteral("Invalid struct name inside Any.SetStruct"));
        return;
    }
    // IsType with any first argument other than "struct" accepts any known type. IsType(struct, S)
    // instead needs S to be a known struct.
    if (TQNLexer::NormalizeIdentifier(name) != "struct"_L1) {
        if (!TypeNameIsKnown(name, false))
            AddDiagnostic(usdError, nameToken, QStringLiteral("Invalid type name in Any.IsType"));
        return;
    }
    QString structName;
    TQNToken structToken;
    // A missing or bad second argument is reported at the method token, because there may be no
    // argument token to point at.
    if (arguments.size() < 2 || !TryGetQualifiedIdentifierFromSegment(arguments[1], structName, structToken) ||
        !TypeNameIsKnown(structName, true))
        AddDiagnostic(usdError, TokenAt(MethodIndex), QStringLiteral("Invalid struct name inside Any.IsType"));
}

void TQNScriptChecker::CheckQN227ArraySortCall(int MethodIndex)
{
    using namespace Qt::StringLiterals;
    if (!TokenIsSymbolAt(MethodIndex - 1, "."_L1) || TokenAt(MethodIndex - 2).Kind != utkIdentifier)
        return;
    const TQNToken& owner = TokenAt(MethodIndex - 2);
    QString ownerType;
    if (!TryFindVisibleVariableTypeAt(owner.LowerText, MethodIndex, ownerType))
        return;
    ownerType = CleanDiagnosticTypeText(ownerType);
    QString elementType;
    QString unused;
    // Only an owner of type array<…> or lazyarray<…> whose element type can be extracted is
    // checked.
    if (!(ownerType.startsWith("array<"_L1) || ownerType.startsWith("lazyarray<"_L1)) ||
        !TryGetGenericArgumentsText(ownerType, elementType, unused))
        return;
    const int open = MethodIndex + 1;
    if (!TokenIsSymbolAt(open, "("_L1))
        return;
    const int close = FindMatchingSymbolIndex(open, "("_L1, ")"_L1);
    if (close < 0)
        return;
    QString functionName;
    TQNToken functionToken;
    // The first argument must name the sort function.
    if (!TryGetQualifiedIdentifierFromSegment(SplitRangeByTopLevelComma(open + 1, close - 1).front(), functionName,
                                              functionToken))
        return;
    const QString prefix = QStringLiteral("Call to array sort function for '") + owner.Text;
    if (TQNLexer::NormalizeIdentifier(functionName) == "none"_L1) {
        AddDiagnostic(usdError, functionToken, prefix + QStringLiteral("': function parameter is None!"));
        return;
    }
    const TQNSymbol* function = nullptr;
    // A function not found in the current file gets no finding.
    if (!TryFindFunctionSymbolInCurrentFile(functionName, function))
        return;
    if (FunctionSymbolIsNative(function)) {
        AddDiagnostic(usdError, functionToken, prefix + QStringLiteral("': function parameter is a native function!"));
        return;
    }
    // The parameters of the one declaration found: an override in a state repeats the same
    // parameter list and must not be counted twice.
    QString returnType;
    QStringList parameterTypes;
    // The conditions short-circuit. For array<int>, bool Cmp(int A, int B) passes, while a third
    // parameter or an int return type fails.
    const bool bValid = TryGetFunctionReturnType(function, returnType) &&
                        SortTypesAreCompatible(QStringLiteral("bool"), returnType) &&
                        CollectFunctionParameterTypes(function, parameterTypes) && parameterTypes.size() == 2 &&
                        SortTypesAreCompatible(elementType, parameterTypes[0]) &&
                        SortTypesAreCompatible(elementType, parameterTypes[1]);
    if (!bValid)
        AddDiagnostic(usdError, functionToken,
                      prefix +
                          QStringLiteral("': sort function has mismatching parameters or invalid return value type!"));
}
