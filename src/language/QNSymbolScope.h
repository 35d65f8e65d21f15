#pragma once
// What all records of one scope of a parse share: the file, the owning class, state or struct
// and function, and the owners' keys. A parse makes one record per scope and hands it to
// every symbol and call site of that scope instead of copying seven strings into each.
// Records are never changed once made and their counts are atomic, so copies may be made,
// read and freed by any thread.

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

#include <array>

// One empty string for accessors of fields that are not set.
inline const QString& QNEmptyText()
{
    static const QString empty;
    return empty;
}

class TQNSymbolScope : public QSharedData {
public:
    QString SourceFileName;
    QString OwnerClassName;
    QString OwnerStateName;    // enclosing state, or enclosing struct for struct members
    QString OwnerFunctionName; // for parameters and locals
    QString NormalizedOwnerClassName;
    QString NormalizedOwnerStateName;
    QString NormalizedOwnerFunctionName;

    // A record of these names, their keys made by NormalizeIdentifier.
    static QExplicitlySharedDataPointer<const TQNSymbolScope> Make(const QString& ASourceFileName,
                                                                   const QString& AClassName,
                                                                   const QString& AStateName = QString(),
                                                                   const QString& AFunctionName = QString());
    // Whether this record is one of these names.
    bool Holds(const QString& ASourceFileName, const QString& AClassName, const QString& AStateName,
               const QString& AFunctionName) const
    {
        return OwnerFunctionName == AFunctionName && OwnerStateName == AStateName && OwnerClassName == AClassName &&
               SourceFileName == ASourceFileName;
    }
};

using TQNSymbolScopePtr = QExplicitlySharedDataPointer<const TQNSymbolScope>;

// The last few scope records a parse made: symbols of one scope mostly follow each other, and
// a parse goes back and forth between a few (a state's own symbols and those of its body).
// Belongs to one thread at a time.
class TQNSymbolScopes {
public:
    // A record of these names: one made before when there is one, else what Make gives.
    template <typename TMake>
    const TQNSymbolScopePtr& Find(const QString& ASourceFileName, const QString& AClassName, const QString& AStateName,
                                  const QString& AFunctionName, TMake&& Make)
    {
        for (const TQNSymbolScopePtr& scope : mScopes)
            if (scope && scope->Holds(ASourceFileName, AClassName, AStateName, AFunctionName))
                return scope;
        mNext = (mNext + 1) % mScopes.size();
        mScopes[mNext] = Make();
        return mScopes[mNext];
    }
    void Clear() { mScopes = {}; }

private:
    std::array<TQNSymbolScopePtr, 4> mScopes;
    std::size_t mNext = 0;
};
