#pragma once
// Turns one UnrealScript expression text into a window property value: folds number
// arithmetic (+, -, *, /, unary minus) over literals and over whatever the resolver gives, and
// keeps everything else as symbolic text. Comparisons, logical operators and anything else
// outside that grammar make the whole trimmed text symbolic. Nothing raises and nothing is
// reported: malformed input becomes an unknown or symbolic value. User-interface thread only.

#include "QNWindowDesignModel.h"

#include <QString>

#include <functional>

class TQNWindowExpressionEvaluator;

// Result = Left Operator Right for "+", "-", "*" and "/"; false for a divisor of magnitude at
// most 1E-16 (it counts as zero) and for a result that is not finite. The one arithmetic of
// the window inspector: expressions and compound assignments alike.
bool QNApplyWindowArithmetic(double Left, QChar Operator, double Right, double& Result);

// Resolves a reference (an identifier with its member accesses and evaluated indexes, such as
// Items[2].Width, or a call in compact form, such as GetColor(1,2)). True when Value holds the
// result; on false Value is ignored. The resolver may call Sender.Evaluate again (for a
// default value text); that nested evaluation leaves the outer one untouched.
using TQNWindowResolveIdentifierEvent =
    std::function<bool(TQNWindowExpressionEvaluator& Sender, const QString& Identifier, TQNWindowPropertyValue& Value)>;

class TQNWindowExpressionEvaluator {
public:
    // Parentheses, indexes and signs nest no deeper than this; a deeper expression stays
    // symbolic, so no hostile text can exhaust the stack.
    static constexpr int MaxNestingDepth = 256;

    // An empty text (or one holding only blanks and comments) gives Unknown with the text as
    // given. Tokenises the text with a new lexer on every call; nothing is cached.
    TQNWindowPropertyValue Evaluate(const QString& ExpressionText);

    void SetOnResolveIdentifier(TQNWindowResolveIdentifierEvent Value) { mOnResolveIdentifier = std::move(Value); }
    const TQNWindowResolveIdentifierEvent& OnResolveIdentifier() const { return mOnResolveIdentifier; }

private:
    class TEvaluation;

    TQNWindowResolveIdentifierEvent mOnResolveIdentifier;
};
