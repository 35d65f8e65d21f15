// Copy, move and delete of class source files for TfrmClassDescendants.

#include "uFrmClassDescendants.h"

#include "QNClassSourceFiles.h"
#include "QNPrompt.h"
#include "uFrmFileOperationProgress.h"
#include "uFrmSelectDirectory.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// ListLines appends this after the listed lines; with 25 lines and a limit of 20, %1 becomes 5.
const QString ProblemsMore = QStringLiteral("- ...and %1 more.");

// Strict ordering for std::stable_sort; ignoring case puts names that differ only in case next to
// each other, which std::unique needs in order to drop them.
bool LessWithoutCase(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) < 0;
}

// Must treat as equal exactly the names LessWithoutCase treats as equivalent, or std::unique would
// leave case variants behind.
bool EqualWithoutCase(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Expanded, without empty names, sorted and without duplicates, all without regard to case.
QStringList OperationFileList(const QStringList& SourceFiles)
{
    // Names that expand to an empty string are skipped, so a list made only of empty names comes
    // back empty, which both operations report as "No source files were selected."
    QStringList files;
    for (const QString& file : SourceFiles) {
        const QString expanded = QNExpandSourceFileName(file);
        if (!expanded.isEmpty())
            files.append(expanded);
    }
    // stable_sort keeps input order among case variants and std::unique keeps the first of each
    // run, so for "A.h" followed by "a.H" the spelling "A.h" survives.
    std::stable_sort(files.begin(), files.end(), LessWithoutCase);
    files.erase(std::unique(files.begin(), files.end(), EqualWithoutCase), files.end());
    return files;
}

QString TargetFileName(const QString& DestinationDirectoryName, const QString& SourceFileName)
{
    // Only the file name part of the source is kept, so "x/Foo.uc" and "y/Foo.uc" both map to
    // "<destination>/Foo.uc"; the transfer loop catches that with usedTargets.
    return QNExpandSourceFileName(DestinationDirectoryName + QLatin1Char('/') + QFileInfo(SourceFileName).fileName());
}

// The same file by name (as Windows compares them), or one file reached through two paths.
bool SameFile(const QString& A, const QString& B)
{
    if (EqualWithoutCase(A, B))
        return true;
    const QFileInfo a(A);
    const QFileInfo b(B);
    // canonicalFilePath is empty for a path that does not exist, so the exists checks keep two
    // missing paths from matching on empty strings.
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

QString FileNoun(qsizetype Count)
{
    // Only a count of exactly 1 is singular; 0 gives "0 files".
    return Count == 1 ? QStringLiteral("file") : QStringLiteral("files");
}

QString ClassNoun(int Count)
{
    return Count == 1 ? QStringLiteral("class") : QStringLiteral("classes");
}

// "- line" for the first lines, then one line for the rest.
QString ListLines(const QStringList& Lines)
{
    QString text;
    // Each line starts with a newline, so the result can be appended directly after a heading such
    // as "Problems:".
    const qsizetype listed = std::min<qsizetype>(Lines.size(), TfrmClassDescendants::MaxListedReportLines);
    for (qsizetype i = 0; i < listed; ++i)
        text += QStringLiteral("\n- ") + Lines.at(i);
    if (Lines.size() > listed)
        text += QLatin1Char('\n') + ProblemsMore.arg(Lines.size() - listed);
    return text;
}

// The progress dialog of one operation; on every way out it is finished and freed.
class TProgressScope {
public:
    // Constructing the scope begins the operation, which shows the dialog application-modal.
    TProgressScope(QWidget* AOwner, const QString& ACaption, int ATotal) : mDialog(AOwner)
    {
        mDialog.BeginOperation(ACaption, ATotal);
    }
    // Runs on break, normal end or exception inside the block, so the dialog never stays shown and
    // modal after the loop; the member itself is destroyed afterwards.
    ~TProgressScope()
    {
        mDialog.FinishOperation();
        mDialog.hide();
    }
    TfrmFileOperationProgress& Dialog() { return mDialog; }

private:
    TfrmFileOperationProgress mDialog;
};

} // namespace

QWidget* TfrmClassDescendants::GetOperationOwnerForm()
{
    // When this form is hidden, dialogs go to the parent widget instead, which may be null.
    return isVisible() ? this : parentWidget();
}

bool TfrmClassDescendants::IsSourceFileOpen(const QString& AFileName) const
{
    // With no callback set no file counts as open, so move and delete then never skip a file for
    // being open.
    return mIsSourceFileOpen && mIsSourceFileOpen(AFileName);
}

QStringList TfrmClassDescendants::CollectCheckedSourceFiles()
{
    QStringList files;
    // Several checked classes can share one source file; OperationFileList collapses those, so the
    // file count may be lower than GetCheckedCount.
    for (const auto& item : mItems)
        if (IsItemChecked(item.get()))
            files.append(item->SourceFileName);
    return OperationFileList(files);
}

void TfrmClassDescendants::ExecuteCheckedFileTransfer(bool bMoveFiles)
{
    ExecuteSourceFileTransfer(CollectCheckedSourceFiles(), GetCheckedCount(), QStringLiteral("Checked Class Files"),
                              bMoveFiles);
}

void TfrmClassDescendants::ExecuteCheckedFileDelete()
{
    ExecuteSourceFileDelete(CollectCheckedSourceFiles(), GetCheckedCount());
}

// Shows the warning and returns false when any file is protected; callers then stop before asking
// anything else. Move and delete call it, copy does not.
bool TfrmClassDescendants::EnsureDestructiveOperationAllowed(const QStringList& SourceFiles,
                                                             const QString& AOperationCaption)
{
    QStringList protectedFiles;
    for (const QString& file : SourceFiles)
        if (QNIsProtectedSourceFile(file))
            protectedFiles.append(file);
    protectedFiles = OperationFileList(protectedFiles);
    if (protectedFiles.isEmpty())
        return true;
    QStringList lines;
    for (const QString& file : protectedFiles)
        lines.append(QNScriptPackageName(file) + QStringLiteral(": ") + file);
    QNPrompt(TQNPromptKind::Warning,
             AOperationCaption +
                 QStringLiteral(" is disabled for classes from the Core and Engine packages.\n\n"
                                "Protected source files:") +
                 ListLines(lines) + QStringLiteral("\n\nUncheck the protected classes and try again."));
    return false;
}

bool TfrmClassDescendants::SelectDestinationDirectory(const QString& ATitle, const QString& AInitialDirectoryName,
                                                      TQNDirectorySelectionOperation AOperation, int AFileCount,
                                                      QString& DirectoryName)
{
    // Cleared first so the caller never sees a name left from an earlier call.
    DirectoryName.clear();
    // The last chosen destination takes priority over AInitialDirectoryName, and it is stored only
    // after a successful selection.
    const QString initial =
        mLastDestinationDirectoryName.isEmpty() ? AInitialDirectoryName : mLastDestinationDirectoryName;
    TfrmSelectDirectory dialog(GetOperationOwnerForm());
    if (!dialog.Execute(ATitle, initial, AOperation, AFileCount, DirectoryName))
        return false;
    mLastDestinationDirectoryName = DirectoryName;
    return true;
}

// Returns false only for Cancel. Yes sets bOverwriteExisting; No keeps it false, and the existing
// targets are then reported one by one during the loop. With 3 files of which 2 targets exist, the
// prompt says "2 target files already exist".
bool TfrmClassDescendants::ConfirmOverwriteExistingTargets(const QStringList& SourceFiles,
                                                           const QString& DestinationDirectoryName,
                                                           bool& bOverwriteExisting)
{
    bOverwriteExisting = false;
    int existing = 0;
    for (const QString& source : SourceFiles) {
        const QString target = TargetFileName(DestinationDirectoryName, source);
        // A target that is the source itself is not counted; the loop reports it separately.
        if (!SameFile(source, target) && QFileInfo::exists(target))
            ++existing;
    }
    if (existing == 0)
        return true;
    const TQNPromptButton answer =
        QNPrompt(TQNPromptKind::Warning,
                 QStringLiteral("%1 target files already exist in:\n%2\n\nReplace the existing files?")
                     .arg(existing)
                     .arg(DestinationDirectoryName),
                 pbYes | pbNo | pbCancel);
    if (answer == pbCancel)
        return false;
    bOverwriteExisting = answer == pbYes;
    return true;
}

void TfrmClassDescendants::ShowFileOperationResult(const QString& AOperationCaption, int TotalFileCount,
                                                   int SuccessfulFileCount, const QStringList& Problems,
                                                   bool bCancelled)
{
    QString text = bCancelled ? QStringLiteral("%1 cancelled: %2 of %3 files completed.")
                                    .arg(AOperationCaption)
                                    .arg(SuccessfulFileCount)
                                    .arg(TotalFileCount)
                              : QStringLiteral("%1 completed: %2 of %3 files.")
                                    .arg(AOperationCaption)
                                    .arg(SuccessfulFileCount)
                                    .arg(TotalFileCount);
    if (!Problems.isEmpty())
        text += QStringLiteral("\n\nProblems:") + ListLines(Problems);
    // Any problem or a cancel makes it a warning; for example a cancel after 4 of 10 moves reads
    // "Move cancelled: 4 of 10 files completed."
    const TQNPromptKind kind = !Problems.isEmpty() || bCancelled ? TQNPromptKind::Warning : TQNPromptKind::Information;
    QNPrompt(kind, text);
}

void TfrmClassDescendants::FinishRemovingFiles(const QStringList& RemovedFiles, const QStringList& SavedCheckKeys)
{
    if (RemovedFiles.isEmpty())
        return;
    // The callback hears of the removed files before the items go away and the tree is rebuilt
    // from the saved check keys.
    if (mOnSourceFilesRemoved)
        mOnSourceFilesRemoved(*this, RemovedFiles);
    RemoveItemsForSourceFiles(RemovedFiles);
    RebuildTreePreservingChecks(SavedCheckKeys);
}

// Steps in order: normalise the list, snapshot the checks, refuse protected files on move, choose
// the destination, confirm the move, settle overwriting, recheck the directory, then process each
// file.
void TfrmClassDescendants::ExecuteSourceFileTransfer(const QStringList& SourceFiles, int AClassCount,
                                                     const QString& ASelectionCaption, bool bMoveFiles)
{
    const QStringList files = OperationFileList(SourceFiles);
    // Taken before any file changes so FinishRemovingFiles can restore the checks of the items
    // that remain.
    const QStringList savedCheckKeys = CollectCheckedItemKeys();
    // An AClassCount below 1 falls back to the file count, so the move prompt never names zero
    // classes.
    const int classCount = AClassCount < 1 ? static_cast<int>(files.size()) : AClassCount;
    if (files.isEmpty()) {
        QNPrompt(TQNPromptKind::Information, QStringLiteral("No source files were selected."));
        return;
    }
    const QString caption = bMoveFiles ? QStringLiteral("Move") : QStringLiteral("Copy");
    if (bMoveFiles && !EnsureDestructiveOperationAllowed(files, caption))
        return;

    QString destination;
    // The folder of the first file in sorted order is only the starting point when no destination
    // has been remembered.
    if (!SelectDestinationDirectory(caption + QLatin1Char(' ') + ASelectionCaption,
                                    QFileInfo(files.first()).absolutePath(), bMoveFiles ? dsoMove : dsoCopy,
                                    static_cast<int>(files.size()), destination))
        return;
    if (bMoveFiles && QNPrompt(TQNPromptKind::Confirmation,
                               QStringLiteral("Move %1 source %2 used by %3 selected %4 to:\n%5?")
                                   .arg(files.size())
                                   .arg(FileNoun(files.size()))
                                   .arg(classCount)
                                   .arg(ClassNoun(classCount))
                                   .arg(destination),
                               pbYes | pbNo) != pbYes)
        return;
    bool bOverwriteExisting = false;
    if (!ConfirmOverwriteExistingTargets(files, destination, bOverwriteExisting))
        return;
    // Checked again after the prompts, since the directory may have gone while they were open.
    if (!QFileInfo(destination).isDir()) {
        QNPrompt(TQNPromptKind::Error,
                 QStringLiteral("The destination directory is no longer available:\n") + destination);
        return;
    }

    QStringList movedFiles;
    QStringList problems;
    // Holds case-folded target names. A name is added before the existence check, so a second
    // source with the same file name is always reported as a collision, even when overwriting was
    // allowed.
    QSet<QString> usedTargets;
    int successful = 0;
    bool bCancelled = false;
    {
        // The block ends before FinishRemovingFiles and the result prompt, so the progress dialog
        // is hidden first.
        TProgressScope progress(GetOperationOwnerForm(), caption + QStringLiteral(" files"),
                                static_cast<int>(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Checked before each file; a cancel during a file takes effect at the next one.
            if (progress.Dialog().CancelRequested()) {
                bCancelled = true;
                break;
            }
            const QString& source = files.at(i);
            const QString target = TargetFileName(destination, source);
            progress.Dialog().UpdateOperation(static_cast<int>(i + 1), source, target);
            if (!QFileInfo::exists(source)) {
                problems.append(QStringLiteral("File not found: ") + source);
                continue;
            }
            if (SameFile(source, target)) {
                problems.append(QStringLiteral("Source and target are the same file: ") + source);
                continue;
            }
            const QString targetKey = target.toCaseFolded();
            if (usedTargets.contains(targetKey)) {
                problems.append(QStringLiteral("Target file name collision: ") + target);
                continue;
            }
            usedTargets.insert(targetKey);
            // Reached when the user answered No to overwriting; existing targets are then skipped
            // one by one.
            if (!bOverwriteExisting && QFileInfo::exists(target)) {
                problems.append(QStringLiteral("Target file already exists: ") + target);
                continue;
            }
            // A moved file's tab would keep the old path, and its next save would bring the file
            // back or lose the edits; it stays where it is.
            if (bMoveFiles && IsSourceFileOpen(source)) {
                problems.append(QStringLiteral("File is open in the editor: ") + source);
                continue;
            }
            QString errorText;
            const bool bDone = bMoveFiles ? QNMoveFileWithoutExceptions(source, target, bOverwriteExisting, errorText)
                                          : QNCopyFileWithoutExceptions(source, target, bOverwriteExisting, errorText);
            if (!bDone) {
                problems.append(source + QStringLiteral(": ") + errorText);
                continue;
            }
            ++successful;
            if (bMoveFiles)
                movedFiles.append(source);
            // A successful call can still return text; it is reported as a problem while the file
            // counts as done.
            if (!errorText.isEmpty())
                problems.append(source + QStringLiteral(": ") + errorText);
        }
    }
    // Only files actually moved are removed from the tree; a copy leaves it unchanged.
    if (bMoveFiles)
        FinishRemovingFiles(movedFiles, savedCheckKeys);
    ShowFileOperationResult(caption, static_cast<int>(files.size()), successful, problems, bCancelled);
}

void TfrmClassDescendants::ExecuteSourceFileDelete(const QStringList& SourceFiles, int AClassCount)
{
    const QStringList files = OperationFileList(SourceFiles);
    const QStringList savedCheckKeys = CollectCheckedItemKeys();
    // An AClassCount below 1 falls back to the file count, as in the transfer.
    const int classCount = AClassCount < 1 ? static_cast<int>(files.size()) : AClassCount;
    if (files.isEmpty()) {
        QNPrompt(TQNPromptKind::Information, QStringLiteral("No source files were selected."));
        return;
    }
    const QString caption = QStringLiteral("Delete");
    // Unlike copy, delete always checks for protected files.
    if (!EnsureDestructiveOperationAllowed(files, caption))
        return;
    if (QNPrompt(TQNPromptKind::Warning,
                 QStringLiteral("Permanently delete %1 source %2 used by %3 selected %4?\n\n"
                                "The files are deleted permanently and cannot be restored.")
                     .arg(files.size())
                     .arg(FileNoun(files.size()))
                     .arg(classCount)
                     .arg(ClassNoun(classCount)),
                 pbYes | pbNo) != pbYes)
        return;
    // Two separate Yes answers are needed before anything is deleted.
    if (QNPrompt(
            TQNPromptKind::Warning,
            QStringLiteral("Final confirmation:\n\nDelete these %1 %2 permanently?\nThis operation cannot be undone.")
                .arg(files.size())
                .arg(FileNoun(files.size())),
            pbYes | pbNo) != pbYes)
        return;

    QStringList deletedFiles;
    QStringList problems;
    bool bCancelled = false;
    {
        TProgressScope progress(GetOperationOwnerForm(), QStringLiteral("Delete files"),
                                static_cast<int>(files.size()));
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (progress.Dialog().CancelRequested()) {
                bCancelled = true;
                break;
            }
            const QString& source = files.at(i);
            progress.Dialog().UpdateOperation(static_cast<int>(i + 1), source, QString());
            if (!QFileInfo::exists(source)) {
                problems.append(QStringLiteral("File not found: ") + source);
                continue;
            }
            // Deleting a file open in an editor would leave a tab whose next save brings it back.
            if (IsSourceFileOpen(source)) {
                problems.append(QStringLiteral("File is open in the editor: ") + source);
                continue;
            }
            QString errorText;
            if (QNDeleteFileWithoutExceptions(source, errorText))
                deletedFiles.append(source);
            else
                problems.append(source + QStringLiteral(": ") + errorText);
        }
    }
    // The successful count is the number of files actually deleted; skipped and failed files
    // appear only among the problems.
    FinishRemovingFiles(deletedFiles, savedCheckKeys);
    ShowFileOperationResult(caption, static_cast<int>(files.size()), static_cast<int>(deletedFiles.size()), problems,
                            bCancelled);
}
