/*
 * These tests drive the code insight attached to a live editor through a fixture and check what
 * the user sees: the proposal rows and inserts, the edited line, the caret column, the undo steps
 * and the parameter hint. Most tests set a script body with a "|" caret, call Complete(), then
 * press or type keys, so the flow is text, list, choice, edit. Editor columns count from 1: in "
 * Touch()" column 11 is between the parentheses. The last group checks that each document from the
 * manager gets an installed insight bound to its editor and the shared index, and that options and
 * commands reach it.
 */
#include "CodeInsightFixture.h"
#include "DocumentFixture.h"

#include "QNParameterHintWindow.h"

namespace {

using CodeInsight = CodeInsightFixture;

TEST_F(CodeInsight, SelfDotListsTheClassChainAndCompletesTheChoice)
{
    SetText(Script(QStringLiteral("    Self.|")));
    Complete();
    ASSERT_TRUE(Proposal().Visible());
    // Column 10 is just after the dot of "    Self.", and nothing has been typed yet, so the
    // current string is empty.
    EXPECT_EQ(Proposal().CompletionStart(), 10);
    EXPECT_EQ(Proposal().CurrentString(), QString());
    EXPECT_TRUE(Inserts().contains(QStringLiteral("Health")));
    EXPECT_TRUE(Inserts().contains(QStringLiteral("Trace()")));
    // One caret delta and one hint per row, in item order.
    EXPECT_EQ(mInsight.ProposalCaretDeltas().size(), static_cast<std::size_t>(Proposal().ItemList().size()));
    // Rows, inserts, caret deltas and hints are parallel lists, so the insert's index also selects
    // its display row and its hint.
    const int health = static_cast<int>(Proposal().InsertList().indexOf(QStringLiteral("Health")));
    EXPECT_EQ(Proposal().ItemList().at(health), QStringLiteral("var  Health : int"));
    EXPECT_EQ(mInsight.ProposalHintText(health), QStringLiteral("Hit points left.\r\n\r\nvar  Health : int"));
    EXPECT_EQ(mInsight.ProposalHintForIndex(health), mInsight.ProposalHintText(health));

    // Typing narrows the open list to matching inserts. Return then replaces "Hea", and the undo
    // below shows the replacement is a single step.
    QTest::keyClicks(&mEditor, QStringLiteral("Hea"));
    QApplication::processEvents();
    EXPECT_EQ(Inserts(), QStringList({"Health"}));
    Key(Qt::Key_Return);
    EXPECT_EQ(CaretLine(), QStringLiteral("    Self.Health"));
    mEditor.undo();
    EXPECT_EQ(CaretLine(), QStringLiteral("    Self.Hea")) << "the insertion undoes as one step";
}

TEST_F(CodeInsight, AFunctionWithParametersPutsTheCaretBetweenTheParentheses)
{
    SetText(Script(QStringLiteral("    Tou|")));
    Complete();
    // Touch takes parameters, so Tab leaves the caret at column 11, inside "()"; Reset takes none,
    // so its caret ends at 12, after ")".
    ASSERT_EQ(Inserts(), QStringList({"Touch()"}));
    Key(Qt::Key_Tab);
    EXPECT_EQ(CaretLine(), QStringLiteral("    Touch()"));
    EXPECT_EQ(mEditor.CaretXY().Char, 11);

    SetText(Script(QStringLiteral("    Rese|")));
    Complete();
    Key(Qt::Key_Return);
    EXPECT_EQ(mEditor.CaretXY().Char, 12) << "no parameters: the caret goes after the parentheses";
}

TEST_F(CodeInsight, TypingTheParenthesisACompletedCallHasGivesOneAndTheHint)
{
    // Accepted with Tab or Return and "(" typed next, or completed by typing "(" itself.
    const struct {
        const char* Body;
        Qt::Key Accept;
        const char* Line;
        int Column;
    } cases[] = {
        {"    Tou|", Qt::Key_Tab, "    Touch()", 11},
        {"    Rese|", Qt::Key_Return, "    Reset()", 11},
        {"    Tou|", Qt::Key_ParenLeft, "    Touch()", 11},
    };
    // Typing "(" right after the completion steps over the "(" already inserted instead of adding
    // one, and it opens the parameter hint. "(" typed while the list is open accepts the item too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        SCOPED_TRACE(c.Accept);
        SetText(Script(QString::fromLatin1(c.Body)));
        Complete();
        ASSERT_TRUE(Proposal().Visible());
        Key(c.Accept);
        if (c.Accept != Qt::Key_ParenLeft)
            Key(Qt::Key_ParenLeft);
        EXPECT_EQ(CaretLine(), QString::fromLatin1(c.Line));
        EXPECT_EQ(mEditor.CaretXY().Char, c.Column);
        // The hint shows up later, so the test polls with a limit of 1000 before reading it.
        ASSERT_TRUE(WaitUntil([this] { return mInsight.ParameterHintVisible(); }, 1000));
        EXPECT_TRUE(
            mInsight.ParameterHintWindow()->HintText().contains(QString::fromLatin1(c.Line).trimmed().chopped(2)))
            << mInsight.ParameterHintWindow()->HintText().toStdString();
        mInsight.HideParameterHint();
    }

    // Only the key right after the completion types over.
    SetText(Script(QStringLiteral("    Tou|")));
    Complete();
    Key(Qt::Key_Tab);
    // Once "a" has been typed, a following "(" is inserted as usual, giving "Touch(a()" with the
    // original ")" still in place.
    Key(Qt::Key_A);
    Key(Qt::Key_ParenLeft);
    EXPECT_EQ(CaretLine(), QStringLiteral("    Touch(a()"));
}

TEST_F(CodeInsight, TheClosingCharacterOfAnInsertedPairIsTypedOverWhileTheCaretStaysInside)
{
    const struct {
        const char* Body;
        const char* Keys;
        const char* Line;
        int Column;
    } cases[] = {
        // Typed over, then typing goes on after it.
        {"    Tou|", "{Complete}{Tab}Other);", "    Touch(Other);", 18},
        {"    Tou|", "{Complete}(Other)", "    Touch(Other)", 17},
        {"    Tra|", "{Complete}{Return}HitLocation, , 1);", "    Trace(HitLocation, , 1);", 29},
        // A call without parameters: the "(" typed over enters the pair.
        {"    Rese|", "{Complete}{Return}();", "    Reset();", 13},
        // Typed anywhere else it is typed.
        {"    Rese|", "{Complete}{Return})", "    Reset())", 13},
        {"    Tra|", "{Complete}{Tab}a, b{Left}{Left})", "    Trace(a,) b)", 14},
        {"    Tou|", "{Complete}{Tab}a{Right})", "    Touch(a))", 14},
        // Once the caret has left the pair, by key or by line, or its ")" went, it is typed.
        {"    Tou|", "{Complete}{Tab}a{Left}{Left}{Right}{Right})", "    Touch(a))", 13},
        {"    Tou|", "{Complete}{Tab}a{Down}{Up}{End}{Left})", "    Touch(a))", 13},
        {"    Tou|", "{Complete}{Tab}a{Del}){Left})", "    Touch(a))", 13},
        // A "(" typed inside is closed first; quoted ones do not count.
        {"    Tou|", "{Complete}{Tab}G(1)))", "    Touch(G(1)))", 17},
        {"    Tou|", "{Complete}{Tab}G(1)", "    Touch(G(1))", 15},
        {"    Tou|", "{Complete}{Tab}\"(\", ')')", "    Touch(\"(\", ')')", 20},
        {"    Tou|", "{Complete}{Tab}\"()", "    Touch(\"())", 14},
        // A call completed inside another: each pair is typed over in turn.
        {"    Tou|", "{Complete}{Tab}Tra{Complete}{Tab}a));", "    Touch(Trace(a));", 21},
        {"    Tou|", "{Complete}{Tab}Tra{Complete}{Tab}a{Right}))", "    Touch(Trace(a)))", 21},
        // The two quotes of an #exec path.
        {"#exec TEXTURE IMPORT FI|", "{Complete}{Return}a.pcx\" ", "#exec TEXTURE IMPORT FILE=\"a.pcx\" ", 35},
        {"#exec TEXTURE IMPORT FI|", "{Complete}{Return}a.pcx\"\"", "#exec TEXTURE IMPORT FILE=\"a.pcx\"\"", 35},
        {"#exec TEXTURE IMPORT FI|", "{Complete}{Return}a{Left}{Left}{Right}{Right}\"",
         "#exec TEXTURE IMPORT FILE=\"a\"\"", 30},
        {"#exec TEXTURE IMPORT FI|", "{Complete}{Return}a)", "#exec TEXTURE IMPORT FILE=\"a)\"", 30},
        {"#exec TEXTURE IMPORT FILE=|", "{Complete}{Return}b\"", "#exec TEXTURE IMPORT FILE=\"b\"", 30},
    };
    // Braced words in Keys stand for one action each. In the first case, "    Touch(Other);" has
    // 17 characters, so a typed-over ")" leaves the caret at 18. A ")" typed outside the pair,
    // after the caret has left it, or after its ")" was deleted is inserted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keys);
        SCOPED_TRACE(c.Body);
        SetText(Script(QString::fromLatin1(c.Body)));
        TypeKeys(QString::fromLatin1(c.Keys));
        EXPECT_EQ(CaretLine(), QString::fromLatin1(c.Line));
        EXPECT_EQ(mEditor.CaretXY().Char, c.Column);
    }
}

TEST_F(CodeInsight, APairLeftByAClickIsNotTypedOver)
{
    SetText(Script(QStringLiteral("    Tou|")));
    TypeKeys(QStringLiteral("{Complete}{Tab}a"));
    const TQNBufferCoord closer = mEditor.CaretXY();
    // The click goes to the cell's pixel origin shifted one pixel right and half a line down,
    // inside the wanted column. The caret first leaves to column 3 of the line above, then comes
    // back to the ")"; the pair is already dropped, so ")" is inserted.
    for (const TQNBufferCoord& at : {TQNBufferCoord{3, closer.Line - 1}, closer}) {
        QTest::mouseClick(mEditor.viewport(), Qt::LeftButton, Qt::NoModifier,
                          mEditor.RowColumnToPixels(at) + QPoint(1, mEditor.LineHeight() / 2));
        QApplication::processEvents();
        ASSERT_EQ(mEditor.CaretXY(), at);
    }
    TypeKeys(QStringLiteral(")"));
    EXPECT_EQ(CaretLine(), QStringLiteral("    Touch(a))"));

    // A click inside the pair keeps it.
    SetText(Script(QStringLiteral("    Tou|")));
    TypeKeys(QStringLiteral("{Complete}{Tab}ab{Left}"));
    // A click from inside the pair to column 13, just before its ")", keeps the pair, so ")" is
    // typed over and the caret ends at 14.
    QTest::mouseClick(mEditor.viewport(), Qt::LeftButton, Qt::NoModifier,
                      mEditor.RowColumnToPixels({13, mEditor.CaretXY().Line}) + QPoint(1, mEditor.LineHeight() / 2));
    QApplication::processEvents();
    ASSERT_EQ(mEditor.CaretXY().Char, 13);
    TypeKeys(QStringLiteral(")"));
    EXPECT_EQ(CaretLine(), QStringLiteral("    Touch(ab)"));
    EXPECT_EQ(mEditor.CaretXY().Char, 14);
}

TEST_F(CodeInsight, ATypedOverParenthesisUndoesWithTheTypingBeforeIt)
{
    // Typing over changes no text: the arguments undo as one step, the ")" stays with the
    // call; what is typed after it is a step of its own, as after moving past it with Right.
    for (const char* keys : {"Other);", "Other{Right};"}) {
        SCOPED_TRACE(keys);
        SetText(Script(QStringLiteral("    Tou|")));
        TypeKeys(QStringLiteral("{Complete}{Tab}") + QString::fromLatin1(keys));
        ASSERT_EQ(CaretLine(), QStringLiteral("    Touch(Other);"));
        // Undo removes the ";" typed after the ")", then the arguments, then the completion,
        // ending at column 8 after "    Tou". Three redos replay all three steps.
        const QStringList steps = {"    Touch(Other)", "    Touch()", "    Tou"};
        for (const QString& step : steps) {
            TypeKeys(QStringLiteral("{Undo}"));
            EXPECT_EQ(CaretLine(), step);
        }
        EXPECT_EQ(mEditor.CaretXY().Char, 8);
        for (int redo = 0; redo < 3; ++redo)
            mEditor.redo();
        EXPECT_EQ(CaretLine(), QStringLiteral("    Touch(Other);"));
    }
}

TEST_F(CodeInsight, AfterABlankHashOrEqualsOnlyWithCtrl)
{
    // A blank, tab, "=" or "#" before the caret keeps the list closed and every list empty unless
    // Ctrl is held. With Ctrl the same request opens it.
    for (const char* body : {"    x = |", "    x =|", "    x =\t|", "    x #|"}) {
        SCOPED_TRACE(body);
        SetText(Script(QString::fromLatin1(body)));
        mInput.bControl = false;
        Complete();
        EXPECT_FALSE(Proposal().Visible());
        EXPECT_TRUE(Proposal().ItemList().isEmpty());
        EXPECT_TRUE(mInsight.ProposalCaretDeltas().empty());
        mInput.bControl = true;
        Complete();
        EXPECT_TRUE(Proposal().Visible());
        Proposal().Close();
    }
}

TEST_F(CodeInsight, AnApostropheOpensAListOnlyAfterTheWordClass)
{
    mInput.bControl = true;
    // Texture' gets no list even with Ctrl. After class' the start is column 15, right after the
    // apostrophe, and with "Engine." it moves to 22 and filters to "Ac" in any case.
    SetText(Script(QStringLiteral("    x = Texture'|")));
    Complete();
    EXPECT_FALSE(Proposal().Visible());

    SetText(Script(QStringLiteral("    x = class'|")));
    Complete();
    ASSERT_TRUE(Proposal().Visible());
    EXPECT_EQ(Proposal().CompletionStart(), 15);
    EXPECT_TRUE(Inserts().contains(QStringLiteral("Actor")));

    SetText(Script(QStringLiteral("    x = class'Engine.Ac|")));
    Complete();
    ASSERT_TRUE(Proposal().Visible());
    EXPECT_EQ(Proposal().CompletionStart(), 22);
    EXPECT_EQ(Proposal().CurrentString(), QStringLiteral("Ac"));
    for (const QString& insert : Inserts())
        EXPECT_TRUE(insert.startsWith(QStringLiteral("Ac"), Qt::CaseInsensitive)) << insert.toStdString();
}

TEST_F(CodeInsight, NamesDifferingOnlyInCaseGiveOneRowTheFirst)
{
    // Actor's "var int other" comes before the local "Other".
    mInput.bControl = true;
    SetText(Script(QStringLiteral("    |")));
    Complete();
    ASSERT_TRUE(Proposal().Visible());
    // Exactly one case-insensitive "other" may remain, and it is the earlier, lower-case one.
    const QStringList matches = Proposal().InsertList().filter(
        QRegularExpression(QStringLiteral("^other$"), QRegularExpression::CaseInsensitiveOption));
    ASSERT_EQ(matches, QStringList({"other"}));

    TQNCompletionItemList items;
    for (const auto& [name, kind] : {std::pair{"Fire", uskFunction}, {"FIRE", uskVariable}, {"fire", uskClass}}) {
        items.push_back(std::make_unique<TQNCompletionItem>());
        items.back()->Name = QString::fromLatin1(name);
        items.back()->Kind = kind;
    }
    mInsight.ClearProposalLists();
    // Fed directly, three spellings of Fire keep only the first, the function. It has no
    // signature, so its row shows the name.
    mInsight.AddProposalItems(items);
    EXPECT_EQ(Proposal().ItemList(), QStringList({"function  Fire"}));
}

TEST_F(CodeInsight, ADirectiveLineAsksNobodyElse)
{
    SetText(Script(QStringLiteral("#exec |")));
    Complete();
    ASSERT_TRUE(Proposal().Visible());
    // #exec lists ten command rows with MESH first, while "#call" after leading blanks gets
    // nothing, even with Ctrl.
    EXPECT_EQ(Proposal().ItemList().size(), 10) << "the commands only, no symbols";
    EXPECT_EQ(Proposal().ItemList().first(), QStringLiteral("keyword  MESH : SafeExec command"));

    SetText(Script(QStringLiteral("  #call |")));
    mInput.bControl = true;
    Complete();
    EXPECT_FALSE(Proposal().Visible());
    EXPECT_TRUE(Proposal().ItemList().isEmpty());
}

TEST_F(CodeInsight, ChoosingFileLeavesTheCaretBetweenTheQuotes)
{
    SetText(Script(QStringLiteral("#exec TEXTURE IMPORT FI|")));
    Complete();
    ASSERT_EQ(Inserts(), QStringList({"FILE=\"\""}));
    Key(Qt::Key_Return);
    EXPECT_EQ(CaretLine(), QStringLiteral("#exec TEXTURE IMPORT FILE=\"\""));
    // "#exec TEXTURE IMPORT FILE=" is 26 characters, so after Return the caret sits at 28, between
    // the two quotes.
    EXPECT_EQ(mEditor.CaretXY().Char, 28);

    // Between the quotes the list offers the quoted path, the word starting after "=".
    Complete();
    ASSERT_TRUE(Proposal().Visible());
    // A second completion starts at the opening quote, column 27, with that quote as the typed
    // text.
    EXPECT_EQ(Proposal().CompletionStart(), 27);
    EXPECT_EQ(Proposal().CurrentString(), QStringLiteral("\""));
    EXPECT_EQ(Inserts(), QStringList({"\"\""}));
}

TEST_F(CodeInsight, AQuotedItemInsertsOnlyTheQuotesThatAreMissing)
{
    // The first item is chosen; the caret lands where it would after the whole item.
    const struct {
        const char* Name;
        const char* Body;
        const char* Line;
        int Column;
    } cases[] = {
        {"caret between the quotes", "#exec TEXTURE IMPORT FILE=\"|\"", "#exec TEXTURE IMPORT FILE=\"\"", 28},
        {"between them, more after", "#exec TEXTURE IMPORT FILE=\"|\" MIPS=0", "#exec TEXTURE IMPORT FILE=\"\" MIPS=0",
         28},
        {"after an opening quote only", "#exec TEXTURE IMPORT FILE=\"|", "#exec TEXTURE IMPORT FILE=\"\"", 28},
        {"nothing there", "#exec TEXTURE IMPORT FILE=|", "#exec TEXTURE IMPORT FILE=\"\"", 28},
        {"both quotes after the caret", "#exec TEXTURE IMPORT FILE=|\"\"", "#exec TEXTURE IMPORT FILE=\"\"", 28},
        {"another path parameter", "#exec MESH IMPORT MESH=M ANIVFILE=\"|\"", "#exec MESH IMPORT MESH=M ANIVFILE=\"\"",
         36},
        {"the parameter item before its quotes", "#exec TEXTURE IMPORT FI|\"\"", "#exec TEXTURE IMPORT FILE=\"\"", 28},
        {"the parameter item, nothing there", "#exec AUDIO IMPORT FI|", "#exec AUDIO IMPORT FILE=\"\"", 26},
        {"a quote elsewhere is no closing one", "#exec TEXTURE IMPORT FILE=| \"", "#exec TEXTURE IMPORT FILE=\"\" \"",
         28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetText(Script(QString::fromLatin1(c.Body)));
        const QString before = CaretLine();
        Complete();
        ASSERT_TRUE(Proposal().Visible());
        Key(Qt::Key_Return);
        EXPECT_EQ(CaretLine(), QString::fromLatin1(c.Line));
        EXPECT_EQ(mEditor.CaretXY().Char, c.Column);
        // The undo stack may hold something only when the line changed, so a case whose quotes
        // were already complete must leave no edit.
        EXPECT_EQ(mEditor.isUndoAvailable(), CaretLine() != before) << "no edit where nothing is missing";
        // The closing quote is typed over, as after a completion into an empty spot.
        TypeKeys(QStringLiteral("a\""));
        // Typing "a" and a quote must add no quote, so the quote count matches the expected
        // line's.
        EXPECT_EQ(CaretLine().count(QLatin1Char('"')), QString::fromLatin1(c.Line).count(QLatin1Char('"')));
    }
}

TEST_F(CodeInsight, LoadingStaysOffDuringARequestAndBothSwitchesComeBack)
{
    // Zed is known on disk only: members of Target would need its script.
    for (const bool bInitial : {true, false}) {
        SCOPED_TRACE(bInitial);
        mIndex.bAutoLoadClassesFromKnownDirectories = bInitial;
        // Both the index's auto-load switch and the resolver's blocking flag are set to each start
        // value in turn. Completion on "Target." must not parse Zed's file and must leave both
        // flags as they were.
        mInsight.Resolver()->SetAllowBlockingIndexing(bInitial);
        SetText(Script(QStringLiteral("    Target.|")));
        Complete();
        EXPECT_EQ(mIndex.GetParsedFile(mZedFile), nullptr);
        EXPECT_EQ(mIndex.bAutoLoadClassesFromKnownDirectories, bInitial);
        EXPECT_EQ(mInsight.Resolver()->AllowBlockingIndexing(), bInitial);
        Proposal().Close();
    }
}

TEST_F(CodeInsight, GenericTypeArgumentsInsertTheirBrackets)
{
    SetText(Script(QStringLiteral("    local array<Acto|")));
    Complete();
    // Inside "array<" the inserts carry the closing ">" and container names are left out.
    ASSERT_TRUE(Inserts().contains(QStringLiteral("Actor>")));
    EXPECT_FALSE(Inserts().contains(QStringLiteral("array>")));
    Key(Qt::Key_Return);
    EXPECT_EQ(CaretLine(), QStringLiteral("    local array<Actor>"));

    mInput.bControl = true;
    SetText(Script(QStringLiteral("    local array  |")));
    Complete();
    ASSERT_TRUE(Proposal().Visible());
    // After "array" and two blanks the list starts at column 16, right after the word, so "<Act"
    // plus Return replaces the blanks and yields "array<Actor>".
    EXPECT_EQ(Proposal().CompletionStart(), 16);
    QTest::keyClicks(&mEditor, QStringLiteral("<Act"));
    QApplication::processEvents();
    Key(Qt::Key_Return);
    EXPECT_EQ(CaretLine(), QStringLiteral("    local array<Actor>"));
}

TEST_F(CodeInsight, DefaultPropertiesValuesStartAfterTheEquals)
{
    SetText(Script(QStringLiteral("    Mode = 1;"), QStringLiteral("    Physics=PH|")));
    Complete();
    ASSERT_TRUE(Proposal().Visible());
    // The start is column 13, just after "    Physics=", and enum values such as PHYS_Walking are
    // offered.
    EXPECT_EQ(Proposal().CompletionStart(), 13);
    EXPECT_EQ(Proposal().CurrentString(), QStringLiteral("PH"));
    EXPECT_TRUE(Inserts().contains(QStringLiteral("PHYS_Walking")));
}

TEST_F(CodeInsight, AnotherKindOrNoFileNameShowsNothing)
{
    SetText(Script(QStringLiteral("    Self.|")));
    // With ctHint as the default type, Complete shows nothing and leaves all lists empty. With
    // ctCode but no file name, the edited file is not parsed into the index.
    Proposal().SetDefaultType(ctHint);
    Complete();
    EXPECT_FALSE(Proposal().Visible());
    EXPECT_TRUE(Proposal().ItemList().isEmpty());
    EXPECT_TRUE(Proposal().InsertList().isEmpty());
    EXPECT_TRUE(mInsight.ProposalHintText(0).isEmpty());
    EXPECT_TRUE(mInsight.ProposalCaretDeltas().empty());

    Proposal().SetDefaultType(ctCode);
    mInsight.SetCurrentFileName(QString());
    Complete();
    EXPECT_FALSE(Proposal().Visible());
    EXPECT_EQ(mIndex.GetParsedFile(mEditedFile), nullptr);
}

TEST_F(CodeInsight, BrokenTextGivesAListOrNoneNeverACrash)
{
    mInput.bControl = true;
    // These lines are passed without Script(), so each is the whole text. A list that opens must
    // have rows, and a lone "#" yields six.
    for (const char* text : {"    x = \"abc|", "    /* abc |", "#|", "class'|", "x = array<<<|>", "\"|", "|",
                             "class Soldier extends (|", "    Self.Self.Self.(|"}) {
        SCOPED_TRACE(text);
        SetText(QString::fromLatin1(text));
        Complete();
        if (Proposal().Visible()) {
            EXPECT_FALSE(Proposal().ItemList().isEmpty());
        }
        Proposal().Close();
    }
    SetText(QStringLiteral("#|"));
    Complete();
    EXPECT_EQ(Proposal().ItemList().size(), 6);
}

TEST_F(CodeInsight, OnlyScriptsArePushedIntoTheIndex)
{
    mInput.bControl = true;
    const QString header = mDir.filePath(QStringLiteral("Engine/Inc/Bogus.h"));
    // The header path is not parsed and its class name is not collected, while an untitled name
    // ending in .uc is parsed on completion.
    mInsight.SetCurrentFileName(header);
    SetText(QStringLiteral("class BogusFromCpp extends Object;\n|"));
    Complete();
    EXPECT_EQ(mIndex.GetParsedFile(header), nullptr);
    QStringList classes;
    mIndex.CollectClassNames(&classes);
    EXPECT_FALSE(classes.contains(QStringLiteral("BogusFromCpp")));

    // An untitled script is a script.
    mInsight.SetCurrentFileName(QStringLiteral("__untitled_7.uc"));
    Complete();
    EXPECT_NE(mIndex.GetParsedFile(QStringLiteral("__untitled_7.uc")), nullptr);
}

TEST_F(CodeInsight, UninstallGivesTheHandlersBack)
{
    EXPECT_EQ(mEditor.KeyDownHandlers().Count(), 2); // the list's shortcut and the hints
    EXPECT_EQ(mEditor.MouseDownHandlers().Count(), 1);
    EXPECT_EQ(mEditor.MouseCursorHandlers().Count(), 1);
    mInsight.Uninstall();
    EXPECT_EQ(mEditor.KeyDownHandlers().Count(), 0);
    EXPECT_EQ(mEditor.MouseDownHandlers().Count(), 0);
    EXPECT_EQ(mEditor.MouseCursorHandlers().Count(), 0);
    EXPECT_EQ(mInsight.ProjectIndex(), &mIndex) << "the index stays";
    // Uninstall returns all four handlers but keeps the index. Install brings them back, and a
    // second Install adds no duplicates.
    mInsight.Install(&mEditor, &mIndex);
    EXPECT_TRUE(mInsight.Installed());
    mInsight.Install(&mEditor, &mIndex);
    EXPECT_EQ(mEditor.KeyDownHandlers().Count(), 2) << "installing twice registers once";
}

// ---- documents and their manager --------------------------------------------------------------

using CodeInsightDocuments = DocumentFixture;

TEST_F(CodeInsightDocuments, EveryDocumentResolvesUnderItsIndexName)
{
    // Each document's insight is installed on that document's editor with the manager's index. Its
    // file name follows the document's index name for an untitled document, an opened file, and
    // after Save As renames one.
    TQNDocument* untitled = mManager.NewUntitled();
    ASSERT_NE(untitled->CodeInsight(), nullptr);
    EXPECT_TRUE(untitled->CodeInsight()->Installed());
    EXPECT_EQ(untitled->CodeInsight()->Editor(), untitled->Editor());
    EXPECT_EQ(untitled->CodeInsight()->ProjectIndex(), &mIndex);
    EXPECT_EQ(untitled->CodeInsight()->CurrentFileName(), untitled->IndexFileName());

    const QString path = WriteScript(QStringLiteral("Pkg/Classes/Sentry.uc"));
    TQNDocument* opened = mManager.OpenFileAt(QNKeyPath(path));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->CodeInsight()->CurrentFileName(), opened->IndexFileName());

    TQNDocument* second = mManager.NewUntitled();
    Type(second, QStringLiteral("class Named extends Actor;"));
    ASSERT_TRUE(second->SaveAs(mDir.filePath(QStringLiteral("Pkg/Classes/Named.uc"))));
    EXPECT_EQ(second->CodeInsight()->CurrentFileName(), second->IndexFileName());
    EXPECT_TRUE(second->IndexFileName().endsWith(QStringLiteral("Named.uc")));
}

TEST_F(CodeInsightDocuments, TheHintOptionReachesEveryDocumentAndLaterOnes)
{
    TQNDocument* first = mManager.NewUntitled();
    // The switch reaches documents open at the time and documents created afterwards, in both
    // directions.
    mManager.SetShowParameterHints(false);
    EXPECT_FALSE(first->CodeInsight()->ShowParameterHints());
    TQNDocument* second = mManager.NewUntitled();
    EXPECT_FALSE(second->CodeInsight()->ShowParameterHints());
    mManager.SetShowParameterHints(true);
    EXPECT_TRUE(first->CodeInsight()->ShowParameterHints());
    EXPECT_TRUE(second->CodeInsight()->ShowParameterHints());
}

TEST_F(CodeInsightDocuments, CommandsReachTheActiveDocument)
{
    mTabs.show();
    TQNDocument* document = mManager.NewUntitled();
    ProcessEvents();
    ASSERT_EQ(mManager.ActiveDocument(), document);
    Type(document, QStringLiteral("class Foo extends Object;\n#"));
    document->Editor()->SetCaretXY({2, 2});
    mManager.ExecuteCompletionForActiveDocument();
    EXPECT_TRUE(document->CodeInsight()->Proposal()->Visible());
    EXPECT_EQ(document->CodeInsight()->Proposal()->ItemList().size(), 6);
    document->CodeInsight()->Proposal()->Close();

    // A parameter hint for the caret in a call.
    document->Editor()->SetText(QStringLiteral(
        "class Foo extends Object;\nfunction Go(int Speed, bool bFast);\nfunction T()\n{\n    Go(1, \n}\n"));
    document->Editor()->SetCaretXY({11, 5});
    mManager.ExecuteParameterHintForActiveDocument();
    TQNParameterHintWindow* hint = document->CodeInsight()->ParameterHintWindow();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->ActiveParameterIndex(), 1);
    mManager.CloseDocument(document);
}

} // namespace
