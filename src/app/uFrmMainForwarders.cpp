// The main window's forwarding methods: each calls the controller method of the same name, so
// that controllers reach each other only through the window.
#include "uFrmMain.h"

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

// --- Navigation history -----------------------------------------------------------------------

void TfrmMain::UpdateNavigationButtons()
{
    if (mNavigationHistory)
        mNavigationHistory->UpdateButtons();
}
