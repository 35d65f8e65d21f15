#pragma once
// Type descriptions read from C++ token ranges, and the word tables that tell type words from
// declaration modifiers. Pattern-based: no expansion, no semantic checks. Stateless and
// thread-safe; nothing here throws, a bad range gives an empty answer.

#include "QNCppLexer.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <vector>

// One C++ type as written: base name, template element and pointer depths.
class TQNCppTypeInfo {
public:
    QString TypeName;           // trimmed, as written
    QString NormalizedTypeName; // key of TypeName
    QString ElementTypeName;    // for a template type, the element inside the angle brackets
    QString NormalizedElementTypeName;
    std::int32_t PointerDepth = 0;        // stars outside the template brackets
    std::int32_t ElementPointerDepth = 0; // stars after the element inside the brackets
    bool bIsArray = false;                // declarator had a bracketed array suffix

    void Clear();
    void SetTypeName(const QString& AName);
    void SetElementTypeName(const QString& AName);
    bool IsValid() const { return !NormalizedTypeName.isEmpty(); }
    // The type of one element: the template element, else the type without its array flag;
    // an invalid (empty) description when neither applies.
    TQNCppTypeInfo IndexedType() const;
};

// A fixed set of lower-case words matched with ASCII letters folded. Most texts are rejected
// by length and first character before any comparison. Immutable after construction, so a
// shared table is thread-safe; the words must be string literals (they are not copied).
class TQNCppWordTable {
public:
    TQNCppWordTable(std::initializer_list<const char*> Words);
    bool Contains(QStringView Text) const;

private:
    static constexpr qsizetype MaxLength = 31;
    std::vector<QLatin1StringView> mWords;             // sorted by length
    std::uint8_t mFirstOfLength[MaxLength + 2] = {};   // index of the first word of each length
    std::uint32_t mFirstCharMasks[MaxLength + 1] = {}; // by length: the words' first characters
};

// const, volatile, class, struct, typename, signed, unsigned, long, short (any case).
bool QNCppIsTypeQualifier(QStringView TokenText);
// The type qualifiers plus access, storage and inlining words (any case).
bool QNCppIsDeclarationModifier(QStringView TokenText);

// Index of the token that opens the bracket closed at CloseIndex, or -1 (also when the token
// there is not CloseText). Texts compare exactly.
std::int32_t QNCppFindMatchingBackward(const TQNCppTokenList& Tokens, std::int32_t CloseIndex, QStringView OpenText,
                                       QStringView CloseText);

// Where the type of a token range stands: the token indices of the base and element names
// (-1 when none) and the pointer depths. What QNCppExtractTypeInfo reads, for callers that
// fill the names themselves.
struct TQNCppTypeTokens {
    std::int32_t TypeNameIndex = -1;
    std::int32_t ElementTypeNameIndex = -1;
    std::int32_t PointerDepth = 0;
    std::int32_t ElementPointerDepth = 0;
};
// False (and an empty result) for a bad range or when no type name was found.
bool QNCppFindTypeTokens(const TQNCppTokenList& Tokens, std::int32_t StartIndex, std::int32_t EndIndex,
                         TQNCppTypeTokens& Result);

// Reads the type of the inclusive token range into TypeInfo (cleared first) and returns
// whether a type name was found. ">>" closes two template levels. References and array
// suffixes are not recorded.
bool QNCppExtractTypeInfo(const TQNCppTokenList& Tokens, std::int32_t StartIndex, std::int32_t EndIndex,
                          TQNCppTypeInfo& TypeInfo);
