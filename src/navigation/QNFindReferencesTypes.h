#pragma once
// What Find References works with: the identity of the declaration searched for, and the
// places found. An identity names a declaration by its names and position instead of pointing
// at a symbol, because a search re-parses files into the index, which frees the symbols of the
// previous parses.

#include "QNSymbols.h"

#include <QString>

#include <cstdint>
#include <vector>

// The key under which a file's symbols are compared: the index's file key (expanded path in
// lower case; a name without a folder part, such as "<compiler-builtins>" or an untitled
// document, only lower-cased). Empty stays empty. A key only compares: it is no name to read
// or open on a case-sensitive disk.
QString NormalizeSymbolFileName(const QString& AFileName);

// One declaration across re-parses. A value: copy it, never share it.
struct TQNSymbolIdentity {
    TQNSymbolKind Kind = uskUnknown;
    QString NormalizedName;
    QString SourceFileName;    // file key (NormalizeSymbolFileName)
    QString OwnerClassName;    // lower case
    QString OwnerStateName;    // lower case, empty outside states
    QString OwnerFunctionName; // lower case, empty for members
    QString ResourceGroupName; // lower case, empty when none
    bool bStatic = false;
    std::int32_t Line = 0; // of the declaration's name, 1-based
    std::int32_t Column = 0;
    // The declaring file as the parser was given it: the name that is read, listed and opened.
    QString FileName;

    // Kind uskUnknown, empty texts, line and column 0 for null.
    static TQNSymbolIdentity FromSymbol(const TQNSymbol* Symbol);
    // A kind, a name, a file and a position.
    bool IsValid() const;
    // The symbol is this very declaration: kind, name, file key, position, owners, group and
    // static flag all equal. False for null.
    bool Matches(const TQNSymbol* Symbol) const;
};

// The ordinals order items of one place: keep the order.
enum TQNReferenceKind : std::uint8_t {
    urkDeclaration,
    urkReference,
    urkRead,
    urkWrite,
    urkCall,
    urkTypeReference,
    urkInheritance,
    urkEventCallback,
    urkEventScoreCallback,
    urkEventSetCallback,
    urkEventClearCallback,
    urkEventSend,
    urkEventStart,
    urkEventEnd,
    urkEventClear,
};

// "Declaration", "Read", "Derived class", "Send event", ...; "Reference" outside the table.
QString QNReferenceKindToText(TQNReferenceKind Kind);

// One place found.
struct TQNReferenceItem {
    TQNReferenceKind Kind = urkReference;
    QString FileName;      // the file as scanned
    std::int32_t Line = 1; // 1-based
    std::int32_t Column = 1;
    QString LineText;             // the whole source line at scan time, untrimmed
    std::uint32_t SourceHash = 0; // QNReferenceSourceHash of the file's normalised text; 0 for none

    // Copies every field; nothing for null.
    void AssignFrom(const TQNReferenceItem* Source);
};

using TQNReferenceItemList = std::vector<TQNReferenceItem>;
using TQNSymbolIdentityList = std::vector<TQNSymbolIdentity>;
