#include "QNProjectIndex.h"

#include "QNAnsiText.h"
#include "QNCaseInsensitivePath.h"
#include "QNCompilerBuiltins.h"
#include "QNCppProjectIndex.h"
#include "QNGameIni.h"
#include "QNParser.h"
#include "QNTypeNames.h"

#include <QDir>
#include <QFileInfo>
#include <QVarLengthArray>

#include <new>

namespace {

const QLatin1StringView kScriptExtension(".uc");
const QLatin1StringView kClassesFolderName("classes");

bool HasFolderPart(const QString& Name)
{
    return Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\'));
}

// True when expanding the path gives it back unchanged: absolute, "/"-separated, without
// empty, "." or ".." parts and without a trailing separator. Paths listed from an expanded
// folder are such paths, so the common case skips the file-system engine.
bool IsCleanAbsolutePath(const QString& Path)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(Path);
    return false;
#else
    const qsizetype n = Path.size();
    if (n < 2 || Path.at(0) != QLatin1Char('/') || Path.at(n - 1) == QLatin1Char('/'))
        return false;
    qsizetype partStart = 1;
    for (qsizetype i = 1; i <= n; ++i) {
        if (i < n && Path.at(i) != QLatin1Char('/')) {
            if (Path.at(i) == QLatin1Char('\\'))
                return false;
            continue;
        }
        const qsizetype length = i - partStart;
        if (length == 0 || (length <= 2 && Path.at(partStart) == QLatin1Char('.') &&
                            (length == 1 || Path.at(partStart + 1) == QLatin1Char('.'))))
            return false;
        partStart = i + 1;
    }
    return true;
#endif
}

QString ExpandDirectoryName(const QString& DirectoryName)
{
    if (DirectoryName.isEmpty())
        return {};
    if (IsCleanAbsolutePath(DirectoryName))
        return DirectoryName;
    return QDir::cleanPath(QFileInfo(DirectoryName).absoluteFilePath());
}

// The full, clean path of a name with a folder part. A bare name (an untitled document, an
// internal file such as "<compiler-builtins>") names no file here and stays as it is.
QString ExpandFileName(const QString& AFileName)
{
    if (AFileName.isEmpty() || !HasFolderPart(AFileName))
        return AFileName;
    return ExpandDirectoryName(AFileName);
}

// The folder of an expanded file name.
QString ExpandedFileFolder(const QString& ExpandedFileName)
{
    if (!IsCleanAbsolutePath(ExpandedFileName))
        return QFileInfo(ExpandedFileName).absolutePath();
    const qsizetype separator = ExpandedFileName.lastIndexOf(QLatin1Char('/'));
    return separator == 0 ? QStringLiteral("/") : ExpandedFileName.left(separator);
}

// The real path of an existing file, matched without regard to case when the exact path
// does not exist; empty when there is none.
QString ExistingFilePath(const QString& Path)
{
    if (Path.isEmpty() || !HasFolderPart(Path))
        return {};
    if (QFileInfo(Path).isFile())
        return Path;
    const QString real = ResolvePathCaseInsensitive(QStringLiteral("/"), ExpandFileName(Path));
    return !real.isEmpty() && QFileInfo(real).isFile() ? real : QString();
}

bool IsScriptFileName(const QString& AFileName)
{
    return AFileName.endsWith(kScriptExtension, Qt::CaseInsensitive);
}

QString ScriptClassName(const QString& AFileName)
{
    return QFileInfo(AFileName).completeBaseName();
}

inline void PrefetchForRead(const void* Address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(Address);
#else
    Q_UNUSED(Address);
#endif
}

// A name that QNExtractClassNameFromQualifiedName gives back unchanged: no dot, no blank at
// either end.
bool IsUnqualifiedTypeName(const QString& Name)
{
    return !Name.isEmpty() && !Name.front().isSpace() && !Name.back().isSpace() && !Name.contains(QLatin1Char('.'));
}

// Class and type names reach the on-demand loading from editor text (class'...', casts) and
// become part of a file name there: only an ASCII identifier may, never a path.
bool IsPlainScriptName(const QString& Name)
{
    if (Name.isEmpty())
        return false;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name.at(i).unicode();
        const bool bLetter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        if (!bLetter && (i == 0 || c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

// The lower-case key of a name that on-demand loading may join into a file path: a plain
// identifier that is not a built-in container. False for any other name.
bool TryGetLoadableNameKey(const QString& Name, QString& Key)
{
    if (QNIsCompilerBuiltinContainerTypeName(Name) || !IsPlainScriptName(Name))
        return false;
    Key = TQNLexer::NormalizeIdentifier(Name);
    return !Key.isEmpty();
}

// The lower-case names a chain walk has met; chains are short, so a linear scan beats hashing.
class TVisitedNames {
public:
    // False when the key was met before.
    bool Enter(const QString& Key)
    {
        for (const QString& seen : mNames)
            if (seen == Key)
                return false;
        mNames.append(Key);
        return true;
    }

private:
    QVarLengthArray<QString, 16> mNames;
};

// Calls Step for the class and then each ancestor, nearest first, until Step answers True
// (the walk's answer) or the chain ends or repeats (False).
template <class TStep>
bool WalkClassChain(TQNProjectIndex& Index, const QString& ClassName, TStep&& Step)
{
    TVisitedNames visited;
    QString current = QNExtractClassNameFromQualifiedName(ClassName);
    while (!current.isEmpty() && visited.Enter(TQNLexer::NormalizeIdentifier(current))) {
        if (Step(current))
            return true;
        current = Index.GetParentClassName(current);
    }
    return false;
}

// The first symbol of the file with that normalised name for which Accept holds.
template <class TAccept>
const TQNSymbol* FindFirstSymbol(const TQNParsedFile* File, const QString& NormalizedName, TAccept&& Accept)
{
    if (!File)
        return nullptr;
    for (const auto& symbol : File->Symbols)
        if (symbol->NormalizedName == NormalizedName && Accept(symbol.get()))
            return symbol.get();
    return nullptr;
}

// The first symbol of that name, in the class and then its ancestors, that Accept takes and
// that the class being searched owns.
template <class TAccept>
bool FindMemberAlongClassChain(TQNProjectIndex& Index, const QString& ClassName, const QString& MemberName,
                               TAccept&& Accept, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(MemberName);
    return WalkClassChain(Index, ClassName, [&](const QString& Current) {
        const TQNParsedFile* file = nullptr;
        if (!Index.FindParsedFileByClass(Current, file))
            return false;
        Symbol = FindFirstSymbol(file, wanted, [&](const TQNSymbol* Candidate) {
            return Accept(Candidate) && TQNProjectIndex::SymbolMatchesOwnerClass(Candidate, Current);
        });
        return Symbol != nullptr;
    });
}

// Calls Step(owner class, normalised state name, owner's parsed file or null) along the state
// chain from (ClassName, StateName): the state, its parent states, and the same-named states
// of parent classes, each owner class and state once, until Step answers True (the walk's
// answer) or the chain ends or repeats (False).
template <class TStep>
bool WalkStateChain(TQNProjectIndex& Index, const QString& ClassName, const QString& StateName, TStep&& Step)
{
    TVisitedNames visited;
    QString currentClass = ClassName;
    QString currentState = StateName;
    while (!currentState.isEmpty()) {
        const TQNSymbol* state = nullptr;
        if (!Index.FindStateInClassOrParents(currentClass, currentState, state))
            break;
        // Copies: the steps may load files.
        const QString ownerClass = state->OwnerClassName;
        const QString stateKey = state->NormalizedName;
        const QString parentState = state->TypeName;
        if (!visited.Enter(TQNLexer::NormalizeIdentifier(ownerClass) + QLatin1Char('.') + stateKey))
            break;
        const TQNParsedFile* file = nullptr;
        if (!Index.FindParsedFileByClass(ownerClass, file))
            file = nullptr;
        if (Step(ownerClass, stateKey, file))
            return true;
        if (!parentState.isEmpty()) {
            currentClass = ownerClass;
            currentState = parentState;
        } else {
            currentClass = Index.GetParentClassName(ownerClass);
            if (currentClass.isEmpty())
                break;
        }
    }
    return false;
}

// Whether the symbol is declared in that state of that class.
bool SymbolIsInState(const TQNSymbol* Symbol, const QString& OwnerClass, const QString& StateKey)
{
    return TQNLexer::NormalizeIdentifier(Symbol->OwnerStateName) == StateKey &&
           TQNProjectIndex::SymbolMatchesOwnerClass(Symbol, OwnerClass);
}

// The first symbol of that name that Accept takes along the state chain; only symbols
// declared in the state met count.
template <class TAccept>
bool FindMemberAlongStateChain(TQNProjectIndex& Index, const QString& ClassName, const QString& StateName,
                               const QString& MemberName, TAccept&& Accept, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(MemberName);
    return WalkStateChain(Index, ClassName, StateName,
                          [&](const QString& OwnerClass, const QString& StateKey, const TQNParsedFile* File) {
                              Symbol = FindFirstSymbol(File, wanted, [&](const TQNSymbol* Candidate) {
                                  return Accept(Candidate) && SymbolIsInState(Candidate, OwnerClass, StateKey);
                              });
                              return Symbol != nullptr;
                          });
}

// The entry of a name in a class or type table; on a miss with loading on, Ensure may load
// the name's script and the table is asked once more.
template <class T, class TEnsure>
bool FindLoadingOnMiss(const QHash<QString, const T*>& Table, const QString& Name, bool bAutoLoad, TEnsure&& Ensure,
                       const T*& Result)
{
    const QString key = TQNLexer::NormalizeIdentifier(Name);
    Result = Table.value(key);
    if (!Result && !key.isEmpty() && bAutoLoad && Ensure(Name))
        Result = Table.value(key);
    return Result != nullptr;
}

// The unqualified cleaned name a type lookup uses; empty for a container type, which no
// table holds.
QString TypeLookupName(const QString& TypeName)
{
    const QString name = QNExtractClassNameFromQualifiedName(QNCleanTypeNameForCompatibility(TypeName));
    return QNIsCompilerBuiltinContainerTypeName(name) ? QString() : name;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TQNProjectIndex::TQNProjectIndex()
    : mCppProjectIndex(std::make_unique<TQNCppProjectIndex>())
{
    AddCompilerBuiltinSymbols();
}

TQNProjectIndex::~TQNProjectIndex() = default;

void TQNProjectIndex::Clear()
{
    mEventManagerSupportState = -1;
    ++mParsedFilesStamp;
    ++mKnownTypesStamp;
    mCppProjectIndex->Clear();
    mClassSymbols.clear();
    mClassFiles.clear();
    mTypeSymbols.clear();
    mTypeFiles.clear();
    mFileClassNames.clear();
    mFileTypeNames.clear();
    mKnownClassDirectories.clear();
    mKnownClassDirectoryOrder.clear();
    mFolderListings.clear();
    mKnownClassFiles.clear();
    mKnownTypeFiles.clear();
    mKnownTypeNames.clear();
    mKnownTypeKinds.clear();
    mScannedTypeFiles.clear();
    mNamedSymbols.clear();
    mFilesToName.clear();
    mRememberedPackageRoots.clear();
    mTypeScanExhausted = false;
    mFiles.clear();
    AddCompilerBuiltinSymbols();
}

// ---------------------------------------------------------------------------------------
// Keys

QString TQNProjectIndex::NormalizePathKey(const QString& Path)
{
    return TQNLexer::NormalizeIdentifier(ExpandDirectoryName(Path));
}

QString TQNProjectIndex::NormalizeFileKey(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return {};
    if (!HasFolderPart(AFileName))
        return TQNLexer::NormalizeIdentifier(AFileName);
    return NormalizePathKey(AFileName);
}

QString TQNProjectIndex::ExtractClassNameFromQualifiedName(const QString& Name)
{
    return QNExtractClassNameFromQualifiedName(Name);
}

// ---------------------------------------------------------------------------------------
// Discovery

bool TQNProjectIndex::TryGetPackageRootFromFile(const QString& AFileName, QString& RootDirectoryName,
                                                QString& ClassesDirectoryName)
{
    RootDirectoryName.clear();
    ClassesDirectoryName.clear();
    if (AFileName.isEmpty())
        return false;
    const QFileInfo file(ExpandDirectoryName(AFileName));
    ClassesDirectoryName = file.absolutePath();
    const QFileInfo classes(ClassesDirectoryName);
    if (classes.fileName().compare(kClassesFolderName, Qt::CaseInsensitive) != 0)
        return false;
    const QString package = classes.absolutePath();
    if (package.isEmpty() || package == ClassesDirectoryName)
        return false;
    const QString root = QFileInfo(package).absolutePath();
    if (root.isEmpty() || root == package)
        return false;
    RootDirectoryName = QDir::cleanPath(root);
    return QFileInfo(RootDirectoryName).isDir();
}

void TQNProjectIndex::RememberRelatedPackageDirectoriesForFile(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return;
    RememberClassFileName(AFileName);
    QString root;
    QString classesDirectory;
    if (TryGetPackageRootFromFile(AFileName, root, classesDirectory))
        RememberEditPackageDirectories(root);
    else
        classesDirectory = QFileInfo(ExpandDirectoryName(AFileName)).absolutePath();
    RememberClassDirectory(classesDirectory);
}

void TQNProjectIndex::RememberEditPackageDirectoriesForRoot(const QString& RootDirectoryName)
{
    RememberEditPackageDirectories(RootDirectoryName);
}

void TQNProjectIndex::RememberEditPackageDirectories(const QString& RootDirectoryName)
{
    if (RootDirectoryName.isEmpty())
        return;
    const QString rootKey = NormalizePathKey(RootDirectoryName);
    if (mRememberedPackageRoots.contains(rootKey))
        return;
    // Recorded first, so a root without an INI is not tried again.
    mRememberedPackageRoots.insert(rootKey);

    const QString iniFileName = FindProjectIniFile(RootDirectoryName);
    if (iniFileName.isEmpty())
        return;
    QStringList packages;
    ReadEditPackagesFromIni(iniFileName, &packages);
    const QString root = ExpandDirectoryName(RootDirectoryName);
    for (const QString& package : packages) {
        const QString classesDirectory = ResolvePathCaseInsensitive(root, package + QStringLiteral("/Classes"));
        if (!classesDirectory.isEmpty() && QFileInfo(classesDirectory).isDir())
            RememberClassDirectory(classesDirectory);
    }
}

QString TQNProjectIndex::FindProjectIniFile(const QString& RootDirectoryName) const
{
    QString systemDirectory;
    return FindGameIniFile(RootDirectoryName, mGameIniFileName, systemDirectory);
}

bool TQNProjectIndex::ReadEditPackagesFromIni(const QString& IniFileName, QStringList* Packages)
{
    return ReadUccEditPackagesFromIni(IniFileName, Packages);
}

void TQNProjectIndex::RememberClassDirectory(const QString& DirectoryName)
{
    if (DirectoryName.isEmpty())
        return;
    const QString expanded = ExpandDirectoryName(DirectoryName);
    const QString key = TQNLexer::NormalizeIdentifier(expanded);
    // Every added file names its folder: a known folder, or one not named Classes, costs no
    // disk access.
    if (mKnownClassDirectories.contains(key) ||
        QFileInfo(expanded).fileName().compare(kClassesFolderName, Qt::CaseInsensitive) != 0)
        return;
    QString directory = expanded;
    if (!QFileInfo(directory).isDir())
        directory = ResolvePathCaseInsensitive(QStringLiteral("/"), expanded);
    if (directory.isEmpty() || !QFileInfo(directory).isDir())
        return;

    mKnownClassDirectories.insert(key, directory);
    mKnownClassDirectoryOrder.append(directory);
    mTypeScanExhausted = false;
    // A copy: remembering a file never changes a listing, but the table may grow meanwhile.
    const QStringList files = FolderListing(directory).Files;
    for (const QString& file : files)
        RememberClassFileName(file);
}

TQNProjectIndex::TFolderListing& TQNProjectIndex::FolderListing(const QString& DirectoryName)
{
    const QString key = TQNLexer::NormalizeIdentifier(ExpandDirectoryName(DirectoryName));
    const auto found = mFolderListings.find(key);
    if (found != mFolderListings.end())
        return *found;
    TFolderListing listing;
    listing.Files = ListFilesWithSuffix(DirectoryName, kScriptExtension);
    return *mFolderListings.insert(key, std::move(listing));
}

void TQNProjectIndex::MakeListingNames(TFolderListing& Listing)
{
    if (Listing.bNamesMade)
        return;
    Listing.bNamesMade = true;
    for (const QString& file : std::as_const(Listing.Files)) {
        const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        Listing.ByName.insert(name, file);
        const QString lower = TQNLexer::NormalizeIdentifier(name);
        if (!Listing.ByLowerName.contains(lower))
            Listing.ByLowerName.insert(lower, file);
    }
}

QString TQNProjectIndex::FindListedFile(const QString& DirectoryName, const QString& AFileName)
{
    TFolderListing& listing = FolderListing(DirectoryName);
    MakeListingNames(listing);
    const QString exact = listing.ByName.value(AFileName);
    return !exact.isEmpty() ? exact : listing.ByLowerName.value(TQNLexer::NormalizeIdentifier(AFileName));
}

void TQNProjectIndex::NoteFileInFolderListing(const QString& ExpandedFileName, bool bPresent)
{
    if (!IsScriptFileName(ExpandedFileName))
        return;
    const auto found = mFolderListings.find(TQNLexer::NormalizeIdentifier(ExpandedFileFolder(ExpandedFileName)));
    if (found == mFolderListings.end())
        return; // listed when first needed, with the file or without it
    TFolderListing& listing = *found;
    MakeListingNames(listing);
    const QString name = ExpandedFileName.mid(ExpandedFileName.lastIndexOf(QLatin1Char('/')) + 1);
    const QString lower = TQNLexer::NormalizeIdentifier(name);
    const QString listed = listing.ByName.value(name);
    if (bPresent) {
        // Only a name the listing lacks costs a look at the disk.
        if (!listed.isEmpty() || !QFileInfo(ExpandedFileName).isFile())
            return;
        listing.Files.append(ExpandedFileName);
        listing.ByName.insert(name, ExpandedFileName);
        if (!listing.ByLowerName.contains(lower))
            listing.ByLowerName.insert(lower, ExpandedFileName);
        mTypeScanExhausted = false;
        return;
    }
    if (listed.isEmpty() || QFileInfo(listed).exists())
        return;
    listing.Files.removeAll(listed);
    listing.ByName.remove(name);
    if (listing.ByLowerName.value(lower) == listed) {
        listing.ByLowerName.remove(lower);
        for (const QString& file : std::as_const(listing.Files)) {
            if (TQNLexer::NormalizeIdentifier(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1)) == lower) {
                listing.ByLowerName.insert(lower, file);
                break;
            }
        }
    }
}

void TQNProjectIndex::RememberClassFileName(const QString& AFileName)
{
    if (!IsScriptFileName(AFileName))
        return;
    const QString className = ScriptClassName(AFileName);
    const QString key = TQNLexer::NormalizeIdentifier(className);
    if (key.isEmpty())
        return;
    const QString expanded = ExpandFileName(AFileName);
    if (!mKnownClassFiles.contains(key)) {
        mKnownClassFiles.insert(key, expanded);
        mTypeScanExhausted = false;
    }
    if (IsUnqualifiedTypeName(className))
        RememberKnownTypeEntry(key, className, expanded, uskClass);
    else
        RememberKnownTypeName(className, expanded, uskClass);
}

void TQNProjectIndex::RememberKnownTypeName(const QString& TypeName, const QString& AFileName, TQNSymbolKind Kind)
{
    const QString name = QNExtractClassNameFromQualifiedName(TypeName);
    if (!AFileName.isEmpty())
        RememberKnownTypeEntry(TQNLexer::NormalizeIdentifier(name), name, ExpandFileName(AFileName), Kind);
}

void TQNProjectIndex::RememberKnownTypeEntry(const QString& Key, const QString& AName,
                                             const QString& ExpandedFileName, TQNSymbolKind Kind)
{
    if (Key.isEmpty() || mKnownTypeFiles.contains(Key))
        return;
    ++mKnownTypesStamp;
    mKnownTypeFiles.insert(Key, ExpandedFileName);
    mKnownTypeNames.insert(Key, AName);
    mKnownTypeKinds.insert(Key, Kind);
}

void TQNProjectIndex::CollectKnownClassDirectories(QStringList* Items) const
{
    if (Items)
        *Items = mKnownClassDirectoryOrder;
}

bool TQNProjectIndex::IsLightStructModifierToken(const TQNToken& Token)
{
    if (Token.Kind != utkIdentifier)
        return false;
    static const char* const kWords[] = {"native", "export", "noexport", "transient", "intrinsic", "nativereplication"};
    for (const char* word : kWords)
        if (Token.LowerText == QLatin1String(word))
            return true;
    return false;
}

void TQNProjectIndex::RememberTypeDefinitionsFromFile(const QString& AFileName)
{
    if (!IsScriptFileName(AFileName))
        return;
    const QString expanded = ExpandFileName(AFileName);
    const QString key = NormalizeFileKey(expanded);
    if (key.isEmpty() || mScannedTypeFiles.contains(key))
        return;
    // Recorded before reading, so a file that cannot be read is not tried again.
    mScannedTypeFiles.insert(key);
    RememberClassFileName(expanded);

    const QString path = ExistingFilePath(expanded);
    QString text;
    if (path.isEmpty() || !TryReadAnsiTextFile(path, text))
        return;

    // No grammar here: any identifier after the word class counts as a class name.
    TQNLexer lexer(text);
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken()) {
        if (token.Kind != utkIdentifier)
            continue;
        if (token.LowerText == QLatin1String("class") || token.LowerText == QLatin1String("enum")) {
            const TQNToken next = lexer.PeekToken();
            if (next.Kind == utkIdentifier)
                RememberKnownTypeName(next.Text, path,
                                      token.LowerText == QLatin1String("class") ? uskClass : uskEnum);
        } else if (token.LowerText == QLatin1String("struct")) {
            TQNToken next = lexer.NextToken();
            while (IsLightStructModifierToken(next))
                next = lexer.NextToken();
            if (next.Kind == utkIdentifier)
                RememberKnownTypeName(next.Text, path, uskStruct);
            lexer.UngetToken(next);
        }
    }
}

bool TQNProjectIndex::ScanKnownTypeDefinitionsUntilFound(const QString& TypeName)
{
    const QString key = TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(TypeName));
    if (key.isEmpty())
        return false;
    if (mKnownTypeFiles.contains(key))
        return true;
    if (mTypeScanExhausted)
        return false;

    // Copies: scanning a file may add known folders and files.
    const QStringList directories = mKnownClassDirectoryOrder;
    for (const QString& directory : directories) {
        const QStringList files = FolderListing(directory).Files;
        for (const QString& file : files) {
            RememberTypeDefinitionsFromFile(file);
            if (mKnownTypeFiles.contains(key))
                return true;
        }
    }
    const QStringList files = mKnownClassFiles.values();
    for (const QString& file : files) {
        RememberTypeDefinitionsFromFile(file);
        if (mKnownTypeFiles.contains(key))
            return true;
    }
    mTypeScanExhausted = true;
    return false;
}

QString TQNProjectIndex::KnownClassFileName(const QString& ClassName) const
{
    return mKnownClassFiles.value(TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(ClassName)));
}

QString TQNProjectIndex::KnownTypeFileName(const QString& TypeName) const
{
    return mKnownTypeFiles.value(TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(TypeName)));
}

bool TQNProjectIndex::FindKnownType(const QString& TypeName, QString& AName, TQNSymbolKind& Kind) const
{
    const QString key = TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(TypeName));
    AName.clear();
    Kind = uskUnknown;
    if (!mKnownTypeFiles.contains(key))
        return false;
    AName = mKnownTypeNames.value(key);
    Kind = mKnownTypeKinds.value(key, uskUnknown);
    return true;
}

// ---------------------------------------------------------------------------------------
// Parsed files

void TQNProjectIndex::AddParsedFile(std::unique_ptr<TQNParsedFile> ParsedFile)
{
    if (!ParsedFile)
        return;
    mEventManagerSupportState = -1;
    ++mParsedFilesStamp;
    // The name is expanded once here; the key and the folder come from the expanded name.
    const QString sourceFileName = ParsedFile->SourceFileName;
    const bool bHasFolder = HasFolderPart(sourceFileName);
    const QString expanded = ExpandFileName(sourceFileName);
    const QString key = TQNLexer::NormalizeIdentifier(expanded);
    if (key.isEmpty())
        return;
    const auto [slot, bNew] = mFiles.try_emplace(key);
    if (!bNew)
        RemoveClassMappingsForFileKey(key);
    slot->second = std::move(ParsedFile); // frees the previous parse, whose names are unmapped above
    mFilesToName.insert(slot->second.get());
    AddClassMappingsForFile(key, expanded, slot->second.get());
    if (bHasFolder)
        RememberClassDirectory(ExpandedFileFolder(expanded));
}

void TQNProjectIndex::AddOrUpdateFile(const QString& AFileName, const QString& SourceText)
{
    TQNParser parser;
    AddParsedFile(parser.ParseText(AFileName, SourceText));
    // Texts the program pushes are those of the files it opens and saves; the background
    // indexer hands its parses straight to AddParsedFile, from files listed before.
    if (HasFolderPart(AFileName))
        NoteFileInFolderListing(ExpandFileName(AFileName), true);
}

bool TQNProjectIndex::HoldsParseOfText(const QString& AFileName, const QString& SourceText) const
{
    const TQNParsedFile* file = GetParsedFile(AFileName);
    return file && file->SourceFileName == AFileName && file->SourceTextLength == SourceText.size()
           && file->SourceTextHash == qHash(SourceText);
}

bool TQNProjectIndex::AddOrUpdateFileFromDisk(const QString& AFileName, QString* Error)
{
    if (Error)
        Error->clear();
    if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile())
        return false;
    QString text;
    if (!TryReadAnsiTextFile(AFileName, text, Error))
        return false;
    AddOrUpdateFile(AFileName, text);
    return true;
}

void TQNProjectIndex::AddClassMappingsForFile(const QString& FileKey, const QString& ExpandedFileName,
                                              const TQNParsedFile* ParsedFile)
{
    QStringList classNames;
    QStringList typeNames;
    // A parse fresh from a worker is not in this core's cache: asking for every symbol's kind
    // at once lets the misses overlap instead of paying them one after another.
    for (const auto& symbol : ParsedFile->Symbols)
        PrefetchForRead(symbol.get());
    for (const auto& symbol : ParsedFile->Symbols) {
        if (symbol->Kind != uskClass && symbol->Kind != uskStruct && symbol->Kind != uskEnum)
            continue;
        const QString& name = symbol->NormalizedName;
        if (name.isEmpty())
            continue;
        mTypeSymbols.insert(name, symbol.get());
        mTypeFiles.insert(name, ParsedFile);
        typeNames.append(name);
        // The parser's normalised name is the key when the name needs no qualifier stripped.
        if (IsUnqualifiedTypeName(symbol->Name))
            RememberKnownTypeEntry(name, symbol->Name, ExpandedFileName, symbol->Kind);
        else
            RememberKnownTypeName(symbol->Name, ExpandedFileName, symbol->Kind);
        if (symbol->Kind == uskClass) {
            mClassSymbols.insert(name, symbol.get());
            mClassFiles.insert(name, ParsedFile);
            classNames.append(name);
        }
    }
    if (!classNames.isEmpty())
        mFileClassNames.insert(FileKey, classNames);
    if (!typeNames.isEmpty())
        mFileTypeNames.insert(FileKey, typeNames);
}

void TQNProjectIndex::RemoveClassMappingsForFileKey(const QString& FileKey)
{
    // Another file may have declared the same name since; its entry stays.
    const TQNParsedFile* file = FindFileByKey(FileKey);
    ForgetNamedSymbolsOfFile(file);
    for (const QString& name : mFileClassNames.take(FileKey)) {
        if (mClassFiles.value(name) != file)
            continue;
        mClassSymbols.remove(name);
        mClassFiles.remove(name);
    }
    for (const QString& name : mFileTypeNames.take(FileKey)) {
        if (mTypeFiles.value(name) != file)
            continue;
        mTypeSymbols.remove(name);
        mTypeFiles.remove(name);
    }
}

void TQNProjectIndex::RemoveKnownEntriesOfFile(const QString& FileKey, const QString& ExpandedFileName)
{
    const auto namesThisFile = [&](const QString& KnownFileName) {
        return KnownFileName.compare(ExpandedFileName, Qt::CaseInsensitive) == 0;
    };
    for (const QString& name : mFileClassNames.value(FileKey))
        if (namesThisFile(mKnownClassFiles.value(name)))
            mKnownClassFiles.remove(name);
    for (const QString& name : mFileTypeNames.value(FileKey)) {
        if (!namesThisFile(mKnownTypeFiles.value(name)))
            continue;
        ++mKnownTypesStamp;
        mKnownTypeFiles.remove(name);
        mKnownTypeNames.remove(name);
        mKnownTypeKinds.remove(name);
    }
}

void TQNProjectIndex::RemoveFile(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return;
    mEventManagerSupportState = -1;
    ++mParsedFilesStamp;
    const QString expanded = ExpandFileName(AFileName);
    const QString key = NormalizeFileKey(expanded);
    if (key.isEmpty())
        return;
    RemoveKnownEntriesOfFile(key, expanded);
    RemoveClassMappingsForFileKey(key);
    mScannedTypeFiles.remove(key);
    mTypeScanExhausted = false;
    mFiles.erase(key);
    if (HasFolderPart(expanded))
        NoteFileInFolderListing(expanded, false);
}

const TQNParsedFile* TQNProjectIndex::FindFileByKey(const QString& FileKey) const
{
    const auto it = mFiles.find(FileKey);
    return it == mFiles.end() ? nullptr : it->second.get();
}

bool TQNProjectIndex::LoadFileOnDemand(const QString& Path)
{
    if (FindFileByKey(NormalizeFileKey(Path)))
        return true; // already indexed: never replaced behind the back of its borrowers
    try {
        return AddOrUpdateFileFromDisk(Path);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TQNProjectIndex::EnsureClassIndexed(const QString& ClassName)
{
    return EnsureClassIndexedInternal(ClassName);
}

bool TQNProjectIndex::EnsureClassIndexedInternal(const QString& ClassName)
{
    const QString name = QNExtractClassNameFromQualifiedName(ClassName);
    QString key;
    if (!TryGetLoadableNameKey(name, key))
        return false;
    if (mClassSymbols.contains(key))
        return true;

    const QString knownPath = ExistingFilePath(mKnownClassFiles.value(key));
    if (!knownPath.isEmpty())
        return LoadFileOnDemand(knownPath) && mClassSymbols.contains(key);

    const QString fileName = name + kScriptExtension;
    for (const QString& directory : std::as_const(mKnownClassDirectoryOrder)) {
        const QString candidate = FindListedFile(directory, fileName);
        if (!candidate.isEmpty())
            return LoadFileOnDemand(candidate) && mClassSymbols.contains(key);
    }
    return false;
}

bool TQNProjectIndex::EnsureTypeIndexed(const QString& TypeName)
{
    return EnsureTypeIndexedInternal(TypeName);
}

bool TQNProjectIndex::EnsureTypeIndexedInternal(const QString& TypeName)
{
    const QString name = QNExtractClassNameFromQualifiedName(QNCleanTypeNameForCompatibility(TypeName));
    QString key;
    if (!TryGetLoadableNameKey(name, key))
        return false;
    if (mTypeSymbols.contains(key))
        return true;
    if (!mKnownTypeFiles.contains(key))
        ScanKnownTypeDefinitionsUntilFound(name);

    const QString knownPath = ExistingFilePath(mKnownTypeFiles.value(key));
    if (!knownPath.isEmpty())
        return LoadFileOnDemand(knownPath) && mTypeSymbols.contains(key);
    return EnsureClassIndexedInternal(name);
}

const TQNParsedFile* TQNProjectIndex::GetParsedFile(const QString& AFileName) const
{
    return FindFileByKey(NormalizeFileKey(AFileName));
}

bool TQNProjectIndex::FindParsedFileByFileName(const QString& AFileName, const TQNParsedFile*& ParsedFile) const
{
    ParsedFile = GetParsedFile(AFileName);
    return ParsedFile != nullptr;
}

bool TQNProjectIndex::FindSymbolAtDeclaration(const QString& AFileName, std::int32_t Line, std::int32_t Column,
                                              const TQNSymbol*& Symbol) const
{
    Symbol = nullptr;
    const TQNParsedFile* file = GetParsedFile(AFileName);
    if (!file)
        return false;
    for (const auto& symbol : file->Symbols) {
        if (symbol->Line == Line && symbol->Column <= Column && Column <= symbol->Column + symbol->Name.size()) {
            Symbol = symbol.get();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Type names and compatibility

QString TQNProjectIndex::CleanTypeNameForCompatibility(const QString& TypeText)
{
    return QNCleanTypeNameForCompatibility(TypeText);
}

bool TQNProjectIndex::IsIntrinsicTypeName(const QString& TypeName)
{
    return QNIsIntrinsicTypeName(TypeName);
}

bool TQNProjectIndex::IsClassSameOrChildOf(const QString& CandidateName, const QString& ExpectedName)
{
    const QString candidate = QNExtractClassNameFromQualifiedName(CandidateName);
    const QString expected = TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(ExpectedName));
    if (candidate.isEmpty() || expected.isEmpty())
        return false;
    return WalkClassChain(*this, candidate, [&](const QString& Current) {
        return TQNLexer::NormalizeIdentifier(Current) == expected;
    });
}

bool TQNProjectIndex::IsStructSameOrChildOf(const QString& CandidateName, const QString& ExpectedName)
{
    QString current = QNExtractClassNameFromQualifiedName(CandidateName);
    const QString expected = TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(ExpectedName));
    if (current.isEmpty() || expected.isEmpty())
        return false;
    TVisitedNames visited;
    while (!current.isEmpty()) {
        const QString key = TQNLexer::NormalizeIdentifier(current);
        if (!visited.Enter(key))
            return false;
        if (key == expected)
            return true;
        const TQNSymbol* type = nullptr;
        if (!FindType(current, type) || type->Kind != uskStruct)
            return false;
        current = QNCleanTypeNameForCompatibility(type->TypeName);
    }
    return false;
}

bool TQNProjectIndex::TypeIsCompatible(const QString& ExpectedTypeName, const QString& CandidateTypeName)
{
    const QString expected = QNCleanTypeNameForCompatibility(ExpectedTypeName);
    const QString candidate = QNCleanTypeNameForCompatibility(CandidateTypeName);
    if (expected.isEmpty() || candidate.isEmpty())
        return false;
    if (expected.compare(candidate, Qt::CaseInsensitive) == 0)
        return true;
    if (QNIsIntrinsicTypeName(expected) || QNIsIntrinsicTypeName(candidate))
        return false;
    return IsClassSameOrChildOf(candidate, expected) || IsStructSameOrChildOf(candidate, expected);
}

bool TQNProjectIndex::CompletionItemIsCompatibleWithType(const TQNCompletionItem* Item, const QString& ExpectedTypeName)
{
    if (!Item)
        return false;
    switch (Item->Kind) {
    case uskExpression:
        return TypeIsCompatible(ExpectedTypeName, Item->TypeName);
    case uskFunction:
    case uskOperator:
    case uskVariable:
    case uskParameter:
    case uskLocalVariable:
    case uskConst:
        if (TypeIsCompatible(ExpectedTypeName, Item->TypeName))
            return true;
        // Spawn returns whatever class it is given.
        return TQNLexer::NormalizeIdentifier(Item->Name) == QLatin1String("spawn") &&
               !QNIsIntrinsicTypeName(QNCleanTypeNameForCompatibility(ExpectedTypeName));
    default:
        return false;
    }
}

void TQNProjectIndex::AddExpressionCompletionItem(TQNCompletionItemList* Items, const QString& Name,
                                                  const QString& TypeName)
{
    QNAddExpressionCompletionItem(Items, Name, TypeName);
}

// ---------------------------------------------------------------------------------------
// Compiler built-ins

void TQNProjectIndex::AddCompilerBuiltinSymbols()
{
    if (FindFileByKey(NormalizeFileKey(kQNCompilerBuiltinsFileName)))
        return;
    AddParsedFile(QNCreateCompilerBuiltinParsedFile());
}

TQNToken TQNProjectIndex::MakeCompilerBuiltinToken(std::int32_t Line, std::int32_t Column)
{
    return QNMakeCompilerBuiltinToken(Line, Column);
}

void TQNProjectIndex::AddCompilerBuiltinTypeCompletionItem(TQNCompletionItemList* Items, QSet<QString>* SeenNames,
                                                           const QString& AName)
{
    QNAddCompilerBuiltinTypeCompletionItem(Items, SeenNames, AName);
}

void TQNProjectIndex::AddCompilerBuiltinTypeCompletionItems(TQNCompletionItemList* Items, QSet<QString>* SeenNames)
{
    QNAddCompilerBuiltinTypeCompletionItems(Items, SeenNames);
}

void TQNProjectIndex::AddCompilerBuiltinAssignmentCompletionItems(const QString& ExpectedTypeName,
                                                                  TQNCompletionItemList* Items)
{
    QNAddCompilerBuiltinAssignmentCompletionItems(ExpectedTypeName, Items);
}

QString TQNProjectIndex::GetCompilerBuiltinContainerName(const QString& TypeName)
{
    return QNGetCompilerBuiltinContainerName(TypeName);
}

bool TQNProjectIndex::IsCompilerBuiltinContainerTypeName(const QString& TypeName)
{
    return QNIsCompilerBuiltinContainerTypeName(TypeName);
}

bool TQNProjectIndex::TryGetCompilerBuiltinGenericArgumentType(const QString& TypeName, int ArgumentIndex,
                                                               QString& ArgumentTypeName)
{
    return QNTryGetCompilerBuiltinGenericArgumentType(TypeName, ArgumentIndex, ArgumentTypeName);
}

bool TQNProjectIndex::FindCompilerBuiltinContainerMemberSignature(const QString& TypeName, const QString& MemberName,
                                                                  QString& SignatureText, QString& ReturnTypeName)
{
    return QNFindCompilerBuiltinContainerMemberSignature(TypeName, MemberName, SignatureText, ReturnTypeName);
}

QString TQNProjectIndex::GetCompilerBuiltinContainerMemberDocComment(const QString& TypeName,
                                                                     const QString& MemberName)
{
    return QNGetCompilerBuiltinContainerMemberDocComment(TypeName, MemberName);
}

void TQNProjectIndex::AddCompilerBuiltinMemberCompletionItem(TQNCompletionItemList* Items, const QString& MemberName,
                                                             const QString& InsertText, const QString& OwnerTypeText)
{
    QNAddCompilerBuiltinMemberCompletionItem(Items, MemberName, InsertText, OwnerTypeText);
}

bool TQNProjectIndex::AddCompilerBuiltinContainerMemberCompletionItems(const QString& TypeName,
                                                                       TQNCompletionItemList* Items)
{
    return QNAddCompilerBuiltinContainerMemberCompletionItems(TypeName, Items);
}

// ---------------------------------------------------------------------------------------
// Symbol predicates

bool TQNProjectIndex::SymbolIsClassMember(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return false;
    switch (Symbol->Kind) {
    case uskStruct: case uskEnum: case uskEnumTag: case uskState: case uskFunction: case uskOperator:
    case uskVariable: case uskConst:
        return true;
    default:
        return false;
    }
}

bool TQNProjectIndex::SymbolIsStructMember(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return false;
    switch (Symbol->Kind) {
    case uskStruct: case uskEnum: case uskEnumTag: case uskVariable: case uskConst:
        return true;
    default:
        return false;
    }
}

bool TQNProjectIndex::SymbolIsCallableMember(const TQNSymbol* Symbol)
{
    return Symbol && (Symbol->Kind == uskFunction || Symbol->Kind == uskOperator);
}

bool TQNProjectIndex::SymbolIsIteratorFunction(const TQNSymbol* Symbol)
{
    const QString word = QStringLiteral("iterator");
    return SymbolIsCallableMember(Symbol) && Symbol->Kind == uskFunction &&
           (TextHasIdentifierWord(Symbol->TypeName, word) || TextHasIdentifierWord(Symbol->DeclarationText, word));
}

bool TQNProjectIndex::SymbolMatchesOwnerClass(const TQNSymbol* Symbol, const QString& ClassName)
{
    return Symbol && TQNLexer::NormalizeIdentifier(Symbol->OwnerClassName) ==
                         TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(ClassName));
}

bool TQNProjectIndex::SymbolMatchesOwnerStruct(const TQNSymbol* Symbol, const TQNSymbol* StructSymbol)
{
    return Symbol && StructSymbol &&
           TQNLexer::NormalizeIdentifier(Symbol->OwnerClassName) ==
               TQNLexer::NormalizeIdentifier(StructSymbol->OwnerClassName) &&
           TQNLexer::NormalizeIdentifier(Symbol->OwnerStateName) == StructSymbol->NormalizedName;
}

bool TQNProjectIndex::TextHasIdentifierWord(const QString& Text, const QString& Word)
{
    const QString trimmed = Text.trimmed();
    const QString word = TQNLexer::NormalizeIdentifier(Word);
    if (trimmed.isEmpty() || word.isEmpty())
        return false;
    TQNLexer lexer(trimmed);
    for (TQNToken token = lexer.NextToken(); token.Kind != utkEndOfFile; token = lexer.NextToken())
        if (token.Kind == utkIdentifier && token.LowerText == word)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Lookups

bool TQNProjectIndex::FindClass(const QString& ClassName, const TQNSymbol*& Symbol)
{
    return FindLoadingOnMiss(mClassSymbols, QNExtractClassNameFromQualifiedName(ClassName),
                             bAutoLoadClassesFromKnownDirectories,
                             [this](const QString& Name) { return EnsureClassIndexedInternal(Name); }, Symbol);
}

bool TQNProjectIndex::FindParsedFileByClass(const QString& ClassName, const TQNParsedFile*& ParsedFile)
{
    return FindLoadingOnMiss(mClassFiles, QNExtractClassNameFromQualifiedName(ClassName),
                             bAutoLoadClassesFromKnownDirectories,
                             [this](const QString& Name) { return EnsureClassIndexedInternal(Name); }, ParsedFile);
}

bool TQNProjectIndex::FindType(const QString& TypeName, const TQNSymbol*& Symbol)
{
    return FindLoadingOnMiss(mTypeSymbols, TypeLookupName(TypeName), bAutoLoadClassesFromKnownDirectories,
                             [this](const QString& Name) { return EnsureTypeIndexedInternal(Name); }, Symbol);
}

bool TQNProjectIndex::FindParsedFileByType(const QString& TypeName, const TQNParsedFile*& ParsedFile)
{
    return FindLoadingOnMiss(mTypeFiles, TypeLookupName(TypeName), bAutoLoadClassesFromKnownDirectories,
                             [this](const QString& Name) { return EnsureTypeIndexedInternal(Name); }, ParsedFile);
}

QString TQNProjectIndex::GetParentClassName(const QString& ClassName)
{
    const TQNParsedFile* file = nullptr;
    return FindParsedFileByClass(ClassName, file) ? file->ParentClassName : QString();
}

bool TQNProjectIndex::FindSymbolInClass(const QString& ClassName, const QString& SymbolName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const TQNParsedFile* file = nullptr;
    if (!FindParsedFileByClass(ClassName, file))
        return false;
    Symbol = FindFirstSymbol(file, TQNLexer::NormalizeIdentifier(SymbolName), [&](const TQNSymbol* Candidate) {
        return SymbolIsClassMember(Candidate) && SymbolMatchesOwnerClass(Candidate, ClassName);
    });
    return Symbol != nullptr;
}

bool TQNProjectIndex::FindSymbolInClassOrParents(const QString& ClassName, const QString& SymbolName,
                                                 const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    return WalkClassChain(*this, ClassName,
                          [&](const QString& Current) { return FindSymbolInClass(Current, SymbolName, Symbol); });
}

bool TQNProjectIndex::FindSymbolInTypeOrParents(const QString& TypeName, const QString& SymbolName,
                                                const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    if (QNIsCompilerBuiltinContainerTypeName(TypeName))
        return false;
    const TQNSymbol* type = nullptr;
    if (!FindType(TypeName, type))
        return FindSymbolInClassOrParents(TypeName, SymbolName, Symbol);

    const QString wanted = TQNLexer::NormalizeIdentifier(SymbolName);
    switch (type->Kind) {
    case uskClass:
        return FindSymbolInClassOrParents(type->Name, SymbolName, Symbol);
    case uskEnum: {
        const TQNParsedFile* file = nullptr;
        const QString enumName = type->NormalizedName;
        if (FindParsedFileByType(type->Name, file))
            Symbol = FindFirstSymbol(file, wanted, [&](const TQNSymbol* Candidate) {
                return Candidate->Kind == uskEnumTag && TQNLexer::NormalizeIdentifier(Candidate->TypeName) == enumName;
            });
        return Symbol != nullptr;
    }
    case uskStruct: {
        // Parent structs are found by name through the whole index, not within the class.
        TVisitedNames visited;
        QString current = type->Name;
        while (visited.Enter(TQNLexer::NormalizeIdentifier(current))) {
            const TQNSymbol* structSymbol = nullptr;
            const TQNParsedFile* file = nullptr;
            if (!FindType(current, structSymbol) || structSymbol->Kind != uskStruct)
                return false;
            if (FindParsedFileByType(current, file))
                Symbol = FindFirstSymbol(file, wanted, [&](const TQNSymbol* Candidate) {
                    return SymbolIsStructMember(Candidate) && SymbolMatchesOwnerStruct(Candidate, structSymbol);
                });
            if (Symbol)
                return true;
            current = QNCleanTypeNameForCompatibility(structSymbol->TypeName);
        }
        return false;
    }
    default:
        return false;
    }
}

bool TQNProjectIndex::FindEnumTagInEnum(const QString& EnumName, const QString& TagName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const TQNSymbol* enumSymbol = nullptr;
    if (!FindType(EnumName, enumSymbol) || enumSymbol->Kind != uskEnum)
        return false;
    if (FindSymbolInTypeOrParents(enumSymbol->Name, TagName, Symbol) && Symbol->Kind == uskEnumTag)
        return true;
    Symbol = nullptr;
    return false;
}

bool TQNProjectIndex::FindUniqueEnumTag(const QString& TagName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(TagName);
    if (wanted.isEmpty())
        return false;
    const TNamedSymbols* named = NamedSymbols(wanted);
    if (named && named->EnumTags.size() == 1)
        Symbol = named->EnumTags.front();
    return Symbol != nullptr;
}

bool TQNProjectIndex::FindFunctionInClassOrParents(const QString& ClassName, const QString& FunctionName,
                                                   const TQNSymbol*& Symbol)
{
    return FindMemberAlongClassChain(*this, ClassName, FunctionName, [](const TQNSymbol* Candidate) {
        return SymbolIsCallableMember(Candidate) && Candidate->OwnerStateName.isEmpty();
    }, Symbol);
}

bool TQNProjectIndex::FindStaticFunctionInClassOrParents(const QString& ClassName, const QString& FunctionName,
                                                         const TQNSymbol*& Symbol)
{
    return FindMemberAlongClassChain(*this, ClassName, FunctionName, [](const TQNSymbol* Candidate) {
        return Candidate->Kind == uskFunction && Candidate->bStatic && Candidate->OwnerStateName.isEmpty();
    }, Symbol);
}

bool TQNProjectIndex::FindStateInClassOrParents(const QString& ClassName, const QString& StateName,
                                                const TQNSymbol*& Symbol)
{
    return FindMemberAlongClassChain(*this, ClassName, StateName,
                                     [](const TQNSymbol* Candidate) { return Candidate->Kind == uskState; }, Symbol);
}

bool TQNProjectIndex::FindStateSuperStart(const QString& ClassName, const QString& StateName, QString& SuperClassName,
                                          QString& SuperStateName, bool& bUseStateScope)
{
    SuperClassName.clear();
    SuperStateName.clear();
    bUseStateScope = false;
    const TQNSymbol* state = nullptr;
    if (!StateName.isEmpty() && FindStateInClassOrParents(ClassName, StateName, state)) {
        // Copies: the lookups below may load files.
        const QString ownerClass = state->OwnerClassName;
        const QString stateName = state->Name;
        const QString parentState = state->TypeName;
        if (!parentState.isEmpty()) {
            SuperClassName = ownerClass;
            SuperStateName = parentState;
            bUseStateScope = true;
            return true;
        }
        const QString parentClass = GetParentClassName(ownerClass);
        const TQNSymbol* inherited = nullptr;
        if (!parentClass.isEmpty() && FindStateInClassOrParents(parentClass, stateName, inherited)) {
            SuperClassName = inherited->OwnerClassName;
            SuperStateName = inherited->Name;
            bUseStateScope = true;
            return true;
        }
    }
    SuperClassName = GetParentClassName(ClassName);
    return !SuperClassName.isEmpty();
}

bool TQNProjectIndex::FindSuperFunctionForContext(const QString& ClassName, const QString& StateName,
                                                  const QString& FunctionName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    QString superClass;
    QString superState;
    bool bUseStateScope = false;
    if (!FindStateSuperStart(ClassName, StateName, superClass, superState, bUseStateScope))
        return false;
    if (!bUseStateScope)
        return FindFunctionInClassOrParents(superClass, FunctionName, Symbol);

    if (FindMemberAlongStateChain(*this, superClass, superState, FunctionName, &TQNProjectIndex::SymbolIsCallableMember,
                                  Symbol))
        return true;
    // The fallback starts above the class where the super search started, not in it.
    return FindFunctionInClassOrParents(GetParentClassName(superClass), FunctionName, Symbol);
}

bool TQNProjectIndex::FindDefaultValueInClass(const QString& ClassName, const QString& PropertyName,
                                              const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(PropertyName);
    const TQNParsedFile* file = nullptr;
    if (wanted.isEmpty() || !FindParsedFileByClass(ClassName, file))
        return false;
    // The last assignment in the text is the one that counts.
    for (auto it = file->DefaultValues.rbegin(); it != file->DefaultValues.rend(); ++it) {
        if ((*it)->NormalizedName == wanted) {
            Symbol = it->get();
            return true;
        }
    }
    return false;
}

bool TQNProjectIndex::FindDefaultValueInClassOrParents(const QString& ClassName, const QString& PropertyName,
                                                       const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    return WalkClassChain(*this, ClassName, [&](const QString& Current) {
        return FindDefaultValueInClass(Current, PropertyName, Symbol);
    });
}

bool TQNProjectIndex::FindSymbolByName(const QString& SymbolName, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(SymbolName);
    if (wanted.isEmpty())
        return false;
    const TNamedSymbols* named = NamedSymbols(wanted);
    if (named && !named->Symbols.empty())
        Symbol = named->Symbols.front();
    return Symbol != nullptr;
}

const TQNProjectIndex::TNamedSymbols* TQNProjectIndex::NamedSymbols(const QString& NormalizedName)
{
    for (const TQNParsedFile* file : mFilesToName) {
        for (const auto& symbol : file->Symbols) {
            const TQNSymbolKind kind = symbol->Kind;
            if (kind == uskParameter || kind == uskLocalVariable || QNSymbolKindIsResource(kind))
                continue;
            TNamedSymbols& named = mNamedSymbols[symbol->NormalizedName];
            named.Symbols.push_back(symbol.get());
            if (kind == uskEnumTag)
                named.EnumTags.push_back(symbol.get());
        }
    }
    mFilesToName.clear();
    const auto found = mNamedSymbols.constFind(NormalizedName);
    return found == mNamedSymbols.cend() ? nullptr : &found.value();
}

void TQNProjectIndex::ForgetNamedSymbolsOfFile(const TQNParsedFile* File)
{
    if (!File || mFilesToName.erase(File) > 0)
        return; // never named
    for (const auto& symbol : File->Symbols) {
        const auto found = mNamedSymbols.find(symbol->NormalizedName);
        if (found == mNamedSymbols.end())
            continue;
        std::erase(found->Symbols, symbol.get());
        std::erase(found->EnumTags, symbol.get());
        if (found->Symbols.empty())
            mNamedSymbols.erase(found);
    }
}

// ---------------------------------------------------------------------------------------
// Collections, signatures and hints

namespace {

bool SameName(const QString& A, const QString& B)
{
    // Lowering keeps the length, so names of different lengths never match.
    return A.size() == B.size() &&
           (A == B || TQNLexer::NormalizeIdentifier(A) == TQNLexer::NormalizeIdentifier(B));
}

// Empties the list, then appends the items CollectOne gives for the class and each
// ancestor, nearest first.
template <class TCollectOne>
void CollectAlongClassChain(TQNProjectIndex& Index, const QString& ClassName, TQNCompletionItemList& Items,
                            TCollectOne&& CollectOne)
{
    Items.clear();
    TQNCompletionItemList scratch;
    WalkClassChain(Index, ClassName, [&](const QString& Current) {
        CollectOne(Current, scratch);
        for (auto& item : scratch)
            Items.push_back(std::move(item));
        scratch.clear();
        return false;
    });
}

std::unique_ptr<TQNClassTreeInfo> MakeClassTreeInfo(const TQNSymbol* ClassSymbol, const TQNParsedFile* ClassFile)
{
    auto info = std::make_unique<TQNClassTreeInfo>();
    info->ClassName = ClassSymbol->Name;
    info->SourceFileName = ClassSymbol->SourceFileName;
    info->DeclarationText = ClassSymbol->DeclarationText;
    info->DocComment = ClassSymbol->DocComment;
    info->Line = ClassSymbol->Line;
    info->Column = ClassSymbol->Column;
    if (ClassFile) {
        info->ParentClassName = ClassFile->ParentClassName;
        if (info->SourceFileName.isEmpty())
            info->SourceFileName = ClassFile->SourceFileName;
    }
    return info;
}

// Whether the line lies in the function: within its body's fold range when it has one,
// otherwise (a declaration without a body, or a body left open) before the next
// declaration outside any function.
bool LineIsInFunction(const TQNParsedFile& File, std::size_t FunctionIndex, std::int32_t Line)
{
    const TQNSymbol& function = *File.Symbols[FunctionIndex];
    if (Line < function.Line)
        return false;
    for (const auto& range : File.CodeFoldRanges)
        if (range->Kind == ufkFunction && range->StartLine <= function.Line && range->EndLine >= function.Line &&
            SameName(range->Name, function.Name))
            return Line <= range->EndLine;
    for (std::size_t i = FunctionIndex + 1; i < File.Symbols.size(); ++i) {
        const TQNSymbol& next = *File.Symbols[i];
        if (next.Kind != uskParameter && next.Kind != uskLocalVariable)
            return Line < next.Line;
    }
    return true;
}

// The last function or operator declared at or before the line, when the line lies in it.
const TQNSymbol* FindFunctionAtLine(const TQNParsedFile& File, std::int32_t Line)
{
    std::size_t found = File.Symbols.size();
    for (std::size_t i = 0; i < File.Symbols.size(); ++i) {
        const TQNSymbol& symbol = *File.Symbols[i];
        if ((symbol.Kind == uskFunction || symbol.Kind == uskOperator) && symbol.Line <= Line)
            found = i;
    }
    if (found == File.Symbols.size() || !LineIsInFunction(File, found, Line))
        return nullptr;
    return File.Symbols[found].get();
}

} // namespace

void TQNProjectIndex::AddCompletionItemFromSymbol(TQNCompletionItemList& Items, const TQNSymbol* Symbol)
{
    if (!SymbolIsClassMember(Symbol))
        return;
    auto item = std::make_unique<TQNCompletionItem>();
    item->Name = Symbol->Name;
    item->Kind = Symbol->Kind;
    item->TypeName = Symbol->TypeName;
    item->OwnerClassName = Symbol->OwnerClassName;
    item->SourceFileName = Symbol->SourceFileName;
    item->Line = Symbol->Line;
    item->Column = Symbol->Column;
    if (SymbolIsCallableMember(Symbol))
        BuildFunctionSignature(Symbol, item->SignatureText);
    item->DocComment = GetBestDocCommentForSymbol(Symbol);
    item->ConfigureCallableInsertBehavior();
    Items.push_back(std::move(item));
}

void TQNProjectIndex::AddCompletionItemCopy(TQNCompletionItemList& Items, const TQNCompletionItem* Item)
{
    if (Item)
        Items.push_back(std::make_unique<TQNCompletionItem>(*Item));
}

void TQNProjectIndex::CollectClassNames(QStringList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    QSet<QString> seen;
    const auto add = [&](const QString& Name) {
        const QString key = Name.toLower();
        if (key.isEmpty() || seen.contains(key))
            return;
        seen.insert(key);
        Items->append(Name);
    };
    for (auto it = mKnownClassFiles.cbegin(); it != mKnownClassFiles.cend(); ++it)
        add(ScriptClassName(it.value()));
    for (const TQNSymbol* symbol : mClassSymbols)
        add(symbol->Name);
    std::sort(Items->begin(), Items->end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
}

void TQNProjectIndex::CollectNavigationSymbols(TQNCompletionItemList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    for (const auto& [key, file] : mFiles) {
        for (const auto& symbol : file->Symbols) {
            switch (symbol->Kind) {
            case uskClass: case uskStruct: case uskEnum: case uskState: case uskFunction: case uskOperator:
                break;
            default:
                continue;
            }
            const QString& fileName = symbol->SourceFileName.isEmpty() ? file->SourceFileName : symbol->SourceFileName;
            if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('<')))
                continue;
            auto item = std::make_unique<TQNCompletionItem>();
            item->Name = symbol->Name;
            item->Kind = symbol->Kind;
            item->TypeName = symbol->TypeName;
            item->SourceFileName = fileName;
            item->Line = symbol->Line;
            item->Column = symbol->Column;
            item->OwnerClassName = symbol->OwnerClassName;
            if (!symbol->OwnerStateName.isEmpty())
                item->OwnerClassName += QLatin1Char('.') + symbol->OwnerStateName;
            Items->push_back(std::move(item));
        }
    }
}

void TQNProjectIndex::CollectClassTreeItems(TQNClassTreeInfoList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    for (auto it = mClassSymbols.cbegin(); it != mClassSymbols.cend(); ++it)
        if (it.value()->Kind == uskClass)
            Items->push_back(MakeClassTreeInfo(it.value(), mClassFiles.value(it.key())));
}

void TQNProjectIndex::CollectDescendantClasses(const QString& AClassName, TQNClassTreeInfoList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    const QString baseKey = TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(AClassName));
    if (baseKey.isEmpty())
        return;
    TQNClassTreeInfoList records;
    CollectClassTreeItems(&records);
    QHash<QString, const TQNClassTreeInfo*> byName;
    for (const auto& record : records)
        byName.insert(TQNLexer::NormalizeIdentifier(record->ClassName), record.get());
    for (const auto& record : records) {
        if (TQNLexer::NormalizeIdentifier(record->ClassName) == baseKey)
            continue;
        TVisitedNames visited;
        const TQNClassTreeInfo* current = record.get();
        while (current) {
            const QString parentKey =
                TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(current->ParentClassName));
            if (parentKey == baseKey) {
                Items->push_back(std::make_unique<TQNClassTreeInfo>(*record));
                break;
            }
            if (parentKey.isEmpty() || !visited.Enter(parentKey))
                break;
            current = byName.value(parentKey);
        }
    }
}

namespace {

// Name.toLower(), without building a new string when the name is ASCII and its normalised
// form already is that.
QString LowerTypeName(const TQNSymbol* Symbol)
{
    const QString& name = Symbol->Name;
    const QString& normalized = Symbol->NormalizedName;
    if (normalized.size() != name.size())
        return name.toLower();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c >= 0x80)
            return name.toLower();
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        if (normalized.at(i).unicode() != lower)
            return name.toLower();
    }
    return normalized;
}

} // namespace

void TQNProjectIndex::CollectTypeCompletionItems(TQNCompletionItemList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    // The builtin and known type items change only with the known type names: built once
    // and copied per request.
    if (!bKnownTypeItemsValid || mKnownTypeItemsStamp != mKnownTypesStamp) {
        mKnownTypeItems.clear();
        mKnownTypeItemKeys.clear();
        QNAddCompilerBuiltinTypeCompletionItems(&mKnownTypeItems, &mKnownTypeItemKeys);
        for (auto it = mKnownTypeFiles.cbegin(); it != mKnownTypeFiles.cend(); ++it) {
            QString name = mKnownTypeNames.value(it.key());
            if (name.isEmpty())
                name = ScriptClassName(it.value());
            const QString key = name.toLower();
            if (key.isEmpty() || mKnownTypeItemKeys.contains(key))
                continue;
            mKnownTypeItemKeys.insert(key);
            auto item = std::make_unique<TQNCompletionItem>();
            item->Name = name;
            item->Kind = mKnownTypeKinds.value(it.key(), uskClass);
            item->SourceFileName = it.value();
            mKnownTypeItems.push_back(std::move(item));
        }
        mKnownTypeItemsStamp = mKnownTypesStamp;
        bKnownTypeItemsValid = true;
    }
    Items->reserve(mKnownTypeItems.size());
    for (const auto& item : mKnownTypeItems)
        Items->push_back(std::make_unique<TQNCompletionItem>(*item));
    QSet<QString> seen;
    for (const TQNSymbol* symbol : mTypeSymbols) {
        const QString key = LowerTypeName(symbol);
        if (key.isEmpty() || mKnownTypeItemKeys.contains(key) || seen.contains(key))
            continue;
        seen.insert(key);
        auto item = std::make_unique<TQNCompletionItem>();
        item->Name = symbol->Name;
        item->Kind = symbol->Kind;
        item->TypeName = symbol->TypeName;
        item->OwnerClassName = symbol->OwnerClassName;
        item->SourceFileName = symbol->SourceFileName;
        item->Line = symbol->Line;
        item->Column = symbol->Column;
        Items->push_back(std::move(item));
    }
}

namespace {

// SymbolMatchesOwnerClass for one class asked of many symbols: the class's key is worked out
// once, and an owner spelled exactly as the class, or of another length, needs no lowering.
class TOwnerClassMatcher {
public:
    explicit TOwnerClassMatcher(const QString& ClassName)
        : mClassName(QNExtractClassNameFromQualifiedName(ClassName))
        , mClassKey(TQNLexer::NormalizeIdentifier(mClassName))
    {
    }
    // From the unqualified name and its key, both worked out before.
    TOwnerClassMatcher(const QString& UnqualifiedClassName, const QString& ClassKey)
        : mClassName(UnqualifiedClassName)
        , mClassKey(ClassKey)
    {
    }

    bool operator()(const TQNSymbol* Symbol) const
    {
        return Symbol && Symbol->OwnerClassName.size() == mClassName.size() &&
               (Symbol->OwnerClassName == mClassName ||
                TQNLexer::NormalizeIdentifier(Symbol->OwnerClassName) == mClassKey);
    }

private:
    QString mClassName;
    QString mClassKey;
};

// Empties the list, then adds an item for every symbol of the class's file that the class
// owns and Accept takes, in declaration order.
template <class TAccept>
void CollectClassMembers(TQNProjectIndex& Index, const QString& ClassName, TQNCompletionItemList& Items,
                         TAccept&& Accept)
{
    Items.clear();
    const TQNParsedFile* file = nullptr;
    if (!Index.FindParsedFileByClass(ClassName, file))
        return;
    const TOwnerClassMatcher ownedByClass(ClassName);
    // Building an item may load other files; this one stays in place.
    for (const auto& symbol : file->Symbols)
        if (ownedByClass(symbol.get()) && Accept(symbol.get()))
            Index.AddCompletionItemFromSymbol(Items, symbol.get());
}

bool IsFunctionOutsideStates(const TQNSymbol* Symbol)
{
    return TQNProjectIndex::SymbolIsCallableMember(Symbol) && Symbol->OwnerStateName.isEmpty();
}

bool IsIteratorOutsideStates(const TQNSymbol* Symbol)
{
    return TQNProjectIndex::SymbolIsIteratorFunction(Symbol) && Symbol->OwnerStateName.isEmpty();
}

} // namespace

void TQNProjectIndex::CollectSymbolsForClass(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectClassMembers(*this, ClassName, Items, [](const TQNSymbol*) { return true; });
}

void TQNProjectIndex::CollectSymbolsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectSymbolsForClass(Current, Scratch);
    });
}

void TQNProjectIndex::CollectSymbolsForStruct(const QString& StructName, TQNCompletionItemList& Items)
{
    Items.clear();
    const TQNSymbol* structSymbol = nullptr;
    const TQNParsedFile* file = nullptr;
    if (!FindType(StructName, structSymbol) || structSymbol->Kind != uskStruct ||
        !FindParsedFileByType(StructName, file))
        return;
    for (const auto& symbol : file->Symbols)
        if (SymbolMatchesOwnerStruct(symbol.get(), structSymbol))
            AddCompletionItemFromSymbol(Items, symbol.get());
}

void TQNProjectIndex::CollectSymbolsForStructOrParents(const QString& StructName, TQNCompletionItemList& Items)
{
    Items.clear();
    TVisitedNames visited;
    TQNCompletionItemList scratch;
    QString current = QNExtractClassNameFromQualifiedName(QNCleanTypeNameForCompatibility(StructName));
    while (!current.isEmpty() && visited.Enter(TQNLexer::NormalizeIdentifier(current))) {
        const TQNSymbol* structSymbol = nullptr;
        if (!FindType(current, structSymbol) || structSymbol->Kind != uskStruct)
            break;
        const QString parent = QNCleanTypeNameForCompatibility(structSymbol->TypeName);
        CollectSymbolsForStruct(current, scratch);
        for (auto& item : scratch)
            Items.push_back(std::move(item));
        current = parent;
    }
}

void TQNProjectIndex::CollectEnumTagsForEnum(const QString& EnumName, TQNCompletionItemList& Items)
{
    Items.clear();
    const TQNSymbol* enumSymbol = nullptr;
    const TQNParsedFile* file = nullptr;
    if (!FindType(EnumName, enumSymbol) || enumSymbol->Kind != uskEnum || !FindParsedFileByType(EnumName, file))
        return;
    for (const auto& symbol : file->Symbols)
        if (symbol->Kind == uskEnumTag && TQNLexer::NormalizeIdentifier(symbol->TypeName) == enumSymbol->NormalizedName)
            AddCompletionItemFromSymbol(Items, symbol.get());
}

void TQNProjectIndex::CollectSymbolsForTypeOrParents(const QString& TypeName, TQNCompletionItemList& Items)
{
    if (QNAddCompilerBuiltinContainerMemberCompletionItems(TypeName, &Items))
        return;
    Items.clear();
    const TQNSymbol* type = nullptr;
    if (!FindType(TypeName, type)) {
        CollectSymbolsForClassOrParents(TypeName, Items);
        return;
    }
    const QString name = type->Name;
    switch (type->Kind) {
    case uskClass:
        CollectSymbolsForClassOrParents(name, Items);
        break;
    case uskStruct:
        CollectSymbolsForStructOrParents(name, Items);
        break;
    case uskEnum:
        CollectEnumTagsForEnum(name, Items);
        break;
    default:
        break;
    }
}

void TQNProjectIndex::CollectFunctionsForClass(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectClassMembers(*this, ClassName, Items, IsFunctionOutsideStates);
}

void TQNProjectIndex::CollectFunctionsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectFunctionsForClass(Current, Scratch);
    });
}

void TQNProjectIndex::CollectStaticFunctionsForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectClassMembers(*this, Current, Scratch, [](const TQNSymbol* Symbol) {
            return Symbol->Kind == uskFunction && Symbol->bStatic && Symbol->OwnerStateName.isEmpty();
        });
    });
}

void TQNProjectIndex::CollectIteratorFunctionsForClass(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectClassMembers(*this, ClassName, Items, IsIteratorOutsideStates);
}

void TQNProjectIndex::CollectIteratorFunctionsForClassOrParents(const QString& ClassName,
                                                                 TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectIteratorFunctionsForClass(Current, Scratch);
    });
}

void TQNProjectIndex::CollectFunctionsForStateChain(const QString& ClassName, const QString& StateName,
                                                    TQNCompletionItemList& Items)
{
    Items.clear();
    WalkStateChain(*this, QNExtractClassNameFromQualifiedName(ClassName), StateName,
                   [&](const QString& OwnerClass, const QString& StateKey, const TQNParsedFile* File) {
                       if (File)
                           for (const auto& symbol : File->Symbols)
                               if (SymbolIsCallableMember(symbol.get()) && SymbolIsInState(symbol.get(), OwnerClass, StateKey))
                                   AddCompletionItemFromSymbol(Items, symbol.get());
                       return false;
                   });
}

void TQNProjectIndex::CollectSuperFunctionsForContext(const QString& ClassName, const QString& StateName,
                                                      TQNCompletionItemList& Items)
{
    Items.clear();
    QString superClass;
    QString superState;
    bool bUseStateScope = false;
    if (!FindStateSuperStart(ClassName, StateName, superClass, superState, bUseStateScope))
        return;
    if (bUseStateScope)
        CollectFunctionsForStateChain(superClass, superState, Items);
    else
        CollectFunctionsForClassOrParents(superClass, Items);
}

void TQNProjectIndex::CollectStatesForClass(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectClassMembers(*this, ClassName, Items, [](const TQNSymbol* Symbol) { return Symbol->Kind == uskState; });
}

void TQNProjectIndex::CollectStatesForClassOrParents(const QString& ClassName, TQNCompletionItemList& Items)
{
    CollectAlongClassChain(*this, ClassName, Items, [this](const QString& Current, TQNCompletionItemList& Scratch) {
        CollectStatesForClass(Current, Scratch);
    });
}

void TQNProjectIndex::CollectSuperClassNames(const QString& ClassName, QStringList* Items)
{
    if (!Items)
        return;
    Items->clear();
    WalkClassChain(*this, ClassName, [&](const QString& Current) {
        const TQNSymbol* classSymbol = nullptr;
        Items->append(FindClass(Current, classSymbol) ? classSymbol->Name : Current);
        return false;
    });
}

void TQNProjectIndex::CollectVisibleSymbols(const QString& AFileName, std::int32_t Line, TQNCompletionItemList& Items)
{
    Items.clear();
    const TQNParsedFile* file = nullptr;
    if (!FindParsedFileByFileName(AFileName, file))
        return;
    if (!file->ClassName.isEmpty())
        CollectSymbolsForClassOrParents(file->ClassName, Items);
    // Only the function the line lies in: another function's locals are out of scope.
    const TQNSymbol* function = FindFunctionAtLine(*file, Line);
    if (!function)
        return;
    for (const auto& symbol : file->Symbols) {
        if ((symbol->Kind != uskParameter && symbol->Kind != uskLocalVariable) || symbol->Line > Line ||
            !SameName(symbol->OwnerFunctionName, function->Name) ||
            !SameName(symbol->OwnerStateName, function->OwnerStateName) ||
            !SameName(symbol->OwnerClassName, function->OwnerClassName))
            continue;
        auto item = std::make_unique<TQNCompletionItem>();
        item->Name = symbol->Name;
        item->Kind = symbol->Kind;
        item->TypeName = symbol->TypeName;
        item->OwnerClassName = symbol->OwnerClassName;
        item->SourceFileName = symbol->SourceFileName;
        item->DocComment = symbol->DocComment;
        item->Line = symbol->Line;
        item->Column = symbol->Column;
        Items.push_back(std::move(item));
    }
}

std::int32_t TQNProjectIndex::AddEnumTagItems(const TQNSymbol* EnumSymbol, TQNCompletionItemList& Items) const
{
    const TQNParsedFile* file = GetParsedFile(EnumSymbol->SourceFileName);
    if (!file)
        return 0;
    QSet<QString> present;
    for (const auto& item : Items)
        present.insert(TQNLexer::NormalizeIdentifier(item->Name));
    const QString enumOwnerClass = TQNLexer::NormalizeIdentifier(EnumSymbol->OwnerClassName);
    const QString enumOwnerState = TQNLexer::NormalizeIdentifier(EnumSymbol->OwnerStateName);
    const QString suffix = EnumSymbol->OwnerClassName.isEmpty()
                               ? EnumSymbol->Name
                               : EnumSymbol->OwnerClassName + QLatin1Char('.') + EnumSymbol->Name;
    std::int32_t added = 0;
    for (const auto& symbol : file->Symbols) {
        if (symbol->Kind != uskEnumTag || TQNLexer::NormalizeIdentifier(symbol->TypeName) != EnumSymbol->NormalizedName ||
            TQNLexer::NormalizeIdentifier(symbol->OwnerClassName) != enumOwnerClass ||
            TQNLexer::NormalizeIdentifier(symbol->OwnerStateName) != enumOwnerState ||
            present.contains(symbol->NormalizedName))
            continue;
        present.insert(symbol->NormalizedName);
        auto item = std::make_unique<TQNCompletionItem>();
        item->Name = symbol->Name;
        item->Kind = uskEnumTag;
        item->TypeName = symbol->TypeName;
        item->OwnerClassName = symbol->OwnerClassName;
        item->SourceFileName = symbol->SourceFileName;
        item->InsertText = symbol->Name;
        item->DocComment = symbol->DocComment;
        item->Line = symbol->Line;
        item->Column = symbol->Column;
        item->SignatureText = symbol->Name + QStringLiteral(" : ") + suffix;
        Items.push_back(std::move(item));
        ++added;
    }
    return added;
}

std::int32_t TQNProjectIndex::CollectExpectedEnumTagCompletionItems(const QString& AFileName, std::int32_t Line,
                                                                    const QString& ExpectedTypeName,
                                                                    TQNCompletionItemList* Items)
{
    Q_UNUSED(Line);
    if (!Items)
        return 0;
    const QString typeName = QNCleanTypeNameForCompatibility(ExpectedTypeName);
    if (typeName.isEmpty())
        return 0;
    if (bAutoLoadClassesFromKnownDirectories)
        EnsureTypeIndexed(typeName);
    const TQNParsedFile* file = nullptr;
    const TQNSymbol* enumSymbol = nullptr;
    if (FindParsedFileByFileName(AFileName, file) && FindSymbolInClassOrParents(file->ClassName, typeName, enumSymbol) &&
        enumSymbol->Kind == uskEnum) {
        const std::int32_t added = AddEnumTagItems(enumSymbol, *Items);
        if (added > 0)
            return added;
    }
    if (FindType(typeName, enumSymbol) && enumSymbol->Kind == uskEnum)
        return AddEnumTagItems(enumSymbol, *Items);
    return 0;
}

void TQNProjectIndex::CollectAssignmentCompatibleSymbols(const QString& AFileName, std::int32_t Line,
                                                         const QString& ExpectedTypeName, TQNCompletionItemList* Items)
{
    if (!Items)
        return;
    Items->clear();
    const QString typeName = QNCleanTypeNameForCompatibility(ExpectedTypeName);
    if (typeName.isEmpty())
        return;
    TQNCompletionItemList visible;
    CollectVisibleSymbols(AFileName, Line, visible);
    for (auto& item : visible)
        if (CompletionItemIsCompatibleWithType(item.get(), typeName))
            Items->push_back(std::move(item));
    if (bAutoLoadClassesFromKnownDirectories)
        EnsureTypeIndexed(typeName);
    if (CollectExpectedEnumTagCompletionItems(AFileName, Line, typeName, Items) > 0)
        return;
    QNAddCompilerBuiltinAssignmentCompletionItems(typeName, Items);
    if (QNIsIntrinsicTypeName(typeName))
        return;
    QNAddExpressionCompletionItem(Items, QStringLiteral("None"), typeName);
    const TQNSymbol* type = nullptr;
    if (FindType(typeName, type) && type->Kind == uskClass)
        QNAddExpressionCompletionItem(Items, QStringLiteral("Spawn(class'") + typeName + QStringLiteral("')"), typeName);
}

const TQNProjectIndex::TSymbolsByName& TQNProjectIndex::SymbolsByName(const TQNParsedFile* File)
{
    if (mSymbolsByNameStamp != mParsedFilesStamp) {
        mSymbolsByName.clear();
        mSymbolsByNameStamp = mParsedFilesStamp;
    }
    const auto found = mSymbolsByName.find(File);
    if (found != mSymbolsByName.end())
        return found->second;
    TSymbolsByName& table = mSymbolsByName[File];
    for (const auto& symbol : File->Symbols)
        table[symbol->NormalizedName].push_back(symbol.get());
    return table;
}

const std::vector<TQNProjectIndex::TClassChainStep>& TQNProjectIndex::AncestorChain(const QString& OwnerClassName)
{
    if (mAncestorChainsStamp != mParsedFilesStamp) {
        mAncestorChains.clear();
        mAncestorChainsStamp = mParsedFilesStamp;
    }
    const auto found = mAncestorChains.constFind(OwnerClassName);
    if (found != mAncestorChains.cend())
        return found.value();
    std::vector<TClassChainStep> chain;
    // The owner class is entered first so that a cycle back to it ends the walk.
    TVisitedNames visited;
    visited.Enter(TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(OwnerClassName)));
    QString current = QNExtractClassNameFromQualifiedName(GetParentClassName(OwnerClassName));
    while (!current.isEmpty() && visited.Enter(TQNLexer::NormalizeIdentifier(current))) {
        TClassChainStep step;
        step.ClassName = QNExtractClassNameFromQualifiedName(current);
        step.ClassKey = TQNLexer::NormalizeIdentifier(step.ClassName);
        FindParsedFileByClass(current, step.File);
        chain.push_back(step);
        current = step.File ? step.File->ParentClassName : QString();
    }
    return mAncestorChains.insert(OwnerClassName, std::move(chain)).value();
}

namespace {

// The first symbol the class owns among the file's symbols of that name (as FindSymbolInClass).
const TQNSymbol* FindClassMemberAmong(const std::vector<const TQNSymbol*>* Candidates,
                                      const TOwnerClassMatcher& OwnedByClass)
{
    if (!Candidates)
        return nullptr;
    for (const TQNSymbol* candidate : *Candidates)
        if (TQNProjectIndex::SymbolIsClassMember(candidate) && OwnedByClass(candidate))
            return candidate;
    return nullptr;
}

const std::vector<const TQNSymbol*>* FindCandidates(const QHash<QString, std::vector<const TQNSymbol*>>& Table,
                                                    const QString& Key)
{
    const auto found = Table.constFind(Key);
    return found == Table.cend() ? nullptr : &found.value();
}

} // namespace

QString TQNProjectIndex::GetBestDocCommentForSymbol(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return {};
    const QString own = Symbol->DocComment.trimmed();
    if (!own.isEmpty() || Symbol->OwnerClassName.isEmpty())
        return own;
    if (Symbol->Name.isEmpty())
        return {};
    // Copies: the walk may load files.
    const QString name = Symbol->Name;
    const QString key = TQNLexer::NormalizeIdentifier(name);
    const TQNSymbolKind kind = Symbol->Kind;
    const auto inheritedFrom = [&](const TOwnerClassMatcher& OwnedByClass, const TQNParsedFile* File,
                                   QString& Inherited) {
        const TQNSymbol* found = FindClassMemberAmong(FindCandidates(SymbolsByName(File), key), OwnedByClass);
        if (!found || found->Kind != kind)
            return false;
        Inherited = found->DocComment.trimmed();
        return !Inherited.isEmpty();
    };
    QString inherited;
    if (!bAutoLoadClassesFromKnownDirectories) {
        // Nothing loads: the chain is the same for every member of the owner class.
        const QString owner = Symbol->OwnerClassName;
        for (const TClassChainStep& step : AncestorChain(owner))
            if (step.File && inheritedFrom(TOwnerClassMatcher(step.ClassName, step.ClassKey), step.File, inherited))
                break;
        return inherited;
    }
    const QString start = GetParentClassName(Symbol->OwnerClassName);
    // The owner class is entered first so that a cycle back to it ends the walk.
    TVisitedNames visited;
    visited.Enter(TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(Symbol->OwnerClassName)));
    QString current = QNExtractClassNameFromQualifiedName(start);
    while (!current.isEmpty() && visited.Enter(TQNLexer::NormalizeIdentifier(current))) {
        const TQNParsedFile* file = nullptr;
        if (FindParsedFileByClass(current, file) && inheritedFrom(TOwnerClassMatcher(current), file, inherited))
            break;
        current = GetParentClassName(current);
    }
    return inherited;
}

bool TQNProjectIndex::BuildFunctionSignature(const TQNSymbol* Symbol, QString& SignatureText) const
{
    SignatureText.clear();
    if (!SymbolIsCallableMember(Symbol))
        return false;
    SignatureText = Symbol->DeclarationText.trimmed();
    if (!SignatureText.isEmpty())
        return true;
    const QString returnType = Symbol->TypeName.trimmed();
    if (!returnType.isEmpty())
        SignatureText = returnType + QLatin1Char(' ');
    SignatureText += Symbol->Name + QLatin1Char('(');
    if (const TQNParsedFile* file = GetParsedFile(Symbol->SourceFileName)) {
        QStringList parameters;
        for (const auto& parameter : file->Symbols) {
            if (parameter->Kind != uskParameter || !SameName(parameter->OwnerFunctionName, Symbol->Name) ||
                !SameName(parameter->OwnerClassName, Symbol->OwnerClassName) ||
                !SameName(parameter->OwnerStateName, Symbol->OwnerStateName))
                continue;
            const QString type = parameter->TypeName.trimmed();
            parameters.append(type.isEmpty() ? parameter->Name : type + QLatin1Char(' ') + parameter->Name);
        }
        SignatureText += parameters.join(QStringLiteral(", "));
    }
    SignatureText += QLatin1Char(')');
    return true;
}

bool TQNProjectIndex::BuildSymbolHint(const TQNSymbol* Symbol, QString& HintText, QString& DocComment)
{
    HintText.clear();
    DocComment.clear();
    if (!Symbol)
        return false;
    DocComment = GetBestDocCommentForSymbol(Symbol);
    if (SymbolIsCallableMember(Symbol))
        return BuildFunctionSignature(Symbol, HintText);
    HintText = Symbol->DeclarationText.trimmed();
    if (HintText.isEmpty()) {
        const QString type = Symbol->TypeName.trimmed();
        HintText = type.isEmpty() ? Symbol->Name : type + QLatin1Char(' ') + Symbol->Name;
    }
    return !HintText.trimmed().isEmpty() || !DocComment.trimmed().isEmpty();
}

// ---------------------------------------------------------------------------------------
// Native functions and their C++ implementations

namespace {

bool IsWordCharacter(QChar C)
{
    return C.unicode() < 128 && (C.isLetterOrNumber() || C == QLatin1Char('_'));
}

} // namespace

bool TryExtractNativeFunctionIndex(const QString& DeclarationText, std::int32_t& NativeIndex)
{
    NativeIndex = -1;
    const QString text = DeclarationText.toLower();
    const QLatin1StringView word("native");
    const auto skipBlanks = [&](qsizetype At) {
        while (At < text.size() && text[At].unicode() <= 32)
            ++At;
        return At;
    };
    for (qsizetype found = text.indexOf(word); found >= 0; found = text.indexOf(word, found + word.size())) {
        const qsizetype after = found + word.size();
        if ((found > 0 && IsWordCharacter(text[found - 1])) || (after < text.size() && IsWordCharacter(text[after])))
            continue;
        qsizetype at = skipBlanks(after);
        if (at >= text.size() || text[at] != QLatin1Char('('))
            continue;
        at = skipBlanks(at + 1);
        const qsizetype digitsStart = at;
        while (at < text.size() && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'))
            ++at;
        if (at == digitsStart)
            continue;
        bool bOk = false;
        const std::int32_t value = QStringView(text).mid(digitsStart, at - digitsStart).toInt(&bOk);
        if (!bOk)
            return false;
        NativeIndex = value;
        return true;
    }
    return false;
}

bool TQNProjectIndex::ScriptSymbolIsNative(const TQNSymbol* Symbol)
{
    return Symbol && Symbol->Kind == uskFunction &&
           TextHasIdentifierWord(Symbol->DeclarationText, QStringLiteral("native"));
}

void TQNProjectIndex::IndexNativeCppDirectoriesForClassesDirectory(const QString& ClassesDirectoryName, bool bRecursive)
{
    if (mCppProjectIndex)
        mCppProjectIndex->AddPackageDirectoriesForClassesDirectory(ClassesDirectoryName, bRecursive);
}

bool TQNProjectIndex::FindNativeCppImplementationForSymbol(const TQNSymbol* ScriptSymbol, TQNSymbol*& Symbol,
                                                           bool bReadSources)
{
    Symbol = nullptr;
    if (!ScriptSymbolIsNative(ScriptSymbol) || !mCppProjectIndex)
        return false;
    if (bReadSources && HasFolderPart(ScriptSymbol->SourceFileName))
        IndexNativeCppDirectoriesForClassesDirectory(QFileInfo(ExpandFileName(ScriptSymbol->SourceFileName)).path(),
                                                     false);
    const QString className = ExtractClassNameFromQualifiedName(ScriptSymbol->OwnerClassName);
    std::int32_t nativeIndex = -1;
    TQNCppSymbol* implementation = nullptr;
    if (!(TryExtractNativeFunctionIndex(ScriptSymbol->DeclarationText, nativeIndex) &&
          mCppProjectIndex->FindExecImplementationByNativeIndex(nativeIndex, className, implementation)))
        mCppProjectIndex->FindExecImplementation(ScriptSymbol->Name, className, implementation);
    if (implementation)
        Symbol = implementation->NavigationSymbol();
    return Symbol != nullptr;
}

bool TQNProjectIndex::FindNativeCppImplementationAtDeclaration(const QString& AFileName, std::int32_t Line,
                                                               std::int32_t Column, TQNSymbol*& Symbol,
                                                               bool bReadSources)
{
    Symbol = nullptr;
    const TQNParsedFile* file = GetParsedFile(AFileName);
    if (!file)
        return false;
    for (const auto& symbol : file->Symbols) {
        if ((symbol->Kind == uskFunction || symbol->Kind == uskOperator) && symbol->Line == Line &&
            symbol->Column <= Column && Column <= symbol->Column + symbol->Name.size() &&
            ScriptSymbolIsNative(symbol.get()))
            return FindNativeCppImplementationForSymbol(symbol.get(), Symbol, bReadSources);
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Deus Ex event manager

namespace {

constexpr std::int32_t kEventManagerUndecided = -1;
constexpr std::int32_t kEventManagerUnsupported = 0;
constexpr std::int32_t kEventManagerSupported = 1;
constexpr std::int32_t kEventManagerActorMissing = -2;

struct TEventManagerNative {
    const char* FunctionName;
    std::int32_t NativeIndex;
};

// The natives of class Actor that make up the event manager (712 is not one of them).
const TEventManagerNative kEventManagerNatives[] = {
    {"AISetEventCallback", 710}, {"AIClearEventCallback", 711}, {"AISendEvent", 713},
    {"AIStartEvent", 714},       {"AIEndEvent", 715},           {"AIClearEvent", 716},
};

} // namespace

std::int64_t TQNProjectIndex::KnownClassSourcesStamp() const
{
    // Known folders and class files only grow between changes of the parsed files, which
    // reset the support state anyway; so their counts tell whether anything new is known.
    return (std::int64_t(mKnownClassDirectoryOrder.size()) << 32) + std::int64_t(mKnownClassFiles.size());
}

bool TQNProjectIndex::SupportsDeusExEventManager()
{
    if (mEventManagerSupportState == kEventManagerSupported || mEventManagerSupportState == kEventManagerUnsupported)
        return mEventManagerSupportState == kEventManagerSupported;
    // A game without an indexable Actor would otherwise search the disk on every query.
    if (mEventManagerSupportState == kEventManagerActorMissing &&
        mEventManagerActorMissingStamp == KnownClassSourcesStamp())
        return false;
    const QString actor = QStringLiteral("Actor");
    if (!EnsureClassIndexed(actor)) {
        mEventManagerSupportState = kEventManagerActorMissing;
        mEventManagerActorMissingStamp = KnownClassSourcesStamp();
        return false;
    }
    bool bSupported = true;
    for (const TEventManagerNative& native : kEventManagerNatives) {
        const TQNSymbol* symbol = nullptr;
        std::int32_t nativeIndex = -1;
        if (!FindSymbolInClass(actor, QLatin1StringView(native.FunctionName), symbol) ||
            !TryExtractNativeFunctionIndex(symbol->DeclarationText, nativeIndex) || nativeIndex != native.NativeIndex) {
            bSupported = false;
            break;
        }
    }
    mEventManagerSupportState = bSupported ? kEventManagerSupported : kEventManagerUnsupported;
    return bSupported;
}

bool TQNProjectIndex::FindEventManagerCallAt(const QString& AFileName, std::int32_t ALine, std::int32_t AColumn,
                                             const TQNEventManagerCallSite*& CallSite,
                                             TQNEventManagerNavigationKind& NavigationKind, std::int32_t& StartColumn,
                                             std::int32_t& EndColumn)
{
    CallSite = nullptr;
    NavigationKind = emnkEventName;
    StartColumn = 0;
    EndColumn = 0;
    if (!SupportsDeusExEventManager())
        return false;
    const TQNParsedFile* file = GetParsedFile(AFileName);
    if (!file)
        return false;
    for (const auto& call : file->EventManagerCalls) {
        if (call->ContainsPosition(ALine, AColumn, NavigationKind, StartColumn, EndColumn)) {
            CallSite = call.get();
            return true;
        }
    }
    NavigationKind = emnkEventName;
    StartColumn = 0;
    EndColumn = 0;
    return false;
}

template <class TMatch>
void TQNProjectIndex::CollectEventManagerCalls(const QString& Name, TQNEventManagerCallSiteList* Items, TMatch&& Match)
{
    if (!Items)
        return;
    Items->clear();
    const QString key = TQNLexer::NormalizeIdentifier(Name);
    if (key.isEmpty() || !SupportsDeusExEventManager())
        return;
    for (const auto& [fileKey, file] : mFiles)
        for (const auto& call : file->EventManagerCalls)
            if (Match(call.get(), key))
                Items->push_back(call.get());
}

void TQNProjectIndex::CollectEventManagerCallsByEvent(const QString& EventName, TQNEventManagerCallSiteList* Items)
{
    CollectEventManagerCalls(EventName, Items, [](const TQNEventManagerCallSite* Call, const QString& Key) {
        return Call->NormalizedEventName == Key;
    });
}

void TQNProjectIndex::CollectEventManagerRegistrationsForCallback(const QString& CallbackName, bool bScoreCallback,
                                                                  TQNEventManagerCallSiteList* Items)
{
    CollectEventManagerCalls(
        CallbackName, Items, [bScoreCallback](const TQNEventManagerCallSite *Call, const QString &Key) {
            return Call->Kind == emckSetCallback &&
                   (bScoreCallback ? Call->NormalizedScoreCallbackName : Call->NormalizedCallbackName) == Key;
        });
}

QString TQNProjectIndex::ResolveEventManagerReceiverClass(const TQNEventManagerCallSite* CallSite)
{
    QString receiver = CallSite->ReceiverExpression.trimmed();
    const QString lower = receiver.toLower();
    if (lower.isEmpty() || lower == QLatin1StringView("self") || lower == QLatin1StringView("super"))
        return CallSite->OwnerClassName;
    // a.b.c is typed by a alone.
    const qsizetype dot = receiver.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        receiver = receiver.left(dot).trimmed();
    const QString receiverKey = TQNLexer::NormalizeIdentifier(receiver);
    if (const TQNParsedFile* file = GetParsedFile(CallSite->SourceFileName)) {
        for (const auto& symbol : file->Symbols) {
            if ((symbol->Kind == uskLocalVariable || symbol->Kind == uskParameter) &&
                symbol->NormalizedName == receiverKey &&
                symbol->OwnerFunctionName.compare(CallSite->OwnerFunctionName, Qt::CaseInsensitive) == 0 &&
                symbol->OwnerStateName.compare(CallSite->OwnerStateName, Qt::CaseInsensitive) == 0)
                return CleanTypeNameForCompatibility(symbol->TypeName);
        }
    }
    const TQNSymbol* variable = nullptr;
    if (FindSymbolInClassOrParents(CallSite->OwnerClassName, receiver, variable))
        return CleanTypeNameForCompatibility(variable->TypeName);
    return {};
}

bool TQNProjectIndex::FindEventManagerFunctionInStateChain(const QString& ClassName, const QString& StateName,
                                                           const QString& FunctionName, const TQNSymbol*& Symbol)
{
    return FindMemberAlongStateChain(*this, ClassName, StateName, FunctionName,
                                     [](const TQNSymbol* Candidate) { return Candidate->Kind == uskFunction; }, Symbol);
}

bool TQNProjectIndex::ResolveEventManagerCallback(const TQNEventManagerCallSite* CallSite, bool bScoreCallback,
                                                  const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    if (!CallSite || CallSite->Kind != emckSetCallback)
        return false;
    // Copies: the lookups below may load scripts.
    const QString wanted = bScoreCallback ? CallSite->ScoreCallbackName : CallSite->CallbackName;
    const QString ownerClass = CallSite->OwnerClassName;
    const QString ownerState = CallSite->OwnerStateName;
    if (wanted.isEmpty())
        return false;
    const QString receiverClass = ResolveEventManagerReceiverClass(CallSite);
    if (receiverClass.isEmpty())
        return false;
    if (!ownerState.isEmpty() && receiverClass.compare(ownerClass, Qt::CaseInsensitive) == 0 &&
        FindEventManagerFunctionInStateChain(receiverClass, ownerState, wanted, Symbol))
        return true;
    return FindFunctionInClassOrParents(receiverClass, wanted, Symbol);
}

void TQNProjectIndex::CollectEventManagerCallbackTargets(const QString& EventName, bool bIncludeScoreCallbacks,
                                                         TQNSymbolRefList* Items)
{
    if (!Items)
        return;
    Items->clear();
    TQNEventManagerCallSiteList calls;
    CollectEventManagerCallsByEvent(EventName, &calls);
    QSet<QString> locations;
    const auto addTarget = [&](const TQNEventManagerCallSite* Call, bool bScoreCallback) {
        const TQNSymbol* target = nullptr;
        if (!ResolveEventManagerCallback(Call, bScoreCallback, target))
            return;
        const QString location = target->SourceFileName.toLower() + QLatin1Char(':') + QString::number(target->Line) +
                                 QLatin1Char(':') + QString::number(target->Column);
        if (!locations.contains(location)) {
            locations.insert(location);
            Items->push_back(target);
        }
    };
    for (const TQNEventManagerCallSite* call : calls) {
        if (call->Kind != emckSetCallback)
            continue;
        addTarget(call, false);
        if (bIncludeScoreCallbacks)
            addTarget(call, true);
    }
}

void TQNProjectIndex::CollectResourceSymbolsByName(const QString& ResourceName, TQNSymbolRefList* Items)
{
    if (!Items)
        return;
    Items->clear();
    const QString resourceKey = TQNLexer::NormalizeIdentifier(ResourceName);
    if (resourceKey.isEmpty())
        return;
    for (const auto& [key, file] : mFiles)
        for (const auto& symbol : file->Symbols)
            if (QNSymbolKindIsResource(symbol->Kind) && symbol->NormalizedName == resourceKey)
                Items->push_back(symbol.get());
}
