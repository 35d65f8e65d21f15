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
//
// Sources, one per concern (shared helpers in QNSymbolResolverPrivate.h):
//   QNSymbolResolver.cpp             construction, the blocking policy, the live parse
//   QNSymbolResolverScopes.cpp       scopes (functions, states, locals) and expression types
//   QNSymbolResolverDeclaration.cpp  go to declaration, Goto/GotoState labels, default-value hints
//   QNSymbolResolverSignatures.cpp   parameter hints and call signatures
//   QNSymbolResolverCompletion.cpp   completion: contexts, collections, foreach sources

#include "QNProjectIndex.h"
#include "QNResolverScanner.h"
#include "QNResolverTypes.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What go to declaration finds. Symbol is borrowed, never owned by the record.
struct TQNResolveResult {
    bool bFound = false;
    QString Identifier;          // the identifier under the caret, as written
    QString BaseIdentifier;      // "static", "Super" or the identifier left of the "." (may be empty)
    QString BaseTypeName;        // the class or type in which the declaration was looked up
    QString CurrentClassName;    // the class of the edited file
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
    // Unchanged text costs a comparison of the lines, nothing when the list is the one of the
    // last call (or a copy of it).
    bool GetLiveParsedFile(const QString& AFileName, const QStringList* Lines, const TQNParsedFile*& ParsedFile);
    // Tells that the parse of these lines declares no local variable or parameter of the
    // lower-case name, as a caller that holds a parse of the same text knows: looking for the
    // name among the locals then makes no parse. Holds until the next call.
    void SetLiveTextLacksLocal(const QString& AFileName, const QStringList& Lines, const QString& LowerName);
    // Forgets the live parse, the lines it was made from and what SetLiveTextLacksLocal was
    // told: a caller done with a text lets them go (for a script of a million lines, hundreds
    // of MB). The next call that needs the live parse makes it again.
    void ReleaseLiveParse();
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
    // Local or parameter, then what code in the class and the state at the line sees of that
    // name (the index's FindSymbolInScope), then a class of that name.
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
                                      int StartColumn, int Line, const QString& ClassName, const QString& FunctionName,
                                      const TQNSymbol*& Symbol);

    // === Go to declaration, hints, parameter signatures and completion ======================
    // The queries below read only the caret's line of Lines (1-based Line and Column) and the
    // index's parsed file of AFileName, the edited script; without that file they find nothing
    // (completion then gives its default list).

    // Where the identifier at the position is declared. False (bFound False, Symbol null) when
    // nothing is found; Identifier, CurrentClassName and CurrentFunctionName are filled as
    // soon as there is an identifier at the position.
    bool FindDeclarationAt(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                           TQNResolveResult& ResolveResult);
    // The hover text of X in Default.X: "Default.X = value" and where the value is set.
    bool FindDefaultValueHintAt(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                QString& HintText, QString& DocComment);
    // The Goto('Label') and GotoState('State', 'Label') contexts of a quoted name.
    bool TryGetGotoLabelContextAt(const TQNParsedFile* ParsedFile, const QString& S, int StartColumn, int EndColumn,
                                  int Line, QString& LabelName, QString& TargetStateName, QString& TargetClassName);
    bool TryGetGoToStateArgumentContextAt(const TQNParsedFile* ParsedFile, const QString& S, int StartColumn,
                                          int EndColumn, int Line, int& ArgumentIndex, QString& StateName,
                                          QString& TargetClassName);
    // A label of the state, its parent states and the same-named states of parent classes.
    bool FindStateLabelInStateOrParents(const QString& ClassName, const QString& StateName, const QString& LabelName,
                                        const TQNSymbol*& Symbol);

    // The signature of the call the caret is in (a call whose "(" is on an earlier line is not
    // found) and the 0-based argument under the caret (-1 for an intrinsic written without
    // parentheses). On False the texts are empty and the index is -1.
    bool FindCallableParameterHintAt(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                     QString& SignatureText, int& ActiveParameterIndex, QString& DocComment);
    bool FindCallableParameterHintAt(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                     QString& SignatureText, int& ActiveParameterIndex);
    bool FindCallableSignatureAt(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                 QString& SignatureText);
    // The cleaned type of the parameter the caret's argument stands for.
    bool TryGetCallableArgumentExpectedType(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                            QString& TypeName);
    // The cleaned type of parameter ParameterIndex in a signature text (several lines allowed;
    // the parameter list ends its line or is followed by "->").
    static bool TryExtractParameterTypeFromSignature(const QString& SignatureText, int ParameterIndex,
                                                     QString& TypeName);

    // Clears Items and fills it with the proposals for the caret; items are new and owned by
    // the list. Duplicate names are left for the caller to remove.
    void CollectCompletionItems(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                TQNCompletionItemList& Items);
    // The type whose members follow the "." before the caret.
    bool FindCompletionTargetType(const QString& AFileName, const QStringList* Lines, int Line, int Column,
                                  QString& TypeName);

    // Completion building blocks (each appends to the list unless it says otherwise).
    static std::int32_t AddKeywordCompletionItems(TQNCompletionItemList& Items);
    static bool CompletionItemsContainName(const TQNCompletionItemList& Items, const QString& Name);
    static void AddCompletionItemsWithoutDuplicateNames(const TQNCompletionItemList& Source,
                                                        TQNCompletionItemList& Target);
    static void RemoveCompletionItemsByName(TQNCompletionItemList& Items, const QString& Name);
    // After "foreach" (and a partly typed iterator name).
    static bool TryGetForeachIteratorCompletionContext(const QString& S, int Column);
    // foreach a.b.| : the cleaned type of the chain.
    bool TryGetForeachMemberIteratorCompletionContext(const QString& AFileName, const QStringList* Lines, int Line,
                                                      int Column, QString& TypeName);
    static bool IsStaticArraySymbol(const TQNSymbol* Symbol);
    static bool CompletionSourceTypeIsDirectObjectReference(const QString& RawTypeName);
    static bool TryGetForeachDynamicArrayElementType(const QString& RawTypeName, QString& ElementTypeName);
    static bool TryGetForeachMapTypes(const QString& RawTypeName, QString& KeyTypeName, QString& ValueTypeName);
    bool CompletionItemIsCompatibleWithExpectedType(const TQNCompletionItem* Item, const QString& ExpectedTypeName);
    // Deletes the items not compatible with the expected type (none when it cleans to empty).
    void KeepOnlyCompletionItemsCompatibleWithExpectedType(const QString& ExpectedTypeName,
                                                           TQNCompletionItemList& Items);

private:
    // The blocking policy in one place: with AllowBlockingIndexing on, asks the index to load a
    // class or type it lacks (Ensure is EnsureClassIndexed or EnsureTypeIndexed); off, nothing.
    void EnsureIndexedIfAllowed(bool (TQNProjectIndex::*Ensure)(const QString&), const QString& Name);

    bool ResolveExpressionType(const TQNParsedFile* ParsedFile, const QString& S, int StopColumn,
                               const QString& ClassName, const QString& FunctionName, int Line, int Depth,
                               QString& TypeName);
    bool ResolveCallType(const TQNParsedFile* ParsedFile, const QString& S, int OpenParen, const QString& ClassName,
                         const QString& FunctionName, int Line, int Depth, QString& TypeName);
    bool ExpectedTypeLeftOfOperator(const TQNParsedFile* ParsedFile, const QString& S, int Column,
                                    const QString& ClassName, const QString& FunctionName, int Line, bool bComparison,
                                    QString& TypeName);

    // === Go to declaration, hints, parameter signatures and completion (internal) =========
    // Go to declaration step by step: each step looks at one kind of place and answers (found
    // or not) when the caret's place is of its kind, else leaves it to the next step.
    struct TDeclarationPlace;
    using TDeclarationAnswer = std::optional<bool>;
    using TDeclarationStep = TDeclarationAnswer (TQNSymbolResolver::*)(TDeclarationPlace& Place);
    TDeclarationAnswer DeclarationOfOwnName(TDeclarationPlace& Place);
    TDeclarationAnswer DeclarationInDefaultProperties(TDeclarationPlace& Place);
    TDeclarationAnswer DeclarationOfStaticCall(TDeclarationPlace& Place);
    TDeclarationAnswer DeclarationOfLocal(TDeclarationPlace& Place);
    TDeclarationAnswer DeclarationOfStateOrLabel(TDeclarationPlace& Place);
    TDeclarationAnswer DeclarationOfTypeReference(TDeclarationPlace& Place);
    TDeclarationAnswer DeclarationOfMember(TDeclarationPlace& Place);
    // The last step: what the scopes see of the name.
    bool DeclarationOfBareName(TDeclarationPlace& Place);
    bool ResolveMemberBaseType(const TQNParsedFile* ParsedFile, const QString& S, int DotPosition, int Line,
                               const QString& BaseIdentifier, QString& BaseTypeName);
    bool ResolveCallableSignature(const TQNParsedFile* ParsedFile, const QString& S, int Line, const QString& Callee,
                                  int CalleeStart, QString& SignatureText, QString& DocComment);
    // The contexts of the caret's line that decide the list on their own; False leaves Items
    // empty for the default list.
    bool CollectContextCompletionItems(const TQNParsedFile* ParsedFile, const QString& AFileName,
                                       const QStringList* Lines, int Line, int Column, TQNCompletionItemList& Items);
    void AddDefaultCompletionItems(const QString& AFileName, int Line, TQNCompletionItemList& Items);
    bool AddDefaultCompletionItemsWithExpectedEnumPriority(const QString& AFileName, int Line,
                                                           const QString& ExpectedTypeName,
                                                           TQNCompletionItemList& Items);
    void AddClassNameCompletionItems(TQNCompletionItemList& Items);
    void AddClassLiteralCompletionItems(TQNCompletionItemList& Items);
    bool ClassHasFunctionNameOrPrefix(const QString& ClassName, const QString& MemberName);
    void AddSuperClassNameCompletionItems(const QString& ClassName, const QString& MemberName,
                                          TQNCompletionItemList& Items);
    static TQNCompletionItem* AppendSourceItem(TQNCompletionItemList& Items, const TQNSymbol* Symbol,
                                               const QString& TypeName);
    bool AddForeach227CollectionSourceItemFromSymbol(const TQNSymbol* Symbol, TQNCompletionItemList& Items);
    bool AddForeachIteratorSourceItemFromSymbol(const TQNSymbol* Symbol, TQNCompletionItemList& Items);
    // One item per variable name: the collection form first, else the object form.
    bool AddForeachSourceItem(const TQNSymbol* Symbol, QSet<QString>& SeenNames, TQNCompletionItemList& Items);
    std::int32_t AddForeachIteratorSourceCompletionItems(const TQNParsedFile* ParsedFile, const QString& AFileName,
                                                         const QStringList* Lines, int Line,
                                                         TQNCompletionItemList& Items);
    std::int32_t AddForeachIteratorClassVariableCompletionItems(const TQNParsedFile* ParsedFile,
                                                                const TQNParsedFile* ScopeFile,
                                                                QSet<QString>& SeenNames, TQNCompletionItemList& Items);

    TQNProjectIndex* mIndex = nullptr; // borrowed
    bool bAllowBlockingIndexing = true;
    std::unique_ptr<TQNParsedFile> mLiveParsedFile;
    QString mLiveSourceFileName;
    QStringList mLiveSourceLines; // the lines of the live parse, shared with the caller's list
    // What SetLiveTextLacksLocal was told.
    QString mLacksLocalFileName;
    QStringList mLacksLocalLines;
    QString mLacksLocalName;
    int mLiveParseCount = 0;
};
