#include "QNDeusExEventManager.h"

#include "QNIdentifiers.h"
#include "QNShareableText.h"

namespace {

struct CallName {
    QLatin1StringView name;
    TQNEventManagerCallKind kind;
};

constexpr CallName kCallNames[] = {
    {QLatin1StringView("AISetEventCallback"), emckSetCallback},
    {QLatin1StringView("AIClearEventCallback"), emckClearCallback},
    {QLatin1StringView("AISendEvent"), emckSend},
    {QLatin1StringView("AIStartEvent"), emckStart},
    {QLatin1StringView("AIEndEvent"), emckEnd},
    {QLatin1StringView("AIClearEvent"), emckClear},
};

bool IsReceiverChar(QChar ch)
{
    return QNIsIdentifierChar(ch) || ch == u'.';
}

// Whether Name is CallName (letters only, of Name's length) in any case. ASCII characters are
// compared with bit 5 set, which lowers a letter and makes no other character a letter; a text
// with other characters takes the full case-insensitive comparison.
bool SameCallName(QStringView Name, QLatin1StringView CallName)
{
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        if (c >= 128)
            return Name.compare(CallName, Qt::CaseInsensitive) == 0;
        if ((c | 0x20) != (char16_t(CallName[i].unicode()) | 0x20))
            return false;
    }
    return true;
}

bool LiteralContains(bool bFlag, const TQNToken& Token, std::int32_t ALine, std::int32_t AColumn)
{
    return bFlag && Token.Line == ALine && !Token.Text.isEmpty() && Token.Column <= AColumn &&
           Token.Column + Token.Text.size() - 1 >= AColumn;
}

} // namespace

bool TQNEventManagerCallSite::ContainsPosition(std::int32_t ALine, std::int32_t AColumn,
                                               TQNEventManagerNavigationKind& NavigationKind, std::int32_t& StartColumn,
                                               std::int32_t& EndColumn) const
{
    NavigationKind = emnkEventName;
    StartColumn = 0;
    EndColumn = 0;
    const struct {
        bool flag;
        const TQNToken* token;
        TQNEventManagerNavigationKind kind;
    } literals[] = {
        {bCallbackNameLiteral, &CallbackToken, emnkCallback},
        {bScoreCallbackNameLiteral, &ScoreCallbackToken, emnkScoreCallback},
        {bEventNameLiteral, &EventToken, emnkEventName},
    };
    for (const auto& literal : literals) {
        if (LiteralContains(literal.flag, *literal.token, ALine, AColumn)) {
            NavigationKind = literal.kind;
            StartColumn = literal.token->Column;
            EndColumn = literal.token->Column + std::int32_t(literal.token->Text.size()) - 1;
            return true;
        }
    }
    return false;
}

QString TQNEventManagerCallSite::ReceiverExpression() const
{
    return TQNDeusExEventManager::ExtractReceiverExpression(SourceLineText, CallToken.Column);
}

bool TQNDeusExEventManager::TryGetCallKind(const TQNToken& FunctionToken, TQNEventManagerCallKind& Kind)
{
    return FunctionToken.Kind == utkIdentifier && TryGetCallKind(QStringView(FunctionToken.Text), Kind);
}

bool TQNDeusExEventManager::TryGetCallKind(QStringView Name, TQNEventManagerCallKind& Kind)
{
    for (const CallName& call : kCallNames) {
        // Lengths first: most tokens differ there, and no match differs in length.
        if (Name.size() == call.name.size() && SameCallName(Name, call.name)) {
            Kind = call.kind;
            return true;
        }
    }
    return false;
}

bool TQNDeusExEventManager::IsEventManagerFunctionToken(const TQNToken& Token)
{
    TQNEventManagerCallKind kind;
    return TryGetCallKind(Token, kind);
}

bool TQNDeusExEventManager::NormalizeNameToken(TQNLexer& Lexer, const TQNToken& Token, TQNToken& Result)
{
    // What TryGetUnquoted gives, from the token's characters: its texts need not be made.
    Result = TQNToken::Empty();
    if (Token.Kind != utkName || !Token.bClosed)
        return false;
    const QStringView chars = Lexer.TokenChars(Token);
    if (chars.size() <= 2)
        return false;
    Result = Token.InsideQuotes();
    Lexer.KeptTexts(chars.mid(1, chars.size() - 2), Result.Text, Result.LowerText);
    return true;
}

QString TQNDeusExEventManager::ExtractReceiverExpression(const QString& SourceLineText, std::int32_t FunctionColumn)
{
    qsizetype i = qsizetype(FunctionColumn) - 2; // 0-based index of the character before the name
    if (i >= SourceLineText.size())
        i = SourceLineText.size() - 1;
    while (i >= 0 && QNIsBlank(SourceLineText[i]))
        --i;
    if (i < 0 || SourceLineText[i] != QLatin1Char('.'))
        return {};
    --i;
    while (i >= 0 && QNIsBlank(SourceLineText[i]))
        --i;
    const qsizetype last = i;
    while (i >= 0 && IsReceiverChar(SourceLineText[i]))
        --i;
    if (last == i)
        return QNSharedText(u"<expression>"); // owns its characters, as everything of a parse
    return SourceLineText.mid(i + 1, last - i);
}

bool TQNDeusExEventManager::ReadCallArguments(TQNLexer& Lexer, int TextArgument, TQNCallArguments& Arguments)
{
    // Tokens are read without their texts: an argument keeps its first token, and the one
    // asked for its text, the texts of its tokens joined (a space between two that are not
    // symbols).
    TQNToken open = Lexer.NextTokenWithoutText();
    if (open.Kind != utkSymbol || Lexer.TokenChars(open) != u"(") {
        Lexer.UngetToken(open);
        return false;
    }
    int parenDepth = 1;
    int squareDepth = 0;
    int braceDepth = 0;
    TQNCallArgument* current = &Arguments.Items[0];
    bool bText = TextArgument == 0;
    TQNTokenKind previousKind = utkUnknown;
    const auto closeArgument = [&] {
        ++Arguments.Count;
        current = Arguments.Count < TQNCallArguments::kKept ? &Arguments.Items[Arguments.Count] : nullptr;
        bText = Arguments.Count == TextArgument;
        previousKind = utkUnknown;
    };
    TQNToken token;
    for (;;) {
        Lexer.NextTokenWithoutText(token);
        if (token.Kind == utkEndOfFile)
            return false;
        const QStringView chars = Lexer.TokenChars(token);
        // Every symbol that matters is one character: test it once instead of text by text.
        const char16_t symbol = token.Kind == utkSymbol && chars.size() == 1 ? chars.front().unicode() : char16_t(0);
        switch (symbol) {
        case u';':
            // No argument list holds a ";", and a "}" at brace depth 0 closes the enclosing
            // block: either way the call was never closed. Leave the token to the caller.
            Lexer.UngetToken(token);
            return false;
        case u'(':
            ++parenDepth;
            break;
        case u')':
            if (parenDepth == 1) {
                closeArgument();
                return true;
            }
            --parenDepth;
            break;
        case u'[':
            ++squareDepth;
            break;
        case u']':
            --squareDepth;
            break;
        case u'{':
            ++braceDepth;
            break;
        case u'}':
            if (braceDepth == 0) {
                Lexer.UngetToken(token);
                return false;
            }
            --braceDepth;
            break;
        case u',':
            if (parenDepth == 1 && squareDepth == 0 && braceDepth == 0) {
                closeArgument();
                continue;
            }
            break;
        default:
            break;
        }
        if (!current)
            continue; // an argument no record keeps anything of
        if (!current->bHasToken) {
            current->FirstToken = std::move(token); // its text is taken when it is used
            current->bHasToken = true;
        } else if (bText) {
            if (current->Text.isEmpty())
                current->Text = Lexer.TokenChars(current->FirstToken).toString();
            if (previousKind != utkSymbol && token.Kind != utkSymbol)
                current->Text += QLatin1Char(' ');
            current->Text += chars;
        }
        previousKind = token.Kind;
    }
}

bool TQNDeusExEventManager::TryParseCall(TQNLexer& Lexer, const TQNToken& FunctionToken, const QString& SourceLineText,
                                         const QString& OwnerClassName, const QString& OwnerStateName,
                                         const QString& OwnerFunctionName, const QString& SourceFileName,
                                         std::unique_ptr<TQNEventManagerCallSite>& CallSite)
{
    return TryParseCall(Lexer, FunctionToken, SourceLineText,
                        TQNSymbolScope::Make(SourceFileName, OwnerClassName, OwnerStateName, OwnerFunctionName),
                        CallSite);
}

bool TQNDeusExEventManager::TryParseCall(TQNLexer& Lexer, const TQNToken& FunctionToken, const QString& SourceLineText,
                                         const TQNSymbolScopePtr& Scope,
                                         std::unique_ptr<TQNEventManagerCallSite>& CallSite)
{
    CallSite.reset();
    // The name by its characters: a token read without its texts needs none made.
    TQNEventManagerCallKind kind;
    if (FunctionToken.Kind != utkIdentifier || !TryGetCallKind(Lexer.TokenChars(FunctionToken), kind))
        return false;
    // The event type (the second argument) is kept as text.
    const bool bTyped = kind == emckSend || kind == emckStart || kind == emckEnd;
    TQNCallArguments arguments;
    if (!ReadCallArguments(Lexer, bTyped ? 1 : -1, arguments))
        return false;

    // Token texts may be views of characters the record does not own (QNLexer.h): the record
    // keeps texts that own theirs, so that a parse holding it may go to any thread.
    auto site = std::make_unique<TQNEventManagerCallSite>();
    site->Kind = kind;
    site->CallToken = FunctionToken;
    Lexer.KeptTexts(FunctionToken, site->CallToken.Text, site->CallToken.LowerText);
    site->Scope = Scope;
    site->SourceLineText = SourceLineText;

    const auto literal = [&](int index, TQNToken& token, bool& flag) {
        if (index >= arguments.Count || !arguments.Items[index].bHasToken)
            return;
        if (NormalizeNameToken(Lexer, arguments.Items[index].FirstToken, token))
            flag = true;
    };
    literal(0, site->EventToken, site->bEventNameLiteral);
    if (kind == emckSetCallback) {
        literal(1, site->CallbackToken, site->bCallbackNameLiteral);
        literal(2, site->ScoreCallbackToken, site->bScoreCallbackNameLiteral);
    } else if (bTyped && arguments.Count > 1) {
        const TQNCallArgument& type = arguments.Items[1];
        site->EventTypeText = type.Text.isEmpty() && type.bHasToken ? Lexer.KeptText(type.FirstToken) : type.Text;
    }
    CallSite = std::move(site);
    return true;
}
