/*
 * Sets up the resolver over a borrowed index and manages its private parse of the editor text.
 * GetLiveParsedFile builds or reuses that parse, SetLiveTextLacksLocal records a hint about the
 * text, and ReleaseLiveParse drops both.
 */
#include "QNSymbolResolverPrivate.h"

#include "QNParser.h"

using namespace QNSymbolResolverDetail;

TQNSymbolResolver::TQNSymbolResolver(TQNProjectIndex* AIndex) : mIndex(AIndex) {}

TQNSymbolResolver::~TQNSymbolResolver() = default;

void TQNSymbolResolver::EnsureIndexedIfAllowed(bool (TQNProjectIndex::*Ensure)(const QString&), const QString& Name)
{
    // Ensure is a member function of the index called through the pointer; with no index or with
    // the flag off the call does nothing.
    if (bAllowBlockingIndexing && mIndex)
        (mIndex->*Ensure)(Name);
}

QString TQNSymbolResolver::IdentifierAt(const QStringList* Lines, int Line, int Column)
{
    const QString s = TScanner::GetLineText(Lines, Line);
    int start = 0;
    int end = 0;
    // The range is 1-based and inclusive: start 3 and end 5 give mid(2, 3), the three characters
    // at columns 3 to 5.
    return TScanner::GetIdentifierRangeAt(s, Column, start, end) ? s.mid(start - 1, end - start + 1) : QString();
}

// ---------------------------------------------------------------------------------------
// Live parse

bool TQNSymbolResolver::GetLiveParsedFile(const QString& AFileName, const QStringList* Lines,
                                          const TQNParsedFile*& ParsedFile)
{
    ParsedFile = nullptr;
    if (!Lines)
        return false;
    // Unchanged lines are told by comparing them, which copies nothing; the list of this call
    // is kept, so that the same list handed over again costs one pointer comparison. The text
    // is joined only to be parsed.
    if (mLiveParsedFile && mLiveSourceFileName.compare(AFileName, Qt::CaseInsensitive) == 0 &&
        mLiveSourceLines == *Lines) {
        mLiveSourceLines = *Lines;
        ParsedFile = mLiveParsedFile.get();
        return true;
    }
    // The old parse is dropped before parsing, so a failed parse leaves nothing cached and the
    // next call parses again; the counter counts failed attempts too.
    mLiveParsedFile.reset();
    mLiveSourceFileName.clear();
    mLiveSourceLines.clear();
    ++mLiveParseCount;
    std::unique_ptr<TQNParsedFile> parsed = TQNParser().ParseText(AFileName, Lines->join(QLatin1Char('\n')));
    if (!parsed)
        return false;
    mLiveParsedFile = std::move(parsed);
    mLiveSourceFileName = AFileName;
    mLiveSourceLines = *Lines;
    ParsedFile = mLiveParsedFile.get();
    return true;
}

void TQNSymbolResolver::ReleaseLiveParse()
{
    mLiveParsedFile.reset();
    mLiveSourceFileName.clear();
    mLiveSourceLines = QStringList();
    mLacksLocalFileName.clear();
    mLacksLocalLines = QStringList();
    mLacksLocalName.clear();
}

void TQNSymbolResolver::SetLiveTextLacksLocal(const QString& AFileName, const QStringList& Lines,
                                              const QString& LowerName)
{
    mLacksLocalFileName = AFileName;
    mLacksLocalLines = Lines;
    mLacksLocalName = LowerName;
}
