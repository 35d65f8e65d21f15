#pragma once
// What all records of one scope of a parse share: the file, the owning class, state or struct
// and function, and the owners' keys. A parse makes one record per scope and hands it to
// every symbol and call site of that scope instead of copying seven strings into each.
// Records are never changed once made and their counts are atomic, so copies may be made,
// read and freed by any thread.

#include "QNRecordSlabs.h"

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

#include <algorithm>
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
    // Made by the thousand, like the records that share them (QNRecordSlabs.h).
    static void* operator new(std::size_t Size) { return QNAllocateRecord(Size); }
    static void operator delete(void* Scope, std::size_t Size) noexcept { QNFreeRecord(Scope, Size); }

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
// Names are matched by identity (the same characters), as a parse hands out copies of one
// string per owner: a name met again in another string only costs one more record.
// Belongs to one thread at a time.
class TQNSymbolScopes {
public:
    // A record of these names: one made before when there is one, else what Make gives.
    template <typename TMake>
    const TQNSymbolScopePtr& Find(const QString& ASourceFileName, const QString& AClassName, const QString& AStateName,
                                  const QString& AFunctionName, TMake&& Make)
    {
        // The most recently used first; a record used again moves to the front, so the class's
        // own record stays while the records of its functions come and go.
        for (std::size_t i = 0; i < mScopes.size() && mScopes[i]; ++i) {
            const TQNSymbolScope& scope = *mScopes[i];
            if (Same(scope.OwnerFunctionName, AFunctionName) && Same(scope.OwnerStateName, AStateName) &&
                Same(scope.OwnerClassName, AClassName) && Same(scope.SourceFileName, ASourceFileName)) {
                if (i > 0)
                    std::rotate(mScopes.begin(), mScopes.begin() + std::ptrdiff_t(i),
                                mScopes.begin() + std::ptrdiff_t(i) + 1);
                return mScopes.front();
            }
        }
        std::rotate(mScopes.begin(), mScopes.end() - 1, mScopes.end());
        mScopes.front() = Make();
        return mScopes.front();
    }
    void Clear() { mScopes = {}; }

private:
    static bool Same(const QString& A, const QString& B)
    {
        return A.size() == B.size() && (A.constData() == B.constData() || A.isEmpty());
    }

    std::array<TQNSymbolScopePtr, 4> mScopes;
};
