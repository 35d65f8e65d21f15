#pragma once
// The one UnrealScript index of a run: the parsed files of the game's scripts, tables that
// find a class, struct or enum by name, what is merely known on disk (the packages'
// Classes folders and the file of each class or type name), the compiler's built-in
// symbols, and the lookups through class, state and struct chains.
//
// Threads: user-interface thread only; no lock. Worker threads never touch the index; they
// parse into new TQNParsedFile objects and hand them over to AddParsedFile.
//
// Borrowing: every TQNSymbol and TQNParsedFile handed out is owned by the index and valid
// until its file is replaced or removed or the index is cleared. A lookup that misses a
// class or type while bAutoLoadClassesFromKnownDirectories is on may parse that one script
// from disk and add it, so callers must not hold borrowed symbols across lookups that may
// load, nor walk index data while calling them. On-demand loading never replaces a file that
// is already in the index (such as an editor's unsaved text).
//
// Keys: names compare by TQNLexer::NormalizeIdentifier. Files are keyed by QNPathKey (the
// expanded path in lower case, no trailing separator); a name without a folder part (an
// untitled document, "<compiler-builtins>") by its lower case (QNFoldCase) only. Paths handed out are real paths
// on disk, found without regard to case. Tables keyed by name enumerate in no defined order.
//
// Sources, one per concern (shared helpers and the chain walkers in QNProjectIndexPrivate.h):
//   QNProjectIndex.cpp             lifecycle and keys
//   QNProjectIndexDiscovery.cpp    what is on disk: INI packages, Classes folders, known class
//                                  and type files, the light type scan
//   QNProjectIndexStore.cpp        the parsed files (add, replace, remove, load on demand) and
//                                  the compiler's built-ins
//   QNProjectIndexLookup.cpp       type names and compatibility, symbol predicates, lookups
//                                  through class, state and struct chains
//   QNProjectIndexCollections.cpp  completion collections, signatures, hints and their caches
//   QNProjectIndexNative.cpp       native functions and their C++ implementations
//   QNProjectIndexEventManager.cpp the Deus Ex event manager's calls and callbacks

#include "QNCompletionItem.h"
#include "QNLexer.h"
#include "QNPathKey.h"
#include "QNSymbols.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TQNCppProjectIndex;
class TQNLightTypeScanAhead;
struct TQNLightTypeScan;

// Borrowed lists filled by the event-manager and resource queries.
using TQNSymbolRefList = std::vector<const TQNSymbol*>;
using TQNEventManagerCallSiteList = std::vector<const TQNEventManagerCallSite*>;

// The native index N of a declaration that says native(N) (blanks allowed around the
// number), read from the raw text: "native" must be a whole word. False with -1 when there is
// none or the number does not fit 32 bits.
bool TryExtractNativeFunctionIndex(const QString& DeclarationText, std::int32_t& NativeIndex);

// What discovery for a game root could not read; the scripts behind it are not indexed.
struct TQNUnreadableGameFiles {
    QString IniFileName; // the game INI, when it is there but cannot be read
    // Classes folders of listed packages, or folders on the way to them, that exist but cannot
    // be read; each once, in package order.
    QStringList Folders;

    bool IsEmpty() const { return IniFileName.isEmpty() && Folders.isEmpty(); }
};

class TQNProjectIndex {
public:
    // Adds the compiler's built-in symbols.
    TQNProjectIndex();
    virtual ~TQNProjectIndex();

    TQNProjectIndex(const TQNProjectIndex&) = delete;
    TQNProjectIndex& operator=(const TQNProjectIndex&) = delete;

    // Forgets every file, table and known folder (a full reindex), then adds the built-in
    // symbols again. The game INI name and the loading switch keep their values.
    void Clear();

    // The on-demand loading switch of the lookups. Code insight and the script checker turn
    // it off around their work and restore it.
    bool bAutoLoadClassesFromKnownDirectories = true;

    // The game INI name given to FindGameIniFile; "DeusEx.ini" by default.
    const QString& GameIniFileName() const { return mGameIniFileName; }
    void SetGameIniFileName(const QString& AName) { mGameIniFileName = AName; }

    // --- Keys ---------------------------------------------------------------------------
    static QString NormalizePathKey(const QString& Path);
    // QNKeyFileName(AFileName).Key: the key a file is stored under.
    static QString NormalizeFileKey(const QString& AFileName);
    // The trimmed text after the last ".", or the whole trimmed name.
    static QString ExtractClassNameFromQualifiedName(const QString& Name);

    // --- Discovery of what is on disk -----------------------------------------------------
    // For a script in Root/Pkg/Classes: True with Root and its Classes folder when Root exists.
    static bool TryGetPackageRootFromFile(const QString& AFileName, QString& RootDirectoryName,
                                          QString& ClassesDirectoryName);
    // The one way a file's folders become known: remembers the file, its game root's
    // EditPackages folders and then its own folder, once per file between clears (and the
    // file's removal), however many layers ask while the file is opened.
    void RememberRelatedPackageDirectoriesForFile(const TQNKeyedPath& File);
    // The same for a name not keyed yet (QNKeyPath).
    void RememberRelatedPackageDirectoriesForFile(const QString& AFileName);
    // The one way a root's folders become known: remembers the Classes folders of the
    // packages the root's game INI lists, once per root between clears (also when the INI is
    // missing). *Unreadable (when given) is cleared, then, on the call that remembers the root,
    // gets what could not be read; a Classes folder that cannot be read is remembered all the
    // same.
    void RememberEditPackageDirectoriesForRoot(const TQNKeyedPath& Root, TQNUnreadableGameFiles* Unreadable = nullptr);
    // The same for a name not keyed yet (QNKeyPath).
    void RememberEditPackageDirectoriesForRoot(const QString& RootDirectoryName);
    // How many files had their folders remembered since the last clear.
    int RememberedFileCount() const { return int(mRememberedFiles.size()); }
    // The root's game INI (FindGameIniFile with GameIniFileName()), empty when none.
    QString FindProjectIniFile(const QString& RootDirectoryName) const;
    // The package list of the game INI; see ReadUccEditPackagesFromIni, which it is.
    static bool ReadEditPackagesFromIni(const QString& IniFileName, QStringList* Packages);
    // Takes an existing folder named Classes (any case) and, the first time, its *.uc files.
    void RememberClassDirectory(const QString& DirectoryName);
    // Remembers a .uc file as the file of the class named after it (first found wins).
    void RememberClassFileName(const QString& AFileName);
    // Remembers where a class, struct or enum is defined (first found wins).
    void RememberKnownTypeName(const QString& TypeName, const QString& AFileName, TQNSymbolKind Kind);
    // Replaces the list's contents with the known Classes folders in discovery order.
    void CollectKnownClassDirectories(QStringList* Items) const;
    // The same with their keys.
    const std::vector<TQNKeyedPath>& KnownClassDirectories() const { return mKnownClassDirectoryOrder; }
    static bool IsLightStructModifierToken(const TQNToken& Token);
    // Token scan of one .uc file for class, struct and enum names; each file once between
    // clears, unreadable files silently skipped.
    void RememberTypeDefinitionsFromFile(const QString& AFileName);
    // Scans known folders and files until the type's file is known. True when it is. A scan
    // that found nothing is not repeated until new files or folders become known; each file
    // is read once.
    bool ScanKnownTypeDefinitionsUntilFound(const QString& TypeName);
    // Files the light type scan has read (or failed to read) since the index was made.
    std::int64_t LightScannedFileCount() const { return mLightScannedFileCount; }
    // The scripts of every Classes folder that becomes known are scanned ahead on a thread of
    // the index's own, for the scan to take when it needs them; this returns once that thread
    // has nothing left to do.
    void WaitForLightTypeScanAhead();

    // Known-on-disk tables (keys are matched by lower-case unqualified name). Empty or False
    // when unknown.
    QString KnownClassFileName(const QString& ClassName) const;
    QString KnownTypeFileName(const QString& TypeName) const;
    bool FindKnownType(const QString& TypeName, QString& AName, TQNSymbolKind& Kind) const;

    // --- Parsed files ---------------------------------------------------------------------
    // Takes ownership and stores the file under the key of its SourceFileName, replacing and
    // freeing a previous parse of it. A file whose name gives an empty key is freed.
    void AddParsedFile(std::unique_ptr<TQNParsedFile> ParsedFile);
    // A parse made ready for storing on any thread (the background indexer's workers), so
    // that storing it here touches none of its symbols: its key, expanded name and folder
    // worked out, its classes, structs and enums picked out with the keys they are stored
    // under.
    struct TPreparedType {
        const TQNSymbol* Symbol = nullptr; // owned by the parse
        TQNSymbolKind Kind = uskUnknown;
        QString Key;       // its normalised name
        QString KnownKey;  // and for the known-type tables, of the unqualified name
        QString KnownName; // the unqualified name as written
    };
    struct TPreparedParsedFile {
        std::unique_ptr<TQNParsedFile> ParsedFile;
        QString FileKey;
        QString ExpandedFileName;
        TQNKeyedPath Folder;              // empty for a name without a folder part
        std::vector<TPreparedType> Types; // in symbol order
        QStringList TypeNames;            // their keys
        QStringList ClassNames;           // the keys of the classes among them
    };
    // Any thread; touches no index.
    static TPreparedParsedFile PrepareParsedFile(std::unique_ptr<TQNParsedFile> ParsedFile);
    // The same with the parse's name keyed already: File is QNKeyFileName of its SourceFileName.
    static TPreparedParsedFile PrepareParsedFile(std::unique_ptr<TQNParsedFile> ParsedFile, const TQNKeyedPath& File);
    // AddParsedFile of a prepared parse. With Replaced, the previous parse of the file is
    // handed there instead of being freed (freeing a 20 MB script's parse takes a while: the
    // caller may do it elsewhere).
    void AddParsedFile(TPreparedParsedFile Prepared, std::unique_ptr<TQNParsedFile>* Replaced = nullptr);
    // Parses the text as that file and stores it. When the index holds a parse of exactly this
    // text under this name (HoldsParseOfText), it is kept: a new parse would be the same.
    void AddOrUpdateFile(const QString& AFileName, const QString& SourceText);
    // The same for a name keyed already (QNKeyFileName); the parse is made under File.Path.
    void AddOrUpdateFile(const TQNKeyedPath& File, const QString& SourceText);
    // The same with the file's name as given and its keyed form; a parse it replaces goes to
    // *Replaced when given (AddParsedFile).
    void AddOrUpdateFile(const QString& AFileName, const TQNKeyedPath& File, const QString& SourceText,
                         std::unique_ptr<TQNParsedFile>* Replaced = nullptr);
    // As AddOrUpdateFile with the parse made already (TQNParser::ParseText of a text under
    // the file's name), for a caller that parsed the text elsewhere.
    void AddParsedText(std::unique_ptr<TQNParsedFile> ParsedFile);
    // The same with the parse's name keyed already: File is QNKeyFileName of its SourceFileName.
    // A parse it replaces goes to *Replaced when given (AddParsedFile).
    void AddParsedText(std::unique_ptr<TQNParsedFile> ParsedFile, const TQNKeyedPath& File,
                       std::unique_ptr<TQNParsedFile>* Replaced = nullptr);
    // True when the index holds a parse of exactly this text made under this name (same
    // name, length and hash), so AddOrUpdateFile would change nothing.
    bool HoldsParseOfText(const QString& AFileName, const QString& SourceText) const;
    // The same for a text known by its length and qHash.
    bool HoldsParseOfText(const QString& AFileName, qsizetype TextLength, std::size_t TextHash) const;
    // The same with the name's key made already (NormalizeFileKey of AFileName).
    bool HoldsParseOfText(const QString& AFileName, const QString& FileKey, qsizetype TextLength,
                          std::size_t TextHash) const;
    // Reads the file (Windows-1252) and stores its parse. False when the file is missing or,
    // with the reason in *Error, cannot be read; nothing is stored then.
    bool AddOrUpdateFileFromDisk(const QString& AFileName, QString* Error = nullptr);
    // Forgets the file's parse and its known-table entries (known folders stay).
    void RemoveFile(const QString& AFileName);
    // The same for a name keyed already (QNKeyFileName).
    void RemoveFile(const TQNKeyedPath& File);
    // True when the class or type is in the index, parsing its script from disk when needed
    // whatever the loading switch says. A file already in the index is never re-read.
    bool EnsureClassIndexed(const QString& ClassName);
    bool EnsureTypeIndexed(const QString& TypeName);
    const TQNParsedFile* GetParsedFile(const QString& AFileName) const;
    // The parse stored under that key (NormalizeFileKey, or TQNKeyedPath::Key); null when none.
    const TQNParsedFile* GetParsedFileByKey(const QString& FileKey) const;
    bool FindParsedFileByFileName(const QString& AFileName, const TQNParsedFile*& ParsedFile) const;
    // The first symbol on that line whose name spans the column (the column just after the
    // name counts).
    bool FindSymbolAtDeclaration(const QString& AFileName, std::int32_t Line, std::int32_t Column,
                                 const TQNSymbol*& Symbol) const;
    std::size_t ParsedFileCount() const { return mFiles.size(); }

    // --- Type names and compatibility -------------------------------------------------------
    static QString CleanTypeNameForCompatibility(const QString& TypeText);
    static bool IsIntrinsicTypeName(const QString& TypeName);
    // Walks the candidate's class (or struct) chain looking for the expected name; a cycle
    // ends in False. May load classes on demand.
    bool IsClassSameOrChildOf(const QString& CandidateName, const QString& ExpectedName);
    bool IsStructSameOrChildOf(const QString& CandidateName, const QString& ExpectedName);
    // The state of that class is the ancestor's state or inherits from it: the ancestor lies
    // on its chain of parent states and same-named states of parent classes. False when a
    // state name is empty.
    bool IsStateSameOrChildOf(const QString& ClassName, const QString& StateName, const QString& AncestorClassName,
                              const QString& AncestorStateName);
    // Equal cleaned names, or a class or struct of the candidate's chain; intrinsic types are
    // compatible only with themselves.
    bool TypeIsCompatible(const QString& ExpectedTypeName, const QString& CandidateTypeName);
    bool CompletionItemIsCompatibleWithType(const TQNCompletionItem* Item, const QString& ExpectedTypeName);
    static void AddExpressionCompletionItem(TQNCompletionItemList* Items, const QString& Name, const QString& TypeName);

    // --- Compiler built-ins (constant tables) -------------------------------------------------
    // Adds the virtual file "<compiler-builtins>" unless it is there.
    void AddCompilerBuiltinSymbols();
    static TQNToken MakeCompilerBuiltinToken(std::int32_t Line, std::int32_t Column);
    static void AddCompilerBuiltinTypeCompletionItem(TQNCompletionItemList* Items, QSet<QString>* SeenNames,
                                                     const QString& AName);
    static void AddCompilerBuiltinTypeCompletionItems(TQNCompletionItemList* Items, QSet<QString>* SeenNames);
    static void AddCompilerBuiltinAssignmentCompletionItems(const QString& ExpectedTypeName,
                                                            TQNCompletionItemList* Items);
    static QString GetCompilerBuiltinContainerName(const QString& TypeName);
    static bool IsCompilerBuiltinContainerTypeName(const QString& TypeName);
    static bool TryGetCompilerBuiltinGenericArgumentType(const QString& TypeName, int ArgumentIndex,
                                                         QString& ArgumentTypeName);
    static bool FindCompilerBuiltinContainerMemberSignature(const QString& TypeName, const QString& MemberName,
                                                            QString& SignatureText, QString& ReturnTypeName);
    static QString GetCompilerBuiltinContainerMemberDocComment(const QString& TypeName, const QString& MemberName);
    static void AddCompilerBuiltinMemberCompletionItem(TQNCompletionItemList* Items, const QString& MemberName,
                                                       const QString& InsertText, const QString& OwnerTypeText);
    static bool AddCompilerBuiltinContainerMemberCompletionItems(const QString& TypeName, TQNCompletionItemList* Items);

    // --- Symbol predicates ------------------------------------------------------------------
    static bool SymbolIsClassMember(const TQNSymbol* Symbol);
    static bool SymbolIsStructMember(const TQNSymbol* Symbol);
    static bool SymbolIsCallableMember(const TQNSymbol* Symbol);
    static bool SymbolIsIteratorFunction(const TQNSymbol* Symbol);
    static bool SymbolMatchesOwnerClass(const TQNSymbol* Symbol, const QString& ClassName);
    static bool SymbolMatchesOwnerStruct(const TQNSymbol* Symbol, const TQNSymbol* StructSymbol);
    // An identifier token of the text equals the word (strings, names, comments never match).
    static bool TextHasIdentifierWord(const QString& Text, const QString& Word);

    // --- Lookups through class, state and struct chains -----------------------------------
    // Each clears its out value first and gives False with it null when nothing is found.
    // Chain walks stop at the first repeated name, so a cyclic extends never hangs. Class and
    // type misses load on demand while the switch is on.
    bool FindClass(const QString& ClassName, const TQNSymbol*& Symbol);
    bool FindType(const QString& TypeName, const TQNSymbol*& Symbol);
    bool FindParsedFileByClass(const QString& ClassName, const TQNParsedFile*& ParsedFile);
    bool FindParsedFileByType(const QString& TypeName, const TQNParsedFile*& ParsedFile);
    // Empty when the class is unknown or has no parent.
    QString GetParentClassName(const QString& ClassName);
    bool FindSymbolInClass(const QString& ClassName, const QString& SymbolName, const TQNSymbol*& Symbol);
    // The nearest declaration along the class chain.
    bool FindSymbolInClassOrParents(const QString& ClassName, const QString& SymbolName, const TQNSymbol*& Symbol);
    // Members of a class (its chain outside states), a struct (its struct chain) or an enum
    // (its tags).
    bool FindSymbolInTypeOrParents(const QString& TypeName, const QString& SymbolName, const TQNSymbol*& Symbol);
    bool FindEnumTagInEnum(const QString& EnumName, const QString& TagName, const TQNSymbol*& Symbol);
    // False also when two enums of the index have a tag of that name.
    bool FindUniqueEnumTag(const QString& TagName, const TQNSymbol*& Symbol);
    // Functions and operators outside states.
    bool FindFunctionInClassOrParents(const QString& ClassName, const QString& FunctionName, const TQNSymbol*& Symbol);
    bool FindStaticFunctionInClassOrParents(const QString& ClassName, const QString& FunctionName,
                                            const TQNSymbol*& Symbol);
    bool FindStateInClassOrParents(const QString& ClassName, const QString& StateName, const TQNSymbol*& Symbol);
    // Where super.F() starts in that class and state: a state scope (class and state) or the
    // parent class.
    bool FindStateSuperStart(const QString& ClassName, const QString& StateName, QString& SuperClassName,
                             QString& SuperStateName, bool& bUseStateScope);
    // The function that super.F() calls from that class and state (may be empty).
    bool FindSuperFunctionForContext(const QString& ClassName, const QString& StateName, const QString& FunctionName,
                                     const TQNSymbol*& Symbol);
    // A name used by code in that class and state (empty outside states), looked up as the
    // compiler does: the state's functions, those of its parent states and of the same-named
    // states of parent classes, then the class chain outside states (states' functions are
    // never seen from outside their chain). FindSymbolInScope takes any class member,
    // FindFunctionInScope functions and operators only.
    bool FindSymbolInScope(const QString& ClassName, const QString& StateName, const QString& SymbolName,
                           const TQNSymbol*& Symbol);
    bool FindFunctionInScope(const QString& ClassName, const QString& StateName, const QString& FunctionName,
                             const TQNSymbol*& Symbol);
    // Every function and operator of that name along the same chain, nearest first: a
    // function before those it overrides. Empties the list first.
    void CollectFunctionsInScope(const QString& ClassName, const QString& StateName, const QString& FunctionName,
                                 TQNSymbolRefList* Functions);
    // The last defaultproperties assignment of the property (in the class / nearest class).
    bool FindDefaultValueInClass(const QString& ClassName, const QString& PropertyName, const TQNSymbol*& Symbol);
    bool FindDefaultValueInClassOrParents(const QString& ClassName, const QString& PropertyName,
                                          const TQNSymbol*& Symbol);
    // Any symbol of that name but parameters, locals and resources; which file wins when
    // several declare it is not defined.
    bool FindSymbolByName(const QString& SymbolName, const TQNSymbol*& Symbol);
    // Does now what the next index-wide lookup (FindSymbolByName, FindUniqueEnumTag) would do
    // first, naming the symbols of the files added since the last one: for a moment when no one
    // waits, such as the end of indexing.
    void PrepareIndexWideLookups();

    // --- Collections, signatures and hints ------------------------------------------------
    // The lists belong to the caller; each call empties its list first unless it says
    // otherwise, and a null list (where a pointer is taken) makes it do nothing. Items are
    // copies that survive index updates. Walks along class chains may load scripts on demand.
    // "OrParents" lists hold the class's own items first, then each ancestor's; nothing is
    // de-duplicated. Index-wide lists come in table order (not defined) unless noted.

    // Names of known (on disk) and indexed classes, the first spelling met kept (a known
    // file's name beats the declared one), sorted without regard to case.
    void CollectClassNames(QStringList* Items) const;
    // Classes, structs, enums, states, functions and operators of every parsed file that
    // names a real file; the owner is "Class.State" (or "Class.Struct") inside one.
    void CollectNavigationSymbols(TQNCompletionItemList* Items) const;
    void CollectClassTreeItems(TQNClassTreeInfoList* Items) const;
    // Indexed classes whose parent chain, through indexed classes only, reaches the class.
    void CollectDescendantClasses(const QString& AClassName, TQNClassTreeInfoList* Items) const;
    // Built-in, then known, then indexed type names; the first of a name wins.
    void CollectTypeCompletionItems(TQNCompletionItemList* Items) const;

    // Class members (also those inside the class's states and structs).
    void CollectSymbolsForClass(const QString& ClassName, TQNCompletionItemList& Items);
    void CollectSymbolsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items);
    void CollectSymbolsForStruct(const QString& StructName, TQNCompletionItemList& Items);
    void CollectSymbolsForStructOrParents(const QString& StructName, TQNCompletionItemList& Items);
    void CollectEnumTagsForEnum(const QString& EnumName, TQNCompletionItemList& Items);
    // Container pseudo-methods, class, struct or enum members; an unknown type is tried as a
    // class name.
    void CollectSymbolsForTypeOrParents(const QString& TypeName, TQNCompletionItemList& Items);
    // Functions and operators outside states.
    void CollectFunctionsForClass(const QString& ClassName, TQNCompletionItemList& Items);
    void CollectFunctionsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items);
    void CollectStaticFunctionsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items);
    void CollectIteratorFunctionsForClass(const QString& ClassName, TQNCompletionItemList& Items);
    void CollectIteratorFunctionsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items);
    // Functions and operators of the state, its parent states and the same-named states of
    // parent classes.
    void CollectFunctionsForStateChain(const QString& ClassName, const QString& StateName,
                                       TQNCompletionItemList& Items);
    // What super.F() can reach from that class and state.
    void CollectSuperFunctionsForContext(const QString& ClassName, const QString& StateName,
                                         TQNCompletionItemList& Items);
    void CollectStatesForClass(const QString& ClassName, TQNCompletionItemList& Items);
    void CollectStatesForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items);
    // The class and its ancestors, nearest first, as declared where the class is indexed.
    void CollectSuperClassNames(const QString& ClassName, QStringList* Items);
    // The members of the file's class chain, then the parameters and locals, declared at or
    // before the line, of the function the line lies in. Empty for a file not in the index.
    void CollectVisibleSymbols(const QString& AFileName, std::int32_t Line, TQNCompletionItemList& Items);
    // Appends (does not empty) the tags of the expected enum, preferring one declared in the
    // file's class chain, skipping names already in the list. Returns how many were added.
    std::int32_t CollectExpectedEnumTagCompletionItems(const QString& AFileName, std::int32_t Line,
                                                       const QString& ExpectedTypeName, TQNCompletionItemList* Items);
    // What may stand right of an assignment to the type: compatible visible symbols, then the
    // enum's tags, or else the built-in literals, None and a Spawn expression for classes.
    void CollectAssignmentCompatibleSymbols(const QString& AFileName, std::int32_t Line,
                                            const QString& ExpectedTypeName, TQNCompletionItemList* Items);

    // The symbol's own trimmed doc comment, else that of the nearest ancestor's member of the
    // same name and kind; empty when there is none.
    QString GetBestDocCommentForSymbol(const TQNSymbol* Symbol);
    // Functions and operators only (else False and empty): the declaration text, or one put
    // together from the return type, name and parameters.
    bool BuildFunctionSignature(const TQNSymbol* Symbol, QString& SignatureText) const;
    // The signature or declaration text and the best doc comment; False when both are empty
    // or there is no symbol.
    bool BuildSymbolHint(const TQNSymbol* Symbol, QString& HintText, QString& DocComment);

    // Appends an item made from a class-member symbol (other kinds add nothing).
    void AddCompletionItemFromSymbol(TQNCompletionItemList& Items, const TQNSymbol* Symbol);
    // Appends a full copy; a null item adds nothing.
    static void AddCompletionItemCopy(TQNCompletionItemList& Items, const TQNCompletionItem* Item);
    // --- Native functions and their C++ implementations --------------------------------------
    // A function (never an operator) whose declaration has the word native as a token.
    static bool ScriptSymbolIsNative(const TQNSymbol* Symbol);
    // The native C++ index; never null. Emptied by Clear.
    TQNCppProjectIndex* CppProjectIndex() const { return mCppProjectIndex.get(); }
    // For a package's Classes folder: reads the package's Inc and Src C++ folders into the
    // C++ index, once per folder until Clear. Synchronous.
    void IndexNativeCppDirectoriesForClassesDirectory(const QString& ClassesDirectoryName, bool bRecursive);
    // The C++ implementation of a native script function (by native index, then by the exec
    // name), as the navigation view owned by the C++ symbol: valid until the C++ index
    // changes. The first call for a package reads its C++ folders from disk; with
    // bReadSources false only what is already indexed is asked (for a caller that must not
    // block, such as a hover).
    bool FindNativeCppImplementationForSymbol(const TQNSymbol* ScriptSymbol, TQNSymbol*& Symbol,
                                              bool bReadSources = true);
    // The same for the native function whose name covers the position of a declaration.
    bool FindNativeCppImplementationAtDeclaration(const QString& AFileName, std::int32_t Line, std::int32_t Column,
                                                  TQNSymbol*& Symbol, bool bReadSources = true);

    // --- Deus Ex event manager ----------------------------------------------------------------
    // Whether class Actor declares the six event-manager natives with their native indices.
    // Loads Actor from disk when needed; the answer (also "Actor cannot be indexed") is kept
    // until the index or its known folders change.
    bool SupportsDeusExEventManager();
    // The call whose literal lies at the position, which literal and its first and last
    // column. False unless supported and the file is indexed.
    bool FindEventManagerCallAt(const QString& AFileName, std::int32_t ALine, std::int32_t AColumn,
                                const TQNEventManagerCallSite*& CallSite, TQNEventManagerNavigationKind& NavigationKind,
                                std::int32_t& StartColumn, std::int32_t& EndColumn);
    // These empty the list first; they leave it empty unless supported. Call sites and
    // symbols are borrowed from the index.
    void CollectEventManagerCallsByEvent(const QString& EventName, TQNEventManagerCallSiteList* Items);
    void CollectEventManagerRegistrationsForCallback(const QString& CallbackName, bool bScoreCallback,
                                                     TQNEventManagerCallSiteList* Items);
    // The function a callback registration names, through the call's receiver (and, for a
    // call of its own class inside a state, the state chain first). May load classes.
    bool ResolveEventManagerCallback(const TQNEventManagerCallSite* CallSite, bool bScoreCallback,
                                     const TQNSymbol*& Symbol);
    // The distinct callback functions registered for the event (one per declaration place).
    void CollectEventManagerCallbackTargets(const QString& EventName, bool bIncludeScoreCallbacks,
                                            TQNSymbolRefList* Items);
    // Texture, mesh and sound resources of that name in all parsed files (no support needed).
    void CollectResourceSymbolsByName(const QString& ResourceName, TQNSymbolRefList* Items);

private:
    // Empties the list, then, when supported and the name's key is not empty, adds every call
    // site of every parsed file that Match(call, key) accepts.
    template <class TMatch>
    void CollectEventManagerCalls(const QString& Name, TQNEventManagerCallSiteList* Items, TMatch&& Match);
    QString ResolveEventManagerReceiverClass(const TQNEventManagerCallSite* CallSite);
    bool FindEventManagerFunctionInStateChain(const QString& ClassName, const QString& StateName,
                                              const QString& FunctionName, const TQNSymbol*& Symbol);
    // The known class folders and files when Actor could not be indexed: the support test is
    // tried again only when they change.
    std::int64_t KnownClassSourcesStamp() const;

    // The *.uc files of a Classes folder as listed the first time it was needed (an unlistable
    // folder lists as empty), plus the files the program wrote into it since: a lookup that
    // misses a class never lists a folder again. Dropped by Clear.
    struct TFolderListing {
        QStringList Files; // real paths, name order, then files added since
        // By file name, made on the first lookup by name (indexing never needs them).
        bool bNamesMade = false;
        QHash<QString, QString> ByName;      // file name as on disk -> path
        QHash<QString, QString> ByLowerName; // lower-case file name -> first such path
    };
    TFolderListing& FolderListing(const TQNKeyedPath& Directory);
    // RememberClassDirectory, RememberClassFileName and TryGetPackageRootFromFile of names
    // keyed or expanded already.
    void RememberClassDirectory(const TQNKeyedPath& Directory);
    void RememberClassFile(const QString& AFileName, bool bExpanded);
    static bool TryGetPackageRootFromFile(const TQNKeyedPath& File, TQNKeyedPath& Root, TQNKeyedPath& Classes);
    static void MakeListingNames(TFolderListing& Listing);
    // The listed file of that name, matched as FindChildCaseInsensitive does; empty when none.
    QString FindListedFile(const TQNKeyedPath& Directory, const QString& AFileName);
    // Keeps a listed folder up to date with a file the program wrote or removed.
    void NoteFileInFolderListing(const TQNKeyedPath& File, bool bPresent);

    // Marks the file as scanned and records its class file and what the scan found.
    void RememberLightTypeScan(const QString& FileKey, const QString& ExpandedFileName, const TQNLightTypeScan& Scan);
    // The light scan of the files not scanned yet, in list order, up to the one after which
    // the key is a known type. True when it then is.
    bool ScanTypeDefinitionsOfFilesUntilFound(const QStringList& Files, const QString& Key);

    bool EnsureClassIndexedInternal(const QString& ClassName);
    bool EnsureTypeIndexedInternal(const QString& TypeName);
    // Parses a file found on disk unless a parse of it is already in the index.
    bool LoadFileOnDemand(const QString& Path);
    void AddClassMappingsForFile(TPreparedParsedFile& Prepared, const TQNParsedFile* ParsedFile);
    // RememberKnownTypeName with the key, name and expanded file name already worked out.
    void RememberKnownTypeEntry(const QString& Key, const QString& AName, const QString& ExpandedFileName,
                                TQNSymbolKind Kind);
    // Drops the names the file put into the class and type tables, where they still point to it.
    void RemoveClassMappingsForFileKey(const QString& FileKey);
    void RemoveKnownEntriesOfFile(const QString& FileKey, const QString& ExpandedFileName);
    const TQNParsedFile* FindFileByKey(const QString& FileKey) const;
    // The symbols of every parsed file by normalised name, for the two lookups that ask the
    // whole index (FindSymbolByName, FindUniqueEnumTag). Files added are named on the first
    // such lookup after them, so indexing pays nothing; a file leaving takes its names along.
    // Most names have one symbol and no enum tag: they cost no allocation of their own.
    struct TNamedSymbols {
        QVarLengthArray<const TQNSymbol*, 1> Symbols; // all but parameters, locals and resources
        QVarLengthArray<const TQNSymbol*, 1> EnumTags;
    };
    void ForgetNamedSymbolsOfFile(const TQNParsedFile* File);
    const TNamedSymbols* NamedSymbols(const QString& NormalizedName);
    // Appends the enum's tags not yet named in the list; returns how many were added.
    std::int32_t AddEnumTagItems(const TQNSymbol* EnumSymbol, TQNCompletionItemList& Items) const;

    // Owns every parsed file; the tables below borrow from it. Declared first so that it is
    // freed last.
    std::unordered_map<QString, std::unique_ptr<TQNParsedFile>> mFiles;
    QHash<QString, const TQNSymbol*> mClassSymbols;   // lower-case class name; last added wins
    QHash<QString, const TQNParsedFile*> mClassFiles; // the file that declares the class
    QHash<QString, const TQNSymbol*> mTypeSymbols;    // classes, structs and enums; last added wins
    QHash<QString, const TQNParsedFile*> mTypeFiles;
    QHash<QString, QStringList> mFileClassNames;         // file key -> names it put into mClassSymbols
    QHash<QString, QStringList> mFileTypeNames;          // file key -> names it put into mTypeSymbols
    QHash<QString, QString> mKnownClassDirectories;      // path key -> real Classes folder
    std::vector<TQNKeyedPath> mKnownClassDirectoryOrder; // real folders, discovery order, no duplicates (any case)
    QHash<QString, TFolderListing> mFolderListings;      // path key of the folder
    QHash<QString, QString> mKnownClassFiles;            // lower-case class name -> .uc file; first wins
    // These three always hold the same keys (lower-case type name); first found wins.
    QHash<QString, QString> mKnownTypeFiles;
    QHash<QString, QString> mKnownTypeNames; // the name as written
    QHash<QString, TQNSymbolKind> mKnownTypeKinds;
    QSet<QString> mScannedTypeFiles;                       // file keys the light type scan has read
    QHash<QString, TNamedSymbols> mNamedSymbols;           // normalised name; in the order named
    std::unordered_set<const TQNParsedFile*> mFilesToName; // in mFiles, not yet in mNamedSymbols
    QSet<QString> mRememberedPackageRoots;                 // path keys of roots whose INI was read
    QSet<QString> mRememberedFiles;                        // path keys of files whose folders are known
    // Set when a full light scan found no more files to read; cleared when new files or
    // folders become known, so a miss does not list every folder again.
    bool mTypeScanExhausted = false;
    std::int64_t mLightScannedFileCount = 0;
    std::unique_ptr<TQNLightTypeScanAhead> mLightTypeScanAhead; // made with the first known folder
    QString mGameIniFileName = QStringLiteral("DeusEx.ini");
    // Event-manager support, worked out on demand: -1 not decided yet, 0 no, 1 yes, -2 Actor
    // could not be indexed (tried again when the known class sources change). Reset to -1 by
    // every change of the parsed files.
    std::int32_t mEventManagerSupportState = -1;

    // The native C++ index: created with the index, emptied first in Clear, freed with the
    // index (before the script files, which it does not borrow from).
    std::unique_ptr<TQNCppProjectIndex> mCppProjectIndex;
    // KnownClassSourcesStamp when the support state became "Actor missing".
    std::int64_t mEventManagerActorMissingStamp = 0;

    // --- Lookup caches for completion and doc comments -----------------------------------------
    // Each cache remembers the stamp it was built at and is dropped when the stamp moved.
    // mParsedFilesStamp moves with every change of the parsed files (add, replace, remove,
    // clear); mKnownTypesStamp with every change of the known type names.
    struct TClassChainStep {
        QString ClassName;                   // unqualified
        QString ClassKey;                    // its normalised form
        const TQNParsedFile* File = nullptr; // null when the class is not indexed
    };
    using TSymbolsByName = QHash<QString, std::vector<const TQNSymbol*>>;
    // The returned tables are valid until the next change of the parsed files.
    // The file's symbols by normalised name, in declaration order.
    const TSymbolsByName& SymbolsByName(const TQNParsedFile* File);
    // The ancestors of a class (not the class itself), nearest first, as GetParentClassName
    // walks them, worked out step by step as walks ask for them and kept until the parsed
    // files change; a cycle ends the chain.
    struct TAncestorChain; // QNProjectIndexPrivate.h
    TAncestorChain& AncestorChain(const QString& OwnerClassName);
    // Step Index (0 is the parent) of the chain; null past its end, and also where a class is
    // not indexed (the walk asks again later, with loading on). Working a step out may load the
    // class's script while loading is on; it never replaces a parsed file.
    const TClassChainStep* AncestorStep(TAncestorChain& Chain, std::size_t Index);
    std::uint64_t mParsedFilesStamp = 0;
    std::uint64_t mKnownTypesStamp = 0;
    std::uint64_t mSymbolsByNameStamp = 0;
    std::unordered_map<const TQNParsedFile*, TSymbolsByName> mSymbolsByName;
    std::uint64_t mAncestorChainsStamp = 0;
    std::unordered_map<QString, std::unique_ptr<TAncestorChain>> mAncestorChains; // owner class name as given
    // Builtin and known type items with the lower-case names they take (see
    // CollectTypeCompletionItems).
    mutable std::uint64_t mKnownTypeItemsStamp = 0;
    mutable bool bKnownTypeItemsValid = false;
    mutable TQNCompletionItemList mKnownTypeItems;
    mutable QSet<QString> mKnownTypeItemKeys;
};
