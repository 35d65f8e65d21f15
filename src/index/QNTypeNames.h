#pragma once
// Reduction of declared UnrealScript type texts to comparable type names. Pure functions of
// their text; thread-safe.

#include <QString>

// The unqualified name: the trimmed text after the last ".", or the whole trimmed text.
QString QNExtractClassNameFromQualifiedName(const QString& Name);

// The comparable type name of a declared type text: editor category and modifier words
// dropped (whole words only), class<X>, array<X> and lazyarray<X> reduced to X, "enum" and
// "struct" skipped, the package qualifier dropped. "pointer<raw C++>" keeps its text and
// "button<caption>" gives "button". Empty when nothing is left.
QString QNCleanTypeNameForCompatibility(const QString& TypeText);

// The built-in value types and the container, button and pointer types; not "class" nor
// any struct.
bool QNIsIntrinsicTypeName(const QString& TypeName);
