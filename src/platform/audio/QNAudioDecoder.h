#pragma once
// Sound files held in memory decoded to interleaved float samples: WAV (PCM 8/16/24/32-bit and
// IEEE float, read by our own parser), MP3 (libmpg123) and Ogg Vorbis (libvorbisfile). The bytes
// come from game packages and are outside input: every chunk size is checked against the bytes
// present, and the decoded length is capped. Never raises; thread-safe (no shared state).

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// The most samples (frames x channels) a decoded sound may hold: about 24 minutes of 48 kHz
// stereo, 512 MB of floats.
constexpr std::int64_t QN_MAX_DECODED_AUDIO_SAMPLES = std::int64_t(1) << 27;

struct TQNDecodedAudio {
    int SampleRate = 0;
    int ChannelCount = 0;
    std::vector<float> Samples; // interleaved, -1..1

    std::int64_t FrameCount() const { return ChannelCount > 0 ? std::int64_t(Samples.size()) / ChannelCount : 0; }
};

enum class TQNAudioContainer { Unknown, Wave, Mp3, OggVorbis };

// By the bytes' own signature: "RIFF....WAVE", "OggS", an ID3v2 tag or an MPEG frame sync.
TQNAudioContainer QNDetectAudioContainer(QByteArrayView Data);

// True with the samples, or false with a reason (a sentence without the leading context) and
// Audio empty, its memory given back. A sound of more than MaxSamples samples is refused with
// "The sound is too long to be played.".
bool QNDecodeAudio(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText,
                   std::int64_t MaxSamples = QN_MAX_DECODED_AUDIO_SAMPLES);
bool QNDecodeWave(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText,
                  std::int64_t MaxSamples = QN_MAX_DECODED_AUDIO_SAMPLES);
bool QNDecodeMp3(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText,
                 std::int64_t MaxSamples = QN_MAX_DECODED_AUDIO_SAMPLES);
bool QNDecodeOggVorbis(QByteArrayView Data, TQNDecodedAudio& Audio, QString& ErrorText,
                       std::int64_t MaxSamples = QN_MAX_DECODED_AUDIO_SAMPLES);
