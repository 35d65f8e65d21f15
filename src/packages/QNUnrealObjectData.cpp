/*
 * Reads a decoded property's raw value bytes as a byte, a little-endian 32-bit integer or a float,
 * or returns its stored text, each falling back to the caller's default when the value is too
 * short or empty; QNFindProperty finds a property by name and array index in a list.
 */
#include "QNUnrealObjectData.h"

#include <cstring>

std::uint8_t TQNUnrealSerializedProperty::AsByte(std::uint8_t Default) const
{
    return mData.isEmpty() ? Default : std::uint8_t(mData[0]);
}

std::int32_t TQNUnrealSerializedProperty::AsInteger(std::int32_t Default) const
{
    if (mData.size() < 4)
        return Default;
    const auto* p = reinterpret_cast<const std::uint8_t*>(mData.constData());
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

float TQNUnrealSerializedProperty::AsSingle(float Default) const
{
    if (mData.size() < 4)
        return Default;
    const std::uint32_t bits = std::uint32_t(AsInteger());
    float value;
    // The float takes the bit pattern of the four little-endian bytes.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

QString TQNUnrealSerializedProperty::AsString(const QString& Default) const
{
    return mStringValue.isEmpty() ? Default : mStringValue;
}

QString TQNUnrealSerializedProperty::AsName(const QString& Default) const
{
    return mNameValue.isEmpty() ? Default : mNameValue;
}

const TQNUnrealSerializedProperty* QNFindProperty(const TQNUnrealPropertyList& Properties, const QString& AName,
                                                  int AArrayIndex, bool bLastWins)
{
    const TQNUnrealSerializedProperty* found = nullptr;
    for (const TQNUnrealSerializedProperty& property : Properties) {
        if (property.mArrayIndex != AArrayIndex || property.mName.compare(AName, Qt::CaseInsensitive) != 0)
            continue;
        found = &property;
        // Without bLastWins the scan stops at the first match; with it the scan runs to the end,
        // so the last match stays.
        if (!bLastWins)
            break;
    }
    return found;
}
