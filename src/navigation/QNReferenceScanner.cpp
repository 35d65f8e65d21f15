/*
 * Reads single source lines for Find References. It splits, normalises and hashes texts, locates
 * identifiers and their neighbours by 1-based position, classifies a use by the characters around
 * it, and recognises resource names in object literals, Key= hints and #exec lines. Every routine
 * works only on its arguments and shares no state. CharAt and the NonSpace helpers map positions
 * outside the line to NUL, 0 or length + 1, so callers can step past either end without bounds
 * checks. QNReferenceSourceHashOfLines and QNNormalizedReferenceText must agree on the CR LF added
 * after every line, or stored hashes stop matching.
 */
#include "QNReferenceScanner.h"

#include "QNLexer.h"
#include "QNIdentifiers.h"
#include "QNResolverScanner.h"

#include <QLatin1StringView>

namespace {

// The character at a 1-based position, NUL outside the line.
QChar CharAt(const QString& S, int Position)
{
    return Position >= 1 && Position <= S.size() ? S.at(Position - 1) : QChar(0);
}

// The Count characters from a 1-based position are exactly Text.
bool TextAt(const QString& S, int Position, QLatin1StringView Text)
{
    return Position >= 1 && Position - 1 + Text.size() <= S.size() &&
           QStringView(S).mid(Position - 1, Text.size()) == Text;
}

bool AnyTextAt(const QString& S, int Position, std::initializer_list<const char*> Texts)
{
    // Each text is tried in turn at the same position; an empty list gives false.
    for (const char* text : Texts)
        if (TextAt(S, Position, QLatin1StringView(text)))
            return true;
    return false;
}

// The run of identifier characters ending at P; empty when S[P] is none.
QString IdentifierEndingAt(const QString& S, int P)
{
    int start = P;
    // Walks left while characters are identifier characters; afterwards start is both the 1-based
    // position before the run and the 0-based index of its first character. In "ab cd" with P 5 it
    // stops at 3, and mid(3, 2) gives "cd".
    while (start >= 1 && QNReferenceIdentifierChar(S.at(start - 1)))
        --start;
    return S.mid(start, P - start);
}

std::uint32_t HashStep(std::uint32_t Hash, char16_t Unit)
{
    // QNReferenceSourceHash and QNReferenceSourceHashOfLines must use this same step to give equal
    // results for the same text.
    return ((Hash << 5) | (Hash >> 27)) ^ Unit;
}

} // namespace

// --- Texts ---------------------------------------------------------------------------------

QStringList QNSplitReferenceLines(const QString& Text)
{
    QStringList lines;
    const qsizetype n = Text.size();
    const QChar* data = Text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        // The text before a break becomes a line even when empty, so "a\r\n\nb" splits into "a",
        // "" and "b".
        lines.append(Text.mid(start, i - start));
        // A CR directly followed by LF is one break: the LF is skipped so it does not end an extra
        // empty line.
        if (c == QLatin1Char('\r') && i + 1 < n && data[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break is the final line; a trailing break adds nothing, and an empty
    // text gives an empty list.
    if (start < n)
        lines.append(Text.mid(start));
    return lines;
}

QString QNNormalizedReferenceText(const QStringList& Lines)
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : Lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : Lines) {
        text += line;
        // Every line, the last included, gets CR LF, so an empty list gives "" but a list holding
        // one empty line gives "\r\n".
        text += QLatin1StringView("\r\n");
    }
    return text;
}

std::uint32_t QNReferenceSourceHash(const QString& Text)
{
    // Seeded with the length, so an empty text stays 0.
    std::uint32_t hash = std::uint32_t(Text.size());
    for (const QChar c : Text)
        hash = HashStep(hash, c.unicode());
    return hash;
}

std::uint32_t QNReferenceSourceHashOfLines(const QStringList& Lines)
{
    qsizetype size = 0;
    for (const QString& line : Lines)
        size += line.size() + 2;
    // The seed must equal the length of the normalised text: each line's length plus 2 for the CR
    // LF that QNNormalizedReferenceText appends.
    std::uint32_t hash = std::uint32_t(size);
    for (const QString& line : Lines) {
        for (const QChar c : line)
            hash = HashStep(hash, c.unicode());
        // CR then LF after every line, as the joined text has them: for the single line "a" the
        // seed 3 becomes 1, then 45, then 1450, the hash of "a\r\n".
        hash = HashStep(HashStep(hash, u'\r'), u'\n');
    }
    return hash;
}

// --- Positions -------------------------------------------------------------------------------

bool QNReferenceIdentifierChar(QChar C)
{
    return QNIsIdentifierChar(C);
}

bool QNGetIdentifierRangeAt(const QString& S, int Column, int& StartColumn, int& EndColumn)
{
    return TQNResolverScanner::GetIdentifierRangeAt(S, Column, StartColumn, EndColumn);
}

int QNNextNonSpacePosition(const QString& S, int Start)
{
    int p = Start < 1 ? 1 : Start;
    while (p <= S.size() && QNIsBlank(S.at(p - 1)))
        ++p;
    return p;
}

int QNPreviousNonSpacePosition(const QString& S, int Start)
{
    // A start beyond the line is clamped to its last character; a start below 1 skips the loop and
    // yields 0.
    int p = Start > S.size() ? int(S.size()) : Start;
    while (p >= 1 && QNIsBlank(S.at(p - 1)))
        --p;
    return p < 0 ? 0 : p;
}

// --- Classification ----------------------------------------------------------------------------

QString QNWordBeforeQualifiedIdentifier(const QString& S, int StartColumn)
{
    int p = QNPreviousNonSpacePosition(S, StartColumn - 1);
    // Each "." steps back over blanks, one identifier and blanks again, so package qualifiers are
    // skipped: in "class B extends Pkg.A" with A at 21 this ends at 15 and returns "extends".
    while (CharAt(S, p) == QLatin1Char('.')) {
        p = QNPreviousNonSpacePosition(S, p - 1);
        while (p >= 1 && QNReferenceIdentifierChar(S.at(p - 1)))
            --p;
        p = QNPreviousNonSpacePosition(S, p);
    }
    // p 0 means the line start was reached with no word before the name.
    return p >= 1 ? IdentifierEndingAt(S, p) : QString();
}

bool QNReferenceIsInheritance(const QString& S, int StartColumn)
{
    const QString word = QNWordBeforeQualifiedIdentifier(S, StartColumn);
    return word.compare(QLatin1StringView("extends"), Qt::CaseInsensitive) == 0 ||
           word.compare(QLatin1StringView("expands"), Qt::CaseInsensitive) == 0;
}

int QNPositionAfterIndexedReference(const QString& S, int Start)
{
    int q = QNNextNonSpacePosition(S, Start);
    // Each bracket group is followed to its match by counting depth: in "X[a[1]] = 2" from 2 the
    // depth goes 1, 2, 1, 0 ending at 7, and the result is 9, the "=".
    while (CharAt(S, q) == QLatin1Char('[')) {
        int depth = 0;
        for (; q <= S.size(); ++q) {
            const QChar c = S.at(q - 1);
            if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']') && --depth == 0)
                break;
        }
        // An unclosed bracket ends the scan at length + 1, which callers see as nothing after the
        // name.
        if (q > S.size())
            return int(S.size()) + 1;
        q = QNNextNonSpacePosition(S, q + 1);
    }
    return q;
}

bool QNReferenceIsWrite(const QString& S, int StartColumn, int IdentifierLength)
{
    if (StartColumn <= 0 || IdentifierLength <= 0)
        return false;
    const int p = QNPreviousNonSpacePosition(S, StartColumn - 1);
    // p is the last non-blank before the name, so the two characters ending there are checked for
    // a prefix ++ or --; p > 1 keeps p - 1 inside the line.
    if (p > 1 && AnyTextAt(S, p - 1, {"++", "--"}))
        return true;
    const int q = QNPositionAfterIndexedReference(S, StartColumn + IdentifierLength);
    // Nothing after the name, or a member access, counts as a read: in X.Y = 1 the assignment
    // targets Y, not X.
    if (q > S.size() || S.at(q - 1) == QLatin1Char('.'))
        return false;
    if (AnyTextAt(S, q, {"++", "--"}))
        return true;
    // A lone = assigns while == compares; <=, >= and != begin with another character, miss the
    // list below and read.
    if (S.at(q - 1) == QLatin1Char('='))
        return !TextAt(S, q, QLatin1StringView("=="));
    // Each operator must start exactly at q; <<= and >>= are listed whole because their first
    // character alone does not count.
    return AnyTextAt(S, q, {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "$=", "@=", "<<=", ">>=", "**="});
}

TQNReferenceKind QNClassifyReferenceKind(TQNSymbolKind TargetKind, const QString& LineText, int StartColumn,
                                         int IdentifierLength)
{
    // Checked before the target kind, so any name after extends or expands is a derived class
    // whatever kind was searched for.
    if (QNReferenceIsInheritance(LineText, StartColumn))
        return urkInheritance;
    switch (TargetKind) {
    case uskFunction:
    case uskOperator:
        // A function counts as called only when the next non-blank character after its name is
        // "("; otherwise it is a plain reference.
        if (CharAt(LineText, QNNextNonSpacePosition(LineText, StartColumn + IdentifierLength)) == QLatin1Char('('))
            return urkCall;
        return urkReference;
    case uskClass:
    case uskStruct:
    case uskEnum:
        return urkTypeReference;
    case uskVariable:
    case uskParameter:
    case uskLocalVariable:
        return QNReferenceIsWrite(LineText, StartColumn, IdentifierLength) ? urkWrite : urkRead;
    case uskEnumTag:
    case uskConst:
        return urkRead;
    default:
        return urkReference;
    }
}

// --- Resources ------------------------------------------------------------------------------------

TQNSymbolKind QNResourceKindFromObjectType(const QString& TypeWord)
{
    // Matched after lower-casing, so the type word's case does not matter.
    const QString word = TypeWord.toLower();
    if (word == u"mesh" || word == u"lodmesh" || word == u"vertmesh" || word == u"skeletalmesh")
        return uskMeshResource;
    if (word == u"texture" || word == u"scriptedtexture" || word == u"firetexture" || word == u"wettexture" ||
        word == u"icetexture" || word == u"watertexture" || word == u"cubemap")
        return uskTextureResource;
    if (word == u"sound")
        return uskSoundResource;
    return uskUnknown;
}

bool QNTryParseObjectResourceAt(const QString& S, int IdentifierStartColumn, int IdentifierEndColumn,
                                TQNSymbolKind& ResourceKind, QString& PackageName, QString& GroupName)
{
    // The outputs are cleared first, so every false return leaves uskUnknown and empty names.
    ResourceKind = uskUnknown;
    PackageName.clear();
    GroupName.clear();
    if (IdentifierStartColumn < 1 || IdentifierEndColumn < IdentifierStartColumn)
        return false;
    int open = 0;
    // Walks left from just before the identifier to the opening quote, through package and group
    // segments; a blank, parenthesis, comma, semicolon or = first means the identifier is not
    // inside a literal.
    for (int p = IdentifierStartColumn - 1; p >= 1 && p <= S.size(); --p) {
        const QChar c = S.at(p - 1);
        if (c == QLatin1Char('\'')) {
            open = p;
            break;
        }
        if (QNIsBlank(c) || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') ||
            c == QLatin1Char(';') || c == QLatin1Char('='))
            return false;
    }
    // The quote must not be the first character, since the object type word has to end just before
    // it.
    if (open < 2)
        return false;
    // indexOf takes a 0-based index, so searching from IdentifierEndColumn starts at the character
    // after the identifier.
    const qsizetype closeIndex = S.indexOf(QLatin1Char('\''), IdentifierEndColumn);
    if (closeIndex < 0)
        return false;
    const TQNSymbolKind kind = QNResourceKindFromObjectType(IdentifierEndingAt(S, open - 1));
    if (!QNSymbolKindIsResource(kind))
        return false;
    // In "Mesh=LodMesh'Pkg.Grp.Name'" with Name at 22..25 the quote is at 13 and the closing one
    // at index 25, so path is "Pkg.Grp.Name", lastDot 7 and lastSegmentColumn 13 + 1 + 8 = 22,
    // equal to the start; the type word is "LodMesh".
    const QString path = S.mid(open, closeIndex - open);
    const qsizetype lastDot = path.lastIndexOf(QLatin1Char('.'));
    const QString lastSegment = path.mid(lastDot + 1);
    const int lastSegmentColumn = open + 1 + int(lastDot + 1);
    const QString identifier = S.mid(IdentifierStartColumn - 1, IdentifierEndColumn - IdentifierStartColumn + 1);
    // The identifier must be the literal's last segment and start at its column; a name in the
    // package or group part is refused.
    if (TQNLexer::NormalizeIdentifier(lastSegment) != TQNLexer::NormalizeIdentifier(identifier) ||
        lastSegmentColumn != IdentifierStartColumn)
        return false;
    ResourceKind = kind;
    // A literal without dots has no package or group; one dot gives only a package.
    if (lastDot < 0)
        return true;
    const qsizetype firstDot = path.indexOf(QLatin1Char('.'));
    PackageName = path.left(firstDot);
    // With more than three segments the group is everything between the first and last dot, dots
    // included; in the example above it is "Grp" with package "Pkg".
    if (firstDot != lastDot)
        GroupName = path.mid(firstDot + 1, lastDot - firstDot - 1);
    return true;
}

bool QNLineIsExecDirective(const QString& S)
{
    const int p = QNNextNonSpacePosition(S, 1);
    // Needs at least five characters from the first non-blank, then compares "#exec" without case.
    if (p + 4 > S.size() || QStringView(S).mid(p - 1, 5).compare(QLatin1StringView("#exec"), Qt::CaseInsensitive) != 0)
        return false;
    // The word must end there: "#execute" is no directive, while a line ending right after "#exec"
    // is.
    return p + 5 > S.size() || QNIsBlank(S.at(p + 4));
}

bool QNTryGetExecDirectiveWords(const QString& S, QString& CommandName, QString& ActionName)
{
    CommandName.clear();
    ActionName.clear();
    TQNLexer lexer(S);
    if (!lexer.NextToken().IsSymbol(QLatin1StringView("#")) ||
        !lexer.NextToken().IsIdentifier(QLatin1StringView("exec")))
        return false;
    const TQNToken command = lexer.NextToken();
    if (command.Kind != utkIdentifier)
        return false;
    CommandName = command.LowerText;
    const TQNToken action = lexer.NextToken();
    // The action is optional: a non-identifier token after the command leaves it empty while the
    // result stays true.
    if (action.Kind == utkIdentifier)
        ActionName = action.LowerText;
    return !CommandName.isEmpty();
}

bool QNTryGetAssignmentKeyBeforeIdentifier(const QString& S, int IdentifierStartColumn, QString& KeyName)
{
    KeyName.clear();
    int p = IdentifierStartColumn - 1;
    // One quote directly before the identifier is stepped over so quoted values find their key: in
    // "Skin = 'Foo'" the key read is "skin".
    if (CharAt(S, p) == QLatin1Char('"') || CharAt(S, p) == QLatin1Char('\''))
        --p;
    p = QNPreviousNonSpacePosition(S, p);
    if (CharAt(S, p) != QLatin1Char('='))
        return false;
    // Blanks between the key and = are allowed on both sides.
    p = QNPreviousNonSpacePosition(S, p - 1);
    if (p < 1)
        return false;
    KeyName = IdentifierEndingAt(S, p).toLower();
    return !KeyName.isEmpty();
}

bool QNTryGetResourceKindHint(const QString& S, int IdentifierStartColumn, TQNSymbolKind& ResourceKind)
{
    ResourceKind = uskUnknown;
    QString key;
    if (!QNTryGetAssignmentKeyBeforeIdentifier(S, IdentifierStartColumn, key))
        return false;
    // Exact keys are tried before the #exec check, so MESH= names a mesh even on an #exec line.
    if (key == u"mesh" || key == u"meshmap") {
        ResourceKind = uskMeshResource;
    } else if (key == u"texture") {
        ResourceKind = uskTextureResource;
    } else if (key == u"sound") {
        ResourceKind = uskSoundResource;
    } else if (QNLineIsExecDirective(S)) {
        // On an #exec line only the name an import gives counts; FILE= and the like name no
        // resource.
        QString command;
        QString action;
        // TEXTURE IMPORT gives a texture and AUDIO IMPORT a sound; other commands leave the kind
        // unknown, and because this branch takes every #exec line the substring rules below never
        // apply there.
        if (key == u"name" && QNTryGetExecDirectiveWords(S, command, action) && action == u"import") {
            if (command == u"texture")
                ResourceKind = uskTextureResource;
            else if (command == u"audio")
                ResourceKind = uskSoundResource;
        }
    } else if (key.contains(QLatin1StringView("sound"))) {
        // The substring rules run in order, so a key containing both sound and mesh or texture,
        // such as "soundmesh", counts as a sound.
        ResourceKind = uskSoundResource;
    } else if (key.size() >= 5 && key.endsWith(QLatin1StringView("mesh"))) {
        ResourceKind = uskMeshResource;
    } else if (key.contains(QLatin1StringView("texture")) || key.contains(QLatin1StringView("skin")) ||
               key == u"icon") {
        ResourceKind = uskTextureResource;
    }
    return ResourceKind != uskUnknown;
}

QString QNResourceLogicalKey(const QString& PackageName, const TQNSymbol* Symbol)
{
    if (!Symbol)
        return {};
    const QChar separator(1);
    // The kind is written as its decimal number and the name as stored; only package and group are
    // lower-cased here, and the #1 separator keeps the four fields apart.
    return PackageName.toLower() + separator + QString::number(int(Symbol->Kind)) + separator + Symbol->NormalizedName +
           separator + Symbol->ResourceGroupName().toLower();
}
