/*
 * Identifies the container of an embedded sound payload and reads its basic audio facts without
 * decoding any audio. DetectSoundFormat checks the payload's leading signature and falls back on
 * the stored file type. QNTryReadSoundAudioInfo then passes the header bytes to the WAV, MP3 or
 * Ogg Vorbis probe for that format. The probes share the bounds-checked little-endian readers and
 * QNBytesEqualAscii, so a read outside the bytes gives 0 or false instead of failing. Duration
 * comes from a WAV data chunk and byte rate, or is estimated from an MP3 frame's bit rate over the
 * whole serialized size.
 */
#include "QNUnrealSoundData.h"

#include "QNStream.h"

#include <QSaveFile>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

// Reads one unsigned byte with no range check of its own; each caller here keeps Offset inside
// Data beforehand, by a size test or through the checked readers.
std::uint8_t ByteAt(QByteArrayView Data, std::int64_t Offset)
{
    return std::uint8_t(Data[qsizetype(Offset)]);
}

// Milliseconds of a duration in seconds, rounded half to even; 0 when it does not fit an int.
int DurationToMs(double Seconds)
{
    // Example: 2.5 s gives 2500 ms.
    const double ms = std::nearbyint(Seconds * 1000.0);
    // Written as !(ms >= 0.0) so that NaN, like a negative value, falls to 0.
    if (!(ms >= 0.0) || ms > double(kMaxInt32))
        return 0;
    return int(ms);
}

// A 32-bit field as an int fact: 0 when it does not fit.
int FactFromUInt32(std::uint32_t Value)
{
    // Example: 0x80000000 does not fit an int and gives 0, while 44100 passes unchanged.
    return Value > std::uint32_t(kMaxInt32) ? 0 : int(Value);
}

// Accepts 1 to 8 characters, each an ASCII letter or digit; the test is per QChar, so non-ASCII
// letters fail.
bool IsShortAsciiWord(const QString& Text)
{
    if (Text.isEmpty() || Text.size() > 8)
        return false;
    for (QChar ch : Text)
        if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')))
            return false;
    return true;
}

} // namespace

QString UnrealSoundFormatName(TQNUnrealSoundFormat AFormat)
{
    // Any value other than the three known formats, qnsfUnknown included, is named UNKNOWN.
    switch (AFormat) {
    case qnsfWave:
        return QStringLiteral("WAV");
    case qnsfMp3:
        return QStringLiteral("MP3");
    case qnsfOgg:
        return QStringLiteral("OGG");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

QString TQNUnrealSoundSourceData::SuggestedFileExtension() const
{
    // A detected format decides the extension, whatever mFileType says.
    switch (mSoundFormat) {
    case qnsfWave:
        return QStringLiteral(".wav");
    case qnsfMp3:
        return QStringLiteral(".mp3");
    case qnsfOgg:
        return QStringLiteral(".ogg");
    default:
        break;
    }
    // Example: " Flac " gives ".flac", while "a.b" or a nine-letter type gives ".bin".
    const QString type = mFileType.trimmed().toLower();
    return IsShortAsciiWord(type) ? QLatin1Char('.') + type : QStringLiteral(".bin");
}

void TQNUnrealSoundSourceData::SaveToFile(const QString& AFileName) const
{
    // QSaveFile writes into a temporary file and replaces AFileName only on commit(), so a failed
    // write leaves any existing file as it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EQNFileOpenError(QStringLiteral("Cannot create file \"%1\": %2.").arg(AFileName, file.errorString()));
    // Without the flush, commit() would not notice a failed write of its buffer.
    if (file.write(mAudioData) != mAudioData.size() || !file.flush() || !file.commit())
        throw EQNStreamError(QStringLiteral("Cannot write file \"%1\": %2.").arg(AFileName, file.errorString()));
}

TQNUnrealSoundFormat DetectSoundFormat(const QString& FileType, QByteArrayView AudioData)
{
    const qsizetype size = AudioData.size();
    // Signatures are tested before the file type, so a payload whose bytes say RIFF and WAVE
    // counts as WAV even when FileType says MP3; each test checks the size before reading.
    if (size >= 12 && QNBytesEqualAscii(AudioData, 0, "RIFF") && QNBytesEqualAscii(AudioData, 8, "WAVE"))
        return qnsfWave;
    if (size >= 4 && QNBytesEqualAscii(AudioData, 0, "OggS"))
        return qnsfOgg;
    if (size >= 3 && QNBytesEqualAscii(AudioData, 0, "ID3"))
        return qnsfMp3;
    // Byte 0xFF followed by a byte of at least 0xE0 means the first eleven bits are all set.
    if (size >= 2 && ByteAt(AudioData, 0) == 0xFF && ByteAt(AudioData, 1) >= 0xE0)
        return qnsfMp3; // an MPEG frame sync
    // Reached only when no signature matched; example: " vorbis " becomes "VORBIS" and gives
    // qnsfOgg.
    const QString type = FileType.trimmed().toUpper();
    if (type == u"WAV" || type == u"WAVE")
        return qnsfWave;
    if (type == u"MP3")
        return qnsfMp3;
    if (type == u"OGG" || type == u"VORBIS")
        return qnsfOgg;
    return qnsfUnknown;
}

std::uint16_t QNReadUInt16LE(QByteArrayView Data, std::int64_t Offset)
{
    // The comparison is done in 64 bits as Offset > size - 2, so neither a huge Offset nor a size
    // under 2 can wrap the test; example: 10 bytes allow offsets 0 to 8.
    if (Offset < 0 || Offset > std::int64_t(Data.size()) - 2)
        return 0;
    return std::uint16_t(ByteAt(Data, Offset) | ByteAt(Data, Offset + 1) << 8);
}

std::uint32_t QNReadUInt32LE(QByteArrayView Data, std::int64_t Offset)
{
    if (Offset < 0 || Offset > std::int64_t(Data.size()) - 4)
        return 0;
    return std::uint32_t(ByteAt(Data, Offset)) | std::uint32_t(ByteAt(Data, Offset + 1)) << 8 |
           std::uint32_t(ByteAt(Data, Offset + 2)) << 16 | std::uint32_t(ByteAt(Data, Offset + 3)) << 24;
}

bool QNBytesEqualAscii(QByteArrayView Data, std::int64_t Offset, const char* Text)
{
    const std::int64_t length = std::int64_t(std::strlen(Text));
    // Example: "RIFF" on 12 bytes fits at offsets 0 to 8; at offset 9 the result is false without
    // reading.
    if (Offset < 0 || Offset > std::int64_t(Data.size()) - length)
        return false;
    return std::memcmp(Data.data() + Offset, Text, size_t(length)) == 0;
}

bool QNTryReadWaveAudioInfo(QByteArrayView HeaderData, std::int64_t SerializedDataSize,
                            TQNUnrealSoundAudioInfo& AudioInfo)
{
    AudioInfo = {};
    const std::int64_t size = HeaderData.size();
    if (size < 12 || !QNBytesEqualAscii(HeaderData, 0, "RIFF") || !QNBytesEqualAscii(HeaderData, 8, "WAVE"))
        return false;
    bool formatFound = false;
    bool dataFound = false;
    std::uint32_t byteRate = 0;
    std::uint32_t dataSize = 0;
    // Chunks start after the 12-byte RIFF header; each has a 4-byte id and a 4-byte little-endian
    // size, so the loop needs 8 bytes at offset.
    std::int64_t offset = 12;
    while (offset + 8 <= size) {
        const std::uint32_t chunkSize = QNReadUInt32LE(HeaderData, offset + 4);
        const std::int64_t dataStart = offset + 8;
        // Clipped to the bytes at hand, so a fmt chunk is read only when 16 of its bytes actually
        // lie in HeaderData.
        const std::int64_t chunkEnd = std::min<std::int64_t>(dataStart + chunkSize, size);
        if (QNBytesEqualAscii(HeaderData, offset, "fmt ")) {
            if (chunkEnd - dataStart >= 16) {
                // Fixed distances from the chunk id: channels at +10, sample rate +12, byte rate
                // +16, bits per sample +22; the words at +8 and +20 are not read.
                AudioInfo.ChannelCount = QNReadUInt16LE(HeaderData, offset + 10);
                AudioInfo.SampleRate = FactFromUInt32(QNReadUInt32LE(HeaderData, offset + 12));
                byteRate = QNReadUInt32LE(HeaderData, offset + 16);
                AudioInfo.BitsPerSample = QNReadUInt16LE(HeaderData, offset + 22);
                formatFound = true;
            }
        } else if (QNBytesEqualAscii(HeaderData, offset, "data")) {
            // Only the declared size is kept; the data bytes need not lie inside HeaderData, which
            // is why a short header still yields a duration.
            dataSize = chunkSize;
            dataFound = true;
        }
        // A chunk with size 0 ends the walk.
        if (chunkSize == 0)
            break;
        // Odd sizes are padded to even; example: a 17-byte chunk moves offset by 8 + 18 = 26.
        const std::int64_t step = 8 + (std::int64_t(chunkSize) + 1) / 2 * 2;
        // Keeps offset within the int32 range; since chunk sizes can reach 4 GiB, this limits how
        // far the walk can go.
        if (offset + step > kMaxInt32)
            break;
        offset += step;
    }
    // Without a byte rate there is no duration, but the format facts still count as success.
    if (formatFound && byteRate > 0) {
        // Example: 176400 data bytes at a byte rate of 176400 give 1000 ms; with no data chunk, a
        // 88244-byte payload at 88200 bytes per second also gives 1000 ms.
        if (dataFound)
            AudioInfo.DurationMs = DurationToMs(double(dataSize) / double(byteRate));
        else if (SerializedDataSize > 44) // a plain 44-byte header assumed
            AudioInfo.DurationMs = DurationToMs(double(SerializedDataSize - 44) / double(byteRate));
    }
    return formatFound;
}

bool QNTryReadOggVorbisAudioInfo(QByteArrayView HeaderData, TQNUnrealSoundAudioInfo& AudioInfo)
{
    AudioInfo = {};
    const std::int64_t size = HeaderData.size();
    if (size < 35 || !QNBytesEqualAscii(HeaderData, 0, "OggS"))
        return false;
    // Byte 26 is the page's segment count, so the first packet begins at 27 plus that count;
    // example: 1 segment puts it at 28, which needs at least 52 bytes.
    const std::int64_t packet = 27 + ByteAt(HeaderData, 26); // behind the page's segment table
    if (size < packet + 24)
        return false;
    // Only a Vorbis identification packet is accepted: packet type 1 followed by "vorbis".
    if (ByteAt(HeaderData, packet) != 1 || !QNBytesEqualAscii(HeaderData, packet + 1, "vorbis"))
        return false;
    AudioInfo.ChannelCount = ByteAt(HeaderData, packet + 11);
    AudioInfo.SampleRate = FactFromUInt32(QNReadUInt32LE(HeaderData, packet + 12));
    // Reinterpreted as signed so that a negative nominal bit rate counts as absent and BitRate
    // stays 0.
    const std::int32_t nominal = std::int32_t(QNReadUInt32LE(HeaderData, packet + 20));
    if (nominal >= 0)
        AudioInfo.BitRate = nominal;
    // Succeeds when any of the three facts is non-zero; DurationMs is never set for Ogg.
    return AudioInfo.SampleRate > 0 || AudioInfo.ChannelCount > 0 || AudioInfo.BitRate > 0;
}

int QNReadMp3SynchsafeSize(QByteArrayView HeaderData)
{
    if (HeaderData.size() < 10)
        return 0;
    // Example: bytes 6 to 9 of 00 00 02 01 give 2 << 7 | 1 = 257.
    return (ByteAt(HeaderData, 6) & 0x7F) << 21 | (ByteAt(HeaderData, 7) & 0x7F) << 14 |
           (ByteAt(HeaderData, 8) & 0x7F) << 7 | (ByteAt(HeaderData, 9) & 0x7F);
}

bool QNTryReadMp3AudioInfo(QByteArrayView HeaderData, std::int64_t SerializedDataSize,
                           TQNUnrealSoundAudioInfo& AudioInfo)
{
    static constexpr int kSampleRates[3] = {44100, 48000, 32000};
    static constexpr int kMpeg1Layer3Kbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int kMpeg2Layer3Kbps[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    AudioInfo = {};
    const std::int64_t size = HeaderData.size();
    std::int64_t start = 0;
    // The frame search starts behind the ID3v2 tag, that is its 10-byte header plus the synchsafe
    // size; example: 257 gives a start of 267.
    if (size > 9 && QNBytesEqualAscii(HeaderData, 0, "ID3"))
        start = 10 + QNReadMp3SynchsafeSize(HeaderData);
    // Tries at most 1025 start positions and stops 4 bytes before the end, so all four header
    // bytes lie in HeaderData; when the tag reaches past HeaderData the loop does not run at all.
    const std::int64_t limit = std::min(size - 4, start + 1024);
    for (std::int64_t offset = start; offset <= limit; ++offset) {
        const std::uint8_t b1 = ByteAt(HeaderData, offset + 1);
        const std::uint8_t b2 = ByteAt(HeaderData, offset + 2);
        if (ByteAt(HeaderData, offset) != 0xFF || b1 < 0xE0)
            continue;
        // b1 holds the version in bits 3 to 4 and the layer in bits 1 to 2; b2 holds the bit-rate
        // index in its high nibble and the sample-rate index in bits 2 to 3.
        const int layer = (b1 >> 1) & 3;
        const int version = (b1 >> 3) & 3;
        const int bitRateIndex = b2 >> 4;
        const int sampleRateIndex = (b2 >> 2) & 3;
        // Only layer field 1 is accepted, which matches the Layer 3 tables; version 1, bit-rate
        // indices 0 and 15, and sample-rate index 3 are skipped, and the search goes on at the
        // next byte.
        if (layer != 1 || version == 1 || bitRateIndex < 1 || bitRateIndex > 14 || sampleRateIndex >= 3)
            continue;
        // Version 3 keeps the table rate, version 2 halves it and version 0 quarters it; example:
        // index 1 with version 2 gives 24000.
        int sampleRate = kSampleRates[sampleRateIndex];
        if (version == 2)
            sampleRate /= 2; // MPEG-2
        else if (version == 0)
            sampleRate /= 4; // MPEG-2.5
        AudioInfo.SampleRate = sampleRate;
        // Version 3 reads the MPEG-1 table and the other two versions read the MPEG-2 one; kbps
        // times 1000 gives bits per second, and indices 1 to 14 never give 0.
        AudioInfo.BitRate = 1000 * (version == 3 ? kMpeg1Layer3Kbps : kMpeg2Layer3Kbps)[bitRateIndex];
        // Channel mode 3 in the top two bits of the fourth byte means one channel; every other
        // mode counts as two.
        AudioInfo.ChannelCount = (ByteAt(HeaderData, offset + 3) >> 6) == 3 ? 1 : 2;
        if (SerializedDataSize > 0) // a constant-bit-rate estimate over the whole payload
            AudioInfo.DurationMs = DurationToMs(double(SerializedDataSize) * 8.0 / double(AudioInfo.BitRate));
        return true;
    }
    return false;
}

bool QNTryReadSoundAudioInfo(TQNUnrealSoundFormat SoundFormat, QByteArrayView HeaderData,
                             std::int64_t SerializedDataSize, TQNUnrealSoundAudioInfo& AudioInfo)
{
    // Clearing here also covers qnsfUnknown, which returns false with an empty AudioInfo.
    AudioInfo = {};
    switch (SoundFormat) {
    case qnsfWave:
        return QNTryReadWaveAudioInfo(HeaderData, SerializedDataSize, AudioInfo);
    case qnsfMp3:
        return QNTryReadMp3AudioInfo(HeaderData, SerializedDataSize, AudioInfo);
    case qnsfOgg:
        return QNTryReadOggVorbisAudioInfo(HeaderData, AudioInfo);
    default:
        return false;
    }
}
