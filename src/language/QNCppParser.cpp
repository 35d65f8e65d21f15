#include "QNCppParserPrivate.h"

#include <QDir>

using namespace QNCppParserDetail;

namespace {

// The tokens single passes start from, noted by ScanBrackets so those passes need not walk
// every token again; each list ascending.
struct TTokenMarks {
    TDepthList Registrations;  // IMPLEMENT_FUNCTION words
    TDepthList Typedefs;       // typedef words
    TDepthList ClassKeywords;  // class and struct words outside parentheses
    TDepthList FileSemicolons; // ";" at brace depth 0
    TDepthList Semicolons;     // every ";"
    TDepthList CallNames;      // identifiers followed by "("
};

// For every "(" and "{", the index of its matching ")" or "}" (else -1): one linear pass,
// equal to a forward search from each opening, so unbalanced text never costs a scan to the
// end per candidate.
// Brace depths before each token (when Depths is given), the matches and the marks (when
// Marks is given), in one pass over the tokens. Inline: Parse, its hot caller, then runs it
// without a call and with its lists known.
inline TDepthList ScanBrackets(const TQNCppTokenList& Tokens, TDepthList* Depths, TTokenMarks* Marks = nullptr)
{
    TDepthList matches(Tokens.size(), -1);
    if (Depths)
        Depths->assign(Tokens.size(), 0);
    std::vector<std::int32_t> parens;
    std::vector<std::int32_t> braces;
    if (Marks) {
        // Typical code has a statement or a call every eight tokens or so.
        Marks->Semicolons.reserve(Tokens.size() / 8);
        Marks->CallNames.reserve(Tokens.size() / 8);
    }
    std::int32_t depth = 0;
    for (std::size_t i = 0; i < Tokens.size(); ++i) {
        if (Depths)
            (*Depths)[i] = depth;
        const TQNCppToken& token = Tokens[i];
        if (Marks && token.Kind == ctkIdentifier) {
            // By length first: most words have none of the marked lengths.
            switch (token.Length()) {
            case 18:
                if (IsWord(Tokens, token, QLatin1StringView("IMPLEMENT_FUNCTION")))
                    Marks->Registrations.push_back(std::int32_t(i));
                break;
            case 7:
                if (IsWord(Tokens, token, QLatin1StringView("typedef")))
                    Marks->Typedefs.push_back(std::int32_t(i));
                break;
            case 5:
                if (parens.empty() && IsWord(Tokens, token, QLatin1StringView("class")))
                    Marks->ClassKeywords.push_back(std::int32_t(i));
                break;
            case 6:
                if (parens.empty() && IsWord(Tokens, token, QLatin1StringView("struct")))
                    Marks->ClassKeywords.push_back(std::int32_t(i));
                break;
            default:
                break;
            }
            continue;
        }
        switch (token.Code) {
        case u';':
            if (Marks) {
                if (depth == 0)
                    Marks->FileSemicolons.push_back(std::int32_t(i));
                Marks->Semicolons.push_back(std::int32_t(i));
            }
            break;
        case u'(':
            parens.push_back(std::int32_t(i));
            if (Marks && i > 0 && Tokens[i - 1].Kind == ctkIdentifier)
                Marks->CallNames.push_back(std::int32_t(i - 1));
            break;
        case u'{':
            ++depth;
            braces.push_back(std::int32_t(i));
            break;
        case u')':
            if (!parens.empty()) {
                matches[std::size_t(parens.back())] = std::int32_t(i);
                parens.pop_back();
            }
            break;
        case u'}':
            if (depth > 0)
                --depth;
            if (!braces.empty()) {
                matches[std::size_t(braces.back())] = std::int32_t(i);
                braces.pop_back();
            }
            break;
        default:
            break;
        }
    }
    return matches;
}

} // namespace

namespace QNCppParserDetail {

TDepthList BuildMatches(const TQNCppTokenList& Tokens)
{
    return ScanBrackets(Tokens, nullptr);
}

} // namespace QNCppParserDetail

std::unique_ptr<TQNCppParsedFile> TQNCppParser::Parse(const QString& AFileName, const QString& SourceText)
{
    auto file = std::make_unique<TQNCppParsedFile>();
    file->SourceFileName =
        AFileName.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(AFileName));

    TQNCppTokenList tokens;
    std::vector<std::int32_t> lineStarts;
    TQNCppLexer::TokenizeBorrowed(SourceText, &tokens, &lineStarts);
    // The tokenizer saw every line break already; the lines are cut at its line starts
    // instead of scanning the text again.
    TQNCppSourceLines lines;
    lines.reserve(lineStarts.size());
    const QStringView text(SourceText);
    for (std::size_t i = 0; i < lineStarts.size(); ++i) {
        const qsizetype start = lineStarts[i];
        qsizetype end = i + 1 < lineStarts.size() ? lineStarts[i + 1] : text.size();
        if (end > start && text[end - 1] == u'\n')
            --end;
        if (end > start && text[end - 1] == u'\r')
            --end;
        lines.push_back(text.sliced(start, end - start));
    }
    // Brace depths and bracket matches are computed once and shared by the passes.
    TDepthList depths;
    TTokenMarks marks;
    const TDepthList matches = ScanBrackets(tokens, &depths, &marks);

    {
        TTextCache names(lines);
        ParseNativeRegistrationsWith(tokens, matches, &marks.Registrations, names, *file);
        ParseTypeAliasesWith(tokens, &marks.Typedefs, *file);
        ParseClassesWith(tokens, depths, matches, &marks.ClassKeywords, names, *file);
        ParseGlobalVariablesWith(tokens, depths, &marks.FileSemicolons, names, *file);
        ParseFieldsWith(tokens, depths, &marks.Semicolons, names, *file);
        ParseFunctionsWith(tokens, depths, matches, &marks.CallNames, names, *file);
    } // the records' strings stand on their own from here
    return file;
}

bool TQNCppParser::TokenIs(const TQNCppTokenList& Tokens, std::int32_t Index, QStringView Text)
{
    return Index >= 0 && std::size_t(Index) < Tokens.size() && Tokens.Text(std::size_t(Index)) == Text;
}

bool TQNCppParser::TokenIsIdentifier(const TQNCppTokenList& Tokens, std::int32_t Index)
{
    return Index >= 0 && std::size_t(Index) < Tokens.size() && Tokens[std::size_t(Index)].Kind == ctkIdentifier;
}

std::int32_t TQNCppParser::FindMatchingToken(const TQNCppTokenList& Tokens, std::int32_t OpenIndex,
                                             QStringView OpenText, QStringView CloseText)
{
    if (!TokenIs(Tokens, OpenIndex, OpenText))
        return -1;
    std::int32_t depth = 0;
    for (std::size_t i = std::size_t(OpenIndex); i < Tokens.size(); ++i) {
        const QStringView text = Tokens.Text(i);
        if (text == OpenText) {
            ++depth;
        } else if (text == CloseText) {
            if (depth == 1)
                return std::int32_t(i);
            --depth;
        }
    }
    return -1;
}

void TQNCppParser::BuildBraceDepths(const TQNCppTokenList& Tokens, std::vector<std::int32_t>& BraceDepths)
{
    BraceDepths.assign(Tokens.size(), 0);
    std::int32_t depth = 0;
    for (std::size_t i = 0; i < Tokens.size(); ++i) {
        BraceDepths[i] = depth;
        if (Is(Tokens[i], u'{'))
            ++depth;
        else if (Is(Tokens[i], u'}') && depth > 0)
            --depth;
    }
}

void TQNCppParser::SplitSourceLines(const QString& SourceText, TQNCppSourceLines& Lines)
{
    Lines.clear();
    const char16_t* text = reinterpret_cast<const char16_t*>(SourceText.utf16());
    const qsizetype length = SourceText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c > u'\r' || (c != u'\r' && c != u'\n'))
            continue;
        Lines.emplace_back(text + start, i - start);
        if (c == u'\r' && i + 1 < length && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    Lines.emplace_back(text + start, length - start);
}

QString TQNCppParser::GetSourceLine(const TQNCppSourceLines& Lines, std::int32_t LineNumber)
{
    if (LineNumber < 1 || std::size_t(LineNumber) > Lines.size())
        return QString();
    return QNCppTrimmedText(Lines[std::size_t(LineNumber - 1)]);
}
