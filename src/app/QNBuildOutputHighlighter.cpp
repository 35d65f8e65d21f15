/*
 * Colours build-tool output one whole line at a time: Next emits a single token spanning the line,
 * classified by ClassifyLine, then flags end of line on the following call. The constructor
 * registers eight coloured attributes and keeps pointers to them, and GetTokenAttribute maps each
 * token kind to one. ClassifyLine checks, in order, a blank line, a leading ">" command, a leading
 * success word, any error, warning or info word, and finally a "?" or trailing ":" as a prompt.
 */
#include "QNBuildOutputHighlighter.h"

#include "QNIdentifiers.h"

#include <memory>

namespace {

const char* const LanguageName = "UCC Output";
const char* const DefaultFilterText = "UCC output (*.*)|*.*";

enum TWordClass { wcNone, wcSuccess, wcError, wcWarning, wcInfo };

struct TClassWord {
    QLatin1StringView Text;
    TWordClass Class;
};

// The words that colour a line. "success" and its forms count only as the line's first word.
constexpr TClassWord ClassWords[] = {
    {QLatin1StringView("success"), wcSuccess},    {QLatin1StringView("succeeded"), wcSuccess},
    {QLatin1StringView("successful"), wcSuccess}, {QLatin1StringView("failed"), wcError},
    {QLatin1StringView("failure"), wcError},      {QLatin1StringView("critical"), wcError},
    {QLatin1StringView("error"), wcError},        {QLatin1StringView("errors"), wcError},
    {QLatin1StringView("warning"), wcWarning},    {QLatin1StringView("warnings"), wcWarning},
    {QLatin1StringView("warn"), wcWarning},       {QLatin1StringView("compiling"), wcInfo},
    {QLatin1StringView("parsing"), wcInfo},       {QLatin1StringView("loading"), wcInfo},
    {QLatin1StringView("saving"), wcInfo},
};
// The shortest and longest entries in ClassWords, "warn" and "successful"; these bounds must
// change with the table or longer words are never matched.
constexpr qsizetype ShortestClassWord = 4;
constexpr qsizetype LongestClassWord = 10;

TWordClass ClassOfWord(QStringView Word)
{
    if (Word.size() < ShortestClassWord || Word.size() > LongestClassWord)
        return wcNone;
    for (const TClassWord& word : ClassWords) {
        // Length and first character are cheap filters before the full comparison.
        if (word.Text.size() == Word.size() && word.Text.front() == Word.front() && Word == word.Text)
            return word.Class;
    }
    return wcNone;
}

} // namespace

TQNBuildOutputHighlighter::TQNBuildOutputHighlighter()
{
    SetCaseSensitive(false);
    SetDefaultFilter(QString::fromLatin1(DefaultFilterText));
    // Each attribute uses its name as both name and display name; AddAttribute takes ownership and
    // returns the pointer kept in the member.
    auto add = [this](const char* Name, int R, int G, int B, unsigned Style) {
        auto attr = std::make_unique<TQNHighlighterAttribute>(QString::fromLatin1(Name), QString::fromLatin1(Name));
        attr->SetForeground(QColor(R, G, B));
        attr->SetStyle(Style);
        return AddAttribute(std::move(attr));
    };
    mTextAttri = add("Text", 192, 192, 192, fsNone);
    mSpaceAttri = add("Space", 192, 192, 192, fsNone);
    mCommandAttri = add("Command", 120, 210, 255, fsBold);
    mErrorAttri = add("Error", 255, 80, 80, fsBold);
    mWarningAttri = add("Warning", 255, 190, 80, fsNone);
    mSuccessAttri = add("Success", 120, 255, 120, fsBold);
    mInfoAttri = add("Info", 170, 190, 255, fsNone);
    mPromptAttri = add("Prompt", 255, 255, 150, fsBold);
}

void TQNBuildOutputHighlighter::Next()
{
    mTokenPos = mRun;
    // At or past the end of the line a null token is emitted and mRun moves past the length so
    // GetEol turns true; an empty line reaches this at once.
    if (mRun >= mLineLength) {
        mTokenKind = uotkNull;
        mRun = mLineLength + 1;
        return;
    }
    // One token covers the whole line, and mRun at the length makes the next call emit the null
    // token.
    mTokenKind = ClassifyLine(QStringView(mLine, mLineLength));
    mRun = mLineLength;
}

bool TQNBuildOutputHighlighter::GetEol() const
{
    return mRun > mLineLength;
}

TQNHighlighterAttribute* TQNBuildOutputHighlighter::GetTokenAttribute() const
{
    switch (mTokenKind) {
    // Null and blank-line tokens share the space colour.
    case uotkNull:
    case uotkSpace:
        return mSpaceAttri;
    case uotkCommand:
        return mCommandAttri;
    case uotkError:
        return mErrorAttri;
    case uotkWarning:
        return mWarningAttri;
    case uotkSuccess:
        return mSuccessAttri;
    case uotkInfo:
        return mInfoAttri;
    case uotkPrompt:
        return mPromptAttri;
    case uotkText:
        break;
    }
    return mTextAttri;
}

TQNHighlighterAttribute* TQNBuildOutputHighlighter::GetDefaultAttribute(int Index) const
{
    switch (Index) {
    case SYN_ATTR_KEYWORD:
        return mInfoAttri;
    case SYN_ATTR_WHITESPACE:
        return mSpaceAttri;
    case SYN_ATTR_SYMBOL:
        return mCommandAttri;
    default:
        return mTextAttri;
    }
}

QString TQNBuildOutputHighlighter::GetSampleSource() const
{
    return QStringLiteral("> Run: ucc.exe make\n"
                          "Compiling MyPackage\n"
                          "Warning: sample warning\n"
                          "Error in AllDeco.uc(123): sample error\n"
                          "Success - 0 error(s), 1 warning(s)");
}

QString TQNBuildOutputHighlighter::GetLanguageName() const
{
    return QString::fromLatin1(LanguageName);
}

QString TQNBuildOutputHighlighter::GetFriendlyLanguageName() const
{
    return QString::fromLatin1(LanguageName);
}

bool TQNBuildOutputHighlighter::IsFilterStored() const
{
    // The filter is stored only when it differs from the default.
    return DefaultFilter() != QLatin1String(DefaultFilterText);
}

bool TQNBuildOutputHighlighter::IsWordCharacter(QChar C)
{
    return QNIsIdentifierChar(C);
}

bool TQNBuildOutputHighlighter::LineStartsWithWord(QStringView ALine, QStringView AWord)
{
    // The word must end at the line's end or before a non-word character.
    return ALine.startsWith(AWord) && (ALine.size() == AWord.size() || !IsWordCharacter(ALine[AWord.size()]));
}

bool TQNBuildOutputHighlighter::LineContainsWord(QStringView ALine, QStringView AWord)
{
    if (AWord.isEmpty())
        return false;
    // Every occurrence is tried, so in "errors error" the first hit fails on the trailing "s" and
    // the second, at 7, succeeds.
    for (qsizetype at = ALine.indexOf(AWord); at >= 0; at = ALine.indexOf(AWord, at + 1)) {
        const qsizetype end = at + AWord.size();
        if ((at == 0 || !IsWordCharacter(ALine[at - 1])) && (end == ALine.size() || !IsWordCharacter(ALine[end])))
            return true;
    }
    return false;
}

TQNUccOutputTokenKind TQNBuildOutputHighlighter::ClassifyLine(QStringView ALine)
{
    const QStringView line = ALine.trimmed();
    if (line.isEmpty())
        return uotkSpace;
    // A ">" after trimming marks a command echo.
    if (line.front() == u'>')
        return uotkCommand;
    // A word occurs as a whole exactly when it is one of the line's maximal runs of word
    // characters, so one pass over the runs answers every word question.
    bool bError = false;
    bool bWarning = false;
    bool bInfo = false;
    const qsizetype length = line.size();
    for (qsizetype i = 0; i < length;) {
        if (!IsWordCharacter(line[i])) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < length && IsWordCharacter(line[end]))
            ++end;
        switch (ClassOfWord(line.mid(i, end - i))) {
        case wcSuccess:
            // Only a success word that opens the trimmed line counts, and it returns at once, so
            // "Success - 0 error(s)" is success despite the later "error".
            if (i == 0)
                return uotkSuccess;
            break;
        case wcError:
            bError = true;
            break;
        case wcWarning:
            bWarning = true;
            break;
        case wcInfo:
            bInfo = true;
            break;
        case wcNone:
            break;
        }
        i = end;
    }
    // When several kinds occur, error outranks warning, which outranks info.
    if (bError)
        return uotkError;
    if (bWarning)
        return uotkWarning;
    if (bInfo)
        return uotkInfo;
    // A line with no class word is a prompt if it holds "?" or ends in ":".
    if (line.contains(u'?') || line.back() == u':')
        return uotkPrompt;
    return uotkText;
}
