/*
 * Picks the game folder a session works in and feeds the folders of opened scripts to background
 * indexing. StartBackgroundIndexingAtStartup runs first: it marks the command-line files as open
 * in an editor for the indexer, starts collecting unreadable-folder problems and queues the
 * start-up root. OpenCommandLineFiles then opens those files, ends the collection and shows one
 * warning for everything. Every script opened through OpenScriptFile passes IndexDirectoryForFile,
 * which queues its root once per directory key or remembers related package folders.
 * HandleIndexerProgress turns the queued reason into the active one when a run starts, then logs
 * the run, refreshes the class tree and, after ExecuteFullProjectReindex, pushes the open
 * documents back.
 */
#include "QNMainProjectController.h"

#include "QNFilePath.h"
#include "QNFoldCase.h"
#include "QNPathKey.h"
#include "QNGameIni.h"
#include "QNLexer.h"
#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNMainDocuments.h"
#include "QNMainSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// Always matched case-insensitively, so "-ROOT=D:\Game" counts as a root argument too.
const QString RootArgumentPrefix = QStringLiteral("-root=");
// The reason of the start-up run begins so; its end logs the start-up time.
const QString StartupReasonPrefix = QStringLiteral("startup project root:");

// Chops every trailing slash or backslash but never the last character, so "/" stays "/" while
// "C:\Games\\" becomes "C:\Games" and "C:\" becomes "C:".
QString WithoutTrailingSeparator(QString Path)
{
    while (Path.size() > 1 && (Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\'))))
        Path.chop(1);
    return Path;
}

QString StripQuotes(const QString& Text)
{
    // Only one matching pair is removed, and only when both ends carry the same quote: "'x'" gives
    // "x", while "'x\"" and a lone "\"" come back unchanged.
    if (Text.size() > 1 && ((Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"'))) ||
                            (Text.startsWith(QLatin1Char('\'')) && Text.endsWith(QLatin1Char('\'')))))
        return Text.mid(1, Text.size() - 2);
    return Text;
}

// Wall-clock milliseconds; elapsed times are the difference of two such readings.
std::uint64_t TickCount()
{
    return static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
}

// A paragraph of the start-up message: what of a game folder goes unindexed, and why.
QString UnreadableGameFilesText(const QString& Root, const TQNUnreadableGameFiles& Unreadable)
{
    // The INI line, when there is one, comes before the folder lines, each on its own line under
    // one heading.
    QStringList lines;
    if (!Unreadable.IniFileName.isEmpty())
        lines << QStringLiteral("Game INI cannot be read (no package is indexed): %1").arg(Unreadable.IniFileName);
    for (const QString& folder : Unreadable.Folders)
        lines << QStringLiteral("Folder cannot be read (its scripts are not indexed): %1").arg(folder);
    return QStringLiteral("Quarnel could not read everything in the game folder %1:\n\n").arg(Root) +
           lines.join(QLatin1Char('\n'));
}

} // namespace

// The caption is read once, here, so BaseCaption is the title the window had when the controller
// was built. The start tick taken here is what the start-up indexing time in LogIndexingFinished
// is measured from.
TQNMainProjectController::TQNMainProjectController(QWidget& AWindow, QAction* AReindexAction,
                                                   const QStringList& AArguments, TQNMainWindowSettings& ASettings,
                                                   TQNProjectIndex& AIndex, TQNDocumentManager& ADocuments,
                                                   IQNBuildLog& ALog, IQNBottomPanel& ABottomPanel,
                                                   const TQNControllerLink<IQNClassTreeView>& AClassTree)
    : mWindow(AWindow), mnuBuildReindexProject(AReindexAction), mCommandLineArguments(AArguments), mSettings(ASettings),
      mIndex(AIndex), mDocuments(ADocuments), mLog(ALog), mBottomPanel(ABottomPanel), mClassTree(AClassTree),
      mBaseCaption(AWindow.windowTitle()), mProgramStartTickCount(TickCount())
{
}

namespace {

// NormalizeDirectoryForCache of a folder keyed already. An expanded name ends in a separator
// only when that is a backslash, a letter of a name here.
QString DirectoryCacheKey(const TQNKeyedPath& Directory)
{
    // A path ending in a backslash is stripped and case-folded again instead of using its stored
    // Key, so the key never carries that trailing separator.
    return Directory.Path.endsWith(QLatin1Char('\\')) ? QNFoldCase(WithoutTrailingSeparator(Directory.Path))
                                                      : Directory.Key;
}

} // namespace

QString TQNMainProjectController::NormalizeDirectoryForCache(const QString& DirectoryName)
{
    // An empty name gives an empty key without going through QNKeyPath.
    if (DirectoryName.isEmpty())
        return {};
    return DirectoryCacheKey(QNKeyPath(DirectoryName));
}

// Root is cleared first, so every false return leaves it empty. A file starts the search at its
// own folder, and anything else starts at its expanded name; then each folder is asked for the
// game INI, walking up one parent at a time. For "D:\Game\Classes\A.uc" it tries
// "D:\Game\Classes", then "D:\Game", then "D:".
bool TQNMainProjectController::TryNormalizeProjectRoot(const QString& CandidatePath, QString& Root) const
{
    Root.clear();
    const QString candidate = StripQuotes(CandidatePath.trimmed());
    if (candidate.isEmpty())
        return false;
    const QFileInfo info(candidate);
    QString current = info.isFile() ? info.absolutePath() : QNExpandPath(candidate);
    current = WithoutTrailingSeparator(current);
    while (!current.isEmpty()) {
        QString systemDirectory;
        if (!FindGameIniFile(current, mSettings.GameIniFileName, systemDirectory).isEmpty()) {
            Root = current;
            return true;
        }
        const QString parent = WithoutTrailingSeparator(QFileInfo(current).absolutePath());
        // At the top of the drive the parent equals the folder itself, which ends the walk; the
        // comparison ignores case.
        if (parent.compare(current, Qt::CaseInsensitive) == 0)
            return false;
        current = parent;
    }
    return false;
}

bool TQNMainProjectController::TryFindProjectRootBesideExecutable(QString& Root) const
{
    return TryNormalizeProjectRoot(QCoreApplication::applicationDirPath(), Root);
}

// RootArgumentValue holds the trimmed text after the prefix even when false is returned only for
// the empty case, so "-root=   " gives false with an empty value.
bool TQNMainProjectController::IsRootCommandLineArgument(const QString& Argument, QString& RootArgumentValue)
{
    RootArgumentValue.clear();
    if (!Argument.startsWith(RootArgumentPrefix, Qt::CaseInsensitive))
        return false;
    RootArgumentValue = Argument.mid(RootArgumentPrefix.size()).trimmed();
    return !RootArgumentValue.isEmpty();
}

// Every -root= argument is tried in order and an invalid one is passed over silently here;
// OpenCommandLineFiles is what reports it. The stored root is tried only when it is non-empty.
bool TQNMainProjectController::TryFindStartupProjectRoot(QString& Root) const
{
    for (const QString& argument : mCommandLineArguments) {
        QString value;
        if (IsRootCommandLineArgument(argument.trimmed(), value) && TryNormalizeProjectRoot(value, Root))
            return true;
    }
    if (!mSettings.RootDirectoryName.isEmpty() && TryNormalizeProjectRoot(mSettings.RootDirectoryName, Root))
        return true;
    return TryFindProjectRootBesideExecutable(Root);
}

// Reasons pile up with "; " between them until a run starts: "A", then "B", then "A" again gives
// "A; B". The check is a substring test, so a reason contained in one already queued is dropped
// too.
void TQNMainProjectController::QueueIndexingReason(const QString& Reason)
{
    if (Reason.isEmpty())
        return;
    QString& queued = mQueuedIndexingReason;
    if (queued.isEmpty())
        queued = Reason;
    else if (!queued.contains(Reason))
        queued += QStringLiteral("; ") + Reason;
}

void TQNMainProjectController::StartBackgroundIndexingForRoot(const QString& Root, const QString& Reason)
{
    if (!Root.isEmpty())
        StartBackgroundIndexingForRoot(QNKeyPath(Root), Reason);
}

// The settings record takes the root before the once-per-root check, so the root in use follows
// the latest valid request even when that root was queued before. A folder without the game INI
// changes nothing, not even the setting.
void TQNMainProjectController::StartBackgroundIndexingForRoot(const TQNKeyedPath& RootFolder, const QString& Reason)
{
    TQNProjectIndex* index = &mIndex;
    const QString key = DirectoryCacheKey(RootFolder);
    const QString& Root = RootFolder.Path;
    if (Root.isEmpty() || key.isEmpty())
        return;
    QString systemDirectory;
    if (FindGameIniFile(Root, mSettings.GameIniFileName, systemDirectory).isEmpty())
        return;
    mSettings.RootDirectoryName = Root;
    if (mIndexedProjectRoots.contains(key))
        return;
    mIndexedProjectRoots.insert(key);
    TQNUnreadableGameFiles unreadable;
    // Unreadable INI and folders are only gathered between StartBackgroundIndexingAtStartup and
    // the end of OpenCommandLineFiles; at other times a null pointer is passed.
    index->RememberEditPackageDirectoriesForRoot(RootFolder, bCollectingStartupProblems ? &unreadable : nullptr);
    if (!unreadable.IsEmpty())
        mStartupGameFolderProblems << UnreadableGameFilesText(Root, unreadable);
    // A caller without a reason gets "project root: " and the folder.
    QueueIndexingReason(Reason.isEmpty() ? QStringLiteral("project root: ") + Root : Reason);
    if (mDocuments.IndexerWorker())
        mDocuments.IndexerWorker()->QueueProjectRoot(RootFolder, false);
}

// Cached by the exact trimmed argument text. Callers use or copy the result at once, since a later
// insert into the hash may move its entries.
const TQNKeyedPath& TQNMainProjectController::KeyedCommandLineFile(const QString& Text)
{
    auto it = mKeyedCommandLineFiles.find(Text);
    if (it == mKeyedCommandLineFiles.end())
        it = mKeyedCommandLineFiles.insert(Text, QNKeyPath(Text));
    return *it;
}

void TQNMainProjectController::StartBackgroundIndexingAtStartup()
{
    // The files named on the command line open right after this: the indexer started here
    // leaves them to their documents instead of parsing them as well.
    if (TQNProjectIndexerWorker* indexer = mDocuments.IndexerWorker()) {
        // Every non-root argument is claimed, files or not; OpenCommandLineFiles releases the
        // claim of each one that turns out missing or fails to open.
        for (const QString& argument : mCommandLineArguments) {
            const QString text = argument.trimmed();
            if (!text.isEmpty() && !text.startsWith(RootArgumentPrefix, Qt::CaseInsensitive))
                indexer->SetFileOpenInEditor(KeyedCommandLineFile(text).Key, true);
        }
    }
    // What cannot be read in a game folder indexed from here to the end of OpenCommandLineFiles
    // is told in its message.
    bCollectingStartupProblems = true;
    QString root;
    if (TryFindStartupProjectRoot(root))
        StartBackgroundIndexingForRoot(root, QStringLiteral("startup project root: ") + root);
}

bool TQNMainProjectController::OpenCommandLineFiles()
{
    bool bOpened = false;
    QStringList problems;
    for (const QString& argument : mCommandLineArguments) {
        const QString text = argument.trimmed();
        if (text.isEmpty())
            continue;
        // Any "-root=" names a root, never a file, even with nothing after it.
        if (text.startsWith(RootArgumentPrefix, Qt::CaseInsensitive)) {
            QString rootValue;
            // A bare "-root=" leaves rootPath empty and is skipped below without a message.
            const QString rootPath =
                IsRootCommandLineArgument(text, rootValue) ? QNExpandPath(StripQuotes(rootValue)) : QString();
            QString root;
            if (rootPath.isEmpty())
                continue;
            // A named folder that does not exist is reported under "-root=" with its expanded
            // path.
            if (!QFileInfo::exists(rootPath)) {
                problems << QStringLiteral("Game folder not found (%1): %2").arg(RootArgumentPrefix, rootPath);
                continue;
            }
            // A folder of another game (or none) is passed over just the same: it is said too.
            if (TryNormalizeProjectRoot(rootValue, root))
                continue;
            QString systemDirectory;
            QString unreadable;
            // Run again only to learn why the INI was not found: an unreadable name makes the
            // message say so, and otherwise the folder simply lacks the INI.
            FindGameIniFile(rootPath, mSettings.GameIniFileName, systemDirectory, &unreadable);
            if (!unreadable.isEmpty())
                problems << QStringLiteral("Game folder cannot be read (%1): %2").arg(RootArgumentPrefix, unreadable);
            else
                problems << QStringLiteral("Not a game folder (%1): %2 has no %3 in its System folder")
                                .arg(RootArgumentPrefix, rootPath, mSettings.GameIniFileName);
            continue;
        }
        // The one place a named file enters: keyed here, once.
        const TQNKeyedPath file = KeyedCommandLineFile(text);
        const QString& path = file.Path;
        if (path.isEmpty())
            continue;
        // A folder or a missing path both end here.
        if (!QFileInfo(path).isFile()) {
            // Claimed for a document at the start; none comes.
            if (TQNProjectIndexerWorker* indexer = mDocuments.IndexerWorker())
                indexer->SetFileOpenInEditor(file.Key, false);
            problems << QStringLiteral("File not found: %1").arg(path);
            continue;
        }
        QString error;
        // OpenScriptFile also hands the script's folder to indexing and focuses the editor.
        if (OpenScriptFile(file, {}, &error)) {
            bOpened = true;
            continue;
        }
        if (TQNProjectIndexerWorker* indexer = mDocuments.IndexerWorker())
            indexer->SetFileOpenInEditor(file.Key, false);
        problems << (error.isEmpty() ? QStringLiteral("Cannot open \"%1\".").arg(path) : error);
    }
    QStringList paragraphs;
    if (!problems.isEmpty())
        paragraphs << QStringLiteral("Quarnel could not open everything named on the command line:\n\n") +
                          problems.join(QLatin1Char('\n'));
    // The start-up game-folder paragraphs follow the command-line one, and the list is emptied so
    // a later call does not repeat them.
    paragraphs += std::exchange(mStartupGameFolderProblems, {});
    // From here on, unreadable game files of newly queued roots are no longer collected.
    bCollectingStartupProblems = false;
    if (!paragraphs.isEmpty())
        QNPrompt(TQNPromptKind::Warning, paragraphs.join(QStringLiteral("\n\n")));
    return bOpened;
}

void TQNMainProjectController::IndexDirectoryForFile(const QString& AFileName)
{
    IndexDirectoryForFile(QNKeyPath(AFileName));
}

// Each folder is looked at once per run: its key is stored after either branch, so a folder
// without a game root is not searched again. A path that is not an existing folder is skipped
// without being stored and is looked at again next time.
void TQNMainProjectController::IndexDirectoryForFile(const TQNKeyedPath& File)
{
    if (File.IsEmpty())
        return;
    const QString& fileName = File.Path;
    const TQNKeyedPath folder = File.Folder();
    const QString key = DirectoryCacheKey(folder);
    if (mIndexedDirectories.contains(key) || !QFileInfo(folder.Path).isDir())
        return;
    QString root;
    // A file under a game root queues the whole root, itself at most once; any other file only
    // gets its related package folders remembered.
    if (TryNormalizeProjectRoot(fileName, root)) {
        StartBackgroundIndexingForRoot(root, QStringLiteral("active file required indexing: ") + fileName);
    } else {
        QueueIndexingReason(QStringLiteral("related package directories for: ") + fileName);
        mIndex.RememberRelatedPackageDirectoriesForFile(File);
    }
    mIndexedDirectories.insert(key, folder.Path);
}

// Error is cleared first, so a missing file returns false with no reason. The folder is handed to
// indexing before the document opens. The check results follow the active document whether or not
// the open succeeded.
bool TQNMainProjectController::OpenScriptFile(const TQNKeyedPath& File, const TQNOpenScriptOptions& Options,
                                              QString* Error)
{
    if (Error)
        Error->clear();
    if (!QFileInfo(File.Path).isFile())
        return false;
    IndexDirectoryForFile(File);
    const bool bOpened =
        mDocuments.OpenFileAt(File, {.Line = Options.Line, .Column = Options.Column, .bRecordHistory = true}, Error);
    mBottomPanel.UpdateCheckResultsForActiveDocument();
    if (bOpened && Options.bUpdateClassTree && mClassTree) {
        mClassTree->RefreshClassTree();
        mClassTree->LocateActiveDocumentInClassTree();
    }
    // The user asked for the script: what is typed next goes into it, wherever the request came
    // from (the class tree, a dialog, another window).
    if (bOpened)
        QNFocusActiveEditor(mDocuments);
    return bOpened;
}

QStringList TQNMainProjectController::IndexedDirectories() const
{
    // The folders' real names, in the hash's own order.
    return QStringList(mIndexedDirectories.cbegin(), mIndexedDirectories.cend());
}

void TQNMainProjectController::HandleIndexerProgress(const QString& ProgressText, bool bBusy, int ProcessedFiles,
                                                     int TotalFiles)
{
    // The start of a busy stretch: its time is taken and the queued reasons become the active
    // ones, so reasons queued while it runs belong to the next run.
    if (bBusy && !bIndexerBusyLast) {
        mIndexingStartTickCount = TickCount();
        mActiveIndexingReason = mQueuedIndexingReason;
        mQueuedIndexingReason.clear();
    }
    if (!bBusy)
        mWindow.setWindowTitle(mBaseCaption);
    else if (!ProgressText.isEmpty())
        mWindow.setWindowTitle(mBaseCaption + QStringLiteral(" - ") + ProgressText);
    else
        mWindow.setWindowTitle(mBaseCaption + QStringLiteral(" - Indexing scripts"));
    // The end of a busy stretch logs the run and, when a full reindex is pending, pushes the open
    // documents into the fresh index.
    if (!bBusy && bIndexerBusyLast) {
        LogIndexingFinished(mActiveIndexingReason, TickCount() - mIndexingStartTickCount, ProcessedFiles, TotalFiles);
        mActiveIndexingReason.clear();
        RestoreOpenDocumentsAfterFullReindex();
        // Spares the first lookup of a name the index lacks a pass over every script's symbols.
        mIndex.PrepareIndexWideLookups();
    }
    bIndexerBusyLast = bBusy;
    // Reindex Project stays disabled while the indexer is busy, which keeps
    // ExecuteFullProjectReindex from being asked for during a run.
    if (mnuBuildReindexProject)
        mnuBuildReindexProject->setEnabled(!bBusy);
    // Once per new count of processed files while indexing runs, and once more at its end.
    if (mClassTree && (!bBusy || ProcessedFiles != mClassTreeLastProcessedFiles)) {
        mClassTreeLastProcessedFiles = ProcessedFiles;
        mClassTree->RefreshClassTree();
        mClassTree->LocateActiveDocumentInClassTree();
    }
}

QString TQNMainProjectController::FormatElapsedMilliseconds(std::uint64_t AMilliseconds)
{
    // Seconds are not padded but milliseconds are padded to three digits: 61005 gives total 61,
    // minutes 1, seconds 1, rest "005", so "1 min 1.005 sec".
    const std::uint64_t totalSeconds = AMilliseconds / 1000;
    const std::uint64_t minutes = totalSeconds / 60;
    const std::uint64_t seconds = totalSeconds % 60;
    const QString rest = QStringLiteral("%1").arg(AMilliseconds % 1000, 3, 10, QLatin1Char('0'));
    if (minutes > 0)
        return QStringLiteral("%1 min %2.%3 sec").arg(minutes).arg(seconds).arg(rest);
    return QStringLiteral("%1.%2 sec").arg(seconds).arg(rest);
}

void TQNMainProjectController::LogIndexingFinished(const QString& Reason, std::uint64_t ElapsedMilliseconds,
                                                   int ProcessedFiles, int TotalFiles)
{
    // An empty reason, such as a run that started with nothing queued, is logged as "unknown
    // reason".
    const QString reason = Reason.isEmpty() ? QStringLiteral("unknown reason") : Reason;
    const QString counts = QStringLiteral(" (%1/%2 files)").arg(ProcessedFiles).arg(TotalFiles);
    // Only the first run whose reason begins with the start-up prefix gets the start-up line,
    // measured from program start rather than from the run's own start; "startup project root:
    // D:\Game; related package directories for: x.uc" still counts, since only the beginning is
    // checked.
    if (!bStartupIndexingElapsedReported && reason.startsWith(StartupReasonPrefix, Qt::CaseInsensitive)) {
        bStartupIndexingElapsedReported = true;
        mLog.AppendBuildOutputLine(QStringLiteral("> Startup script indexing time: ") +
                                   FormatElapsedMilliseconds(TickCount() - mProgramStartTickCount) + counts);
        return;
    }
    mLog.AppendBuildOutputLine(QStringLiteral("> Additional script indexing: ") +
                               FormatElapsedMilliseconds(ElapsedMilliseconds) + counts + QStringLiteral(", reason: ") +
                               reason);
}

// Refused without any change when there is no worker, when it is busy, when no root is found or
// when the worker cannot be reset. Only after all four checks does the index and the controller's
// memory of roots and folders get cleared, so the root can be queued again past the once-per-root
// check.
void TQNMainProjectController::ExecuteFullProjectReindex()
{
    TQNProjectIndexerWorker* worker = mDocuments.IndexerWorker();
    if (!worker) {
        QNPrompt(TQNPromptKind::Error, QStringLiteral("The project indexer is not available."));
        return;
    }
    if (worker->IsBusy()) {
        QNPrompt(TQNPromptKind::Information,
                 QStringLiteral("Indexing is already in progress. Wait until it finishes and try again."));
        return;
    }
    QString root;
    if (!TryFindStartupProjectRoot(root)) {
        QNPrompt(TQNPromptKind::Warning, QStringLiteral("The project root directory could not be found."));
        return;
    }
    if (!worker->ResetForFullReindex()) {
        QNPrompt(TQNPromptKind::Information,
                 QStringLiteral("The project indexer became busy. Try again after indexing finishes."));
        return;
    }
    mIndex.Clear();
    mIndex.SetGameIniFileName(mSettings.GameIniFileName);
    mIndexedDirectories.clear();
    mIndexedProjectRoots.clear();
    // -1 matches no processed-file count, so the next progress report refreshes the class tree.
    mClassTreeLastProcessedFiles = -1;
    // HandleIndexerProgress sees this at the end of the run and calls
    // RestoreOpenDocumentsAfterFullReindex.
    bManualReindexPending = true;
    mLog.AppendBuildOutputLine(QStringLiteral("> Full project reindex requested: ") + root);
    if (mClassTree)
        mClassTree->RefreshClassTree();
    StartBackgroundIndexingForRoot(root, QStringLiteral("manual full project reindex: ") + root);
    // Nothing left running after the root was queued, so no end of a run will come to restore the
    // documents; they are restored here instead.
    if (!worker->IsBusy()) {
        RestoreOpenDocumentsAfterFullReindex();
        if (mClassTree) {
            mClassTree->RefreshClassTree();
            mClassTree->LocateActiveDocumentInClassTree();
        }
    }
}

void TQNMainProjectController::RestoreOpenDocumentsAfterFullReindex()
{
    if (!bManualReindexPending)
        return;
    // Cleared before the documents are pushed, so the push happens once per full reindex.
    bManualReindexPending = false;
    mDocuments.UpdateAllDocumentsInIndex();
}
