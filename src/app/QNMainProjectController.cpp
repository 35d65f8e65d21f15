#include "QNMainProjectController.h"

#include "QNFilePath.h"
#include "QNGameIni.h"
#include "QNLexer.h"
#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"
#include "QNPrompt.h"
#include "QNSynEditDocument.h"
#include "QNSynEditDocumentManager.h"
#include "QNMainBuildController.h"
#include "uFrmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

const QString RootArgumentPrefix = QStringLiteral("-root=");
// The reason of the start-up run begins so; its end logs the start-up time.
const QString StartupReasonPrefix = QStringLiteral("startup project root:");

QString WithoutTrailingSeparator(QString Path)
{
    while (Path.size() > 1 && (Path.endsWith(QLatin1Char('/')) || Path.endsWith(QLatin1Char('\\'))))
        Path.chop(1);
    return Path;
}

QString StripQuotes(const QString& Text)
{
    if (Text.size() > 1 && ((Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"'))) ||
                            (Text.startsWith(QLatin1Char('\'')) && Text.endsWith(QLatin1Char('\'')))))
        return Text.mid(1, Text.size() - 2);
    return Text;
}

std::uint64_t TickCount()
{
    return static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

TQNMainProjectController::TQNMainProjectController(TfrmMain* AMainForm) : mMainForm(AMainForm) {}

QString TQNMainProjectController::NormalizeDirectoryForCache(const QString& DirectoryName)
{
    if (DirectoryName.isEmpty())
        return {};
    return TQNLexer::NormalizeIdentifier(WithoutTrailingSeparator(QNExpandPath(DirectoryName)));
}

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
        if (!FindGameIniFile(current, mMainForm->mSettings.GameIniFileName, systemDirectory).isEmpty()) {
            Root = current;
            return true;
        }
        const QString parent = WithoutTrailingSeparator(QFileInfo(current).absolutePath());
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

bool TQNMainProjectController::IsRootCommandLineArgument(const QString& Argument, QString& RootArgumentValue)
{
    RootArgumentValue.clear();
    if (!Argument.startsWith(RootArgumentPrefix, Qt::CaseInsensitive))
        return false;
    RootArgumentValue = Argument.mid(RootArgumentPrefix.size()).trimmed();
    return !RootArgumentValue.isEmpty();
}

bool TQNMainProjectController::TryFindStartupProjectRoot(QString& Root) const
{
    for (const QString& argument : mMainForm->mCommandLineArguments) {
        QString value;
        if (IsRootCommandLineArgument(argument.trimmed(), value) && TryNormalizeProjectRoot(value, Root))
            return true;
    }
    if (!mMainForm->mSettings.RootDirectoryName.isEmpty() &&
        TryNormalizeProjectRoot(mMainForm->mSettings.RootDirectoryName, Root))
        return true;
    return TryFindProjectRootBesideExecutable(Root);
}

void TQNMainProjectController::QueueIndexingReason(const QString& Reason)
{
    if (Reason.isEmpty())
        return;
    QString& queued = mMainForm->mQueuedIndexingReason;
    if (queued.isEmpty())
        queued = Reason;
    else if (!queued.contains(Reason))
        queued += QStringLiteral("; ") + Reason;
}

void TQNMainProjectController::StartBackgroundIndexingForRoot(const QString& Root, const QString& Reason)
{
    TQNProjectIndex* index = mMainForm->mProjectIndex.get();
    const QString key = NormalizeDirectoryForCache(Root);
    if (Root.isEmpty() || !index || key.isEmpty())
        return;
    QString systemDirectory;
    if (FindGameIniFile(Root, mMainForm->mSettings.GameIniFileName, systemDirectory).isEmpty())
        return;
    mMainForm->mSettings.RootDirectoryName = Root;
    if (mMainForm->mIndexedProjectRoots.contains(key))
        return;
    mMainForm->mIndexedProjectRoots.insert(key);
    index->RememberEditPackageDirectoriesForRoot(Root);
    QueueIndexingReason(Reason.isEmpty() ? QStringLiteral("project root: ") + Root : Reason);
    if (mMainForm->mDocumentManager && mMainForm->mDocumentManager->IndexerWorker())
        mMainForm->mDocumentManager->IndexerWorker()->QueueProjectRoot(Root, false);
}

void TQNMainProjectController::StartBackgroundIndexingAtStartup()
{
    QString root;
    if (TryFindStartupProjectRoot(root))
        StartBackgroundIndexingForRoot(root, QStringLiteral("startup project root: ") + root);
}

bool TQNMainProjectController::OpenCommandLineFiles()
{
    bool bOpened = false;
    QStringList problems;
    for (const QString& argument : mMainForm->mCommandLineArguments) {
        const QString text = argument.trimmed();
        if (text.isEmpty())
            continue;
        // Any "-root=" names a root, never a file, even with nothing after it.
        if (text.startsWith(RootArgumentPrefix, Qt::CaseInsensitive)) {
            QString rootValue;
            const QString rootPath =
                IsRootCommandLineArgument(text, rootValue) ? QNExpandPath(StripQuotes(rootValue)) : QString();
            if (!rootPath.isEmpty() && !QFileInfo::exists(rootPath))
                problems << QStringLiteral("Game folder not found (%1): %2").arg(RootArgumentPrefix, rootPath);
            continue;
        }
        const QString path = QNExpandPath(text);
        if (path.isEmpty())
            continue;
        if (!QFileInfo(path).isFile()) {
            problems << QStringLiteral("File not found: %1").arg(path);
            continue;
        }
        QString error;
        if (OpenScriptFile(path, 1, 1, true, &error))
            bOpened = true;
        else
            problems << (error.isEmpty() ? QStringLiteral("Cannot open \"%1\".").arg(path) : error);
    }
    if (!problems.isEmpty())
        QNPrompt(TQNPromptKind::Warning,
                 QStringLiteral("Quarnel could not open everything named on the command line:\n\n") +
                     problems.join(QLatin1Char('\n')));
    return bOpened;
}

void TQNMainProjectController::IndexDirectoryForFile(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return;
    const QString folder = QFileInfo(QNExpandPath(AFileName)).absolutePath();
    const QString key = NormalizeDirectoryForCache(folder);
    if (mMainForm->mIndexedDirectories.contains(key) || !QFileInfo(folder).isDir())
        return;
    QString root;
    if (TryNormalizeProjectRoot(AFileName, root)) {
        StartBackgroundIndexingForRoot(root, QStringLiteral("active file required indexing: ") + AFileName);
    } else {
        QueueIndexingReason(QStringLiteral("related package directories for: ") + AFileName);
        if (mMainForm->mProjectIndex)
            mMainForm->mProjectIndex->RememberRelatedPackageDirectoriesForFile(AFileName);
    }
    mMainForm->mIndexedDirectories.insert(key, folder);
}

bool TQNMainProjectController::OpenScriptFile(const QString& AFileName, int ALine, int AColumn, bool bUpdateClassTree,
                                              QString* Error)
{
    if (Error)
        Error->clear();
    if (!QFileInfo(AFileName).isFile())
        return false;
    IndexDirectoryForFile(AFileName);
    const bool bOpened = mMainForm->mDocumentManager &&
                         mMainForm->mDocumentManager->OpenFileAtWithHistory(AFileName, ALine, AColumn, false, Error);
    mMainForm->mBuildController->UpdateCheckResultsForActiveDocument();
    if (bOpened && bUpdateClassTree) {
        mMainForm->RefreshClassTree();
        mMainForm->LocateActiveDocumentInClassTree();
    }
    return bOpened;
}

QStringList TQNMainProjectController::IndexedDirectories() const
{
    return QStringList(mMainForm->mIndexedDirectories.cbegin(), mMainForm->mIndexedDirectories.cend());
}

void TQNMainProjectController::HandleIndexerProgress(const QString& ProgressText, bool bBusy, int ProcessedFiles,
                                                     int TotalFiles)
{
    TfrmMain& m = *mMainForm;
    if (bBusy && !m.bIndexerBusyLast) {
        m.mIndexingStartTickCount = TickCount();
        m.mActiveIndexingReason = m.mQueuedIndexingReason;
        m.mQueuedIndexingReason.clear();
    }
    if (!bBusy)
        m.setWindowTitle(m.mBaseCaption);
    else if (!ProgressText.isEmpty())
        m.setWindowTitle(m.mBaseCaption + QStringLiteral(" - ") + ProgressText);
    else
        m.setWindowTitle(m.mBaseCaption + QStringLiteral(" - Indexing scripts"));
    if (!bBusy && m.bIndexerBusyLast) {
        LogIndexingFinished(m.mActiveIndexingReason, TickCount() - m.mIndexingStartTickCount, ProcessedFiles,
                            TotalFiles);
        m.mActiveIndexingReason.clear();
        RestoreOpenDocumentsAfterFullReindex();
    }
    m.bIndexerBusyLast = bBusy;
    if (m.mnuBuildReindexProject)
        m.mnuBuildReindexProject->setEnabled(!bBusy);
    // Once per new count of processed files while indexing runs, and once more at its end.
    if (m.mClassTree && (!bBusy || ProcessedFiles != m.mClassTreeLastProcessedFiles)) {
        m.mClassTreeLastProcessedFiles = ProcessedFiles;
        m.RefreshClassTree();
        m.LocateActiveDocumentInClassTree();
    }
}

QString TQNMainProjectController::FormatElapsedMilliseconds(std::uint64_t AMilliseconds)
{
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
    TfrmMain& m = *mMainForm;
    const QString reason = Reason.isEmpty() ? QStringLiteral("unknown reason") : Reason;
    const QString counts = QStringLiteral(" (%1/%2 files)").arg(ProcessedFiles).arg(TotalFiles);
    if (!m.bStartupIndexingElapsedReported && reason.startsWith(StartupReasonPrefix, Qt::CaseInsensitive)) {
        m.bStartupIndexingElapsedReported = true;
        m.AppendBuildOutputLine(QStringLiteral("> Startup script indexing time: ") +
                                FormatElapsedMilliseconds(TickCount() - m.mProgramStartTickCount) + counts);
        return;
    }
    m.AppendBuildOutputLine(QStringLiteral("> Additional script indexing: ") +
                            FormatElapsedMilliseconds(ElapsedMilliseconds) + counts + QStringLiteral(", reason: ") +
                            reason);
}

void TQNMainProjectController::ExecuteFullProjectReindex()
{
    TfrmMain& m = *mMainForm;
    if (!m.mProjectIndex || !m.mDocumentManager)
        return;
    TQNProjectIndexerWorker* worker = m.mDocumentManager->IndexerWorker();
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
    m.mProjectIndex->Clear();
    m.mProjectIndex->SetGameIniFileName(m.mSettings.GameIniFileName);
    m.mIndexedDirectories.clear();
    m.mIndexedProjectRoots.clear();
    m.mClassTreeLastProcessedFiles = -1;
    m.bManualReindexPending = true;
    m.AppendBuildOutputLine(QStringLiteral("> Full project reindex requested: ") + root);
    m.RefreshClassTree();
    StartBackgroundIndexingForRoot(root, QStringLiteral("manual full project reindex: ") + root);
    if (!worker->IsBusy()) {
        RestoreOpenDocumentsAfterFullReindex();
        m.RefreshClassTree();
        m.LocateActiveDocumentInClassTree();
    }
}

void TQNMainProjectController::RestoreOpenDocumentsAfterFullReindex()
{
    TfrmMain& m = *mMainForm;
    if (!m.bManualReindexPending)
        return;
    m.bManualReindexPending = false;
    if (m.mDocumentManager)
        m.mDocumentManager->UpdateAllDocumentsInIndex();
}
