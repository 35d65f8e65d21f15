// After random edits, what the add-ons of an open script show (fold regions, the method
// navigator's entries and end lines, word matches, bracket pairs) equals what a fresh
// computation over the same text gives: the shared parse, the worker that makes it for long
// texts and the matches kept across edits change nothing the user sees.
#include "QNMethodNavigator.h"
#include "QNMethodNavigatorComboBox.h"
#include "QNParser.h"
#include "QNSymbols.h"
#include "QNEditorBraceMatching.h"
#include "QNDocumentFolding.h"
#include "QNDocumentTextParse.h"
#include "QNEditorWordSearch.h"

#include "DocumentFixture.h"

#include <QApplication>

#include <random>

namespace {

// The word SetUp selects. Every generated piece holds it in some casing, and several edit pieces
// add more, so its matches move with each edit.
const QString Word = QStringLiteral("Count");

// About 3,000 lines of states, functions, structs, comments and regions, names repeating as
// in a file of many classes.
QString GeneratedScript()
{
    QString text = QStringLiteral("class EditResults extends Actor;\n// the word: Count\n\n");
    // The newline count is taken over the whole text each round, and the last piece may carry it a
    // few lines past 3000. i % 5 picks the kind of piece and i % 7 the name suffix, so the same
    // names recur in many pieces, as in a file of many classes.
    for (int i = 0; text.count(QLatin1Char('\n')) < 3000; ++i) {
        const QString n = QString::number(i % 7);
        switch (i % 5) {
        case 0:
            text += QStringLiteral("//#region Block%1\nvar int Count;\nstruct SInfo%1\n{\n\tvar int Count;\n};\n"
                                   "//#endregion\n")
                        .arg(n);
            break;
        case 1:
            // The comment after the decrement holds an unmatched "(" and "[", which bracket
            // matching has to pass over.
            text += QStringLiteral("function int Tick%1(float Delta)\n{\n\tlocal int Count;\n\tif (Count > 0)\n\t{\n"
                                   "\t\tCount = Count - 1; // (not [ a bracket\n\t}\n\treturn Count;\n}\n")
                        .arg(n);
            break;
        case 2:
            // The string literal holds an unmatched "{" and ")", and "Begin:" is a label inside
            // the state body.
            text += QStringLiteral("state Idle%1 extends Base\n{\n\tfunction Touch(Actor Other)\n\t{\n"
                                   "\t\tLog(\"{ Count )\");\n\t}\nBegin:\n\tSleep(1.0);\n}\n")
                        .arg(n);
            break;
        case 3:
            // The block comment holds a "{" across two lines. Names such as Count3 start with the
            // word but are not whole-word matches, because the digit is an identifier character.
            text += QStringLiteral("/* A comment { over\n   lines */\nnative function Count%1(int A);\n").arg(n);
            break;
        default:
            text += QStringLiteral("simulated function Touch(\n\tActor Other,\n\toptional int Count)\n{\n"
                                   "\tCountdown(Count, [Count]);\n}\n");
            break;
        }
    }
    return text;
}

// The navigator's entries as the method navigator defines them, from a parse of its own.
std::vector<TQNMethodNavigationItem> ExpectedEntries(const QString& FileName, const QString& Text)
{
    // The parser runs here on its own, so the expected entries share nothing with the document's
    // shared parse or its worker.
    const std::unique_ptr<TQNParsedFile> parsed = TQNParser().ParseText(FileName, Text);
    std::vector<TQNMethodNavigationItem> items;
    for (const auto& symbol : parsed->Symbols) {
        // Only functions and states become entries, and every other symbol kind is skipped.
        if (symbol->Kind != uskFunction && symbol->Kind != uskState)
            continue;
        TQNMethodNavigationItem item;
        item.Kind = symbol->Kind == uskState ? mnikState : mnikMethod;
        item.Name = symbol->Name;
        item.StateName = symbol->OwnerStateName();
        item.DisplayText = TQNMethodNavigator::BuildDisplayText(*symbol);
        item.Line = symbol->Line;
        item.Column = symbol->Column;
        // EndLine stays the declaration line when no fold range of the right kind and name holds
        // that line.
        item.EndLine = symbol->Line;
        // Every fold range of the kind and name holding the line; the largest start line wins,
        // on equal ones the later range.
        const TQNFoldRange* best = nullptr;
        for (const auto& range : parsed->CodeFoldRanges) {
            if (range->Kind == (item.Kind == mnikState ? ufkState : ufkFunction) &&
                range->Name.compare(item.Name, Qt::CaseInsensitive) == 0 && range->StartLine <= item.Line &&
                item.Line <= range->EndLine && (!best || range->StartLine >= best->StartLine))
                best = range.get();
        }
        if (best)
            item.EndLine = best->EndLine;
        items.push_back(item);
    }
    return items;
}

// Whole-word occurrences of Word in any case, line by line.
std::vector<TQNWordSearchMatch> ExpectedMatches(const TQNCodeEditor& Editor)
{
    std::vector<TQNWordSearchMatch> matches;
    // Lines are 1-based here. `at` below is a 0-based index, so each match's column is at + 1.
    for (int line = 1; line <= Editor.LineCount(); ++line) {
        const QString text = Editor.LineText(line);
        // A whole-word match jumps past the word and anything else moves one character. For
        // "\tCountdown(Count, [Count]);", index 1 fails because 'd' follows, and indexes 11 and 19
        // match, giving columns 12 and 20.
        for (qsizetype at = 0; at + Word.size() <= text.size();) {
            const bool bHere = TQNEditorWordSearch::IsIdentChar(text[at]) &&
                               QStringView(text).mid(at, Word.size()).compare(Word, Qt::CaseInsensitive) == 0;
            const bool bWhole =
                bHere && (at == 0 || !TQNEditorWordSearch::IsIdentChar(text[at - 1])) &&
                (at + Word.size() == text.size() || !TQNEditorWordSearch::IsIdentChar(text[at + Word.size()]));
            if (bWhole) {
                matches.push_back({line, int(at) + 1, int(Word.size())});
                at += Word.size();
            } else {
                ++at;
            }
        }
    }
    return matches;
}

// "start-end:type" of each region, for a readable failure.
std::string RegionText(const std::vector<TQNFoldRegion>& Regions)
{
    // Regions are compared as text so that a failure prints both lists. Each region ends with a
    // space, and an empty list gives "".
    std::string text;
    for (const TQNFoldRegion& region : Regions)
        text += std::to_string(region.StartLine) + "-" + std::to_string(region.EndLine) + ":" +
                std::to_string(region.FoldType) + " ";
    return text;
}

// Builds the regions that a new editor with its own folding add-on reports for the same text, with
// no edit history behind them.
std::vector<TQNFoldRegion> ExpectedFoldRegions(const QString& Text)
{
    TQNCodeEditor editor;
    editor.SetText(Text);
    TQNDocumentFolding folding;
    folding.Install(&editor);
    return editor.FoldRegions();
}

class EditResults : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // mBox is the navigator's combo box, which SetUp attaches below.
        mBox.resize(500, 24);
        mTabs.show();
        // The manager's new untitled document supplies the editor, the shared text parse, the
        // folding and the word search that the test compares.
        mDocument = mManager.NewUntitled();
        mEditor = mDocument->Editor();
        mEditor->SetText(GeneratedScript());
        // Attaching to the manager makes the navigator follow the active document and fill mBox.
        mNavigator.Attach(&mBox, &mManager);
        mWords = mDocument->WordSearch();
        // The word is selected on line 2, which the edits leave alone.
        mEditor->SetSelection({14, 2}, {19, 2});
        // Takes the selected word as the search word. The test asserts every round that it is
        // still Word.
        mWords->RefreshSearchWordFromSelection(false);
    }

    // Inserts a piece at a random place or removes a random stretch, below line 3.
    void RandomEdit(std::mt19937& Random)
    {
        static const QStringList pieces = {
            QStringLiteral("\n"),
            QStringLiteral("x"),
            QStringLiteral("Count"),
            QStringLiteral("count "),
            QStringLiteral("{"),
            QStringLiteral("}\n"),
            QStringLiteral("("),
            QStringLiteral(")"),
            QStringLiteral("["),
            QStringLiteral("\""),
            QStringLiteral("/*"),
            QStringLiteral("*/"),
            QStringLiteral("// "),
            QStringLiteral("//#region\n"),
            QStringLiteral("#endregion\n"),
            QStringLiteral("function Tick1()\n{\n"),
            QStringLiteral("state Idle2\n{\n"),
            QStringLiteral("\n}\n"),
            QStringLiteral("\r\n"),
            QStringLiteral("\tlocal int Count;\n"),
        };
        const int line = 4 + int(Random() % unsigned(mEditor->LineCount() - 4));
        // The column runs from 1 to the line's length + 1, so text can also go in at the end of a
        // line.
        const int column = 1 + int(Random() % unsigned(mEditor->LineText(line).size() + 1));
        // About one edit in three removes text and the rest insert a piece.
        if (Random() % 3 == 0) {
            // A removal ends on the same line or up to two lines further, clamped to the last
            // line.
            const int lastLine = std::min(mEditor->LineCount(), line + int(Random() % 3));
            // The end column is drawn from 1 to 12 without regard to the start column or the end
            // line's length. Removals may therefore end before their start or past the line's end.
            mEditor->ReplaceRange({column, line}, {1 + int(Random() % 12), lastLine}, QString());
        } else {
            // The pieces include unbalanced brackets, comment and string openers, region markers,
            // CRLF and new declarations, so folds, entries and matches all shift.
            mEditor->ReplaceRange({column, line}, {column, line}, pieces[int(Random() % unsigned(pieces.size()))]);
        }
    }

    TQNMethodNavigatorComboBox mBox;
    TQNMethodNavigator mNavigator;
    TQNDocument* mDocument = nullptr;
    TQNCodeEditor* mEditor = nullptr;
    TQNEditorWordSearch* mWords = nullptr;
};

} // namespace

TEST_F(EditResults, EqualAFreshComputationAfterRandomEdits)
{
    struct Case {
        const char* Name;
        unsigned Seed;
        int Rounds;
        int EditsPerRound;
        bool bOnWorker; // the text parse is made on the worker thread
    };
    // Each case has its own seed. The same document is edited through all four cases, so later
    // cases begin from the text the earlier ones left.
    const Case cases[] = {
        {"single keystrokes, parsed here", 1, 6, 1, false},
        {"bursts of edits, parsed here", 2, 4, 25, false},
        {"single keystrokes, parsed on the worker", 3, 6, 1, true},
        {"bursts of edits, parsed on the worker", 4, 4, 25, true},
    };
    TQNDocumentTextParse* parse = mDocument->TextParse();
    ASSERT_NE(parse, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A threshold of 0 bytes sends every parse to the worker, while the default keeps this
        // text's parse on the calling thread, as the case names say.
        parse->SetBackgroundBytes(c.bOnWorker ? 0 : TQNDocumentTextParse::DefaultBackgroundBytes);
        std::mt19937 random(c.Seed);
        for (int round = 0; round < c.Rounds; ++round) {
            SCOPED_TRACE(round);
            for (int edit = 0; edit < c.EditsPerRound; ++edit)
                RandomEdit(random);
            // The text is taken before any rescan, so the fresh computations below see exactly
            // what the user's editor holds.
            const QString text = mEditor->Text();

            // What the user sees once the deferred scans have run and the parse is there.
            mEditor->RescanFoldRanges();
            mNavigator.ActiveDocumentChanged();
            parse->WaitForPending();
            // On the worker path Current() must be null once the result is taken, and on the
            // calling-thread path it must still be held.
            EXPECT_EQ(c.bOnWorker, parse->Current() == nullptr) << "a worker's parse is let go once it is taken";
            EXPECT_FALSE(mDocument->Folding()->ScanWaiting());
            EXPECT_FALSE(mNavigator.RebuildPending());
            EXPECT_EQ(RegionText(mEditor->FoldRegions()), RegionText(ExpectedFoldRegions(text)));
            const std::vector<TQNMethodNavigationItem> expected = ExpectedEntries(mDocument->IndexFileName(), text);
            // The sizes are asserted first, because the loop below indexes both lists by the
            // expected size.
            ASSERT_EQ(mNavigator.Items().size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const TQNMethodNavigationItem& item = *mNavigator.Items()[i];
                SCOPED_TRACE(expected[i].DisplayText.toStdString());
                EXPECT_EQ(item.Kind, expected[i].Kind);
                EXPECT_EQ(item.Name, expected[i].Name);
                EXPECT_EQ(item.StateName, expected[i].StateName);
                EXPECT_EQ(item.DisplayText, expected[i].DisplayText);
                EXPECT_EQ(item.Line, expected[i].Line);
                EXPECT_EQ(item.Column, expected[i].Column);
                EXPECT_EQ(item.EndLine, expected[i].EndLine);
            }
            // Asserted, because the matches below would compare against the wrong word if the
            // search word had changed.
            ASSERT_EQ(mWords->SearchWord(), Word);
            EXPECT_EQ(mWords->Matches(), ExpectedMatches(*mEditor));

            // The bracket pair at a few carets, against a plug-in that scans a fresh editor.
            TQNUnrealScriptHighlighter highlighter;
            TQNCodeEditor fresh;
            fresh.SetHighlighter(&highlighter);
            fresh.SetText(text);
            // The fresh editor is styled in full so that its bracket plug-in sees highlighter
            // styles, such as comments and strings, for every line.
            fresh.StyleAll();
            auto* freshPlugin = static_cast<TQNEditorActiveBracketPlugin*>(
                fresh.AddPlugin(std::make_unique<TQNEditorActiveBracketPlugin>(fresh)));
            TQNEditorActiveBracketPlugin* plugin = FindBraceMatching(mEditor);
            ASSERT_NE(plugin, nullptr);
            for (int probe = 0; probe < 3; ++probe) {
                // Each probe puts the caret on a random line and at a character from 1 to 6,
                // identical in both editors.
                const int line = 1 + int(random() % unsigned(mEditor->LineCount()));
                const TQNBufferCoord caret{1 + int(random() % 6), line};
                mEditor->SetCaretXY(caret);
                fresh.SetCaretXY(caret);
                TQNBufferCoord open, close, freshOpen, freshClose;
                // Both kinds start at -1, so they compare equal when neither call writes one.
                int kind = -1, freshKind = -1;
                EXPECT_EQ(plugin->FindActivePair(open, close, kind),
                          freshPlugin->FindActivePair(freshOpen, freshClose, freshKind))
                    << caret.Line << ":" << caret.Char;
                EXPECT_EQ(open, freshOpen);
                EXPECT_EQ(close, freshClose);
                EXPECT_EQ(kind, freshKind);
            }
            mEditor->SetSelection({14, 2}, {19, 2});
        }
    }
}
