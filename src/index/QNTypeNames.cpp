/*
 * Reduces a declared UnrealScript type text to one comparable name, and tells built-in type names
 * apart. QNCleanTypeNameForCompatibility returns a bare identifier at once. Any other text passes
 * through the helpers in order: leading "(...)" groups are dropped, then modifier words, then a
 * class<>, array<> or lazyarray<> wrapper is unwrapped. The first word left that is not enum or
 * struct is kept, and its package qualifier is dropped. The functions keep no state between calls.
 */
#include "QNTypeNames.h"

#include "QNIdentifiers.h"

#include <QStringList>

namespace {

// Modifiers that can stand before a type in a declaration.
const char* const kModifierWords[] = {
    "optional",  "out",       "coerce",      "editconst",   "const",     "travel",     "globalconfig", "config",
    "localized", "transient", "private",     "protected",   "public",    "editinline", "export",       "native",
    "automated", "skip",      "databinding", "norepnotify", "repnotify", "nowarn",     "autodestruct", "noedsave",
};

// A bare identifier other than enum, struct and pointer comes out of cleaning unchanged.
bool IsPlainTypeIdentifier(const QString& Text)
{
    // These three words are excluded because the full path gives a different result: a lone "Enum"
    // cleans to empty and "Pointer" to lower-case "pointer".
    return QNIsPlainIdentifier(Text) && Text.compare(QLatin1String("enum"), Qt::CaseInsensitive) != 0 &&
           Text.compare(QLatin1String("struct"), Qt::CaseInsensitive) != 0 &&
           Text.compare(QLatin1String("pointer"), Qt::CaseInsensitive) != 0;
}

} // namespace

void QNRemoveFirstWholeWord(QString& Text, QLatin1StringView Word)
{
    const qsizetype length = Word.size();
    // A match inside a longer word, or one not followed by a blank, restarts the search one
    // character further on. For "ELayout out" with "out", the match at 4 is preceded by "y" and is
    // skipped; the match at 8 ends the text, so nothing is removed.
    for (qsizetype at = Text.indexOf(Word, 0, Qt::CaseInsensitive); at >= 0;
         at = Text.indexOf(Word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + length;
        if ((at == 0 || !QNIsIdentifierChar(Text.at(at - 1))) && after < Text.size() &&
            Text.at(after) == QLatin1Char(' ')) {
            // The blank after the word goes too, and the break leaves later occurrences in place.
            Text.remove(at, length + 1);
            break;
        }
    }
    Text = Text.trimmed();
}

void QNRemoveLeadingParenthesisGroups(QString& Text)
{
    Text = Text.trimmed();
    while (Text.startsWith(QLatin1Char('('))) {
        int depth = 0;
        qsizetype close = -1;
        // The scan stops at the first return to depth 0. For "((a)b) int X", close is 5 and "int
        // X" remains.
        for (qsizetype i = 0; i < Text.size() && close < 0; ++i) {
            if (Text.at(i) == QLatin1Char('('))
                ++depth;
            else if (Text.at(i) == QLatin1Char(')') && --depth == 0)
                close = i;
        }
        // An unclosed group stays as it is, and so does everything after it.
        if (close < 0)
            return;
        Text = Text.mid(close + 1).trimmed();
    }
}

void QNRemoveTypeModifierWords(QString& Text)
{
    // Each word is removed once, in table order, so "const const int" keeps one "const".
    for (const char* word : kModifierWords)
        QNRemoveFirstWholeWord(Text, QLatin1StringView(word));
    Text = Text.trimmed();
}

QString QNFirstTypeWord(QString Text, QStringView Separators)
{
    // Text is a by-value copy, so the caller's string is unchanged.
    for (QChar& c : Text)
        if (Separators.contains(c) || c.isSpace())
            c = QLatin1Char(' ');
    const QStringList parts = Text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part.compare(QLatin1String("enum"), Qt::CaseInsensitive) != 0 &&
            part.compare(QLatin1String("struct"), Qt::CaseInsensitive) != 0)
            return part;
    return {};
}

QString QNExtractClassNameFromQualifiedName(const QString& Name)
{
    const QString trimmed = Name.trimmed();
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? trimmed : trimmed.mid(dot + 1).trimmed();
}

QString QNCleanTypeNameForCompatibility(const QString& TypeText)
{
    QString text = TypeText.trimmed();
    if (IsPlainTypeIdentifier(text))
        return text; // the common case of lookups, which clean every name they are given
    QNRemoveLeadingParenthesisGroups(text);
    QNRemoveTypeModifierWords(text);

    const QString lower = text.toLower();
    // Prefixes are tested on the lower-case copy; the text keeps its case. "(Display) editinline
    // array<Engine.Actor>" becomes "Engine.Actor" here and "Actor" at the end.
    if (lower.startsWith(QLatin1String("class<")) || lower.startsWith(QLatin1String("array<")) ||
        lower.startsWith(QLatin1String("lazyarray<"))) {
        const qsizetype open = text.indexOf(QLatin1Char('<'));
        const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
        if (open >= 0 && close > open)
            text = text.mid(open + 1, close - open - 1).trimmed();
    } else if (lower == QLatin1String("pointer")) {
        return QStringLiteral("pointer");
    } else if (lower.startsWith(QLatin1String("pointer<"))) {
        // Returned whole: its qualifier and separators are not reduced.
        return text;
    } else if (lower.startsWith(QLatin1String("button<"))) {
        return QStringLiteral("button");
    }
    const QString word = QNFirstTypeWord(text, kQNTypeBrackets);
    return word.isEmpty() ? QString() : QNExtractClassNameFromQualifiedName(word);
}

bool QNIsIntrinsicTypeName(const QString& TypeName)
{
    static const char* const kNames[] = {"byte",   "int", "uint",  "dword",     "bool", "boolean", "float",  "name",
                                         "string", "any", "array", "lazyarray", "map",  "button",  "pointer"};
    static const char* const kPrefixes[] = {"array<", "lazyarray<", "map<", "button<", "pointer<"};
    // Trimming and lower-casing make the test case-insensitive. The prefixes accept parametrised
    // forms such as "map<...>", but not "class<...>".
    const QString name = TypeName.trimmed().toLower();
    for (const char* n : kNames)
        if (name == QLatin1String(n))
            return true;
    for (const char* p : kPrefixes)
        if (name.startsWith(QLatin1String(p)))
            return true;
    return false;
}
