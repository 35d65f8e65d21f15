#include "QNEditorBraceMatching.h"

#include "QNUnrealScriptHighlighter.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdint>
#include <random>

namespace {

// One {text, background} pair per bracket kind; the test below reads the first as the round pair's
// and the second as the square pair's. Scintilla reads colours back as 0xBBGGRR, so blue (0, 0,
// 255) comes back as 0xFF0000.
const TQNBraceMatchingColors LimeOnBlue{
    {QNRGB(0, 255, 0), QNRGB(0, 0, 255)}, {QNRGB(255, 0, 0), QNRGB(0, 0, 0)}, {QNRGB(0, 0, 0), QNRGB(255, 255, 0)}};

class BraceMatching : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEditor.resize(600, 400);
        mEditor.SetHighlighter(&mHighlighter);
        mEditor.show();
    }
    // "|" marks the caret; "@" marks the expected opening and closing brackets (before them).
    void SetAnnotated(const QString& Annotated, TQNBufferCoord& Open, TQNBufferCoord& Close)
    {
        QString text;
        TQNBufferCoord caret{1, 1};
        std::vector<TQNBufferCoord> marks;
        TQNBufferCoord at{1, 1};
        for (const QChar c : Annotated) {
            if (c == QLatin1Char('|')) {
                caret = at;
            } else if (c == QLatin1Char('@')) {
                marks.push_back(at);
            } else {
                text += c;
                // Coordinates are {Char, Line}, both counted from 1, and a line break starts the
                // next line at column 1.
                at = c == QLatin1Char('\n') ? TQNBufferCoord{1, at.Line + 1} : TQNBufferCoord{at.Char + 1, at.Line};
            }
        }
        Open = marks.size() == 2 ? marks[0] : TQNBufferCoord{0, 0};
        Close = marks.size() == 2 ? marks[1] : TQNBufferCoord{0, 0};
        mEditor.SetText(text);
        mEditor.SetCaretXY(caret);
    }
    static void ProcessEvents()
    {
        // Lets the plug-in's queued updates run before a check.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    TQNUnrealScriptHighlighter mHighlighter;
    TQNCodeEditor mEditor;
};

} // namespace

TEST_F(BraceMatching, FindsTheInnermostPairAroundTheCaret)
{
    struct Case {
        const char* Name;
        const char* Text; // "|" caret, "@" before the expected pair's brackets
        int PairIndex;
    };
    const Case cases[] = {
        {"just after the opener", "f@(|a@)", QNRoundBracketPair},
        {"just before the closer", "f@(a|@)", QNRoundBracketPair},
        {"after the closer: nothing", "f(a)|", -1},
        {"after the closer: the next enclosing pair", "@{ f(a)| @}", QNCurlyBracketPair},
        {"crossed closers leave nothing open", "([)]|", -1},
        {"a stray closer changes nothing; the round one closes later", "{@(]| @)", QNRoundBracketPair},
        {"a stray closer and no closing round bracket", "{(]|", -1},
        {"nested kinds", "a@[b(c)| @]", QNSquareBracketPair},
        {"over lines", "@{\n  x = 1;|\n@}", QNCurlyBracketPair},
        {"string brackets do not count", "f@(\"(\", |a@)", QNRoundBracketPair},
        {"string brackets do not close", "f@(a, \")\"| @)", QNRoundBracketPair},
        {"comment brackets do not count", "f@(a // (\n|b@)", QNRoundBracketPair},
        {"block comment brackets do not count", "f@(a /* ) */ |b@)", QNRoundBracketPair},
        {"caret at the very start", "|(a)", -1},
        {"empty text", "|", -1},
        {"unclosed", "f(a|", -1},
    };
    // AddPlugin takes ownership, and the raw pointer stays usable while the editor holds the
    // plug-in.
    auto* plugin = new TQNEditorActiveBracketPlugin(mEditor);
    mEditor.AddPlugin(std::unique_ptr<TQNEditorPlugin>(plugin));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TQNBufferCoord open;
        TQNBufferCoord close;
        SetAnnotated(QString::fromUtf8(c.Text), open, close);
        TQNBufferCoord foundOpen;
        TQNBufferCoord foundClose;
        // When nothing is found, pairIndex must be left at -1, which the check below compares with
        // the case's -1.
        int pairIndex = -1;
        const bool bFound = plugin->FindActivePair(foundOpen, foundClose, pairIndex);
        EXPECT_EQ(bFound, c.PairIndex >= 0);
        EXPECT_EQ(pairIndex, c.PairIndex);
        if (bFound) {
            EXPECT_EQ(foundOpen, open);
            EXPECT_EQ(foundClose, close);
        }
    }
}

TEST_F(BraceMatching, FollowsTheCaretSelectionAndEditsAndShowsThePairInItsColours)
{
    // Creates the editor's registered plug-in, which FindBraceMatching then returns.
    ConfigureBraceMatching(&mEditor, &mHighlighter);
    TQNEditorActiveBracketPlugin* plugin = FindBraceMatching(&mEditor);
    ASSERT_NE(plugin, nullptr);
    mEditor.SetText(QStringLiteral("a[b(c)d]"));
    // In "a[b(c)d]", column 5 is before "c", inside the round pair at columns 4 and 6.
    mEditor.SetCaretXY({5, 1});
    ProcessEvents();
    EXPECT_TRUE(plugin->HaveActivePair());
    EXPECT_EQ(plugin->LastPairIndex(), QNRoundBracketPair);
    EXPECT_EQ(plugin->LastOpenPosition(), (TQNBufferCoord{4, 1}));
    EXPECT_EQ(plugin->LastClosePosition(), (TQNBufferCoord{6, 1}));

    // Until colours are set the pair is tracked but not drawn.
    const auto braceLight = static_cast<unsigned long>(QsciScintillaBase::STYLE_BRACELIGHT);
    EXPECT_FALSE(plugin->ColorsConfigured());
    SetBraceMatchingColors(&mEditor, LimeOnBlue);
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, braceLight), 0x00FF00);
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, braceLight), 0xFF0000);
    // Column 8 is before "]", inside only the square pair, whose text colour is red, read back as
    // 0x0000FF.
    mEditor.SetCaretXY({8, 1});
    ProcessEvents();
    EXPECT_EQ(plugin->LastPairIndex(), QNSquareBracketPair);
    EXPECT_EQ(mEditor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, braceLight), 0x0000FF)
        << "the square pair's text colour";

    // A selection hides the pair; removing it brings it back.
    mEditor.SetSelection({3, 1}, {7, 1});
    ProcessEvents();
    EXPECT_FALSE(plugin->HaveActivePair());
    mEditor.SetSelection({7, 1}, {7, 1});
    ProcessEvents();
    EXPECT_TRUE(plugin->HaveActivePair());

    // An edit that closes the bracket earlier moves the pair once the edit is done.
    mEditor.SetCaretXY({3, 1});
    ProcessEvents();
    EXPECT_EQ(plugin->LastClosePosition(), (TQNBufferCoord{8, 1}));
    mEditor.ReplaceRange({4, 1}, {4, 1}, QStringLiteral("]"));
    ProcessEvents();
    EXPECT_EQ(mEditor.CaretXY(), (TQNBufferCoord{3, 1}));
    EXPECT_EQ(plugin->LastClosePosition(), (TQNBufferCoord{4, 1}));
}

TEST_F(BraceMatching, OnePluginPerEditorAndHandlersComeBack)
{
    std::vector<unsigned> seen;
    const QObject listener; // goes before what it writes to
    QObject::connect(&mEditor, &TQNCodeEditor::StatusChanged, &listener,
                     [&](unsigned Changes) { seen.push_back(Changes); });
    // Colours set on an editor never configured configure it first.
    SetBraceMatchingColors(&mEditor, LimeOnBlue);
    TQNEditorActiveBracketPlugin* plugin = FindBraceMatching(&mEditor);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->ColorsConfigured());
    EXPECT_EQ(plugin->Colors(), LimeOnBlue);
    // Configuring again finds the plug-in already registered, so no second one is added.
    ConfigureBraceMatching(&mEditor, nullptr);
    EXPECT_EQ(FindBraceMatching(&mEditor), plugin);
    EXPECT_EQ(mEditor.PluginCount(), 1);

    // A listener connected before the plug-in still runs.
    emit mEditor.StatusChanged(scCaretX);
    EXPECT_EQ(seen, std::vector<unsigned>{scCaretX});

    // RemovePlugin hands ownership back. Destroying the plug-in must take it out of the registry,
    // and the editor's signal must still reach the listener.
    std::unique_ptr<TQNEditorPlugin> removed = mEditor.RemovePlugin(plugin);
    removed.reset();
    EXPECT_EQ(FindBraceMatching(&mEditor), nullptr);
    seen.clear();
    emit mEditor.StatusChanged(scCaretY);
    EXPECT_EQ(seen, std::vector<unsigned>{scCaretY});

    // Both calls must accept a null editor.
    ConfigureBraceMatching(nullptr, nullptr);
    SetBraceMatchingColors(nullptr, LimeOnBlue);
    auto shortLived = std::make_unique<TQNCodeEditor>();
    ConfigureBraceMatching(shortLived.get(), nullptr);
    EXPECT_NE(FindBraceMatching(shortLived.get()), nullptr);
    // The address is kept as a number so that the registry can be asked about it after the editor
    // is gone.
    const auto gone = reinterpret_cast<std::uintptr_t>(shortLived.get());
    shortLived.reset();
    EXPECT_EQ(FindBraceMatching(reinterpret_cast<const TQNCodeEditor*>(gone)), nullptr)
        << "a destroyed editor's plug-in leaves the registry";
}

// The checkpoints of the scan give what a scan from line 1 gives, also after edits.
TEST_F(BraceMatching, CheckpointsAgreeWithAScanFromTheFirstLine)
{
    // A fixed seed repeats the same text and rounds. The first six pieces are lone brackets, also
    // used for edits. The others add a word, a space, a bracket in a string and one in a line
    // comment, and line breaks come three times as often as each of these.
    std::mt19937 random(3);
    const char* pieces[] = {"(", ")", "[", "]", "{", "}", "x", " ", "\"(\"", "// )", "\n", "\n", "\n"};
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QString::fromLatin1(pieces[random() % std::size(pieces)]);
    mEditor.SetText(text);
    // With more than three checkpoints' worth of lines, carets land beyond several checkpoints.
    ASSERT_GT(mEditor.LineCount(), 3 * TQNEditorActiveBracketPlugin::CheckpointLines);
    ConfigureBraceMatching(&mEditor, nullptr);
    TQNEditorActiveBracketPlugin* cached = FindBraceMatching(&mEditor);
    for (int round = 0; round < 40; ++round) {
        // In rounds 5, 15, 25 and 35 a bracket is inserted at the start of a random line, and the
        // checkpoints after it must follow the change.
        if (round % 10 == 5) {
            const int line = 1 + static_cast<int>(random() % static_cast<unsigned>(mEditor.LineCount()));
            mEditor.ReplaceRange({1, line}, {1, line}, QString::fromLatin1(pieces[random() % 6]));
        }
        const int line = 1 + static_cast<int>(random() % static_cast<unsigned>(mEditor.LineCount()));
        mEditor.SetCaretXY({1 + static_cast<int>(random() % 8), line});
        TQNBufferCoord expected;
        int expectedKind = -1;
        // The reference is a new editor with the same text, caret and highlighter, and a plug-in
        // built directly on it that carries nothing over from earlier rounds.
        TQNCodeEditor fresh;
        fresh.SetHighlighter(&mHighlighter);
        fresh.SetText(mEditor.Text());
        fresh.SetCaretXY(mEditor.CaretXY());
        TQNEditorActiveBracketPlugin uncached(fresh);
        const bool bExpected = uncached.FindEnclosingOpeningBracket(expected, expectedKind);
        TQNBufferCoord found;
        int kind = -1;
        SCOPED_TRACE(round);
        ASSERT_EQ(cached->FindEnclosingOpeningBracket(found, kind), bExpected);
        EXPECT_EQ(found, expected);
        EXPECT_EQ(kind, expectedKind);
    }
}

// A closer on the first byte the editor had not styled yet counted as a bracket of another
// style, so a function's closing brace in column 1 went unpaired until the caret moved.
TEST(BraceMatchingUnstyled, PairsACloserOnTheFirstByteNotStyledYet)
{
    struct Case {
        const char* Name;
        const char* Text;
        TQNBufferCoord Caret;
        TQNBufferCoord Close; // the opener is at (1, 1)
    };
    const Case cases[] = {
        {"closer on the line after the caret", "{\n    a;\n}\n", {5, 2}, {1, 3}},
        {"closer right where styling stopped", "{\n    a;\n    b;\n}\n", {5, 2}, {1, 4}},
        {"a commented closer past the styled text does not count", "{\n    a;\n    b;\n// }\n}\n", {5, 2}, {1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TQNUnrealScriptHighlighter highlighter;
        TQNCodeEditor editor; // never shown: nothing is styled by painting
        editor.SetHighlighter(&highlighter);
        editor.SetText(QString::fromLatin1(c.Text));
        editor.SetCaretXY(c.Caret);
        ConfigureBraceMatching(&editor, nullptr);
        const TQNEditorActiveBracketPlugin* plugin = FindBraceMatching(&editor);
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(plugin->HaveActivePair());
        EXPECT_EQ(plugin->LastOpenPosition(), (TQNBufferCoord{1, 1}));
        EXPECT_EQ(plugin->LastClosePosition(), c.Close);
    }
}
