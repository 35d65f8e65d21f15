/*
 * Supplies an editor's fold ranges from a full parse of its text plus region comment lines.
 * Install puts its own handler into the editor's fold-range scan and keeps the handler that was
 * there, so each scan can still call it afterwards and Uninstall can put it back. Each scan first
 * clears fold info, either for every line or only for the scanned span. It then adds a start and
 * stop pair for each usable parser range, then a start or stop for each region line.
 */
#include "QNSynEditFolding.h"

#include "QNLexer.h"
#include "QNParser.h"
#include "QNSymbols.h"

namespace {

// Any UTF-16 unit at or below 32 counts, so tab, CR, LF and NUL are trimmed just like spaces.
bool IsControlOrSpace(QChar C)
{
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

// Trims both ends; a view that is all blanks comes back empty.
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
    return c == u'/' || c == u'#' || c == u'r' || c == u'R' || c == u'e' || c == u'E' || c >= 0x80;
}

} // namespace

TQNSynEditFolding::TQNSynEditFolding(QObject* AOwner) : QObject(AOwner) {}

TQNSynEditFolding::~TQNSynEditFolding()
{
    // The editor's handler is a lambda capturing this, so it is swapped back out before this
    // object goes away.
    Uninstall();
}

void TQNSynEditFolding::Install(TQNCodeEditor* AEdit)
{
    if (AEdit == mSynEdit)
        return;
    Uninstall();
    mSynEdit = AEdit;
    if (!AEdit)
        return;
    // The handler in place is saved first, so ScanForFoldRanges can chain to it and Uninstall can
    // restore it.
    mOldScanForFoldRanges = AEdit->OnScanForFoldRanges();
    AEdit->SetOnScanForFoldRanges(
        [this](TQNCodeEditor& Sender, TQNFoldRangeList& FoldRanges, const QStringList& LinesToScan, int FromLine,
               int ToLine) { ScanForFoldRanges(Sender, FoldRanges, LinesToScan, FromLine, ToLine); });
    AEdit->SetWordWrap(false);
    AEdit->SetCodeFolding(true);
    bInstalled = true;
}

void TQNSynEditFolding::Uninstall()
{
    // mSynEdit is a QPointer, so if the editor was destroyed first it reads null and nothing is
    // restored.
    if (mSynEdit && bInstalled)
        mSynEdit->SetOnScanForFoldRanges(mOldScanForFoldRanges);
    mSynEdit = nullptr;
    mOldScanForFoldRanges = nullptr;
    bInstalled = false;
}

void TQNSynEditFolding::ScanForFoldRanges(TQNCodeEditor& Sender, TQNFoldRangeList& FoldRanges,
                                          const QStringList& LinesToScan, int FromLine, int ToLine)
{
    if (LinesToScan.isEmpty())
        return;
    if (bFullRescanEveryTime) {
        for (int line = 1; line <= LinesToScan.size(); ++line)
            FoldRanges.NoFoldInfo(line);
    } else {
        for (int line = FromLine + 1; line <= ToLine + 1; ++line)
            FoldRanges.NoFoldInfo(line);
    }
    // Parser ranges go in before region lines, and the previous handler runs last with the same
    // arguments.
    AddParserFoldRanges(FoldRanges, LinesToScan);
    AddRegionFoldRanges(FoldRanges, LinesToScan);
    if (mOldScanForFoldRanges)
        mOldScanForFoldRanges(Sender, FoldRanges, LinesToScan, FromLine, ToLine);
}

void TQNSynEditFolding::AddParserFoldRanges(TQNFoldRangeList& FoldRanges, const QStringList& Lines)
{
    TQNParser parser;
    // The file name is empty and the lines are joined with '\n', so the parser's 1-based line
    // numbers match positions in Lines.
    const std::unique_ptr<TQNParsedFile> parsed = parser.ParseText(QString(), Lines.join(QLatin1Char('\n')));
    if (!parsed)
        return;
    const auto lineCount = static_cast<std::int32_t>(Lines.size());
    for (const auto& range : parsed->CodeFoldRanges) {
        if (!range || range->StartLine < 1 || range->EndLine <= range->StartLine || lineCount < range->EndLine)
            continue;
        const int foldType = GetFoldTypeForRange(range.get());
        // Start and stop use the same fold type so that the editor pairs them.
        FoldRanges.StartFoldRange(range->StartLine, foldType);
        FoldRanges.StopFoldRange(range->EndLine, foldType);
    }
}

void TQNSynEditFolding::AddRegionFoldRanges(TQNFoldRangeList& FoldRanges, const QStringList& Lines)
{
    // Lines are judged one by one, with no matching of starts to stops here; index is 0-based,
    // hence index + 1.
    for (int index = 0; index < Lines.size(); ++index) {
        bool bRegionStart = false;
        if (!IsRegionLine(Lines[index], bRegionStart))
            continue;
        if (bRegionStart)
            FoldRanges.StartFoldRange(index + 1, FoldTypeRegion);
        else
            FoldRanges.StopFoldRange(index + 1, FoldTypeRegion);
    }
}

bool TQNSynEditFolding::IsRegionLine(const QString& Line, bool& bRegionStart)
{
    bRegionStart = false;
    if (!MayBeRegionLine(Line))
        return false;
    // The checks below compare against lower-case words, so the whole line is normalized first.
    const QString lower = TQNLexer::NormalizeIdentifier(Line);
    QStringView s = Trim(lower);
    // Example: "  // #EndRegion x" trims to "// #endregion x", then "#endregion x", then
    // "endregion x". That does not start with "region", so the result is true with bRegionStart
    // false.
    if (s.startsWith(u"//"))
        s = TrimLeft(s.mid(2));
    if (s.startsWith(u'#'))
        s = TrimLeft(s.mid(1));
    // No word boundary is required after the word: "RegionCount = 1;" counts too.
    if (s.startsWith(u"region")) {
        bRegionStart = true;
        return true;
    }
    return s.startsWith(u"endregion");
}

int TQNSynEditFolding::GetFoldTypeForRange(const TQNFoldRange* Range)
{
    if (!Range)
        return FoldTypeOther;
    // Class, block-comment and unknown kinds fall through to FoldTypeOther, the same as a null
    // range.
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
        break;
    }
    return FoldTypeOther;
}
