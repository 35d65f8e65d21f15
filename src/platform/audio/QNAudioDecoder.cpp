/*
 * Decodes WAV, MP3 and Ogg Vorbis bytes into interleaved floats. QNDecodeAudio picks a decoder by
 * the leading bytes, and each public decoder calls its worker in the anonymous namespace and wipes
 * the result on failure. Every worker resets the audio, refuses bad channel counts and rates
 * through CheckShape, and checks the running sample count against MaxSamples through CheckLength
 * before the vector grows. Each ends in Finish, which refuses an empty result and drops a partial
 * frame; MP3 and Vorbis samples are clamped to -1..1 with NaN turned into 0.
 */
#include "QNAudioDecoder.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Bounds applied by CheckShape; a sound outside them is refused before any sample is stored.
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 768000;

// Little-endian reads; the caller must keep Offset+1 (Offset+3 for U32) inside Data.
std::uint16_t U16(QByteArrayView Data, std::int64_t Offset)
{
    return std::uint16_t(std::uint8_t(Data[Offset]) | std::uint8_t(Data[Offset + 1]) << 8);
}

std::uint32_t U32(QByteArrayView Data, std::int64_t Offset)
{
    return std::uint32_t(U16(Data, Offset)) | std::uint32_t(U16(Data, Offset + 2)) << 16;
}

bool Tag(QByteArrayView Data, std::int64_t Offset, const char* Text)
{
    // Gives false, rather than reading past the end, when fewer than four bytes remain at Offset.
    return Offset >= 0 && Offset + 4 <= Data.size() && std::memcmp(Data.data() + Offset, Text, 4) == 0;
}

bool CheckShape(int SampleRate, int Channels, QString& ErrorText)
{
    if (Channels < 1 || Channels > kMaxChannels) {
        ErrorText = QStringLiteral("Unsupported channel count %1.").arg(Channels);
        return false;
    }
    if (SampleRate < 1 || SampleRate > kMaxSampleRate) {
        ErrorText = QStringLiteral("Unsupported sample rate %1 Hz.").arg(SampleRate);
        return false;
    }
    return true;
}

bool CheckLength(std::int64_t Samples, std::int64_t MaxSamples, QString& ErrorText)
{
    if (Samples > MaxSamples) {
        ErrorText = QStringLiteral("The sound is too long to be played.");
        return false;
    }
    return true;
}

// Last step of every decoder. For example, 7 stereo samples give FrameCount 3, so 6 samples are
// kept.
bool Finish(TQNDecodedAudio& Audio, QString& ErrorText)
{
    if (Audio.Samples.empty()) {
        ErrorText = QStringLiteral("The sound holds no samples.");
        return false;
    }
    // A partial last frame is dropped.
    Audio.Samples.resize(size_t(Audio.FrameCount() * Audio.ChannelCount));
    return true;
}

// A failed decode keeps nothing: the samples read before the failure can be hundreds of
// megabytes, and the caller's audio object may live on.
bool ReleasedOnFailure(bool bDecoded, TQNDecodedAudio& Audio)
{
    if (!bDecoded)
        Audio = TQNDecodedAudio();
    return bDecoded;
}

bool DecodeWave(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples);
bool DecodeMp3(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples);
bool DecodeOggVorbis(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples);

} // namespace

TQNAudioContainer QNDetectAudioContainer(QByteArrayView Data)
{
    if (Tag(Data, 0, "RIFF") && Tag(Data, 8, "WAVE"))
        return TQNAudioContainer::Wave;
    if (Tag(Data, 0, "OggS"))
        return TQNAudioContainer::OggVorbis;
    if (Data.size() >= 3 && std::memcmp(Data.data(), "ID3", 3) == 0)
        return TQNAudioContainer::Mp3;
    // An MPEG frame sync: all eight bits of the first byte and the top three bits of the second
    // are set, as in FF FB.
    if (Data.size() >= 2 && std::uint8_t(Data[0]) == 0xFF && (std::uint8_t(Data[1]) & 0xE0) == 0xE0)
        return TQNAudioContainer::Mp3;
    return TQNAudioContainer::Unknown;
}

bool QNDecodeAudio(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples)
{
    // Cleared first so that an unknown container also leaves both outputs empty.
    Audio = TQNDecodedAudio();
    ErrorText.clear();
    switch (QNDetectAudioContainer(Data)) {
    case TQNAudioContainer::Wave:
        return QNDecodeWave(Data, Audio, ErrorText, MaxSamples);
    case TQNAudioContainer::Mp3:
        return QNDecodeMp3(Data, Audio, ErrorText, MaxSamples);
    case TQNAudioContainer::OggVorbis:
        return QNDecodeOggVorbis(Data, Audio, ErrorText, MaxSamples);
    case TQNAudioContainer::Unknown:
        break;
    }
    ErrorText = Data.isEmpty()
                    ? QStringLiteral("The sound data is empty.")
                    : QStringLiteral("The sound format is not recognised (WAV, MP3 and Ogg Vorbis are played).");
    return false;
}

bool QNDecodeWave(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples)
{
    return ReleasedOnFailure(DecodeWave(Data, Audio, ErrorText, MaxSamples), Audio);
}

bool QNDecodeMp3(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples)
{
    return ReleasedOnFailure(DecodeMp3(Data, Audio, ErrorText, MaxSamples), Audio);
}

bool QNDecodeOggVorbis(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples)
{
    return ReleasedOnFailure(DecodeOggVorbis(Data, Audio, ErrorText, MaxSamples), Audio);
}

// ---------------------------------------------------------------------------------------------
// WAV

namespace {

bool DecodeWave(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples)
{
    Audio = TQNDecodedAudio();
    if (!(Tag(Data, 0, "RIFF") && Tag(Data, 8, "WAVE"))) {
        ErrorText = QStringLiteral("The WAV header is missing.");
        return false;
    }
    // The RIFF size may claim more than is there (a cut file): the chunks present are read.
    const std::int64_t end = std::min<std::int64_t>(Data.size(), 8 + std::int64_t(U32(Data, 4)));
    int format = -1;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    int blockAlign = 0;
    std::int64_t dataOffset = -1;
    std::int64_t dataSize = 0;
    // Each chunk is an 8-byte header (four-letter tag, 32-bit size) followed by its body; the loop
    // stops when no full header fits before end.
    for (std::int64_t offset = 12; offset + 8 <= end;) {
        const std::int64_t size = U32(Data, offset + 4);
        const std::int64_t body = offset + 8;
        // A body running past end is cut to the bytes present, so a truncated data chunk still
        // plays what it holds.
        const std::int64_t available = std::min(size, end - body);
        if (Tag(Data, offset, "fmt ")) {
            if (available < 16) {
                ErrorText = QStringLiteral("The WAV format chunk is too short.");
                return false;
            }
            format = U16(Data, body);
            channels = U16(Data, body + 2);
            // Clamped so that a rate of 2^31 or more stays a positive int, which CheckShape then
            // refuses instead of seeing a negative value.
            sampleRate = int(std::min<std::uint32_t>(U32(Data, body + 4), 0x7FFFFFFF));
            blockAlign = U16(Data, body + 12);
            bits = U16(Data, body + 14);
            if (format == 0xFFFE) { // extensible: the sub-format's first two bytes
                if (available < 26) {
                    ErrorText = QStringLiteral("The WAV format chunk is too short.");
                    return false;
                }
                format = U16(Data, body + 24);
            }
        } else if (Tag(Data, offset, "data") && dataOffset < 0) {
            // Only the first data chunk is kept, through the dataOffset < 0 test.
            dataOffset = body;
            dataSize = available;
        }
        // A body of odd size is followed by one pad byte: a 3-byte chunk at offset 12 has its body
        // at 20 and the next chunk at 24.
        offset = body + size + (size & 1);
    }
    if (format < 0) {
        ErrorText = QStringLiteral("The WAV format chunk is missing.");
        return false;
    }
    if (dataOffset < 0) {
        ErrorText = QStringLiteral("The WAV data chunk is missing.");
        return false;
    }
    if (!CheckShape(sampleRate, channels, ErrorText))
        return false;
    // Format 1 is integer PCM and 3 is IEEE float, the same codes an extensible chunk's sub-format
    // carries.
    const bool bPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool bFloat = format == 3 && (bits == 32 || bits == 64);
    if (!bPcm && !bFloat) {
        ErrorText = QStringLiteral("Unsupported WAV encoding (format %1, %2 bits).").arg(format).arg(bits);
        return false;
    }
    const int bytesPerSample = bits / 8;
    // Requiring this keeps frames packed, with sample i at dataOffset + i*bytesPerSample, as the
    // loop below assumes.
    if (blockAlign != bytesPerSample * channels) {
        ErrorText = QStringLiteral("The WAV block alignment %1 does not match its format.").arg(blockAlign);
        return false;
    }
    // A partial trailing sample is not read; a partial frame is removed later by Finish.
    const std::int64_t sampleCount = dataSize / bytesPerSample;
    if (!CheckLength(sampleCount, MaxSamples, ErrorText))
        return false;
    Audio.SampleRate = sampleRate;
    Audio.ChannelCount = channels;
    Audio.Samples.resize(size_t(sampleCount));
    const char* bytes = Data.data() + dataOffset;
    for (std::int64_t i = 0; i < sampleCount; ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes + i * bytesPerSample);
        float value = 0;
        if (bFloat) {
            if (bits == 32) {
                float f;
                std::memcpy(&f, p, 4);
                value = f;
            } else {
                double d;
                std::memcpy(&d, p, 8);
                value = float(d);
            }
            // Written this way so that NaN, which fails every comparison, becomes 0 while values
            // below -1 become -1; +infinity is then cut to 1 by the min.
            if (!(value >= -1.0f)) // NaN included
                value = value != value ? 0.0f : -1.0f;
            value = std::min(value, 1.0f);
        } else if (bits == 8) {
            // 8-bit PCM is unsigned, with 128 as silence.
            value = (int(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            value = std::int16_t(p[0] | p[1] << 8) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes go into the top of a 32-bit word, and the arithmetic shift brings
            // them back sign-extended: 00 00 80 gives -8388608 (-1.0), and FF FF 7F gives 8388607
            // (just under 1).
            const std::int32_t v =
                std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24) >> 8;
            value = float(v) / 8388608.0f;
        } else {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            value = float(double(v) / 2147483648.0);
        }
        Audio.Samples[size_t(i)] = value;
    }
    return Finish(Audio, ErrorText);
}

// ---------------------------------------------------------------------------------------------
// MP3

struct TMpg123Handle {
    // Closes and deletes the handle on every return from DecodeMp3.
    mpg123_handle* Handle = nullptr;
    ~TMpg123Handle()
    {
        if (Handle) {
            mpg123_close(Handle);
            mpg123_delete(Handle);
        }
    }
};

bool DecodeMp3(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples)
{
    Audio = TQNDecodedAudio();
    // The library's global set-up runs once per process, even when several threads decode at once.
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    int error = MPG123_OK;
    TMpg123Handle mh;
    mh.Handle = mpg123_new(nullptr, &error);
    if (!mh.Handle) {
        ErrorText = QStringLiteral("The MP3 decoder could not be created.");
        return false;
    }
    mpg123_param(mh.Handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Only 32-bit float output is allowed, mono or stereo, at each rate the library lists, so the
    // bytes read can be copied straight into Samples.
    mpg123_format_none(mh.Handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh.Handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    // The whole buffer is fed at once in feed mode, so a later NEED_MORE means the data is used
    // up, not that something failed.
    if (mpg123_open_feed(mh.Handle) != MPG123_OK || Data.isEmpty() ||
        mpg123_feed(mh.Handle, reinterpret_cast<const unsigned char*>(Data.data()), size_t(Data.size())) != MPG123_OK) {
        ErrorText = QStringLiteral("The MP3 data could not be read.");
        return false;
    }
    std::vector<unsigned char> buffer(64 * 1024);
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mh.Handle, buffer.data(), buffer.size(), &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(mh.Handle, &rate, &channels, &encoding);
            // Only a change after the first format counts; the first format sets the shape.
            if (Audio.ChannelCount != 0 && (channels != Audio.ChannelCount || rate != Audio.SampleRate))
                break; // a stream that changes its shape: what came before is played
            if (!CheckShape(int(rate), channels, ErrorText))
                return false;
            Audio.SampleRate = int(rate);
            Audio.ChannelCount = channels;
        }
        // Output that arrives before any format is known is not kept.
        if (done > 0 && Audio.ChannelCount > 0) {
            const size_t count = done / sizeof(float);
            // Checked before the vector grows, so an overlong stream fails without allocating past
            // the cap.
            if (!CheckLength(std::int64_t(Audio.Samples.size() + count), MaxSamples, ErrorText))
                return false;
            const size_t at = Audio.Samples.size();
            Audio.Samples.resize(at + count);
            std::memcpy(Audio.Samples.data() + at, buffer.data(), count * sizeof(float));
        }
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT)
            continue;
        if (result == MPG123_DONE || result == MPG123_NEED_MORE)
            break;
        // A read error with nothing decoded yet fails the whole sound.
        if (Audio.Samples.empty()) {
            ErrorText =
                QStringLiteral("The MP3 data is damaged: %1").arg(QString::fromUtf8(mpg123_strerror(mh.Handle)));
            return false;
        }
        break; // damage after good frames: what was decoded is played
    }
    // No format was ever announced, so the data held no frame the decoder accepted.
    if (Audio.ChannelCount == 0) {
        ErrorText = QStringLiteral("No MP3 frame was found.");
        return false;
    }
    for (float& sample : Audio.Samples)
        sample = sample != sample ? 0.0f : std::clamp(sample, -1.0f, 1.0f);
    return Finish(Audio, ErrorText);
}

// ---------------------------------------------------------------------------------------------
// Ogg Vorbis

struct TMemorySource {
    QByteArrayView Data;
    std::int64_t Position = 0;
};

// Reads the way fread does for vorbisfile: only whole items are copied. For example, Size 4 and
// Count 5 with 10 bytes left copies 2 items (8 bytes) and returns 2; at the end it returns 0.
size_t MemoryRead(void* Buffer, size_t Size, size_t Count, void* Source)
{
    auto* source = static_cast<TMemorySource*>(Source);
    if (Size == 0)
        return 0;
    const std::int64_t left = source->Data.size() - source->Position;
    const std::int64_t items = std::min<std::int64_t>(std::int64_t(Count), left / std::int64_t(Size));
    if (items <= 0)
        return 0;
    std::memcpy(Buffer, source->Data.data() + source->Position, size_t(items) * Size);
    source->Position += items * std::int64_t(Size);
    return size_t(items);
}

// Seeks the way fseek does: it returns -1 and leaves Position alone when the target lies before
// the start or past the end.
int MemorySeek(void* Source, ogg_int64_t Offset, int Whence)
{
    auto* source = static_cast<TMemorySource*>(Source);
    std::int64_t base = 0;
    if (Whence == SEEK_CUR)
        base = source->Position;
    else if (Whence == SEEK_END)
        base = source->Data.size();
    const std::int64_t target = base + Offset;
    if (target < 0 || target > source->Data.size())
        return -1;
    source->Position = target;
    return 0;
}

long MemoryTell(void* Source)
{
    return long(static_cast<TMemorySource*>(Source)->Position);
}

bool DecodeOggVorbis(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText, std::int64_t MaxSamples)
{
    Audio = TQNDecodedAudio();
    TMemorySource source{Data, 0};
    // No close callback is given, because the source lives on this function's stack.
    const ov_callbacks callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) != 0) {
        ErrorText = QStringLiteral("The Ogg Vorbis headers could not be read.");
        return false;
    }
    // Clears the file on every return once it has been opened.
    struct TCloser {
        OggVorbis_File* File;
        ~TCloser() { ov_clear(File); }
    } closer{&file};
    const vorbis_info* info = ov_info(&file, -1);
    // The rate is clamped as in the WAV parser before CheckShape; ErrorText stays empty here only
    // when ov_info gave nothing.
    if (!info || !CheckShape(int(std::min<long>(info->rate, 0x7FFFFFFF)), info->channels, ErrorText)) {
        if (ErrorText.isEmpty())
            ErrorText = QStringLiteral("The Ogg Vorbis stream has no format.");
        return false;
    }
    Audio.SampleRate = int(info->rate);
    Audio.ChannelCount = info->channels;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Up to 4096 frames per call, in planar form: pcm[c][f] is channel c of frame f, and the
        // loop below interleaves them into Samples.
        const long frames = ov_read_float(&file, &pcm, 4096, &section);
        // A hole is a gap in the stream; reading goes on after it.
        if (frames == OV_HOLE)
            continue;
        if (frames < 0) {
            if (Audio.Samples.empty()) {
                ErrorText = QStringLiteral("The Ogg Vorbis data is damaged.");
                return false;
            }
            break;
        }
        if (frames == 0)
            break;
        const vorbis_info* current = ov_info(&file, -1);
        // Only the channel count of a later link is compared with the first.
        if (!current || current->channels != Audio.ChannelCount)
            break; // a chained stream of another shape: what came before is played
        if (!CheckLength(std::int64_t(Audio.Samples.size()) + std::int64_t(frames) * Audio.ChannelCount, MaxSamples,
                         ErrorText))
            return false;
        const size_t at = Audio.Samples.size();
        Audio.Samples.resize(at + size_t(frames) * size_t(Audio.ChannelCount));
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < Audio.ChannelCount; ++c) {
                const float value = pcm[c][f];
                Audio.Samples[at + size_t(f) * size_t(Audio.ChannelCount) + size_t(c)] =
                    value != value ? 0.0f : std::clamp(value, -1.0f, 1.0f);
            }
    }
    return Finish(Audio, ErrorText);
}

} // namespace
