/*
 * Ties one editor tab to one script file: Initialize builds a margin-free tab page holding a code
 * editor, a private copy of the prototype highlighter and the editor add-ons, and routes the
 * editor's signals to the document manager. LoadFromFile and SaveAs set the shared file state
 * (mFileName, mDiskStamp, mDiskBytes, mIndexFile, bReadOnlyDocument, bModified), which Save,
 * SameFile and UpdateCaption then read. Text reaches the editor as UTF-8 taken from Windows-1252
 * files, and writes ask first about lossy characters and about changes made on disk by other
 * programs. Text set by the program runs with bSuppressChangeNotifications raised, so loads never
 * reach the manager as edits. Initialize must run before the other members do anything, and the
 * destructor takes the parts down in the reverse order.
 */
#include "QNDocument.h"

#include "QNAnsiText.h"
#include "QNCodeEditor.h"
#include "QNFileStamp.h"
#include "QNFilePath.h"
#include "QNFoldCase.h"
#include "QNPathKey.h"
#include "QNHighlighterBase.h"
#include "QNLexer.h"
#include "QNPrompt.h"
#include "QNEditorColorInteraction.h"
#include "QNEditorColorSchemes.h"
#include "QNDocumentCodeInsight.h"
#include "QNDocumentManager.h"
#include "QNEditorBraceMatching.h"
#include "QNDocumentFolding.h"
#include "QNEditorLineNumbers.h"
#include "QNEditorNavigation.h"
#include "QNDocumentTemplates.h"
#include "QNDocumentTextParse.h"
#include "QNEditorWordSearch.h"

#include <QFileInfo>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Caption of a document with no file name, used both for the first tab text and by UpdateCaption.
const QString UntitledCaption = QStringLiteral("Untitled");
// Applied after the template editor's settings are copied, so every script editor gets this tab
// width whatever the template has.
constexpr int DefaultTabWidth = 4;
// Lines kept visible above the caret when a jump does not say which line goes on top.
constexpr int ContextLinesAboveCaret = 5;

// Files written by Windows tools end their lines in CR LF; a file that has only LF keeps it.
QsciScintilla::EolMode EolModeOf(const QByteArray& Utf8)
{
    // Only the first line break decides: "a\r\nb\nc" gives Windows, "a\nb" gives Unix, "a\rb" (no
    // LF at all) gives Mac, and an empty text gives Windows. An LF at offset 0 has nothing before
    // it and counts as Unix.
    const qsizetype lf = Utf8.indexOf('\n');
    if (lf > 0 && Utf8[lf - 1] == '\r')
        return QsciScintilla::EolWindows;
    if (lf >= 0)
        return QsciScintilla::EolUnix;
    if (Utf8.contains('\r'))
        return QsciScintilla::EolMac;
    return QsciScintilla::EolWindows;
}

// Asks before a text is written with characters the code page cannot hold.
bool MayWriteText(const QString& Text, const QString& FileName, TQNAnsiWriteMode& Mode)
{
    // Set to strict first, so a refusal or a representable text leaves the caller in RejectLossy
    // mode.
    Mode = TQNAnsiWriteMode::RejectLossy;
    if (IsAnsiRepresentable(Text))
        return true;
    const QString question = QStringLiteral("The text of %1 holds characters that Windows-1252 cannot store.\n"
                                            "Save it with each of them replaced by \"?\"?")
                                 .arg(QFileInfo(FileName).fileName());
    // Any answer other than Yes, closing the prompt included, refuses the write.
    if (QNPrompt(TQNPromptKind::Warning, question, pbYes | pbNo) != pbYes)
        return false;
    Mode = TQNAnsiWriteMode::AllowLossy;
    return true;
}

// Asks before a file another program changed since Known is overwritten; a file that has gone
// is written again without a word, and so is one whose stamp moved over the very bytes last
// loaded or written (KnownBytes): a touch, or a tool rewriting it unchanged. Known becomes the
// stamp found then or the one the user agreed to overwrite.
bool MayOverwriteFileOnDisk(const QString& FileName, TQNFileStamp& Known, const TQNContentDigest& KnownBytes)
{
    const TQNFileStamp onDisk = QNFileStampOf(FileName);
    // A missing file or an unchanged stamp needs no question.
    if (!onDisk.Exists() || onDisk == Known)
        return true;
    // The sizes are compared first, so the file is read for its digest only when it could hold the
    // same bytes; an unknown digest (an untitled or cleared document) always falls through to the
    // question.
    if (KnownBytes.Known() && onDisk.Size == KnownBytes.Size && QNFileContentDigestOf(FileName) == KnownBytes) {
        // The new stamp is adopted, so the next save compares against it and does not read the
        // file again.
        Known = onDisk;
        return true;
    }
    const QString question = QStringLiteral("\"%1\" has changed on disk since it was opened or saved. "
                                            "Overwrite it with the text in the editor?")
                                 .arg(QFileInfo(FileName).absoluteFilePath());
    if (QNPrompt(TQNPromptKind::Warning, question, pbYes | pbNo) != pbYes)
        return false;
    // Taken before the write; Save replaces it with the stamp found after its own write.
    Known = onDisk;
    return true;
}

} // namespace

TQNDocument::TQNDocument() = default;

TQNDocument::~TQNDocument()
{
    // The diagnostics go first, then the three signal connections, so no editor signal reaches a
    // handler of a half-destroyed document.
    mDiagnostics.reset();
    QObject::disconnect(mEditorStatusConnection);
    QObject::disconnect(mEditorChangeConnection);
    QObject::disconnect(mEditorLinesConnection);
    // Add-ons go in reverse order of creation, each disconnecting from the editor.
    if (mEditor && mWordSearch)
        mEditor->RemovePlugin(mWordSearch).reset();
    // The word search was owned by the editor; this pointer only borrowed it.
    mWordSearch = nullptr;
    mLineNumbers.reset();
    mTemplates.reset();
    mCodeInsight.reset();
    mColorInteraction.reset();
    mNavigation.reset();
    mFolding.reset();
    mTextParse.reset();
    // The editor lets go of the highlighter before the document's copy is destroyed, so it never
    // holds a dangling pointer.
    if (mEditor)
        mEditor->SetHighlighter(nullptr);
    mHighlighter.reset();
    // Deleting the page also deletes the editor, which was created as its child.
    delete mTabSheet.data();
}

QString TQNDocument::ExpandFileName(const QString& AFileName)
{
    return QNExpandPath(AFileName);
}

TQNCodeEditor* TQNDocument::Editor() const
{
    return mEditor.data();
}

QWidget* TQNDocument::TabSheet() const
{
    return mTabSheet.data();
}

void TQNDocument::Initialize(TQNDocumentManager* AManager, QTabWidget* APageControl, const TQNCodeEditor* ATemplateEdit,
                             const TQNHighlighterBase* APrototypeHighlighter, TQNProjectIndex* AProjectIndex)
{
    mManager = AManager;
    // The manager's made-up index name for an untitled document, pushed to the add-ons by
    // UpdateAddOnFileNames at the end.
    if (mManager)
        mIndexFile = QNKeyFileName(mManager->MakeUntitledIndexFileName());

    mPageControl = APageControl;
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    mTabSheet = sheet;
    // The caption is a placeholder; UpdateCaption at the end sets the real tab text and tooltip.
    if (APageControl)
        APageControl->addTab(sheet, UntitledCaption);

    auto* edit = new TQNCodeEditor(sheet);
    layout->addWidget(edit);
    mEditor = edit;
    // The look chosen in the settings first, then what every script editor has, so that the
    // template cannot undo it.
    if (ATemplateEdit)
        edit->AssignEditorSettings(*ATemplateEdit);
    edit->SetWordWrap(false);
    edit->setTabWidth(DefaultTabWidth);
    edit->setEolMode(QsciScintilla::EolWindows);

    if (APrototypeHighlighter) {
        // Each document owns its own highlighter copy; the editor only holds a pointer to it, and
        // with no prototype both stay null.
        mHighlighter = APrototypeHighlighter->CreateCopy();
        edit->SetHighlighter(mHighlighter.get());
    }
    ConfigureBraceMatching(edit, mHighlighter.get());

    mTextParse = std::make_unique<TQNDocumentTextParse>(*edit);
    mFolding = std::make_unique<TQNDocumentFolding>();
    mNavigation = std::make_unique<TQNEditorNavigation>();
    mColorInteraction = std::make_unique<TQNEditorColorInteraction>();
    // Folding reads the text parse, so the parse is created before it.
    mFolding->SetTextParse(mTextParse.get());
    mFolding->Install(edit);
    mNavigation->Install(edit, AProjectIndex);
    mNavigation->SetOnOpenSymbol([this](QObject&, const TQNSymbol& Symbol) { HandleOpenSymbol(Symbol); });
    mNavigation->SetOnOpenResource(
        [this](QObject&, TQNResourceNavigationKind ResourceKind, const QString& ResourceReference) {
            if (mManager)
                mManager->OpenResourceReference(ResourceKind, ResourceReference);
        });
    mNavigation->SetOnOpenEventManager([this](QObject&, const QString& AFileName, int ALine, int AColumn,
                                              TQNEventManagerNavigationKind NavigationKind) {
        if (mManager)
            mManager->OpenEventManagerReference(AFileName, ALine, AColumn, NavigationKind);
    });
    mColorInteraction->Install(edit);
    mCodeInsight = std::make_unique<TQNDocumentCodeInsight>();
    mCodeInsight->Install(edit, AProjectIndex);
    if (mManager)
        mCodeInsight->SetShowParameterHints(mManager->ShowParameterHints());
    if (mManager) {
        // A lookup answers from the text of every open editor, not only from this one's.
        const auto updateIndex = [this] { mManager->UpdateAllDocumentsInIndex(); };
        mNavigation->SetOnUpdateIndex(updateIndex);
        mCodeInsight->SetOnUpdateIndex(updateIndex);
    }
    mTemplates = std::make_unique<TQNDocumentTemplates>();
    mTemplates->Install(edit, AProjectIndex);
    mLineNumbers = std::make_unique<TQNEditorLineNumbers>();
    mLineNumbers->Install(edit);
    // AddPlugin takes ownership; the returned base pointer is cast back to keep a borrowed pointer
    // for the destructor.
    mWordSearch = static_cast<TQNEditorWordSearch*>(edit->AddPlugin(std::make_unique<TQNEditorWordSearch>(*edit)));
    UpdateAddOnFileNames();

    // The editor is the context object, so each connection also ends with the editor; the handles
    // are kept for the destructor to disconnect early.
    mEditorStatusConnection = QObject::connect(edit, &TQNCodeEditor::StatusChanged, edit,
                                               [this](unsigned Changes) { HandleEditorStatusChanged(Changes); });
    mEditorChangeConnection = QObject::connect(edit, &TQNCodeEditor::Changed, edit, [this] { HandleEditorChanged(); });
    mEditorLinesConnection =
        QObject::connect(edit, &TQNCodeEditor::LinesMoved, edit,
                         [this](const TQNBufferCoord& At, int LinesAdded) { HandleEditorLinesMoved(At, LinesAdded); });
    UpdateCaption();
}

void TQNDocument::HandleEditorStatusChanged(unsigned Changes)
{
    // Loads, clears and read-only switches raise the suppression flag, so their status changes
    // reach neither the modified flag nor the manager.
    if (bSuppressChangeNotifications || !mEditor)
        return;
    if (Changes & scModified)
        SetModified(mEditor->Modified());
    // A status change with every scAll bit set counts as a full refresh and reports the caret just
    // as a move to another line does.
    if (mManager && ((Changes & scAll) == scAll || (Changes & scCaretY)))
        mManager->NotifyDocumentCaretChanged(*this);
}

void TQNDocument::HandleOpenSymbol(const TQNSymbol& Symbol)
{
    // The symbol's file is the index's name for it: keyed here, where it comes in.
    if (mManager)
        mManager->OpenFileAt(
            QNKeyPath(Symbol.SourceFileName()),
            {.Line = Symbol.Line, .Column = Symbol.Column, .bReadOnly = Symbol.bReadOnly, .bRecordHistory = true});
}

void TQNDocument::UpdateAddOnFileNames()
{
    // Every add-on works under the index name, not mFileName, so an untitled document still has a
    // name to parse and look up under.
    if (mTextParse)
        mTextParse->SetFileName(mIndexFile.Path);
    if (mNavigation)
        mNavigation->SetCurrentFileName(mIndexFile.Path);
    if (mCodeInsight)
        mCodeInsight->SetCurrentFileName(mIndexFile.Path);
    if (mTemplates)
        mTemplates->SetCurrentFileName(mIndexFile.Path);
}

void TQNDocument::HandleEditorChanged()
{
    if (!bSuppressChangeNotifications && mManager)
        mManager->NotifyDocumentChanged(*this);
}

void TQNDocument::HandleEditorLinesMoved(const TQNBufferCoord& At, int LinesAdded)
{
    if (!bSuppressChangeNotifications && mManager)
        mManager->NotifyDocumentLinesMoved(*this, At, LinesAdded);
}

void TQNDocument::SetEditorText(const QByteArray& Utf8)
{
    // The control refuses every change while read-only, also one made by the program.
    const bool readOnly = mEditor->ReadOnly();
    mEditor->setReadOnly(false);
    // The line-end mode follows the loaded bytes, so new lines typed later match the file's own
    // convention.
    mEditor->setEolMode(EolModeOf(Utf8));
    mEditor->SetUtf8Text(Utf8);
    // The load itself cannot be undone back to the text that came before it.
    mEditor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    mEditor->setReadOnly(readOnly);
    // The text's parse starts from these bytes, not from a copy of the editor's.
    if (mTextParse)
        mTextParse->SetTextBytes(Utf8);
}

void TQNDocument::MarkSaved()
{
    // The editor's own flag is cleared before the document's, then the manager is told of the
    // save.
    if (mEditor)
        mEditor->SetModified(false);
    SetModified(false);
    if (mManager)
        mManager->NotifyDocumentSaved(*this);
}

bool TQNDocument::LoadFromFile(const TQNKeyedPath& File, bool bReadOnly, QString* Error)
{
    if (!mEditor) {
        if (Error)
            *Error = QStringLiteral("The document has no editor.");
        return false;
    }
    const QString& expanded = File.Path;
    // Taken before the reading: a change made meanwhile makes Save ask rather than go unseen.
    const TQNFileStamp stamp = QNFileStampOf(expanded);
    // Straight from the file's bytes into the editor's UTF-8: a script of 20 MB would
    // otherwise pass through 40 MB of UTF-16 and back.
    QByteArray text;
    TQNContentDigest bytes;
    // On a failed read, Error holds the reason and the document keeps its old file, stamp and
    // text, since nothing was assigned yet.
    if (!TryReadAnsiTextFileAsUtf8(expanded, text, Error, &bytes))
        return false;

    ClearCheckResults();
    mFileName = expanded;
    mDiskStamp = stamp;
    mDiskBytes = bytes;
    mIndexFile = File;
    bReadOnlyDocument = bReadOnly;
    mEditor->SetReadOnly(bReadOnly);
    // The old flag value is restored rather than cleared, so a load made while notifications are
    // already suppressed keeps them suppressed.
    const bool wasSuppressed = bSuppressChangeNotifications;
    bSuppressChangeNotifications = true;
    SetEditorText(text);
    mEditor->SetModified(false);
    bSuppressChangeNotifications = wasSuppressed;
    UpdateAddOnFileNames();
    // Set directly because UpdateCaption follows at once.
    bModified = false;
    UpdateCaption();
    return true;
}

void TQNDocument::ClearUntitled()
{
    ClearCheckResults();
    mFileName.clear();
    mDiskStamp = {};
    mDiskBytes = {};
    bReadOnlyDocument = false;
    // An index name is made only when there is none yet.
    if (mIndexFile.Path.isEmpty() && mManager)
        mIndexFile = QNKeyFileName(mManager->MakeUntitledIndexFileName());
    if (mEditor) {
        mEditor->SetReadOnly(false);
        const bool wasSuppressed = bSuppressChangeNotifications;
        bSuppressChangeNotifications = true;
        SetEditorText(QByteArray());
        mEditor->setEolMode(QsciScintilla::EolWindows);
        mEditor->SetModified(false);
        bSuppressChangeNotifications = wasSuppressed;
    }
    UpdateAddOnFileNames();
    bModified = false;
    UpdateCaption();
}

bool TQNDocument::WriteText(const QString& Path, QString* Error, TQNContentDigest& Written) const
{
    const QString text = mEditor->Text();
    TQNAnsiWriteMode mode = TQNAnsiWriteMode::RejectLossy;
    if (!MayWriteText(text, Path, mode)) {
        // A false return with an empty Error means the user declined, not that the write failed.
        if (Error)
            Error->clear();
        return false;
    }
    return TryWriteAnsiTextFile(Path, text, mode, Error, &Written);
}

bool TQNDocument::Save(QString* Error)
{
    if (Error)
        Error->clear();
    // Untitled, read-only and editor-less documents are refused with an empty Error; SaveAs is the
    // way to give a file name.
    if (IsUntitled() || bReadOnlyDocument || !mEditor)
        return false;
    TQNContentDigest written;
    // The overwrite check runs before the write and may already move mDiskStamp to the stamp the
    // user agreed to overwrite.
    if (!MayOverwriteFileOnDisk(mFileName, mDiskStamp, mDiskBytes) || !WriteText(mFileName, Error, written))
        return false;
    // Re-read after the write, so the next Save sees its own write as unchanged on disk.
    mDiskStamp = QNFileStampOf(mFileName);
    mDiskBytes = written;
    MarkSaved();
    return true;
}

bool TQNDocument::SaveAs(const QString& AFileName, QString* Error)
{
    if (Error)
        Error->clear();
    if (AFileName.trimmed().isEmpty() || bReadOnlyDocument || !mEditor)
        return false;
    // Keys the name and repeats the guards in the keyed overload.
    return SaveAs(QNKeyPath(AFileName), Error);
}

bool TQNDocument::SaveAs(const TQNKeyedPath& File, QString* Error)
{
    if (Error)
        Error->clear();
    if (File.Path.trimmed().isEmpty() || bReadOnlyDocument || !mEditor)
        return false;
    const QString& expanded = File.Path;
    TQNContentDigest written;
    // The write comes before any state changes, so a declined or failed write leaves name, stamp
    // and read-only state as they were.
    if (!WriteText(expanded, Error, written))
        return false;
    // The old index name lets the manager move the index entry from the previous name to the new
    // one.
    const TQNKeyedPath oldIndexFile = mIndexFile;
    const bool bWasUntitled = IsUntitled();
    mFileName = expanded;
    mDiskStamp = QNFileStampOf(expanded);
    mDiskBytes = written;
    mIndexFile = File;
    bReadOnlyDocument = false;
    mEditor->SetReadOnly(false);
    UpdateAddOnFileNames();
    MarkSaved();
    UpdateCaption();
    if (mManager) {
        mManager->DocumentSavedAs(*this, oldIndexFile, bWasUntitled);
        mManager->NotifyDocumentChanged(*this);
    }
    return true;
}

void TQNDocument::GoToLocation(int ALine, int AColumn, int ATopLine)
{
    if (!mEditor)
        return;
    int line = std::max(1, ALine);
    const int column = std::max(1, AColumn);
    const int lineCount = mEditor->LineCount();
    line = lineCount > 0 ? std::min(line, lineCount) : 1;
    const TQNBufferCoord pos{column, line};
    mEditor->SetSelection(pos, pos);
    mEditor->SetCaretXY(pos);
    mEditor->SetSelection(pos, pos);
    int top = 1;
    if (ATopLine > 0)
        top = ATopLine;
    else if (line > ContextLinesAboveCaret)
        top = line - ContextLinesAboveCaret;
    mEditor->SetTopLine(top);
    mEditor->viewport()->update();
}

void TQNDocument::SetModified(bool Value)
{
    // Only a real change touches the caption.
    if (Value == bModified)
        return;
    bModified = Value;
    UpdateCaption();
}

void TQNDocument::MakeReadOnly()
{
    bReadOnlyDocument = true;
    if (mEditor) {
        mEditor->SetReadOnly(true);
        const bool wasSuppressed = bSuppressChangeNotifications;
        bSuppressChangeNotifications = true;
        // Unsaved edits stop counting as modified once the document is read-only; the suppression
        // keeps that from reaching the manager as a status change.
        mEditor->SetModified(false);
        bSuppressChangeNotifications = wasSuppressed;
    }
    bModified = false;
    UpdateCaption();
}

void TQNDocument::UpdateCaption()
{
    QString caption = IsUntitled() ? UntitledCaption : QFileInfo(mFileName).fileName();
    // Read-only wins over modified, so a caption is "Name [read-only]" or "Name *", never both.
    if (bReadOnlyDocument)
        caption += QStringLiteral(" [read-only]");
    else if (bModified)
        caption += QStringLiteral(" *");
    mCaption = caption;
    if (!mTabSheet || !mPageControl)
        return;
    const int index = mPageControl->indexOf(mTabSheet);
    if (index < 0)
        return;
    mPageControl->setTabToolTip(index, caption);
    // The tooltip keeps the full caption; only the tab text goes through the manager's
    // MakeTabCaption.
    mPageControl->setTabText(index, mManager ? mManager->MakeTabCaption(caption) : caption);
}

bool TQNDocument::SameFile(const TQNKeyedPath& File) const
{
    if (File.IsEmpty())
        return false;
    // The index name is expanded or bare, so its key is its folded text; a file name, when
    // there is one, is the index name.
    if (File.Key == mIndexFile.Key)
        return true;
    if (mIndexFile.Path.isEmpty() || mIndexFile.Path.contains(QLatin1Char('/')) ||
        mIndexFile.Path.contains(QLatin1Char('\\')))
        return false;
    // A bare (untitled) name, taken from the current folder as any name without a folder
    // part; only a key ending in it can be that.
    return File.Key.endsWith(mIndexFile.Key) && File.Key == QNPathKey(mIndexFile.Path);
}

bool TQNDocument::IsReusableUntitled() const
{
    // Text holding only white space counts as empty, so such a tab can be reused for another file.
    return IsUntitled() && !bModified && mEditor && mEditor->Text().trimmed().isEmpty();
}

void TQNDocument::SetCheckResults(std::unique_ptr<TQNScriptDiagnosticList> ADiagnostics)
{
    mDiagnostics = std::move(ADiagnostics);
    // New results are always shown; ClearCheckResults is the only way to hide them.
    bCheckResultsVisible = true;
}

void TQNDocument::ClearCheckResults()
{
    mDiagnostics.reset();
    bCheckResultsVisible = false;
}

void TQNDocument::ApplyEditorFont(const QFont* AFont)
{
    // A null font or a missing editor leaves the current font in place.
    if (!AFont || !mEditor)
        return;
    mEditor->SetEditorFont(*AFont);
    mEditor->viewport()->update();
}

void TQNDocument::ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex)
{
    if (!mEditor)
        return;
    SetEditorLigatures(mEditor, bLigaturesEnabled);
    // The scheme is applied through this document's own highlighter copy, so other documents
    // change only when they are asked too.
    ApplyEditorColorScheme(mEditor, mHighlighter.get(), ColorSchemeIndex);
}

void TQNDocument::ExecuteCodeCompletion()
{
    // Each command is forwarded only when its add-on and the editor exist, so it is a no-op before
    // Initialize.
    if (mCodeInsight && mEditor)
        mCodeInsight->ExecuteCompletion();
}

void TQNDocument::ExecuteParameterHint()
{
    if (mCodeInsight && mEditor)
        mCodeInsight->ExecuteParameterHint();
}

void TQNDocument::ExecuteTemplateList()
{
    if (mTemplates && mEditor)
        mTemplates->ExecuteTemplateList();
}

void TQNDocument::SetShowParameterHints(bool bValue)
{
    if (mCodeInsight)
        mCodeInsight->SetShowParameterHints(bValue);
}
