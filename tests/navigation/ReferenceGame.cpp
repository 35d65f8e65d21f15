/*
 * Builds a small game on disk from six inline scripts in four edit packages, then indexes every
 * script so Find References tests start from a fully parsed project. The constructor writes the
 * ini and all scripts before ResetIndex, because the index finds its package folders through the
 * ini under the tree root. Place turns a "|"-marked snippet into the same "Kind
 * File.uc:Line:Column" text that Describe builds from reference items, so expected and found
 * places compare as sorted string lists. Declaration finds a symbol by class, kind, name and
 * owning state, all compared without case.
 */
#include "ReferenceGame.h"

#include "QNAnsiText.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const char* const kObject = R"(class Object native;

native(231) final static function Log(coerce string S, optional name Tag);
)";

const char* const kActor = R"(class Actor extends Object native;

var int Health;

native(710) final function AISetEventCallback(name EventName, name CallbackName, optional name ScoreCallbackName);
native(711) final function AIClearEventCallback(name EventName);
native(713) final function AISendEvent(name EventName, int EventType);
native(714) final function AIStartEvent(name EventName, int EventType);
native(715) final function AIEndEvent(name EventName, int EventType);
native(716) final function AIClearEvent(name EventName);

function Tick(float DeltaTime)
{
}

static function int Helper(int X)
{
    return X;
}
)";

// Pawn's Tick names Tick in a comment and in a string beside real uses: a Super call, plain and
// compound assignments, both increments, an array index and a call to Actor's static Helper.
const char* const kPawn = R"(class Pawn extends Actor;

#exec TEXTURE IMPORT NAME=Foo FILE=Textures\Foo.pcx GROUP=Skins
#exec TEXTURE IMPORT NAME=Bar FILE=Textures\Bar.pcx

var Pawn NextPawn;
var int Counts[4];

function Tick(float DeltaTime)
{
    // Tick in a comment is no use
    Log("Tick in a string is no use either");
    Super.Tick(DeltaTime);
    Health = 1;
    Health += 2;
    Health <<= 1;
    ++Health;
    Health++;
    Counts[Health] = 1;
    if (Health == 1)
        Log("Health " $ Health);
    Helper(Health);
}

state Idle
{
    function Tick(float DeltaTime)
    {
        Global.Tick(DeltaTime);
    }
}

defaultproperties
{
    Skin=Bar
}
)";

// The four texture literals name Foo by package, group and name, by package and name, through
// another package, and by bare name.
const char* const kScoutPawn = R"(class ScoutPawn extends Pawn;

#exec MESHMAP SETTEXTURE MESHMAP=Scout NUM=0 TEXTURE=Foo

var Texture Look;

function Tick(float DeltaTime)
{
    Super.Tick(DeltaTime);
    Tick (DeltaTime);
    Tick;
    Helper(1);
}

function BeginPlay()
{
    Look = Texture'Engine.Skins.Foo';
    Look = Texture'Engine.Foo';
    Look = Texture'ModB.Foo';
    Look = Texture'Bar';
    AISetEventCallback('Alarm', 'OnAlarm', 'ScoreAlarm');
    AISendEvent('Alarm', 1);
}

function OnAlarm(name EventName)
{
}

function float ScoreAlarm(Actor Receiver, Actor Sender, float Score)
{
    return Score;
}

defaultproperties
{
    Skin=Foo
}
)";

// GuardPawn uses "expands" with a package-qualified parent, and declares a sound Foo and a texture
// Bar that share names with Pawn's textures.
const char* const kGuardPawn = R"(class GuardPawn expands Engine.Pawn;

#exec AUDIO IMPORT NAME=Foo FILE=Sounds\Foo.wav
#exec TEXTURE IMPORT NAME=Bar FILE=Textures\Bar2.pcx

function Tick(float DeltaTime)
{
    local Pawn P;
    P.Tick(DeltaTime);
    AISendEvent('Alarm', 2);
}

function Alert(ScoutPawn Scout)
{
    Scout.AISetEventCallback('Alarm', 'OnAlarm');
}
)";

// The string opened in Wait is never closed, so "Tick" sits inside an unterminated literal.
const char* const kBystander = R"(class Bystander extends Object;

var string Unclosed;

function Wait()
{
    Unclosed = "Tick
}
)";

} // namespace

TReferenceGame::TReferenceGame()
{
    mTree.WriteIni(QStringLiteral("System/DeusEx.ini"),
                   {QStringLiteral("EditPackages=Core"), QStringLiteral("EditPackages=Engine"),
                    QStringLiteral("EditPackages=ModA"), QStringLiteral("EditPackages=ModB")});
    mTree.WriteScript(QStringLiteral("Core"), QStringLiteral("Object.uc"), QString::fromLatin1(kObject));
    mTree.WriteScript(QStringLiteral("Engine"), QStringLiteral("Actor.uc"), QString::fromLatin1(kActor));
    mTree.WriteScript(QStringLiteral("Engine"), QStringLiteral("Pawn.uc"), QString::fromLatin1(kPawn));
    mTree.WriteScript(QStringLiteral("ModA"), QStringLiteral("ScoutPawn.uc"), QString::fromLatin1(kScoutPawn));
    mTree.WriteScript(QStringLiteral("ModB"), QStringLiteral("GuardPawn.uc"), QString::fromLatin1(kGuardPawn));
    mTree.WriteScript(QStringLiteral("ModB"), QStringLiteral("Bystander.uc"), QString::fromLatin1(kBystander));
    // The index is built last so that it sees every script written above.
    ResetIndex();
}

void TReferenceGame::ResetIndex()
{
    // A fresh index drops whatever an earlier test left in the old one.
    mIndex = std::make_unique<TQNProjectIndex>();
    // This must come before CollectKnownClassDirectories, which lists the folders remembered here.
    mIndex->RememberEditPackageDirectoriesForRoot(mTree.Root());
    // What the background indexer leaves behind: every script of the packages parsed.
    QStringList folders;
    mIndex->CollectKnownClassDirectories(&folders);
    for (const QString& folder : folders)
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.uc")}, QDir::Files))
            mIndex->AddOrUpdateFileFromDisk(folder + QLatin1Char('/') + name);
}

QString TReferenceGame::Place(const char* KindText, const QString& ClassName, const QString& Snippet) const
{
    const QString path = mTree.ScriptPath(ClassName);
    QString text;
    TryReadAnsiTextFile(path, text);
    // Example: for "Super.|Tick" bar is 6 and plain is "Super.Tick"; if that text starts at offset
    // 100, position 106 points at the "T".
    const qsizetype bar = Snippet.indexOf(QLatin1Char('|'));
    QString plain = Snippet;
    plain.remove(bar, 1);
    const qsizetype at = text.indexOf(plain);
    EXPECT_GE(at, 0) << "snippet not found: " << Snippet.toStdString();
    // Searching again from one past the first hit checks that the snippet marks one place only.
    EXPECT_EQ(text.indexOf(plain, at + 1), -1) << "snippet not unique: " << Snippet.toStdString();
    const qsizetype position = at + bar;
    // The line is one more than the newlines before position; the column counts from just after
    // the last newline before it, and on the first line lastIndexOf gives -1, so the column is
    // position plus one.
    const int line = int(text.left(position).count(QLatin1Char('\n'))) + 1;
    const int column = int(position - (text.lastIndexOf(QLatin1Char('\n'), position - 1) + 1)) + 1;
    return QStringLiteral("%1 %2:%3:%4")
        .arg(QString::fromLatin1(KindText), QFileInfo(path).fileName())
        .arg(line)
        .arg(column);
}

const TQNSymbol* TReferenceGame::Declaration(const QString& ClassName, TQNSymbolKind Kind, const QString& Name,
                                             const QString& StateName)
{
    const TQNParsedFile* file = nullptr;
    if (!mIndex->FindParsedFileByClass(ClassName, file))
        return nullptr;
    // The first match wins; an empty StateName matches only symbols whose owner state name is
    // empty, so a state function such as Idle's Tick needs its state named.
    for (const auto& symbol : file->Symbols)
        if (symbol->Kind == Kind && symbol->Name.compare(Name, Qt::CaseInsensitive) == 0 &&
            symbol->OwnerStateName().compare(StateName, Qt::CaseInsensitive) == 0)
            return symbol.get();
    return nullptr;
}

QStringList TReferenceGame::Describe(const TQNReferenceItemList& Items)
{
    QStringList lines;
    for (const TQNReferenceItem& item : Items)
        lines << QStringLiteral("%1 %2:%3:%4")
                     .arg(QNReferenceKindToText(item.Kind), QFileInfo(item.FileName).fileName())
                     .arg(item.Line)
                     .arg(item.Column);
    // Sorting makes the result independent of the order in which the collector reports items.
    lines.sort();
    return lines;
}
