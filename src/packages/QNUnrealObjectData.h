#pragma once
// The tagged properties at the head of an export's serialized data, as the package reader
// decodes them: one TQNUnrealSerializedProperty per tag, gathered per export in a
// TQNUnrealObjectData. Plain values, owned by whoever received them; usable on any thread.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Property type numbers of a tag's info byte (bits 0 to 3).
enum TQNUnrealPropertyType : int {
    uptNone = 0,
    uptByte = 1,
    uptInt = 2,
    uptBool = 3,
    uptFloat = 4,
    uptObject = 5,
    uptName = 6,
    uptString = 7,
    uptClass = 8,
    uptArray = 9,
    uptStruct = 10,
    uptVector = 11,
    uptRotator = 12,
    uptStr = 13,
    uptMap = 14,
    uptFixedArray = 15,
};

// What follows a tag's info byte (and, for a struct, its name): the value size, then the array
// index of an element that is not a Boolean (a Boolean's array bit is its value).
struct TQNPropertyTagExtent {
    std::int64_t Size = 0;
    std::int32_t ArrayIndex = 0;
};

// Reads the extent of the tag with the info byte Info through NextByte (a callable returning
// the next byte, which raises where the data ends). Size codes (bits 4 to 6) 0 to 4 stand for
// 1, 2, 4, 12 and 16 bytes; 5, 6 and 7 for a byte, a word or a 32-bit size that follows,
// little-endian; a 32-bit size may come out negative, for the caller to refuse. The array
// index takes one, two or four bytes by the top bits of its first.
template <typename TNextByte>
TQNPropertyTagExtent QNReadPropertyTagExtent(std::uint8_t Info, TNextByte&& NextByte)
{
    TQNPropertyTagExtent extent;
    switch ((Info >> 4) & 0x07) {
    case 0:
        extent.Size = 1;
        break;
    case 1:
        extent.Size = 2;
        break;
    case 2:
        extent.Size = 4;
        break;
    case 3:
        extent.Size = 12;
        break;
    case 4:
        extent.Size = 16;
        break;
    case 5:
        extent.Size = NextByte();
        break;
    case 6: {
        const std::uint8_t low = NextByte();
        extent.Size = low | NextByte() << 8;
        break;
    }
    default: {
        std::uint32_t size = 0;
        for (int shift = 0; shift < 32; shift += 8)
            size |= std::uint32_t(NextByte()) << shift;
        extent.Size = std::int32_t(size);
        break;
    }
    }
    if ((Info & 0x80) && (Info & 0x0F) != uptBool) {
        const std::uint8_t b0 = NextByte();
        if (!(b0 & 0x80)) {
            extent.ArrayIndex = b0;
        } else if ((b0 & 0xC0) == 0x80) {
            extent.ArrayIndex = (b0 & 0x7F) << 8 | NextByte();
        } else {
            extent.ArrayIndex = b0 & 0x3F;
            for (int i = 0; i < 3; ++i)
                extent.ArrayIndex = extent.ArrayIndex << 8 | NextByte();
        }
    }
    return extent;
}

// One property tag with its value.
class TQNUnrealSerializedProperty {
public:
    QString mName;
    QString mStructName; // Struct only
    int mPropertyType = uptNone;
    int mArrayIndex = 0;
    QByteArray mData;           // the raw value bytes (none for Bool)
    int mObjectIndex = 0;       // Object and Class
    QString mObjectReference;   // Object and Class, when the index is not 0: Class'Package.Path'
    QString mObjectClassName;   // Object and Class, when the index is not 0
    QString mStringValue;       // String and Str
    QString mNameValue;         // Name
    bool bBooleanValue = false; // Bool

    // The first value byte; Default when there is none.
    std::uint8_t AsByte(std::uint8_t Default = 0) const;
    // The first four value bytes, little-endian; Default when there are fewer.
    std::int32_t AsInteger(std::int32_t Default = 0) const;
    float AsSingle(float Default = 0.0f) const;
    // mStringValue, or Default when it is empty.
    QString AsString(const QString& Default = QString()) const;
    // mNameValue, or Default when it is empty.
    QString AsName(const QString& Default = QString()) const;
};

using TQNUnrealPropertyList = std::vector<TQNUnrealSerializedProperty>;

// The property of that name (case ignored) and array index: the first in list order, or
// with bLastWins the last; nullptr when there is none.
const TQNUnrealSerializedProperty* QNFindProperty(const TQNUnrealPropertyList& Properties, const QString& AName,
                                                  int AArrayIndex, bool bLastWins);

// A list of properties with typed getters. The getters look at array index 0 and give their
// default when the property is absent (or, for texts, empty). Of several tags with one name
// and index, the first counts, or with bLastWins the last.
template <bool bLastWins>
class TQNUnrealPropertyOwner {
public:
    TQNUnrealPropertyList mProperties; // in file order

    const TQNUnrealSerializedProperty* FindProperty(const QString& AName, int AArrayIndex = 0) const
    {
        return QNFindProperty(mProperties, AName, AArrayIndex, bLastWins);
    }
    QString GetStringProperty(const QString& AName, const QString& DefaultValue = QString()) const
    {
        const TQNUnrealSerializedProperty* property = FindProperty(AName);
        return property ? property->AsString(DefaultValue) : DefaultValue;
    }
    QString GetNameProperty(const QString& AName, const QString& DefaultValue = QString()) const
    {
        const TQNUnrealSerializedProperty* property = FindProperty(AName);
        return property ? property->AsName(DefaultValue) : DefaultValue;
    }
    std::uint8_t GetByteProperty(const QString& AName, std::uint8_t DefaultValue = 0) const
    {
        const TQNUnrealSerializedProperty* property = FindProperty(AName);
        return property ? property->AsByte(DefaultValue) : DefaultValue;
    }
    std::int32_t GetIntegerProperty(const QString& AName, std::int32_t DefaultValue = 0) const
    {
        const TQNUnrealSerializedProperty* property = FindProperty(AName);
        return property ? property->AsInteger(DefaultValue) : DefaultValue;
    }
    float GetSingleProperty(const QString& AName, float DefaultValue = 0.0f) const
    {
        const TQNUnrealSerializedProperty* property = FindProperty(AName);
        return property ? property->AsSingle(DefaultValue) : DefaultValue;
    }
    bool GetBooleanProperty(const QString& AName, bool bDefaultValue = false) const
    {
        const TQNUnrealSerializedProperty* property = FindProperty(AName);
        return property ? property->bBooleanValue : bDefaultValue;
    }
    int GetObjectIndexProperty(const QString& AName) const // 0 when absent
    {
        const TQNUnrealSerializedProperty* property = FindProperty(AName);
        return property ? property->mObjectIndex : 0;
    }
    QString GetObjectReferenceProperty(const QString& AName) const // empty when absent
    {
        const TQNUnrealSerializedProperty* property = FindProperty(AName);
        return property ? property->mObjectReference : QString();
    }
};

// The properties of one export (the first tag of a name and index counts).
class TQNUnrealObjectData : public TQNUnrealPropertyOwner<false> {
public:
    int mObjectIndex = 0; // export index + 1
    QString mObjectName;
    QString mObjectClassName;
    QString mObjectPath;      // Group.Name, without the package
    QString mObjectReference; // Class'Package.Group.Name'
    QString mPackageFileName; // the reader's full file name
    QByteArray mTrailingData; // the bytes behind the property list
};
