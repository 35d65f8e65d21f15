#pragma once
// Which game folder the program works in, and how scripts get opened and handed to indexing:
// the root from the command line or beside the executable, the scripts named on the command
// line, and the folders of opened scripts. It keeps what was handed to indexing and when, shows
// the indexer's progress in the window's caption and logs each run's time; the root in use is
// the settings record's. UI thread only.

#include "QNMainInterfaces.h"
#include "QNPathKey.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>

class QAction;
class QWidget;
class TQNProjectIndex;
class TQNDocumentManager;
struct TQNMainWindowSettings;

class TQNMainProjectController : public QObject, public IQNProjectScripts {
    Q_OBJECT
public:
    // AWindow: the window whose caption shows the indexer's progress; AReindexAction: Build >
    // Reindex Project, disabled while the indexer is busy; AArguments: the command line without
    // the program name.
    TQNMainProjectController(QWidget& AWindow, QAction* AReindexAction, const QStringList& AArguments,
                             TQNMainWindowSettings& ASettings, TQNProjectIndex& AIndex, TQNDocumentManager& ADocuments,
                             IQNBuildLog& ALog, IQNBottomPanel& ABottomPanel,
                             const TQNControllerLink<IQNClassTreeView>& AClassTree);

    const QStringList& CommandLineArguments() const { return mCommandLineArguments; }
    // The caption without indexing progress.
    const QString& BaseCaption() const { return mBaseCaption; }
    // A game root was handed to indexing in this run.
    bool HasIndexedProjectRoots() const { return !mIndexedProjectRoots.isEmpty(); }

    // Directory key: expanded path without trailing separator, lower case ("" stays "").
    static QString NormalizeDirectoryForCache(const QString& DirectoryName);
    // The nearest folder at or above the candidate (a file or folder, quotes allowed) under
    // which the game INI is found. False when there is none.
    bool TryNormalizeProjectRoot(const QString& CandidatePath, QString& Root) const override;
    bool TryFindProjectRootBesideExecutable(QString& Root) const;
    // "-root=<value>" in any case with a non-empty value.
    static bool IsRootCommandLineArgument(const QString& Argument, QString& RootArgumentValue);
    // The first root named on the command line that holds the game INI, else the stored root,
    // else the executable's folder.
    bool TryFindStartupProjectRoot(QString& Root) const override;
    void QueueIndexingReason(const QString& Reason);
    // Makes the root the one in use and hands its packages to indexing, once per root.
    void StartBackgroundIndexingForRoot(const QString& Root, const QString& Reason);
    void StartBackgroundIndexingForRoot(const TQNKeyedPath& Root, const QString& Reason);
    void StartBackgroundIndexingAtStartup();
    // Opens every command-line argument that names an existing file; true when one opened.
    // What could not be opened (a missing file, a -root= folder that is missing, cannot be read
    // or holds no game INI, an unreadable file) is told in one warning, one line each; the rest
    // opens as if it had not been named. The same warning names what start-up could not read
    // in the game folders it handed to indexing (the game INI, Classes folders).
    bool OpenCommandLineFiles();
    // Looks at the folder of a script once per run: indexes its root or remembers its
    // package folders.
    void IndexDirectoryForFile(const QString& AFileName) override;
    // The same with the name keyed already.
    void IndexDirectoryForFile(const TQNKeyedPath& File);
    // The way the main window opens a script at a position; nothing for a missing file. True
    // when the script is open; else false, with the reason in *Error when it could not be read.
    bool OpenScriptFile(const TQNKeyedPath& File, const TQNOpenScriptOptions& Options = {},
                        QString* Error = nullptr) override;
    QStringList IndexedDirectories() const override;
    // The indexer's progress: the caption shows it while indexing runs; the end of a run is
    // logged and, after a full reindex, the open documents go back into the index.
    void HandleIndexerProgress(const QString& ProgressText, bool bBusy, int ProcessedFiles, int TotalFiles);
    // "1 min 23.456 sec", "5.007 sec".
    static QString FormatElapsedMilliseconds(std::uint64_t AMilliseconds);
    // The first run of the start-up root logs the time since the program started, every other
    // run its own time and reason. Nothing without the Build Output panel.
    void LogIndexingFinished(const QString& Reason, std::uint64_t ElapsedMilliseconds, int ProcessedFiles,
                             int TotalFiles);
    // Empties the index and indexes the game root anew; refused (with a message) while the
    // indexer is busy or when no root is found.
    void ExecuteFullProjectReindex();
    // Once after a full reindex: every open document is pushed into the index again.
    void RestoreOpenDocumentsAfterFullReindex();

private:
    QWidget& mWindow;
    QAction* mnuBuildReindexProject;
    QStringList mCommandLineArguments;
    // The command line's file names, keyed once (argument text, trimmed -> key).
    QHash<QString, TQNKeyedPath> mKeyedCommandLineFiles;
    TQNMainWindowSettings& mSettings;
    TQNProjectIndex& mIndex;
    TQNDocumentManager& mDocuments;
    IQNBuildLog& mLog;
    IQNBottomPanel& mBottomPanel;
    const TQNControllerLink<IQNClassTreeView>& mClassTree;

    // Folders of opened scripts already looked at: directory key -> the folder's real name.
    QHash<QString, QString> mIndexedDirectories;
    QSet<QString> mIndexedProjectRoots; // directory keys of roots already queued
    int mClassTreeLastProcessedFiles = -1;
    QString mBaseCaption;
    std::uint64_t mProgramStartTickCount = 0;
    std::uint64_t mIndexingStartTickCount = 0;
    QString mQueuedIndexingReason; // why indexing was asked for since the last run began
    QString mActiveIndexingReason; // why the running pass runs
    bool bIndexerBusyLast = false;
    bool bStartupIndexingElapsedReported = false;
    bool bManualReindexPending = false; // a full reindex waits for its end to push the documents again
    // While start-up runs, what a game folder handed to indexing holds that cannot be read:
    // one paragraph of the start-up message per game folder.
    bool bCollectingStartupProblems = false;
    QStringList mStartupGameFolderProblems;

    // The file an argument names (not a "-root=" one), keyed once per run.
    const TQNKeyedPath& KeyedCommandLineFile(const QString& Text);
};
