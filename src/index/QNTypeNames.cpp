#include "QNTypeNames.h"

#include <QStringList>

namespace {

// Modifiers that can stand before a type in a declaration, each removed once. A longer word
// that holds a shorter one comes first.
const char* const kModifierWords[] = {
    "optional",  "out",       "coerce",      "editconst",   "const",     "travel",     "globalconfig", "config",
    "localized", "transient", "private",     "protected",   "public",    "editinline", "export",       "native",
    "automated", "skip",      "databinding", "norepnotify", "repnotify", "nowarn",     "autodestruct", "noedsave",
};

bool IsWordCharacter(QChar C)
{
    return C.isLetterOrNumber() || C == QLatin1Char('_');
}

// Removes the first occurrence of Word followed by a blank that stands as a whole word.
void RemoveModifierWord(QString& Text, const QString& Word)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = Text.indexOf(Word, from, Qt::CaseInsensitive);
        if (at < 0)
            return;
        if (at == 0 || !IsWordCharacter(Text.at(at - 1))) {
            Text.remove(at, Word.size());
            return;
        }
        from = at + 1;
    }
}

// Drops leading parenthesised groups such as a variable's editor category "()" or "(Display)".
void RemoveLeadingParenthesisGroups(QString& Text)
{
    while (Text.startsWith(QLatin1Char('('))) {
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype i = 0; i < Text.size(); ++i) {
            if (Text.at(i) == QLatin1Char('('))
                ++depth;
            else if (Text.at(i) == QLatin1Char(')') && --depth == 0) {
                close = i;
                break;
            }
        }
        if (close < 0)
            return;
        Text = Text.mid(close + 1).trimmed();
    }
}

// A bare identifier other than enum, struct and pointer comes out of cleaning unchanged.
bool IsPlainTypeIdentifier(const QString& Text)
{
    if (Text.isEmpty())
        return false;
    for (const QChar c : Text)
        if (!IsWordCharacter(c))
            return false;
    return Text.compare(QLatin1String("enum"), Qt::CaseInsensitive) != 0 &&
           Text.compare(QLatin1String("struct"), Qt::CaseInsensitive) != 0 &&
           Text.compare(QLatin1String("pointer"), Qt::CaseInsensitive) != 0;
}

} // namespace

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
    RemoveLeadingParenthesisGroups(text);

    for (const char* word : kModifierWords)
        RemoveModifierWord(text, QLatin1String(word) + QLatin1Char(' '));
    text = text.trimmed();

    const QString lower = text.toLower();
    if (lower.startsWith(QLatin1String("class<")) || lower.startsWith(QLatin1String("array<")) ||
        lower.startsWith(QLatin1String("lazyarray<"))) {
        const qsizetype open = text.indexOf(QLatin1Char('<'));
        const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
        if (open >= 0 && close > open)
            text = text.mid(open + 1, close - open - 1).trimmed();
    } else if (lower == QLatin1String("pointer")) {
        return QStringLiteral("pointer");
    } else if (lower.startsWith(QLatin1String("pointer<"))) {
        return text;
    } else if (lower.startsWith(QLatin1String("button<"))) {
        return QStringLiteral("button");
    }

    for (QChar& c : text) {
        switch (c.unicode()) {
        case '(':
        case ')':
        case '[':
        case ']':
        case '<':
        case '>':
        case '{':
        case '}':
        case ',':
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString partLower = part.toLower();
        if (partLower != QLatin1String("enum") && partLower != QLatin1String("struct"))
            return QNExtractClassNameFromQualifiedName(part);
    }
    return {};
}

bool QNIsIntrinsicTypeName(const QString& TypeName)
{
    static const char* const kNames[] = {"byte",   "int", "uint",  "dword",     "bool", "boolean", "float",  "name",
                                         "string", "any", "array", "lazyarray", "map",  "button",  "pointer"};
    static const char* const kPrefixes[] = {"array<", "lazyarray<", "map<", "button<", "pointer<"};
    const QString name = TypeName.trimmed().toLower();
    for (const char* n : kNames)
        if (name == QLatin1String(n))
            return true;
    for (const char* p : kPrefixes)
        if (name.startsWith(QLatin1String(p)))
            return true;
    return false;
}
