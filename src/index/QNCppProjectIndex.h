#pragma once
// The in-memory index of the game's native C++ headers and sources, filled on demand (a
// package's Inc and Src folders, the folder of an open C++ file, an editor's pushed text) and
// never stored. It answers which C++ function implements a native script function, which
// callable or field a name in C++ code reaches, which function or class encloses a line and
// which class a class derives from.
//
// Threads: every public operation holds the index's own lock only while it reads or changes
// the tables; folder listing, file reading and parsing run outside it (parsing of a folder's
// files is spread over worker threads that finish before the call returns). Present callers
// all run on the user-interface thread.
//
// Borrowing: a returned TQNCppSymbol is owned by the index and valid until its file is
// replaced or the index is cleared; take its navigation view before further index work.
//
// Names compare with ASCII letters folded (QNCppNormalizeIdentifier); class names also match
// across the A/U/X prefix. Nothing here throws or reports: misses, ambiguity, unreadable
// files and missing folders are all "not found" or "nothing added".

#include "QNCppSymbols.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TQNCppProjectIndex {
public:
    TQNCppProjectIndex();
    virtual ~TQNCppProjectIndex();

    TQNCppProjectIndex(const TQNCppProjectIndex&) = delete;
    TQNCppProjectIndex& operator=(const TQNCppProjectIndex&) = delete;

    // Frees every parsed file and forgets the folders listed, so they are read again.
    void Clear();

    // Parses the text as that file (an unsupported extension or empty name does nothing) and
    // replaces any earlier version of it, including one read from disk.
    void AddOrUpdateFile(const QString& AFileName, const QString& SourceText);
    // Reads the file as Windows-1252 text and adds it; an unreadable file is skipped.
    void AddOrUpdateFileFromDisk(const QString& AFileName);
    // Whether a version of the file is stored (read from disk or pushed).
    bool ContainsFile(const QString& AFileName) const;
    // Forgets the stored version of the file, if any; its folder is not listed again.
    void RemoveFile(const QString& AFileName);
    // Indexes the folder's C++ files (headers before sources), once per folder and recursion
    // flag until Clear, even when listing fails. A missing folder does nothing.
    void AddSourceDirectory(const QString& DirectoryName, bool bRecursive);
    // For Pkg/Classes (any case): indexes Pkg/Inc and then Pkg/Src, found without regard to
    // case. The package folder is listed for them once per recursion flag until Clear.
    void AddPackageDirectoriesForClassesDirectory(const QString& ClassesDirectoryName, bool bRecursive);
    // Indexes the file's folder and, for a file in Inc or Src, both of its package's folders.
    void AddRelatedSourceDirectoriesForFile(const QString& AFileName, bool bRecursive);

    // The exec function of a native script function: by name ("exec" + name) or through the
    // IMPLEMENT_FUNCTION registrations of a native index, for the script class (Actor meets
    // AActor).
    bool FindExecImplementation(const QString& ScriptFunctionName, const QString& ScriptClassName,
                                TQNCppSymbol*& Symbol);
    bool FindExecImplementationByNativeIndex(std::int32_t NativeIndex, const QString& ScriptClassName,
                                             TQNCppSymbol*& Symbol);
    // The best-scoring function or method of that name. ParameterCount -1 means any count;
    // ArgumentTypeNames holds one type name per argument ("" where unknown), or nothing. With
    // no preferred owner only free functions count. An ambiguous best is "not found".
    bool FindBestCallable(const QString& MethodName, const QString& PreferredOwnerName, std::int32_t ParameterCount,
                          TQNCppSymbol*& Symbol);
    bool FindBestCallableTyped(const QString& MethodName, const QString& PreferredOwnerName,
                               std::int32_t ParameterCount, const QStringList& ArgumentTypeNames,
                               TQNCppSymbol*& Symbol);
    // A field of the preferred owner (or its ancestors), or with no owner a file-level one.
    bool FindField(const QString& FieldName, const QString& PreferredOwnerName, TQNCppSymbol*& Symbol);
    bool ClassNameExists(const QString& ClassName);
    // The parent's key (lower case); False when none is known.
    bool GetParentClassName(const QString& ClassName, QString& ParentClassName);
    // The innermost function body of the file that holds the line.
    bool FindFunctionContaining(const QString& AFileName, std::int32_t Line, TQNCppSymbol*& Symbol);
    // The innermost class body of the file that holds the line; its name as written.
    bool FindClassAtLine(const QString& AFileName, std::int32_t Line, QString& ClassName);

    // How many files are stored (diagnostics and tests).
    std::size_t FileCount();

    static QString NormalizeFileKey(const QString& AFileName);
    static QString NormalizeDirectoryKey(const QString& DirectoryName, bool bRecursive);

private:
    using TSymbolList = std::vector<TQNCppSymbol*>;
    using TRegistrationList = std::vector<TQNCppNativeRegistration*>;

    // Stores parsed files in order under the lock, replacing earlier versions; the derived
    // tables are rebuilt once, before the next lookup that reads them.
    void InstallParsedFiles(std::vector<std::unique_ptr<TQNCppParsedFile>> ParsedFiles);
    void InstallParsedFileLocked(const QString& FileKey, std::unique_ptr<TQNCppParsedFile> ParsedFile);
    void RemoveParsedFileSymbols(const TQNCppParsedFile& ParsedFile);
    void AddParsedFileSymbols(const TQNCppParsedFile& ParsedFile);
    void RemoveParsedFileNativeRegistrations(const TQNCppParsedFile& ParsedFile);
    void AddParsedFileNativeRegistrations(const TQNCppParsedFile& ParsedFile);
    // True when the key was new (and is now recorded).
    bool MarkDirectoryScanned(const QString& ScanKey);

    void EnsureDerivedTablesLocked();
    void RebuildClassParents();
    void RebuildTypeAliases();
    QString ResolveTypeNameLocked(const QString& TypeName) const;
    std::int32_t ClassInheritanceDistance(const QString& ChildName, const QString& AncestorName) const;
    // The preferred owner of one lookup resolved once (name, key, ancestor keys), so that
    // scoring thousands of candidates of a common name costs no allocation each.
    struct TOwnerQuery;
    TOwnerQuery PrepareOwnerQueryLocked(const QString& PreferredOwnerName) const;
    std::int32_t CandidateOwnerScore(const QString& CandidateOwnerName, const QString& CandidateOwnerKey,
                                     const TOwnerQuery& Query) const;
    std::int32_t ArgumentTypeScore(const QString& ArgumentTypeName, const QString& ParameterTypeName,
                                   bool bTryInheritance) const;
    const TQNCppParsedFile* FindFileLocked(const QString& AFileName) const;
    TQNCppSymbol* FindBestCallableLocked(const QString& MethodName, const QString& PreferredOwnerName,
                                         std::int32_t ParameterCount, const QStringList& ArgumentTypeNames);
    TQNCppSymbol* FindFieldLocked(const QString& FieldName, const QString& PreferredOwnerName);
    TQNCppSymbol* FindExecImplementationByNativeIndexLocked(std::int32_t NativeIndex, const QString& ScriptClassName);

    // Owns the parsed files; every table below borrows from them.
    std::unordered_map<QString, std::unique_ptr<TQNCppParsedFile>> mFiles;
    // Symbol key -> symbols in the order their files were last stored, file order within.
    QHash<QString, TSymbolList> mSymbolsByName;
    QHash<std::int32_t, TRegistrationList> mNativeRegistrationsByIndex; // indices 0 and up
    QSet<QString> mScannedDirectories;                                  // scan keys
    QHash<QString, QString> mParentByClass;                             // class key -> parent key (may be empty)
    QHash<QString, QString> mTypeAliases; // alias key -> type name; empty when files disagree
    // Set when files changed since the parent and alias tables were last built.
    bool bDerivedTablesStale = false;
    mutable QMutex mLock;
};
