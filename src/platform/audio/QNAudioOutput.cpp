/*
 * Plays a decoded sound through a stream that renders resampled, volume-scaled frames on request.
 * TQNNullAudioOutput pulls those frames straight into a vector. TQNQtAudioOutput hands a read-only
 * QIODevice to a QAudioSink, which pulls frames from the stream and converts them to the device's
 * sample format. Every member that reads or changes the stream's state takes its lock, so control
 * calls and Render can come from different threads.
 */
#include "QNAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>

TQNAudioStream::TQNAudioStream(TQNDecodedAudio AAudio) : mAudio(std::move(AAudio)) {}

TQNAudioStream::TState TQNAudioStream::State() const
{
    QMutexLocker lock(&mLock);
    return mState;
}

void TQNAudioStream::Play(bool bRestart)
{
    QMutexLocker lock(&mLock);
    // Resumes where it stopped unless asked to restart or already at the end, so Play after a
    // sound has finished starts it over.
    if (bRestart || mPosition >= double(mAudio.FrameCount()))
        mPosition = 0;
    mState = TState::Playing;
}

void TQNAudioStream::Pause()
{
    QMutexLocker lock(&mLock);
    if (mState == TState::Playing)
        mState = TState::Paused;
}

void TQNAudioStream::Stop()
{
    QMutexLocker lock(&mLock);
    mState = TState::Stopped;
    mPosition = 0;
}

void TQNAudioStream::SetLoop(bool bValue)
{
    QMutexLocker lock(&mLock);
    bLoop = bValue;
}

void TQNAudioStream::SetVolume(float AValue)
{
    QMutexLocker lock(&mLock);
    // NaN becomes silence; any other value is clamped to 0..1.
    mVolume = AValue != AValue ? 0.0f : std::clamp(AValue, 0.0f, 1.0f);
}

void TQNAudioStream::SetRate(double ARate)
{
    QMutexLocker lock(&mLock);
    // Zero, negative or non-finite rates are ignored, and the old rate stays.
    if (std::isfinite(ARate) && ARate > 0)
        mRate = ARate;
}

double TQNAudioStream::Rate() const
{
    QMutexLocker lock(&mLock);
    return mRate;
}

double TQNAudioStream::PositionFrames() const
{
    QMutexLocker lock(&mLock);
    return mPosition;
}

void TQNAudioStream::Render(float* Output, int Frames, int AOutputRate, int AOutputChannels)
{
    // Zeroed before the lock so that any early return, or a stop part-way through, leaves silence
    // in the rest of Output.
    std::fill(Output, Output + std::int64_t(Frames) * AOutputChannels, 0.0f);
    QMutexLocker lock(&mLock);
    const std::int64_t frameCount = mAudio.FrameCount();
    if (mState != TState::Playing || frameCount <= 0 || AOutputRate <= 0 || AOutputChannels <= 0)
        return;
    const int channels = mAudio.ChannelCount;
    // Source frames advanced per output frame: 44100 Hz at rate 1 into a 48000 Hz device gives
    // 0.91875, and a rate of 2 doubles the step and raises the pitch.
    const double step = double(mAudio.SampleRate) * mRate / double(AOutputRate);
    const float* samples = mAudio.Samples.data();
    for (int f = 0; f < Frames; ++f) {
        if (mPosition >= double(frameCount)) {
            if (!bLoop) {
                mPosition = double(frameCount);
                mState = TState::Stopped;
                return;
            }
            mPosition = std::fmod(mPosition, double(frameCount));
        }
        const std::int64_t index = std::int64_t(mPosition);
        // Linear interpolation between frame index and next: at position 10.25 the output is three
        // quarters of frame 10 and one quarter of frame 11.
        const float fraction = float(mPosition - double(index));
        // The frame after the last is the first again while looping, else silence.
        const std::int64_t next = index + 1 < frameCount ? index + 1 : (bLoop ? 0 : -1);
        float* out = Output + std::int64_t(f) * AOutputChannels;
        for (int c = 0; c < AOutputChannels; ++c) {
            // A mono source feeds every output channel; extra output channels repeat the last
            // source channel, and extra source channels are dropped.
            const int source = channels == 1 ? 0 : std::min(c, channels - 1);
            const float a = samples[index * channels + source];
            const float b = next >= 0 ? samples[next * channels + source] : 0.0f;
            out[c] = (a + (b - a) * fraction) * mVolume;
        }
        mPosition += step;
    }
    // Also stops when the block's last step passed the end, so State reports Stopped without
    // waiting for another Render call.
    if (mPosition >= double(frameCount) && !bLoop) {
        mPosition = double(frameCount);
        mState = TState::Stopped;
    }
}

// ---------------------------------------------------------------------------------------------

bool QNAudioOutputDeviceAvailable()
{
    static bool bFound = false;
    // Once a device has been found the answer is kept; while none is found, each call asks again.
    if (!bFound)
        bFound = !QMediaDevices::defaultAudioOutput().isNull();
    return bFound;
}

bool TQNNullAudioOutput::Attach(std::shared_ptr<TQNAudioStream> AStream, QString& ErrorText)
{
    ErrorText.clear();
    mStream = std::move(AStream);
    return true;
}

std::vector<float> TQNNullAudioOutput::Pull(int Frames)
{
    if (!mStream || Frames <= 0)
        return {};
    // Sized for mOutputChannels interleaved channels and filled at mOutputRate.
    std::vector<float> output(size_t(Frames) * size_t(mOutputChannels));
    mStream->Render(output.data(), Frames, mOutputRate, mOutputChannels);
    return output;
}

// The device the sink pulls from: renders floats and converts them to the sink's format.
class TQNQtAudioOutput::TPullDevice : public QIODevice {
public:
    TPullDevice(std::shared_ptr<TQNAudioStream> AStream, const QAudioFormat& AFormat)
        : mStream(std::move(AStream)), mFormat(AFormat)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    // A constant answer, so the sink always sees data to read; Render gives silence when the
    // stream is not playing.
    qint64 bytesAvailable() const override { return 1 << 16; }

protected:
    qint64 readData(char* Data, qint64 MaxSize) override
    {
        const int channels = mFormat.channelCount();
        const int bytesPerFrame = mFormat.bytesPerFrame();
        if (bytesPerFrame <= 0 || channels <= 0)
            return 0;
        // At most 16384 frames per call, and only whole frames that fit in MaxSize.
        const int frames = int(std::min<qint64>(MaxSize / bytesPerFrame, 1 << 14));
        if (frames <= 0)
            return 0;
        mBuffer.resize(size_t(frames) * size_t(channels));
        mStream->Render(mBuffer.data(), frames, mFormat.sampleRate(), channels);
        const size_t count = mBuffer.size();
        switch (mFormat.sampleFormat()) {
        case QAudioFormat::Float:
            std::memcpy(Data, mBuffer.data(), count * sizeof(float));
            break;
        case QAudioFormat::Int32:
            for (size_t i = 0; i < count; ++i) {
                const std::int32_t v = std::int32_t(std::lround(double(mBuffer[i]) * 2147483647.0));
                std::memcpy(Data + i * 4, &v, 4);
            }
            break;
        case QAudioFormat::UInt8:
            // Unsigned 8-bit output: silence is 128, and -1..1 maps to 1..255.
            for (size_t i = 0; i < count; ++i)
                Data[i] = char(std::uint8_t(std::lround(mBuffer[i] * 127.0f) + 128));
            break;
        // Int16, and any other format, is written as signed 16-bit.
        default:
            for (size_t i = 0; i < count; ++i) {
                const std::int16_t v = std::int16_t(std::lround(mBuffer[i] * 32767.0f));
                std::memcpy(Data + i * 2, &v, 2);
            }
            break;
        }
        return qint64(frames) * bytesPerFrame;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<TQNAudioStream> mStream;
    QAudioFormat mFormat;
    std::vector<float> mBuffer;
};

TQNQtAudioOutput::TQNQtAudioOutput() = default;

TQNQtAudioOutput::~TQNQtAudioOutput()
{
    Detach();
}

bool TQNQtAudioOutput::Attach(std::shared_ptr<TQNAudioStream> AStream, QString& ErrorText)
{
    Detach();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        ErrorText = QStringLiteral("Sound playback is unavailable: no audio output device was found.");
        return false;
    }
    QAudioFormat format = device.preferredFormat();
    // Fallback when the device reports no usable format: 48 kHz stereo, 16-bit.
    if (format.sampleRate() <= 0 || format.channelCount() <= 0) {
        format.setSampleRate(48000);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
    }
    // The sink starts pulling and is suspended straight away, so nothing is heard until Resume.
    mDevice = std::make_unique<TPullDevice>(std::move(AStream), format);
    mSink = std::make_unique<QAudioSink>(device, format);
    mSink->start(mDevice.get());
    mSink->suspend();
    ErrorText.clear();
    return true;
}

void TQNQtAudioOutput::Detach()
{
    // The sink holds the device's raw pointer, so the sink is stopped and destroyed before the
    // device.
    if (mSink)
        mSink->stop();
    mSink.reset();
    mDevice.reset();
}

void TQNQtAudioOutput::Resume()
{
    if (mSink)
        mSink->resume();
}

void TQNQtAudioOutput::Suspend()
{
    if (mSink)
        mSink->suspend();
}
