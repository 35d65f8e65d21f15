#include "QNDocumentManager.h"

#include "QNCodeEditor.h"
#include "QNFilePath.h"
#include "QNFoldCase.h"
#include "QNPathKey.h"
#include "QNHighlighterBase.h"
#include "QNLexer.h"
#include "QNProjectIndex.h"
#include "QNProjectIndexerWorker.h"
#include "QNEditorCodeSearch.h"
#include "QNEditorColorSchemes.h"
#include "QNDocument.h"
#include "QNDocumentTextParse.h"
#include "QNDiskScriptParse.h"
#include "QNCppProjectIndex.h"
#include "QNCppSymbols.h"
#include "QNAnsiText.h"
#include "QNSymbols.h"
#include "QNTextPool.h"

#include <QFileInfo>
#include <QTabWidget>

namespace {

bool HasScriptExtension(const QString& AFileName)
{
    return AFileName.endsWith(QStringLiteral(".uc"), Qt::CaseInsensitive);
}

// The name a document's history entries carry.
QString NavigationFileName(const TQNDocument& ADocument)
{
    return ADocument.IndexFileName().isEmpty() ? ADocument.FileName() : ADocument.IndexFileName();
}

// History entries name one file when their names, expanded, differ at most in case.
bool SameNavigationFile(const QString& A, const QString& B)
{
    return QNExpandPath(A).compare(QNExpandPath(B), Qt::CaseInsensitive) == 0;
}

void AppendLine(QString* Text, const QString& Line)
{
    if (!Text || Line.isEmpty())
        return;
    if (!Text->isEmpty())
        Text->append(QLatin1Char('\n'));
    Text->append(Line);
}

// What the class tree shows of a script: the class it declares and that class's parent.
struct TClassHeader {
    QString ClassName;
    QString ParentClassName;
};

TClassHeader ClassHeaderOf(const TQNParsedFile* AParsedFile)
{
    return AParsedFile ? TClassHeader{AParsedFile->ClassName, AParsedFile->ParentClassName} : TClassHeader{};
}

// Compared as a save compares them: without regard to case.
bool SameClassHeader(const TClassHeader& A, const TClassHeader& B)
{
    return A.ClassName.compare(B.ClassName, Qt::CaseInsensitive) == 0 &&
           A.ParentClassName.compare(B.ParentClassName, Qt::CaseInsensitive) == 0;
}

} // namespace

TQNDocumentManager::TQNDocumentManager(QObject* AOwner)
    : QObject(AOwner), mIndexerWorker(std::make_unique<TQNProjectIndexerWorker>()),
      mDiskScriptParse(std::make_unique<TQNDiskScriptParse>()), mCodeSearch(std::make_unique<TQNEditorCodeSearch>())
{
    mCodeSearch->SetOnVisibilityChanged(
        [this](TQNEditorCodeSearch&, bool bVisible) { emit CodeSearchVisibilityChanged(bVisible); });
}

TQNDocumentManager::~TQNDocumentManager()
{
    // No parse of a closed script arrives any more.
    mDiskScriptParse.reset();
    // The panel goes back to its window before the tab it may sit on goes.
    mCodeSearch.reset();
    mNavigationHistory.clear();
    // Documents go in reverse order so that no neighbour is activated for nothing.
    while (!mDocuments.empty())
        mDocuments.pop_back();
    mIndexerWorker.reset();
}

void TQNDocumentManager::Attach(QTabWidget* APageControl, TQNCodeEditor* ATemplateEdit,
                                TQNHighlighterBase* APrototypeHighlighter, TQNProjectIndex* AProjectIndex)
{
    mPageControl = APageControl;
    mTemplateEdit = ATemplateEdit;
    mPrototypeHighlighter = APrototypeHighlighter;
    mProjectIndex = AProjectIndex;
    mIndexerWorker->AttachIndex(AProjectIndex);
    if (mPageControl)
        mPageControl->setVisible(true);
    if (mTemplateEdit)
        mTemplateEdit->setVisible(false);
}

void TQNDocumentManager::AttachCodeSearchPanel(QWidget* APanel, QLineEdit* ASearchEdit, QCheckBox* AMatchCaseCheckBox,
                                               QCheckBox* AWholeWordCheckBox, QAbstractButton* APreviousButton,
                                               QAbstractButton* ANextButton, QAbstractButton* ACloseButton)
{
    mCodeSearch->Install(APanel, ASearchEdit, AMatchCaseCheckBox, AWholeWordCheckBox, APreviousButton, ANextButton,
                         ACloseButton);
}

// ---- documents ------------------------------------------------------------------------------

TQNDocument* TQNDocumentManager::CreateDocument()
{
    auto document = std::make_unique<TQNDocument>();
    document->Initialize(this, mPageControl, mTemplateEdit, mPrototypeHighlighter, mProjectIndex);
    TQNDocument* result = document.get();
    mDocuments.push_back(std::move(document));
    if (result->Editor())
        emit EditorCreated(*result->Editor());
    return result;
}

TQNDocument* TQNDocumentManager::NewUntitled()
{
    if (!mPageControl)
        return nullptr;
    TQNDocument* document = CreateDocument();
    document->ClearUntitled();
    SelectDocumentTab(document);
    return document;
}

void TQNDocumentManager::SelectDocumentTab(TQNDocument* ADocument) const
{
    if (!ADocument || !mPageControl || !ADocument->TabSheet())
        return;
    if (mPageControl->currentWidget() != ADocument->TabSheet())
        mPageControl->setCurrentWidget(ADocument->TabSheet());
}

TQNDocument* TQNDocumentManager::FindDocument(const TQNKeyedPath& File) const
{
    if (File.IsEmpty())
        return nullptr;
    for (const auto& document : mDocuments) {
        if (document->SameFile(File))
            return document.get();
    }
    return nullptr;
}

TQNDocument* TQNDocumentManager::FindReusableUntitledDocument() const
{
    for (const auto& document : mDocuments) {
        if (document->IsReusableUntitled())
            return document.get();
    }
    return nullptr;
}

bool TQNDocumentManager::IsIndexableScript(const TQNDocument* ADocument) const
{
    return mProjectIndex && !ADocument->ReadOnlyDocument() && !ADocument->IndexFileName().isEmpty() &&
           HasScriptExtension(ADocument->IndexFileName());
}

TQNDocument* TQNDocumentManager::OpenFileAt(const TQNKeyedPath& File, const TQNOpenFileOptions& Options, QString* Error)
{
    if (Error)
        Error->clear();
    if (!mPageControl || File.IsEmpty())
        return nullptr;
    // Opening a history entry records nothing.
    if (!Options.bRecordHistory || bNavigatingHistory)
        return ShowFile(File, Options, Error);
    TQNNavigationLocation departure;
    const bool bDeparture = CaptureActiveLocation(departure);
    TQNDocument* document = ShowFile(File, Options, Error);
    if (document && bDeparture)
        RecordJump(departure, *document);
    return document;
}

TQNDocument* TQNDocumentManager::ShowFile(const TQNKeyedPath& File, const TQNOpenFileOptions& Options, QString* Error)
{
    TQNDocument* document = FindDocument(File);
    if (!document) {
        if (!QFileInfo(File.Path).isFile())
            return nullptr;
        TQNDocument* reusable = FindReusableUntitledDocument();
        document = reusable ? reusable : CreateDocument();
        // Claimed before the text is read: an indexer already running then leaves the file to
        // this document instead of parsing it as well.
        mIndexerWorker->SetFileOpenInEditor(File.Key, true);
        if (!document->LoadFromFile(File, Options.bReadOnly, Error)) {
            mIndexerWorker->SetFileOpenInEditor(File.Key, false);
            // A tab named after a file whose text never arrived could later be saved over it.
            if (!reusable)
                RemoveDocument(document);
            return nullptr;
        }
        if (IsIndexableScript(document)) {
            mProjectIndex->RememberRelatedPackageDirectoriesForFile(document->IndexFile());
            PushLoadedText(*document);
        } else {
            mIndexerWorker->SetFileOpenInEditor(File.Key, false);
        }
    }

    // Unsaved edits are never dropped for a read-only view: such a document stays as it is.
    if (Options.bReadOnly && !document->ReadOnlyDocument() && !document->Modified())
        document->MakeReadOnly();

    if (IsIndexableScript(document)) {
        // The index name keyed when it was set; a bare (untitled) name is taken from the
        // current folder, as any name without a folder part.
        const TQNKeyedPath& file = document->IndexFile();
        if (file.Path.contains(QLatin1Char('/')) || file.Path.contains(QLatin1Char('\\')))
            mIndexerWorker->QueueRelatedPackageDirectoriesForFile(file, false);
        else
            mIndexerWorker->QueueRelatedPackageDirectoriesForFile(file.Path, false);
    }

    SelectDocumentTab(document);
    document->GoToLocation(Options.Line, Options.Column, Options.TopLine);
    return document;
}

int TQNDocumentManager::IndexOfDocument(const TQNDocument* ADocument) const
{
    for (std::size_t i = 0; i < mDocuments.size(); ++i) {
        if (mDocuments[i].get() == ADocument)
            return static_cast<int>(i);
    }
    return -1;
}

void TQNDocumentManager::RemoveDocument(TQNDocument* ADocument)
{
    const int index = IndexOfDocument(ADocument);
    if (index < 0)
        return;
    mIndexerWorker->SetFileOpenInEditor(ADocument->IndexFile().Key, false);
    mDocuments.erase(mDocuments.begin() + index);
}

bool TQNDocumentManager::CloseDocument(TQNDocument* ADocument)
{
    const int index = IndexOfDocument(ADocument);
    if (index < 0)
        return false;
    if (mCodeSearch->IsUsingHost(ADocument->TabSheet()))
        mCodeSearch->Hide();
    if (ADocument->IsUntitled())
        NotifyDocumentChanged(*ADocument);
    // Its unsaved edits are dropped: the entries that followed them point into the file again.
    if (ADocument->Modified())
        PutNavigationEntriesBackInFile(NavigationFileName(*ADocument));
    // Before anything else asks the index, activating the neighbour included.
    const bool bClassesChanged = RestoreDiskTextInIndex(*ADocument);
    if (mDocuments.size() > 1) {
        const int neighbour = index + 1 < DocumentCount() ? index + 1 : index - 1;
        SelectDocumentTab(mDocuments[static_cast<std::size_t>(neighbour)].get());
    }
    RemoveDocument(ADocument);
    if (mDocuments.empty())
        NewUntitled();
    if (mPageControl)
        mPageControl->update();
    if (bClassesChanged)
        emit ClassesChanged();
    return true;
}

TQNDocument* TQNDocumentManager::ActiveDocument() const
{
    if (!mPageControl)
        return nullptr;
    const QWidget* page = mPageControl->currentWidget();
    if (!page)
        return nullptr;
    for (const auto& document : mDocuments) {
        if (document->TabSheet() == page)
            return document.get();
    }
    return nullptr;
}

TQNCodeEditor* TQNDocumentManager::ActiveEditor() const
{
    const TQNDocument* document = ActiveDocument();
    return document ? document->Editor() : nullptr;
}

TQNDocument* TQNDocumentManager::DocumentAt(int AIndex) const
{
    if (AIndex < 0 || AIndex >= DocumentCount())
        return nullptr;
    return mDocuments[static_cast<std::size_t>(AIndex)].get();
}

bool TQNDocumentManager::HasModifiedDocuments() const
{
    for (const auto& document : mDocuments) {
        if (document->Modified())
            return true;
    }
    return false;
}

bool TQNDocumentManager::SaveActiveDocument(QString* Error)
{
    if (Error)
        Error->clear();
    TQNDocument* document = ActiveDocument();
    if (!document || document->IsUntitled() || document->ReadOnlyDocument())
        return true;
    return document->Save(Error);
}

bool TQNDocumentManager::SaveAllDocuments(QString* Error)
{
    if (Error)
        Error->clear();
    bool bAllSaved = true;
    for (const auto& document : mDocuments) {
        if (!document->Modified() || document->IsUntitled() || document->ReadOnlyDocument())
            continue;
        QString error;
        if (!document->Save(&error)) {
            bAllSaved = false;
            AppendLine(Error, error);
        }
    }
    return bAllSaved;
}

void TQNDocumentManager::ApplyEditorFont(const QFont* AFont)
{
    if (!AFont)
        return;
    if (mTemplateEdit)
        mTemplateEdit->SetEditorFont(*AFont);
    for (const auto& document : mDocuments)
        document->ApplyEditorFont(AFont);
}

void TQNDocumentManager::ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex)
{
    SetEditorLigatures(mTemplateEdit, bLigaturesEnabled);
    ApplyEditorColorScheme(mTemplateEdit, mPrototypeHighlighter, ColorSchemeIndex);
    for (const auto& document : mDocuments)
        document->ApplyEditorAppearance(bLigaturesEnabled, ColorSchemeIndex);
}

void TQNDocumentManager::SetShowParameterHints(bool bValue)
{
    if (bValue == bShowParameterHints)
        return;
    bShowParameterHints = bValue;
    for (const auto& document : mDocuments)
        document->SetShowParameterHints(bValue);
}

void TQNDocumentManager::ExecuteCompletionForActiveDocument()
{
    if (TQNDocument* document = ActiveDocument())
        document->ExecuteCodeCompletion();
}

void TQNDocumentManager::ExecuteParameterHintForActiveDocument()
{
    if (TQNDocument* document = ActiveDocument())
        document->ExecuteParameterHint();
}

void TQNDocumentManager::ExecuteTemplateListForActiveDocument()
{
    if (TQNDocument* document = ActiveDocument())
        document->ExecuteTemplateList();
}

void TQNDocumentManager::ActivateSearchForActiveDocument()
{
    if (const TQNDocument* document = ActiveDocument())
        mCodeSearch->Activate(document->Editor(), document->TabSheet());
}

void TQNDocumentManager::ToggleSearchForActiveDocument()
{
    if (const TQNDocument* document = ActiveDocument())
        mCodeSearch->Toggle(document->Editor(), document->TabSheet());
}

void TQNDocumentManager::HideSearchPanel()
{
    mCodeSearch->Hide();
}

bool TQNDocumentManager::IsCodeSearchVisible() const
{
    return mCodeSearch->IsVisible();
}

// ---- index updates --------------------------------------------------------------------------

void TQNDocumentManager::PushLoadedText(TQNDocument& ADocument)
{
    TQNDocumentTextParse* parse = ADocument.TextParse();
    const TQNKeyedPath file = ADocument.IndexFile();
    if (!parse) {
        mProjectIndex->AddOrUpdateFile(file, ADocument.Editor()->Text());
        return;
    }
    // A short text is parsed before anything else asks for it. A long one is parsed on the
    // worker, the same parse that folding and the method navigator take, and enters the index
    // when it is done, unless a newer text of the file has entered the index meanwhile.
    const TQNParsedFile* before = mProjectIndex->GetParsedFileByKey(file.Key);
    const qsizetype beforeLength = before ? before->SourceTextLength : -1;
    const std::size_t beforeHash = before ? before->SourceTextHash : 0;
    const auto bLater = std::make_shared<bool>(false);
    // The document owns the parse, so the receiver never runs after the document is gone.
    // The parse is made under the index name, which the document keyed once.
    parse->HandOverCurrentText([this, file, before, beforeLength, beforeHash, bLater,
                                document = &ADocument](std::unique_ptr<TQNParsedFile> Parsed) {
        if (!*bLater) {
            mProjectIndex->AddParsedText(std::move(Parsed), file);
            return;
        }
        const TQNParsedFile* now = mProjectIndex->GetParsedFileByKey(file.Key);
        const bool bUntouched =
            now == before && (!now || (now->SourceTextLength == beforeLength && now->SourceTextHash == beforeHash));
        if (!bUntouched)
            return;
        mProjectIndex->AddParsedText(std::move(Parsed), file);
        emit DocumentIndexed(*document);
    });
    *bLater = true;
}

bool TQNDocumentManager::RestoreDiskTextInIndex(const TQNDocument& ADocument)
{
    if (!mProjectIndex)
        return false;
    const TQNKeyedPath file = ADocument.IndexFile();
    // A read-only document never held other text than the one it loaded.
    if (!ADocument.ReadOnlyDocument())
        RestoreDiskCppText(file);
    const TQNParsedFile* held = mProjectIndex->GetParsedFileByKey(file.Key);
    if (!held)
        return false;
    // An untitled document's text is nowhere else.
    if (ADocument.IsUntitled()) {
        const bool bDeclaredClass = !held->ClassName.isEmpty();
        mProjectIndex->RemoveFile(file);
        return bDeclaredClass;
    }
    // An unmodified document holds the file's text: a parse of it is the disk's.
    if (!ADocument.Modified() && ADocument.Editor()) {
        const QString text = ADocument.Editor()->Text();
        if (mProjectIndex->HoldsParseOfText(file.Path, file.Key, text.size(), QNSourceTextHash(text)))
            return false;
    }
    return IndexDiskScriptText(file, DiskParseBackgroundBytes(ADocument), false);
}

qsizetype TQNDocumentManager::DiskParseBackgroundBytes(const TQNDocument& ADocument)
{
    const TQNDocumentTextParse* parse = ADocument.TextParse();
    return parse ? parse->BackgroundBytes() : TQNDocumentTextParse::DefaultBackgroundBytes;
}

bool TQNDocumentManager::IndexDiskScriptText(const TQNKeyedPath& File, qsizetype BackgroundBytes, bool bEnterAgain)
{
    const TClassHeader discarded = ClassHeaderOf(mProjectIndex->GetParsedFileByKey(File.Key));
    const auto bClassesChanged = [this, File, discarded] {
        return !SameClassHeader(discarded, ClassHeaderOf(mProjectIndex->GetParsedFileByKey(File.Key)));
    };
    // A file that has gone, or is no script, has no text to take the place.
    const QFileInfo disk(File.Path);
    if (!HasScriptExtension(File.Path) || !disk.isFile()) {
        mProjectIndex->RemoveFile(File);
        return bClassesChanged();
    }
    if (disk.size() < BackgroundBytes) {
        QString text;
        if (!TryReadAnsiTextFile(File.Path, text)) {
            mProjectIndex->RemoveFile(File);
            return bClassesChanged();
        }
        if (!bEnterAgain && mProjectIndex->HoldsParseOfText(File.Path, File.Key, text.size(), QNSourceTextHash(text)))
            return false;
        // Removed first: names that only the discarded text declared leave the known tables.
        mProjectIndex->RemoveFile(File);
        mProjectIndex->AddOrUpdateFile(File, text);
        return bClassesChanged();
    }
    // A long script is parsed on a worker; meanwhile the index lacks it (a lookup that needs
    // its class may load the file itself) and the class tree waits for it. The parse is
    // dropped when the file has entered the index by then or is open again: what is there is
    // newer.
    mProjectIndex->RemoveFile(File);
    mDiskScriptParse->Parse(File, [this, File, bClassesChanged](TQNProjectIndex::TPreparedParsedFile Parsed) {
        if (Parsed.ParsedFile && !mProjectIndex->GetParsedFileByKey(File.Key) && !FindDocument(File))
            mProjectIndex->AddParsedFile(std::move(Parsed));
        if (bClassesChanged())
            emit ClassesChanged();
    });
    return false;
}

void TQNDocumentManager::RestoreDiskCppText(const TQNKeyedPath& File)
{
    // Ctrl+click in a C++ file pushes the editor's text into the native index.
    TQNCppProjectIndex* cpp = mProjectIndex->CppProjectIndex();
    if (!cpp || !QNCppFileExtensionIsSupported(File.Path) || !cpp->ContainsFile(File.Path))
        return;
    QString text;
    if (QFileInfo(File.Path).isFile() && TryReadAnsiTextFile(File.Path, text))
        cpp->AddOrUpdateFile(File.Path, text);
    else
        cpp->RemoveFile(File.Path);
}

void TQNDocumentManager::WaitForDiskScriptParses()
{
    mDiskScriptParse->WaitForPending();
}

void TQNDocumentManager::EnterTextUnlessHeld(TQNDocument& ADocument)
{
    const TQNCodeEditor* editor = ADocument.Editor();
    const TQNKeyedPath& file = ADocument.IndexFile();
    const quint64 version = editor->TextVersion();
    const TQNDocument::TIndexedText& entered = ADocument.IndexedText();
    // The text has not changed since it entered, and what the index holds under the name is a
    // parse of that text still (not of the disk's, say, after a reindex or an on-demand load).
    const TQNParsedFile* held = mProjectIndex->GetParsedFileByKey(file.Key);
    if (held && entered.Version == version && held->SourceTextLength == entered.Length &&
        held->SourceTextHash == entered.Hash)
        return;
    std::unique_ptr<TQNParsedFile> replaced;
    mProjectIndex->AddOrUpdateFile(file.Path, file, editor->Text(), &replaced);
    if (TQNDocumentTextParse* parse = ADocument.TextParse())
        parse->FreeParse(std::move(replaced));
    held = mProjectIndex->GetParsedFileByKey(file.Key);
    ADocument.SetIndexedText(held ? TQNDocument::TIndexedText{version, held->SourceTextLength, held->SourceTextHash}
                                  : TQNDocument::TIndexedText{});
}

void TQNDocumentManager::UpdateAllDocumentsInIndex()
{
    if (!mProjectIndex)
        return;
    for (const auto& document : mDocuments) {
        if (document->Editor() && HasScriptExtension(document->IndexFileName()))
            EnterTextUnlessHeld(*document);
    }
}

void TQNDocumentManager::DocumentSavedAs(TQNDocument& ADocument, const TQNKeyedPath& OldIndexFile, bool bWasUntitled)
{
    const bool bRenamed = !OldIndexFile.Path.isEmpty() && OldIndexFile.Key != ADocument.IndexFile().Key;
    // The old file kept its text: its entries leave the edits that went to the new one.
    if (bRenamed && !bWasUntitled)
        PutNavigationEntriesBackInFile(OldIndexFile.Path);
    if (!mProjectIndex)
        return;
    if (bRenamed) {
        mIndexerWorker->SetFileOpenInEditor(OldIndexFile.Key, false);
        // An untitled document's text is nowhere else; its classes move to the new name.
        if (bWasUntitled)
            mProjectIndex->RemoveFile(OldIndexFile);
    }
    if (IsIndexableScript(&ADocument) && ADocument.Editor()) {
        mIndexerWorker->SetFileOpenInEditor(ADocument.IndexFile().Key, true);
        mProjectIndex->AddOrUpdateFile(ADocument.IndexFile(), ADocument.Editor()->Text());
    }
    if (!bRenamed || bWasUntitled)
        return;
    // The old file stays on disk as it was, without the edits saved under the new name: its
    // disk text takes the place of the editor's. It enters after the new name's text, so that
    // a class both declare (a copy's, until it is renamed) stays the old file's.
    RestoreDiskCppText(OldIndexFile);
    if (mProjectIndex->GetParsedFileByKey(OldIndexFile.Key) &&
        IndexDiskScriptText(OldIndexFile, DiskParseBackgroundBytes(ADocument), true))
        emit ClassesChanged();
}

// ---- notifications from documents -----------------------------------------------------------

void TQNDocumentManager::NotifyDocumentChanged(TQNDocument& ADocument)
{
    emit DocumentChanged(ADocument);
}

void TQNDocumentManager::NotifyDocumentCaretChanged(TQNDocument& ADocument)
{
    emit DocumentCaretChanged(ADocument);
}

QString TQNDocumentManager::MakeUntitledIndexFileName()
{
    ++mUntitledCounter;
    return QStringLiteral("__untitled_%1.uc").arg(mUntitledCounter);
}

void TQNDocumentManager::OpenResourceReference(TQNResourceNavigationKind ResourceKind, const QString& ResourceReference)
{
    if (!ResourceReference.isEmpty())
        emit OpenResourceRequested(ResourceKind, ResourceReference);
}

void TQNDocumentManager::OpenEventManagerReference(const QString& AFileName, int ALine, int AColumn,
                                                   TQNEventManagerNavigationKind NavigationKind)
{
    if (!AFileName.isEmpty())
        emit OpenEventManagerRequested(AFileName, ALine, AColumn, NavigationKind);
}

// ---- navigation history ---------------------------------------------------------------------

bool TQNDocumentManager::CaptureDocumentLocation(const TQNDocument* ADocument, TQNNavigationLocation& Location)
{
    Location = TQNNavigationLocation{};
    if (!ADocument || !ADocument->Editor() || ADocument->IsUntitled())
        return false;
    const TQNCodeEditor& edit = *ADocument->Editor();
    Location.FileName = NavigationFileName(*ADocument);
    const TQNBufferCoord caret = edit.CaretXY();
    Location.Line = std::max(1, caret.Line);
    Location.Column = std::max(1, caret.Char);
    Location.TopLine = std::max(1, edit.TopLine());
    Location.bReadOnly = ADocument->ReadOnlyDocument();
    if (Location.Line <= edit.LineCount()) {
        QString caption = edit.LineText(Location.Line).trimmed();
        if (caption.size() > MaxNavigationCaptionLength)
            caption = caption.left(MaxNavigationCaptionLength - 3) + QStringLiteral("...");
        Location.Caption = caption;
    }
    return true;
}

bool TQNDocumentManager::CaptureActiveLocation(TQNNavigationLocation& Location) const
{
    return CaptureDocumentLocation(ActiveDocument(), Location);
}

bool TQNDocumentManager::SameNavigationLocation(const TQNNavigationLocation& A, const TQNNavigationLocation& B)
{
    return A.Line == B.Line && A.Column == B.Column && SameNavigationFile(A.FileName, B.FileName);
}

void TQNDocumentManager::AddNavigationPoint(const TQNNavigationLocation& Location)
{
    if (Location.FileName.isEmpty())
        return;
    if (mNavigationIndex >= 0 && mNavigationIndex < NavigationHistoryCount() &&
        SameNavigationLocation(mNavigationHistory[static_cast<std::size_t>(mNavigationIndex)].Location, Location))
        return;
    mNavigationHistory.resize(static_cast<std::size_t>(mNavigationIndex + 1));
    mNavigationHistory.push_back({Location, Location});
    mNavigationIndex = NavigationHistoryCount() - 1;
    while (NavigationHistoryCount() > MaxNavigationHistory) {
        mNavigationHistory.erase(mNavigationHistory.begin());
        mNavigationIndex = std::max(0, mNavigationIndex - 1);
    }
    emit NavigationHistoryChanged();
}

void TQNDocumentManager::NotifyDocumentLinesMoved(const TQNDocument& ADocument, const TQNBufferCoord& At,
                                                  int LinesAdded)
{
    const TQNCodeEditor* edit = ADocument.Editor();
    if (!edit || ADocument.IsUntitled() || LinesAdded == 0)
        return;
    // Line breaks that come in where only blanks precede them push the line's text down.
    const bool bLineTextPushedDown = LinesAdded > 0 && edit->LineText(At.Line).left(At.Char - 1).trimmed().isEmpty();
    const auto follow = [&](int Line, int Column) {
        if (Line < At.Line)
            return Line;
        if (LinesAdded > 0)
            return Line > At.Line || Column > At.Char || bLineTextPushedDown ? Line + LinesAdded : Line;
        // A removed line's point lands on the edit's line, which takes its place.
        return std::max(At.Line, Line + LinesAdded);
    };
    const QString file = NavigationFileName(ADocument);
    for (TNavigationEntry& entry : mNavigationHistory) {
        TQNNavigationLocation& location = entry.Location;
        if ((location.Line < At.Line && location.TopLine < At.Line) || !SameNavigationFile(location.FileName, file))
            continue;
        location.TopLine = follow(location.TopLine, 1);
        if (location.Line < At.Line)
            continue;
        location.Line = follow(location.Line, location.Column);
        location.Column = std::min(location.Column, static_cast<int>(edit->LineText(location.Line).size()) + 1);
    }
}

void TQNDocumentManager::PutNavigationEntriesBackInFile(const QString& AFileName)
{
    for (TNavigationEntry& entry : mNavigationHistory) {
        if (SameNavigationFile(entry.Location.FileName, AFileName))
            entry.Location = entry.InFile;
    }
}

void TQNDocumentManager::NotifyDocumentSaved(const TQNDocument& ADocument)
{
    const QString file = NavigationFileName(ADocument);
    for (TNavigationEntry& entry : mNavigationHistory) {
        if (SameNavigationFile(entry.Location.FileName, file))
            entry.InFile = entry.Location;
    }
}

void TQNDocumentManager::RecordJump(const TQNNavigationLocation& Departure, const TQNDocument& ADocument)
{
    TQNNavigationLocation arrival;
    if (!CaptureDocumentLocation(&ADocument, arrival))
        return;
    AddNavigationPoint(Departure);
    AddNavigationPoint(arrival);
}

void TQNDocumentManager::GoToActiveLocationWithHistory(int ALine, int AColumn)
{
    TQNDocument* document = ActiveDocument();
    if (!document)
        return;
    if (bNavigatingHistory) {
        document->GoToLocation(ALine, AColumn, -1);
        return;
    }
    TQNNavigationLocation departure;
    const bool bDeparture = CaptureDocumentLocation(document, departure);
    document->GoToLocation(ALine, AColumn, -1);
    if (bDeparture)
        RecordJump(departure, *document);
}

bool TQNDocumentManager::CanNavigateBack() const
{
    return mNavigationIndex > 0 && mNavigationIndex < NavigationHistoryCount();
}

bool TQNDocumentManager::CanNavigateForward() const
{
    return mNavigationIndex >= 0 && mNavigationIndex < NavigationHistoryCount() - 1;
}

void TQNDocumentManager::NavigateBack()
{
    if (CanNavigateBack())
        NavigateToHistoryIndex(mNavigationIndex - 1);
}

void TQNDocumentManager::NavigateForward()
{
    if (CanNavigateForward())
        NavigateToHistoryIndex(mNavigationIndex + 1);
}

bool TQNDocumentManager::OpenNavigationLocation(const TQNNavigationLocation& Location)
{
    if (Location.FileName.isEmpty())
        return false;
    // The stored top line comes back with the caret.
    return OpenFileAt(QNKeyPath(Location.FileName), {.Line = Location.Line,
                                                     .Column = Location.Column,
                                                     .TopLine = Location.TopLine,
                                                     .bReadOnly = Location.bReadOnly}) != nullptr;
}

void TQNDocumentManager::NavigateToHistoryIndex(int AIndex)
{
    if (AIndex < 0 || AIndex >= NavigationHistoryCount())
        return;
    const TQNNavigationLocation location = mNavigationHistory[static_cast<std::size_t>(AIndex)].Location;
    bNavigatingHistory = true;
    if (OpenNavigationLocation(location))
        mNavigationIndex = AIndex;
    bNavigatingHistory = false;
    emit NavigationHistoryChanged();
}

const TQNNavigationLocation* TQNDocumentManager::NavigationHistoryAt(int AIndex) const
{
    if (AIndex < 0 || AIndex >= NavigationHistoryCount())
        return nullptr;
    return &mNavigationHistory[static_cast<std::size_t>(AIndex)].Location;
}

QString TQNDocumentManager::NavigationHistoryCaption(int AIndex) const
{
    const TQNNavigationLocation* location = NavigationHistoryAt(AIndex);
    return location ? MakeNavigationCaption(*location) : QString();
}

QString TQNDocumentManager::MakeNavigationCaption(const TQNNavigationLocation& Location)
{
    QString name = QFileInfo(Location.FileName).fileName();
    if (name.isEmpty())
        name = Location.FileName;
    QString caption = name + QLatin1Char(':') + QString::number(Location.Line);
    if (!Location.Caption.isEmpty())
        caption += QStringLiteral(" - ") + Location.Caption;
    return caption;
}
