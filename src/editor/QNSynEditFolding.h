#pragma once
// Fold ranges for a script editor: takes over the editor's fold-range scan and answers every
// scan by parsing the whole text (states, functions, structs, enums, replication,
// defaultproperties, brace blocks) plus //#region ... //#endregion comment lines.
//
// The editor is borrowed; if it is destroyed first the add-on just forgets it. Nothing is cached
// between scans and the project index is neither read nor changed. UI thread only.

#include <QObject>
#include <QPointer>

#include "QNCodeEditor.h"

class TQNFoldRange;

class TQNSynEditFolding : public QObject {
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

    explicit TQNSynEditFolding(QObject* AOwner = nullptr);
    ~TQNSynEditFolding() override;

    // Installing on the editor already held does nothing; another editor is uninstalled from
    // first. With nullptr the add-on stays uninstalled.
    void Install(TQNCodeEditor* AEdit);
    // Puts back the scan handler that was on the editor before Install.
    void Uninstall();

    TQNCodeEditor* SynEdit() const { return mSynEdit; }
    void SetSynEdit(TQNCodeEditor* Value) { Install(Value); }
    bool FullRescanEveryTime() const { return bFullRescanEveryTime; }
    void SetFullRescanEveryTime(bool Value) { bFullRescanEveryTime = Value; }
    bool Installed() const { return bInstalled; }

    // The editor's fold-range scan (FromLine and ToLine are 0-based).
    void ScanForFoldRanges(TQNCodeEditor& Sender, TQNFoldRangeList& FoldRanges, const QStringList& LinesToScan,
                           int FromLine, int ToLine);

    // Whether a line marks a region, and whether it opens (true) or closes it.
    static bool IsRegionLine(const QString& Line, bool& bRegionStart);
    static int GetFoldTypeForRange(const TQNFoldRange* Range);

private:
    void AddParserFoldRanges(TQNFoldRangeList& FoldRanges, const QStringList& Lines);
    void AddRegionFoldRanges(TQNFoldRangeList& FoldRanges, const QStringList& Lines);

    QPointer<TQNCodeEditor> mSynEdit;
    TQNScanForFoldRangesEvent mOldScanForFoldRanges;
    bool bInstalled = false;
    bool bFullRescanEveryTime = true;
};
