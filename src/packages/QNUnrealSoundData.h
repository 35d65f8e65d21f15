#pragma once
// Sounds of a package: the embedded audio file (WAV, MP3 or Ogg Vorbis) of a Sound export and
// the facts probed from its first bytes. The probes are pure functions over byte arrays that
// never raise: what they cannot find stays 0.

#include "QNUnrealObjectData.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

enum TQNUnrealSoundFormat { qnsfUnknown, qnsfWave, qnsfMp3, qnsfOgg };

// "WAV", "MP3", "OGG", else "UNKNOWN".
QString UnrealSoundFormatName(TQNUnrealSoundFormat AFormat);

// The most payload bytes the metadata probe reads.
constexpr int QN_SOUND_METADATA_AUDIO_HEADER_LIMIT = 4096;

struct TQNUnrealSoundAudioInfo {
    int SampleRate = 0;
    int BitsPerSample = 0;
    int ChannelCount = 0;
    int BitRate = 0; // bits per second
    int DurationMs = 0;

    static TQNUnrealSoundAudioInfo Empty() { return {}; }
    bool operator==(const TQNUnrealSoundAudioInfo&) const = default;
};

// The whole payload of one Sound export, owned by whoever received it.
class TQNUnrealSoundSourceData {
public:
    QString mSoundClassName;
    QString mSourcePackageFileName;
    QString mObjectPath;
    QString mFileType; // the stored FileType name, "UNKNOWN" when it was empty
    TQNUnrealSoundFormat mSoundFormat = qnsfUnknown;
    QByteArray mAudioData;
    TQNUnrealPropertyList mProperties;

    // What a player or an export needs of the sound, read-only.
    const QByteArray& AudioData() const { return mAudioData; }
    TQNUnrealSoundFormat SoundFormat() const { return mSoundFormat; }
    const QString& FileType() const { return mFileType; }

    // ".wav", ".mp3" or ".ogg" by the detected format. For an undetected one, a dot and the
    // trimmed, lower-cased file type when that is 1 to 8 ASCII letters or digits (it ends up
    // in a file name, so nothing else from the package is let through), else ".bin".
    QString SuggestedFileExtension() const;
    // Writes the payload as it is to the file, replacing it only once everything is written
    // (an empty payload gives an empty file). Raises EQNFileOpenError or EQNStreamError.
    void SaveToFile(const QString& AFileName) const;
};

// The container by the payload's own signature first, then by the file type (trimmed, case
// ignored): "WAV"/"WAVE", "MP3", "OGG"/"VORBIS".
TQNUnrealSoundFormat DetectSoundFormat(const QString& FileType, QByteArrayView AudioData);

// Little-endian reads; 0 when the bytes do not lie inside Data.
std::uint16_t QNReadUInt16LE(QByteArrayView Data, std::int64_t Offset);
std::uint32_t QNReadUInt32LE(QByteArrayView Data, std::int64_t Offset);
// Whether Data holds Text exactly (case-sensitive) at Offset; false when it would not fit.
bool QNBytesEqualAscii(QByteArrayView Data, std::int64_t Offset, const char* Text);

// The probes clear AudioInfo first. SerializedDataSize is the whole payload's size, of which
// HeaderData may be only the start; durations that do not fit an int stay 0.
bool QNTryReadWaveAudioInfo(QByteArrayView HeaderData, std::int64_t SerializedDataSize,
                            TQNUnrealSoundAudioInfo& AudioInfo);
bool QNTryReadOggVorbisAudioInfo(QByteArrayView HeaderData, TQNUnrealSoundAudioInfo& AudioInfo);
// The ID3v2 tag size of bytes 6 to 9 (7 bits each, most significant first); 0 for fewer than 10 bytes.
int QNReadMp3SynchsafeSize(QByteArrayView HeaderData);
bool QNTryReadMp3AudioInfo(QByteArrayView HeaderData, std::int64_t SerializedDataSize,
                           TQNUnrealSoundAudioInfo& AudioInfo);
// The probe of the format; false for qnsfUnknown.
bool QNTryReadSoundAudioInfo(TQNUnrealSoundFormat SoundFormat, QByteArrayView HeaderData,
                             std::int64_t SerializedDataSize, TQNUnrealSoundAudioInfo& AudioInfo);
