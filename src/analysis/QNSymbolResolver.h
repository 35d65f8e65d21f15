#pragma once
// Answers questions about one position of an UnrealScript editor text: which identifier
// stands there, which function and state enclose it, which local or parameter a name means,
// what type the expression before a column has. It reads only the caret's line from the
// editor's line list, plus the index's parsed file of the edited script (or its own private
// parse of the live text).
//
// Threads: user-interface thread only; one resolver per editor, never shared.
// Borrowing: the index is borrowed and may be absent (then every query finds nothing). Every
// symbol handed out is borrowed from the index or from the resolver's live parse: do not hold
// it across an index update or the next resolver call. Queries never throw and never change
// the editor; a miss is False, an empty string or an empty list. Lookups may make the index
// load scripts from disk while its on-demand loading (or AllowBlockingIndexing) is on.

#include "QNProjectIndex.h"
#include "QNResolverScanner.h"
#include "QNResolverTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

// What go to declaration finds. Symbol is borrowed, never owned by the record.
struct TQNResolveResult {
    bool bFound = false;
    QString Identifier;         // the identifier under the caret, as written
    QString BaseIdentifier;     // "static", "Super" or the identifier left of the "." (may be empty)
    QString BaseTypeName;       // the class or type in which the declaration was looked up
    QString CurrentClassName;   // the class of the edited file
    QString CurrentFunctionName; // the function enclosing the caret, empty outside functions
    const TQNSymbol* Symbol = nullptr;

    static TQNResolveResult Empty() { return TQNResolveResult(); }
};

class TQNSymbolResolver {
public:
    // Expression typing recurses once per "." or "[" of the line; a longer chain is not typed
    // so that a generated line cannot exhaust the stack.
    static constexpr int kMaxExpressionDepth = 32;

    // AIndex is borrowed and may be null.
    explicit TQNSymbolResolver(TQNProjectIndex* AIndex);
    virtual ~TQNSymbolResolver();

    TQNSymbolResolver(const TQNSymbolResolver&) = delete;
    TQNSymbolResolver& operator=(const TQNSymbolResolver&) = delete;

    TQNProjectIndex* Index() const { return mIndex; }
    // When on (the default), lookups ask the index to load a class or type it lacks before
    // the places that need it. Code insight turns it off while it collects or builds hints.
    bool AllowBlockingIndexing() const { return bAllowBlockingIndexing; }
    void SetAllowBlockingIndexing(bool bValue) { bAllowBlockingIndexing = bValue; }

    // The identifier at the position (1-based), or empty.
    static QString IdentifierAt(const QStringList* Lines, int Line, int Column);

    // --- Live parse -------------------------------------------------------------------------
    // The resolver's own parse of the whole editor text under AFileName, rebuilt only when
    // the file name (ignoring case) or the text changed. Never added to the index; its symbols
    // live until the next rebuild or the resolver's end. False for an absent line list.
    bool GetLiveParsedFile(const QString& AFileName, const QStringList* Lines, const TQNParsedFile*& ParsedFile);
    // Parses made since creation (for tests and tuning).
    int LiveParseCount() const { return mLiveParseCount; }

    // --- Declarations under the caret -------------------------------------------------------
    // The caret is on the name of a native function's or operator's own declaration: fills
    // BaseTypeName, Symbol and bFound of the result, nothing else.
    bool TryGetNativeCallableDeclarationAt(const QString& AFileName, const QString& Identifier, int Line,
                                           int StartColumn, TQNResolveResult& ResolveResult);
    // The identifier at Line/StartColumn is itself declared there (labels, default values and
    // replication blocks never count).
    static bool IsDeclarationIdentifierAt(const TQNParsedFile* ParsedFile, const QString& AFileName,
                                          const QString& Identifier, int Line, int StartColumn);
    // "state X extends |" on the caret's line of an indexed file: the file's class and X.
    bool TryGetStateExtendsCompletionContext(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                             QString& ClassName, QString& StateName);

    // --- Scopes -----------------------------------------------------------------------------
    // The innermost function fold range holding the line, else the nearest function or
    // operator declared on or above it; empty when none.
    static QString CurrentFunctionFromFoldRanges(const TQNParsedFile* ParsedFile, int Line);
    // The innermost state fold range holding the line; empty when none.
    static QString CurrentStateFromFoldRanges(const TQNParsedFile* ParsedFile, int Line);
    // The function's line range; EndLine 0 means open to the end of the file.
    static bool FindFunctionLineRangeForLine(const TQNParsedFile* ParsedFile, int Line, int& StartLine, int& EndLine);
    // The latest parameter or local of that name declared in the function's lines up to Line.
    static bool FindLocalOrParameterByLineScope(const TQNParsedFile* ParsedFile, const QString& Name, int Line,
                                                const TQNSymbol*& Symbol);
    // The latest parameter or local of that name owned by the function, up to Line.
    static bool FindLocalOrParameter(const TQNParsedFile* ParsedFile, const QString& FunctionName, const QString& Name,
                                     int Line, const TQNSymbol*& Symbol);
    // As FindLocalOrParameter on the live parse (locals typed since the index last parsed the
    // file); the symbol belongs to the live parse.
    bool FindLocalOrParameterInLiveText(const QString& AFileName, const QStringList* Lines, const QString& Name,
                                        const QString& FunctionName, int Line, const TQNSymbol*& Symbol);
    // Local or parameter, then a member of the class chain, then a class of that name.
    bool FindScopedIdentifierDeclaration(const TQNParsedFile* ParsedFile, const QString& ClassName,
                                         const QString& FunctionName, const QString& Identifier, int Line,
                                         const TQNSymbol*& Symbol);
    static bool FindNearestLocalOrParameterType(const TQNParsedFile* ParsedFile, const QString& Identifier, int Line,
                                                QString& TypeName);

    // --- Types ------------------------------------------------------------------------------
    // A struct or enum of the file's class chain, else any type of the index, else a class,
    // struct or enum of that name anywhere.
    bool TryFindTypeSymbol(const TQNParsedFile* ParsedFile, const QString& TypeName, const TQNSymbol*& Symbol);
    // The type of a bare identifier: self, super, a local or parameter, a member variable,
    // Level, an engine-supplied name or a type name used as an expression.
    bool FindTypeOfIdentifier(const TQNParsedFile* ParsedFile, const QString& ClassName, const QString& FunctionName,
                              const QString& Identifier, int Line, QString& TypeName);
    bool TryFindNativeBridgeMemberDeclaration(const QString& BaseTypeName, const QString& MemberName,
                                              const TQNSymbol*& Symbol);
    // The type of the expression ending at the last non-space position at or before
    // StopColumn: member chains, X[i], calls, casts, TypeCast<T>(...), vect/rot/rotang(...).
    // False beyond kMaxExpressionDepth links.
    bool TryResolveExpressionTypeBeforePosition(const TQNParsedFile* ParsedFile, const QString& S, int StopColumn,
                                                const QString& ClassName, const QString& FunctionName, int Line,
                                                QString& TypeName);
    // The type of the left side of the assignment (comparison "==" / "!=") before the column.
    bool TryGetAssignmentExpectedType(const TQNParsedFile* ParsedFile, const QString& S, int Column,
                                      const QString& ClassName, const QString& FunctionName, int Line,
                                      QString& TypeName);
    bool TryGetComparisonExpectedType(const TQNParsedFile* ParsedFile, const QString& S, int Column,
                                      const QString& ClassName, const QString& FunctionName, int Line,
                                      QString& TypeName);
    // A bare enum tag: a tag of the enum assigned to (X = TAG, X == TAG), else a tag name
    // unique in the whole index.
    bool TryResolveUnqualifiedEnumTag(const TQNParsedFile* ParsedFile, const QString& S, const QString& Identifier,
                                      int StartColumn, int Line, const QString& ClassName,
                                      const QString& FunctionName, const TQNSymbol*& Symbol);

private:
    bool ResolveExpressionType(const TQNParsedFile* ParsedFile, const QString& S, int StopColumn,
                               const QString& ClassName, const QString& FunctionName, int Line, int Depth,
                               QString& TypeName);
    bool ResolveCallType(const TQNParsedFile* ParsedFile, const QString& S, int OpenParen, const QString& ClassName,
                         const QString& FunctionName, int Line, int Depth, QString& TypeName);
    bool ExpectedTypeLeftOfOperator(const TQNParsedFile* ParsedFile, const QString& S, int Column,
                                    const QString& ClassName, const QString& FunctionName, int Line,
                                    bool bComparison, QString& TypeName);

    TQNProjectIndex* mIndex = nullptr; // borrowed
    bool bAllowBlockingIndexing = true;
    std::unique_ptr<TQNParsedFile> mLiveParsedFile;
    QString mLiveSourceFileName;
    QString mLiveSourceText;
    int mLiveParseCount = 0;
};
