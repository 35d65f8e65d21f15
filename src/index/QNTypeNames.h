#pragma once
// Reduction of declared UnrealScript type texts to comparable type names. Pure functions of
// their text; thread-safe.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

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

// Building blocks of the type-name cleaners here, in the resolver and in the defaultproperties
// insight. Each leaves Text trimmed.
//
// Drops leading "(...)" groups such as a variable's editor category "()" or "(Display)"
// (nesting counted); an unclosed group stays.
void QNRemoveLeadingParenthesisGroups(QString& Text);
// Removes the first occurrence, ignoring case, of the whole word followed by a blank, together
// with that blank. Part of a longer word never matches ("out" in "ELayout").
void QNRemoveFirstWholeWord(QString& Text, QLatin1StringView Word);
// Removes once each modifier that can stand before a type in a declaration (const, config,
// editinline, out, optional, ... noedsave).
void QNRemoveTypeModifierWords(QString& Text);

// The brackets, braces and commas of a type text.
inline constexpr QStringView kQNTypeBrackets = u"()[]<>{},";
// The first word of the text, after Separators and blanks, that is neither "enum" nor
// "struct" (any case); empty when there is none.
QString QNFirstTypeWord(QString Text, QStringView Separators);
