#pragma once
// The small game the Find References tests search: a base class Actor with a function Tick
// overridden in Engine and in two mod packages, a static function, a state function, a
// variable used in every form, textures declared by #exec lines in two packages and used by
// literals, Skin= and exec lines, and Deus Ex event-manager registrations and sends.
//
//   Core/Classes/Object.uc         class Object; static Log
//   Engine/Classes/Actor.uc        class Actor; the six event-manager natives; Health;
//                                  Tick; static Helper
//   Engine/Classes/Pawn.uc         class Pawn extends Actor; textures Foo (group Skins) and
//                                  Bar; Tick overriding Actor's; state Idle with its own Tick
//   ModA/Classes/ScoutPawn.uc      class ScoutPawn extends Pawn; Tick; uses of Foo; event
//                                  registration of OnAlarm and sends of 'Alarm'
//   ModB/Classes/GuardPawn.uc      class GuardPawn expands Engine.Pawn; a sound Foo and a
//                                  texture Bar of its own; registers ScoutPawn's OnAlarm
//   ModB/Classes/Bystander.uc      class Bystander extends Object: no Tick anywhere

#include "GameTreeFixture.h"
#include "QNFindReferencesTypes.h"
#include "QNProjectIndex.h"

#include <QString>
#include <QStringList>

#include <memory>

class TReferenceGame {
public:
    TReferenceGame();

    const QString& Root() const { return mTree.Root(); }
    TGameTreeFixture& Tree() { return mTree; }
    TQNProjectIndex& Index() { return *mIndex; }
    // A new index holding every script of the game's packages, as after background indexing.
    void ResetIndex();

    // The real path of a script by class name (any case).
    QString ScriptPath(const QString& ClassName) const { return mTree.ScriptPath(ClassName); }
    // "Kind File.uc:Line:Column" of the place marked "|" in a snippet of the class's script;
    // the snippet must occur once.
    QString Place(const char* KindText, const QString& ClassName, const QString& Snippet) const;
    // The declaration of that kind and name in the class's indexed script (state members
    // need the state); null when none.
    const TQNSymbol* Declaration(const QString& ClassName, TQNSymbolKind Kind, const QString& Name,
                                 const QString& StateName = QString());
    TQNSymbolIdentity Identity(const QString& ClassName, TQNSymbolKind Kind, const QString& Name,
                               const QString& StateName = QString())
    {
        return TQNSymbolIdentity::FromSymbol(Declaration(ClassName, Kind, Name, StateName));
    }

    // The items as "Kind File.uc:Line:Column", sorted.
    static QStringList Describe(const TQNReferenceItemList& Items);

private:
    TGameTreeFixture mTree;
    std::unique_ptr<TQNProjectIndex> mIndex;
};
