/*
 * Folds a script editor's text when the editor asks. Install hooks the editor's FoldRangesWanted
 * signal to ScanForFoldRanges. Each scan clears the fold marks of its lines, then adds the
 * parser's code ranges and the region comment lines. A scan takes the shared text parse when that
 * parse covers the installed editor's own lines. While that parse is still pending, the scan
 * records the lines it owes and defers, and HandleTextParsed asks the editor to rescan once the
 * parse arrives. Without a shared parse, the scan parses the joined lines itself.
 */
#include "QNDocumentFolding.h"

#include "QNLexer.h"
#include "QNParser.h"
#include "QNSymbols.h"
#include "QNDocumentTextParse.h"

#include <algorithm>
#include <string_view>

namespace {

bool IsControlOrSpace(QChar C)
{
    // Space, tab, CR, LF and every other code point up to 32 count as blank, the same test the
    // byte loop in AddRegionFoldRanges applies to UTF-8 bytes.
    return C.unicode() <= 32;
}

// Drops spaces and control characters from the start of S.
QStringView TrimLeft(QStringView S)
{
    qsizetype i = 0;
    while (i < S.size() && IsControlOrSpace(S[i]))
        ++i;
    return S.mid(i);
}

QStringView Trim(QStringView S)
{
    S = TrimLeft(S);
    qsizetype n = S.size();
    while (n > 0 && IsControlOrSpace(S[n - 1]))
        --n;
    return S.left(n);
}

// Only lines whose first non-blank character is one of these can be region lines (no letter
// outside ASCII lower-cases to them), so most lines are passed over without lower-casing.
bool MayBeRegionLine(const QString& Line)
{
    const QStringView trimmed = TrimLeft(Line);
    if (trimmed.isEmpty())
        return false;
    const char16_t c = trimmed[0].unicode();
    // Bare "r"/"e" starts let "region" and "endregion" written without "//" or "#" through as
    // well.
    return c == u'/' || c == u'#' || c == u'r' || c == u'R' || c == u'e' || c == u'E' || c >= 0x80;
}

} // namespace

TQNDocumentFolding::TQNDocumentFolding(QObject* AOwner) : QObject(AOwner) {}

TQNDocumentFolding::~TQNDocumentFolding()
{
    Uninstall();
}

void TQNDocumentFolding::Install(TQNCodeEditor* AEdit)
{
    // Returning before Uninstall means re-installing the same editor leaves its fold ranges
    // untouched.
    if (AEdit == mEditor)
        return;
    Uninstall();
    mEditor = AEdit;
    if (!AEdit)
        return;
    mScanConnection =
        connect(AEdit, &TQNCodeEditor::FoldRangesWanted, this,
                [this, AEdit](TQNFoldRangeList& FoldRanges, const TQNLinesToScan& LinesToScan, int FromLine,
                              int ToLine) { ScanForFoldRanges(*AEdit, FoldRanges, LinesToScan, FromLine, ToLine); });
    AEdit->ResetFoldRanges();
    AEdit->SetWordWrap(false);
    AEdit->SetCodeFolding(true);
    bInstalled = true;
}

void TQNDocumentFolding::Uninstall()
{
    disconnect(mScanConnection);
    // mEditor is a QPointer, so an editor already destroyed reads as null and is not touched.
    if (mEditor && bInstalled)
        mEditor->ResetFoldRanges();
    mEditor = nullptr;
    bInstalled = false;
    // Dropping the debt keeps a later Parsed signal from rescanning an editor this add-on no
    // longer holds.
    bScanOwed = false;
}

void TQNDocumentFolding::SetTextParse(TQNDocumentTextParse* Value)
{
    QObject::disconnect(mParsedConnection);
    mTextParse = Value;
    // A debt belongs to the previous parse's worker, whose Parsed signal is no longer connected.
    bScanOwed = false;
    if (Value)
        mParsedConnection = connect(Value, &TQNDocumentTextParse::Parsed, this, &TQNDocumentFolding::HandleTextParsed);
}

void TQNDocumentFolding::HandleTextParsed()
{
    // The rescan comes back through ScanForFoldRanges, which widens it by the owed lines.
    if (bScanOwed && mEditor && bInstalled)
        mEditor->RescanFoldRanges();
}

void TQNDocumentFolding::ScanForFoldRanges(TQNCodeEditor& Sender, TQNFoldRangeList& FoldRanges,
                                           const TQNLinesToScan& LinesToScan, int FromLine, int ToLine)
{
    if (LinesToScan.IsEmpty())
        return;
    // The document's parse serves when these are its editor's lines, and when the lines
    // joined by LF are its text as far as the parser can tell (no lone CR).
    const TQNParsedFile* parsed = nullptr;
    // Any other sender, or lines that are not the installed editor's, fall back to parsing the
    // lines themselves.
    if (mTextParse && LinesToScan.Editor() == &Sender && &Sender == mEditor) {
        parsed = mTextParse->Request();
        if (!parsed) {
            // Being parsed on the worker: the folds stay until it is done, then this scan runs
            // for every line it was to cover.
            mOwedFromLine = bScanOwed ? std::min(mOwedFromLine, FromLine) : FromLine;
            mOwedToLine = bScanOwed ? std::max(mOwedToLine, ToLine) : ToLine;
            bScanOwed = true;
            Sender.DeferFoldScan();
            return;
        }
        // A lone CR would make the parse's line numbers disagree with the editor's, so the lines
        // are parsed again as joined text.
        if (mTextParse->CurrentHasLoneCr())
            parsed = nullptr;
    }
    if (bScanOwed) {
        // For example, a scan of 30–31 with 5–20 owed covers 5–31.
        FromLine = std::min(FromLine, mOwedFromLine);
        ToLine = std::max(ToLine, mOwedToLine);
        bScanOwed = false;
    }
    if (bFullRescanEveryTime)
        FoldRanges.NoFoldInfo(1, LinesToScan.Count());
    else
        FoldRanges.NoFoldInfo(FromLine + 1, ToLine + 1);
    if (parsed)
        AddFoldRangesOf(*parsed, FoldRanges, LinesToScan.Count());
    else
        AddParserFoldRanges(FoldRanges, LinesToScan);
    // Region lines are searched across all lines on every scan, after the code ranges.
    AddRegionFoldRanges(FoldRanges, LinesToScan);
}

void TQNDocumentFolding::AddParserFoldRanges(TQNFoldRangeList& FoldRanges, const TQNLinesToScan& Lines)
{
    TQNParser parser;
    const std::unique_ptr<TQNParsedFile> parsed = parser.ParseText(QString(), Lines.JoinedText());
    if (parsed)
        AddFoldRangesOf(*parsed, FoldRanges, Lines.Count());
}

void TQNDocumentFolding::AddFoldRangesOf(const TQNParsedFile& Parsed, TQNFoldRangeList& FoldRanges, int LineCount)
{
    for (const auto& range : Parsed.CodeFoldRanges) {
        if (!range || range->StartLine < 1 || range->EndLine <= range->StartLine || LineCount < range->EndLine)
            continue;
        const int foldType = GetFoldTypeForRange(range.get());
        FoldRanges.StartFoldRange(range->StartLine, foldType);
        FoldRanges.StopFoldRange(range->EndLine, foldType);
    }
}

void TQNDocumentFolding::AddRegionFoldRanges(TQNFoldRangeList& FoldRanges, const TQNLinesToScan& Lines)
{
    auto addRegionLine = [&FoldRanges](const QString& Line, int Index) {
        bool bRegionStart = false;
        if (!IsRegionLine(Line, bRegionStart))
            return;
        if (bRegionStart)
            FoldRanges.StartFoldRange(Index + 1, FoldTypeRegion);
        else
            FoldRanges.StopFoldRange(Index + 1, FoldTypeRegion);
    };
    const TQNCodeEditor* editor = Lines.Editor();
    if (!editor) {
        for (int index = 0; index < Lines.Count(); ++index)
            addRegionLine(Lines.Line(index), index);
        return;
    }
    // Straight from the editor's buffer: only a line whose first visible character may open a
    // region line becomes a string. Lines end at CR, LF or CR LF, as the control's do.
    const std::string_view text = editor->Utf8Text();
    std::size_t pos = 0;
    for (int index = 0;; ++index) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        std::size_t first = pos;
        while (first < end && static_cast<unsigned char>(text[first]) <= 32)
            ++first;
        const unsigned char c = first < end ? static_cast<unsigned char>(text[first]) : 0;
        if (c == '/' || c == '#' || c == 'r' || c == 'R' || c == 'e' || c == 'E' || c >= 0x80)
            addRegionLine(QString::fromUtf8(text.data() + pos, static_cast<qsizetype>(end - pos)), index);
        if (end >= text.size())
            break;
        // CR LF steps two bytes so it ends one line; a lone CR or LF steps one.
        pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

bool TQNDocumentFolding::IsRegionLine(const QString& Line, bool& bRegionStart)
{
    bRegionStart = false;
    if (!MayBeRegionLine(Line))
        return false;
    const QString lower = TQNLexer::NormalizeIdentifier(Line);
    QStringView s = Trim(lower);
    // An optional "//" and then an optional "#", each followed by any blanks, are skipped: "//
    // #region", "#region" and "region" all open, while "#//region" does not.
    if (s.startsWith(u"//"))
        s = TrimLeft(s.mid(2));
    if (s.startsWith(u'#'))
        s = TrimLeft(s.mid(1));
    // No word boundary is required after the word: "RegionCount = 1;" counts too.
    if (s.startsWith(u"region")) {
        bRegionStart = true;
        return true;
    }
    // "//#endregion Foo" gives true with bRegionStart false.
    return s.startsWith(u"endregion");
}

int TQNDocumentFolding::GetFoldTypeForRange(const TQNFoldRange* Range)
{
    if (!Range)
        return FoldTypeOther;
    switch (Range->Kind) {
    case ufkDefaultProperties:
        return FoldTypeDefaultProperties;
    case ufkReplication:
        return FoldTypeReplication;
    case ufkState:
        return FoldTypeState;
    case ufkFunction:
        return FoldTypeFunction;
    case ufkStruct:
        return FoldTypeStruct;
    case ufkEnum:
        return FoldTypeEnum;
    case ufkBraceBlock:
        return FoldTypeBraceBlock;
    case ufkUnknown:
    case ufkClass:
    case ufkBlockComment:
        // Classes, block comments and unknown kinds all fold as FoldTypeOther.
        break;
    }
    return FoldTypeOther;
}
