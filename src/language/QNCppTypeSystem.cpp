#include "QNCppTypeSystem.h"

#include "QNCppSymbols.h"

#include <algorithm>

namespace {

bool IsOneOf(QStringView Text, std::initializer_list<QLatin1StringView> Words)
{
    for (const QLatin1StringView word : Words) {
        if (QNCppTextEqualsIgnoreCase(Text, word))
            return true;
    }
    return false;
}

bool IsText(const TQNCppToken& Token, char16_t C)
{
    return Token.Text.size() == 1 && Token.Text[0].unicode() == C;
}

bool IsDoubleClose(const TQNCppToken& Token)
{
    return Token.Text.size() == 2 && Token.Text[0].unicode() == u'>' && Token.Text[1].unicode() == u'>';
}

} // namespace

void TQNCppTypeInfo::Clear()
{
    *this = TQNCppTypeInfo();
}

void TQNCppTypeInfo::SetTypeName(const QString& AName)
{
    TypeName = QNCppTrimmedText(AName);
    NormalizedTypeName = QNCppNormalizeIdentifier(AName);
}

void TQNCppTypeInfo::SetElementTypeName(const QString& AName)
{
    ElementTypeName = QNCppTrimmedText(AName);
    NormalizedElementTypeName = QNCppNormalizeIdentifier(AName);
}

TQNCppTypeInfo TQNCppTypeInfo::IndexedType() const
{
    TQNCppTypeInfo result;
    if (!NormalizedElementTypeName.isEmpty()) {
        result.TypeName = ElementTypeName;
        result.NormalizedTypeName = NormalizedElementTypeName;
        result.PointerDepth = ElementPointerDepth;
    } else if (bIsArray) {
        result = *this;
        result.bIsArray = false;
    }
    return result;
}

bool QNCppIsTypeQualifier(QStringView TokenText)
{
    if (TokenText.size() < 4 || TokenText.size() > 8)
        return false;
    return IsOneOf(TokenText, {QLatin1StringView("const"), QLatin1StringView("volatile"), QLatin1StringView("class"),
                               QLatin1StringView("struct"), QLatin1StringView("typename"),
                               QLatin1StringView("signed"), QLatin1StringView("unsigned"), QLatin1StringView("long"),
                               QLatin1StringView("short")});
}

bool QNCppIsDeclarationModifier(QStringView TokenText)
{
    if (TokenText.size() < 4 || TokenText.size() > 13)
        return false;
    return QNCppIsTypeQualifier(TokenText)
        || IsOneOf(TokenText, {QLatin1StringView("public"), QLatin1StringView("private"),
                               QLatin1StringView("protected"), QLatin1StringView("virtual"),
                               QLatin1StringView("inline"), QLatin1StringView("static"), QLatin1StringView("friend"),
                               QLatin1StringView("explicit"), QLatin1StringView("extern"),
                               QLatin1StringView("register"), QLatin1StringView("mutable"),
                               QLatin1StringView("__inline"), QLatin1StringView("__forceinline"),
                               QLatin1StringView("__declspec")});
}

std::int32_t QNCppFindMatchingBackward(const TQNCppTokenList& Tokens, std::int32_t CloseIndex, QStringView OpenText,
                                       QStringView CloseText)
{
    if (CloseIndex < 0 || std::size_t(CloseIndex) >= Tokens.size() || Tokens[CloseIndex].Text != CloseText)
        return -1;
    std::int32_t depth = 0;
    for (std::int32_t i = CloseIndex; i >= 0; --i) {
        const QString& text = Tokens[i].Text;
        if (text == CloseText) {
            ++depth;
        } else if (text == OpenText) {
            if (depth == 1)
                return i;
            --depth;
        }
    }
    return -1;
}

bool QNCppExtractTypeInfo(const TQNCppTokenList& Tokens, std::int32_t StartIndex, std::int32_t EndIndex,
                          TQNCppTypeInfo& TypeInfo)
{
    TypeInfo.Clear();
    if (StartIndex < 0 || EndIndex < StartIndex || std::size_t(EndIndex) >= Tokens.size())
        return false;

    // The first "<" at depth 0 opens the template; the closing that brings the depth back
    // to 0 ends it. ">>" closes two levels (TArray<TArray<INT>>).
    std::int32_t open = -1;
    std::int32_t close = -1;
    std::int32_t depth = 0;
    for (std::int32_t i = StartIndex; i <= EndIndex; ++i) {
        const TQNCppToken& token = Tokens[i];
        if (IsText(token, u'<')) {
            if (depth == 0 && open < 0)
                open = i;
            ++depth;
        } else if (depth > 0 && (IsText(token, u'>') || IsDoubleClose(token))) {
            depth = IsDoubleClose(token) ? std::max(0, depth - 2) : depth - 1;
            if (depth == 0) {
                close = i;
                break;
            }
        }
    }

    const bool bBracketsFound = open >= 0 && close > open;
    for (std::int32_t i = StartIndex; i <= EndIndex; ++i) {
        if (IsText(Tokens[i], u'*') && !(bBracketsFound && i > open && i < close))
            ++TypeInfo.PointerDepth;
    }

    if (open > StartIndex && close > open) {
        for (std::int32_t i = open - 1; i >= StartIndex; --i) {
            if (Tokens[i].Kind == ctkIdentifier) {
                TypeInfo.SetTypeName(Tokens[i].Text);
                break;
            }
        }
        std::int32_t element = -1;
        for (std::int32_t i = open + 1; i < close; ++i) {
            if (Tokens[i].Kind == ctkIdentifier && !QNCppIsTypeQualifier(Tokens[i].Text))
                element = i;
        }
        if (element >= 0) {
            TypeInfo.SetElementTypeName(Tokens[element].Text);
            for (std::int32_t i = element + 1; i < close; ++i) {
                if (IsText(Tokens[i], u'*'))
                    ++TypeInfo.ElementPointerDepth;
            }
        }
    } else {
        for (std::int32_t i = EndIndex; i >= StartIndex; --i) {
            if (Tokens[i].Kind == ctkIdentifier && !QNCppIsDeclarationModifier(Tokens[i].Text)) {
                TypeInfo.SetTypeName(Tokens[i].Text);
                break;
            }
        }
    }
    return TypeInfo.IsValid();
}
