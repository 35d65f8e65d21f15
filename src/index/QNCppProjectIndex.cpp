/*
 * Indexes parsed C++ files under normalized path keys and answers lookups by name: the best
 * callable, a field, an exec implementation by script name or native index, class parents, and the
 * function or class at a line. The name and native-index tables hold pointers into the owned
 * parsed files. Installing or removing a file therefore removes the old file's entries before
 * freeing it, then marks the parent and alias tables stale. Those tables are rebuilt lazily by
 * EnsureDerivedTablesLocked on the next lookup. Methods that touch the tables take mLock, and the
 * Locked helpers expect it to be held. Parsing happens before the lock is taken.
 */
#include "QNCppProjectIndex.h"

#include "QNAnsiText.h"
#include "QNCaseInsensitivePath.h"
#include "QNCppParser.h"
#include "QNFilePath.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>
#include <thread>

namespace {

// Headers first, so that a folder's declarations are in before its definitions.
const char* const kSourceMasks[] = {".h", ".hpp", ".hxx", ".inl", ".cpp", ".cxx", ".cc", ".c"};
// Candidates declared in files with these endings get kScoreImplementationFile.
const char* const kImplementationExtensions[] = {".cpp", ".cxx", ".cc", ".c"};

// Alias chains and parent chains are cut here, so cycles end.
constexpr int kMaxAliasSteps = 32;
constexpr std::int32_t kMaxInheritanceSteps = 128;
// A recursive scan follows no deeper than this, so a folder link loop ends.
constexpr int kMaxRecursiveScanDepth = 32;
// Worker threads for parsing a folder's files; small folders parse on the calling thread.
constexpr unsigned kMaxParseThreads = 8;
// For example, 10 files on 16 cores give min(8, ceil(10/4)) = 3 threads, counting the calling
// thread.
constexpr std::size_t kFilesPerParseThread = 4;

// Owner scores are in the hundreds, the definition and file bonuses in tens, and each argument
// scores at most 40. A same-owner definition in a .cpp scores 1000+100+20 = 1120, against
// 900-1+100+20 = 1019 for the parent's definition.
constexpr std::int32_t kScoreNoOwnerWanted = 400;
constexpr std::int32_t kScoreSameOwner = 1000;
constexpr std::int32_t kScorePrefixedOwner = 950;
constexpr std::int32_t kScoreAncestorOwner = 900;
constexpr std::int32_t kScoreDefinition = 100;
constexpr std::int32_t kScoreImplementationFile = 20;
// The argument scores are summed over the arguments, and a mismatch costs 10, so a wrong type
// ranks below an unknown one, which scores 0.
constexpr std::int32_t kScoreSameArgumentType = 40;
constexpr std::int32_t kScorePrefixedArgumentType = 35;
constexpr std::int32_t kScoreDerivedArgumentType = 25;
constexpr std::int32_t kScoreOtherArgumentType = -10;
// The exec functions take the stack frame and the result pointer.
constexpr std::int32_t kExecParameterCount = 2;

QString ExpandPath(const QString& Name)
{
    // A blank name gives an empty path instead of being expanded.
    return Name.trimmed().isEmpty() ? QString() : QNExpandPath(Name);
}

QString StripTrailingSeparators(QString Path)
{
    // Stops at one character, so the root "/" survives.
    while (Path.size() > 1 && (Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\'))))
        Path.chop(1);
    return Path;
}

// The real path of a folder, matched without regard to case when the exact path does not
// exist; empty when there is none.
QString ExistingFolder(const QString& Path)
{
    if (Path.isEmpty())
        return {};
    if (QFileInfo(Path).isDir())
        return Path;
    // Searched from the root ignoring case, so a path typed in the wrong case still finds the
    // folder.
    const QString real = ResolvePathCaseInsensitive(QStringLiteral("/"), Path);
    return !real.isEmpty() && QFileInfo(real).isDir() ? real : QString();
}

QString LastPathComponent(const QString& Path)
{
    // QFileInfo::fileName gives the last component; callers strip trailing separators first so a
    // folder's own name is returned.
    return QFileInfo(Path).fileName();
}

bool IsImplementationFile(const QString& AFileName)
{
    for (const char* extension : kImplementationExtensions)
        if (AFileName.endsWith(QLatin1StringView(extension), Qt::CaseInsensitive))
            return true;
    return false;
}

bool NamesEqual(const QString& A, const QString& B)
{
    return QNCppTextEqualsIgnoreCase(QStringView(A), QStringView(B));
}

// The folder and, when recursive, its sub-folders (depth-first, name order).
void CollectScanFolders(const QString& Folder, bool bRecursive, int Depth, QStringList& Folders)
{
    // The folder comes first, then each child subtree; Depth starts at 0 for the top folder.
    Folders.append(Folder);
    if (!bRecursive || Depth >= kMaxRecursiveScanDepth)
        return;
    for (const QString& child : ListSubfolders(Folder))
        CollectScanFolders(child, true, Depth + 1, Folders);
}

std::unique_ptr<TQNCppParsedFile> ParseFileFromDisk(const QString& AFileName)
{
    // Running out of memory counts as a failed file and gives null; a missing or unreadable file
    // does too.
    try {
        if (!QFileInfo(AFileName).isFile())
            return nullptr;
        QString text;
        if (!TryReadAnsiTextFile(AFileName, text))
            return nullptr;
        return TQNCppParser::Parse(AFileName, text);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Reads and parses the files; the result keeps the files' order, with null for the failures.
std::vector<std::unique_ptr<TQNCppParsedFile>> ParseFilesFromDisk(const QStringList& FileNames)
{
    // Pre-sized, so each worker writes only its own slot and no lock is needed on the vector.
    std::vector<std::unique_ptr<TQNCppParsedFile>> results(std::size_t(FileNames.size()));
    const std::size_t count = results.size();
    // hardware_concurrency may report 0, which is raised to 1 here.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threadCount =
        unsigned(std::min<std::size_t>({std::size_t(std::min(hardware, kMaxParseThreads)),
                                        (count + kFilesPerParseThread - 1) / kFilesPerParseThread}));
    // Each fetch_add hands out a distinct index, so every file is parsed exactly once whatever the
    // thread count.
    std::atomic<std::size_t> next{0};
    const auto work = [&]() {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            results[i] = ParseFileFromDisk(FileNames[qsizetype(i)]);
    };
    std::vector<std::thread> workers;
    try {
        // Starts at 1 because the calling thread is one of the workers.
        for (unsigned i = 1; i < threadCount; ++i)
            workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer workers: the calling thread takes what is left.
    }
    // The calling thread also works, so every file is parsed even if no worker thread could start.
    work();
    // Joined before returning, since the lambda refers to locals of this function.
    for (std::thread& worker : workers)
        worker.join();
    return results;
}

template <class TKey, class TItem>
void RemoveFromList(QHash<TKey, std::vector<TItem*>>& Table, const TKey& Key, const TItem* Item)
{
    const auto it = Table.find(Key);
    if (it == Table.end())
        return;
    auto& list = it.value();
    // Removes every occurrence of the pointer, then drops an emptied key so lookups find nothing
    // for it.
    list.erase(std::remove(list.begin(), list.end(), Item), list.end());
    if (list.empty())
        Table.erase(it);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle and keys

TQNCppProjectIndex::TQNCppProjectIndex() = default;

// Members go in reverse order of declaration: the borrowing tables before the files.
TQNCppProjectIndex::~TQNCppProjectIndex() = default;

void TQNCppProjectIndex::Clear()
{
    QMutexLocker locker(&mLock);
    // The pointer tables are cleared before mFiles frees the parsed files they point into.
    mTypeAliases.clear();
    mParentByClass.clear();
    mScannedDirectories.clear();
    mNativeRegistrationsByIndex.clear();
    mSymbolsByName.clear();
    mFiles.clear();
    // Nothing remains to derive, so no rebuild is pending.
    bDerivedTablesStale = false;
}

QString TQNCppProjectIndex::NormalizeFileKey(const QString& AFileName)
{
    if (AFileName.trimmed().isEmpty())
        return {};
    const QString expanded = ExpandPath(AFileName);
    // Falls back to the raw name when expansion yields nothing; normalizing lets different
    // spellings of one path share a key.
    return QNCppNormalizeIdentifier(expanded.isEmpty() ? AFileName : expanded);
}

QString TQNCppProjectIndex::NormalizeDirectoryKey(const QString& DirectoryName, bool bRecursive)
{
    const QString key = NormalizeFileKey(StripTrailingSeparators(DirectoryName));
    if (key.isEmpty())
        return {};
    // Recursive and top-level scans of one folder get distinct keys, so each is done once.
    return key + (bRecursive ? QLatin1StringView("|recursive") : QLatin1StringView("|top"));
}

std::size_t TQNCppProjectIndex::FileCount()
{
    QMutexLocker locker(&mLock);
    return mFiles.size();
}

// ---------------------------------------------------------------------------------------
// Adding files

void TQNCppProjectIndex::AddOrUpdateFile(const QString& AFileName, const QString& SourceText)
{
    if (AFileName.trimmed().isEmpty() || !QNCppFileExtensionIsSupported(AFileName) ||
        NormalizeFileKey(AFileName).isEmpty())
        return;
    std::vector<std::unique_ptr<TQNCppParsedFile>> parsed;
    try {
        // Parsing happens outside the lock; on bad_alloc the index stays as it was.
        parsed.push_back(TQNCppParser::Parse(AFileName, SourceText));
    } catch (const std::bad_alloc&) {
        return; // the index stays as it was
    }
    InstallParsedFiles(std::move(parsed));
}

void TQNCppProjectIndex::AddOrUpdateFileFromDisk(const QString& AFileName)
{
    if (AFileName.trimmed().isEmpty() || !QNCppFileExtensionIsSupported(AFileName))
        return;
    std::vector<std::unique_ptr<TQNCppParsedFile>> parsed;
    // A failed read adds a null entry, which InstallParsedFiles skips; an existing entry for the
    // file is then kept.
    parsed.push_back(ParseFileFromDisk(AFileName));
    InstallParsedFiles(std::move(parsed));
}

bool TQNCppProjectIndex::ContainsFile(const QString& AFileName) const
{
    QMutexLocker locker(&mLock);
    return FindFileLocked(AFileName) != nullptr;
}

void TQNCppProjectIndex::RemoveFile(const QString& AFileName)
{
    const QString key = NormalizeFileKey(AFileName);
    if (key.isEmpty())
        return;
    QMutexLocker locker(&mLock);
    const auto found = mFiles.find(key);
    if (found == mFiles.end())
        return;
    // Table entries must go before the erase, because they point into the parsed file that the
    // erase frees.
    RemoveParsedFileSymbols(*found->second);
    RemoveParsedFileNativeRegistrations(*found->second);
    mFiles.erase(found);
    bDerivedTablesStale = true;
}

void TQNCppProjectIndex::InstallParsedFiles(std::vector<std::unique_ptr<TQNCppParsedFile>> ParsedFiles)
{
    QMutexLocker locker(&mLock);
    // One lock covers the whole batch, so lookups see either none or all of its files.
    for (auto& parsed : ParsedFiles) {
        if (!parsed)
            continue;
        const QString key = NormalizeFileKey(parsed->SourceFileName);
        if (!key.isEmpty())
            InstallParsedFileLocked(key, std::move(parsed));
    }
}

void TQNCppProjectIndex::InstallParsedFileLocked(const QString& FileKey, std::unique_ptr<TQNCppParsedFile> ParsedFile)
{
    const auto old = mFiles.find(FileKey);
    if (old != mFiles.end()) {
        // The old version's pointers are removed before its parsed file is destroyed.
        RemoveParsedFileSymbols(*old->second);
        RemoveParsedFileNativeRegistrations(*old->second);
        mFiles.erase(old);
    }
    // The reference names the file now owned by mFiles, which the tables will point into.
    const TQNCppParsedFile& stored = *(mFiles[FileKey] = std::move(ParsedFile));
    AddParsedFileSymbols(stored);
    AddParsedFileNativeRegistrations(stored);
    // Parents and aliases derive from all files; building them once per batch gives the
    // same tables as building them after each file.
    bDerivedTablesStale = true;
}

void TQNCppProjectIndex::RemoveParsedFileSymbols(const TQNCppParsedFile& ParsedFile)
{
    for (const auto& symbol : ParsedFile.Symbols)
        if (!symbol->NormalizedName.isEmpty())
            RemoveFromList(mSymbolsByName, symbol->NormalizedName, symbol.get());
}

void TQNCppProjectIndex::AddParsedFileSymbols(const TQNCppParsedFile& ParsedFile)
{
    for (const auto& symbol : ParsedFile.Symbols)
        if (!symbol->NormalizedName.isEmpty())
            mSymbolsByName[symbol->NormalizedName].push_back(symbol.get());
}

void TQNCppProjectIndex::RemoveParsedFileNativeRegistrations(const TQNCppParsedFile& ParsedFile)
{
    // Negative indices were never entered; RemoveFromList simply finds no key for them.
    for (const auto& registration : ParsedFile.NativeRegistrations)
        RemoveFromList(mNativeRegistrationsByIndex, registration->NativeIndex, registration.get());
}

void TQNCppProjectIndex::AddParsedFileNativeRegistrations(const TQNCppParsedFile& ParsedFile)
{
    for (const auto& registration : ParsedFile.NativeRegistrations)
        if (registration->NativeIndex >= 0)
            mNativeRegistrationsByIndex[registration->NativeIndex].push_back(registration.get());
}

// ---------------------------------------------------------------------------------------
// Folder scans

bool TQNCppProjectIndex::MarkDirectoryScanned(const QString& ScanKey)
{
    QMutexLocker locker(&mLock);
    if (ScanKey.isEmpty() || mScannedDirectories.contains(ScanKey))
        return false;
    mScannedDirectories.insert(ScanKey);
    return true;
}

void TQNCppProjectIndex::AddSourceDirectory(const QString& DirectoryName, bool bRecursive)
{
    if (DirectoryName.trimmed().isEmpty())
        return;
    // The name is expanded, stripped of trailing separators and resolved ignoring case before its
    // key is made, so different spellings of a folder share one scan.
    const QString folder = ExistingFolder(StripTrailingSeparators(ExpandPath(DirectoryName)));
    if (folder.isEmpty())
        return;
    // Recorded before anything is read: a folder is listed once even when listing fails.
    if (!MarkDirectoryScanned(NormalizeDirectoryKey(folder, bRecursive)))
        return;

    QStringList folders;
    // Folders are collected first, then files mask by mask across all folders, so every folder's
    // headers come before any implementation file.
    CollectScanFolders(folder, bRecursive, 0, folders);
    QStringList files;
    for (const char* mask : kSourceMasks) {
        const QLatin1StringView suffix(mask);
        for (const QString& each : std::as_const(folders))
            files += ListFilesWithSuffix(each, suffix);
    }
    // Parsing runs without the lock; installing the batch takes it once.
    InstallParsedFiles(ParseFilesFromDisk(files));
}

void TQNCppProjectIndex::AddPackageDirectoriesForClassesDirectory(const QString& ClassesDirectoryName, bool bRecursive)
{
    const QString classes = StripTrailingSeparators(ExpandPath(ClassesDirectoryName));
    // Only a path whose last component is "Classes", in any case, is handled.
    if (classes.isEmpty() || LastPathComponent(classes).compare(QLatin1StringView("Classes"), Qt::CaseInsensitive) != 0)
        return;
    // The package folder is looked at once: every native lookup of the package passes here,
    // and later ones cost no disk access, also for a package without Inc and Src.
    const QString packageName = QFileInfo(classes).path();
    if (packageName.isEmpty() ||
        !MarkDirectoryScanned(NormalizeDirectoryKey(packageName, bRecursive) + QLatin1StringView("|package")))
        return;
    const QString package = ExistingFolder(packageName);
    if (package.isEmpty())
        return;
    // Each existing Inc or Src child is scanned as a source folder; its own scan key stops
    // repeats.
    for (const char* name : {"Inc", "Src"}) {
        const QString folder = FindChildCaseInsensitive(package, QLatin1StringView(name));
        if (!folder.isEmpty())
            AddSourceDirectory(folder, bRecursive);
    }
}

void TQNCppProjectIndex::AddRelatedSourceDirectoriesForFile(const QString& AFileName, bool bRecursive)
{
    const QString expanded = ExpandPath(AFileName);
    if (expanded.isEmpty())
        return;
    // The folder holding the file is scanned first, whatever its name.
    const QString folder = StripTrailingSeparators(QFileInfo(expanded).path());
    if (folder.isEmpty())
        return;
    AddSourceDirectory(folder, bRecursive);
    const QString last = LastPathComponent(folder);
    // Only a file inside an Inc or Src folder brings in its sibling folders.
    if (last.compare(QLatin1StringView("Inc"), Qt::CaseInsensitive) != 0 &&
        last.compare(QLatin1StringView("Src"), Qt::CaseInsensitive) != 0)
        return;
    const QString package = QFileInfo(folder).path();
    if (package.isEmpty())
        return;
    for (const char* name : {"Inc", "Src"}) {
        const QString sibling = FindChildCaseInsensitive(package, QLatin1StringView(name));
        if (!sibling.isEmpty())
            AddSourceDirectory(sibling, bRecursive); // the file's own folder is skipped by its key
    }
}

// ---------------------------------------------------------------------------------------
// Derived tables

void TQNCppProjectIndex::EnsureDerivedTablesLocked()
{
    if (!bDerivedTablesStale)
        return;
    // Both tables are rebuilt from every file, so the result does not depend on how files were
    // batched.
    RebuildClassParents();
    RebuildTypeAliases();
    bDerivedTablesStale = false;
}

void TQNCppProjectIndex::RebuildClassParents()
{
    mParentByClass.clear();
    for (const auto& [key, file] : mFiles) {
        for (const auto& info : file->Classes) {
            if (info->NormalizedName.isEmpty())
                continue;
            const auto it = mParentByClass.find(info->NormalizedName);
            // The first record of a class wins, but a later record with a parent fills an entry
            // first seen without one.
            if (it == mParentByClass.end())
                mParentByClass.insert(info->NormalizedName, info->NormalizedParentName);
            else if (it.value().isEmpty() && !info->NormalizedParentName.isEmpty())
                it.value() = info->NormalizedParentName;
        }
    }
}

void TQNCppProjectIndex::RebuildTypeAliases()
{
    mTypeAliases.clear();
    for (const auto& [key, file] : mFiles) {
        for (auto alias = file->TypeAliases.cbegin(); alias != file->TypeAliases.cend(); ++alias) {
            // An alias defined two different ways is emptied. Since an empty value is never
            // refilled, a third file cannot revive it.
            const auto it = mTypeAliases.find(alias.key());
            if (it == mTypeAliases.end())
                mTypeAliases.insert(alias.key(), alias.value());
            else if (!it.value().isEmpty() && !NamesEqual(it.value(), alias.value()))
                it.value().clear(); // defined differently in two files: unusable
        }
    }
}

QString TQNCppProjectIndex::ResolveTypeNameLocked(const QString& TypeName) const
{
    QString current = QNCppTrimmedText(TypeName);
    // The alias chain is followed up to kMaxAliasSteps. With aliases X to Y and Y to Z, "X" gives
    // "Z". The walk stops at an unknown name, an emptied alias or an alias to itself.
    for (int step = 0; step < kMaxAliasSteps; ++step) {
        const auto it = mTypeAliases.constFind(QNCppNormalizeIdentifier(current));
        if (it == mTypeAliases.cend() || it.value().isEmpty() || NamesEqual(it.value(), current))
            break;
        current = it.value();
    }
    return current;
}

std::int32_t TQNCppProjectIndex::ClassInheritanceDistance(const QString& ChildName, const QString& AncestorName) const
{
    // Both names are resolved through aliases, then the parent links are walked. If C's parent is
    // B and B's parent is A, then distance(C, A) is 2 and distance(A, C) is -1.
    QString current = QNCppNormalizeIdentifier(ResolveTypeNameLocked(ChildName));
    const QString ancestor = QNCppNormalizeIdentifier(ResolveTypeNameLocked(AncestorName));
    if (current.isEmpty() || ancestor.isEmpty())
        return -1;
    for (std::int32_t steps = 0; steps < kMaxInheritanceSteps; ++steps) {
        if (current == ancestor)
            return steps;
        const auto it = mParentByClass.constFind(current);
        if (it == mParentByClass.cend() || it.value().isEmpty() || it.value() == current)
            return -1;
        current = it.value();
    }
    return -1;
}

struct TQNCppProjectIndex::TOwnerQuery {
    // Compared by QNCppClassNamesMatch against candidate owner names.
    QString Name;              // resolved through the aliases; empty when no owner is wanted
    // Keys[0] is the owner itself, and Keys[d] is its ancestor d steps up.
    std::vector<QString> Keys; // the owner's key, then its ancestors' keys, nearest first
};

TQNCppProjectIndex::TOwnerQuery TQNCppProjectIndex::PrepareOwnerQueryLocked(const QString& PreferredOwnerName) const
{
    TOwnerQuery query;
    query.Name = ResolveTypeNameLocked(PreferredOwnerName);
    QString current = QNCppNormalizeIdentifier(query.Name);
    // Collection stops at a class with no entry, at a self-parent, or at an empty parent, which
    // ends the loop through the empty current.
    while (!current.isEmpty() && std::int32_t(query.Keys.size()) < kMaxInheritanceSteps) {
        query.Keys.push_back(current);
        const auto it = mParentByClass.constFind(current);
        if (it == mParentByClass.cend() || it.value() == current)
            break;
        current = it.value();
    }
    return query;
}

std::int32_t TQNCppProjectIndex::CandidateOwnerScore(const QString& CandidateOwnerName,
                                                     const QString& CandidateOwnerKey, const TOwnerQuery& Query) const
{
    // Most owners are no alias: their key is used as it is, without a copy.
    const auto alias = mTypeAliases.constFind(CandidateOwnerKey);
    const bool bAliased = alias != mTypeAliases.cend() && !alias.value().isEmpty();
    const QString resolvedName = bAliased ? ResolveTypeNameLocked(CandidateOwnerName) : QString();
    const QString& candidate = bAliased ? resolvedName : CandidateOwnerName;
    const QString resolvedKey = bAliased ? QNCppNormalizeIdentifier(resolvedName) : QString();
    const QString& candidateKey = bAliased ? resolvedKey : CandidateOwnerKey;

    // When no owner is wanted, a free candidate scores 400 and a member scores 0.
    if (Query.Name.isEmpty())
        return candidateKey.isEmpty() ? kScoreNoOwnerWanted : 0;
    if (candidateKey.isEmpty())
        return 0;
    if (!Query.Keys.empty() && candidateKey == Query.Keys.front())
        return kScoreSameOwner;
    // Covers owner names that QNCppClassNamesMatch pairs with the wanted name but that have a
    // different key.
    if (QNCppClassNamesMatch(candidate, Query.Name))
        return kScorePrefixedOwner;
    // The parent scores 899, the grandparent 898 and so on, so nearer ancestors win.
    for (std::size_t distance = 1; distance < Query.Keys.size(); ++distance)
        if (Query.Keys[distance] == candidateKey)
            return kScoreAncestorOwner - std::int32_t(distance);
    return 0;
}

std::int32_t TQNCppProjectIndex::ArgumentTypeScore(const QString& ArgumentTypeName, const QString& ParameterTypeName,
                                                   bool bTryInheritance) const
{
    const QString argument = ResolveTypeNameLocked(ArgumentTypeName);
    const QString parameter = ResolveTypeNameLocked(ParameterTypeName);
    if (argument.isEmpty() || parameter.isEmpty())
        return 0;
    if (NamesEqual(argument, parameter))
        return kScoreSameArgumentType;
    if (QNCppClassNamesMatch(argument, parameter))
        return kScorePrefixedArgumentType;
    // Inheritance is tried only in the first pass; the free-function fallback gives unrelated
    // types -10.
    if (bTryInheritance) {
        const std::int32_t distance = ClassInheritanceDistance(argument, parameter);
        if (distance >= 0)
            return kScoreDerivedArgumentType - distance;
    }
    return kScoreOtherArgumentType;
}

// ---------------------------------------------------------------------------------------
// Lookups

TQNCppSymbol* TQNCppProjectIndex::FindBestCallableLocked(const QString& MethodName, const QString& PreferredOwnerName,
                                                         std::int32_t ParameterCount,
                                                         const QStringList& ArgumentTypeNames)
{
    const QString key = QNCppNormalizeIdentifier(MethodName);
    const auto found = mSymbolsByName.constFind(key);
    // An unknown name returns before the derived tables are rebuilt.
    if (key.isEmpty() || found == mSymbolsByName.cend())
        return nullptr;
    EnsureDerivedTablesLocked();
    const TSymbolList& candidates = found.value();
    const bool bOwnerWanted = !QNCppTrimmedText(PreferredOwnerName).isEmpty();
    // The owner chain is prepared once and reused for every candidate.
    const TOwnerQuery ownerQuery = PrepareOwnerQueryLocked(PreferredOwnerName);

    const auto passesFilters = [&](const TQNCppSymbol* Candidate) {
        if (Candidate->Kind != cskFunction && Candidate->Kind != cskMethod)
            return false;
        // A negative count, on either the query or the candidate, means unknown and matches any
        // count.
        return ParameterCount < 0 || Candidate->ParameterCount < 0 || Candidate->ParameterCount == ParameterCount;
    };
    const auto baseScore = [](const TQNCppSymbol* Candidate) {
        return (Candidate->bIsDefinition ? kScoreDefinition : 0) +
               (IsImplementationFile(Candidate->SourceFileName) ? kScoreImplementationFile : 0);
    };
    const auto argumentScore = [&](const TQNCppSymbol* Candidate, bool bTryInheritance) {
        std::int32_t score = 0;
        if (ArgumentTypeNames.isEmpty() || Candidate->ParameterTypeNames.size() != ArgumentTypeNames.size())
            return score;
        for (qsizetype i = 0; i < ArgumentTypeNames.size(); ++i)
            score += ArgumentTypeScore(ArgumentTypeNames[i], Candidate->ParameterTypeNames[i], bTryInheritance);
        return score;
    };

    TQNCppSymbol* best = nullptr;
    std::int32_t bestScore = std::numeric_limits<std::int32_t>::min();
    bool bAmbiguous = false;
    bool bHaveOwnerMatch = false;
    for (TQNCppSymbol* candidate : candidates) {
        // Without a wanted owner, only free functions are considered.
        if (!passesFilters(candidate) || (!bOwnerWanted && !candidate->OwnerName.isEmpty()))
            continue;
        const std::int32_t ownerScore =
            CandidateOwnerScore(candidate->OwnerName, candidate->NormalizedOwnerName, ownerQuery);
        if (ownerScore > 0)
            bHaveOwnerMatch = true;
        const std::int32_t score = ownerScore + baseScore(candidate) + argumentScore(candidate, true);
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
            // A new best clears any earlier tie.
            bAmbiguous = false;
        } else if (score == bestScore && candidate != best) {
            // A declaration and the definition of one method tie harmlessly.
            if (!NamesEqual(candidate->OwnerName, best->OwnerName) ||
                candidate->ParameterCount != best->ParameterCount || candidate->bIsDefinition == best->bIsDefinition)
                bAmbiguous = true;
        }
    }

    // Reached when every candidate scored 0 for ownership.
    if (best && bOwnerWanted && !bHaveOwnerMatch) {
        // No candidate belongs to the wanted class or its ancestors: a free function may.
        best = nullptr;
        bestScore = std::numeric_limits<std::int32_t>::min();
        bAmbiguous = false;
        for (TQNCppSymbol* candidate : candidates) {
            if (!passesFilters(candidate) || !candidate->OwnerName.isEmpty())
                continue;
            const std::int32_t score = baseScore(candidate) + argumentScore(candidate, false);
            if (score > bestScore) {
                best = candidate;
                bestScore = score;
                bAmbiguous = false;
            } else if (score == bestScore && candidate != best && candidate->ParameterCount != best->ParameterCount) {
                bAmbiguous = true;
            }
        }
    }
    return best && !bAmbiguous ? best : nullptr;
}

TQNCppSymbol* TQNCppProjectIndex::FindFieldLocked(const QString& FieldName, const QString& PreferredOwnerName)
{
    const QString key = QNCppNormalizeIdentifier(FieldName);
    const auto found = mSymbolsByName.constFind(key);
    if (key.isEmpty() || found == mSymbolsByName.cend())
        return nullptr;
    EnsureDerivedTablesLocked();
    const bool bOwnerWanted = !QNCppTrimmedText(PreferredOwnerName).isEmpty();
    const TOwnerQuery ownerQuery = PrepareOwnerQueryLocked(PreferredOwnerName);
    TQNCppSymbol* best = nullptr;
    // Starting at 0 with non-positive scores skipped means only owner-matching fields, or free
    // fields when no owner is wanted, can win.
    std::int32_t bestScore = 0;
    bool bAmbiguous = false;
    for (TQNCppSymbol* candidate : found.value()) {
        if (candidate->Kind != cskField)
            continue;
        std::int32_t score = 0;
        if (bOwnerWanted)
            score = CandidateOwnerScore(candidate->OwnerName, candidate->NormalizedOwnerName, ownerQuery);
        else if (candidate->OwnerName.isEmpty())
            score = kScoreNoOwnerWanted;
        if (score <= 0)
            continue;
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
            bAmbiguous = false;
        } else if (score == bestScore && !NamesEqual(candidate->OwnerName, best->OwnerName)) {
            bAmbiguous = true;
        }
    }
    return best && !bAmbiguous ? best : nullptr;
}

TQNCppSymbol* TQNCppProjectIndex::FindExecImplementationByNativeIndexLocked(std::int32_t NativeIndex,
                                                                            const QString& ScriptClassName)
{
    if (NativeIndex < 0)
        return nullptr;
    const auto found = mNativeRegistrationsByIndex.constFind(NativeIndex);
    if (found == mNativeRegistrationsByIndex.cend())
        return nullptr;
    EnsureDerivedTablesLocked();
    const TOwnerQuery ownerQuery = PrepareOwnerQueryLocked(ScriptClassName);
    const TQNCppNativeRegistration* best = nullptr;
    std::int32_t bestScore = 0;
    bool bAmbiguous = false;
    // Registrations are scored only by owner; unrelated owners are skipped.
    for (const TQNCppNativeRegistration* registration : found.value()) {
        const std::int32_t score =
            CandidateOwnerScore(registration->OwnerName, registration->NormalizedOwnerName, ownerQuery);
        if (score <= 0)
            continue;
        if (score > bestScore) {
            best = registration;
            bestScore = score;
            bAmbiguous = false;
        } else if (score == bestScore && (!NamesEqual(registration->OwnerName, best->OwnerName) ||
                                          !NamesEqual(registration->ExecName, best->ExecName))) {
            bAmbiguous = true;
        }
    }
    if (!best || bAmbiguous)
        return nullptr;
    // Copies: the registration is only borrowed.
    const QString execName = best->ExecName;
    const QString ownerName = best->OwnerName;
    // The two-parameter exec form is tried first, then any parameter count.
    TQNCppSymbol* symbol = FindBestCallableLocked(execName, ownerName, kExecParameterCount, {});
    return symbol ? symbol : FindBestCallableLocked(execName, ownerName, -1, {});
}

bool TQNCppProjectIndex::FindExecImplementation(const QString& ScriptFunctionName, const QString& ScriptClassName,
                                                TQNCppSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString name = QNCppTrimmedText(ScriptFunctionName);
    if (name.isEmpty())
        return false;
    // For example, "Spawn" looks up "execSpawn".
    const QString methodName = QLatin1StringView("exec") + name;
    // Each attempt takes the lock on its own.
    return FindBestCallable(methodName, ScriptClassName, kExecParameterCount, Symbol) ||
           FindBestCallable(methodName, ScriptClassName, -1, Symbol);
}

bool TQNCppProjectIndex::FindExecImplementationByNativeIndex(std::int32_t NativeIndex, const QString& ScriptClassName,
                                                             TQNCppSymbol*& Symbol)
{
    QMutexLocker locker(&mLock);
    Symbol = FindExecImplementationByNativeIndexLocked(NativeIndex, ScriptClassName);
    return Symbol != nullptr;
}

bool TQNCppProjectIndex::FindBestCallable(const QString& MethodName, const QString& PreferredOwnerName,
                                          std::int32_t ParameterCount, TQNCppSymbol*& Symbol)
{
    // No argument types, so argument scores are all 0.
    return FindBestCallableTyped(MethodName, PreferredOwnerName, ParameterCount, {}, Symbol);
}

bool TQNCppProjectIndex::FindBestCallableTyped(const QString& MethodName, const QString& PreferredOwnerName,
                                               std::int32_t ParameterCount, const QStringList& ArgumentTypeNames,
                                               TQNCppSymbol*& Symbol)
{
    QMutexLocker locker(&mLock);
    Symbol = FindBestCallableLocked(MethodName, PreferredOwnerName, ParameterCount, ArgumentTypeNames);
    return Symbol != nullptr;
}

bool TQNCppProjectIndex::FindField(const QString& FieldName, const QString& PreferredOwnerName, TQNCppSymbol*& Symbol)
{
    QMutexLocker locker(&mLock);
    Symbol = FindFieldLocked(FieldName, PreferredOwnerName);
    return Symbol != nullptr;
}

bool TQNCppProjectIndex::ClassNameExists(const QString& ClassName)
{
    if (QNCppNormalizeIdentifier(ClassName).isEmpty())
        return false;
    QMutexLocker locker(&mLock);
    EnsureDerivedTablesLocked();
    // The name is resolved through aliases and looked up exactly, then compared loosely against
    // every class.
    const QString key = QNCppNormalizeIdentifier(ResolveTypeNameLocked(ClassName));
    if (mParentByClass.contains(key))
        return true;
    // Linear scan in hash order; the first loose match decides.
    for (auto it = mParentByClass.cbegin(); it != mParentByClass.cend(); ++it)
        if (QNCppClassNamesMatch(it.key(), key))
            return true;
    return false;
}

bool TQNCppProjectIndex::GetParentClassName(const QString& ClassName, QString& ParentClassName)
{
    ParentClassName.clear();
    if (QNCppNormalizeIdentifier(ClassName).isEmpty())
        return false;
    QMutexLocker locker(&mLock);
    EnsureDerivedTablesLocked();
    const QString key = QNCppNormalizeIdentifier(ResolveTypeNameLocked(ClassName));
    const auto found = mParentByClass.constFind(key);
    if (found != mParentByClass.cend()) {
        // A class known with an empty parent returns false.
        ParentClassName = found.value();
    } else {
        for (auto it = mParentByClass.cbegin(); it != mParentByClass.cend(); ++it) {
            if (QNCppClassNamesMatch(it.key(), key)) {
                ParentClassName = it.value();
                break;
            }
        }
    }
    return !ParentClassName.isEmpty();
}

const TQNCppParsedFile* TQNCppProjectIndex::FindFileLocked(const QString& AFileName) const
{
    const QString key = NormalizeFileKey(AFileName);
    if (key.isEmpty())
        return nullptr;
    const auto it = mFiles.find(key);
    return it == mFiles.end() ? nullptr : it->second.get();
}

bool TQNCppProjectIndex::FindFunctionContaining(const QString& AFileName, std::int32_t Line, TQNCppSymbol*& Symbol)
{
    Symbol = nullptr;
    QMutexLocker locker(&mLock);
    const TQNCppParsedFile* file = FindFileLocked(AFileName);
    if (!file)
        return false;
    for (const auto& symbol : file->Symbols) {
        // Only definitions whose valid body range contains Line, inclusive at both ends, count.
        if (!symbol->bIsDefinition || symbol->BodyStartLine <= 0 || symbol->BodyEndLine < symbol->BodyStartLine ||
            Line < symbol->BodyStartLine || Line > symbol->BodyEndLine)
            continue;
        // The smallest body wins, so nested definitions beat enclosing ones; on equal spans the
        // first in the file stays.
        if (!Symbol || symbol->BodyEndLine - symbol->BodyStartLine < Symbol->BodyEndLine - Symbol->BodyStartLine)
            Symbol = symbol.get();
    }
    return Symbol != nullptr;
}

bool TQNCppProjectIndex::FindClassAtLine(const QString& AFileName, std::int32_t Line, QString& ClassName)
{
    ClassName.clear();
    QMutexLocker locker(&mLock);
    const TQNCppParsedFile* file = FindFileLocked(AFileName);
    if (!file)
        return false;
    const TQNCppClassInfo* best = nullptr;
    for (const auto& info : file->Classes) {
        if (info->StartLine > Line || info->EndLine < Line)
            continue;
        // The innermost class whose inclusive range holds Line wins.
        if (!best || info->EndLine - info->StartLine < best->EndLine - best->StartLine)
            best = info.get();
    }
    if (best)
        ClassName = best->Name;
    // A match with an empty name still gives false.
    return !ClassName.isEmpty();
}
