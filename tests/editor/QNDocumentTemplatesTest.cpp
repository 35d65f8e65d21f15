/*
 * Checks the editor's code templates at three levels: the default table from
 * QNCreateDefaultTemplates (its size, group runs, exact texts and descriptions, and CR LF joins),
 * the QNApplyIndentToTemplate helper, and insertion through TQNDocumentTemplates installed on a
 * TQNCodeEditor with a TQNProjectIndex. The Templates fixture writes text carrying caret and
 * selection marks into the editor and reads it back with a caret mark, so each case compares one
 * annotated string. The insertion tests cover the indent taken from the caret line, the document's
 * line breaks, where the caret ends, a single undo step, placeholders filled from the index parse,
 * read-only refusal and the picker dialog answered through a scoped modal runner.
 */
#include "QNDocumentTemplates.h"

#include "QNModalRunner.h"
#include "QNProjectIndex.h"
#include "uFrmTemplatePicker.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>

#include <cstring>

namespace {

// Linear search by name that returns the first match, or nullptr when no item has that name; the
// list keeps ownership of the item.
const TQNTemplateItem* FindTemplate(const TQNTemplateList& List, const QString& Name)
{
    for (const auto& item : List) {
        if (item->Name == Name)
            return item.get();
    }
    return nullptr;
}

class Templates : public ::testing::Test {
protected:
    // mEditor and mIndex are declared before mTemplates, so both exist when SetUp installs the
    // templates on them and both outlive mTemplates when the fixture is destroyed.
    void SetUp() override { mTemplates.Install(&mEditor, &mIndex); }
    // "|" marks the caret; "[" and "]" mark a selection (the caret at its end).
    void SetAnnotated(QString Text, QsciScintilla::EolMode Eol = QsciScintilla::EolWindows)
    {
        mEditor.setEolMode(Eol);
        // A selection mark is handled before a caret mark. The ']' is searched only after '[' is
        // removed, so close already counts in the shortened text: "[x]" gives open 0, then close 1
        // in "x]", and removing it leaves "x" with the selection from 0 to 1.
        const qsizetype open = Text.indexOf(QLatin1Char('['));
        if (open >= 0) {
            Text.remove(open, 1);
            const qsizetype close = Text.indexOf(QLatin1Char(']'));
            Text.remove(close, 1);
            mEditor.SetText(Text);
            // Scintilla positions are UTF-8 byte offsets, so both QString indexes are converted
            // first; the anchor goes at the open mark and the current position at the close mark.
            mEditor.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(ByteOffset(Text, open)),
                                  long(ByteOffset(Text, close)));
            return;
        }
        const qsizetype caret = Text.indexOf(QLatin1Char('|'));
        Text.remove(caret, 1);
        mEditor.SetText(Text);
        mEditor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(ByteOffset(Text, caret)));
    }
    static int ByteOffset(const QString& Text, qsizetype Index)
    {
        // The UTF-8 size of the text before Index: in "é|" the caret index 1 becomes byte offset
        // 2.
        return static_cast<int>(Text.left(Index).toUtf8().size());
    }
    // The text with "|" at the caret.
    QString Annotated() const
    {
        QString text = mEditor.Text();
        // SCI_GETCURRENTPOS is a byte offset, so the text is split on its UTF-8 bytes and each
        // half is decoded again before the mark goes between them.
        const auto caret = mEditor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        const QByteArray bytes = text.toUtf8();
        return QString::fromUtf8(bytes.left(caret)) + QLatin1Char('|') + QString::fromUtf8(bytes.mid(caret));
    }
    void Insert(const QString& Name)
    {
        const TQNTemplateItem* item = FindTemplate(mTemplates.Templates(), Name);
        // A failing ASSERT here returns only from this helper; the test that called it goes on and
        // fails on its own later expectations.
        ASSERT_NE(item, nullptr) << Name.toStdString();
        mTemplates.InsertTemplate(item);
    }

    TQNCodeEditor mEditor;
    TQNProjectIndex mIndex;
    TQNDocumentTemplates mTemplates;
};

} // namespace

TEST(TemplateTable, HoldsEightyOneTemplatesInTwelveGroupsInOrder)
{
    const TQNTemplateList list = QNCreateDefaultTemplates();
    ASSERT_EQ(list.size(), 81u);
    const std::vector<std::pair<QString, int>> groups = {
        {QStringLiteral("Basic Blocks"), 4},
        {QStringLiteral("Loops and Iterators"), 3},
        {QStringLiteral("Declarations"), 8},
        {QStringLiteral("Calls"), 4},
        {QStringLiteral("Wrap Selection"), 2},
        {QStringLiteral("Unreal 227 - Types"), 8},
        {QStringLiteral("Unreal 227 - Dynamic Array"), 11},
        {QStringLiteral("Unreal 227 - Map"), 7},
        {QStringLiteral("Unreal 227 - Any"), 17},
        {QStringLiteral("Unreal 227 - Native / Header"), 7},
        {QStringLiteral("Unreal 227 - Modifiers"), 4},
        {QStringLiteral("Unreal 227 - Constants / Math"), 6},
    };
    std::vector<std::pair<QString, int>> found;
    // Groups are counted as runs of consecutive items, so a group split across the list shows up
    // twice and the comparison with groups fails; the twelve counts add up to 81.
    for (const auto& item : list) {
        if (found.empty() || found.back().first != item->GroupName)
            found.emplace_back(item->GroupName, 0);
        ++found.back().second;
        EXPECT_FALSE(item->Description.isEmpty()) << item->Name.toStdString();
        // The pattern matches a line feed that has no carriage return before it, so any bare LF
        // fails while every CR LF passes.
        EXPECT_FALSE(item->TemplateText.contains(QRegularExpression(QStringLiteral("(?<!\\r)\\n"))))
            << item->Name.toStdString() << ": lines are joined by CR LF";
    }
    EXPECT_EQ(found, groups);
    const QStringList order = {QStringLiteral("if"), QStringLiteral("if / else"), QStringLiteral("while"),
                               QStringLiteral("switch"), QStringLiteral("for i")};
    // Only the first five names are pinned in order; the last item is checked on its own below.
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(list[static_cast<std::size_t>(i)]->Name, order[i]);
    EXPECT_EQ(list.back()->Name, QStringLiteral("escaped string"));
}

TEST(TemplateTable, RowsOffThePatternsAreExact)
{
    const TQNTemplateList list = QNCreateDefaultTemplates();
    const struct {
        const char* Name;
        const char* Text;
        const char* Description;
    } rows[] = {
        {"if / else", "if ($CARET$)\r\n{\r\n}\r\nelse\r\n{\r\n}", "if (...) { ... } else { ... }"},
        {"switch", "switch ($CARET$)\r\n{\r\n\tcase :\r\n\t\tbreak;\r\n}", "switch (...) { case ... }"},
        {"for i", "for (i = 0; i < $CARET$; i++)\r\n{\r\n}", "for (i = 0; i < Count; i++)"},
        {"foreach AllActors", "foreach AllActors(class'$CARET$', Item)\r\n{\r\n}",
         "foreach AllActors(class'ClassName', Item)"},
        {"defaultproperties", "defaultproperties\r\n{\r\n\t$CARET$\r\n}", "defaultproperties { ... }"},
        {"new class", "class $CARET$ extends Object;\r\n\r\ndefaultproperties\r\n{\r\n}", "class ... extends ...;"},
        {"local variable", "local $CARET$ Name;", "local Type Name;"},
        {"Log", "Log(\"$CARET$\");", "Log(\"...\");"},
        {"Spawn", "Spawn(class'$CARET$', Self,, Location, Rotation);",
         "Spawn(class'ClassName', Owner,, Location, Rotation);"},
        {"GotoState", "GotoState('$CARET$');", "GotoState('StateName');"},
        {"wrap if", "if ($CARET$)\r\n{\r\n\t$SELECTED$\r\n}", "if (...) { selected text }"},
        {"wrap block", "{\r\n\t$SELECTED$\r\n}$CARET$", "{ selected text }"},
        {"map var", "var map<$CARET$, > Items;", "var map<KeyType, ValueType> Items;"},
        {"any var", "var any $CARET$Value;", "var any Value;"},
        {"Button var", "var Button<\"$CARET$\"> ActionButton;", "var Button<\"Description\"> ActionButton;"},
        {"Pointer var", "var pointer<$CARET$> Ptr;", "var pointer<CPlusPlusType> Ptr;"},
        {"array Insert", "$CARET$.Insert(Offset, 1);", "Items.Insert(Offset, Count);"},
        {"foreach array", "foreach $CARET$(Value, ValueIndex)\r\n{\r\n}", "foreach Items(Value, ValueIndex) { ... }"},
        {"map Empty", "$CARET$.Empty();", "Items.Empty();"},
        {"any GetType check", "if ($CARET$.GetType() == ANYTYPE_Struct)\r\n{\r\n}",
         "if (Value.GetType() == ANYTYPE_Struct) { ... }"},
        {"any GetText", "Log($CARET$.GetText());", "Log(Value.GetText());"},
        {"any Copy", "Other = $CARET$.Copy();", "Other = Value.Copy();"},
        {"secondary C++ extends", "class $CARET$ extends Object extends FExec native abstract;",
         "class Name extends Object extends FExec native abstract;"},
        {"struct export", "struct export $CARET$\r\n{\r\n\tvar int Value;\r\n};", "struct export StructName { ... };"},
        {"struct nativereplication",
         "struct nativereplication $CARET$\r\n{\r\n\tvar() config int Value;\r\n\tvar const int MaxValue;\r\n};",
         "struct nativereplication StructName { ... };"},
        {"sizeof padding", "var byte Padding[sizeof($CARET$)];", "var byte Padding[sizeof(ClassName)];"},
        {"autodestruct var", "var() editinline autodestruct $CARET$ ObjectValue;",
         "var() editinline autodestruct ObjectType ObjectValue;"},
        {"RotAng", "RotAng(0, $CARET$, 0)", "RotAng(Pitch, Yaw, Roll)"},
        {"SetRotation RotAng", "SetRotation(RotAng(0, $CARET$, 0));", "SetRotation(RotAng(0, 180, 0));"},
        {"defaultproperties math", "$CARET$=ParentClass.DefaultValue+25", "Health=ParentClass.Health+25"},
        {"preprocessed math", "$CARET$ = Sin(Pi / 4.0);", "Value = Sin(Pi / 4.0);"},
        {"escaped string", "\"$CARET$\\r\\nWorld!\\xAF\"", "\"Hello\\r\\nWorld!\\xAF\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A name missing from the table stops the whole test at the ASSERT, with SCOPED_TRACE
        // naming the row.
        const TQNTemplateItem* item = FindTemplate(list, QString::fromUtf8(row.Name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->TemplateText, QString::fromUtf8(row.Text));
        EXPECT_EQ(item->Description, QString::fromUtf8(row.Description));
    }
    // Across the whole table, $SELECTED$ appears in a template exactly when it belongs to the Wrap
    // Selection group, and no template uses $CLASS$.
    for (const auto& item : list) {
        const bool bWraps = item->GroupName == QStringLiteral("Wrap Selection");
        EXPECT_EQ(item->TemplateText.contains(QStringLiteral("$SELECTED$")), bWraps) << item->Name.toStdString();
        EXPECT_FALSE(item->TemplateText.contains(QStringLiteral("$CLASS$")));
    }
}

TEST(TemplateIndent, IndentsEveryNonEmptyLineAfterTheFirst)
{
    // The indent goes after each line break unless the next line is empty, so in "a\r\nb\r\n\r\nc"
    // the blank line stays bare while b and c get two spaces.
    EXPECT_EQ(QNApplyIndentToTemplate(QStringLiteral("a\r\nb\r\n\r\nc"), QStringLiteral("  ")),
              QStringLiteral("a\r\n  b\r\n\r\n  c"));
    // A lone LF and a lone CR are line breaks too; the final "\n" has nothing after it, so no
    // indent is added there.
    EXPECT_EQ(QNApplyIndentToTemplate(QStringLiteral("a\nb\rc\n"), QStringLiteral("\t")),
              QStringLiteral("a\n\tb\r\tc\n"));
    EXPECT_EQ(QNApplyIndentToTemplate(QStringLiteral("a\nb"), QString()), QStringLiteral("a\nb"));
}

TEST_F(Templates, InsertsIndentedWithTheCaretWhereTheTemplateSaysAndTheDocumentsLineBreaks)
{
    struct Case {
        const char* Name;
        const char* Before; // "|" caret, "[...]" selection
        QsciScintilla::EolMode Eol;
        const char* Template;
        const char* After; // "|" caret
    };
    // The indent comes from the caret line: "    |x" gives four spaces, and x ends up after the
    // closing brace. The template's CR LF becomes the document's break, so EolUnix gives \n and
    // EolMac \r. In the wrap case the selection starts after two spaces, so the template line
    // "\t$SELECTED$" becomes "  \ta;" while the selection's own second line "  b;" is kept without
    // more indent.
    const Case cases[] = {
        {"indent of the caret line", "    |x", QsciScintilla::EolWindows, "while", "    while (|)\r\n    {\r\n    }x"},
        {"tabs indent", "\t|", QsciScintilla::EolWindows, "defaultproperties",
         "\tdefaultproperties\r\n\t{\r\n\t\t|\r\n\t}"},
        {"empty lines stay empty", "  |", QsciScintilla::EolWindows, "new class",
         "  class | extends Object;\r\n\r\n  defaultproperties\r\n  {\r\n  }"},
        {"line feeds", "  |", QsciScintilla::EolUnix, "if", "  if (|)\n  {\n  }"},
        {"carriage returns", "  |", QsciScintilla::EolMac, "if", "  if (|)\r  {\r  }"},
        {"nothing selected to wrap", "|", QsciScintilla::EolWindows, "wrap if", "if (|)\r\n{\r\n\t\r\n}"},
        {"selection wrapped as it is", "  [a;\r\n  b;]", QsciScintilla::EolWindows, "wrap if",
         "  if (|)\r\n  {\r\n  \ta;\r\n  b;\r\n  }"},
        {"caret after the selection", "[x]", QsciScintilla::EolWindows, "wrap block", "{\r\n\tx\r\n}|"},
        {"one line", "a = |;", QsciScintilla::EolWindows, "RotAng", "a = RotAng(0, |, 0);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetAnnotated(QString::fromUtf8(c.Before), c.Eol);
        Insert(QString::fromUtf8(c.Template));
        EXPECT_EQ(Annotated(), QString::fromUtf8(c.After));
        // No selection is left after an insertion, even one that replaced a selection.
        EXPECT_FALSE(mEditor.SelAvail());
        // One undo must take the whole insertion back; Before with its marks stripped is the text
        // it must restore.
        mEditor.undo();
        QString before = QString::fromUtf8(c.Before);
        before.remove(QLatin1Char('|')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        EXPECT_EQ(mEditor.Text(), before) << "one undo step";
    }
}

TEST_F(Templates, WithoutACaretMarkTheCaretEndsAfterTheText)
{
    SetAnnotated(QStringLiteral("  |;"));
    // Without $CARET$ the caret goes after the inserted text: "  |;" with "a\r\nb" gives "  a\r\n
    // b|;", the second line indented like the caret line.
    const TQNTemplateItem item(QStringLiteral("G"), QStringLiteral("plain"), QString(), QStringLiteral("a\r\nb"));
    mTemplates.InsertTemplate(&item);
    EXPECT_EQ(Annotated(), QStringLiteral("  a\r\n  b|;"));
}

TEST_F(Templates, SelectedTextIsInsertedVerbatimAndNeverStealsTheCaret)
{
    // Placeholders in the selection are text: they are neither filled nor a caret mark.
    SetAnnotated(QStringLiteral("[s = \"$CARET$ $CLASS$ $STATE$ $FUNCTION$ $SELECTED$\";]"));
    // With Foo in the index and the current file set, $CLASS$ could be filled, so the literal copy
    // in the expected text shows that the selection is not scanned for placeholders.
    mIndex.AddOrUpdateFile(QStringLiteral("/game/Pkg/Classes/Foo.uc"), QStringLiteral("class Foo extends Actor;\n"));
    mTemplates.SetCurrentFileName(QStringLiteral("/game/Pkg/Classes/Foo.uc"));
    Insert(QStringLiteral("wrap if"));
    EXPECT_EQ(Annotated(),
              QStringLiteral("if (|)\r\n{\r\n\ts = \"$CARET$ $CLASS$ $STATE$ $FUNCTION$ $SELECTED$\";\r\n}"));
}

TEST_F(Templates, FillsClassStateAndFunctionFromTheIndexParse)
{
    const QString file = QStringLiteral("/game/Pkg/Classes/Guard.uc");
    const QString script = QStringLiteral("class Guard extends Actor;\n"
                                          "function Outer()\n{\n\tlocal int i;\n}\n"
                                          "state Patrol\n{\n\tfunction Inner()\n\t{\n\t\ti = 1;\n\t}\n"
                                          "Begin:\n\tSleep(1);\n}\n");
    mIndex.AddOrUpdateFile(file, script);
    TQNTemplateItem item(QStringLiteral("G"), QStringLiteral("names"), QString(),
                         QStringLiteral("$CLASS$.$STATE$.$FUNCTION$$CARET$"));
    const struct {
        int Line;
        const char* Expected;
    } cases[] = {
        {1, "Guard.."},
        {4, "Guard..Outer"},
        {10, "Guard.Patrol.Inner"},
        {13, "Guard.Patrol."},
    };
    mEditor.SetText(script);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // Clearing the file name first shows that CurrentClassName needs a file name; it is set
        // again before each insertion.
        mTemplates.SetCurrentFileName(QString());
        EXPECT_EQ(mTemplates.CurrentClassName(), QString()) << "no file name, no names";
        mTemplates.SetCurrentFileName(file);
        // Column 1 puts the expansion at the start of the line; trimmed() drops leading whitespace
        // and only the expected length is compared, so the line's own text after the expansion
        // does not matter.
        mEditor.SetCaretXY({1, c.Line});
        mTemplates.InsertTemplate(&item);
        EXPECT_EQ(mEditor.LineText(c.Line).trimmed().left(static_cast<int>(std::strlen(c.Expected))),
                  QString::fromUtf8(c.Expected));
        // Undo restores the script, so the line numbers of the following cases still point at the
        // same code.
        mEditor.undo();
    }
}

TEST_F(Templates, AReadOnlyEditorIgnoresTemplatesAndThePicker)
{
    SetAnnotated(QStringLiteral("x|"));
    mEditor.SetReadOnly(true);
    int runs = 0;
    // The runner counts every dialog that would be shown and rejects it; runs staying at 0 shows
    // that the picker never opened.
    TQNScopedModalRunner runner([&](QDialog&) {
        ++runs;
        return int(QDialog::Rejected);
    });
    mTemplates.ExecuteTemplateList();
    Insert(QStringLiteral("if"));
    // A null item changes nothing either.
    mTemplates.InsertTemplate(nullptr);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(mEditor.Text(), QStringLiteral("x"));
}

TEST_F(Templates, TheChosenTemplateOfThePickerIsInserted)
{
    SetAnnotated(QStringLiteral("  |"));
    // The lowercase search "gotostate" matches the GotoState template; the dialog is accepted only
    // when exactly one template remains, so a wider match leaves the text unchanged and the
    // expectation below fails.
    TQNScopedModalRunner runner([](QDialog& Dialog) {
        auto& picker = dynamic_cast<TfrmTemplatePicker&>(Dialog);
        picker.SearchEdit()->setText(QStringLiteral("gotostate"));
        return int(picker.FilteredTemplates().size() == 1 ? QDialog::Accepted : QDialog::Rejected);
    });
    mTemplates.ExecuteTemplateList();
    EXPECT_EQ(Annotated(), QStringLiteral("  GotoState('|');"));
    EXPECT_EQ(mTemplates.Editor(), &mEditor);
    // After Uninstall, ExecuteTemplateList inserts nothing: the text stays as the first insertion
    // left it.
    mTemplates.Uninstall();
    mTemplates.ExecuteTemplateList();
    EXPECT_EQ(Annotated(), QStringLiteral("  GotoState('|');"));
}
