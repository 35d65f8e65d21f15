/*
 * Google Test cases for the sound code. They cover telling a payload's container from its first
 * bytes or its declared file type, choosing a file extension, and reading rate, channels, bit rate
 * and duration from WAVE, MP3 and Ogg Vorbis headers. They also load sound exports and their
 * metadata from packages. The helpers build bytes directly: WaveHeader writes a RIFF header, Mp3At
 * an ID3 tag followed by one frame header at a chosen offset, and SoundPackage a package MyPkg
 * with one sound and one texture. Package tests open those bytes through OpenBytes and check
 * results, exact error texts, and how outputs are reset on failure.
 */
#include "PackageTestSupport.h"
#include "QNTestSamplePackages.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// RIFF WAVE header bytes: a fmt chunk of FmtSize bytes (16 normally), then, when DataSize is
// not negative, a data chunk header declaring that many bytes (none of them present).
QByteArray WaveHeader(int Channels, std::uint32_t SampleRate, std::uint32_t ByteRate, int Bits, std::int64_t DataSize,
                      std::uint32_t FmtSize = 16)
{
    // RIFF with a size field of 0, then the fmt chunk: format tag 1, channels, sample rate, byte
    // rate, a block align of 4 and bits per sample. A FmtSize below 16 still writes all sixteen
    // bytes of fields while declaring fewer.
    TQNTestBytes bytes;
    bytes.Ascii("RIFF").U32(0).Ascii("WAVE");
    bytes.Ascii("fmt ")
        .U32(FmtSize)
        .U16(1)
        .U16(unsigned(Channels))
        .U32(SampleRate)
        .U32(ByteRate)
        .U16(4)
        .U16(unsigned(Bits));
    if (FmtSize > 16)
        bytes.Zeros(FmtSize - 16);
    // Only the data chunk's header is written, so DataSize can declare far more bytes than the
    // payload holds, as the large-size cases need.
    if (DataSize >= 0)
        bytes.Ascii("data").U32(std::uint32_t(DataSize));
    return bytes;
}

// An ID3v2 tag of TagSize bytes, then zeros up to FrameOffset, the frame header, and zeros up to TotalSize.
QByteArray Mp3At(qsizetype FrameOffset, int TagSize, qsizetype TotalSize)
{
    // FrameOffset must not be smaller than the tag, nor TotalSize smaller than the bytes before
    // it, or the padding counts go negative.
    QByteArray bytes = QNTestMp3Payload(QByteArray(), 0, TagSize);
    bytes.append(QByteArray(FrameOffset - bytes.size(), '\0'));
    // The same frame header that the frame-header test decodes as 44.1 kHz stereo at 128 kbit/s.
    bytes.append(QByteArray::fromHex("fffb9064"));
    bytes.append(QByteArray(TotalSize - bytes.size(), '\0'));
    return bytes;
}

// A package MyPkg with a sound Snd of the given file type and payload (DataSize overrides
// the size written) and a texture NotSound.
QByteArray SoundPackage(const QString& FileType, const QByteArray& Payload, int Version = 64,
                        std::optional<std::int64_t> DataSizeOverride = std::nullopt)
{
    TQNTestPackageWriter w(Version, QStringLiteral("MyPkg"));
    // Sound data: an int property list with Priority, then the file type and payload. When set,
    // DataSizeOverride is written as the size in place of the payload's length.
    const TQNTestExportData data =
        w.SoundData(w.Properties().Int(QStringLiteral("Priority"), 3).Bytes(), FileType, Payload, DataSizeOverride);
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound")), QStringLiteral("Snd"), 0, data);
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Texture")), QStringLiteral("NotSound"), 0,
                {w.Properties().Bytes(), {}});
    return w.Build();
}

} // namespace

TEST(SoundProbe, ContainerBySignatureThenByFileType)
{
    struct Case {
        const char* Title;
        QByteArray Payload;
        const char* FileType;
        TQNUnrealSoundFormat Expected;
    };
    // Signatures decide first, so RIFF…WAVE beats a declared MP3 and OggS beats WAV, while a RIFF
    // without WAVE stays unknown when the type is empty. Only when no signature matches does the
    // trimmed, case-insensitive file type choose, as with " vorbis " and "Wave".
    const Case cases[] = {
        {"RIFF WAVE beats the type", QByteArray("RIFF\0\0\0\0WAVE", 12), "MP3", qnsfWave},
        {"RIFF without WAVE", QByteArray("RIFF\0\0\0\0AVI ", 12), "", qnsfUnknown},
        {"OggS", QByteArray("OggS"), "WAV", qnsfOgg},
        {"ID3", QByteArray("ID3"), "", qnsfMp3},
        {"frame sync", QByteArray::fromHex("fffb"), "", qnsfMp3},
        {"no frame sync", QByteArray::fromHex("ffdf"), "", qnsfUnknown},
        {"vorbis type", QByteArray("data"), " vorbis ", qnsfOgg},
        {"wave type", QByteArray(), "Wave", qnsfWave},
        {"mp3 type", QByteArray(), "mp3", qnsfMp3},
        {"other type", QByteArray("data"), "WMA", qnsfUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        EXPECT_EQ(DetectSoundFormat(QString::fromLatin1(c.FileType), c.Payload), c.Expected);
    }
    // Format names come out in upper case, and UNKNOWN for the unknown format.
    EXPECT_EQ(UnrealSoundFormatName(qnsfOgg), QStringLiteral("OGG"));
    EXPECT_EQ(UnrealSoundFormatName(qnsfUnknown), QStringLiteral("UNKNOWN"));
}

TEST(SoundProbe, SuggestedExtensionsLetOnlyShortPlainTypesIntoAFileName)
{
    struct Case {
        TQNUnrealSoundFormat Format;
        const char* FileType;
        const char* Expected;
    };
    // Known formats use their own extension whatever the file type says. For an unknown format the
    // trimmed, lower-cased type becomes the extension when it is up to eight letters, as in these
    // cases. Empty, blank or longer types, and types with spaces, slashes, dots or non-ASCII
    // characters, fall back to .bin.
    const Case cases[] = {
        {qnsfWave, "whatever", ".wav"},
        {qnsfMp3, "", ".mp3"},
        {qnsfOgg, "x", ".ogg"},
        {qnsfUnknown, "WMA", ".wma"},
        {qnsfUnknown, "  Mod  ", ".mod"},
        {qnsfUnknown, "abcdefgh", ".abcdefgh"},
        {qnsfUnknown, "", ".bin"},
        {qnsfUnknown, "   ", ".bin"},
        {qnsfUnknown, "abcdefghi", ".bin"},
        {qnsfUnknown, "../../evil", ".bin"},
        {qnsfUnknown, "a b", ".bin"},
        {qnsfUnknown, "x/y", ".bin"},
        {qnsfUnknown, "caf\xE9", ".bin"},
        {qnsfUnknown, "wav.exe", ".bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FileType);
        TQNUnrealSoundSourceData data;
        data.mSoundFormat = c.Format;
        data.mFileType = QString::fromLatin1(c.FileType);
        EXPECT_EQ(data.SuggestedFileExtension(), QString::fromLatin1(c.Expected));
    }
}

TEST(SoundProbe, WaveFormatAndDuration)
{
    TQNUnrealSoundAudioInfo info;
    // 176,400 data bytes at 88,200 bytes per second give 2,000 ms. The fourth value, the bit rate,
    // stays 0 for WAVE.
    ASSERT_TRUE(QNTryReadWaveAudioInfo(WaveHeader(2, 22050, 88200, 16, 176400), 176444, info));
    EXPECT_EQ(info, (TQNUnrealSoundAudioInfo{22050, 16, 2, 0, 2000}));
    // Without a data chunk a 44-byte header is assumed in the whole payload.
    ASSERT_TRUE(QNTryReadWaveAudioInfo(WaveHeader(2, 22050, 88200, 16, -1), 44144, info));
    EXPECT_EQ(info.DurationMs, 500);
    // Sizes beyond 31 bits are computed without wrapping; what does not fit an int stays 0.
    ASSERT_TRUE(QNTryReadWaveAudioInfo(WaveHeader(2, 44100, 176400, 16, 3000000000LL), 0, info));
    EXPECT_EQ(info.DurationMs, 17006803);
    // 0xFFFFFFFF bytes at 1 byte per second is about 4.29 billion seconds, whose milliseconds
    // exceed an int, so the duration is 0.
    ASSERT_TRUE(QNTryReadWaveAudioInfo(WaveHeader(1, 1, 1, 8, 0xFFFFFFFFLL), 0, info));
    EXPECT_EQ(info.DurationMs, 0);
    // Halves round to even.
    ASSERT_TRUE(QNTryReadWaveAudioInfo(WaveHeader(1, 8000, 2000, 8, 5), 0, info));
    EXPECT_EQ(info.DurationMs, 2); // 2.5 ms
    // A sample rate beyond an int is a fact not found, not an error.
    ASSERT_TRUE(QNTryReadWaveAudioInfo(WaveHeader(1, 0xFFFFFFFFu, 1000, 8, 1000), 0, info));
    EXPECT_EQ(info.SampleRate, 0);
    EXPECT_EQ(info.DurationMs, 1000);
}

TEST(SoundProbe, WaveChunkWalkStopsOnEmptyChunksAndSkipsShortFormats)
{
    TQNUnrealSoundAudioInfo info;
    // A zero-sized chunk first ends the walk before the format chunk behind it.
    QByteArray zeroFirst = TQNTestBytes().Ascii("RIFF").U32(0).Ascii("WAVE").Ascii("LIST").U32(0);
    // mid(12) drops the 12-byte RIFF/WAVE preamble, so the fmt and data chunks follow the
    // zero-sized LIST.
    zeroFirst.append(WaveHeader(2, 22050, 88200, 16, 10).mid(12));
    EXPECT_FALSE(QNTryReadWaveAudioInfo(zeroFirst, 0, info));
    // A 14-byte fmt chunk is passed over.
    EXPECT_FALSE(QNTryReadWaveAudioInfo(WaveHeader(2, 22050, 88200, 16, 10, 14), 0, info));
    EXPECT_EQ(info, TQNUnrealSoundAudioInfo::Empty());
    // An odd-sized chunk is padded to even before the next.
    QByteArray padded = TQNTestBytes().Ascii("RIFF").U32(0).Ascii("WAVE").Ascii("junk").U32(3).Zeros(4);
    // The 3-byte junk chunk is followed by one pad byte (Zeros(4)), so fmt starts on an even
    // offset. 11,025 bytes at 11,025 per second give 1,000 ms.
    padded.append(WaveHeader(1, 11025, 11025, 8, 11025).mid(12));
    ASSERT_TRUE(QNTryReadWaveAudioInfo(padded, 0, info));
    EXPECT_EQ(info.DurationMs, 1000);
    // Four bytes are too few for the RIFF preamble.
    EXPECT_FALSE(QNTryReadWaveAudioInfo(QByteArray("RIFF"), 0, info));
}

TEST(SoundProbe, Mp3FrameHeaders)
{
    TQNUnrealSoundAudioInfo info;
    // fffb9064 is MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo. 160,000 bytes × 8 / 128,000
    // bit/s = 10 s = 10,000 ms, and the second value stays 0 for MP3.
    ASSERT_TRUE(QNTryReadMp3AudioInfo(QByteArray::fromHex("fffb9064"), 160000, info));
    EXPECT_EQ(info, (TQNUnrealSoundAudioInfo{44100, 0, 2, 128000, 10000}));
    // With a payload size of 0, the duration is 0 as well.
    ASSERT_TRUE(QNTryReadMp3AudioInfo(QByteArray::fromHex("fff390c4"), 0, info)); // MPEG-2, single channel
    EXPECT_EQ(info, (TQNUnrealSoundAudioInfo{22050, 0, 1, 80000, 0}));
    ASSERT_TRUE(QNTryReadMp3AudioInfo(QByteArray::fromHex("ffe31800"), 0, info)); // MPEG-2.5
    EXPECT_EQ(info.SampleRate, 8000);
    EXPECT_EQ(info.BitRate, 8000);
    // Durations of large payloads do not wrap: 1e9 bytes at 128 kbit/s; 3e9 at 8 kbit/s do not fit.
    ASSERT_TRUE(QNTryReadMp3AudioInfo(QByteArray::fromHex("fffb9064"), 1000000000LL, info));
    EXPECT_EQ(info.DurationMs, 62500000);
    ASSERT_TRUE(QNTryReadMp3AudioInfo(QByteArray::fromHex("ffe31800"), 3000000000LL, info));
    EXPECT_EQ(info.DurationMs, 0);
    // Each header differs from an accepted one in a single field, and each is refused.
    for (const char* hex : {"fffd9064", "ffeb9064", "fffbf064", "fffb0064", "fffb9c64", "ffdb9064"}) {
        SCOPED_TRACE(hex); // layer II, reserved version, bit-rate 15 and 0, sample-rate 3, no sync
        EXPECT_FALSE(QNTryReadMp3AudioInfo(QByteArray::fromHex(hex), 1000, info));
    }
}

TEST(SoundProbe, Mp3ScanStartsBehindTheId3TagAndLooksAKilobyteFar)
{
    TQNUnrealSoundAudioInfo info;
    // An ID3v2 tag is a ten-byte header plus the size in its synchsafe field, so this tag ends at
    // 10 + 257 = 267.
    const QByteArray tag = QNTestMp3Payload(QByteArray(), 0, 257);
    EXPECT_EQ(QNReadMp3SynchsafeSize(tag), 257);
    // With fewer than the ten header bytes, the size reads as 0.
    EXPECT_EQ(QNReadMp3SynchsafeSize(tag.left(9)), 0);
    // The scan starts where the tag ends, at 267, and reaches 1,024 bytes further. A frame at 267
    // + 1,024 = 1,291 is found; one at 1,292 is not.
    EXPECT_TRUE(QNTryReadMp3AudioInfo(Mp3At(267, 257, 2000), 2000, info));
    EXPECT_TRUE(QNTryReadMp3AudioInfo(Mp3At(1291, 257, 2000), 2000, info));
    EXPECT_FALSE(QNTryReadMp3AudioInfo(Mp3At(1292, 257, 2000), 2000, info));
    // A frame inside the tag is not seen.
    QByteArray inside = Mp3At(300, 257, 400);
    // A frame header is planted at offset 20, inside the tag, and the real one at 300 is erased.
    // Since the scan starts past the tag, nothing is found.
    inside.replace(20, 4, QByteArray::fromHex("fffb9064"));
    inside.replace(300, 4, QByteArray(4, '\0'));
    EXPECT_FALSE(QNTryReadMp3AudioInfo(inside, 400, info));
}

TEST(SoundProbe, OggVorbisIdentificationHeader)
{
    TQNUnrealSoundAudioInfo info;
    // Channels, sample rate and nominal bit rate come from the identification header; the second
    // value and the duration stay 0.
    ASSERT_TRUE(QNTryReadOggVorbisAudioInfo(QNTestOggVorbisPayload(2, 44100, 128000), info));
    EXPECT_EQ(info, (TQNUnrealSoundAudioInfo{44100, 0, 2, 128000, 0}));
    ASSERT_TRUE(QNTryReadOggVorbisAudioInfo(QNTestOggVorbisPayload(1, 22050, -1), info));
    EXPECT_EQ(info.BitRate, 0); // a negative nominal rate is no rate
    ASSERT_TRUE(QNTryReadOggVorbisAudioInfo(QNTestOggVorbisPayload(2, 0x80000000u, 1), info));
    EXPECT_EQ(info.SampleRate, 0); // beyond an int
    QByteArray notVorbis = QNTestOggVorbisPayload(2, 44100, 1);
    // Changing one signature letter to upper case makes the header unrecognised.
    notVorbis[29] = 'V'; // "Vorbis"
    EXPECT_FALSE(QNTryReadOggVorbisAudioInfo(notVorbis, info));
    // Fifty bytes are too few for the reader to accept the header.
    EXPECT_FALSE(QNTryReadOggVorbisAudioInfo(QNTestOggVorbisPayload(2, 44100, 1).left(50), info));
    // Given qnsfUnknown, the dispatcher reports nothing, even for a valid Vorbis payload.
    EXPECT_FALSE(QNTryReadSoundAudioInfo(qnsfUnknown, QNTestOggVorbisPayload(2, 44100, 1), 58, info));
}

TEST(SoundLoading, PayloadsAndMetadataOfEveryContainer)
{
    for (int version : {62, 63, 64}) {
        SCOPED_TRACE(version);
        // Each sound is reached by a dotted path, a full reference or a bare lower-case name.
        // Loading and metadata must agree on format, file type, payload size and audio info.
        const auto reader = OpenBytes(QNTestEveryKindPackage(version), QStringLiteral("Every.uax"));
        struct Case {
            const char* Path;
            TQNUnrealSoundFormat Format;
            const char* FileType;
            int DataSize;
            TQNUnrealSoundAudioInfo Info;
        };
        // Music: 600 bytes × 8 / 128,000 bit/s = 37.5 ms, rounded to the even 38. The Ogg sound
        // has no duration.
        const Case cases[] = {
            {"UI.Beep", qnsfWave, "WAV", 108, {11025, 8, 1, 0, 6}},
            {"Sound'Every.Music'", qnsfMp3, "MP3", 600, {44100, 0, 2, 128000, 38}},
            {"voice", qnsfOgg, "OGG", 58, {44100, 0, 2, 128000, 0}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Path);
            std::unique_ptr<TQNUnrealSoundSourceData> sound;
            QString error;
            ASSERT_TRUE(reader->TryLoadSoundSource(QString::fromLatin1(c.Path), sound, error)) << error.toStdString();
            EXPECT_EQ(sound->SoundFormat(), c.Format);
            EXPECT_EQ(sound->FileType(), QString::fromLatin1(c.FileType));
            EXPECT_EQ(sound->AudioData().size(), c.DataSize);
            EXPECT_EQ(sound->mSoundClassName, QStringLiteral("Sound"));
            EXPECT_EQ(sound->mSourcePackageFileName, reader->FileName());
            QString className;
            QString fileType;
            TQNUnrealSoundFormat format = qnsfUnknown;
            int dataSize = 0;
            TQNUnrealSoundAudioInfo info;
            ASSERT_TRUE(reader->TryGetSoundMetadata(QString::fromLatin1(c.Path), className, fileType, format, dataSize,
                                                    info, error))
                << error.toStdString();
            EXPECT_EQ(format, c.Format);
            EXPECT_EQ(fileType, QString::fromLatin1(c.FileType));
            EXPECT_EQ(dataSize, c.DataSize);
            EXPECT_EQ(info, c.Info);
        }
        std::unique_ptr<TQNUnrealSoundSourceData> beep;
        QString error;
        // The bare name Beep resolves to the export in group UI, and its single property reads as
        // 0.25.
        ASSERT_TRUE(reader->TryLoadSoundSource(QStringLiteral("Beep"), beep, error));
        EXPECT_EQ(beep->mObjectPath, QStringLiteral("UI.Beep"));
        ASSERT_EQ(beep->mProperties.size(), 1u);
        EXPECT_EQ(beep->mProperties[0].AsSingle(), 0.25f);
    }
}

TEST(SoundLoading, MetadataReadsOnlyTheHeadOfLargePayloads)
{
    // 10,000 bytes without a data chunk: the probe sees 4096, the duration counts them all.
    QByteArray payload = WaveHeader(1, 1000, 1000, 8, -1);
    // Padded to 10,044 bytes: 44 header bytes and 10,000 data bytes.
    payload.append(QByteArray(10044 - payload.size(), '\0'));
    const auto reader = OpenBytes(SoundPackage(QStringLiteral("WAV"), payload), QStringLiteral("MyPkg.uax"));
    QString className;
    QString fileType;
    TQNUnrealSoundFormat format = qnsfUnknown;
    int dataSize = 0;
    TQNUnrealSoundAudioInfo info;
    QString error;
    // Export 0 is the sound. (10,044 - 44) bytes at 1,000 per second give 10,000 ms.
    ASSERT_TRUE(reader->TryGetSoundMetadataByExportIndex(0, className, fileType, format, dataSize, info, error));
    EXPECT_EQ(dataSize, 10044);
    EXPECT_EQ(info.DurationMs, 10000);
}

TEST(SoundLoading, Failures)
{
    struct Case {
        const char* Title;
        QByteArray Package;
        const char* Path;
        QString Error;
    };
    // A valid package whose sound Snd holds the three bytes abc.
    const QByteArray ok = SoundPackage(QStringLiteral("WAV"), QByteArray("abc"));
    // A request naming the texture gets the same not-found message as a missing name. 0x20000001
    // (536,870,913) and -2 are refused as sizes. At version 63, a size of 4 over three payload
    // bytes is reported as truncated.
    const Case cases[] = {
        {"missing", ok, "Other", QStringLiteral("Sound \"Other\" was not found in MyPkg.uax.")},
        {"not a sound", ok, "NotSound", QStringLiteral("Sound \"NotSound\" was not found in MyPkg.uax.")},
        {"oversized", SoundPackage(QStringLiteral("WAV"), QByteArray("abc"), 64, 0x20000001), "Snd",
         QStringLiteral("Invalid serialized sound data size: 536870913.")},
        {"negative", SoundPackage(QStringLiteral("WAV"), QByteArray("abc"), 64, -2), "Snd",
         QStringLiteral("Invalid serialized sound data size: -2.")},
        {"truncated", SoundPackage(QStringLiteral("WAV"), QByteArray("abc"), 63, 4), "Snd",
         QStringLiteral("The serialized Sound payload is truncated.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        const auto reader = OpenBytes(c.Package, QStringLiteral("MyPkg.uax"));
        std::unique_ptr<TQNUnrealSoundSourceData> sound;
        QString error;
        EXPECT_FALSE(reader->TryLoadSoundSource(QString::fromLatin1(c.Path), sound, error));
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(sound, nullptr);
        // Outputs are seeded with non-default values to show that each failure resets them: empty
        // strings, unknown format, size 0 and Empty info.
        QString className = QStringLiteral("x");
        QString fileType = QStringLiteral("x");
        TQNUnrealSoundFormat format = qnsfOgg;
        int dataSize = 5;
        TQNUnrealSoundAudioInfo info{1, 1, 1, 1, 1};
        EXPECT_FALSE(reader->TryGetSoundMetadata(QString::fromLatin1(c.Path), className, fileType, format, dataSize,
                                                 info, error));
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(className, QString());
        EXPECT_EQ(fileType, QString());
        EXPECT_EQ(format, qnsfUnknown);
        EXPECT_EQ(dataSize, 0);
        EXPECT_EQ(info, TQNUnrealSoundAudioInfo::Empty());
    }
    const auto reader = OpenBytes(ok, QStringLiteral("MyPkg.uax"));
    QString className;
    QString fileType;
    TQNUnrealSoundFormat format = qnsfUnknown;
    int dataSize = 0;
    TQNUnrealSoundAudioInfo info;
    QString error;
    // Export 1 is the texture NotSound and is reported with its class; index 2 lies past the two
    // exports.
    EXPECT_FALSE(reader->TryGetSoundMetadataByExportIndex(1, className, fileType, format, dataSize, info, error));
    EXPECT_EQ(error, QStringLiteral("Export #1 is \"Texture\", not Sound."));
    EXPECT_FALSE(reader->TryGetSoundMetadataByExportIndex(2, className, fileType, format, dataSize, info, error));
    EXPECT_EQ(error, QStringLiteral("Invalid Unreal sound export index."));
}

TEST(SoundLoading, EmptyFileTypeIsUnknownAndSavingWritesThePayload)
{
    TQNTestPackageWriter w(64);
    TQNTestBytes data;
    data.Bytes(w.Properties().Bytes()).Compact(9999).U32(0).Compact(0); // a FileType index that names nothing, no payload
    w.AddExport(w.ImportClass(QStringLiteral("Engine"), QStringLiteral("Sound")), QStringLiteral("Quiet"), 0,
                {data, {}});
    const auto reader = OpenBytes(w.Build());
    std::unique_ptr<TQNUnrealSoundSourceData> sound;
    QString error;
    ASSERT_TRUE(reader->TryLoadSoundSource(QStringLiteral("Quiet"), sound, error)) << error.toStdString();
    // A file type index that names nothing becomes the text UNKNOWN. Being a short plain word, it
    // yields the extension .unknown rather than .bin.
    EXPECT_EQ(sound->mFileType, QStringLiteral("UNKNOWN"));
    EXPECT_EQ(sound->mSoundFormat, qnsfUnknown);
    EXPECT_EQ(sound->SuggestedFileExtension(), QStringLiteral(".unknown"));

    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("quiet.bin"));
    // An empty payload still creates the file, with size 0.
    sound->SaveToFile(empty);
    EXPECT_TRUE(QFile::exists(empty));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    sound->mAudioData = QByteArray("RIFF");
    // Saving again to the same path replaces the contents with the four new bytes.
    sound->SaveToFile(empty); // replaces the file
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("RIFF"));
    // A folder that doesn't exist makes the save throw EQNStreamError.
    EXPECT_THROW(sound->SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.wav"))), EQNStreamError);
}
