// Decodes the input as a sound payload: by its signature (WAV, MP3, Ogg Vorbis), and always once
// more as WAV, the parser of our own. Any crash, sanitizer report or hang is a finding; the
// decoders never raise.

#include "QNAudioDecoder.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TQNDecodedAudio audio;
    QString error;
    QNDecodeAudio(bytes, audio, error);
    QNDecodeWave(bytes, audio, error);
    return 0;
}
