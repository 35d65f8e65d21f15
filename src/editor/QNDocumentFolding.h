#pragma once
// Fold ranges for a script editor: listens to the editor's fold-range scans and answers every
// scan by parsing the whole text (states, functions, structs, enums, replication,
// defaultproperties, brace blocks) plus //#region ... //#endregion comment lines.
//
// With a text parse of the editor's document (QNDocumentTextParse.h) the scan takes the parse
// from there, which the document's other add-ons share; while a long text is parsed on its
// worker, a scan keeps the folds as they are and runs again once the parse is there, so the
// folds the user sees when the parse is done are those of the text. Without one, each scan
// parses the text itself.
//
// Every scan clears the marks of every line (FullRescanEveryTime) before adding its own, so
// another listener adding fold marks connects after this add-on (TQNCodeEditor's
// FoldRangesWanted). The editor and the text parse are borrowed; if either goes first the
// add-on forgets it. The project index is neither read nor changed. UI thread only.

#include <QObject>
#include <QPointer>

#include "QNCodeEditor.h"

class TQNFoldRange;
class TQNParsedFile;
class TQNDocumentTextParse;

class TQNDocumentFolding : public QObject {
    Q_OBJECT
public:
    // Fold types of the editor's fold ranges; a start and a stop of one type pair up.
    static constexpr int FoldTypeOther = 1;
    static constexpr int FoldTypeDefaultProperties = 2;
    static constexpr int FoldTypeReplication = 3;
    static constexpr int FoldTypeState = 4;
    static constexpr int FoldTypeFunction = 5;
    static constexpr int FoldTypeStruct = 6;
    static constexpr int FoldTypeEnum = 7;
    static constexpr int FoldTypeBraceBlock = 8;
    static constexpr int FoldTypeRegion = 99;

    explicit TQNDocumentFolding(QObject* AOwner = nullptr);
    ~TQNDocumentFolding() override;

    // Installing on the editor already held does nothing; another editor is uninstalled from
    // first. With nullptr the add-on stays uninstalled. The editor's fold ranges are made
    // afresh (word wrap off, folding on).
    void Install(TQNCodeEditor* AEdit);
    // Stops listening; the editor's fold ranges are made afresh without this add-on's.
    void Uninstall();

    TQNCodeEditor* Editor() const { return mEditor; }
    void SetEditor(TQNCodeEditor* Value) { Install(Value); }
    bool FullRescanEveryTime() const { return bFullRescanEveryTime; }
    void SetFullRescanEveryTime(bool Value) { bFullRescanEveryTime = Value; }
    bool Installed() const { return bInstalled; }
    // The parse the scans take (nullptr: each scan parses on its own). It must be the parse of
    // the installed editor's text.
    void SetTextParse(TQNDocumentTextParse* Value);
    // A scan waits for the text parse's worker.
    bool ScanWaiting() const { return bScanOwed; }

    // Answers one fold-range scan of Sender (FromLine and ToLine are 0-based).
    void ScanForFoldRanges(TQNCodeEditor& Sender, TQNFoldRangeList& FoldRanges, const TQNLinesToScan& LinesToScan,
                           int FromLine, int ToLine);

    // Whether a line marks a region, and whether it opens (true) or closes it.
    static bool IsRegionLine(const QString& Line, bool& bRegionStart);
    static int GetFoldTypeForRange(const TQNFoldRange* Range);

private:
    void AddParserFoldRanges(TQNFoldRangeList& FoldRanges, const TQNLinesToScan& Lines);
    static void AddFoldRangesOf(const TQNParsedFile& Parsed, TQNFoldRangeList& FoldRanges, int LineCount);
    void AddRegionFoldRanges(TQNFoldRangeList& FoldRanges, const TQNLinesToScan& Lines);
    void HandleTextParsed();

    QPointer<TQNCodeEditor> mEditor;
    QPointer<TQNDocumentTextParse> mTextParse;
    QMetaObject::Connection mParsedConnection;
    QMetaObject::Connection mScanConnection;
    bool bInstalled = false;
    bool bFullRescanEveryTime = true;
    // A scan left for the text parse's worker, with the lines it was to cover (0-based).
    bool bScanOwed = false;
    int mOwedFromLine = 0;
    int mOwedToLine = 0;
};
