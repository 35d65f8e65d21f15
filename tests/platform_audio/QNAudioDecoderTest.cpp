/*
 * Checks QNDecodeAudio and QNDetectAudioContainer on sounds built by the fixtures. Every WAV
 * sample encoding must decode to the same interleaved float values, damaged or unsupported WAV
 * headers must be refused with an exact message, and Ogg Vorbis and MP3 must decode with the
 * expected rate, channel count and length. Each decode call takes the bytes, an output
 * TQNDecodedAudio and an error string; where a fourth argument is given, a sound over that limit
 * is refused and leaves the output empty.
 */
#include "AudioFixtures.h"
#include "QNAudioDecoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(QNAudioDecoder, WaveEncodingsDecodeToTheSameSamples)
{
    struct TCase {
        int Format;
        int Bits;
        float Tolerance;
    };
    // 8-bit steps are 1/127, about 0.008, hence 0.01; float formats expect exact values, and the
    // 1e-7 added at the comparison covers rounding a double to a 32-bit float.
    const TCase cases[] = {{1, 8, 0.01f}, {1, 16, 1e-4f}, {1, 24, 1e-6f}, {1, 32, 1e-6f}, {3, 32, 0}, {3, 64, 0}};
    // -0.999 sits near full scale, reaching the extreme codes of each integer width.
    const std::vector<double> values = {0.0, 0.5, -0.5, 0.25, -0.999};
    for (const TCase& c : cases) {
        TQNTestWav wav(c.Format, 2, 11025, c.Bits);
        for (double value : values)
            wav.Sample(value).Sample(-value);
        TQNDecodedAudio audio;
        QString error;
        ASSERT_TRUE(QNDecodeAudio(wav.Build(), audio, error))
            << c.Format << "/" << c.Bits << ": " << error.toStdString();
        EXPECT_EQ(audio.SampleRate, 11025);
        EXPECT_EQ(audio.ChannelCount, 2);
        ASSERT_EQ(audio.FrameCount(), 5);
        for (size_t i = 0; i < values.size(); ++i) {
            // Samples are interleaved: frame i sits at 2i (left) and 2i + 1 (right).
            EXPECT_NEAR(audio.Samples[2 * i], values[i], c.Tolerance + 1e-7) << c.Bits << " bits, frame " << i;
            EXPECT_NEAR(audio.Samples[2 * i + 1], -values[i], c.Tolerance + 1e-7);
        }
    }
}

TEST(QNAudioDecoder, HostileWavesAreRefusedWithAReason)
{
    // Four 16-bit mono frames at 8000 Hz, 8 data bytes.
    const QByteArray good = MonoWav(8000, {0.1, 0.2, 0.3, 0.4});
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        // A case decodes exactly when Error is empty, and its text must then equal the error
        // string, so a successful decode leaves the error empty.
        const char* Error; // empty: decodes
    };
    QByteArray hugeData = good;
    // Only the data chunk's size field is patched; the case expects a decode from the bytes that
    // are really there.
    hugeData.replace(hugeData.indexOf("data") + 4, 4, QByteArray("\xFF\xFF\xFF\x7F", 4)); // claims 2 GB
    // Block alignment 7 where one 16-bit channel gives 2.
    QByteArray badAlign = TQNTestWav(1, 1, 8000, 16).Sample(0.1).Build(7);
    // Alignment 0 agrees with zero channels, so the channel check is the one that fails.
    QByteArray zeroChannels = TQNTestWav(1, 0, 8000, 16).Sample(0.1).Build(0);
    QByteArray hugeRate = TQNTestWav(1, 1, 8000, 16).Sample(0.1).Build();
    // The fmt payload starts 8 bytes after "fmt ", and the rate follows the format and channel
    // fields, hence + 12.
    hugeRate.replace(hugeRate.indexOf("fmt ") + 12, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    // Format 2 at 4 bits with no samples, refused by its encoding.
    QByteArray adpcm = TQNTestWav(2, 1, 8000, 4).Build(1);
    // The file is cut before "data", and the RIFF size field at offset 4 is rewritten.
    QByteArray noData = good.left(good.indexOf("data"));
    noData.replace(4, 4, QByteArray("\x40\x00\x00\x00", 4));
    QByteArray hugeChunk = good;
    // Skipping the LIST chunk by this size leads past the end, so the chunk walk finds no "fmt ".
    hugeChunk.replace(hugeChunk.indexOf("LIST") + 4, 4, QByteArray("\xF0\xFF\xFF\xFF", 4)); // skips past the end
    // good.left(12) keeps only "RIFF", its size and "WAVE"; "fmt cut" keeps just 4 bytes of the
    // fmt payload; cutting 3 bytes leaves 5 data bytes, two whole frames and a stray byte.
    const TCase cases[] = {
        {"cut data keeps whole frames", good.left(good.size() - 3), ""},
        {"data size beyond the file", hugeData, ""},
        {"block alignment", badAlign, "The WAV block alignment 7 does not match its format."},
        {"no channels", zeroChannels, "Unsupported channel count 0."},
        {"rate", hugeRate, "Unsupported sample rate 2147483647 Hz."},
        {"ADPCM", adpcm, "Unsupported WAV encoding (format 2, 4 bits)."},
        {"no data chunk", noData, "The WAV data chunk is missing."},
        {"chunk size past the end", hugeChunk, "The WAV format chunk is missing."},
        {"header only", good.left(12), "The WAV format chunk is missing."},
        {"fmt cut", good.left(good.indexOf("fmt ") + 12), "The WAV format chunk is too short."},
        {"not audio", QByteArray("hello world"),
         "The sound format is not recognised (WAV, MP3 and Ogg Vorbis are played)."},
        {"empty", QByteArray(), "The sound data is empty."},
    };
    for (const TCase& c : cases) {
        TQNDecodedAudio audio;
        QString error;
        const bool bDecoded = QNDecodeAudio(c.Bytes, audio, error);
        EXPECT_EQ(bDecoded, *c.Error == 0) << c.Name;
        EXPECT_EQ(error.toStdString(), c.Error) << c.Name;
    }
}

TEST(QNAudioDecoder, OggVorbisEncodedHereDecodes)
{
    // Stereo, 22050 Hz, 4410 frames, 0.2 s.
    const QByteArray ogg = EncodeOggVorbis(2, 22050, 4410);
    ASSERT_FALSE(ogg.isEmpty());
    EXPECT_EQ(QNDetectAudioContainer(ogg), TQNAudioContainer::OggVorbis);
    TQNDecodedAudio audio;
    QString error;
    ASSERT_TRUE(QNDecodeAudio(ogg, audio, error)) << error.toStdString();
    EXPECT_EQ(audio.SampleRate, 22050);
    EXPECT_EQ(audio.ChannelCount, 2);
    EXPECT_EQ(audio.FrameCount(), 4410);
    float peak = 0;
    for (float sample : audio.Samples)
        peak = std::max(peak, std::fabs(sample));
    // Lossy encoding shifts the peak, hence a 0.1 tolerance around the encoded amplitude 0.5.
    EXPECT_NEAR(peak, 0.5f, 0.1f);

    // Damage: headers cut, or the audio pages garbled after the headers.
    EXPECT_FALSE(QNDecodeAudio(ogg.left(40), audio, error));
    // A 40-byte prefix cannot hold all three header packets.
    EXPECT_EQ(error, "The Ogg Vorbis headers could not be read.");
    QByteArray garbled = ogg;
    // Flips bits in every seventh byte of the second half, leaving the headers intact.
    for (qsizetype i = garbled.size() / 2; i < garbled.size(); i += 7)
        garbled[i] = char(garbled[i] ^ 0x5A);
    // The result is not checked; the call must only return.
    QNDecodeAudio(garbled, audio, error); // either refused or the good part played: no crash
}

TEST(QNAudioDecoder, Mp3FixtureDecodes)
{
    const QByteArray mp3 = ReadMp3Fixture();
    ASSERT_FALSE(mp3.isEmpty());
    EXPECT_EQ(QNDetectAudioContainer(mp3), TQNAudioContainer::Mp3);
    TQNDecodedAudio audio;
    QString error;
    ASSERT_TRUE(QNDecodeAudio(mp3, audio, error)) << error.toStdString();
    EXPECT_EQ(audio.SampleRate, 22050);
    EXPECT_EQ(audio.ChannelCount, 1);
    // Frame count over rate gives seconds, expected within 0.1 s of 0.5.
    EXPECT_NEAR(double(audio.FrameCount()) / 22050.0, 0.5, 0.1);

    // A frame sync followed by nothing decodable, and the file cut in its middle.
    EXPECT_FALSE(QNDecodeAudio(QByteArray("\xFF\xFB\x00\x00garbage", 11), audio, error));
    // A refusal must always carry a reason.
    EXPECT_FALSE(error.isEmpty());
    // Half the file still decodes to some frames.
    EXPECT_TRUE(QNDecodeAudio(mp3.left(mp3.size() / 2), audio, error)) << error.toStdString();
    EXPECT_GT(audio.FrameCount(), 0);
}

// A sound over the length limit was refused while its decoded samples, up to half a gigabyte,
// stayed in the caller's audio object.
TEST(QNAudioDecoder, ARefusedSoundKeepsNoSamples)
{
    // 2000 frames, between the limits 1000 and 1000000 used below.
    const QByteArray wav = MonoWav(8000, std::vector<double>(2000, 0.25));
    const QByteArray ogg = EncodeOggVorbis(2, 22050, 4410);
    const QByteArray mp3 = ReadMp3Fixture();
    for (const QByteArray* sound : {&wav, &ogg, &mp3}) {
        // Prints the container enum value with any failure, telling the three sounds apart.
        SCOPED_TRACE(int(QNDetectAudioContainer(*sound)));
        TQNDecodedAudio audio;
        QString error;
        // The first decode fills the audio object, so the refusal that follows must free those
        // samples, not just clear them: capacity 0 and channel count 0.
        ASSERT_TRUE(QNDecodeAudio(*sound, audio, error, 1000000)) << error.toStdString();
        EXPECT_FALSE(QNDecodeAudio(*sound, audio, error, 1000));
        EXPECT_EQ(error, QStringLiteral("The sound is too long to be played."));
        EXPECT_EQ(audio.Samples.capacity(), 0u);
        EXPECT_EQ(audio.ChannelCount, 0);
    }
}

} // namespace
