#pragma once
// Code insight inside a defaultproperties block, where one line assigns one default value
// (bHidden=True, Physics=PHYS_Walking, Location=(X=1,Y=2)): whether the caret stands in a
// property name, a value or a struct value's parentheses, the completion items for each, and
// the names under the caret for go to declaration (the property assigned, an enum tag used as
// a value, a Default.Prop reference in code).
//
// Class operations only; no state. User-interface thread only, like the index. Every
// operation works on the caret's line and the parsed file of the edited script and answers
// False, an empty value or no items when something it needs is missing. Item lists belong to
// the caller; items are appended. Symbols handed out are borrowed from the index. The
// Ensure... calls may load scripts from disk, only where bBlockingAllowed says so, except the
// edited file's class in TryResolveAssignedPropertyType.
//
// Positions are 1-based; the caret column is that of the character right after the caret.

#include "QNCompletionItem.h"
#include "QNSymbols.h"

#include <QString>

class TQNProjectIndex;

class TQNDefaultPropertiesInsight {
public:
    TQNDefaultPropertiesInsight() = delete;

    // The bare type name of a property's declared type: category, modifier words (also var
    // and local) dropped as whole words, anything after a generic's closing ">" cut, "enum" and
    // "struct" skipped. array<int> and class<Actor> stay whole.
    static QString CleanTypeName(const QString& TypeText);

    // Strictly inside a defaultproperties block: on its first line after its start column, on
    // its last line before its end column.
    static bool IsInBlock(const TQNParsedFile* ParsedFile, int Line, int Column);
    // The property's "=" before the column (quotes skipped, outside brackets; never part of
    // "==", "!=", "<=" or ">="), or 0.
    static int FindAssignmentPosition(const QString& LineText, int Column);
    static bool LinePrefixHasAssignment(const QString& LineText, int Column);
    // The identifier assigned to (Items(2)= gives Items).
    static bool TryGetAssignedPropertyName(const QString& LineText, int Column, QString& PropertyName);
    static bool TryResolveAssignedPropertyType(TQNProjectIndex* Index, bool bBlockingAllowed,
                                               const TQNParsedFile* ParsedFile, const QString& LineText, int Column,
                                               const TQNSymbol*& PropertySymbol, QString& PropertyTypeName,
                                               QString& PropertyName);
    // A struct or enum of the owner's class chain, else a class, struct or enum of the index.
    static bool TryFindScopedTypeSymbol(TQNProjectIndex* Index, bool bBlockingAllowed, const QString& OwnerClassName,
                                        const QString& TypeName, const TQNSymbol*& TypeSymbol);
    // Loads the class and its ancestors; a cycle ends the walk.
    static void EnsureClassChainIndexed(TQNProjectIndex* Index, const QString& ClassName);
    static void AssignCompletionItemFromSymbol(TQNCompletionItem& Item, const TQNSymbol& Symbol);

    // Completion contexts, asked in the order struct member, value, property.
    static bool TryGetPropertyCompletionContext(const TQNParsedFile* ParsedFile, const QString& LineText, int Line,
                                                int Column);
    static bool TryGetValueCompletionContext(TQNProjectIndex* Index, bool bBlockingAllowed,
                                             const TQNParsedFile* ParsedFile, const QString& LineText, int Line,
                                             int Column, QString& PropertyTypeName, QString& PropertyOwnerClassName);
    // The caret is inside the still open parentheses that follow the "=".
    static bool IsStructValueParenthesesContext(const QString& LineText, int AssignmentPosition, int Column);
    static bool TryGetStructMemberCompletionContext(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                    const TQNParsedFile* ParsedFile, const QString& LineText, int Line,
                                                    int Column, QString& StructTypeName, QString& StructOwnerClassName);

    // Item builders; each returns the number of items appended.
    static int AddPropertyCompletionItems(TQNProjectIndex* Index, bool bBlockingAllowed,
                                          const TQNParsedFile* ParsedFile, TQNCompletionItemList* Items);
    static int AddValueCompletionItems(TQNProjectIndex* Index, bool bBlockingAllowed, const QString& OwnerClassName,
                                       const QString& PropertyTypeName, TQNCompletionItemList* Items);
    static int AddStructMemberCompletionItems(TQNProjectIndex* Index, bool bBlockingAllowed,
                                              const QString& OwnerClassName, const QString& StructTypeName,
                                              TQNCompletionItemList* Items);
    static int AddEnumTagCompletionItemsFromSymbol(TQNProjectIndex* Index, const TQNSymbol* EnumSymbol,
                                                   TQNCompletionItemList* Items);
    // The struct's own members first, then its parents'; a cyclic extends lists each once.
    static int AddStructMemberCompletionItemsFromSymbol(TQNProjectIndex* Index, bool bBlockingAllowed,
                                                        const QString& OwnerClassName, const TQNSymbol* StructSymbol,
                                                        TQNCompletionItemList* Items);

    // Names under the caret (go to declaration); StartColumn..EndColumn is the identifier.
    // The property name left of "=" on a line of the block.
    static bool TryGetPropertyNameAt(const TQNParsedFile* ParsedFile, const QString& LineText, int Line,
                                     int StartColumn, int EndColumn, QString& PropertyName);
    // The tag of the property's enum type right of "=".
    static bool TryFindEnumValueAt(TQNProjectIndex* Index, bool bBlockingAllowed, const TQNParsedFile* ParsedFile,
                                   const QString& LineText, int Line, int StartColumn, int EndColumn,
                                   const TQNSymbol*& Symbol);
    // X in a bare Default.X anywhere in the file (not Other.Default.X).
    static bool TryGetDefaultReferencePropertyNameAt(const QString& LineText, int StartColumn, int EndColumn,
                                                     QString& PropertyName);
    // The variable X of the file's class chain and its nearest defaultproperties assignment
    // (DefaultValueSymbol may be null when no class of the chain sets it).
    static bool TryResolveDefaultReferenceAt(TQNProjectIndex* Index, bool bBlockingAllowed,
                                             const TQNParsedFile* ParsedFile, const QString& LineText, int StartColumn,
                                             int EndColumn, const TQNSymbol*& PropertySymbol,
                                             const TQNSymbol*& DefaultValueSymbol);
};
