#include "QNProjectIndexPrivate.h"

#include "QNAnsiText.h"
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
    RootDirectoryName.clear();
    ClassesDirectoryName.clear();
    if (AFileName.isEmpty())
        return false;
    const QFileInfo file(QNExpandPath(AFileName));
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
    const QString expanded = QNExpandPath(AFileName);
    const QString key = QNFoldCase(expanded);
    if (mRememberedFiles.contains(key))
        return;
    mRememberedFiles.insert(key);
    RememberClassFileName(AFileName);
    QString root;
    QString classesDirectory;
    if (TryGetPackageRootFromFile(expanded, root, classesDirectory))
        RememberEditPackageDirectoriesForRoot(root);
    else
        classesDirectory = QFileInfo(expanded).absolutePath();
    RememberClassDirectory(classesDirectory);
}

void TQNProjectIndex::RememberEditPackageDirectoriesForRoot(const QString& RootDirectoryName)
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
    const QString root = QNExpandPath(RootDirectoryName);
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
    const QString expanded = QNExpandPath(DirectoryName);
    const QString key = QNFoldCase(expanded);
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
    QStringList expandedFiles;
    expandedFiles.reserve(files.size());
    for (const QString& file : files)
        if (IsScriptFileName(file))
            expandedFiles.append(ExpandFileName(file));
    if (!mLightTypeScanAhead)
        mLightTypeScanAhead = std::make_unique<TQNLightTypeScanAhead>();
    mLightTypeScanAhead->Add(expandedFiles);
}

void TQNProjectIndex::WaitForLightTypeScanAhead()
{
    if (mLightTypeScanAhead)
        mLightTypeScanAhead->WaitUntilIdle();
}

TQNProjectIndex::TFolderListing& TQNProjectIndex::FolderListing(const QString& DirectoryName)
{
    const QString key = QNPathKey(DirectoryName);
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
        const QString lower = QNFoldCase(name);
        if (!Listing.ByLowerName.contains(lower))
            Listing.ByLowerName.insert(lower, file);
    }
}

QString TQNProjectIndex::FindListedFile(const QString& DirectoryName, const QString& AFileName)
{
    TFolderListing& listing = FolderListing(DirectoryName);
    MakeListingNames(listing);
    const QString exact = listing.ByName.value(AFileName);
    return !exact.isEmpty() ? exact : listing.ByLowerName.value(QNFoldCase(AFileName));
}

void TQNProjectIndex::NoteFileInFolderListing(const QString& ExpandedFileName, bool bPresent)
{
    if (!IsScriptFileName(ExpandedFileName))
        return;
    const auto found = mFolderListings.find(QNFoldCase(ExpandedFileFolder(ExpandedFileName)));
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
            if (QNFoldCase(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1)) == lower) {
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
    const QString key = TQNLexer::NormalizeIdentifier(name);
    // A known name (the common case) is settled before the file name is expanded.
    if (!AFileName.isEmpty() && !key.isEmpty() && !mKnownTypeFiles.contains(key))
        RememberKnownTypeEntry(key, name, ExpandFileName(AFileName), Kind);
}

void TQNProjectIndex::RememberKnownTypeEntry(const QString& Key, const QString& AName, const QString& ExpandedFileName,
                                             TQNSymbolKind Kind)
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
    return Token.Kind == utkIdentifier && QNIsLightStructModifierWord(Token.LowerText);
}

void TQNProjectIndex::RememberTypeDefinitionsFromFile(const QString& AFileName)
{
    if (!IsScriptFileName(AFileName))
        return;
    const QString expanded = ExpandFileName(AFileName);
    const QString key = NormalizeFileKey(expanded);
    if (key.isEmpty() || mScannedTypeFiles.contains(key))
        return;
    RememberLightTypeScan(key, expanded, QNLightScanTypeDefinitions(expanded));
}

void TQNProjectIndex::RememberLightTypeScan(const QString& FileKey, const QString& ExpandedFileName,
                                            const TQNLightTypeScan& Scan)
{
    // Recorded whether the file could be read or not, so a failure is not tried again.
    mScannedTypeFiles.insert(FileKey);
    ++mLightScannedFileCount;
    RememberClassFileName(ExpandedFileName);
    for (const TQNLightTypeDefinition& definition : Scan.Definitions)
        RememberKnownTypeName(definition.Name, Scan.Path, definition.Kind);
}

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
            scans[I] = {};
            bFound = mKnownTypeFiles.contains(Key);
            return !bFound;
        },
        pending.size() < kFilesWorthThreads ? 0 : -1);
    return bFound;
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

    // The folders' files in folder order, then every known class file (those the folders did
    // not hold: the others are scanned by then).
    QStringList files;
    for (const QString& directory : std::as_const(mKnownClassDirectoryOrder))
        files += FolderListing(directory).Files;
    if (ScanTypeDefinitionsOfFilesUntilFound(files, key))
        return true;
    if (ScanTypeDefinitionsOfFilesUntilFound(mKnownClassFiles.values(), key))
        return true;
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
