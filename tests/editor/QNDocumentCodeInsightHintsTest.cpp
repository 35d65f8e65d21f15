#include "CodeInsightFixture.h"

#include "QNParameterHintWindow.h"
#include "QNTimer.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <functional>

namespace {

// The hint timers run on a clock the tests move on themselves.
class CodeInsightHints : public CodeInsightFixture {
protected:
    void SetUp() override
    {
        CodeInsightFixture::SetUp();
        mInsight.SetTimerClock(&mClock);
        // Off the text, wherever the test before left it: a move to where the mouse is already
        // is no move.
        QWidget* viewport = mEditor.viewport();
        MouseToScreen(viewport->mapToGlobal(QPoint(viewport->width() - 2, viewport->height() - 2)));
    }
    // A key as the editor's key handlers see it, without the editor typing it.
    void KeyDown(int KeyCode, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        int key = KeyCode;
        mEditor.KeyDownHandlers().Call(mEditor, key, Modifiers);
    }
    TQNParameterHintWindow& Hint() { return *mInsight.ParameterHintWindow(); }
    TQNTimer& CaretTimer() { return *mInsight.ParameterHintInvokeTimer(); }
    TQNTimer& HoverTimer() { return *mInsight.ParameterHintTimer(); }
    bool HintShown() { return mInsight.ParameterHintVisible(); }
    // Screen point in the middle of the character at Pos.
    QPoint ScreenPointOf(const TQNBufferCoord& Pos)
    {
        const QPoint local = mEditor.RowColumnToPixels(Pos) + QPoint(2, mEditor.LineHeight() / 2);
        return mEditor.viewport()->mapToGlobal(local);
    }
    // The mouse rests on Pos: the editor sees a move there and the mouse is reported there.
    void MouseTo(const TQNBufferCoord& Pos) { MouseToScreen(ScreenPointOf(Pos)); }
    void MouseToScreen(const QPoint& Screen)
    {
        mInput.Cursor = Screen;
        QTest::mouseMove(mEditor.viewport(), mEditor.viewport()->mapFromGlobal(Screen));
    }
    // Column of the first occurrence of Needle on Line.
    int ColumnOf(int Line, const QString& Needle)
    {
        return static_cast<int>(mEditor.LineText(Line).indexOf(Needle)) + 1;
    }
    // The run of letters the character at Pos is in.
    QString WordAt(const TQNBufferCoord& Pos)
    {
        const QString text = mEditor.LineText(Pos.Line);
        qsizetype begin = Pos.Char - 1;
        qsizetype end = begin;
        while (begin > 0 && text.at(begin - 1).isLetter())
            --begin;
        while (end < text.size() && text.at(end).isLetter())
            ++end;
        return text.mid(begin, end - begin);
    }
    int ColumnWidth() { return mEditor.RowColumnToPixels({2, 1}).x() - mEditor.RowColumnToPixels({1, 1}).x(); }
    // Notches of the wheel turned down (negative: up) over the text, the mouse kept still.
    void Wheel(int Notches)
    {
        const QPointF at = mEditor.viewport()->mapFromGlobal(mInput.Cursor);
        QWheelEvent event(at, QPointF(mInput.Cursor), QPoint(), QPoint(0, -120 * Notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(mEditor.viewport(), &event);
    }

    TQNManualClock mClock;
};

TEST_F(CodeInsightHints, AnOpeningParenthesisShowsTheSignatureAfter60ms)
{
    SetText(Script(QStringLiteral("    Trace|")));
    Key(Qt::Key_ParenLeft);
    EXPECT_EQ(CaretLine(), QStringLiteral("    Trace("));
    EXPECT_TRUE(CaretTimer().IsActive());
    EXPECT_EQ(CaretTimer().Interval(), 60);
    mClock.Advance(59);
    EXPECT_FALSE(HintShown());
    mClock.Advance(1);
    ASSERT_TRUE(WaitUntil([this] { return HintShown(); }));
    EXPECT_TRUE(Hint().HintText().contains(QStringLiteral("Trace")));
    EXPECT_EQ(Hint().ActiveParameterIndex(), 0);
    EXPECT_EQ(Hint().CommentText(), QStringLiteral("Traces a line."));
    EXPECT_FALSE(CaretTimer().IsActive()) << "one-shot";

    // Other keys refresh a shown hint after 120 ms; a comma after 60 ms, with the next
    // parameter bold.
    KeyDown(Qt::Key_A);
    EXPECT_EQ(CaretTimer().Interval(), 120);
    EXPECT_TRUE(CaretTimer().IsActive());
    QTest::keyClicks(&mEditor, QStringLiteral("H,"));
    EXPECT_EQ(CaretTimer().Interval(), 60);
    mClock.Advance(60);
    ASSERT_TRUE(WaitUntil([this] { return Hint().ActiveParameterIndex() == 1; }));
    EXPECT_TRUE(HintShown());

    // A closing parenthesis hides it at once.
    Key(Qt::Key_ParenRight);
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(CaretTimer().IsActive());
}

TEST_F(CodeInsightHints, AClosingParenthesisTypedOverHidesItToo)
{
    SetText(Script(QStringLiteral("    Tra|")));
    TypeKeys(QStringLiteral("{Complete}{Tab}a"));
    mInsight.ExecuteParameterHint();
    ASSERT_TRUE(HintShown());
    TypeKeys(QStringLiteral(")"));
    EXPECT_EQ(CaretLine(), QStringLiteral("    Trace(a)"));
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(CaretTimer().IsActive());
}

TEST_F(CodeInsightHints, KeysAreToldByTheCharacterTheyType)
{
    SetText(Script(QStringLiteral("    Trace(|")));
    // "(" unshifted, as on a French keyboard; ")" unshifted likewise.
    KeyDown(Qt::Key_ParenLeft);
    EXPECT_TRUE(CaretTimer().IsActive());
    EXPECT_EQ(CaretTimer().Interval(), 60);
    CaretTimer().Stop();
    // Shift+9 that types something else is not "(".
    KeyDown(Qt::Key_9, Qt::ShiftModifier);
    EXPECT_FALSE(CaretTimer().IsActive());

    mInsight.ExecuteParameterHint();
    ASSERT_TRUE(HintShown());
    // A comma typed with Shift refreshes; with Ctrl or Alt it does not.
    KeyDown(Qt::Key_Comma, Qt::ShiftModifier);
    EXPECT_EQ(CaretTimer().Interval(), 60);
    EXPECT_TRUE(CaretTimer().IsActive());
    CaretTimer().Stop();
    KeyDown(Qt::Key_Comma, Qt::ControlModifier);
    KeyDown(Qt::Key_Comma, Qt::AltModifier);
    EXPECT_FALSE(CaretTimer().IsActive());
    KeyDown(Qt::Key_ParenRight);
    EXPECT_FALSE(HintShown());

    // Without a shown hint a comma asks nothing.
    KeyDown(Qt::Key_Comma);
    EXPECT_FALSE(CaretTimer().IsActive());
}

TEST_F(CodeInsightHints, EscapeEnterTabAndAClickHide)
{
    SetText(Script(QStringLiteral("    Trace(|")));
    for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Tab)}) {
        mInsight.ExecuteParameterHint();
        ASSERT_TRUE(HintShown());
        KeyDown(key);
        EXPECT_FALSE(HintShown()) << key;
    }
    mInsight.ExecuteParameterHint();
    ASSERT_TRUE(HintShown());
    QTest::mouseClick(mEditor.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_FALSE(HintShown());

    // The completion list hides it too.
    SetText(Script(QStringLiteral("    Trace(|")));
    mInsight.ExecuteParameterHint();
    ASSERT_TRUE(HintShown());
    Complete();
    EXPECT_FALSE(HintShown());
}

TEST_F(CodeInsightHints, ABurstOfKeysLooksUpOnce)
{
    SetText(Script(QStringLiteral("    Trace(|")));
    mInsight.ExecuteParameterHint();
    ASSERT_TRUE(HintShown());
    const int lookups = mInsight.HintLookupCount();

    // Each key re-arms the one timer.
    KeyDown(Qt::Key_X);
    mClock.Advance(60);
    EXPECT_EQ(CaretTimer().RemainingTime(), 60);
    KeyDown(Qt::Key_X);
    EXPECT_EQ(CaretTimer().RemainingTime(), 120);
    for (int i = 0; i < 3; ++i)
        KeyDown(Qt::Key_X);
    mClock.Advance(119);
    EXPECT_EQ(mInsight.HintLookupCount(), lookups);
    mClock.Advance(1);
    ASSERT_TRUE(WaitUntil([&] { return mInsight.HintLookupCount() > lookups; }));
    mClock.Advance(200);
    QApplication::processEvents();
    EXPECT_EQ(mInsight.HintLookupCount(), lookups + 1);
}

TEST_F(CodeInsightHints, RestingTheMouseShowsTheSymbolAndMovingHidesIt)
{
    SetText(Script(QStringLiteral("    Health = Owner.Health;\n    Mode = 2;|")));
    const int line = 8;
    ASSERT_EQ(mEditor.LineText(line), QStringLiteral("    Health = Owner.Health;"));
    MouseTo({ColumnOf(line, QStringLiteral("Health")) + 1, line});
    EXPECT_TRUE(HoverTimer().IsActive());
    EXPECT_EQ(HoverTimer().Interval(), 1000);
    EXPECT_EQ(mInsight.HoverBufferCoord(), (TQNBufferCoord{6, line}));
    mClock.Advance(999);
    EXPECT_FALSE(HintShown());
    mClock.Advance(1);
    ASSERT_TRUE(WaitUntil([this] { return HintShown(); }));
    EXPECT_EQ(Hint().HintText(), QStringLiteral("var int Health"));
    EXPECT_EQ(Hint().CommentText(), QStringLiteral("Hit points left."));
    EXPECT_EQ(Hint().ActiveParameterIndex(), -1);
    // Below right of the mouse.
    EXPECT_EQ(Hint().pos(), ScreenPointOf({6, line}) + QPoint(18, 20));

    // Resting on the same character keeps it; another character hides it and starts anew.
    MouseTo({6, line});
    EXPECT_TRUE(HintShown());
    MouseTo({ColumnOf(line, QStringLiteral("Owner")), line});
    EXPECT_FALSE(HintShown());
    EXPECT_TRUE(HoverTimer().IsActive());
}

// The blank right of a line was taken for its last character, and a rest below the text for
// the character the mouse came from.
TEST_F(CodeInsightHints, OnlyACharacterOfTheTextShowsAHoverHint)
{
    SetText(Script(QStringLiteral("    Health = Owner.Health;\n    Mode = 2;|")));
    const int line = 8;
    const QString text = mEditor.LineText(line);
    ASSERT_EQ(text, QStringLiteral("    Health = Owner.Health;"));
    const TQNBufferCoord lastWord{static_cast<int>(text.lastIndexOf(QStringLiteral("Health"))) + 1, line};
    const TQNBufferCoord lineEnd{static_cast<int>(text.size()) + 1, line};
    const int columnWidth = mEditor.RowColumnToPixels({2, line}).x() - mEditor.RowColumnToPixels({1, line}).x();
    const QPoint farRight = ScreenPointOf(lineEnd) + QPoint(40 * columnWidth, 0);
    const QPoint belowText = ScreenPointOf({1, mEditor.LineCount()}) + QPoint(40, 3 * mEditor.LineHeight());
    for (const QPoint& blank : {farRight, belowText})
        ASSERT_TRUE(mEditor.viewport()->rect().contains(mEditor.viewport()->mapFromGlobal(blank)));
    const struct {
        const char* Name;
        QPoint Screen;
    } blanks[] = {
        {"right after the line's end", ScreenPointOf(lineEnd)},
        {"40 columns right of it", farRight},
        {"below the text", belowText},
    };
    for (const auto& blank : blanks) {
        SCOPED_TRACE(blank.Name);
        // The hint waited for on the last word does not come there...
        MouseTo(lastWord);
        mClock.Advance(500);
        const int lookups = mInsight.HintLookupCount();
        MouseToScreen(blank.Screen);
        mClock.Advance(2000);
        QApplication::processEvents();
        EXPECT_FALSE(HintShown()) << Hint().HintText().toStdString();
        EXPECT_EQ(mInsight.HintLookupCount(), lookups);
        EXPECT_EQ(mInsight.HoverBufferCoord(), (TQNBufferCoord{0, 0}));
        // ... and the one shown for it goes as soon as the mouse is there.
        MouseTo(lastWord);
        mClock.Advance(1000);
        ASSERT_TRUE(WaitUntil([this] { return HintShown(); }));
        EXPECT_EQ(Hint().HintText(), QStringLiteral("var int Health"));
        MouseToScreen(blank.Screen);
        EXPECT_FALSE(HintShown());
    }

    // The last character of the line, also on its right half, is text.
    const int right = mEditor.RowColumnToPixels(lineEnd).x() - 1;
    MouseToScreen(QPoint(mEditor.viewport()->mapToGlobal(QPoint(right, 0)).x(), ScreenPointOf(lineEnd).y()));
    EXPECT_EQ(mInsight.HoverBufferCoord(), (TQNBufferCoord{lineEnd.Char - 1, line}));
}

// A hint stayed on screen over the windows the user turned to until the mouse came back.
TEST_F(CodeInsightHints, LeavingTheEditorOrItsWindowHidesTheHintForGood)
{
    SetText(Script(QStringLiteral("    Health = 1;\n    |")));
    const TQNBufferCoord word{6, 8};
    QWidget other(nullptr, Qt::FramelessWindowHint);
    other.setGeometry(QRect(mEditor.geometry().topRight() + QPoint(40, 0), QSize(200, 100)));
    other.show();
    const auto activate = [](QWidget& Window) {
        Window.activateWindow();
        return QTest::qWaitForWindowActive(&Window);
    };
    const struct {
        const char* Name;
        std::function<void()> GoAway;
    } ways[] = {
        {"the mouse goes to another window", [&] { QTest::mouseMove(&other, QPoint(20, 20)); }},
        {"another window becomes the active one", [&] { ASSERT_TRUE(activate(other)); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        // While the hint shows, and while it is still waited for.
        for (const bool bShown : {true, false}) {
            ASSERT_TRUE(activate(mEditor));
            MouseTo({word.Char - 1, word.Line});
            MouseTo(word);
            if (bShown) {
                mClock.Advance(1000);
                ASSERT_TRUE(WaitUntil([this] { return HintShown(); }));
            }
            way.GoAway();
            QApplication::processEvents();
            EXPECT_FALSE(HintShown()) << bShown;
            EXPECT_FALSE(HoverTimer().IsActive()) << bShown;
            mClock.Advance(2000);
            QApplication::processEvents();
            EXPECT_FALSE(HintShown()) << bShown;
            mInsight.HideParameterHint();
        }
    }
}

// A rest cut short by scrolling the text showed the hint of a character no longer there.
TEST_F(CodeInsightHints, NoHintForACharacterScrolledAwayFromUnderTheMouse)
{
    SetText(Script(QStringLiteral("    Health = 1;|") + QStringLiteral("\n").repeated(60)));
    ASSERT_EQ(mEditor.TopLine(), 1);
    for (const bool bScrolled : {false, true}) {
        SCOPED_TRACE(bScrolled);
        MouseTo({6 + int(bScrolled), 8});
        mClock.Advance(500);
        if (bScrolled)
            mEditor.SetTopLine(4);
        mClock.Advance(500);
        if (!bScrolled) {
            EXPECT_TRUE(WaitUntil([this] { return HintShown(); }));
            continue;
        }
        QApplication::processEvents();
        EXPECT_FALSE(HintShown()) << Hint().HintText().toStdString();
    }
}

// The hint of a word stayed on screen when the text scrolled under the resting mouse, naming
// a word no longer under it.
TEST_F(CodeInsightHints, ScrollingTheTextUnderTheMouseHidesItsHintUntilTheNextRest)
{
    // Line 8 runs far to the right; below it the lines alternate between two words.
    QString body =
        QStringLiteral("    Health = ") + QStringLiteral("Owner + Health + ").repeated(30) + QStringLiteral("Owner;|");
    for (int i = 0; i < 80; ++i)
        body += i % 2 ? QStringLiteral("\n    Health = 1;") : QStringLiteral("\n    Owner = None;");
    const TQNBufferCoord word{6, 8};
    const struct {
        const char* Name;
        std::function<void()> Scroll;
    } ways[] = {
        {"two notches of the wheel", [this] { Wheel(2); }},
        {"PageDown", [this] { Key(Qt::Key_PageDown); }},
        {"Ctrl+Down", [this] { Key(Qt::Key_Down, Qt::ControlModifier); }},
        {"the scroll bar set", [this] { mEditor.verticalScrollBar()->setValue(5); }},
        {"a jump to a line out of view",
         [this] {
             mEditor.SetCaretXY({1, 70});
         }},
        // "Health" of line 8 gives way to the "Owner" nine columns on.
        {"the line scrolled sideways", [this] { mEditor.horizontalScrollBar()->setValue(9 * ColumnWidth()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        // While the hint shows, and while it is still waited for.
        for (const bool bShown : {true, false}) {
            SCOPED_TRACE(bShown ? "shown" : "waited for");
            mInsight.HideParameterHint();
            SetText(Script(body));
            mEditor.SetCaretXY({1, 8});
            ASSERT_EQ(mEditor.TopLine(), 1);
            ASSERT_EQ(mEditor.horizontalScrollBar()->value(), 0);
            MouseTo({word.Char - 1, word.Line});
            MouseTo(word);
            mClock.Advance(bShown ? 1000 : 500);
            if (bShown) {
                ASSERT_TRUE(WaitUntil([this] { return HintShown(); }));
                ASSERT_EQ(Hint().HintText(), QStringLiteral("var int Health"));
            }

            way.Scroll();
            QApplication::processEvents();
            TQNBufferCoord now;
            ASSERT_TRUE(mEditor.PixelsToCharacter(mEditor.viewport()->mapFromGlobal(mInput.Cursor), now));
            ASSERT_NE(now, word);
            const QString wordNow = WordAt(now);
            ASSERT_TRUE(wordNow == QStringLiteral("Owner") || wordNow == QStringLiteral("Health"))
                << wordNow.toStdString();
            EXPECT_FALSE(HintShown()) << Hint().HintText().toStdString();

            // The word now under the mouse shows after a rest of its own.
            mClock.Advance(999);
            QApplication::processEvents();
            EXPECT_FALSE(HintShown()) << Hint().HintText().toStdString();
            mClock.Advance(1);
            ASSERT_TRUE(WaitUntil([this] { return HintShown(); }));
            EXPECT_EQ(Hint().HintText(), wordNow == QStringLiteral("Owner") ? QStringLiteral("var Actor Owner")
                                                                            : QStringLiteral("var int Health"));
        }
    }
}

// The text scrolling under a mouse at rest on no character brings it onto one.
TEST_F(CodeInsightHints, AScrollBringsAWordUnderAMouseRestingOnNothing)
{
    // Lines 8, 10, 12... hold a word, the lines between are empty.
    SetText(Script(QStringLiteral("|") + QStringLiteral("    Health = 1;\n\n").repeated(40)));
    ASSERT_TRUE(mEditor.LineText(9).isEmpty());
    MouseToScreen(ScreenPointOf({6, 8}) + QPoint(0, mEditor.LineHeight()));
    mClock.Advance(2000);
    QApplication::processEvents();
    ASSERT_FALSE(HintShown());

    Wheel(1);
    QApplication::processEvents();
    EXPECT_FALSE(HintShown());
    mClock.Advance(999);
    QApplication::processEvents();
    EXPECT_FALSE(HintShown());
    mClock.Advance(1);
    ASSERT_TRUE(WaitUntil([this] { return HintShown(); }));
    EXPECT_EQ(Hint().HintText(), QStringLiteral("var int Health"));
}

// A parameter hint stayed where the caret had been when typing scrolled the line sideways.
TEST_F(CodeInsightHints, TheCaretHintFollowsTheCaretWhenTheTextScrolls)
{
    const QString body = QStringLiteral("    Trace(") + QStringLiteral("a").repeated(60) + QStringLiteral("|");
    const struct {
        const char* Name;
        std::function<void()> Scroll;
        bool bCaretInView;
    } ways[] = {
        {"typing runs past the right edge",
         [this] {
             const int left = mEditor.horizontalScrollBar()->value();
             for (int i = 0; i < 200 && mEditor.horizontalScrollBar()->value() == left; ++i)
                 QTest::keyClicks(&mEditor, QStringLiteral("x"));
             ASSERT_NE(mEditor.horizontalScrollBar()->value(), left);
             EXPECT_TRUE(CaretTimer().IsActive()) << "the refresh the last key queued";
         },
         true},
        {"a notch of the wheel", [this] { Wheel(1); }, true},
        {"the wheel turned far", [this] { Wheel(6); }, false},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        mInsight.HideParameterHint();
        SetText(Script(QStringLiteral("\n").repeated(12) + body + QStringLiteral("\n").repeated(60)));
        mEditor.SetTopLine(17);
        // The mouse out of the way: a scroll bar coming up under it takes it off the text.
        MouseToScreen(mEditor.viewport()->mapToGlobal(QPoint(2, 2)));
        mInsight.ExecuteParameterHint();
        ASSERT_TRUE(HintShown());
        const QPoint before = Hint().pos();

        way.Scroll();
        QApplication::processEvents();
        if (!way.bCaretInView) {
            EXPECT_FALSE(HintShown());
            mClock.Advance(1000);
            QApplication::processEvents();
            EXPECT_FALSE(HintShown());
            continue;
        }
        ASSERT_TRUE(HintShown());
        const QPoint followed = Hint().pos();
        EXPECT_NE(followed, before);
        // Where the caret's hint goes now, and where a refresh leaves it.
        const int lookups = mInsight.HintLookupCount();
        if (CaretTimer().IsActive()) {
            mClock.Advance(CaretTimer().RemainingTime());
            ASSERT_TRUE(WaitUntil([&] { return mInsight.HintLookupCount() > lookups; }));
        } else {
            mInsight.ExecuteParameterHint();
        }
        EXPECT_TRUE(HintShown());
        EXPECT_EQ(Hint().pos(), followed);
    }
}

TEST_F(CodeInsightHints, OnTheCaretLineTheCallBeingTypedWins)
{
    SetText(Script(QStringLiteral("    Trace(Health, |")));
    const TQNBufferCoord caret = mEditor.CaretXY();
    mInsight.ShowParameterHintAtBufferCoord({6, caret.Line}, ScreenPointOf({6, caret.Line}), false);
    ASSERT_TRUE(HintShown());
    EXPECT_TRUE(Hint().HintText().contains(QStringLiteral("Trace")));
    EXPECT_EQ(Hint().ActiveParameterIndex(), 1);
}

TEST_F(CodeInsightHints, AHoverMarksAParameterOnlyForTheCaretInsideTheCall)
{
    // The mouse rests on the "^"; the caret is at "|".
    const struct {
        const char* Body;
        int Active;
    } cases[] = {
        {"    Trace(Health, ^Owner);\n    |", -1}, {"    ^Trace(Health, Owner);\n    |", -1},
        {"    ^Tra|ce(Health, Owner);", -1},       {"    ^Trace(|Health, Owner);", 0},
        {"    ^Trace(Health, Ow|ner);", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        const TQNAnnotatedText body(Script(QString::fromLatin1(c.Body)), u"|^");
        mEditor.SetText(body.Text);
        mEditor.SetCaretXY({body.Column(), body.Line()});
        const TQNBufferCoord mouse{body.Point(u'^').Column, body.Point(u'^').Line};
        mInput.Cursor = ScreenPointOf(mouse);
        mInsight.ShowParameterHintAtBufferCoord(mouse, ScreenPointOf(mouse), true);
        ASSERT_TRUE(HintShown());
        EXPECT_TRUE(Hint().HintText().contains(QStringLiteral("Trace"))) << Hint().HintText().toStdString();
        EXPECT_EQ(Hint().ActiveParameterIndex(), c.Active);
        mInsight.HideParameterHint();
    }
}

TEST_F(CodeInsightHints, ADefaultValueShowsWithoutABoldLine)
{
    SetText(Script(QStringLiteral("    Mode = Default.Health;\n    |")));
    const int line = 8;
    const int column = ColumnOf(line, QStringLiteral("Health")) + 1;
    mInsight.ShowParameterHintAtBufferCoord({column, line}, ScreenPointOf({column, line}), false);
    ASSERT_TRUE(HintShown());
    EXPECT_TRUE(Hint().HintText().contains(QStringLiteral("100"))) << Hint().HintText().toStdString();
    EXPECT_EQ(Hint().ActiveParameterIndex(), -1);
}

TEST_F(CodeInsightHints, NoHoverHintUnderACoveringWindow)
{
    SetText(Script(QStringLiteral("    Health = 1;\n    |")));
    const TQNBufferCoord pos{6, 8};
    QWidget cover(nullptr, Qt::FramelessWindowHint);
    cover.setGeometry(QRect(ScreenPointOf(pos) - QPoint(50, 20), QSize(200, 60)));
    cover.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::widgetAt(ScreenPointOf(pos)), &cover);
    mInput.Cursor = ScreenPointOf(pos);
    mInsight.ShowParameterHintAtBufferCoord(pos, ScreenPointOf(pos), true);
    EXPECT_FALSE(HintShown());
    cover.hide();
    QApplication::processEvents();
    mInsight.ShowParameterHintAtBufferCoord(pos, ScreenPointOf(pos), true);
    EXPECT_TRUE(HintShown());
}

TEST_F(CodeInsightHints, HintsSwitchedOffShowNothing)
{
    SetText(Script(QStringLiteral("    Trace(|")));
    mInsight.ExecuteParameterHint();
    ASSERT_TRUE(HintShown());
    mInsight.SetShowParameterHints(false);
    EXPECT_FALSE(HintShown());
    mInsight.ExecuteParameterHint();
    EXPECT_FALSE(HintShown());
    KeyDown(Qt::Key_ParenLeft);
    EXPECT_FALSE(CaretTimer().IsActive());
    const int lookups = mInsight.HintLookupCount();
    MouseTo({6, 7});
    mClock.Advance(1200);
    QApplication::processEvents();
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(mInsight.HintLookupCount(), lookups);
}

TEST_F(CodeInsightHints, ANonScriptIsResolvedWithoutAPush)
{
    const QString source = mDir.filePath(QStringLiteral("Engine/Src/UnActor.cpp"));
    mInsight.SetCurrentFileName(source);
    SetText(QStringLiteral("class CppThing extends Object;\nvoid F() { Foo(|"));
    mInsight.ExecuteParameterHint();
    EXPECT_EQ(mIndex.GetParsedFile(source), nullptr);
    EXPECT_EQ(mInsight.HintLookupCount(), 1);
}

TEST_F(CodeInsightHints, TheTipFontWhenSetElseTheEditorFont)
{
    SetText(Script(QStringLiteral("    Trace(|")));
    QFont editorFont(QStringLiteral("DejaVu Sans Mono"));
    editorFont.setPointSize(13);
    mEditor.SetEditorFont(editorFont);
    mEditor.SetEditorColors(QColor(200, 210, 220), QColor(20, 20, 20));
    mInsight.ExecuteParameterHint();
    EXPECT_EQ(Hint().font().pointSize(), 13);
    EXPECT_EQ(Hint().FontColor(), QColor(200, 210, 220));
    EXPECT_EQ(Hint().BoldTextColor(), QColor(200, 210, 220));
    EXPECT_EQ(Hint().Color(), QColor(30, 30, 30));
    // Dark text of a light editor scheme would vanish on the dark hint.
    mEditor.SetEditorColors(QColor(0, 0, 0), QColor(255, 255, 255));
    mInsight.ExecuteParameterHint();
    EXPECT_EQ(Hint().FontColor(), QColor(230, 230, 230));
    EXPECT_EQ(Hint().BoldTextColor(), QColor(230, 230, 230));

    TQNTipFont tip{QFont(QStringLiteral("DejaVu Sans"), 9), QColor(200, 200, 200)};
    SetFunctionTipFont(&tip, QColor(255, 200, 0));
    mInsight.ExecuteParameterHint();
    EXPECT_EQ(Hint().font().pointSize(), 9);
    EXPECT_EQ(Hint().FontColor(), QColor(200, 200, 200));
    EXPECT_EQ(Hint().BoldTextColor(), QColor(255, 200, 0));
    SetFunctionTipFont(nullptr, QColor());
}

} // namespace
