/*
 * Tests the editor tab control and the tab commands built on it. The geometry test calls the
 * static rectangle helpers directly. The PageControl fixture shows a three-tab control whose close
 * callback only records indexes. The EditorTabs fixture connects a document manager to a
 * TQNMainEditorTabs whose save and after-close callbacks are counters, and it answers save prompts
 * from a scripted queue. Closing commands are observed through the manager's document list, its
 * active document, the prompt texts and the two counters.
 */
#include "ClassicMenuPainter.h"
#include "QNCodeEditor.h"
#include "QNEditorPageControl.h"
#include "QNMainEditorTabs.h"
#include "QNProjectIndex.h"
#include "QNPrompt.h"
#include "QNDocument.h"
#include "QNDocumentManager.h"
#include "QNUnrealScriptHighlighter.h"

#include "QNUnansweredPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QProxyStyle>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace {

TEST(EditorTabGeometry, CloseAndTextRectangles)
{
    struct Case {
        const char* Name;
        QRect Tab;
        bool bActive;
        QRect Close;
        QRect Text;
    };
    // Glyph 13 wide, 6 from the right edge; caption 8 in from the sides, 3 from top and bottom,
    // 3 more from the top on the active tab, 6 left of the glyph.
    const Case cases[] = {
        {"active", QRect(0, 0, 120, 24), true, QRect(101, 5, 13, 13), QRect(8, 6, 87, 15)},
        {"inactive", QRect(0, 0, 120, 24), false, QRect(), QRect(8, 3, 104, 18)},
        {"moved", QRect(50, 2, 100, 25), true, QRect(131, 8, 13, 13), QRect(58, 8, 67, 16)},
        {"just wide enough", QRect(0, 0, 25, 24), true, QRect(6, 5, 13, 13), QRect(8, 6, 0, 15)},
        {"too narrow for the glyph", QRect(0, 0, 24, 24), true, QRect(), QRect(8, 6, 8, 15)},
        {"too narrow for the text", QRect(0, 0, 10, 24), false, QRect(), QRect(8, 3, 0, 18)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The last two arguments are the glyph size and its right margin; an empty QRect means the
        // tab shows no glyph.
        const QRect close = TQNEditorPageControl::CloseButtonRectFor(c.Tab, c.bActive, 13, 6);
        EXPECT_EQ(close, c.Close);
        // The caption rectangle is derived from the glyph rectangle just computed, so a dropped
        // glyph hands its room to the caption.
        EXPECT_EQ(TQNEditorPageControl::TextRectFor(c.Tab, c.bActive, close, 8), c.Text);
    }
}

class PageControl : public ::testing::Test {
protected:
    // The close callback only records the index and removes nothing, so tab indexes stay stable
    // through each test. Showing the control and processing events lays out the tab bar, which
    // gives the tabs and the glyph real geometry.
    void SetUp() override
    {
        for (const char* caption : {"First.uc", "Second.uc", "Third.uc"})
            mPages.addTab(new QWidget, QString::fromLatin1(caption));
        mPages.SetOnCloseTab([this](TQNEditorPageControl&, int Index) { mClosed.push_back(Index); });
        mPages.resize(600, 300);
        mPages.show();
        QApplication::processEvents();
    }
    // The glyph's parent serves as the tab bar; the painting test casts it to QTabBar to read tab
    // rectangles.
    QWidget* Bar() const { return mPages.CloseButton()->parentWidget(); }

    TQNEditorPageControl mPages;
    std::vector<int> mClosed;
};

TEST_F(PageControl, OnlyTheActiveTabCarriesTheGlyph)
{
    // The glyph follows the current index and sits exactly on that tab's close rectangle, while
    // inactive tabs report a null close rectangle.
    EXPECT_EQ(mPages.CloseButtonTabIndex(), 0);
    EXPECT_TRUE(mPages.CloseButton()->isVisible());
    EXPECT_EQ(mPages.CloseButton()->geometry(), mPages.CloseButtonRect(0));
    EXPECT_TRUE(mPages.CloseButtonRect(1).isNull());
    mPages.setCurrentIndex(2);
    EXPECT_EQ(mPages.CloseButtonTabIndex(), 2);
    EXPECT_EQ(mPages.CloseButton()->geometry(), mPages.CloseButtonRect(2));
    EXPECT_EQ(mPages.CloseButton()->Color(), mPages.ActiveBackgroundColor());
}

TEST_F(PageControl, GlyphClosesOnlyWhenReleasedOnIt)
{
    mPages.setCurrentIndex(1);
    TQNEditorTabCloseButton* glyph = mPages.CloseButton();
    // The press lands inside the 13 by 13 glyph and the release at x 40 lands outside it, so
    // nothing closes, yet the pressed state is still cleared.
    QTest::mousePress(glyph, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(glyph->MouseDown());
    QTest::mouseRelease(glyph, Qt::LeftButton, {}, QPoint(40, 6));
    EXPECT_TRUE(mClosed.empty()) << "released outside";
    EXPECT_FALSE(glyph->MouseDown());

    QTest::mousePress(glyph, Qt::LeftButton, {}, QPoint(6, 6));
    // Press and release both inside the glyph report index 1, the current tab.
    QTest::mouseRelease(glyph, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(mClosed, std::vector<int>{1});

    // A second release with no press before it must not close again.
    QTest::mouseRelease(glyph, Qt::LeftButton, {}, QPoint(7, 7));
    EXPECT_EQ(mClosed.size(), 1u) << "a release without a press closes nothing";
    // With three tabs the valid indexes are 0 to 2, so 3 and -1 never reach the callback.
    mPages.RequestCloseTab(3);
    mPages.RequestCloseTab(-1);
    EXPECT_EQ(mClosed.size(), 1u) << "no tab with that index";
}

TEST_F(PageControl, ClickInTheActiveTabsCloseRectangleCloses)
{
    // With the glyph hidden, the tab bar itself must handle a click on the close rectangle.
    mPages.CloseButton()->hide(); // as when the glyph's window is gone
    const QRect close = mPages.CloseButtonRect(0);
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, close.center());
    // The callback only records the request, so tab 0 stays open and current.
    EXPECT_EQ(mClosed, std::vector<int>{0});
    EXPECT_EQ(mPages.currentIndex(), 0);
    // The same spot on an inactive tab selects it.
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, mPages.TabTextRect(1).center());
    EXPECT_EQ(mPages.currentIndex(), 1);
    EXPECT_EQ(mClosed.size(), 1u);
}

TEST_F(PageControl, HintOnlyForClippedCaptions)
{
    mPages.setTabText(2, QStringLiteral("A rather long caption.uc *"));
    mPages.setTabToolTip(2, QStringLiteral("A rather long caption.uc *"));
    // Tabs are sized to their captions, so even the long caption fits and no hint is given.
    EXPECT_FALSE(mPages.IsCaptionClipped(0));
    EXPECT_TRUE(mPages.TabHint(0).isEmpty());
    EXPECT_TRUE(mPages.TabHint(2).isEmpty()) << "tabs are as wide as their captions";

    // A fixed width of 70 pixels is too narrow for the long caption, so the caption counts as
    // clipped and the tooltip becomes the hint.
    mPages.SetTabWidth(70);
    EXPECT_TRUE(mPages.IsCaptionClipped(2));
    EXPECT_EQ(mPages.TabHint(2), QStringLiteral("A rather long caption.uc *"));
    mPages.setTabToolTip(2, QString());
    EXPECT_EQ(mPages.TabHint(2), QStringLiteral("A rather long caption.uc *")) << "the caption without a hint";
    // An index outside the tabs gives an empty hint.
    EXPECT_TRUE(mPages.TabHint(-1).isEmpty());
}

TEST_F(PageControl, PaintsTheActiveTabOutlinedWithItsBar)
{
    mPages.SetActiveBorderColor(QColor(255, 0, 0));
    mPages.SetActiveTopLineColor(QColor(0, 0, 255));
    mPages.SetInactiveBackgroundColor(QColor(0, 255, 0));
    // Processing events lets the colour changes repaint before the bar is grabbed.
    QApplication::processEvents();
    const QImage image = Bar()->grab().toImage();
    const QRect r0 = static_cast<QTabBar*>(Bar())->tabRect(0);
    const QRect r1 = static_cast<QTabBar*>(Bar())->tabRect(1);
    // Sample points: the left edge of tab 0 holds the outline, two pixels below its top the
    // coloured bar, and five below the active background. Two pixels below the top of the inactive
    // tab 1 hold its background.
    EXPECT_EQ(image.pixelColor(r0.left(), r0.center().y()), QColor(255, 0, 0)) << "outline";
    EXPECT_EQ(image.pixelColor(r0.center().x(), r0.top() + 2), QColor(0, 0, 255)) << "bar";
    EXPECT_EQ(image.pixelColor(r0.center().x(), r0.top() + 5), mPages.ActiveBackgroundColor());
    EXPECT_EQ(image.pixelColor(r1.center().x(), r1.top() + 2), QColor(0, 255, 0));
}

// ---- tab commands -----------------------------------------------------------------------------

class EditorTabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mPages.resize(800, 600);
        // The manager is attached to the page control, a template editor, the highlighter and the
        // project index before the tab commands are built on top of them.
        mManager.Attach(&mPages, &mTemplate, &mHighlighter, &mIndex);
        // The save callback counts calls and returns mSaveResult, so a test can make a save fail.
        // The tests expect the second callback once for each command that closed at least one tab.
        mTabs = std::make_unique<TQNMainEditorTabs>(
            nullptr, &mPages, &mManager,
            [this](TQNDocument& Document) {
                Q_UNUSED(Document);
                ++mSaves;
                return mSaveResult;
            },
            [this] { ++mAfterClosed; });
    }
    // Destroying the tab commands first detaches them while the page control still exists; the
    // popup test shows that this clears the control's popup and close callback.
    void TearDown() override { mTabs.reset(); }

    // N untitled documents; Modified lists the 1-based tabs to mark modified.
    void MakeTabs(int N, std::initializer_list<int> Modified = {})
    {
        // Tab numbers in Modified count every open document, not only the new ones: with one tab
        // already open, {3} marks the second new tab. A tab is marked modified by inserting one
        // character at the start of its first line.
        for (int i = 0; i < N; ++i)
            mManager.NewUntitled();
        mPages.setCurrentIndex(0);
        for (int tab : Modified)
            mManager.DocumentAt(tab - 1)->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("x"));
    }
    std::vector<TQNDocument*> Documents() const
    {
        // Gives a snapshot of the manager's documents in index order; tests compare pointers, so a
        // surviving document keeps its identity.
        std::vector<TQNDocument*> documents;
        for (int i = 0; i < mManager.DocumentCount(); ++i)
            documents.push_back(mManager.DocumentAt(i));
        return documents;
    }
    // Answers the next prompts in order and records their texts.
    TQNScopedPromptHandler Answer(std::deque<TQNPromptButton> Answers)
    {
        // Every prompt must offer Yes, No and Cancel. An unexpected extra prompt fails the test
        // and is answered with Cancel, so nothing closes unasked. Tests keep the returned handler
        // in a local for as long as prompts should be answered.
        return TQNScopedPromptHandler(
            [this, answers = std::move(Answers)](TQNPromptKind, const QString& Text, unsigned Buttons) mutable {
                mPrompts << Text;
                EXPECT_EQ(Buttons, unsigned(pbYes | pbNo | pbCancel));
                if (answers.empty()) {
                    ADD_FAILURE() << "unexpected prompt";
                    return pbCancel;
                }
                const TQNPromptButton answer = answers.front();
                answers.pop_front();
                return answer;
            });
    }

    QTemporaryDir mDir;
    TQNEditorPageControl mPages;
    TQNCodeEditor mTemplate;
    TQNUnrealScriptHighlighter mHighlighter;
    TQNProjectIndex mIndex;
    TQNDocumentManager mManager;
    std::unique_ptr<TQNMainEditorTabs> mTabs;
    bool mSaveResult = true;
    int mSaves = 0;
    int mAfterClosed = 0;
    QStringList mPrompts;
};

TEST_F(EditorTabs, PopupIsTheTabControlsAndPaintedClassic)
{
    ASSERT_NE(mTabs->Popup(), nullptr);
    EXPECT_EQ(mPages.PopupMenu(), mTabs->Popup());
    // The menu style being a QProxyStyle is what identifies the classic look here.
    EXPECT_NE(dynamic_cast<QProxyStyle*>(mTabs->Popup()->style()), nullptr) << "the classic menu look";
    QStringList captions;
    // Captions keep their & accelerator marks, and a separator is listed as "-".
    for (QAction* action : mTabs->Popup()->actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions, (QStringList{"Close Tabs to the &Right", "Close Tabs to the &Left", "-", "Close &Other Tabs",
                                     "Close &Unmodified Tabs"}));
    // Releasing the tab commands removes the popup from the control and clears its close callback.
    mTabs.reset();
    EXPECT_EQ(mPages.PopupMenu(), nullptr);
    EXPECT_FALSE(mPages.OnCloseTab());
}

TEST_F(EditorTabs, MenuEnablingFollowsTheActiveTab)
{
    struct Case {
        const char* Name;
        int Tabs;
        int Active; // 0-based
        std::initializer_list<int> Modified;
        bool bRight, bLeft, bOthers, bUnmodified;
    };
    // With one tab, nothing lies to either side and there is no other tab, but the single
    // unmodified tab can still be closed. With every tab modified, Close Unmodified is disabled.
    const Case cases[] = {
        {"one tab", 1, 0, {}, false, false, false, true},         {"first of three", 3, 0, {}, true, false, true, true},
        {"middle of three", 3, 1, {}, true, true, true, true},    {"last of three", 3, 2, {}, false, true, true, true},
        {"all modified", 2, 0, {1, 2}, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Back to one empty tab, then the case's tabs.
        while (mManager.DocumentCount() > 1)
            mManager.CloseDocument(mManager.DocumentAt(0));
        if (mManager.DocumentCount() == 1)
            mManager.DocumentAt(0)->ClearUntitled();
        for (int i = mManager.DocumentCount(); i < c.Tabs; ++i)
            mManager.NewUntitled();
        for (int tab : c.Modified)
            mManager.DocumentAt(tab - 1)->Editor()->ReplaceRange({1, 1}, {1, 1}, QStringLiteral("x"));
        mPages.setCurrentIndex(c.Active);
        // Enabling is recomputed explicitly after the tabs and the active index are set, instead
        // of by opening the menu.
        mTabs->UpdatePopupItems();
        EXPECT_EQ(mTabs->CloseTabsToRightMenuItem()->isEnabled(), c.bRight);
        EXPECT_EQ(mTabs->CloseTabsToLeftMenuItem()->isEnabled(), c.bLeft);
        EXPECT_EQ(mTabs->CloseOtherTabsMenuItem()->isEnabled(), c.bOthers);
        EXPECT_EQ(mTabs->CloseUnmodifiedTabsMenuItem()->isEnabled(), c.bUnmodified);
    }
}

TEST_F(EditorTabs, CancelStopsClosingTheTabsToTheRight)
{
    MakeTabs(5, {4});
    const auto documents = Documents();
    mPages.setCurrentIndex(1);
    auto answers = Answer({pbCancel});
    // There are five tabs, tab 4 is modified and tab 2 is active. Close Tabs to the Right closes
    // tab 3 without asking, then prompts for tab 4, and Cancel ends the command before tab 5 is
    // reached.
    mTabs->CloseTabsToRightMenuItem()->trigger();
    EXPECT_EQ(Documents(), (std::vector<TQNDocument*>{documents[0], documents[1], documents[3], documents[4]}))
        << "tab 3 closed, 4 (the one asked about) and 5 kept";
    EXPECT_EQ(mPrompts, QStringList{"Document has been modified. Save it before closing?"});
    EXPECT_EQ(mManager.ActiveDocument(), documents[1]) << "tab 2 active again";
    // The command stopped early but still closed a tab, so the after-close callback ran once.
    EXPECT_EQ(mAfterClosed, 1);
    EXPECT_EQ(mSaves, 0);
}

TEST_F(EditorTabs, AFailedSaveKeepsTheTab)
{
    MakeTabs(2, {2});
    const auto documents = Documents();
    // The save callback will report failure, so answering Yes saves once and the tab must stay.
    mSaveResult = false;
    auto answers = Answer({pbYes});
    mTabs->CloseTab(1);
    EXPECT_EQ(mSaves, 1);
    EXPECT_EQ(Documents(), documents);
    EXPECT_EQ(mManager.ActiveDocument(), documents[1]) << "the tab asked about became active";
    // Nothing closed, so the after-close callback did not run.
    EXPECT_EQ(mAfterClosed, 0);
}

TEST_F(EditorTabs, NoClosesWithoutSavingAndTheGlyphClosesThroughTheCommands)
{
    MakeTabs(3, {1, 3});
    const auto documents = Documents();
    {
        // No closes tab 3 without calling the save callback. The page control's request goes
        // through the close callback that the tab commands installed.
        auto answers = Answer({pbNo});
        mPages.RequestCloseTab(2); // what the glyph does
    }
    EXPECT_EQ(Documents(), (std::vector<TQNDocument*>{documents[0], documents[1]}));
    EXPECT_EQ(mAfterClosed, 1);
    EXPECT_EQ(mSaves, 0);
    mTabs->CloseTab(7); // no such tab
    EXPECT_EQ(mAfterClosed, 1);
}

TEST_F(EditorTabs, CloseOthersAndLeftKeepTheActiveTab)
{
    MakeTabs(4, {1});
    auto documents = Documents();
    // With tab 3 active, Close Tabs to the Left prompts for the modified tab 1. Yes calls the save
    // callback, whose success lets that tab close, and tab 2 closes unasked.
    mPages.setCurrentIndex(2);
    {
        auto answers = Answer({pbYes});
        mTabs->CloseTabsToLeftMenuItem()->trigger();
    }
    EXPECT_EQ(mSaves, 1);
    EXPECT_EQ(Documents(), (std::vector<TQNDocument*>{documents[2], documents[3]}))
        << "an untitled document 'saved' by the callback closes";
    EXPECT_EQ(mManager.ActiveDocument(), documents[2]);
    // The remaining other tab, documents[3], is unmodified, so Close Other Tabs closes it without
    // a prompt.
    mTabs->CloseOtherTabsMenuItem()->trigger();
    EXPECT_EQ(Documents(), std::vector<TQNDocument*>{documents[2]});
    // One after-close call for each of the two commands.
    EXPECT_EQ(mAfterClosed, 2);
}

TEST_F(EditorTabs, CloseUnmodifiedClosesAllWhenNothingIsModified)
{
    MakeTabs(3);
    QStringList before;
    for (const TQNDocument* document : Documents())
        before << document->IndexFileName();
    // All three unmodified tabs close, and the manager replaces them with a new untitled document
    // whose index file name matches none of the old ones.
    mTabs->CloseUnmodifiedTabsMenuItem()->trigger();
    ASSERT_EQ(mManager.DocumentCount(), 1) << "the manager opens one new untitled tab";
    EXPECT_FALSE(before.contains(mManager.DocumentAt(0)->IndexFileName()));
    EXPECT_EQ(mAfterClosed, 1);

    // A modified active document stays, and stays active.
    MakeTabs(2, {3});
    // The one document left from above plus two new ones makes three; the third is modified and
    // then made active.
    const auto documents = Documents();
    mPages.setCurrentIndex(2);
    mTabs->CloseUnmodifiedTabsMenuItem()->trigger();
    EXPECT_EQ(Documents(), std::vector<TQNDocument*>{documents[2]});
    EXPECT_EQ(mManager.ActiveDocument(), documents[2]);
}

} // namespace
