// The add-ons of a script editor each follow the editor's signals on their own: whatever order
// they come and go in, the others keep following the editor. Where the order of two listeners
// matters, it is the one the headers give.
#include "QNDocument.h"
#include "QNEditorBraceMatching.h"
#include "QNEditorLineNumbers.h"
#include "QNEditorWordSearch.h"

#include "DocumentFixture.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace {

// The three add-ons that follow the caret and the selection (the editor's StatusChanged).
enum TAddOn { aoLineNumbers, aoWordMarks, aoBracketMatching };
constexpr std::array<TAddOn, 3> AllAddOns = {aoLineNumbers, aoWordMarks, aoBracketMatching};

const char* AddOnName(TAddOn AddOn)
{
    switch (AddOn) {
    case aoLineNumbers:
        return "line numbers";
    case aoWordMarks:
        return "word marks";
    case aoBracketMatching:
        return "bracket matching";
    }
    return "";
}

class EditorListeners : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEditor.resize(600, 400);
        mEditor.SetGutterShowLineNumbers(true);
        mEditor.show();
        QStringList lines;
        for (int i = 1; i <= 12; ++i)
            lines << QStringLiteral("alpha(beta); // line %1").arg(i);
        mEditor.SetText(lines.join(QLatin1Char('\n')));
        ProcessEvents();
    }
    void TearDown() override
    {
        for (const TAddOn addOn : AllAddOns)
            Remove(addOn);
    }

    void Install(TAddOn AddOn)
    {
        switch (AddOn) {
        case aoLineNumbers:
            mNumbers = std::make_unique<TQNEditorLineNumbers>();
            mNumbers->Install(&mEditor);
            break;
        case aoWordMarks:
            mWords =
                static_cast<TQNEditorWordSearch*>(mEditor.AddPlugin(std::make_unique<TQNEditorWordSearch>(mEditor)));
            break;
        case aoBracketMatching:
            ConfigureBraceMatching(&mEditor, nullptr);
            break;
        }
    }
    void Remove(TAddOn AddOn)
    {
        switch (AddOn) {
        case aoLineNumbers:
            mNumbers.reset();
            break;
        case aoWordMarks:
            if (mWords)
                mEditor.RemovePlugin(mWords).reset();
            mWords = nullptr;
            break;
        case aoBracketMatching:
            if (TQNEditorActiveBracketPlugin* plugin = FindBraceMatching(&mEditor))
                mEditor.RemovePlugin(plugin).reset();
            break;
        }
    }

    // Moves the caret into the brackets of a line, then selects the line's first word, and
    // tells whether each add-on followed.
    void ExpectFollowing(const std::vector<TAddOn>& AddOns, int Line)
    {
        mEditor.SetCaretXY({7, Line}); // alpha(|beta)
        ProcessEvents();
        const bool bPair = FindBraceMatching(&mEditor) && FindBraceMatching(&mEditor)->HaveActivePair();
        const QString number = mEditor.GutterText(Line);
        mEditor.SetSelection({1, Line}, {6, Line});
        ProcessEvents();
        for (const TAddOn addOn : AddOns) {
            SCOPED_TRACE(AddOnName(addOn));
            switch (addOn) {
            case aoLineNumbers:
                // Line 7 shows its number only while the caret is on it.
                EXPECT_EQ(number, QString::number(Line));
                EXPECT_EQ(mEditor.GutterText(Line + 1), QString()) << "the caret's neighbour keeps no number";
                break;
            case aoWordMarks:
                ASSERT_NE(mWords, nullptr);
                EXPECT_EQ(mWords->SearchWord(), QStringLiteral("alpha"));
                break;
            case aoBracketMatching:
                EXPECT_TRUE(bPair);
                break;
            }
        }
        // Back to the start, for the next look.
        mEditor.SetCaretXY({1, 1});
        ProcessEvents();
    }
    static void ProcessEvents()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    TQNCodeEditor mEditor;
    std::unique_ptr<TQNEditorLineNumbers> mNumbers;
    TQNEditorWordSearch* mWords = nullptr; // owned by the editor
};

} // namespace

// The fault of handlers that called "the handler in place before ours": removing an add-on put
// back the handler it had found, which dropped every add-on installed after it. Every install
// order, each add-on removed in turn; the others keep following, and one installed again
// follows too.
TEST_F(EditorListeners, AddOnsComeAndGoInAnyOrderWithoutBreakingEachOther)
{
    std::array<TAddOn, 3> order = AllAddOns;
    do {
        for (const TAddOn removed : AllAddOns) {
            SCOPED_TRACE(testing::Message() << "installed " << AddOnName(order[0]) << ", " << AddOnName(order[1])
                                            << ", " << AddOnName(order[2]) << "; removed " << AddOnName(removed));
            for (const TAddOn addOn : order)
                Install(addOn);
            ExpectFollowing({AllAddOns.begin(), AllAddOns.end()}, 7);
            Remove(removed);
            std::vector<TAddOn> left;
            std::copy_if(order.begin(), order.end(), std::back_inserter(left),
                         [removed](TAddOn A) { return A != removed; });
            ExpectFollowing(left, 7);
            Install(removed);
            ExpectFollowing({AllAddOns.begin(), AllAddOns.end()}, 7);
            for (const TAddOn addOn : AllAddOns)
                Remove(addOn);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

namespace {

class DocumentListeners : public DocumentFixture {};

} // namespace

// A document tells the manager of a caret move after its editor's add-ons have followed it: a
// listener of the manager sees the bracket pair at the new caret already.
TEST_F(DocumentListeners, TheManagersListenersHearOfACaretMoveAfterTheAddOns)
{
    mTabs.show();
    TQNDocument* document = mManager.OpenFileAt(QNKeyPath(WriteFile(
        QStringLiteral("Classes/Pairs.uc"), "class Pairs extends Actor;\r\n\r\nfunction F(int A)\r\n{\r\n}\r\n")));
    ASSERT_NE(document, nullptr);
    TQNCodeEditor* editor = document->Editor();
    const TQNEditorActiveBracketPlugin* brackets = FindBraceMatching(editor);
    ASSERT_NE(brackets, nullptr);
    ProcessEvents(); // what loading left to do
    ASSERT_FALSE(brackets->HaveActivePair());
    std::vector<bool> pairSeen;
    const QObject listener; // goes before what it writes to
    QObject::connect(&mManager, &TQNDocumentManager::DocumentCaretChanged, &listener,
                     [&](TQNDocument&) { pairSeen.push_back(brackets->HaveActivePair()); });
    editor->SetCaretXY({12, 3}); // function F(|int A)
    ProcessEvents();
    ASSERT_FALSE(pairSeen.empty());
    EXPECT_TRUE(pairSeen.front());
}
