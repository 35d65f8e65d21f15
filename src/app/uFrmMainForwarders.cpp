// The navigation bar's buttons, which follow the navigation history.
#include "uFrmMain.h"

#include "QNMainNavigationHistory.h"

// --- Navigation history -----------------------------------------------------------------------

void TfrmMain::UpdateNavigationButtons()
{
    if (mNavigationHistory)
        mNavigationHistory->UpdateButtons();
}
