/*
 * Tests the sound browser's text helpers: playback times as minutes, seconds and hundredths;
 * sample rates in kHz with the locale's decimal separator; audio info built from the non-zero
 * fields; grouped data sizes; and playback seconds converted to clamped milliseconds. It also
 * covers export file names, built from the package and object names or from the reference, with
 * characters that a file name cannot hold replaced by "_" and an extension taken only from the
 * sound data.
 */
#include "QNGameSoundFormat.h"
#include "QNScopedLocale.h"
#include "uFrmResourceBrowser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(QNGameSoundFormatTest, PlaybackTimes)
{
    const struct {
        int Ms;
        const char* Text;
    } cases[] = {{-5, "00:00.00"},   {0, "00:00.00"},       {61234, "01:01.23"},
                 {1500, "00:01.50"}, {3600000, "60:00.00"}, {59999, "00:59.99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ms);
        EXPECT_EQ(QNFormatPlaybackTime(c.Ms), QString::fromLatin1(c.Text));
    }
}

TEST(QNGameSoundFormatTest, SampleRatesUseTheUsersDecimalSeparator)
{
    TQNScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(QNFormatAudioSampleRate(0), "");
    EXPECT_EQ(QNFormatAudioSampleRate(-1), "");
    // Trailing zeros are dropped: 44000 gives "44" and 44100 gives "44.1".
    EXPECT_EQ(QNFormatAudioSampleRate(44000), "44 kHz");
    EXPECT_EQ(QNFormatAudioSampleRate(44100), "44.1 kHz");
    EXPECT_EQ(QNFormatAudioSampleRate(22050), "22.05 kHz");
    EXPECT_EQ(QNFormatAudioSampleRate(11025), "11.025 kHz");
    TQNScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QNFormatAudioSampleRate(11025), "11,025 kHz");
}

TEST(QNGameSoundFormatTest, AudioInfoJoinsTheKnownParts)
{
    TQNScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(QNFormatSoundAudioInfo({}), "");
    // The fields run sample rate, bits, channels, bit rate and milliseconds; any zero field is
    // left out. One channel reads mono, two read stereo, and any other count reads "<n> ch".
    EXPECT_EQ(QNFormatSoundAudioInfo({22050, 16, 1, 0, 1500}), "22.05 kHz, 16-bit, mono, 00:01.50");
    EXPECT_EQ(QNFormatSoundAudioInfo({44100, 0, 2, 128000, 0}), "44.1 kHz, stereo, 128 kbps");
    EXPECT_EQ(QNFormatSoundAudioInfo({0, 0, 3, 0, 0}), "3 ch");
    // Kilobits round to the nearest, halves to even.
    EXPECT_EQ(QNFormatSoundAudioInfo({0, 0, 0, 2500, 0}), "2 kbps");
    EXPECT_EQ(QNFormatSoundAudioInfo({0, 0, 0, 3500, 0}), "4 kbps");
    EXPECT_EQ(QNFormatSoundDataSize(0), "");
    // The size is grouped with the English separator.
    EXPECT_EQ(QNFormatSoundDataSize(1234567), "1,234,567");
}

TEST(QNGameSoundFormatTest, PlaybackSecondsNeverRaise)
{
    // A broken stream length reaches this from the 50 ms timer: it must give a number.
    EXPECT_EQ(QNPlaybackSecondsToMilliseconds(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(QNPlaybackSecondsToMilliseconds(-1.0), 0);
    EXPECT_EQ(QNPlaybackSecondsToMilliseconds(-std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(QNPlaybackSecondsToMilliseconds(0), 0);
    EXPECT_EQ(QNPlaybackSecondsToMilliseconds(1.5), 1500);
    // 1e12 s is far past the int range, so the result is INT_MAX.
    EXPECT_EQ(QNPlaybackSecondsToMilliseconds(1e12), INT_MAX);
    EXPECT_EQ(QNPlaybackSecondsToMilliseconds(std::numeric_limits<double>::infinity()), INT_MAX);
}

TEST(QNGameSoundFormatTest, ExportFileNames)
{
    TQNGameSoundListItem item;
    item.Reference = QStringLiteral("Sound'Doors.Door:Open?'");
    item.PackageName = QStringLiteral("Doors");
    item.ObjectName = QStringLiteral("Door:Open?");
    // With package and object names set, the file name is package_object, and ":" and "?" become
    // "_". An empty extension gives ".bin".
    EXPECT_EQ(BuildSoundExportFileName(&item, ".wav"), "Doors_Door_Open_.wav");
    EXPECT_EQ(BuildSoundExportFileName(&item, ""), "Doors_Door_Open_.bin");
    // Without an item the name is "Sound".
    EXPECT_EQ(BuildSoundExportFileName(nullptr, ".ogg"), "Sound.ogg");

    TQNGameSoundListItem bare;
    bare.Reference = QStringLiteral("Sound'a\\b|c\"d*e<f>g'");
    EXPECT_EQ(BuildSoundExportFileName(&bare, ".mp3"), "a_b_c_d_e_f_g.mp3"); // the display name, cleaned
    bare.Reference = QStringLiteral("  ");
    EXPECT_EQ(BuildSoundExportFileName(&bare, ".mp3"), "Sound.mp3");
    bare.Reference = QStringLiteral("Sound'Caf\u00e9\u4e2d'");
    // Non-ASCII letters are kept.
    EXPECT_EQ(BuildSoundExportFileName(&bare, ".mp3"), QStringLiteral("Caf\u00e9\u4e2d.mp3"));
}

TEST(QNGameSoundFormatTest, ExportExtensionComesOnlyFromTheSoundData)
{
    // The file type is the package's own text: a hostile one must not reach the file name.
    TQNGameSoundListItem item;
    item.PackageName = QStringLiteral("Pkg");
    item.ObjectName = QStringLiteral("Snd");
    const struct {
        TQNUnrealSoundFormat Format;
        const char* FileType;
        const char* Name;
    } cases[] = {
        {qnsfWave, "../../x", "Pkg_Snd.wav"},  {qnsfOgg, "OGG", "Pkg_Snd.ogg"},
        {qnsfMp3, "", "Pkg_Snd.mp3"},          {qnsfUnknown, "XYZ", "Pkg_Snd.xyz"},
        {qnsfUnknown, "../..", "Pkg_Snd.bin"}, {qnsfUnknown, "a/b", "Pkg_Snd.bin"},
        {qnsfUnknown, "  ", "Pkg_Snd.bin"},    {qnsfUnknown, "TOOLONGTYPE", "Pkg_Snd.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.FileType);
        TQNUnrealSoundSourceData data;
        data.mSoundFormat = c.Format;
        data.mFileType = QString::fromLatin1(c.FileType);
        EXPECT_EQ(BuildSoundExportFileName(&item, data.SuggestedFileExtension()), QString::fromLatin1(c.Name));
    }
}

} // namespace
