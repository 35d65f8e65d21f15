// The main window's forwarding methods: each calls the controller method of the same name, so
// that controllers reach each other only through the window.
#include "uFrmMain.h"

#include "QNMainNavigationHistory.h"

// --- Navigation history -----------------------------------------------------------------------

void TfrmMain::UpdateNavigationButtons()
{
    if (mNavigationHistory)
        mNavigationHistory->UpdateButtons();
}
