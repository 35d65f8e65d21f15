/*
 * Ties one script file to one editor tab. Initialize builds a page in the tab widget and a
 * TQNCodeEditor with a private copy of the highlighter. It also creates the add-ons for parsing,
 * folding, navigation, colour interaction, code insight, templates, line numbers and word search,
 * and chains the editor's status and change callbacks into the document manager. The document
 * tracks a real file name, an index file name that the add-ons key on (a manager-made name while
 * untitled), and the modified and read-only flags that feed the tab caption. Loading and saving go
 * through Windows-1252 text, and text set by the program runs with notifications suppressed, so
 * the manager is not told of loads and resets.
 */
#include "QNSynEditDocument.h"

#include "QNAnsiText.h"
#include "QNCodeEditor.h"
#include "QNFilePath.h"
#include "QNHighlighterBase.h"
#include "QNLexer.h"
#include "QNPrompt.h"
#include "QNSynEditColorInteraction.h"
#include "QNSynEditColorSchemes.h"
#include "QNSynEditCodeInsight.h"
#include "QNSynEditDocumentManager.h"
#include "QNSynEditBraceMatching.h"
#include "QNSynEditFolding.h"
#include "QNSynEditLineNumbers.h"
#include "QNSynEditNavigation.h"
#include "QNSynEditTemplates.h"
#include "QNSynEditTextParse.h"
#include "QNSynEditWordSearch.h"

#include <QFileInfo>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Caption of a tab whose document has no file name.
const QString UntitledCaption = QStringLiteral("Untitled");
constexpr int DefaultTabWidth = 4;
// Lines kept visible above the caret when a jump does not say which line goes on top.
constexpr int ContextLinesAboveCaret = 5;

// Files written by Windows tools end their lines in CR LF; a file that has only LF keeps it.
QsciScintilla::EolMode EolModeOf(const QByteArray& Utf8)
{
    // Only the first LF decides. Examples: "a\r\nb" has its LF at 2 after a CR, so Windows; an LF
    // at index 0 or after another character gives Unix; a CR with no LF gives Mac; no break at all
    // falls back to Windows.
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
    // Starts as RejectLossy, so text the code page can hold is written strictly; AllowLossy is set
    // only after the user agrees to the '?' replacement, and declining returns false.
    Mode = TQNAnsiWriteMode::RejectLossy;
    if (IsAnsiRepresentable(Text))
        return true;
    const QString question = QStringLiteral("The text of %1 holds characters that Windows-1252 cannot store.\n"
                                            "Save it with each of them replaced by \"?\"?")
                                 .arg(QFileInfo(FileName).fileName());
    if (QNPrompt(TQNPromptKind::Warning, question, pbYes | pbNo) != pbYes)
        return false;
    Mode = TQNAnsiWriteMode::AllowLossy;
    return true;
}

} // namespace

TQNSynEditDocument::TQNSynEditDocument() = default;

TQNSynEditDocument::~TQNSynEditDocument()
{
    // Diagnostics go first; then the editor's status handler is put back to the one Initialize
    // found and its change handler is cleared, so no callback reaches this document while it is
    // torn down.
    mDiagnostics.reset();
    if (mSynEdit && bStatusHandlerChained)
        mSynEdit->SetOnStatusChange(mPreviousStatusChange);
    if (mSynEdit)
        mSynEdit->SetOnChange(nullptr);
    // Add-ons go in reverse order of creation, each giving back the handlers it chained.
    if (mSynEdit && mWordSearch)
        mSynEdit->RemovePlugin(mWordSearch).reset();
    mWordSearch = nullptr;
    mLineNumbers.reset();
    mTemplates.reset();
    mCodeInsight.reset();
    mColorInteraction.reset();
    mNavigation.reset();
    mFolding.reset();
    mTextParse.reset();
    // The editor drops its highlighter pointer before the document's copy it points at is freed.
    if (mSynEdit)
        mSynEdit->SetHighlighter(nullptr);
    mHighlighter.reset();
    // Deleting the page also deletes the editor, its child, and takes the page out of the tab
    // widget.
    delete mTabSheet.data();
}

QString TQNSynEditDocument::ExpandFileName(const QString& AFileName)
{
    return QNExpandPath(AFileName);
}

TQNCodeEditor* TQNSynEditDocument::SynEdit() const
{
    return mSynEdit.data();
}

QWidget* TQNSynEditDocument::TabSheet() const
{
    return mTabSheet.data();
}

void TQNSynEditDocument::Initialize(TQNSynEditDocumentManager* AManager, QTabWidget* APageControl,
                                    const TQNCodeEditor* ATemplateEdit, const TQNHighlighterBase* APrototypeHighlighter,
                                    TQNProjectIndex* AProjectIndex)
{
    mManager = AManager;
    if (mManager)
        mIndexFileName = mManager->MakeUntitledIndexFileName();

    mPageControl = APageControl;
    // The page holds only the editor, with zero margins so the editor fills the tab.
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    mTabSheet = sheet;
    if (APageControl)
        APageControl->addTab(sheet, UntitledCaption);

    auto* edit = new TQNCodeEditor(sheet);
    layout->addWidget(edit);
    mSynEdit = edit;
    // The look chosen in the settings first, then what every script editor has, so that the
    // template cannot undo it.
    if (ATemplateEdit)
        edit->AssignEditorSettings(*ATemplateEdit);
    edit->SetWordWrap(false);
    edit->setTabWidth(DefaultTabWidth);
    // New documents start in CR LF; SetEditorText later takes the mode from the loaded bytes.
    edit->setEolMode(QsciScintilla::EolWindows);

    if (APrototypeHighlighter) {
        // Each document tokenises with its own copy of the prototype; the editor borrows it and
        // the destructor detaches it before freeing.
        mHighlighter = APrototypeHighlighter->CreateCopy();
        edit->SetHighlighter(mHighlighter.get());
    }
    // Brace matching is configured even without a highlighter, with null passed in.
    ConfigureOrvaneBraceMatching(edit, mHighlighter.get());

    mTextParse = std::make_unique<TQNSynEditTextParse>(*edit);
    mFolding = std::make_unique<TQNSynEditFolding>();
    mNavigation = std::make_unique<TQNSynEditNavigation>();
    mColorInteraction = std::make_unique<TQNSynEditColorInteraction>();
    // Folding is given the shared text parse before it is installed on the editor.
    mFolding->SetTextParse(mTextParse.get());
    mFolding->Install(edit);
    mNavigation->Install(edit, AProjectIndex);
    // Navigation callbacks forward to the manager; without a manager, symbol, resource and
    // event-manager jumps do nothing.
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
    mCodeInsight = std::make_unique<TQNSynEditCodeInsight>();
    mCodeInsight->Install(edit, AProjectIndex);
    // The parameter-hint setting is read from the manager once here; SetShowParameterHints changes
    // it later.
    if (mManager)
        mCodeInsight->SetShowParameterHints(mManager->ShowParameterHints());
    mTemplates = std::make_unique<TQNSynEditTemplates>();
    mTemplates->Install(edit, AProjectIndex);
    mLineNumbers = std::make_unique<TQNSynEditLineNumbers>();
    mLineNumbers->Install(edit);
    // The editor owns the word search plugin; the raw pointer is kept so the destructor can remove
    // it.
    mWordSearch = static_cast<TQNSynEditWordSearch*>(edit->AddPlugin(std::make_unique<TQNSynEditWordSearch>(*edit)));
    // Hands the index name to the add-ons created above, so it has to come after them.
    UpdateAddOnFileNames();

    // The handler already on the editor is kept and called first from HandleEditorStatusChange;
    // the flag tells the destructor to restore it.
    mPreviousStatusChange = edit->OnStatusChange();
    bStatusHandlerChained = true;
    edit->SetOnStatusChange(
        [this](TQNCodeEditor& Sender, unsigned Changes) { HandleEditorStatusChange(Sender, Changes); });
    edit->SetOnChange([this](TQNCodeEditor& Sender) { HandleEditorChange(Sender); });
    UpdateCaption();
}

void TQNSynEditDocument::HandleEditorStatusChange(TQNCodeEditor& Sender, unsigned Changes)
{
    // The chained handler runs even while notifications are suppressed; only this document's own
    // reactions are skipped.
    if (mPreviousStatusChange)
        mPreviousStatusChange(Sender, Changes);
    if (bSuppressChangeNotifications)
        return;
    // The document's modified flag follows the editor's; a full change mask or a caret line change
    // tells the manager the caret moved.
    if (Changes & scModified)
        SetModified(Sender.Modified());
    if (mManager && ((Changes & scAll) == scAll || (Changes & scCaretY)))
        mManager->NotifyDocumentCaretChanged(*this);
}

void TQNSynEditDocument::HandleOpenSymbol(const TQNSymbol& Symbol)
{
    if (mManager)
        mManager->OpenFileAtWithHistory(Symbol.SourceFileName, Symbol.Line, Symbol.Column, Symbol.bReadOnly);
}

void TQNSynEditDocument::UpdateAddOnFileNames()
{
    // Each add-on gets the index name, not the file name, so an untitled document is keyed by its
    // manager-made name.
    if (mTextParse)
        mTextParse->SetFileName(mIndexFileName);
    if (mNavigation)
        mNavigation->SetCurrentFileName(mIndexFileName);
    if (mCodeInsight)
        mCodeInsight->SetCurrentFileName(mIndexFileName);
    if (mTemplates)
        mTemplates->SetCurrentFileName(mIndexFileName);
}

void TQNSynEditDocument::HandleEditorChange(TQNCodeEditor&)
{
    // Suppressed during loads, resets and read-only switches; SaveAs notifies the manager itself.
    if (!bSuppressChangeNotifications && mManager)
        mManager->NotifyDocumentChanged(*this);
}

void TQNSynEditDocument::SetEditorText(const QByteArray& Utf8)
{
    // The control refuses every change while read-only, also one made by the program.
    const bool readOnly = mSynEdit->ReadOnly();
    mSynEdit->setReadOnly(false);
    // The EOL mode is taken from the bytes before they go in, so lines typed later use the file's
    // breaks. The undo buffer is emptied so the load itself cannot be undone, and read-only is
    // restored after.
    mSynEdit->setEolMode(EolModeOf(Utf8));
    mSynEdit->SetUtf8Text(Utf8);
    mSynEdit->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    mSynEdit->setReadOnly(readOnly);
    // The text's parse starts from these bytes, not from a copy of the editor's.
    if (mTextParse)
        mTextParse->SetTextBytes(Utf8);
}

void TQNSynEditDocument::MarkSaved()
{
    if (mSynEdit)
        mSynEdit->SetModified(false);
    SetModified(false);
}

bool TQNSynEditDocument::LoadFromFile(const QString& AFileName, bool bReadOnly, QString* Error)
{
    // Fails without touching any state when the editor is missing or the file cannot be read;
    // name, flags and text are replaced only after a successful read.
    if (!mSynEdit) {
        if (Error)
            *Error = QStringLiteral("The document has no editor.");
        return false;
    }
    const QString expanded = ExpandFileName(AFileName);
    // Straight from the file's bytes into the editor's UTF-8: a script of 20 MB would
    // otherwise pass through 40 MB of UTF-16 and back.
    QByteArray text;
    if (!TryReadAnsiTextFileAsUtf8(expanded, text, Error))
        return false;

    // Check results for the previous text are dropped.
    ClearCheckResults();
    mFileName = expanded;
    mIndexFileName = mFileName;
    bReadOnlyDocument = bReadOnly;
    mSynEdit->SetReadOnly(bReadOnly);
    // The earlier suppression state is restored rather than cleared, so a caller that already
    // suppresses keeps it; the editor's modified flag is cleared inside, so no status change
    // reaches SetModified.
    const bool wasSuppressed = bSuppressChangeNotifications;
    bSuppressChangeNotifications = true;
    SetEditorText(text);
    mSynEdit->SetModified(false);
    bSuppressChangeNotifications = wasSuppressed;
    UpdateAddOnFileNames();
    // Set directly because UpdateCaption follows at once.
    bModified = false;
    UpdateCaption();
    return true;
}

void TQNSynEditDocument::ClearUntitled()
{
    ClearCheckResults();
    mFileName.clear();
    bReadOnlyDocument = false;
    // An existing index name is kept, so the add-ons stay keyed to the same name; a new one is
    // made only when there is none.
    if (mIndexFileName.isEmpty() && mManager)
        mIndexFileName = mManager->MakeUntitledIndexFileName();
    if (mSynEdit) {
        mSynEdit->SetReadOnly(false);
        const bool wasSuppressed = bSuppressChangeNotifications;
        bSuppressChangeNotifications = true;
        SetEditorText(QByteArray());
        // Back to CR LF, the mode for new documents.
        mSynEdit->setEolMode(QsciScintilla::EolWindows);
        mSynEdit->SetModified(false);
        bSuppressChangeNotifications = wasSuppressed;
    }
    UpdateAddOnFileNames();
    bModified = false;
    UpdateCaption();
}

bool TQNSynEditDocument::WriteText(const QString& Path, QString* Error) const
{
    // Needs the editor; Save and SaveAs check for it first. When the user refuses the lossy write,
    // the result is false with Error cleared, so false with an empty Error means the user
    // cancelled.
    const QString text = mSynEdit->Text();
    TQNAnsiWriteMode mode = TQNAnsiWriteMode::RejectLossy;
    if (!MayWriteText(text, Path, mode)) {
        if (Error)
            Error->clear();
        return false;
    }
    return TryWriteAnsiTextFile(Path, text, mode, Error);
}

bool TQNSynEditDocument::Save(QString* Error)
{
    if (Error)
        Error->clear();
    // Untitled, read-only or editor-less documents return false with Error empty; an untitled one
    // has to go through SaveAs.
    if (IsUntitled() || bReadOnlyDocument || !mSynEdit)
        return false;
    if (!WriteText(mFileName, Error))
        return false;
    // The editor's and the document's modified flags are cleared only after a successful write.
    MarkSaved();
    return true;
}

bool TQNSynEditDocument::SaveAs(const QString& AFileName, QString* Error)
{
    if (Error)
        Error->clear();
    if (AFileName.trimmed().isEmpty() || bReadOnlyDocument || !mSynEdit)
        return false;
    // Writes to the expanded path first; names, read-only state and add-ons change only when the
    // write succeeds, so a failed Save As leaves the document as it was.
    const QString expanded = ExpandFileName(AFileName);
    if (!WriteText(expanded, Error))
        return false;
    // The manager gets the previous index name after the switch, whether it was an untitled name
    // or the old file's.
    const QString oldIndexFileName = mIndexFileName;
    mFileName = expanded;
    mIndexFileName = mFileName;
    bReadOnlyDocument = false;
    mSynEdit->SetReadOnly(false);
    UpdateAddOnFileNames();
    MarkSaved();
    UpdateCaption();
    if (mManager) {
        mManager->DocumentSavedAs(*this, oldIndexFileName);
        mManager->NotifyDocumentChanged(*this);
    }
    return true;
}

void TQNSynEditDocument::GoToLocation(int ALine, int AColumn, int ATopLine)
{
    if (!mSynEdit)
        return;
    // The line is clamped to 1..LineCount and the column to at least 1; the column is not clamped
    // to the line's length.
    int line = std::max(1, ALine);
    const int column = std::max(1, AColumn);
    const int lineCount = mSynEdit->LineCount();
    line = lineCount > 0 ? std::min(line, lineCount) : 1;
    const TQNBufferCoord pos{column, line};
    mSynEdit->SetSelection(pos, pos);
    mSynEdit->SetCaretXY(pos);
    mSynEdit->SetSelection(pos, pos);
    int top = 1;
    if (ATopLine > 0)
        top = ATopLine;
    else if (line > ContextLinesAboveCaret)
        top = line - ContextLinesAboveCaret;
    mSynEdit->SetTopLine(top);
    mSynEdit->viewport()->update();
}

void TQNSynEditDocument::SetModified(bool Value)
{
    // No caption update when the value is unchanged.
    if (Value == bModified)
        return;
    bModified = Value;
    UpdateCaption();
}

void TQNSynEditDocument::MakeReadOnly()
{
    // Unsaved edits stop counting: the editor's modified flag is cleared under suppression so the
    // status handler does not call SetModified, and the document's flag is cleared directly.
    bReadOnlyDocument = true;
    if (mSynEdit) {
        mSynEdit->SetReadOnly(true);
        const bool wasSuppressed = bSuppressChangeNotifications;
        bSuppressChangeNotifications = true;
        mSynEdit->SetModified(false);
        bSuppressChangeNotifications = wasSuppressed;
    }
    bModified = false;
    UpdateCaption();
}

void TQNSynEditDocument::UpdateCaption()
{
    // Read-only takes precedence over the modified marker, so "Script.txt [read-only]" never also
    // gets " *". mCaption is set even before the page is in a tab widget; the tooltip gets the
    // full caption and the tab text gets the manager's form of it.
    QString caption = IsUntitled() ? UntitledCaption : QFileInfo(mFileName).fileName();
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
    mPageControl->setTabText(index, mManager ? mManager->MakeTabCaption(caption) : caption);
}

bool TQNSynEditDocument::SameFile(const QString& AFileName) const
{
    // Compares normalised forms: first the name as given against the index name, then both
    // expanded, then the expanded name against the real file name. A name that normalises to empty
    // never matches.
    const QString name = TQNLexer::NormalizeIdentifier(AFileName);
    if (name.isEmpty())
        return false;
    if (name == TQNLexer::NormalizeIdentifier(mIndexFileName))
        return true;
    const QString expanded = TQNLexer::NormalizeIdentifier(ExpandFileName(AFileName));
    if (!mIndexFileName.isEmpty() && expanded == TQNLexer::NormalizeIdentifier(ExpandFileName(mIndexFileName)))
        return true;
    return !mFileName.isEmpty() && expanded == TQNLexer::NormalizeIdentifier(mFileName);
}

bool TQNSynEditDocument::IsReusableUntitled() const
{
    // Reusable only when untitled, unmodified and holding nothing but whitespace.
    return IsUntitled() && !bModified && mSynEdit && mSynEdit->Text().trimmed().isEmpty();
}

void TQNSynEditDocument::SetCheckResults(std::unique_ptr<TQNScriptDiagnosticList> ADiagnostics)
{
    // Takes ownership of the list and marks the results visible; loading a file or resetting to
    // untitled drops them.
    mDiagnostics = std::move(ADiagnostics);
    bCheckResultsVisible = true;
}

void TQNSynEditDocument::ClearCheckResults()
{
    mDiagnostics.reset();
    bCheckResultsVisible = false;
}

void TQNSynEditDocument::ApplyEditorFont(const QFont* AFont)
{
    // A null font or a missing editor is ignored.
    if (!AFont || !mSynEdit)
        return;
    mSynEdit->SetEditorFont(*AFont);
    mSynEdit->viewport()->update();
}

void TQNSynEditDocument::ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex)
{
    if (!mSynEdit)
        return;
    SetSynEditLigatures(mSynEdit, bLigaturesEnabled);
    // The scheme is applied together with the document's own highlighter copy, which may be null.
    ApplySynEditColorScheme(mSynEdit, mHighlighter.get(), ColorSchemeIndex);
}

void TQNSynEditDocument::ExecuteCodeCompletion()
{
    // Each command needs both its add-on and the editor; otherwise it does nothing.
    if (mCodeInsight && mSynEdit)
        mCodeInsight->ExecuteCompletion();
}

void TQNSynEditDocument::ExecuteParameterHint()
{
    if (mCodeInsight && mSynEdit)
        mCodeInsight->ExecuteParameterHint();
}

void TQNSynEditDocument::ExecuteTemplateList()
{
    if (mTemplates && mSynEdit)
        mTemplates->ExecuteTemplateList();
}

void TQNSynEditDocument::SetShowParameterHints(bool bValue)
{
    // Affects only this document; new documents take the setting from the manager in Initialize.
    if (mCodeInsight)
        mCodeInsight->SetShowParameterHints(bValue);
}
