#pragma once
// The plain records the project index hands out: one completion, navigation or hint entry,
// and one class of the class tree. They copy what they need from symbols and never point
// into the index, so lists of them survive index updates.

#include "QNSymbols.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TQNCompletionItem {
public:
    QString Name;
    TQNSymbolKind Kind = uskUnknown;
    QString TypeName;
    QString OwnerClassName;
    QString SourceFileName;
    QString SignatureText;
    QString InsertText;
    QString DocComment;
    std::int32_t Line = 1;
    std::int32_t Column = 1;
    bool bInsertParentheses = false;
    bool bMoveCaretInsideParentheses = false;
    std::int32_t CaretDeltaAfterInsert = 0;

    // Copies every field; a null source changes nothing.
    void AssignFrom(const TQNCompletionItem* Source);

    // The text between the first parameter list's parentheses, trimmed (quoted runs are
    // skipped, nesting counted). False when the signature has no closed list; True also for
    // an empty list.
    static bool FindCallableParameterText(const QString& SignatureText, QString& ParameterText);

    // Sets the insert flags and caret delta. Only functions get parentheses: an empty
    // InsertText becomes Name + "()"; the caret moves inside when the signature has parameters.
    void ConfigureCallableInsertBehavior();
};

class TQNClassTreeInfo {
public:
    QString ClassName;
    QString ParentClassName;
    QString SourceFileName;
    QString DeclarationText;
    QString DocComment;
    std::int32_t Line = 1;
    std::int32_t Column = 1;

    // Copies every field; a null source changes nothing.
    void AssignFrom(const TQNClassTreeInfo* Source);
};

// Item lists are owned by whoever passes them in.
using TQNCompletionItemList = std::vector<std::unique_ptr<TQNCompletionItem>>;
using TQNClassTreeInfoList = std::vector<std::unique_ptr<TQNClassTreeInfo>>;

// The item of a symbol as every list starts it: the symbol's Name, Kind, TypeName,
// OwnerClassName, SourceFileName, Line and Column, and nothing else. A list that shows more
// (a signature, a doc comment, an insert text) sets it on the item.
TQNCompletionItem QNCompletionItemFromSymbol(const TQNSymbol& Symbol);

// Appends an item of kind uskExpression with that name and type; a null list or an empty
// name does nothing.
void QNAddExpressionCompletionItem(TQNCompletionItemList* Items, const QString& Name, const QString& TypeName);
