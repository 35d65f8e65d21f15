#pragma once
// Private to the project index's own sources (QNProjectIndex*.cpp): the path and name helpers
// they share, and the walkers along class and state chains with the set of names a walk has
// met. No other unit includes it.

#include "QNProjectIndex.h"

#include "QNCaseInsensitivePath.h"
#include "QNCompilerBuiltins.h"
#include "QNFilePath.h"
#include "QNPathKey.h"
#include "QNIdentifiers.h"
#include "QNTypeNames.h"

#include <QFileInfo>
#include <QVarLengthArray>

#include <vector>

namespace QNProjectIndexDetail {

inline constexpr QLatin1StringView kScriptExtension(".uc");
inline constexpr QLatin1StringView kClassesFolderName("classes");

inline bool HasFolderPart(const QString& Name)
{
    return Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\'));
}

// The full, clean path of a name with a folder part. A bare name (an untitled document, an
// internal file such as "<compiler-builtins>") names no file here and stays as it is.
inline QString ExpandFileName(const QString& AFileName)
{
    if (AFileName.isEmpty() || !HasFolderPart(AFileName))
        return AFileName;
    return QNExpandPath(AFileName);
}

// The real path of an existing file, matched without regard to case when the exact path
// does not exist; empty when there is none.
inline QString ExistingFilePath(const QString& Path)
{
    if (Path.isEmpty() || !HasFolderPart(Path))
        return {};
    if (QFileInfo(Path).isFile())
        return Path;
    const QString real = ResolvePathCaseInsensitive(QStringLiteral("/"), ExpandFileName(Path));
    return !real.isEmpty() && QFileInfo(real).isFile() ? real : QString();
}

inline bool IsScriptFileName(const QString& AFileName)
{
    return AFileName.endsWith(kScriptExtension, Qt::CaseInsensitive);
}

inline QString ScriptClassName(const QString& AFileName)
{
    return QFileInfo(AFileName).completeBaseName();
}

// A name that QNExtractClassNameFromQualifiedName gives back unchanged: no dot, no blank at
// either end.
inline bool IsUnqualifiedTypeName(const QString& Name)
{
    return !Name.isEmpty() && !Name.front().isSpace() && !Name.back().isSpace() && !Name.contains(QLatin1Char('.'));
}

// The lower-case key of a name that on-demand loading may join into a file path: a plain
// identifier that is not a built-in container. False for any other name.
inline bool TryGetLoadableNameKey(const QString& Name, QString& Key)
{
    if (QNIsCompilerBuiltinContainerTypeName(Name) || !QNIsPlainIdentifier(Name))
        return false;
    Key = TQNLexer::NormalizeIdentifier(Name);
    return !Key.isEmpty();
}

// The key owner names are compared by: the unqualified class name, normalised.
inline QString ClassKey(const QString& ClassName)
{
    return TQNLexer::NormalizeIdentifier(QNExtractClassNameFromQualifiedName(ClassName));
}

// The lower-case names a chain walk has met; chains are short, so a linear scan beats hashing.
class TVisitedNames {
public:
    // False when the key was met before.
    bool Enter(const QString& Key)
    {
        for (const QString& seen : mNames)
            if (seen == Key)
                return false;
        mNames.append(Key);
        return true;
    }

private:
    QVarLengthArray<QString, 16> mNames;
};

// Calls Step for the class and then each ancestor, nearest first, until Step answers True
// (the walk's answer) or the chain ends or repeats (False).
template <class TStep>
bool WalkClassChain(TQNProjectIndex& Index, const QString& ClassName, TStep&& Step)
{
    TVisitedNames visited;
    QString current = QNExtractClassNameFromQualifiedName(ClassName);
    while (!current.isEmpty() && visited.Enter(TQNLexer::NormalizeIdentifier(current))) {
        if (Step(current))
            return true;
        current = Index.GetParentClassName(current);
    }
    return false;
}

// The first symbol of the file with that normalised name for which Accept holds.
template <class TAccept>
const TQNSymbol* FindFirstSymbol(const TQNParsedFile* File, const QString& NormalizedName, TAccept&& Accept)
{
    if (!File)
        return nullptr;
    for (const auto& symbol : File->Symbols)
        if (symbol->NormalizedName == NormalizedName && Accept(symbol.get()))
            return symbol.get();
    return nullptr;
}

// The first symbol of that name, in the class and then its ancestors, that Accept takes and
// that the class being searched owns.
template <class TAccept>
bool FindMemberAlongClassChain(TQNProjectIndex& Index, const QString& ClassName, const QString& MemberName,
                               TAccept&& Accept, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(MemberName);
    return WalkClassChain(Index, ClassName, [&](const QString& Current) {
        const TQNParsedFile* file = nullptr;
        if (!Index.FindParsedFileByClass(Current, file))
            return false;
        const QString owner = ClassKey(Current);
        Symbol = FindFirstSymbol(file, wanted, [&](const TQNSymbol* Candidate) {
            return Accept(Candidate) && Candidate->NormalizedOwnerClassName() == owner;
        });
        return Symbol != nullptr;
    });
}

// Calls Step(owner class key, state key, owner's parsed file or null) along the state
// chain from (ClassName, StateName): the state, its parent states, and the same-named states
// of parent classes, each owner class and state once, until Step answers True (the walk's
// answer) or the chain ends or repeats (False).
template <class TStep>
bool WalkStateChain(TQNProjectIndex& Index, const QString& ClassName, const QString& StateName, TStep&& Step)
{
    TVisitedNames visited;
    QString currentClass = ClassName;
    QString currentState = StateName;
    while (!currentState.isEmpty()) {
        const TQNSymbol* state = nullptr;
        if (!Index.FindStateInClassOrParents(currentClass, currentState, state))
            break;
        // Copies: the steps may load files.
        const QString ownerClass = state->OwnerClassName();
        const QString ownerKey = state->NormalizedOwnerClassName();
        const QString stateKey = state->NormalizedName;
        const QString parentState = state->TypeName;
        if (!visited.Enter(ownerKey + QLatin1Char('.') + stateKey))
            break;
        const TQNParsedFile* file = nullptr;
        if (!Index.FindParsedFileByClass(ownerClass, file))
            file = nullptr;
        if (Step(ownerKey, stateKey, file))
            return true;
        if (!parentState.isEmpty()) {
            currentClass = ownerClass;
            currentState = parentState;
        } else {
            currentClass = Index.GetParentClassName(ownerClass);
            if (currentClass.isEmpty())
                break;
        }
    }
    return false;
}

// Whether the symbol is declared in that state of that class (both by key).
inline bool SymbolIsInState(const TQNSymbol* Symbol, const QString& OwnerKey, const QString& StateKey)
{
    return Symbol->NormalizedOwnerStateName() == StateKey && Symbol->NormalizedOwnerClassName() == OwnerKey;
}

// The first symbol of that name that Accept takes along the state chain; only symbols
// declared in the state met count.
template <class TAccept>
bool FindMemberAlongStateChain(TQNProjectIndex& Index, const QString& ClassName, const QString& StateName,
                               const QString& MemberName, TAccept&& Accept, const TQNSymbol*& Symbol)
{
    Symbol = nullptr;
    const QString wanted = TQNLexer::NormalizeIdentifier(MemberName);
    return WalkStateChain(Index, ClassName, StateName,
                          [&](const QString& OwnerKey, const QString& StateKey, const TQNParsedFile* File) {
                              Symbol = FindFirstSymbol(File, wanted, [&](const TQNSymbol* Candidate) {
                                  return Accept(Candidate) && SymbolIsInState(Candidate, OwnerKey, StateKey);
                              });
                              return Symbol != nullptr;
                          });
}

// A function or operator declared in a state: code outside that state's chain never sees it.
inline bool IsStateFunction(const TQNSymbol* Symbol)
{
    return TQNProjectIndex::SymbolIsCallableMember(Symbol) && !Symbol->OwnerStateName().isEmpty();
}

// Whether code in that scope sees the symbol as declared right there: in a state (StateKey
// not empty) its own members; outside states the members the class owns but its states'
// functions.
inline bool SymbolIsInScope(const TQNSymbol* Symbol, const QString& OwnerKey, const QString& StateKey)
{
    if (!StateKey.isEmpty())
        return SymbolIsInState(Symbol, OwnerKey, StateKey);
    return Symbol->NormalizedOwnerClassName() == OwnerKey && !IsStateFunction(Symbol);
}

// Calls Step(owner class key, state key, owner's parsed file or null) along the scopes in
// which the compiler looks up a name used by code in that class and state: the state chain
// (see WalkStateChain), then the class and its ancestors outside states (an empty state
// key). Code outside states (an empty state name) starts at the class.
template <class TStep>
bool WalkScopeChain(TQNProjectIndex& Index, const QString& ClassName, const QString& StateName, TStep&& Step)
{
    if (!StateName.isEmpty() && WalkStateChain(Index, ClassName, StateName, Step))
        return true;
    return WalkClassChain(Index, ClassName, [&](const QString& Current) {
        const TQNParsedFile* file = nullptr;
        if (!Index.FindParsedFileByClass(Current, file))
            file = nullptr;
        return Step(ClassKey(Current), QString(), file);
    });
}

// The first symbol of that name that Accept takes along the scope chain (see WalkScopeChain).
template <class TAccept>
bool FindMemberAlongScopeChain(TQNProjectIndex& Index, const QString& ClassName, const QString& StateName,
                               const QString& MemberName, TAccept&& Accept, const TQNSymbol*& Symbol)
{
    if (!StateName.isEmpty() && FindMemberAlongStateChain(Index, ClassName, StateName, MemberName, Accept, Symbol))
        return true;
    return FindMemberAlongClassChain(
        Index, ClassName, MemberName,
        [&](const TQNSymbol* Candidate) { return Accept(Candidate) && !IsStateFunction(Candidate); }, Symbol);
}

// The entry of a name in a class or type table; on a miss with loading on, Ensure may load
// the name's script and the table is asked once more.
template <class T, class TEnsure>
bool FindLoadingOnMiss(const QHash<QString, const T*>& Table, const QString& Name, bool bAutoLoad, TEnsure&& Ensure,
                       const T*& Result)
{
    const QString key = TQNLexer::NormalizeIdentifier(Name);
    Result = Table.value(key);
    if (!Result && !key.isEmpty() && bAutoLoad && Ensure(Name))
        Result = Table.value(key);
    return Result != nullptr;
}

// The unqualified cleaned name a type lookup uses; empty for a container type, which no
// table holds.
inline QString TypeLookupName(const QString& TypeName)
{
    const QString name = QNExtractClassNameFromQualifiedName(QNCleanTypeNameForCompatibility(TypeName));
    return QNIsCompilerBuiltinContainerTypeName(name) ? QString() : name;
}

} // namespace QNProjectIndexDetail

// The ancestors of one class as far as walks have asked for them (see AncestorStep).
struct TQNProjectIndex::TAncestorChain {
    QString OwnerClassName;
    std::vector<TClassChainStep> Steps;
    QNProjectIndexDetail::TVisitedNames Visited;
    bool bComplete = false;
};
