/*
 * Declares the UnrealScript scanner's token kinds, symbol sub-kinds and range states, and the
 * highlighter class that reports them. Next dispatches to one of the private per-character
 * procedures, which set FTokenID; symbols go through SymbolProc, which also records FExtTokenID.
 * An identifier's kind comes from IdentKind, which hashes the word with HashKey into one of the
 * KeywordSlotCount slots of fIdentFuncTable and calls the member function stored there, either
 * KeyWordFunc or AltFunc as filled in by InitIdent. GetRange and SetRange expose fRange, so a
 * line's scan can resume in the state the previous line ended in.
 */
#pragma once
// The UnrealScript syntax highlighter of every script editor. Scans one line at a time; the
// range value carries block comments and #directives from line to line. Keywords are matched in
// any case (the scan sees a lower-cased copy of the line). Sets font styles only; colours come
// from the colour scheme applied to each instance. UI thread only; one instance per editor.

#include "QNHighlighterBase.h"

#include <array>
#include <cstdint>

// Token classes a scan step can produce; GetTokenID returns the last one, and each value is paired
// with one of the attribute pointers below.
enum TtkTokenKind : std::uint8_t {
    tkComment,
    tkDirective,
    tkIdentifier,
    tkKey,
    tkKey2,
    tkNull,
    tkNumber,
    tkSpace,
    tkString,
    tkString2,
    tkSymbol,
    tkUnknown,
};

// Finer kinds of a tkSymbol token, chosen by SymbolProc's caller from the operator characters it
// matched.
enum TxtkTokenKind : std::uint8_t {
    xtkAdd,
    xtkAddAssign,
    xtkAnd,
    xtkAndAssign,
    xtkArrow,
    xtkAssign,
    xtkBitComplement,
    xtkBraceClose,
    xtkBraceOpen,
    xtkColon,
    xtkComma,
    xtkDecrement,
    xtkDivide,
    xtkDivideAssign,
    xtkEllipse,
    xtkGreaterThan,
    xtkGreaterThanEqual,
    xtkIncOr,
    xtkIncOrAssign,
    xtkIncrement,
    xtkLessThan,
    xtkLessThanEqual,
    xtkLogAnd,
    xtkLogComplement,
    xtkLogEqual,
    xtkLogOr,
    xtkMod,
    xtkModAssign,
    xtkMultiplyAssign,
    xtkNotEqual,
    xtkPoint,
    xtkQuestion,
    xtkRoundClose,
    xtkRoundOpen,
    xtkScopeResolution,
    xtkSemiColon,
    xtkShiftLeft,
    xtkShiftLeftAssign,
    xtkShiftRight,
    xtkShiftRightAssign,
    xtkSquareClose,
    xtkSquareOpen,
    xtkStar,
    xtkSubtract,
    xtkSubtractAssign,
    xtkXor,
    xtkXorAssign,
};

// The editor stores the ordinal as each line's range value.
enum TRangeState : std::uint8_t {
    rsANil,
    rsAnsiC,
    rsDirective,
    rsDirectiveComment,
    // Initial value of fRange, as set on the field below.
    rsUnKnown,
};

class TQNUnrealScriptHighlighter : public TQNHighlighterBase {
public:
    TQNUnrealScriptHighlighter();
    ~TQNUnrealScriptHighlighter() override;

    // Scanning.
    void Next() override;
    bool GetEol() const override;
    int GetRange() const override;
    void SetRange(int Value) override;
    void ResetRange() override;
    int GetTokenKind() const override;
    TQNHighlighterAttribute* GetTokenAttribute() const override;
    TtkTokenKind GetTokenID() const { return FTokenID; }
    // Sub-kind of the last symbol token (kept over tokens of other kinds).
    TxtkTokenKind GetExtTokenID() const { return FExtTokenID; }

    // Description.
    TQNHighlighterAttribute* GetDefaultAttribute(int Index) const override;
    QString GetSampleSource() const override;
    QString GetLanguageName() const override;
    QString GetFriendlyLanguageName() const override;
    unsigned GetCapabilities() const override;
    bool IsFilterStored() const override;

    TQNHighlighterAttribute* CommentAttri() const { return mCommentAttri; }
    TQNHighlighterAttribute* IdentifierAttri() const { return mIdentifierAttri; }
    TQNHighlighterAttribute* InvalidAttri() const { return mInvalidAttri; }
    TQNHighlighterAttribute* KeyAttri() const { return mKeyAttri; }
    TQNHighlighterAttribute* Key2Attri() const { return mKey2Attri; }
    TQNHighlighterAttribute* NumberAttri() const { return mNumberAttri; }
    TQNHighlighterAttribute* SpaceAttri() const { return mSpaceAttri; }
    TQNHighlighterAttribute* StringAttri() const { return mStringAttri; }
    TQNHighlighterAttribute* SingleStringAttri() const { return mSingleStringAttri; }
    TQNHighlighterAttribute* SymbolAttri() const { return mSymbolAttri; }
    TQNHighlighterAttribute* DirecAttri() const { return mDirecAttri; }

    // Must equal the number of entries in the array that KeyWords returns.
    static constexpr int KeywordCount = 143;
    // Size of fIdentFuncTable, so any slot that HashKey yields must be below 733 before it is used
    // as an index.
    static constexpr int KeywordSlotCount = 733;
    // The keyword table in alphabetical order, lower case.
    static const std::array<const char*, KeywordCount>& KeyWords();

private:
    using TIdentFuncTableFunc = TtkTokenKind (TQNUnrealScriptHighlighter::*)(int Slot) const;

    void InitIdent();
    unsigned HashKey(int Start);
    TtkTokenKind IdentKind(int Start);
    TtkTokenKind KeyWordFunc(int Slot) const;
    TtkTokenKind AltFunc(int Slot) const;
    TtkTokenKind Extra227KeywordKind() const;

    void NextProcedure();
    void AnsiCProc();
    void AsciiCharProc();
    void CRProc();
    void DirectiveProc();
    void IdentProc();
    void LFProc();
    void NullProc();
    void NumberProc();
    void SlashProc();
    void SpaceProc();
    void StringProc();
    void UnknownProc();
    void SymbolProc(int Length, TxtkTokenKind Kind);
    // The scan treats a zero character as the end of the line, so mLine must hold one after the
    // last real character and Position must not pass it.
    bool IsLineEnd(int Position) const { return mLine[Position].unicode() == 0; }
    // Returns the raw UTF-16 code unit, with no case folding or surrogate pairing.
    char16_t At(int Position) const { return mLine[Position].unicode(); }

    TRangeState fRange = rsUnKnown;
    TtkTokenKind FTokenID = tkNull;
    // Starts at the first enumerator and only carries meaning once a symbol token has been
    // scanned.
    TxtkTokenKind FExtTokenID = xtkAdd;
    int fStringLen = 0;
    int fToIdent = 0;
    // Value-initialized to null member pointers, so each slot must be filled by InitIdent before
    // IdentKind calls through it.
    std::array<TIdentFuncTableFunc, KeywordSlotCount> fIdentFuncTable{};

    // Null until the constructor creates them; the public accessors hand out these pointers
    // unchanged.
    TQNHighlighterAttribute* mCommentAttri = nullptr;
    TQNHighlighterAttribute* mIdentifierAttri = nullptr;
    TQNHighlighterAttribute* mInvalidAttri = nullptr;
    TQNHighlighterAttribute* mKeyAttri = nullptr;
    TQNHighlighterAttribute* mKey2Attri = nullptr;
    TQNHighlighterAttribute* mNumberAttri = nullptr;
    TQNHighlighterAttribute* mSpaceAttri = nullptr;
    TQNHighlighterAttribute* mStringAttri = nullptr;
    TQNHighlighterAttribute* mSingleStringAttri = nullptr;
    TQNHighlighterAttribute* mSymbolAttri = nullptr;
    TQNHighlighterAttribute* mDirecAttri = nullptr;
};
