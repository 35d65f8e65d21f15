#pragma once
// Records of one parsed C/C++ file (functions, methods, fields, native registrations, class
// bodies, typedef aliases) and the rules by which C++ names are compared. C++ names compare
// with ASCII letters folded only; class names also match across the A/U/X prefix (AActor is
// Actor).

#include "QNCppTypeSystem.h"
#include "QNSymbols.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

// The key of a C++ name: blanks (code 32 or less) trimmed, ASCII letters lower-cased only.
QString QNCppNormalizeIdentifier(QStringView Identifier);
// An owned copy of the text with blanks (code 32 or less) trimmed at both ends.
QString QNCppTrimmedText(QStringView Text);
// Stores an owned copy of Source in Text (trimmed when bTrim) and its key in Key: the one
// way every record here sets a name.
void QNCppSetKeyedName(const QString& Source, QString& Text, QString& Key, bool bTrim);
// True when the two texts are equal with ASCII letters folded (nothing trimmed). Inline: the
// parser calls it for every word it checks against its tables.
inline bool QNCppTextEqualsIgnoreCase(QStringView A, QLatin1StringView B)
{
    if (A.size() != B.size())
        return false;
    const char16_t* a = A.utf16();
    const char* b = B.data();
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t x = a[i];
        char16_t y = char16_t(static_cast<unsigned char>(b[i]));
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}
bool QNCppTextEqualsIgnoreCase(QStringView A, QStringView B);
// The trimmed name without a leading A, U or X (any case); "U" alone gives "".
QString QNCppStripClassPrefix(QStringView ClassName);
// True when both names are non-empty and equal, with or without the class prefix on either
// side (AActor/Actor, UObject/uobject). A name that strips to nothing matches only itself.
bool QNCppClassNamesMatch(QStringView CandidateClassName, QStringView ExpectedClassName);
// .cpp .cxx .cc .c .h .hpp .hxx .inl, any case.
bool QNCppFileExtensionIsSupported(const QString& AFileName);

enum TQNCppSymbolKind : std::uint8_t {
    cskUnknown,
    cskFunction, // no owner class
    cskMethod,   // has an owner class
    cskField,    // class member or file-level variable
};

// One function, method or variable found in a C++ file. Owned by its parsed file.
class TQNCppSymbol {
    std::unique_ptr<TQNSymbol> mNavigationSymbol; // made on the first NavigationSymbol call

public:
    TQNCppSymbol();
    virtual ~TQNCppSymbol();

    TQNCppSymbol(const TQNCppSymbol&) = delete;
    TQNCppSymbol& operator=(const TQNCppSymbol&) = delete;

    TQNCppSymbolKind Kind = cskUnknown;
    QString Name;
    QString NormalizedName;
    QString OwnerName; // empty for free functions and globals
    QString NormalizedOwnerName;
    QString SourceFileName;
    std::int32_t Line = 1; // of the name token
    std::int32_t Column = 1;
    std::int32_t ParameterCount = -1; // -1: unknown (fields)
    QStringList ParameterTypeNames;   // one base type per parameter, "" where unreadable
    std::int32_t BodyStartLine = 0;   // 0 unless a definition
    std::int32_t BodyEndLine = 0;
    QString DeclarationText; // the name's source line, trimmed
    TQNCppTypeInfo TypeInfo; // return type (empty for constructors/destructors) or field type
    bool bIsDefinition = false;
    bool bIsStatic = false;
    bool bReadOnly = true;

    void SetName(const QString& AName);
    void SetOwnerName(const QString& AName);

    // The script-symbol view that go to declaration opens; refilled on every call. Never
    // null; owned by this symbol and freed with it. Start and end positions are columns on
    // the name's line. Not thread-safe: call on the thread that owns the index.
    TQNSymbol* NavigationSymbol();
};

// One IMPLEMENT_FUNCTION line: native index, owner class and exec function name.
class TQNCppNativeRegistration {
public:
    std::int32_t NativeIndex = -1;
    QString OwnerName;
    QString NormalizedOwnerName;
    QString ExecName;
    QString NormalizedExecName;
    QString SourceFileName;
    std::int32_t Line = 1; // of the exec name
    std::int32_t Column = 1;

    void SetOwnerName(const QString& AName); // trimmed
    void SetExecName(const QString& AName);  // trimmed
};

// One class or struct body.
class TQNCppClassInfo {
public:
    QString Name;
    QString NormalizedName;
    QString ParentName; // first base class; empty when none was read
    QString NormalizedParentName;
    std::int32_t OpenTokenIndex = -1;  // 0-based token index of "{"
    std::int32_t CloseTokenIndex = -1; // of the matching "}"
    std::int32_t BodyDepth = 0;        // brace depth of the tokens directly inside
    std::int32_t StartLine = 1;        // line of the class/struct keyword
    std::int32_t EndLine = 1;          // line of the closing brace

    void SetName(const QString& AName);
    void SetParentName(const QString& AName);
};

// The parse of one C/C++ file. Built by one thread, then only read; it has no lock. Whoever
// creates it owns it until it hands it on.
class TQNCppParsedFile {
public:
    TQNCppParsedFile() = default;
    virtual ~TQNCppParsedFile();

    TQNCppParsedFile(const TQNCppParsedFile&) = delete;
    TQNCppParsedFile& operator=(const TQNCppParsedFile&) = delete;

    QString SourceFileName; // expanded
    // Globals first, then fields class by class, then functions and methods in text order.
    std::vector<std::unique_ptr<TQNCppSymbol>> Symbols;
    std::vector<std::unique_ptr<TQNCppNativeRegistration>> NativeRegistrations; // text order
    std::vector<std::unique_ptr<TQNCppClassInfo>> Classes;                      // keyword order, outer before nested
    QHash<QString, QString> TypeAliases; // alias key -> aliased TypeName; a later typedef wins
};
