#include "QNFindReferencesCollector.h"

#include "QNAnsiText.h"
#include "QNCaseInsensitivePath.h"
#include "QNInOrderWork.h"
#include "QNLexer.h"
#include "QNProjectIndex.h"
#include "QNReferenceScanner.h"
#include "QNSymbolResolver.h"
#include "QNTextPool.h"
#include "QNTextSearch.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <map>
#include <string_view>

namespace {

const QLatin1StringView kScriptSuffix(".uc");

// Scripts prepared ahead of the one being scanned, at most.
constexpr std::size_t kScanAhead = 24;

// For each place, the first symbol of the file declared on its line whose name spans its
// column (the column just after the name counts), as FindSymbolAtDeclaration finds it; null
// where there is none.
std::vector<const TQNSymbol*> DeclarationsAt(const TQNParsedFile* File, const TQNReferenceCandidateList& Candidates)
{
    std::vector<const TQNSymbol*> declared(Candidates.size(), nullptr);
    if (!File || Candidates.empty())
        return declared;
    QHash<std::int32_t, std::vector<std::size_t>> byLine;
    for (std::size_t i = 0; i < Candidates.size(); ++i)
        byLine[Candidates[i].Token.Line].push_back(i);
    std::size_t open = Candidates.size();
    for (const auto& symbol : File->Symbols) {
        const auto found = byLine.constFind(symbol->Line);
        if (found == byLine.cend())
            continue;
        for (const std::size_t i : *found) {
            const std::int32_t column = Candidates[i].Column;
            if (!declared[i] && symbol->Column <= column && column <= symbol->Column + symbol->Name.size()) {
                declared[i] = symbol.get();
                if (--open == 0)
                    return declared;
            }
        }
    }
    return declared;
}

// The file declares a local variable or parameter of the lower-case name.
bool DeclaresLocalNamed(const TQNParsedFile* File, const QString& LowerName)
{
    return std::any_of(File->Symbols.cbegin(), File->Symbols.cend(), [&](const std::unique_ptr<TQNSymbol>& Symbol) {
        return (Symbol->Kind == uskLocalVariable || Symbol->Kind == uskParameter) &&
               Symbol->NormalizedName == LowerName;
    });
}

// The text has a CR that no LF follows.
bool HasLoneCarriageReturn(const QString& Text)
{
    const QChar* data = Text.constData();
    for (qsizetype i = Text.indexOf(QLatin1Char('\r')); i >= 0; i = Text.indexOf(QLatin1Char('\r'), i + 1))
        if (i + 1 >= Text.size() || data[i + 1] != QLatin1Char('\n'))
            return true;
    return false;
}

// The key of a name's places in a source: resource targets take other parts of literals.
QString CandidateKey(const QString& WantedName, bool bResourceTarget)
{
    return WantedName + (bResourceTarget ? QStringLiteral("\x01r") : QStringLiteral("\x01"));
}

bool IsAsciiText(const QString& Text)
{
    for (const QChar c : Text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool IsInternalName(const QString& AFileName)
{
    return AFileName.startsWith(QLatin1Char('<'));
}

// Names of files and folders in a search: sorted without regard to case, each once (one file
// reached under two spellings of its path is scanned once).
struct TCaseInsensitiveLess {
    bool operator()(const QString& A, const QString& B) const { return A.compare(B, Qt::CaseInsensitive) < 0; }
};
using TNameSet = std::map<QString, bool, TCaseInsensitiveLess>;

// The real path of an existing file: the name itself, else the same path matched without
// regard to case (a name taken from a Windows game may differ in case from the disk). Empty
// when there is none.
QString ExistingFilePath(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return {};
    const QFileInfo info(AFileName);
    if (info.isFile())
        return AFileName;
    if (!AFileName.contains(QLatin1Char('/')) && !AFileName.contains(QLatin1Char('\\')))
        return {};
    const QString real = ResolvePathCaseInsensitive(QStringLiteral("/"), info.absoluteFilePath());
    return !real.isEmpty() && QFileInfo(real).isFile() ? real : QString();
}

QString LineOf(const QStringList& Lines, int Line)
{
    return Line >= 1 && Line <= Lines.size() ? Lines.at(Line - 1) : QString();
}

TQNReferenceKind EventCallKindToReferenceKind(TQNEventManagerCallKind Kind)
{
    switch (Kind) {
    case emckSetCallback:
        return urkEventSetCallback;
    case emckClearCallback:
        return urkEventClearCallback;
    case emckSend:
        return urkEventSend;
    case emckStart:
        return urkEventStart;
    case emckEnd:
        return urkEventEnd;
    case emckClear:
        return urkEventClear;
    }
    return urkReference;
}

// A name candidate of one token (its characters given): its text and column, or none.
bool TokenCandidate(const TQNToken& Token, QStringView Chars, bool bResourceTarget, QStringView& Name, int& Column)
{
    Column = Token.Column;
    switch (Token.Kind) {
    case utkIdentifier:
        Name = Chars;
        return true;
    case utkString:
    case utkName: {
        if (!Token.bClosed || Chars.size() < 2)
            return false;
        Name = Chars.mid(1, Chars.size() - 2);
        Column += 1;
        if (bResourceTarget) {
            const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0) {
                Name = Name.mid(dot + 1);
                Column += int(dot + 1);
            }
        }
        return true;
    }
    case utkObjectConst: {
        const qsizetype apostrophe = Chars.indexOf(QLatin1Char('\''));
        if (!Token.bClosed || apostrophe < 0 || apostrophe == Chars.size() - 1)
            return false;
        Name = Chars.mid(apostrophe + 1, Chars.size() - apostrophe - 2);
        Column += int(apostrophe + 1);
        const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            Name = Name.mid(dot + 1);
            Column += int(dot + 1);
        }
        return true;
    }
    default:
        return false;
    }
}

// The lower case of the name, as TQNLexer::NormalizeIdentifier makes it, is Lower.
bool SameLowerCase(QStringView Name, const QString& Lower)
{
    if (Name.size() != Lower.size())
        return false;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = Name[i].unicode();
        const char16_t l = Lower[i].unicode();
        if (c == l || (c >= u'A' && c <= u'Z' && c + 32 == l))
            continue;
        if (c < 0x80 || TQNLexer::NormalizeIdentifier(QString(QChar(c))) != QString(QChar(l)))
            return false;
    }
    return true;
}

// The text holds the lower-case name somewhere, letters compared as NormalizeIdentifier
// lowers them (so every candidate SameLowerCase accepts is found).
bool TextContainsName(const QString& Text, const QString& Lower)
{
    if (Lower.isEmpty())
        return true;
    const char16_t first = Lower[0].unicode();
    const bool bAsciiFirst = first < 0x80;
    const char16_t firstUpper = first >= u'a' && first <= u'z' ? char16_t(first - 32) : first;
    const QChar* data = Text.constData();
    const qsizetype last = Text.size() - Lower.size();
    for (qsizetype i = 0; i <= last; ++i) {
        const char16_t c = data[i].unicode();
        // A character beyond ASCII may lower to an ASCII letter: it is always looked at.
        if (c < 0x80 && (!bAsciiFirst || (c != first && c != firstUpper)))
            continue;
        if (SameLowerCase(QStringView(data + i, Lower.size()), Lower))
            return true;
    }
    return false;
}

} // namespace

// ================================================================================================
// Free routines
// ================================================================================================

bool QNTryGetPackageNameFromSourceFile(const QString& AFileName, QString& PackageName)
{
    PackageName.clear();
    if (AFileName.isEmpty() || IsInternalName(AFileName))
        return false;
    const QFileInfo file(QDir::cleanPath(QFileInfo(AFileName).absoluteFilePath()));
    const QFileInfo classes(file.absolutePath());
    if (classes.fileName().compare(QLatin1StringView("Classes"), Qt::CaseInsensitive) != 0)
        return false;
    PackageName = QFileInfo(classes.absolutePath()).fileName();
    return !PackageName.isEmpty();
}

bool QNClassIsSameOrDescendantOf(TQNProjectIndex* AIndex, const QString& ClassName, const QString& AncestorClassName)
{
    if (!AIndex || ClassName.isEmpty() || AncestorClassName.isEmpty())
        return false;
    const QString ancestor = TQNLexer::NormalizeIdentifier(AncestorClassName);
    QSet<QString> visited;
    QString current = ClassName;
    while (!current.isEmpty()) {
        const QString key = TQNLexer::NormalizeIdentifier(current);
        if (key == ancestor)
            return true;
        if (visited.contains(key))
            return false;
        visited.insert(key);
        AIndex->EnsureClassIndexed(current);
        current = AIndex->GetParentClassName(current);
    }
    return false;
}

bool QNTryResolveResourceReferenceAt(TQNProjectIndex* AIndex, const QString& AFileName, const QStringList* Lines,
                                     int Line, int Column, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    if (!AIndex || !Lines || Line < 1 || Line > Lines->size())
        return false;
    const QString& S = Lines->at(Line - 1);
    int start = 0;
    int end = 0;
    if (!QNGetIdentifierRangeAt(S, Column, start, end))
        return false;
    const QString identifier = S.mid(start - 1, end - start + 1);

    TQNSymbolKind requiredKind = uskUnknown;
    QString desiredPackage;
    QString desiredGroup;
    bool bExplicitPackage = false;
    bool bExplicitGroup = false;
    QString filePackage;
    QNTryGetPackageNameFromSourceFile(AFileName, filePackage);
    if (QNTryParseObjectResourceAt(S, start, end, requiredKind, desiredPackage, desiredGroup)) {
        bExplicitPackage = !desiredPackage.isEmpty();
        bExplicitGroup = !desiredGroup.isEmpty();
        if (!bExplicitPackage)
            desiredPackage = filePackage;
    } else {
        if (!QNTryGetResourceKindHint(S, start, requiredKind) && QNLineIsExecDirective(S))
            return false;
        desiredPackage = filePackage;
    }

    TQNSymbolRefList candidates;
    AIndex->CollectResourceSymbolsByName(identifier, &candidates);
    QSet<QString> fallbackKeys;
    QSet<QString> preferredKeys;
    const TQNSymbol* fallback = nullptr;
    const TQNSymbol* preferred = nullptr;
    for (const TQNSymbol* candidate : candidates) {
        if (requiredKind != uskUnknown && candidate->Kind != requiredKind)
            continue;
        if (bExplicitGroup && candidate->ResourceGroupName().compare(desiredGroup, Qt::CaseInsensitive) != 0)
            continue;
        QString package;
        QNTryGetPackageNameFromSourceFile(candidate->SourceFileName(), package);
        const QString key = QNResourceLogicalKey(package, candidate);
        if (key.isEmpty())
            continue;
        if (!fallbackKeys.contains(key)) {
            fallbackKeys.insert(key);
            if (!fallback)
                fallback = candidate;
        }
        if (!desiredPackage.isEmpty() && desiredPackage.compare(package, Qt::CaseInsensitive) == 0) {
            preferredKeys.insert(key);
            if (!preferred)
                preferred = candidate;
        }
    }
    if (preferredKeys.size() == 1)
        Symbol = preferred;
    else if (preferredKeys.isEmpty() && !bExplicitPackage && fallbackKeys.size() == 1)
        Symbol = fallback;
    return Symbol != nullptr;
}

bool QNReferenceLocationExists(const TQNReferenceItemList& Items, const QString& AFileName, int Line, int Column)
{
    for (const TQNReferenceItem& item : Items)
        if (item.Line == Line && item.Column == Column && item.FileName.compare(AFileName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ================================================================================================
// The collector
// ================================================================================================

TQNFindReferencesCollector::TQNFindReferencesCollector(TQNProjectIndex* AIndex, TQNOpenDocumentTextList AOpenDocuments,
                                                       QStringList AExtraDirectories, TQNFindReferencesLog ALog,
                                                       TQNFindReferencesCache* ACache)
    : mIndex(AIndex), mOpenDocuments(std::move(AOpenDocuments)), mExtraDirectories(std::move(AExtraDirectories)),
      mLog(std::move(ALog)), mCache(ACache)
{
    if (!mCache) {
        mOwnCache = std::make_unique<TQNFindReferencesCache>();
        mCache = mOwnCache.get();
    }
    for (std::size_t i = 0; i < mOpenDocuments.size(); ++i) {
        const QString key = NormalizeSymbolFileName(mOpenDocuments[i].IndexFileName);
        if (!key.isEmpty() && !mOpenDocumentByKey.contains(key))
            mOpenDocumentByKey.insert(key, i);
    }
}

TQNFindReferencesCollector::~TQNFindReferencesCollector() = default;

void TQNFindReferencesCollector::Log(const QString& Line) const
{
    if (mLog)
        mLog(Line);
}

const TQNOpenDocumentText* TQNFindReferencesCollector::FindOpenDocumentByKey(const QString& FileKey) const
{
    if (FileKey.isEmpty())
        return nullptr;
    const auto found = mOpenDocumentByKey.constFind(FileKey);
    return found == mOpenDocumentByKey.cend() ? nullptr : &mOpenDocuments[*found];
}

TQNReferenceSource& TQNFindReferencesCollector::SourceText(const QString& AFileName)
{
    const QString key = NormalizeSymbolFileName(AFileName);
    if (TQNReferenceSource* source = mSearchSources.value(key))
        return *source;
    TQNReferenceSource& source = mCache->Source(key);
    mSearchSources.insert(key, &source);
    PrepareSource(source, AFileName, FindOpenDocumentByKey(key), *mCache);
    return source;
}

void TQNFindReferencesCollector::PrepareSource(TQNReferenceSource& Source, const QString& AFileName,
                                               const TQNOpenDocumentText* Document, TQNFindReferencesCache& Cache)
{
    if (Document) {
        if (!Source.bDocument || Source.DocumentText != Document->Text) {
            Source = TQNReferenceSource();
            Source.bDocument = true;
            Source.DocumentText = Document->Text;
            Source.bHasText = true;
        }
        Source.ReadName = AFileName;
        return;
    }
    if (IsInternalName(AFileName)) {
        Source = TQNReferenceSource();
        return;
    }
    if (Source.bReusable && !Source.bDocument && Source.ReadName == AFileName) {
        const TQNFileStamp stamp = QNFileStampOf(AFileName);
        if (stamp.Exists() && stamp == Source.Stamp)
            return;
    }
    Source = TQNReferenceSource();
    Source.ReadName = AFileName;
    Cache.NoteFileRead();
    const std::int64_t readStart = QNFileClockNowNs();
    // Read first, ask questions after: most names are real files, and a read failure then
    // tells a missing file (skipped) from an unreadable one (reported). The stamp is the
    // file's as it was opened: a change while it is read moves its time past the start of the
    // reading, which a settled stamp lies well before, so the next search reads it again.
    if (TryReadFileBytes(AFileName, Source.Bytes, &Source.Error, &Source.Stamp)) {
        Source.bHasText = true;
        Source.Error.clear();
        Source.bReusable = QNStampIsSettled(Source.Stamp, readStart);
        return;
    }
    if (QFileInfo::exists(AFileName)) {
        if (Source.Error.isEmpty())
            Source.Error = QStringLiteral("the file could not be read.");
        return;
    }
    Source.Error.clear();
    const QString path = ExistingFilePath(AFileName);
    if (!path.isEmpty()) {
        Source.bHasText = TryReadFileBytes(path, Source.Bytes, &Source.Error);
        if (!Source.bHasText && Source.Error.isEmpty())
            Source.Error = QStringLiteral("the file could not be read.");
    }
}

QString TQNFindReferencesCollector::TextOf(const TQNReferenceSource& Source)
{
    return Source.bDocument ? Source.DocumentText : DecodeAnsi(Source.Bytes);
}

void TQNFindReferencesCollector::MakeLines(TQNReferenceSource& Source, const QString* Text)
{
    if (Source.bLinesMade || !Source.bHasText)
        return;
    const QString text = Text ? *Text : TextOf(Source);
    Source.Lines = QNSplitReferenceLines(text);
    Source.Hash = QNReferenceSourceHashOfLines(Source.Lines);
    Source.TextLength = text.size();
    Source.TextHash = QNSourceTextHash(text);
    Source.bLoneCarriageReturn = HasLoneCarriageReturn(text);
    Source.bLinesMade = true;
}

bool TQNFindReferencesCollector::SourceHoldsName(const TQNReferenceSource& Source, const QString& WantedName)
{
    if (Source.bDocument || !IsAsciiText(WantedName))
        return TextContainsName(TextOf(Source), WantedName);
    // Windows-1252 keeps ASCII as it is and decodes no other byte to a character whose lower
    // case is ASCII: an ASCII name is in the text exactly where its bytes are, case ignored.
    const QByteArray pattern = WantedName.toLatin1();
    const std::string_view bytes(Source.Bytes.constData(), std::size_t(Source.Bytes.size()));
    return TQNTextSearcher(std::string_view(pattern.constData(), std::size_t(pattern.size())), 0)
               .Find(bytes, 0, qsizetype(bytes.size())) >= 0;
}

std::shared_ptr<const TQNReferenceCandidateList> TQNFindReferencesCollector::CandidatesOf(TQNReferenceSource& Source,
                                                                                          const QString& WantedName,
                                                                                          bool bResourceTarget,
                                                                                          const QString* Text)
{
    const QString key = CandidateKey(WantedName, bResourceTarget);
    if (const auto found = Source.Candidates.constFind(key); found != Source.Candidates.cend())
        return *found;
    auto candidates = std::make_shared<TQNReferenceCandidateList>();
    TQNLexer lexer(Text ? *Text : TextOf(Source));
    for (TQNToken token = lexer.NextTokenWithoutText(); token.Kind != utkEndOfFile;
         token = lexer.NextTokenWithoutText()) {
        QStringView name;
        int column = 0;
        if (TokenCandidate(token, lexer.TokenChars(token), bResourceTarget, name, column) &&
            SameLowerCase(name, WantedName))
            candidates->push_back({token, column, std::int32_t(name.size())});
    }
    Source.Candidates.insert(key, candidates);
    return candidates;
}

bool TQNFindReferencesCollector::ClassIsSameOrDescendantOf(const QString& ClassName, const QString& AncestorClassName)
{
    return QNClassIsSameOrDescendantOf(mIndex, ClassName, AncestorClassName);
}

bool TQNFindReferencesCollector::FindReferencesSymbolMatches(const TQNSymbolIdentity& Target, const TQNSymbol* Symbol)
{
    if (!Symbol)
        return false;
    if (Target.Matches(Symbol))
        return true;
    // Operators never take part: an override is a function of the same name in the class chain,
    // or in a state whose chain of parent states, and then its class chain, leads to the other.
    if (Target.Kind != uskFunction || Symbol->Kind != uskFunction || Symbol->NormalizedName != Target.NormalizedName ||
        Target.bStatic || Symbol->bStatic)
        return false;
    return ScopeIsSameOrDescendantOf(Target.OwnerClassName, Target.OwnerStateName, Symbol->OwnerClassName(),
                                     Symbol->OwnerStateName()) ||
           ScopeIsSameOrDescendantOf(Symbol->OwnerClassName(), Symbol->OwnerStateName(), Target.OwnerClassName,
                                     Target.OwnerStateName);
}

bool TQNFindReferencesCollector::ScopeIsSameOrDescendantOf(const QString& ClassName, const QString& StateName,
                                                           const QString& AncestorClassName,
                                                           const QString& AncestorStateName)
{
    // Code in a state falls back on its class's chain; code outside states never reaches a state.
    if (AncestorStateName.isEmpty())
        return ClassIsSameOrDescendantOf(ClassName, AncestorClassName);
    return mIndex && mIndex->IsStateSameOrChildOf(ClassName, StateName, AncestorClassName, AncestorStateName);
}

void TQNFindReferencesCollector::CollectCallableDeclarationIdentities(const TQNSymbolIdentity& Target,
                                                                      TQNSymbolIdentityList& Identities)
{
    Identities.clear();
    Identities.push_back(Target);
    if (!mIndex || Target.Kind != uskFunction || Target.bStatic)
        return;
    // The functions the target overrides are those a name looked up from its own place meets
    // after it: along a state function's chain of states, then the class chain outside states.
    TQNSymbolRefList functions;
    mIndex->CollectFunctionsInScope(Target.OwnerClassName, Target.OwnerStateName, Target.NormalizedName, &functions);
    for (const TQNSymbol* symbol : functions) {
        if (symbol->Kind != uskFunction || symbol->bStatic)
            continue;
        const TQNSymbolIdentity identity = TQNSymbolIdentity::FromSymbol(symbol);
        const bool bKnown = std::any_of(Identities.cbegin(), Identities.cend(), [&](const TQNSymbolIdentity& Other) {
            return Other.SourceFileName == identity.SourceFileName && Other.Line == identity.Line &&
                   Other.Column == identity.Column;
        });
        if (!bKnown)
            Identities.push_back(identity);
    }
}

void TQNFindReferencesCollector::AddDeclarationReference(const TQNSymbolIdentity& Identity, TQNReferenceItemList& Items)
{
    if (!mIndex || !Identity.IsValid())
        return;
    // The name as the parser was given it, never the key: on a case-sensitive disk only the
    // real name can be read and opened.
    QString fileName = Identity.FileName.isEmpty() ? Identity.SourceFileName : Identity.FileName;
    const TQNSymbol* symbol = nullptr;
    if (mIndex->FindSymbolAtDeclaration(fileName, Identity.Line, Identity.Column, symbol)) {
        if (FindReferencesSymbolMatches(Identity, symbol))
            fileName = symbol->SourceFileName();
        else
            symbol = nullptr;
    }
    if (QNReferenceLocationExists(Items, fileName, Identity.Line, Identity.Column))
        return;
    TQNReferenceItem item;
    item.Kind = urkDeclaration;
    item.FileName = fileName;
    item.Line = Identity.Line;
    item.Column = Identity.Column;
    TQNReferenceSource& source = SourceText(fileName);
    if (source.bHasText) {
        MakeLines(source);
        item.LineText = LineOf(source.Lines, Identity.Line);
        item.SourceHash = source.Hash;
    } else if (symbol) {
        item.LineText = symbol->DeclarationText;
    }
    Items.push_back(item);
}

void TQNFindReferencesCollector::AddEventManagerReferenceLocation(TQNReferenceKind Kind, const QString& AFileName,
                                                                  int Line, int Column, const QString& FallbackLineText,
                                                                  TQNReferenceItemList& Items)
{
    if (AFileName.isEmpty() || QNReferenceLocationExists(Items, AFileName, Line, Column))
        return;
    TQNReferenceItem item;
    item.Kind = Kind;
    item.FileName = AFileName;
    item.Line = Line;
    item.Column = Column;
    item.LineText = FallbackLineText;
    TQNReferenceSource& source = SourceText(AFileName);
    if (source.bHasText) {
        MakeLines(source);
        if (Line >= 1 && Line <= source.Lines.size())
            item.LineText = source.Lines.at(Line - 1);
        item.SourceHash = source.Hash;
    }
    Items.push_back(item);
}

QStringList TQNFindReferencesCollector::CollectCandidateFiles(const TQNSymbolIdentityList& Family)
{
    TNameSet directories;
    QStringList known;
    mIndex->CollectKnownClassDirectories(&known);
    for (const QString& directory : std::as_const(known))
        directories.emplace(directory, true);
    for (const QString& directory : std::as_const(mExtraDirectories))
        if (!directory.isEmpty() && QFileInfo(directory).isDir())
            directories.emplace(directory, true);
    QStringList folders;
    for (const auto& directory : directories)
        if (QFileInfo(directory.first).isDir())
            folders.append(directory.first);

    // The folders' scripts sorted as a name set sorts them (the first of names equal but for
    // case kept), then the declarations' files and the open scripts where the set lacks them.
    QStringList files = mCache->SortedScripts(folders);
    const auto addName = [&files](const QString& Name) {
        const auto at = std::lower_bound(files.cbegin(), files.cend(), Name, [](const QString& A, const QString& B) {
            return A.compare(B, Qt::CaseInsensitive) < 0;
        });
        if (at == files.cend() || at->compare(Name, Qt::CaseInsensitive) != 0)
            files.insert(at - files.cbegin(), Name);
    };
    for (const TQNSymbolIdentity& identity : Family)
        addName(identity.FileName.isEmpty() ? identity.SourceFileName : identity.FileName);
    for (const TQNOpenDocumentText& document : mOpenDocuments) {
        const QString& name = document.IndexFileName;
        if (IsInternalName(name) || name.endsWith(kScriptSuffix, Qt::CaseInsensitive))
            addName(name);
    }
    return files;
}

void TQNFindReferencesCollector::CollectIdentifierReferences(const TQNSymbolIdentity& Target, const QString& Identifier,
                                                             TQNReferenceItemList& Items)
{
    Items.clear();
    mSearchSources.clear();
    mScannedFileCount = 0;
    if (Identifier.isEmpty() || !Target.IsValid() || !mIndex)
        return;
    const QString wantedName = TQNLexer::NormalizeIdentifier(Identifier);
    QString targetPackage;
    if (QNSymbolKindIsResource(Target.Kind))
        QNTryGetPackageNameFromSourceFile(Target.FileName.isEmpty() ? Target.SourceFileName : Target.FileName,
                                          targetPackage);

    TQNSymbolIdentityList family;
    CollectCallableDeclarationIdentities(Target, family);
    const QStringList files = CollectCandidateFiles(family);

    for (const TQNSymbolIdentity& identity : family)
        AddDeclarationReference(identity, Items);
    TQNSymbolResolver resolver(mIndex);
    resolver.SetAllowBlockingIndexing(true);
    ScanFiles(Target, wantedName, targetPackage, files, resolver, Items);
    CollectEventManagerCallbackRegistrationReferences(Target, Items);
    mSearchSources.clear();
}

struct TQNFindReferencesCollector::TScanJob {
    QString FileName;
    TQNKeyedPath File; // the name keyed once for the index and the search's tables
    TQNReferenceSource* Source = nullptr;
    const TQNOpenDocumentText* Document = nullptr;
    bool bRead = false;   // read by this search already
    bool bShared = false; // another job of the search has the same entry: prepared on the UI thread
    // Made by the preparation
    bool bHoldsName = false;
    std::shared_ptr<const TQNReferenceCandidateList> Candidates;
};

void TQNFindReferencesCollector::PrepareScanJob(TScanJob& Job, const QString& WantedName, bool bResourceTarget) const
{
    TQNReferenceSource& source = *Job.Source;
    if (!Job.bRead)
        PrepareSource(source, Job.FileName, Job.Document, *mCache);
    // Every place found is a token whose lower-case text, or a part of it, is the wanted name:
    // a text without it anywhere cannot yield one.
    Job.bHoldsName = source.bHasText && (!bPrefilterTexts || SourceHoldsName(source, WantedName));
    if (!Job.bHoldsName)
        return;
    // The text is decoded once for both, and only when one of them is still to be made.
    QString text;
    if (!source.bLinesMade || !source.Candidates.contains(CandidateKey(WantedName, bResourceTarget)))
        text = TextOf(source);
    MakeLines(source, &text);
    Job.Candidates = CandidatesOf(source, WantedName, bResourceTarget, &text);
}

void TQNFindReferencesCollector::ScanFiles(const TQNSymbolIdentity& Target, const QString& WantedName,
                                           const QString& TargetPackageName, const QStringList& Files,
                                           TQNSymbolResolver& Resolver, TQNReferenceItemList& Items)
{
    // The entries are found or made here, before any worker starts: a worker then touches its
    // job's entry alone.
    std::vector<TScanJob> jobs(std::size_t(Files.size()));
    QSet<TQNReferenceSource*> claimed;
    for (qsizetype i = 0; i < Files.size(); ++i) {
        TScanJob& job = jobs[std::size_t(i)];
        job.FileName = Files[i];
        job.File = QNKeyFileName(job.FileName); // its key is NormalizeSymbolFileName
        const QString& key = job.File.Key;
        job.Source = mSearchSources.value(key);
        job.bRead = job.Source != nullptr;
        if (!job.Source) {
            job.Source = &mCache->Source(key);
            mSearchSources.insert(key, job.Source);
            job.Document = FindOpenDocumentByKey(key);
        }
        job.bShared = claimed.contains(job.Source);
        claimed.insert(job.Source);
    }
    const bool bResourceTarget = QNSymbolKindIsResource(Target.Kind);
    QNRunInOrder(
        jobs.size(),
        [&](std::size_t I) {
            if (!jobs[I].bShared)
                PrepareScanJob(jobs[I], WantedName, bResourceTarget);
        },
        [&](std::size_t I) {
            TScanJob& job = jobs[I];
            if (job.bShared)
                PrepareScanJob(job, WantedName, bResourceTarget);
            ScanFile(Target, WantedName, TargetPackageName, job, Resolver, Items);
            // The lines are made again when a search needs them (see the cache).
            job.Source->Lines = QStringList();
            job.Source->bLinesMade = false;
            job = TScanJob();
            return true;
        },
        -1, kScanAhead);
}

void TQNFindReferencesCollector::ScanFile(const TQNSymbolIdentity& Target, const QString& WantedName,
                                          const QString& TargetPackageName, TScanJob& Job, TQNSymbolResolver& Resolver,
                                          TQNReferenceItemList& Items)
{
    const QString& fileName = Job.FileName;
    const TQNReferenceSource& source = *Job.Source;
    if (!source.bHasText) {
        if (!source.Error.isEmpty())
            Log(QStringLiteral("Warning: Find References could not read ") + fileName + QStringLiteral(": ") +
                source.Error);
        return;
    }
    if (!Job.bHoldsName)
        return;
    ++mScannedFileCount;
    const QStringList& lines = source.Lines;
    // The index must hold the parse of the text scanned; a parse of this very text is kept.
    if (!mIndex->HoldsParseOfText(fileName, Job.File.Key, source.TextLength, source.TextHash))
        mIndex->AddOrUpdateFile(fileName, Job.File, TextOf(source));
    const TQNParsedFile* parsed = mIndex->GetParsedFileByKey(Job.File.Key);
    // The resolver looks for a local of the name in its own parse of the lines where the
    // index's has none in scope. Both are parses of one text, which the split into lines
    // changed only where it ended lines at a CR alone: the index's parse tells that the
    // lines declare no local of the name, and the resolver need not parse them.
    if (parsed && !source.bLoneCarriageReturn && !DeclaresLocalNamed(parsed, WantedName))
        Resolver.SetLiveTextLacksLocal(fileName, lines, WantedName);

    // The declarations at the places, found in one walk over the file's symbols. Lookups never
    // replace a parsed file, so the file's parse stays the one walked while its places resolve.
    const std::vector<const TQNSymbol*> declaredAt = DeclarationsAt(parsed, *Job.Candidates);
    const bool bResourceTarget = QNSymbolKindIsResource(Target.Kind);
    for (std::size_t c = 0; c < Job.Candidates->size(); ++c) {
        const TQNReferenceCandidate& candidate = (*Job.Candidates)[c];
        const TQNToken& token = candidate.Token;
        const int line = token.Line;
        const int column = candidate.Column;
        TQNReferenceItem item;
        item.FileName = fileName;
        item.Line = line;
        item.Column = column;
        item.LineText = LineOf(lines, line);
        item.SourceHash = source.Hash;

        if (declaredAt[c] && FindReferencesSymbolMatches(Target, declaredAt[c])) {
            if (!QNReferenceLocationExists(Items, fileName, line, column)) {
                item.Kind = urkDeclaration;
                Items.push_back(item);
            }
            continue;
        }
        if (bResourceTarget) {
            if (ResourceReferenceMatches(Target, TargetPackageName, fileName, &lines, token, column, &Resolver)) {
                item.Kind = urkReference;
                Items.push_back(item);
            }
            continue;
        }
        TQNResolveResult result;
        if (Resolver.FindDeclarationAt(fileName, &lines, line, column, result) && result.bFound &&
            FindReferencesSymbolMatches(Target, result.Symbol)) {
            item.Kind = QNClassifyReferenceKind(Target.Kind, item.LineText, column, candidate.Length);
            Items.push_back(item);
        }
    }
}

bool TQNFindReferencesCollector::ResourceReferenceMatches(const TQNSymbolIdentity& Target,
                                                          const QString& TargetPackageName, const QString& AFileName,
                                                          const QStringList* Lines, const TQNToken& Token, int Column,
                                                          TQNSymbolResolver* Resolver)
{
    if (!mIndex || !QNSymbolKindIsResource(Target.Kind) || !Lines || Token.Line < 1 || Token.Line > Lines->size())
        return false;
    const TQNSymbol* declared = nullptr;
    if (mIndex->FindSymbolAtDeclaration(AFileName, Token.Line, Column, declared) &&
        QNSymbolKindIsResource(declared->Kind))
        return false;
    const TQNSymbol* resource = nullptr;
    if (!QNTryResolveResourceReferenceAt(mIndex, AFileName, Lines, Token.Line, Column, resource) ||
        resource->Kind != Target.Kind || resource->NormalizedName != Target.NormalizedName ||
        TQNLexer::NormalizeIdentifier(resource->ResourceGroupName()) != Target.ResourceGroupName)
        return false;
    if (!TargetPackageName.isEmpty()) {
        QString package;
        QNTryGetPackageNameFromSourceFile(resource->SourceFileName(), package);
        if (package.compare(TargetPackageName, Qt::CaseInsensitive) != 0)
            return false;
    }
    if (Token.Kind == utkIdentifier && Resolver) {
        // A variable or function of the same name is no resource use.
        TQNResolveResult result;
        if (Resolver->FindDeclarationAt(AFileName, Lines, Token.Line, Column, result) && result.bFound && result.Symbol)
            return QNSymbolKindIsResource(result.Symbol->Kind);
    }
    return true;
}

void TQNFindReferencesCollector::CollectEventManagerFlowReferences(const QString& EventName,
                                                                   TQNReferenceItemList& Items)
{
    Items.clear();
    mSearchSources.clear();
    if (!mIndex || !mIndex->SupportsDeusExEventManager())
        return;
    TQNEventManagerCallSiteList calls;
    mIndex->CollectEventManagerCallsByEvent(EventName, &calls);
    // Resolving a callback may load classes, which adds files but never replaces one: the call
    // sites stay valid.
    for (const TQNEventManagerCallSite* call : calls) {
        const TQNToken& position = call->bEventNameLiteral ? call->EventToken : call->CallToken;
        AddEventManagerReferenceLocation(EventCallKindToReferenceKind(call->Kind), call->SourceFileName(),
                                         position.Line, position.Column, call->SourceLineText, Items);
        if (call->Kind != emckSetCallback)
            continue;
        for (const bool bScore : {false, true}) {
            const TQNSymbol* callback = nullptr;
            if (mIndex->ResolveEventManagerCallback(call, bScore, callback))
                AddEventManagerReferenceLocation(bScore ? urkEventScoreCallback : urkEventCallback,
                                                 callback->SourceFileName(), callback->Line, callback->Column,
                                                 callback->DeclarationText, Items);
        }
    }
    mSearchSources.clear();
}

void TQNFindReferencesCollector::CollectEventManagerCallbackRegistrationReferences(const TQNSymbolIdentity& Target,
                                                                                   TQNReferenceItemList& Items)
{
    if (!mIndex || Target.Kind != uskFunction || !mIndex->SupportsDeusExEventManager())
        return;
    for (const bool bScore : {false, true}) {
        TQNEventManagerCallSiteList calls;
        mIndex->CollectEventManagerRegistrationsForCallback(Target.NormalizedName, bScore, &calls);
        for (const TQNEventManagerCallSite* call : calls) {
            const TQNSymbol* callback = nullptr;
            if (!mIndex->ResolveEventManagerCallback(call, bScore, callback) ||
                !FindReferencesSymbolMatches(Target, callback))
                continue;
            const TQNToken& position = bScore ? call->ScoreCallbackToken : call->CallbackToken;
            AddEventManagerReferenceLocation(bScore ? urkEventScoreCallback : urkEventCallback, call->SourceFileName(),
                                             position.Line, position.Column, call->SourceLineText, Items);
        }
    }
}
