#pragma once
// Waiting for a main window's background indexing to end as the window sees it. An idle indexer
// is not enough: the window rebuilds its class tree only when it takes the indexer's report that
// the work is done, and until then the tree may be one built while some package was missing.

#include "QNProjectIndexerWorker.h"
#include "QNDocumentManager.h"
#include "uFrmMain.h"

#include <QTest>

// Call right after making the window, before the event loop runs: the reports are posted events.
// Whether the window took a report of finished work within the time.
inline bool WaitForIndexingDoneReport(TfrmMain& Window, int TimeoutMs = 120000)
{
    TQNProjectIndexerWorker* worker = Window.DocumentManager()->IndexerWorker();
    const TQNIndexerProgressEvent windowHandler = worker->OnProgress;
    bool bDoneReported = false;
    worker->OnProgress = [&](TQNProjectIndexerWorker* Sender, const QString& Text, bool bBusy, std::int32_t Processed,
                             std::int32_t Total) {
        if (windowHandler)
            windowHandler(Sender, Text, bBusy, Processed, Total);
        bDoneReported = !bBusy;
    };
    // Work queued after a done report (a file opened later) waits for its own report.
    const bool bDone = QTest::qWaitFor([&] { return bDoneReported && !worker->IsBusy(); }, TimeoutMs);
    worker->OnProgress = windowHandler;
    return bDone;
}
