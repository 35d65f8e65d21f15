#pragma once
// The parse of an editor's whole text, made once per version of the text and shared by the
// add-ons of a document that read the text's declarations: folding, the method navigator and
// the index push after loading. A short text is parsed where it is asked for; a long one on a
// worker thread while the window goes on, and the add-ons that asked are told when it is
// there (Parsed). A parse of a text that has changed since is not handed out.
//
// Threads: one worker thread per text parse, started on first use. It sees a copy of the text
// and a parser of its own; a finished parse is put in a list under the worker's lock and the
// UI thread is woken by a queued call on this object to take it (the queued call carries no
// data). The destructor lets the worker finish what it holds and joins it, so that none
// outlives its owner (the document). Everything else runs on the UI thread.
//
// Memory: a long text's parse is let go once the add-ons that waited for it have it (and is
// freed on the worker: freeing a parse of 20 MB takes a noticeable while).

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TQNCodeEditor;
class TQNParsedFile;

class TQNDocumentTextParse : public QObject {
    Q_OBJECT
public:
    // Texts of at least this many bytes are parsed on the worker.
    static constexpr qsizetype DefaultBackgroundBytes = 256 * 1024;

    explicit TQNDocumentTextParse(TQNCodeEditor& AEditor, QObject* AOwner = nullptr);
    ~TQNDocumentTextParse() override;

    // The editor's text as UTF-8 right after it was set from these bytes: a parse on the
    // worker starts from them rather than from a copy of the editor's (a new text of 20 MB).
    // Forgotten once the text changes.
    void SetTextBytes(const QByteArray& Utf8);
    // The name the parse is made under (the document's index name); a new name drops the parse.
    void SetFileName(const QString& Value);
    const QString& FileName() const { return mFileName; }
    qsizetype BackgroundBytes() const { return mBackgroundBytes; }
    void SetBackgroundBytes(qsizetype Value) { mBackgroundBytes = Value; }

    // The parse of the editor's current text; nullptr when there is none at hand.
    const TQNParsedFile* Current() const;
    // The current text holds a CR that no LF follows (a line end the parser does not count):
    // a parse of it has other lines than a parse of the editor's lines joined by LF. False
    // without a current parse.
    bool CurrentHasLoneCr() const { return Current() && bCurrentLoneCr; }
    // Current(), made now on this thread when needed (waiting for the worker when it is
    // already at this very text). Null only without an editor.
    const TQNParsedFile* ParseNow();
    // Current() when at hand, or made now for a short text; otherwise the worker is set on the
    // current text and nullptr is returned: Parsed follows once its parse is there.
    const TQNParsedFile* Request();
    // The worker is busy or has a text waiting.
    bool Pending() const { return bRunning || bQueued; }
    // Waits until the worker is done with everything asked of it, and takes what it made.
    void WaitForPending();

    // Hands a parse of the text as it is now over to Receiver: at once for a short text, or
    // when the worker is done with it (even if the text has changed by then). Used to put
    // the loaded text into the project index without keeping the window waiting.
    void HandOverCurrentText(std::function<void(std::unique_ptr<TQNParsedFile>)> Receiver);

    // Frees a parse, on the worker when it is of a long text (freeing a parse of 20 MB takes a
    // noticeable while). Any parse may come here: its strings may be shared with any thread.
    void FreeParse(std::unique_ptr<TQNParsedFile> Parsed);

signals:
    // A parse of the current text came from the worker; Current() holds it during the call.
    void Parsed();

private:
    struct TResult;
    struct TWorker;
    void StartWorker();
    // Runs Job on the worker thread (started when needed).
    void RunOnWorker(std::function<void()> Job);
    // Takes the worker's finished parses and delivers them.
    void TakeFinished();
    void Deliver(const std::shared_ptr<TResult>& Result);
    // Frees the current parse (on the worker when it is large).
    void ReleaseCurrent();
    std::unique_ptr<TQNParsedFile> ParseOnThisThread(bool& bLoneCr) const;
    bool IsLong() const;

    QPointer<TQNCodeEditor> mEditor;
    QString mFileName;
    qsizetype mBackgroundBytes = DefaultBackgroundBytes;
    std::unique_ptr<TQNParsedFile> mCurrent;
    quint64 mCurrentVersion = 0;
    bool bCurrentLoneCr = false;
    bool bRunning = false;
    quint64 mRunningVersion = 0;
    bool bQueued = false;
    bool bKeepDelivery = false; // ParseNow waits for the worker's parse and keeps it
    // A hand-over waiting for the worker's parse of text version mHandOverVersion.
    std::function<void(std::unique_ptr<TQNParsedFile>)> mHandOver;
    quint64 mHandOverVersion = 0;
    QByteArray mTextBytes;
    quint64 mTextBytesVersion = 0;
    std::unique_ptr<TWorker> mWorker;
};
