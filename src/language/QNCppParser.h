#pragma once
// The pattern reader for one C/C++ header or source. Six independent passes over one token
// list each look for one shape (native registrations, typedef aliases, class bodies,
// file-level variables, class fields, functions and methods) and skip everything else, so
// macros, templates and half-written code never stop it. No preprocessing, nothing reported,
// nothing thrown by the passes themselves. Stateless and thread-safe; every call works on its
// own data. Token and line inputs borrow their texts: records copy what they keep.

#include "QNCppLexer.h"
#include "QNCppSymbols.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

// The source lines of a text (split at CR LF, LF or a lone CR), viewing the text's storage.
using TQNCppSourceLines = std::vector<QStringView>;

class TQNCppParser {
public:
    TQNCppParser() = delete;

    // Parses SourceText as the file AFileName (expanded against the current folder; the file
    // need not exist). Never null; the caller owns the result.
    static std::unique_ptr<TQNCppParsedFile> Parse(const QString& AFileName, const QString& SourceText);

    static bool TokenIs(const TQNCppTokenList& Tokens, std::int32_t Index, QStringView Text);
    static bool TokenIsIdentifier(const TQNCppTokenList& Tokens, std::int32_t Index);
    // Forward twin of QNCppFindMatchingBackward: the index closing the bracket opened at
    // OpenIndex, or -1 (also when that token is not OpenText).
    static std::int32_t FindMatchingToken(const TQNCppTokenList& Tokens, std::int32_t OpenIndex, QStringView OpenText,
                                          QStringView CloseText);
    // One entry per token: the brace depth before the token; a stray "}" never goes below 0.
    static void BuildBraceDepths(const TQNCppTokenList& Tokens, std::vector<std::int32_t>& BraceDepths);
    static void SplitSourceLines(const QString& SourceText, TQNCppSourceLines& Lines);
    // Decimal or 0x hexadecimal, L/U suffixes dropped; false unless it fits 32 bits signed.
    static bool TryParseIntegerLiteral(QStringView Text, std::int32_t& Value);

    static void ParseNativeRegistrations(const TQNCppTokenList& Tokens, TQNCppParsedFile& ParsedFile);
    static void ParseTypeAliases(const TQNCppTokenList& Tokens, TQNCppParsedFile& ParsedFile);
    static void ParseClasses(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                             TQNCppParsedFile& ParsedFile);
    static void ParseGlobalVariables(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                                     const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile);
    static void ParseFields(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                            const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile);
    static void ParseFunctions(const TQNCppTokenList& Tokens, const std::vector<std::int32_t>& BraceDepths,
                               const TQNCppSourceLines& Lines, TQNCppParsedFile& ParsedFile);

    // The class whose body directly holds the token (not a method body or a nested class
    // inside it), the innermost on overlap; null when none. Borrowed from ParsedFile.
    static const TQNCppClassInfo* FindDirectOwnerClass(const TQNCppParsedFile& ParsedFile,
                                                       const std::vector<std::int32_t>& BraceDepths,
                                                       std::int32_t TokenIndex);
    // Words never taken as a function name (statements, casts, class macros).
    static bool IsControlKeyword(QStringView Name);
    // Whether the name token is declared rather than called: a constructor/destructor of
    // OwnerClassName, or a word before it other than an access/inlining word.
    static bool HasDeclarationPrefix(const TQNCppTokenList& Tokens, std::int32_t NameIndex, QStringView OwnerClassName);
    // The "{" or ";" ending a function head whose parameters close at CloseParenthesisIndex,
    // or -1 when something else (such as a macro) follows.
    static std::int32_t FindFunctionTerminator(const TQNCppTokenList& Tokens, std::int32_t CloseParenthesisIndex);
    static std::int32_t CountParameters(const TQNCppTokenList& Tokens, std::int32_t OpenParenthesisIndex,
                                        std::int32_t CloseParenthesisIndex);
    // One base type name per parameter ("" where none could be read).
    static void ParseParameterTypes(const TQNCppTokenList& Tokens, std::int32_t OpenParenthesisIndex,
                                    std::int32_t CloseParenthesisIndex, QStringList& ParameterTypeNames);
    // The trimmed line (1-based), or "" outside the lines. An owned copy.
    static QString GetSourceLine(const TQNCppSourceLines& Lines, std::int32_t LineNumber);
    // Walking back from BeforeIndex itself, the index after the first ";", "{", "}" or ":";
    // 0 when none.
    static std::int32_t FindDeclarationStart(const TQNCppTokenList& Tokens, std::int32_t BeforeIndex);
    static bool DeclarationIsStatic(const TQNCppTokenList& Tokens, std::int32_t StartIndex, std::int32_t EndIndex);
};
