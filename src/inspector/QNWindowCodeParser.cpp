#include "QNWindowCodeParser.h"

#include "QNWindowDesignModel.h"

namespace {

using TConditions = std::vector<TQNWindowCodeCondition>;

bool IsAnyOf(const TQNToken& Token, std::initializer_list<QLatin1StringView> Symbols)
{
    if (Token.Kind != utkSymbol)
        return false;
    for (const QLatin1StringView symbol : Symbols) {
        if (Token.Text == symbol)
            return true;
    }
    return false;
}

// The parenthesis and bracket depth of a scan from left to right; a close lowers its depth
// only while that is above 0.
struct TNesting {
    int Parens = 0;
    int Brackets = 0;

    // Counts the token in; true when it is a parenthesis or a bracket.
    bool Step(const TQNToken& Token)
    {
        if (Token.Kind != utkSymbol || Token.Text.size() != 1)
            return false;
        switch (Token.Text[0].unicode()) {
        case u'(':
            ++Parens;
            return true;
        case u')':
            if (Parens > 0)
                --Parens;
            return true;
        case u'[':
            ++Brackets;
            return true;
        case u']':
            if (Brackets > 0)
                --Brackets;
            return true;
        default:
            return false;
        }
    }
    bool AtTop() const { return Parens == 0 && Brackets == 0; }
};

TConditions WithCondition(const TConditions& Active, const QString& ExpressionText, bool bNegated)
{
    TConditions conditions = Active;
    conditions.push_back({ExpressionText, bNegated});
    return conditions;
}

// "((subject) == (label))" per label, joined with " || "; empty without labels.
QString BuildCaseExpression(const QString& Subject, const QStringList& Labels)
{
    QStringList parts;
    for (const QString& label : Labels)
        parts.append(QStringLiteral("((") + Subject + QStringLiteral(") == (") + label + QStringLiteral("))"));
    return parts.join(QStringLiteral(" || "));
}

} // namespace

const TQNWindowCodeCall* TQNWindowCodeStatement::FindCall(const QString& AMethodName) const
{
    for (const TQNWindowCodeCall& call : Calls) {
        if (call.MethodName.compare(AMethodName, Qt::CaseInsensitive) == 0)
            return &call;
    }
    return nullptr;
}

QString TQNWindowCodeParser::TokensToText(const std::vector<TQNToken>& Tokens, int First, int Last)
{
    if (First < 0 || Last < First || Last >= static_cast<int>(Tokens.size()))
        return QString();
    QString text;
    for (int i = First; i <= Last; ++i) {
        const TQNToken& token = Tokens[i];
        if (!text.isEmpty()) {
            const TQNToken& previous = Tokens[i - 1];
            const bool bGlued =
                IsAnyOf(token, {QLatin1StringView("."), QLatin1StringView(","), QLatin1StringView(")"),
                                QLatin1StringView("]"), QLatin1StringView(";"), QLatin1StringView("[")}) ||
                (token.IsSymbol(QLatin1StringView("(")) && previous.Kind == utkIdentifier) ||
                IsAnyOf(previous, {QLatin1StringView("."), QLatin1StringView("("), QLatin1StringView("[")});
            if (!bGlued)
                text += QLatin1Char(' ');
        }
        text += token.Text;
    }
    return QNWindowTrimmedText(text);
}

// The kept tokens of one function body and the statements made of them. Every statement
// parser takes the active conditions and the current token index, which it advances.
class TQNWindowCodeParser::TBody {
public:
    TBody(TQNWindowCodeParser& AParser, const QString& AFileName, std::vector<TQNToken> ATokens)
        : mParser(AParser), mFileName(AFileName), mTokens(std::move(ATokens)), mCount(static_cast<int>(mTokens.size())),
          mMatches(MatchPairs(mTokens))
    {
    }

    TQNWindowCodeStatements Parse()
    {
        int index = 0;
        ParseStatements(index, TConditions(), 0);
        return std::move(mStatements);
    }

private:
    bool IsSymbolAt(int Index, QLatin1StringView Symbol) const
    {
        return Index >= 0 && Index < mCount && mTokens[Index].IsSymbol(Symbol);
    }
    bool IsKeywordAt(int Index, QLatin1StringView Keyword) const
    {
        return Index >= 0 && Index < mCount && mTokens[Index].IsKeyword(Keyword);
    }
    QString Text(int First, int Last) const { return TokensToText(mTokens, First, Last); }

    // The ")" or "}" matching the "(" or "{" at OpenIndex, counting only that pair; -1 when
    // the tokens end first.
    int FindMatchingSymbol(int OpenIndex) const { return mMatches[OpenIndex]; }

    // The match of the "(" or "{" at Index; an unclosed header or switch body drops the rest
    // of the body (Index moves to its end) and gives -1.
    int FindCloseOrDropRest(int& Index) const
    {
        const int close = FindMatchingSymbol(Index);
        if (close < 0)
            Index = mCount;
        return close;
    }

    // For every "(" and "{" the index of its matching close, -1 for the rest: one pass, so
    // that deeply nested code never rescans the body once per level.
    static std::vector<int> MatchPairs(const std::vector<TQNToken>& Tokens)
    {
        std::vector<int> matches(Tokens.size(), -1);
        std::vector<int> parens;
        std::vector<int> braces;
        for (int i = 0; i < static_cast<int>(Tokens.size()); ++i) {
            const TQNToken& token = Tokens[i];
            if (token.Kind != utkSymbol || token.Text.size() != 1)
                continue;
            switch (token.Text[0].unicode()) {
            case u'(':
                parens.push_back(i);
                break;
            case u'{':
                braces.push_back(i);
                break;
            case u')':
                if (!parens.empty()) {
                    matches[parens.back()] = i;
                    parens.pop_back();
                }
                break;
            case u'}':
                if (!braces.empty()) {
                    matches[braces.back()] = i;
                    braces.pop_back();
                }
                break;
            default:
                break;
            }
        }
        return matches;
    }

    // The ":" that ends a case label starting at Start: the first one at the label's own
    // parenthesis and bracket depth 0 before Limit; -1 when none.
    int FindLabelEnd(int Start, int Limit) const
    {
        TNesting nesting;
        for (int i = Start; i < Limit; ++i) {
            if (!nesting.Step(mTokens[i]) && nesting.AtTop() && mTokens[i].IsSymbol(QLatin1StringView(":")))
                return i;
        }
        return -1;
    }

    // Statements until a "}" or "else", which stay unconsumed; at the top level the tokens
    // after a stray one are dropped.
    void ParseStatements(int& Index, const TConditions& Active, int Depth)
    {
        while (Index < mCount) {
            if (mTokens[Index].IsSymbol(QLatin1StringView("}")) || mTokens[Index].IsKeyword(QLatin1StringView("else")))
                return;
            ParseOneStatement(Index, Active, Depth);
        }
    }

    void ParseOneStatement(int& Index, const TConditions& Active, int Depth)
    {
        if (Depth > MaxNestingDepth) {
            Index = mCount;
            return;
        }
        while (IsSymbolAt(Index, QLatin1StringView(";")))
            ++Index;
        if (Index >= mCount)
            return;
        const TQNToken& token = mTokens[Index];
        if (token.IsSymbol(QLatin1StringView("{"))) {
            ++Index;
            ParseStatements(Index, Active, Depth + 1);
            if (IsSymbolAt(Index, QLatin1StringView("}")))
                ++Index;
            return;
        }
        if (token.Kind == utkIdentifier) {
            const QString& word = token.LowerText;
            if (word == QLatin1StringView("if"))
                return ParseIfStatement(Index, Active, Depth);
            if (word == QLatin1StringView("switch"))
                return ParseSwitchStatement(Index, Active, Depth);
            if (word == QLatin1StringView("for") || word == QLatin1StringView("while") ||
                word == QLatin1StringView("foreach"))
                return ParseControlStatement(Index, Active, Depth);
            if (word == QLatin1StringView("do"))
                return ParseDoStatement(Index, Active, Depth);
        }
        ParseSimpleStatement(Index, Active);
    }

    // Tokens up to a top-level ";" (consumed, not kept) or "}" (not consumed).
    void ParseSimpleStatement(int& Index, const TConditions& Active)
    {
        const int first = Index;
        TNesting nesting;
        while (Index < mCount) {
            const TQNToken& token = mTokens[Index];
            if (nesting.AtTop()) {
                if (token.IsSymbol(QLatin1StringView("}")))
                    break;
                if (token.IsSymbol(QLatin1StringView(";"))) {
                    if (AddStatement(first, Index - 1, Active))
                        ++Index;
                    else
                        Index = mCount;
                    return;
                }
            }
            nesting.Step(token);
            if (nesting.Parens + nesting.Brackets > MaxNestingDepth) {
                Index = mCount;
                return;
            }
            ++Index;
        }
        if (!AddStatement(first, Index - 1, Active))
            Index = mCount;
    }

    void ParseIfStatement(int& Index, const TConditions& Active, int Depth)
    {
        ++Index;
        if (Index >= mCount)
            return;
        if (!IsSymbolAt(Index, QLatin1StringView("("))) {
            ParseSimpleStatement(Index, Active);
            return;
        }
        const int close = FindCloseOrDropRest(Index);
        if (close < 0)
            return;
        const QString condition = Text(Index + 1, close - 1);
        Index = close + 1;
        ParseOneStatement(Index, WithCondition(Active, condition, false), Depth + 1);
        if (IsKeywordAt(Index, QLatin1StringView("else"))) {
            ++Index;
            ParseOneStatement(Index, WithCondition(Active, condition, true), Depth + 1);
        }
    }

    // "do" body "until" / "while" (condition) ";": the body runs once, the condition is dropped.
    void ParseDoStatement(int& Index, const TConditions& Active, int Depth)
    {
        ++Index;
        ParseOneStatement(Index, Active, Depth + 1);
        if (IsKeywordAt(Index, QLatin1StringView("until")) || IsKeywordAt(Index, QLatin1StringView("while"))) {
            ++Index;
            if (IsSymbolAt(Index, QLatin1StringView("("))) {
                const int close = FindMatchingSymbol(Index);
                if (close >= 0)
                    Index = close + 1;
            }
            if (IsSymbolAt(Index, QLatin1StringView(";")))
                ++Index;
        }
    }

    void ParseControlStatement(int& Index, const TConditions& Active, int Depth)
    {
        const QString keyword = mTokens[Index].LowerText;
        ++Index;
        if (Index >= mCount)
            return;

        if (keyword == QLatin1StringView("foreach")) {
            // The iterator call is not recorded and the body is listed once, without a loop.
            int open = -1;
            if (IsSymbolAt(Index, QLatin1StringView("(")))
                open = Index;
            else if (mTokens[Index].Kind == utkIdentifier && IsSymbolAt(Index + 1, QLatin1StringView("(")))
                open = Index + 1;
            if (open >= 0) {
                const int close = FindMatchingSymbol(open);
                if (close >= 0)
                    Index = close + 1;
            }
            ParseOneStatement(Index, Active, Depth + 1);
            return;
        }

        if (!IsSymbolAt(Index, QLatin1StringView("("))) {
            ParseOneStatement(Index, Active, Depth + 1);
            return;
        }
        const int open = Index;
        const int close = FindCloseOrDropRest(Index);
        if (close < 0)
            return;

        TQNWindowCodeLoopContext loop;
        loop.ID = mParser.mNextLoopID++;
        loop.Line = mTokens[open].Line;
        loop.Column = mTokens[open].Column;
        loop.Conditions = Active;
        if (keyword == QLatin1StringView("while")) {
            loop.Kind = wclkWhile;
            loop.ConditionText = Text(open + 1, close - 1);
        } else {
            loop.Kind = wclkFor;
            int separators[2] = {-1, -1};
            int found = 0;
            TNesting nesting;
            for (int i = open + 1; i < close && found < 2; ++i) {
                if (!nesting.Step(mTokens[i]) && nesting.AtTop() && mTokens[i].IsSymbol(QLatin1StringView(";")))
                    separators[found++] = i;
            }
            if (found == 2) {
                loop.InitializationText = Text(open + 1, separators[0] - 1);
                loop.ConditionText = Text(separators[0] + 1, separators[1] - 1);
                loop.IterationText = Text(separators[1] + 1, close - 1);
            }
        }

        Index = close + 1;
        mParser.mActiveLoops.push_back(std::move(loop));
        ParseOneStatement(Index, Active, Depth + 1);
        mParser.mActiveLoops.pop_back();
    }

    void ParseSwitchStatement(int& Index, const TConditions& Active, int Depth)
    {
        ++Index;
        if (!IsSymbolAt(Index, QLatin1StringView("("))) {
            ParseOneStatement(Index, Active, Depth + 1);
            return;
        }
        const int subjectClose = FindCloseOrDropRest(Index);
        if (subjectClose < 0)
            return;
        const QString subject = Text(Index + 1, subjectClose - 1);
        Index = subjectClose + 1;
        if (!IsSymbolAt(Index, QLatin1StringView("{"))) {
            ParseOneStatement(Index, Active, Depth + 1);
            return;
        }
        const int bodyOpen = Index;
        const int bodyClose = FindCloseOrDropRest(Index);
        if (bodyClose < 0)
            return;

        const QStringList allLabels = CollectCaseLabels(bodyOpen + 1, bodyClose);
        const QString allCases = BuildCaseExpression(subject, allLabels);

        QStringList activeLabels;
        bool bDefault = false;
        Index = bodyOpen + 1;
        while (Index < bodyClose) {
            const TQNToken& token = mTokens[Index];
            if (token.IsSymbol(QLatin1StringView(";"))) {
                ++Index;
            } else if (token.IsKeyword(QLatin1StringView("case"))) {
                const int labelEnd = FindLabelEnd(Index + 1, bodyClose);
                if (labelEnd < 0)
                    break;
                activeLabels.append(Text(Index + 1, labelEnd - 1));
                Index = labelEnd + 1;
            } else if (token.IsKeyword(QLatin1StringView("default"))) {
                const int labelEnd = FindLabelEnd(Index + 1, bodyClose);
                if (labelEnd < 0)
                    break;
                bDefault = true;
                Index = labelEnd + 1;
            } else if (token.IsKeyword(QLatin1StringView("break"))) {
                ++Index;
                if (IsSymbolAt(Index, QLatin1StringView(";")))
                    ++Index;
                activeLabels.clear();
                bDefault = false;
            } else {
                QString branch = BuildCaseExpression(subject, activeLabels);
                if (bDefault) {
                    if (allLabels.isEmpty())
                        branch = QStringLiteral("True");
                    else if (activeLabels.isEmpty())
                        branch = QStringLiteral("!((") + allCases + QStringLiteral("))");
                    else
                        branch =
                            QLatin1Char('(') + branch + QStringLiteral(") || !((") + allCases + QStringLiteral("))");
                }
                const int before = Index;
                ParseOneStatement(Index, branch.isEmpty() ? Active : WithCondition(Active, branch, false), Depth + 1);
                if (Index == before)
                    ++Index;
            }
        }
        Index = bodyClose + 1;
    }

    // The distinct labels (ignoring case) of the switch body First..Limit-1. Labels inside
    // braces belong to nested switches: a closed block is stepped over as a whole, so that
    // nested switches do not rescan their bodies once per level. A label without its ":"
    // ends the collection, as it ends the reading of the body's statements.
    QStringList CollectCaseLabels(int First, int Limit) const
    {
        QStringList labels;
        TNesting nesting;
        int braces = 0; // blocks without a matching "}"
        for (int i = First; i < Limit; ++i) {
            const TQNToken& token = mTokens[i];
            if (nesting.Step(token)) {
                continue;
            } else if (token.IsSymbol(QLatin1StringView("{"))) {
                const int close = FindMatchingSymbol(i);
                if (close >= 0 && close < Limit)
                    i = close;
                else
                    ++braces;
            } else if (token.IsSymbol(QLatin1StringView("}"))) {
                if (braces > 0)
                    --braces;
            } else if (nesting.AtTop() && braces == 0 && token.IsKeyword(QLatin1StringView("case"))) {
                const int labelEnd = FindLabelEnd(i + 1, Limit);
                if (labelEnd < 0)
                    break;
                const QString label = Text(i + 1, labelEnd - 1);
                if (!label.isEmpty() && !labels.contains(label, Qt::CaseInsensitive))
                    labels.append(label);
                i = labelEnd;
            }
        }
        return labels;
    }

    // False for a malformed statement, which ends the body.
    bool AddStatement(int First, int Last, const TConditions& Active)
    {
        if (Last < First)
            return true;
        TQNWindowCodeStatement statement;
        if (!BuildStatement(statement, First, Last))
            return false;
        statement.Conditions = Active;
        statement.LoopContexts = mParser.mActiveLoops;
        mStatements.push_back(std::move(statement));
        return true;
    }

    // The statement of the tokens First..Last; false when it is malformed.
    bool BuildStatement(TQNWindowCodeStatement& Statement, int First, int Last) const
    {
        const TQNToken& first = mTokens[First];
        Statement.SourceFileName = mFileName;
        Statement.Text = Text(First, Last);
        Statement.Line = first.Line;
        Statement.Column = first.Column;
        Statement.StartPos = first.StartPos;
        Statement.EndPos = mTokens[Last].EndPos;

        if (first.IsKeyword(QLatin1StringView("return"))) {
            Statement.bIsReturnStatement = true;
            Statement.ReturnExpression = Text(First + 1, Last);
        }
        if (First == Last && first.Kind == utkIdentifier) {
            Statement.bIsBreakStatement = first.IsKeyword(QLatin1StringView("break"));
            Statement.bIsContinueStatement = first.IsKeyword(QLatin1StringView("continue"));
        }

        const int assignment = FindTopLevelAssignment(First, Last);
        if (assignment > First) {
            Statement.AssignmentTarget = QNNormalizeWindowReference(Text(First, assignment - 1));
            Statement.AssignmentExpression = Text(assignment + 1, Last);
        }
        return AddCalls(Statement, First, Last);
    }

    // The first "=" outside parentheses and brackets; -1 when none. "+=", "==" and the like
    // are single symbols and never match.
    int FindTopLevelAssignment(int First, int Last) const
    {
        TNesting nesting;
        for (int i = First; i <= Last; ++i) {
            if (!nesting.Step(mTokens[i]) && nesting.AtTop() && mTokens[i].IsSymbol(QLatin1StringView("=")))
                return i;
        }
        return -1;
    }

    // Every identifier directly followed by a "(" that is closed within the statement is a
    // call; the scan moves on by one token only, so calls nested in arguments and receivers
    // are found too, each in the order of its name. False when a receiver is too long.
    bool AddCalls(TQNWindowCodeStatement& Statement, int First, int Last) const
    {
        for (int i = First; i < Last; ++i) {
            if (mTokens[i].Kind != utkIdentifier || !mTokens[i + 1].IsSymbol(QLatin1StringView("(")))
                continue;
            const int close = FindMatchingCloseParen(i + 1, Last);
            if (close < 0)
                continue;
            TQNWindowCodeCall call;
            call.MethodName = mTokens[i].Text;
            call.Line = mTokens[i].Line;
            call.Column = mTokens[i].Column;
            call.StartPos = mTokens[i].StartPos;
            call.EndPos = mTokens[close].EndPos;
            if (i - 1 >= First && mTokens[i - 1].IsSymbol(QLatin1StringView("."))) {
                const int receiverStart = FindReceiverStart(i - 1, First);
                if (receiverStart < 0)
                    return false;
                call.ReceiverText = QNNormalizeWindowReference(Text(receiverStart, i - 2));
            }
            AddCallArguments(call, i + 1, close);
            Statement.Calls.push_back(std::move(call));
        }
        return true;
    }

    int FindMatchingCloseParen(int OpenIndex, int Last) const
    {
        const int close = FindMatchingSymbol(OpenIndex);
        return close <= Last ? close : -1;
    }

    // The first token of the receiver before the "." at DotIndex: the walk backwards stops at
    // an unmatched "(" or "[" and, outside brackets, at = , ; { }. Other operators do not
    // stop it, so in a = b + c.Foo() the receiver is b + c. -1 for a receiver of more than
    // MaxReceiverTokens tokens.
    int FindReceiverStart(int DotIndex, int First) const
    {
        int start = DotIndex - 1;
        int parens = 0;
        int brackets = 0;
        for (int i = DotIndex - 1; i >= First; --i) {
            const TQNToken& token = mTokens[i];
            if (token.IsSymbol(QLatin1StringView(")"))) {
                ++parens;
            } else if (token.IsSymbol(QLatin1StringView("]"))) {
                ++brackets;
            } else if (token.IsSymbol(QLatin1StringView("("))) {
                if (parens == 0)
                    break;
                --parens;
            } else if (token.IsSymbol(QLatin1StringView("["))) {
                if (brackets == 0)
                    break;
                --brackets;
            } else if (parens == 0 && brackets == 0 &&
                       IsAnyOf(token, {QLatin1StringView("="), QLatin1StringView(","), QLatin1StringView(";"),
                                       QLatin1StringView("{"), QLatin1StringView("}")})) {
                break;
            }
            if (DotIndex - i > MaxReceiverTokens)
                return -1;
            start = i;
        }
        return start;
    }

    // The top-level argument texts between the parentheses; an empty argument is an empty
    // text, a trailing "," adds none.
    void AddCallArguments(TQNWindowCodeCall& Call, int OpenIndex, int CloseIndex) const
    {
        int argumentStart = OpenIndex + 1;
        TNesting nesting;
        for (int i = OpenIndex + 1; i < CloseIndex; ++i) {
            if (!nesting.Step(mTokens[i]) && nesting.AtTop() && mTokens[i].IsSymbol(QLatin1StringView(","))) {
                Call.Arguments.append(Text(argumentStart, i - 1));
                argumentStart = i + 1;
            }
        }
        if (argumentStart < CloseIndex)
            Call.Arguments.append(Text(argumentStart, CloseIndex - 1));
    }

    TQNWindowCodeParser& mParser;
    const QString& mFileName;
    const std::vector<TQNToken> mTokens;
    const int mCount;
    const std::vector<int> mMatches;
    TQNWindowCodeStatements mStatements;
};

TQNWindowCodeStatements TQNWindowCodeParser::ParseFunction(const QString& ASourceFileName, const QString& SourceText,
                                                           std::int32_t AStartPos, std::int32_t AEndPos)
{
    mActiveLoops.clear();
    mNextLoopID = 1;

    // Tokens before the range are read without their texts: most functions lie deep in a file.
    TQNLexer lexer(SourceText);
    std::vector<TQNToken> tokens;
    bool bInBody = false;
    int braceDepth = 0;
    for (;;) {
        TQNToken token = lexer.NextTokenWithoutText();
        if (token.Kind == utkEndOfFile || token.StartPos > AEndPos)
            break;
        if (token.EndPos < AStartPos)
            continue;
        const QStringView chars = lexer.TokenChars(token);
        const bool bOpen = token.Kind == utkSymbol && chars == u"{";
        const bool bClose = token.Kind == utkSymbol && chars == u"}";
        if (!bInBody) {
            bInBody = bOpen; // the header before the body's "{" is not kept, nor the "{"
            braceDepth = 1;
            continue;
        }
        if (bOpen) {
            ++braceDepth;
        } else if (bClose && --braceDepth == 0) {
            break;
        }
        lexer.FillTokenText(token);
        tokens.push_back(std::move(token));
    }
    if (tokens.empty())
        return {};
    return TBody(*this, ASourceFileName, std::move(tokens)).Parse();
}
