#pragma once
// Type names as the symbol resolver reads them, and the compiler's intrinsic expressions
// (vect, rot, rotang, ArrayCount, EnumCount, sizeof, TypeCast, Construct, new). Pure functions
// of their text; thread-safe. Type names are plain strings: no type model is built.

#include "QNCompletionItem.h"

#include <QLatin1StringView>
#include <QString>

class TQNResolverTypes {
public:
    // The bare type name of a declaration's type text: editor category and modifier words
    // dropped, class<X> reduced to X, array<...>, lazyarray<...>, map<...> and pointer<...>
    // kept whole, button<...> reduced to "button", "enum" and "struct" skipped. Empty when
    // nothing is left.
    static QString CleanTypeName(const QString& Text);
    // Argument Index (0-based) of a generic type text, cleaned. False with fewer arguments.
    static bool TryGetGenericArgumentType(const QString& Text, int Index, QString& TypeName);
    // The type of X[i] for X of that type: the element of array/lazyarray, the value of a map,
    // otherwise the type itself (an element of a static array).
    static bool TryGetIndexedResultType(const QString& Text, QString& TypeName);

    // Names the engine supplies without a declaration in script.
    static bool TryResolveNativeImplicitIdentifierType(const QString& Identifier, QString& TypeName);
    static bool TryResolveNativeBridgeMemberType(const QString& BaseTypeName, const QString& MemberName,
                                                 QString& TypeName);

    static bool IsIntrinsicDataTypeName(const QString& Identifier);
    static bool IsCompilerBuiltinExpressionIdentifier(const QString& Identifier);
    static bool IsCompilerConstantConstructorIdentifier(const QString& Identifier);
    // Hover and call hint of a built-in expression; False for any other identifier.
    static bool TryBuildCompilerBuiltinExpressionHint(const QString& Identifier, QString& SignatureText,
                                                      QString& DocComment);
    // Appends the nine intrinsic expression items; returns the number added (0 for no list).
    static int AddCompilerBuiltinExpressionCompletionItems(TQNCompletionItemList* Items);
};
