/*
 * Helpers that take reference and expression text apart: short object names, trailing identifiers,
 * key roots, outer parentheses, top-level operators and commas, and integer indexes. No function
 * keeps state between calls. The scanners of operators and commas track a nesting depth and an
 * open quote character, so text inside quotes or nested parentheses is passed over. A quote ends
 * at the next identical character; there is no escape.
 */
#include "QNWindowReferenceText.h"

#include "QNIdentifiers.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

bool IsCompactedSpace(QChar C)
{
    const char16_t c = C.unicode();
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

// Keeps what lies between the first and last quote when there are two, then what follows the last
// dot: Class'Pkg.Button' gives Pkg.Button, then Button. A single quote stays in the text.
QString QNShortObjectName(QStringView Reference)
{
    QString text = QNWindowTrimmedText(Reference);
    const qsizetype first = text.indexOf(QLatin1Char('\''));
    const qsizetype last = text.lastIndexOf(QLatin1Char('\''));
    if (first >= 0 && first < last)
        text = text.mid(first + 1, last - first - 1);
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        text = text.mid(dot + 1);
    return QNWindowTrimmedText(text);
}

bool QNIsGraphicsContextReference(QStringView Reference)
{
    QString key = QNNormalizeWindowReference(Reference);
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        key = key.mid(dot + 1);
    // Exact comparison, so only a lowercase gc produced by normalisation matches.
    return key == QLatin1StringView("gc");
}

// Drops trailing characters that are not identifier characters, then takes the run of identifier
// characters before them. The result is empty when there is no such run.
QStringView QNLastWindowIdentifier(QStringView Text)
{
    qsizetype end = Text.size();
    while (end > 0 && !QNIsIdentifierChar(Text[end - 1]))
        --end;
    qsizetype start = end;
    while (start > 0 && QNIsIdentifierChar(Text[start - 1]))
        --start;
    return Text.mid(start, end - start);
}

QString QNNormalizeAssignmentTarget(QStringView Target)
{
    const QString key = QNNormalizeWindowReference(Target);
    // A target holding ")" is reduced to its last identifier.
    if (!key.contains(QLatin1Char(')')))
        return key;
    return QNLastWindowIdentifier(key).toString();
}

// Only space, tab, CR and LF are removed; other whitespace stays.
QString QNCompactWindowText(QStringView Text)
{
    const QString trimmed = QNWindowTrimmedText(Text);
    QString result;
    result.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (!IsCompactedSpace(c))
            result += c;
    }
    return result;
}

// Cuts at the first dot, then at the first bracket of what remains: Items[2].Width gives Items.
QString QNWindowKeyRoot(QStringView Key)
{
    QStringView root = Key;
    const qsizetype dot = root.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        root = root.left(dot);
    const qsizetype bracket = root.indexOf(QLatin1Char('['));
    if (bracket >= 0)
        root = root.left(bracket);
    return root.toString();
}

QString QNStripOuterParentheses(QStringView Text)
{
    const QString text = QNWindowTrimmedText(Text);
    const qsizetype n = text.size();
    if (n < 2 || text[0] != QLatin1Char('(') || text[n - 1] != QLatin1Char(')'))
        return text;
    // The match of each "(" found once; removing an enclosing pair leaves the pairs inside it
    // matched as before, so the peeling needs no rescan.
    std::vector<qsizetype> matches(n, -1);
    std::vector<qsizetype> open;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == QLatin1Char('(')) {
            open.push_back(i);
        } else if (text[i] == QLatin1Char(')') && !open.empty()) {
            // An unmatched ")" is ignored, and an unmatched "(" keeps -1, so it is never peeled.
            matches[open.back()] = i;
            open.pop_back();
        }
    }
    qsizetype first = 0;
    qsizetype last = n - 1;
    // Peels only while the outer "(" matches the last ")": ((a)) gives a, but (a) + (b) stays
    // whole, because the first "(" matches at index 2 and not at 8.
    while (last - first + 1 >= 2 && text[first] == QLatin1Char('(') && text[last] == QLatin1Char(')') &&
           matches[first] == last) {
        ++first;
        --last;
        // Characters with code 32 or below are dropped after each peel, so ( (a) ) still reduces
        // to a.
        while (first <= last && text[first].unicode() <= 32)
            ++first;
        while (last >= first && text[last].unicode() <= 32)
            --last;
    }
    return text.mid(first, last - first + 1);
}

qsizetype QNFindTopLevelOperator(QStringView Source, QStringView Operator)
{
    // Only start positions where the whole operator fits are scanned, so quotes or parentheses in
    // the final Operator.size()-1 characters are never seen. Square brackets are not counted.
    // After a stray ")" the depth stays below zero, and no later operator matches.
    const qsizetype limit = Source.size() - Operator.size();
    if (Operator.isEmpty() || limit < 0)
        return -1;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i <= limit; ++i) {
        const QChar c = Source[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && Source.mid(i, Operator.size()) == Operator) {
            return i;
        }
    }
    return -1;
}

QString QNExtractDefaultPropertyTarget(QStringView DeclarationText, const QString& FallbackName)
{
    const qsizetype equals = DeclarationText.indexOf(QLatin1Char('='));
    // Covers both a missing "=" (-1) and one at position 0.
    if (equals <= 0)
        return FallbackName;
    QString target = QNWindowTrimmedText(DeclarationText.left(equals));
    if (target.isEmpty())
        return FallbackName;
    const qsizetype open = target.indexOf(QLatin1Char('('));
    const qsizetype close = target.lastIndexOf(QLatin1Char(')'));
    // A call-form target becomes an index before normalising: Items(2) = 5 gives Items[2].
    if (open > 0 && close > open)
        target = target.left(open) + QLatin1Char('[') +
                 QNWindowTrimmedText(QStringView(target).mid(open + 1, close - open - 1)) + QLatin1Char(']');
    return QNNormalizeWindowReference(target);
}

QStringList QNSplitTopLevelCommas(QStringView Content)
{
    QStringList pieces;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Content.size(); ++i) {
        const QChar c = Content[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            pieces.append(QNWindowTrimmedText(Content.mid(start, i - start)));
            start = i + 1;
        }
    }
    // A trailing comma adds no empty piece, but a leading or doubled one does: a,,b gives a, an
    // empty piece, then b. Empty content gives an empty list.
    if (start < Content.size())
        pieces.append(QNWindowTrimmedText(Content.mid(start)));
    return pieces;
}

// Walks words separated by space, tab, CR or LF from the end and returns the last one not in
// Skipped, compared without case. For example, Width const with const skipped gives Width. The
// result is empty when every word is skipped.
QString QNLastWordExcept(QStringView Text, std::initializer_list<QLatin1StringView> Skipped)
{
    qsizetype end = Text.size();
    while (end > 0) {
        while (end > 0 && IsCompactedSpace(Text[end - 1]))
            --end;
        qsizetype start = end;
        while (start > 0 && !IsCompactedSpace(Text[start - 1]))
            --start;
        const QStringView word = Text.mid(start, end - start);
        bool bSkipped = false;
        for (const QLatin1StringView skipped : Skipped)
            bSkipped = bSkipped || word.compare(skipped, Qt::CaseInsensitive) == 0;
        if (!word.isEmpty() && !bSkipped)
            return QNWindowTrimmedText(word);
        end = start;
    }
    return QString();
}

bool QNTryGetWindowIndex(const TQNWindowPropertyValue& Value, std::int32_t& Index)
{
    // Index is zeroed before any check, so it reads 0 after every failure.
    Index = 0;
    double number = 0;
    if (!Value.TryGetNumber(number) || !std::isfinite(number))
        return false;
    // Truncation is toward zero: 2.9 gives 2 and -2.9 gives -2. Values outside the signed 32-bit
    // range fail.
    const double whole = std::trunc(number);
    if (whole < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        whole > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return false;
    Index = static_cast<std::int32_t>(whole);
    return true;
}
