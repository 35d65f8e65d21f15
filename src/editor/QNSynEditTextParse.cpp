#include "QNSynEditTextParse.h"

#include "QNCodeEditor.h"
#include "QNParser.h"
#include "QNSymbols.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <string_view>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Frees a parse and gives its pages back to the system: a parse of a long text is made on the
// worker, and the allocator would otherwise keep the worker's freed hundreds of MB for itself.
void FreeParse(TQNParsedFile* Parsed)
{
    delete Parsed;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

bool HasLoneCr(std::u16string_view Text)
{
    for (std::size_t i = Text.find(u'\r'); i != std::u16string_view::npos; i = Text.find(u'\r', i + 1)) {
        if (i + 1 >= Text.size() || Text[i + 1] != u'\n')
            return true;
    }
    return false;
}

bool HasLoneCr(const QString& Text)
{
    return HasLoneCr(
        std::u16string_view(reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<std::size_t>(Text.size())));
}

} // namespace

struct TQNSynEditTextParse::TResult {
    quint64 Version = 0;
    std::unique_ptr<TQNParsedFile> Parsed;
    bool bLoneCr = false;
};

TQNSynEditTextParse::TQNSynEditTextParse(TQNCodeEditor& AEditor, QObject* AOwner)
    : QObject(AOwner), mEditor(&AEditor), mWorker(std::make_unique<QThreadPool>())
{
    mWorker->setMaxThreadCount(1);
}

TQNSynEditTextParse::~TQNSynEditTextParse()
{
    // The worker may still post its parse here; events for a destroyed object are dropped.
    mWorker->waitForDone();
}

void TQNSynEditTextParse::SetTextBytes(const QByteArray& Utf8)
{
    mTextBytes = Utf8;
    mTextBytesVersion = mEditor ? mEditor->TextVersion() : 0;
}

void TQNSynEditTextParse::SetFileName(const QString& Value)
{
    if (Value == mFileName)
        return;
    mFileName = Value;
    ReleaseCurrent();
}

bool TQNSynEditTextParse::IsLong() const
{
    return mEditor && mEditor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) >= mBackgroundBytes;
}

const TQNParsedFile* TQNSynEditTextParse::Current() const
{
    return mCurrent && mEditor && mCurrentVersion == mEditor->TextVersion() ? mCurrent.get() : nullptr;
}

void TQNSynEditTextParse::ReleaseCurrent()
{
    if (!mCurrent)
        return;
    if (IsLong()) {
        TQNParsedFile* parsed = mCurrent.release();
        mWorker->start([parsed] { FreeParse(parsed); });
    }
    mCurrent.reset();
}

std::unique_ptr<TQNParsedFile> TQNSynEditTextParse::ParseOnThisThread(bool& bLoneCr) const
{
    const QString text = mEditor->Text();
    bLoneCr = HasLoneCr(text);
    return TQNParser().ParseText(mFileName, text);
}

const TQNParsedFile* TQNSynEditTextParse::ParseNow()
{
    if (!mEditor)
        return nullptr;
    if (const TQNParsedFile* current = Current())
        return current;
    if (bRunning && mRunningVersion == mEditor->TextVersion()) {
        bKeepDelivery = true;
        WaitForPending();
        bKeepDelivery = false;
        if (const TQNParsedFile* current = Current())
            return current;
    }
    ReleaseCurrent();
    mTextBytes.clear();
    mCurrent = ParseOnThisThread(bCurrentLoneCr);
    mCurrentVersion = mEditor->TextVersion();
    return mCurrent.get();
}

const TQNParsedFile* TQNSynEditTextParse::Request()
{
    if (!mEditor)
        return nullptr;
    if (const TQNParsedFile* current = Current())
        return current;
    if (!IsLong())
        return ParseNow();
    if (bRunning) {
        // The running parse is of another text: the current one follows it.
        bQueued = bQueued || mRunningVersion != mEditor->TextVersion();
        return nullptr;
    }
    StartWorker();
    return nullptr;
}

void TQNSynEditTextParse::HandOverCurrentText(std::function<void(std::unique_ptr<TQNParsedFile>)> Receiver)
{
    if (!mEditor || !Receiver)
        return;
    if (!IsLong()) {
        ParseNow();
        Receiver(std::move(mCurrent));
        return;
    }
    mHandOver = std::move(Receiver);
    mHandOverVersion = mEditor->TextVersion();
    Request();
}

void TQNSynEditTextParse::StartWorker()
{
    // The text goes to the worker as the control holds it (the bytes it was set from, or one
    // copy of its UTF-8); the worker makes the characters and the parse, exactly as Text()
    // and ParseText would here.
    QByteArray text;
    if (mTextBytesVersion == mEditor->TextVersion()) {
        text = mTextBytes;
    } else {
        const std::string_view bytes = mEditor->Utf8Text();
        text = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    mTextBytes.clear();
    mTextBytesVersion = 0;
    bRunning = true;
    bQueued = false;
    mRunningVersion = mEditor->TextVersion();
    auto result = std::make_shared<TResult>();
    result->Version = mRunningVersion;
    mWorker->start([this, result, text = std::move(text), fileName = mFileName]() mutable {
        const QString source = QString::fromUtf8(text);
        text.clear();
        result->bLoneCr = HasLoneCr(source);
        result->Parsed = TQNParser().ParseText(fileName, source);
        // Runs on the UI thread; dropped if this object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, result] { Deliver(result); }, Qt::QueuedConnection);
    });
}

void TQNSynEditTextParse::Deliver(const std::shared_ptr<TResult>& Result)
{
    if (!bRunning || Result->Version != mRunningVersion)
        return; // taken already by WaitForPending
    bRunning = false;
    const bool bCurrent = mEditor && Result->Version == mEditor->TextVersion();
    if (bCurrent) {
        ReleaseCurrent();
        mCurrent = std::move(Result->Parsed);
        mCurrentVersion = Result->Version;
        bCurrentLoneCr = Result->bLoneCr;
        emit Parsed();
    }
    if (mHandOver && Result->Version >= mHandOverVersion) {
        const auto receiver = std::exchange(mHandOver, nullptr);
        receiver(bCurrent ? std::move(mCurrent) : std::move(Result->Parsed));
    }
    // What waited for this parse has it; a long text's parse is not kept beside the index's.
    if (!bKeepDelivery)
        ReleaseCurrent();
    if (Result->Parsed) {
        TQNParsedFile* stale = Result->Parsed.release();
        mWorker->start([stale] { FreeParse(stale); });
    }
    if (bQueued && mEditor) {
        bQueued = false;
        if (!Current())
            StartWorker();
    }
}

void TQNSynEditTextParse::WaitForPending()
{
    while (Pending()) {
        mWorker->waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}
