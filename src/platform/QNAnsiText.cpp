/*
 * Converts between Windows-1252 bytes and Qt strings, and reads and writes whole files in that
 * code page. A 32-entry table covers bytes 0x80..0x9F. Decoding runs Qt's Latin-1 conversion and
 * patches that range, while encoding maps each UTF-16 unit through AnsiByteFor. FirstNonAsciiByte
 * lets DecodeAnsi and AnsiToUtf8 skip an ASCII prefix eight bytes at a time. The readers share
 * TryReadFileBytes through TryReadDecodedFile; writing encodes first and hands the bytes to
 * TryWriteFileReplacing.
 */
#include "QNAnsiText.h"

#include "QNSaveFile.h"

#include <QFile>
#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Unicode of the bytes 0x80..0x9F; undefined bytes keep their own value (C1 controls).
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Byte for a UTF-16 unit, or -1 when the code page has none.
int AnsiByteFor(char16_t ch)
{
    // These units are their own byte, e.g. U+00E9 gives 0xE9.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return ch;
    // Any other unit is looked up in the table, index i standing for byte 0x80 + i; one found
    // nowhere, such as a surrogate half, gives -1.
    for (int i = 0; i < int(kHighTable.size()); ++i)
        if (kHighTable[i] == ch)
            return 0x80 + i;
    return -1;
}

// Where the first byte of the upper half is, or the size when there is none. Texts are
// mostly ASCII: eight bytes at a time while none has its top bit set.
qsizetype FirstNonAsciiByte(QByteArrayView bytes)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    qsizetype i = 0;
    // The mask tests the top bit of all eight bytes at once. E.g. with 10 bytes whose ninth is
    // 0xE9: the first word passes, i becomes 8, no whole word is left, and the byte loop stops at
    // 8.
    for (std::uint64_t word = 0; i + 8 <= bytes.size(); i += 8) {
        // memcpy reads the word without any alignment requirement on the data.
        std::memcpy(&word, in + i, sizeof(word));
        if (word & 0x8080808080808080ull)
            break;
    }
    while (i < bytes.size() && in[i] < 0x80)
        ++i;
    return i;
}

} // namespace

QString DecodeAnsi(QByteArrayView bytes)
{
    // Windows-1252 is Latin-1 but for 0x80..0x9F: Qt's Latin-1 conversion is vectorised, and
    // the few bytes of that range are put right afterwards.
    QString result = QString::fromLatin1(bytes);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    QChar* out = nullptr;
    // Bytes before the first non-ASCII one are already right; index i of bytes is index i of
    // result, since Latin-1 gives one unit per byte.
    for (qsizetype i = FirstNonAsciiByte(bytes); i < bytes.size(); ++i) {
        if (in[i] < 0x80 || in[i] >= 0xA0)
            continue;
        // result.data() is only called once a byte in 0x80..0x9F needs patching.
        if (!out)
            out = result.data();
        out[i] = QChar(kHighTable[in[i] - 0x80]);
    }
    return result;
}

QByteArray EncodeAnsi(const QString& text, bool* lossy)
{
    QByteArray result(text.size(), Qt::Uninitialized);
    bool lost = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = AnsiByteFor(text[i].unicode());
        if (b < 0) {
            lost = true;
            result[i] = '?';
        } else {
            result[i] = char(b);
        }
    }
    // *lossy is written in both outcomes, false when nothing was replaced.
    if (lossy)
        *lossy = lost;
    return result;
}

bool IsAnsiRepresentable(const QString& text)
{
    for (QChar ch : text)
        if (AnsiByteFor(ch.unicode()) < 0)
            return false;
    return true;
}

bool TryReadFileBytes(const QString& path, QByteArray& bytes, QString* error, TQNFileStamp* stamp)
{
    QFile file(path);
    // Unbuffered: the whole file goes straight into the array, not through a read buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2.").arg(path, file.errorString());
        return false;
    }
    // The stamp comes from the open handle before the read, so it describes the file as opened.
    if (stamp)
        *stamp = QNFileStampOfHandle(file.handle());
    bytes = file.readAll();
    // readAll returns whatever it got; only the device's error tells a failed read apart.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2.").arg(path, file.errorString());
        return false;
    }
    return true;
}

namespace {

// Reads a whole file and gives Decode(bytes) through text.
template <class TText, class TDecode>
bool TryReadDecodedFile(const QString& path, TText& text, QString* error, TDecode Decode)
{
    QByteArray bytes;
    if (!TryReadFileBytes(path, bytes, error))
        return false;
    text = Decode(bytes);
    return true;
}

} // namespace

bool TryReadAnsiTextFile(const QString& path, QString& text, QString* error)
{
    return TryReadDecodedFile(path, text, error, [](const QByteArray& Bytes) { return DecodeAnsi(Bytes); });
}

QByteArray AnsiToUtf8(const QByteArray& bytes)
{
    // ASCII bytes are already valid UTF-8, so an all-ASCII array is returned as it is; anything
    // else goes through UTF-16.
    return FirstNonAsciiByte(bytes) == bytes.size() ? bytes : DecodeAnsi(bytes).toUtf8();
}

bool TryReadAnsiTextFileAsUtf8(const QString& path, QByteArray& utf8, QString* error, TQNContentDigest* digest)
{
    return TryReadDecodedFile(path, utf8, error, [digest](const QByteArray& Bytes) {
        // The digest covers the file's raw bytes, not the UTF-8 result.
        if (digest)
            *digest = QNContentDigestOf(Bytes);
        return AnsiToUtf8(Bytes);
    });
}

QString DecodeTextDetectingBom(QByteArrayView bytes)
{
    struct TMark {
        const char* Bytes;
        qsizetype Size;
        QStringConverter::Encoding Encoding;
    };
    static const TMark marks[] = {
        {"\xEF\xBB\xBF", 3, QStringConverter::Utf8},
        {"\xFF\xFE", 2, QStringConverter::Utf16LE},
        {"\xFE\xFF", 2, QStringConverter::Utf16BE},
    };
    // The UTF-8 mark is tested first; the two UTF-16 marks differ in their first byte, so at most
    // one of them matches.
    for (const TMark& mark : marks) {
        if (bytes.startsWith(QByteArrayView(mark.Bytes, mark.Size))) {
            // Stateless suits the single call that decodes the whole rest of the buffer.
            QStringDecoder decoder(mark.Encoding, QStringConverter::Flag::Stateless);
            return decoder(bytes.sliced(mark.Size));
        }
    }
    // Without a mark, an empty buffer included, the bytes are read as Windows-1252.
    return DecodeAnsi(bytes);
}

bool TryReadTextFileDetectingBom(const QString& path, QString& text, QString* error)
{
    return TryReadDecodedFile(path, text, error, [](const QByteArray& Bytes) { return DecodeTextDetectingBom(Bytes); });
}

bool TryWriteAnsiTextFile(const QString& path, const QString& text, TQNAnsiWriteMode mode, QString* error,
                          TQNContentDigest* written)
{
    bool lossy = false;
    const QByteArray bytes = EncodeAnsi(text, &lossy);
    // Encoding comes before any file is touched, so a rejected text leaves the target as it was;
    // with AllowLossy the '?' replacements are written.
    if (lossy && mode == TQNAnsiWriteMode::RejectLossy) {
        if (error)
            *error = QStringLiteral("The text of \"%1\" has characters that the Windows-1252 code "
                                    "page cannot hold; the file was not written.")
                         .arg(path);
        return false;
    }
    if (!TryWriteFileReplacing(path, bytes, error))
        return false;
    // Set only after a successful write, from the encoded bytes, '?' replacements included.
    if (written)
        *written = QNContentDigestOf(bytes);
    return true;
}
