/*
 * Implements the completion records' helpers: copying, making items from symbols and from
 * expression words, and choosing how a function item is inserted. ConfigureCallableInsertBehavior
 * reads Kind, InsertText and SignatureText, so those must be set before it is called. It passes
 * the signature to FindCallableParameterText to decide where the caret goes.
 */
#include "QNCompletionItem.h"

void TQNCompletionItem::AssignFrom(const TQNCompletionItem* Source)
{
    // Skips self-assignment and a null source.
    if (Source && Source != this)
        *this = *Source;
}

bool TQNCompletionItem::FindCallableParameterText(const QString& SignatureText, QString& ParameterText)
{
    ParameterText.clear();
    qsizetype openPos = -1;
    qsizetype closePos = -1;
    int depth = 0;
    QChar quote;
    // The scan stops as soon as the first top-level list closes, so later overloads after a CR LF
    // are ignored.
    for (qsizetype i = 0; i < SignatureText.size() && closePos < 0; ++i) {
        const QChar c = SignatureText.at(i);
        // Inside quotes, brackets do not count until the same quote character appears again.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            if (depth == 0)
                openPos = i;
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // A ")" at depth 1 closes the outer list. For "bool A.Sort(function bool F(int A, int
            // B))", the parameter text is "function bool F(int A, int B)".
            if (depth == 1)
                closePos = i;
            else if (depth > 1)
                --depth;
        }
    }
    if (openPos < 0 || closePos < 0)
        return false;
    ParameterText = SignatureText.mid(openPos + 1, closePos - openPos - 1).trimmed();
    return true;
}

void TQNCompletionItem::ConfigureCallableInsertBehavior()
{
    // Reset first, so an item that is not a function always ends without parentheses or a caret
    // shift.
    bInsertParentheses = false;
    bMoveCaretInsideParentheses = false;
    CaretDeltaAfterInsert = 0;
    if (Kind != uskFunction)
        return;
    bool bParentheses = true;
    if (InsertText.isEmpty())
        InsertText = Name + QStringLiteral("()");
    else
        bParentheses = InsertText.contains(QLatin1String("()"));
    if (!bParentheses)
        return;
    bInsertParentheses = true;
    QString parameters;
    // A delta of -1 puts the caret before the closing ")" when the list has text. An empty list
    // such as "Size()" leaves the caret after it.
    if (FindCallableParameterText(SignatureText, parameters) && !parameters.isEmpty()) {
        bMoveCaretInsideParentheses = true;
        CaretDeltaAfterInsert = -1;
    }
}

void TQNClassTreeInfo::AssignFrom(const TQNClassTreeInfo* Source)
{
    if (Source && Source != this)
        *this = *Source;
}

TQNCompletionItem QNCompletionItemFromSymbol(const TQNSymbol& Symbol)
{
    TQNCompletionItem item;
    item.Name = Symbol.Name;
    item.Kind = Symbol.Kind;
    item.TypeName = Symbol.TypeName;
    item.OwnerClassName = Symbol.OwnerClassName();
    item.SourceFileName = Symbol.SourceFileName();
    item.Line = Symbol.Line;
    item.Column = Symbol.Column;
    return item;
}

void QNAddExpressionCompletionItem(TQNCompletionItemList* Items, const QString& Name, const QString& TypeName)
{
    if (!Items || Name.isEmpty())
        return;
    auto item = std::make_unique<TQNCompletionItem>();
    item->Name = Name;
    item->Kind = uskExpression;
    item->TypeName = TypeName;
    Items->push_back(std::move(item));
}
