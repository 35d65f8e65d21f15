// The editor controller's saving: one document (with Save As for an untitled one), Save As,
// Save All and the question before closing. After a save of a script the project index gets the
// saved text, and the class tree is rebuilt when the class or parent class name changed.
#include "QNMainEditorController.h"

#include "QNAnsiText.h"
#include "QNFileDialog.h"
#include "QNPathKey.h"
#include "QNParser.h"
#include "QNProjectIndex.h"
#include "QNPrompt.h"
#include "QNSymbols.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "uFrmSaveModifiedDocuments.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

// Shown with the document's file name on a second line when a plain save is refused, and alone
// from Save As.
const QString ReadOnlyDocumentText = QStringLiteral("This document is read-only and cannot be saved.");

// The application's error handler: the command ends and the user reads why.
void ShowSaveError(const QString& AError)
{
    // A failed save that produced no message shows no prompt; the caller still returns false.
    if (!AError.isEmpty())
        QNPrompt(TQNPromptKind::Error, AError);
}

} // namespace

// Accepts only a non-empty name that does not start with '<' and ends in ".uc" in any case:
// "Foo.UC" passes, "<x>" and "Foo.txt" do not.
bool TQNMainEditorController::IsIndexableSavedScriptName(const QString& AIndexFileName)
{
    return !AIndexFileName.isEmpty() && !AIndexFileName.startsWith(QLatin1Char('<')) &&
           AIndexFileName.endsWith(QStringLiteral(".uc"), Qt::CaseInsensitive);
}

bool TQNMainEditorController::DocumentIsIndexableSavedScript(const TQNDocument* ADocument)
{
    // A null document counts as not indexable.
    return ADocument && IsIndexableSavedScriptName(ADocument->IndexFileName());
}

// Both outputs are always overwritten; when the parser returns nothing both become empty, so a
// failed parse looks the same as a file without a class header.
void TQNMainEditorController::TryParseClassHeaderFromText(const QString& AFileName, const QString& AText,
                                                          QString& AClassName, QString& AParentClassName)
{
    TQNParser parser;
    const std::unique_ptr<TQNParsedFile> parsed = parser.ParseText(AFileName, AText);
    AClassName = parsed ? parsed->ClassName : QString();
    AParentClassName = parsed ? parsed->ParentClassName : QString();
}

// True means the file existed and was read, even when its parse found no class; false leaves both
// names empty and tells the caller there was no old header to compare against.
bool TQNMainEditorController::TryReadSavedClassHeaderFromDisk(const QString& AFileName, QString& AClassName,
                                                              QString& AParentClassName)
{
    AClassName.clear();
    AParentClassName.clear();
    QString text;
    if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile() || !TryReadAnsiTextFile(AFileName, text))
        return false;
    TryParseClassHeaderFromText(AFileName, text, AClassName, AParentClassName);
    return true;
}

// Returns true for documents that are not indexable scripts, so they need no index work; it
// returns false only when a script document has no editor, and then the index is left unchanged.
bool TQNMainEditorController::UpdateProjectIndexAfterSavedDocument(TQNDocument* ADocument, bool bHadOldClassHeader,
                                                                   const QString& AOldClassName,
                                                                   const QString& AOldParentClassName,
                                                                   bool& bClassTreeNeedsRefresh)
{
    bClassTreeNeedsRefresh = false;
    TQNProjectIndex* index = &mIndex;
    if (!DocumentIsIndexableSavedScript(ADocument))
        return true;
    if (!ADocument->Editor())
        return false;
    const QString text = ADocument->Editor()->Text();
    QString className;
    QString parentClassName;
    TryParseClassHeaderFromText(ADocument->IndexFileName(), text, className, parentClassName);
    // With an old header the names are compared case-insensitively: "Foo extends Actor" saved as
    // "foo extends actor" needs no rebuild, but "Foo extends Pawn" does; without one, a rebuild is
    // needed only when the new text declares a class.
    if (bHadOldClassHeader)
        bClassTreeNeedsRefresh = className.compare(AOldClassName, Qt::CaseInsensitive) != 0 ||
                                 parentClassName.compare(AOldParentClassName, Qt::CaseInsensitive) != 0;
    else
        bClassTreeNeedsRefresh = !className.isEmpty();
    // The index receives the editor's text rather than rereading the file, and only after the
    // comparison above has used the new header.
    index->AddOrUpdateFile(ADocument->IndexFileName(), text);
    return true;
}

void TQNMainEditorController::RefreshClassTreeAfterSavedDocument(bool bClassTreeNeedsRefresh)
{
    // Without a class tree nothing is done; otherwise the tree is rebuilt first, so that locating
    // the active document works on the new tree.
    if (!mClassTree)
        return;
    if (bClassTreeNeedsRefresh)
        mClassTree->RefreshClassTree();
    // Runs even without a rebuild, so the tree still follows the active document after a Save As.
    mClassTree->LocateActiveDocumentInClassTree();
}

// Returns the dialog runner's result; each caller treats false as "do not save". Untitled
// documents pass an empty name and folder.
bool TQNMainEditorController::AskSaveFileName(const QString& AFileName, const QString& AInitialFolder,
                                              QString& AChosen) const
{
    TQNFileDialogRequest request;
    request.Kind = TQNFileDialogKind::Save;
    request.Parent = mWindow;
    request.Caption = QStringLiteral("Save As");
    request.FileName = AFileName;
    request.InitialFolder = AInitialFolder;
    request.Filter = QStringLiteral("UnrealScript (*.uc);;All files (*.*)");
    request.DefaultSuffix = QStringLiteral("uc");
    return QNRunFileDialog(request, AChosen);
}

bool TQNMainEditorController::SaveDocumentAsChosenFile(TQNDocument* ADocument, const QString& AFileName,
                                                       bool bRefreshClassTreeNow, bool& bClassTreeNeedsRefresh)
{
    // The flag is reset first, so every early return reports that no rebuild is needed.
    bClassTreeNeedsRefresh = false;
    // The header of a file about to be overwritten counts as the old one.
    // The chosen name enters here and is keyed once (a blank one names no file).
    const TQNKeyedPath file = AFileName.trimmed().isEmpty() ? TQNKeyedPath() : QNKeyPath(AFileName);
    // Two tabs on one file would overwrite each other's saves, and the index keeps one text per
    // file: the other tab's text would be lost from it while that tab is still open.
    if (const TQNDocument* holder = file.IsEmpty() ? nullptr : mDocuments.FindDocument(file);
        holder && holder != ADocument) {
        // The message shows the keyed path with native separators, followed by just the file name
        // as the tab's caption.
        QNPrompt(TQNPromptKind::Warning,
                 QStringLiteral("Not saved: %1 is open in the tab \"%2\". Close that tab "
                                "first, then save this document under that name.")
                     .arg(QDir::toNativeSeparators(file.Path), QFileInfo(file.Path).fileName()));
        return false;
    }
    QString oldClassName;
    QString oldParentClassName;
    // The old header must be read before SaveAs writes the file, because afterwards the disk holds
    // the new text; a blank name gives an empty path, which reads as "no old header".
    const bool bHadOldHeader = TryReadSavedClassHeaderFromDisk(file.Path, oldClassName, oldParentClassName);
    QString error;
    if (!ADocument->SaveAs(file, &error)) {
        ShowSaveError(error);
        return false;
    }
    // Uses the document's file name as it stands after the save, which is the new name.
    if (mProject)
        mProject->IndexDirectoryForFile(ADocument->FileName());
    // The return value is ignored here; a script without an editor simply leaves the index and the
    // flag unchanged.
    UpdateProjectIndexAfterSavedDocument(ADocument, bHadOldHeader, oldClassName, oldParentClassName,
                                         bClassTreeNeedsRefresh);
    mBottomPanel.UpdateCheckResultsForActiveDocument();
    // Save All passes false and refreshes once after the whole loop; then the flag is all that is
    // reported.
    if (bRefreshClassTreeNow)
        RefreshClassTreeAfterSavedDocument(bClassTreeNeedsRefresh);
    return true;
}

bool TQNMainEditorController::SaveDocumentWithOptionalSaveAsCore(TQNDocument* ADocument, bool bRefreshClassTreeNow,
                                                                 bool& bClassTreeNeedsRefresh)
{
    bClassTreeNeedsRefresh = false;
    if (!ADocument)
        return false;
    if (ADocument->ReadOnlyDocument()) {
        // The read-only case returns before the untitled check, so a read-only untitled document
        // never opens the Save As dialog.
        QNPrompt(TQNPromptKind::Warning, ReadOnlyDocumentText + QLatin1Char('\n') + ADocument->FileName());
        return false;
    }
    if (ADocument->IsUntitled()) {
        QString chosen;
        // An untitled document always goes through the dialog with no suggested name; cancelling
        // it counts as a failed save.
        if (!AskSaveFileName(QString(), QString(), chosen))
            return false;
        return SaveDocumentAsChosenFile(ADocument, chosen, bRefreshClassTreeNow, bClassTreeNeedsRefresh);
    }
    QString oldClassName;
    QString oldParentClassName;
    const bool bHadOldHeader = TryReadSavedClassHeaderFromDisk(ADocument->FileName(), oldClassName, oldParentClassName);
    QString error;
    // The result of Save is not used; success is judged by whether the modified flag was cleared.
    ADocument->Save(&error);
    const bool bSaved = !ADocument->Modified();
    if (!bSaved) {
        ShowSaveError(error);
        return false;
    }
    // Unlike the Save As path, this path touches the tree only when the class header changed, so
    // an unchanged save does not locate the document again.
    if (UpdateProjectIndexAfterSavedDocument(ADocument, bHadOldHeader, oldClassName, oldParentClassName,
                                             bClassTreeNeedsRefresh) &&
        bRefreshClassTreeNow && bClassTreeNeedsRefresh)
        RefreshClassTreeAfterSavedDocument(true);
    return true;
}

// Refreshes the tree at once and drops the flag; this is what single saves and the close
// confirmation use.
bool TQNMainEditorController::SaveDocumentWithOptionalSaveAs(TQNDocument* ADocument)
{
    bool bClassTreeNeedsRefresh = false;
    return SaveDocumentWithOptionalSaveAsCore(ADocument, true, bClassTreeNeedsRefresh);
}

void TQNMainEditorController::SaveActiveDocument()
{
    SaveDocumentWithOptionalSaveAs(mDocuments.ActiveDocument());
}

void TQNMainEditorController::SaveActiveDocumentAs()
{
    TQNDocument* document = mDocuments.ActiveDocument();
    if (!document)
        return;
    // Save As is refused outright for read-only documents, before any dialog opens.
    if (document->ReadOnlyDocument()) {
        QNPrompt(TQNPromptKind::Warning, ReadOnlyDocumentText);
        return;
    }
    const QFileInfo current(document->FileName());
    QString chosen;
    // A titled document suggests its current file name and folder; an untitled one gets an empty
    // dialog.
    if (!AskSaveFileName(document->IsUntitled() ? QString() : current.fileName(),
                         document->IsUntitled() ? QString() : current.absolutePath(), chosen))
        return;
    bool bClassTreeNeedsRefresh = false;
    SaveDocumentAsChosenFile(document, chosen, true, bClassTreeNeedsRefresh);
}

bool TQNMainEditorController::SaveAllDocuments(QStringList* ANotSavedCaptions)
{
    TQNDocumentManager* manager = &mDocuments;
    // A save may rename a document but never adds or removes one; the list is taken first all
    // the same, so the loop walks the documents that were open when it began.
    std::vector<TQNDocument*> documents;
    // The list is copied before the loop because a save may rename a document; the loop then walks
    // exactly the documents that were open when it began.
    for (int i = 0; i < manager->DocumentCount(); ++i)
        documents.push_back(manager->DocumentAt(i));
    bool bAllSaved = true;
    bool bTreeNeedsRefresh = false;
    for (TQNDocument* document : documents) {
        // Unmodified documents are skipped, so nothing is written for them and no dialog opens for
        // them.
        if (!document->Modified())
            continue;
        bool bNeedsRefresh = false;
        if (!SaveDocumentWithOptionalSaveAsCore(document, false, bNeedsRefresh)) {
            bAllSaved = false;
            // Without a caption list the loop stops at the first failure; with one it goes on. For
            // example, with three modified documents where the second fails, the first and third
            // are saved, the list holds the second's caption, and the result is false.
            if (!ANotSavedCaptions)
                break;
            *ANotSavedCaptions << document->Caption();
            continue;
        }
        bTreeNeedsRefresh = bTreeNeedsRefresh || bNeedsRefresh;
    }
    // The tree is rebuilt once, for every successful save that needed it, even when another save
    // failed.
    if (bTreeNeedsRefresh)
        RefreshClassTreeAfterSavedDocument(true);
    return bAllSaved;
}

bool TQNMainEditorController::ConfirmSaveModifiedDocumentsBeforeClose()
{
    TQNDocumentManager* manager = &mDocuments;
    // With nothing modified, no dialog is shown and closing may go on.
    if (!manager->HasModifiedDocuments())
        return true;
    TfrmSaveModifiedDocuments dialog(mWindow);
    switch (dialog.Execute(manager)) {
    case smdrCancel:
        return false;
    case smdrDiscardAll:
        return true;
    case smdrSaveSelected:
        break;
    }
    std::vector<TQNDocument*> checked;
    dialog.CollectCheckedDocuments(checked);
    // Documents are saved in the order the dialog gives them, stopping at the first failure (a
    // cancelled Save As counts); earlier ones stay saved, and unchecked documents are discarded.
    for (TQNDocument* document : checked)
        if (!SaveDocumentWithOptionalSaveAs(document))
            return false;
    return true;
}
