/*
 * Finds script files and types on disk. From a file's path it infers the package root: the folder
 * above a package folder that holds a Classes folder. It reads the edit package list from the game
 * INI found there and remembers each package's Classes folder. Remembering a folder lists its
 * script files, records each as a known class file, and queues it for a light type scan ahead.
 * Folder listings are cached by key and kept in step by NoteFileInFolderListing. A type lookup
 * that misses the tables scans files in folder order until the type appears. The search is then
 * marked exhausted until new files are remembered.
 */
#include "QNProjectIndexPrivate.h"

#include "QNAnsiText.h"
#include "QNFoldCase.h"
#include "QNGameIni.h"
#include "QNInOrderWork.h"
#include "QNLexer.h"
#include "QNLightTypeScan.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace QNProjectIndexDetail;

// ---------------------------------------------------------------------------------------
// Discovery

bool TQNProjectIndex::TryGetPackageRootFromFile(const QString& AFileName, QString& RootDirectoryName,
                                                QString& ClassesDirectoryName)
{
    // Both outputs are cleared, so a failed lookup leaves them empty.
    RootDirectoryName.clear();
    ClassesDirectoryName.clear();
    if (AFileName.isEmpty())
        return false;
    TQNKeyedPath root;
    TQNKeyedPath classes;
    const bool bFound = TryGetPackageRootFromFile(QNKeyPath(AFileName), root, classes);
    RootDirectoryName = root.Path;
    ClassesDirectoryName = classes.Path;
    return bFound;
}

// Expects File to lie in a folder named Classes, matched case-insensitively. Example:
// /g/Pkg/Classes/A.uc gives Classes /g/Pkg/Classes, package /g/Pkg and Root /g. Classes is set
// even when the search fails. The result is true only if Root exists as a folder.
bool TQNProjectIndex::TryGetPackageRootFromFile(const TQNKeyedPath& File, TQNKeyedPath& Root, TQNKeyedPath& Classes)
{
    // The folders are cut from the expanded name and its key, so none is expanded again.
    Root = {};
    Classes = File.Folder();
    const QStringView classesName = QStringView(Classes.Path).mid(Classes.Path.lastIndexOf(QLatin1Char('/')) + 1);
    if (classesName.compare(kClassesFolderName, Qt::CaseInsensitive) != 0)
        return false;
    const TQNKeyedPath package = Classes.Folder();
    // Folder() of a top-level path yields an empty or unchanged path. These checks stop the climb
    // there.
    if (package.Path.isEmpty() || package.Path == Classes.Path)
        return false;
    TQNKeyedPath root = package.Folder();
    if (root.Path.isEmpty() || root.Path == package.Path)
        return false;
    Root = std::move(root);
    return QFileInfo(Root.Path).isDir();
}

void TQNProjectIndex::RememberRelatedPackageDirectoriesForFile(const QString& AFileName)
{
    if (!AFileName.isEmpty())
        RememberRelatedPackageDirectoriesForFile(QNKeyPath(AFileName));
}

void TQNProjectIndex::RememberRelatedPackageDirectoriesForFile(const TQNKeyedPath& File)
{
    // Each file is handled once, by key.
    if (File.IsEmpty() || mRememberedFiles.contains(File.Key))
        return;
    mRememberedFiles.insert(File.Key);
    // The file and its folder are remembered even when no package root is found.
    // RememberClassDirectory itself skips folders not named Classes.
    RememberClassFile(File.Path, true);
    TQNKeyedPath root;
    TQNKeyedPath classesDirectory;
    if (TryGetPackageRootFromFile(File, root, classesDirectory))
        RememberEditPackageDirectoriesForRoot(root);
    RememberClassDirectory(classesDirectory);
}

void TQNProjectIndex::RememberEditPackageDirectoriesForRoot(const QString& RootDirectoryName)
{
    if (!RootDirectoryName.isEmpty())
        RememberEditPackageDirectoriesForRoot(QNKeyPath(RootDirectoryName));
}

void TQNProjectIndex::RememberEditPackageDirectoriesForRoot(const TQNKeyedPath& Root,
                                                            TQNUnreadableGameFiles* Unreadable)
{
    // Reset first, so a report never carries entries over from an earlier call.
    if (Unreadable)
        *Unreadable = {};
    if (Root.IsEmpty() || mRememberedPackageRoots.contains(Root.Key))
        return;
    // Recorded first, so a root without an INI is not tried again.
    mRememberedPackageRoots.insert(Root.Key);

    const QString iniFileName = FindProjectIniFile(Root.Path);
    if (iniFileName.isEmpty())
        return;
    QStringList packages;
    // A failed read records only the INI name; packages found so far are still processed.
    if (!ReadEditPackagesFromIni(iniFileName, &packages) && Unreadable)
        Unreadable->IniFileName = iniFileName;
    const QString& root = Root.Path;
    for (const QString& package : packages) {
        // A folder that cannot be read looks missing or empty; only a caller who asks learns
        // which, at a look more per package.
        QString blocked;
        const QString classesDirectory =
            ResolvePathCaseInsensitive(root, package + QStringLiteral("/Classes"), Unreadable ? &blocked : nullptr);
        if (!classesDirectory.isEmpty() && QFileInfo(classesDirectory).isDir()) {
            RememberClassDirectory(QNKeyExpandedPath(classesDirectory)); // found from the expanded root
            if (Unreadable && IsUnreadableFolder(classesDirectory))
                blocked = classesDirectory;
        }
        if (Unreadable && !blocked.isEmpty() && !Unreadable->Folders.contains(blocked))
            Unreadable->Folders.append(blocked);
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
    if (!DirectoryName.isEmpty())
        RememberClassDirectory(QNKeyPath(DirectoryName));
}

void TQNProjectIndex::RememberClassDirectory(const TQNKeyedPath& Directory)
{
    if (Directory.IsEmpty())
        return;
    const QString& expanded = Directory.Path;
    const QString& key = Directory.Key;
    // Every added file names its folder: a known folder, or one not named Classes, costs no
    // disk access.
    if (mKnownClassDirectories.contains(key) ||
        QFileInfo(expanded).fileName().compare(kClassesFolderName, Qt::CaseInsensitive) != 0)
        return;
    TQNKeyedPath directory = Directory;
    // When the path as given does not exist, its real case is resolved from the top of the file
    // system.
    if (!QFileInfo(expanded).isDir()) {
        // The real spelling, found from the top, is expanded already.
        directory = QNKeyExpandedPath(ResolvePathCaseInsensitive(QStringLiteral("/"), expanded));
    }
    if (directory.Path.isEmpty() || !QFileInfo(directory.Path).isDir())
        return;

    // The key of the given path maps to the resolved path, so later lookups by either spelling's
    // key hit.
    mKnownClassDirectories.insert(key, directory.Path);
    mKnownClassDirectoryOrder.push_back(directory);
    // New files may define the type a search gave up on, so it may run again.
    mTypeScanExhausted = false;
    // A copy: remembering a file never changes a listing, but the table may grow meanwhile.
    // The files are listed from an expanded folder, so their names are expanded already.
    const QStringList files = FolderListing(directory).Files;
    for (const QString& file : files)
        RememberClassFile(file, true);
    QStringList expandedFiles;
    expandedFiles.reserve(files.size());
    for (const QString& file : files)
        if (IsScriptFileName(file))
            expandedFiles.append(file);
    // The scanner is created on first use. Only script files are queued.
    if (!mLightTypeScanAhead)
        mLightTypeScanAhead = std::make_unique<TQNLightTypeScanAhead>();
    mLightTypeScanAhead->Add(expandedFiles);
}

// Blocks until every queued scan ahead is finished.
void TQNProjectIndex::WaitForLightTypeScanAhead()
{
    if (mLightTypeScanAhead)
        mLightTypeScanAhead->WaitUntilIdle();
}

// Reads the disk only on the first request for a folder. Later changes are seen only through
// NoteFileInFolderListing.
TQNProjectIndex::TFolderListing& TQNProjectIndex::FolderListing(const TQNKeyedPath& Directory)
{
    const auto found = mFolderListings.find(Directory.Key);
    if (found != mFolderListings.end())
        return *found;
    TFolderListing listing;
    listing.Files = ListFilesWithSuffix(Directory.Path, kScriptExtension);
    return *mFolderListings.insert(Directory.Key, std::move(listing));
}

// Built once per listing. ByName holds exact file names, and ByLowerName keeps the first listed
// file for each case-folded name.
void TQNProjectIndex::MakeListingNames(TFolderListing& Listing)
{
    if (Listing.bNamesMade)
        return;
    Listing.bNamesMade = true;
    for (const QString& file : std::as_const(Listing.Files)) {
        const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        Listing.ByName.insert(name, file);
        const QString lower = QNFoldCase(name);
        if (!Listing.ByLowerName.contains(lower))
            Listing.ByLowerName.insert(lower, file);
    }
}

QString TQNProjectIndex::FindListedFile(const TQNKeyedPath& Directory, const QString& AFileName)
{
    TFolderListing& listing = FolderListing(Directory);
    MakeListingNames(listing);
    const QString exact = listing.ByName.value(AFileName);
    // An exact name wins over a case-folded match. The result is empty when neither is listed.
    return !exact.isEmpty() ? exact : listing.ByLowerName.value(QNFoldCase(AFileName));
}

// Keeps a cached listing in step with one file. A present file is added only if the disk has it. A
// removed file is dropped only if the disk no longer has it, and the folded entry then points at
// another file with that folded name, if one exists.
void TQNProjectIndex::NoteFileInFolderListing(const TQNKeyedPath& File, bool bPresent)
{
    const QString& ExpandedFileName = File.Path;
    if (!IsScriptFileName(ExpandedFileName))
        return;
    const auto found = mFolderListings.find(File.Folder().Key);
    if (found == mFolderListings.end())
        return; // listed when first needed, with the file or without it
    TFolderListing& listing = *found;
    MakeListingNames(listing);
    const QString name = ExpandedFileName.mid(ExpandedFileName.lastIndexOf(QLatin1Char('/')) + 1);
    const QString lower = QNFoldCase(name);
    const QString listed = listing.ByName.value(name);
    if (bPresent) {
        // Only a name the listing lacks costs a look at the disk.
        if (!listed.isEmpty() || !QFileInfo(ExpandedFileName).isFile())
            return;
        listing.Files.append(ExpandedFileName);
        listing.ByName.insert(name, ExpandedFileName);
        if (!listing.ByLowerName.contains(lower))
            listing.ByLowerName.insert(lower, ExpandedFileName);
        // A new file may define a type a past search missed.
        mTypeScanExhausted = false;
        return;
    }
    // Nothing to drop when the name is not listed or the file still exists.
    if (listed.isEmpty() || QFileInfo(listed).exists())
        return;
    listing.Files.removeAll(listed);
    listing.ByName.remove(name);
    if (listing.ByLowerName.value(lower) == listed) {
        listing.ByLowerName.remove(lower);
        for (const QString& file : std::as_const(listing.Files)) {
            if (QNFoldCase(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1)) == lower) {
                listing.ByLowerName.insert(lower, file);
                break;
            }
        }
    }
}

void TQNProjectIndex::RememberClassFileName(const QString& AFileName)
{
    RememberClassFile(AFileName, false);
}

// The class name comes from the file name. The first file seen for a key is kept, and later files
// of the same class name are ignored for mKnownClassFiles.
void TQNProjectIndex::RememberClassFile(const QString& AFileName, bool bExpanded)
{
    if (!IsScriptFileName(AFileName))
        return;
    const QString className = ScriptClassName(AFileName);
    const QString key = TQNLexer::NormalizeIdentifier(className);
    if (key.isEmpty())
        return;
    // An expanded name is used as is, saving a second expansion.
    const QString expanded = bExpanded ? AFileName : ExpandFileName(AFileName);
    if (!mKnownClassFiles.contains(key)) {
        mKnownClassFiles.insert(key, expanded);
        mTypeScanExhausted = false;
    }
    // An unqualified name serves as its own key. Any other name goes through
    // RememberKnownTypeName, which cuts it to the class name.
    if (IsUnqualifiedTypeName(className))
        RememberKnownTypeEntry(key, className, expanded, uskClass);
    else
        RememberKnownTypeName(className, expanded, uskClass);
}

void TQNProjectIndex::RememberKnownTypeName(const QString& TypeName, const QString& AFileName, TQNSymbolKind Kind)
{
    const QString name = QNExtractClassNameFromQualifiedName(TypeName);
    const QString key = TQNLexer::NormalizeIdentifier(name);
    // A known name (the common case) is settled before the file name is expanded.
    if (!AFileName.isEmpty() && !key.isEmpty() && !mKnownTypeFiles.contains(key))
        RememberKnownTypeEntry(key, name, ExpandFileName(AFileName), Kind);
}

void TQNProjectIndex::RememberKnownTypeEntry(const QString& Key, const QString& AName, const QString& ExpandedFileName,
                                             TQNSymbolKind Kind)
{
    // The first entry for a key wins. The stamp changes only when an entry is added, which makes
    // the cached type items rebuild.
    if (Key.isEmpty() || mKnownTypeFiles.contains(Key))
        return;
    ++mKnownTypesStamp;
    mKnownTypeFiles.insert(Key, ExpandedFileName);
    mKnownTypeNames.insert(Key, AName);
    mKnownTypeKinds.insert(Key, Kind);
}

void TQNProjectIndex::CollectKnownClassDirectories(QStringList* Items) const
{
    if (!Items)
        return;
    Items->clear();
    // Folders are listed in the order they were remembered.
    Items->reserve(qsizetype(mKnownClassDirectoryOrder.size()));
    for (const TQNKeyedPath& directory : mKnownClassDirectoryOrder)
        Items->append(directory.Path);
}

bool TQNProjectIndex::IsLightStructModifierToken(const TQNToken& Token)
{
    return Token.Kind == utkIdentifier && QNIsLightStructModifierWord(Token.LowerText);
}

// Scans one file on the calling thread, unless it was scanned before.
void TQNProjectIndex::RememberTypeDefinitionsFromFile(const QString& AFileName)
{
    if (!IsScriptFileName(AFileName))
        return;
    const TQNKeyedPath file = QNKeyFileName(AFileName);
    if (file.IsEmpty() || mScannedTypeFiles.contains(file.Key))
        return;
    RememberLightTypeScan(file.Key, file.Path, QNLightScanTypeDefinitions(file.Path));
}

// The file counts as a class file, and each type it defines is recorded under the scan's own path.
void TQNProjectIndex::RememberLightTypeScan(const QString& FileKey, const QString& ExpandedFileName,
                                            const TQNLightTypeScan& Scan)
{
    // Recorded whether the file could be read or not, so a failure is not tried again.
    mScannedTypeFiles.insert(FileKey);
    ++mLightScannedFileCount;
    RememberClassFile(ExpandedFileName, true);
    for (const TQNLightTypeDefinition& definition : Scan.Definitions)
        RememberKnownTypeName(definition.Name, Scan.Path, definition.Kind);
}

// Returns whether Key is known after scanning. Files already scanned are skipped before any work
// starts.
bool TQNProjectIndex::ScanTypeDefinitionsOfFilesUntilFound(const QStringList& Files, const QString& Key)
{
    // Fewer files are read sooner than threads start.
    constexpr std::size_t kFilesWorthThreads = 32;
    struct TPending {
        QString FileKey;
        QString ExpandedFileName;
    };
    std::vector<TPending> pending;
    for (const QString& file : Files) {
        if (!IsScriptFileName(file))
            continue;
        QString expanded = ExpandFileName(file);
        // The key is folded from the expanded name, the same form RememberTypeDefinitionsFromFile
        // uses.
        QString fileKey = QNFoldCase(expanded); // the file key of an expanded name
        if (!fileKey.isEmpty() && !mScannedTypeFiles.contains(fileKey))
            pending.push_back({std::move(fileKey), std::move(expanded)});
    }
    // Scans made ahead are taken, the other files read and tokenised on several threads; what
    // they define is recorded here, file by file in list order, up to the one that defines
    // the type, as one file after the other would be.
    std::vector<TQNLightTypeScan> scans(pending.size());
    TQNLightTypeScanAhead* ahead = mLightTypeScanAhead.get();
    bool bFound = false;
    QNRunInOrder(
        pending.size(),
        [&](std::size_t I) {
            const QString& file = pending[I].ExpandedFileName;
            if (!ahead || !ahead->Take(file, scans[I]))
                scans[I] = QNLightScanTypeDefinitions(file);
        },
        [&](std::size_t I) {
            if (!mScannedTypeFiles.contains(pending[I].FileKey)) // a file listed twice is read once
                RememberLightTypeScan(pending[I].FileKey, pending[I].ExpandedFileName, scans[I]);
            // Each scan is freed once recorded, so memory holds only the scans not yet handled.
            scans[I] = {};
            // Checked after every file, and returning false ends the run at the first file that
            // makes Key known.
            bFound = mKnownTypeFiles.contains(Key);
            return !bFound;
        },
        pending.size() < kFilesWorthThreads ? 0 : -1);
    return bFound;
}

// Answers from the tables when it can. An exhausted search returns false without reading the disk
// until new files are remembered.
bool TQNProjectIndex::ScanKnownTypeDefinitionsUntilFound(const QString& TypeName)
{
    const QString key = TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(TypeName));
    if (key.isEmpty())
        return false;
    if (mKnownTypeFiles.contains(key))
        return true;
    if (mTypeScanExhausted)
        return false;

    // The folders' files in folder order, then every known class file (those the folders did
    // not hold: the others are scanned by then).
    QStringList files;
    for (const TQNKeyedPath& directory : mKnownClassDirectoryOrder)
        files += FolderListing(directory).Files;
    if (ScanTypeDefinitionsOfFilesUntilFound(files, key))
        return true;
    if (ScanTypeDefinitionsOfFilesUntilFound(mKnownClassFiles.values(), key))
        return true;
    // Set only after both passes miss. Remembering a new folder or class file, or noting a new
    // listed file, clears it.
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

// Outputs are reset even on a miss, and Kind falls back to uskUnknown when no kind is recorded.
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
