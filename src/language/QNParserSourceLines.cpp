#include "QNParserPrivate.h"

#include "QNIdentifiers.h"
#include "QNShareableText.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace QNParserDetail;

namespace {

// Where S first holds the two characters A, B side by side ("/*" or "*/"), or -1; called for
// the line above nearly every declaration, so kept cheaper than a general substring search.
qsizetype IndexOfPair(QStringView S, char16_t A, char16_t B)
{
    const char16_t* chars = S.utf16();
    const qsizetype n = S.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters a step: A is rare in most lines. The character after each step's last
    // is within S.
    const __m128i first = _mm_set1_epi16(short(A));
    for (; i + 8 < n; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, first))); mask != 0;
             mask &= ~(3u << __builtin_ctz(mask))) {
            const qsizetype at = i + __builtin_ctz(mask) / 2;
            if (chars[at + 1] == B)
                return at;
        }
    }
#endif
    for (; i + 1 < n; ++i) {
        if (chars[i] == A && chars[i + 1] == B)
            return i;
    }
    return -1;
}

// Where S first holds a CR or NUL from From on, or S's size.
qsizetype IndexOfCrOrNul(QStringView S, qsizetype From)
{
    const char16_t* chars = S.utf16();
    const qsizetype n = S.size();
    qsizetype i = From;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i nul = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + i));
        const unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, cr), _mm_cmpeq_epi16(chunk, nul))));
        if (mask != 0)
            return i + __builtin_ctz(mask) / 2;
    }
#endif
    while (i < n && chars[i] != u'\r' && chars[i] != 0)
        ++i;
    return i;
}

bool ContainsPair(QStringView S, char16_t A, char16_t B)
{
    return IndexOfPair(S, A, B) >= 0;
}

// Views into LineText.
QStringView StripLineCommentText(QStringView LineText)
{
    QStringView s = TrimLeft(LineText);
    if (!s.startsWith(u"//"))
        return {};
    // The comment ends where the lexer ends it: at a CR (or NUL) inside the line as well.
    s.truncate(IndexOfCrOrNul(s, 2));
    s = s.mid(2);
    if (s.startsWith(u'/') || s.startsWith(u'!'))
        s = s.mid(1);
    if (s.startsWith(u' '))
        s = s.mid(1);
    return TrimRight(s);
}

QStringView StripBlockCommentLineText(QStringView LineText, bool bFirstLine, bool bLastLine)
{
    QStringView s = LineText;
    if (bFirstLine) {
        const qsizetype open = IndexOfPair(s, u'/', u'*');
        if (open >= 0) {
            s = s.mid(open + 2);
            if (s.startsWith(u'*') || s.startsWith(u'!'))
                s = s.mid(1);
        }
    }
    if (bLastLine) {
        const qsizetype close = IndexOfPair(s, u'*', u'/');
        if (close >= 0)
            s = s.left(close);
    }
    s = TrimLeft(s);
    if (s.startsWith(u'*')) {
        s = s.mid(1);
        if (s.startsWith(u' '))
            s = s.mid(1);
    }
    return TrimRight(s);
}

QString NormalizeDocCommentLines(TQNTextBlocks& Texts, const std::vector<QStringView>& Lines)
{
    size_t first = 0;
    size_t last = Lines.size();
    while (first < last && IsBlankText(Lines[first]))
        ++first;
    while (last > first && IsBlankText(Lines[last - 1]))
        --last;
    if (first == last)
        return {};
    // Measured first: written once.
    qsizetype length = qsizetype(last - first - 1) * kCrLf.size();
    for (size_t i = first; i < last; ++i)
        length += Lines[i].size();
    char16_t* const start = Texts.Reserve(length);
    char16_t* out = start;
    for (size_t i = first; i < last; ++i) {
        if (i > first) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
        out = std::copy(Lines[i].utf16(), Lines[i].utf16() + Lines[i].size(), out);
    }
    return Texts.Finish(length);
}

// A copy of a defaultproperties line segment with every comment character blanked, so
// columns stay valid. The block-comment state carries from line to line.
QString StripDefaultPropertiesComments(QStringView S, bool& bInBlockComment)
{
    QString out = S.toString();
    QChar* d = out.data();
    const qsizetype n = out.size();
    QChar quote;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = S[i];
        const QChar next = i + 1 < n ? S[i + 1] : QChar();
        if (bInBlockComment) {
            d[i] = QLatin1Char(' ');
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                d[++i] = QLatin1Char(' ');
                bInBlockComment = false;
            }
            continue;
        }
        if (!quote.isNull()) {
            if (c == quote && S[i - 1] != QLatin1Char('\\'))
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            std::fill(d + i, d + n, QLatin1Char(' '));
            break;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            d[i] = QLatin1Char(' ');
            d[++i] = QLatin1Char(' ');
            bInBlockComment = true;
        }
    }
    return out;
}

// 1-based position of the first "=" outside quotes and brackets, or 0.
qsizetype FindDefaultPropertiesAssignmentPosition(QStringView S)
{
    QChar quote;
    int paren = 0;
    int square = 0;
    int brace = 0;
    const auto down = [](int& count) {
        if (count > 0)
            --count;
    };
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar c = S[i];
        if (!quote.isNull()) {
            if (c == quote && (i == 0 || S[i - 1] != QLatin1Char('\\')))
                quote = QChar();
            continue;
        }
        switch (c.unicode()) {
        case u'"':
        case u'\'':
            quote = c;
            break;
        case u'(':
            ++paren;
            break;
        case u')':
            down(paren);
            break;
        case u'[':
            ++square;
            break;
        case u']':
            down(square);
            break;
        case u'{':
            ++brace;
            break;
        case u'}':
            down(brace);
            break;
        case u'=':
            if (paren == 0 && square == 0 && brace == 0)
                return i + 1;
            break;
        default:
            break;
        }
    }
    return 0;
}

bool IsSkippedControl(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// The next run of word characters after characters 1 to 32 (a view into S); I moves past it.
QStringView ReadWord(QStringView S, qsizetype& I)
{
    while (I < S.size() && IsSkippedControl(S[I]))
        ++I;
    const qsizetype start = I;
    while (I < S.size() && QNIsIdentifierChar(S[I]))
        ++I;
    return S.mid(start, I - start);
}

// Whether a token of Lexer's text, read with or without its texts, is the identifier Word in
// any case.
bool IsDirectiveWord(const TQNLexer& Lexer, const TQNToken& Token, QLatin1StringView Word)
{
    if (Token.Kind != utkIdentifier)
        return false;
    const QStringView chars = Lexer.TokenChars(Token);
    return chars.size() == Word.size() && chars.compare(Word, Qt::CaseInsensitive) == 0;
}

// The value token after "Key =" in a directive, searched from the start of the list.
bool TryGetDirectiveValueToken(const TQNLexer& Lexer, const std::vector<TQNToken>& Tokens, QLatin1StringView KeyName,
                               TQNToken& ValueToken)
{
    for (size_t i = 0; i + 2 < Tokens.size(); ++i) {
        if (IsDirectiveWord(Lexer, Tokens[i], KeyName) && SymbolChar(Lexer, Tokens[i + 1]) == u'=') {
            ValueToken = Tokens[i + 2];
            return true;
        }
    }
    return false;
}

// An identifier as it is, or a closed string or name without its quotes (the position moved
// inside them). Anything else, or an empty result, fails.
bool TryNormalizeDirectiveValueToken(const TQNToken& SourceToken, TQNToken& ValueToken, QString& ValueText)
{
    if (SourceToken.Kind == utkIdentifier) {
        ValueToken = SourceToken;
        ValueText = SourceToken.Text;
        return !ValueText.isEmpty();
    }
    if (!SourceToken.TryGetUnquoted(ValueToken))
        return false;
    ValueText = ValueToken.Text;
    return true;
}

} // namespace

QStringView TQNParser::GetSourceLine(std::int32_t ALine) const
{
    if (ALine < 1 || size_t(ALine) > mLineStarts.size())
        return {};
    const qsizetype begin = mLineStarts[size_t(ALine) - 1];
    qsizetype end = size_t(ALine) < mLineStarts.size() ? mLineStarts[size_t(ALine)] - 1 : mSourceText.size();
    if (end > begin && mSourceText.at(end - 1) == QLatin1Char('\n'))
        --end;
    // A CR before the LF is a character of the token line, but no text taken from the line
    // should carry it.
    if (end > begin && mSourceText.at(end - 1) == QLatin1Char('\r'))
        --end;
    return QStringView(mSourceText).mid(begin, end - begin);
}

QString TQNParser::ExtractLeadingDocComment(const TQNToken& AnchorToken)
{
    // Several declarations on one line share the lines above it.
    if (AnchorToken.Line == mLeadingCacheLine)
        return mLeadingCacheText;
    QString result;
    const std::int32_t lineAbove = AnchorToken.Line - 1;
    if (lineAbove >= 1) {
        const QStringView trimmed = TrimLeft(GetSourceLine(lineAbove));
        std::vector<QStringView>& lines = mCommentLines;
        lines.clear();
        if (trimmed.startsWith(u"//")) {
            for (std::int32_t line = lineAbove; line >= 1; --line) {
                const QStringView text = TrimLeft(GetSourceLine(line));
                if (!text.startsWith(u"//"))
                    break;
                lines.push_back(StripLineCommentText(text));
            }
            std::reverse(lines.begin(), lines.end());
            result = NormalizeDocCommentLines(mTexts, lines);
        } else if (ContainsPair(trimmed, u'*', u'/')) {
            // The nearest line above holding "/*". A line holding only "*/" ends an earlier
            // comment and stops the search, so no comment reaches over other declarations (and
            // texts full of "*/" cannot make every declaration collect the lines above it).
            std::int32_t openLine = 0;
            for (std::int32_t line = lineAbove; line >= 1; --line) {
                const QStringView text = GetSourceLine(line);
                if (ContainsPair(text, u'/', u'*')) {
                    openLine = line;
                    break;
                }
                if (line != lineAbove && ContainsPair(text, u'*', u'/'))
                    break;
            }
            if (openLine > 0) {
                for (std::int32_t line = openLine; line <= lineAbove; ++line)
                    lines.push_back(
                        StripBlockCommentLineText(GetSourceLine(line), line == openLine, line == lineAbove));
                result = NormalizeDocCommentLines(mTexts, lines);
            }
        }
    }
    mLeadingCacheLine = AnchorToken.Line;
    mLeadingCacheText = result;
    return result;
}

QString TQNParser::ExtractTrailingDocComment(const TQNToken& AnchorToken)
{
    const QStringView line = GetSourceLine(AnchorToken.Line);
    // 0-based, after the anchor
    const qsizetype start = qsizetype(AnchorToken.Column) + TokenLength(mLexer, AnchorToken) - 1;
    if (line.size() < start + 1)
        return {};
    // Several anchors on one line: a scan from an earlier anchor that passed this one outside
    // quotes already found the answer. Keeps long lines (CR-only line ends) linear.
    if (AnchorToken.Line == mTrailingLine && start >= mTrailingStart && start <= mTrailingStop) {
        const auto run = std::upper_bound(mTrailingQuotes.begin(), mTrailingQuotes.end(), start,
                                          [](qsizetype index, const auto& r) { return index <= r.first; });
        if (run == mTrailingQuotes.begin() || start > std::prev(run)->second)
            return mTrailingText;
    }

    mTrailingLine = AnchorToken.Line;
    mTrailingStart = start;
    mTrailingQuotes.clear();
    mTrailingText.clear();
    QChar quote;
    qsizetype quoteStart = 0;
    qsizetype i = start;
    for (; i < line.size() - 1; ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (quote == QLatin1Char('"') && c == QLatin1Char('\\')) {
                ++i;
            } else if (c == quote) {
                mTrailingQuotes.emplace_back(quoteStart, i);
                quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            quoteStart = i;
            continue;
        }
        if (c != QLatin1Char('/'))
            continue;
        const QChar next = line[i + 1];
        if (next == QLatin1Char('/')) {
            mTrailingText = mTexts.Keep(StripLineCommentText(line.mid(i)));
            break;
        }
        if (next == QLatin1Char('*')) {
            std::vector<QStringView>& lines = mCommentLines;
            lines.clear();
            const std::int32_t lineCount = std::int32_t(mLineStarts.size());
            for (std::int32_t l = AnchorToken.Line; l <= lineCount; ++l) {
                const QStringView text = l == AnchorToken.Line ? line.mid(i) : GetSourceLine(l);
                const bool bLast = ContainsPair(text, u'*', u'/');
                lines.push_back(StripBlockCommentLineText(text, l == AnchorToken.Line, bLast));
                if (bLast)
                    break;
            }
            mTrailingText = NormalizeDocCommentLines(mTexts, lines);
            break;
        }
    }
    if (!quote.isNull())
        mTrailingQuotes.emplace_back(quoteStart, line.size());
    mTrailingStop = i;
    return mTrailingText;
}

QString TQNParser::ExtractDeclarationTextFromSource(const TQNToken& StartToken, const TQNToken& EndToken)
{
    if (StartToken.Line < 1 || EndToken.Line < StartToken.Line)
        return {};
    const qsizetype endColumn = qsizetype(EndToken.Column) + TokenLength(mLexer, EndToken) - 1;
    if (StartToken.Line == EndToken.Line) {
        // Most declarations stand on one line: one allocation of the exact size.
        const QStringView line = GetSourceLine(StartToken.Line);
        const qsizetype from = std::max<qsizetype>(StartToken.Column, 1);
        const qsizetype to = std::min<qsizetype>(endColumn, line.size());
        const QStringView piece = from > to ? QStringView() : TrimRight(line.mid(from - 1, to - from + 1));
        return piece.isEmpty() ? QString() : mTexts.Keep(piece);
    }
    // The lines' pieces, measured first and then written once; a CR LF goes before each piece
    // that follows some text.
    const auto piece = [&](std::int32_t Line, QStringView& Piece) {
        const QStringView line = GetSourceLine(Line);
        if (line.isEmpty())
            return false;
        const qsizetype from = std::max<qsizetype>(Line == StartToken.Line ? StartToken.Column : 1, 1);
        const qsizetype to = std::min<qsizetype>(Line == EndToken.Line ? endColumn : line.size(), line.size());
        if (from > to)
            return false;
        Piece = TrimRight(line.mid(from - 1, to - from + 1));
        return true;
    };
    qsizetype length = 0;
    QStringView text;
    for (std::int32_t l = StartToken.Line; l <= EndToken.Line; ++l) {
        if (piece(l, text))
            length += (length > 0 ? kCrLf.size() : 0) + text.size();
    }
    if (length == 0)
        return {};
    char16_t* const start = mTexts.Reserve(length);
    char16_t* out = start;
    for (std::int32_t l = StartToken.Line; l <= EndToken.Line; ++l) {
        if (!piece(l, text))
            continue;
        if (out != start) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
        out = std::copy(text.utf16(), text.utf16() + text.size(), out);
    }
    return mTexts.Finish(length);
}

void TQNParser::AddDefaultPropertyAssignments(const TQNToken& OpenBraceToken, const TQNToken& CloseBraceToken)
{
    if (CloseBraceToken.Line < OpenBraceToken.Line)
        return;
    int objectDepth = 0; // inside Begin Object ... End Object
    bool bInBlockComment = false;
    for (std::int32_t l = OpenBraceToken.Line; l <= CloseBraceToken.Line; ++l) {
        const QStringView line = GetSourceLine(l);
        const qsizetype from = l == OpenBraceToken.Line ? OpenBraceToken.Column + 1 : 1; // 1-based
        const qsizetype to =
            std::min<qsizetype>(l == CloseBraceToken.Line ? CloseBraceToken.Column - 1 : line.size(), line.size());
        if (from > to)
            continue;
        const QString cleaned = StripDefaultPropertiesComments(line.mid(from - 1, to - from + 1), bInBlockComment);
        if (IsBlankText(cleaned))
            continue;

        qsizetype i = 0;
        // Word characters are ASCII: comparing in any case is comparing lower-cased.
        const QStringView firstWord = ReadWord(cleaned, i);
        const QStringView secondWord = ReadWord(cleaned, i);
        if (firstWord.compare(QLatin1StringView("begin"), Qt::CaseInsensitive) == 0 && !secondWord.isEmpty()) {
            ++objectDepth;
            continue;
        }
        if (firstWord.compare(QLatin1StringView("end"), Qt::CaseInsensitive) == 0 && !secondWord.isEmpty()) {
            if (objectDepth > 0)
                --objectDepth;
            continue;
        }
        if (objectDepth > 0)
            continue;

        const qsizetype assignment = FindDefaultPropertiesAssignmentPosition(cleaned); // 1-based
        if (assignment == 0)
            continue;
        const qsizetype equals = assignment - 1;
        qsizetype nameStart = 0;
        while (nameStart < equals && IsSkippedControl(cleaned[nameStart]))
            ++nameStart;
        if (nameStart >= equals || !QNIsIdentifierStart(cleaned[nameStart]))
            continue;
        qsizetype nameEnd = nameStart;
        while (nameEnd < equals && QNIsIdentifierChar(cleaned[nameEnd]))
            ++nameEnd;
        const QStringView value = Trim(QStringView(cleaned).mid(assignment));
        if (value.isEmpty())
            continue;
        auto symbol = std::make_unique<TQNSymbol>();
        symbol->Kind = uskExpression;
        const QStringView name = QStringView(cleaned).mid(nameStart, nameEnd - nameStart);
        if (TQNPooledText* word = mLexer.StoredWord(name)) {
            symbol->Name = word->Text.Copy();
            symbol->NormalizedName = word->Form.Copy();
        } else {
            symbol->SetName(name.toString());
        }
        symbol->SetScope(CurrentScope(false, nullptr));
        symbol->Line = l;
        symbol->Column = std::int32_t(from + nameStart);
        symbol->StartPos = 0;
        symbol->EndPos = 0;
        symbol->DeclarationText = mTexts.Keep(Trim(QStringView(cleaned).mid(nameStart)));
        symbol->SetDefaultValueText(mTexts.Keep(value));
        mParsedFile->DefaultValues.push_back(std::move(symbol));
    }
}

void TQNParser::AddExecImportResourceSymbol(const TTokenList& Tokens)
{
    // The tokens come without their texts: only the values' are made.
    if (Tokens.size() < 3 || !IsDirectiveWord(mLexer, Tokens[0], QLatin1StringView("exec")) ||
        !IsDirectiveWord(mLexer, Tokens[2], QLatin1StringView("import")))
        return;
    TQNSymbolKind kind;
    QString typeName;
    QLatin1StringView key;
    if (IsDirectiveWord(mLexer, Tokens[1], QLatin1StringView("mesh"))) {
        kind = uskMeshResource;
        typeName = QNSharedText(u"Mesh");
        key = QLatin1StringView("mesh");
    } else if (IsDirectiveWord(mLexer, Tokens[1], QLatin1StringView("texture"))) {
        kind = uskTextureResource;
        typeName = QNSharedText(u"Texture");
        key = QLatin1StringView("name");
    } else if (IsDirectiveWord(mLexer, Tokens[1], QLatin1StringView("audio"))) {
        kind = uskSoundResource;
        typeName = QNSharedText(u"Sound");
        key = QLatin1StringView("name");
    } else {
        return;
    }

    TQNToken rawValue;
    TQNToken valueToken;
    QString valueText;
    if (!TryGetDirectiveValueToken(mLexer, Tokens, key, rawValue))
        return;
    mLexer.FillTokenText(rawValue);
    if (!TryNormalizeDirectiveValueToken(rawValue, valueToken, valueText))
        return;
    QString groupText;
    TQNToken rawGroup;
    TQNToken groupToken;
    const bool bGroup = TryGetDirectiveValueToken(mLexer, Tokens, QLatin1StringView("group"), rawGroup);
    if (bGroup)
        mLexer.FillTokenText(rawGroup);
    if (!bGroup || !TryNormalizeDirectiveValueToken(rawGroup, groupToken, groupText))
        groupText.clear();

    // The texts may be views of token texts: kept as texts that own their characters.
    const QString name = QNShareableText(valueText);
    TQNSymbol* symbol = AddSymbol(kind, name, TQNLexer::NormalizeIdentifier(name), valueToken, typeName, true);
    symbol->SetResourceGroupName(QNShareableText(groupText));
    symbol->DeclarationText = mTexts.Keep(GetSourceLine(valueToken.Line));
}
