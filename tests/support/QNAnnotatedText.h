#pragma once
// Test texts with their positions marked in place, so that no test counts lines or columns
// by hand. The markers a text uses are named when it is read; every other character is text:
//   "|"            the caret (the default marker)
//   "^" or another character given in Markers: a point of its own
//   "@1" .. "@9"   numbered points (with "@" in Markers; an "@" before anything but a digit is text)
//   "[[" .. "]]"   ranges, in order of their opening (with "[" in Markers; they do not nest)
// Asking for a marker the text does not have (or for the one point of a marker met several
// times) throws std::logic_error: GoogleTest reports it as the failure of the test that asked.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <vector>

// A place in a text: its 0-based offset, 1-based line (lines end at LF) and 1-based column in
// UTF-16 code units.
struct TQNTextPoint {
    qsizetype Offset = 0;
    int Line = 1;
    int Column = 1;
};

// Begin is the first character inside the brackets, End the one after the last.
struct TQNTextRange {
    TQNTextPoint Begin;
    TQNTextPoint End;
};

class TQNAnnotatedText {
public:
    explicit TQNAnnotatedText(const QString& Annotated, QStringView Markers = u"|");
    explicit TQNAnnotatedText(const char* Annotated, QStringView Markers = u"|");

    QString Text;      // without the markers
    QStringList Lines; // Text split at LF

    bool HasPoint(QChar Marker = u'|') const;
    // The marker's one point.
    TQNTextPoint Point(QChar Marker = u'|') const;
    // Every point of the marker, in text order.
    std::vector<TQNTextPoint> Points(QChar Marker = u'|') const;
    // The caret's line and column, and the text of its line.
    int Line() const { return Point().Line; }
    int Column() const { return Point().Column; }
    QString LineText() const { return Lines.value(Line() - 1); }

    TQNTextPoint Numbered(int Number) const;
    // Every "@N" of Pattern replaced by "line:column" of point N of this text.
    QString ExpandNumbered(const QString& Pattern) const;

    TQNTextRange Range(int Index = 0) const;
    std::size_t RangeCount() const { return mRanges.size(); }

    // The place of a 0-based offset in any text.
    static TQNTextPoint PointAt(QStringView Text, qsizetype Offset);

private:
    std::map<QChar, std::vector<qsizetype>> mPoints;
    std::map<int, qsizetype> mNumbered;
    std::vector<std::pair<qsizetype, qsizetype>> mRanges;
    QString mAnnotated; // for the messages of a missing marker
};
