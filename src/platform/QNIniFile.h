#pragma once
// An INI file read and written with the Windows private-profile rules the program's settings
// file has always followed: "[Section]" headers and "Key=Value" lines, section and key names
// compared without regard to case, the first of duplicate sections or keys wins, values trimmed
// (and freed of one pair of enclosing quotes), integers as decimal text (a "$" or "0x" prefix
// reads as hexadecimal), Booleans written as 1 and 0 and read as true for any non-zero integer;
// an absent key or an integer that does not parse gives the caller's default.
//
// The whole file is held in memory; writes change only the lines they concern, so comments,
// other sections and unknown keys survive a save. Read as UTF-8 (or by its byte-order mark),
// else as Windows-1252; written as UTF-8 through a temporary file renamed over the old one,
// so a failed save leaves the old file as it was. Not thread-safe; QtCore only.

#include <QString>
#include <QStringList>

#include <vector>

class TQNIniFile {
public:
    TQNIniFile() = default;

    // Reads the file. A missing file is no failure: the content is empty. False, with a
    // sentence in *Error, when the file exists but cannot be read (the content is empty then).
    bool Load(const QString& AFileName, QString* Error = nullptr);
    // Takes the text as the file's content (for tests and callers that read it themselves).
    void SetText(const QString& AText);
    // The content as it would be written.
    QString Text() const;
    // Writes the content as UTF-8; false with a sentence in *Error when it could not be written.
    // Where the folder refuses new files but the file itself may be written, it is written in
    // place.
    bool Save(const QString& AFileName, QString* Error = nullptr) const;

    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Key) const;
    QStringList SectionNames() const;
    QStringList KeyNames(const QString& Section) const;

    QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;
    int ReadInteger(const QString& Section, const QString& Key, int Default) const;
    bool ReadBool(const QString& Section, const QString& Key, bool Default) const;

    // A new key goes to the end of its section; a new section to the end of the file.
    void WriteString(const QString& Section, const QString& Key, const QString& Value);
    void WriteInteger(const QString& Section, const QString& Key, int Value);
    void WriteBool(const QString& Section, const QString& Key, bool Value);

    // Removes every section of that name with its lines / every line of that key in the first
    // such section; nothing when absent.
    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Key);

    // The integer rule above, on one value: false (and Value untouched) when it does not parse.
    static bool TryParseInteger(const QString& Text, int& Value);

private:
    struct TLine {
        QString Raw;   // the line as read or written, without its line break
        QString Key;   // empty for comments, blank lines and lines without "="
        QString Value; // trimmed and unquoted
    };
    struct TSection {
        QString Name; // empty for the lines before the first header
        bool bHasHeader = false;
        std::vector<TLine> Lines;
    };

    TSection* FindSection(const QString& Section);
    const TSection* FindSection(const QString& Section) const;
    static const TLine* FindLine(const TSection& Section, const QString& Key);

    std::vector<TSection> mSections;
    QString mLineBreak = QStringLiteral("\n");
};
