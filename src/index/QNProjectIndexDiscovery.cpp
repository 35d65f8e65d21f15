#include "QNProjectIndexPrivate.h"

#include "QNAnsiText.h"
#include "QNGameIni.h"
#include "QNLexer.h"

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
    RememberClassFileName(AFileName);
    QString root;
    QString classesDirectory;
    if (TryGetPackageRootFromFile(AFileName, root, classesDirectory))
        RememberEditPackageDirectories(root);
    else
        classesDirectory = QFileInfo(QNExpandPath(AFileName)).absolutePath();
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
    const QString key = TQNLexer::NormalizeIdentifier(QNExpandPath(DirectoryName));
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
                RememberKnownTypeName(next.Text, path, token.LowerText == QLatin1String("class") ? uskClass : uskEnum);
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
