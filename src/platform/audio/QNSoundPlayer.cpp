/*
 * Implements the sound player. OpenMemory closes any previous sound, makes sure an output exists
 * (creating the default-device output only when none was given and a device is found), decodes the
 * data, wraps it in a stream and attaches it, then applies the kept loop, volume and pitch to the
 * new stream. Play, Pause and Stop change the stream's state and then resume or suspend the
 * output, so the device pulls only while a sound plays. The setters store their values even when
 * closed, so the next OpenMemory applies them.
 */
#include "QNSoundPlayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString kNoStream = QStringLiteral("No sound is loaded for playback.");

} // namespace

int QNSecondsToMs(double ASeconds)
{
    const double ms = ASeconds * 1000.0;
    // Written as a negated test because every comparison with NaN is false, so NaN lands here too.
    if (!(ms > 0)) // NaN, zero and negative values
        return 0;
    // Checked before the cast, since converting a double beyond int's range to int is undefined;
    // 1e10 s gives INT_MAX, 0.4 s gives 400.
    if (ms >= double(INT_MAX))
        return INT_MAX;
    return int(std::nearbyint(ms)); // the default rounding mode: halves to even
}

TQNSoundPlayer::TQNSoundPlayer(std::shared_ptr<TQNAudioOutput> AOutput) : mOutput(std::move(AOutput)) {}

TQNSoundPlayer::~TQNSoundPlayer()
{
    Close();
}

bool TQNSoundPlayer::OpenMemory(QByteArrayView AData, QString& ErrorText)
{
    // Closing first means a failed open leaves the player closed rather than still holding the
    // previous sound.
    Close();
    ErrorText.clear();
    if (AData.isEmpty()) {
        ErrorText = QStringLiteral("Sound data is empty.");
        return false;
    }
    // The output created here is kept for later opens; only while none exists is the device
    // availability asked again.
    if (!mOutput) {
        if (!QNAudioOutputDeviceAvailable()) {
            ErrorText = QStringLiteral("Sound playback is unavailable: no audio output device was found.");
            return false;
        }
        mOutput = std::make_shared<TQNQtAudioOutput>();
    }
    TQNDecodedAudio audio;
    QString reason;
    if (!QNDecodeAudio(AData, audio, reason)) {
        ErrorText = QStringLiteral("The sound could not be decoded: ") + reason;
        return false;
    }
    mBaseFrequency = float(audio.SampleRate);
    auto stream = std::make_shared<TQNAudioStream>(std::move(audio));
    // Attach fills ErrorText itself; the base frequency is reset so Frequency and pitch changes
    // treat the player as closed.
    if (!mOutput->Attach(stream, ErrorText)) {
        mBaseFrequency = 0;
        return false;
    }
    mStream = std::move(stream);
    // The setters reach the stream only now that mStream is set; if one fails (pitch refuses a
    // non-positive base frequency), the new sound is closed again.
    if (!SetLoop(bLoop, ErrorText) || !SetVolumePosition(mVolumePosition, ErrorText) ||
        !SetPitchPosition(mPitchPosition, ErrorText)) {
        Close();
        return false;
    }
    return true;
}

bool TQNSoundPlayer::Play(bool bRestart, QString& ErrorText)
{
    ErrorText.clear();
    if (!mStream) {
        ErrorText = kNoStream;
        return false;
    }
    mStream->Play(bRestart);
    mOutput->Resume();
    return true;
}

bool TQNSoundPlayer::Pause(QString& ErrorText)
{
    ErrorText.clear();
    if (!mStream) {
        ErrorText = kNoStream;
        return false;
    }
    // Pausing a stopped or already paused sound changes nothing and still succeeds.
    if (mStream->State() == TQNAudioStream::TState::Playing) {
        mStream->Pause();
        mOutput->Suspend();
    }
    return true;
}

bool TQNSoundPlayer::Stop(QString& ErrorText)
{
    ErrorText.clear();
    // Stop without a sound succeeds, unlike Play and Pause.
    if (!mStream)
        return true;
    mStream->Stop();
    mOutput->Suspend();
    return true;
}

void TQNSoundPlayer::Close()
{
    if (mStream && mOutput)
        mOutput->Detach();
    mStream.reset();
    mBaseFrequency = 0;
}

bool TQNSoundPlayer::SetLoop(bool bValue, QString& ErrorText)
{
    ErrorText.clear();
    bLoop = bValue;
    if (mStream)
        mStream->SetLoop(bValue);
    return true;
}

bool TQNSoundPlayer::SetVolumePosition(int AValue, QString& ErrorText)
{
    ErrorText.clear();
    // Example: 128 gives volume 128/255, about 0.502; 300 clamps to 255, full volume.
    mVolumePosition = std::clamp(AValue, 0, 255);
    if (mStream)
        mStream->SetVolume(float(mVolumePosition) / 255.0f);
    return true;
}

bool TQNSoundPlayer::SetPitchPosition(int AValue, QString& ErrorText)
{
    ErrorText.clear();
    mPitchPosition = std::clamp(AValue, 0, 255);
    if (!mStream)
        return true;
    if (!(mBaseFrequency > 0)) {
        ErrorText = QStringLiteral("The sound's sample rate is unknown, so its pitch cannot be changed.");
        return false;
    }
    // The rate is the pitch position over 64, with 0 counted as 1: 128 gives 2.0, 32 gives 0.5, 0
    // gives 1/64, so it stays above 0.
    mStream->SetRate(double(Frequency()) / double(mBaseFrequency));
    return true;
}

float TQNSoundPlayer::Frequency() const
{
    if (!mStream)
        return 0;
    if (mPitchPosition == 64)
        return mBaseFrequency;
    return float(std::max(mPitchPosition, 1)) / 64.0f * mBaseFrequency;
}

bool TQNSoundPlayer::IsPlaying() const
{
    return mStream && mStream->State() == TQNAudioStream::TState::Playing;
}

bool TQNSoundPlayer::IsPaused() const
{
    return mStream && mStream->State() == TQNAudioStream::TState::Paused;
}

bool TQNSoundPlayer::IsStopped() const
{
    return !mStream || mStream->State() == TQNAudioStream::TState::Stopped;
}

double TQNSoundPlayer::LengthSeconds() const
{
    if (!mStream || mStream->SampleRate() <= 0)
        return 0;
    return double(mStream->FrameCount()) / double(mStream->SampleRate());
}

double TQNSoundPlayer::PositionSeconds() const
{
    if (!mStream || mStream->SampleRate() <= 0)
        return 0;
    // The position may be fractional while resampling; max keeps the result from going below zero.
    return std::max(0.0, mStream->PositionFrames() / double(mStream->SampleRate()));
}
