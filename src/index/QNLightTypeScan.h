#pragma once
// The light type scan of one script (the names after class, enum and struct, found by
// tokenising alone), and the same scans made ahead of need on a thread of their own, so that
// the first lookup of a name no script declares finds the game's scripts already read instead
// of reading them all on the window's thread.
//
// Threads: QNLightScanTypeDefinitions touches nothing but its result (any thread).
// TQNLightTypeScanAhead is used from the thread that owns it and may be asked for results
// (Take) from any thread; its own thread reads files and keeps the results under a lock.

#include "QNFileStamp.h"
#include "QNSymbols.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct TQNLightTypeDefinition {
    QString Name; // as written
    TQNSymbolKind Kind = uskUnknown;
};

// What the scan found in one file: the file read (empty when there is none or it could not be
// read) and each definition in text order.
struct TQNLightTypeScan {
    QString Path;
    std::vector<TQNLightTypeDefinition> Definitions;
};

// The identifier words the scan skips between struct and the struct's name.
bool QNIsLightStructModifierWord(QStringView Word);

// Reads the script (found without regard to case, Windows-1252) and tokenises it, comments
// skipped: an identifier after "class" is a class, after "enum" an enum, after "struct" and
// any modifier words a struct. No grammar: any identifier after the word class counts.
// *Stamp (when given) gets the file's size and time as it was opened.
TQNLightTypeScan QNLightScanTypeDefinitions(const QString& ExpandedFileName, TQNFileStamp* Stamp = nullptr);

class TQNLightTypeScanAhead {
public:
    TQNLightTypeScanAhead();
    // Stops after the file being read and joins the thread.
    ~TQNLightTypeScanAhead();

    TQNLightTypeScanAhead(const TQNLightTypeScanAhead&) = delete;
    TQNLightTypeScanAhead& operator=(const TQNLightTypeScanAhead&) = delete;

    // Queues scripts (expanded names) to be scanned; the thread starts on the first call.
    void Add(const QStringList& ExpandedFileNames);
    // The scan made ahead for the file, handed out once, when the file is still the one read:
    // same size and modification time, and that time well before the reading (a change within
    // the same clock tick would not show in the time otherwise). False when there is none.
    bool Take(const QString& ExpandedFileName, TQNLightTypeScan& Scan);
    // Returns once every queued script is done.
    void WaitUntilIdle();

private:
    struct TEntry {
        TQNFileStamp Stamp;
        TQNLightTypeScan Scan;
    };
    void Run();

    std::mutex mLock;
    std::condition_variable mWork; // queue filled or stop asked
    std::condition_variable mIdle; // queue emptied and nothing in hand
    std::deque<QString> mQueue;
    bool bBusy = false;
    bool bStop = false;
    QHash<QString, TEntry> mScans; // by expanded name
    std::thread mThread;
};
