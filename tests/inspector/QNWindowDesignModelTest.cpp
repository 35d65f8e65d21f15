/*
 * Tests for the inspector's window design model. They cover how a node stores property
 * assignments, how the model numbers and links nodes, how values turn into display text, and how
 * diagnostics and enumerations become strings. Most tests build a model or a bare node and call
 * SetProperty or AddNode in a fixed order, then read the results back through the collection and
 * lookup methods. The sequence numbers and IDs being checked depend on that call order. The
 * number-format tests switch the default locale, because the expected text depends on the decimal
 * separator.
 */
#include "QNWindowDesignModel.h"

#include "QNQtPrinters.h"
#include "QNScopedLocale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Builds a heap binding whose only distinguishing field is its description, so later checks can
// tell bindings apart by that text after the unique_ptr is handed to a node.
std::unique_ptr<TQNWindowSourceBinding> MakeBinding(const QString& Description)
{
    auto binding = std::make_unique<TQNWindowSourceBinding>();
    binding->Kind = wsbkPropertyAssignment;
    binding->Description = Description;
    return binding;
}

} // namespace

// Names are trimmed and compared without case, so "Width" and " \twidth \r\n" share one history
// stored under "width". Sequence numbers run 0, 1, 2 across all properties of the node, in call
// order.
TEST(WindowDesignNode, NamesNormaliseToOnePropertyAndShareOneSequencePerNode)
{
    TQNWindowDesignModel model;
    TQNWindowDesignNode* node = model.AddNode(QStringLiteral("Self"), QStringLiteral("MenuUI"), nullptr);
    node->SetProperty(QStringLiteral("Width"), TQNWindowPropertyValue::KnownNumber(10));
    // This is the same property as the line above once trimmed and lower-cased, so 20 becomes the
    // current value while 10 stays in the history.
    node->SetProperty(QStringLiteral(" \twidth \r\n"), TQNWindowPropertyValue::KnownNumber(20));
    node->SetProperty(QStringLiteral("HEIGHT"), TQNWindowPropertyValue::KnownNumber(5));

    QStringList names;
    node->CollectPropertyNames(names);
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("height"), QStringLiteral("width")}));
    // This counts assignments, not distinct names: two to width plus one to height gives 3.
    EXPECT_EQ(node->PropertyAssignmentCount(), 3);
    EXPECT_EQ(node->GetProperty(QStringLiteral("WIDTH")).DisplayText(), QStringLiteral("20"));

    const TQNWindowPropertyHistory* history = node->GetPropertyHistory(QStringLiteral("width"));
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->size(), 2u);
    // History entries keep assignment order, with the earlier value first.
    EXPECT_EQ((*history)[0]->Sequence, 0);
    EXPECT_EQ((*history)[1]->Sequence, 1);
    EXPECT_EQ((*history)[1]->PropertyName, QStringLiteral("width"));
    // Height gets sequence 2 because the counter is shared by every property of the node, not kept
    // per name.
    EXPECT_EQ(node->GetPropertyHistory(QStringLiteral("height"))->front()->Sequence, 2);

    // Sequences are per node: a second node starts again at 0.
    TQNWindowDesignNode* child = model.AddNode(QStringLiteral("btn"), QStringLiteral("Button"), node);
    child->SetProperty(QStringLiteral("x"), TQNWindowPropertyValue::KnownNumber(1));
    EXPECT_EQ(child->GetPropertyHistory(QStringLiteral("x"))->front()->Sequence, 0);

    // The collected assignments sorted by sequence are the node's chronology; the list given
    // is appended to, not cleared.
    std::vector<const TQNWindowPropertyAssignment*> assignments{nullptr};
    // Only this node's assignments are collected; the child's assignment to x does not appear.
    node->CollectPropertyAssignments(assignments);
    // The list holds one sentinel plus the node's three assignments.
    ASSERT_EQ(assignments.size(), 4u);
    EXPECT_EQ(assignments[0], nullptr);
    // The sort starts after the sentinel, so the order checked is by sequence and does not depend
    // on the order in which collection returned the assignments.
    std::sort(assignments.begin() + 1, assignments.end(),
              [](const auto* a, const auto* b) { return a->Sequence < b->Sequence; });
    EXPECT_EQ(assignments[1]->Value.DisplayText(), QStringLiteral("10"));
    EXPECT_EQ(assignments[2]->Value.DisplayText(), QStringLiteral("20"));
    EXPECT_EQ(assignments[3]->PropertyName, QStringLiteral("height"));
}

// The binding lookup reports only the binding of the most recent assignment. Older history entries
// keep their own binding objects.
TEST(WindowDesignNode, BindingMapFollowsTheLatestAssignment)
{
    TQNWindowDesignNode node;
    node.SetProperty(QStringLiteral("Text"), TQNWindowPropertyValue::KnownText(QStringLiteral("\"A\"")),
                     MakeBinding(QStringLiteral("first")));
    ASSERT_NE(node.GetPropertyBinding(QStringLiteral("text")), nullptr);
    EXPECT_EQ(node.GetPropertyBinding(QStringLiteral("text"))->Description, QStringLiteral("first"));

    // No binding is passed here, so the current binding becomes null, although the first binding
    // survives in the history.
    node.SetProperty(QStringLiteral("text"), TQNWindowPropertyValue::KnownText(QStringLiteral("\"B\"")));
    EXPECT_EQ(node.GetPropertyBinding(QStringLiteral("Text")), nullptr);
    const TQNWindowPropertyHistory* history = node.GetPropertyHistory(QStringLiteral("text"));
    ASSERT_EQ(history->size(), 2u);
    ASSERT_NE((*history)[0]->Binding, nullptr);
    EXPECT_EQ((*history)[0]->Binding->Description, QStringLiteral("first"));
    EXPECT_EQ((*history)[1]->Binding, nullptr);

    node.SetProperty(QStringLiteral("text"), TQNWindowPropertyValue::KnownText(QStringLiteral("\"C\"")),
                     MakeBinding(QStringLiteral("third")));
    // The lookup returns the very object held by the newest history entry, so pointer equality
    // holds.
    EXPECT_EQ(node.GetPropertyBinding(QStringLiteral("text")), (*history)[2]->Binding.get());
}

TEST(WindowDesignNode, BlankNamesChangeNothing)
{
    TQNWindowDesignNode node;
    // The third name mixes blanks with the control character U+0001; the test expects all three
    // names to be treated as blank and rejected.
    for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral(" \t\r\n\x01")}) {
        SCOPED_TRACE(name.toStdString());
        node.SetProperty(name, TQNWindowPropertyValue::KnownNumber(1), MakeBinding(QStringLiteral("b")));
    }
    QStringList names;
    node.CollectPropertyNames(names);
    EXPECT_TRUE(names.isEmpty());
    // Rejected names add no history, no name and no count, even though a binding was supplied each
    // time.
    EXPECT_EQ(node.PropertyAssignmentCount(), 0);
    EXPECT_EQ(node.GetPropertyHistory(QString()), nullptr);
    EXPECT_EQ(node.GetPropertyBinding(QString()), nullptr);

    // The next real assignment still gets the first sequence.
    node.SetProperty(QStringLiteral("x"), TQNWindowPropertyValue::KnownNumber(1));
    // Sequence 0 shows that the rejected calls did not advance the node's counter.
    EXPECT_EQ(node.GetPropertyHistory(QStringLiteral("x"))->front()->Sequence, 0);
}

TEST(WindowDesignNode, NeverSetPropertiesAreUnknownAndEmpty)
{
    TQNWindowDesignNode node;
    // The value is prefilled with a known number, so the check below proves that a miss overwrites
    // the caller's value with an empty unknown value.
    TQNWindowPropertyValue value = TQNWindowPropertyValue::KnownNumber(7);
    EXPECT_FALSE(node.TryGetProperty(QStringLiteral("missing"), value));
    EXPECT_EQ(value.Kind, wpkUnknown);
    EXPECT_TRUE(value.Text.isEmpty());
    EXPECT_FALSE(value.bHasNumber);
    EXPECT_FALSE(value.bHasBoolean);

    // GetProperty on a missing name returns the same empty unknown value that TryGetProperty
    // writes.
    const TQNWindowPropertyValue got = node.GetProperty(QStringLiteral("missing"));
    EXPECT_EQ(got.Kind, wpkUnknown);
    EXPECT_TRUE(got.Text.isEmpty());
    EXPECT_EQ(node.PrimaryBinding(), nullptr);

    // Bindings is a plain public list. The primary binding is the first entry pushed, here
    // "creation", not the last.
    node.Bindings.push_back(MakeBinding(QStringLiteral("creation")));
    node.Bindings.push_back(MakeBinding(QStringLiteral("class")));
    EXPECT_EQ(node.PrimaryBinding()->Description, QStringLiteral("creation"));
}

// IDs start at 1 and creation orders at 0, both following AddNode call order. Root is set by the
// first node added without a parent; a later parentless node does not replace it but is still
// stored in Nodes.
TEST(WindowDesignModel, NodesGetIdsFromOneAndOnlyTheFirstParentlessNodeIsRoot)
{
    TQNWindowDesignModel model;
    EXPECT_EQ(model.Root, nullptr);
    TQNWindowDesignNode* root = model.AddNode(QStringLiteral("Self"), QStringLiteral("MenuUI"), nullptr);
    TQNWindowDesignNode* child = model.AddNode(QStringLiteral("btn"), QStringLiteral("Button"), root);
    TQNWindowDesignNode* stray = model.AddNode(QStringLiteral("other"), QStringLiteral("Window"), nullptr);

    EXPECT_EQ(model.Root, root);
    ASSERT_EQ(model.Nodes.size(), 3u);
    EXPECT_EQ(model.Nodes[2].get(), stray);
    const std::uint64_t ids[] = {root->ID, child->ID, stray->ID};
    const std::int32_t orders[] = {root->CreationOrder, child->CreationOrder, stray->CreationOrder};
    EXPECT_EQ(std::vector<std::uint64_t>(std::begin(ids), std::end(ids)), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(orders), std::end(orders)), (std::vector<std::int32_t>{0, 1, 2}));

    // AddNode links both directions: the child records its parent, and the parent lists the child.
    EXPECT_EQ(child->Parent, root);
    EXPECT_EQ(root->Children, std::vector<TQNWindowDesignNode*>{child});
    EXPECT_EQ(stray->Parent, nullptr);
    EXPECT_TRUE(child->Children.empty());

    // No node gets ID 0, so looking up 0 finds nothing, and neither does an ID past the last one
    // handed out.
    EXPECT_EQ(model.FindNodeByID(0), nullptr);
    EXPECT_EQ(model.FindNodeByID(2), child);
    EXPECT_EQ(model.FindNodeByID(3), stray);
    EXPECT_EQ(model.FindNodeByID(4), nullptr);
}

TEST(WindowPropertyValue, DisplayTextAndTryGetRules)
{
    // Records built by hand with a number or Boolean flag but no text keep the default unknown
    // kind. Their display text is derived from the stored number or Boolean, but the typed getters
    // report failure because the kind is not known.
    TQNWindowPropertyValue numberWithoutText;
    numberWithoutText.bHasNumber = true;
    numberWithoutText.NumberValue = 0.5;
    TQNWindowPropertyValue booleanWithoutText;
    booleanWithoutText.bHasBoolean = true;
    booleanWithoutText.bBoolValue = true;
    TQNWindowPropertyValue symbolicWithFlags = TQNWindowPropertyValue::Symbolic(QStringLiteral("a"));
    symbolicWithFlags.bHasNumber = true;
    symbolicWithFlags.NumberValue = 4;
    symbolicWithFlags.bHasBoolean = true;
    symbolicWithFlags.bBoolValue = true;

    struct Row {
        const char* Name;
        TQNWindowPropertyValue Value;
        TQNWindowPropertyValueKind Kind;
        QString Display;
        bool bNumber;
        double Number;
        bool bBoolean;
        bool Boolean;
    };
    // Each row gives the expected kind, display text, getter results and the value each getter
    // leaves in its out argument. Explicit text takes precedence in display: KnownNumber(3, "1 +
    // 2") shows the expression, while KnownNumber(3) shows "3". KnownBoolean(false) without text
    // shows "False" with a capital. The symbolic row shows that flags set on a non-known value
    // still make the getters fail, though the values are written out.
    const Row rows[] = {
        {"number with its expression", TQNWindowPropertyValue::KnownNumber(3, QStringLiteral("1 + 2")), wpkKnown,
         QStringLiteral("1 + 2"), true, 3, false, false},
        {"number without text", TQNWindowPropertyValue::KnownNumber(3), wpkKnown, QStringLiteral("3"), true, 3, false,
         false},
        {"false without text", TQNWindowPropertyValue::KnownBoolean(false), wpkKnown, QStringLiteral("False"), false, 0,
         true, false},
        {"true with text", TQNWindowPropertyValue::KnownBoolean(true, QStringLiteral("true")), wpkKnown,
         QStringLiteral("true"), false, 0, true, true},
        {"known text", TQNWindowPropertyValue::KnownText(QStringLiteral("None")), wpkKnown, QStringLiteral("None"),
         false, 0, false, false},
        {"unknown keeps its text", TQNWindowPropertyValue::Unknown(QStringLiteral("10 / 0")), wpkUnknown,
         QStringLiteral("10 / 0"), false, 0, false, false},
        {"symbolic with flags set", symbolicWithFlags, wpkSymbolic, QStringLiteral("a"), false, 4, false, true},
        {"empty record", TQNWindowPropertyValue(), wpkUnknown, QString(), false, 0, false, false},
        {"unknown record with a number", numberWithoutText, wpkUnknown, QStringLiteral("0.5"), false, 0.5, false,
         false},
        {"unknown record with a Boolean", booleanWithoutText, wpkUnknown, QStringLiteral("True"), false, 0, false,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Value.Kind, row.Kind);
        EXPECT_EQ(row.Value.DisplayText(), row.Display);
        // Starting at -1 lets the next check show that the getter wrote the stored number even
        // when it returned false.
        double number = -1;
        EXPECT_EQ(row.Value.TryGetNumber(number), row.bNumber);
        EXPECT_EQ(number, row.Number); // copied out in every case
        // Starting at the opposite of the expected value catches a getter that left its argument
        // untouched.
        bool boolean = !row.Boolean;
        EXPECT_EQ(row.Value.TryGetBoolean(boolean), row.bBoolean);
        EXPECT_EQ(boolean, row.Boolean);
    }
}

// Formatting uses up to 15 significant digits with no trailing zeros. It switches to E notation
// from 1E15 upward and below 1E-5, so 0.00001 stays fixed while 0.000001 becomes 1E-6. Example:
// 999999999999999.9 rounds to 15 digits as 1000000000000000, which reaches the threshold and
// prints as 1E15.
TEST(WindowPropertyValue, NumbersFormatInTheGeneralFormWithTheUsersSeparator)
{
    const struct {
        double Number;
        const char* Text;
    } rows[] = {
        {0, "0"},
        {3, "3"},
        {-2.25, "-2.25"},
        {100, "100"},
        {0.5, "0.5"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},
        {1e20, "1E20"},
        {-1.5e20, "-1.5E20"},
        {0.00001, "0.00001"},
        {0.000012, "0.000012"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
    };
    // Output follows the default locale, so the table runs under the C locale to fix the point as
    // the separator.
    const TQNScopedLocale c(QLocale::c());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(QNFormatWindowNumber(row.Number), QLatin1String(row.Text));
    }
    // NaN and infinities are spelled in capitals, with the sign kept for negative infinity.
    EXPECT_EQ(QNFormatWindowNumber(std::nan("")), QStringLiteral("NAN"));
    EXPECT_EQ(QNFormatWindowNumber(-HUGE_VAL), QStringLiteral("-INF"));

    // Under the German default, both the formatter and the text KnownNumber stores use a comma as
    // the decimal separator, and large numbers get no thousands separator.
    const TQNScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TQNWindowPropertyValue::KnownNumber(0.5).Text, QStringLiteral("0,5"));
    EXPECT_EQ(QNFormatWindowNumber(1.5e-7), QStringLiteral("1,5E-7"));
    EXPECT_EQ(QNFormatWindowNumber(1234567), QStringLiteral("1234567")); // no group separator
}

// A diagnostic's display text adds "(line:column)" only when the line is nonzero; column 0 is
// still printed.
TEST(WindowDesignModel, DiagnosticsDisplayWithTheirLocationWhenTheyHaveALine)
{
    TQNWindowDesignModel model;
    model.AddDiagnostic(wdsWarning, QStringLiteral("M"), QStringLiteral("A.uc"), 12, 5);
    model.AddDiagnostic(wdsInformation, QStringLiteral("No place"), QString(), 0, 3);
    model.AddDiagnostic(wdsError, QStringLiteral("E"), QStringLiteral("A.uc"), 7, 0);
    ASSERT_EQ(model.Diagnostics.size(), 3u);
    EXPECT_EQ(model.Diagnostics[0]->DisplayText(), QStringLiteral("Warning: M (12:5)"));
    EXPECT_EQ(model.Diagnostics[1]->DisplayText(), QStringLiteral("Information: No place"));
    EXPECT_EQ(model.Diagnostics[2]->DisplayText(), QStringLiteral("Error: E (7:0)"));
    EXPECT_EQ(model.Diagnostics[0]->SourceFileName, QStringLiteral("A.uc"));
}

// Out-of-range enumeration values fall back to a fixed name: "Unknown" for value kinds and draw
// commands, "Information" for severities.
TEST(WindowDesignModel, EnumerationTextsFallBackForValuesOutsideTheirRange)
{
    EXPECT_EQ(QNWindowPropertyValueKindToString(wpkKnown), QStringLiteral("Known"));
    EXPECT_EQ(QNWindowPropertyValueKindToString(wpkSymbolic), QStringLiteral("Symbolic"));
    EXPECT_EQ(QNWindowPropertyValueKindToString(static_cast<TQNWindowPropertyValueKind>(9)), QStringLiteral("Unknown"));
    EXPECT_EQ(QNWindowDiagnosticSeverityToString(wdsError), QStringLiteral("Error"));
    EXPECT_EQ(QNWindowDiagnosticSeverityToString(static_cast<TQNWindowDiagnosticSeverity>(9)),
              QStringLiteral("Information"));
    EXPECT_EQ(QNWindowDrawCommandKindToString(wdckUnknown), QStringLiteral("Unknown"));
    EXPECT_EQ(QNWindowDrawCommandKindToString(wdckSetTextColorRGB), QStringLiteral("SetTextColorRGB"));
    EXPECT_EQ(QNWindowDrawCommandKindToString(wdckDrawText), QStringLiteral("DrawText"));
    EXPECT_EQ(QNWindowDrawCommandKindToString(static_cast<TQNWindowDrawCommandKind>(200)), QStringLiteral("Unknown"));
}

TEST(WindowDesignModel, SourceBindingsCloneEveryField)
{
    TQNWindowSourceBinding binding;
    EXPECT_EQ(binding.Kind, wsbkUnknown);
    EXPECT_EQ(binding.Line, 0);
    binding.Kind = wsbkCreation;
    // The argument order is file, line, column, start position, end position, as the vector check
    // below confirms.
    binding.AssignLocation(QStringLiteral("A.uc"), 3, 4, 50, 60);
    binding.Description = QStringLiteral("NewChild(Button)");
    binding.ConditionText = QStringLiteral("bShow");
    // The clone is a separate object; every field checked below must match the source.
    const std::unique_ptr<TQNWindowSourceBinding> clone = binding.Clone();
    EXPECT_EQ(clone->Kind, wsbkCreation);
    EXPECT_EQ(clone->SourceFileName, QStringLiteral("A.uc"));
    EXPECT_EQ(std::vector<int>({clone->Line, clone->Column, clone->StartPos, clone->EndPos}),
              std::vector<int>({3, 4, 50, 60}));
    EXPECT_EQ(clone->Description, binding.Description);
    EXPECT_EQ(clone->ConditionText, binding.ConditionText);
}
