/*
 * Builds the two sample packages through TQNTestPackageWriter. Each function makes a writer for
 * the given version and imports the classes its exports need. It adds a palette first, then the
 * textures, sounds, fonts and other exports, and returns Build's bytes. The object indices that
 * ImportClass and AddExport return are what property tags, font pages and class indices point at,
 * so an object must exist before anything that names it.
 */
#include "QNTestSamplePackages.h"

#include "QNTestPackageWriter.h"

namespace {

// Concatenates Unit Count times; a Count of 0 or less gives an empty array. For example,
// Repeat("\x01\x02", 8) gives 16 bytes.
QByteArray Repeat(const QByteArray& Unit, int Count)
{
    QByteArray out;
    for (int i = 0; i < Count; ++i)
        out.append(Unit);
    return out;
}

} // namespace

QByteArray QNTestEveryKindPackage(int Version, const QString& PackageName)
{
    TQNTestPackageWriter w(Version, PackageName);
    // Classes are imported once each; ImportClass returns the same negative index if it is asked
    // again.
    const int textureClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture"));
    const int paletteClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Palette"));
    // UI is a top-level group and Icons lies inside it, so an export placed in icons is
    // UI.Icons.<name>.
    const int ui = w.AddGroup(QStringLiteral("UI"));
    const int icons = w.AddGroup(QStringLiteral("Icons"), ui);

    std::vector<std::uint32_t> colours;
    // Packs R | G << 8 | B << 16 | A << 24 as PaletteData expects. For i = 1 that is R 16, G 239,
    // B 8, A 17, giving 0x1108EF10. Every channel stays within a byte, since i runs only to 15.
    for (std::uint32_t i = 0; i < 16; ++i)
        colours.push_back(i * 16 | (255 - i * 16) << 8 | (i * 8) << 16 | std::uint32_t(i * 17) << 24);
    // The palette is added before the textures so that their Palette properties and Thing's Skin
    // can hold its positive index.
    const int palette = w.AddExport(paletteClass, QStringLiteral("Pal"), 0,
                                    TQNTestPackageWriter::PaletteData(w.Properties().Bytes(), colours));

    // Only formats 0 and 19 (Tex8 and TexMono below) get a Palette reference, and bMasked is
    // written only when asked.
    auto texture = [&](const QString& Name, int Group, int Format, std::vector<TQNTestMip> Mips, bool bMasked = false) {
        TQNTestProperties properties = w.Properties();
        properties.Byte(QStringLiteral("Format"), std::uint8_t(Format));
        if (Format == 0 || Format == 19)
            properties.Object(QStringLiteral("Palette"), palette);
        if (bMasked)
            properties.Bool(QStringLiteral("bMasked"), true);
        return w.AddExport(textureClass, Name, Group, w.TextureData(properties.Bytes(), Mips));
    };
    // Two mips of one byte per pixel: 16 bytes for 4 x 4 and 4 bytes for 2 x 2. Their UBits and
    // VBits are the base-2 logarithms of the sizes.
    texture(QStringLiteral("Tex8"), icons, 0,
            {{QByteArray::fromHex("00010203040506070809"
                                  "0a0b0c0d0e0f"),
              4, 4, 2, 2},
             {QByteArray::fromHex("00050a0f"), 2, 2, 1, 1}},
            true);
    // Block one in four-colour mode (c0 > c1), block two in three-colour mode (c0 <= c1).
    texture(QStringLiteral("TexDXT1"), ui, 3,
            {{QByteArray::fromHex("00f81f00e4e4e4e4"
                                  "1f0000f8ffffffff"),
              8, 4, 3, 2}});
    // 12 bytes for a 2 x 2 mip, three per pixel.
    texture(QStringLiteral("TexRGB8"), 0, 4, {{QByteArray::fromHex("ff000000ff000000ff808080"), 2, 2, 1, 1}});
    // 16 bytes for a 2 x 2 mip, four per pixel.
    texture(QStringLiteral("TexRGBA8"), 0, 5,
            {{QByteArray::fromHex("ff000080"
                                  "00ff00ff"
                                  "0000ff00"
                                  "ffffffff"),
              2, 2, 1, 1}});
    // 32 bytes for a 2 x 1 mip, 16 per texel. VBits is 0 because the height is 1.
    texture(QStringLiteral("TexRGBA32S"), 0, 18,
            {{QByteArray::fromHex("ffffff7f"
                                  "00000040"
                                  "ffffffff"
                                  "ffffff7f"
                                  "00000000"
                                  "ffffff7f"
                                  "00000080"
                                  "00000040"),
              2, 1, 1, 0}});
    texture(QStringLiteral("TexMono"), 0, 19,
            {{QByteArray::fromHex("01"
                                  "05"
                                  "a5"),
              8, 1, 3, 0}});

    // The Fire package is imported like Engine, so it is added once on its first use.
    const int fireClass = w.ImportClass(QStringLiteral("Fire"), QStringLiteral("FireTexture"));
    TQNTestProperties fire = w.Properties();
    // This texture has no mips, so its dimensions are given only by the UBits and VBits
    // properties. The trailing data is the 16 bytes that Repeat builds.
    fire.Byte(QStringLiteral("UBits"), 5).Byte(QStringLiteral("VBits"), 4).Object(QStringLiteral("Palette"), palette);
    w.AddExport(fireClass, QStringLiteral("Fire"), 0, w.TextureData(fire.Bytes(), {}, Repeat("\x01\x02", 8)));

    const int soundClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound"));
    TQNTestProperties soundProperties = w.Properties();
    soundProperties.Float(QStringLiteral("Duration"), 0.25f);
    // Beep sits in group UI and carries a mono, 11025 Hz, 8-bit WAV with 64 data bytes.
    w.AddExport(soundClass, QStringLiteral("Beep"), ui,
                w.SoundData(soundProperties.Bytes(), QStringLiteral("WAV"), QNTestWavPayload(1, 11025, 8, 64)));
    // An MP3 frame header after a 20-byte ID3v2 tag, padded to 600 bytes in all.
    w.AddExport(soundClass, QStringLiteral("Music"), 0,
                w.SoundData(w.Properties().Bytes(), QStringLiteral("MP3"),
                            QNTestMp3Payload(QByteArray::fromHex("fffb9064"), 600, 20)));
    w.AddExport(soundClass, QStringLiteral("Voice"), 0,
                w.SoundData(w.Properties().Bytes(), QStringLiteral("OGG"), QNTestOggVorbisPayload(2, 44100, 128000)));

    const int fontClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Font"));
    // Built by hand instead of through FontData: the properties, then one zero byte where FontData
    // would write its u8 page count. There are no fixups.
    w.AddExport(fontClass, QStringLiteral("SmallFont"), 0, {w.Properties().Bytes() + QByteArray::fromHex("00"), {}});

    const int actorClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Actor"));
    // Covers each property type the writer offers. Outer points at an import (a negative index)
    // and Items is a hand-made tag of type 9.
    TQNTestProperties every = w.Properties();
    every.Byte(QStringLiteral("Level"), 7)
        .Int(QStringLiteral("Count"), -5)
        .Bool(QStringLiteral("bHidden"), true)
        .Bool(QStringLiteral("bStatic"), false)
        .Float(QStringLiteral("Scale"), 1.5f)
        .Object(QStringLiteral("Skin"), palette)
        .Object(QStringLiteral("Outer"), textureClass)
        .Name(QStringLiteral("Tag"), QStringLiteral("Door"))
        .String(QStringLiteral("Label"), QByteArray("caf\xE9"))
        .Str(QStringLiteral("Title"), QStringLiteral("Hi \u0416"))
        .Class(QStringLiteral("Kind"), actorClass)
        .Struct(QStringLiteral("Location"), QStringLiteral("Vector"), QByteArray(12, '\x01'))
        .Tag(QStringLiteral("Items"), 9, QByteArray::fromHex("020304"))
        .Int(QStringLiteral("Slots"), 11, 1)
        .Int(QStringLiteral("Slots"), 1282, 1282)
        .Int(QStringLiteral("Slots"), 70000, 70000);
    TQNTestExportData thing;
    // The state frame must come first: flag 0x02000000, set below, marks the data as starting with
    // one. The properties follow, and "tail" is trailing data after None.
    thing.Bytes = TQNTestPackageWriter::StateFrame(3, 2, 40) + every.Bytes() + QByteArray("tail");
    w.AddExport(actorClass, QStringLiteral("Thing"), 0, thing, 0x02000000u);
    return w.Build();
}

QByteArray QNTestPreviewPackage(int Version, const QString& PackageName)
{
    TQNTestPackageWriter w(Version, PackageName);
    const int textureClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture"));
    std::vector<std::uint32_t> colours;
    // Like the other package's palette, but fully opaque and with blue at i * 4.
    for (std::uint32_t i = 0; i < 16; ++i)
        colours.push_back(i * 16 | (255 - i * 16) << 8 | (i * 4) << 16 | 0xFF000000u);
    const int palette =
        w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Palette")), QStringLiteral("Pal"), 0,
                    TQNTestPackageWriter::PaletteData(w.Properties().Bytes(), colours));

    // Size * Size bytes, each (i * Step) & 15, so that every value indexes one of the 16 palette
    // colours. For Step 3 and i = 6, 18 & 15 gives 2.
    auto pattern = [](int Size, int Step) {
        QByteArray pixels(Size * Size, '\0');
        for (int i = 0; i < pixels.size(); ++i)
            pixels[i] = char((i * Step) & 15);
        return pixels;
    };
    // UBits and VBits are fixed at 4; that matches the size of 16 that both calls pass.
    auto texture = [&](const QString& Name, int Size, int Step) {
        TQNTestProperties properties = w.Properties();
        properties.Object(QStringLiteral("Palette"), palette);
        return w.AddExport(
            textureClass, Name, 0,
            w.TextureData(properties.Bytes(), {{pattern(Size, Step), std::uint32_t(Size), std::uint32_t(Size), 4, 4}}));
    };
    // Src and Glass keep their indices for the later SourceTexture and GlassTexture properties and
    // for the first font page.
    const int src = texture(QStringLiteral("Src"), 16, 1);
    const int glass = texture(QStringLiteral("Glass"), 16, 3);

    TQNTestProperties fire = w.Properties();
    // No mips: UBits 5 and VBits 4 carry the size.
    fire.Byte(QStringLiteral("UBits"), 5).Byte(QStringLiteral("VBits"), 4).Object(QStringLiteral("Palette"), palette);
    fire.Int(QStringLiteral("SparksLimit"), 64).Byte(QStringLiteral("RenderHeat"), 200);
    // Eight sparks of 8 bytes each (type, heat, X, Y, bytes A to D). SparkTrailing writes their
    // count first.
    const QByteArray sparks = TQNTestPackageWriter::SparkTrailing({{0, 0, 3, 3, 0, 0, 0, 0},
                                                                   {2, 90, 10, 4, 0, 0, 0, 7},
                                                                   {4, 200, 16, 12, 0, 0, 9, 9},
                                                                   {11, 12, 20, 8, 0, 64, 5, 3},
                                                                   {14, 180, 8, 14, 20, 200, 0, 6},
                                                                   {22, 0, 1, 1, 240, 0, 0, 0},
                                                                   {24, 250, 4, 2, 9, 12, 1, 100},
                                                                   {26, 150, 24, 6, 0, 40, 8, 1}});
    w.AddExport(w.ImportClass(QStringLiteral("Fire"), QStringLiteral("FireTexture")), QStringLiteral("Flame"), 0,
                w.TextureData(fire.Bytes(), {}, sparks));

    TQNTestProperties wave = w.Properties();
    // NumDrops is 3, matching the three Drops tags at array indices 0, 1 and 2, each a struct
    // named ADrop.
    wave.Object(QStringLiteral("Palette"), palette)
        .Int(QStringLiteral("NumDrops"), 3)
        .Byte(QStringLiteral("WaveAmp"), 200);
    wave.Tag(QStringLiteral("Drops"), 10, QByteArray::fromHex("0100020300000040"), 0, QStringLiteral("ADrop"));
    wave.Tag(QStringLiteral("Drops"), 10, QByteArray::fromHex("0680050510002001"), 1, QStringLiteral("ADrop"));
    wave.Tag(QStringLiteral("Drops"), 10, QByteArray::fromHex("1040000000000040"), 2, QStringLiteral("ADrop"));
    w.AddExport(w.ImportClass(QStringLiteral("Fire"), QStringLiteral("WaveTexture")), QStringLiteral("Ripples"), 0,
                w.TextureData(wave.Bytes(), {{pattern(16, 5), 16, 16, 4, 4}}));

    TQNTestProperties wet = w.Properties();
    // UBits and VBits of 5 make the texture 32 x 32; it has one Drop and points at Src.
    wet.Byte(QStringLiteral("UBits"), 5).Byte(QStringLiteral("VBits"), 5).Object(QStringLiteral("SourceTexture"), src);
    wet.Int(QStringLiteral("NumDrops"), 1)
        .Tag(QStringLiteral("Drops"), 10, QByteArray::fromHex("0c00040400060008"), 0, QStringLiteral("ADrop"));
    w.AddExport(w.ImportClass(QStringLiteral("Fire"), QStringLiteral("WetTexture")), QStringLiteral("Puddle"), 0,
                w.TextureData(wet.Bytes(), {}));

    TQNTestProperties ice = w.Properties();
    // UBits and VBits of 4 make the texture 16 x 16, over Src and Glass.
    ice.Byte(QStringLiteral("UBits"), 4).Byte(QStringLiteral("VBits"), 4).Object(QStringLiteral("SourceTexture"), src);
    ice.Object(QStringLiteral("GlassTexture"), glass).Float(QStringLiteral("UDisplace"), 2.5f);
    ice.Byte(QStringLiteral("PanningStyle"), 1).Byte(QStringLiteral("HorizPanSpeed"), 140);
    w.AddExport(w.ImportClass(QStringLiteral("Fire"), QStringLiteral("IceTexture")), QStringLiteral("Frost"), 0,
                w.TextureData(ice.Bytes(), {}));

    // The first page uses Src's texture with three glyphs, and the second has texture 0 with two.
    // CharactersPerPage is 3. Whether kerning 2 or the four remap entries are written depends on
    // the writer's version, as FontData lays out.
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Font")), QStringLiteral("Big"), 0,
                w.FontData(w.Properties().Bytes(),
                           {{src, {{0, 0, 8, 12}, {8, 0, 6, 12}, {0, 12, 7, 4}}}, {0, {{1, 2, 3, 4}, {5, 6, 7, 8}}}}, 3,
                           2, 4));
    return w.Build();
}
