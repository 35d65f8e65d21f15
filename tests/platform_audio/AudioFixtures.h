/*
 * Builds sound data in memory for the decoder and player tests. TQNTestWav collects samples
 * encoded by its format code and bit depth, then Build wraps them in a RIFF/WAVE container whose
 * LIST chunk comes before "fmt ", so a reader has to step over unknown chunks; MonoWav is the
 * 16-bit mono shortcut. EncodeOggVorbis drives libvorbis and libogg through headers, analysis
 * blocks and pages to encode a sine. ReadMp3Fixture loads the MP3 from the test data directory and
 * returns empty bytes when it cannot be opened.
 */
#pragma once
// Sound files for the decoder and player tests, written here: WAV of every sample encoding,
// Ogg Vorbis encoded with libvorbisenc, and the committed MP3 (made once with lame from a
// generated 440 Hz tone: 0.5 s, 22050 Hz mono, 32 kbit/s).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vorbis/vorbisenc.h>

class TQNTestWav {
public:
    // Fields are stored as given with no checks, so zero channels or a 4-bit width pass through;
    // the decoder tests rely on this to build headers that must be refused.
    TQNTestWav(int AFormat, int AChannels, int ARate, int ABits)
        : mFormat(AFormat), mChannels(AChannels), mRate(ARate), mBits(ABits)
    {
    }

    // Appends one sample in the file's encoding.
    TQNTestWav& Sample(double Value)
    {
        // Integer widths take bits/8 whole bytes; for a 4-bit width this is 0, so the integer
        // branch appends nothing.
        const int bytes = mBits / 8;
        // Format 3 takes a float branch: 32 bits copies a float and any other width copies the
        // full 8-byte double, both as the host stores them; every other format code goes to the
        // integer branches.
        if (mFormat == 3 && mBits == 32) {
            const float f = float(Value);
            mData.append(reinterpret_cast<const char*>(&f), 4);
        } else if (mFormat == 3) {
            mData.append(reinterpret_cast<const char*>(&Value), 8);
        } else if (mBits == 8) {
            // 8-bit samples are unsigned around 128: 0.5 gives lround(63.5) = 64, so 192; -0.999
            // gives -127, so 1.
            mData.append(char(std::uint8_t(std::lround(Value * 127) + 128)));
        } else {
            // Signed widths scale to 2^(bits-1) - 1 and are written low byte first, with the shift
            // carrying the sign into the upper bytes: at 16 bits, 0.5 × 32767 = 16383.5 rounds to
            // 16384.
            const std::int64_t scaled = std::llround(Value * double((std::int64_t(1) << (mBits - 1)) - 1));
            for (int i = 0; i < bytes; ++i)
                mData.append(char((scaled >> (8 * i)) & 0xFF));
        }
        // Returning the builder lets a caller chain one sample per channel, as
        // wav.Sample(v).Sample(-v).
        return *this;
    }

    // A negative ABlockAlign means channels × bits / 8; tests pass other values to make headers
    // whose alignment disagrees with the format.
    QByteArray Build(int ABlockAlign = -1) const
    {
        QByteArray fmt;
        Put16(fmt, mFormat);
        Put16(fmt, mChannels);
        Put32(fmt, mRate);
        // Byte rate is rate × channels × bits / 8: 11025 Hz stereo 16-bit gives 44100.
        Put32(fmt, mRate * mChannels * mBits / 8);
        Put16(fmt, ABlockAlign >= 0 ? ABlockAlign : mChannels * mBits / 8);
        Put16(fmt, mBits);
        QByteArray body = "WAVE";
        body += "LIST";
        // The size field says 3 while four bytes follow, so a reader must round an odd chunk size
        // up to even to land on "fmt ".
        Put32(body, 3);
        body += QByteArray("abc\0", 4); // an odd chunk with its pad byte
        body += "fmt ";
        Put32(body, fmt.size());
        body += fmt;
        body += "data";
        // The data size is the number of sample bytes actually appended; tests patch this field
        // afterwards.
        Put32(body, mData.size());
        body += mData;
        QByteArray riff = "RIFF";
        // The RIFF size counts every byte after this field, including "WAVE".
        Put32(riff, body.size());
        return riff + body;
    }

    // Little-endian, low byte first; bits above 16 are dropped.
    static void Put16(QByteArray& Bytes, int Value)
    {
        Bytes.append(char(Value & 0xFF)).append(char((Value >> 8) & 0xFF));
    }
    // Takes a 64-bit value so rates and sizes pass in unchanged; only the low 32 bits are written.
    static void Put32(QByteArray& Bytes, std::int64_t Value)
    {
        for (int i = 0; i < 4; ++i)
            Bytes.append(char((Value >> (8 * i)) & 0xFF));
    }

private:
    // WAV format code; 3 selects the float branches of Sample, any other value the integer ones.
    int mFormat;
    int mChannels;
    int mRate;
    int mBits;
    // Encoded samples in the order Sample was called, so the caller interleaves channels itself.
    QByteArray mData;
};

// Frames of a mono 16-bit WAV at ARate Hz, each sample given.
inline QByteArray MonoWav(int ARate, const std::vector<double>& Samples)
{
    // Format 1 with one channel at 16 bits: every sample goes through the signed branch, scaled by
    // 32767.
    TQNTestWav wav(1, 1, ARate, 16);
    for (double sample : Samples)
        wav.Sample(sample);
    return wav.Build();
}

// Ogg Vorbis of a sine of AFrames frames, encoded here.
inline QByteArray EncodeOggVorbis(int AChannels, int ARate, int AFrames)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Variable bitrate at quality 0.3; a failed setup returns empty bytes, which callers assert
    // against.
    if (vorbis_encode_init_vbr(&info, AChannels, ARate, 0.3f) != 0)
        return QByteArray();
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // One logical stream with serial number 1.
    ogg_stream_init(&stream, 1);
    QByteArray out;
    // With bAll, ogg_stream_flush forces out every buffered packet even on a part-filled page;
    // otherwise ogg_stream_pageout emits only full pages.
    const auto flush = [&](bool bAll) {
        ogg_page page;
        while (bAll ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), page.header_len);
            out.append(reinterpret_cast<const char*>(page.body), page.body_len);
        }
    };
    ogg_packet header, commentPacket, codePacket;
    // The three header packets must enter the stream first and in this order, then are flushed so
    // the audio packets begin on a page of their own.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    flush(true);
    // The loop makes one pass beyond the last chunk: with 4410 frames it writes 1024 four times,
    // then 314, and then a pass with count 0 signals the end.
    for (int done = 0; done <= AFrames;) {
        const int count = std::min(1024, AFrames - done);
        if (count > 0) {
            // The buffer is planar, one float array per channel, indexed buffer[channel][frame].
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int f = 0; f < count; ++f)
                for (int c = 0; c < AChannels; ++c)
                    buffer[c][f] = float(0.5 * std::sin(2 * M_PI * 440.0 * (done + f) / ARate));
            vorbis_analysis_wrote(&dsp, count);
            done += count;
        } else {
            // Writing zero frames marks the end of the input; setting done past AFrames ends the
            // loop after this pass drains.
            vorbis_analysis_wrote(&dsp, 0);
            done = AFrames + 1;
        }
        // Each block that is ready is analysed and passed through bitrate management, and every
        // packet it yields goes into the stream, full pages leaving as they fill.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flush(false);
            }
        }
    }
    // The final forced flush emits the last part-filled page.
    flush(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

inline QByteArray ReadMp3Fixture()
{
    // QN_TEST_DATA_DIR is a string macro joined to the path by adjacent-literal concatenation.
    QFile file(QStringLiteral(QN_TEST_DATA_DIR "/audio/Tone440.mp3"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
