// Writes the seed corpora of the fuzz targets from the test package writer:
// make_fuzz_seeds <folder> creates <folder>/reader (packages), <folder>/decoders (textures) and
// <folder>/conversations (conversation packages).

#include "QNFuzzTextureInput.h"
#include "QNTestConSysWriter.h"
#include "QNTestPackageWriter.h"
#include "QNTestSamplePackages.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <iterator>
#include <vector>

namespace {

bool WriteSeed(const QString& Folder, const QString& Name, const QByteArray& Bytes)
{
    QFile file(QDir(Folder).filePath(Name));
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size();
}

QByteArray TextureInput(int FormatSlot, int Width, int Height, int Flags, int PaletteSize, const QByteArray& Pixels)
{
    TQNTestBytes bytes;
    bytes.U8(unsigned(FormatSlot))
        .U16(unsigned(Width))
        .U16(unsigned(Height))
        .U8(unsigned(Flags))
        .U8(unsigned(PaletteSize));
    for (int i = 0; i < PaletteSize; ++i)
        bytes.U32(std::uint32_t(i) * 0x01030507u);
    return bytes.Bytes(Pixels);
}

// A procedural preview input (QNFuzzTextureInput.h): the class slot, sizes 8 << WidthShift by
// 8 << HeightShift, the body (pixels, sparks, drops), then the properties as int values by
// their slot in kQNFuzzPreviewProperties, the others absent.
QByteArray PreviewInput(int ClassSlot, int WidthShift, int HeightShift, const QByteArray& Body,
                        const std::vector<std::pair<int, std::int32_t>>& Properties)
{
    const qsizetype count = qsizetype(std::size(kQNFuzzPreviewProperties));
    QByteArray tail(count * kQNFuzzPreviewPropertySize, '\0');
    for (const auto& [slot, value] : Properties) {
        const qsizetype at = tail.size() - (slot + 1) * kQNFuzzPreviewPropertySize;
        tail.replace(at, kQNFuzzPreviewPropertySize, TQNTestBytes().U8(2).I32(value).Data());
    }
    return TextureInput(0, WidthShift, HeightShift, ClassSlot << 2, 0, Body + tail);
}

QByteArray Pattern(int Size)
{
    QByteArray bytes(Size, '\0');
    for (int i = 0; i < Size; ++i)
        bytes[i] = char(i * 37);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString reader = QDir(root).filePath(QStringLiteral("reader"));
    const QString decoders = QDir(root).filePath(QStringLiteral("decoders"));
    if (!QDir().mkpath(reader) || !QDir().mkpath(decoders)) {
        std::fprintf(stderr, "cannot create the seed folders under %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (int version : {61, 62, 63, 64, 68, 69})
        ok &= WriteSeed(reader, QStringLiteral("every-%1.u").arg(version), QNTestEveryKindPackage(version));

    // Slots of kQNFuzzTextureFormats: 0 P8, 1 DXT1, 2 RGB8, 3 BGRA8, 4 RGBA32_S, 5 MONO.
    ok &= WriteSeed(decoders, QStringLiteral("p8"),
                    TextureInput(0, 4, 4, 1, 16, QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
    ok &= WriteSeed(decoders, QStringLiteral("dxt1"),
                    TextureInput(1, 8, 4, 0, 0, QByteArray::fromHex("00f81f00e4e4e4e41f0000f8ffffffff")));
    ok &= WriteSeed(decoders, QStringLiteral("rgb8"),
                    TextureInput(2, 2, 2, 0, 0, QByteArray::fromHex("ff000000ff000000ff808080")));
    ok &= WriteSeed(decoders, QStringLiteral("bgra8"),
                    TextureInput(3, 2, 1, 0, 0, QByteArray::fromHex("ff000080ffffff00")));
    ok &= WriteSeed(decoders, QStringLiteral("rgba32s"),
                    TextureInput(4, 2, 1, 0, 0,
                                 QByteArray::fromHex("ffffff7f00000040ffffffff00000000"
                                                     "00000080ffffff7f0000004001000000")));
    ok &=
        WriteSeed(decoders, QStringLiteral("mono-mask"), TextureInput(5, 8, 2, 1, 4, QByteArray::fromHex("0103a55a")));
    ok &= WriteSeed(decoders, QStringLiteral("mono-runs"),
                    TextureInput(5, 16, 1, 0, 0, QByteArray::fromHex("0007830805")));
    // A size beyond the decoding limit, and one at it.
    ok &= WriteSeed(decoders, QStringLiteral("mono-huge"),
                    TextureInput(5, 16383, 16383, 0, 0, QByteArray::fromHex("0001ffffffff")));
    ok &= WriteSeed(decoders, QStringLiteral("dxt1-limit"), TextureInput(1, 8192, 8192, 0, 0, QByteArray(64, '\x55')));
    // Previews: a fire with sparks of several kinds (property slot 0, NumSparks), a wave with
    // drops (slot 5, NumDrops), a wet and an ice texture over themselves.
    const QByteArray sparks = QByteArray::fromHex("05"
                                                  "0400101000000909"
                                                  "0b0c140800400503"
                                                  "0eb4080e14c80006"
                                                  "1600010130000000"
                                                  "18fa04020a0c0164");
    ok &= WriteSeed(decoders, QStringLiteral("preview-fire"), PreviewInput(0, 2, 1, sparks + Pattern(160), {{0, 5}}));
    const QByteArray drops = QByteArray::fromHex("0000"
                                                 "0100020300000040"
                                                 "0100"
                                                 "0680050510002001"
                                                 "0200"
                                                 "1040000000000040");
    ok &= WriteSeed(decoders, QStringLiteral("preview-wave"), PreviewInput(1, 1, 1, Pattern(256) + drops, {{5, 3}}));
    ok &= WriteSeed(decoders, QStringLiteral("preview-wet"), PreviewInput(2, 0, 0, Pattern(64) + drops, {{5, 3}}));
    ok &= WriteSeed(decoders, QStringLiteral("preview-ice"), PreviewInput(3, 0, 0, Pattern(64), {{13, 1}}));
    for (int version : {64, 69, 120})
        ok &= WriteSeed(reader, QStringLiteral("previews-%1.u").arg(version), QNTestPreviewPackage(version));
    {
        // A script package: a class (class index 0, data that is no property list) and an
        // object of it; a MONO texture of run-length coded data; sounds of one name in two groups.
        TQNTestPackageWriter w(64, QStringLiteral("Classes"));
        const int thing = w.AddExport(0, QStringLiteral("Thing"), 0, {TQNTestBytes().Compact(3).Zeros(12).Data(), {}});
        w.AddExport(thing, QStringLiteral("Thing0"), 0, {w.Properties().Int(QStringLiteral("Count"), 2).Bytes(), {}});
        w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")), QStringLiteral("Mono"), 0,
                    w.TextureData(w.Properties().Byte(QStringLiteral("Format"), 19).Bytes(),
                                  {{QByteArray::fromHex("0001ff81ff7f"), 64, 4, 6, 2}}));
        const int sound = w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound"));
        for (const char* group : {"A", "B"})
            w.AddExport(sound, QStringLiteral("Beep"), w.AddGroup(QString::fromLatin1(group)),
                        w.SoundData(w.Properties().Bytes(), QStringLiteral("WAV"), QNTestWavPayload(1, 8000, 8, 16)));
        ok &= WriteSeed(reader, QStringLiteral("classes.u"), w.Build());
    }
    // Conversation packages: the sample in two versions, one the fast index cannot read (so
    // the fallback walks it) and a small one of each root shape.
    const QString conversations = QDir(root).filePath(QStringLiteral("conversations"));
    ok &= QDir().mkpath(conversations);
    for (int version : {62, 64})
        ok &= WriteSeed(conversations, QStringLiteral("sample-%1.u").arg(version), QNTestConversationPackage(version));
    ok &= WriteSeed(conversations, QStringLiteral("fallback.u"),
                    QNTestConversationPackage(64, QStringLiteral("DeusExConText"), [](TQNTestConSysWriter& C) {
                        C.Object(QStringLiteral("ConFlagRef"), QStringLiteral("Broken"),
                                 [](TQNTestProperties& P) { P.Raw(QNTestCompact(100000)); });
                    }));
    {
        TQNTestPackageWriter w(64, QStringLiteral("Lists"));
        TQNTestConSysWriter c(w);
        const int flags = c.FlagChain({{QStringLiteral("F"), true, 2}}, 0);
        c.ConversationList(QStringLiteral("L"), -1, QStringLiteral("D"),
                           {c.Conversation(QStringLiteral("A"), {{}, {}, {}, QStringLiteral("M"), flags, 0})});
        ok &= WriteSeed(conversations, QStringLiteral("lists.u"), w.Build());
    }
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
