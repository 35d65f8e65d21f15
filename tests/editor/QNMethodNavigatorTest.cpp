/*
 * Tests the navigator that lists the functions and states of the active UnrealScript document in a
 * TQNMethodNavigatorComboBox. The fixture writes NavScript, opens it through the document manager,
 * gives the navigator a manual clock, and attaches it to the box and manager. Caret moves go
 * through the editor and the event loop, after which the navigator picks the entry at the caret
 * and shows it in the box. Typing filters the list, while Enter, a click or an arrow key jumps to
 * an entry and records navigation history. Edits rebuild the list only after a delay driven by the
 * manual clock.
 */
#include "QNMethodNavigator.h"
#include "QNMethodNavigatorComboBox.h"
#include "QNTimer.h"

#include "DocumentFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

namespace {

// Line numbers are those of the text below.
const QByteArray NavScript = "class NavFixture extends Actor;\r\n" // 1
                             "var int Count;\r\n"                  // 2
                             "function Foo()\r\n"                  // 3
                             "{\r\n"                               // 4
                             "    local int i;\r\n"                // 5
                             "}\r\n"                               // 6
                             "native function int Bar(int X);\r\n" // 7
                             "\r\n"                                // 8
                             "function Baz(\r\n"                   // 9
                             "    int   A,\r\n"                    // 10
                             "\tint B)\r\n"                        // 11
                             "{\r\n"                               // 12
                             "}\r\n"                               // 13
                             "state Idle extends Base\r\n"         // 14
                             "{\r\n"                               // 15
                             "    function Touch()\r\n"            // 16
                             "    {\r\n"                           // 17
                             "    }\r\n"                           // 18
                             "Begin:\r\n"                          // 19
                             "}\r\n"                               // 20
                             "state Other\r\n"                     // 21
                             "{\r\n"                               // 22
                             "}\r\n";                              // 23

class MethodNavigator : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        mBox.resize(500, 24);
        mScript = WriteFile(QStringLiteral("Classes/NavFixture.uc"), NavScript);
        mDocument = mManager.OpenFileAt(QNKeyPath(mScript));
        ASSERT_NE(mDocument, nullptr);
        mTabs.show();
        // Handing over the manual clock before Attach means the rebuild delay is driven only by
        // mClock.Advance.
        mNavigator.SetTimerClock(&mClock);
        mNavigator.Attach(&mBox, &mManager);
    }
    QStringList DisplayTexts() const
    {
        QStringList texts;
        for (const auto& item : mNavigator.Items())
            texts << item->DisplayText;
        return texts;
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (int i = 0; i < mBox.count(); ++i)
            texts << mBox.itemText(i);
        return texts;
    }
    // Empty when no entry is selected, e.g. between functions.
    QString SelectedName() const { return mNavigator.SelectedItem() ? mNavigator.SelectedItem()->Name : QString(); }
    // The editor reports caret moves when it updates its view.
    void MoveCaret(int Line, int Column = 1)
    {
        mDocument->Editor()->SetCaretXY({Column, Line});
        QApplication::processEvents();
    }

    TQNManualClock mClock;
    TQNMethodNavigatorComboBox mBox;
    TQNMethodNavigator mNavigator;
    QString mScript;
    TQNDocument* mDocument = nullptr;
};

TEST_F(MethodNavigator, ListsFunctionsAndStatesWithTheirTexts)
{
    // Baz's header is joined onto one line with runs of blanks cut to one space. Bar keeps its
    // modifiers and return type, and a state's function is prefixed with "State <state>.".
    EXPECT_EQ(DisplayTexts(),
              (QStringList{"function Foo()", "native function int Bar(int X)", "function Baz( int A, int B)",
                           "state Idle extends Base", "State Idle.function Touch()", "state Other"}));
    EXPECT_EQ(BoxTexts(), DisplayTexts());
    EXPECT_TRUE(mBox.isEnabled());
    EXPECT_EQ(mBox.maxVisibleItems(), 20);
    const auto& items = mNavigator.Items();
    ASSERT_EQ(items.size(), 6u);
    struct Expect {
        QString Name;
        TQNMethodNavigationItemKind Kind;
        QString State;
        int Line, Column, EndLine;
    };
    // Column is where the name starts: "function " is 9 characters, so Foo is at 10. "native
    // function int " puts Bar at 21, and "state " puts Idle at 7. EndLine is the closing brace's
    // line, or the header line for a bodyless declaration such as Bar.
    const Expect expected[] = {
        {"Foo", mnikMethod, "", 3, 10, 6},         {"Bar", mnikMethod, "", 7, 21, 7},
        {"Baz", mnikMethod, "", 9, 10, 13},        {"Idle", mnikState, "", 14, 7, 20},
        {"Touch", mnikMethod, "Idle", 16, 14, 18}, {"Other", mnikState, "", 21, 7, 23},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]->Name.toStdString());
        EXPECT_EQ(items[i]->Name, expected[i].Name);
        EXPECT_EQ(items[i]->Kind, expected[i].Kind);
        EXPECT_EQ(items[i]->StateName, expected[i].State);
        EXPECT_EQ(items[i]->Line, expected[i].Line);
        EXPECT_EQ(items[i]->Column, expected[i].Column);
        EXPECT_EQ(items[i]->EndLine, expected[i].EndLine);
    }
}

// A state whose header carries its modifiers in either order is listed under its own name,
// with its functions, and the caret on the header's line selects it.
TEST_F(MethodNavigator, StateHeadersWithModifiersInAnyOrder)
{
    // The second lead also puts "()" after "state"; the name must still come out as Flying.
    for (const char* lead : {"simulated auto state", "auto simulated state()"}) {
        SCOPED_TRACE(lead);
        const QByteArray script = QStringLiteral("class Bird extends Actor;\r\n"    // 1
                                                 "function Fly();\r\n"              // 2
                                                 "%1 Flying extends Moving\r\n"     // 3
                                                 "{\r\n"                            // 4
                                                 "    simulated function Fly()\r\n" // 5
                                                 "    {\r\n"                        // 6
                                                 "    }\r\n"                        // 7
                                                 "}\r\n")                           // 8
                                      .arg(QLatin1String(lead))
                                      .toLatin1();
        mDocument = mManager.OpenFileAt(QNKeyPath(WriteFile(QStringLiteral("Classes/Bird.uc"), script)));
        ASSERT_NE(mDocument, nullptr);
        // Called by hand so the navigator rebuilds for the newly opened document.
        mNavigator.ActiveDocumentChanged();
        EXPECT_EQ(DisplayTexts(), (QStringList{"function Fly()", "state Flying extends Moving",
                                               "State Flying.simulated function Fly()"}));
        const auto& items = mNavigator.Items();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[1]->Name, "Flying");
        EXPECT_EQ(items[1]->Line, 3);
        EXPECT_EQ(items[1]->EndLine, 8);
        EXPECT_EQ(items[2]->StateName, "Flying");
        for (const auto& [line, item] : {std::pair(3, 1), std::pair(4, 1), std::pair(6, 2), std::pair(2, 0)}) {
            MoveCaret(line);
            EXPECT_EQ(mNavigator.SelectedItem(), items[std::size_t(item)].get()) << line;
        }
        // Closing lets the next round write and open Bird.uc anew.
        mManager.CloseDocument(mDocument);
    }
}

TEST_F(MethodNavigator, EntryAtTheCaret)
{
    const std::pair<int, const char*> cases[] = {
        {1, ""},       {2, ""},       {3, "Foo"},   {5, "Foo"},    {6, "Foo"},   {7, "Bar"},
        {8, ""},       {10, "Baz"},   {12, "Baz"},  {14, "Idle"},  {15, "Idle"}, {16, "Touch"},
        {17, "Touch"}, {18, "Touch"}, {19, "Idle"}, {22, "Other"}, {24, ""},
    };
    for (const auto& [line, name] : cases) {
        SCOPED_TRACE(line);
        const TQNMethodNavigationItem* item = mNavigator.FindItemAtCaret(line);
        EXPECT_EQ(item ? item->Name : QString(), QString::fromLatin1(name));
    }
}

TEST_F(MethodNavigator, FollowsTheCaretIntoTheBox)
{
    // Touch is the fifth of six entries, so index 4, and the box shows its full display text.
    MoveCaret(17);
    EXPECT_EQ(SelectedName(), "Touch");
    EXPECT_EQ(mBox.currentText(), "State Idle.function Touch()");
    EXPECT_EQ(mBox.currentIndex(), 4);
    MoveCaret(8);
    EXPECT_EQ(SelectedName(), "");
    EXPECT_EQ(mBox.currentText(), "") << "between functions: empty text";
    EXPECT_EQ(mBox.currentIndex(), -1);
}

TEST_F(MethodNavigator, FilterMatchesTextNameOrStateInAnyCase)
{
    TQNMethodNavigationItem touch;
    touch.Name = "Touch";
    touch.StateName = "Idle";
    touch.DisplayText = "State Idle.function Touch()";
    // The filter is trimmed and ignores case, and a blank filter matches everything. "idl" matches
    // through the state name, and "n tou" matches a piece of "function Touch".
    EXPECT_TRUE(TQNMethodNavigator::ItemMatchesFilter(touch, "  "));
    EXPECT_TRUE(TQNMethodNavigator::ItemMatchesFilter(touch, " TOUCH "));
    EXPECT_TRUE(TQNMethodNavigator::ItemMatchesFilter(touch, "idl"));
    EXPECT_TRUE(TQNMethodNavigator::ItemMatchesFilter(touch, "n tou"));
    EXPECT_FALSE(TQNMethodNavigator::ItemMatchesFilter(touch, "Bar"));
}

TEST_F(MethodNavigator, TypingFiltersAndEnterJumpsRecordingTheJump)
{
    mTabs.show();
    mBox.show();
    MoveCaret(2);
    const int historyBefore = mManager.NavigationHistoryCount();
    mBox.lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mBox.HasFocusWithin(); }));
    // Typing narrows the list to the one match, keeps the typed text and cursor, and opens the
    // list.
    QTest::keyClicks(mBox.lineEdit(), QStringLiteral("touch"));
    EXPECT_EQ(BoxTexts(), QStringList{"State Idle.function Touch()"});
    EXPECT_EQ(mBox.currentText(), "touch") << "the typed text stays";
    EXPECT_EQ(mBox.lineEdit()->cursorPosition(), 5);
    EXPECT_TRUE(mBox.DroppedDown()) << "the matches drop down";

    QTest::keyClick(mBox.view(), Qt::Key_Return);
    EXPECT_FALSE(mBox.DroppedDown());
    EXPECT_EQ(mDocument->Editor()->CaretXY(), (TQNBufferCoord{14, 16}));
    EXPECT_EQ(SelectedName(), "Touch");
    EXPECT_EQ(BoxTexts().size(), 6) << "the full list again";
    EXPECT_EQ(mBox.currentText(), "State Idle.function Touch()");
    EXPECT_EQ(mManager.NavigationHistoryCount(), historyBefore + 2);
    mManager.NavigateBack();
    EXPECT_EQ(mDocument->Editor()->CaretXY().Line, 2) << "Back returns to the spot before the jump";
    QApplication::processEvents();
    // Going back must not reopen the list.
    EXPECT_FALSE(mBox.DroppedDown());
}

TEST_F(MethodNavigator, EscapeRestoresAndNoMatchKeepsTheBoxEnabled)
{
    mBox.show();
    MoveCaret(5);
    mBox.lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mBox.HasFocusWithin(); }));
    // No match empties the list, but the box stays enabled; only a non-script document disables
    // it.
    QTest::keyClicks(mBox.lineEdit(), QStringLiteral("zzz"));
    EXPECT_EQ(mBox.count(), 0);
    EXPECT_TRUE(mBox.isEnabled());
    QTest::keyClick(mBox.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(mDocument->Editor()->CaretXY().Line, 5) << "Enter with no match goes nowhere";
    // Escape brings back the full list and the entry at the caret.
    QTest::keyClick(mBox.lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(BoxTexts().size(), 6);
    EXPECT_EQ(mBox.currentText(), "function Foo()") << "the entry at the caret";
}

TEST_F(MethodNavigator, ClickingAnEntryInTheOpenListJumps)
{
    mBox.show();
    MoveCaret(5);
    mBox.SetDroppedDown(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mBox.view()->isVisible(); }));
    EXPECT_EQ(mBox.ItemIndex(), 0) << "the entry at the caret is chosen when the list opens";
    const QRect idle = mBox.view()->visualRect(mBox.model()->index(3, 0));
    QTest::mouseClick(mBox.view()->viewport(), Qt::LeftButton, {}, idle.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mBox.DroppedDown(); }));
    EXPECT_EQ(mDocument->Editor()->CaretXY(), (TQNBufferCoord{7, 14}));
    EXPECT_EQ(SelectedName(), "Idle");

    // Opening and closing without a choice goes nowhere.
    mBox.SetDroppedDown(true);
    mBox.SetDroppedDown(false);
    EXPECT_EQ(mDocument->Editor()->CaretXY(), (TQNBufferCoord{7, 14}));
    EXPECT_EQ(mBox.currentText(), "state Idle extends Base");
}

TEST_F(MethodNavigator, ClosedBoxArrowKeysJumpAtOnce)
{
    mBox.show();
    MoveCaret(5);
    mBox.lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mBox.HasFocusWithin(); }));
    QTest::keyClick(mBox.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(mDocument->Editor()->CaretXY(), (TQNBufferCoord{21, 7}));
    EXPECT_EQ(SelectedName(), "Bar");
}

TEST_F(MethodNavigator, EditsRebuildThreeHundredMillisecondsAfterTheLastOne)
{
    // Each ReplaceRange with equal ends inserts one more function and marks a rebuild pending.
    TQNCodeEditor* editor = mDocument->Editor();
    editor->ReplaceRange({1, 24}, {1, 24}, QStringLiteral("function Added() {}\r\n"));
    EXPECT_TRUE(mNavigator.RebuildPending());
    EXPECT_EQ(mNavigator.Items().size(), 6u);
    // 200 ms after the first edit a second one restarts the delay; 299 ms later it is still
    // pending, and one more millisecond makes 300 since the last edit.
    mClock.Advance(200);
    editor->ReplaceRange({1, 24}, {1, 24}, QStringLiteral("function Again() {}\r\n"));
    mClock.Advance(299);
    EXPECT_EQ(mNavigator.Items().size(), 6u) << "each edit restarts the delay";
    EXPECT_TRUE(mNavigator.RebuildPending());
    mClock.Advance(1);
    // The rebuild runs through the event loop, hence the wait, and yields the 6 old entries plus
    // the 2 inserted ones.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mNavigator.Items().size() == 8u; }));
    EXPECT_FALSE(mNavigator.RebuildPending());
}

TEST_F(MethodNavigator, ANativeHeaderTabEmptiesAndDisablesTheBox)
{
    // A read-only C++ header becomes the active tab; it empties and disables the box until the
    // script tab is active again.
    const QString header = WriteFile(QStringLiteral("Inc/Thing.h"), "class AThing { void Fire(); };\r\n");
    ASSERT_NE(mManager.OpenFileAt(QNKeyPath(header), {.bReadOnly = true}), nullptr);
    mNavigator.ActiveDocumentChanged();
    EXPECT_EQ(mBox.count(), 0);
    EXPECT_FALSE(mBox.isEnabled());
    EXPECT_TRUE(mNavigator.Items().empty());
    mTabs.setCurrentIndex(0);
    mNavigator.ActiveDocumentChanged();
    EXPECT_TRUE(mBox.isEnabled());
    EXPECT_EQ(mBox.count(), 6);
}

TEST_F(MethodNavigator, DetachesFromTheManagerWhenFreed)
{
    int previous = 0;
    // Counts every DocumentCaretChanged signal, so it shows the manager still delivers them after
    // the navigator is gone.
    const QObject listener; // goes before what it writes to
    QObject::connect(&mManager, &TQNDocumentManager::DocumentCaretChanged, &listener,
                     [&](TQNDocument&) { ++previous; });
    {
        // Box and navigator live only in this block; after it ends, caret moves must not reach the
        // destroyed navigator.
        TQNMethodNavigatorComboBox box;
        TQNMethodNavigator navigator;
        navigator.Attach(&box, &mManager);
        MoveCaret(16);
        EXPECT_EQ(previous, 1) << "a listener connected before still runs";
        EXPECT_EQ(navigator.SelectedItem()->Name, "Touch");
    }
    // Signals still reach the earlier listener, and nothing reaches the freed navigator.
    MoveCaret(3);
    EXPECT_EQ(previous, 2);
}

} // namespace
