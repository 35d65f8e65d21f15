/*
 * Feeds malformed and truncated Unreal package bytes to the reader and checks the exact message of
 * each failure. A failure either comes as an EQNUnrealPackageError thrown while the package opens,
 * or as the error string of a Try... call. Helpers build small packages with TQNTestPackageWriter:
 * one export of an imported class, or a texture whose data after its property list is written by
 * hand. They also patch single header fields in place. Sweep tests then cut the file, cut each
 * export's data at every length, or overwrite single bytes, and require every read to end in a
 * result or a caught package error.
 */
#include "PackageTestSupport.h"
#include "QNReadWholePackage.h"
#include "QNTestSamplePackages.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A package with one export X of class Thing whose data is the given bytes.
QByteArray OneExport(const std::function<QByteArray(TQNTestPackageWriter&)>& Data, int Version = 64)
{
    // The data lambda runs before AddExport and gets the same writer, so any name it registers
    // with W.Name lands in the name table that its bytes refer to.
    TQNTestPackageWriter w(Version, QStringLiteral("MyPkg"));
    const QByteArray bytes = Data(w);
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Thing")), QStringLiteral("X"), 0, {bytes, {}});
    return w.Build();
}

QString PropertiesError(const QByteArray& Package)
{
    // Open failures are returned with an "open: " prefix, so a case that expects a property
    // message also fails when the package never opened.
    try {
        const auto reader = OpenBytes(Package);
        std::unique_ptr<TQNUnrealObjectData> data;
        QString error;
        // The last export is the one read, which is X in a package built by OneExport; an empty
        // string means the properties were read without error.
        return reader->TryReadExportProperties(reader->ExportCount() - 1, data, error) ? QString() : error;
    } catch (const EQNUnrealPackageError& error) {
        return QStringLiteral("open: ") + error.Message();
    }
}

// A texture Tex (with a palette Pal when PaletteData is given) whose data after the property
// list is MipBytes, as hand-written bytes.
QByteArray RawTexture(const std::function<QByteArray(TQNTestPackageWriter&, int Palette)>& MipBytes, int Version = 64,
                      const std::function<QByteArray(TQNTestPackageWriter&)>& PaletteData = nullptr, int Format = 0)
{
    // The palette export is added first, so its index exists before the texture's Palette object
    // property refers to it.
    TQNTestPackageWriter w(Version, QStringLiteral("MyPkg"));
    // Palette stays 0 when there is no palette data, and 0 writes no Palette property.
    int palette = 0;
    if (PaletteData)
        palette = w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Palette")), QStringLiteral("Pal"),
                              0, {PaletteData(w), {}});
    TQNTestProperties properties = w.Properties();
    if (palette)
        properties.Object(QStringLiteral("Palette"), palette);
    // Format is written only when it is non-zero.
    if (Format)
        properties.Byte(QStringLiteral("Format"), std::uint8_t(Format));
    const QByteArray props = properties.Bytes();
    // The texture data is the property list followed directly by the hand-written bytes, which
    // also receive the palette index.
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")), QStringLiteral("Tex"), 0,
                {props + MipBytes(w, palette), {}});
    return w.Build();
}

QString TextureError(const QByteArray& Package)
{
    // The file name MyPkg.utx is what appears in not-found messages, and the texture is always
    // looked up as Tex.
    const auto reader = OpenBytes(Package, QStringLiteral("MyPkg.utx"));
    std::unique_ptr<TQNUnrealTextureImage> image;
    QString error;
    return reader->TryLoadTexture(QStringLiteral("Tex"), false, image, error) ? QString() : error;
}

QByteArray WithI32(QByteArray Bytes, qsizetype Offset, std::int32_t Value)
{
    // Bytes is taken by value, so each case patches its own copy of the header. In the cases
    // below, offsets 12, 20 and 28 hold the name, export and import counts, and 16, 24 and 32 hold
    // the matching table offsets.
    Bytes.replace(Offset, 4, TQNTestBytes().I32(Value).Data());
    return Bytes;
}

} // namespace

TEST(HostilePackages, EachFailsWithItsMessage)
{
    // A bare header whose three tables are empty and placed at offset 36. The cases each change
    // one of its fields, or cut it to 35 bytes.
    const QByteArray header = PackageHeader(64, 0, 36, 0, 36, 0, 36);
    TQNTestPackageLayout layout;
    TQNTestPackageWriter w(64, QStringLiteral("MyPkg"));
    w.AddExport(0, QStringLiteral("X"), 0, {QByteArray("data"), {}});
    const QByteArray oneExport = w.Build(&layout);
    // The export table entry: class, super, group (i32), name, flags (u32), size, offset.
    const qsizetype serialSizeAt = layout.ExportOffset + 1 + 1 + 4 + 1 + 4;
    auto withSerialSize = [&](std::int64_t Size) {
        // Keeps everything before the size, writes the given size and the original data offset as
        // compact indexes, and drops whatever followed in the file.
        QByteArray bytes = oneExport.left(serialSizeAt);
        bytes.append(QNTestCompact(Size)).append(QNTestCompact(layout.DataOffsets[0]));
        return bytes;
    };

    struct Case {
        const char* Title;
        std::function<QString()> Run;
        QString Expected;
    };
    const Case cases[] = {
        {"35 bytes", [&] { return OpenError(header.left(35)); },
         QStringLiteral("The file is too small to be an Unreal package.")},
        {"tag", [&] { return OpenError(WithI32(header, 0, 0x9E2A83C2)); },
         QStringLiteral("The file has an invalid Unreal package tag.")},
        {"negative name count", [&] { return OpenError(WithI32(header, 12, -1)); },
         QStringLiteral("Invalid name table count: -1")},
        {"export count", [&] { return OpenError(WithI32(header, 20, 1000001)); },
         QStringLiteral("Invalid export table count: 1000001")},
        {"import count", [&] { return OpenError(WithI32(header, 28, -5)); },
         QStringLiteral("Invalid import table count: -5")},
        {"name offset", [&] { return OpenError(WithI32(header, 16, -1)); },
         QStringLiteral("Invalid stream range while reading the name table.")},
        {"export offset", [&] { return OpenError(WithI32(header, 24, 37)); },
         QStringLiteral("Invalid stream range while reading the export table.")},
        {"import offset", [&] { return OpenError(WithI32(header, 32, 1 << 30)); },
         QStringLiteral("Invalid stream range while reading the import table.")},
        {"a million names in 100 bytes",
         [&] { return OpenError(WithI32(header, 12, 1000000) + QByteArray(64, '\x05')); },
         QStringLiteral("Invalid stream range while reading the name table.")},
        {"a million exports in 100 bytes",
         [&] { return OpenError(WithI32(header, 20, 1000000) + QByteArray(64, '\x01')); },
         QStringLiteral("Invalid stream range while reading the export table.")},
        {"a million imports in 100 bytes",
         [&] { return OpenError(WithI32(header, 28, 1000000) + QByteArray(64, '\x01')); },
         QStringLiteral("Invalid stream range while reading the import table.")},
        {"names cut short", [&] { return OpenError(WithI32(header, 12, 1) + QByteArray::fromHex("0a4142430000")); },
         QStringLiteral("Unexpected end of Unreal package.")},
        {"serial size too large", [&] { return OpenError(withSerialSize(0x20000001)); },
         QStringLiteral("Invalid export serial size: 536870913")},
        {"negative serial size", [&] { return OpenError(withSerialSize(-1)); },
         QStringLiteral("Invalid export serial size: -1")},
        {"serial size past the file", [&] { return OpenError(withSerialSize(5000)); },
         QStringLiteral("Invalid stream range while reading an export data block.")},
        {"oversized compact index",
         [&] {
             // The bad compact index is placed where the export table starts. The 20 zero bytes
             // after it keep the failure on the index itself, not on running out of data.
             return OpenError(oneExport.left(layout.ExportOffset) + QByteArray::fromHex("4080808010") +
                              QByteArray(20, 0));
         },
         QStringLiteral("Invalid compact index: the value does not fit 32 bits.")},
        {"property name index",
         [&] { return PropertiesError(OneExport([](TQNTestPackageWriter&) { return QNTestCompact(500); })); },
         QStringLiteral("An Unreal object contains an invalid property name index.")},
        {"negative property name index",
         [&] { return PropertiesError(OneExport([](TQNTestPackageWriter&) { return QNTestCompact(-1); })); },
         QStringLiteral("An Unreal object contains an invalid property name index.")},
        {"property size",
         [&] {
             return PropertiesError(OneExport([](TQNTestPackageWriter& W) {
                 // A tag for P whose declared size of 1000 exceeds the bytes left in the export.
                 return TQNTestBytes().Compact(W.Name(QStringLiteral("P"))).U8(0x72).I32(1000).Data();
             }));
         },
         QStringLiteral("Invalid size of Unreal property P.")},
        {"negative property size",
         [&] {
             return PropertiesError(OneExport([](TQNTestPackageWriter& W) {
                 return TQNTestBytes().Compact(W.Name(QStringLiteral("P"))).U8(0x72).I32(-4).Data();
             }));
         },
         QStringLiteral("Invalid size of Unreal property P.")},
        {"struct name index",
         [&] {
             return PropertiesError(OneExport([](TQNTestPackageWriter& W) {
                 // 777 lies far beyond this package's name table.
                 return TQNTestBytes().Compact(W.Name(QStringLiteral("P"))).U8(0x0A).Compact(777).U8(0).Data();
             }));
         },
         QStringLiteral("Unreal property \"P\" has an invalid struct name index.")},
        {"object value too short",
         [&] {
             return PropertiesError(OneExport([](TQNTestPackageWriter& W) {
                 return TQNTestBytes().Compact(W.Name(QStringLiteral("P"))).U8(0x05).U8(0x40).Compact(0).Data();
             }));
         },
         QStringLiteral("Invalid compact index in an Unreal property.")},
        {"string value too short",
         [&] {
             return PropertiesError(OneExport([](TQNTestPackageWriter& W) {
                 return TQNTestBytes().Compact(W.Name(QStringLiteral("P"))).U8(0x0D).U8(0xC0).Compact(0).Data();
             }));
         },
         QStringLiteral("Invalid string data in an Unreal property.")},
        {"more properties than an object can carry",
         [&] {
             return PropertiesError(OneExport([](TQNTestPackageWriter& W) {
                 TQNTestBytes bytes;
                 // Each tag is a name index and one info byte with no value bytes. It is repeated
                 // 65536 times before the None that would end the list.
                 const QByteArray tag = QNTestCompact(W.Name(QStringLiteral("bFlag"))) + QByteArray(1, '\x83');
                 for (int i = 0; i < 65536; ++i)
                     bytes.Bytes(tag);
                 return bytes.Compact(W.Name(QStringLiteral("None"))).Data();
             }));
         },
         QStringLiteral("An Unreal object has more than 65536 properties.")},
        {"properties without end",
         [&] {
             // Only a property name, with no info byte and no None, so the reader runs off the end
             // of the export's data.
             return PropertiesError(OneExport(
                 [](TQNTestPackageWriter& W) { return TQNTestBytes().Compact(W.Name(QStringLiteral("P"))).Data(); }));
         },
         QStringLiteral("Unexpected end of Unreal package.")},
        {"state frame cut short",
         [&] {
             // The extra flags argument makes the reader expect a state frame ahead of the
             // properties, and two data bytes cannot hold one.
             TQNTestPackageWriter s(64);
             s.AddExport(s.ImportClass(QStringLiteral("Engine"), QStringLiteral("Thing")), QStringLiteral("X"), 0,
                         {QByteArray::fromHex("0102"), {}}, 0x02000000u);
             return PropertiesError(s.Build());
         },
         QStringLiteral("Unexpected end of Unreal package.")},
        {"mip count 65",
         [&] { return TextureError(RawTexture([](TQNTestPackageWriter&, int) { return QByteArray(1, char(65)); })); },
         QStringLiteral("Invalid texture mipmap count: 65")},
        {"negative mip size",
         [&] {
             return TextureError(
                 RawTexture([](TQNTestPackageWriter&, int) { return TQNTestBytes().U8(1).U32(0).Compact(-1).Data(); }));
         },
         QStringLiteral("A texture has a negative mipmap size.")},
        {"mip data past the export",
         [&] {
             // At version 62 the mip count is followed directly by the size, without the u32
             // written in the version 64 cases. So 100 declared bytes face only 10.
             return TextureError(RawTexture(
                 [](TQNTestPackageWriter&, int) { return TQNTestBytes().U8(1).Compact(100).Zeros(10).Data(); }, 62));
         },
         QStringLiteral("Invalid stream range while reading a texture mipmap.")},
        {"mip size fields outside the export",
         [&] {
             return TextureError(RawTexture([](TQNTestPackageWriter&, int) {
                 // The u32 before the size holds a value far beyond the export, so the failure
                 // comes while reading the mip's size fields rather than its pixels.
                 return TQNTestBytes().U8(1).U32(0xFFFFFFF0u).Compact(1).U8(0).Data();
             }));
         },
         QStringLiteral("Invalid stream range while reading texture mipmap metadata.")},
        {"palette count 4097",
         [&] {
             return TextureError(
                 RawTexture([](TQNTestPackageWriter&, int) { return QByteArray(1, '\0'); }, 64,
                            [](TQNTestPackageWriter& W) { return W.Properties().Bytes() + QNTestCompact(4097); }));
         },
         QStringLiteral("Invalid palette color count: 4097")},
        {"palette colours past the data",
         [&] {
             return TextureError(RawTexture([](TQNTestPackageWriter&, int) { return QByteArray(1, '\0'); }, 64,
                                            [](TQNTestPackageWriter& W) {
                                                // 100 colours are declared but only 10 bytes follow.
                                                return W.Properties().Bytes() + QNTestCompact(100) +
                                                       QByteArray(10, '\0');
                                            }));
         },
         QStringLiteral("Invalid stream range while reading the palette colors.")},
        {"truncated DXT1",
         [&] {
             // The mip declares 15 bytes and carries them, followed by two u32s and a u16. The 15
             // bytes fall short of what the DXT1 decoder needs.
             return TextureError(
                 RawTexture([](TQNTestPackageWriter&,
                               int) { return TQNTestBytes().U8(1).Compact(15).Zeros(15).U32(8).U32(4).U16(0).Data(); },
                            62, nullptr, 3));
         },
         QStringLiteral("The DXT1 texture mipmap is truncated.")},
        {"truncated sound payload",
         [&] {
             TQNTestPackageWriter s(64);
             TQNTestBytes data;
             // Properties, then the WAV name, a u32 and a declared payload of 100 bytes with only
             // 99 present.
             data.Bytes(s.Properties().Bytes()).Compact(s.Name(QStringLiteral("WAV"))).U32(0).Compact(100).Zeros(99);
             s.AddExport(s.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound")), QStringLiteral("Snd"), 0,
                         {data, {}});
             std::unique_ptr<TQNUnrealSoundSourceData> sound;
             QString error;
             // The boolean result is ignored; only the error text is compared.
             OpenBytes(s.Build())->TryLoadSoundSource(QStringLiteral("Snd"), sound, error);
             return error;
         },
         QStringLiteral("The serialized Sound payload is truncated.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(c.Run(), c.Expected);
    }
}

TEST(HostilePackages, EveryCutOfAFullPackageEndsInAResultOrAnError)
{
    for (int version : {62, 63, 64}) {
        SCOPED_TRACE(version);
        const QByteArray whole = QNTestEveryKindPackage(version);
        {
            const auto reader = OpenBytes(whole);
            // The intact package must read with at least one result before its cuts mean anything.
            EXPECT_GT(QNReadWholePackage(*reader), 0);
        }
        int opened = 0;
        // Every strict prefix, from the empty file up to one byte short of whole.
        for (qsizetype length = 0; length < whole.size(); ++length) {
            try {
                const auto reader = OpenBytes(whole.left(length));
                // Alternating lengths switch memory-backed range reads on and off, so both read
                // paths see the cuts.
                reader->EnableMemoryBackedRangeReads(length % 2 == 0);
                QNReadWholePackage(*reader);
                // Counts prefixes that opened and read without throwing a package error.
                ++opened;
            } catch (const EQNUnrealPackageError&) {
            }
        }
        // The tables lie at the end: cuts open only once they are whole.
        EXPECT_EQ(opened, 0);
    }
}

TEST(HostilePackages, EveryExportCutAtEveryLengthEndsInAResultOrAnError)
{
    // The tables check each export's range when the package opens, so a cut file fails early;
    // cutting the exports' data themselves reaches every loader's truncation handling.
    for (const QByteArray& whole : {QNTestEveryKindPackage(62), QNTestEveryKindPackage(63), QNTestEveryKindPackage(64),
                                    QNTestPreviewPackage(64), QNTestPreviewPackage(120)}) {
        SCOPED_TRACE(whole.size());
        const auto original = OpenBytes(whole);
        // The entries come from the intact package, because the offsets and sizes of the cut are
        // taken from them.
        const std::vector<TQNPackageExportEntry> entries = original->Exports();
        int results = 0;
        for (size_t cut = 0; cut < entries.size(); ++cut) {
            // The length runs up to SerialSize - 1, so each of these packages has the chosen
            // export short of its full data.
            for (int length = 0; length < entries[cut].SerialSize; ++length) {
                const QByteArray bytes = WithExportDataCut(whole, entries, cut, length);
                const auto reader = OpenBytes(bytes);
                // No try surrounds this call, so any exception thrown here fails the test. The sum
                // only has to show that some loaders still produced results.
                results += QNReadWholePackage(*reader);
            }
        }
        EXPECT_GT(results, 0);
    }
}

TEST(HostilePackages, EveryByteOverwrittenEndsInAResultOrAnError)
{
    for (const QByteArray& whole : {QNTestEveryKindPackage(64), QNTestPreviewPackage(64)}) {
        int opened = 0;
        for (qsizetype at = 0; at < whole.size(); ++at) {
            // Each byte is overwritten with three different values, one package per value.
            for (char value : {'\xFF', '\x80', '\x3F'}) {
                QByteArray bytes = whole;
                bytes[at] = value;
                try {
                    const auto reader = OpenBytes(bytes);
                    QNReadWholePackage(*reader);
                    ++opened;
                } catch (const EQNUnrealPackageError&) {
                }
            }
        }
        // At least one altered package must still open, so the sweep reaches the object and
        // texture readers and not just the open checks.
        EXPECT_GT(opened, 0);
    }
}

// Mended: names with control characters (obfuscated packages) went into messages raw, so a
// message broke its line or hid text behind a carriage return.
TEST(HostilePackages, NamesWithControlCharactersAreEscapedInMessages)
{
    // Both characters are escaped as \x followed by two upper-case hex digits.
    const QString oddName = QStringLiteral("P\x10\rQ");
    const QString oddEscaped = QStringLiteral("P\\x10\\x0DQ");
    // A package whose names carry control characters: a texture without mips, an export of an
    // odd class, a class object.
    TQNTestPackageWriter w(64, QStringLiteral("MyPkg"));
    // Export 0 has a class name with a newline, for the "export of another class" message.
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Odd\nThing")), QStringLiteral("Thing"), 0,
                {w.Properties().Bytes(), {}});
    // Export 1 is a texture with an escaped-worthy name and no mipmaps.
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")), oddName, 0,
                w.TextureData(w.Properties().Bytes(), {}));
    // Class 0 makes export 2 the class object that the last case reads.
    w.AddExport(0, QStringLiteral("Cls\x1B"), 0, {QByteArray("code"), {}});
    const auto reader = OpenBytes(w.Build(), QStringLiteral("MyPkg.utx"));

    struct Case {
        const char* Title;
        std::function<QString()> Run;
        QString Expected;
    };
    const Case cases[] = {
        {"property size",
         [&] {
             // These two cases build their own package through OneExport instead of using reader.
             return PropertiesError(OneExport([&](TQNTestPackageWriter& W) {
                 return TQNTestBytes().Compact(W.Name(oddName)).U8(0x72).I32(1000).Data();
             }));
         },
         QStringLiteral("Invalid size of Unreal property %1.").arg(oddEscaped)},
        {"struct name index",
         [&] {
             return PropertiesError(OneExport([&](TQNTestPackageWriter& W) {
                 return TQNTestBytes().Compact(W.Name(oddName)).U8(0x0A).Compact(777).U8(0).Data();
             }));
         },
         QStringLiteral("Unreal property \"%1\" has an invalid struct name index.").arg(oddEscaped)},
        {"export of another class",
         [&] {
             int width = 0, height = 0, format = 0;
             QString className, error;
             // Asking texture metadata of export 0 fails because its class is not Texture, and the
             // message carries that class name.
             reader->TryGetTextureMetadataByExportIndex(0, width, height, className, format, error);
             return error;
         },
         QStringLiteral("Export #0 is \"Odd\\x0AThing\", not Texture.")},
        {"texture without mips",
         [&] {
             std::unique_ptr<TQNUnrealTextureImage> image;
             QString error;
             reader->TryLoadTexture(oddName, false, image, error);
             return error;
         },
         QStringLiteral("Texture \"%1\" has no readable mipmaps.").arg(oddEscaped)},
        {"texture requested by a name with a CR",
         [&] {
             std::unique_ptr<TQNUnrealTextureImage> image;
             QString error;
             reader->TryLoadTexture(QStringLiteral("Gone\r"), false, image, error);
             // The requested name is escaped in the message as well as stored names; MyPkg.utx
             // comes from the name passed to OpenBytes.
             return error;
         },
         QStringLiteral("Texture \"Gone\\x0D\" was not found in MyPkg.utx.")},
        {"class object",
         [&] {
             std::unique_ptr<TQNUnrealObjectData> data;
             QString error;
             reader->TryReadExportProperties(2, data, error);
             return error;
         },
         QStringLiteral("\"MyPkg.Cls\\x1B\" is a class: its data does not begin with tagged properties.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(c.Run(), c.Expected);
    }
    // The names themselves stay as stored.
    EXPECT_EQ(reader->GetExportObjectNameByIndex(1), oddName);
    // The class name accessor returns the newline as stored, unlike the messages above.
    EXPECT_EQ(reader->GetExportClassNameByIndex(0), QStringLiteral("Odd\nThing"));
}
