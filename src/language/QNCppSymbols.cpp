/*
 * Implements the name rules declared in the header and the setters of every parsed record. Case
 * folding covers ASCII A–Z only, and trimming removes every code up to 32. Each name setter goes
 * through QNCppSetKeyedName, so every name field gets an owned text plus a key from
 * QNCppNormalizeIdentifier. Class names may also match across a leading A, U or X.
 * TQNCppSymbol::NavigationSymbol turns a C++ record into the script-side TQNSymbol that navigation
 * opens.
 */
#include "QNCppSymbols.h"

#include <QFileInfo>

namespace {

// Folds only A–Z (code + 32); every other character, accented letters included, stays as it is, so
// "É" and "é" give different keys.
char16_t FoldAscii(char16_t C)
{
    return (C >= u'A' && C <= u'Z') ? char16_t(C + 32) : C;
}

// Blanks are every code up to 32, so tabs, line breaks and other control characters are trimmed
// too; an empty or all-blank view gives an empty view.
QStringView TrimBlanks(QStringView S)
{
    qsizetype start = 0;
    qsizetype end = S.size();
    while (start < end && S[start].unicode() <= 32)
        ++start;
    while (end > start && S[end - 1].unicode() <= 32)
        --end;
    return S.sliced(start, end - start);
}

// Token texts may borrow the parser's source buffer; records always own their text.
QString OwnedText(QStringView S)
{
    return QString(S.constData(), S.size());
}

// Shares an owned string; copies one that views borrowed characters.
QString OwnedText(const QString& S)
{
    // A string Qt reports as mutable (it has an allocated data header) is shared by reference; any
    // other non-empty string is copied, so a record never points at characters it does not hold.
    return S.data_ptr().isMutable() || S.isEmpty() ? S : QString(S.constData(), S.size());
}

bool EqualIgnoringCase(QStringView A, QStringView B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        if (FoldAscii(A[i].unicode()) != FoldAscii(B[i].unicode()))
            return false;
    }
    return true;
}

// Drops the first character whenever it is A, U or X in any case, whatever follows: "AActor" gives
// "Actor", "Xyz" gives "yz", and "U" gives "".
QStringView StripPrefix(QStringView Trimmed)
{
    if (!Trimmed.isEmpty()) {
        switch (FoldAscii(Trimmed[0].unicode())) {
        case u'a':
        case u'u':
        case u'x':
            return Trimmed.sliced(1);
        default:
            break;
        }
    }
    return Trimmed;
}

} // namespace

QString QNCppNormalizeIdentifier(QStringView Identifier)
{
    const QStringView trimmed = TrimBlanks(Identifier);
    // Folding maps one UTF-16 unit to one, so the key has exactly the trimmed length and can be
    // written straight into an uninitialized string.
    QString result(trimmed.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        out[i] = FoldAscii(trimmed[i].unicode());
    return result;
}

void QNCppSetKeyedName(const QString& Source, QString& Text, QString& Key, bool bTrim)
{
    // Key is built from the untrimmed Source but the normalizer trims it anyway: with bTrim false,
    // " AActor " keeps its blanks in Text while Key is "aactor".
    Text = bTrim ? OwnedText(TrimBlanks(QStringView(Source))) : OwnedText(Source);
    Key = QNCppNormalizeIdentifier(Source);
}

QString QNCppTrimmedText(QStringView Text)
{
    return OwnedText(TrimBlanks(Text));
}

bool QNCppTextEqualsIgnoreCase(QStringView A, QStringView B)
{
    return EqualIgnoringCase(A, B);
}

QString QNCppStripClassPrefix(QStringView ClassName)
{
    return OwnedText(StripPrefix(TrimBlanks(ClassName)));
}

bool QNCppClassNamesMatch(QStringView CandidateClassName, QStringView ExpectedClassName)
{
    const QStringView candidate = TrimBlanks(CandidateClassName);
    const QStringView expected = TrimBlanks(ExpectedClassName);
    // Empty or all-blank names never match, not even each other.
    if (candidate.isEmpty() || expected.isEmpty())
        return false;
    if (EqualIgnoringCase(candidate, expected))
        return true;
    // A name that strips to nothing ("A", "U") must not match every other such name.
    const QStringView strippedCandidate = StripPrefix(candidate);
    const QStringView strippedExpected = StripPrefix(expected);
    // Example: "AActor" against "actor" fails the whole-name compare, then strips to "Actor" and
    // matches here; "UFoo" against "AFoo" matches only at the last step, where both lose their
    // prefix.
    if (!strippedCandidate.isEmpty() && EqualIgnoringCase(strippedCandidate, expected))
        return true;
    if (!strippedExpected.isEmpty() && EqualIgnoringCase(candidate, strippedExpected))
        return true;
    return !strippedCandidate.isEmpty() && EqualIgnoringCase(strippedCandidate, strippedExpected);
}

bool QNCppFileExtensionIsSupported(const QString& AFileName)
{
    static const QLatin1StringView extensions[] = {
        QLatin1StringView("cpp"), QLatin1StringView("cxx"), QLatin1StringView("cc"),  QLatin1StringView("c"),
        QLatin1StringView("h"),   QLatin1StringView("hpp"), QLatin1StringView("hxx"), QLatin1StringView("inl"),
    };
    // suffix() is the text after the last dot, so "a.tar.H" is tested as "H" and matches; a name
    // with no dot gives an empty suffix, which no extension equals.
    const QString suffix = QFileInfo(AFileName).suffix();
    for (const QLatin1StringView extension : extensions) {
        if (QNCppTextEqualsIgnoreCase(suffix, extension))
            return true;
    }
    return false;
}

TQNCppSymbol::TQNCppSymbol() = default;
TQNCppSymbol::~TQNCppSymbol() = default;

void TQNCppSymbol::SetName(const QString& AName)
{
    QNCppSetKeyedName(AName, Name, NormalizedName, false);
}

void TQNCppSymbol::SetOwnerName(const QString& AName)
{
    QNCppSetKeyedName(AName, OwnerName, NormalizedOwnerName, false);
}

TQNSymbol* TQNCppSymbol::NavigationSymbol()
{
    // Made once and reused: every call returns the same pointer and overwrites each field below,
    // so a caller holding the pointer sees the values of the latest call.
    if (!mNavigationSymbol)
        mNavigationSymbol = std::make_unique<TQNSymbol>();
    TQNSymbol& view = *mNavigationSymbol;
    // Only fields become variables; functions, methods and unknown kinds all show as functions,
    // with a fixed label in place of a type.
    view.Kind = Kind == cskField ? uskVariable : uskFunction;
    view.SetName(Name);
    if (Kind == cskField)
        view.TypeName = TypeInfo.TypeName;
    else
        view.TypeName = bIsDefinition ? QStringLiteral("C++ implementation") : QStringLiteral("C++ declaration");
    view.SetOwnerNames(OwnerName);
    view.SetSourceFileName(SourceFileName);
    view.Line = Line;
    view.Column = Column;
    view.StartPos = Column;
    // The name spans columns Column through Column + length - 1 on its line: "Foo" at column 5
    // gives 5 to 7.
    view.EndPos = Column + std::int32_t(Name.size()) - 1;
    view.DeclarationText = DeclarationText;
    view.SetDocComment(QString());
    view.SetResourceGroupName(QString());
    view.SetDefaultValueText(QString());
    view.bReadOnly = bReadOnly;
    view.bStatic = bIsStatic;
    return mNavigationSymbol.get();
}

void TQNCppNativeRegistration::SetOwnerName(const QString& AName)
{
    // Registration names are trimmed in both text and key, unlike symbol and class names, whose
    // text keeps its blanks.
    QNCppSetKeyedName(AName, OwnerName, NormalizedOwnerName, true);
}

void TQNCppNativeRegistration::SetExecName(const QString& AName)
{
    QNCppSetKeyedName(AName, ExecName, NormalizedExecName, true);
}

void TQNCppClassInfo::SetName(const QString& AName)
{
    QNCppSetKeyedName(AName, Name, NormalizedName, false);
}

void TQNCppClassInfo::SetParentName(const QString& AName)
{
    QNCppSetKeyedName(AName, ParentName, NormalizedParentName, false);
}

TQNCppParsedFile::~TQNCppParsedFile()
{
    // Freed in this order: aliases, classes, registrations, symbols.
    TypeAliases.clear();
    Classes.clear();
    NativeRegistrations.clear();
    Symbols.clear();
}
