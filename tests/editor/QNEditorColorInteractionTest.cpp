// Ctrl+click on a colour literal: the dialog (scripted) runs once the button is up and the
// literal is rewritten as one undo step.
#include "EditorInputFixture.h"
#include "QNModalRunner.h"
#include "QNEditorColorInteraction.h"
#include "uFrmColorPicker.h"

#include <QLineEdit>
#include <QSpinBox>

#include <functional>

namespace {

// Fixture that installs the colour interaction on the fixture's editor before each test and
// records what every scripted colour-picker run saw when it opened, so tests can check both the
// dialog's start state and the rewritten text.
class ColorInteraction : public EditorInputFixture {
protected:
    void SetUp() override
    {
        EditorInputFixture::SetUp();
        // Install comes after the base SetUp so the editor is ready before the interaction
        // registers its mouse-down handler on it.
        mInteraction.Install(&mEditor);
    }
    // Each dialog run counts, records its caption and colour, lets Work act, then closes.
    TQNModalRunner Dialog(std::function<void(TfrmColorPicker&)> Work, int Result = QDialog::Accepted)
    {
        // The lambda captures Work and Result by value so it stays usable after Dialog returns;
        // its return value becomes the dialog result, so passing QDialog::Rejected acts as a
        // cancel.
        return [this, Work, Result](QDialog& Dialog) {
            auto& form = static_cast<TfrmColorPicker&>(Dialog);
            // Counting runs lets WaitForRun poll for the dialog and lets other tests prove that
            // none appeared.
            ++mRuns;
            mCaption = form.windowTitle();
            // Read before Work runs, so these hold the colour and alpha parsed from the clicked
            // literal, not the values Work sets.
            mStartColor = form.SelectedColor();
            mStartAlpha = form.UnrealAlpha();
            if (Work)
                Work(form);
            return Result;
        };
    }
    // Sets the channels through the picker's named spin boxes, as a user would; findChild returns
    // null for a name the form lacks, so these names must match the form.
    static void SetRgb(TfrmColorPicker& Form, int Red, int Green, int Blue)
    {
        Form.findChild<QSpinBox*>(QStringLiteral("spnRed"))->setValue(Red);
        Form.findChild<QSpinBox*>(QStringLiteral("spnGreen"))->setValue(Green);
        Form.findChild<QSpinBox*>(QStringLiteral("spnBlue"))->setValue(Blue);
    }
    bool WaitForRun(int Runs = 1)
    {
        // Polls while processing events for up to 2000 ms and returns false on timeout, which is
        // why callers ASSERT on it before checking the text.
        return QTest::qWaitFor([&] { return mRuns >= Runs; }, 2000);
    }

    TQNEditorColorInteraction mInteraction;
    int mRuns = 0;
    QString mCaption;
    TColor mStartColor = clNone;
    int mStartAlpha = -1;
};

TEST_F(ColorInteraction, ChosenColourRewritesTheLiteralAsOneUndoStep)
{
    struct Case {
        const char* Name;
        const char* Line;
        const char* Clicked;
        std::array<int, 3> Rgb;
        const char* Expected;
        const char* Caption;
        TColor StartColor;
        int StartAlpha;
    };
    // The rows show parsing and writing: a colour code comes back as lower-case c with upper-case
    // hex; P2 opens as (255,0,0) and a pick of (0,255,0) is written as P3, while a non-palette
    // pick turns a palette code into a c code; a structure missing G opens with green 0, keeps its
    // alpha and is written with upper-case names and no spaces.
    const Case cases[] = {
        {"colour code",
         "s = \"|c00FF99x\";",
         "F99",
         {255, 128, 0},
         "s = \"|cFF8000x\";",
         "Color Picker (Deus Ex Color)",
         QNRGB(0, 255, 153),
         0},
        {"palette code to a palette colour",
         "s = \"|P2 x\";",
         "P2",
         {0, 255, 0},
         "s = \"|P3 x\";",
         "Color Picker (Deus Ex Color)",
         QNRGB(255, 0, 0),
         0},
        {"palette code to another colour",
         "s = \"|p2 x\";",
         "p2",
         {255, 128, 0},
         "s = \"|cFF8000 x\";",
         "Color Picker (Deus Ex Color)",
         QNRGB(255, 0, 0),
         0},
        {"structure",
         "C = Color(r = 10,b=20,a=9);",
         "10",
         {10, 5, 20},
         "C = Color(R=10,G=5,B=20,A=9);",
         "Color Picker (UnrealScript Color)",
         QNRGB(10, 0, 20),
         9},
        {"unchanged colour in the generated form",
         "s = \"|C00ff99\";",
         "ff",
         {0, 255, 153},
         "s = \"|c00FF99\";",
         "Color Picker (Deus Ex Color)",
         QNRGB(0, 255, 153),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        mRuns = 0;
        SetText(QString::fromLatin1(c.Line) + QStringLiteral("\nnext line"));
        const std::array<int, 3> rgb = c.Rgb;
        // The script captures a copy of the row's RGB rather than the loop variable.
        TQNScopedModalRunner runner(Dialog([rgb](TfrmColorPicker& Form) { SetRgb(Form, rgb[0], rgb[1], rgb[2]); }));
        CtrlClick(Find(QString::fromLatin1(c.Clicked)));
        // The run is awaited rather than assumed to have finished inside the click.
        ASSERT_TRUE(WaitForRun());
        EXPECT_EQ(mCaption, QString::fromLatin1(c.Caption));
        EXPECT_EQ(mStartColor, c.StartColor);
        EXPECT_EQ(mStartAlpha, c.StartAlpha);
        const QString expected = QString::fromLatin1(c.Expected);
        ASSERT_EQ(mEditor.LineText(1), expected);
        EXPECT_EQ(mEditor.CaretXY().Line, 1);
        EXPECT_FALSE(mEditor.SelAvail());
        EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE),
                  long(QsciScintillaBase::SC_SEL_STREAM));
        // One undo must restore the original line and leave nothing more to undo, proving the
        // replacement is a single step even when its length differs.
        mEditor.undo();
        EXPECT_EQ(mEditor.LineText(1), QString::fromLatin1(c.Line));
        EXPECT_FALSE(mEditor.isUndoAvailable()) << "one undo step";
    }
}

TEST_F(ColorInteraction, CaretEndsAfterTheNewText)
{
    SetText(QStringLiteral("C = (R=1,G=2);"));
    TQNScopedModalRunner runner(Dialog([](TfrmColorPicker& Form) { SetRgb(Form, 100, 2, 3); }));
    CtrlClick(Find(QStringLiteral("1")));
    ASSERT_TRUE(WaitForRun());
    EXPECT_EQ(mEditor.LineText(1), QStringLiteral("C = (R=100,G=2,B=3);"));
    // The new text "(R=100,G=2,B=3)" is 15 characters starting at 1-based column 5, where '('
    // sits, so the caret lands at 20, just before ';'; the missing B is added.
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{5 + 15, 1}));
}

TEST_F(ColorInteraction, NothingChangesWithoutAChosenText)
{
    struct Case {
        const char* Name;
        int Result;
        std::function<void(TfrmColorPicker&)> Work;
    };
    // Three ways to leave the text alone: cancel, accept with the edtDeusEx field cleared, and
    // accept with no change to a palette colour, unlike the c code above that is rewritten even
    // when unchanged.
    const Case cases[] = {
        {"cancel", QDialog::Rejected, [](TfrmColorPicker& Form) { SetRgb(Form, 1, 2, 3); }},
        {"empty text", QDialog::Accepted,
         [](TfrmColorPicker& Form) {
             SetRgb(Form, 1, 2, 3);
             Form.findChild<QLineEdit*>(QStringLiteral("edtDeusEx"))->clear();
         }},
        {"palette colour unchanged", QDialog::Accepted, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        mRuns = 0;
        SetText(QStringLiteral("s = \"|p2\";"));
        TQNScopedModalRunner runner(Dialog(c.Work, c.Result));
        CtrlClick(Find(QStringLiteral("p2")));
        ASSERT_TRUE(WaitForRun());
        EXPECT_EQ(mEditor.LineText(1), QStringLiteral("s = \"|p2\";"));
        // No undo step means no edit happened at all, not one that restored the same text.
        EXPECT_FALSE(mEditor.isUndoAvailable());
    }
}

TEST_F(ColorInteraction, ALiteralEditedAwayMeanwhileIsLeftAlone)
{
    SetText(QStringLiteral("s = \"|cFF0000\";"));
    TQNScopedModalRunner runner(Dialog([this](TfrmColorPicker& Form) {
        SetRgb(Form, 0, 0, 255);
        // Replacing columns 7 to 8 turns the c of "|c" into x while the dialog is open, so the
        // literal no longer matches what was clicked.
        mEditor.ReplaceRange({7, 1}, {8, 1}, QStringLiteral("x"));
    }));
    CtrlClick(Find(QStringLiteral("FF")));
    ASSERT_TRUE(WaitForRun());
    // Only the edit made meanwhile remains; the chosen blue is not written.
    EXPECT_EQ(mEditor.LineText(1), QStringLiteral("s = \"|xFF0000\";"));
}

TEST_F(ColorInteraction, OnlyACtrlLeftClickOnAWritableLiteralOpensTheDialog)
{
    // Every click below must be ignored: plain left click, Ctrl+right click, Ctrl+click off a
    // literal, and Ctrl+click on a read-only editor.
    TQNScopedModalRunner runner(Dialog(nullptr));
    SetText(QStringLiteral("s = \"|cFF0000\"; x = 1;"));
    const QPoint literal = PointOf(Find(QStringLiteral("FF")));
    QTest::mouseClick(mEditor.viewport(), Qt::LeftButton, Qt::NoModifier, literal);
    QTest::mouseClick(mEditor.viewport(), Qt::RightButton, Qt::ControlModifier, literal);
    CtrlClick(Find(QStringLiteral("x =")));
    mEditor.SetReadOnly(true);
    CtrlClick(Find(QStringLiteral("FF")));
    // Gives any deferred dialog time to appear before checking that none ran.
    QTest::qWait(80);
    EXPECT_EQ(mRuns, 0);
    EXPECT_FALSE(mInteraction.ModificationPending());
}

TEST_F(ColorInteraction, AHeldButtonDelaysTheDialog)
{
    TQNScopedModalRunner runner(Dialog(nullptr, QDialog::Rejected));
    SetText(QStringLiteral("s = \"|cFF0000\";"));
    // With the fixture reporting the left button still down, the interaction keeps the edit
    // pending instead of opening the dialog.
    mInput.bLeftButton = true;
    CtrlClick(Find(QStringLiteral("FF")));
    EXPECT_TRUE(mInteraction.ModificationPending());
    QTest::qWait(80);
    EXPECT_EQ(mRuns, 0);
    // Releasing the button lets the pending dialog run, and the pending flag clears after it.
    mInput.bLeftButton = false;
    ASSERT_TRUE(WaitForRun());
    EXPECT_FALSE(mInteraction.ModificationPending());
}

TEST_F(ColorInteraction, AnAddOnFreedWhileItsDialogIsOpenChangesNothing)
{
    // The fixture's instance is removed so only the heap instance holds a handler and the list can
    // be checked for emptiness.
    mInteraction.Uninstall();
    auto* interaction = new TQNEditorColorInteraction;
    interaction->Install(&mEditor);
    // interaction is captured by reference so the test sees it set to null after the delete.
    TQNScopedModalRunner runner(Dialog([&interaction](TfrmColorPicker& Form) {
        SetRgb(Form, 0, 0, 255);
        delete interaction; // the document closed meanwhile
        interaction = nullptr;
    }));
    SetText(QStringLiteral("s = \"|cFF0000\";"));
    CtrlClick(Find(QStringLiteral("FF")));
    ASSERT_TRUE(WaitForRun());
    // Leaves time for any work queued after the dialog returns, which must not touch the freed
    // instance or the text.
    QTest::qWait(40);
    EXPECT_EQ(interaction, nullptr);
    EXPECT_EQ(mEditor.LineText(1), QStringLiteral("s = \"|cFF0000\";"));
    // Destroying the instance gave its mouse-down handler back, leaving none.
    EXPECT_TRUE(mEditor.MouseDownHandlers().Empty());
}

TEST_F(ColorInteraction, UninstallDropsAPendingEditAndGivesTheHandlerBack)
{
    TQNScopedModalRunner runner(Dialog(nullptr));
    SetText(QStringLiteral("s = \"|cFF0000\";"));
    const int handlers = mEditor.MouseDownHandlers().Count();
    mInput.bLeftButton = true;
    CtrlClick(Find(QStringLiteral("FF")));
    // Uninstall runs while the edit waits for the button release.
    mInteraction.Uninstall();
    // Exactly one handler, the interaction's, is removed.
    EXPECT_EQ(mEditor.MouseDownHandlers().Count(), handlers - 1);
    mInput.bLeftButton = false;
    QTest::qWait(80);
    // The dropped edit never opens a dialog after the release.
    EXPECT_EQ(mRuns, 0);
}

} // namespace
