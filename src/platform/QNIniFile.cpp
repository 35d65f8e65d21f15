/*
 * Keeps an INI file as its raw lines grouped into sections, so saving writes back unchanged
 * everything not written, comments and blank lines included. The first section has no header and
 * holds the lines before any "[...]"; lookups skip it. Each key line also keeps its parsed key and
 * unquoted value, and reads and writes compare these case-insensitively. Writes replace or insert
 * whole lines, and Text joins all lines with the file's own break style.
 */
#include "QNIniFile.h"

#include "QNAnsiText.h"
#include "QNSaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>

namespace {

bool StartsWithByteOrderMark(const QByteArray& Bytes)
{
    return Bytes.startsWith("\xEF\xBB\xBF") || Bytes.startsWith("\xFF\xFE") || Bytes.startsWith("\xFE\xFF");
}

QString DecodeIniBytes(const QByteArray& Bytes)
{
    if (StartsWithByteOrderMark(Bytes))
        return DecodeTextDetectingBom(Bytes);
    // Decoding is strict and stateless: one invalid sequence sends the whole file to DecodeAnsi,
    // and pure ASCII reads the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(Bytes);
    if (!utf8.hasError())
        return text;
    // Files written by the Windows program are in the ANSI code page.
    return DecodeAnsi(Bytes);
}

// The private-profile reader drops one pair of quotes around a value.
QString Unquote(const QString& Value)
{
    // 'abc' gives abc, while "abc' and a lone " stay as they are.
    if (Value.size() >= 2 && (Value.front() == QLatin1Char('"') || Value.front() == QLatin1Char('\'')) &&
        Value.back() == Value.front())
        return Value.mid(1, Value.size() - 2);
    return Value;
}

bool IsCommentLine(const QString& Trimmed)
{
    return Trimmed.startsWith(QLatin1Char(';')) || Trimmed.startsWith(QLatin1Char('#'));
}

bool SameName(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// A value holding a line break would split into lines of its own and could forge keys.
QString SingleLine(const QString& Value)
{
    QString result = Value;
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

} // namespace

bool TQNIniFile::Load(const QString& AFileName, QString* Error)
{
    if (Error)
        Error->clear();
    mSections.clear();
    QFile file(AFileName);
    // A missing file reads as empty and succeeds; only a file that cannot be opened or read fails.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (Error)
            *Error = QStringLiteral("Cannot read \"%1\": %2")
                         .arg(QFileInfo(AFileName).absoluteFilePath(), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (Error)
            *Error = QStringLiteral("Cannot read \"%1\": %2")
                         .arg(QFileInfo(AFileName).absoluteFilePath(), file.errorString());
        return false;
    }
    // Decoding happens only after the whole read succeeded, so a failed read leaves the sections
    // cleared.
    SetText(DecodeIniBytes(bytes));
    return true;
}

void TQNIniFile::SetText(const QString& AText)
{
    mSections.clear();
    // One "\r\n" anywhere makes every line end in "\r\n" on output.
    mLineBreak = AText.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = AText.split(QLatin1Char('\n'));
    // For example, "a=1\n" splits into "a=1" and "", and only that trailing "" is dropped.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the break after the last line
    mSections.push_back(TSection{});
    for (QString& raw : lines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            // "[Name" with no "]" takes the rest of the line as the name; text after "]" is
            // ignored.
            qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            if (close < 0)
                close = trimmed.size();
            TSection section;
            section.Name = trimmed.mid(1, close - 1).trimmed();
            section.bHasHeader = true;
            // The header's raw line is kept as the section's first line, so Text reproduces it.
            section.Lines.push_back(TLine{raw, {}, {}});
            mSections.push_back(std::move(section));
            continue;
        }
        TLine line{raw, {}, {}};
        const qsizetype equals = raw.indexOf(QLatin1Char('='));
        // Requiring "=" past the first character excludes "=x", and comment lines never become
        // keys even when they hold "=". A line like " =x" still gets an empty key and is never
        // matched.
        if (equals > 0 && !IsCommentLine(trimmed)) {
            line.Key = raw.left(equals).trimmed();
            line.Value = Unquote(raw.mid(equals + 1).trimmed());
        }
        mSections.back().Lines.push_back(std::move(line));
    }
}

QString TQNIniFile::Text() const
{
    QString text;
    for (const TSection& section : mSections)
        for (const TLine& line : section.Lines)
            text += line.Raw + mLineBreak;
    return text;
}

bool TQNIniFile::Save(const QString& AFileName, QString* Error) const
{
    return TryWriteFileReplacing(AFileName, Text().toUtf8(), Error, true);
}

TQNIniFile::TSection* TQNIniFile::FindSection(const QString& Section)
{
    // The non-const overload reuses the const search and drops const from its result.
    return const_cast<TSection*>(std::as_const(*this).FindSection(Section));
}

const TQNIniFile::TSection* TQNIniFile::FindSection(const QString& Section) const
{
    for (const TSection& section : mSections)
        if (section.bHasHeader && SameName(section.Name, Section))
            return &section;
    return nullptr;
}

const TQNIniFile::TLine* TQNIniFile::FindLine(const TSection& Section, const QString& Key)
{
    // Lines without a key (comments, blanks, headers) are skipped, and the first matching key
    // wins.
    for (const TLine& line : Section.Lines)
        if (!line.Key.isEmpty() && SameName(line.Key, Key))
            return &line;
    return nullptr;
}

bool TQNIniFile::SectionExists(const QString& Section) const
{
    return FindSection(Section) != nullptr;
}

bool TQNIniFile::ValueExists(const QString& Section, const QString& Key) const
{
    const TSection* section = FindSection(Section);
    return section && FindLine(*section, Key);
}

QStringList TQNIniFile::SectionNames() const
{
    QStringList names;
    for (const TSection& section : mSections)
        if (section.bHasHeader)
            names << section.Name;
    return names;
}

QStringList TQNIniFile::KeyNames(const QString& Section) const
{
    QStringList names;
    if (const TSection* section = FindSection(Section))
        for (const TLine& line : section->Lines)
            if (!line.Key.isEmpty())
                names << line.Key;
    return names;
}

QString TQNIniFile::ReadString(const QString& Section, const QString& Key, const QString& Default) const
{
    const TSection* section = FindSection(Section);
    const TLine* line = section ? FindLine(*section, Key) : nullptr;
    return line ? line->Value : Default;
}

bool TQNIniFile::TryParseInteger(const QString& Text, int& Value)
{
    const QString text = Text.trimmed();
    bool ok = false;
    qlonglong parsed = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    // One sign is stripped before the base prefix, so "-$10" reads as -16 and "+0x1F" as 31.
    const QString digits = (negative || text.startsWith(QLatin1Char('+'))) ? text.mid(1) : text;
    if (digits.startsWith(QLatin1Char('$')))
        parsed = digits.mid(1).toLongLong(&ok, 16);
    else if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        parsed = digits.mid(2).toLongLong(&ok, 16);
    else if (!digits.isEmpty() && digits.front().isDigit())
        parsed = digits.toLongLong(&ok, 10);
    if (!ok)
        return false;
    if (negative)
        parsed = -parsed;
    // The range is checked after negation: "-2147483648" fits, while "0x80000000" (2147483648)
    // does not.
    if (parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max())
        return false;
    Value = static_cast<int>(parsed);
    return true;
}

int TQNIniFile::ReadInteger(const QString& Section, const QString& Key, int Default) const
{
    const TSection* section = FindSection(Section);
    const TLine* line = section ? FindLine(*section, Key) : nullptr;
    int value = Default;
    // A value that does not parse falls back to Default rather than to 0.
    if (!line || !TryParseInteger(line->Value, value))
        return Default;
    return value;
}

bool TQNIniFile::ReadBool(const QString& Section, const QString& Key, bool Default) const
{
    // Any nonzero integer is true; an unparsable value gives Default.
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

void TQNIniFile::WriteString(const QString& Section, const QString& Key, const QString& Value)
{
    // The key and value fields repeat what SetText would parse from the raw line, so a later read
    // finds exactly what reloading the file would. Line breaks become spaces in both.
    TLine written{SingleLine(Key) + QLatin1Char('=') + SingleLine(Value), SingleLine(Key).trimmed(),
                  Unquote(SingleLine(Value).trimmed())};
    TSection* section = FindSection(Section);
    if (!section) {
        // Non-empty text means there are lines, so a new section goes below a blank separator
        // unless the last line is already blank.
        const bool bSeparate = !Text().isEmpty();
        TSection created;
        created.Name = Section;
        created.bHasHeader = true;
        if (bSeparate && !mSections.back().Lines.empty() && !mSections.back().Lines.back().Raw.trimmed().isEmpty())
            mSections.back().Lines.push_back(TLine{});
        created.Lines.push_back(TLine{QLatin1Char('[') + Section + QLatin1Char(']'), {}, {}});
        created.Lines.push_back(std::move(written));
        mSections.push_back(std::move(created));
        return;
    }
    for (TLine& line : section->Lines) {
        if (!line.Key.isEmpty() && SameName(line.Key, Key)) {
            // Only the first matching line is replaced, and its raw text is rewritten as
            // Key=Value.
            line = std::move(written);
            return;
        }
    }
    // After the section's last line that is not blank, so blank lines keep separating sections.
    auto at = section->Lines.end();
    // For example, lines "[A]", "a=1", "", "" put the new key at index 2, right after "a=1".
    while (at != section->Lines.begin() && (at - 1)->Raw.trimmed().isEmpty())
        --at;
    section->Lines.insert(at, std::move(written));
}

void TQNIniFile::WriteInteger(const QString& Section, const QString& Key, int Value)
{
    WriteString(Section, Key, QString::number(Value));
}

void TQNIniFile::WriteBool(const QString& Section, const QString& Key, bool Value)
{
    WriteString(Section, Key, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TQNIniFile::EraseSection(const QString& Section)
{
    // Removes every headed section of that name, duplicates included, while lookups only ever see
    // the first.
    std::erase_if(mSections,
                  [&](const TSection& section) { return section.bHasHeader && SameName(section.Name, Section); });
}

void TQNIniFile::DeleteKey(const QString& Section, const QString& Key)
{
    // Removes every matching key line, but only within the first section of that name.
    if (TSection* section = FindSection(Section))
        std::erase_if(section->Lines,
                      [&](const TLine& line) { return !line.Key.isEmpty() && SameName(line.Key, Key); });
}
