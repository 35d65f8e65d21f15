/*
 * Strips the markers out of an annotated test text in one pass, recording each marker's offset in
 * the stripped text, and converts those offsets into line and column only when asked. The
 * constructor fills three tables: points by marker, numbered points and ranges. Point, Points,
 * Numbered and Range read those tables and convert through PointAt. Every failure, whether in
 * reading the text or in asking for a marker, throws std::logic_error.
 */
#include "QNAnnotatedText.h"

#include <stdexcept>

namespace {

// The message ends with the annotated text as written, markers included, so the failing test shows
// which text it came from.
[[noreturn]] void Fail(const QString& What, const QString& Annotated)
{
    throw std::logic_error((What + QStringLiteral(" in the test text:\n") + Annotated).toStdString());
}

} // namespace

TQNAnnotatedText::TQNAnnotatedText(const char* Annotated, QStringView Markers)
    : TQNAnnotatedText(QString::fromUtf8(Annotated), Markers)
{
}

TQNAnnotatedText::TQNAnnotatedText(const QString& Annotated, QStringView Markers) : mAnnotated(Annotated)
{
    // "@N" and "[[ ]]" are special only when "@" or "[" is named in Markers; otherwise they pass
    // through as text.
    const bool bNumbered = Markers.contains(u'@');
    const bool bRanges = Markers.contains(u'[');
    // The offset in Text where the open range began, or -1 when none is open; ranges do not nest,
    // so a second "[[" before "]]" fails.
    qsizetype openRange = -1;
    Text.reserve(Annotated.size());
    for (qsizetype i = 0; i < Annotated.size(); ++i) {
        const QChar c = Annotated.at(i);
        const QChar next = i + 1 < Annotated.size() ? Annotated.at(i + 1) : QChar();
        if (bRanges && c == u'[' && next == u'[') {
            if (openRange >= 0)
                Fail(QStringLiteral("\"[[\" inside a range"), Annotated);
            // Offsets are Text.size() at the marker, so they index the stripped text: in "a|b" the
            // caret is recorded at 1 and Text becomes "ab".
            openRange = Text.size();
            ++i;
        } else if (bRanges && c == u']' && next == u']' && openRange >= 0) {
            mRanges.emplace_back(openRange, Text.size());
            openRange = -1;
            ++i;
        } else if (bNumbered && c == u'@' && next.isDigit()) {
            // Only one digit is read, so "@12" is point 1 followed by the text "2"; a number met
            // twice fails.
            if (!mNumbered.emplace(next.digitValue(), Text.size()).second)
                Fail(QStringLiteral("marker \"@%1\" twice").arg(next.digitValue()), Annotated);
            ++i;
        } else if (c != u'@' && c != u'[' && Markers.contains(c)) {
            mPoints[c].push_back(Text.size());
        } else {
            Text.append(c);
        }
    }
    if (openRange >= 0)
        Fail(QStringLiteral("a range without its \"]]\""), Annotated);
    Lines = Text.split(u'\n');
}

bool TQNAnnotatedText::HasPoint(QChar Marker) const
{
    return mPoints.count(Marker) != 0;
}

TQNTextPoint TQNAnnotatedText::Point(QChar Marker) const
{
    // Points has already failed if the marker is absent, so front() is never read on an empty
    // vector.
    const std::vector<TQNTextPoint> points = Points(Marker);
    if (points.size() > 1)
        Fail(QStringLiteral("marker \"%1\" more than once").arg(Marker), mAnnotated);
    return points.front();
}

std::vector<TQNTextPoint> TQNAnnotatedText::Points(QChar Marker) const
{
    const auto found = mPoints.find(Marker);
    if (found == mPoints.end())
        Fail(QStringLiteral("no marker \"%1\"").arg(Marker), mAnnotated);
    std::vector<TQNTextPoint> points;
    for (const qsizetype offset : found->second)
        points.push_back(PointAt(Text, offset));
    return points;
}

TQNTextPoint TQNAnnotatedText::Numbered(int Number) const
{
    const auto found = mNumbered.find(Number);
    if (found == mNumbered.end())
        Fail(QStringLiteral("no marker \"@%1\"").arg(Number), mAnnotated);
    return PointAt(Text, found->second);
}

QString TQNAnnotatedText::ExpandNumbered(const QString& Pattern) const
{
    QString result;
    for (qsizetype i = 0; i < Pattern.size(); ++i) {
        if (Pattern.at(i) == u'@' && i + 1 < Pattern.size() && Pattern.at(i + 1).isDigit()) {
            const TQNTextPoint point = Numbered(Pattern.at(i + 1).digitValue());
            result += QStringLiteral("%1:%2").arg(point.Line).arg(point.Column);
            ++i;
        } else {
            result.append(Pattern.at(i));
        }
    }
    return result;
}

TQNTextRange TQNAnnotatedText::Range(int Index) const
{
    if (Index < 0 || std::size_t(Index) >= mRanges.size())
        Fail(QStringLiteral("no range %1 (\"[[\" .. \"]]\")").arg(Index), mAnnotated);
    const auto& [begin, end] = mRanges[std::size_t(Index)];
    return {PointAt(Text, begin), PointAt(Text, end)};
}

TQNTextPoint TQNAnnotatedText::PointAt(QStringView Text, qsizetype Offset)
{
    const QStringView before = Text.left(Offset);
    TQNTextPoint point;
    point.Offset = Offset;
    point.Line = int(before.count(u'\n')) + 1;
    point.Column = int(Offset - (before.lastIndexOf(u'\n') + 1)) + 1;
    return point;
}
