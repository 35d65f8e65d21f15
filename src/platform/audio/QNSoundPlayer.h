#pragma once
// The sound player of the resource browser and the curve editor: one sound held in memory,
// played with loop, volume and pitch. Decoding is ours (QNAudioDecoder) and output goes through
// an audio output (the default device unless one is given). Failures never raise: every
// operation that can fail returns false and a text for the caller to show. User-interface
// thread only. The operations are virtual so that a caller's tests can put a player in that
// fails where a device would.

#include "QNAudioOutput.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>

// Milliseconds of a length in seconds: rounded to the nearest integer (halves to even), 0 for
// NaN and negative values, the largest int for what does not fit.
int QNSecondsToMs(double ASeconds);

class TQNSoundPlayer {
public:
    // Without an output the default device is used, opened at the first OpenMemory (and tried
    // again at the next one while no device was found).
    explicit TQNSoundPlayer(std::shared_ptr<TQNAudioOutput> AOutput = nullptr);
    virtual ~TQNSoundPlayer();

    TQNSoundPlayer(const TQNSoundPlayer&) = delete;
    TQNSoundPlayer& operator=(const TQNSoundPlayer&) = delete;

    virtual bool OpenMemory(QByteArrayView AData, QString& ErrorText);
    virtual bool Play(bool bRestart, QString& ErrorText);
    virtual bool Pause(QString& ErrorText);
    virtual bool Stop(QString& ErrorText);
    virtual void Close();

    // Settings kept across streams and applied to each new one.
    virtual bool SetLoop(bool bValue, QString& ErrorText);
    virtual bool SetVolumePosition(int AValue, QString& ErrorText); // 0..255, 255 full volume
    virtual bool SetPitchPosition(int AValue, QString& ErrorText);  // 0..255, 64 unchanged, 128 an octave up
    bool Loop() const { return bLoop; }
    int VolumePosition() const { return mVolumePosition; }
    int PitchPosition() const { return mPitchPosition; }
    // The stream's playback frequency: the sound's own rate changed by the pitch; 0 when closed.
    float Frequency() const;
    float BaseFrequency() const { return mBaseFrequency; }

    bool IsOpen() const { return mStream != nullptr; }
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsStopped() const;

    double LengthSeconds() const;
    double PositionSeconds() const;
    int LengthMs() const { return QNSecondsToMs(LengthSeconds()); }
    int PositionMs() const { return QNSecondsToMs(PositionSeconds()); }

private:
    std::shared_ptr<TQNAudioOutput> mOutput;
    std::shared_ptr<TQNAudioStream> mStream;
    bool bLoop = false;
    int mVolumePosition = 255;
    int mPitchPosition = 64;
    float mBaseFrequency = 0;
};
