/*
 * Tests the code search that drives a panel of given widgets: a search field, match-case and
 * whole-word boxes, previous and next buttons and a close button. Install takes the widgets.
 * Activate or Toggle moves the panel from its designed place onto the bottom of a host widget
 * holding the editor, and hiding puts it back with its designed geometry. FindNext and
 * FindPrevious select a hit and wrap once; a miss leaves the editor as it was, tints the field and
 * beeps. The field's first text comes from a one-line selection or the word at the cursor, and the
 * document manager hosts the panel on the active tab.
 */
#include "QNEditorCodeSearch.h"

#include "DocumentFixture.h"
#include "QNBeep.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An editor in a host widget, as a document's tab page holds it.
struct THostedEditor {
    // A zero-margin layout makes the editor fill the host, which is shown so that the panel can be
    // placed at its bottom.
    THostedEditor()
    {
        auto* layout = new QVBoxLayout(&Host);
        layout->setContentsMargins(0, 0, 0, 0);
        Editor = new TQNCodeEditor(&Host);
        layout->addWidget(Editor);
        Host.resize(600, 300);
        Host.show();
    }
    QWidget Host;
    TQNCodeEditor* Editor = nullptr;
};

class CodeSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        mForm.resize(700, 100);
        mPanel = new QWidget(&mForm);
        // The designed geometry, which the panel must return to when hidden.
        mPanel->setGeometry(10, 20, 650, 32);
        auto* layout = new QHBoxLayout(mPanel);
        mEdit = new QLineEdit(mPanel);
        mMatchCase = new QCheckBox(QStringLiteral("Match case"), mPanel);
        mWholeWord = new QCheckBox(QStringLiteral("Whole word"), mPanel);
        mPrevious = new QToolButton(mPanel);
        mNext = new QToolButton(mPanel);
        mClose = new QPushButton(mPanel);
        // The glyph that stands in for this button shows the same 20 by 20 size and tooltip.
        mClose->setFixedSize(20, 20);
        mClose->setToolTip(QStringLiteral("Close"));
        for (QWidget* w : std::initializer_list<QWidget*>{mEdit, mMatchCase, mWholeWord, mPrevious, mNext, mClose})
            layout->addWidget(w);
        mForm.show();
        // Records each visibility change: true for shown, false for hidden.
        mSearch.SetOnVisibilityChanged([this](TQNEditorCodeSearch&, bool bVisible) { mEvents.push_back(bVisible); });
    }
    void Install() { mSearch.Install(mPanel, mEdit, mMatchCase, mWholeWord, mPrevious, mNext, mClose); }
    // "|" marks the caret.
    static void SetTextAndCaret(TQNCodeEditor& Editor, QString Text)
    {
        // The "|" index serves as a Scintilla byte position; the two are equal here because every
        // text is ASCII.
        const int index = static_cast<int>(Text.indexOf(QLatin1Char('|')));
        Text.remove(index, 1);
        Editor.SetText(Text);
        Editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(index));
    }
    static int Offset(const TQNCodeEditor& Editor, const TQNBufferCoord& Pos) { return Editor.BytePosition(Pos); }
    // The field's background, which a miss turns to (255, 230, 230).
    QColor EditColor() const { return mEdit->palette().color(QPalette::Base); }

    QWidget mForm;
    QWidget* mPanel = nullptr;
    QLineEdit* mEdit = nullptr;
    QCheckBox* mMatchCase = nullptr;
    QCheckBox* mWholeWord = nullptr;
    QToolButton* mPrevious = nullptr;
    QToolButton* mNext = nullptr;
    QPushButton* mClose = nullptr;
    TQNEditorCodeSearch mSearch;
    std::vector<bool> mEvents;
    // Counted by the handler given to mBeepScope; a miss raises it by one.
    int mBeeps = 0;
    TQNScopedBeepHandler mBeepScope{[this] { ++mBeeps; }};
};

} // namespace

TEST_F(CodeSearch, FindsForwardBackwardWithOneWrapAndMarksAMiss)
{
    Install();
    THostedEditor doc;
    struct Case {
        const char* Name;
        const char* Text; // "|" at the caret
        const char* Search;
        bool bMatchCase;
        bool bWholeWord;
        bool bBackwards;
        int HitStart; // offset of the selected hit, -1 for a miss
    };
    // Offsets are 0-based characters. In "forward wraps to the top" there is no foo after the
    // caret at 10, so the hit is the one at 0. In "backward wraps to the end" only "x" lies before
    // the caret at 1, so the hit is the last foo, at 8.
    const Case cases[] = {
        {"forward", "a| foo foo", "foo", false, false, false, 2},
        {"backward", "foo foo |a", "foo", false, false, true, 4},
        {"forward wraps to the top", "foo x foo |x", "foo", false, false, false, 0},
        {"backward wraps to the end", "x| foo x foo", "foo", false, false, true, 8},
        {"case folded", "|x FOO", "foo", false, false, false, 2},
        {"match case", "|FOO foo", "foo", true, false, false, 4},
        {"whole word", "|food foo", "foo", false, true, false, 5},
        {"miss", "ab|c", "zzz", false, false, false, -1},
        {"miss with case", "ab|c FOO", "foo", true, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetTextAndCaret(*doc.Editor, QString::fromUtf8(c.Text));
        const int caretBefore = static_cast<int>(doc.Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
        // Activate may fill the field from the editor, so the search text and options are set
        // after it.
        mSearch.Activate(doc.Editor, &doc.Host);
        mEdit->setText(QString::fromUtf8(c.Search));
        mMatchCase->setChecked(c.bMatchCase);
        mWholeWord->setChecked(c.bWholeWord);
        mBeeps = 0;
        if (c.bBackwards)
            mSearch.FindPrevious();
        else
            mSearch.FindNext();
        const auto start = doc.Editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
        if (c.HitStart >= 0) {
            EXPECT_EQ(start, c.HitStart);
            EXPECT_EQ(doc.Editor->SelText().size(), QString::fromUtf8(c.Search).size());
            EXPECT_EQ(EditColor(), QApplication::palette().color(QPalette::Base));
            EXPECT_EQ(mBeeps, 0);
        } else {
            EXPECT_FALSE(doc.Editor->SelAvail()) << "caret and selection as they were";
            EXPECT_EQ(doc.Editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), caretBefore);
            EXPECT_EQ(EditColor(), QColor(255, 230, 230));
            EXPECT_EQ(mBeeps, 1);
            // Typing resets the colour.
            mEdit->setText(mEdit->text() + QLatin1Char('x'));
            EXPECT_EQ(EditColor(), QApplication::palette().color(QPalette::Base));
        }
    }
}

TEST_F(CodeSearch, AMissKeepsASelectionAndAnEmptySearchDoesNothing)
{
    Install();
    THostedEditor doc;
    doc.Editor->SetText(QStringLiteral("alpha beta"));
    doc.Editor->SetSelection({7, 1}, {9, 1});
    mSearch.Activate(doc.Editor, &doc.Host);
    mEdit->setText(QStringLiteral("gamma"));
    // A backward miss leaves the selection starting at column 7, with the caret at its end, column
    // 9.
    mSearch.FindPrevious();
    EXPECT_EQ(doc.Editor->BlockBegin(), (TQNBufferCoord{7, 1}));
    EXPECT_EQ(doc.Editor->CaretXY(), (TQNBufferCoord{9, 1}));
    mEdit->clear();
    mBeeps = 0;
    // With an empty field, neither direction moves the caret or beeps.
    mSearch.FindNext();
    mSearch.FindPrevious();
    EXPECT_EQ(mBeeps, 0);
    EXPECT_EQ(doc.Editor->CaretXY(), (TQNBufferCoord{9, 1}));
}

TEST_F(CodeSearch, TakesItsInitialTextFromTheSelectionOrTheWordAtTheCursor)
{
    Install();
    THostedEditor doc;
    doc.Editor->SetText(QStringLiteral("first second\nthird"));
    // A one-line selection.
    doc.Editor->SetSelection({1, 1}, {6, 1});
    mSearch.Activate(doc.Editor, &doc.Host);
    EXPECT_EQ(mEdit->text(), QStringLiteral("first"));
    EXPECT_EQ(mEdit->selectedText(), QStringLiteral("first"));
    // A selection over two lines is not taken; while shown with text, the text stays.
    doc.Editor->SetSelection({8, 1}, {2, 2});
    mSearch.Activate(doc.Editor, &doc.Host);
    EXPECT_EQ(mEdit->text(), QStringLiteral("first"));
    // Shown with an empty field: the word at the cursor.
    mEdit->clear();
    // The cursor at (2, 2), where the selection ended, is inside "third".
    mSearch.Activate(doc.Editor, &doc.Host);
    EXPECT_EQ(mEdit->text(), QStringLiteral("third"));
    // Hidden before: the word at the cursor even over text.
    mSearch.Hide();
    doc.Editor->SetSelection({8, 1}, {2, 2});
    // Column 9 is inside "second".
    doc.Editor->SetCaretXY({9, 1});
    mSearch.Activate(doc.Editor, &doc.Host);
    EXPECT_EQ(mEdit->text(), QStringLiteral("second"));
}

TEST_F(CodeSearch, KeysInTheSearchField)
{
    Install();
    THostedEditor doc;
    SetTextAndCaret(*doc.Editor, QStringLiteral("foo |foo foo"));
    mSearch.Activate(doc.Editor, &doc.Host);
    mEdit->setText(QStringLiteral("foo"));
    auto selectionStart = [&] { return doc.Editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART); };
    // From the caret at 4, Return finds the hit starting there, and keypad Enter then goes on to
    // 8.
    QTest::keyClick(mEdit, Qt::Key_Return);
    EXPECT_EQ(selectionStart(), 4);
    QTest::keyClick(mEdit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(selectionStart(), 8);
    QTest::keyClick(mEdit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selectionStart(), 8) << "backward from the caret at the hit's end finds the hit again";
    QTest::keyClick(mEdit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selectionStart(), 4);
    QTest::keyClick(mEdit, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(selectionStart(), 4) << "Ctrl+Shift+Enter searches forward, from the caret at the hit's start";
    mEvents.clear();
    QTest::keyClick(mEdit, Qt::Key_Escape);
    EXPECT_FALSE(mSearch.IsVisible());
    EXPECT_EQ(mEvents, std::vector<bool>{false});
    // The buttons search too.
    mSearch.Activate(doc.Editor, &doc.Host);
    // Shown again, the field holds "foo". Next from the hit at 4 gives 8, and Previous, from the
    // caret at that hit's end, finds 8 again.
    mNext->click();
    EXPECT_EQ(selectionStart(), 8);
    mPrevious->click();
    EXPECT_EQ(selectionStart(), 8);
}

TEST_F(CodeSearch, MovesBetweenHostsAndGoesBackWhereItWasDesigned)
{
    Install();
    EXPECT_FALSE(mSearch.IsVisible());
    THostedEditor first;
    THostedEditor second;
    first.Editor->SetText(QStringLiteral("alpha"));
    second.Editor->SetText(QStringLiteral("beta"));
    // Toggle on a host not in use shows the panel there. Nothing is selected, so the field takes
    // the word at the cursor.
    mSearch.Toggle(first.Editor, &first.Host);
    EXPECT_TRUE(mSearch.IsVisible());
    EXPECT_TRUE(mSearch.IsUsingHost(&first.Host));
    EXPECT_EQ(mPanel->parentWidget(), &first.Host);
    // The panel keeps its designed height of 32 in the host.
    EXPECT_EQ(mPanel->height(), 32);
    QApplication::processEvents();
    EXPECT_EQ(mPanel->geometry().bottom(), first.Host.rect().bottom()) << "at the host's bottom";
    EXPECT_EQ(mEdit->text(), QStringLiteral("alpha"));

    // Another host: the panel moves and keeps its text when nothing is selected.
    mSearch.Toggle(second.Editor, &second.Host);
    EXPECT_TRUE(mSearch.IsUsingHost(&second.Host));
    EXPECT_FALSE(mSearch.IsUsingHost(&first.Host));
    EXPECT_EQ(mSearch.Editor(), second.Editor);
    EXPECT_EQ(mEdit->text(), QStringLiteral("alpha"));

    // The same host again hides it.
    mSearch.Toggle(second.Editor, &second.Host);
    EXPECT_FALSE(mSearch.IsVisible());
    EXPECT_EQ(mSearch.Editor(), nullptr);
    EXPECT_EQ(mPanel->parentWidget(), &mForm);
    EXPECT_EQ(mPanel->geometry(), QRect(10, 20, 650, 32));
    // Moving to the second host reports visible again, so two true events come before the hide.
    EXPECT_EQ(mEvents, (std::vector<bool>{true, true, false}));
}

TEST_F(CodeSearch, TheCloseGlyphClicksOnlyWhenReleasedInside)
{
    Install();
    THostedEditor doc;
    TQNCodeSearchCloseButton* glyph = mSearch.CloseButton();
    ASSERT_NE(glyph, nullptr);
    // Installing hides and disables the designed close button. The glyph copies its tooltip and
    // takes no focus, so clicking it leaves focus where it is.
    EXPECT_FALSE(mClose->isVisibleTo(mPanel));
    EXPECT_FALSE(mClose->isEnabled());
    EXPECT_EQ(glyph->toolTip(), QStringLiteral("Close"));
    EXPECT_EQ(glyph->focusPolicy(), Qt::NoFocus);

    mSearch.Activate(doc.Editor, &doc.Host);
    QApplication::processEvents();
    ASSERT_EQ(glyph->size(), QSize(20, 20));
    QTest::mousePress(glyph, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(glyph->MouseDown());
    // (40, 10) is outside the 20 by 20 glyph, so the release ends the press without a click.
    QTest::mouseRelease(glyph, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    EXPECT_FALSE(glyph->MouseDown());
    EXPECT_TRUE(mSearch.IsVisible()) << "released outside";
    // Without a click handler of the designed button, the glyph hides the panel.
    QTest::mouseClick(glyph, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(mSearch.IsVisible());

    // With one, the glyph runs it instead.
    int clicks = 0;
    // Once the designed button has a clicked handler, the glyph's click reaches that handler and
    // the panel stays shown; this handler only counts.
    QObject::connect(mClose, &QPushButton::clicked, [&] { ++clicks; });
    mSearch.Activate(doc.Editor, &doc.Host);
    QTest::mouseClick(glyph, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(mSearch.IsVisible());
    glyph->setEnabled(false);
    QTest::mouseClick(glyph, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks, 1) << "a disabled glyph does nothing";
}

TEST_F(CodeSearch, UnusableWithoutPanelOrField)
{
    THostedEditor doc;
    // A null panel leaves the search uninstalled; Activate then shows nothing and reports no
    // event.
    mSearch.Install(nullptr, mEdit, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(mSearch.Installed());
    mSearch.Activate(doc.Editor, &doc.Host);
    EXPECT_FALSE(mSearch.IsVisible());
    EXPECT_TRUE(mEvents.empty());
}

namespace {

class CodeSearchDocuments : public DocumentFixture {};

} // namespace

TEST_F(CodeSearchDocuments, TheManagerHostsThePanelOnTheActiveTabAndHidesItWhenThatTabCloses)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* edit = new QLineEdit(panel);
    auto* close = new QPushButton(panel);
    // Only the field and the close button are given; the boxes and the arrow buttons are null.
    mManager.AttachCodeSearchPanel(panel, edit, nullptr, nullptr, nullptr, nullptr, close);
    std::vector<bool> events;
    const QObject listener; // goes before what it writes to
    QObject::connect(&mManager, &TQNDocumentManager::CodeSearchVisibilityChanged, &listener,
                     [&](bool bVisible) { events.push_back(bVisible); });
    mTabs.show();
    TQNDocument* first = mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("A.uc"))));
    TQNDocument* second = mManager.OpenFileAt(QNKeyPath(WriteScript(QStringLiteral("B.uc"))));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The second document, opened last, is the active tab, so the panel moves onto its tab sheet.
    mManager.ActivateSearchForActiveDocument();
    EXPECT_TRUE(mManager.IsCodeSearchVisible());
    EXPECT_EQ(panel->parentWidget(), second->TabSheet());
    mManager.ToggleSearchForActiveDocument();
    EXPECT_FALSE(mManager.IsCodeSearchVisible());
    mManager.ToggleSearchForActiveDocument();
    EXPECT_TRUE(mManager.IsCodeSearchVisible());

    // Closing another tab leaves the panel; closing its own tab hides it first.
    mManager.CloseDocument(first);
    EXPECT_TRUE(mManager.IsCodeSearchVisible());
    mManager.CloseDocument(second);
    EXPECT_FALSE(mManager.IsCodeSearchVisible());
    EXPECT_EQ(panel->parentWidget(), &form);
    // Shown, toggled off, toggled on, then hidden by closing its tab.
    EXPECT_EQ(events, (std::vector<bool>{true, false, true, false}));
    // Hiding a panel that is already hidden leaves it hidden.
    mManager.HideSearchPanel();
    EXPECT_FALSE(mManager.IsCodeSearchVisible());
}
