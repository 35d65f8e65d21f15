/*
 * Finds class, enum and struct names in one script by tokens alone, and runs those scans ahead of
 * need on a worker thread. Add queues names and starts the thread once. Run pops each name under
 * mLock, scans with the lock released, and stores the result in mScans only when the file was
 * settled. Take removes a stored scan and hands it out only when the file's stamp still matches.
 * WaitUntilIdle blocks on mIdle until the queue is empty and nothing is in hand. The destructor
 * sets bStop, wakes the thread and joins it.
 */
#include "QNLightTypeScan.h"

#include "QNAnsiText.h"
#include "QNLexer.h"
#include "QNProjectIndexPrivate.h"

#include <cstring>

namespace {

// The identifier's characters are the word, ASCII case ignored (identifiers are ASCII, so
// this is the comparison of their lower-case texts).
bool IsWord(QStringView Chars, const char* Word)
{
    const std::size_t length = std::strlen(Word);
    // The length is checked first, so "classes" never matches "class".
    if (std::size_t(Chars.size()) != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t c = Chars[qsizetype(i)].unicode();
        // Only the identifier's A–Z are lowered; Word is compared as given, so every word passed
        // here is lower case. "Struct" matches "struct".
        if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != char16_t(Word[i]))
            return false;
    }
    return true;
}

bool IsStructModifier(const TQNLexer& Lexer, const TQNToken& Token)
{
    return Token.Kind == utkIdentifier && QNIsLightStructModifierWord(Lexer.TokenChars(Token));
}

} // namespace

bool QNIsLightStructModifierWord(QStringView Word)
{
    for (const char* modifier : {"native", "export", "noexport", "transient", "intrinsic", "nativereplication"})
        if (IsWord(Word, modifier))
            return true;
    return false;
}

TQNLightTypeScan QNLightScanTypeDefinitions(const QString& ExpandedFileName, TQNFileStamp* Stamp)
{
    TQNLightTypeScan scan;
    const QString path = QNProjectIndexDetail::ExistingFilePath(ExpandedFileName);
    QByteArray bytes;
    // A missing or unreadable file gives an empty Path and no definitions; Run tells this case
    // apart by Path.
    if (path.isEmpty() || !TryReadFileBytes(path, bytes, nullptr, Stamp))
        return scan;
    scan.Path = path;
    TQNLexer lexer(DecodeAnsi(bytes));
    for (TQNToken token = lexer.NextTokenWithoutText(); token.Kind != utkEndOfFile;
         token = lexer.NextTokenWithoutText()) {
        if (token.Kind != utkIdentifier)
            continue;
        const QStringView word = lexer.TokenChars(token);
        const bool bClass = IsWord(word, "class");
        if (bClass || IsWord(word, "enum")) {
            const TQNToken next = lexer.NextTokenWithoutText();
            // Only the very next token is taken: "class Foo" adds Foo, while a class keyword
            // followed by a symbol adds nothing.
            if (next.Kind == utkIdentifier)
                scan.Definitions.push_back({lexer.TokenChars(next).toString(), bClass ? uskClass : uskEnum});
            // The token after the keyword is pushed back so the main loop still examines it; a
            // keyword right after another keyword then starts a definition of its own.
            lexer.UngetToken(next);
        } else if (IsWord(word, "struct")) {
            TQNToken next = lexer.NextTokenWithoutText();
            // Any number of modifiers are skipped: "struct native export Vector" adds Vector.
            // "struct native {" adds nothing, because the token after the modifier is not an
            // identifier.
            while (IsStructModifier(lexer, next))
                next = lexer.NextTokenWithoutText();
            if (next.Kind == utkIdentifier)
                scan.Definitions.push_back({lexer.TokenChars(next).toString(), uskStruct});
            lexer.UngetToken(next);
        }
    }
    return scan;
}

// ---------------------------------------------------------------------------------------
// Scanning ahead

TQNLightTypeScanAhead::TQNLightTypeScanAhead() = default;

TQNLightTypeScanAhead::~TQNLightTypeScanAhead()
{
    {
        const std::lock_guard guard(mLock);
        // bStop is set under the lock, so Run cannot miss it between checking its predicate and
        // waiting.
        bStop = true;
    }
    mWork.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void TQNLightTypeScanAhead::Add(const QStringList& ExpandedFileNames)
{
    if (ExpandedFileNames.isEmpty())
        return;
    {
        const std::lock_guard guard(mLock);
        for (const QString& file : ExpandedFileNames)
            mQueue.push_back(file);
        // The thread is started at most once, under the lock, by the first Add that brings files.
        if (!mThread.joinable()) {
            try {
                mThread = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                // mThread stays unjoinable here, which WaitUntilIdle treats as idle.
                mQueue.clear(); // no thread: the scans are made when needed
                return;
            }
        }
    }
    mWork.notify_one();
}

void TQNLightTypeScanAhead::Run()
{
    std::unique_lock guard(mLock);
    for (;;) {
        // Stop wins over a non-empty queue, so names still queued at destruction are never
        // scanned.
        mWork.wait(guard, [this] { return bStop || !mQueue.empty(); });
        if (bStop)
            return;
        const QString file = mQueue.front();
        mQueue.pop_front();
        // A file scanned and not yet taken is skipped. Because the queue may now be empty, idle is
        // signalled here too.
        if (mScans.contains(file)) {
            if (mQueue.empty())
                mIdle.notify_all();
            continue;
        }
        // bBusy marks the file in hand while the lock is released, so WaitUntilIdle cannot return
        // between the pop and the store.
        bBusy = true;
        guard.unlock();
        // Kept only for a file read under its own name whose stamp, as it was opened, lay well
        // before the reading: a change while it is read moves its time past that.
        TEntry entry;
        const std::int64_t readStart = QNFileClockNowNs();
        bool bKeep = true;
        try {
            entry.Scan = QNLightScanTypeDefinitions(file, &entry.Stamp);
        } catch (const std::bad_alloc&) {
            // Running out of memory drops this one scan instead of ending the thread.
            bKeep = false;
        }
        // A scan is dropped when its Path differs from the queued name (the file was found under
        // another case) or its stamp is not settled against readStart; Take then misses it.
        bKeep = bKeep && entry.Scan.Path == file && QNStampIsSettled(entry.Stamp, readStart);
        guard.lock();
        bBusy = false;
        if (bKeep)
            mScans.insert(file, std::move(entry));
        if (mQueue.empty())
            mIdle.notify_all();
    }
}

bool TQNLightTypeScanAhead::Take(const QString& ExpandedFileName, TQNLightTypeScan& Scan)
{
    TEntry entry;
    {
        const std::lock_guard guard(mLock);
        const auto found = mScans.find(ExpandedFileName);
        if (found == mScans.end())
            return false;
        entry = std::move(*found);
        mScans.erase(found);
    }
    // The stamp is compared after the lock is released. The entry is removed either way, so a
    // stale scan is never offered twice.
    if (QNFileStampOf(ExpandedFileName) != entry.Stamp)
        return false;
    Scan = std::move(entry.Scan);
    return true;
}

void TQNLightTypeScanAhead::WaitUntilIdle()
{
    std::unique_lock guard(mLock);
    // It also returns when there is no thread or a stop was asked, so it cannot block forever.
    mIdle.wait(guard, [this] { return bStop || !mThread.joinable() || (mQueue.empty() && !bBusy); });
}
