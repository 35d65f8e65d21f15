// The checker's Deus Ex event-manager rules: callbacks named by literal in AISetEventCallback
// must exist and have the event manager's signatures. They run only for a game whose Actor
// declares the event-manager natives.

#include "QNProjectIndex.h"
#include "QNScriptCheckerTestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Builds the Actor class text the game is indexed with; only with bEventManager true does it
// declare the AISetEventCallback family, so this flag alone switches the callback rules on or off
// between tests.
QString ActorScript(bool bEventManager)
{
    QString text = QStringLiteral("class Actor extends Object native;\n");
    if (bEventManager)
        text += QStringLiteral("native(710) final function AISetEventCallback(name EventName, name CallbackName, "
                               "optional name ScoreCallbackName);\n"
                               "native(711) final function AIClearEventCallback(name EventName);\n"
                               "native(713) final function AISendEvent(name EventName, int EventType);\n"
                               "native(714) final function AIStartEvent(name EventName, int EventType);\n"
                               "native(715) final function AIEndEvent(name EventName, int EventType);\n"
                               "native(716) final function AIClearEvent(name EventName);\n");
    return text;
}

// Buddy is the class reached through Guard's Friend variable: OnNoise and ScoreIt have the
// expected signatures, while BadSig takes a single int, so calls made on Friend must be checked
// against Buddy's functions rather than Guard's.
const char* const kBuddyScript = R"uc(class Buddy extends Actor;

function OnNoise(name EventName, EAIEventState State, XAIParams Params) { }
function float ScoreIt(Actor Receiver, Actor Sender, float Score) { return Score; }
function BadSig(int X) { }
)uc";

// Each @N marker sits just before a callback name inside its quote, where the finding is expected.
// The other calls must stay silent: correct names, a name held in CallbackVar rather than written
// as a literal, AISendEvent, which names no callback, and the Begin: call in state Alerted, which
// finds the state's own OnAlarm.
const char* const kGuardScript = R"uc(class Guard extends Actor;

var Buddy Friend;
var name CallbackVar;

function OnAlarm(name EventName, EAIEventState State, XAIParams Params) { }
function float ScoreAlarm(Actor Receiver, Actor Sender, float Score) { return Score; }
function bool WrongAlarm(name EventName) { return true; }
function int WrongScore(Actor A, Actor B, float S) { return 0; }

function BeginPlay()
{
    AISetEventCallback('Alarm', 'OnAlarm', 'ScoreAlarm');
    AISetEventCallback('Alarm', '@1Missing', '@2NoScore');
    Self.AISetEventCallback('Alarm', '@3WrongAlarm', '@4WrongScore');
    Friend.AISetEventCallback('Noise', 'OnNoise', 'ScoreIt');
    Friend.AISetEventCallback('Noise', '@5BadSig');
    AISetEventCallback('Alarm', CallbackVar);
    AISendEvent('Alarm', 1);
}

state Alerted
{
    function OnAlarm(name EventName, EAIEventState State, XAIParams Params) { }
Begin:
    AISetEventCallback('Alarm', 'OnAlarm');
}
)uc";

class QNScriptCheckerEventManagerTest : public ::testing::Test {
protected:
    // Writes the game and indexes the checked script under its path, as the editor does.
    void WriteGame(bool bEventManager)
    {
        // Actor and Buddy go into different package directories, and both directories are
        // remembered so the index can find each class.
        const QString actor =
            mTree.WriteScript(QStringLiteral("Engine"), QStringLiteral("Actor.uc"), ActorScript(bEventManager));
        const QString buddy =
            mTree.WriteScript(QStringLiteral("Game"), QStringLiteral("Buddy.uc"), QString::fromUtf8(kBuddyScript));
        mIndex.RememberClassDirectory(QFileInfo(actor).path());
        mIndex.RememberClassDirectory(QFileInfo(buddy).path());
        // Guard.uc is never written to disk; its path only places it beside Buddy, and Check hands
        // its text to the index directly.
        mGuardPath = QFileInfo(buddy).path() + QStringLiteral("/Guard.uc");
    }

    QStringList Check(const TQNAnnotatedText& Script)
    {
        // Indexing the text first lets the checker resolve Guard's own functions and the type of
        // Friend; the checker is built afterwards, on the updated index.
        mIndex.AddOrUpdateFile(mGuardPath, Script.Text);
        TQNScriptChecker checker(&mIndex);
        return CheckLines(checker, Script.Text, mGuardPath);
    }

    TGameTreeFixture mTree;
    TQNProjectIndex mIndex;
    QString mGuardPath;
};

} // namespace

TEST_F(QNScriptCheckerEventManagerTest, CallbacksMustExistWithTheirSignatures)
{
    WriteGame(true);
    const TQNAnnotatedText script = MarkedScript(kGuardScript);
    const QStringList expected = {
        script.ExpandNumbered(QStringLiteral("@1  Warning: Event Manager callback 'Missing' was not found.")),
        script.ExpandNumbered(QStringLiteral("@2  Error: Event Manager score callback 'NoScore' was not found.")),
        script.ExpandNumbered(QStringLiteral("@3  Error: Event Manager callback 'WrongAlarm' must have signature "
                                             "function(Name, EAIEventState, XAIParams).")),
        script.ExpandNumbered(QStringLiteral("@4  Error: Event Manager score callback 'WrongScore' must have signature "
                                             "function float(Actor, Actor, float).")),
        script.ExpandNumbered(QStringLiteral("@5  Error: Event Manager callback 'BadSig' must have signature "
                                             "function(Name, EAIEventState, XAIParams).")),
    };
    // The findings follow source order. A missing callback is only a warning while a missing score
    // callback is an error, and a call that names no score callback gets at most one finding.
    EXPECT_EQ(Check(script), expected);
}

TEST_F(QNScriptCheckerEventManagerTest, GamesWithoutTheEventManagerGetNoFindings)
{
    WriteGame(false);
    // The same Guard text that gives five findings above gives none once Actor lacks the
    // event-manager natives.
    EXPECT_EQ(Check(MarkedScript(kGuardScript)), QStringList());
}

TEST_F(QNScriptCheckerEventManagerTest, WithoutAnIndexTheRulesDoNotRun)
{
    // No game is written here; the same Guard text checked with a null index and CheckLines'
    // default file name must give no findings at all.
    TQNScriptChecker checker(nullptr);
    EXPECT_EQ(CheckLines(checker, MarkedScript(kGuardScript).Text), QStringList());
}

// A callback named in a state is the state's own function first, however the header writes
// the state's modifiers; outside the state the class's function is meant.
TEST_F(QNScriptCheckerEventManagerTest, CallbacksInAStateBindToTheStateFunction)
{
    WriteGame(true);
    // Each header spelling, including the empty parentheses and the line break between auto and
    // simulated, must still open the state; if one were missed, both calls inside it would bind to
    // the class's OnCalm and add two more findings.
    for (const char* lead : {"state", "auto state", "simulated state", "auto simulated state", "simulated auto state",
                             "simulated auto state()", "auto\nsimulated state"}) {
        SCOPED_TRACE(lead);
        // Only the call in BeginPlay is outside the state, so it alone meets the class's
        // OnCalm(int Wrong); Idle is never declared, and the extends clause must not stop the
        // state from being recognized.
        const TQNAnnotatedText script(QStringLiteral(R"uc(class Guard extends Actor;

function OnCalm(int Wrong) { }

function BeginPlay()
{
    AISetEventCallback('Calm', '@1OnCalm');
}

%1 Alerted extends Idle
{
    function OnCalm(name EventName, EAIEventState State, XAIParams Params) { }
    function BeginState()
    {
        AISetEventCallback('Calm', 'OnCalm');
    }
Begin:
    AISetEventCallback('Calm', 'OnCalm');
}
)uc")
                                          .arg(QString::fromLatin1(lead)),
                                      u"@");
        EXPECT_EQ(Check(script), QStringList{script.ExpandNumbered(
                                     QStringLiteral("@1  Error: Event Manager callback 'OnCalm' must have signature "
                                                    "function(Name, EAIEventState, XAIParams)."))});
    }
}
