/*
 * Tests for the window expression evaluator, which folds constant arithmetic into known numbers
 * and otherwise keeps a normalised text of the expression as a symbolic or unknown value. A table
 * of cases covers literals, operators, precedence, 32-bit limits and how text is rebuilt. Other
 * tests install an identifier resolver to record which references it is asked for, re-enter the
 * evaluator from inside that resolver, and probe the nesting limit. ExpectValue compares each
 * result against a case's kind, display text and optional number or Boolean.
 */
#include "QNWindowExpressionEvaluator.h"

#include "QNQtPrinters.h"
#include "QNTestStrings.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <optional>

namespace {

// An absent number or Boolean means the matching getter must fail; a present one means it must
// succeed with exactly that value.
struct EvaluationCase {
    const char* Name;
    QString Text;
    TQNWindowPropertyValueKind Kind;
    QString Display;
    std::optional<double> Number = std::nullopt; // a known number
    std::optional<bool> Boolean = std::nullopt;  // a known Boolean
};

void ExpectValue(const TQNWindowPropertyValue& Value, const EvaluationCase& Case)
{
    EXPECT_EQ(Value.Kind, Case.Kind);
    EXPECT_EQ(Value.DisplayText(), Case.Display);
    double number = 0;
    EXPECT_EQ(Value.TryGetNumber(number), Case.Number.has_value());
    if (Case.Number) {
        EXPECT_DOUBLE_EQ(number, *Case.Number);
    }
    bool boolean = false;
    EXPECT_EQ(Value.TryGetBoolean(boolean), Case.Boolean.has_value());
    if (Case.Boolean) {
        EXPECT_EQ(boolean, *Case.Boolean);
    }
}

} // namespace

TEST(WindowExpressionEvaluator, FoldsNumbersAndKeepsTheRestAsText)
{
    // The 311-digit integer part is beyond the largest double, about 1.8E308, so the literal
    // cannot convert.
    const QString bigFloat = QStringLiteral("1") + QString(310, QLatin1Char('0')) + QStringLiteral(".0");
    // 1E200 fits in a double on its own, but its square, 1E400, overflows.
    const QString hugeFloat = QStringLiteral("1") + QString(200, QLatin1Char('0')) + QStringLiteral(".0");
    // Display text is rebuilt from tokens: one space around each binary operator, none after a
    // unary sign or '!', none inside call argument lists, and no parentheses. A sign after an
    // identifier or ')' is read as an operator. Integer literals must fit 32 bits: up to eight hex
    // digits read as a signed word, so 0xFFFFFFFF gives -1, and decimals from -2147483648 to
    // 2147483647. A literal with no value, or a failed division, leaves an unknown value when it
    // stands alone. Inside a larger expression, an out-of-range literal gives a symbolic one.
    const EvaluationCase cases[] = {
        {"empty", QString(), wpkUnknown, QString()},
        {"blanks only keep their text", S("   "), wpkUnknown, S("   ")},
        {"a comment only", S("// note"), wpkUnknown, S("// note")},
        {"addition keeps the expression as text", S("1 + 2"), wpkKnown, S("1 + 2"), 3},
        {"multiplication", S("2*8"), wpkKnown, S("2 * 8"), 16},
        {"division", S("10 / 4"), wpkKnown, S("10 / 4"), 2.5},
        {"division by zero", S("10 / 0"), wpkUnknown, S("10 / 0")},
        {"division by almost zero", S("1 / 0.00000000000000001"), wpkUnknown, S("1 / 0.00000000000000001")},
        {"left-associative", S("8 - 2 - 1"), wpkKnown, S("8 - 2 - 1"), 5},
        {"precedence", S("1 + 2 * 3"), wpkKnown, S("1 + 2 * 3"), 7},
        {"parentheses leave no trace in the text", S("(1 + 2) * 3"), wpkKnown, S("1 + 2 * 3"), 9},
        {"missing close parenthesis", S("(1 + 2"), wpkKnown, S("1 + 2"), 3},
        {"signed literal after an identifier splits", S("a-1"), wpkSymbolic, S("a - 1")},
        {"signed literal after ) splits", S("(2)-1"), wpkKnown, S("2 - 1"), 1},
        {"negative literal alone", S("-1"), wpkKnown, S("-1"), -1},
        {"signed literal after an operator stays one", S("3*-1"), wpkKnown, S("3 * -1"), -3},
        {"plus-signed literal", S("+5"), wpkKnown, S("+5"), 5},
        {"unary minus on a symbol", S("- x"), wpkSymbolic, S("-x")},
        {"unary minus on parentheses", S("-(2)"), wpkKnown, S("-2"), -2},
        {"unary minus twice", S("- - 2"), wpkKnown, S("--2"), 2},
        {"unary plus", S("+ x"), wpkSymbolic, S("x")},
        {"hexadecimal", S("0x10"), wpkKnown, S("0x10"), 16},
        {"hexadecimal in capitals", S("0XfF"), wpkKnown, S("0XfF"), 255},
        {"hexadecimal is a 32-bit word", S("0xFFFFFFFF"), wpkKnown, S("0xFFFFFFFF"), -1},
        {"hexadecimal sign bit", S("0x80000000"), wpkKnown, S("0x80000000"), -2147483648.0},
        {"negative hexadecimal", S("-0x10"), wpkKnown, S("-0x10"), -16},
        {"hexadecimal of nine digits has no value", S("0x100000000"), wpkUnknown, S("0x100000000")},
        {"hexadecimal without digits", S("0x"), wpkUnknown, S("0x")},
        {"largest decimal", S("2147483647"), wpkKnown, S("2147483647"), 2147483647},
        {"smallest decimal", S("-2147483648"), wpkKnown, S("-2147483648"), -2147483648.0},
        {"decimal beyond 32 bits has no value", S("3000000000"), wpkUnknown, S("3000000000")},
        {"decimal just beyond 32 bits", S("2147483648"), wpkUnknown, S("2147483648")},
        {"decimal beyond 32 bits takes no part in arithmetic", S("3000000000 + 1"), wpkSymbolic, S("3000000000 + 1")},
        {"leading zeros", S("007"), wpkKnown, S("007"), 7},
        {"digits with an x inside", S("12x3"), wpkUnknown, S("12x3")},
        {"float", S("1.5"), wpkKnown, S("1.5"), 1.5},
        {"float with a trailing point", S("2."), wpkKnown, S("2."), 2},
        {"float that does not convert", S("1.5.2"), wpkUnknown, S("1.5.2")},
        {"float beyond the double range", bigFloat, wpkUnknown, bigFloat},
        {"overflowing product has no value", hugeFloat + S(" * ") + hugeFloat, wpkUnknown,
         hugeFloat + S(" * ") + hugeFloat},
        {"true", S("true"), wpkKnown, S("true"), std::nullopt, true},
        {"False in any case", S("FALSE"), wpkKnown, S("FALSE"), std::nullopt, false},
        {"None", S("None"), wpkKnown, S("None")},
        {"string literal with its quotes", S("\"Hello\""), wpkKnown, S("\"Hello\"")},
        {"name literal", S("'Name'"), wpkKnown, S("'Name'")},
        {"object constant", S("Texture'Pkg.Tex'"), wpkKnown, S("Texture'Pkg.Tex'")},
        {"alignment constant", S("HALIGN_Center"), wpkKnown, S("HALIGN_Center")},
        {"alignment constant in lower case", S("valign_top"), wpkKnown, S("valign_top")},
        {"draw style constant", S("DSTY_Masked"), wpkKnown, S("DSTY_Masked")},
        {"unresolved identifier", S("Foo"), wpkSymbolic, S("Foo")},
        {"text in arithmetic", S("\"a\" + 1"), wpkSymbolic, S("\"a\" + 1")},
        {"comparison stays whole", S(" a == b "), wpkSymbolic, S("a == b")},
        {"unknown grammar stays whole", S("a + b c"), wpkSymbolic, S("a + b c")},
        {"comparison of numbers", S("1 + 2 == 3"), wpkSymbolic, S("1 + 2 == 3")},
        {"trailing operator", S("1 +"), wpkSymbolic, S("1 + ")},
        {"trailing operator in parentheses", S("x * ("), wpkSymbolic, S("x * ")},
        {"negation joins without blanks", S("! bVisible"), wpkSymbolic, S("!bVisible")},
        {"negation inside a sum", S("1 + !b"), wpkSymbolic, S("1 + !b")},
        {"call compacted", S("GetColor(1, 2)"), wpkSymbolic, S("GetColor(1,2)")},
        {"nested call compacted", S("Foo(Bar(1), \"a b\") + 1"), wpkSymbolic, S("Foo(Bar(1),\"a b\") + 1")},
        {"unclosed call", S("Foo(1"), wpkSymbolic, S("Foo(1)")},
        {"member after a call is left over", S("Foo().Bar"), wpkSymbolic, S("Foo().Bar")},
        {"evaluated index", S("Items[1 + 1].Width"), wpkSymbolic, S("Items[2].Width")},
        {"unresolved index", S("Items[ i ]"), wpkSymbolic, S("Items[i]")},
        {"fractional index truncated", S("Items[2.7]"), wpkSymbolic, S("Items[2]")},
        {"negative index truncated toward zero", S("Items[-1.5]"), wpkSymbolic, S("Items[-1]")},
        {"unclosed index", S("Items[1"), wpkSymbolic, S("Items[1]")},
        {"member without name", S("a."), wpkSymbolic, S("a")},
        {"member that is no identifier is dropped", S("a.5"), wpkSymbolic, S("a")},
    };
    // One evaluator without a resolver runs every case, so each result must not depend on the
    // cases evaluated before it.
    TQNWindowExpressionEvaluator evaluator;
    for (const EvaluationCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectValue(evaluator.Evaluate(c.Text), c);
    }
}

// Float literals must read with '.' even when the default locale uses a comma.
TEST(WindowExpressionEvaluator, FloatLiteralsReadTheSameUnderACommaLocale)
{
    // The default is restored before any check runs, so a failure leaves no German default behind
    // for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TQNWindowExpressionEvaluator evaluator;
    const TQNWindowPropertyValue half = evaluator.Evaluate(QStringLiteral("1.5"));
    const TQNWindowPropertyValue product = evaluator.Evaluate(QStringLiteral("1.5 * 2"));
    const TQNWindowPropertyValue negated = evaluator.Evaluate(QStringLiteral("-(1.5)"));
    QLocale::setDefault(saved);

    // ExpectValue ignores the case text, so it is left empty here.
    ExpectValue(half, {"literal", QString(), wpkKnown, S("1.5"), 1.5});
    ExpectValue(product, {"product", QString(), wpkKnown, S("1.5 * 2"), 3});
    ExpectValue(negated, {"negation", QString(), wpkKnown, S("-1.5"), -1.5});
}

// The resolver receives each reference in left-to-right order, in normalised form. Index
// expressions are evaluated first, so i resolves to 2 and i + 1 becomes 3. Calls are compacted,
// and member chains are passed whole.
TEST(WindowExpressionEvaluator, ResolverSeesReferencesWithEvaluatedIndexesAndCompactCalls)
{
    QStringList asked;
    TQNWindowExpressionEvaluator evaluator;
    evaluator.SetOnResolveIdentifier(
        [&](TQNWindowExpressionEvaluator&, const QString& Identifier, TQNWindowPropertyValue& Value) {
            asked.append(Identifier);
            // Returning true substitutes the value given; returning false keeps the reference as
            // written.
            if (Identifier == QLatin1StringView("i")) {
                Value = TQNWindowPropertyValue::KnownNumber(2);
                return true;
            }
            // A resolved constant is replaced in the text by the resolver's value, here
            // "resolved".
            if (Identifier == QLatin1StringView("HALIGN_Left")) {
                Value = TQNWindowPropertyValue::KnownText(QStringLiteral("resolved"));
                return true;
            }
            return false;
        });
    const TQNWindowPropertyValue value =
        evaluator.Evaluate(QStringLiteral("Items[i + 1].Width + GetColor(1, 2) + Owner.Title - HALIGN_Left"));
    // i is asked before Items[3].Width because the index must be evaluated before the whole
    // reference can be named.
    EXPECT_EQ(asked,
              QStringList({QStringLiteral("i"), QStringLiteral("Items[3].Width"), QStringLiteral("GetColor(1,2)"),
                           QStringLiteral("Owner.Title"), QStringLiteral("HALIGN_Left")}));
    // The result stays symbolic because the resolver declined the other three references.
    EXPECT_EQ(value.Kind, wpkSymbolic);
    EXPECT_EQ(value.Text, QStringLiteral("Items[3].Width + GetColor(1,2) + Owner.Title - resolved"));

    // A resolver that declines leaves the constant rule in force.
    EXPECT_EQ(evaluator.Evaluate(QStringLiteral("VALIGN_Top")).Kind, wpkKnown);
}

// The resolver may call Evaluate on the same evaluator again. The inner text is spliced in without
// parentheses, but the number is folded from the inner value. Example: Z gives "2 + 3 * 2" with
// value (2 + 3) * 2 = 10, so Z / X shows "2 + 3 * 2 / 5" and yields 10 / 5 = 2.
TEST(WindowExpressionEvaluator, ResolverMayEvaluateADefaultValueThroughTheSameEvaluator)
{
    const QString defaults[] = {QStringLiteral("5"), QStringLiteral("(2 + 3) * Y")};
    // Both branches must give identical results, showing that a nested Evaluate behaves like a
    // value built directly.
    for (const bool bNested : {false, true}) {
        SCOPED_TRACE(bNested);
        TQNWindowExpressionEvaluator evaluator;
        evaluator.SetOnResolveIdentifier(
            [&](TQNWindowExpressionEvaluator& Sender, const QString& Identifier, TQNWindowPropertyValue& Value) {
                if (Identifier == QLatin1StringView("X")) {
                    // Evaluating "5" produces the text "5", matching the explicit text of the
                    // direct branch.
                    Value = bNested ? Sender.Evaluate(defaults[0])
                                    : TQNWindowPropertyValue::KnownNumber(5, QStringLiteral("5"));
                    return true;
                }
                if (Identifier == QLatin1StringView("Z")) {
                    Value = Sender.Evaluate(defaults[1]); // itself resolves Y
                    return true;
                }
                if (Identifier == QLatin1StringView("Y")) {
                    Value = TQNWindowPropertyValue::KnownNumber(2);
                    return true;
                }
                return false;
            });
        ExpectValue(evaluator.Evaluate(QStringLiteral("X + 1")), {"X + 1", QString(), wpkKnown, S("5 + 1"), 6});
        // The number is 1 + 5 * (5 - 1) = 21, although the rebuilt text reads "1 + 5 * 5 - 1".
        ExpectValue(evaluator.Evaluate(QStringLiteral("1 + X * (X - 1)")),
                    {"X in two places", QString(), wpkKnown, S("1 + 5 * 5 - 1"), 21});
        ExpectValue(evaluator.Evaluate(QStringLiteral("Z / X")),
                    {"nested twice", QString(), wpkKnown, S("2 + 3 * 2 / 5"), 2});
    }
}

TEST(WindowExpressionEvaluator, NestingUpToTheLimitFoldsAndDeeperStaysSymbolic)
{
    // Nesting is counted for parentheses, unary signs and indexes alike.
    const int limit = TQNWindowExpressionEvaluator::MaxNestingDepth;
    TQNWindowExpressionEvaluator evaluator;
    const struct {
        const char* Name;
        const char* Open;
        const char* Close;
        double Number;
    } forms[] = {
        {"parentheses", "(", ")", 1},
        {"signs", "- ", "", limit % 2 ? -1.0 : 1.0},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.Name);
        const QString fits = S(form.Open).repeated(limit) + S("1") + S(form.Close).repeated(limit);
        double number = 0;
        EXPECT_TRUE(evaluator.Evaluate(fits).TryGetNumber(number));
        EXPECT_EQ(number, form.Number);

        // One extra level exceeds the limit. The trailing " + 2 " shows that the whole input,
        // including the foldable part, is kept as trimmed text rather than folded.
        const QString deeper = S(form.Open) + fits + S(form.Close) + S(" + 2 ");
        const TQNWindowPropertyValue value = evaluator.Evaluate(deeper);
        EXPECT_EQ(value.Kind, wpkSymbolic);
        EXPECT_EQ(value.Text, deeper.trimmed());
    }
    // Indexes nest through the same path.
    const QString index = S("a[").repeated(limit + 1) + S("0") + S("]").repeated(limit + 1);
    // Past the limit, the index text comes back exactly as written, with no index evaluated and no
    // spacing changed.
    EXPECT_EQ(evaluator.Evaluate(index).Text, index);
}
