/*
 * Parses the SentryDrone.uc fixture from the test data directory and compares the whole result
 * with hand-written expectations. The outline test checks the class, resources, types, functions,
 * states and labels in the order the parser emits them. The fold-range test checks the fold kinds,
 * names and spans. The third test checks selected members, every default value and every
 * event-manager call site. Each test reparses the file through ParseFixture, which reads it as
 * Latin-1 and hands it to ParseSentryDrone. Nothing is cached between tests, so they don't depend
 * on the order they run in.
 */
#include "QNParser.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Uses a fresh parser on each call and always passes the same source name, so every symbol reports
// "SentryDrone.uc" whatever path the text came from.
std::unique_ptr<TQNParsedFile> ParseSentryDrone(const QString& text)
{
    TQNParser parser;
    return parser.ParseText(QStringLiteral("SentryDrone.uc"), text);
}

// Linear search that returns the first symbol matching both kind and name, or nullptr. Several
// callers dereference the result directly, so their test crashes rather than fails if the symbol
// is missing.
const TQNSymbol* FindIn(const TQNParsedFile& file, TQNSymbolKind kind, const QString& name)
{
    for (const auto& symbol : file.Symbols)
        if (symbol->Kind == kind && symbol->Name == name)
            return symbol.get();
    return nullptr;
}

} // namespace

// A realistic actor class: the outline (what the method navigator and the symbol picker
// show) and the fold ranges must come out whole and in order.
class ParserFixture : public ::testing::Test {
protected:
    // Uses EXPECT rather than ASSERT on open because gtest's ASSERT macros can only be used in
    // functions returning void. A missing fixture is reported as a failure, and parsing still goes
    // on with whatever readAll returns.
    static std::unique_ptr<TQNParsedFile> ParseFixture()
    {
        QFile f(QStringLiteral(QN_TEST_DATA_DIR "/SentryDrone.uc"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Latin-1 maps each byte to one character, so the columns in the expectations below count
        // bytes of the fixture.
        return ParseSentryDrone(QString::fromLatin1(f.readAll()));
    }
};

TEST_F(ParserFixture, Outline)
{
    const auto file = ParseFixture();
    EXPECT_EQ(file->ClassName, "SentryDrone");
    EXPECT_EQ(file->ParentClassName, "ScriptedPawn");
    QStringList outline;
    // Symbols is in parse order, so comparing whole lists checks the order as well as the
    // contents.
    for (const auto& s : file->Symbols) {
        switch (s->Kind) {
        // Variables, parameters, locals and enum tags are dropped. Every other kind stays in the
        // list, including resources, replication and defaultproperties.
        case uskVariable:
        case uskParameter:
        case uskLocalVariable:
        case uskEnumTag:
            continue;
        default:
            break;
        }
        // The owner is appended as ".Name" only when there is one. For example, BeginState inside
        // state Idle prints "BeginState.Idle", and a struct nested in NoiseRecord prints
        // "Stamp.NoiseRecord" because the enclosing struct is reported as its owner state.
        const QString owner = s->OwnerStateName().isEmpty() ? QString() : QLatin1Char('.') + s->OwnerStateName();
        outline << QStringLiteral("%1 %2%3 %4:%5")
                       .arg(QNSymbolKindToString(s->Kind), s->Name, owner)
                       .arg(s->Line)
                       .arg(s->Column);
    }
    const QStringList expected = {
        "class SentryDrone 6:7",
        "mesh resource SentryDroneMesh 11:24",
        "texture resource SentryDroneSkin 13:27",
        "texture resource SentryDroneGlow 14:28",
        "sound resource DroneHum 15:50",
        "enum EDroneMode 19:6",
        "struct PatrolStop 28:8",
        "struct NoiseRecord 36:15",
        "struct Stamp.NoiseRecord 41:9",
        "enum EHoverState 56:10",
        "const MAX_STOPS 66:7",
        "const ALERT_RADIUS 67:7",
        "replication replication 69:1",
        "function PostBeginPlay 78:10",
        "function HandleLoudNoise 97:10",
        "function ScoreLoudNoise 119:16",
        "function HandleDistress 124:10",
        "function IsIgnored 130:25",
        "function TraceGround 145:34",
        "function ModeName 147:30",
        "function ServerReportNoise 160:10",
        "function Destroyed 162:7",
        "state Idle 171:12",
        "function BeginState.Idle 175:11",
        "function SeePlayer.Idle 180:8",
        "state label Begin.Idle 187:1",
        "state label Wait.Idle 190:1",
        "state Patrolling 200:7",
        "function Timer.Patrolling 202:11",
        "function NextStopLocation.Patrolling 207:18",
        "state label Begin.Patrolling 216:1",
        "state Alerted 223:17",
        "function BeginState.Alerted 227:11",
        "function Timer.Alerted 233:11",
        "state label Begin.Alerted 238:1",
        "state label Search.Alerted 241:1",
        "state Disabled 246:9",
        "function BeginState.Disabled 248:11",
        "defaultproperties defaultproperties 261:1",
    };
    EXPECT_EQ(outline, expected);
}

// Ranges are listed as the parser closes them, so inner ranges come before the ranges that contain
// them. For example, "struct Stamp 41:2-45:2" precedes "struct NoiseRecord 36:1-48:1".
TEST_F(ParserFixture, FoldRanges)
{
    const auto file = ParseFixture();
    // Any kind not listed here prints as "?", which makes an unexpected fold kind visible in the
    // failure output.
    const auto kindWord = [](TQNFoldKind kind) {
        switch (kind) {
        case ufkStruct:
            return QStringLiteral("struct");
        case ufkEnum:
            return QStringLiteral("enum");
        case ufkState:
            return QStringLiteral("state");
        case ufkFunction:
            return QStringLiteral("function");
        case ufkDefaultProperties:
            return QStringLiteral("defaultproperties");
        case ufkReplication:
            return QStringLiteral("replication");
        case ufkBraceBlock:
            return QStringLiteral("block");
        default:
            return QStringLiteral("?");
        }
    };
    QStringList ranges;
    for (const auto& r : file->CodeFoldRanges)
        ranges << QStringLiteral("%1 %2 %3:%4-%5:%6")
                      .arg(kindWord(r->Kind), r->Name)
                      .arg(r->StartLine)
                      .arg(r->StartColumn)
                      .arg(r->EndLine)
                      .arg(r->EndColumn);
    // A fold starts at the first word of its header line, not at the name. PostBeginPlay is named
    // at 78:10 but folds from 78:1. Brace blocks are named after the keyword that opens them
    // ("if", "switch") or "{" when bare, and a one-line function such as ServerReportNoise folds
    // within a single line.
    const QStringList expected = {
        "enum EDroneMode 19:1-25:1",
        "struct PatrolStop 28:1-33:1",
        "struct Stamp 41:2-45:2",
        "struct NoiseRecord 36:1-48:1",
        "replication replication 69:1-75:1",
        "block { 86:2-89:2",
        "function PostBeginPlay 78:1-91:1",
        "block if 105:3-110:3",
        "block if 102:2-112:2",
        "block if 113:7-116:2",
        "function HandleLoudNoise 97:1-117:1",
        "function ScoreLoudNoise 119:1-122:1",
        "function HandleDistress 124:1-128:1",
        "block if 136:3-140:3",
        "block { 135:2-141:2",
        "function IsIgnored 130:1-143:1",
        "block switch 149:2-157:2",
        "function ModeName 147:1-158:1",
        "function ServerReportNoise 160:1-160:84",
        "function Destroyed 162:1-168:1",
        "function BeginState 175:2-178:2",
        "function SeePlayer 180:2-184:2",
        "state Idle 171:1-198:1",
        "function Timer 202:2-205:2",
        "function NextStopLocation 207:2-214:2",
        "state Patrolling 200:1-221:1",
        "function BeginState 227:2-231:2",
        "function Timer 233:2-236:2",
        "state Alerted 223:1-244:1",
        "function BeginState 248:2-252:2",
        "state Disabled 246:1-253:1",
        "defaultproperties defaultproperties 261:1-284:1",
    };
    EXPECT_EQ(ranges, expected);
}

TEST_F(ParserFixture, MembersValuesAndCalls)
{
    const auto file = ParseFixture();
    const TQNSymbol* classSymbol = FindIn(*file, uskClass, "SentryDrone");
    ASSERT_TRUE(classSymbol);
    // The declaration text of the class runs through the ";" that ends the header, including the
    // modifier line that follows it.
    EXPECT_TRUE(classSymbol->DeclarationText.endsWith("\tabstract;"));
    EXPECT_EQ(FindIn(*file, uskVariable, "IgnoredClasses")->TypeName, "transient array<class<Actor>>");
    EXPECT_EQ(FindIn(*file, uskVariable, "AlarmCounts")->TypeName, "map<name, array<int>>");
    EXPECT_EQ(FindIn(*file, uskVariable, "LastNoise")->TypeName, "NoiseRecord"); // not swallowed by ">>"
    // Members of a struct report the struct as their owner state: When belongs to NoiseRecord and
    // Time belongs to the nested Stamp.
    EXPECT_EQ(FindIn(*file, uskVariable, "When")->OwnerStateName(), "NoiseRecord");
    EXPECT_EQ(FindIn(*file, uskVariable, "Time")->OwnerStateName(), "Stamp");
    EXPECT_EQ(FindIn(*file, uskVariable, "Mode")->DocComment(), "current behaviour");
    // A multi-line leading doc comment is joined with CRLF, whatever line endings the fixture
    // uses.
    EXPECT_EQ(FindIn(*file, uskFunction, "HandleLoudNoise")->DocComment(),
              "Called when something loud happens nearby.\r\nSwitches the drone into its alert state.");
    EXPECT_EQ(FindIn(*file, uskLocalVariable, "Nav")->OwnerStateName(), "Patrolling");
    EXPECT_EQ(FindIn(*file, uskTextureResource, "SentryDroneGlow")->ResourceGroupName(), "Effects");
    EXPECT_FALSE(FindIn(*file, uskVariable, "UpdateHover"));

    // Default values keep source order and repeated names. Both Stops entries are listed, with
    // nested parentheses kept in the value text.
    QStringList values;
    for (const auto& v : file->DefaultValues)
        values << v->Name + QLatin1Char('=') + v->DefaultValueText();
    const QStringList expectedValues = {
        "Mode=DM_Idle",
        "HoverHeight=96.000000",
        "PatrolSpeed=0.400000",
        "Stops=(StopTag=PointA,WaitTime=3.000000)",
        "Stops=(StopTag=PointB,WaitTime=1.500000,Offset=(X=16.000000))",
        "DroneName=\"Sentry Drone\"",
        "bLogEvents=False",
        "Components=HoverLight",
        "Health=60",
        "Mesh=LodMesh'SentryDroneMesh'",
        "Skins=Texture'SentryDroneSkin'",
        "AmbientSound=Sound'DroneHum'",
        "CollisionRadius=20.000000",
        "CollisionHeight=12.000000",
    };
    EXPECT_EQ(values, expectedValues);

    // Each call prints as its numeric kind, the event name, then state.function. An empty state
    // such as ".PostBeginPlay" means a class-level function, and an empty function such as "Idle."
    // means state code outside any function. Because the kind is compared as a number, reordering
    // its enum changes these expectations.
    QStringList calls;
    for (const auto& c : file->EventManagerCalls)
        calls << QStringLiteral("%1 %2 %3.%4")
                     .arg(int(c->Kind))
                     .arg(c->EventName(), c->OwnerStateName(), c->OwnerFunctionName());
    const QStringList expectedCalls = {
        "0 LoudNoise .PostBeginPlay", "0 Distress .PostBeginPlay",     "3 DroneHum .PostBeginPlay",
        "2 Backup .HandleDistress",   "2 Reported .ServerReportNoise", "1 LoudNoise .Destroyed",
        "1 Distress .Destroyed",      "4 DroneHum .Destroyed",         "5 Reported Idle.",
        "2 Distress Alerted.",
    };
    EXPECT_EQ(calls, expectedCalls);
}
