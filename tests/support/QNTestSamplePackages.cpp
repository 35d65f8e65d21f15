#include "QNTestSamplePackages.h"

#include "QNTestPackageWriter.h"

namespace {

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
    const int textureClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture"));
    const int paletteClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Palette"));
    const int ui = w.AddGroup(QStringLiteral("UI"));
    const int icons = w.AddGroup(QStringLiteral("Icons"), ui);

    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < 16; ++i)
        colours.push_back(i * 16 | (255 - i * 16) << 8 | (i * 8) << 16 | std::uint32_t(i * 17) << 24);
    const int palette = w.AddExport(paletteClass, QStringLiteral("Pal"), 0,
                                    TQNTestPackageWriter::PaletteData(w.Properties().Bytes(), colours));

    auto texture = [&](const QString& Name, int Group, int Format, std::vector<TQNTestMip> Mips, bool bMasked = false) {
        TQNTestProperties properties = w.Properties();
        properties.Byte(QStringLiteral("Format"), std::uint8_t(Format));
        if (Format == 0 || Format == 19)
            properties.Object(QStringLiteral("Palette"), palette);
        if (bMasked)
            properties.Bool(QStringLiteral("bMasked"), true);
        return w.AddExport(textureClass, Name, Group, w.TextureData(properties.Bytes(), Mips));
    };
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
    texture(QStringLiteral("TexRGB8"), 0, 4, {{QByteArray::fromHex("ff000000ff000000ff808080"), 2, 2, 1, 1}});
    texture(QStringLiteral("TexRGBA8"), 0, 5,
            {{QByteArray::fromHex("ff000080"
                                  "00ff00ff"
                                  "0000ff00"
                                  "ffffffff"),
              2, 2, 1, 1}});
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

    const int fireClass = w.ImportClass(QStringLiteral("Fire"), QStringLiteral("FireTexture"));
    TQNTestProperties fire = w.Properties();
    fire.Byte(QStringLiteral("UBits"), 5).Byte(QStringLiteral("VBits"), 4).Object(QStringLiteral("Palette"), palette);
    w.AddExport(fireClass, QStringLiteral("Fire"), 0, w.TextureData(fire.Bytes(), {}, Repeat("\x01\x02", 8)));

    const int soundClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound"));
    TQNTestProperties soundProperties = w.Properties();
    soundProperties.Float(QStringLiteral("Duration"), 0.25f);
    w.AddExport(soundClass, QStringLiteral("Beep"), ui,
                w.SoundData(soundProperties.Bytes(), QStringLiteral("WAV"), QNTestWavPayload(1, 11025, 8, 64)));
    w.AddExport(soundClass, QStringLiteral("Music"), 0,
                w.SoundData(w.Properties().Bytes(), QStringLiteral("MP3"),
                            QNTestMp3Payload(QByteArray::fromHex("fffb9064"), 600, 20)));
    w.AddExport(soundClass, QStringLiteral("Voice"), 0,
                w.SoundData(w.Properties().Bytes(), QStringLiteral("OGG"), QNTestOggVorbisPayload(2, 44100, 128000)));

    const int fontClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Font"));
    w.AddExport(fontClass, QStringLiteral("SmallFont"), 0, {w.Properties().Bytes() + QByteArray::fromHex("00"), {}});

    const int actorClass = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Actor"));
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
    thing.Bytes = TQNTestPackageWriter::StateFrame(3, 2, 40) + every.Bytes() + QByteArray("tail");
    w.AddExport(actorClass, QStringLiteral("Thing"), 0, thing, 0x02000000u);
    return w.Build();
}
