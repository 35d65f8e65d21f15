#pragma once
// What Find References keeps from one search for the next while the files stay as they were:
// the listings of the script folders, each script's bytes, and for the scripts that held a
// name searched for their hashes and the places of that name. So a later search reads nothing
// that did not change and tokenises only scripts that never held its name. The lines of a
// script are made again for each search that scans it: kept for every script, they would take
// a few times the memory of the bytes.
//
// An entry is taken again only while its file is the one it was made from: an open
// document's while its text is the same; a file's while its size and modification time are
// those it was read with and that time lay well before the reading (a change within one tick
// of the file system's clock would not show otherwise); a folder's listing likewise by the
// folder's modification time. A file that changes is simply read again.
//
// The main window keeps one for the run. The collector uses it on the user-interface thread
// and hands single entries to its worker threads during a search, each entry to one thread.

#include "QNFileStamp.h"
#include "QNLexer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// A place where the name searched for may stand: its token (without texts) and the column and
// length of the name in it.
struct TQNReferenceCandidate {
    TQNToken Token;
    std::int32_t Column = 0;
    std::int32_t Length = 0;
};
using TQNReferenceCandidateList = std::vector<TQNReferenceCandidate>;

// One script as a search sees it, and what searches learnt about it.
struct TQNReferenceSource {
    // --- What it was made from
    QString ReadName; // the name it was asked for (and read under, for a file)
    bool bDocument = false;
    QString DocumentText; // an open document's text
    TQNFileStamp Stamp;   // the file's when read
    bool bReusable = false;

    // --- The text
    bool bHasText = false;
    QString Error;    // why an existing file could not be read
    QByteArray Bytes; // a file's bytes (Windows-1252)
    // Made once the text held a name searched for (or a declaration or event item needed it);
    // the lines are dropped again once a search scanned the script.
    bool bLinesMade = false;
    QStringList Lines;
    std::uint32_t Hash = 0;           // QNReferenceSourceHash of the normalised text
    qsizetype TextLength = 0;         // of the text as read
    std::size_t TextHash = 0;         // QNSourceTextHash of the text as read
    bool bLoneCarriageReturn = false; // a CR without LF, which ends a line here but not for the lexer
    // The places of a name searched for, by search key (the lower-case name, and whether the
    // target is a resource).
    QHash<QString, std::shared_ptr<const TQNReferenceCandidateList>> Candidates;
};

class TQNFindReferencesCache {
public:
    TQNFindReferencesCache();
    ~TQNFindReferencesCache();

    TQNFindReferencesCache(const TQNFindReferencesCache&) = delete;
    TQNFindReferencesCache& operator=(const TQNFindReferencesCache&) = delete;

    // Files read from disk for the searches, and folders listed (for tests and tuning).
    std::int64_t FileReadCount() const { return mFileReads.load(); }
    std::int64_t FolderListCount() const { return mFolderLists; }
    // Counts one file read; any thread.
    void NoteFileRead() { ++mFileReads; }

    // The entry of a file key, made empty when new; valid for the cache's life.
    TQNReferenceSource& Source(const QString& FileKey);

    // The script files (suffix ".uc", any case) directly in the folder, as ListFilesWithSuffix
    // gives them: the listing of an earlier search while the folder did not change.
    const QStringList& FolderScripts(const QString& Folder);

    // The sorted list of the scripts of these folders (names compared without regard to
    // case, the first of equal names kept), kept while the folders' listings are the same.
    const QStringList& SortedScripts(const QStringList& Folders);

private:
    struct TFolder {
        TQNFileStamp Stamp;
        bool bReusable = false;
        QStringList Scripts;
    };
    std::unordered_map<QString, std::unique_ptr<TQNReferenceSource>> mSources;
    QHash<QString, TFolder> mFolders;
    // SortedScripts's last answer and what it was made of.
    QStringList mSortedFolders;
    std::vector<QStringList> mSortedListings;
    QStringList mSortedScripts;
    std::atomic<std::int64_t> mFileReads{0};
    std::int64_t mFolderLists = 0;
};
