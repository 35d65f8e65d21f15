/*
 * Owns the parsed script files, keyed by normalised file key, and the name tables built from them.
 * A parse is first prepared on its own, which collects the keys of its classes, structs and enums.
 * It is then installed, and a file that replaces one under the same key first has the old parse's
 * mappings dropped. The per-file name lists stored at install time are what removal uses to undo
 * those mappings. Pushed text is reparsed only when its name, length or hash differ from the held
 * parse. Missing classes and types are loaded on demand from known paths or remembered class
 * directories.
 */
#include "QNProjectIndexPrivate.h"

#include "QNAnsiText.h"
#include "QNParser.h"
#include "QNTextPool.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <new>

using namespace QNProjectIndexDetail;

// ---------------------------------------------------------------------------------------
// Parsed files

void TQNProjectIndex::AddParsedFile(std::unique_ptr<TQNParsedFile> ParsedFile)
{
    // A null parse is ignored here, before any stamp or state changes.
    if (ParsedFile)
        AddParsedFile(PrepareParsedFile(std::move(ParsedFile)));
}

TQNProjectIndex::TPreparedParsedFile TQNProjectIndex::PrepareParsedFile(std::unique_ptr<TQNParsedFile> ParsedFile)
{
    if (!ParsedFile)
        return {};
    // The name is keyed once here.
    const TQNKeyedPath file = QNKeyFileName(ParsedFile->SourceFileName);
    return PrepareParsedFile(std::move(ParsedFile), file);
}

TQNProjectIndex::TPreparedParsedFile TQNProjectIndex::PrepareParsedFile(std::unique_ptr<TQNParsedFile> ParsedFile,
                                                                        const TQNKeyedPath& File)
{
    TPreparedParsedFile prepared;
    if (!ParsedFile)
        return prepared;
    prepared.ExpandedFileName = File.Path;
    prepared.FileKey = File.Key;
    // A bare name such as an untitled document has no folder, so no class directory is remembered
    // for it.
    if (HasFolderPart(ParsedFile->SourceFileName))
        prepared.Folder = File.Folder();
    for (const auto& symbol : ParsedFile->Symbols) {
        // Only classes, structs and enums with a non-empty normalised name get table entries.
        // Functions, variables and the rest are left out.
        if ((symbol->Kind != uskClass && symbol->Kind != uskStruct && symbol->Kind != uskEnum) ||
            symbol->NormalizedName.isEmpty())
            continue;
        TPreparedType& type = prepared.Types.emplace_back();
        type.Symbol = symbol.get();
        type.Kind = symbol->Kind;
        type.Key = symbol->NormalizedName;
        // The parser's normalised name is the known key when no qualifier is to be stripped.
        if (IsUnqualifiedTypeName(symbol->Name)) {
            type.KnownKey = type.Key;
            type.KnownName = symbol->Name;
        } else {
            // A name that QNExtractClassNameFromQualifiedName would change gets its known name and
            // key from the stripped form, while Key keeps the parser's full normalised name.
            type.KnownName = QNExtractClassNameFromQualifiedName(symbol->Name);
            type.KnownKey = TQNLexer::NormalizeIdentifier(type.KnownName);
        }
        // Every type key, classes included, goes into TypeNames, and classes also go into
        // ClassNames. These lists later tell RemoveClassMappingsForFileKey what to unmap.
        prepared.TypeNames.append(type.Key);
        if (type.Kind == uskClass)
            prepared.ClassNames.append(type.Key);
    }
    // Moving the owning pointer leaves the symbols in place, so the Symbol pointers taken above
    // stay valid.
    prepared.ParsedFile = std::move(ParsedFile);
    return prepared;
}

void TQNProjectIndex::AddParsedFile(TPreparedParsedFile Prepared, std::unique_ptr<TQNParsedFile>* Replaced)
{
    if (!Prepared.ParsedFile)
        return;
    // Each add that carries a parse resets this state and bumps the stamp, even when the key turns
    // out empty and nothing is stored.
    mEventManagerSupportState = -1;
    ++mParsedFilesStamp;
    const QString& key = Prepared.FileKey;
    if (key.isEmpty())
        return;
    // The old mappings must be removed while the previous parse still sits in the slot.
    // RemoveClassMappingsForFileKey compares the tables against that very pointer.
    const auto [slot, bNew] = mFiles.try_emplace(key);
    if (!bNew)
        RemoveClassMappingsForFileKey(key);
    // With Replaced given, the caller receives the previous parse instead of it being freed, so
    // pointers into it stay usable until the caller drops it.
    if (Replaced)
        *Replaced = std::move(slot->second);
    slot->second = std::move(Prepared.ParsedFile); // frees the previous parse, whose names are unmapped above
    mFilesToName.insert(slot->second.get());
    AddClassMappingsForFile(Prepared, slot->second.get());
    // Only files with a folder part carry a folder to remember.
    if (!Prepared.Folder.IsEmpty())
        RememberClassDirectory(Prepared.Folder);
}

void TQNProjectIndex::AddOrUpdateFile(const QString& AFileName, const QString& SourceText)
{
    AddOrUpdateFile(AFileName, QNKeyFileName(AFileName), SourceText);
}

void TQNProjectIndex::AddOrUpdateFile(const TQNKeyedPath& File, const QString& SourceText)
{
    AddOrUpdateFile(File.Path, File, SourceText);
}

void TQNProjectIndex::AddOrUpdateFile(const QString& AFileName, const TQNKeyedPath& File, const QString& SourceText,
                                      std::unique_ptr<TQNParsedFile>* Replaced)
{
    // Every code-insight request pushes its document first: an unchanged text (a 20 MB one
    // takes seconds to parse) costs a hash.
    if (HoldsParseOfText(AFileName, File.Key, SourceText.size(), QNSourceTextHash(SourceText))) {
        // An unchanged text is still noted as present in its folder listing, as a parsed one would
        // be.
        if (HasFolderPart(AFileName))
            NoteFileInFolderListing(File, true);
        return;
    }
    TQNParser parser;
    AddParsedText(parser.ParseText(AFileName, SourceText), File, Replaced);
}

void TQNProjectIndex::AddParsedText(std::unique_ptr<TQNParsedFile> ParsedFile)
{
    if (!ParsedFile)
        return;
    const TQNKeyedPath file = QNKeyFileName(ParsedFile->SourceFileName);
    AddParsedText(std::move(ParsedFile), file);
}

void TQNProjectIndex::AddParsedText(std::unique_ptr<TQNParsedFile> ParsedFile, const TQNKeyedPath& File,
                                    std::unique_ptr<TQNParsedFile>* Replaced)
{
    if (!ParsedFile)
        return;
    // Read before the parse is moved away below.
    const bool bFolderPart = HasFolderPart(ParsedFile->SourceFileName);
    AddParsedFile(PrepareParsedFile(std::move(ParsedFile), File), Replaced);
    // Texts the program pushes are those of the files it opens and saves; the background
    // indexer hands its parses straight to AddParsedFile, from files listed before.
    if (bFolderPart)
        NoteFileInFolderListing(File, true);
}

bool TQNProjectIndex::HoldsParseOfText(const QString& AFileName, const QString& SourceText) const
{
    return HoldsParseOfText(AFileName, NormalizeFileKey(AFileName), SourceText.size(), QNSourceTextHash(SourceText));
}

bool TQNProjectIndex::HoldsParseOfText(const QString& AFileName, qsizetype TextLength, std::size_t TextHash) const
{
    return HoldsParseOfText(AFileName, NormalizeFileKey(AFileName), TextLength, TextHash);
}

bool TQNProjectIndex::HoldsParseOfText(const QString& AFileName, const QString& FileKey, qsizetype TextLength,
                                       std::size_t TextHash) const
{
    const TQNParsedFile* file = FindFileByKey(FileKey);
    // The exact file name must match too. A different spelling that yields the same key, for
    // example, forces a reparse.
    return file && file->SourceFileName == AFileName && file->SourceTextLength == TextLength &&
           file->SourceTextHash == TextHash;
}

// Returns false for an empty name, a path that is not a file, or a failed read. Otherwise the text
// goes through AddOrUpdateFile, which skips parsing when the held parse matches.
bool TQNProjectIndex::AddOrUpdateFileFromDisk(const QString& AFileName, QString* Error)
{
    if (Error)
        Error->clear();
    if (AFileName.isEmpty() || !QFileInfo(AFileName).isFile())
        return false;
    QString text;
    if (!TryReadAnsiTextFile(AFileName, text, Error))
        return false;
    AddOrUpdateFile(AFileName, text);
    return true;
}

void TQNProjectIndex::AddClassMappingsForFile(TPreparedParsedFile& Prepared, const TQNParsedFile* ParsedFile)
{
    for (const TPreparedType& type : Prepared.Types) {
        // QHash::insert overwrites, so the file added last owns a name that several files declare.
        mTypeSymbols.insert(type.Key, type.Symbol);
        mTypeFiles.insert(type.Key, ParsedFile);
        RememberKnownTypeEntry(type.KnownKey, type.KnownName, Prepared.ExpandedFileName, type.Kind);
        if (type.Kind == uskClass) {
            mClassSymbols.insert(type.Key, type.Symbol);
            mClassFiles.insert(type.Key, ParsedFile);
        }
    }
    // The lists are moved into per-file tables keyed by file key. Removal and replacement read
    // them to know which names this file put in.
    if (!Prepared.ClassNames.isEmpty())
        mFileClassNames.insert(Prepared.FileKey, std::move(Prepared.ClassNames));
    if (!Prepared.TypeNames.isEmpty())
        mFileTypeNames.insert(Prepared.FileKey, std::move(Prepared.TypeNames));
}

void TQNProjectIndex::RemoveClassMappingsForFileKey(const QString& FileKey)
{
    // Another file may have declared the same name since; its entry stays.
    const TQNParsedFile* file = FindFileByKey(FileKey);
    ForgetNamedSymbolsOfFile(file);
    // take() drops the file's list as it is read. Example: if A.uc and later B.uc both declare
    // Foo, mClassFiles["foo"] points at B's parse, so removing A leaves Foo mapped.
    for (const QString& name : mFileClassNames.take(FileKey)) {
        if (mClassFiles.value(name) != file)
            continue;
        mClassSymbols.remove(name);
        mClassFiles.remove(name);
    }
    for (const QString& name : mFileTypeNames.take(FileKey)) {
        if (mTypeFiles.value(name) != file)
            continue;
        mTypeSymbols.remove(name);
        mTypeFiles.remove(name);
    }
}

void TQNProjectIndex::RemoveKnownEntriesOfFile(const QString& FileKey, const QString& ExpandedFileName)
{
    // A known entry goes only if it still names this expanded path, compared without case. Another
    // file's later entry for the same name survives.
    const auto namesThisFile = [&](const QString& KnownFileName) {
        return KnownFileName.compare(ExpandedFileName, Qt::CaseInsensitive) == 0;
    };
    // value() leaves the per-file lists in place, because RemoveClassMappingsForFileKey takes them
    // afterwards.
    for (const QString& name : mFileClassNames.value(FileKey))
        if (namesThisFile(mKnownClassFiles.value(name)))
            mKnownClassFiles.remove(name);
    for (const QString& name : mFileTypeNames.value(FileKey)) {
        if (!namesThisFile(mKnownTypeFiles.value(name)))
            continue;
        // The stamp rises once for each known type that is dropped.
        ++mKnownTypesStamp;
        mKnownTypeFiles.remove(name);
        mKnownTypeNames.remove(name);
        mKnownTypeKinds.remove(name);
    }
}

void TQNProjectIndex::RemoveFile(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return;
    RemoveFile(QNKeyFileName(AFileName));
}

void TQNProjectIndex::RemoveFile(const TQNKeyedPath& File)
{
    if (File.Path.isEmpty())
        return;
    // Like adding, removal resets the state and bumps the stamp before the key check.
    mEventManagerSupportState = -1;
    ++mParsedFilesStamp;
    const QString& expanded = File.Path;
    const QString& key = File.Key;
    if (key.isEmpty())
        return;
    // This must run before RemoveClassMappingsForFileKey, which consumes the per-file name lists
    // both steps read.
    RemoveKnownEntriesOfFile(key, expanded);
    // The file's folders were remembered under its path key, which a bare name lacks.
    mRememberedFiles.remove(HasFolderPart(expanded) ? key : QNPathKey(expanded));
    RemoveClassMappingsForFileKey(key);
    // Forgetting the scan of this file and clearing the exhausted flag lets a later type scan look
    // again.
    mScannedTypeFiles.remove(key);
    mTypeScanExhausted = false;
    // The parse is freed last, after every mapping that compared against its pointer has been
    // dropped.
    mFiles.erase(key);
    if (HasFolderPart(expanded))
        NoteFileInFolderListing(File, false);
}

const TQNParsedFile* TQNProjectIndex::FindFileByKey(const QString& FileKey) const
{
    const auto it = mFiles.find(FileKey);
    return it == mFiles.end() ? nullptr : it->second.get();
}

bool TQNProjectIndex::LoadFileOnDemand(const QString& Path)
{
    if (FindFileByKey(NormalizeFileKey(Path)))
        return true; // already indexed: never replaced behind the back of its borrowers
    try {
        return AddOrUpdateFileFromDisk(Path);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TQNProjectIndex::EnsureClassIndexed(const QString& ClassName)
{
    return EnsureClassIndexedInternal(ClassName);
}

bool TQNProjectIndex::EnsureClassIndexedInternal(const QString& ClassName)
{
    const QString name = QNExtractClassNameFromQualifiedName(ClassName);
    QString key;
    // Only plain identifiers that are not built-in containers can become a file name. Anything
    // else fails at once.
    if (!TryGetLoadableNameKey(name, key))
        return false;
    if (mClassSymbols.contains(key))
        return true;

    // A remembered path is tried first, resolved without regard to case when the exact path is
    // gone.
    const QString knownPath = ExistingFilePath(mKnownClassFiles.value(key));
    if (!knownPath.isEmpty())
        return LoadFileOnDemand(knownPath) && mClassSymbols.contains(key);

    // Example: Actor becomes Actor.uc, searched in each known class directory in order. The first
    // directory that lists the file decides the result, and later directories are not tried.
    const QString fileName = name + kScriptExtension;
    for (const TQNKeyedPath& directory : mKnownClassDirectoryOrder) {
        const QString candidate = FindListedFile(directory, fileName);
        if (!candidate.isEmpty())
            return LoadFileOnDemand(candidate) && mClassSymbols.contains(key);
    }
    return false;
}

bool TQNProjectIndex::EnsureTypeIndexed(const QString& TypeName)
{
    return EnsureTypeIndexedInternal(TypeName);
}

bool TQNProjectIndex::EnsureTypeIndexedInternal(const QString& TypeName)
{
    const QString name = QNExtractClassNameFromQualifiedName(QNCleanTypeNameForCompatibility(TypeName));
    QString key;
    if (!TryGetLoadableNameKey(name, key))
        return false;
    if (mTypeSymbols.contains(key))
        return true;
    // With no known file for the type, known type definitions are scanned until this name turns
    // up.
    if (!mKnownTypeFiles.contains(key))
        ScanKnownTypeDefinitionsUntilFound(name);

    const QString knownPath = ExistingFilePath(mKnownTypeFiles.value(key));
    if (!knownPath.isEmpty())
        return LoadFileOnDemand(knownPath) && mTypeSymbols.contains(key);
    // With no file known for the type, the name is tried as a class, whose script file bears its
    // name.
    return EnsureClassIndexedInternal(name);
}

const TQNParsedFile* TQNProjectIndex::GetParsedFile(const QString& AFileName) const
{
    return FindFileByKey(NormalizeFileKey(AFileName));
}

const TQNParsedFile* TQNProjectIndex::GetParsedFileByKey(const QString& FileKey) const
{
    return FindFileByKey(FileKey);
}

bool TQNProjectIndex::FindParsedFileByFileName(const QString& AFileName, const TQNParsedFile*& ParsedFile) const
{
    ParsedFile = GetParsedFile(AFileName);
    return ParsedFile != nullptr;
}

bool TQNProjectIndex::FindSymbolAtDeclaration(const QString& AFileName, std::int32_t Line, std::int32_t Column,
                                              const TQNSymbol*& Symbol) const
{
    Symbol = nullptr;
    const TQNParsedFile* file = GetParsedFile(AFileName);
    if (!file)
        return false;
    for (const auto& symbol : file->Symbols) {
        // The first symbol of any kind whose name span on that line covers the column wins. The
        // span includes the position just past the name.
        if (symbol->Line == Line && symbol->Column <= Column && Column <= symbol->Column + symbol->Name.size()) {
            Symbol = symbol.get();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Compiler built-ins

void TQNProjectIndex::AddCompilerBuiltinSymbols()
{
    // The built-ins file is added once and is never reparsed while it is held.
    if (FindFileByKey(NormalizeFileKey(kQNCompilerBuiltinsFileName)))
        return;
    AddParsedFile(QNCreateCompilerBuiltinParsedFile());
}

// This and the built-in helpers below forward unchanged to the QN free functions of the same
// names.
TQNToken TQNProjectIndex::MakeCompilerBuiltinToken(std::int32_t Line, std::int32_t Column)
{
    return QNMakeCompilerBuiltinToken(Line, Column);
}

void TQNProjectIndex::AddCompilerBuiltinTypeCompletionItem(TQNCompletionItemList* Items, QSet<QString>* SeenNames,
                                                           const QString& AName)
{
    QNAddCompilerBuiltinTypeCompletionItem(Items, SeenNames, AName);
}

void TQNProjectIndex::AddCompilerBuiltinTypeCompletionItems(TQNCompletionItemList* Items, QSet<QString>* SeenNames)
{
    QNAddCompilerBuiltinTypeCompletionItems(Items, SeenNames);
}

void TQNProjectIndex::AddCompilerBuiltinAssignmentCompletionItems(const QString& ExpectedTypeName,
                                                                  TQNCompletionItemList* Items)
{
    QNAddCompilerBuiltinAssignmentCompletionItems(ExpectedTypeName, Items);
}

QString TQNProjectIndex::GetCompilerBuiltinContainerName(const QString& TypeName)
{
    return QNGetCompilerBuiltinContainerName(TypeName);
}

bool TQNProjectIndex::IsCompilerBuiltinContainerTypeName(const QString& TypeName)
{
    return QNIsCompilerBuiltinContainerTypeName(TypeName);
}

bool TQNProjectIndex::TryGetCompilerBuiltinGenericArgumentType(const QString& TypeName, int ArgumentIndex,
                                                               QString& ArgumentTypeName)
{
    return QNTryGetCompilerBuiltinGenericArgumentType(TypeName, ArgumentIndex, ArgumentTypeName);
}

bool TQNProjectIndex::FindCompilerBuiltinContainerMemberSignature(const QString& TypeName, const QString& MemberName,
                                                                  QString& SignatureText, QString& ReturnTypeName)
{
    return QNFindCompilerBuiltinContainerMemberSignature(TypeName, MemberName, SignatureText, ReturnTypeName);
}

QString TQNProjectIndex::GetCompilerBuiltinContainerMemberDocComment(const QString& TypeName, const QString& MemberName)
{
    return QNGetCompilerBuiltinContainerMemberDocComment(TypeName, MemberName);
}

void TQNProjectIndex::AddCompilerBuiltinMemberCompletionItem(TQNCompletionItemList* Items, const QString& MemberName,
                                                             const QString& InsertText, const QString& OwnerTypeText)
{
    QNAddCompilerBuiltinMemberCompletionItem(Items, MemberName, InsertText, OwnerTypeText);
}

bool TQNProjectIndex::AddCompilerBuiltinContainerMemberCompletionItems(const QString& TypeName,
                                                                       TQNCompletionItemList* Items)
{
    return QNAddCompilerBuiltinContainerMemberCompletionItems(TypeName, Items);
}
