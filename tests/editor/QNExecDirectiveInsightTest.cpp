/*
 * Checks completion on compiler-directive lines such as "#exec TEXTURE IMPORT ...". Each case
 * marks the caret and the expected word start in one line, passes the text and caret to
 * TryCollectExecDirectiveCompletionItems, and compares its result, the start and input it writes,
 * and every item it returns. Each item is flattened to one "Name;Type;InsertText;CaretDelta"
 * string. Keywords and Params build the expected strings. A second test adds up the parameter
 * table sizes that GetParamsForCommand returns for seventeen command and subcommand pairs.
 */
#include "QNExecDirectiveInsight.h"

#include "CodeInsightTestText.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// "|" marks the caret and "^" the expected start of the completed word (the caret when
// absent); both are removed from the line.
struct TExecCase {
    // Also the test's name suffix through the name generator, so it must be unique and made only
    // of letters, digits or underscores.
    const char* Name;
    const char* Line;
    // The expected return value: whether the line counts as a directive line at all.
    bool bDirectiveLine;
    // The expected text between the start marker and the caret, e.g. "#^ex|" gives "ex".
    const char* Input;
    // Each item as "Name;Type;InsertText;CaretDelta", in order.
    QStringList Items;
};

// The three strings go through one multi-argument arg and the int through a second, e.g.
// "exec;compiler directive;exec;0".
QString Describe(const TQNCompletionItem& Item)
{
    return QStringLiteral("%1;%2;%3;%4").arg(Item.Name, Item.TypeName, Item.InsertText).arg(Item.CaretDeltaAfterInsert);
}

// Each name fills both %1 slots, so the insert text equals the name and the caret stays after it,
// e.g. "MESH;SafeExec command;MESH;0".
QStringList Keywords(const QString& Type, const QStringList& Names)
{
    QStringList items;
    for (const QString& name : Names)
        items << QStringLiteral("%1;%2;%1;0").arg(name, Type);
    return items;
}

// Required names come first, then optional ones, each in its given order and followed by "=". FILE
// also inserts empty quotes with delta -1, which leaves the caret between them, e.g.
// "FILE=;required parameter;FILE=\"\";-1" and "PACKAGE=;optional parameter;PACKAGE=;0".
QStringList Params(const QStringList& Required, const QStringList& Optional)
{
    QStringList items;
    for (const QString& name : Required + Optional) {
        // Only the name decides the quotes, so an optional FILE (as after MACRO) gets them too.
        const bool bFile = name == QLatin1String("FILE");
        items << QStringLiteral("%1=;%2;%1=%3;%4")
                     .arg(name,
                          Required.contains(name) ? QStringLiteral("required parameter")
                                                  : QStringLiteral("optional parameter"),
                          bFile ? QStringLiteral("\"\"") : QString())
                     .arg(bFile ? -1 : 0);
    }
    return items;
}

// The lists are compared whole, so this order and these six entries are what the function must
// return.
const QStringList Directives =
    Keywords(QStringLiteral("compiler directive"), {"exec", "forceexec", "alwaysexec", "call", "alwayscall", "error"});
const QStringList Commands =
    Keywords(QStringLiteral("SafeExec command"),
             {"MESH", "MESHMAP", "TEXTURE", "AUDIO", "FONT", "OBJ", "NEW", "LOAD", "MACRO", "EXEC"});
// NAME comes first so that mid(1) in UsedParameterLeftOut drops just it; "name=Foo" there shows a
// used parameter is left out whatever its case.
const QStringList TextureOptional = {"NAME",  "PACKAGE", "GROUP", "MIPS", "LODSET",    "TEXFLAGS",
                                     "FLAGS", "DETAIL",  "MTEX",  "NEXT", "ALPHATRICK"};
// Offered after "FILE=", placing the caret inside the inserted quotes.
const QString FileValue = QStringLiteral("\"\";file path;\"\";-1");

// Among these cases, a FILE already given is no longer offered, and text after the caret has no
// effect. A lone "=x" counts as an ordinary word. Lines that are not directives return false with
// no items.
const TExecCase ExecCases[] = {
    {"HashAfterBlanks", "   #|", true, "", Directives},
    {"DirectiveBeingTyped", "#^ex|", true, "ex", Directives},
    {"LoneHashWithBlankAfter", "# |", true, "", Directives},
    {"CommandsAfterExec", "#exec |", true, "", Commands},
    {"CommandBeingTyped", "#exec ^TEX|", true, "TEX", Commands},
    {"CallOffersNothing", "#call |", true, "", {}},
    {"UnknownDirectiveOffersNothing", "#include |", true, "", {}},
    {"MeshSubCommands", "#exec MESH |", true, "",
     Keywords(QStringLiteral("MESH subcommand"),
              {"IMPORT", "ORIGIN", "SEQUENCE", "NOTIFY", "DROPFRAMES", "LODPARAMS"})},
    {"SubCommandsOfAnyCaseDirective",
     "#ForceExec meshmap |",
     true,
     "",
     {"NEW;legacy MESHMAP subcommand;NEW;0", "SCALE;MESHMAP subcommand;SCALE;0",
      "SETTEXTURE;MESHMAP subcommand;SETTEXTURE;0"}},
    {"LoadParameters", "#exec LOAD |", true, "", Params({"FILE"}, {"PACKAGE"})},
    {"TextureImportRequiredFirst", "#exec TEXTURE IMPORT |", true, "", Params({"FILE"}, TextureOptional)},
    {"UsedParameterLeftOut", "#exec TEXTURE IMPORT name=Foo |", true, "",
     Params({"FILE"}, QStringList(TextureOptional).mid(1))},
    {"BooleanValues", "#exec TEXTURE IMPORT MIPS=^|", true, "", {"1;boolean value;1;0", "0;boolean value;0;0"}},
    {"NumericValue", "#exec MESH ORIGIN MESH=Foo X=^|", true, "", {"0;numeric value;0;0"}},
    {"TextValueHasNone", "#exec TEXTURE IMPORT NAME=^|", true, "", {}},
    {"FileValueBetweenQuotes", "#exec TEXTURE IMPORT FILE=^\"|\"", true, "\"", {FileValue}},
    {"NewSecondToken",
     "#exec NEW |",
     true,
     "",
     {"STANDALONE;NEW flag;STANDALONE;0", "PUBLIC;NEW flag;PUBLIC;0", "PRIVATE;NEW flag;PRIVATE;0",
      "SOUND;NEW class/factory;SOUND;0", "TEXTURE;NEW class/factory;TEXTURE;0", "FONTFACTORY;NEW factory;FONTFACTORY;0",
      "TEXTBUFFER;NEW class/factory;TEXTBUFFER;0"}},
    {"NewClassAfterFlag",
     "#exec NEW STANDALONE |",
     true,
     "",
     {"SOUND;NEW class/factory;SOUND;0", "TEXTURE;NEW class/factory;TEXTURE;0", "FONTFACTORY;NEW factory;FONTFACTORY;0",
      "TEXTBUFFER;NEW class/factory;TEXTBUFFER;0"}},
    {"NewParametersAfterClass", "#exec NEW TEXTURE |", true, "",
     Params({}, {"FILE", "PACKAGE", "NAME", "CONTEXTCLASS", "CONTEXT"})},
    {"QuotedValueWithBlankIsOneToken", "#exec TEXTURE IMPORT FILE=\"My Tex.pcx\" ^MI|", true, "MI",
     Params({}, TextureOptional)},
    {"TextAfterTheCaretIsIgnored", "#exec TEXTURE IMPORT |FILE=a.pcx NAME=b", true, "",
     Params({"FILE"}, TextureOptional)},
    {"MeshMapNewNeedsBoth", "#exec MESHMAP NEW |", true, "", Params({"MESHMAP", "MESH"}, {})},
    {"MacroFileGetsQuotes", "#exec MACRO |", true, "", Params({}, {"FILE"})},
    {"UnknownCommandOffersNothing", "#exec BOGUS |", true, "", {}},
    {"UnknownSubCommandOffersNothing", "#exec MESH BOGUS |", true, "", {}},
    {"UnclosedQuoteKeepsTheBlanks", "#exec TEXTURE IMPORT FILE=\"a b |", true, "", Params({}, TextureOptional)},
    {"EqualsWithoutNameIsAPlainToken", "#exec LOAD ^=x|", true, "=x", Params({"FILE"}, {"PACKAGE"})},
    {"NotADirectiveLine", "  x = 1;|", false, "", {}},
    {"EmptyLine", "|", false, "", {}},
};

// Needed only as the parameterised fixture type for TEST_P.
class ExecDirectiveInsight : public ::testing::TestWithParam<TExecCase> {};

TEST_P(ExecDirectiveInsight, LineAndCaretGiveStartInputAndItems)
{
    const TExecCase& c = GetParam();
    const TMarkedLine line = MarkLine(c.Line);
    TQNCompletionItemList items;
    // Both out values start wrong, so each case proves the function writes them. On a
    // non-directive line that means a start at the caret and an empty input.
    int start = -1;
    QString input = QStringLiteral("stale");
    EXPECT_EQ(TryCollectExecDirectiveCompletionItems(line.Text, line.Caret, items, start, input), c.bDirectiveLine);
    EXPECT_EQ(start, line.Start);
    EXPECT_EQ(input, QString::fromLatin1(c.Input));
    QStringList described;
    for (const auto& item : items) {
        // Every offered item, of any case, must be of kind uskImport and carry a doc comment.
        EXPECT_EQ(item->Kind, uskImport);
        EXPECT_FALSE(item->DocComment.isEmpty()) << item->Name.toStdString();
        described << Describe(*item);
    }
    // QStringList equality, so count and order both matter.
    EXPECT_EQ(described, c.Items);
}

// Each instance is named after its case, e.g.
// "Lines/ExecDirectiveInsight.LineAndCaretGiveStartInputAndItems/HashAfterBlanks".
INSTANTIATE_TEST_SUITE_P(Lines, ExecDirectiveInsight, ::testing::ValuesIn(ExecCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ExecDirectiveTables, SeventeenTablesOfEightyFiveParameters)
{
    // Seventeen pairs; NEW finds its table with any subcommand, while LOAD and MACRO need none.
    const std::pair<const char*, const char*> pairs[] = {
        {"MESH", "IMPORT"},    {"MESH", "ORIGIN"},     {"MESH", "SEQUENCE"},
        {"MESH", "NOTIFY"},    {"MESH", "DROPFRAMES"}, {"MESH", "LODPARAMS"},
        {"MESHMAP", "NEW"},    {"MESHMAP", "SCALE"},   {"MESHMAP", "SETTEXTURE"},
        {"TEXTURE", "IMPORT"}, {"AUDIO", "IMPORT"},    {"FONT", "IMPORT"},
        {"OBJ", "LOAD"},       {"OBJ", "IMPORT"},      {"NEW", "anything"},
        {"LOAD", ""},          {"MACRO", ""},
    };
    std::size_t rows = 0;
    for (const auto& [command, sub] : pairs) {
        const TQNExecParamInfoArray params =
            GetParamsForCommand(QString::fromLatin1(command), QString::fromLatin1(sub));
        EXPECT_FALSE(params.empty()) << command << " " << sub;
        rows += params.size();
    }
    // The total over all seventeen tables; adding or removing a parameter anywhere changes it.
    EXPECT_EQ(rows, 85u);
    // The lowercase "exec" command with no subcommand has a one-entry table.
    EXPECT_EQ(GetParamsForCommand(QStringLiteral("exec"), QString()).size(), 1u);
    EXPECT_TRUE(GetParamsForCommand(QStringLiteral("MESH"), QStringLiteral("BOGUS")).empty());
    // TEXTURE alone has no table; its parameters belong to the IMPORT subcommand.
    EXPECT_TRUE(GetParamsForCommand(QStringLiteral("TEXTURE"), QString()).empty());
}

} // namespace
