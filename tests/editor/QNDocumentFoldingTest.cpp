/*
 * Tests the folding add-on that marks fold ranges in a code editor whenever the editor asks for a
 * scan. The add-on folds regions, structs, functions, brace blocks, states and defaultproperties,
 * and the editor shows these as fold levels. Each test gets an editor driven by a manual clock, so
 * a deferred scan runs only when the test advances that clock. The tests also cover the other
 * listeners on the editor's scan signal, moving the add-on between editors, uninstalling it, and
 * an editor destroyed before the add-on.
 */
#include "QNDocumentFolding.h"
#include "QNSymbols.h"
#include "QNTimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

namespace {

// 1-based line of the first line containing Needle.
int LineOf(const QString& Text, const QString& Needle)
{
    // Lines are split on '\n' alone, which matches how the scripts below are written; the loop
    // index plus one gives the editor's 1-based line numbers.
    const QStringList lines = Text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(Needle))
            return i + 1;
    }
    // A return of 0 means Needle was not found, and it turns into a wrong expected line rather
    // than a failure of its own.
    return 0;
}

// The script nests a region around a struct, an if block inside a function, and a function inside
// a state with a label. Tiny opens and closes its braces on one line, so it gets no fold.
const QString Script = QStringLiteral("class Sentry extends Actor;\n"
                                      "\n"
                                      "//#region Settings\n"
                                      "var int Ammo;\n"
                                      "struct SInfo\n"
                                      "{\n"
                                      "    var int Count;\n"
                                      "};\n"
                                      "// #EndRegion Settings\n"
                                      "\n"
                                      "function Fire()\n"
                                      "{\n"
                                      "    if (Ammo > 0)\n"
                                      "    {\n"
                                      "        Ammo--;\n"
                                      "    }\n"
                                      "}\n"
                                      "\n"
                                      "function Tiny() { }\n"
                                      "\n"
                                      "state Active\n"
                                      "{\n"
                                      "    function Touch(Actor Other)\n"
                                      "    {\n"
                                      "        Fire();\n"
                                      "    }\n"
                                      "Begin:\n"
                                      "    Sleep(1.0);\n"
                                      "}\n"
                                      "\n"
                                      "defaultproperties\n"
                                      "{\n"
                                      "    Ammo=10\n"
                                      "}\n");

class DocumentFolding : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEditor.resize(600, 400);
        // With the manual clock, the deferred fold scan fires only on mClock.Advance, never from
        // the real event loop.
        mEditor.SetTimerClock(&mClock);
    }
    TQNManualClock mClock; // outlives the editor's timer
    TQNCodeEditor mEditor;
};

} // namespace

TEST_F(DocumentFolding, FoldsStatesFunctionsBlocksAndRegions)
{
    // The text goes in before Install, and the regions are checked without advancing the clock, so
    // Install must scan at once.
    mEditor.SetText(Script);
    TQNDocumentFolding folding;
    folding.Install(&mEditor);
    EXPECT_TRUE(folding.Installed());
    // Installing switches folding on in the editor and leaves word wrap off.
    EXPECT_TRUE(mEditor.CodeFolding());
    EXPECT_FALSE(mEditor.WordWrap());

    auto at = [](const char* S) { return LineOf(Script, QString::fromLatin1(S)); };
    const int stateEnd = at("Sleep(1.0);") + 1;
    const std::vector<TQNFoldRegion> expected = {
        {at("//#region"), at("#EndRegion"), TQNDocumentFolding::FoldTypeRegion},
        {at("struct SInfo"), at("};"), TQNDocumentFolding::FoldTypeStruct},
        {at("function Fire"), at("function Fire") + 6, TQNDocumentFolding::FoldTypeFunction},
        {at("if (Ammo"), at("Ammo--") + 1, TQNDocumentFolding::FoldTypeBraceBlock},
        {at("state Active"), stateEnd, TQNDocumentFolding::FoldTypeState},
        {at("function Touch"), at("Fire();") + 1, TQNDocumentFolding::FoldTypeFunction},
        {at("defaultproperties"), at("Ammo=10") + 1, TQNDocumentFolding::FoldTypeDefaultProperties},
    };
    EXPECT_EQ(mEditor.FoldRegions(), expected);

    // The control shows them as fold levels: headers on the first lines, deeper inside.
    EXPECT_TRUE(mEditor.FoldLevel(at("state Active")) & TQNFoldRangeList::LevelHeaderFlag);
    EXPECT_TRUE(mEditor.FoldLevel(at("function Touch")) & TQNFoldRangeList::LevelHeaderFlag);
    EXPECT_FALSE(mEditor.FoldLevel(at("function Tiny")) & TQNFoldRangeList::LevelHeaderFlag);
    EXPECT_EQ(mEditor.FoldLevel(at("Fire();")) & TQNFoldRangeList::LevelNumberMask, TQNFoldRangeList::LevelBase + 2);
    EXPECT_EQ(mEditor.FoldLevel(stateEnd + 1) & TQNFoldRangeList::LevelNumberMask, TQNFoldRangeList::LevelBase);

    // Edits are rescanned: a new function folds once the deferred scan has run.
    mEditor.ReplaceRange({1, 2}, {1, 2}, QStringLiteral("function Added()\n{\n    Fire();\n}\n"));
    ASSERT_TRUE(mEditor.FoldScanPending());
    // The scan stays pending until exactly the full delay has passed on the manual clock.
    mClock.Advance(TQNCodeEditor::FoldScanDelayMs);
    ASSERT_FALSE(mEditor.FoldScanPending());
    EXPECT_TRUE(mEditor.FoldLevel(2) & TQNFoldRangeList::LevelHeaderFlag);
    // The new function now starts before every other fold, so it is first in start-line order.
    EXPECT_EQ(mEditor.FoldRegions().front().StartLine, 2);
}

// A state header whose modifiers come in either order folds from its first line, and its
// functions fold inside it.
TEST_F(DocumentFolding, StateHeadersWithModifiersFoldFromTheirFirstLine)
{
    for (const char* lead :
         {"auto simulated state", "simulated auto state", "simulated auto state()", "simulated\nauto state"}) {
        SCOPED_TRACE(lead);
        const QString text = QStringLiteral("class Bird extends Actor;\n"
                                            "%1 Flying extends Moving\n"
                                            "{\n"
                                            "    simulated function Tick(float D)\n"
                                            "    {\n"
                                            "    }\n"
                                            "}\n")
                                 .arg(QString::fromLatin1(lead));
        mEditor.SetText(text);
        TQNDocumentFolding folding;
        folding.Install(&mEditor);
        const int tick = LineOf(text, QStringLiteral("function Tick"));
        const std::vector<TQNFoldRegion> expected = {
            {2, tick + 3, TQNDocumentFolding::FoldTypeState},
            {tick, tick + 2, TQNDocumentFolding::FoldTypeFunction},
        };
        EXPECT_EQ(mEditor.FoldRegions(), expected);
        EXPECT_TRUE(mEditor.FoldLevel(2) & TQNFoldRangeList::LevelHeaderFlag);
        // Each pass removes the add-on before the next pass replaces the text.
        folding.Uninstall();
    }
}

TEST_F(DocumentFolding, KeystrokesWaitForOneScanWhenTheUserPauses)
{
    mEditor.SetText(Script);
    int scans = 0;
    int scannedFrom = -1;
    int scannedTo = -1;
    // A listener beside the add-on's sees every scan: it counts them.
    const QObject listener; // goes before what it writes to
    // The listener is the connection's context, so the lambda cannot run after the listener is
    // destroyed.
    QObject::connect(&mEditor, &TQNCodeEditor::FoldRangesWanted, &listener,
                     [&](TQNFoldRangeList&, const TQNLinesToScan&, int From, int To) {
                         ++scans;
                         scannedFrom = From;
                         scannedTo = To;
                     });
    TQNDocumentFolding folding;
    folding.Install(&mEditor);
    // Install runs one scan of its own, which is not one of the keystroke scans being counted.
    scans = 0;

    // Typing: each key is handled at once, the scan of the whole text is not.
    const int fire = LineOf(Script, QStringLiteral("function Fire"));
    for (int key = 0; key < 5; ++key) {
        // Each inserted line break lands just above Fire and pushes it down by one, so after five
        // keys Fire's header is at fire + 5.
        mEditor.ReplaceRange({1, fire + key}, {1, fire + key}, QStringLiteral("\n"));
        // Spinning the event loop shows that no scan runs off it; only the manual clock triggers
        // one.
        QCoreApplication::processEvents();
        EXPECT_EQ(scans, 0) << "key " << key;
    }
    ASSERT_TRUE(mEditor.FoldScanPending());
    // Each key restarted the wait: it ends a full delay after the last one.
    mClock.Advance(TQNCodeEditor::FoldScanDelayMs - 1);
    EXPECT_EQ(scans, 0);
    // The user pauses: one scan covers every edit, and the folds follow the new lines.
    mClock.Advance(1);
    EXPECT_EQ(scans, 1);
    // Waiting long past a second delay brings no further scan, so the wait fires once per burst of
    // edits.
    mClock.Advance(TQNCodeEditor::FoldScanDelayMs + 50);
    EXPECT_EQ(scans, 1);
    // The scanned span starts one line above the first inserted line and ends at the last inserted
    // line, fire + 4.
    EXPECT_EQ(scannedFrom, fire - 1);
    EXPECT_EQ(scannedTo, fire + 4);
    EXPECT_TRUE(mEditor.FoldLevel(fire + 5) & TQNFoldRangeList::LevelHeaderFlag);
}

TEST_F(DocumentFolding, FoldTypesByRangeKind)
{
    // Each range kind maps to a fixed fold type. The kinds with no type of their own, and a null
    // range, all give 1.
    const std::vector<std::pair<TQNFoldKind, int>> cases = {
        {ufkDefaultProperties, 2}, {ufkReplication, 3}, {ufkState, 4},
        {ufkFunction, 5},          {ufkStruct, 6},      {ufkEnum, 7},
        {ufkBraceBlock, 8},        {ufkUnknown, 1},     {ufkClass, 1},
        {ufkBlockComment, 1},
    };
    for (const auto& [kind, type] : cases) {
        TQNFoldRange range;
        range.Kind = kind;
        EXPECT_EQ(TQNDocumentFolding::GetFoldTypeForRange(&range), type) << int(kind);
    }
    EXPECT_EQ(TQNDocumentFolding::GetFoldTypeForRange(nullptr), 1);
}

TEST_F(DocumentFolding, RegionLines)
{
    // The cases show the accepted forms: leading blanks, an optional "//" and "#", and any letter
    // case. The word counts when the rest of the line merely starts with "region" or "endregion",
    // as in "RegionCount". A lone "/", other words first, or an empty line do not count.
    const std::vector<std::tuple<const char*, bool, bool>> cases = {
        {"//#region Movement", true, true}, {"  // #Region", true, true},     {"#REGION", true, true},
        {"//region", true, true},           {"\t//#endregion", true, false},  {"// #EndRegion extra text", true, false},
        {"#endregion", true, false},        {"RegionCount = 1;", true, true}, {"EndRegionMark();", true, false},
        {"// a region", false, false},      {"/#region", false, false},       {"", false, false},
        {"var int Region;", false, false},
    };
    for (const auto& [line, isRegion, isStart] : cases) {
        SCOPED_TRACE(line);
        // start is preset to the opposite of the expected value, so a call that never writes it
        // fails the check.
        bool start = !isStart;
        EXPECT_EQ(TQNDocumentFolding::IsRegionLine(QString::fromLatin1(line), start), isRegion);
        // start is checked only for region lines; for other lines the test does not inspect it.
        if (isRegion) {
            EXPECT_EQ(start, isStart);
        }
    }
}

TEST_F(DocumentFolding, LoneRegionEndAndBrokenScriptsFoldWithoutHarm)
{
    // The text has a lone end marker, an unclosed function and if block, and an unclosed region,
    // so no fold can close.
    mEditor.SetText(QStringLiteral("#endregion\nfunction F()\n{\n  if (x) {\n//#region open\n"));
    TQNDocumentFolding folding;
    folding.Install(&mEditor);
    EXPECT_TRUE(mEditor.FoldRegions().empty());
    for (int line = 1; line <= mEditor.LineCount(); ++line)
        EXPECT_EQ(mEditor.FoldLevel(line), TQNFoldRangeList::LevelBase) << line;
    mEditor.SetText(QString());
    // Rescanning empty text has to leave no regions and must not fail.
    mEditor.RescanFoldRanges();
    EXPECT_TRUE(mEditor.FoldRegions().empty());
}

// Another listener of the editor's scans keeps running while the add-on comes, moves and goes;
// connected after the add-on it finds the add-on's marks and keeps its own.
TEST_F(DocumentFolding, AnotherScanListenerRunsBesideTheAddOnAndAfterIt)
{
    mEditor.SetText(QStringLiteral("function F()\n{\n}\n//\n//\n"));
    mEditor.SetCodeFolding(true);
    int otherCalls = 0;
    bool sawFunctionMark = false;
    auto connectOther = [&](const QObject& Context) {
        QObject::connect(&mEditor, &TQNCodeEditor::FoldRangesWanted, &Context,
                         [&](TQNFoldRangeList& Ranges, const TQNLinesToScan&, int, int) {
                             ++otherCalls;
                             sawFunctionMark = Ranges.HasMarks(1);
                             Ranges.StartFoldRange(4, 42); // its own fold of lines 4 to 5
                             Ranges.StopFoldRange(5, 42);
                         });
        mEditor.ResetFoldRanges();
    };
    const std::vector<TQNFoldRegion> both = {{1, 3, TQNDocumentFolding::FoldTypeFunction}, {4, 5, 42}};
    const std::vector<TQNFoldRegion> othersOnly = {{4, 5, 42}};
    {
        TQNDocumentFolding folding;
        folding.Install(&mEditor);
        const QObject other;
        connectOther(other);
        // The reset in connectOther ran exactly one scan.
        EXPECT_EQ(otherCalls, 1);
        EXPECT_TRUE(sawFunctionMark) << "the add-on, connected first, ran first";
        EXPECT_EQ(mEditor.FoldRegions(), both);
        // Installing on the same editor starts no scan: the call count only moves with the
        // explicit rescan below.
        folding.Install(&mEditor); // same editor: nothing happens
        mEditor.RescanFoldRanges();
        EXPECT_EQ(otherCalls, 2);
        EXPECT_EQ(mEditor.FoldRegions(), both);

        TQNCodeEditor second;
        // Moving the add-on rescans the editor it left, as the third call shows.
        folding.Install(&second); // moves: the first editor's folds are made afresh without it
        EXPECT_EQ(folding.Editor(), &second);
        EXPECT_EQ(otherCalls, 3);
        EXPECT_FALSE(sawFunctionMark);
        EXPECT_EQ(mEditor.FoldRegions(), othersOnly);
    }
    // Connected before the add-on, a listener has its marks cleared by the add-on's scans (the
    // order the editor's header asks for is the other way round); once the add-on goes, they
    // are back.
    const QObject other;
    // With no add-on on the editor, the reset scan yields the other listener's fold alone.
    connectOther(other);
    EXPECT_EQ(mEditor.FoldRegions(), othersOnly);
    {
        TQNDocumentFolding folding;
        folding.Install(&mEditor);
        // The add-on's scan wiped the marks of the listener connected before it, so only the
        // function remains.
        EXPECT_EQ(mEditor.FoldRegions(), (std::vector<TQNFoldRegion>{both.front()}));
        otherCalls = 0;
    } // destroying the add-on uninstalls it
    // The add-on's destructor triggered one more scan, without the add-on.
    EXPECT_EQ(otherCalls, 1);
    EXPECT_FALSE(sawFunctionMark);
    EXPECT_EQ(mEditor.FoldRegions(), othersOnly);

    TQNDocumentFolding idle;
    // Installing on a null editor leaves the add-on uninstalled.
    idle.Install(nullptr);
    EXPECT_FALSE(idle.Installed());
}

TEST_F(DocumentFolding, AnEditorDestroyedFirstIsForgotten)
{
    TQNDocumentFolding folding;
    {
        TQNCodeEditor editor;
        folding.Install(&editor);
        EXPECT_TRUE(folding.Installed());
    }
    // Destroying the editor cleared the add-on's editor pointer, so the later Uninstall has no
    // editor to touch.
    EXPECT_EQ(folding.Editor(), nullptr);
    folding.Uninstall();
    EXPECT_FALSE(folding.Installed());
}
