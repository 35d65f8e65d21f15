// The main window's forwarding methods: each calls the controller method of the same name, so
// that controllers reach each other only through the window.
#include "uFrmMain.h"

#include "QNMainEditorController.h"
#include "QNMainNavigationHistory.h"
#include "QNMainProjectController.h"

// --- Project controller -----------------------------------------------------------------------

bool TfrmMain::TryFindStartupProjectRoot(QString& Root) const
{
    Root.clear();
    return mProjectController && mProjectController->TryFindStartupProjectRoot(Root);
}

bool TfrmMain::OpenScriptFile(const QString& AFileName, int ALine, int AColumn, bool bUpdateClassTree)
{
    return mProjectController && mProjectController->OpenScriptFile(AFileName, ALine, AColumn, bUpdateClassTree);
}

void TfrmMain::IndexDirectoryForFile(const QString& AFileName)
{
    if (mProjectController)
        mProjectController->IndexDirectoryForFile(AFileName);
}

void TfrmMain::ExecuteFullProjectReindex()
{
    if (mProjectController)
        mProjectController->ExecuteFullProjectReindex();
}

// --- Editor controller ------------------------------------------------------------------------

void TfrmMain::ApplyEditorFont(const QFont& AFont)
{
    if (mEditorController)
        mEditorController->ApplyEditorFont(AFont);
}

void TfrmMain::ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex)
{
    if (mEditorController)
        mEditorController->ApplyEditorAppearance(bLigaturesEnabled, ColorSchemeIndex);
}

bool TfrmMain::SaveDocumentWithOptionalSaveAs(TQNSynEditDocument* ADocument)
{
    return mEditorController && mEditorController->SaveDocumentWithOptionalSaveAs(ADocument);
}

void TfrmMain::SaveActiveDocument()
{
    if (mEditorController)
        mEditorController->SaveActiveDocument();
}

void TfrmMain::SaveActiveDocumentAs()
{
    if (mEditorController)
        mEditorController->SaveActiveDocumentAs();
}

bool TfrmMain::SaveAllDocuments(QStringList* ANotSavedCaptions)
{
    return !mEditorController || mEditorController->SaveAllDocuments(ANotSavedCaptions);
}

bool TfrmMain::ConfirmSaveModifiedDocumentsBeforeClose()
{
    return !mEditorController || mEditorController->ConfirmSaveModifiedDocumentsBeforeClose();
}

void TfrmMain::CloseActiveEditorTab()
{
    if (mEditorController)
        mEditorController->CloseActiveEditorTab();
}

void TfrmMain::CloseEditorTab(int ATabIndex)
{
    if (mEditorController)
        mEditorController->CloseEditorTab(ATabIndex);
}

void TfrmMain::SelectAdjacentEditorTab(bool bBackward)
{
    if (mEditorController)
        mEditorController->SelectAdjacentEditorTab(bBackward);
}

void TfrmMain::UpdateAfterEditorDocumentsClosed()
{
    if (mEditorController)
        mEditorController->UpdateAfterEditorDocumentsClosed();
}

TQNCodeEditor* TfrmMain::GetActiveEditor() const
{
    return mEditorController ? mEditorController->GetActiveEditor() : nullptr;
}

// --- Navigation history -----------------------------------------------------------------------

void TfrmMain::UpdateNavigationButtons()
{
    if (mNavigationHistory)
        mNavigationHistory->UpdateButtons();
}
