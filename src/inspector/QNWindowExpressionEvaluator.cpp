#include "QNWindowExpressionEvaluator.h"

#include "QNLexer.h"

#include <QLocale>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Hexadecimal literals are 32-bit words, read as two's complement (0xFFFFFFFF is -1).
constexpr int MaxHexDigits = 8;
// A divisor this small counts as zero.
constexpr double DivisionEpsilon = 1E-16;

bool TokenCanEndValue(const TQNToken& Token)
{
    switch (Token.Kind) {
    case utkIdentifier:
    case utkInteger:
    case utkFloat:
    case utkString:
    case utkName:
    case utkObjectConst:
        return true;
    case utkSymbol:
        return Token.Text == QLatin1StringView(")") || Token.Text == QLatin1StringView("]");
    default:
        return false;
    }
}

// The lexer reads a sign directly before a digit as part of the number, so a-1 arrives as a
// and -1; after a token that can end a value the sign is an operator and gets its own token.
std::vector<TQNToken> SplitSignedNumericTokens(std::vector<TQNToken> Tokens)
{
    std::vector<TQNToken> result;
    result.reserve(Tokens.size());
    for (TQNToken& token : Tokens) {
        const bool bSigned = (token.Kind == utkInteger || token.Kind == utkFloat) && token.Text.size() > 1 &&
                             (token.Text[0] == QLatin1Char('+') || token.Text[0] == QLatin1Char('-'));
        if (!bSigned || result.empty() || !TokenCanEndValue(result.back())) {
            result.push_back(std::move(token));
            continue;
        }
        TQNToken sign;
        sign.Kind = utkSymbol;
        sign.Text = token.Text.left(1);
        sign.LowerText = sign.Text;
        sign.Line = token.Line;
        sign.Column = token.Column;
        sign.StartPos = token.StartPos;
        sign.EndPos = token.StartPos;
        token.Text.remove(0, 1);
        token.LowerText.remove(0, 1);
        ++token.Column;
        ++token.StartPos;
        result.push_back(std::move(sign));
        result.push_back(std::move(token));
    }
    return result;
}

std::vector<TQNToken> Tokenize(const QString& Text)
{
    TQNLexer lexer(Text);
    std::vector<TQNToken> tokens;
    for (;;) {
        TQNToken token = lexer.NextToken();
        if (token.Kind == utkEndOfFile)
            break;
        tokens.push_back(std::move(token));
    }
    return SplitSignedNumericTokens(std::move(tokens));
}

// 0..Base-1, or -1 for a character that is no digit of the base (10 or 16).
int DigitValue(QChar C, int Base)
{
    const char16_t c = C.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (Base == 16 && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (Base == 16 && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The value of an integer literal: an optional sign, then "0x" and 1 to 8 hexadecimal digits,
// or decimal digits that fit a signed 32-bit integer. Anything else has no value: a literal
// the compiler would reject must not become a number that decides conditions.
std::optional<double> IntegerLiteralValue(QStringView Text)
{
    bool bNegative = false;
    QStringView digits = Text;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        bNegative = digits.startsWith(QLatin1Char('-'));
        digits = digits.mid(1);
    }
    const bool bHex = digits.size() >= 2 && digits[0] == QLatin1Char('0') &&
                      (digits[1] == QLatin1Char('x') || digits[1] == QLatin1Char('X'));
    if (bHex) {
        digits = digits.mid(2);
        if (digits.isEmpty() || digits.size() > MaxHexDigits)
            return std::nullopt;
    } else if (digits.isEmpty()) {
        return std::nullopt;
    }
    const std::int64_t limit = bNegative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (const QChar c : digits) {
        const int digit = DigitValue(c, bHex ? 16 : 10);
        if (digit < 0)
            return std::nullopt;
        value = value * (bHex ? 16 : 10) + digit;
        if (!bHex && value > limit)
            return std::nullopt;
    }
    const double result = bHex ? static_cast<std::int32_t>(static_cast<std::uint32_t>(value)) : value;
    return bNegative ? -result : result;
}

// The integer part of an index, as the key of an array element.
QString IndexText(const TQNWindowPropertyValue& Index)
{
    double number = 0;
    if (!Index.TryGetNumber(number) || !std::isfinite(number))
        return Index.DisplayText();
    const double whole = std::trunc(number);
    if (std::fabs(whole) < 1E18)
        return QString::number(static_cast<qint64>(whole));
    return QString::number(whole, 'f', 0);
}

// Left is taken over so that a long sum appends to one text instead of copying it per term.
TQNWindowPropertyValue CombineNumeric(TQNWindowPropertyValue Left, QChar Operator, const TQNWindowPropertyValue& Right)
{
    QString text = Left.Text.isEmpty() ? Left.DisplayText() : std::move(Left.Text);
    text += QLatin1Char(' ');
    text += Operator;
    text += QLatin1Char(' ');
    text += Right.DisplayText();
    double a = 0;
    double b = 0;
    if (!Left.TryGetNumber(a) || !Right.TryGetNumber(b))
        return TQNWindowPropertyValue::Symbolic(text);
    double result = 0;
    if (!QNApplyWindowArithmetic(a, Operator, b, result))
        return TQNWindowPropertyValue::Unknown(text);
    return TQNWindowPropertyValue::KnownNumber(result, text);
}

} // namespace

bool QNApplyWindowArithmetic(double Left, QChar Operator, double Right, double& Result)
{
    switch (Operator.unicode()) {
    case u'+':
        Result = Left + Right;
        break;
    case u'-':
        Result = Left - Right;
        break;
    case u'*':
        Result = Left * Right;
        break;
    default:
        if (std::fabs(Right) <= DivisionEpsilon)
            return false;
        Result = Left / Right;
        break;
    }
    // An overflow has no value, as a division by zero has none.
    return std::isfinite(Result);
}

// The tokens and position of one Evaluate call. Each call has its own, so an evaluation that
// the resolver starts from inside another leaves the outer one exactly where it stopped.
class TQNWindowExpressionEvaluator::TEvaluation {
public:
    TEvaluation(TQNWindowExpressionEvaluator& AOwner, std::vector<TQNToken> ATokens)
        : mOwner(AOwner), mTokens(std::move(ATokens))
    {
    }

    // Symbolic when the expression nested too deep or left tokens the grammar does not know.
    TQNWindowPropertyValue Run(const QString& ExpressionText)
    {
        TQNWindowPropertyValue value = ParseExpression(0);
        if (mbTooDeep || !AtEnd())
            return TQNWindowPropertyValue::Symbolic(QNWindowTrimmedText(ExpressionText));
        return value;
    }

private:
    bool AtEnd() const { return mTokenIndex >= mTokens.size(); }
    const TQNToken& CurrentToken() const
    {
        static const TQNToken empty;
        return AtEnd() ? empty : mTokens[mTokenIndex];
    }
    TQNToken NextToken()
    {
        TQNToken token = CurrentToken();
        if (!AtEnd())
            ++mTokenIndex;
        return token;
    }
    bool MatchSymbol(QLatin1StringView Symbol)
    {
        if (!CurrentToken().IsSymbol(Symbol))
            return false;
        ++mTokenIndex;
        return true;
    }
    // Past the depth limit the rest of the text is given up: Run makes it symbolic.
    bool TooDeep(int Depth)
    {
        if (Depth <= MaxNestingDepth)
            return false;
        mbTooDeep = true;
        mTokenIndex = mTokens.size();
        return true;
    }

    TQNWindowPropertyValue ParseExpression(int Depth) { return ParseAdditive(Depth); }

    TQNWindowPropertyValue ParseAdditive(int Depth)
    {
        return ParseLeftAssociative(Depth, QLatin1Char('+'), QLatin1Char('-'), &TEvaluation::ParseMultiplicative);
    }

    TQNWindowPropertyValue ParseMultiplicative(int Depth)
    {
        return ParseLeftAssociative(Depth, QLatin1Char('*'), QLatin1Char('/'), &TEvaluation::ParseUnary);
    }

    // Operand, then while the current token is one of the two operators: that operator and
    // the next operand, combined from the left.
    TQNWindowPropertyValue ParseLeftAssociative(int Depth, QLatin1Char First, QLatin1Char Second,
                                                TQNWindowPropertyValue (TEvaluation::*Operand)(int))
    {
        TQNWindowPropertyValue left = (this->*Operand)(Depth);
        for (;;) {
            const TQNToken& token = CurrentToken();
            if (token.Kind != utkSymbol || token.Text.size() != 1 ||
                (token.Text[0] != First && token.Text[0] != Second))
                return left;
            const QChar op = token.Text[0];
            ++mTokenIndex;
            left = CombineNumeric(std::move(left), op, (this->*Operand)(Depth));
        }
    }

    TQNWindowPropertyValue ParseUnary(int Depth)
    {
        if (TooDeep(Depth))
            return TQNWindowPropertyValue::Unknown();
        if (MatchSymbol(QLatin1StringView("+")))
            return ParseUnary(Depth + 1);
        if (MatchSymbol(QLatin1StringView("-"))) {
            const TQNWindowPropertyValue operand = ParseUnary(Depth + 1);
            const QString text = QLatin1Char('-') + operand.DisplayText();
            double number = 0;
            if (operand.TryGetNumber(number))
                return TQNWindowPropertyValue::KnownNumber(-number, text);
            return TQNWindowPropertyValue::Symbolic(text);
        }
        return ParsePrimary(Depth);
    }

    TQNWindowPropertyValue ParsePrimary(int Depth)
    {
        if (AtEnd())
            return TQNWindowPropertyValue::Unknown();
        if (MatchSymbol(QLatin1StringView("("))) {
            // Parentheses leave no trace in the text: (1 + 2) * 3 displays 1 + 2 * 3.
            TQNWindowPropertyValue value = ParseExpression(Depth + 1);
            MatchSymbol(QLatin1StringView(")"));
            return value;
        }
        const TQNToken token = NextToken();
        switch (token.Kind) {
        case utkInteger: {
            const std::optional<double> value = IntegerLiteralValue(token.Text);
            if (!value)
                return TQNWindowPropertyValue::Unknown(token.Text);
            return TQNWindowPropertyValue::KnownNumber(*value, token.Text);
        }
        case utkFloat: {
            // Script literals use "." whatever the user's locale.
            bool ok = false;
            const double value = QLocale::c().toDouble(token.Text, &ok);
            if (!ok || !std::isfinite(value))
                return TQNWindowPropertyValue::Unknown(token.Text);
            return TQNWindowPropertyValue::KnownNumber(value, token.Text);
        }
        case utkString:
        case utkName:
        case utkObjectConst:
            return TQNWindowPropertyValue::KnownText(token.Text);
        case utkIdentifier:
            if (token.LowerText == QLatin1StringView("true"))
                return TQNWindowPropertyValue::KnownBoolean(true, token.Text);
            if (token.LowerText == QLatin1StringView("false"))
                return TQNWindowPropertyValue::KnownBoolean(false, token.Text);
            if (token.LowerText == QLatin1StringView("none"))
                return TQNWindowPropertyValue::KnownText(token.Text);
            return ParseReference(token, Depth);
        default:
            return TQNWindowPropertyValue::Symbolic(token.Text + JoinUpToUnopenedCloseParen());
        }
    }

    // The texts of the following tokens without blanks, stopping before a ")" that closes no
    // "(" opened here (so !bVisible inside a call's parentheses ends at the call's ")").
    QString JoinUpToUnopenedCloseParen()
    {
        QString text;
        int open = 0;
        while (!AtEnd()) {
            const TQNToken& token = CurrentToken();
            if (token.IsSymbol(QLatin1StringView("("))) {
                ++open;
            } else if (token.IsSymbol(QLatin1StringView(")"))) {
                if (open == 0)
                    break;
                --open;
            }
            text += token.Text;
            ++mTokenIndex;
        }
        return text;
    }

    // An identifier with its call arguments, or with its indexes and member names:
    // GetColor(1, 2) gives GetColor(1,2); Items[1 + 1].Width gives Items[2].Width.
    TQNWindowPropertyValue ParseReference(const TQNToken& Identifier, int Depth)
    {
        QString reference = Identifier.Text;
        if (MatchSymbol(QLatin1StringView("("))) {
            // The arguments in compact form up to the matching ")", consumed when present.
            reference += QLatin1Char('(') + JoinUpToUnopenedCloseParen() + QLatin1Char(')');
            MatchSymbol(QLatin1StringView(")"));
        } else {
            for (;;) {
                if (MatchSymbol(QLatin1StringView("["))) {
                    const TQNWindowPropertyValue index = ParseExpression(Depth + 1);
                    MatchSymbol(QLatin1StringView("]"));
                    reference += QLatin1Char('[') + IndexText(index) + QLatin1Char(']');
                } else if (MatchSymbol(QLatin1StringView("."))) {
                    if (AtEnd())
                        break;
                    const TQNToken member = NextToken();
                    if (member.Kind != utkIdentifier)
                        break; // the token after the "." is dropped
                    reference += QLatin1Char('.') + member.Text;
                } else {
                    break;
                }
            }
        }

        if (mOwner.mOnResolveIdentifier) {
            TQNWindowPropertyValue value;
            if (mOwner.mOnResolveIdentifier(mOwner, reference, value))
                return value;
        }
        // The game's alignment and draw-style constants name themselves.
        if (reference.startsWith(QLatin1StringView("HALIGN_"), Qt::CaseInsensitive) ||
            reference.startsWith(QLatin1StringView("VALIGN_"), Qt::CaseInsensitive) ||
            reference.startsWith(QLatin1StringView("DSTY_"), Qt::CaseInsensitive))
            return TQNWindowPropertyValue::KnownText(reference);
        return TQNWindowPropertyValue::Symbolic(reference);
    }

    TQNWindowExpressionEvaluator& mOwner;
    const std::vector<TQNToken> mTokens;
    std::size_t mTokenIndex = 0;
    bool mbTooDeep = false;
};

TQNWindowPropertyValue TQNWindowExpressionEvaluator::Evaluate(const QString& ExpressionText)
{
    std::vector<TQNToken> tokens = Tokenize(ExpressionText);
    if (tokens.empty())
        return TQNWindowPropertyValue::Unknown(ExpressionText);
    return TEvaluation(*this, std::move(tokens)).Run(ExpressionText);
}
