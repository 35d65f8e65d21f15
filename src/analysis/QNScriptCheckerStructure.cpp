/*
 * Turns script text into the checker's token list and reports lexical and bracket errors.
 * CollectTokens lexes the text and keeps every token except comments in mTokens. It also notes
 * unclosed literals and comments. It then has DropNativeCppBlockContents remove the tokens inside
 * cpptext and structcpptext blocks, and reports only the findings outside the character ranges
 * that pass returns. CheckLexicalAndDelimiters pairs brackets over the mTokens so left, and
 * BuildLocalSymbolSnapshot separately parses the whole text into mParsedFile.
 */
#include "QNScriptCheckerPrivate.h"

#include <utility>

using namespace QNScriptCheckerDetail;

// ---------------------------------------------------------------------------------------
// Lexical and delimiter passes

void TQNScriptChecker::CollectTokens(const QString& SourceText)
{
    struct TLexicalFinding {
        TQNToken Token;
        QString MessageText;
    };
    // Findings are held back rather than reported at once, because which ones fall inside native
    // blocks is known only after the whole token list exists.
    std::vector<TLexicalFinding> findings;
    TQNLexer lexer(SourceText);
    for (TQNToken token = lexer.NextToken(true); token.Kind != utkEndOfFile; token = lexer.NextToken(true)) {
        if (token.Kind == utkComment) {
            if (!token.bClosed)
                findings.push_back({std::move(token), QStringLiteral("Unclosed block comment")});
            continue;
        }
        if (!token.bClosed) {
            if (token.Kind == utkString)
                findings.push_back({token, QStringLiteral("Unclosed string literal")});
            else if (token.Kind == utkName)
                findings.push_back({token, QStringLiteral("Unclosed name literal")});
            else if (token.Kind == utkObjectConst)
                findings.push_back({token, QStringLiteral("Unclosed object literal")});
        }
        mTokens.push_back(std::move(token));
    }
    const std::vector<std::pair<std::int32_t, std::int32_t>> nativeCode = DropNativeCppBlockContents();
    for (const TLexicalFinding& finding : findings) {
        // Both ends are inclusive, so a finding starting right after the block's '{' or right
        // before its '}' is still dropped.
        const bool bInNativeCode = std::any_of(nativeCode.begin(), nativeCode.end(), [&](const auto& Range) {
            return Range.first <= finding.Token.StartPos && finding.Token.StartPos <= Range.second;
        });
        if (!bInNativeCode)
            AddDiagnostic(usdError, finding.Token, finding.MessageText);
    }
}

std::vector<std::pair<std::int32_t, std::int32_t>> TQNScriptChecker::DropNativeCppBlockContents()
{
    using namespace Qt::StringLiterals;
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    // A lead is cpptext or structcpptext as an identifier, compared lower-case and directly
    // followed by '{'; the word alone opens no block.
    const auto isLead = [&](std::size_t Index) {
        const TQNToken& token = mTokens[Index];
        return token.Kind == utkIdentifier &&
               (token.LowerText == "cpptext"_L1 || token.LowerText == "structcpptext"_L1) &&
               Index + 1 < mTokens.size() && mTokens[Index + 1].IsSymbol("{"_L1);
    };
    std::size_t read = 0;
    while (read < mTokens.size() && !isLead(read))
        ++read;
    if (read == mTokens.size())
        return ranges;
    // Compacts the list in place: what stays moves down over what is dropped.
    std::size_t write = read;
    const auto keep = [&] {
        if (write != read)
            mTokens[write] = std::move(mTokens[read]);
        ++write;
        ++read;
    };
    while (read < mTokens.size()) {
        if (!isLead(read)) {
            keep();
            continue;
        }
        keep(); // the word
        // After the first keep, read points at the '{', so the dropped range begins just past its
        // last character.
        const std::int32_t firstDropped = mTokens[read].EndPos + 1;
        keep(); // its "{"
        int depth = 1;
        std::size_t close = read;
        // Only braces are counted, so a cpptext word inside the block is dropped with the rest.
        // For example, cpptext { a { b } c } d keeps cpptext, the first '{', the last '}' and d.
        for (; close < mTokens.size(); ++close) {
            if (mTokens[close].IsSymbol("{"_L1))
                ++depth;
            else if (mTokens[close].IsSymbol("}"_L1) && --depth == 0)
                break;
        }
        // Without its "}" the block runs to the end of the text, which is not checked as script.
        ranges.emplace_back(firstDropped, close < mTokens.size() ? mTokens[close].StartPos - 1
                                                                 : std::numeric_limits<std::int32_t>::max());
        // Resuming at the '}' keeps it, so the block's braces still balance for
        // CheckLexicalAndDelimiters; with no '}' read equals the size and the loop ends.
        read = close;
    }
    mTokens.resize(write);
    return ranges;
}

void TQNScriptChecker::BuildLocalSymbolSnapshot(const QString& SourceText)
{
    // Releasing the old parse first means the previous and the new tree are never held at the same
    // time.
    mParsedFile.reset();
    TQNParser parser;
    mParsedFile = parser.ParseText(mFileName, SourceText);
}

void TQNScriptChecker::CheckLexicalAndDelimiters()
{
    using namespace Qt::StringLiterals;
    const auto expectedClose = [](const QString& Open) {
        return Open == "("_L1 ? QStringLiteral(")") : Open == "["_L1 ? QStringLiteral("]") : QStringLiteral("}");
    };
    std::vector<const TQNToken*> stack;
    for (const TQNToken& token : mTokens) {
        if (token.Kind != utkSymbol || token.Text.size() != 1)
            continue;
        const char16_t c = token.Text.at(0).unicode();
        if (c == u'(' || c == u'[' || c == u'{') {
            stack.push_back(&token);
        } else if (c == u')' || c == u']' || c == u'}') {
            if (stack.empty()) {
                AddDiagnostic(usdError, token, QStringLiteral("Unexpected '%1'").arg(token.Text));
                continue;
            }
            // The opener is popped even on a mismatch, so in '( ] )' the ']' is reported as
            // expected ')' and the last ')' as unexpected.
            const TQNToken* open = stack.back();
            stack.pop_back();
            const QString expected = expectedClose(open->Text);
            if (expected != token.Text)
                AddDiagnostic(usdError, token,
                              QStringLiteral("Expected '%1' for '%2' opened at line %3")
                                  .arg(expected, open->Text)
                                  .arg(open->Line));
        }
    }
    // Openers left over are reported innermost first, each at its own token.
    while (!stack.empty()) {
        const TQNToken* open = stack.back();
        stack.pop_back();
        AddDiagnostic(usdError, *open,
                      QStringLiteral("Unclosed '%1', expected '%2'").arg(open->Text, expectedClose(open->Text)));
    }
}
