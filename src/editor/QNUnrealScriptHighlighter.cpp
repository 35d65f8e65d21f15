/*
 * Highlights UnrealScript text token by token for the editor's highlighter framework, and
 * registers itself under the "Unreal" name during static initialization. Next dispatches on
 * fRange, the state carried from one line to the next (open block comment, directive, or comment
 * inside a directive). Otherwise it dispatches on the current character through NextProcedure,
 * where each *Proc advances mRun and sets FTokenID. Identifiers are classified by hashing their
 * characters into a slot table built once from KeyWordList; KeyWordFunc confirms the exact word,
 * and Extra227KeywordKind covers a few further words. GetTokenAttribute maps the token kind to one
 * of the attributes the constructor creates.
 */
#include "QNUnrealScriptHighlighter.h"

#include "QNIdentifiers.h"

#include <QStringList>

namespace {

// clang-format off
constexpr std::array<const char*, TQNUnrealScriptHighlighter::KeywordCount> KeyWordList = {
    "abstract", "always", "array", "arraycount", "assert", "auto", "automated", "bool", "boundingbox",
    "boundingvolume", "break", "button", "byte", "cache", "cacheexempt", "case", "catch", "class", "coerce",
    "collapsecategories", "color", "config", "const", "continue", "coords", "cpptext", "cross", "default",
    "defaultproperties", "delegate", "delete", "dependson", "deprecated", "do", "dontcollapsecategories",
    "dot", "each", "edfindable", "editconst", "editconstarray", "editinline", "editinlinenew",
    "editinlinenotify", "editinlineuse", "else", "enum", "enumcount", "event", "exec", "expands", "explicit",
    "export", "exportstructs", "extends", "false", "final", "float", "for", "foreach", "function", "global",
    "globalconfig", "goto", "guid", "hidecategories", "hidedropdown", "hideparent", "if", "ignores", "import",
    "init", "input", "insert", "instanced", "int", "intrinsic", "invariant", "iterator", "latent", "length",
    "local", "localized", "long", "mesh", "model", "mutable", "name", "native", "nativereplication", "new",
    "noexport", "none", "noteditinlinenew", "notplaceable", "nousercreate", "operator", "optional", "out",
    "parseconfig", "perobjectconfig", "placeable", "plane", "pointer", "postoperator", "preoperator",
    "private", "protected", "register", "reliable", "remove", "replication", "return", "rng", "rot",
    "rotator", "safereplace", "scale", "scriptconst", "self", "showcategories", "simulated", "singular",
    "skip", "sound", "state", "static", "stop", "string", "struct", "super", "switch", "texture", "transient",
    "travel", "true", "unreliable", "until", "var", "vect", "vector", "void", "while", "within",
};
// clang-format on

constexpr std::array<TtkTokenKind, TQNUnrealScriptHighlighter::KeywordCount> KeyWordKinds = {
    tkKey2,   tkKey2, tkKey,  tkKey,  tkKey,  tkKey,  tkKey,  tkKey, tkKey,  tkKey,    tkKey,  tkKey,  tkKey,
    tkKey,    tkKey,  tkKey,  tkKey,  tkKey,  tkKey,  tkKey,  tkKey, tkKey,  tkKey2,   tkKey,  tkKey,  tkKey,
    tkSymbol, tkKey,  tkKey,  tkKey2, tkKey,  tkKey,  tkKey2, tkKey, tkKey,  tkSymbol, tkKey,  tkKey2, tkKey2,
    tkKey2,   tkKey2, tkKey2, tkKey2, tkKey2, tkKey,  tkKey,  tkKey, tkKey,  tkKey,    tkKey,  tkKey,  tkKey,
    tkKey,    tkKey,  tkKey,  tkKey2, tkKey,  tkKey,  tkKey,  tkKey, tkKey,  tkKey,    tkKey,  tkKey,  tkKey,
    tkKey,    tkKey,  tkKey,  tkKey,  tkKey,  tkKey,  tkKey,  tkKey, tkKey2, tkKey,    tkKey2, tkKey2, tkKey,
    tkKey2,   tkKey,  tkKey,  tkKey2, tkKey,  tkKey,  tkKey,  tkKey, tkKey,  tkKey2,   tkKey2, tkKey,  tkKey2,
    tkKey,    tkKey,  tkKey2, tkKey2, tkKey,  tkKey,  tkKey,  tkKey, tkKey,  tkKey2,   tkKey,  tkKey,  tkKey,
    tkKey,    tkKey2, tkKey2, tkKey,  tkKey2, tkKey2, tkKey2, tkKey, tkKey,  tkKey,    tkKey,  tkKey2, tkKey,
    tkKey,    tkKey,  tkKey,  tkKey2, tkKey2, tkKey,  tkKey,  tkKey, tkKey2, tkKey,    tkKey,  tkKey,  tkKey2,
    tkKey,    tkKey,  tkKey2, tkKey,  tkKey,  tkKey2, tkKey,  tkKey, tkKey,  tkKey,    tkKey,  tkKey,  tkKey,
};

// Same formula as HashKey, but over a C string; the two must stay identical or lookups miss their
// slot. Unsigned arithmetic wraps, so long words still hash. For "do": 100*701 = 70100, then
// 70100*41 + 111*701 = 2951911, before the modulo.
unsigned HashOf(const char* Word)
{
    unsigned h = 0;
    for (; *Word; ++Word)
        h = h * 41u + static_cast<unsigned>(static_cast<unsigned char>(*Word)) * 701u;
    return h;
}

// Keyword index per hash slot, -1 for none; the 143 words have 143 different slots.
const std::array<int, TQNUnrealScriptHighlighter::KeywordSlotCount>& KeyIndices()
{
    // Built on the first call only; each keyword's index is written into its slot, and a second
    // word landing in the same slot would overwrite the first.
    static const std::array<int, TQNUnrealScriptHighlighter::KeywordSlotCount> table = [] {
        std::array<int, TQNUnrealScriptHighlighter::KeywordSlotCount> indices{};
        indices.fill(-1);
        for (int i = 0; i < TQNUnrealScriptHighlighter::KeywordCount; ++i)
            indices[HashOf(KeyWordList[static_cast<std::size_t>(i)]) % TQNUnrealScriptHighlighter::KeywordSlotCount] =
                i;
        return indices;
    }();
    return table;
}


// Hex digits, 'x', the suffix letters l, L, u, U and '.' all continue a number; NextProcedure
// decides whether a number starts at all, by its digit check.
bool IsNumberChar(char16_t C)
{
    return C == u'.' || (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F') || C == u'l' ||
           C == u'L' || C == u'u' || C == u'U' || C == u'x' || C == u'X';
}

// Default file filter in "description|patterns" form; IsFilterStored compares against it.
const char* const CppFilter =
    "C/C++ Files (*.c;*.cpp;*.cc;*.h;*.hpp;*.hh;*.cxx;*.hxx;*.cu)|*.c;*.cpp;*.cc;*.h;*.hpp;*.hh;*.cxx;*.hxx;*.cu";
const char* const LanguageName = "Unreal";

// Runs during static initialization and adds a factory for the language name to the placeable
// highlighter registry.
const bool Registered = [] {
    TQNHighlighterBase::RegisterPlaceableHighlighter(QString::fromLatin1(LanguageName),
                                                     [] { return std::make_unique<TQNUnrealScriptHighlighter>(); });
    return true;
}();

} // namespace

const std::array<const char*, TQNUnrealScriptHighlighter::KeywordCount>& TQNUnrealScriptHighlighter::KeyWords()
{
    return KeyWordList;
}

TQNUnrealScriptHighlighter::TQNUnrealScriptHighlighter()
{
    (void)Registered;
    SetCaseSensitive(false);
    // Each attribute gets a storage name and a display name, is handed to AddAttribute, and that
    // call's result is kept in a field for GetTokenAttribute and GetDefaultAttribute.
    auto add = [this](const char* Name, const char* Friendly, unsigned Style) {
        auto attr = std::make_unique<TQNHighlighterAttribute>(QString::fromLatin1(Name), QString::fromLatin1(Friendly));
        attr->SetStyle(Style);
        return AddAttribute(std::move(attr));
    };
    mCommentAttri = add("Comment", "Comment", fsItalic);
    mIdentifierAttri = add("Identifier", "Identifier", fsNone);
    mInvalidAttri = add("IllegalChar", "Illegal Char", fsNone);
    mKeyAttri = add("ReservedWord", "Reserved Word", fsBold);
    mKey2Attri = add("SecondReservedWord", "Second Reserved Word", fsBold);
    mNumberAttri = add("Number", "Number", fsNone);
    mSpaceAttri = add("Space", "Space", fsNone);
    mStringAttri = add("String", "String", fsNone);
    mSingleStringAttri = add("SingleQuotedString", "Single Quoted String", fsNone);
    mSymbolAttri = add("Symbol", "Symbol", fsNone);
    mDirecAttri = add("Directive", "Directive", fsNone);
    // Must run before any line is scanned, since IdentKind calls through fIdentFuncTable.
    InitIdent();
    fRange = rsUnKnown;
    SetDefaultFilter(QString::fromLatin1(CppFilter));
}

TQNUnrealScriptHighlighter::~TQNUnrealScriptHighlighter() = default;

void TQNUnrealScriptHighlighter::InitIdent()
{
    const auto& indices = KeyIndices();
    // Slots holding a keyword get KeyWordFunc; empty slots get AltFunc, so an identifier that
    // lands there is rejected without comparing characters.
    for (int slot = 0; slot < KeywordSlotCount; ++slot)
        fIdentFuncTable[static_cast<std::size_t>(slot)] = indices[static_cast<std::size_t>(slot)] >= 0
                                                              ? &TQNUnrealScriptHighlighter::KeyWordFunc
                                                              : &TQNUnrealScriptHighlighter::AltFunc;
}

// Consumes identifier characters from Start, leaves their count in fStringLen for IdentProc and
// KeyWordFunc, and returns the slot.
unsigned TQNUnrealScriptHighlighter::HashKey(int Start)
{
    unsigned h = 0;
    int run = Start;
    while (QNIsIdentifierChar(At(run))) {
        h = h * 41u + static_cast<unsigned>(At(run)) * 701u;
        ++run;
    }
    fStringLen = run - Start;
    return h % KeywordSlotCount;
}

TtkTokenKind TQNUnrealScriptHighlighter::IdentKind(int Start)
{
    fToIdent = Start;
    const unsigned slot = HashKey(Start);
    // Calls through the slot's member-function pointer. If that yields a plain identifier, the
    // extra word list gets a chance: "map" becomes tkKey.
    const TtkTokenKind kind = (this->*fIdentFuncTable[slot])(static_cast<int>(slot));
    return kind == tkIdentifier ? Extra227KeywordKind() : kind;
}

TtkTokenKind TQNUnrealScriptHighlighter::KeyWordFunc(int Slot) const
{
    // Only reached for slots that hold a keyword, so index is not -1 here.
    const int index = KeyIndices()[static_cast<std::size_t>(Slot)];
    const char* word = KeyWordList[static_cast<std::size_t>(index)];
    int i = 0;
    // Matches exactly, case included, against the lower-case list. Then the keyword must end at
    // the same length. "states" in the slot of "state" fails at i = 5, where word[5] is '\0'.
    // "stat", were it to land there, passes the loop but fails because word[4] is 'e'.
    for (; i < fStringLen; ++i) {
        if (word[i] == '\0' || At(fToIdent + i) != static_cast<char16_t>(word[i]))
            return tkIdentifier;
    }
    return word[i] == '\0' ? KeyWordKinds[static_cast<std::size_t>(index)] : tkIdentifier;
}

TtkTokenKind TQNUnrealScriptHighlighter::AltFunc(int) const
{
    return tkIdentifier;
}

TtkTokenKind TQNUnrealScriptHighlighter::Extra227KeywordKind() const
{
    // The scanned line is lower case already.
    const QStringView word(mLine + fToIdent, fStringLen);
    if (word == u"map" || word == u"any" || word == u"typecast" || word == u"rotang" || word == u"sizeof")
        return tkKey;
    if (word == u"nowarn" || word == u"autodestruct")
        return tkKey2;
    return tkIdentifier;
}

void TQNUnrealScriptHighlighter::Next()
{
    // The token start is recorded before any procedure moves mRun.
    mTokenPos = mRun;
    // A range left by the previous line decides how this line continues; otherwise the state is
    // reset and the character at mRun chooses the procedure.
    switch (fRange) {
    case rsAnsiC:
    case rsDirectiveComment:
        AnsiCProc();
        break;
    case rsDirective:
        DirectiveProc();
        break;
    default:
        fRange = rsUnKnown;
        NextProcedure();
        break;
    }
}

void TQNUnrealScriptHighlighter::NextProcedure()
{
    // Multi-character operators are matched longest first by looking ahead: "<<=" gives one
    // three-character token, "<<" a two-character one, "<" a single one.
    const char16_t c = At(mRun);
    switch (c) {
    case 0:
        NullProc();
        return;
    case 10:
        LFProc();
        return;
    case 13:
        CRProc();
        return;
    case u'"':
        StringProc();
        return;
    case u'#':
        DirectiveProc();
        return;
    case u'$':
    case u'@':
        FTokenID = tkSymbol;
        ++mRun;
        return;
    case u'\'':
        AsciiCharProc();
        return;
    case u'/':
        SlashProc();
        return;
    case u'!':
        At(mRun + 1) == u'=' ? SymbolProc(2, xtkNotEqual) : SymbolProc(1, xtkLogComplement);
        return;
    case u'%':
        At(mRun + 1) == u'=' ? SymbolProc(2, xtkModAssign) : SymbolProc(1, xtkMod);
        return;
    case u'&':
        if (At(mRun + 1) == u'&')
            SymbolProc(2, xtkLogAnd);
        else if (At(mRun + 1) == u'=')
            SymbolProc(2, xtkAndAssign);
        else
            SymbolProc(1, xtkAnd);
        return;
    case u'*':
        At(mRun + 1) == u'=' ? SymbolProc(2, xtkMultiplyAssign) : SymbolProc(1, xtkStar);
        return;
    case u'+':
        if (At(mRun + 1) == u'+')
            SymbolProc(2, xtkIncrement);
        else if (At(mRun + 1) == u'=')
            SymbolProc(2, xtkAddAssign);
        else
            SymbolProc(1, xtkAdd);
        return;
    case u'-':
        if (At(mRun + 1) == u'-')
            SymbolProc(2, xtkDecrement);
        else if (At(mRun + 1) == u'=')
            SymbolProc(2, xtkSubtractAssign);
        else if (At(mRun + 1) == u'>')
            SymbolProc(2, xtkArrow);
        else
            SymbolProc(1, xtkSubtract);
        return;
    // Only three dots form an ellipsis; ".." is scanned as two single points.
    case u'.':
        if (At(mRun + 1) == u'.' && At(mRun + 2) == u'.')
            SymbolProc(3, xtkEllipse);
        else
            SymbolProc(1, xtkPoint);
        return;
    case u':':
        At(mRun + 1) == u':' ? SymbolProc(2, xtkScopeResolution) : SymbolProc(1, xtkColon);
        return;
    case u'<':
        if (At(mRun + 1) == u'<')
            At(mRun + 2) == u'=' ? SymbolProc(3, xtkShiftLeftAssign) : SymbolProc(2, xtkShiftLeft);
        else if (At(mRun + 1) == u'=')
            SymbolProc(2, xtkLessThanEqual);
        else
            SymbolProc(1, xtkLessThan);
        return;
    case u'=':
        At(mRun + 1) == u'=' ? SymbolProc(2, xtkLogEqual) : SymbolProc(1, xtkAssign);
        return;
    case u'>':
        if (At(mRun + 1) == u'>')
            At(mRun + 2) == u'=' ? SymbolProc(3, xtkShiftRightAssign) : SymbolProc(2, xtkShiftRight);
        else if (At(mRun + 1) == u'=')
            SymbolProc(2, xtkGreaterThanEqual);
        else
            SymbolProc(1, xtkGreaterThan);
        return;
    case u'^':
        At(mRun + 1) == u'=' ? SymbolProc(2, xtkXorAssign) : SymbolProc(1, xtkXor);
        return;
    case u'|':
        if (At(mRun + 1) == u'|')
            SymbolProc(2, xtkLogOr);
        else if (At(mRun + 1) == u'=')
            SymbolProc(2, xtkIncOrAssign);
        else
            SymbolProc(1, xtkIncOr);
        return;
    case u'(':
        SymbolProc(1, xtkRoundOpen);
        return;
    case u')':
        SymbolProc(1, xtkRoundClose);
        return;
    case u'[':
        SymbolProc(1, xtkSquareOpen);
        return;
    case u']':
        SymbolProc(1, xtkSquareClose);
        return;
    case u'{':
        SymbolProc(1, xtkBraceOpen);
        return;
    case u'}':
        SymbolProc(1, xtkBraceClose);
        return;
    case u',':
        SymbolProc(1, xtkComma);
        return;
    case u';':
        SymbolProc(1, xtkSemiColon);
        return;
    case u'?':
        SymbolProc(1, xtkQuestion);
        return;
    case u'~':
        SymbolProc(1, xtkBitComplement);
        return;
    default:
        break;
    }
    // For characters not handled above: anything at or below 32 is space, a digit starts a number,
    // an identifier start begins a word, and anything else is one unknown character.
    if (c <= 32)
        SpaceProc();
    else if (c >= u'0' && c <= u'9')
        NumberProc();
    else if (QNIsIdentifierStart(c))
        IdentProc();
    else
        UnknownProc();
}

void TQNUnrealScriptHighlighter::SymbolProc(int Length, TxtkTokenKind Kind)
{
    FTokenID = tkSymbol;
    FExtTokenID = Kind;
    mRun += Length;
}

void TQNUnrealScriptHighlighter::NullProc()
{
    FTokenID = tkNull;
    ++mRun;
}

void TQNUnrealScriptHighlighter::LFProc()
{
    FTokenID = tkSpace;
    ++mRun;
}

void TQNUnrealScriptHighlighter::CRProc()
{
    FTokenID = tkSpace;
    ++mRun;
    // A CR followed by LF is consumed as one space token.
    if (At(mRun) == 10)
        ++mRun;
}

void TQNUnrealScriptHighlighter::SpaceProc()
{
    FTokenID = tkSpace;
    ++mRun;
    // A run of spaces stops where IsLineEnd says the line ends, so the end is left for its own
    // token.
    while (At(mRun) <= 32 && !IsLineEnd(mRun))
        ++mRun;
}

void TQNUnrealScriptHighlighter::UnknownProc()
{
    FTokenID = tkUnknown;
    ++mRun;
}

void TQNUnrealScriptHighlighter::IdentProc()
{
    FTokenID = IdentKind(mRun);
    mRun += fStringLen;
}

void TQNUnrealScriptHighlighter::NumberProc()
{
    FTokenID = tkNumber;
    ++mRun;
    // In "0..9" the '.' after '0' is followed by another '.', so the number ends there and the
    // dots become symbols. In "1.5f" all four characters stay in the number.
    while (IsNumberChar(At(mRun))) {
        if (At(mRun) == u'.' && At(mRun + 1) == u'.')
            break;
        ++mRun;
    }
}

void TQNUnrealScriptHighlighter::SlashProc()
{
    if (At(mRun + 1) == u'/') {
        FTokenID = tkComment;
        mRun += 2;
        while (!IsLineEnd(mRun))
            ++mRun;
    } else if (At(mRun + 1) == u'*') {
        FTokenID = tkComment;
        fRange = rsAnsiC;
        mRun += 2;
        while (!IsLineEnd(mRun)) {
            if (At(mRun) == u'*' && At(mRun + 1) == u'/') {
                mRun += 2;
                fRange = rsUnKnown;
                break;
            }
            ++mRun;
        }
    } else if (At(mRun + 1) == u'=') {
        SymbolProc(2, xtkDivideAssign);
    } else {
        SymbolProc(1, xtkDivide);
    }
}

void TQNUnrealScriptHighlighter::AnsiCProc()
{
    // At the line end inside a comment a null token is produced while fRange stays as it is, so
    // the comment goes on into the next line.
    if (IsLineEnd(mRun)) {
        NullProc();
        return;
    }
    FTokenID = tkComment;
    while (!IsLineEnd(mRun)) {
        if (At(mRun) == u'*' && At(mRun + 1) == u'/') {
            mRun += 2;
            // A comment opened inside a directive returns to rsDirective, so the rest of that line
            // is scanned as directive again.
            fRange = fRange == rsDirectiveComment ? rsDirective : rsUnKnown;
            return;
        }
        ++mRun;
    }
}

void TQNUnrealScriptHighlighter::StringProc()
{
    FTokenID = tkString;
    // A string opening with three quotes jumps to the third one, so the loop treats that as the
    // opening quote. An empty "" is unaffected, because its third character is not a quote.
    if (At(mRun + 1) == u'"' && At(mRun + 2) == u'"')
        mRun += 2;
    do {
        if (IsLineEnd(mRun))
            break;
        // A backslash before a quote, a backslash or LF takes the next character too, so a\"b
        // stays inside one string.
        if (At(mRun) == u'\\') {
            const char16_t next = At(mRun + 1);
            if (next == u'"' || next == u'\\' || next == 10)
                ++mRun;
        }
        ++mRun;
    } while (At(mRun) != u'"');
    // An unterminated string stops at the line end without consuming it; otherwise the closing
    // quote is included in the token.
    if (!IsLineEnd(mRun))
        ++mRun;
}

void TQNUnrealScriptHighlighter::AsciiCharProc()
{
    // Single-quoted text, such as the name in class'SomethingCorona', becomes tkString2, with \'
    // skipped as an escape.
    FTokenID = tkString2;
    do {
        if (IsLineEnd(mRun))
            break;
        if (At(mRun) == u'\\' && At(mRun + 1) == u'\'')
            ++mRun;
        ++mRun;
    } while (At(mRun) != u'\'');
    if (!IsLineEnd(mRun))
        ++mRun;
}

void TQNUnrealScriptHighlighter::DirectiveProc()
{
    // At the line end NextProcedure produces the end token; on an empty line (mRun 0) the
    // directive state is dropped first.
    if (IsLineEnd(mRun)) {
        if (mRun == 0)
            fRange = rsUnKnown;
        NextProcedure();
        return;
    }
    FTokenID = tkDirective;
    for (;;) {
        if (IsLineEnd(mRun)) {
            fRange = rsUnKnown;
            return;
        }
        if (At(mRun) == u'/' && At(mRun + 1) == u'*') {
            fRange = rsDirectiveComment;
            return;
        }
        if (At(mRun) == u'/' && At(mRun + 1) == u'/') {
            fRange = rsUnKnown;
            return;
        }
        ++mRun;
    }
}

bool TQNUnrealScriptHighlighter::GetEol() const
{
    // True only once mRun has stepped one past mLineLength, as NullProc's single step does from
    // mLineLength.
    return mRun == mLineLength + 1;
}

int TQNUnrealScriptHighlighter::GetRange() const
{
    return static_cast<int>(fRange);
}

void TQNUnrealScriptHighlighter::SetRange(int Value)
{
    // Values outside rsANil..rsUnKnown fall back to rsUnKnown.
    fRange = Value >= rsANil && Value <= rsUnKnown ? static_cast<TRangeState>(Value) : rsUnKnown;
}

void TQNUnrealScriptHighlighter::ResetRange()
{
    fRange = rsUnKnown;
}

int TQNUnrealScriptHighlighter::GetTokenKind() const
{
    return static_cast<int>(FTokenID);
}

TQNHighlighterAttribute* TQNUnrealScriptHighlighter::GetTokenAttribute() const
{
    switch (FTokenID) {
    case tkComment:
        return mCommentAttri;
    case tkDirective:
        return mDirecAttri;
    case tkIdentifier:
        return mIdentifierAttri;
    case tkKey:
        return mKeyAttri;
    case tkKey2:
        return mKey2Attri;
    case tkNumber:
        return mNumberAttri;
    case tkSpace:
        return mSpaceAttri;
    case tkString:
        return mStringAttri;
    case tkString2:
        return mSingleStringAttri;
    case tkSymbol:
        return mSymbolAttri;
    case tkUnknown:
        return mInvalidAttri;
    case tkNull:
        break;
    }
    // tkNull has no attribute, and the caller gets nullptr.
    return nullptr;
}

TQNHighlighterAttribute* TQNUnrealScriptHighlighter::GetDefaultAttribute(int Index) const
{
    // Only six generic attribute indices are answered; any other index gives nullptr.
    switch (Index) {
    case SYN_ATTR_COMMENT:
        return mCommentAttri;
    case SYN_ATTR_IDENTIFIER:
        return mIdentifierAttri;
    case SYN_ATTR_KEYWORD:
        return mKeyAttri;
    case SYN_ATTR_STRING:
        return mStringAttri;
    case SYN_ATTR_WHITESPACE:
        return mSpaceAttri;
    case SYN_ATTR_SYMBOL:
        return mSymbolAttri;
    default:
        return nullptr;
    }
}

QString TQNUnrealScriptHighlighter::GetSampleSource() const
{
    // Built once on the first call; the lines are joined with CRLF.
    static const QStringList lines = {
        QStringLiteral("//----Comment-----------------------------------------------------------"),
        QStringLiteral("class TestObject expands Object native;"),
        QString(),
        QStringLiteral(
            "#exec MESH IMPORT MESH=Something ANIVFILE=MODELS\\Something_a.3d DATAFILE=MODELS\\Something_d.3d "
            "X=0 Y=0 Z=0 MLOD=0"),
        QStringLiteral("var() Sound HitSound;"),
        QString(),
        QStringLiteral("function Cast()"),
        QStringLiteral("{"),
        QStringLiteral("    Super.Cast();"),
        QStringLiteral("    CastTime = 50;"),
        QStringLiteral("    Spawn( class'SomethingCorona',,, GetStartLoc(), Pawn(Owner).ViewRotation );"),
        QStringLiteral("    SetFollowPawn( Pawn(Owner) );"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("defaultproperties"),
        QStringLiteral("{"),
        QStringLiteral("    PickupMessage=\"You have picked up the test object.\""),
        QStringLiteral("}"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString TQNUnrealScriptHighlighter::GetLanguageName() const
{
    return QString::fromLatin1(LanguageName);
}

QString TQNUnrealScriptHighlighter::GetFriendlyLanguageName() const
{
    return QString::fromLatin1(LanguageName);
}

unsigned TQNUnrealScriptHighlighter::GetCapabilities() const
{
    // Adds hcUserSettings to whatever the base reports.
    return TQNHighlighterBase::GetCapabilities() | hcUserSettings;
}

bool TQNUnrealScriptHighlighter::IsFilterStored() const
{
    // The filter counts as stored only when it differs from the C/C++ filter the constructor sets
    // as default.
    return DefaultFilter() != QString::fromLatin1(CppFilter);
}
