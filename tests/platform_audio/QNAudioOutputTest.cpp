/*
 * Stress-tests TQNAudioStream across two threads: a device thread attaches a TQNNullAudioOutput
 * and pulls 64-frame blocks while the main thread changes volume, rate, loop and play state 2000
 * times. Every pulled sample must lie within [0, 0.5] and each read position must be finite and
 * non-negative; after the join, Stop must reset the position to 0.
 */
#include "QNAudioOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// The device's pull runs on a thread of its own while the user-interface thread plays, pauses,
// stops and changes the settings; every rendered block and every reading stays whole.
TEST(QNAudioStream, RenderedOnAnotherThreadWhileControlled)
{
    TQNDecodedAudio audio;
    audio.SampleRate = 8000;
    audio.ChannelCount = 2;
    // 800 stereo frames all at 0.5, so with any volume from 0 to 1 output stays within [0, 0.5].
    audio.Samples.assign(2 * 800, 0.5f);
    // Both threads hold the stream, hence shared ownership.
    auto stream = std::make_shared<TQNAudioStream>(std::move(audio));
    stream->SetLoop(true);
    stream->Play(true);

    std::atomic<bool> bDone = false;
    std::atomic<int> pulls = 0;
    std::atomic<int> outOfRange = 0;
    std::thread device([&] {
        TQNNullAudioOutput output(8000, 2);
        QString error;
        output.Attach(stream, error);
        while (!bDone) {
            for (float sample : output.Pull(64))
                if (!(sample >= 0.0f && sample <= 0.5f))
                    ++outOfRange;
            ++pulls;
        }
    });
    // Waits for the first pull so the changes overlap rendering.
    while (pulls == 0)
        std::this_thread::yield();
    for (int i = 0; i < 2000; ++i) {
        stream->SetVolume(float(i % 11) / 10.0f);
        // Rates 0.5, 1.5, 2.5, 3.5, never below 0.5.
        stream->SetRate(0.5 + (i % 4));
        stream->SetLoop(i % 3 != 0);
        if (i % 5 == 0)
            stream->Pause();
        else if (i % 7 == 0)
            stream->Stop();
        else
            stream->Play(false);
        const double position = stream->PositionFrames();
        EXPECT_TRUE(std::isfinite(position) && position >= 0.0) << position;
        EXPECT_GE(stream->Rate(), 0.5);
        (void)stream->State();
    }
    bDone = true;
    device.join();
    EXPECT_EQ(outOfRange, 0);
    stream->Stop();
    EXPECT_EQ(stream->State(), TQNAudioStream::TState::Stopped);
    EXPECT_EQ(stream->PositionFrames(), 0.0);
}

} // namespace
