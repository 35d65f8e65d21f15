#pragma once
// The single owner of the open editor documents of a run: opens files into tabs (reusing an
// empty untitled tab), creates untitled documents, closes documents, knows the active one,
// saves, pushes document texts into the project index, relays the documents' events and keeps
// the Back/Forward navigation history.
//
// Ownership: documents and the background indexer are owned here, documents in tab order. The tab control, template editor,
// prototype highlighter and project index are borrowed from the main window and must outlive
// the manager (the main window frees the manager first). Its events are signals: whoever
// follows documents (the method navigator, the main window's controllers) connects to them and
// disconnects on its own. UI thread only.

#include "QNCodeEditor.h"
#include "QNEditorNavigation.h"
#include "QNPathKey.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTabWidget>

Q_MOC_INCLUDE("QNDocument.h")

#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QFont;
class QLineEdit;
class TQNHighlighterBase;
class TQNEditorCodeSearch;
class TQNProjectIndex;
class TQNProjectIndexerWorker;
class TQNDocument;
class TQNDiskScriptParse;

// One point of the navigation history. While its file is open, the point follows the edits of
// the document as the caret would (TQNDocumentManager::NotifyDocumentLinesMoved).
struct TQNNavigationLocation {
    QString FileName; // the document's index name (its expanded path)
    int Line = 1;     // caret, 1-based, at least 1
    int Column = 1;
    int TopLine = 1; // first visible line, at least 1
    QString Caption; // the caret line, trimmed, at most 96 characters
    bool bReadOnly = false;
};

// How TQNDocumentManager::OpenFileAt opens a file. The defaults are a plain open at the top of
// the file: writable, with a few lines of context above the caret, not recorded.
struct TQNOpenFileOptions {
    int Line = 1; // caret, 1-based; clamped into the text
    int Column = 1;
    int TopLine = 0;        // first visible line; <= 0 shows a few lines above the caret
    bool bReadOnly = false; // a newly loaded file is read-only; see OpenFileAt for an open one
    // The departure (the active document before) and the arrival go into the Back/Forward
    // history; untitled documents are never recorded, and opening a history entry records
    // nothing.
    bool bRecordHistory = false;
};

class TQNDocumentManager : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxNavigationHistory = 200;
    static constexpr int MaxNavigationCaptionLength = 96;

    explicit TQNDocumentManager(QObject* AOwner = nullptr);
    ~TQNDocumentManager() override;

    // Stores the four borrowed objects and gives the index to the background indexer; the
    // template editor is hidden (every new editor copies its look). Until this is called there is no tab control: NewUntitled and OpenFileAt
    // give nullptr.
    void Attach(QTabWidget* APageControl, TQNCodeEditor* ATemplateEdit, TQNHighlighterBase* APrototypeHighlighter,
                TQNProjectIndex* AProjectIndex);
    // Hands the find panel's controls to the find panel controller (TQNEditorCodeSearch::Install).
    void AttachCodeSearchPanel(QWidget* APanel, QLineEdit* ASearchEdit, QCheckBox* AMatchCaseCheckBox,
                               QCheckBox* AWholeWordCheckBox, QAbstractButton* APreviousButton,
                               QAbstractButton* ANextButton, QAbstractButton* ACloseButton);

    // --- Documents ------------------------------------------------------------------------
    // A new empty untitled document, activated; nullptr without a tab control.
    TQNDocument* NewUntitled();
    // The one way a file is opened: activates the file's document, or loads the file (into an
    // empty untitled tab when there is one, else a new tab), and moves the caret. A .uc file
    // opened writable is pushed into the index (at once, or a long one once the worker has parsed
    // it: DocumentIndexed) and its package folders are queued for background indexing (also
    // when it was open already). bReadOnly makes an open document read-only only when it holds
    // no unsaved edits; a modified document is activated as it is. nullptr when there is no tab
    // control, the name is empty, the file does not exist or cannot be read (reason in *Error;
    // no tab is left behind for it). A name from outside (a dialog, a symbol's file) is keyed
    // once where it comes in (QNKeyPath); an untitled document is found by its bare index name.
    TQNDocument* OpenFileAt(const TQNKeyedPath& File, const TQNOpenFileOptions& Options = {}, QString* Error = nullptr);
    // Closes without asking; a neighbour becomes active and closing the last document leaves
    // a new untitled one. False for nullptr or a document that is not ours. Text the index
    // holds from the document and the file does not (unsaved edits, an untitled document's
    // text) leaves the index at once; the file's text takes its place, parsed before this
    // returns, or for a long script on a worker (WaitForDiskScriptParses), the index lacking
    // the file meanwhile. The same for a C++ file's text in the native index. ClassesChanged
    // follows when the class or parent class the index holds for the file changed.
    bool CloseDocument(TQNDocument* ADocument);
    // The document on the active tab; nullptr when none.
    TQNDocument* ActiveDocument() const;
    TQNCodeEditor* ActiveEditor() const;
    int DocumentCount() const { return static_cast<int>(mDocuments.size()); }
    // nullptr outside 0..DocumentCount()-1.
    TQNDocument* DocumentAt(int AIndex) const;
    // The first document, in tab order, that the keyed name denotes (TQNDocument::SameFile);
    // nullptr when none.
    TQNDocument* FindDocument(const TQNKeyedPath& File) const;
    bool HasModifiedDocuments() const;
    // Save of the active document / of every modified one, in tab order. Untitled and
    // read-only documents are skipped. False when a save failed or was declined; the reasons,
    // one a line, go to *Error.
    bool SaveActiveDocument(QString* Error = nullptr);
    bool SaveAllDocuments(QString* Error = nullptr);

    // --- Whole-editor settings ------------------------------------------------------------
    bool ShowParameterHints() const { return bShowParameterHints; }
    // Passes a changed value to every document; later documents take it at creation.
    void SetShowParameterHints(bool bValue);
    // Nothing for nullptr; else the template editor and every document's editor take it.
    void ApplyEditorFont(const QFont* AFont);
    // Ligatures and colour scheme for the template editor with the prototype highlighter, then
    // for every document's editor with its own highlighter.
    void ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex);

    // --- Commands on the active document (nothing when there is none) ---------------------
    void ExecuteCompletionForActiveDocument();
    void ExecuteParameterHintForActiveDocument();
    void ExecuteTemplateListForActiveDocument();
    // The find panel on the active document's tab, for its editor: shown, or toggled.
    void ActivateSearchForActiveDocument();
    void ToggleSearchForActiveDocument();
    void HideSearchPanel();
    bool IsCodeSearchVisible() const;
    TQNEditorCodeSearch* CodeSearch() const { return mCodeSearch.get(); }

    // --- Index updates --------------------------------------------------------------------
    // Pushes every document whose index name ends in ".uc" (any case), in tab order, so that
    // a lookup answers from the text of every open editor. Only a text the index does not hold
    // is parsed: one edited since it last entered, or whose entry was replaced since (an
    // unchanged document costs a table lookup; typing costs nothing).
    void UpdateAllDocumentsInIndex();
    // Blocks until the disk texts of closed long scripts parsed on workers have entered the
    // index (or were dropped, see CloseDocument).
    void WaitForDiskScriptParses();

    // --- Navigation history -----------------------------------------------------------------
    // Moves the caret of the active document and records both points, as OpenFileAt does with
    // bRecordHistory.
    void GoToActiveLocationWithHistory(int ALine, int AColumn);
    bool CanNavigateBack() const;
    bool CanNavigateForward() const;
    void NavigateBack();
    void NavigateForward();
    // Opens a stored point; the index moves there only when it could be opened. Nothing for
    // an index outside the history. The history itself is not changed.
    void NavigateToHistoryIndex(int AIndex);
    int NavigationHistoryCount() const { return static_cast<int>(mNavigationHistory.size()); }
    int NavigationHistoryIndex() const { return mNavigationIndex; }
    // "File.uc:12 - caption"; empty outside the history.
    QString NavigationHistoryCaption(int AIndex) const;
    const TQNNavigationLocation* NavigationHistoryAt(int AIndex) const;
    // False for nullptr, an editor-less or an untitled document.
    static bool CaptureDocumentLocation(const TQNDocument* ADocument, TQNNavigationLocation& Location);
    bool CaptureActiveLocation(TQNNavigationLocation& Location) const;
    // Same file (expanded, any case), line and column.
    static bool SameNavigationLocation(const TQNNavigationLocation& A, const TQNNavigationLocation& B);
    // Adds a point after the current one, dropping the forward part and the oldest points over
    // the limit; nothing when it equals the current point or has no file name.
    void AddNavigationPoint(const TQNNavigationLocation& Location);
    static QString MakeNavigationCaption(const TQNNavigationLocation& Location);

    // --- Called by documents ----------------------------------------------------------------
    // Emit DocumentChanged / DocumentCaretChanged.
    void NotifyDocumentChanged(TQNDocument& ADocument);
    void NotifyDocumentCaretChanged(TQNDocument& ADocument);
    // "__untitled_<n>.uc", n counting from 1 over the run.
    QString MakeUntitledIndexFileName();
    QString MakeTabCaption(const QString& FullCaption) const { return FullCaption; }
    // Emit OpenResourceRequested for a non-empty reference / OpenEventManagerRequested for a
    // non-empty name.
    void OpenResourceReference(TQNResourceNavigationKind ResourceKind, const QString& ResourceReference);
    void OpenEventManagerReference(const QString& AFileName, int ALine, int AColumn,
                                   TQNEventManagerNavigationKind NavigationKind);
    // An edit of the document changed its line count (TQNCodeEditor::LinesMoved): the history
    // entries in its file follow the text, as its caret would.
    void NotifyDocumentLinesMoved(const TQNDocument& ADocument, const TQNBufferCoord& At, int LinesAdded);
    // The document's text is now its file's (a save): where its entries point now is where
    // they point in the file.
    void NotifyDocumentSaved(const TQNDocument& ADocument);
    // After a save under a new name: a script that may be indexed enters under the new name
    // with the editor's text. The old name holds the old file's disk text again, as after
    // closing without saving (its classes stay its own where the new text declares them too);
    // an untitled document's name leaves the index.
    void DocumentSavedAs(TQNDocument& ADocument, const TQNKeyedPath& OldIndexFile, bool bWasUntitled);

    TQNProjectIndex* ProjectIndex() const { return mProjectIndex; }
    // The background indexer fed with the package folders of opened scripts; the main window
    // binds its progress event. Freed with the manager (which waits for its workers).
    TQNProjectIndexerWorker* IndexerWorker() const { return mIndexerWorker.get(); }
    QTabWidget* PageControl() const { return mPageControl; }

signals:
    // Right after a document was created, initialised and appended, with its editor.
    void EditorCreated(TQNCodeEditor& Editor);
    // A document's text changed: every edit of its editor (not while a file is loaded or the
    // document emptied), after SaveAs, and when an untitled document is closed, before it goes.
    // Its editor's own add-ons have followed the edit already.
    void DocumentChanged(TQNDocument& Document);
    // A document's caret moved to another line, or everything changed (not while loading or
    // emptying). Runs on caret moves: listeners keep their work small.
    void DocumentCaretChanged(TQNDocument& Document);
    // A long script, parsed on a worker after loading, has entered the index (a short one
    // enters it while it is opened).
    void DocumentIndexed(TQNDocument& Document);
    // A file's disk text took the place of a discarded one in the index (closing without
    // saving, the old name after Save As) and the class or parent class it declares changed:
    // the class tree is out of date.
    void ClassesChanged();
    // A point was added, or a history entry was opened (or could not be).
    void NavigationHistoryChanged();
    // The find panel was shown (true) or hidden (false).
    void CodeSearchVisibilityChanged(bool bVisible);
    // A document's Ctrl+click asks to open a texture or font reference, or an argument of a
    // Deus Ex event-manager call.
    void OpenResourceRequested(TQNResourceNavigationKind ResourceKind, const QString& ResourceReference);
    void OpenEventManagerRequested(const QString& AFileName, int ALine, int AColumn,
                                   TQNEventManagerNavigationKind NavigationKind);

private:
    TQNDocument* CreateDocument();
    TQNDocument* FindReusableUntitledDocument() const;
    void SelectDocumentTab(TQNDocument* ADocument) const;
    int IndexOfDocument(const TQNDocument* ADocument) const;
    void RemoveDocument(TQNDocument* ADocument);
    bool IsIndexableScript(const TQNDocument* ADocument) const;
    // The document's text into the index unless the index holds it (UpdateAllDocumentsInIndex).
    void EnterTextUnlessHeld(TQNDocument& ADocument);
    // The text right after loading into the index (see OpenFileAt).
    void PushLoadedText(TQNDocument& ADocument);
    // At closing: the index forgets what it holds of the document that is not the file's
    // text on disk, and takes that text in its place (see CloseDocument). True when the class
    // header held for the file changed.
    bool RestoreDiskTextInIndex(const TQNDocument& ADocument);
    // The file's disk text in place of the parse the index holds under its name: parsed at
    // once, or on a worker from BackgroundBytes up (the index lacking the file meanwhile); the
    // name leaves the index when the file is gone or no script. A parse of the same text stays
    // unless bEnterAgain. True when the class header held changed now; a worker's parse emits
    // ClassesChanged itself.
    bool IndexDiskScriptText(const TQNKeyedPath& File, qsizetype BackgroundBytes, bool bEnterAgain);
    // A C++ file's text in the native index, when it holds the file, is read again from disk
    // (dropped when the file cannot be read).
    void RestoreDiskCppText(const TQNKeyedPath& File);
    // From this size on the document's disk text is parsed on a worker.
    static qsizetype DiskParseBackgroundBytes(const TQNDocument& ADocument);
    // OpenFileAt without the history: the file's document, found or loaded, shown as asked.
    TQNDocument* ShowFile(const TQNKeyedPath& File, const TQNOpenFileOptions& Options, QString* Error);
    // A jump from Departure has arrived in ADocument: both points go into the history when the
    // arrival can be captured.
    void RecordJump(const TQNNavigationLocation& Departure, const TQNDocument& ADocument);
    bool OpenNavigationLocation(const TQNNavigationLocation& Location);

    // A history entry: where it points, and where it pointed when its file's text was last
    // loaded or saved. The two part while the entry follows unsaved edits of its open document;
    // when those are dropped (closed without saving, saved under another name), it points into
    // the file again.
    struct TNavigationEntry {
        TQNNavigationLocation Location;
        TQNNavigationLocation InFile;
    };
    void PutNavigationEntriesBackInFile(const QString& AFileName);

    QPointer<QTabWidget> mPageControl;
    QPointer<TQNCodeEditor> mTemplateEdit;
    TQNHighlighterBase* mPrototypeHighlighter = nullptr;
    TQNProjectIndex* mProjectIndex = nullptr;
    std::unique_ptr<TQNProjectIndexerWorker> mIndexerWorker;
    std::unique_ptr<TQNDiskScriptParse> mDiskScriptParse;
    std::unique_ptr<TQNEditorCodeSearch> mCodeSearch;
    std::vector<std::unique_ptr<TQNDocument>> mDocuments;
    int mUntitledCounter = 0;
    std::vector<TNavigationEntry> mNavigationHistory;
    int mNavigationIndex = -1;
    bool bNavigatingHistory = false;
    bool bShowParameterHints = true;
};
