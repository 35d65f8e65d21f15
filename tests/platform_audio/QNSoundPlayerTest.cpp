/*
 * Exercises TQNSoundPlayer over a TQNNullAudioOutput whose Pull renders frames on demand, so each
 * test sets playback time exactly: N frames at 2000 Hz move the position by N/2 ms. Covers
 * QNSecondsToMs rounding, the play, pause and stop table with its errors, the end of a sound with
 * and without looping, volume and pitch positions, position rounding, and open failures and
 * lengths for WAV, Ogg and MP3.
 */
#include "AudioFixtures.h"
#include "QNSoundPlayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(QNSecondsToMs, RoundsHalvesToEvenAndClamps)
{
    struct TCase {
        double Seconds;
        int Ms;
    };
    // Halves round to even: 2.5 ms gives 2, 3.5 gives 4, 1.5 gives 2; negatives, zero and NaN give
    // 0; values past INT_MAX and +infinity give INT_MAX.
    const TCase cases[] = {
        {0.0025, 2},
        {0.0035, 4},
        {0.0015, 2},
        {1.2344, 1234},
        {1.2346, 1235},
        {-0.5, 0},
        {0, 0},
        {1e12, INT_MAX},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(QNSecondsToMs(c.Seconds), c.Ms) << c.Seconds;
}

// A player on a null output whose device runs at 2000 Hz mono, so one output frame is one
// source frame of a 2000 Hz sound at pitch 64.
class QNSoundPlayerTest : public ::testing::Test {
protected:
    // Shared with the player; the tests call Pull on it directly to advance playback.
    std::shared_ptr<TQNNullAudioOutput> mOutput = std::make_shared<TQNNullAudioOutput>(2000, 1);
    TQNSoundPlayer mPlayer{mOutput};
    QString mError;

    // 10 frames counting up: 0.1, 0.2, ... 1.0
    static QByteArray Ramp()
    {
        std::vector<double> samples;
        for (int i = 1; i <= 10; ++i)
            samples.push_back(i / 10.0);
        // 10 frames at 2000 Hz last 5 ms, the LengthMs expected later.
        return MonoWav(2000, samples);
    }
};

TEST_F(QNSoundPlayerTest, StateTable)
{
    EXPECT_FALSE(mPlayer.Play(true, mError));
    EXPECT_EQ(mError, "No sound is loaded for playback.");
    EXPECT_FALSE(mPlayer.Pause(mError));
    EXPECT_EQ(mError, "No sound is loaded for playback.");
    // Before any sound is opened, Play and Pause fail while Stop succeeds.
    EXPECT_TRUE(mPlayer.Stop(mError));
    EXPECT_TRUE(mPlayer.IsStopped());
    EXPECT_FALSE(mPlayer.IsOpen());

    ASSERT_TRUE(mPlayer.OpenMemory(Ramp(), mError)) << mError.toStdString();
    EXPECT_TRUE(mPlayer.IsOpen());
    EXPECT_TRUE(mPlayer.IsStopped());
    EXPECT_TRUE(mPlayer.Pause(mError)); // pausing a stopped stream changes nothing
    EXPECT_TRUE(mPlayer.IsStopped());
    ASSERT_TRUE(mPlayer.Play(true, mError));
    EXPECT_TRUE(mPlayer.IsPlaying());
    EXPECT_FALSE(mOutput->IsSuspended());
    // 4 frames at 2000 Hz: 4 / 2000 s = 2 ms.
    mOutput->Pull(4);
    EXPECT_EQ(mPlayer.PositionMs(), 2); // 4 frames at 2000 Hz
    ASSERT_TRUE(mPlayer.Pause(mError));
    EXPECT_TRUE(mPlayer.IsPaused());
    EXPECT_TRUE(mOutput->IsSuspended());
    // While paused the output is suspended, pulls give zeros and the position does not move.
    EXPECT_EQ(mOutput->Pull(3), std::vector<float>(3, 0.0f)); // silence while paused
    ASSERT_TRUE(mPlayer.Play(false, mError));                 // resumes where it paused
    std::vector<float> out = mOutput->Pull(2);
    // Four samples (0.1 to 0.4) were played before the pause, so the next is the fifth, 0.5.
    EXPECT_NEAR(out[0], 0.5f, 1e-3);
    ASSERT_TRUE(mPlayer.Stop(mError));
    EXPECT_TRUE(mPlayer.IsStopped());
    EXPECT_EQ(mPlayer.PositionMs(), 0);
    ASSERT_TRUE(mPlayer.Play(false, mError));
    // Stop resets the position to 0, so the first sample, 0.1, comes next.
    EXPECT_NEAR(mOutput->Pull(1)[0], 0.1f, 1e-3); // after Stop the sound starts again from its beginning
    mPlayer.Close();
    EXPECT_FALSE(mPlayer.IsOpen());
    // Close also resets the base frequency to 0.
    EXPECT_EQ(mPlayer.BaseFrequency(), 0);
}

TEST_F(QNSoundPlayerTest, EndStopsUnlessLooping)
{
    ASSERT_TRUE(mPlayer.OpenMemory(Ramp(), mError));
    EXPECT_EQ(mPlayer.LengthMs(), 5);
    mPlayer.Play(true, mError);
    std::vector<float> out = mOutput->Pull(14);
    // out[9] is the last sample, 1.0; frames past the end are silence and the position stays at
    // the end, 5 ms.
    EXPECT_NEAR(out[9], 1.0f, 1e-3);
    EXPECT_EQ(out[12], 0.0f);
    EXPECT_TRUE(mPlayer.IsStopped());
    EXPECT_EQ(mPlayer.PositionMs(), 5);

    ASSERT_TRUE(mPlayer.SetLoop(true, mError));
    mPlayer.Play(true, mError);
    out = mOutput->Pull(14);
    // With looping, out[10] is the first sample again and out[13] the fourth.
    EXPECT_NEAR(out[10], 0.1f, 1e-3); // the loop goes round
    EXPECT_NEAR(out[13], 0.4f, 1e-3);
    EXPECT_TRUE(mPlayer.IsPlaying());
    // The loop flag stays across Close and the next open.
    mPlayer.Close();
    ASSERT_TRUE(mPlayer.OpenMemory(Ramp(), mError));
    EXPECT_TRUE(mPlayer.Loop());
    mPlayer.Play(true, mError);
    // 25 frames are more than two lengths of the sound, yet it still plays.
    mOutput->Pull(25);
    EXPECT_TRUE(mPlayer.IsPlaying());
}

TEST_F(QNSoundPlayerTest, VolumeAndPitch)
{
    // Positions clamp to 0..255: -5 gives 0, 300 gives 255, and volume 0 silences the first pull.
    ASSERT_TRUE(mPlayer.SetVolumePosition(-5, mError)); // no stream: stored only
    EXPECT_EQ(mPlayer.VolumePosition(), 0);
    ASSERT_TRUE(mPlayer.SetPitchPosition(300, mError));
    EXPECT_EQ(mPlayer.PitchPosition(), 255);
    ASSERT_TRUE(mPlayer.OpenMemory(Ramp(), mError));
    mPlayer.Play(true, mError);
    EXPECT_EQ(mOutput->Pull(2), std::vector<float>(2, 0.0f)); // silenced

    // 51/255 gives a gain of 0.2; pitch 128 is twice 64, so every second source frame is read:
    // 0.1, 0.3, 0.5.
    mPlayer.SetVolumePosition(51, mError); // 0.2
    mPlayer.SetPitchPosition(128, mError); // an octave up: every second frame
    mPlayer.Play(true, mError);
    std::vector<float> out = mOutput->Pull(3);
    EXPECT_NEAR(out[0], 0.1f * 0.2f, 1e-4);
    EXPECT_NEAR(out[1], 0.3f * 0.2f, 1e-4);
    EXPECT_NEAR(out[2], 0.5f * 0.2f, 1e-4);

    struct TCase {
        int Position;
        float Frequency;
    };
    // Frequency is 2000 × position / 64: 128 gives 4000, 32 gives 1000; position 0 gives 31.25,
    // the frequency of position 1.
    for (const TCase& c : {TCase{64, 2000.0f}, TCase{128, 4000.0f}, TCase{32, 1000.0f}, TCase{0, 31.25f}}) {
        ASSERT_TRUE(mPlayer.SetPitchPosition(c.Position, mError));
        EXPECT_FLOAT_EQ(mPlayer.Frequency(), c.Frequency) << c.Position;
    }
    mPlayer.SetVolumePosition(255, mError);
    // Half speed puts every second output frame halfway between two source frames: 0.1, (0.1 +
    // 0.2) / 2 = 0.15, 0.2.
    mPlayer.SetPitchPosition(32, mError); // an octave down: halfway frames interpolated
    mPlayer.Play(true, mError);
    out = mOutput->Pull(3);
    EXPECT_NEAR(out[0], 0.1f, 1e-4);
    EXPECT_NEAR(out[1], 0.15f, 1e-4);
    EXPECT_NEAR(out[2], 0.2f, 1e-4);
}

TEST_F(QNSoundPlayerTest, PositionRoundsHalvesToEven)
{
    // 40 frames of one value, so the pulls below never reach the end.
    ASSERT_TRUE(mPlayer.OpenMemory(MonoWav(2000, std::vector<double>(40, 0.1)), mError));
    mPlayer.Play(true, mError);
    mOutput->Pull(5); // 2.5 ms
    EXPECT_EQ(mPlayer.PositionMs(), 2);
    mOutput->Pull(2); // 3.5 ms
    EXPECT_EQ(mPlayer.PositionMs(), 4);
    // PositionSeconds is not rounded: 7 frames / 2000 Hz = 0.0035 s.
    EXPECT_DOUBLE_EQ(mPlayer.PositionSeconds(), 0.0035);
}

TEST_F(QNSoundPlayerTest, OpenFailuresKeepThePlayerClosed)
{
    EXPECT_FALSE(mPlayer.OpenMemory(QByteArray(), mError));
    // The player words the empty case itself and prefixes decoder errors with its own sentence.
    EXPECT_EQ(mError, "Sound data is empty.");
    EXPECT_FALSE(mPlayer.OpenMemory(QByteArray("RIFF\x04\x00\x00\x00WAVE", 12), mError));
    EXPECT_EQ(mError, "The sound could not be decoded: The WAV format chunk is missing.");
    EXPECT_FALSE(mPlayer.IsOpen());
    EXPECT_EQ(mPlayer.LengthMs(), 0);
    EXPECT_EQ(mPlayer.PositionMs(), 0);
    // Every decoder on the player: Ogg and MP3 open and report their lengths.
    ASSERT_TRUE(mPlayer.OpenMemory(EncodeOggVorbis(1, 8000, 800), mError)) << mError.toStdString();
    // 800 frames at 8000 Hz are exactly 100 ms; the MP3 is allowed 100 ms around 500.
    EXPECT_EQ(mPlayer.LengthMs(), 100);
    ASSERT_TRUE(mPlayer.OpenMemory(ReadMp3Fixture(), mError)) << mError.toStdString();
    EXPECT_NEAR(mPlayer.LengthMs(), 500, 100);
}

} // namespace
