#pragma once
// Sound output. A TQNAudioStream holds one decoded sound and its playback state (playing,
// paused or stopped, position in source frames, loop, volume, playback rate); an output pulls
// rendered frames from it: TQNQtAudioOutput through a QAudioSink on the default device,
// TQNNullAudioOutput when the caller (a test) pulls by hand. Rendering resamples by the
// playback rate (linear interpolation), applies the volume, loops or stops at the end, and
// counts the source frames played.
//
// Threads: a stream is shared between the thread that controls it (the user-interface thread,
// through the player) and the thread that renders it, which for TQNQtAudioOutput is wherever
// Qt Multimedia pulls the device, possibly an audio thread of its own. Every accessor and Render
// take the stream's one lock, so a control call lands between two rendered blocks and a reader
// never sees half a change; the decoded samples never change after construction. Nothing else
// crosses threads: the outputs themselves (attach, detach, resume, suspend, Pull) and
// QNAudioOutputDeviceAvailable belong to the thread that created them.

#include "QNAudioDecoder.h"

#include <QIODevice>
#include <QMutex>
#include <QString>

#include <cstdint>
#include <memory>

class QAudioSink;

class TQNAudioStream {
public:
    enum class TState { Stopped, Playing, Paused };

    explicit TQNAudioStream(TQNDecodedAudio AAudio);

    int SampleRate() const { return mAudio.SampleRate; }
    int ChannelCount() const { return mAudio.ChannelCount; }
    std::int64_t FrameCount() const { return mAudio.FrameCount(); }

    TState State() const;
    void Play(bool bRestart); // from the start, or on from where it stands
    void Pause();             // only while playing
    void Stop();              // back to the start
    void SetLoop(bool bValue);
    void SetVolume(float AValue); // 0..1
    void SetRate(double ARate);   // playback rate: 1 plays at the sound's own speed; above 0
    double Rate() const;
    // The source frame reached, 0..FrameCount (fractional while resampling).
    double PositionFrames() const;

    // Fills Frames frames of AOutputChannels channels at AOutputRate Hz into Output; silence
    // while not playing and after the end. A sound that reaches its end without loop stops.
    void Render(float* Output, int Frames, int AOutputRate, int AOutputChannels);

private:
    mutable QMutex mLock;
    const TQNDecodedAudio mAudio;
    TState mState = TState::Stopped;
    double mPosition = 0;
    bool bLoop = false;
    float mVolume = 1;
    double mRate = 1;
};

class TQNAudioOutput {
public:
    virtual ~TQNAudioOutput() = default;
    // Starts pulling from the stream (replacing any stream before); false with a reason.
    virtual bool Attach(std::shared_ptr<TQNAudioStream> AStream, QString& ErrorText) = 0;
    virtual void Detach() = 0;
    // Resumes or suspends the device's pull as the stream starts or stops playing.
    virtual void Resume() = 0;
    virtual void Suspend() = 0;
};

// Whether the default output device exists; the answer is kept once a device was found, and
// asked again after a failure.
bool QNAudioOutputDeviceAvailable();

class TQNNullAudioOutput : public TQNAudioOutput {
public:
    explicit TQNNullAudioOutput(int AOutputRate = 48000, int AOutputChannels = 2)
        : mOutputRate(AOutputRate), mOutputChannels(AOutputChannels)
    {
    }
    bool Attach(std::shared_ptr<TQNAudioStream> AStream, QString& ErrorText) override;
    void Detach() override { mStream.reset(); }
    void Resume() override { bSuspended = false; }
    void Suspend() override { bSuspended = true; }

    // Renders Frames output frames as the device would; empty without a stream.
    std::vector<float> Pull(int Frames);
    bool IsSuspended() const { return bSuspended; }
    int OutputRate() const { return mOutputRate; }
    int OutputChannels() const { return mOutputChannels; }

private:
    std::shared_ptr<TQNAudioStream> mStream;
    int mOutputRate;
    int mOutputChannels;
    bool bSuspended = true;
};

class TQNQtAudioOutput : public TQNAudioOutput {
public:
    TQNQtAudioOutput();
    ~TQNQtAudioOutput() override;
    bool Attach(std::shared_ptr<TQNAudioStream> AStream, QString& ErrorText) override;
    void Detach() override;
    void Resume() override;
    void Suspend() override;

private:
    class TPullDevice;
    std::unique_ptr<TPullDevice> mDevice;
    std::unique_ptr<QAudioSink> mSink;
};
