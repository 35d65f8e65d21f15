#pragma once
// Go to declaration in an open native C++ file. The name at a position is resolved through the
// native C++ index: a name followed by "(" as a call (argument count and inferred argument
// types, owner from Owner::, Super::, the type of the expression before -> or ., or the class
// of the enclosing function), any other name as a field.
//
// One resolver per editor navigation add-on, on the user-interface thread; it holds no lock
// (the index takes its own). The token list of the last file is cached and rebuilt only when
// the file name or its text changes; a change also pushes the text into the C++ index (an
// index update: borrowed C++ symbols of that file become invalid) and lets the index read the
// file's related C++ folders from disk. Nothing throws; every failure is "not found".

#include "QNCppLexer.h"
#include "QNCppTypeSystem.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TQNCppProjectIndex;
class TQNCppSymbol;
class TQNSymbol;

class TQNCppSymbolResolver {
public:
    // AIndex is borrowed and may be null (then nothing resolves).
    explicit TQNCppSymbolResolver(TQNCppProjectIndex* AIndex);
    virtual ~TQNCppSymbolResolver();

    TQNCppSymbolResolver(const TQNCppSymbolResolver&) = delete;
    TQNCppSymbolResolver& operator=(const TQNCppSymbolResolver&) = delete;

    // Forgets the cached file name, text and tokens.
    void ClearCache();

    // The declaration of the identifier at the 1-based line and column (the column just
    // after the name counts) of the file whose editor lines are given. Symbol is the
    // navigation view owned by the C++ symbol found: valid until the C++ index changes.
    bool FindDeclarationAt(const QString& AFileName, const QStringList& Lines, std::int32_t Line, std::int32_t Column,
                           TQNSymbol*& Symbol);

private:
    bool EnsureTokens(const QString& AFileName, const QStringList& Lines);
    std::int32_t FindIdentifierTokenAt(std::int32_t Line, std::int32_t Column) const;
    std::int32_t FindMatchingForward(std::int32_t OpenIndex, QStringView OpenText, QStringView CloseText) const;
    std::int32_t CountArguments(std::int32_t OpenIndex, std::int32_t CloseIndex) const;
    QStringList CollectArgumentTypeNames(std::int32_t OpenIndex, std::int32_t CloseIndex, const QString& CurrentOwner);
    QString InferArgumentTypeName(std::int32_t FirstIndex, std::int32_t LastIndex, const QString& CurrentOwner);
    QString GetCurrentOwnerName(const QString& AFileName, std::int32_t Line) const;
    TQNCppSymbol* ResolveCallableToken(const QString& AFileName, std::int32_t TokenIndex);
    TQNCppSymbol* ResolveCallableTokenInternal(std::int32_t TokenIndex, const QString& CurrentOwner);
    // After "->" or ".", Owner becomes the type of the expression before it; False when that
    // cannot be typed. Any other name leaves Owner as it is.
    bool ResolveMemberAccessOwner(std::int32_t TokenIndex, const QString& CurrentOwner, QString& Owner);
    TQNCppSymbol* ResolveFieldToken(const QString& AFileName, std::int32_t TokenIndex);
    // The type of the expression whose last token is at TokenIndex, read backwards.
    bool ResolveExpressionType(std::int32_t TokenIndex, const QString& CurrentOwner, std::int32_t Depth,
                               TQNCppTypeInfo& TypeInfo);
    bool TryInferIdentifierType(std::int32_t TokenIndex, const QString& CurrentOwner, TQNCppTypeInfo& TypeInfo);
    bool TryGetDeclarationType(std::int32_t NameIndex, std::int32_t Depth, TQNCppTypeInfo& TypeInfo) const;

    bool TokenIs(std::int32_t Index, QStringView Text) const;
    bool TokenIsIdentifier(std::int32_t Index) const;

    TQNCppProjectIndex* mIndex; // borrowed
    TQNCppTokenList mTokens;
    QString mCachedFileName;
    QString mCachedSourceText;
    // Expression resolutions in progress: argument types restart the depth count, so nested
    // calls are capped here as a whole.
    std::int32_t mNesting = 0;
};
