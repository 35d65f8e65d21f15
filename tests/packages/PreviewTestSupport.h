/*
 * Builds texture sources in memory for the preview tests. TTestSource fills one
 * TQNUnrealTextureSourceData through chained calls: each property call appends a serialized
 * property whose bytes are copied in host byte order, while Sparks and Pixel write the trailing
 * and pixel data directly. Get hands the preview a pointer into that data. The free helpers read
 * the preview's working pixels back by coordinate and turn a refused creation into its message.
 */
#pragma once
// Texture sources for the preview tests, built in memory the way the reader fills them.

#include "QNProceduralTexturePreview.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

using TSparkBytes = std::array<std::uint8_t, 8>;

class TTestSource {
public:
    // Both clamps start equal to the texture size, so a source reads as unclamped unless a test
    // changes them.
    TTestSource(const QString& ClassName, int Width, int Height)
    {
        mData.mTextureClassName = ClassName;
        mData.mWidth = Width;
        mData.mHeight = Height;
        mData.mUClamp = Width;
        mData.mVClamp = Height;
    }

    // Each call appends a property, so repeating a name with another ArrayIndex adds another
    // element rather than replacing the first.
    TTestSource& Property(const QString& Name, int Type, const QByteArray& Value, int ArrayIndex = 0)
    {
        TQNUnrealSerializedProperty& property = mData.mProperties.emplace_back();
        property.mName = Name;
        property.mPropertyType = Type;
        property.mArrayIndex = ArrayIndex;
        property.mData = Value;
        return *this;
    }
    TTestSource& Byte(const QString& Name, std::uint8_t Value)
    {
        return Property(Name, uptByte, QByteArray(1, char(Value)));
    }
    TTestSource& Int(const QString& Name, std::int32_t Value)
    {
        QByteArray bytes(4, '\0');
        std::memcpy(bytes.data(), &Value, 4);
        return Property(Name, uptInt, bytes);
    }
    TTestSource& Float(const QString& Name, float Value)
    {
        QByteArray bytes(4, '\0');
        std::memcpy(bytes.data(), &Value, 4);
        return Property(Name, uptFloat, bytes);
    }
    TTestSource& Bool(const QString& Name, bool Value)
    {
        // A Bool property carries no data bytes; its value lives in bBooleanValue of the property
        // just appended.
        Property(Name, uptBool, QByteArray());
        mData.mProperties.back().bBooleanValue = Value;
        return *this;
    }
    // Each drop is a struct property named Drops holding the eight raw bytes, with Index as its
    // array element.
    TTestSource& Drop(int Index, const TSparkBytes& Bytes)
    {
        return Property(QStringLiteral("Drops"), uptStruct,
                        QByteArray(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size())), Index);
    }
    // Stored sparks: a compact count (one byte for counts below 64) and the records.
    TTestSource& Sparks(const std::vector<TSparkBytes>& Sparks)
    {
        mData.mTrailingData = QByteArray(1, char(Sparks.size()));
        for (const TSparkBytes& spark : Sparks)
            mData.mTrailingData.append(reinterpret_cast<const char*>(spark.data()), qsizetype(spark.size()));
        return *this;
    }
    TTestSource& Pixels(const QByteArray& Pixels)
    {
        mData.mPixelData = Pixels;
        return *this;
    }
    // Pixel (X, Y) = Value, the others 0.
    TTestSource& Pixel(int X, int Y, std::uint8_t Value)
    {
        // The first call pads the pixels with zeros to Width * Height, so single pixels can be set
        // on a source with no pixel data; for a 4 by 2 source, (1, 1) lands at byte 5.
        if (mData.mPixelData.size() < qsizetype(mData.mWidth) * mData.mHeight)
            mData.mPixelData.resize(qsizetype(mData.mWidth) * mData.mHeight, '\0');
        mData.mPixelData[Y * mData.mWidth + X] = char(Value);
        return *this;
    }

    // The pointer is valid only while this TTestSource lives and its data is not changed.
    const TQNUnrealTextureSourceData* Get() const { return &mData; }
    TQNUnrealTextureSourceData mData;
};

// The pixel (X, Y) of a preview's working pixels.
inline int PixelAt(const TQNProceduralTexturePreview& Preview, int X, int Y)
{
    // Working pixels are stored row by row, so (X, Y) is at Y * width + X.
    return Preview.Pixels()[size_t(Y * Preview.TextureWidth() + X)];
}

// A row of working pixels.
inline std::vector<int> PixelRow(const TQNProceduralTexturePreview& Preview, int Y)
{
    std::vector<int> row;
    for (int x = 0; x < Preview.TextureWidth(); ++x)
        row.push_back(PixelAt(Preview, x, Y));
    return row;
}

// The message with which creating a preview refuses its source; empty when it does not.
inline QString CreationError(const std::function<void()>& Create)
{
    // Only std::invalid_argument is turned into a message; any other exception passes through to
    // the test.
    try {
        Create();
    } catch (const std::invalid_argument& error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}
