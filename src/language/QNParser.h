#pragma once
// The UnrealScript declaration parser: turns one script text into a TQNParsedFile (class
// header, declarations at class, state and struct level, parameters and locals, enum tags,
// #exec resources, default property values, fold ranges and event-manager call sites).
// It is tolerant: no content makes it throw or stop early; what it does not recognise it
// passes over up to the next declaration it knows. Statements are only scanned for braces,
// locals and event-manager calls.
//
// One parser belongs to one thread; it keeps nothing between parses, so one object may parse
// many texts one after another. Separate parsers share nothing and may run in parallel.
//
// Sources, one per concern (shared token and trimming helpers in QNParserPrivate.h):
//   QNParser.cpp              the parse as a whole, its records, the top-level dispatch and
//                             the token reading the declarations share
//   QNParserDeclarations.cpp  class header, variables, functions with parameters and bodies,
//                             states, structs, enums, keyword blocks, directives
//   QNParserSourceLines.cpp   source lines: doc comments, declaration texts, default property
//                             values, #exec resources
//   QNParserWords.cpp         the words the parser reacts to and their classifier

#include "QNLexer.h"
#include "QNSymbols.h"
#include "QNTextPool.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace QNParserWords {
enum class TWord : std::uint8_t;
enum class TDeclarationLead : std::uint8_t;
} // namespace QNParserWords

class TQNParser {
public:
    // State and struct bodies nest at most this deep; a deeper "state" or "struct" is passed
    // over like any unknown word and its body skipped whole, so hostile input cannot exhaust
    // the stack.
    static constexpr int kMaxNestingDepth = 32;

    TQNParser();
    ~TQNParser();

    TQNParser(const TQNParser&) = delete;
    TQNParser& operator=(const TQNParser&) = delete;

    // Parses one script text; the caller owns the result. Never throws on any content (only
    // exhausted memory escapes, and then nothing leaks). Every symbol, range and call site
    // carries AFileName. Lines and columns are the lexer's (lines end at LF only); texts cut
    // from source lines (declaration texts, doc comments, call-site and resource lines) never
    // carry the CR of a CR LF line end. Operators are named by their symbol or word ("&&",
    // "Dot"), typed by the text between the keyword (with its precedence) and that name.
    std::unique_ptr<TQNParsedFile> ParseText(const QString& AFileName, const QString& SourceText);

private:
    using TTokenList = std::vector<TQNToken>;
    // Declarator segments: first token and one past the last.
    using TSegmentList = std::vector<std::pair<qsizetype, qsizetype>>;

    // A name the parse hands to many records (an owner's name and key, an enum's name): the
    // thread's stored word when the name has one, whose copies cost no reference-count
    // operation each (QNTextPool.h), else the name and key themselves.
    struct TKeptName {
        TQNPooledText* Word = nullptr;
        QString Name;
        QString Key;

        const QString& Text() const { return Word ? Word->Text.Text() : Name; }
        QString CopyName() { return Word ? Word->Text.Copy() : Name; }
        QString CopyKey() { return Word ? Word->Form.Copy() : Key; }
    };
    TKeptName KeptName(const TQNToken& Token);

    // Tokens come without their texts: most are only looked at (QNParserPrivate.h).
    TQNToken NextToken() { return mLexer.NextTokenWithoutText(); }
    void NextToken(TQNToken& Token) { mLexer.NextTokenWithoutText(Token); }
    TQNToken PeekToken()
    {
        TQNToken token = NextToken();
        UngetToken(token);
        return token;
    }
    void UngetToken(const TQNToken& Token) { mLexer.UngetToken(Token); }

    // What a declaration beginning with Word leads (QNParserWords.h); the tokens read to tell
    // are pushed back. DeclarationLead is defined in QNParser.cpp, the one unit that uses it.
    QNParserWords::TDeclarationLead DeclarationLead(QNParserWords::TWord Word);
    QNParserWords::TDeclarationLead LeadOfSimulated();
    bool IsFunctionLeadToken(const TQNToken& Token);

    void ParseTopLevel(bool bStopAtCloseBrace, int Depth);
    void ParseClassDeclaration(const TQNToken& ClassToken);
    void ParseImportDeclaration();
    void ParseConstDeclaration();
    // New records of the parse. A symbol is owned by the class, by the state or struct when
    // bInState and by Function when given; Name and Key are its name and NormalizeIdentifier
    // of it, or the kept texts of NameToken.
    TQNSymbol* AddSymbol(TQNSymbolKind Kind, QString Name, QString Key, const TQNToken& Position, QString TypeName,
                         bool bInState, TKeptName* Function = nullptr);
    TQNSymbol* AddSymbol(TQNSymbolKind Kind, const TQNToken& NameToken, QString TypeName, bool bInState,
                         TKeptName* Function = nullptr);
    TQNFoldRange* AddFoldRange(TQNFoldKind Kind, QString Name, const TQNToken& StartToken, const TQNToken& EndToken);
    // The scope record of the class, of the state or struct when bInState, of Function when
    // given.
    const TQNSymbolScopePtr& CurrentScope(bool bInState, TKeptName* Function);

    void ParseVarDeclaration(const TQNToken& AnchorToken, TQNSymbolKind Kind, TKeptName* Function);
    void ParseFunctionDeclaration(const TQNToken& LeadToken);
    void ParseStateDeclaration(const TQNToken& LeadToken, int Depth);
    void ParseStateLabelDeclaration(const TQNToken& LabelToken);
    bool ReadParentName(const TQNToken& Token, bool bDotted, QString& ParentName);
    void ParseNestedBody(TQNFoldKind Kind, TKeptName Name, const TQNToken& StartToken, int Depth);
    void ParseStructDeclaration(const TQNToken& StructToken, int Depth);
    void ParseEnumDeclaration(const TQNToken& EnumToken);
    void ParseDefaultProperties(const TQNToken& KeywordToken);
    void ParseReplication(const TQNToken& KeywordToken);
    void ParseKeywordBlock(const TQNToken& KeywordToken, TQNSymbolKind Kind, TQNFoldKind FoldKind, const QString& Name);
    void ParseCppBitmaskDeclaration();
    void ParseDirective(const TQNToken& HashToken);
    void ParseFunctionBody(TKeptName& Function, const TQNToken& OpenBraceToken, const TQNToken& LeadToken);
    bool TryParseEventManagerCall(const TQNToken& Token);

    QString ReadDottedName(const TQNToken& FirstToken);
    void SkipUntilSemicolon();
    void ReadTokensUntilSemicolon(TTokenList& Tokens);
    void ReadUntilSemicolon(TTokenList* Tokens);
    TQNToken SkipBraceBlock(const TQNToken& OpenToken);
    TQNToken SkipParenBlock(const TQNToken& OpenToken);
    TQNToken SkipBlock(const TQNToken& OpenToken, char16_t Open, char16_t Close);
    TQNToken ReadTokensInsideParentheses(const TQNToken& OpenToken, TTokenList& Tokens);
    bool TokenStartsSourceLine(const TQNToken& Token, const TQNToken& OpenToken) const;

    void AddParametersFromTokens(TTokenList& Tokens, TKeptName& Function);
    void AddInlineEnumSymbolsFromTokens(TTokenList& Tokens);
    void AddVariablesFromTokens(TTokenList& Tokens, TQNSymbolKind Kind, TKeptName* Function,
                                const TQNToken& AnchorToken);

    // The parts one after another as one text the parse keeps (mTexts); null when all are
    // empty.
    QString JoinedText(std::initializer_list<QStringView> Parts);

    // Source-line operations: doc comments, declaration texts, default values, resources.
    QStringView GetSourceLine(std::int32_t ALine) const;
    QString ExtractLeadingDocComment(const TQNToken& AnchorToken);
    QString ExtractTrailingDocComment(const TQNToken& AnchorToken);
    QString ExtractDeclarationTextFromSource(const TQNToken& StartToken, const TQNToken& EndToken);
    void AddDefaultPropertyAssignments(const TQNToken& OpenBraceToken, const TQNToken& CloseBraceToken);
    void AddExecImportResourceSymbol(const TTokenList& Tokens);

    TQNLexer mLexer;
    TQNParsedFile* mParsedFile = nullptr; // borrowed while a parse runs
    QString mSourceText;
    TQNTextCopies mSourceFileName;         // copied into every record
    TQNTextBlocks mTexts;                  // the texts the parse keeps
    std::vector<std::int32_t> mLineStarts; // 0-based offset of each line's first character
    std::int32_t mLeadingCacheLine = 0;    // leading comments depend on the line only
    QString mLeadingCacheText;
    // The last trailing-comment scan: its line, first and last index, answer and the quoted
    // runs it passed (first and last index of each).
    std::int32_t mTrailingLine = 0;
    qsizetype mTrailingStart = 0;
    qsizetype mTrailingStop = 0;
    QString mTrailingText;
    std::vector<std::pair<qsizetype, qsizetype>> mTrailingQuotes;
    std::int32_t mEventLine = 0; // the line of the last event-manager call, and its text
    QString mEventLineText;
    // Token buffers reused from declaration to declaration (none of their users nest).
    TTokenList mDeclarationTokens;
    TTokenList mHeaderTokens;
    TTokenList mParameterTokens;
    TTokenList mBlockTokens; // the open blocks of a function body
    TSegmentList mSegments;
    std::vector<QStringView> mCommentLines; // the lines of the doc comment being read
    // The owners of the symbols met now.
    TKeptName mClass;
    TKeptName mState; // the state or struct
    TKeptName mFunction;
    TQNSymbolScopes mScopes; // the records of those owners
};
