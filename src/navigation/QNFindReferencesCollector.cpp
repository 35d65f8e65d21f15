#include "QNFindReferencesCollector.h"

#include "QNAnsiText.h"
#include "QNCaseInsensitivePath.h"
#include "QNLexer.h"
#include "QNProjectIndex.h"
#include "QNReferenceScanner.h"
#include "QNSymbolResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

const QLatin1StringView kScriptSuffix(".uc");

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

QStringList NamesOf(const TNameSet& Names)
{
    QStringList names;
    names.reserve(qsizetype(Names.size()));
    for (const auto& entry : Names)
        names.append(entry.first);
    return names;
}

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
        if (bExplicitGroup && candidate->ResourceGroupName.compare(desiredGroup, Qt::CaseInsensitive) != 0)
            continue;
        QString package;
        QNTryGetPackageNameFromSourceFile(candidate->SourceFileName, package);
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
                                                       QStringList AExtraDirectories, TQNFindReferencesLog ALog)
    : mIndex(AIndex), mOpenDocuments(std::move(AOpenDocuments)), mExtraDirectories(std::move(AExtraDirectories)),
      mLog(std::move(ALog))
{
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

const TQNOpenDocumentText* TQNFindReferencesCollector::FindOpenDocument(const QString& AFileName) const
{
    const QString key = NormalizeSymbolFileName(AFileName);
    if (key.isEmpty())
        return nullptr;
    const auto found = mOpenDocumentByKey.constFind(key);
    return found == mOpenDocumentByKey.cend() ? nullptr : &mOpenDocuments[*found];
}

TQNFindReferencesCollector::TSourceText& TQNFindReferencesCollector::SourceText(const QString& AFileName)
{
    const QString key = NormalizeSymbolFileName(AFileName);
    const auto [slot, bNew] = mSourceTexts.try_emplace(key);
    TSourceText& source = slot->second;
    if (!bNew)
        return source;
    if (const TQNOpenDocumentText* document = FindOpenDocument(AFileName)) {
        source.Text = document->Text;
        source.bHasText = true;
        return source;
    }
    if (IsInternalName(AFileName))
        return source;
    // Read first, ask questions after: most names are real files, and a read failure then
    // tells a missing file (skipped) from an unreadable one (reported).
    if (TryReadAnsiTextFile(AFileName, source.Text, &source.Error)) {
        source.bHasText = true;
        source.Error.clear();
        return source;
    }
    if (QFileInfo::exists(AFileName)) {
        if (source.Error.isEmpty())
            source.Error = QStringLiteral("the file could not be read.");
        return source;
    }
    source.Error.clear();
    const QString path = ExistingFilePath(AFileName);
    if (!path.isEmpty()) {
        source.bHasText = TryReadAnsiTextFile(path, source.Text, &source.Error);
        if (!source.bHasText && source.Error.isEmpty())
            source.Error = QStringLiteral("the file could not be read.");
    }
    return source;
}

void TQNFindReferencesCollector::MakeLines(TSourceText& Source)
{
    if (Source.bLinesMade)
        return;
    Source.Lines = QNSplitReferenceLines(Source.Text);
    Source.Hash = QNReferenceSourceHashOfLines(Source.Lines);
    Source.bLinesMade = true;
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
    return ScopeIsSameOrDescendantOf(Target.OwnerClassName, Target.OwnerStateName, Symbol->OwnerClassName,
                                     Symbol->OwnerStateName) ||
           ScopeIsSameOrDescendantOf(Symbol->OwnerClassName, Symbol->OwnerStateName, Target.OwnerClassName,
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
            fileName = symbol->SourceFileName;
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
    TSourceText& source = SourceText(fileName);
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
    TSourceText& source = SourceText(AFileName);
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

    TNameSet files;
    for (const auto& directory : directories) {
        if (!QFileInfo(directory.first).isDir())
            continue;
        // A folder that cannot be listed lists as empty and is passed over.
        for (const QString& file : ListFilesWithSuffix(directory.first, kScriptSuffix))
            files.emplace(file, true);
    }
    for (const TQNSymbolIdentity& identity : Family)
        files.emplace(identity.FileName.isEmpty() ? identity.SourceFileName : identity.FileName, true);
    for (const TQNOpenDocumentText& document : mOpenDocuments) {
        const QString& name = document.IndexFileName;
        if (IsInternalName(name) || name.endsWith(kScriptSuffix, Qt::CaseInsensitive))
            files.emplace(name, true);
    }
    return NamesOf(files);
}

void TQNFindReferencesCollector::CollectIdentifierReferences(const TQNSymbolIdentity& Target, const QString& Identifier,
                                                             TQNReferenceItemList& Items)
{
    Items.clear();
    mSourceTexts.clear();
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
    for (const QString& file : files)
        ScanFile(Target, wantedName, targetPackage, file, resolver, Items);
    CollectEventManagerCallbackRegistrationReferences(Target, Items);
    mSourceTexts.clear();
}

void TQNFindReferencesCollector::ScanFile(const TQNSymbolIdentity& Target, const QString& WantedName,
                                          const QString& TargetPackageName, const QString& AFileName,
                                          TQNSymbolResolver& Resolver, TQNReferenceItemList& Items)
{
    TSourceText& source = SourceText(AFileName);
    if (!source.bHasText) {
        if (!source.Error.isEmpty())
            Log(QStringLiteral("Warning: Find References could not read ") + AFileName + QStringLiteral(": ") +
                source.Error);
        return;
    }
    // Every place found is a token whose lower-case text, or a part of it, is the wanted
    // name: a text without it anywhere cannot yield one. Its text is not kept either.
    if (bPrefilterTexts && !TextContainsName(source.Text, WantedName)) {
        mSourceTexts.erase(NormalizeSymbolFileName(AFileName));
        return;
    }
    ++mScannedFileCount;
    MakeLines(source);
    const QStringList& lines = source.Lines;
    // The index must hold the parse of the text scanned; a parse of this very text is kept.
    if (!mIndex->HoldsParseOfText(AFileName, source.Text))
        mIndex->AddOrUpdateFile(AFileName, source.Text);

    const bool bResourceTarget = QNSymbolKindIsResource(Target.Kind);
    TQNLexer lexer(source.Text);
    for (TQNToken token = lexer.NextTokenWithoutText(); token.Kind != utkEndOfFile;
         token = lexer.NextTokenWithoutText()) {
        QStringView name;
        int column = 0;
        if (!TokenCandidate(token, lexer.TokenChars(token), bResourceTarget, name, column) ||
            !SameLowerCase(name, WantedName))
            continue;
        const int line = token.Line;
        TQNReferenceItem item;
        item.FileName = AFileName;
        item.Line = line;
        item.Column = column;
        item.LineText = LineOf(lines, line);
        item.SourceHash = source.Hash;

        const TQNSymbol* declared = nullptr;
        if (mIndex->FindSymbolAtDeclaration(AFileName, line, column, declared) &&
            FindReferencesSymbolMatches(Target, declared)) {
            if (!QNReferenceLocationExists(Items, AFileName, line, column)) {
                item.Kind = urkDeclaration;
                Items.push_back(item);
            }
            continue;
        }
        if (bResourceTarget) {
            if (ResourceReferenceMatches(Target, TargetPackageName, AFileName, &lines, token, column, &Resolver)) {
                item.Kind = urkReference;
                Items.push_back(item);
            }
            continue;
        }
        TQNResolveResult result;
        if (Resolver.FindDeclarationAt(AFileName, &lines, line, column, result) && result.bFound &&
            FindReferencesSymbolMatches(Target, result.Symbol)) {
            item.Kind = QNClassifyReferenceKind(Target.Kind, item.LineText, column, int(name.size()));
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
        TQNLexer::NormalizeIdentifier(resource->ResourceGroupName) != Target.ResourceGroupName)
        return false;
    if (!TargetPackageName.isEmpty()) {
        QString package;
        QNTryGetPackageNameFromSourceFile(resource->SourceFileName, package);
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
    mSourceTexts.clear();
    if (!mIndex || !mIndex->SupportsDeusExEventManager())
        return;
    TQNEventManagerCallSiteList calls;
    mIndex->CollectEventManagerCallsByEvent(EventName, &calls);
    // Resolving a callback may load classes, which adds files but never replaces one: the call
    // sites stay valid.
    for (const TQNEventManagerCallSite* call : calls) {
        const TQNToken& position = call->bEventNameLiteral ? call->EventToken : call->CallToken;
        AddEventManagerReferenceLocation(EventCallKindToReferenceKind(call->Kind), call->SourceFileName, position.Line,
                                         position.Column, call->SourceLineText, Items);
        if (call->Kind != emckSetCallback)
            continue;
        for (const bool bScore : {false, true}) {
            const TQNSymbol* callback = nullptr;
            if (mIndex->ResolveEventManagerCallback(call, bScore, callback))
                AddEventManagerReferenceLocation(bScore ? urkEventScoreCallback : urkEventCallback,
                                                 callback->SourceFileName, callback->Line, callback->Column,
                                                 callback->DeclarationText, Items);
        }
    }
    mSourceTexts.clear();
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
            AddEventManagerReferenceLocation(bScore ? urkEventScoreCallback : urkEventCallback, call->SourceFileName,
                                             position.Line, position.Column, call->SourceLineText, Items);
        }
    }
}
