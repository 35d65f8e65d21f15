#pragma once
// Type descriptions read from C++ token ranges, and the word tables that tell type words from
// declaration modifiers. Pattern-based: no expansion, no semantic checks. Stateless and
// thread-safe; nothing here throws, a bad range gives an empty answer.

#include "QNCppLexer.h"

#include <QString>
#include <QStringView>

#include <cstdint>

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

// const, volatile, class, struct, typename, signed, unsigned, long, short (any case).
bool QNCppIsTypeQualifier(QStringView TokenText);
// The type qualifiers plus access, storage and inlining words (any case).
bool QNCppIsDeclarationModifier(QStringView TokenText);

// Index of the token that opens the bracket closed at CloseIndex, or -1 (also when the token
// there is not CloseText). Texts compare exactly.
std::int32_t QNCppFindMatchingBackward(const TQNCppTokenList& Tokens, std::int32_t CloseIndex, QStringView OpenText,
                                       QStringView CloseText);

// Reads the type of the inclusive token range into TypeInfo (cleared first) and returns
// whether a type name was found. ">>" closes two template levels. References and array
// suffixes are not recorded.
bool QNCppExtractTypeInfo(const TQNCppTokenList& Tokens, std::int32_t StartIndex, std::int32_t EndIndex,
                          TQNCppTypeInfo& TypeInfo);
