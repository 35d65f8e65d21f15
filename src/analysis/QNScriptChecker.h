#pragma once
// The script checker: finds errors and warnings in one UnrealScript text without compiling
// it. It reads the text's tokens and a parse of it; a few rules (type names in Any calls,
// fields of a struct built with Construct, event-manager callbacks) ask the project index.
// It never stops at the first problem and never throws for bad input: every pass walks the
// whole text, and findings come out in the order the passes add them (nothing is sorted or
// de-duplicated).
//
// Threads: the thread that owns the project index (the user-interface thread). The checker
// switches the index's on-demand loading off around its own type and struct-file lookups and
// always restores it; event-manager queries run with the switch as the caller left it.
//
// Sources, one per pass group (shared word lists and type tests in QNScriptCheckerPrivate.h):
//   QNScriptChecker.cpp              findings, the run, shared scanners, declaration leads and
//                                    the type and symbol lookups of the rules
//   QNScriptCheckerStructure.cpp     tokens, cpptext blocks, lexical and delimiter passes
//   QNScriptCheckerDeclarations.cpp  class, struct, enum, const, variable and function
//                                    declarations; unused locals
//   QNScriptChecker227.cpp           Unreal 227 rules: variable types, cppbitmask, Construct,
//                                    Any and array Sort calls
//   QNScriptCheckerEventManager.cpp  Deus Ex event-manager callbacks

#include "QNLexer.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TQNParsedFile;
class TQNProjectIndex;
class TQNSymbol;
class TQNEventManagerCallSite;

enum TQNScriptDiagnosticSeverity : std::uint8_t {
    usdInfo,
    usdWarning,
    usdError,
};

// One finding. Line and Column (1-based, each at least 1) are those of the token the finding
// is attached to.
class TQNScriptDiagnostic {
public:
    TQNScriptDiagnostic(TQNScriptDiagnosticSeverity ASeverity, const QString& AFileName, std::int32_t ALine,
                        std::int32_t AColumn, const QString& AMessageText);

    TQNScriptDiagnosticSeverity Severity;
    QString FileName;
    std::int32_t Line;
    std::int32_t Column;
    QString MessageText;

    // "Warning", "Error", or "Info" for anything else.
    QString SeverityText() const;
    // "line:column  Severity: message"; the file name is not part of it.
    QString DisplayText() const;
};

using TQNScriptDiagnosticList = std::vector<std::unique_ptr<TQNScriptDiagnostic>>;

class TQNScriptChecker {
public:
    // The index is borrowed and may be null: every index lookup then answers "not found" and
    // the event-manager rules do not run.
    explicit TQNScriptChecker(TQNProjectIndex* AProjectIndex);
    ~TQNScriptChecker();

    TQNScriptChecker(const TQNScriptChecker&) = delete;
    TQNScriptChecker& operator=(const TQNScriptChecker&) = delete;

    // Checks the text; every finding carries AFileName. The caller owns the list. The checker
    // keeps nothing of a run and can be used again. Only an exception from the parser or the
    // index (exhausted memory) escapes, and then nothing of the run leaks.
    TQNScriptDiagnosticList CheckText(const QString& AFileName, const QString& SourceText);

private:
    using TSegment = std::vector<int>;
    using TSegmentList = std::vector<TSegment>;
    struct TQNLocalVariableInfo {
        QString NormalizedName;
        TQNToken Token;
    };

    // --- Findings and token access ---
    void AddDiagnostic(TQNScriptDiagnosticSeverity Severity, const TQNToken& Token, const QString& MessageText);
    void AddDiagnosticAt(TQNScriptDiagnosticSeverity Severity, std::int32_t Line, std::int32_t Column,
                         const QString& MessageText);
    const TQNToken& TokenAt(int Index) const;
    bool IsEndIndex(int Index) const;
    int LastIndex() const { return int(mTokens.size()) - 1; }
    bool TokenIsIdentifierAt(int Index, QLatin1StringView Text) const;
    bool TokenIsSymbolAt(int Index, QLatin1StringView Text) const;
    bool IsStatementBoundaryBefore(int Index) const;

    // --- Shared scanners ---
    // Matches every "()", "[]" and "{}" of the token list in one pass, so that the scanners
    // below look a match up instead of walking to the end of the text for each opener that
    // never closes; also notes the brace depth before each token.
    void MatchBrackets();
    int FindMatchingSymbolIndex(int OpenIndex, QLatin1StringView OpenSymbol, QLatin1StringView CloseSymbol) const;
    bool FindStatementEndIndex(int StartIndex, int& EndIndex, bool& bEndedWithSemicolon) const;
    bool FindHeaderEndIndex(int StartIndex, int& EndIndex, bool& bEndedWithBody, bool& bEndedWithSemicolon) const;
    TSegmentList SplitRangeByTopLevelComma(int StartIndex, int EndIndex) const;
    int FindTopLevelAssignIndex(const TSegment& Segment) const;
    bool FindFirstIdentifierAtTopLevel(const TSegment& Segment, int StartTokenIndex, int StopTokenIndex,
                                       TQNToken& NameToken) const;
    bool SkipQualifiedIdentifier(int& Index, int StopIndex) const;
    bool SkipOptionalParenBlock(int& Index, int StopIndex, const QString& ContextText);
    bool SkipAngleBlock(int& Index, int StopIndex, const QString& ContextText);
    bool SkipTypeExpression(int& Index, int StopIndex, const QString& ContextText);

    // --- Leads ---
    bool IsClassDeclarationLead(int Index) const;
    bool HasFunctionParameterListAfterLead(int Index) const;
    bool IsFunctionLead(int Index) const;

    // --- Passes ---
    void CollectTokens(const QString& SourceText);
    // The C++ inside cpptext and structcpptext blocks is no script: its tokens leave the list
    // (the braces stay, so an unclosed block is still reported). Returns the character ranges
    // (StartPos values, inclusive) whose tokens were dropped.
    std::vector<std::pair<std::int32_t, std::int32_t>> DropNativeCppBlockContents();
    void BuildLocalSymbolSnapshot(const QString& SourceText);
    void CheckLexicalAndDelimiters();
    void CheckBasicDeclarations();
    void CheckClassDeclaration(int StartIndex);
    // The "}" closing a struct or enum body that must open at OpenIndex; -1 when there is
    // none (reported as Keyword + ": missing '{'" at the keyword when no "{" stands there).
    int FindDeclarationBodyClose(int OpenIndex, const TQNToken& KeywordToken, const QString& Keyword);
    void RequireSemicolonAfterBody(int CloseIndex, const QString& Keyword);
    void CheckStructDeclaration(int StartIndex);
    void CheckEnumDeclaration(int StartIndex);
    void CheckConstDeclaration(int StartIndex);
    void CheckVariableDeclaration(int StartIndex, bool bLocalDeclaration);
    void CheckVariableNameList(const TSegmentList& Segments, int TypeNextIndex, const QString& ContextText);
    void CheckFunctionDeclaration(int StartIndex);
    void CheckParameterList(int OpenParenIndex, int CloseParenIndex, const QString& ContextText);
    void CheckUnusedLocalVariables();
    void CollectLocalVariablesFromStatement(int StartIndex, int EndIndex, QHash<QString, int>& DeclarationEnds,
                                            std::vector<TQNLocalVariableInfo>& Locals);

    // --- Unreal 227 and event-manager rules ---
    QString TokenRangeToText(int StartIndex, int EndIndex) const;
    void CheckQN227VariableTypeRules(int StartIndex, int TypeStartIndex, int TypeEndIndex);
    void CheckCppBitmaskDeclaration(int StartIndex);
    int GetBraceDepthBefore(int Index) const;
    void CheckQN227ExpressionDiagnostics();
    void CheckQN227ConstructCall(int StartIndex);
    void CheckQN227AnyPropertyCall(int MethodIndex);
    void CheckQN227ArraySortCall(int MethodIndex);
    void CheckDeusExEventManagerDiagnostics();

    bool FindLocalTypeSymbol(const QString& TypeName, const TQNSymbol*& Symbol) const;
    bool FindIndexedTypeNoAutoload(const QString& TypeName, const TQNSymbol*& Symbol) const;
    bool FindIndexedParsedFileByTypeNoAutoload(const QString& TypeName, const TQNParsedFile*& ParsedFile) const;
    bool TypeNameIsKnown(const QString& TypeName, bool bStructOnly) const;
    void CollectStructFieldNames(const QString& StructName, QHash<QString, bool>& FieldNames, bool& bKnownStruct) const;
    bool TryGetQualifiedIdentifierFromSegment(const TSegment& Segment, QString& IdentifierText,
                                              TQNToken& NameToken) const;
    bool TryFindVisibleVariableTypeAt(const QString& VariableName, int ReferenceIndex, QString& TypeText) const;
    bool TryFindFunctionSymbolInCurrentFile(const QString& FunctionName, const TQNSymbol*& Symbol) const;
    bool CollectFunctionParameterTypes(const TQNSymbol* FunctionSymbol, QStringList& Types) const;
    bool ResolveEventManagerCallbackForCheck(const TQNEventManagerCallSite& CallSite, bool bScoreCallback,
                                             const TQNSymbol*& Symbol) const;
    bool EventManagerCallbackSignatureMatches(const TQNSymbol* FunctionSymbol, bool bScoreCallback) const;

    TQNProjectIndex* mProjectIndex;
    TQNScriptDiagnosticList* mDiagnostics = nullptr; // the running check's list; null when idle
    std::vector<TQNToken> mTokens;                   // without comments, in text order
    std::vector<int> mMatchingCloser;                // per token: its closer's index for an opener, else -1
    std::vector<int> mBraceDepthBefore;              // per token (and one past the end): "{" still open
    std::unique_ptr<TQNParsedFile> mParsedFile;
    QString mFileName;
};
