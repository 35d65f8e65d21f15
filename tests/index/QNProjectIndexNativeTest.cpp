/*
 * Tests how native functions in Actor.uc lead to their C++ exec implementations, and how the index
 * collects and resolves Deus Ex event-manager calls. WriteGame puts Actor.uc, a C++ header and
 * source under Engine, and Guard and Watcher under Game, then makes both classes folders known to
 * the index. NativeAt finds a declaration in Actor's parsed file and asks the index for the C++
 * implementation at that declaration's line and column. Other tests check the raw native-index
 * parser, when C++ files are read, when the cached event-manager support answer is dropped, and
 * how callback names resolve through receivers and the state chain.
 */
#include "GameTreeFixture.h"
#include "QNCppProjectIndex.h"
#include "QNProjectIndex.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace {

// Class Actor with the event-manager natives; SendIndex lets a test break the support test.
QString ActorScript(int SendIndex = 713)
{
    // Declares the six AI natives 710 to 716 with one spacing variant, a native with no index
    // (Foo), Moved with index 900, a native operator, a native(5) that appears only in a comment,
    // and an #exec texture import. The default SendIndex 713 completes the set, while 712 leaves
    // index 713 missing.
    return QStringLiteral("class Actor extends Object native;\n"
                          "native(710) final function AISetEventCallback(name EventName, name CallbackName, "
                          "optional name ScoreCallbackName);\n"
                          "native(711) final function AIClearEventCallback(name EventName);\n"
                          "native(%1) final function AISendEvent(name EventName, int EventType);\n"
                          "native ( 714 ) final function AIStartEvent(name EventName, int EventType);\n"
                          "native(715) final function AIEndEvent(name EventName, int EventType);\n"
                          "native(716) final function AIClearEvent(name EventName);\n"
                          "native final function Foo();\n"
                          "native(900) final function Moved();\n"
                          "native(901) static final operator(16) float * (float A, float B);\n"
                          "function Plain(); // native(5) in a comment\n"
                          "#exec TEXTURE IMPORT NAME=Stone FILE=Textures\\Stone.pcx\n")
        .arg(SendIndex);
}

// Registrations: 710 for AActor; 900 only for another class, so Moved falls back to its name.
const char* const kActorSource = R"(void AActor::execAISetEventCallback( FFrame& Stack, RESULT_DECL )
{
}
IMPLEMENT_FUNCTION( AActor, 710, execAISetEventCallback );
void AActor::execFoo( FFrame& Stack, RESULT_DECL )
{
}
void AActor::execMoved( FFrame& Stack, RESULT_DECL )
{
}
void APawn::execWalk( FFrame& Stack, RESULT_DECL )
{
}
IMPLEMENT_FUNCTION( APawn, 900, execWalk );
void AActor::execMultiply_FloatFloat( FFrame& Stack, RESULT_DECL )
{
}
IMPLEMENT_FUNCTION( AActor, 901, execMultiply_FloatFloat );
)";

// Guard: a hunting pawn registers callbacks in state Attacking and for another actor.
const char* const kGuardScript = R"(class Guard extends Actor;

var Watcher Buddy;

function OnAlarm(name Event, EAIEventState State, XAIParams Params) {}
function ScoreAlarm(actor Receiver, actor Sender, float Score) { return Score; }

state Attacking
{
    function OnAlarm(name Event, EAIEventState State, XAIParams Params) {}
    function BeginState()
    {
        local Watcher Other;
        AISetEventCallback('Alarm', 'OnAlarm', 'ScoreAlarm');
        Other.AISetEventCallback('Alarm', 'OnAlarm');
        Buddy.AISetEventCallback('Noise', 'OnNoise');
        AISetEventCallback('Alarm', 'OnAlarm');
    }
}

function Tick(float Delta)
{
    AISendEvent('Alarm', EAITYPE_Visual);
    AISetEventCallback('Alarm', 'OnAlarm');
}
)";

// Watcher declares both callbacks that are registered on the Other local and the Buddy variable in
// Guard.
const char* const kWatcherScript = R"(class Watcher extends Actor;

function OnAlarm(name Event, EAIEventState State, XAIParams Params) {}
function OnNoise(name Event, EAIEventState State, XAIParams Params) {}
)";

QString Where(const TQNSymbol* Symbol)
{
    if (!Symbol)
        return QStringLiteral("<none>");
    const QString owner = Symbol->OwnerStateName().isEmpty()
                              ? Symbol->OwnerClassName()
                              : Symbol->OwnerClassName() + QLatin1Char('.') + Symbol->OwnerStateName();
    return owner + QStringLiteral("::") + Symbol->Name;
}

class ProjectIndexNative : public ::testing::Test {
protected:
    void WriteGame(int SendIndex = 713)
    {
        // The script is rewritten on each call, so the SendIndex chosen by a test decides which
        // natives Actor declares.
        mActorPath = mTree.WriteScript(QStringLiteral("Engine"), QStringLiteral("Actor.uc"), ActorScript(SendIndex));
        // The header declares execAISetEventCallback in AActor; with the source file below, these
        // are the 2 C++ files the C++ index reads.
        mTree.WriteFile(QStringLiteral("Engine/Inc/EngineClasses.h"),
                        QStringLiteral("class AActor : public UObject\n{\npublic:\n"
                                       "\tvoid execAISetEventCallback( FFrame& Stack, RESULT_DECL );\n};\n"));
        mTree.WriteFile(QStringLiteral("Engine/src/UnActor.cpp"), QString::fromLatin1(kActorSource));
        mGuardPath =
            mTree.WriteScript(QStringLiteral("Game"), QStringLiteral("Guard.uc"), QString::fromLatin1(kGuardScript));
        mTree.WriteScript(QStringLiteral("Game"), QStringLiteral("Watcher.uc"), QString::fromLatin1(kWatcherScript));
        // Registers the Engine and Game classes folders so that Actor, Guard and Watcher can load
        // on demand.
        mIndex.RememberClassDirectory(QFileInfo(mActorPath).path());
        mIndex.RememberClassDirectory(QFileInfo(mGuardPath).path());
    }

    // The C++ implementation reached from the declaration of the named function in Actor.uc.
    QString NativeAt(const QString& Name, int ColumnOffset = 0)
    {
        // Needs Actor to be parsed already; each failure has its own marker so a test can tell a
        // missing file, a missing name and a failed lookup apart.
        const TQNParsedFile* file = mIndex.GetParsedFile(mActorPath);
        if (!file)
            return QStringLiteral("<no file>");
        for (const auto& symbol : file->Symbols) {
            // Names are compared case-sensitively and the first match wins, which is enough for
            // the distinct names in ActorScript.
            if (symbol->Name != Name)
                continue;
            TQNSymbol* implementation = nullptr;
            // ColumnOffset shifts the query column away from the start of the name, to test how
            // far into the declaration a position may be.
            if (!mIndex.FindNativeCppImplementationAtDeclaration(mActorPath, symbol->Line,
                                                                 symbol->Column + ColumnOffset, implementation))
                return QStringLiteral("<none>");
            // Formats as "Class::Name TypeName" for the implementation found.
            return implementation->OwnerClassName() + QStringLiteral("::") + implementation->Name + QLatin1Char(' ') +
                   implementation->TypeName;
        }
        return QStringLiteral("<no symbol>");
    }

    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
    // Path of Actor.uc, used both to find its parsed file and to query declarations in it.
    QString mActorPath;
    // Path of Guard.uc, used by the position query on Guard's call sites.
    QString mGuardPath;
};

} // namespace

TEST(NativeFunctionIndex, IsReadFromTheRawDeclarationText)
{
    // Each row gives the raw text, whether an index should be found, and the index expected, which
    // is -1 when none is found.
    const struct {
        const char* Text;
        bool bFound;
        int Index;
    } cases[] = {
        {"native(710) final function AISetEventCallback()", true, 710},
        {"native ( 710 ) final function X()", true, 710},
        {"final NATIVE(\t710)", true, 710},
        {"final native(710) function X()", true, 710},
        {"native function X()", false, -1},
        {"nativeevent(3) function X()", false, -1},
        {"_native(3) function X()", false, -1},
        {"native(x) native(12)", true, 12},
        {"native(99999999999) function X()", false, -1},
        {"", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Seeded with 7 so that every row, found or not, proves the function overwrites it.
        std::int32_t index = 7;
        // From the rows: the keyword ignores case and may appear after other words, spaces and
        // tabs may sit inside the brackets, a keyword glued to other letters does not count, a
        // non-number is skipped for a later native(12), and a value too big for 32 bits is
        // rejected.
        EXPECT_EQ(TryExtractNativeFunctionIndex(QString::fromLatin1(c.Text), index), c.bFound);
        EXPECT_EQ(index, c.Index);
    }
}

TEST_F(ProjectIndexNative, NativeFunctionsAreRecognisedByTheWordToken)
{
    WriteGame();
    // Only Actor needs loading, since every symbol checked here is declared there.
    ASSERT_TRUE(mIndex.EnsureClassIndexed(QStringLiteral("Actor")));
    const struct {
        const char* Name;
        bool bNative;
    } cases[] = {{"AISetEventCallback", true}, {"Foo", true}, {"*", false}, {"Plain", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TQNSymbol* symbol = nullptr;
        ASSERT_TRUE(mIndex.FindSymbolInClass(QStringLiteral("Actor"), QLatin1StringView(c.Name), symbol));
        EXPECT_EQ(TQNProjectIndex::ScriptSymbolIsNative(symbol), c.bNative);
    }
    // A null symbol is reported as not native.
    EXPECT_FALSE(TQNProjectIndex::ScriptSymbolIsNative(nullptr));
}

TEST_F(ProjectIndexNative, NativeDeclarationsLeadToTheirCppImplementation)
{
    WriteGame();
    ASSERT_TRUE(mIndex.EnsureClassIndexed(QStringLiteral("Actor")));
    // Parsing the script reads no C++; the first native lookup triggers the read.
    EXPECT_EQ(mIndex.CppProjectIndex()->FileCount(), 0u); // nothing read before the first lookup

    // By native index, also from the column just after the name.
    EXPECT_EQ(NativeAt(QStringLiteral("AISetEventCallback")),
              QStringLiteral("AActor::execAISetEventCallback C++ implementation"));
    // The first lookup read both the header and the source file.
    EXPECT_EQ(mIndex.CppProjectIndex()->FileCount(), 2u);
    // AISetEventCallback is 18 characters long, so offset 18 is the column just past the name,
    // which still counts, while 19 falls outside it.
    EXPECT_EQ(NativeAt(QStringLiteral("AISetEventCallback"), 18),
              QStringLiteral("AActor::execAISetEventCallback C++ implementation"));
    EXPECT_EQ(NativeAt(QStringLiteral("AISetEventCallback"), 19), QStringLiteral("<none>"));
    // No index in the declaration: the exec name.
    EXPECT_EQ(NativeAt(QStringLiteral("Foo")), QStringLiteral("AActor::execFoo C++ implementation"));
    // Index registered for another class only: the exec name.
    EXPECT_EQ(NativeAt(QStringLiteral("Moved")), QStringLiteral("AActor::execMoved C++ implementation"));
    // Operators and non-native functions never resolve.
    EXPECT_EQ(NativeAt(QStringLiteral("*")), QStringLiteral("<none>"));
    EXPECT_EQ(NativeAt(QStringLiteral("Plain")), QStringLiteral("<none>"));
}

TEST_F(ProjectIndexNative, LookupWithoutReadingOnlyAsksWhatIsIndexed)
{
    WriteGame();
    const TQNSymbol* symbol = nullptr;
    // Actor loads on demand here, while no C++ file has been read yet.
    ASSERT_TRUE(mIndex.FindSymbolInClass(QStringLiteral("Actor"), QStringLiteral("Foo"), symbol));
    TQNSymbol* implementation = nullptr;
    // The false argument forbids reading C++ files; the C++ index is still empty, so the lookup
    // fails and reads nothing.
    EXPECT_FALSE(mIndex.FindNativeCppImplementationForSymbol(symbol, implementation, false));
    EXPECT_EQ(mIndex.CppProjectIndex()->FileCount(), 0u);
    // Allowed to read, the lookup loads the C++ files and finds execFoo.
    EXPECT_TRUE(mIndex.FindNativeCppImplementationForSymbol(symbol, implementation));
    // Now that the files are indexed, the lookup without reading succeeds too.
    EXPECT_TRUE(mIndex.FindNativeCppImplementationForSymbol(symbol, implementation, false));

    // Clear forgets the C++ files too.
    mIndex.Clear();
    EXPECT_EQ(mIndex.CppProjectIndex()->FileCount(), 0u);
}

TEST_F(ProjectIndexNative, PackageWithoutCppFoldersResolvesNothing)
{
    // Bare has no C++ folders beside its classes folder.
    const QString path = mTree.WriteScript(QStringLiteral("Bare"), QStringLiteral("Bare.uc"),
                                           QStringLiteral("class Bare;\nnative final function Foo();\n"));
    mIndex.AddOrUpdateFileFromDisk(path);
    TQNSymbol* implementation = nullptr;
    EXPECT_FALSE(mIndex.FindNativeCppImplementationAtDeclaration(path, 2, 24, implementation));
    EXPECT_EQ(implementation, nullptr);
    // Folders made later are not listed again until the index is cleared.
    mTree.WriteFile(QStringLiteral("Bare/Src/Bare.cpp"),
                    QStringLiteral("void ABare::execFoo( FFrame& Stack, RESULT_DECL ) {}"));
    // The new source is never seen, because Bare's folders were listed once, before it was
    // written.
    EXPECT_FALSE(mIndex.FindNativeCppImplementationAtDeclaration(path, 2, 24, implementation));
}

TEST_F(ProjectIndexNative, EventManagerSupportNeedsTheSixNativesOfActor)
{
    // AISendEvent becomes native(712), so index 713 is missing and support is denied.
    WriteGame(712);
    EXPECT_FALSE(mIndex.SupportsDeusExEventManager());
    mIndex.EnsureClassIndexed(QStringLiteral("Guard"));
    // Starts with one null entry, so the empty check below shows that collecting clears the list
    // first.
    TQNEventManagerCallSiteList calls{nullptr};
    mIndex.CollectEventManagerCallsByEvent(QStringLiteral("Alarm"), &calls);
    EXPECT_TRUE(calls.empty());
    // Resources do not depend on the event manager.
    TQNSymbolRefList resources;
    // The #exec texture import is found by a name in capitals, even without event-manager support.
    mIndex.CollectResourceSymbolsByName(QStringLiteral("STONE"), &resources);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0]->Kind, uskTextureResource);

    // Replacing Actor resets the cached answer.
    mIndex.AddOrUpdateFile(mActorPath, ActorScript());
    EXPECT_TRUE(mIndex.SupportsDeusExEventManager());
    mIndex.CollectEventManagerCallsByEvent(QStringLiteral("alarm"), &calls);
    // Lowercase alarm matches the five Alarm calls in Guard: three registrations in BeginState,
    // and the send and the registration in Tick; the Noise call is left out.
    EXPECT_EQ(calls.size(), 5u);
}

TEST_F(ProjectIndexNative, MissingActorIsRememberedUntilTheIndexChanges)
{
    // Only Guard exists, in Game's classes folder; no Actor is anywhere in the tree.
    const QString folder = QFileInfo(mTree.WriteScript(QStringLiteral("Game"), QStringLiteral("Guard.uc"),
                                                       QString::fromLatin1(kGuardScript)))
                               .path();
    mIndex.RememberClassDirectory(folder);
    EXPECT_FALSE(mIndex.SupportsDeusExEventManager());

    // Actor appears in the known folder: the remembered failure holds, no disk search.
    mTree.WriteFile(QStringLiteral("Game/Classes/Actor.uc"), ActorScript());
    // The earlier failure is reused, and Actor is not even parsed.
    EXPECT_FALSE(mIndex.SupportsDeusExEventManager());
    EXPECT_EQ(mIndex.GetParsedFile(mTree.Root() + QStringLiteral("/Game/Classes/Actor.uc")), nullptr);

    // Any change of the index makes the next query look again, in what the index knows: the
    // folder was listed once, and a file another program put there is not seen...
    mIndex.AddOrUpdateFile(mTree.Root() + QStringLiteral("/Game/Classes/Scratch.uc"), QStringLiteral("class Scratch;"));
    EXPECT_FALSE(mIndex.SupportsDeusExEventManager());
    // ...until it becomes known, here by being opened.
    mIndex.RememberRelatedPackageDirectoriesForFile(mTree.Root() + QStringLiteral("/Game/Classes/Actor.uc"));
    EXPECT_TRUE(mIndex.SupportsDeusExEventManager());

    // A newly known folder also counts as a change.
    TQNProjectIndex other;
    other.RememberClassDirectory(mTree.Root() + QStringLiteral("/Nowhere/Classes"));
    // The registered folder does not exist, so no Actor is found and that failure is cached.
    EXPECT_FALSE(other.SupportsDeusExEventManager());
    other.RememberClassDirectory(folder);
    // Making a second folder known drops the cached failure, and this folder holds the Actor
    // written above.
    EXPECT_TRUE(other.SupportsDeusExEventManager());
}

TEST_F(ProjectIndexNative, CallbacksResolveThroughReceiverAndStateChain)
{
    WriteGame();
    ASSERT_TRUE(mIndex.EnsureClassIndexed(QStringLiteral("Guard")));
    TQNEventManagerCallSiteList registrations;
    // The four OnAlarm registrations in Guard: two on self inside Attacking, one on the Watcher
    // local, and one in Tick outside states.
    mIndex.CollectEventManagerRegistrationsForCallback(QStringLiteral("OnAlarm"), false, &registrations);
    ASSERT_EQ(registrations.size(), 4u);
    // Sorting by line makes the order match the expected list, whatever order the collection
    // returned.
    std::sort(registrations.begin(), registrations.end(),
              [](const auto* A, const auto* B) { return A->CallToken.Line < B->CallToken.Line; });
    // Self calls in Attacking pick that state's own OnAlarm, the call on the Watcher local picks
    // Watcher's, and the call in Tick picks Guard's class function.
    const char* const expected[] = {"Guard.Attacking::OnAlarm", "Watcher::OnAlarm", "Guard.Attacking::OnAlarm",
                                    "Guard::OnAlarm"};
    for (std::size_t i = 0; i < registrations.size(); ++i) {
        SCOPED_TRACE(i);
        const TQNSymbol* symbol = nullptr;
        EXPECT_TRUE(mIndex.ResolveEventManagerCallback(registrations[i], false, symbol));
        EXPECT_EQ(Where(symbol), QLatin1StringView(expected[i]));
    }
    const TQNSymbol* score = nullptr;
    // The first registration names ScoreAlarm as its score callback, found in Guard outside
    // states.
    ASSERT_TRUE(mIndex.ResolveEventManagerCallback(registrations[0], true, score));
    EXPECT_EQ(Where(score), QStringLiteral("Guard::ScoreAlarm"));
    // The second registration passes no score callback.
    EXPECT_FALSE(mIndex.ResolveEventManagerCallback(registrations[1], true, score));

    // A class variable as receiver.
    mIndex.CollectEventManagerRegistrationsForCallback(QStringLiteral("onnoise"), false, &registrations);
    ASSERT_EQ(registrations.size(), 1u);
    const TQNSymbol* noise = nullptr;
    EXPECT_TRUE(mIndex.ResolveEventManagerCallback(registrations[0], false, noise));
    EXPECT_EQ(Where(noise), QStringLiteral("Watcher::OnNoise"));

    mIndex.CollectEventManagerRegistrationsForCallback(QStringLiteral("ScoreAlarm"), true, &registrations);
    // With the flag set, ScoreAlarm matches only as a score callback, in the one registration that
    // names it.
    EXPECT_EQ(registrations.size(), 1u);
}

TEST_F(ProjectIndexNative, CallbackTargetsAreDistinct)
{
    WriteGame();
    ASSERT_TRUE(mIndex.EnsureClassIndexed(QStringLiteral("Guard")));
    TQNSymbolRefList targets;
    // Three distinct functions, even though OnAlarm in Attacking is registered twice; the names
    // are sorted because the order is not fixed.
    mIndex.CollectEventManagerCallbackTargets(QStringLiteral("Alarm"), false, &targets);
    QStringList names;
    for (const TQNSymbol* target : targets)
        names.append(Where(target));
    names.sort();
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("Guard.Attacking::OnAlarm,Guard::OnAlarm,Watcher::OnAlarm"));
    mIndex.CollectEventManagerCallbackTargets(QStringLiteral("Alarm"), true, &targets);
    // With the flag set, four targets come back instead of three.
    EXPECT_EQ(targets.size(), 4u);
    // An empty event name gives an empty list, after the previous contents are cleared.
    mIndex.CollectEventManagerCallbackTargets(QString(), true, &targets);
    EXPECT_TRUE(targets.empty());
    // A null output list must be accepted without a crash.
    mIndex.CollectEventManagerCallbackTargets(QStringLiteral("Alarm"), true, nullptr);
}

TEST_F(ProjectIndexNative, CallAtPositionNamesTheLiteral)
{
    WriteGame();
    ASSERT_TRUE(mIndex.EnsureClassIndexed(QStringLiteral("Guard")));
    // Finds the line of the registration with a score callback; indexOf is 0-based, so 1 is added
    // for a 1-based line.
    const QStringList lines = QString::fromLatin1(kGuardScript).split(QLatin1Char('\n'));
    const int line =
        int(lines.indexOf(QStringLiteral("        AISetEventCallback('Alarm', 'OnAlarm', 'ScoreAlarm');"))) + 1;
    ASSERT_GT(line, 0);
    // The 1-based column of the O in OnAlarm, inside its quotes.
    const int callbackColumn = int(lines[line - 1].indexOf(QStringLiteral("OnAlarm"))) + 1;
    const TQNEventManagerCallSite* call = nullptr;
    TQNEventManagerNavigationKind kind = emnkEventName;
    std::int32_t start = 0;
    std::int32_t end = 0;
    // A position 3 characters into OnAlarm picks the callback literal; the span runs over its 7
    // letters, columns callbackColumn to callbackColumn + 6, without the quotes.
    ASSERT_TRUE(mIndex.FindEventManagerCallAt(mGuardPath, line, callbackColumn + 3, call, kind, start, end));
    EXPECT_EQ(kind, emnkCallback);
    EXPECT_EQ(start, callbackColumn);
    EXPECT_EQ(end, callbackColumn + 6);
    // Column 3 lies in the indentation, where no call is, so the call output is cleared.
    EXPECT_FALSE(mIndex.FindEventManagerCallAt(mGuardPath, line, 3, call, kind, start, end));
    EXPECT_EQ(call, nullptr);
    // A file the index has not parsed has no call sites.
    EXPECT_FALSE(
        mIndex.FindEventManagerCallAt(QStringLiteral("Unknown.uc"), line, callbackColumn, call, kind, start, end));
}
