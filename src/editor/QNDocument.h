#pragma once
// One open file of the editor: its tab page, its editor, its own copy of the script
// highlighter, its editor add-ons, its file and index names and its modified and read-only
// state. Documents are created, found and closed only by TQNDocumentManager, which
// owns them; everyone else reads them and calls Save and SaveAs.
//
// Ownership: the document owns its tab page (and, inside it, the editor), the highlighter copy
// and the add-ons; the manager, tab control, template editor and index are borrowed. If the
// tab control deletes the page first, the document only forgets it. UI thread only.

#include "QNCodeEditor.h"
#include "QNFileStamp.h"
#include "QNPathKey.h"
#include "QNScriptChecker.h"

#include <QPointer>
#include <QString>
#include <QTabWidget>

#include <functional>
#include <memory>

class QFont;
class TQNHighlighterBase;
class TQNProjectIndex;
class TQNSymbol;
class TQNEditorColorInteraction;
class TQNDocumentCodeInsight;
class TQNDocumentManager;
class TQNDocumentFolding;
class TQNEditorLineNumbers;
class TQNEditorNavigation;
class TQNDocumentTemplates;
class TQNDocumentTextParse;
class TQNEditorWordSearch;

class TQNDocument {
public:
    TQNDocument();
    ~TQNDocument();

    TQNDocument(const TQNDocument&) = delete;
    TQNDocument& operator=(const TQNDocument&) = delete;

    // Builds the tab page (appended as the last tab, captioned "Untitled"), the editor (with
    // the template editor's look), the highlighter copy and the add-ons. Called once, right
    // after construction; every argument may be null.
    void Initialize(TQNDocumentManager* AManager, QTabWidget* APageControl, const TQNCodeEditor* ATemplateEdit,
                    const TQNHighlighterBase* APrototypeHighlighter, TQNProjectIndex* AProjectIndex);

    // Reads the file (Windows-1252) into the editor, not modified, with an empty undo history,
    // and takes its expanded path as file and index name. On a read failure the document is
    // left exactly as it was and the reason goes to *Error. No change or caret notification.
    bool LoadFromFile(const TQNKeyedPath& File, bool bReadOnly, QString* Error = nullptr);
    // An empty, writable, not modified untitled document; it keeps its untitled index name.
    void ClearUntitled();
    // Writes the text to the file through a temporary file renamed over it, so a failure never
    // leaves a half-written file. A file another program changed since it was loaded or last
    // written here, and a text holding characters Windows-1252 cannot store, are written only
    // after the user agreed (QNPrompt); a file gone from disk is written again. True when
    // written; false for an untitled or read-only document, when the user declined, or on a
    // write error (reason in *Error, modified mark kept).
    bool Save(QString* Error = nullptr);
    // Writes the text under a new name and renames the document after it; the manager indexes
    // the text under the new name and the old file's disk text under the old one. False for an
    // empty name, a read-only document, a declined prompt or a write error; the document keeps
    // its old names then.
    bool SaveAs(const QString& AFileName, QString* Error = nullptr);
    // The same for a name keyed already (QNKeyPath).
    bool SaveAs(const TQNKeyedPath& File, QString* Error = nullptr);

    // Caret to (AColumn, ALine), both at least 1, the line clamped into the text; no
    // selection. ATopLine <= 0 shows about five lines above the caret.
    void GoToLocation(int ALine, int AColumn, int ATopLine);
    void SetModified(bool Value);
    // Read-only for good (until closed): the editor refuses edits, the modified mark is
    // cleared and the caption shows " [read-only]".
    void MakeReadOnly();
    void UpdateCaption();
    // The keyed name denotes this document: its index name (an untitled one included) or its
    // file, compared by key, so without regard to case and with relative names expanded. An
    // untitled document's bare name is found keyed as a file name (QNKeyFileName) or as a
    // path (QNKeyPath, taken from the current folder).
    bool SameFile(const TQNKeyedPath& File) const;
    // Untitled, not modified, with an editor, and nothing but white space in it.
    bool IsReusableUntitled() const;

    // Takes over the findings of the last script check (nullptr allowed) and marks them to be
    // shown while this document is active; the previous list is freed.
    void SetCheckResults(std::unique_ptr<TQNScriptDiagnosticList> ADiagnostics);
    void ClearCheckResults();
    // nullptr when the document has not been checked since it was loaded or emptied.
    const TQNScriptDiagnosticList* Diagnostics() const { return mDiagnostics.get(); }
    bool CheckResultsVisible() const { return bCheckResultsVisible; }
    // The user closed the findings list; the findings are kept.
    void HideCheckResults() { bCheckResultsVisible = false; }

    // Nothing for a null font; else the editor takes it and repaints.
    void ApplyEditorFont(const QFont* AFont);
    // Ligatures and colour scheme for the editor and the document's own highlighter.
    void ApplyEditorAppearance(bool bLigaturesEnabled, int ColorSchemeIndex);

    // Code insight at the caret: the completion list and the parameter hint; the hint option
    // (False keeps every parameter and symbol hint away). Nothing without an editor.
    void ExecuteCodeCompletion();
    void ExecuteParameterHint();
    void SetShowParameterHints(bool bValue);
    // The template picker for the editor (nothing when it is read-only).
    void ExecuteTemplateList();

    bool IsUntitled() const { return mFileName.isEmpty(); }
    const QString& FileName() const { return mFileName; }
    const QString& IndexFileName() const { return mIndexFile.Path; }
    // The index name keyed once, when it was set (QNKeyFileName): what the index and the
    // program's tables of files find this document's file by.
    const TQNKeyedPath& IndexFile() const { return mIndexFile; }
    bool Modified() const { return bModified; }
    bool ReadOnlyDocument() const { return bReadOnlyDocument; }
    TQNCodeEditor* Editor() const;
    QWidget* TabSheet() const;
    TQNHighlighterBase* Highlighter() const { return mHighlighter.get(); }
    TQNDocumentFolding* Folding() const { return mFolding.get(); }
    TQNEditorNavigation* Navigation() const { return mNavigation.get(); }
    TQNEditorColorInteraction* ColorInteraction() const { return mColorInteraction.get(); }
    TQNDocumentCodeInsight* CodeInsight() const { return mCodeInsight.get(); }
    TQNDocumentTemplates* Templates() const { return mTemplates.get(); }
    TQNEditorLineNumbers* LineNumbers() const { return mLineNumbers.get(); }
    // The parse of the editor's text that folding, the method navigator and the index push
    // after loading share; nullptr without an editor.
    TQNDocumentTextParse* TextParse() const { return mTextParse.get(); }
    // The editor's word-highlighting plug-in; nullptr without an editor (it goes with it).
    TQNEditorWordSearch* WordSearch() const { return mEditor ? mWordSearch : nullptr; }
    // The editor's text as it last entered the project index under the index name: the
    // editor's text version then, and the length and hash of that text (kept by the manager,
    // which tells by them whether the index still holds the editor's text).
    struct TIndexedText {
        quint64 Version = 0;
        qsizetype Length = -1;
        std::size_t Hash = 0;
    };
    const TIndexedText& IndexedText() const { return mIndexedText; }
    void SetIndexedText(const TIndexedText& Value) { mIndexedText = Value; }

    // The tab's caption as computed by UpdateCaption (also its tooltip).
    const QString& Caption() const { return mCaption; }

    // A name as a full, cleaned path ("" stays ""): the form file and index names are kept in.
    static QString ExpandFileName(const QString& AFileName);

private:
    // The editor's status and text signals, told on to the manager (Notify...). The document
    // connects after its add-ons, so the manager's listeners hear of a caret move or an edit
    // once line numbers, word marks and bracket matching have followed it.
    void HandleEditorStatusChanged(unsigned Changes);
    void HandleEditorChanged();
    void HandleEditorLinesMoved(const TQNBufferCoord& At, int LinesAdded);
    // Ctrl+click targets: a declaration opens with history (read-only as the symbol says);
    // resources and event-manager targets go to the manager.
    void HandleOpenSymbol(const TQNSymbol& Symbol);

    // The add-ons resolve the text under the document's index name.
    void UpdateAddOnFileNames();
    // Written gets the digest of the bytes written.
    bool WriteText(const QString& Path, QString* Error, TQNContentDigest& Written) const;
    void MarkSaved();
    void SetEditorText(const QByteArray& Utf8);

    TQNDocumentManager* mManager = nullptr;
    QPointer<QTabWidget> mPageControl;
    QPointer<QWidget> mTabSheet;
    QPointer<TQNCodeEditor> mEditor;
    std::unique_ptr<TQNHighlighterBase> mHighlighter;
    std::unique_ptr<TQNDocumentTextParse> mTextParse;
    std::unique_ptr<TQNDocumentFolding> mFolding;
    std::unique_ptr<TQNEditorNavigation> mNavigation;
    std::unique_ptr<TQNEditorColorInteraction> mColorInteraction;
    std::unique_ptr<TQNDocumentCodeInsight> mCodeInsight;
    std::unique_ptr<TQNDocumentTemplates> mTemplates;
    std::unique_ptr<TQNEditorLineNumbers> mLineNumbers;
    TQNEditorWordSearch* mWordSearch = nullptr; // owned by the editor until the document frees it
    QMetaObject::Connection mEditorStatusConnection;
    QMetaObject::Connection mEditorChangeConnection;
    QMetaObject::Connection mEditorLinesConnection;
    QString mFileName;
    TQNKeyedPath mIndexFile; // the index name: expanded, or bare for an untitled document
    // The file as it was loaded or last written (or as the user agreed to overwrite it): Save
    // asks when the file on disk no longer matches it.
    TQNFileStamp mDiskStamp;
    // The bytes loaded or last written: a stamp that moved over the same bytes asks nothing.
    TQNContentDigest mDiskBytes;
    TIndexedText mIndexedText;
    QString mCaption;
    std::unique_ptr<TQNScriptDiagnosticList> mDiagnostics;
    bool bCheckResultsVisible = false;
    bool bModified = false;
    bool bReadOnlyDocument = false;
    bool bSuppressChangeNotifications = false;
};
